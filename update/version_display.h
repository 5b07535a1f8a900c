#pragma once
// The running version as the about box and the update notice show it.

#include <QString>

namespace clavory {

// "V " and the first two dot fields of the version's part before its first "-",
// then "-" and the text between its first and second "-" when it has one, then
// "-" and the stage when the stage is not empty: "V 1.9" for 1.9.19 without one.
QString version_display_for(const QString& version, const QString& stage);

// The display of this build's VERSION and STAGE.
QString current_version_display();

}  // namespace clavory
