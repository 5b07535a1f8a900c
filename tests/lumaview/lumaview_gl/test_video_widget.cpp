// The video player against the real libmpv, drawing through OpenGL on the
// X display of the test run (Xvfb with Mesa's llvmpipe).

#include "../widget_test_main.h"
#include "mpvvideowidget.h"

#include <mpv/client.h>

#include <gtest/gtest.h>

#include "../qt_printers.h"

#include <QImage>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <memory>

namespace {

constexpr int kTimeoutMs = 30000;
const QString kTestSource = QStringLiteral("av://lavfi:testsrc=duration=1:size=160x90:rate=25");
// Red above, blue below: tells a picture drawn upside down from the right one.
const QString kRedOverBlue = QStringLiteral(
    "av://lavfi:color=c=red:s=160x90:r=25:d=10,drawbox=x=0:y=45:w=160:h=45:c=blue:t=fill");

bool reached_end(const QSignalSpy &eof)
{
    return !eof.isEmpty() && eof.last().at(0).toBool();
}

bool is_black(const QImage &image)
{
    const QColor centre = image.pixelColor(image.width() / 2, image.height() / 2);
    return centre.red() < 16 && centre.green() < 16 && centre.blue() < 16;
}

bool mostly_red(const QColor &c)
{
    return c.red() > 200 && c.green() < 60 && c.blue() < 60;
}

bool mostly_blue(const QColor &c)
{
    return c.blue() > 200 && c.red() < 60 && c.green() < 60;
}

// A top-level window that holds one video widget filling it.
struct PlayerWindow {
    QWidget window;
    QVBoxLayout *layout;

    PlayerWindow() : layout(new QVBoxLayout(&window))
    {
        layout->setContentsMargins(0, 0, 0, 0);
        window.resize(160, 90);
    }
    bool show()
    {
        window.show();
        return QTest::qWaitForWindowExposed(&window);
    }
};

class lumaview_video_widget : public ::testing::Test {
protected:
    void SetUp() override
    {
        player = new MpvVideoWidget;
        player->set_property("ao", QString("null"));
        home.layout->addWidget(player);
        ASSERT_TRUE(home.show());
    }

    void load(const QString &url) { player->command_async(QStringList{"loadfile", url}); }

    // Grabs the widget until libmpv has drawn something into it.
    QImage wait_for_picture()
    {
        QImage frame;
        const bool drawn = QTest::qWaitFor(
            [&] {
                frame = player->grabFramebuffer();
                return !frame.isNull() && !is_black(frame);
            },
            kTimeoutMs);
        EXPECT_TRUE(drawn) << "nothing was drawn";
        return frame;
    }

    void expect_red_over_blue(const QImage &frame)
    {
        ASSERT_FALSE(frame.isNull());
        const int x = frame.width() / 2;
        const QColor top = frame.pixelColor(x, frame.height() / 8);
        const QColor bottom = frame.pixelColor(x, frame.height() * 7 / 8);
        EXPECT_TRUE(mostly_red(top)) << "top " << qPrintable(top.name());
        EXPECT_TRUE(mostly_blue(bottom)) << "bottom " << qPrintable(bottom.name());
    }

    PlayerWindow home;
    QPointer<MpvVideoWidget> player;
};

TEST_F(lumaview_video_widget, plays_a_generated_clip_to_its_end)
{
    QSignalSpy loaded(player, &MpvVideoWidget::fileLoaded);
    QSignalSpy reconfigured(player, &MpvVideoWidget::videoReconfigured);
    QSignalSpy restarted(player, &MpvVideoWidget::playbackRestart);
    QSignalSpy duration(player, &MpvVideoWidget::durationChanged);
    QSignalSpy position(player, &MpvVideoWidget::positionChanged);
    QSignalSpy eof(player, &MpvVideoWidget::eofChanged);
    QSignalSpy failed(player, &MpvVideoWidget::playbackError);

    load(kTestSource);
    ASSERT_TRUE(QTest::qWaitFor([&] { return reached_end(eof); }, kTimeoutMs));

    EXPECT_EQ(loaded.size(), 1);
    EXPECT_GE(reconfigured.size(), 1);
    EXPECT_GE(restarted.size(), 1);
    ASSERT_FALSE(duration.isEmpty());
    // One second at 25 frames: the last frame starts at 0.96.
    EXPECT_NEAR(duration.last().at(0).toDouble(), 1.0, 0.1);
    ASSERT_GE(position.size(), 2);
    double previous = -1.0;
    for (const QList<QVariant> &args : position) {
        EXPECT_GE(args.at(0).toDouble(), previous);
        previous = args.at(0).toDouble();
    }
    EXPECT_GT(previous, 0.5);
    EXPECT_TRUE(failed.isEmpty());
}

TEST_F(lumaview_video_widget, draws_the_picture_the_right_way_up)
{
    player->set_property("pause", true);
    load(kRedOverBlue);
    const QImage frame = wait_for_picture();
    EXPECT_EQ(frame.size(), player->size() * player->devicePixelRatio());
    expect_red_over_blue(frame);
}

TEST_F(lumaview_video_widget, a_missing_file_is_a_playback_error)
{
    QSignalSpy loaded(player, &MpvVideoWidget::fileLoaded);
    QSignalSpy failed(player, &MpvVideoWidget::playbackError);

    load("/nonexistent/A001_C002_0517XY.mov");
    ASSERT_TRUE(failed.wait(kTimeoutMs));
    ASSERT_EQ(failed.size(), 1);
    EXPECT_GT(failed.first().at(0).toLongLong(), 0);
    EXPECT_EQ(failed.first().at(1).toInt(), MPV_ERROR_LOADING_FAILED);
    EXPECT_TRUE(loaded.isEmpty());
}

TEST_F(lumaview_video_widget, starts_with_its_options_and_answers_property_reads)
{
    EXPECT_EQ(player->sizeHint(), QSize(480, 270));
    EXPECT_EQ(player->property("hwdec"), QVariant(QString("auto-safe")));
    EXPECT_EQ(player->property("keep-open"), QVariant(true));
    EXPECT_EQ(player->property("terminal"), QVariant(true));
    EXPECT_EQ(player->property("input-terminal"), QVariant(false));

    const QVariant unknown = player->property("no-such-property");
    ASSERT_EQ(unknown.metaType(), QMetaType::fromType<mpv::qt::ErrorReturn>());
    EXPECT_EQ(unknown.value<mpv::qt::ErrorReturn>().error_code, MPV_ERROR_PROPERTY_NOT_FOUND);

    // A widget that was never shown has no renderer to free.
    { MpvVideoWidget hidden; }
}

TEST_F(lumaview_video_widget, an_asynchronous_reply_is_taken_once)
{
    const QVariant version = player->property("mpv-version");
    ASSERT_GE(player->get_property_async("mpv-version", 77), 0);
    EXPECT_TRUE(player->take_property_reply(77).isEmpty());

    QVariantMap reply;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            reply = player->take_property_reply(77);
            return !reply.isEmpty();
        },
        kTimeoutMs));
    EXPECT_EQ(reply, (QVariantMap{{"error", 0}, {"value", version}}));
    EXPECT_TRUE(player->take_property_reply(77).isEmpty());
}

TEST_F(lumaview_video_widget, a_slot_may_delete_the_widget_it_is_signalled_by)
{
    QObject::connect(player, &MpvVideoWidget::fileLoaded, player, [this] { delete player.data(); });
    load(kTestSource);
    ASSERT_TRUE(QTest::qWaitFor([&] { return player.isNull(); }, kTimeoutMs));
    QTest::qWait(100); // let anything still queued for the widget be dropped
}

TEST_F(lumaview_video_widget, plays_on_while_its_window_is_minimised)
{
    // No paint events reach a minimised window; each new frame is drawn at once.
    home.window.showMinimized();
    ASSERT_TRUE(home.window.isMinimized());
    QSignalSpy eof(player, &MpvVideoWidget::eofChanged);
    QSignalSpy failed(player, &MpvVideoWidget::playbackError);
    load(kTestSource);
    ASSERT_TRUE(QTest::qWaitFor([&] { return reached_end(eof); }, kTimeoutMs));
    EXPECT_TRUE(failed.isEmpty());
}

TEST_F(lumaview_video_widget, moving_to_another_window_renews_the_renderer)
{
    player->set_property_async("pause", true);
    load(kRedOverBlue);
    expect_red_over_blue(wait_for_picture());

    // The new window brings a new GL context: the renderer of the old one is
    // freed while that context still exists, and a new one is made.
    PlayerWindow other;
    other.layout->addWidget(player);
    ASSERT_TRUE(other.show());

    // libmpv drops the video of the file that was playing when its renderer
    // went away; a new load draws in the new context.
    QSignalSpy loaded(player, &MpvVideoWidget::fileLoaded);
    load(kRedOverBlue);
    ASSERT_TRUE(loaded.wait(kTimeoutMs));
    expect_red_over_blue(wait_for_picture());
    delete player.data();
}

} // namespace

LUMAVIEW_WIDGET_TEST_MAIN(true)
