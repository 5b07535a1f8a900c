// Offsets as the user enters them: the timecode and seconds boxes, and the
// offset dialog's conversions, defaults, actions and ways out.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

#include <cmath>
#include <functional>
#include <limits>

#include "app_test_support.h"
#include "avlist/offset_dialog.h"
#include "avlist/seconds_double_spin_box.h"
#include "avlist/timecode_spin_box.h"
#include "common/managers/dialog_manager.h"
#include "common/utils/media_files.h"
#include "common/vantor_wrapper.h"
#include "components/custom_combo_box.h"
#include "dialog_test_host.h"
#include "held_export.h"
#include "media_test_host.h"

using namespace clavory;

namespace {

// A bridge without a library that notes the offsets it is given.
class OffsetBridge : public VantorWrapper {
public:
    OffsetBridge() : VantorWrapper(WithoutLibrary{}) {}
    // Notes the call, then passes it on so that the base class still does its part. The export
    // test expects no entry here after a refusal, so a refusal has to come before this method is
    // reached.
    void set_offset_times(const QStringList& paths, int offset_ms, int offset_type) override
    {
        calls.push_back({paths, offset_ms, offset_type});
        VantorWrapper::set_offset_times(paths, offset_ms, offset_type);
    }
    struct Call {
        QStringList paths;
        int ms;
        int type;
    };
    // In call order. The fixture lasts for a whole test, so loops over cases clear it themselves.
    std::vector<Call> calls;
};

// A spin box keeps its text in a child line edit, and setting that text stands for typing.
QLineEdit* edit_of(QWidget* box) { return box->findChild<QLineEdit*>(); }

// Finds a button by its caption, so it depends on English being in force. A miss is recorded as a
// failure and gives null, which the callers do not check before clicking.
QPushButton* button(QWidget* dialog, const char* text)
{
    for (auto* candidate : dialog->findChildren<QPushButton*>()) {
        if (candidate->text() == QLatin1String(text)) return candidate;
    }
    ADD_FAILURE() << "no button " << text;
    return nullptr;
}

// Frame-rate rows of the dialog's list.
constexpr int RowNotSet = 0, Row2398 = 1, Row25 = 3, Row2997 = 4, Row30 = 6, Row50 = 7;

}  // namespace

TEST(TimecodeBox, TypedTextAndValuesSetFromOutside)
{
    double fps = 25;
    // The box asks for the rate through this callback, and the lambda holds fps by reference, so
    // assigning fps changes the rate without a new box.
    TimecodeSpinBox box([&] { return fps; });
    box.setRange(-MaxInt, MaxInt);
    struct Typed {
        double fps;
        const char* text;
        int value;
    };
    // At 25 fps, 00:00:01:12 is 25 + 12 = 37. Frame 25, minute 60 and a missing field are out of
    // form and count as 0, while spaces at the ends are ignored. Fractional rates give whole
    // frames: one second at 30000/1001 is 29.97 and becomes 30, two seconds at 24000/1001 are
    // 47.95 and become 48.
    const std::vector<Typed> typed = {
        {25, "00:00:01:12", 37},   {25, "-00:00:01:00", -25}, {25, "00:00:01:25", 0},
        {25, "00:60:00:00", 0},    {25, "00:00:01", 0},       {25, " 00:00:01:05 ", 30},
        {30000.0 / 1001, "00:00:01:00", 30}, {24000.0 / 1001, "00:00:02:00", 48},
    };
    for (const auto& t : typed) {
        SCOPED_TRACE(t.text);
        fps = t.fps;
        edit_of(&box)->setText(QString::fromLatin1(t.text));
        EXPECT_EQ(box.value(), t.value);
        // Typed text stays exactly as entered, even when it is invalid or has spaces around it;
        // only the value is worked out from it.
        EXPECT_EQ(edit_of(&box)->text(), QString::fromLatin1(t.text));
        EXPECT_TRUE(box.editing());
    }

    // Hours are not limited; the frame count is clamped and the text follows it.
    fps = 25;
    // 99999 hours at 25 fps are 8,999,910,000 frames, more than an int holds. The value stops at
    // 2147483647, which is 85899345 s and 22 frames, hence 23860:55:45:22.
    edit_of(&box)->setText(QStringLiteral("99999:00:00:00"));
    EXPECT_EQ(box.value(), MaxInt);
    EXPECT_EQ(edit_of(&box)->text(), "23860:55:45:22");

    // value is what setValue is given and kept is what value() returns afterwards; they differ
    // when the box reads its own text back.
    struct Set {
        double fps;
        const char* typed_first;  // null: the box was never typed in
        int value, kept;
        const char* shown;
    };
    // The two 23.98 rows show the difference. 591 frames appear as 00:00:24:16, and that text
    // reads back as 24 * 23.98 + 16 = 591.52, so 592. A box never typed in keeps 591; one that was
    // typed in ends at 592.
    const std::vector<Set> sets = {
        {25, nullptr, 37, 37, "00:00:01:12"},
        {25, "00:00:01:12", 50, 50, "00:00:02:00"},
        {23.98, nullptr, 591, 591, "00:00:24:16"},
        {23.98, "00:00:01:00", 591, 592, "00:00:24:16"},
        {30, "00:00:01:00", 45, 45, "00:00:01:15"},
    };
    for (const auto& s : sets) {
        SCOPED_TRACE(s.value);
        fps = s.fps;
        // A new box for each case, because editing() stays true once text has been typed, even
        // after setValue.
        TimecodeSpinBox fresh([&] { return fps; });
        fresh.setRange(-MaxInt, MaxInt);
        if (s.typed_first) edit_of(&fresh)->setText(QString::fromLatin1(s.typed_first));
        fresh.setValue(s.value);
        EXPECT_EQ(fresh.value(), s.kept);
        EXPECT_EQ(edit_of(&fresh)->text(), QString::fromLatin1(s.shown));
        EXPECT_EQ(fresh.editing(), s.typed_first != nullptr);
    }

    // A rate of 0 counts as 25 instead of dividing by it.
    fps = 0;
    TimecodeSpinBox zero([&] { return fps; });
    zero.setRange(-MaxInt, MaxInt);
    zero.setValue(50);
    EXPECT_EQ(edit_of(&zero)->text(), "00:00:02:00");
    // NaN fails every ordered comparison, so a test such as "rate <= 0" would let it through. It
    // must fall back to 25 as well: one second gives 25 frames.
    fps = std::numeric_limits<double>::quiet_NaN();
    edit_of(&zero)->setText(QStringLiteral("00:00:01:00"));
    EXPECT_EQ(zero.value(), 25);
}

TEST(SecondsBox, TwoDecimalsTiesToEven)
{
    SecondsDoubleSpinBox box;
    // 0.125 is exact in binary and so a true tie, which goes to the even digit: 0.12, not 0.13. In
    // the same way -2.015 goes to -2.02.
    EXPECT_EQ(box.textFromValue(0.125), "0.12");
    EXPECT_EQ(box.textFromValue(1.5), "1.50");
    EXPECT_EQ(box.textFromValue(-2.015), "-2.02");
}

// Puts an OffsetBridge in the place of the shared VantorWrapper for each test. What a dialog does
// is seen from two sides: bridge.calls holds what it asks of the library, and reports holds what
// it tells the rows.
class OffsetDialogTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { app_tests::use_language(LanguageManager::Language::English); }
    void SetUp() override
    {
        // Set before any window or dialog exists, so that whatever they ask of the bridge goes to
        // this one.
        VantorWrapper::set_instance_for_tests(&bridge);
        window = app_tests::make_main_window();
    }
    void TearDown() override
    {
        // The reverse of SetUp: the window, its dialogs and the pending deletions go first, while
        // the bridge is still installed. Only then is the instance cleared, and the bridge member
        // is destroyed after that.
        window.reset();
        app_tests::flush_deletions();
        VantorWrapper::set_instance_for_tests(nullptr);
    }

    // Builds temporary rows, takes the selection from them, deletes them and shows the dialog. The
    // window owns the dialog, which is deleted after closing, so callers hold it in a QPointer.
    OffsetDialog* open(const QList<MediaFileInfoPtr>& records, const QList<std::optional<OffsetOption>>& options = {})
    {
        QList<AVItemMixin*> items;
        for (int i = 0; i < records.size(); ++i) {
            auto* item = new app_tests::TestItem(records[i], window.get());
            // options may be shorter than records; the rows past its end keep the option they were
            // built with.
            if (i < options.size()) item->offset_option = options[i];
            items.append(item);
        }
        auto* dialog = new OffsetDialog(OffsetSelection::of(items), window.get());
        // The dialog keeps a snapshot: the rows may go while it is open.
        qDeleteAll(items);
        // Connected before the dialog is shown. With the dialog as context, the connection ends
        // when it does.
        QObject::connect(dialog, &OffsetDialog::offset_changed, dialog,
                         [this](const QStringList& paths, const OffsetOption& option) { reports.emplace_back(paths, option); });
        dialog->show();
        return dialog;
    }

    OffsetBridge bridge;
    std::unique_ptr<QWidget> window;
    std::vector<std::pair<QStringList, OffsetOption>> reports;
};

TEST_F(OffsetDialogTest, ConversionsAtTheRateInForce)
{
    // enter fills one unit; the other fields are what all three units must show afterwards.
    struct Case {
        const char* name;
        int row;
        std::function<void(OffsetDialog&)> enter;
        double seconds;
        int frames;
        const char* timecode;
    };
    // At 25 fps, 0.5 s is 12.5 frames and shows 12, and 0.02 s is half a frame and shows 0; the
    // seconds stay as entered and are not pulled to a whole frame. At 23.98, 1.5 s is 35.97 frames
    // and shows 36. At 29.97, 30 frames are 1.001 s, shown as 1.00. A typed minute is 60 * 29.97 =
    // 1798.2, so 1798 frames, which are 59.99 s.
    const std::vector<Case> cases = {
        {"0.5 s at 25", Row25, [](OffsetDialog& d) { d.seconds_box->setValue(0.5); }, 0.5, 12, "00:00:00:12"},
        {"0.02 s at 25", Row25, [](OffsetDialog& d) { d.seconds_box->setValue(0.02); }, 0.02, 0, "00:00:00:00"},
        {"1.5 s at 23.98", Row2398, [](OffsetDialog& d) { d.seconds_box->setValue(1.5); }, 1.5, 36, "00:00:01:12"},
        {"30 frames at 29.97", Row2997, [](OffsetDialog& d) { d.frames_checkbox->setChecked(true); d.frames_box->setValue(30); },
         1.0, 30, "00:00:01:00"},
        {"timecode at 29.97", Row2997,
         [](OffsetDialog& d) {
             d.timecode_checkbox->setChecked(true);
             edit_of(d.timecode_box)->setText(QStringLiteral("00:01:00:00"));
         },
         59.99, 1798, "00:01:00:00"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QPointer<OffsetDialog> dialog = open({app_tests::record_at("/m/a.mov")});
        // The rate comes first because an entry is converted at the rate in force when it is made.
        dialog->frame_rate_box->set_current_index(c.row);
        c.enter(*dialog);
        EXPECT_DOUBLE_EQ(dialog->seconds_box->value(), c.seconds);
        EXPECT_EQ(dialog->frames_box->value(), c.frames);
        EXPECT_EQ(dialog->timecode_box->value(), c.frames);
        EXPECT_EQ(edit_of(dialog->timecode_box)->text(), QString::fromLatin1(c.timecode));
        dialog->close();
    }
}

TEST_F(OffsetDialogTest, ChangingTheRateKeepsTheCheckedUnit)
{
    // The checked unit is the one the user entered, so a new rate leaves it alone and works out
    // the others. 25 frames are 1 s at 25 fps but 0.5 s at 50, and the timecode then reads frame
    // 25, which is valid at that rate.
    QPointer<OffsetDialog> dialog = open({app_tests::record_at("/m/a.mov")});
    dialog->frame_rate_box->set_current_index(Row25);
    dialog->frames_checkbox->setChecked(true);
    dialog->frames_box->setValue(25);
    dialog->frame_rate_box->set_current_index(Row50);
    EXPECT_EQ(dialog->frames_box->value(), 25);
    EXPECT_DOUBLE_EQ(dialog->seconds_box->value(), 0.5);
    EXPECT_EQ(edit_of(dialog->timecode_box)->text(), "00:00:00:25");
    dialog->close();

    dialog = open({app_tests::record_at("/m/a.mov")});
    dialog->frame_rate_box->set_current_index(Row25);
    // Seconds are checked in a new dialog, so here 1.0 s is kept and the frames go from 25 to 30.
    dialog->seconds_box->setValue(1.0);
    dialog->frame_rate_box->set_current_index(Row30);
    EXPECT_EQ(dialog->frames_box->value(), 30);
    EXPECT_EQ(edit_of(dialog->timecode_box)->text(), "00:00:01:00");
    // Checking another unit moves the lock and touches no value.
    EXPECT_FALSE(dialog->seconds_checkbox->isEnabled());
    dialog->frames_checkbox->setChecked(true);
    EXPECT_FALSE(dialog->seconds_checkbox->isChecked());
    EXPECT_TRUE(dialog->seconds_checkbox->isEnabled());
    EXPECT_FALSE(dialog->frames_checkbox->isEnabled());
    EXPECT_FALSE(dialog->seconds_box->isEnabled());
    EXPECT_TRUE(dialog->frames_box->isEnabled());
    EXPECT_EQ(dialog->frames_box->value(), 30);
    dialog->close();
}

TEST_F(OffsetDialogTest, DefaultRowAndPrefill)
{
    struct Case {
        const char* name;
        float fps;
        std::optional<OffsetOption> option;
        int row;
        // A pointer to member, so the table can name a checkbox before any dialog exists. It is
        // applied to the open dialog further down.
        QCheckBox* OffsetDialog::*checked;
        double seconds;
        int frames;
        const char* timecode;
    };
    // A stored option decides the checked unit, and its milliseconds are converted at the clip's
    // rate: 2000 ms at 25 fps are 50 frames, 1000 ms at 30 fps are 30. A stored offset of 0 opens
    // just like no offset. A rate that matches no row selects the "not set" row.
    const std::vector<Case> cases = {
        {"25 without an offset", 25, std::nullopt, Row25, &OffsetDialog::seconds_checkbox, 0, 0, "00:00:00:00"},
        {"29.97 never the drop-frame row", 29.97f, std::nullopt, Row2997, &OffsetDialog::seconds_checkbox, 0, 0,
         "00:00:00:00"},
        {"23.976 is no listed rate", 23.976f, std::nullopt, RowNotSet, &OffsetDialog::seconds_checkbox, 0, 0,
         "00:00:00:00"},
        {"no timecode", 0, std::nullopt, RowNotSet, &OffsetDialog::seconds_checkbox, 0, 0, "00:00:00:00"},
        {"timecode option", 25, OffsetOption{2000, OffsetType::Timecode}, Row25, &OffsetDialog::timecode_checkbox, 2,
         50, "00:00:02:00"},
        {"frames option", 30, OffsetOption{1000, OffsetType::Frames}, Row30, &OffsetDialog::frames_checkbox, 1, 30,
         "00:00:01:00"},
        {"removed offset", 25, OffsetOption{0, OffsetType::Seconds}, Row25, &OffsetDialog::seconds_checkbox, 0, 0,
         "00:00:00:00"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A rate of 0 stands for a clip without timecode, which needs the record made without a
        // rate.
        auto record = c.fps > 0 ? app_tests::record_with_rate("/m/a.mov", c.fps) : app_tests::record_at("/m/a.mov");
        // The second clip's rate and offset play no part.
        QPointer<OffsetDialog> dialog =
            open({record, app_tests::record_with_rate("/m/b.mov", 50)}, {c.option, OffsetOption{9000, OffsetType::Frames}});
        EXPECT_EQ(dialog->frame_rate_box->current_index(), c.row);
        QCheckBox* checked = (*dialog).*c.checked;
        // Exactly one checkbox is on. That one is locked while its spin box is open for input; for
        // the other units it is the reverse.
        for (QCheckBox* box : dialog->checkboxes) {
            EXPECT_EQ(box->isChecked(), box == checked);
            EXPECT_EQ(box->isEnabled(), box != checked);
            EXPECT_EQ(dialog->check_spin_box_mapper.at(box)->isEnabled(), box == checked);
        }
        EXPECT_DOUBLE_EQ(dialog->seconds_box->value(), c.seconds);
        EXPECT_EQ(dialog->frames_box->value(), c.frames);
        EXPECT_EQ(edit_of(dialog->timecode_box)->text(), QString::fromLatin1(c.timecode));
        // Both clips are counted, although only the first one fills in the values.
        EXPECT_EQ(dialog->findChild<QLabel*>(QStringLiteral("subtitle"))->text(), "2 File(s) selected");
        dialog->close();
    }
}

TEST_F(OffsetDialogTest, SetAndRemoveReachTheBridgeAndReport)
{
    struct Case {
        const char* name;
        int row;
        std::function<void(OffsetDialog&)> enter;
        int ms, type;
    };
    // The milliseconds come from the seconds at two decimals and are cut, not rounded. 2.01 * 1000
    // is just under 2010 in floating point, so 2009. One frame at 24 fps is 0.0417 s, shown as
    // 0.04, so 40 and not 41. 193 frames are 8.04 s, which falls just short of 8040 and gives
    // 8039. 37 frames at 25 fps are 1.48 s, so 1480. The lower limit is -2147483647, one above the
    // smallest int.
    const std::vector<Case> cases = {
        {"2.01 s truncates", Row25, [](OffsetDialog& d) { d.seconds_box->setValue(2.01); }, 2009, OffsetType::Seconds},
        {"-2.01 s truncates toward zero", Row25, [](OffsetDialog& d) { d.seconds_box->setValue(-2.01); }, -2009,
         OffsetType::Seconds},
        {"1 frame at 24", 2,
         [](OffsetDialog& d) {
             d.frames_checkbox->setChecked(true);
             d.frames_box->setValue(1);
         },
         40, OffsetType::Frames},
        {"193 frames at 24", 2,
         [](OffsetDialog& d) {
             d.frames_checkbox->setChecked(true);
             d.frames_box->setValue(193);
         },
         8039, OffsetType::Frames},
        {"typed timecode at 25", Row25,
         [](OffsetDialog& d) {
             d.timecode_checkbox->setChecked(true);
             edit_of(d.timecode_box)->setText(QStringLiteral("00:00:01:12"));
         },
         1480, OffsetType::Timecode},
        // More milliseconds than the library takes: clamped, not wrapped.
        {"3 000 000 s", Row25, [](OffsetDialog& d) { d.seconds_box->setValue(3'000'000); }, 2147483647,
         OffsetType::Seconds},
        {"most negative frames", Row25,
         [](OffsetDialog& d) {
             d.frames_checkbox->setChecked(true);
             d.frames_box->setValue(-MaxInt);
         },
         -2147483647, OffsetType::Frames},
    };
    const QStringList paths = {"/m/a.mov", "/m/b.mov"};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Bridge and reports last for the whole test, so each case starts from empty lists for the
        // counts of 1 below to hold.
        bridge.calls.clear();
        reports.clear();
        QPointer<OffsetDialog> dialog = open({app_tests::record_at("/m/a.mov"), app_tests::record_at("/m/b.mov")});
        dialog->frame_rate_box->set_current_index(c.row);
        c.enter(*dialog);
        button(dialog, "Set")->click();
        // An accepted "Set" closes the dialog, but its deletion is deferred; without this the
        // QPointer would not be null yet.
        app_tests::flush_deletions();
        EXPECT_TRUE(dialog.isNull());
        // One call carries all the paths, and the report to the rows must name the same paths,
        // milliseconds and type.
        ASSERT_EQ(bridge.calls.size(), 1u);
        EXPECT_EQ(bridge.calls[0].paths, paths);
        EXPECT_EQ(bridge.calls[0].ms, c.ms);
        EXPECT_EQ(bridge.calls[0].type, c.type);
        ASSERT_EQ(reports.size(), 1u);
        EXPECT_EQ(reports[0].first, paths);
        EXPECT_EQ(reports[0].second.msecs, c.ms);
        EXPECT_EQ(reports[0].second.type, c.type);
    }

    // Remove Current: 0 ms in seconds for every path, reported as such.
    bridge.calls.clear();
    QPointer<OffsetDialog> dialog = open({app_tests::record_at("/m/a.mov"), app_tests::record_at("/m/b.mov")});
    // A list of its own, since reports still holds the entry of the last case above.
    std::vector<std::pair<QStringList, OffsetOption>> seen;
    QObject::connect(dialog, &OffsetDialog::offset_changed, window.get(),
                     [&](const QStringList& p, const OffsetOption& o) { seen.emplace_back(p, o); });
    button(dialog, "Remove Current")->click();
    ASSERT_EQ(bridge.calls.size(), 1u);
    EXPECT_EQ(bridge.calls[0].ms, 0);
    EXPECT_EQ(bridge.calls[0].type, OffsetType::Seconds);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].first, paths);
    EXPECT_EQ(seen[0].second.msecs, 0);
    EXPECT_EQ(seen[0].second.type, OffsetType::Seconds);
}

TEST_F(OffsetDialogTest, WhileAnExportRunsSetAndRemoveAreRefusedAndTheDialogStays)
{
    app_tests::HeldExport export_run(bridge);
    // Without a running export nothing would be refused, and the rest of the test would say
    // nothing.
    ASSERT_TRUE(export_run.started);
    int refusals = 0;
    QObject::connect(&bridge, &VantorWrapper::action_refused, window.get(), [&] { ++refusals; });
    QPointer<OffsetDialog> dialog = open({app_tests::record_at("/m/a.mov")});
    dialog->seconds_box->setValue(2);
    // Both buttons are pressed on the same dialog, so the first refusal must leave it usable for
    // the second.
    for (const char* action : {"Set", "Remove Current"}) {
        SCOPED_TRACE(action);
        button(dialog, action)->click();
        // Runs any deferred deletion, so that a dialog that is still there really stayed open and
        // is not just waiting to be deleted.
        app_tests::flush_deletions();
        ASSERT_FALSE(dialog.isNull());
        EXPECT_TRUE(bridge.calls.empty());
        EXPECT_TRUE(reports.empty()) << "the rows keep the offset they had";
    }
    EXPECT_EQ(refusals, 2);

    // The values stay for when the export has ended.
    export_run.end();
    // The same dialog, with the 2 s entered before the refusals, now gets through as 2000 ms. The
    // refusal count must stay at 2.
    button(dialog, "Set")->click();
    ASSERT_EQ(bridge.calls.size(), 1u);
    EXPECT_EQ(bridge.calls[0].ms, 2000);
    EXPECT_EQ(reports.size(), 1u);
    EXPECT_EQ(refusals, 2);
}

TEST_F(OffsetDialogTest, CancelAndEscapeCloseWithoutEffect)
{
    for (const bool escape : {false, true}) {
        SCOPED_TRACE(escape ? "Escape" : "Cancel");
        bridge.calls.clear();
        QPointer<OffsetDialog> dialog = open({app_tests::record_at("/m/a.mov")});
        EXPECT_TRUE(DialogManager::instance().is_showing("OffsetDialog"));
        // Gives the dialog a value to lose; neither way out may pass it to the bridge.
        dialog->seconds_box->setValue(3);
        if (escape) {
            QTest::keyClick(dialog, Qt::Key_Escape);
        } else {
            button(dialog, "Cancel")->click();
        }
        app_tests::flush_deletions();
        EXPECT_TRUE(dialog.isNull());
        // The manager must forget the dialog on both ways out, not only when a button is used.
        EXPECT_FALSE(DialogManager::instance().is_showing("OffsetDialog"));
        EXPECT_TRUE(bridge.calls.empty());
    }
}

// Saves a picture of the window with the dialog open in each language and compares nothing. 1040
// ms at 25 fps are 26 frames, so the timecode unit has a value to show.
TEST_F(OffsetDialogTest, Gallery)
{
    for (const int language : {LanguageManager::Language::English, LanguageManager::Language::Chinese}) {
        app_tests::use_language(language);
        QPointer<OffsetDialog> dialog = open({app_tests::record_with_rate("/m/a.mov", 25),
                                              app_tests::record_with_rate("/m/b.mov", 25)},
                                             {OffsetOption{1040, OffsetType::Timecode}});
        // Gives the dialog time to paint before the picture is taken.
        QTest::qWait(10);
        app_tests::save_screen(window.get(), language == LanguageManager::Language::English
                                                 ? QStringLiteral("media_offset_dialog")
                                                 : QStringLiteral("media_offset_dialog_zh"));
        dialog->close();
    }
    // Puts English back, because the other tests find buttons by their English captions.
    app_tests::use_language(LanguageManager::Language::English);
}

CLAVORY_APP_TEST_MAIN()
