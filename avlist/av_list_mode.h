#pragma once
// The media panel's display mode: the list or the grid. Not saved, so every
// start shows the list.

#include <QString>

namespace clavory {

namespace AVListMode {
inline const QString List = QStringLiteral("list");
inline const QString Grid = QStringLiteral("grid");
}  // namespace AVListMode

}  // namespace clavory
