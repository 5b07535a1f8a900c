// The seven shared style sheets: beside the executable where the program looks,
// readable through the foundation's reader, parsed by Qt without complaint, naming
// only pictures that exist, and giving the button variants their look.

#include "app_test_support.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QFile>
#include <QImageReader>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QSlider>
#include <QSpinBox>
#include <QVBoxLayout>

#include "common/utils/style_sheet.h"
#include "resources.h"

namespace {

const char* const kSheets[] = {"style.qss", "list.qss", "grid.qss", "loading.qss",
                               "menu.qss", "offset.qss", "player.qss"};

QString file_text(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(file.readAll());
}

QStringList& warnings()
{
    static QStringList list;
    return list;
}

void collect(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    if (type != QtDebugMsg && type != QtInfoMsg) warnings() << message;
}

class StyleSheets : public ::testing::Test {
protected:
    static void SetUpTestSuite() { clavory::register_resources(); }
};

TEST_F(StyleSheets, LieBesideTheExecutableAndReadThroughTheReader)
{
    const QString bin = QCoreApplication::applicationDirPath();
    for (const char* name : kSheets) {
        SCOPED_TRACE(name);
        const QString beside = file_text(bin + "/resource/qss/" + name);
        EXPECT_FALSE(beside.trimmed().isEmpty());
        // Where a deployed build outside Windows looks.
        EXPECT_EQ(file_text(bin + "/../Resources/qss/" + name), beside);
        EXPECT_EQ(clavory::read_style_sheet(QString::fromLatin1(name)), beside);
    }
}

TEST_F(StyleSheets, ParseAndNameOnlyPicturesThatExist)
{
    static const QRegularExpression url(R"(url\(([^)]*)\))");
    static const QRegularExpression namespaced(R"(([A-Za-z0-9_]+)--[A-Za-z])");
    for (const char* name : kSheets) {
        SCOPED_TRACE(name);
        const QString sheet = clavory::read_style_sheet(QString::fromLatin1(name));
        ASSERT_FALSE(sheet.isEmpty());

        for (auto match = url.globalMatch(sheet); match.hasNext();) {
            const QString path = match.next().captured(1).trimmed();
            SCOPED_TRACE(path.toStdString());
            EXPECT_TRUE(path.startsWith(":/images/"));
            EXPECT_FALSE(QImageReader(path).read().isNull());
        }
        for (auto match = namespaced.globalMatch(sheet); match.hasNext();)
            EXPECT_EQ(match.next().captured(1), "clavory");

        // A sheet Qt cannot parse is reported once the widgets are polished.
        warnings().clear();
        const QtMessageHandler previous = qInstallMessageHandler(collect);
        QWidget host;
        auto* layout = new QVBoxLayout(&host);
        auto* label = new QLabel("00:00:00:000");
        label->setObjectName("timecode");
        layout->addWidget(label);
        auto* button = new QPushButton("Set");
        button->setProperty("style", "primary");
        layout->addWidget(button);
        layout->addWidget(new QCheckBox("Seconds"));
        layout->addWidget(new QSpinBox);
        layout->addWidget(new QProgressBar);
        layout->addWidget(new QSlider(Qt::Horizontal));
        host.setStyleSheet(sheet);
        host.resize(300, 300);
        (void)host.grab();
        qInstallMessageHandler(previous);
        EXPECT_TRUE(warnings().isEmpty()) << warnings().join('\n').toStdString();
    }
}

// Button variants of the main sheet, by a pixel inside each button's ground.
TEST_F(StyleSheets, ButtonVariantsOfTheMainSheet)
{
    const struct {
        const char* style;
        QRgb ground;
    } cases[] = {{"primary", qRgb(0xFF, 0xBF, 0x00)}, {"secondary", qRgb(0x40, 0x40, 0x40)}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.style);
        QWidget host;
        host.setStyleSheet(clavory::read_style_sheet("style.qss"));
        auto* button = new QPushButton(QString(), &host);
        button->setProperty("style", c.style);
        button->setGeometry(0, 0, 120, 40);
        host.resize(120, 40);
        const QImage shot = host.grab().toImage();
        EXPECT_EQ(shot.pixel(60, 20) & 0xFFFFFF, c.ground & 0xFFFFFF);
        // Rounded: the corner shows the host, not the button's ground.
        EXPECT_NE(shot.pixel(0, 0) & 0xFFFFFF, c.ground & 0xFFFFFF);
    }
}

}  // namespace

CLAVORY_APP_TEST_MAIN()
