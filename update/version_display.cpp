/*
 * Composes the display text from the shortened version and an optional stage: 2.3.1 with stage
 * beta gives "V 2.3-beta", and an empty stage adds no dash.
 */
#include "update/version_display.h"

#include "config.h"
#include "update/updater.h"

namespace clavory {

QString version_display_for(const QString& version, const QString& stage)
{
    QString display = QStringLiteral("V ") + Updater::extract_major_minor(version);
    if (!stage.isEmpty()) display += QLatin1Char('-') + stage;
    return display;
}

QString current_version_display() { return Updater::current_version_display(); }

}  // namespace clavory
