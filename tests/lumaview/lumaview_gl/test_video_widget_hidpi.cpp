// The video player on a scaled screen (150 %, as on many Windows laptops):
// libmpv must draw at device-pixel size, not at the widget's logical size.

#include "../widget_test_main.h"
#include "mpvvideowidget.h"

#include <gtest/gtest.h>

#include "../qt_printers.h"

#include <QImage>
#include <QTest>
#include <QVBoxLayout>

#include <cstdlib>

namespace {

constexpr int kTimeoutMs = 30000;
// Red above, blue below.
const QString kRedOverBlue = QStringLiteral(
    "av://lavfi:color=c=red:s=160x90:r=25:d=10,drawbox=x=0:y=45:w=160:h=45:c=blue:t=fill");

bool is_red(const QColor &c)
{
    return c.red() > 200 && c.green() < 60 && c.blue() < 60;
}

TEST(lumaview_video_widget_hidpi, renders_at_device_pixel_size_truncated)
{
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *player = new MpvVideoWidget;
    player->setFixedSize(101, 57);
    layout->addWidget(player);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    ASSERT_EQ(player->devicePixelRatio(), 1.5);

    player->set_property("ao", QString("null"));
    player->set_property("pause", true);
    player->command_async(QStringList{"loadfile", kRedOverBlue});

    // libmpv's OSD takes the size of the framebuffer it was last given:
    // 101 x 1.5 = 151.5 and 57 x 1.5 = 85.5, both cut toward zero.
    QImage frame;
    const bool drawn = QTest::qWaitFor(
        [&] {
            frame = player->grabFramebuffer();
            return !frame.isNull() && is_red(frame.pixelColor(frame.width() / 2, frame.height() / 8)) &&
                   player->property("osd-width") == QVariant(qlonglong(151));
        },
        kTimeoutMs);
    ASSERT_TRUE(drawn) << "osd-width " << player->property("osd-width").toLongLong();
    EXPECT_EQ(player->property("osd-height"), QVariant(qlonglong(85)));

    // The picture fills the device pixels, the right way up.
    const QColor bottom = frame.pixelColor(frame.width() / 2, frame.height() * 7 / 8);
    EXPECT_TRUE(bottom.blue() > 200 && bottom.red() < 60 && bottom.green() < 60)
        << qPrintable(bottom.name());
}

} // namespace

int main(int argc, char **argv)
{
    // Qt reads the scale factor when the application object is made.
    ::setenv("QT_SCALE_FACTOR", "1.5", 1);
    return run_widget_tests(argc, argv, true);
}
