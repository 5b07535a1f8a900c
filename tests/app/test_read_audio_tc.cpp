// The read audio timecode dialog against the real library: a camera clip whose
// second audio track carries LTC on its second channel and a sound file with
// LTC on its second channel. Confirm reads with the chosen rate, track, channel
// and offset, announces the paths once, and the media list's rows show what
// was read; it remembers rate and offset for the next opening (a Cancel does
// not); the rows of the lists; the refusal while an export is written; the
// gallery.

#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTest>

#include <memory>

#include "app_test_support.h"
#include "avlist/av_list.h"
#include "avlist/av_list_item.h"
#include "dialog_test_host.h"
#include "decoder_fixtures.h"
#include "ltc_signal.h"
#include "media_fixtures.h"
#include "common/managers/configuration_manager.h"
#include "common/managers/language_manager.h"
#include "common/utils/style_sheet.h"
#include "common/vantor_wrapper.h"
#include "components/custom_combo_box.h"
#include "components/label.h"
#include "components/notices/toast_manager.h"
#include "read_audio_tc/read_audio_tc_dialog.h"

using namespace clavory;

namespace {

constexpr int rate_25 = 3;  // the "25 FPS" row

// The generated files, imported once into the real bridge without reading
// audio timecode on import, so that only the dialog's reads find any.
struct Day {
    fixtures::TempDir dir;
    QString camera, sound;

    ::testing::AssertionResult make()
    {
        ltc_signal::Spec camera_ltc;
        camera_ltc.start = {10, 0, 0, 0};
        camera_ltc.seconds = 4;
        ltc_signal::Spec sound_ltc = camera_ltc;
        sound_ltc.start = {14, 30, 0, 0};
        const std::string tone = dir.file("tone.wav");
        const std::string ltc = dir.file("ltc.wav");
        const std::string cam = dir.file("cam.mov");
        const std::string wav = dir.file("sound.wav");
        if (!decoder_fixtures::writeLtcWav(tone, 2, {}, 4) || !decoder_fixtures::writeLtcWav(ltc, 2, {{1, camera_ltc}}, 4) ||
            !decoder_fixtures::writeLtcWav(wav, 2, {{1, sound_ltc}}, 4))
            return ::testing::AssertionFailure() << "wave files";
        if (!fixtures::runFfmpeg({"-f", "lavfi", "-i", "testsrc=size=320x240:rate=25:duration=4", "-i", tone, "-i",
                                  ltc, "-map", "0:v", "-map", "1:a", "-map", "2:a", "-c:v", "mpeg4", "-c:a",
                                  "pcm_s16le", "-timecode", "09:00:00:00", cam}))
            return ::testing::AssertionFailure() << "camera clip";
        camera = QString::fromStdString(cam);
        sound = QString::fromStdString(wav);
        return ::testing::AssertionSuccess();
    }
};

MediaFileInfoPtr record(const QString& path) { return VantorWrapper::instance().media_infos().value(path); }

class ReadAudioTc : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        if (!fixtures::haveProgram("ffmpeg")) return;
        day = std::make_unique<Day>();
        if (!day->make()) {
            day.reset();
            return;
        }
        VantorWrapper& bridge = VantorWrapper::instance();
        SyncSettings& settings = ConfigurationManager::instance().sync_settings;
        settings.set_audio_time_code_enable(false);
        bridge.set_settings(settings.to_sdk_settings(bridge.sync_type(), bridge.is_keep_camera_audio()));
        QSignalSpy finished(&bridge, &VantorWrapper::import_finished);
        bridge.import_files({day->camera, day->sound});
        if (!finished.wait(60000) || bridge.media_infos().size() != 2) day.reset();
        settings.set_audio_time_code_enable(true);
    }
    static void TearDownTestSuite() { day.reset(); }

    void SetUp() override
    {
        if (!day) GTEST_SKIP() << "no ffmpeg, or the generated files did not import";
        LanguageManager::instance().set_language(LanguageManager::Language::English, false);
        window = app_tests::make_main_window(QRect(40, 60, 1000, 700));
        ReadAudioTCDialog::last_frame_rate_index = 0;
        ReadAudioTCDialog::last_offset = 0;
    }

    QPointer<ReadAudioTCDialog> open(const ReadAudioTCDialog::Files& files)
    {
        QPointer<ReadAudioTCDialog> dialog = new ReadAudioTCDialog(files, window.get());
        dialog->show();
        return dialog;
    }
    ReadAudioTCDialog::Files both() const { return {record(day->camera), record(day->sound)}; }

    static std::unique_ptr<Day> day;
    std::unique_ptr<QWidget> window;
};

std::unique_ptr<Day> ReadAudioTc::day;

TEST_F(ReadAudioTc, ConfirmReadsWithTheChosenRateTrackChannelAndOffset)
{
    VantorWrapper& bridge = VantorWrapper::instance();
    ASSERT_EQ(record(day->camera)->timeCode.audioTC, "") << "nothing was read on import";
    // Each row reads both files; a read that finds nothing keeps what was there.
    const struct {
        int rate_row, track_row, channel_row, offset;
        std::string camera, sound;
    } cases[] = {
        {0, 1, 0, 0, "", "14:30:00:00"},                    // track 1 of the camera is a tone
        {rate_25, 2, 1, 0, "", "14:30:00:00"},              // its second track, but the first channel
        {rate_25, 2, 2, 0, "10:00:00:00", "14:30:00:00"},   // LTC where it was recorded
        {rate_25, 2, 2, -3, "09:59:59:22", "14:30:00:00"},  // three frames earlier (the sound file has one track)
        {rate_25, 0, 0, 3, "10:00:00:03", "14:30:00:03"},   // Auto searches every track and channel
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "track " << c.track_row << " channel " << c.channel_row << " offset "
                                          << c.offset);
        QPointer<ReadAudioTCDialog> dialog = open(both());
        dialog->_frame_rate_combo_box->set_current_index(c.rate_row);
        dialog->_track_combo_box->set_current_index(c.track_row);
        dialog->_channel_combo_box->set_current_index(c.channel_row);
        dialog->_offset_spin_box->setValue(c.offset);
        QSignalSpy read(&bridge, &VantorWrapper::read_audio_tc_succeed);
        dialog->export_button->click();
        ASSERT_EQ(read.count(), 1);
        EXPECT_EQ(read[0][0].toStringList(), (QStringList{day->camera, day->sound}));
        EXPECT_EQ(record(day->camera)->timeCode.audioTC, c.camera);
        EXPECT_EQ(record(day->sound)->timeCode.audioTC, c.sound);
        app_tests::flush_deletions();
        EXPECT_FALSE(dialog) << "the dialog closes after the read";
    }
    EXPECT_FLOAT_EQ(record(day->camera)->timeCode.audioTcFPS, 25);
}

TEST_F(ReadAudioTc, TheListRowsShowTheTimecodeJustRead)
{
    // The rows the media list makes for the bridge's imported records.
    AVList list(window.get());
    list.import_file_with_media_infos(both());
    ASSERT_EQ(list.item_count(), 2);
    AVListItem* camera = list.row(0);
    AVListItem* sound = list.row(1);
    ASSERT_EQ(camera->filepath(), day->camera);
    const auto text = [](const AVListItem* row) { return row->audio_tc_content_label->text(); };
    const QString read = QStringLiteral("10:00:00:07(25.00fps)");
    ASSERT_FALSE(text(camera).startsWith(read));
    const QString sound_before = text(sound);

    // The second track and channel at 25 fps, seven frames on: only the camera clip has LTC there.
    QPointer<ReadAudioTCDialog> dialog = open({camera->media_info(), sound->media_info()});
    dialog->_frame_rate_combo_box->set_current_index(rate_25);
    dialog->_track_combo_box->set_current_index(2);
    dialog->_channel_combo_box->set_current_index(2);
    dialog->_offset_spin_box->setValue(7);
    QSignalSpy done(&VantorWrapper::instance(), &VantorWrapper::read_audio_tc_succeed);
    dialog->export_button->click();
    ASSERT_TRUE(done.count() == 1 || done.wait(60000));
    EXPECT_EQ(done.count(), 1);
    EXPECT_TRUE(text(camera).startsWith(read)) << text(camera).toStdString();
    EXPECT_TRUE(camera->has_audio_tc());
    EXPECT_EQ(text(sound), sound_before) << "a read that finds nothing keeps the row";
    app_tests::flush_deletions();
}

TEST_F(ReadAudioTc, RemembersRateAndOffsetForTheNextOpeningButNotOnCancel)
{
    QPointer<ReadAudioTCDialog> dialog = open({record(day->sound)});
    dialog->_frame_rate_combo_box->set_current_index(rate_25);
    dialog->_offset_spin_box->setValue(-3);
    dialog->_track_combo_box->set_current_index(1);
    dialog->export_button->click();
    app_tests::flush_deletions();

    dialog = open(both());
    EXPECT_EQ(dialog->_frame_rate_combo_box->current_index(), rate_25);
    EXPECT_EQ(dialog->_offset_spin_box->value(), -3);
    EXPECT_EQ(dialog->_track_combo_box->current_index(), 0) << "track and channel start at Auto";
    EXPECT_EQ(dialog->_channel_combo_box->current_index(), 0);
    dialog->_frame_rate_combo_box->set_current_index(5);
    dialog->_offset_spin_box->setValue(7);
    QSignalSpy read(&VantorWrapper::instance(), &VantorWrapper::read_audio_tc_succeed);
    dialog->cancel_button->click();
    app_tests::flush_deletions();
    EXPECT_FALSE(dialog);
    EXPECT_EQ(read.count(), 0);

    dialog = open(both());
    EXPECT_EQ(dialog->_frame_rate_combo_box->current_index(), rate_25);
    EXPECT_EQ(dialog->_offset_spin_box->value(), -3);
    dialog->close();
    app_tests::flush_deletions();
}

TEST_F(ReadAudioTc, ListsOfferTheTracksAndChannelsOfTheChosenClips)
{
    const auto texts = [](const CustomComboBox* box) {
        QStringList list;
        for (int row = 0; row < box->count(); ++row) list.append(box->item_text(row));
        return list;
    };
    const struct {
        ReadAudioTCDialog::Files files;
        QStringList tracks, channels;
        QString count;
    } cases[] = {
        {{}, {"Auto"}, {"Auto"}, "0 File(s) selected"},
        {both(), {"Auto", "Track 1", "Track 2"}, {"Auto", "Channel 1", "Channel 2"}, "2 File(s) selected"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.count.toStdString());
        QPointer<ReadAudioTCDialog> dialog = open(c.files);
        EXPECT_EQ(texts(dialog->_track_combo_box), c.tracks);
        EXPECT_EQ(texts(dialog->_channel_combo_box), c.channels);
        EXPECT_EQ(dialog->file_count_label->text(), c.count);
        EXPECT_EQ(texts(dialog->_frame_rate_combo_box),
                  (QStringList{"Auto", "23.98 FPS", "24 FPS", "25 FPS", "29.97 FPS", "29.97 FPS DF", "30 FPS"}));
        EXPECT_EQ(dialog->_offset_spin_box->minimum(), -2147483647);
        EXPECT_EQ(dialog->_offset_spin_box->maximum(), 2147483647);
        // The offset field stands as tall as the drop-down lists beside it.
        QCoreApplication::processEvents();
        EXPECT_EQ(dialog->_offset_spin_box->height(), dialog->_channel_combo_box->height());
        if (!c.files.isEmpty()) app_tests::save_screen(window.get(), QStringLiteral("read_audio_tc_dialog"));
        dialog->close();
        app_tests::flush_deletions();
    }
}

// A bridge without a library that is writing an export.
class ExportingBridge : public VantorWrapper {
public:
    ExportingBridge() : VantorWrapper(WithoutLibrary{}) { VantorWrapper::set_instance_for_tests(this); }
    ~ExportingBridge() override { VantorWrapper::set_instance_for_tests(nullptr); }
    bool is_exporting() const override { return true; }
};

TEST_F(ReadAudioTc, DoesNotOpenWhileAnExportIsWritten)
{
    ExportingBridge bridge;
    ReadAudioTCDialog::show_dialog({}, window.get());  // returns at once: no modal run
    EXPECT_TRUE(window->findChildren<ReadAudioTCDialog*>().isEmpty());
    Toast* toast = ToastManager::instance().info_bar;
    ASSERT_TRUE(toast);
    EXPECT_EQ(toast->content, QStringLiteral("An export is being written. Please wait until it has finished."));
    toast->close();
    app_tests::flush_deletions();
}

}  // namespace

CLAVORY_APP_TEST_MAIN()
