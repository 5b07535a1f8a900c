#include "update/version_display.h"

#include <QStringList>

#include "config.h"

namespace clavory {

QString version_display_for(const QString& version, const QString& stage)
{
    const QStringList dashed = version.split(QLatin1Char('-'));
    const QStringList fields = dashed.front().split(QLatin1Char('.'));
    QString display = QStringLiteral("V ") + fields.mid(0, 2).join(QLatin1Char('.'));
    if (dashed.size() > 1) display += QLatin1Char('-') + dashed.at(1);
    if (!stage.isEmpty()) display += QLatin1Char('-') + stage;
    return display;
}

QString current_version_display()
{
    return version_display_for(QString::fromUtf8(VERSION), QString::fromUtf8(STAGE));
}

}  // namespace clavory
