// The audio-only player against the real libmpv (no audio device: ao=null).

#include "mpvwidget.h"
#include "widget_test_main.h"

#include <mpv/client.h>

#include <gtest/gtest.h>

#include "qt_printers.h"

#include <QPointer>
#include <QSignalSpy>
#include <QTest>

#include <clocale>
#include <memory>
#include <stdexcept>

namespace {

// An upper bound for slow machines; the waits return as soon as their condition holds.
constexpr int kTimeoutMs = 30000;
const QString kSine = QStringLiteral("av://lavfi:sine=d=0.5");
// One generated clip with a picture and a sound.
const QString kPictureAndSound =
    QStringLiteral("av://lavfi:testsrc=d=0.5:s=160x90:r=25[out0];sine=d=0.5[out1]");

// The null output is chosen before anything is loaded, so no test needs a sound device.
std::unique_ptr<MpvWidget> make_player()
{
    auto player = std::make_unique<MpvWidget>();
    player->set_property("ao", QString("null"));
    return player;
}

// Only the latest value counts, because eofChanged carries a flag that may also be false. The
// empty check must come first, as last() needs an element.
bool reached_end(const QSignalSpy &eof)
{
    return !eof.isEmpty() && eof.last().at(0).toBool();
}

// GoogleTest builds a new fixture for each test, so no test inherits another's player, queued
// events or properties.
class lumaview_audio_widget : public ::testing::Test {
protected:
    std::unique_ptr<MpvWidget> player = make_player();
};

TEST_F(lumaview_audio_widget, plays_a_generated_sound_to_its_end)
{
    // The spies are attached before the load, since a signal emitted earlier would not be
    // recorded.
    QSignalSpy loaded(player.get(), &MpvWidget::fileLoaded);
    QSignalSpy restarted(player.get(), &MpvWidget::playbackRestart);
    QSignalSpy duration(player.get(), &MpvWidget::durationChanged);
    QSignalSpy position(player.get(), &MpvWidget::positionChanged);
    QSignalSpy eof(player.get(), &MpvWidget::eofChanged);
    QSignalSpy failed(player.get(), &MpvWidget::playbackError);

    // Returns without waiting for playback; the signals are delivered while qWaitFor runs the
    // event loop.
    player->command_async(QStringList{"loadfile", kSine});
    ASSERT_TRUE(QTest::qWaitFor([&] { return reached_end(eof); }, kTimeoutMs));

    EXPECT_EQ(loaded.size(), 1);
    EXPECT_GE(restarted.size(), 1);
    ASSERT_FALSE(duration.isEmpty());
    EXPECT_NEAR(duration.last().at(0).toDouble(), 0.5, 0.1);
    ASSERT_GE(position.size(), 2);
    // Starting below zero lets the first position pass. Positions may repeat but not go back, and
    // the last must exceed the first, so a stuck clock fails.
    double previous = -1.0;
    for (const QList<QVariant> &args : position) {
        EXPECT_GE(args.at(0).toDouble(), previous);
        previous = args.at(0).toDouble();
    }
    EXPECT_GT(previous, position.first().at(0).toDouble());
    EXPECT_TRUE(failed.isEmpty());
}

TEST_F(lumaview_audio_widget, plays_only_the_sound_of_a_clip_with_a_picture)
{
    QSignalSpy loaded(player.get(), &MpvWidget::fileLoaded);
    QSignalSpy eof(player.get(), &MpvWidget::eofChanged);
    QSignalSpy failed(player.get(), &MpvWidget::playbackError);

    player->command(QStringList{"loadfile", kPictureAndSound});
    // wait counts only emissions made after it starts, so this relies on fileLoaded coming from
    // the event loop and not from inside the command call above.
    ASSERT_TRUE(loaded.wait(kTimeoutMs));
    // mpv reports a track property as false when no track is selected and as its number otherwise:
    // no picture, first sound track.
    EXPECT_EQ(player->property("vid"), QVariant(false));
    EXPECT_EQ(player->property("aid"), QVariant(qlonglong(1)));
    ASSERT_TRUE(QTest::qWaitFor([&] { return reached_end(eof); }, kTimeoutMs));
    EXPECT_TRUE(failed.isEmpty());
}

TEST_F(lumaview_audio_widget, a_missing_file_is_a_playback_error)
{
    QSignalSpy loaded(player.get(), &MpvWidget::fileLoaded);
    QSignalSpy failed(player.get(), &MpvWidget::playbackError);

    player->command_async(QStringList{"loadfile", "/nonexistent/sound/roll_07.wav"});
    ASSERT_TRUE(failed.wait(kTimeoutMs));
    ASSERT_EQ(failed.size(), 1);
    // The signal carries a positive 64-bit number first and the libmpv error code second.
    EXPECT_GT(failed.first().at(0).toLongLong(), 0);
    EXPECT_EQ(failed.first().at(1).toInt(), MPV_ERROR_LOADING_FAILED);
    EXPECT_TRUE(loaded.isEmpty());
}

TEST_F(lumaview_audio_widget, starts_with_its_options_and_answers_property_reads)
{
    EXPECT_EQ(player->property("hwdec"), QVariant(QString("auto")));
    EXPECT_EQ(player->property("keep-open"), QVariant(true));
    EXPECT_EQ(player->property("terminal"), QVariant(true));
    // The launching terminal is never read: keys typed there must not reach the player.
    EXPECT_EQ(player->property("input-terminal"), QVariant(false));

    const QVariant unknown = player->property("no-such-property");
    // A failed read comes back as an ErrorReturn inside the variant. The type is checked first
    // because value() on another type would give a default object and hide the mismatch.
    ASSERT_EQ(unknown.metaType(), QMetaType::fromType<mpv::qt::ErrorReturn>());
    EXPECT_EQ(unknown.value<mpv::qt::ErrorReturn>().error_code, MPV_ERROR_PROPERTY_NOT_FOUND);
}

TEST_F(lumaview_audio_widget, an_asynchronous_reply_is_taken_once_and_only_by_its_widget)
{
    // A second live player that never asks for anything, used to show that replies are not shared
    // between widgets.
    const std::unique_ptr<MpvWidget> other = make_player();
    const QVariant version = player->property("mpv-version");
    ASSERT_EQ(version.typeId(), QMetaType::QString);

    // The 5 is the caller's own number for the request, and the reply is fetched by it; a negative
    // result would mean the request was not accepted.
    ASSERT_GE(player->get_property_async("mpv-version", 5), 0);
    // Nothing is stored before the event loop has run the pump.
    EXPECT_TRUE(player->take_property_reply(5).isEmpty());

    QVariantMap reply;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            // Asked on every poll before the real owner, so a reply kept in common storage would
            // be taken here and fail the test.
            EXPECT_TRUE(other->take_property_reply(5).isEmpty());
            reply = player->take_property_reply(5);
            return !reply.isEmpty();
        },
        kTimeoutMs));
    EXPECT_EQ(reply, (QVariantMap{{"error", 0}, {"value", version}}));
    EXPECT_TRUE(player->take_property_reply(5).isEmpty());

    // A failing property is still accepted as a request; the error arrives in the reply.
    ASSERT_GE(player->get_property_async("no-such-property", 6), 0);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            reply = player->take_property_reply(6);
            return !reply.isEmpty();
        },
        kTimeoutMs));
    EXPECT_EQ(reply.value("error"), QVariant(MPV_ERROR_PROPERTY_NOT_FOUND));
    // value() gives an invalid QVariant for a missing key too, so this holds whether the entry is
    // absent or empty.
    EXPECT_FALSE(reply.value("value").isValid());
}

TEST(lumaview_audio_widget_lifetime, refuses_to_start_without_the_c_numeric_locale)
{
    // libmpv parses numbers with the C library and accepts only "C" (and
    // "C.UTF-8") for LC_NUMERIC. This test machine may have no locale with a
    // decimal comma, but glibc's "C.utf8" carries another name, which is enough.
    if (!std::setlocale(LC_NUMERIC, "C.utf8"))
        GTEST_SKIP() << "no C.utf8 locale";
    // The outcome is kept in a flag so that the locale can be restored before the test skips or
    // goes on.
    bool refused = false;
    try {
        MpvWidget player;
    } catch (const std::runtime_error &error) {
        refused = true;
        EXPECT_STREQ(error.what(), "could not create mpv context");
    }
    // The locale belongs to the whole process; left changed, it could make later tests fail to
    // build their players.
    std::setlocale(LC_NUMERIC, "C");
    if (!refused)
        GTEST_SKIP() << "this libmpv accepts the C.utf8 locale";
    // With "C" back in place construction works again, so the refusal came from the locale.
    EXPECT_NO_THROW(MpvWidget());
}

TEST(lumaview_audio_widget_lifetime, a_slot_may_delete_the_widget_it_is_signalled_by)
{
    // release() gives up ownership because the slot deletes the widget; a unique_ptr would delete
    // it a second time. The QPointer only watches and turns null.
    QPointer<MpvWidget> player = make_player().release();
    QSignalSpy destroyed(player.data(), &QObject::destroyed);
    // More events (restart, position, duration) follow the load in the same
    // drain of libmpv's queue; the pump must not touch the dead widget for them.
    QObject::connect(player.data(), &MpvWidget::fileLoaded, player.data(),
                     [&player] { delete player.data(); });
    player->command_async(QStringList{"loadfile", kSine});
    ASSERT_TRUE(QTest::qWaitFor([&] { return player.isNull(); }, kTimeoutMs));
    // Exactly one destroyed signal.
    EXPECT_EQ(destroyed.size(), 1);
    QTest::qWait(100); // let anything still queued for the widget be dropped
}

} // namespace

LUMAVIEW_WIDGET_TEST_MAIN(false)
