#include "resources.h"

#include <QApplication>
#include <QFont>
#include <QFontDatabase>
#include <QtCore/qglobal.h>

// Q_INIT_RESOURCE names a function at global scope, so these two live outside the namespace.
static void init_image_resources() { Q_INIT_RESOURCE(res); }
static void init_font_resources() { Q_INIT_RESOURCE(font); }

namespace clavory {

void register_resources()
{
    init_image_resources();
    init_font_resources();
}

const QStringList& application_font_files()
{
    static const QStringList files{
        QStringLiteral(":/fonts/OrvaneLinkCGeos-Light.ttf"),
        QStringLiteral(":/fonts/OrvaneLinkCGeos-Regular.ttf"),
        QStringLiteral(":/fonts/OrvaneLinkCGeos-Medium.ttf"),
        QStringLiteral(":/fonts/OrvaneLinkCGeos-Bold.ttf"),
        QStringLiteral(":/fonts/OrvaneLinkCGeos-Black.ttf"),
    };
    return files;
}

const QStringList& application_font_families()
{
    static const QStringList families{
        QStringLiteral("Orvane Link C Geos"),
        QStringLiteral("Source Han Sans CN"),
        QStringLiteral("Noto Sans CJK SC"),
    };
    return families;
}

void install_application_fonts()
{
    for (const QString& path : application_font_files()) QFontDatabase::addApplicationFont(path);
    QFont font;
    font.setFamilies(application_font_families());
    QApplication::setFont(font);
}

}  // namespace clavory
