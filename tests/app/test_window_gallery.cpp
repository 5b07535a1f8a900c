// The gallery of the program's own window: a small shoot day imported through
// the real library and synced with Smart Sync, then the grid of the synced
// clips and every dialog the window opens over it (about, image viewer, clip
// information, offset, each export form with a long folder), in English and
// in Chinese, each as the window shows it.

#include <QAction>
#include <QDir>
#include <QImage>
#include <QItemSelectionModel>
#include <QListView>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

#include "app.h"
#include "app_menu_bar.h"
#include "app_test_support.h"
#include "avlist/av_grid.h"
#include "avlist/av_grid_item.h"
#include "avlist/av_list.h"
#include "avlist/av_list_header.h"
#include "avlist/av_list_manager.h"
#include "avlist/info_dialog.h"
#include "avlist/offset_dialog.h"
#include "common/managers/configuration_manager.h"
#include "common/managers/dialog_manager.h"
#include "common/managers/language_manager.h"
#include "common/vantor_wrapper.h"
#include "components/custom_combo_box.h"
#include "components/dialogs/about.h"
#include "components/dialogs/image_viewer_dialog.h"
#include "components/hovered_icon_button.h"
#include "components/hovered_icon_button2.h"
#include "dialog_test_host.h"
#include "export/export_aaf_dialog.h"
#include "export/export_progress_dialog.h"
#include "export/export_folder_chooser.h"
#include "export/export_target_rows.h"
#include "export/export_xml_dialog.h"
#include "export/functions_widget.h"
#include "main_window.h"
#include "media_test_host.h"

using namespace clavory;

namespace
{

// Two minutes is the ceiling for one import in SetUp; the wait there ends as soon as the signal
// comes, so a quick import costs no more than it takes.
constexpr int kWaitMs = 120000;

// Runs `trigger`, which opens a dialog of the window modally, and `inside`
// while it shows; the deletions it leaves behind are run afterwards.
template <typename Dialog>
bool while_shown(QWidget* window, const std::function<void()>& trigger, const std::function<void(Dialog*)>& inside)
{
    // The result is kept in a local so that the deletions run before the caller goes on; the next
    // dialog of the loop then starts with the last one gone.
    const bool ran = app_tests::when_shown<Dialog>(app_tests::child_of<Dialog>(window), trigger, inside);
    app_tests::flush_deletions();
    return ran;
}

struct Language {
    int language;
    const char* suffix;
};
// English comes first because SetUp leaves the window in English; the second pass then changes a
// window that has already been shown.
constexpr Language kLanguages[] = {{LanguageManager::Language::English, "en"},
                                   {LanguageManager::Language::Chinese, "zh"}};

// The files on disk are made once for the suite, while each test gets its own window, import and
// sync. SetUpTestSuite fills s_paths, SetUp imports them and clicks Smart Sync, and TearDown
// empties the library again so that the next test can import the same four paths.
class WindowGallery : public ::testing::Test
{
protected:
    // A failure here only returns early. It leaves s_paths with fewer than four entries, which
    // SetUp reads as the sign to skip, so a path may be added only after its file has been
    // written.
    static void SetUpTestSuite()
    {
        s_folder = std::make_unique<QTemporaryDir>();
        const QString day = s_folder->filePath(QStringLiteral("DAY01"));
        QDir().mkpath(day);
        // Two cameras on one take, and a pick-up an hour later alone.
        const struct {
            const char* name;
            const char* timecode;
        } clips[] = {
            {"A001_C003.mov", "10:00:00:00"}, {"B001_C007.mov", "10:00:00:10"}, {"A001_C009.mov", "11:00:00:00"}};
        for (const auto& clip : clips) {
            const QString path = day + QLatin1Char('/') + QLatin1String(clip.name);
            if (!app_tests::make_movie(path, clip.timecode)) return;
            s_paths << path;
        }
        // The recorder's take over both cameras: a broadcast-wave file from 09:59:59:00.
        fixtures::WaveSpec take;
        take.channels = 2;
        take.bits = 24;
        // Scene, take and tape are written twice, here and in the iXML below, with the same
        // values; change them together.
        take.bextDescription = std::string("sSPEED=025.00-ND\r\nsSCENE=12\r\nsTAKE=3\r\nsTAPE=DAY01\r\n");
        // A count of samples since midnight: 09:59:59 is 9 * 3600 + 59 * 60 + 59 = 35999 seconds,
        // times 48000 samples a second. The sound so begins one second before A001_C003 and covers
        // the start of B001_C007 too.
        take.timeReference = 35999ull * 48000;
        // Five seconds of sound: 5 * 48000 samples * 2 channels * 3 bytes = 1440000 bytes. It has
        // to follow channels and bits above when either changes.
        take.dataBytes = 5u * 48000 * 2 * 3;
        // TRACK_COUNT and the two TRACK entries match the two channels set above.
        take.ixml = fixtures::ixmlDocument(
            "<TIMECODE_RATE>25/1</TIMECODE_RATE><TIMECODE_FLAG>NDF</TIMECODE_FLAG>",
            "<SCENE>12</SCENE><TAKE>3</TAKE><TAPE>DAY01</TAPE><TRACK_LIST><TRACK_COUNT>2</TRACK_COUNT>"
            "<TRACK><CHANNEL_INDEX>1</CHANNEL_INDEX><NAME>BOOM</NAME></TRACK>"
            "<TRACK><CHANNEL_INDEX>2</CHANNEL_INDEX><NAME>LAV 1</NAME></TRACK></TRACK_LIST>");
        const QString sound = day + QStringLiteral("/Sound_T03.wav");
        if (!fixtures::writeFile(sound.toStdString(), fixtures::broadcastWave(take))) return;
        s_paths << sound;
        // A folder as deep as a project's exports are.
        s_export_folder = s_folder->filePath(QStringLiteral(
            "Projects/2026 Feature Film - The Long Road Home/Editorial/Exports/Day 12 - Second Unit/Sync"));
        QDir().mkpath(s_export_folder);
    }
    static void TearDownTestSuite() { s_folder.reset(); }

    void SetUp() override
    {
        // Three movies and one sound file make four; any other count means the suite's setup
        // stopped early.
        if (s_paths.size() != 4) GTEST_SKIP() << "ffmpeg could not make the clips";
        // The language is set before the window is built, so that its texts are English from the
        // start whatever was stored before.
        ConfigurationManager::instance().app_settings.set_language(LanguageManager::Language::English);
        LanguageManager::instance().set_language(LanguageManager::Language::English, false);
        window = std::make_unique<MainWindow>();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        app = window->app();
        panel = qobject_cast<AVListManager*>(app->avlist);
        bar = qobject_cast<FunctionsWidget*>(app->function_bar);
        ASSERT_TRUE(panel && bar);
        // Clicking a form's folder button now yields the long folder at once, where a real chooser
        // would wait for a user.
        ExportFolderChooser::set_for_tests([](QWidget*, const QString&) { return s_export_folder; });

        // The spy has to be connected before the import starts, or a signal sent early would go
        // unseen.
        QSignalSpy finished(&sdk(), &VantorWrapper::import_finished);
        sdk().import_files(s_paths);
        ASSERT_TRUE(finished.wait(kWaitMs));
        QCoreApplication::processEvents();
        QTest::mouseClick(bar->smart_sync_button, Qt::LeftButton);
        // There is no wait between the click and this check: the sync has to be finished by the
        // time the click returns.
        ASSERT_EQ(sdk().state(), SyncState::Synced);
        QCoreApplication::processEvents();
    }

    // GoogleTest calls this even when SetUp skipped or failed, so the window may be null here. The
    // chooser is reset before that check, and the files are removed while the window still stands.
    void TearDown() override
    {
        ExportFolderChooser::set_for_tests({});
        if (!window) return;
        LanguageManager::instance().set_language(LanguageManager::Language::English, false);
        sdk().remove_files(sdk().media_infos().keys());
        window.reset();
        app_tests::flush_deletions();
    }

    // The posted LanguageChange events are delivered to every receiver first, so that texts are
    // replaced before the remaining events, layouts and repaints among them, are run. Without this
    // a picture could still show the former language.
    void use(const Language& language)
    {
        LanguageManager::instance().set_language(language.language, false);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LanguageChange);
        QCoreApplication::processEvents();
    }
    // For example, "about" in Chinese gives window_about_zh.
    QString name(const char* what, const Language& language) const
    {
        return QStringLiteral("window_%1_%2").arg(QLatin1String(what), QLatin1String(language.suffix));
    }
    // Switches to the list view, since the information and offset dialogs are opened from the
    // list. The Select flag adds to what is selected, so the selection left by the previous
    // language is cleared first and row 0 alone remains.
    void select_first_row()
    {
        panel->header->icon_list->click();
        panel->avlist->list_widget->clearSelection();
        QListView* list = panel->avlist->list_widget;
        list->selectionModel()->select(list->model()->index(0, 0), QItemSelectionModel::Select);
        QCoreApplication::processEvents();
    }

    static inline std::unique_ptr<QTemporaryDir> s_folder;
    static inline QStringList s_paths;
    static inline QString s_export_folder;
    std::unique_ptr<MainWindow> window;
    App* app = nullptr;
    AVListManager* panel = nullptr;
    FunctionsWidget* bar = nullptr;
};

TEST_F(WindowGallery, TheGridAfterASync)
{
    panel->header->icon_grid->click();
    QCoreApplication::processEvents();
    const QList<AVGridItem*> tiles = panel->avgrid->tiles();
    ASSERT_EQ(tiles.size(), 4);
    // One tile for each imported file, the lone pick-up included. isVisibleTo asks whether the
    // label would show whenever its tile does, so a tile scrolled out of view still passes.
    for (AVGridItem* tile : tiles) EXPECT_TRUE(tile->sync_status_label->isVisibleTo(tile));
    for (const Language& language : kLanguages) {
        use(language);
        app_tests::save_screen(window.get(), name("grid_synced", language));
    }
}

TEST_F(WindowGallery, AboutImageViewerClipInformationAndOffset)
{
    // What the feedback form would attach: a picture of the window itself.
    const QString attachment = s_folder->filePath(QStringLiteral("window.png"));
    // Taken once before the loop, so the viewer shows the same English window in both languages.
    ASSERT_TRUE(window->grab().save(attachment));
    for (const Language& language : kLanguages) {
        SCOPED_TRACE(language.suffix);
        use(language);
        // The Help menu's About, as a user chooses it.
        QAction* about = AppMenuBar::instance().help_menu()->actions().back();
        // About is found as the last entry of the Help menu; an entry added after it would be
        // triggered instead. The trigger blocks while the dialog is open, so the inner function
        // has to close it.
        EXPECT_TRUE(while_shown<About>(
            window.get(), [&] { about->trigger(); },
            [&](About* dialog) {
                app_tests::save_screen(window.get(), name("about", language));
                QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("close")), Qt::LeftButton);
            }));

        // Opened with show(), which does not block, so the picture is taken in line without
        // while_shown.
        QPointer<ImageViewerDialog> viewer = new ImageViewerDialog(window.get(), attachment);
        viewer->show();
        app_tests::save_screen(window.get(), name("image_viewer", language));
        viewer->close();
        app_tests::flush_deletions();

        // The clip information window stands over the main window: the picture
        // puts it where it stands.
        select_first_row();
        panel->avlist->show_info();
        InfoDialog* info = InfoDialog::instance();
        ASSERT_NE(info, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(info));
        QCoreApplication::processEvents();
        // The information window is a window of its own and is missing from a grab of the main
        // one. Its top left corner is mapped to the screen and back into the main window's
        // coordinates, and its picture is painted there; what reaches past the main window is cut
        // off.
        QImage shown = window->grab().toImage();
        {
            // The inner block ends the painter before the image is saved.
            QPainter painter(&shown);
            painter.drawPixmap(window->mapFromGlobal(info->mapToGlobal(QPoint(0, 0))), info->grab());
        }
        EXPECT_EQ(app_tests::shown_translation_keys(info), QStringList());
        QDir().mkpath(QStringLiteral(CLAVORY_SCREENS_DIR));
        EXPECT_TRUE(shown.save(QStringLiteral(CLAVORY_SCREENS_DIR "/") + name("clip_info", language) + ".png"));
        info->close();
        app_tests::flush_deletions();

        EXPECT_TRUE(while_shown<OffsetDialog>(
            window.get(), [&] { panel->avlist->show_offset_dialog(); },
            [&](OffsetDialog* dialog) {
                app_tests::save_screen(window.get(), name("offset", language));
                dialog->close();
            }));
    }
}

TEST_F(WindowGallery, EachExportFormWithALongFolder)
{
    for (const Language& language : kLanguages) {
        SCOPED_TRACE(language.suffix);
        use(language);
        EXPECT_TRUE(while_shown<ExportAAFDialog>(
            window.get(), [&] { QTest::mouseClick(bar->export_aaf_button, Qt::LeftButton); },
            [&](ExportAAFDialog* dialog) {
                // The click goes through the chooser installed in SetUp, and directory() then
                // shows that the form took the folder over.
                QTest::mouseClick(dialog->target().select_folder_button, Qt::LeftButton);
                EXPECT_EQ(dialog->directory(), s_export_folder);
                app_tests::save_screen(window.get(), name("export_aaf", language));
                dialog->close();
            }));
        // Each row is the index of a format in the form's drop-down, so this table has to follow
        // the order of that list.
        const struct {
            int row;
            const char* name;
        } forms[] = {
            {0, "export_xml_premiere"}, {1, "export_xml_davinci"}, {2, "export_xml_fcp7"}, {3, "export_xml_fcpx"}};
        for (const auto& form : forms) {
            // The form is opened anew for each format, so no choice or folder carries over from
            // the one before.
            EXPECT_TRUE(while_shown<ExportXmlDialog>(
                window.get(), [&] { QTest::mouseClick(bar->export_xml_button, Qt::LeftButton); },
                [&](ExportXmlDialog* dialog) {
                    dialog->xml_format_combox->set_current_index(form.row);
                    QTest::mouseClick(dialog->target().select_folder_button, Qt::LeftButton);
                    EXPECT_EQ(dialog->directory(), s_export_folder);
                    app_tests::save_screen(window.get(), name(form.name, language));
                    dialog->close();
                }));
        }
    }
}

}  // namespace

CLAVORY_APP_TEST_MAIN()
