#include <QApplication>
#include <QLabel>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QLabel label(QStringLiteral("Clavory"));
    label.resize(1440, 900);
    label.show();
    return app.exec();
}
