// The sync-mode popup against the real library: the checked choice is the
// bridge's, Confirm closes the popup, stores the choice and re-syncs at once
// with the values held (on a generated day where the user bits split one
// timecode group), and a click outside stores and syncs nothing.

#include <QButtonGroup>
#include <QPointer>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>

#include <memory>

#include "app_test_support.h"
#include "dialog_test_host.h"
#include "decoder_fixtures.h"
#include "ltc_signal.h"
#include "media_fixtures.h"
#include "common/managers/language_manager.h"
#include "common/utils/style_sheet.h"
#include "common/vantor_wrapper.h"
#include "components/button.h"
#include "userbits/user_bits_view.h"
#include "userbits/user_bits_widget.h"

using namespace clavory;

namespace {

// A camera whose LTC carries user bits, a recorder take with the same user
// bits and one with others, all at the same time of day.
struct UserBitsDay {
    // The three paths below point into this folder, so a UserBitsDay has to stay alive for as long
    // as the bridge works with its files.
    fixtures::TempDir dir;
    QString camera, same_bits, other_bits;

    ::testing::AssertionResult make()
    {
        ltc_signal::Spec spec;
        spec.start = {10, 0, 0, 0};
        spec.seconds = 4;
        // One hex digit per entry, in reverse order of the string: read from the last entry back,
        // 4, 15, 4, 3, 4, 9, 5, 0 spells 4F434950.
        spec.userBits = {0, 5, 9, 4, 3, 4, 15, 4};  // "4F434950"
        const std::string ltc = dir.file("ltc.wav");
        const std::string cam = dir.file("cam.mov");
        if (!decoder_fixtures::writeLtcWav(ltc, 1, {{0, spec}}, 4)) return ::testing::AssertionFailure() << "ltc";
        // The picture comes from the first input and the sound from the second, so the LTC becomes
        // the camera's audio. PCM keeps that signal uncompressed, and -timecode gives the clip the
        // same 10:00:00:00 start as the LTC.
        if (!fixtures::runFfmpeg({"-f", "lavfi", "-i", "testsrc=size=320x240:rate=25:duration=4", "-i", ltc, "-map",
                                  "0:v", "-map", "1:a", "-c:v", "mpeg4", "-c:a", "pcm_s16le", "-timecode",
                                  "10:00:00:00", cam}))
            return ::testing::AssertionFailure() << "camera clip";
        const auto take = [](const std::string& ubits, uint16_t bits) {
            fixtures::WaveSpec wave;
            wave.bextDescription = "sSPEED=025.00-ND\r\n";
            // Samples since midnight: 9 x 3600 + 59 x 60 + 59 = 35999 seconds. The take starts one
            // second before the camera and lasts six, so it spans the camera's four seconds.
            wave.timeReference = uint64_t{35999} * 48000;  // 09:59:59:00
            wave.bits = bits;
            // Six seconds of one channel: 864000 bytes at 24 bits, 576000 at 16.
            wave.dataBytes = 6 * 48000 * (bits / 8);
            wave.ixml = fixtures::ixmlDocument("", "<UBITS>" + ubits + "</UBITS>");
            return fixtures::broadcastWave(wave);
        };
        // Both takes share start and length. Their user bits differ in the last digit only, which
        // is what has to split them.
        if (!fixtures::writeFile(dir.file("same.wav"), take("4F434950", 24)) ||
            !fixtures::writeFile(dir.file("other.wav"), take("4F434951", 16)))
            return ::testing::AssertionFailure() << "sound files";
        camera = QString::fromStdString(cam);
        same_bits = QString::fromStdString(dir.file("same.wav"));
        other_bits = QString::fromStdString(dir.file("other.wav"));
        return ::testing::AssertionSuccess();
    }
};

// The contains check comes first because value() for an unknown path yields a default entry, which
// must not be dereferenced. An unknown path therefore counts as not synced.
bool is_synced(const QString& path)
{
    const MediaInfoMap& files = VantorWrapper::instance().media_infos();
    return files.contains(path) && files.value(path)->isSync;
}

class SyncModePopup : public ::testing::Test {
protected:
    void SetUp() override
    {
        LanguageManager::instance().set_language(LanguageManager::Language::English, false);
        window = app_tests::make_main_window(QRect(40, 60, 1000, 700));
        target = new Button(QStringLiteral("TC Only"), window.get());
        target->setGeometry(880, 300, 80, 60);
        target->show();
    }
    // The bridge is one instance for the whole process, so a mode confirmed in one test would
    // otherwise carry over into the next.
    void TearDown() override { VantorWrapper::instance().set_sync_type(SyncType::TimeCode); }

    // A QPointer turns null once the popup is deleted, which is how the tests see that closing
    // frees it.
    QPointer<UserBitsWidget> open_popup()
    {
        QPointer<UserBitsWidget> popup = new UserBitsWidget(target, window.get());
        popup->show();
        return popup;
    }

    std::unique_ptr<QWidget> window;
    Button* target = nullptr;
};

TEST_F(SyncModePopup, ChecksTheModeTheBridgeHolds)
{
    for (int type : {SyncType::TimeCode, SyncType::TimeCodeAndDateTime, SyncType::TimeCodeAndUserBits,
                     SyncType::TimeCodeAndSoundRoll}) {
        SCOPED_TRACE(type);
        VantorWrapper::instance().set_sync_type(type);
        QPointer<UserBitsWidget> popup = open_popup();
        EXPECT_EQ(popup->view()->button_group->checkedId(), type);
        // It opens to the left of its target, the pointer reaching into it.
        const QRect target_rect(target->mapToGlobal(QPoint(0, 0)), target->size());
        EXPECT_LT(popup->geometry().left(), target_rect.left());
        EXPECT_GT(popup->geometry().right(), target_rect.left());
        if (type == SyncType::TimeCode) app_tests::save_screen(popup, QStringLiteral("sync_mode_popup"));
        popup->close();
        app_tests::flush_deletions();
        EXPECT_FALSE(popup) << "a closed popup is freed";
    }
}

TEST_F(SyncModePopup, ConfirmStoresTheModeAndResyncsAtOnce)
{
    if (!fixtures::haveProgram("ffmpeg")) GTEST_SKIP() << "ffmpeg is not on PATH";
    UserBitsDay day;
    ASSERT_TRUE(day.make());
    VantorWrapper& bridge = VantorWrapper::instance();
    // The spy has to exist before the import starts, or an early signal would go uncounted.
    QSignalSpy finished(&bridge, &VantorWrapper::import_finished);
    bridge.import_files({day.camera, day.same_bits, day.other_bits});
    ASSERT_TRUE(finished.wait(60000));
    ASSERT_EQ(bridge.media_infos().size(), 3);

    // By timecode alone the three make one group.
    bridge.sync(SyncType::TimeCode, 25, true, false, false);
    ASSERT_TRUE(is_synced(day.camera));
    ASSERT_TRUE(is_synced(day.same_bits));
    ASSERT_TRUE(is_synced(day.other_bits));

    // Outside click: nothing stored, nothing synced.
    QSignalSpy succeeded(&bridge, &VantorWrapper::sync_succeed);
    QSignalSpy failed(&bridge, &VantorWrapper::sync_failed);
    QPointer<UserBitsWidget> popup = open_popup();
    // Changes the choice without confirming it, so an unchanged sync_type() below shows that
    // ticking alone stores nothing.
    popup->view()->_tc_use_bits_check_box->click();
    // The point is in the popup's own coordinates, five pixels above and left of its corner.
    QTest::mouseClick(popup, Qt::LeftButton, {}, QPoint(-5, -5));
    EXPECT_FALSE(popup && popup->isVisible());
    EXPECT_EQ(bridge.sync_type(), SyncType::TimeCode);
    EXPECT_EQ(succeeded.count() + failed.count(), 0);
    EXPECT_TRUE(is_synced(day.other_bits));
    app_tests::flush_deletions();
    EXPECT_FALSE(popup);

    // Confirm with user bits: the take with other user bits leaves the group.
    bridge.set_fps(23.98);
    popup = open_popup();
    popup->view()->_tc_use_bits_check_box->click();
    // Set inside the signal handler, because a check after click() could not tell whether the
    // popup went before or after the sync reported.
    bool hidden_before_sync = false;
    QObject::connect(&bridge, &VantorWrapper::sync_succeed, window.get(),
                     [&] { hidden_before_sync = !popup || !popup->isVisible(); });
    popup->view()->confirm_button->click();
    EXPECT_EQ(bridge.sync_type(), SyncType::TimeCodeAndUserBits);
    // Checked without waiting: the re-sync has to report before click() returns.
    EXPECT_EQ(succeeded.count(), 1);
    EXPECT_EQ(failed.count(), 0);
    EXPECT_TRUE(hidden_before_sync) << "the popup is gone before the re-sync reports";
    EXPECT_DOUBLE_EQ(bridge.fps(), 23.98) << "the held rate is kept";
    EXPECT_TRUE(bridge.is_auto_set_group());
    EXPECT_TRUE(is_synced(day.camera));
    EXPECT_TRUE(is_synced(day.same_bits));
    EXPECT_FALSE(is_synced(day.other_bits));
    app_tests::flush_deletions();
    EXPECT_FALSE(popup);

    // The next opening shows the confirmed mode.
    popup = open_popup();
    EXPECT_EQ(popup->view()->button_group->checkedId(), SyncType::TimeCodeAndUserBits);
    popup->close();
    app_tests::flush_deletions();
    // Takes the files out of the shared bridge while their folder still exists, so later tests
    // start without them.
    bridge.remove_files({day.camera, day.same_bits, day.other_bits});
}

}  // namespace

CLAVORY_APP_TEST_MAIN()
