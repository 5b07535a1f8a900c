// The AAF and XML-family exports driven through their dialogs like a user
// (folder chosen with the folder button, a name typed, a target picked, Export
// pressed) against the real library, with media made at test time and a real
// sync: every written file validates, the progress dialog ends at 100 % only
// on success, a failing save shows the failure state and leaves no file, a
// name made only of dots is refused with its notice, OK pressed mid-write
// still gives a complete file, and nothing else touches the sync result while
// an export runs.

#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <functional>
#include <memory>

#include <QCheckBox>
#include <QClipboard>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "aaf_reader.h"
#include "app_test_support.h"
#include "common/vantor_wrapper.h"
#include "components/custom_combo_box.h"
#include "components/notices/toast_manager.h"
#include "dialog_test_host.h"
#include "export_test_host.h"
#include "export/export_aaf_dialog.h"
#include "export/export_folder_chooser.h"
#include "export/export_progress_dialog.h"
#include "export/export_xml_dialog.h"
#include "fcpxml_fixtures.h"
#include "media_fixtures.h"
#include "xmeml_fixtures.h"

using namespace clavory;

namespace {

// The longest wait for the import, two minutes in milliseconds; the wait ends as soon as the
// condition holds.
constexpr int kWaitMs = 120000;

QString q(const std::string& text) { return QString::fromStdString(text); }

// Two camera clips, a recorder's file that covers them, and a clip with two
// stereo tracks (the DaVinci flavour writes its audio apart).
struct Media {
    fixtures::TempDir dir;
    QStringList paths;
    // Stays false when ffmpeg is missing or a file could not be made; the suite's setup and each
    // test's SetUp check it before using the paths.
    bool made = false;

    Media()
    {
        if (!fixtures::haveProgram("ffmpeg")) return;
        // Gives an empty string on failure, which the check on the whole list finds later.
        const auto movie = [&](const std::string& name, const char* timecode) {
            const std::string path = dir.file(name);
            return fixtures::makeCameraClip(path, timecode, "320x180") ? q(path) : QString();
        };
        const QString recorder = q(dir.file("recorder.wav"));
        // cam_a.mov has to stay first: the test of refused edits takes paths.first() as the clip
        // it tries to change. The recorder's entry is so far just a name.
        paths = {movie("cam_a.mov", "10:00:00:00"), movie("cam_b.mov", "10:00:02:00"), recorder,
                 q(fcpxml_test::makeTwoStereoTrackMovie(dir.file("two_tracks.mov"), 3.0))};
        // A null and an empty QString compare equal, so one failed clip of either kind is found.
        // The recorder's wave is written last, and not at all if a clip failed.
        made = !paths.contains(QString()) && fixtures::makeRecorderWave(recorder.toStdString());
    }
};

// Made on the first call and kept until the process ends, so the slow media work is done once for
// the suite and its tests.
Media& media()
{
    static Media made;
    return made;
}

class ExportDialogs : public ::testing::Test {
protected:
    // Imports and syncs once for all the tests. The bridge is a single instance, so they share its
    // result, and a test that changed it would change what the later ones see.
    static void SetUpTestSuite()
    {
        if (!media().made) return;
        VantorWrapper& bridge = VantorWrapper::instance();
        bool finished = false;
        // Declared after the flag and so destroyed before it, which cuts the connection before the
        // lambda's reference can dangle.
        QObject context;
        QObject::connect(&bridge, &VantorWrapper::import_finished, &context, [&] { finished = true; });
        bridge.import_files(media().paths);
        ASSERT_TRUE(QTest::qWaitFor([&] { return finished; }, kWaitMs));
        bridge.sync(SyncType::TimeCode, 25);
        // Read straight after sync() without waiting, so the result has to be there when the call
        // returns.
        ASSERT_TRUE(bridge.sync_info().has_value());
    }

    void SetUp() override
    {
        // A skip in SetUp leaves the window null, and TearDown still runs, so TearDown must not
        // use the window.
        if (!media().made) GTEST_SKIP() << "ffmpeg is not on PATH";
        window = export_tests::make_main_window();
        // Stands in for the folder picker. It reads chosen_folder when the button is pressed, not
        // now, so a test can point it elsewhere after SetUp.
        ExportFolderChooser::set_for_tests([this](QWidget*, const QString&) { return chosen_folder; });
        chosen_folder = folder.path();
    }

    void TearDown() override
    {
        // The chooser set in SetUp holds a pointer to this fixture and must not outlive it.
        ExportFolderChooser::set_for_tests({});
        // The temporary folder is removed with the fixture, so a run still writing has to end
        // first.
        VantorWrapper::instance().wait_for_exports();
        app_tests::flush_deletions();
    }

    template <typename Dialog>
    export_tests::Outcome press_export(Dialog* dialog, const QString& screen = {}, const QString& running_screen = {})
    {
        return export_tests::press_export(window.get(), dialog, screen, running_screen);
    }

    template <typename Dialog>
    void choose_folder_and_name(Dialog* dialog, QLineEdit* name_field, QPushButton* folder_button, const QString& name)
    {
        export_tests::choose_folder_and_name(dialog, name_field, folder_button, name, chosen_folder);
    }

    // Files and folders the folder holds.
    QStringList entries(const QString& where = {}) const
    {
        // Hidden entries are listed too, so a leftover with a leading dot shows up. Leaving out
        // "." and ".." makes an empty folder give an empty list.
        QStringList names = QDir(where.isEmpty() ? folder.path() : where).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        names.sort();
        return names;
    }

    std::unique_ptr<QWidget> window;
    QTemporaryDir folder;
    QString chosen_folder;
};

}  // namespace


namespace {

// A folder no one may write into: /proc for root, else a folder without write permission.
QString unwritable_folder(QTemporaryDir& dir)
{
    // Root is not held back by permission bits, so a locked folder would still take the file;
    // /proc refuses new files even from root.
    if (::geteuid() == 0) return QStringLiteral("/proc");
    const QString path = dir.filePath("locked");
    QDir().mkpath(path);
    // The owner can list and enter the folder but not create anything in it.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::ExeOwner);
    return path;
}

TEST_F(ExportDialogs, AafAmaAndBatchAreWrittenAndReadBack)
{
    struct Case {
        int aaf_type;
        const char* name;
    };
    // Holds the file of the round before. It is empty in the first round, so the comparison
    // happens in the second.
    QByteArray previous;
    for (const Case c : {Case{0, "Day 1 AMA"}, Case{1, "Day 1 batch"}}) {
        SCOPED_TRACE(c.name);
        auto* dialog = new ExportAAFDialog(window.get());
        dialog->show();
        choose_folder_and_name(dialog, dialog->target().file_name_input, dialog->target().select_folder_button, c.name);
        // The row is the sole setting that differs between the rounds, apart from the name.
        dialog->aaf_type_combo_box->set_current_index(c.aaf_type);
        export_tests::save_screen(window.get(), c.aaf_type == 0 ? "export_aaf_dialog_ama" : "export_aaf_dialog_batch");
        // The media run at 25 fps: that row is chosen.
        EXPECT_EQ(dialog->frame_rates_combo_box->current_index(), 2);
        const export_tests::Outcome outcome = press_export(dialog, c.aaf_type == 0 ? "export_progress_done" : QString(),
                                             c.aaf_type == 0 ? "export_progress_running" : QString());
        ASSERT_TRUE(outcome.seen);
        EXPECT_EQ(outcome.progress, 100);
        EXPECT_FALSE(outcome.failed);
        const QString path = QDir(folder.path()).filePath(QString::fromUtf8(c.name) + ".aaf");
        EXPECT_EQ(outcome.path, path);
        std::string error;
        const auto file = aaf_test::AafFile::open(path.toStdString(), &error);
        // Ends the test on an unreadable file, because the lines below dereference it.
        ASSERT_TRUE(file) << error;
        // The message after << is evaluated only when the check fails, so front() is never called
        // on an empty list.
        EXPECT_TRUE(file->problems().empty()) << file->problems().front();
        EXPECT_FALSE(file->mobs().empty());
        QFile bytes(path);
        ASSERT_TRUE(bytes.open(QIODevice::ReadOnly));
        const QByteArray contents = bytes.readAll();
        if (!previous.isEmpty()) {
            EXPECT_NE(contents, previous);  // the two kinds differ
        }
        previous = contents;
        // Clears away the finished dialog before the next round makes its own under the same
        // window.
        app_tests::flush_deletions();
    }
    // Exporting must leave the rate at the 25 the suite synced with.
    EXPECT_EQ(VantorWrapper::instance().fps(), 25);
}

TEST_F(ExportDialogs, ASecondExportOfOneNameGetsTheNextCounterAndTheDialogShowsIt)
{
    // The characters &, < and > have a meaning in markup, so a path that was escaped or parsed on
    // its way to the dialog would not match below.
    chosen_folder = folder.filePath("R&D <1>");
    ASSERT_TRUE(QDir().mkpath(chosen_folder));
    // Both rounds type "take". The second finds take.aaf already there and must move on to
    // take(1).aaf rather than overwrite it.
    for (const char* expected : {"take.aaf", "take(1).aaf"}) {
        auto* dialog = new ExportAAFDialog(window.get());
        dialog->show();
        choose_folder_and_name(dialog, dialog->target().file_name_input, dialog->target().select_folder_button, "take");
        const export_tests::Outcome outcome = press_export(dialog);
        EXPECT_EQ(outcome.file_name, expected);
        EXPECT_EQ(outcome.path, QDir(chosen_folder).filePath(expected));
        EXPECT_EQ(outcome.progress, 100);
        app_tests::flush_deletions();
    }
    // The list is sorted by character code, and "(" comes before ".", so the counted name is
    // first.
    EXPECT_EQ(entries(chosen_folder), (QStringList{"take(1).aaf", "take.aaf"}));
}

TEST_F(ExportDialogs, AFailingSaveShowsTheFailureAndLeavesNoFile)
{
    QTemporaryDir other;
    chosen_folder = unwritable_folder(other);
    // XML format row, or -1 for AAF; the text the failure must show: the
    // library's own reason names the file it could not write.
    struct Case {
        int xml_format;
        const char* shown;
    };
    for (const Case c : {Case{-1, "AAF export to "}, Case{0, "xmeml export to "}, Case{3, ""}}) {
        SCOPED_TRACE(c.xml_format);
        QPointer<MaskDialog> dialog;
        export_tests::Outcome outcome;
        // The two dialogs are separate types, so each branch fills in its own form; the checks
        // after them are shared.
        if (c.xml_format < 0) {
            auto* aaf = new ExportAAFDialog(window.get());
            aaf->show();
            choose_folder_and_name(aaf, aaf->target().file_name_input, aaf->target().select_folder_button, "nowhere");
            outcome = press_export(aaf, "export_progress_failed");
        } else {
            auto* xml = new ExportXmlDialog(window.get());
            xml->show();
            choose_folder_and_name(xml, xml->target().file_name_input, xml->target().select_folder_button, "nowhere");
            xml->xml_format_combox->set_current_index(c.xml_format);  // 3: FCPXML 1.7, staged
            outcome = press_export(xml);
        }
        ASSERT_TRUE(outcome.seen);
        EXPECT_TRUE(outcome.failed);
        // A full bar would tell the user that the file was written.
        EXPECT_LT(outcome.progress, 100);
        EXPECT_EQ(outcome.title, "Export failed. Please try again.");
        EXPECT_FALSE(outcome.reason.isEmpty());
        if (*c.shown) {
            EXPECT_TRUE(outcome.reason.startsWith(QString::fromUtf8(c.shown))) << outcome.reason.toStdString();
            EXPECT_TRUE(outcome.reason.contains(QFileInfo(outcome.path).fileName())) << outcome.reason.toStdString();
        }
        EXPECT_FALSE(QFileInfo::exists(outcome.path));
        app_tests::flush_deletions();
    }
    // Looks for names instead of expecting an empty folder, because /proc is full of other
    // entries. The second pattern finds what a staged write would leave behind.
    EXPECT_TRUE(QDir(chosen_folder).entryList({"nowhere*", ".fcpxml-*"}, QDir::AllEntries | QDir::Hidden).isEmpty());
}

TEST_F(ExportDialogs, EveryXmlTargetWritesAValidDocument)
{
    // The file name is the typed name with the extension added, not replaced: "fcpx 1.7" becomes
    // "fcpx 1.7.fcpxml" and keeps its own dot.
    struct Case {
        int row;
        const char* name;
        const char* file;
        // An index given to the FCPXML checker, not a version number: 0 for 1.5, 1 for 1.6 and 2
        // for 1.7. The DaVinci row is checked as 2 as well.
        int fcpxml_version;  // -1: xmeml
        bool audio_folder;
    };
    const Case cases[] = {
        {0, "premiere", "premiere.xml", -1, false},
        {2, "fcp7", "fcp7.xml", -1, false},
        {1, "davinci", "davinci.fcpxml", 2, true},
        {3, "fcpx 1.7", "fcpx 1.7.fcpxml", 2, false},
        {4, "fcpx 1.6", "fcpx 1.6.fcpxml", 1, false},
        {5, "fcpx 1.5", "fcpx 1.5.fcpxml", 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* dialog = new ExportXmlDialog(window.get());
        dialog->show();
        choose_folder_and_name(dialog, dialog->target().file_name_input, dialog->target().select_folder_button, c.name);
        dialog->xml_format_combox->set_current_index(c.row);
        export_tests::save_screen(window.get(), QStringLiteral("export_xml_dialog_") + QString::fromUtf8(c.name).replace(' ', '_'));
        // 25 fps, 48 kHz and the smallest picture come from the media.
        EXPECT_EQ(dialog->project_frame_rate_combox->current_index(), 2);
        EXPECT_EQ(dialog->audio_format_combox->current_index(), 2);
        // The expected width is asked of the dialog itself, so the test does not depend on the
        // size of the made clips.
        EXPECT_EQ(dialog->video_width_input->value(), dialog->auto_resolution().width);
        const export_tests::Outcome outcome = press_export(dialog);
        ASSERT_TRUE(outcome.seen);
        EXPECT_EQ(outcome.progress, 100);
        EXPECT_FALSE(outcome.failed) << outcome.reason.toStdString();
        const QString path = QDir(folder.path()).filePath(c.file);
        ASSERT_TRUE(QFileInfo(path).isFile());
        // The sign picks the checker: below zero the document is read as xmeml, otherwise as
        // FCPXML of that index. An empty answer means that no problem was found.
        const std::string problems = c.fcpxml_version < 0 ? xmeml_test::dtdProblems(path.toStdString())
                                                           : fcpxml_test::dtdProblems(path.toStdString(), c.fcpxml_version);
        EXPECT_EQ(problems, "");
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray text = file.readAll();
        if (c.fcpxml_version >= 0 && c.row != 1) {
            // Published FCPXML names its media with canonical file URLs.
            EXPECT_TRUE(text.contains("src=\"file:///")) << text.left(400).toStdString();
        }
        // The pattern starts with the document's full name, so the folder left by the DaVinci
        // round is not taken for one of a later round.
        const QStringList audio = QDir(folder.path()).entryList({QString::fromUtf8(c.file) + ".audio*"}, QDir::Dirs);
        // Checked both ways: the DaVinci target must make the folder and the others must not.
        EXPECT_EQ(!audio.isEmpty(), c.audio_folder);
        if (c.audio_folder && !audio.isEmpty()) {
            const QStringList movs = QDir(QDir(folder.path()).filePath(audio.first())).entryList({"*.mov"});
            EXPECT_FALSE(movs.isEmpty());
            // Each movie in the folder has to be named in the document, or its audio would be
            // written but not used.
            for (const QString& mov : movs) EXPECT_TRUE(text.contains(mov.toUtf8())) << mov.toStdString();
        }
        app_tests::flush_deletions();
    }
    // Looked at once after all the rounds, so a hidden working file left by one of them fails the
    // test here.
    EXPECT_TRUE(QDir(folder.path()).entryList({".fcpxml-*", ".*.fcpxml.*"}, QDir::AllEntries | QDir::Hidden).isEmpty());
}

TEST_F(ExportDialogs, XmlFormRefusesBadEntriesWithItsToasts)
{
    auto* dialog = new ExportXmlDialog(window.get());
    dialog->show();
    choose_folder_and_name(dialog, dialog->target().file_name_input, dialog->target().select_folder_button, "sized");
    // A typed size switches to Custom; Premiere refuses one past its limit.
    dialog->video_width_input->setValue(10241);
    EXPECT_EQ(dialog->_current_resolution_option()->mode, ResolutionMode::Custom);
    export_tests::click(dialog->export_button);
    // No progress dialog means that the press was stopped in the form, before a run began.
    EXPECT_EQ(dialog->progress_dialog(), nullptr);
    dialog->target().file_name_input->clear();
    export_tests::click(dialog->export_button);
    EXPECT_EQ(dialog->progress_dialog(), nullptr);
    // A preset overwrites both fields again.
    const int uhd = dialog->video_formats().indexOf(preset_resolutions()[10]);
    // The row is looked up in the dialog's own list, because a preset's place in
    // preset_resolutions() need not be its row in the combo box.
    dialog->video_format_combox->set_current_index(uhd);
    EXPECT_EQ(dialog->video_width_input->value(), 3840);
    EXPECT_EQ(dialog->video_height_input->value(), 2160);
    EXPECT_TRUE(entries().isEmpty());
    dialog->close();
}

TEST_F(ExportDialogs, ANameMadeOnlyOfDotsIsRefusedWithItsNoticeAndNothingIsWritten)
{
    // The texts of the toasts made, whichever manager makes them: each is
    // polished once as it shows, even over a window kept hidden.
    struct ShownToasts : QObject {
        QStringList texts;
        // Installed on the application, so it sees the events of other objects too, and the cast
        // picks out the toasts. Returning false leaves each event to its receiver.
        bool eventFilter(QObject* watched, QEvent* event) override
        {
            if (event->type() == QEvent::Polish)
                if (auto* toast = qobject_cast<Toast*>(watched)) texts.append(toast->content);
            return false;
        }
    };
    // Generic, because the two dialogs share the members used here but are passed as their own
    // types.
    const auto refuses = [&](const char* which, auto* dialog) {
        SCOPED_TRACE(which);
        // Becomes null if the dialog is deleted during the press, so the close at the end cannot
        // touch a dead object.
        QPointer<MaskDialog> form(dialog);
        dialog->show();
        QLineEdit* name_field = dialog->target().file_name_input;
        choose_folder_and_name(dialog, name_field, dialog->target().select_folder_button, "take");
        // Pasted over the typed name.
        QGuiApplication::clipboard()->setText(QStringLiteral(".."));
        // With the whole text selected, the paste replaces "take" instead of adding to it.
        name_field->selectAll();
        name_field->paste();
        // The field itself accepts the dots, so the refusal has to come from pressing Export.
        EXPECT_EQ(name_field->text(), "..");
        ShownToasts toasts;
        // Installed just before the press, so notices from filling in the form are not recorded.
        qApp->installEventFilter(&toasts);
        const export_tests::Outcome outcome = press_export(dialog);
        qApp->removeEventFilter(&toasts);
        // Compares the whole list, so a second toast would fail as surely as a missing one.
        EXPECT_EQ(toasts.texts, QStringList{"A file name cannot be made only of dots"});
        EXPECT_FALSE(outcome.seen);
        EXPECT_FALSE(VantorWrapper::instance().is_exporting());
        if (form) form->close();
        app_tests::flush_deletions();
    };
    refuses("aaf", new ExportAAFDialog(window.get()));
    refuses("xml", new ExportXmlDialog(window.get()));
    EXPECT_TRUE(entries().isEmpty());
}

TEST_F(ExportDialogs, OkDuringTheWriteClosesBothAndTheFileIsStillComplete)
{
    auto* dialog = new ExportXmlDialog(window.get());
    QPointer<ExportXmlDialog> form(dialog);
    dialog->show();
    choose_folder_and_name(dialog, dialog->target().file_name_input, dialog->target().select_folder_button, "early");
    // Row 4 is FCPXML 1.6, which is why the file is checked with index 1 below.
    dialog->xml_format_combox->set_current_index(4);
    // Queued ahead of the press, so that OK is clicked as early in the run as events are handled.
    // Both checks are needed: the form may be gone by then, or may have no progress dialog.
    QTimer::singleShot(0, [form] {
        if (form && form->progress_dialog()) export_tests::click(form->progress_dialog()->findChild<QPushButton*>("ok"));
    });
    export_tests::click(dialog->export_button);
    app_tests::flush_deletions();
    // OK has to take the form down together with the progress dialog.
    EXPECT_TRUE(form.isNull());
    // The write goes on without its dialogs, so the file must not be looked at before the run has
    // ended.
    VantorWrapper::instance().wait_for_exports();
    const QString path = QDir(folder.path()).filePath("early.fcpxml");
    ASSERT_TRUE(QFileInfo(path).isFile());
    EXPECT_EQ(fcpxml_test::dtdProblems(path.toStdString(), 1), "");
    // The run's later notices found no dialog; nothing else was left.
    app_tests::flush_deletions();
    // An exact list, so a working file left beside the document would show.
    EXPECT_EQ(entries(), QStringList{"early.fcpxml"});
}

TEST_F(ExportDialogs, WhileAnExportRunsASecondOneAndEditsOfTheResultAreRefused)
{
    VantorWrapper& bridge = VantorWrapper::instance();
    // Shared with the job's thread, hence atomic. The job cannot be running on this thread, or the
    // loop below would keep start_export from returning.
    std::atomic<bool> release{false};
    // The job writes nothing and just keeps the bridge busy until it is released. It holds a
    // reference to the flag, so it must end before this test returns.
    ASSERT_TRUE(bridge.start_export("held", [&] {
        while (!release.load()) QThread::msleep(5);
    }));
    QStringList refusals;
    QObject context;
    // Connected before the dialog is used, so the count of four further down also shows that
    // neither the refused dialog nor the refused "third" run sends this signal.
    QObject::connect(&bridge, &VantorWrapper::action_refused, &context,
                     [&](const QString& reason) { refusals.append(reason); });

    auto* dialog = new ExportAAFDialog(window.get());
    dialog->show();
    choose_folder_and_name(dialog, dialog->target().file_name_input, dialog->target().select_folder_button, "second");
    // Pressed directly, since no progress dialog is expected to follow.
    export_tests::click(dialog->export_btn);
    EXPECT_EQ(dialog->progress_dialog(), nullptr);
    ASSERT_TRUE(ToastManager::instance().info_bar);
    EXPECT_EQ(ToastManager::instance().info_bar->content, VantorWrapper::export_running_text());
    // Asks the bridge itself, without a dialog: it must turn down a second run on its own.
    EXPECT_FALSE(bridge.start_export("third", [] {}));

    // Taken while the run is held, to be compared after the four refused edits.
    const auto before = bridge.sync_info()->length;
    const int files = bridge.media_infos().size();
    bridge.remove_files({media().paths.first()});
    bridge.set_offset_times({media().paths.first()}, 500, 0);
    bridge.sync(SyncType::TimeCode, 25);
    // Passes the opposite of the current value, so the call asks for a real change and not for
    // what is already set.
    bridge.set_is_keep_camera_audio(!bridge.is_keep_camera_audio());
    EXPECT_EQ(refusals.size(), 4);
    EXPECT_EQ(bridge.media_infos().size(), files);
    EXPECT_EQ(bridge.sync_info()->length, before);
    // An accepted edit would have left 500 here.
    EXPECT_EQ(bridge.media_infos().value(media().paths.first())->offsetTime, 0);

    // Must come before the wait, which would otherwise never end, as the job loops until the flag
    // is set.
    release = true;
    bridge.wait_for_exports();
    EXPECT_FALSE(bridge.is_exporting());
    dialog->close();
    // Neither the held job nor the refused dialog may have put anything in the folder.
    EXPECT_TRUE(entries().isEmpty());
}

}  // namespace

CLAVORY_APP_TEST_MAIN()
