#include <QApplication>
#include <QLabel>

#include "resources.h"

int main(int argc, char* argv[])
{
    clavory::register_resources();
    QApplication app(argc, argv);
    QLabel label(QStringLiteral("Clavory"));
    label.resize(1440, 900);
    label.show();
    return app.exec();
}
