// The export progress dialog (paced bar that holds at 99 % until success,
// failure frozen where it stood, notices after closing dropped, the detail
// toggle, name and path updates) and the colour-tag combo box (choosing,
// dropping, the no-colour tag clearing all, the popup under the combo).

#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>
#include <vector>

#include <QDir>
#include <QFile>
#include <QItemSelectionModel>
#include <QTemporaryDir>
#include <QLabel>
#include <QListView>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTextBoundaryFinder>

#include "app_test_support.h"
#include "dialog_test_host.h"
#include "export/display_list_widget.h"
#include "export/export_models.h"
#include "export/export_progress_dialog.h"
#include "export/export_run_notifier.h"
#include "export/multi_selection_combox.h"
#include "export/multi_selection_list_widget.h"
#include "export/tag_button.h"
#include "export/tag_list_model.h"
#include "common/vantor_wrapper.h"
#include "components/custom_combo_box.h"
#include "export/export_aaf_dialog.h"
#include "export/export_folder_chooser.h"
#include "export/export_xml_dialog.h"
#include "export_test_host.h"
#include "kit_test_host.h"

using namespace clavory;

namespace {

// Works the export dialogs and the tag combo as live widgets, with no export library behind them.
// The progress tests call change_progress() themselves instead of waiting for the dialog's timer,
// and send notices through a notifier that connect_run() ties to the dialog. The combo tests click
// rows and buttons, then compare the chosen tags with the buttons on show. The scripted tests
// install a bridge whose saves misbehave, then press Export and read the outcome. Notices and
// deletions may pass through the event loop, so the checks wait with QTRY macros, processEvents()
// or flush_deletions().
class ProgressDialog : public ::testing::Test {
protected:
    void SetUp() override { window = export_tests::make_main_window(); }
    // Runs while the window still exists, since the fixture's members are destroyed only after
    // TearDown. Widgets queued for deletion therefore go before the window they were opened over.
    void TearDown() override { app_tests::flush_deletions(); }

    // The returned pointer carries no ownership. A test that closes the dialog must stop using it,
    // or watch it through a QPointer as the worker test does.
    ExportProgressDialog* make()
    {
        auto* dialog = new ExportProgressDialog("take.aaf", QString(), "/media/out/take.aaf", window.get());
        dialog->show();
        return dialog;
    }

    std::unique_ptr<QWidget> window;
};

TEST_F(ProgressDialog, ClimbsOneStepPerTickAndHoldsAt99UntilTheRunSucceeds)
{
    ExportProgressDialog* dialog = make();
    EXPECT_EQ(dialog->progress(), 0);
    // At one step a call, 99 is reached on the 99th call and the other 51 must change nothing. The
    // event loop does not run in between, so the dialog's own timer adds no steps.
    for (int tick = 0; tick < 150; ++tick) dialog->change_progress();
    EXPECT_EQ(dialog->progress(), 99);
    EXPECT_TRUE(dialog->timer_active());

    // A run that completes early never makes the bar jump.
    ExportProgressDialog* quick = make();
    // Success is noted before the first tick, yet 40 ticks must give 40 and not 100: it only lifts
    // the hold at 99 and does not shorten the climb.
    quick->set_completed(true);
    for (int tick = 0; tick < 40; ++tick) quick->change_progress();
    EXPECT_EQ(quick->progress(), 40);

    // Success alone does not move the held bar. The next tick takes it from 99 to 100, and that
    // same tick stops the timer.
    dialog->set_completed(true);
    dialog->change_progress();
    EXPECT_EQ(dialog->progress(), 100);
    EXPECT_FALSE(dialog->timer_active());
    bool found = false;
    for (QLabel* label : dialog->findChildren<QLabel*>()) found |= label->text() == "100%";
    EXPECT_TRUE(found);
}

TEST_F(ProgressDialog, AFailureFreezesTheBarAndSaysWhy)
{
    ExportProgressDialog* dialog = make();
    for (int tick = 0; tick < 73; ++tick) dialog->change_progress();
    auto notifier = make_export_run_notifier();
    dialog->connect_run(notifier.get());
    emit notifier->failed("XML export failed: SDK returned -2");
    // Keeps the event loop running until the notice has been handled, so the check holds whether
    // the connection is direct or queued.
    QTRY_VERIFY(dialog->has_failed());
    // A tick made by hand after the failure must be ignored too, so change_progress() itself has
    // to respect the failed state; a stopped timer would not be enough.
    dialog->change_progress();
    EXPECT_EQ(dialog->progress(), 73);
    EXPECT_FALSE(dialog->timer_active());
    EXPECT_EQ(dialog->title(), "Export failed. Please try again.");
    EXPECT_EQ(dialog->failure_reason(), "XML export failed: SDK returned -2");
    // A later success notice cannot turn a failure into 100 %.
    emit notifier->succeeded();
    // Gives the success notice its chance to arrive before the ticks. Were it then obeyed, 27
    // ticks would carry 73 to 100, so 50 are enough to show it.
    QCoreApplication::processEvents();
    for (int tick = 0; tick < 50; ++tick) dialog->change_progress();
    EXPECT_EQ(dialog->progress(), 73);
}

TEST_F(ProgressDialog, ALongFailureReasonWrapsInsideThePanel)
{
    // The library's reason names the file, whose path may be far longer than the panel.
    const QString folder = QStringLiteral("/media/rushes/Shooting_Day_014_Second_Unit_Camera_B_and_Sound_Recorder_Two");
    // Each row is sent unchanged as the failure reason, and its name labels both the trace and the
    // saved picture. The path row repeats the folder to outgrow the panel, while the 160 letters
    // of the long word offer no natural place to break.
    const struct {
        const char* name;
        QString reason;
    } rows[] = {
        {"path", QStringLiteral("AAF export failed: cannot write ") + folder + folder +
                     QStringLiteral("/Day_014_synced.aaf (Permission denied)")},
        {"long_word", QStringLiteral("failed: ") + QString(160, QLatin1Char('x'))},
        // Names whose characters are more than one code unit: a break must
        // never part a letter from its marks nor an emoji sequence. The letters
        // before a name put a count of code units off the characters' ends.
        {"thai", QStringLiteral("cannot write /media/rushes/AB") + QStringLiteral("ที่นี่สำหรับ").repeated(12) +
                     QStringLiteral(".aaf")},
        {"acute_accents", QStringLiteral("cannot write /media/rushes/A") + QStringLiteral("e\u0301").repeated(80) +
                              QStringLiteral(".aaf")},
        {"stacked_marks", QStringLiteral("cannot write /media/rushes/A") +
                              QStringLiteral("a\u0308\u0323").repeated(60) + QStringLiteral(".aaf")},
        {"joined_emoji", QStringLiteral("cannot write /media/rushes/") +
                             QString::fromUcs4(U"\U0001F469\u200D\U0001F469\u200D\U0001F467\u200D\U0001F466").repeated(40) +
                             QStringLiteral(".aaf")},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        ExportProgressDialog* dialog = make();
        auto notifier = make_export_run_notifier();
        dialog->connect_run(notifier.get());
        emit notifier->failed(row.reason);
        QTRY_VERIFY(dialog->has_failed());
        // The stored reason stays free of the break marks; only the label's text carries them.
        EXPECT_EQ(dialog->failure_reason(), row.reason);
        auto* label = dialog->findChild<QLabel*>(QStringLiteral("reason"));
        ASSERT_TRUE(label);
        // The label adds nothing but zero-width spaces, each where the reason
        // itself has a boundary between two characters.
        const QString shown = label->text();
        // remove() changes the string it is called on, hence the copy. The comparison works
        // because no row holds a zero-width space of its own; the emoji row is joined by U+200D, a
        // different character.
        EXPECT_EQ(QString(shown).remove(QChar(0x200B)), row.reason);
        // The boundaries are taken from the reason and not from the shown text, where the inserted
        // spaces would themselves create boundaries and hide a bad break.
        QTextBoundaryFinder boundaries(QTextBoundaryFinder::Grapheme, row.reason);
        std::vector<qsizetype> inside_a_character;
        qsizetype inserted = 0;
        for (qsizetype i = 0; i < shown.size(); ++i) {
            if (shown[i] != QChar(0x200B)) continue;
            // Takes off the spaces already met. With spaces at 2 and 4 in the shown text, the
            // first maps to 2 - 0 = 2 and the second to 4 - 1 = 3 in the reason.
            const qsizetype at = i - inserted++;  // its place in the reason
            boundaries.setPosition(at);
            // Positions are collected rather than checked one by one, so a failure prints all the
            // bad breaks of a row together.
            if (!boundaries.isAtBoundary()) inside_a_character.push_back(at);
        }
        EXPECT_EQ(inside_a_character, std::vector<qsizetype>{});
        // Once the panel is laid out with the reason: the label keeps its place
        // inside the panel, and the panel its place inside the window.
        QTRY_VERIFY(label->isVisible() && dialog->content->contentsRect().contains(label->geometry()));
        // The panel's corner is mapped to the window first, because a widget's own geometry is
        // relative to its parent.
        EXPECT_TRUE(window->rect().contains(QRect(dialog->content->mapTo(window.get(), QPoint(0, 0)),
                                                  dialog->content->size())));
        // Every line, as the label draws it, fits the label's width.
        const QRect drawn = label->fontMetrics().boundingRect(QRect(0, 0, label->width(), 100000),
                                                              Qt::TextWordWrap | Qt::AlignLeft, label->text());
        // The text was measured with the label's width and almost unlimited height. A word that
        // cannot break would make the rectangle wider than the label, and lines that do not fit
        // would make it taller.
        EXPECT_LE(drawn.width(), label->width());
        EXPECT_LE(drawn.height(), label->height());
        export_tests::save_screen(window.get(), QStringLiteral("export_progress_long_reason_") + row.name);
        dialog->close();
        // Carries out deletions queued by the close before the next row opens its own dialog over
        // the same window.
        app_tests::flush_deletions();
    }
}

TEST_F(ProgressDialog, NoticesFromAWorkerAfterOkAreDropped)
{
    // The QPointer turns null when the dialog is destroyed, which is how the test sees that
    // pressing OK really deletes it.
    QPointer<ExportProgressDialog> dialog = make();
    auto notifier = make_export_run_notifier();
    dialog->connect_run(notifier.get());
    QSignalSpy completed(dialog.data(), &ExportProgressDialog::completed);
    export_tests::click(dialog->findChild<QPushButton*>("ok"));
    // OK announces completion once even though no notice of success or failure has come in.
    EXPECT_EQ(completed.count(), 1);
    app_tests::flush_deletions();
    ASSERT_TRUE(dialog.isNull());
    // The lambda copies the pointer, so the notifier stays alive for the worker. The notices are
    // emitted off the GUI thread when their receiver is already gone.
    std::thread worker([notifier] {
        emit notifier->file_name_changed("take(1).aaf");
        emit notifier->failed("late");
        emit notifier->succeeded();
    });
    // Joined before events are processed, so anything the worker's notices could have queued is
    // there to be delivered.
    worker.join();
    QCoreApplication::processEvents();  // nothing left to reach
}

TEST_F(ProgressDialog, NameAndPathNoticesUpdateWhatTheyShowAndTheDetailToggles)
{
    ExportProgressDialog* dialog = make();
    auto notifier = make_export_run_notifier();
    dialog->connect_run(notifier.get());
    const QString summary = dialog->detail_text();
    EXPECT_TRUE(summary.contains("/media/out/take.aaf"));
    emit notifier->file_name_changed("take(1).aaf");
    QTRY_COMPARE(dialog->file_name(), QString("take(1).aaf"));
    // A new file name changes file_name() alone; the detail text still shows the old path until a
    // path notice comes.
    EXPECT_EQ(dialog->detail_text(), summary);
    // The path is chosen for its characters: the detail text is HTML, where a bare "<1>" would be
    // taken for a tag, so &, < and > must come out escaped.
    emit notifier->export_path_changed("/media/out/R&D <1>.aaf");
    QTRY_VERIFY(dialog->detail_text().contains("/media/out/R&amp;D &lt;1&gt;.aaf"));

    auto* toggle = dialog->findChild<QPushButton*>("detailButton");
    // The size hint follows what the panel now contains, so the comparison does not have to wait
    // for a new layout.
    const int folded = dialog->content->sizeHint().height();
    export_tests::click(toggle);
    EXPECT_TRUE(dialog->detail_visible());
    EXPECT_GT(dialog->content->sizeHint().height(), folded);
    export_tests::click(toggle);
    EXPECT_FALSE(dialog->detail_visible());
}

// The tags as the English catalogue names them.
QList<Tag> english_tags()
{
    // Paired with tags() by position: id and colour come from the program's list and only the name
    // is replaced. The table has eight names, so tags() must not return more than eight entries.
    const char* names[] = {"No Tags", "Blue", "Orange", "Purple", "Grey", "Yellow", "Green", "Red"};
    QList<Tag> list;
    const QList<Tag> all = tags();
    for (int i = 0; i < all.size(); ++i) list.append(Tag(all[i].id(), names[i], all[i].color()));
    return list;
}

class TagCombo : public ::testing::Test {
protected:
    void SetUp() override
    {
        host.reset(app_tests::make_kit_host(420));
        combo = new MultiSelectionCombox(english_tags());
        combo->set_default_text("No Tags");
        // The layout makes the host the combo's parent, so the host deletes it and the raw pointer
        // is good only as long as the host lives.
        host->layout()->addWidget(combo);
        host->show();
        // Clicks and global positions need a window that is really on screen. A failed assertion
        // here also keeps the test body from running.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(host.get()));
    }

    // Clicks the middle of the row on the viewport, which is where an item view takes its mouse
    // events and what visualRect() is measured in. The popup is not closed here, so a test that
    // needs it shut calls close_popup().
    void click_row(int row)
    {
        combo->show_popup();
        QListView* view = combo->popup()->list_view();
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(view->model()->index(row, 0)).center());
    }

    // Reads the names from the buttons themselves, while chosen() asks the combo for its tags;
    // comparing the two shows that they agree. The cast relies on each item's widget being a
    // TagButton.
    QStringList shown() const
    {
        QStringList names;
        for (int row = 0; row < combo->display_list()->count(); ++row)
            names.append(static_cast<TagButton*>(combo->display_list()->itemWidget(combo->display_list()->item(row)))->text());
        return names;
    }

    QStringList chosen() const
    {
        QStringList names;
        for (const Tag& tag : combo->selected_items()) names.append(tag.name());
        return names;
    }

    std::unique_ptr<QWidget> host;
    MultiSelectionCombox* combo = nullptr;
};

TEST_F(TagCombo, ChosenTagsShowInPickOrderAndAButtonDropsItsTag)
{
    const QList<Tag> all = english_tags();
    export_tests::save_screen(host.get(), "export_tag_combo_empty");
    // Picked out of row order on purpose: sorted by row the result would be Blue, Green, Red,
    // while pick order gives Blue, Red, Green.
    click_row(1);  // blue
    click_row(7);  // red
    click_row(6);  // green
    EXPECT_EQ(chosen(), (QStringList{all[1].name(), all[7].name(), all[6].name()}));
    EXPECT_EQ(shown(), chosen());
    combo->show_popup();
    QListView* view = combo->popup()->list_view();
    // Every row is in sight: the last one lies inside the popup.
    EXPECT_LE(view->visualRect(view->model()->index(7, 0)).bottom(), view->viewport()->height());
    export_tests::save_screen(combo->popup(), "export_tag_combo_popup");
    combo->close_popup();
    export_tests::save_screen(host.get(), "export_tag_combo_chosen");

    click_row(7);  // red again: dropped
    EXPECT_EQ(chosen(), (QStringList{all[1].name(), all[6].name()}));
    combo->close_popup();

    // Blue was picked first and is still chosen, so its button is item 0.
    auto* blue = static_cast<TagButton*>(combo->display_list()->itemWidget(combo->display_list()->item(0)));
    QTest::mouseClick(blue, Qt::LeftButton);
    // The button is removed in answer to its own click, so its deletion may be deferred; the list
    // is read only after that is done.
    app_tests::flush_deletions();
    EXPECT_EQ(chosen(), QStringList{all[6].name()});
    EXPECT_EQ(shown(), chosen());
}

TEST_F(TagCombo, TheNoColourTagClearsTheWholeChoice)
{
    click_row(2);
    click_row(3);
    // Row 0 is "No Tags". It must drop Orange and Purple and not count as a choice itself, so the
    // tags, the buttons and the selection model all end up empty.
    click_row(0);
    app_tests::flush_deletions();
    EXPECT_TRUE(combo->selected_items().isEmpty());
    EXPECT_TRUE(shown().isEmpty());
    EXPECT_TRUE(combo->selection_model()->selectedIndexes().isEmpty());
}

TEST_F(TagCombo, ThePopupOpensFiveBelowTheComboAsWideAsIt)
{
    QTest::mouseClick(combo, Qt::LeftButton, {}, QPoint(combo->width() - 10, combo->height() / 2));
    ASSERT_TRUE(combo->popup()->isVisible());
    // height() - 1 is the combo's last pixel row. For a combo 36 high the popup's top would thus
    // lie 35 + 5 = 40 below the combo's top, in screen coordinates.
    const QPoint below = combo->mapToGlobal(QPoint(0, combo->height() - 1));
    EXPECT_EQ(combo->popup()->pos(), QPoint(below.x(), below.y() + 5));
    EXPECT_EQ(combo->popup()->width(), combo->width());
    combo->close_popup();
    // A right press on the arrow does not open it.
    QTest::mouseClick(combo, Qt::RightButton, {}, QPoint(combo->width() - 10, combo->height() / 2));
    EXPECT_FALSE(combo->popup()->isVisible());
}

// A bridge without a library whose saves misbehave as a test says.
class ScriptedBridge : public VantorWrapper {
public:
    ScriptedBridge() : VantorWrapper(WithoutLibrary{}) {}

    // Throws instead of returning a code, so the exception's text has to travel from the worker to
    // the dialog as the failure reason.
    bool save_as_aaf(const QString&, double, bool, int) override { throw std::runtime_error("writer broke"); }
    // Reports success but leaves an empty file.
    int save_as_xml(const QString& path, double, int, int, int, bool, int, bool) override
    {
        QFile file(path);
        // Opening for writing is enough to create the file with no bytes in it; the QFile closes
        // it on leaving the function.
        file.open(QIODevice::WriteOnly);
        return 0;
    }
    // Fails as the library does when it cannot write the staged document.
    int save_as_fcp_xml(const QString& path, double, int, int, int, bool, bool, int, bool) override
    {
        // arg() replaces both %1 markers with the same path, so the staged name stands twice in
        // the message. It is stored before -1 is returned, ready for last_export_error().
        error = QStringLiteral("FCPXML export to %1 failed: cannot create %1: No space left on device").arg(path);
        return -1;
    }
    QString last_export_error() const override { return error; }
    QString error;
};

class ScriptedExports : public ::testing::Test {
protected:
    void SetUp() override
    {
        VantorWrapper::set_instance_for_tests(&bridge);
        // The lambda holds the fixture's this, which is why TearDown must take it out again before
        // the fixture is gone.
        ExportFolderChooser::set_for_tests([this](QWidget*, const QString&) { return folder.path(); });
        window = export_tests::make_main_window();
    }
    void TearDown() override
    {
        // Comes first because a running export still uses the bridge. Only when the exports have
        // ended are the widgets flushed and the chooser and bridge uninstalled.
        bridge.wait_for_exports();
        app_tests::flush_deletions();
        ExportFolderChooser::set_for_tests({});
        VantorWrapper::set_instance_for_tests(nullptr);
    }

    // Members are destroyed in reverse order, so the window goes first and the bridge outlives
    // both it and the folder.
    ScriptedBridge bridge;
    QTemporaryDir folder;
    std::unique_ptr<QWidget> window;
};

TEST_F(ScriptedExports, AnErrorInTheWorkerIsAFailureNotABarStuckAt99)
{
    auto* dialog = new ExportAAFDialog(window.get());
    dialog->show();
    export_tests::choose_folder_and_name(dialog, dialog->target().file_name_input, dialog->target().select_folder_button, "broken",
                                         folder.path());
    const export_tests::Outcome outcome = export_tests::press_export(window.get(), dialog);
    ASSERT_TRUE(outcome.seen);
    EXPECT_TRUE(outcome.failed);
    // The text of the exception is passed on word for word, with no prefix added.
    EXPECT_EQ(outcome.reason, "writer broke");
    EXPECT_LT(outcome.progress, 100);
}

TEST_F(ScriptedExports, ASuccessCodeWithAnEmptyFileIsAFailure)
{
    auto* dialog = new ExportXmlDialog(window.get());
    dialog->show();
    export_tests::choose_folder_and_name(dialog, dialog->target().file_name_input, dialog->target().select_folder_button, "empty",
                                         folder.path());
    const export_tests::Outcome outcome = export_tests::press_export(window.get(), dialog);
    ASSERT_TRUE(outcome.seen);
    EXPECT_TRUE(outcome.failed);
    // The quoted code is 0, the success value: what makes this a failure is the empty file, not
    // the code.
    EXPECT_EQ(outcome.reason, "XML export failed: SDK returned 0");
}

TEST_F(ScriptedExports, AFailedFcpxmlSaveNamesTheFileAskedForNotTheStagedOne)
{
    auto* dialog = new ExportXmlDialog(window.get());
    dialog->show();
    export_tests::choose_folder_and_name(dialog, dialog->target().file_name_input, dialog->target().select_folder_button, "day",
                                         folder.path());
    dialog->xml_format_combox->set_current_index(3);  // FCPXML 1.7, staged
    const export_tests::Outcome outcome = export_tests::press_export(window.get(), dialog);
    ASSERT_TRUE(outcome.seen);
    EXPECT_TRUE(outcome.failed);
    const QString target = QDir(folder.path()).filePath("day.fcpxml");
    // The bridge put the path it was given into the message twice, so both places must now name
    // the target.
    EXPECT_EQ(outcome.reason,
              QStringLiteral("FCPXML export to %1 failed: cannot create %1: No space left on device").arg(target));
}

TEST(TagListModelRoles, UserRoleIsTheSameTagEveryTime)
{
    TagListModel model(tags());
    ASSERT_EQ(model.rowCount(), 8);
    // These indexes lie in column 1, while index(row) uses its default column. Both must lead to
    // the same tag, so a caller may hold either kind.
    const QModelIndexList rows = model.persistentIndexList();
    ASSERT_EQ(rows.size(), 8);
    for (int row = 0; row < 8; ++row) {
        EXPECT_EQ(rows[row].column(), 1);
        EXPECT_EQ(TagListModel::tag_of(model.data(rows[row], Qt::UserRole)),
                  TagListModel::tag_of(model.data(model.index(row), Qt::UserRole)));
    }
    EXPECT_FALSE(model.data(model.index(0), Qt::DecorationRole).isValid());
}

}  // namespace

CLAVORY_APP_TEST_MAIN()
