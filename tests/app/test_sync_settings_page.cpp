// The sync settings page with its five groups: stored settings fill the
// widgets, Done writes sync_settings.json and hands the library the settings
// (read back from the library), a failed write still reaches the library,
// Reset without Done stores nothing, a language change keeps unsaved choices,
// the fold-out and the tip bubbles; the gallery of every group.

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <memory>
#include <mutex>
#include <sstream>

#include <spdlog/sinks/ostream_sink.h>

#include "app_test_support.h"
#include "dialog_test_host.h"
#include "common/app_log.h"
#include "common/managers/configuration_manager.h"
#include "common/managers/language_manager.h"
#include "common/utils/style_sheet.h"
#include "common/vantor_wrapper.h"
#include "components/custom_combo_box.h"
#include "components/label.h"
#include "components/metadata_combo_box.h"
#include "components/toggle_button.h"
#include "settings/codec_support_settings.h"
#include "settings/export_settings.h"
#include "settings/import_settings.h"
#include "settings/linear_time_mode_tip_view.h"
#include "settings/metadata_tip_view.h"
#include "settings/other_options.h"
#include "settings/sync_settings_page.h"
#include "settings/synchronisation_behavior_settings.h"

using namespace clavory;

namespace {

// A file that cannot be opened reads as empty, which cannot pass for the non-empty stored_file in
// the comparisons below.
QByteArray read_all(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A short write counts as a failure. The file closes when the function returns, so the bytes are
// there for the load that follows.
bool write_all(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// Every non-default value, as a stored file.
const QByteArray stored_file = R"({"audioTimeCodeEnabled": false, "shiftEnabled": true,
    "autoSetSyncGroupsEnabled": false, "linearTimelineModeEnabled": true, "exportNameRule": 3,
    "addSuffixEnabled": true, "exportMetadataRule": 5, "prefix": " Mic ", "muteAudioTimeCodeEnabled": false,
    "mxfImportAudioType": 2})";

// Collects what the application logs while it lives.
class AppLogCapture {
public:
    // The sink keeps a reference to _text, so _text has to be constructed before it. Members are
    // built in declaration order, which puts _text first.
    AppLogCapture() : _sink(std::make_shared<spdlog::sinks::ostream_sink_mt>(_text)) { app_log::add_sink(_sink); }
    // Has to run before _text is destroyed, or the next log line would be written into a dead
    // stream.
    ~AppLogCapture() { app_log::remove_sink(_sink); }
    std::string text() const { return _text.str(); }

private:
    std::ostringstream _text;
    spdlog::sink_ptr _sink;
};

// Each test starts from stored_file loaded into the shared manager and a page built from it. The
// order in SetUp matters: reset the model, write the file, load it, then build the page, since the
// widgets take their values from the model.
class SyncSettingsPageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        LanguageManager::instance().set_language(LanguageManager::Language::English, false);
        // The manager is shared by the whole process, so values left by an earlier test are
        // cleared before loading.
        manager.sync_settings = SyncSettings();
        ASSERT_TRUE(write_all(manager.sync_settings_file(), stored_file));
        manager.load();
        // Proves that the file was really read: its exportNameRule of 3 must arrive as this rule.
        // A failure here keeps the test body from running against plain defaults.
        ASSERT_EQ(manager.sync_settings.name_rule(), ExportNameRule::AudioNameAppendVideoName);
        // The settings dialog the page closes.
        dialog = app_tests::make_main_window(QRect(40, 40, 1020, 780));
        dialog->setStyleSheet(read_style_sheet(QStringLiteral("style.qss")) +
                              QStringLiteral("QWidget#mainWindow { background: #333333; }"));
        page = new SyncSettingsPage(dialog.get());
        // With the dialog as its parent, the page is deleted together with it.
        page->setParent(dialog.get());
        page->setGeometry(0, 0, 1020, 780);
        page->show();
    }
    // Puts back the process-wide state the tests change: the language, the settings model, and the
    // two bridge values that the Done test sets directly.
    void TearDown() override
    {
        LanguageManager::instance().set_language(LanguageManager::Language::English, false);
        // Delivers the pending language change while the page still exists.
        QCoreApplication::processEvents();
        manager.sync_settings = SyncSettings();
        VantorWrapper::instance().set_sync_type(SyncType::TimeCode);
        VantorWrapper::instance().set_is_keep_camera_audio(false);
    }

    ConfigurationManager& manager = ConfigurationManager::instance();
    std::unique_ptr<QWidget> dialog;
    // Owned by the dialog, so it must not be used once the dialog is reset.
    SyncSettingsPage* page = nullptr;
};

TEST_F(SyncSettingsPageTest, StoredSettingsFillTheWidgets)
{
    // Each value checked here differs from the default that the Reset test lists, so a widget left
    // unfilled fails. For example, the prefix is " Mic " against the default "Trk".
    EXPECT_FALSE(page->import_settings()->read_audio_timecode_check_box->isChecked());
    EXPECT_FALSE(page->sync_behavior_settings()->auto_set_groups_check_box->isChecked());
    EXPECT_TRUE(page->sync_behavior_settings()->linear_time_mode_check_box->isChecked());
    EXPECT_EQ(page->export_settings()->name_combo_box->text(), QStringLiteral("audio name + video name"));
    EXPECT_TRUE(page->export_settings()->add_suffix_check_box->isChecked());
    EXPECT_EQ(page->export_settings()->metadata_combo_box->text(), QStringLiteral("use video for non existent audio"));
    // The spaces around the prefix are part of the value and must survive loading.
    EXPECT_EQ(page->export_settings()->track_prefix_input->text(), QStringLiteral(" Mic "));
    EXPECT_FALSE(page->other_settings()->mute_audio_timecode_check_box->isChecked());
    EXPECT_EQ(page->codec_settings()->metadata_combo_box->check_id(), 2);
    EXPECT_EQ(page->codec_settings()->metadata_combo_box->text(), QStringLiteral("Import Tracks 1-4"));
    // isHidden() asks about the group itself, not its parents: it stays folded until the codec
    // button is clicked.
    EXPECT_TRUE(page->codec_settings()->isHidden());
}

TEST_F(SyncSettingsPageTest, AStoredPrefixLongerThanItsFieldShowsWhatTheFieldTakes)
{
    // A prefix far longer than a line edit takes (a file edited by hand) would
    // freeze the window as the field lays it out.
    manager.sync_settings.set_prefix(QStringLiteral("Mic") + QString(100000, QLatin1Char('x')));
    // A fresh group is needed because the fixture's page was filled before the long prefix was
    // set.
    ExportSettings exports;
    const QLineEdit* field = exports.track_prefix_input;
    // The field must be filled exactly to its limit, and the next check shows that the front of
    // the prefix is the part kept.
    ASSERT_EQ(field->text().size(), field->maxLength());
    EXPECT_TRUE(field->text().startsWith(QStringLiteral("Micxxx")));
}

TEST_F(SyncSettingsPageTest, DoneWritesTheFileAndHandsTheLibraryTheSettings)
{
    VantorWrapper& bridge = VantorWrapper::instance();
    // Neither value is set through the page's widgets in this test. They are given non-default
    // values so that the library checks below show Done passing on what the bridge holds instead
    // of resetting it.
    bridge.set_sync_type(SyncType::TimeCodeAndDateTime);
    bridge.set_is_keep_camera_audio(true);
    ExportSettings* exports = page->export_settings();
    // Only widgets change from here to the click, so whatever reaches the file or the library got
    // there through Done.
    page->import_settings()->read_audio_timecode_check_box->setChecked(true);
    exports->name_combo_box->set_current_index(1);
    exports->metadata_combo_box->set_current_index(3);
    // An empty prefix is a valid choice: it has to be saved as empty and not be replaced by "Trk"
    // or the old " Mic ".
    exports->track_prefix_input->setText(QString());
    page->codec_settings()->metadata_combo_box->set_check_id(3);

    page->done_button->click();

    EXPECT_FALSE(dialog->isVisible()) << "Done closes the dialog";
    SyncSettings saved;
    // A second manager reads the file from disk, so the checks see what was written and not what
    // the shared manager holds in memory. The other path is a file this test does not create.
    ConfigurationManager reread(manager.sync_settings_file(), QDir::temp().filePath(QStringLiteral("absent.json")));
    saved = reread.sync_settings;
    EXPECT_TRUE(saved.audio_time_code_enabled());
    // Not touched above, so this is still the value from stored_file; Done has to write the
    // untouched settings along with the changed ones.
    EXPECT_FALSE(saved.auto_set_groups_enabled());
    EXPECT_TRUE(saved.linear_timeline_mode_enabled());
    EXPECT_EQ(saved.name_rule(), ExportNameRule::AudioName);
    EXPECT_TRUE(saved.add_suffix_enabled());
    EXPECT_EQ(saved.metadata_rule(), ExportMetaDataRule::MergeAudioVideo);
    EXPECT_EQ(saved.prefix(), QString());
    EXPECT_FALSE(saved.mute_audio_timecode_enabled());
    EXPECT_EQ(saved.mxf_import_audio_type(), clavory::MXFImportAudioType::OneToEight);

    // The same choices once more, now read back from the library, which shows that Done does more
    // than save the file.
    const SyncSetting held = bridge.library_settings();
    EXPECT_EQ(held.syncType, ::SyncType::TC_Date);
    EXPECT_TRUE(held.keepCameraAudio);
    EXPECT_TRUE(held.autoReadAudioTC);
    EXPECT_FALSE(held.autoSetGroup);
    EXPECT_TRUE(held.isLinearTimeMode);
    EXPECT_EQ(held.syncedClipsNameMode, SyncedClipsNameMode::Audio);
    EXPECT_TRUE(held.addSyncInfoSuffix);
    EXPECT_EQ(held.syncedClipsMatadataMode, SyncedClipsMatadataMode::Audio_Video);
    EXPECT_EQ(held.unnamedTrackSubrolePrefix, "");
    EXPECT_FALSE(held.autoMuteAudioTCChannel);
    EXPECT_EQ(held.mxfImportAudioType, ::MXFImportAudioType::OneToEight);
}

TEST_F(SyncSettingsPageTest, AFailedWriteKeepsTheOldFileAndStillReachesTheLibrary)
{
    const QString folder = QFileInfo(manager.sync_settings_file()).absolutePath();
    const QString away = folder + QStringLiteral(".away");
    // The stored value is false, so a true found later can only come from this choice.
    page->import_settings()->read_audio_timecode_check_box->setChecked(true);
    AppLogCapture log;
    // With its folder renamed the settings path no longer exists, which makes the save fail while
    // the old file stays untouched under the other name.
    ASSERT_TRUE(QDir().rename(folder, away));
    page->done_button->click();
    // Has to come before the checks, since they read the old file at its usual path, and later
    // tests write there too.
    ASSERT_TRUE(QDir().rename(away, folder));

    EXPECT_NE(log.text().find("save sync settings failed, "), std::string::npos) << log.text();
    EXPECT_EQ(read_all(manager.sync_settings_file()), stored_file) << "the old file stays whole";
    // A failed save does not stop the hand-over: the library and the model in memory take the new
    // value, while the file still says false.
    EXPECT_TRUE(VantorWrapper::instance().library_settings().autoReadAudioTC);
    EXPECT_TRUE(manager.sync_settings.audio_time_code_enabled());
    EXPECT_FALSE(dialog->isVisible());
}

TEST_F(SyncSettingsPageTest, ResetWithoutDoneStoresNothing)
{
    // Snapshots taken before the click. The library may still hold what an earlier test gave it,
    // so the checks compare with this copy and not with fixed values.
    const SyncSetting library_before = VantorWrapper::instance().library_settings();
    const SyncSettings model_before = manager.sync_settings;
    // This button resets the widgets to their defaults and leaves the dialog open.
    page->cancel_button->click();

    // The widgets show the defaults...
    EXPECT_TRUE(page->import_settings()->read_audio_timecode_check_box->isChecked());
    EXPECT_TRUE(page->sync_behavior_settings()->auto_set_groups_check_box->isChecked());
    EXPECT_FALSE(page->sync_behavior_settings()->linear_time_mode_check_box->isChecked());
    EXPECT_EQ(page->export_settings()->name_combo_box->current_index(), 0);
    EXPECT_FALSE(page->export_settings()->add_suffix_check_box->isChecked());
    EXPECT_EQ(page->export_settings()->metadata_combo_box->current_index(), 0);
    EXPECT_EQ(page->export_settings()->track_prefix_input->text(), QStringLiteral("Trk"));
    EXPECT_TRUE(page->other_settings()->mute_audio_timecode_check_box->isChecked());
    EXPECT_EQ(page->codec_settings()->metadata_combo_box->check_id(), 0);

    // ...and closing without Done keeps what was stored.
    dialog.reset();
    EXPECT_EQ(read_all(manager.sync_settings_file()), stored_file);
    EXPECT_EQ(manager.sync_settings, model_before);
    const SyncSetting library_after = VantorWrapper::instance().library_settings();
    EXPECT_EQ(library_after.autoReadAudioTC, library_before.autoReadAudioTC);
    EXPECT_EQ(library_after.unnamedTrackSubrolePrefix, library_before.unnamedTrackSubrolePrefix);
    EXPECT_EQ(library_after.mxfImportAudioType, library_before.mxfImportAudioType);
}

TEST_F(SyncSettingsPageTest, ALanguageChangeKeepsUnsavedChoices)
{
    ExportSettings* exports = page->export_settings();
    // The choices made here all differ from stored_file, so a page that refilled itself from the
    // model on a language change would be caught. The suffix, for instance, is stored as true and
    // unticked here.
    page->import_settings()->read_audio_timecode_check_box->setChecked(true);
    exports->name_combo_box->set_current_index(2);
    exports->metadata_combo_box->set_current_index(3);
    exports->add_suffix_check_box->setChecked(false);
    exports->track_prefix_input->setText(QStringLiteral("Boom"));
    page->codec_settings()->metadata_combo_box->set_check_id(3);

    LanguageManager::instance().set_language(LanguageManager::Language::Chinese, false);
    // The new texts arrive through the event loop, hence the wait. Once this button has changed,
    // the other widgets are checked without waiting.
    QTRY_COMPARE_WITH_TIMEOUT(page->done_button->text(), QStringLiteral("完成"), 5000);
    EXPECT_NE(exports->name_combo_box->text(), QStringLiteral("video name + audio name")) << "translated";
    app_tests::save_screen(dialog.get(), QStringLiteral("sync_settings_page_zh"));

    EXPECT_TRUE(page->import_settings()->read_audio_timecode_check_box->isChecked());
    // Compared by index, because the text of the same choice is now in another language.
    EXPECT_EQ(exports->name_combo_box->current_index(), 2);
    EXPECT_EQ(exports->metadata_combo_box->current_index(), 3);
    EXPECT_FALSE(exports->add_suffix_check_box->isChecked());
    EXPECT_EQ(exports->track_prefix_input->text(), QStringLiteral("Boom"));
    EXPECT_EQ(page->codec_settings()->metadata_combo_box->check_id(), 3);
    // The model still holds the loaded rule, although the combo box shows another one.
    EXPECT_EQ(manager.sync_settings.name_rule(), ExportNameRule::AudioNameAppendVideoName) << "nothing stored";

    LanguageManager::instance().set_language(LanguageManager::Language::English, false);
    // Back in English, the kept index 2 must show its original text again, so the items were
    // translated in place and in the same order.
    QTRY_COMPARE_WITH_TIMEOUT(exports->name_combo_box->text(), QStringLiteral("video name + audio name"), 5000);
    EXPECT_EQ(exports->metadata_combo_box->text(), QStringLiteral("merge audio and video"));
}

TEST_F(SyncSettingsPageTest, CodecSupportShowsWhatTheLibraryRunsWith)
{
    const ImporterState state = VantorWrapper::instance().importer_state();
    // Without this check, an empty version would still match the label below as a bare "FFmpeg ".
    EXPECT_FALSE(state.ffmpeg_version.isEmpty());
    CodecSupportSettings* codec = page->codec_settings();
    EXPECT_EQ(codec->video_format_info_label->text(), QStringLiteral("FFmpeg ") + state.ffmpeg_version);
    // The label has to show what r3d_text() makes of the live state. The table below then tries
    // that function on fixed states, so the result does not depend on whether this machine has the
    // SDK.
    EXPECT_EQ(codec->r3d_api_info_label->text(), CodecSupportSettings::r3d_text(state));

    // The number decides the wording: 0 means loaded, while 1 and 16 both read as not installed.
    // The last case has no message at all, so the text cannot depend on one being there.
    const struct {
        ImporterState state;
        QString r3d;
    } cases[] = {
        {{QStringLiteral("6.1.6"), 0, QString()}, QStringLiteral("R3D SDK loaded")},
        // Why the SDK is missing is the log's; the user reads it in words.
        {{QStringLiteral("6.1.6"), 1, QStringLiteral("R3D SDK not available: R3DSDKPATH is not set")},
         QStringLiteral("R3D support is not installed")},
        {{QStringLiteral("6.1.6"), 16, QString()}, QStringLiteral("R3D support is not installed")},
    };
    for (const auto& c : cases) EXPECT_EQ(CodecSupportSettings::r3d_text(c.state), c.r3d);
}

TEST_F(SyncSettingsPageTest, FoldOutShowsTheCodecGroupAndScrolls)
{
    page->codec_toggle_button->click();
    EXPECT_TRUE(page->codec_settings()->isVisible());
    QScrollBar* bar = page->scroll_area->verticalScrollBar();
    // The panel grows by the group, then scrolls to its end (it is less than 1000 px taller).
    QTRY_VERIFY_WITH_TIMEOUT(bar->maximum() > 0, 5000);
    // The maximum is how far the content outgrows the viewport, so this bound catches a panel that
    // grows by much more than the group needs.
    EXPECT_LT(bar->maximum(), 1000);
    // The scroll position is given time to reach the end, as it need not be there when the click
    // returns.
    QTRY_COMPARE_WITH_TIMEOUT(bar->value(), bar->maximum(), 5000);
    // Each caption stands apart from its field.
    CodecSupportSettings* codec = page->codec_settings();
    const std::pair<QWidget*, QWidget*> rows[] = {{codec->red_importer_label, codec->r3d_api_info_label},
                                                  {codec->video_formats_label, codec->video_format_info_label},
                                                  {codec->mix_importer_label, codec->mix_importer_info_label}};
    // right() is the last pixel inside the caption, so the extra 1 gives the true gap. A caption
    // at x 0 and 100 wide has right() 99; with its field at 120 the gap is 120 - 99 - 1 = 20, just
    // enough.
    for (const auto& [caption, field] : rows) EXPECT_GE(field->x() - caption->geometry().right() - 1, 20);
    app_tests::save_screen(dialog.get(), QStringLiteral("sync_settings_page_codec_support"));
    app_tests::save_screen(page->codec_settings(), QStringLiteral("sync_settings_codec_support_group"));

    page->codec_toggle_button->click();
    EXPECT_FALSE(page->codec_settings()->isVisible());
    // Folding the group away must also bring the page back to its top.
    QTRY_COMPARE_WITH_TIMEOUT(bar->value(), 0, 5000);
}

TEST_F(SyncSettingsPageTest, HelpButtonsOpenTipBubblesThatFreeThemselves)
{
    // One case for each placement the page uses here, Bottom and Top. The title is compared with
    // the bubble's first label, and the last field names the saved picture.
    const struct {
        WidgetWithToolTip* trigger;
        ToolTipPlacement placement;
        const char* title;
        const char* screen;
    } cases[] = {
        {page->sync_behavior_settings()->group, ToolTipPlacement::Bottom, "Linear Timeline Mode (preserve gaps)",
         "sync_settings_tip_linear_timeline"},
        {page->export_settings()->combo_box_group, ToolTipPlacement::Top, "Metadata", "sync_settings_tip_metadata"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.screen);
        c.trigger->tool_tip_button->click();
        // Fetched after the click that opens the bubble. The QPointer goes null when the bubble is
        // deleted, which the end of the loop checks.
        QPointer<ToolTip> tip = c.trigger->tip();
        ASSERT_TRUE(tip);
        EXPECT_TRUE(tip->isVisible());
        EXPECT_EQ(tip->placement(), c.placement);
        const QList<QLabel*> labels = tip->findChildren<QLabel*>();
        // Stops before the index below could run past the list. The first label is the title, and
        // the second holds the text read after the loop.
        ASSERT_GE(labels.size(), 2);
        EXPECT_EQ(labels[0]->text(), QString::fromUtf8(c.title));
        app_tests::save_screen(tip, QString::fromLatin1(c.screen));
        tip->close();
        // The deletion may still be pending after close(), so it is carried out here before the
        // pointer is checked.
        app_tests::flush_deletions();
        EXPECT_FALSE(tip) << "a closed bubble is freed";
    }
    // The metadata tip breaks its text where the catalogue writes \n.
    page->export_settings()->combo_box_group->tool_tip_button->click();
    QPointer<ToolTip> tip = page->export_settings()->combo_box_group->tip();
    ASSERT_TRUE(tip);
    // The expected string holds two real line breaks, so a backslash and an n shown as plain
    // characters would fail.
    EXPECT_TRUE(tip->findChildren<QLabel*>()[1]->text().startsWith(QStringLiteral("Choose metadata usage:\n\n")));
    tip->close();
    app_tests::flush_deletions();
}

TEST_F(SyncSettingsPageTest, GalleryOfEveryGroup)
{
    app_tests::save_screen(dialog.get(), QStringLiteral("sync_settings_page"));
    const struct {
        QWidget* group;
        const char* name;
    } groups[] = {
        {page->import_settings(), "sync_settings_import_group"},
        {page->sync_behavior_settings(), "sync_settings_sync_behavior_group"},
        {page->export_settings(), "sync_settings_export_group"},
        {page->other_settings(), "sync_settings_other_options_group"},
    };
    // The codec group is not in this list because it is folded away at this point; the fold-out
    // test saves its picture.
    for (const auto& g : groups) app_tests::save_screen(g.group, QString::fromLatin1(g.name));
}

}  // namespace

CLAVORY_APP_TEST_MAIN()
