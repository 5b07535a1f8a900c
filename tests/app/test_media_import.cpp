// The import flow against the real library through the bridge: a dropped
// folder and chosen files are filtered, the progress dialog counts up and
// closes at the end, Cancel stops the import, unreadable files are counted,
// left out and reported, and the clips arrive sorted.

#include <gtest/gtest.h>

#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QLabel>
#include <QMimeData>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>
#include <QTextBoundaryFinder>
#include <QUrl>

#include <algorithm>
#include <functional>
#include <memory>

#include <spdlog/sinks/ringbuffer_sink.h>

#include "app_test_support.h"
#include "avlist/drag_drop_mixin.h"
#include "avlist/import_file_chooser.h"
#include "avlist/import_loading_dialog.h"
#include "avlist/import_widget.h"
#include "common/app_log.h"
#include "common/managers/dialog_manager.h"
#include "common/vantor_wrapper.h"
#include "components/notices/toast_manager.h"
#include "dialog_test_host.h"
#include "held_export.h"
#include "media_fixtures.h"
#include "media_test_host.h"

using namespace clavory;

namespace {

// Upper limit in milliseconds, two minutes, for a wait on a real import. QTest::qWaitFor returns
// as soon as its condition holds, so only a run that goes wrong spends the whole time.
constexpr int kWaitMs = 120000;

QString q(const std::string& text) { return QString::fromStdString(text); }

// Clips made once per program: three movies with timecode (one with an
// upper-case suffix), a wave file, a file no decoder reads, and files that are
// no media at all.
struct Media {
    // All the paths that file() hands out lie below this directory, so it has to live as long as
    // the tests that use them. The static object in media() sees to that.
    fixtures::TempDir dir;
    QString folder;
    // Stays false when ffmpeg is absent or when one of the files could not be made. SetUp reads it
    // and skips the test, so no test body runs on half a folder.
    bool made = false;

    Media()
    {
        if (!fixtures::haveProgram("ffmpeg")) return;
        folder = q(dir.path()) + QStringLiteral("/day1");
        // Creates day1 and CARD1 in one go. Both have to exist before the clips are made, since
        // the files are written straight into them.
        QDir().mkpath(folder + QStringLiteral("/CARD1"));
        const auto movie = [&](const QString& name, const char* timecode) {
            return app_tests::make_movie(folder + QLatin1Char('/') + name, timecode);
        };
        fixtures::WaveSpec wave;
        wave.bextDescription = "sSPEED=025.00-ND\r\n";
        // The time reference of a broadcast wave counts samples since midnight: 36000 seconds
        // times 48000 samples is 1,728,000,000, which is ten hours, the same start as b_cam.mov.
        wave.timeReference = uint64_t{36000} * 48000;
        wave.dataBytes = 48000 * 2;
        // The chain stops at the first step that fails and leaves made false. Of the seven files,
        // five count as media by name: the three movies, sound.wav and broken.mov. That is where
        // the total of 5 in the counter texts comes from; adding a file here changes the counts
        // and names expected below.
        made = movie(QStringLiteral("b_cam.mov"), "10:00:00:00") && movie(QStringLiteral("A_cam.MOV"), "11:00:00:00") &&
               movie(QStringLiteral("CARD1/c_cam.mov"), "12:00:00:00") &&
               fixtures::writeFile((folder + QStringLiteral("/sound.wav")).toStdString(),
                                   fixtures::broadcastWave(wave)) &&
               fixtures::writeFile((folder + QStringLiteral("/broken.mov")).toStdString(), std::string(4096, 'Z')) &&
               fixtures::writeFile((folder + QStringLiteral("/notes.txt")).toStdString(), "call sheet") &&
               fixtures::writeFile((folder + QStringLiteral("/.hidden.mov")).toStdString(), "not a clip");
    }

    // The name is relative to the day folder and may hold a subfolder, as in "CARD1/c_cam.mov".
    // Nothing checks that the file exists.
    QString file(const QString& name) const { return folder + QLatin1Char('/') + name; }
};

Media& media()
{
    // Built on the first call, from SetUp, and not while the program starts. The later tests share
    // the same files, so a test must not change or delete them.
    static Media made;
    return made;
}

// Hands the flow a fixed choice and notes how it was asked.
class FixedChooser : public ImportFileChooser {
public:
    std::optional<QStringList> choose_files(QWidget* parent, const QString& start_folder) override
    {
        asked_parent = parent;
        asked_folder = start_folder;
        // Has to be read inside the call: the flow registers the name only while the chooser is
        // open, and the test finds it gone again after show_import_dialog returns.
        registered_while_open = DialogManager::instance().is_showing("ImportDialog");
        return choice;
    }
    // No value stands for a chooser the user cancelled, which is also the state a test starts
    // with.
    std::optional<QStringList> choice;
    QWidget* asked_parent = nullptr;
    // Stays empty until choose_files runs. Tests use that as their proof that the chooser never
    // opened.
    QString asked_folder;
    bool registered_while_open = false;
};

// Watches the progress dialogs: every counter text each shows, from its show
// on, and one action when it shows. Each count is read right after the flow's
// own handler has written it (both are queued, the flow's first).
class DialogWatch : public QObject {
public:
    explicit DialogWatch(std::function<void(ImportLoadingDialog*)> on_show = {}) : _on_show(std::move(on_show))
    {
        // A filter on the application sees the events of every widget in the main thread, so a
        // dialog that the flow creates by itself is caught without a pointer to it. The watch must
        // therefore exist before the import starts.
        qApp->installEventFilter(this);
    }
    ~DialogWatch() override { qApp->removeEventFilter(this); }

    // The texts of all watched dialogs go into this one list, so comparing it with an exact
    // sequence makes sense only when a single dialog was seen.
    QStringList counters;
    int dialogs_seen = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* dialog = qobject_cast<ImportLoadingDialog*>(watched);
        // A dialog can get more than one Show event. Without the look into _seen it would be
        // counted twice and connected twice, and each later count would then be noted twice.
        if (dialog && event->type() == QEvent::Show && !_seen.contains(dialog)) {
            _seen.append(dialog);
            ++dialogs_seen;
            counters.append(dialog->analyzed_label->text());
            // The dialog is the context object, so the connection ends with it and the slot never
            // reads a label that is gone. The slot also uses this watch, which therefore has to
            // outlive the dialog.
            connect(
                &sdk(), &VantorWrapper::imported_number, dialog,
                [this, dialog] { counters.append(dialog->analyzed_label->text()); }, Qt::QueuedConnection);
            // Runs while the Show event is still being delivered, before the dialog handles it
            // itself, and so before control is back in the flow that called show.
            if (_on_show) _on_show(dialog);
        }
        // The base class returns false, so the event goes on to its receiver and watching changes
        // nothing for the dialog.
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void(ImportLoadingDialog*)> _on_show;
    // A QPointer turns null when its dialog is deleted, so a later dialog that happens to get the
    // same address is not taken for one already seen.
    QList<QPointer<ImportLoadingDialog>> _seen;
};

// Wires a view to the library the way the tests need it. A drop goes through DragDropMixin to
// show_import_loading_dialog; the library's signals then bring records in, take paths out and
// raise the finished counter. The library is shared by all tests in the program, so TearDown has
// to empty it again.
class ImportFlow : public ::testing::Test {
protected:
    static void SetUpTestSuite() { app_tests::use_language(LanguageManager::Language::English); }

    void SetUp() override
    {
        // The skip leaves SetUp at once, with window still null. TearDown runs all the same and
        // has to cope with that.
        if (!media().made) GTEST_SKIP() << "ffmpeg is not on PATH";
        window = app_tests::make_main_window();
        view = new app_tests::TestView;
        window->setLayout(new QVBoxLayout);
        // Adding the view to the layout makes it a child of the window, which deletes it. The
        // plain pointer is valid only until window.reset().
        window->layout()->addWidget(view);
        view->setAcceptDrops(true);
        auto* drops = new DragDropMixin(view);
        QObject::connect(drops, &DragDropMixin::dropped, view,
                         [this](const QStringList& files) { view->show_import_loading_dialog(files); });
        // The view is the context object of these connections, so they end when it is destroyed
        // and the next test's signals do not reach an old view.
        QObject::connect(&sdk(), &VantorWrapper::imported, view,
                         [this](const QList<MediaFileInfoPtr>& records) { view->import_records(records); });
        QObject::connect(&sdk(), &VantorWrapper::file_removed, view,
                         [this](const QStringList& paths) { view->remove_paths(paths); });
        QObject::connect(&sdk(), &VantorWrapper::import_finished, view, [this] { ++finished; });
        ImportFileChooser::set_instance_for_tests(&chooser);
    }

    void TearDown() override
    {
        // The chooser is a member of this fixture, so the global pointer to it must be cleared
        // before the fixture goes.
        ImportFileChooser::set_instance_for_tests(nullptr);
        if (!window) return;
        // Takes out whatever the test imported while the view is still there to hear of it. Later
        // tests expect media_infos() to be empty when they start.
        sdk().remove_files(sdk().media_infos().keys());
        window.reset();
        app_tests::flush_deletions();
    }

    void drop(const QStringList& paths)
    {
        QList<QUrl> urls;
        for (const QString& path : paths) urls.append(QUrl::fromLocalFile(path));
        QMimeData data;
        data.setUrls(urls);
        // The enter event comes first, as in a real drag, where a widget that has not accepted the
        // enter gets no drop. sendEvent delivers at once, so the mime data on the stack lives long
        // enough for both events.
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(view, &enter);
        QDropEvent event(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(view, &event);
    }

    QStringList names() const
    {
        QStringList out;
        // Cuts off the folder and the slash after it, hence the + 1: "<folder>/CARD1/c_cam.mov"
        // becomes "CARD1/c_cam.mov". The view's order is kept, so comparing the result also checks
        // the sorting.
        for (const QString& path : view->paths()) out.append(path.mid(media().folder.size() + 1));
        return out;
    }

    std::unique_ptr<QWidget> window;
    app_tests::TestView* view = nullptr;
    FixedChooser chooser;
    // Goes up by one at each import_finished. A test with two imports waits for 1 and then for 2,
    // and 0 after a short wait means that no run ended.
    int finished = 0;
};

}  // namespace

TEST_F(ImportFlow, DroppedFolderCountsUpAndArrivesSorted)
{
    DialogWatch watch;
    auto log = std::make_shared<spdlog::sinks::ringbuffer_sink_mt>(500);
    app_log::add_sink(log);
    drop({media().folder});
    ASSERT_TRUE(QTest::qWaitFor([&] { return finished == 1; }, kWaitMs));
    // The end of the import and the closing of the dialog are waited for separately, because the
    // toast and the deletion of the dialog are checked only once it has closed.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !DialogManager::instance().has_dialog_show(); }, kWaitMs));
    app_log::remove_sink(log);

    // Only media names reach the library (the hidden one is no media file); the
    // broken file is analysed and counted, but makes no row.
    EXPECT_EQ(names(), QStringList({"A_cam.MOV", "b_cam.mov", "CARD1/c_cam.mov", "sound.wav"}));
    EXPECT_FALSE(sdk().media_infos().contains(media().file("broken.mov")));
    EXPECT_EQ(watch.dialogs_seen, 1);
    ASSERT_FALSE(watch.counters.isEmpty());
    // Six texts for five files: the one read when the dialog shows, then one for each count. The
    // broken file has its own step, so the counter reaches the total although only four rows
    // arrive.
    EXPECT_EQ(watch.counters, QStringList({"0 / 5 files analyzed", "1 / 5 files analyzed", "2 / 5 files analyzed",
                                           "3 / 5 files analyzed", "4 / 5 files analyzed", "5 / 5 files analyzed"}));
    EXPECT_TRUE(window->findChildren<ImportLoadingDialog*>().isEmpty()) << "the dialog is deleted after it closed";

    // Once the dialog has closed the user is told; the log names the file and why.
    ASSERT_TRUE(ToastManager::instance().info_bar);
    EXPECT_EQ(ToastManager::instance().info_bar->content, "1 file could not be imported");
    const std::vector<std::string> lines = log->last_formatted();
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const std::string& line) {
        return line.find("1 files could not be imported: " + media().file("broken.mov").toStdString() +
                         " (no picture or sound the library can read)") != std::string::npos;
    }));

    // The rows carry the library's records: timecode and first-frame picture.
    const auto* clip = view->item(0);
    // Row 0 is A_cam.MOV, made with 11:00:00:00. The order does not follow plain character codes:
    // "C" (67) is below "b" (98), yet CARD1/c_cam.mov comes after b_cam.mov.
    EXPECT_EQ(clip->file_tc_content(), "11:00:00:00(25.00fps)");
    EXPECT_GT(clip->media_info()->imageWidth, 0);
    EXPECT_FALSE(clip->media_info()->imageData.empty());
}

TEST_F(ImportFlow, ChosenFilesThroughTheChooser)
{
    // Given out of order and with one file that is no media, so that both the filter and the
    // sorting have something to do.
    chooser.choice = QStringList{media().file("notes.txt"), media().file("sound.wav"), media().file("b_cam.mov")};
    view->show_import_dialog();
    ASSERT_TRUE(QTest::qWaitFor([&] { return finished == 1; }, kWaitMs));
    EXPECT_EQ(chooser.asked_parent, window.get());
    EXPECT_EQ(chooser.asked_folder, QStandardPaths::writableLocation(QStandardPaths::DownloadLocation));
    EXPECT_TRUE(chooser.registered_while_open);
    EXPECT_FALSE(DialogManager::instance().is_showing("ImportDialog"));
    EXPECT_EQ(names(), QStringList({"b_cam.mov", "sound.wav"}));

    // A second import of a clip already shown adds no row; only non-media files,
    // or a cancelled chooser, open nothing at all.
    chooser.choice = QStringList{media().file("b_cam.mov")};
    view->show_import_dialog();
    // The run still ends with its signal although it adds no row, so the second end can be waited
    // for like the first.
    ASSERT_TRUE(QTest::qWaitFor([&] { return finished == 2; }, kWaitMs));
    EXPECT_EQ(names(), QStringList({"b_cam.mov", "sound.wav"}));
    // Made only now, so the dialogs of the two imports above are not in its count.
    DialogWatch watch;
    for (const std::optional<QStringList>& choice :
         {std::optional<QStringList>(QStringList{media().file("notes.txt"), media().file(".hidden.mov")}),
          std::optional<QStringList>()}) {
        chooser.choice = choice;
        view->show_import_dialog();
    }
    // There is no signal to wait for when nothing should happen. The short wait runs the event
    // loop, so that a dialog or signal still queued would turn up before the checks.
    QTest::qWait(50);
    EXPECT_EQ(watch.dialogs_seen, 0);
    EXPECT_EQ(finished, 2);
}

TEST_F(ImportFlow, NothingImportsUnderAnOpenDialog)
{
    // Registering a name without a widget is enough to count as an open dialog. Both ways in are
    // then tried, the chooser and the direct call with files.
    DialogManager::instance().register_dialog(QStringLiteral("OtherDialog"), nullptr);
    chooser.choice = QStringList{media().file("b_cam.mov")};
    view->show_import_dialog();
    view->show_import_loading_dialog({media().file("b_cam.mov")});
    // DialogManager is one object for the whole program, so the name has to be taken out again or
    // it would block the imports of later tests.
    DialogManager::instance().unregister(QStringLiteral("OtherDialog"));
    QTest::qWait(50);
    EXPECT_EQ(finished, 0);
    EXPECT_TRUE(chooser.asked_folder.isEmpty());
}

TEST_F(ImportFlow, NothingImportsOverAWindowThatHasClosed)
{
    DialogWatch watch;
    // Closing only hides the window; the fixture still owns it, so the view can still be called
    // and dropped on. The chooser and the drop are separate ways in, and each has to refuse.
    window->close();
    chooser.choice = QStringList{media().file("b_cam.mov")};
    view->show_import_dialog();
    drop({media().file("b_cam.mov")});
    QTest::qWait(50);
    EXPECT_TRUE(chooser.asked_folder.isEmpty()) << "the chooser opened";
    EXPECT_EQ(watch.dialogs_seen, 0);
    EXPECT_EQ(finished, 0);
    EXPECT_TRUE(sdk().media_infos().empty());
}

TEST_F(ImportFlow, CancelStopsTheImport)
{
    // Enough copies that the workers cannot all have started when Cancel comes.
    fixtures::TempDir many;
    QStringList files;
    for (int i = 0; i < 120; ++i) {
        // Pads the number to three digits, from clip000.mov to clip119.mov, which gives each copy
        // its own path.
        const QString copy = q(many.path()) + QStringLiteral("/clip%1.mov").arg(i, 3, 10, QLatin1Char('0'));
        ASSERT_TRUE(QFile::copy(media().file("b_cam.mov"), copy));
        files.append(copy);
    }
    bool cancel_disabled = false;
    DialogWatch watch([&](ImportLoadingDialog* dialog) {
        QTest::keyClick(dialog, Qt::Key_Escape);  // Escape asks to cancel, as the button does
        // Read at once, while the dialog is certain to exist; it is gone by the time the checks
        // run. The key click is delivered before keyClick returns, so the button already shows the
        // result.
        cancel_disabled = !dialog->cancel_btn->isEnabled();
    });
    view->show_import_loading_dialog(files);
    ASSERT_TRUE(QTest::qWaitFor([&] { return finished == 1; }, kWaitMs));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !DialogManager::instance().has_dialog_show(); }, kWaitMs));
    EXPECT_TRUE(cancel_disabled);
    // How many clips get through before the cancel depends on timing, so the test asks only for
    // fewer than 120. The next check holds whatever the number: the view and the library must
    // agree on it.
    EXPECT_LT(view->paths().size(), files.size());
    EXPECT_EQ(view->paths().size(), sdk().media_infos().size());
}

TEST_F(ImportFlow, ADropWhileAnExportRunsIsRefusedWithoutADialog)
{
    app_tests::HeldExport export_run(sdk());
    // Without a running export the drop would simply import, and the checks for a refusal would
    // say nothing.
    ASSERT_TRUE(export_run.started);
    int refusals = 0;
    QObject::connect(&sdk(), &VantorWrapper::action_refused, view, [&] { ++refusals; });
    DialogWatch watch;
    drop({media().file("b_cam.mov")});
    QTest::qWait(50);
    EXPECT_EQ(refusals, 1);
    EXPECT_EQ(watch.dialogs_seen, 0);
    EXPECT_EQ(finished, 0);
    EXPECT_TRUE(sdk().media_infos().empty());

    export_run.end();
    // The same drop works once the export has ended, which shows that the refusal came from the
    // export and left nothing behind that blocks a later import.
    drop({media().file("b_cam.mov")});
    ASSERT_TRUE(QTest::qWaitFor([&] { return finished == 1; }, kWaitMs));
    EXPECT_EQ(names(), QStringList{"b_cam.mov"});
    EXPECT_EQ(refusals, 1);
}

TEST(ImportBox, LeftClickAnywhereOnly)
{
    ImportWidget box;
    QSignalSpy clicked(&box, &ImportWidget::clicked);
    QTest::mouseClick(&box, Qt::RightButton);
    QTest::mouseClick(&box, Qt::MiddleButton);
    EXPECT_EQ(clicked.count(), 0);
    QTest::mouseClick(&box, Qt::LeftButton, {}, QPoint(3, 3));
    // This click lands on a child label and not on the box itself, yet it has to count as a click
    // on the box, which makes two in all.
    QTest::mouseClick(box.import_tips_label, Qt::LeftButton);
    EXPECT_EQ(clicked.count(), 2);
    EXPECT_EQ(box.size(), QSize(211, 122));

    // A language switch rewrites the box; an open progress dialog keeps its texts.
    app_tests::use_language(LanguageManager::Language::English);
    QWidget window;
    auto* dialog = new ImportLoadingDialog(3, &window);
    EXPECT_EQ(box.import_label->text(), "Import");
    EXPECT_EQ(dialog->analyzed_label->text(), "0 / 3 files analyzed");
    app_tests::use_language(LanguageManager::Language::Chinese);
    EXPECT_NE(box.import_label->text(), "Import");
    EXPECT_EQ(dialog->import_loading_title_label->text(), "Analyzing media");
    // The language holds for the whole program, so it is put back for the tests that compare
    // English texts.
    app_tests::use_language(LanguageManager::Language::English);
    EXPECT_EQ(box.import_label->text(), "Import");
}

// The hint under "Import" wraps between words, never inside one: the Chinese
// text offers its line breaks between its words only, as the English its spaces.
TEST(ImportBox, TheHintBreaksOnlyBetweenWords)
{
    const struct {
        int language;
        QStringList words;
    } cases[] = {
        {LanguageManager::Language::Chinese,
         {"文件", "拖放", "此处", "支持", "导入", "视频", "音频"}},
        {LanguageManager::Language::English, {"Drop", "files", "supports", "video", "audio", "import"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        app_tests::use_language(c.language);
        ImportWidget box;
        const QString hint = box.findChild<QLabel*>(QStringLiteral("tips"))->text();
        // Finds the places where Unicode line breaking allows a new line. In Chinese text that is
        // normally possible between two characters, so a word stays whole only if something in the
        // text, such as a word joiner, forbids it.
        QTextBoundaryFinder breaks(QTextBoundaryFinder::Line, hint);
        for (const QString& word : c.words) {
            // The word as it stands in the hint, joined by invisible word joiners or not.
            QString pattern;
            // Each letter may be followed by an invisible word joiner, U+2060, so "文件" is found
            // with or without one between its two characters. Escaping keeps a letter from being
            // read as a pattern sign.
            for (const QChar letter : word) pattern += QRegularExpression::escape(letter) + QStringLiteral("\\x{2060}?");
            const QRegularExpressionMatch found = QRegularExpression(pattern).match(hint);
            ASSERT_TRUE(found.hasMatch()) << word.toStdString();
            // Starts one past the beginning and stops before the end, because a break at either
            // edge of the word is allowed. For a match from 10 to 13 the positions 11 and 12 are
            // checked.
            for (qsizetype at = found.capturedStart() + 1; at < found.capturedEnd(); ++at) {
                breaks.setPosition(at);
                EXPECT_FALSE(breaks.isAtBoundary()) << word.toStdString() << " breaks at " << at;
            }
        }
    }
    app_tests::use_language(LanguageManager::Language::English);
}

TEST_F(ImportFlow, Gallery)
{
    // Saves pictures to look at and checks nothing itself. No clip is imported; the fixture is
    // used for its main window.
    for (const int language : {LanguageManager::Language::English, LanguageManager::Language::Chinese}) {
        app_tests::use_language(language);
        const QString suffix = language == LanguageManager::Language::English ? QString() : QStringLiteral("_zh");
        auto* dialog = new ImportLoadingDialog(12, window.get());
        dialog->show();
        dialog->update_progress(7);
        QTest::qWait(10);
        app_tests::save_screen(window.get(), QStringLiteral("media_import_progress") + suffix);
        // The dialog of one language is closed and deleted before the next pass, so it cannot show
        // up in the next picture of the same window.
        dialog->close();
        app_tests::flush_deletions();

        ImportWidget box;
        box.show();
        app_tests::save_in_window(&box, QStringLiteral("media_import_box") + suffix);
    }
    app_tests::use_language(LanguageManager::Language::English);
}

CLAVORY_APP_TEST_MAIN()
