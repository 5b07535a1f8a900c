// The media panel root: the page rule, the header's mode icons and tool tips,
// the commands reaching the view of the current mode (and nothing under an
// open dialog), each view keeping its own selection across a switch, offsets
// kept on both views, and the gallery of a synced day in both languages.

#include <gtest/gtest.h>

#include <QApplication>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QListView>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTest>

#include "app_test_support.h"
#include "avlist/av_grid.h"
#include "avlist/av_grid_item.h"
#include "avlist/av_list.h"
#include "avlist/av_list_header.h"
#include "avlist/av_list_item.h"
#include "avlist/av_list_manager.h"
#include "avlist/av_list_mode.h"
#include "common/managers/dialog_manager.h"
#include "common/managers/language_manager.h"
#include "common/utils/style_sheet.h"
#include "components/hovered_icon_button2.h"
#include "components/notices/text_tooltip.h"
#include "media_panel_fixtures.h"

using namespace clavory;
using app_tests::clip_at;
using app_tests::video_clip;

namespace {

// Holds a dialog name registered for as long as the object lives. The destructor takes it out
// again even when a failed ASSERT leaves the test early, so later tests are not blocked by it.
struct ShowingDialog {
    ShowingDialog() { DialogManager::instance().register_dialog("TestDialog", nullptr); }
    ~ShowingDialog() { DialogManager::instance().unregister("TestDialog"); }
};

// As the window system delivers a double-click: press, release, double-click, release.
void double_click(QWidget* widget)
{
    const QPoint middle = widget->rect().center();
    QTest::mousePress(widget, Qt::LeftButton, Qt::NoModifier, middle);
    QTest::mouseRelease(widget, Qt::LeftButton, Qt::NoModifier, middle);
    QTest::mouseDClick(widget, Qt::LeftButton, Qt::NoModifier, middle);
    QTest::mouseRelease(widget, Qt::LeftButton, Qt::NoModifier, middle);
}

bool dimmed(QWidget* icon)
{
    // An icon without an effect, or with one of another kind, gives null here and counts as not
    // dimmed. The opacity is a floating-point number, hence the comparison with a tolerance.
    auto* effect = qobject_cast<QGraphicsOpacityEffect*>(icon->graphicsEffect());
    return effect && qFuzzyCompare(effect->opacity(), 0.3);
}

QStringList sorted_paths(const QList<AVItemMixin*>& items)
{
    QStringList paths;
    for (auto* item : items) paths << item->filepath();
    // For checks on what is selected, where the order does not matter. Do not use it to test how a
    // view sorts, since it hides the view's own order.
    paths.sort();
    return paths;
}

// Drives the panel from a PanelBridge in place of a real import: a test tells the bridge what was
// imported, removed or synced and then looks at the panel. No media files or ffmpeg are needed,
// and nothing has to be waited for.
class MediaPanel : public ::testing::Test {
protected:
    void SetUp() override
    {
        LanguageManager::instance().set_language(LanguageManager::Language::English, false);
        panel.resize(850, 500);
    }

    void click_tile(int index, Qt::KeyboardModifiers keys = Qt::NoModifier)
    {
        // Calls the grid's click handler directly, so the tile need not be shown or laid out. The
        // index follows tiles() and must be in range.
        panel.avgrid->on_item_clicked(panel.avgrid->tiles().at(index), Qt::LeftButton, keys);
    }

    // Must stay above panel. Members are built in this order and destroyed in reverse, so the
    // bridge exists before the panel is built and until after it is gone.
    app_tests::PanelBridge bridge;
    AVListManager panel;
};

TEST_F(MediaPanel, PagesAndModeIconsFollowTheMediaAndTheMode)
{
    AVListHeader* header = panel.header;
    // The page follows from two things, whether there is media and which mode is on: 0 is the
    // import page, 1 the list and 2 the grid.
    EXPECT_EQ(panel.stacked_widget->currentIndex(), 0);
    EXPECT_FALSE(header->icon_list->isEnabled());
    EXPECT_FALSE(header->icon_grid->isEnabled());
    EXPECT_TRUE(dimmed(header->icon_list) && dimmed(header->icon_grid));
    EXPECT_TRUE(header->icon_list->styleSheet().isEmpty());
    EXPECT_TRUE(header->icon_add->isEnabled());
    EXPECT_EQ(header->icon_add->graphicsEffect(), nullptr);

    // The first analysed file shows the list; the icons wait for the end of the import.
    bridge.report({clip_at("/d/a.wav")});
    bridge.import_records({});  // nothing more: the run ends
    EXPECT_EQ(panel.stacked_widget->currentIndex(), 0) << "the report alone adds no media";
    bridge.import_records({clip_at("/d/a.wav"), clip_at("/d/b.wav")});
    EXPECT_EQ(panel.stacked_widget->currentIndex(), 1);
    EXPECT_TRUE(header->icon_list->isEnabled());
    EXPECT_FALSE(dimmed(header->icon_list));
    EXPECT_EQ(header->icon_list->styleSheet(), AVListHeader::kHighlightStyle);
    EXPECT_EQ(header->icon_grid->styleSheet(), AVListHeader::kPlainStyle);

    QSignalSpy switched(header, &AVListHeader::list_mode_switched);
    // The second click lands on the mode that is already on. Nothing may change on the page, yet
    // the signal is still sent, so two clicks give two signals.
    for (int click = 0; click < 2; ++click) {
        header->icon_grid->click();
        EXPECT_EQ(panel.stacked_widget->currentIndex(), 2);
        EXPECT_EQ(header->icon_grid->styleSheet(), AVListHeader::kHighlightStyle);
        EXPECT_EQ(header->icon_list->styleSheet(), AVListHeader::kPlainStyle);
    }
    ASSERT_EQ(switched.count(), 2);
    EXPECT_EQ(switched.at(1).at(0).toString(), AVListMode::Grid);

    // Everything removed in grid mode: the import page, dimmed icons; the next import shows the grid.
    bridge.remove_paths({"/d/a.wav", "/d/b.wav"});
    EXPECT_EQ(panel.stacked_widget->currentIndex(), 0);
    EXPECT_FALSE(header->icon_grid->isEnabled());
    EXPECT_TRUE(dimmed(header->icon_grid));
    EXPECT_EQ(header->icon_grid->styleSheet(), AVListHeader::kHighlightStyle);
    bridge.import_records({clip_at("/d/c.wav")});
    EXPECT_EQ(panel.stacked_widget->currentIndex(), 2);
}

TEST_F(MediaPanel, ModeToolTipsShowOnHoverAndGoOnLeave)
{
    AVListHeader* header = panel.header;
    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(header->icon_list, &enter);
    ASSERT_TRUE(header->tooltip);
    EXPECT_EQ(header->tooltip->text, "Switch to List View");
    // The first icon got no leave event, as can happen when the mouse moves fast. The header has
    // to replace the old tool tip and not add a second one.
    QApplication::sendEvent(header->icon_grid, &enter);  // no leave in between: one tool tip
    EXPECT_EQ(header->tooltip->text, "Switch to Grid View");
    int showing = 0;
    // Looks through all widgets of the program and not just at header->tooltip, so a tool tip that
    // was left on screen and forgotten by the header would be counted too. The bool adds 0 or 1.
    for (QWidget* widget : QApplication::allWidgets()) showing += qobject_cast<TextTooltip*>(widget) && widget->isVisible();
    EXPECT_EQ(showing, 1);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(header->icon_grid, &leave);
    EXPECT_FALSE(header->tooltip);
}

TEST_F(MediaPanel, EachViewKeepsItsSelectionAndCommandsReachTheCurrentOne)
{
    bridge.import_records({clip_at("/d/a.wav"), clip_at("/d/b.mov"), clip_at("/d/c.wav")});
    panel.select_all();  // list mode
    EXPECT_EQ(panel.avlist->selected_items().size(), 3);
    EXPECT_TRUE(panel.avgrid->selected_items().isEmpty());

    panel.header->icon_grid->click();
    // Tiles stand in path order, so index 1 is b.mov, the one clip of the three that is not a
    // sound file.
    click_tile(1);
    EXPECT_EQ(sorted_paths(panel.avgrid->selected_items()), QStringList{"/d/b.mov"});
    // The command goes to the grid because it is the current view, and it replaces the selection
    // there: b.mov is dropped and the two sound files come in. The list must still have its three.
    panel.select_all_audios();
    EXPECT_EQ(sorted_paths(panel.avgrid->selected_items()), (QStringList{"/d/a.wav", "/d/c.wav"}));
    EXPECT_EQ(panel.avlist->selected_items().size(), 3) << "the list keeps its selection";

    panel.header->icon_list->click();
    EXPECT_EQ(panel.avlist->selected_items().size(), 3);
    panel.select_all_videos();
    EXPECT_EQ(sorted_paths(panel.avlist->selected_items()), QStringList{"/d/b.mov"});
    EXPECT_EQ(panel.avgrid->selected_items().size(), 2) << "the grid keeps its selection";

    {
        // The inner block limits how long the dialog counts as open. b.mov alone was selected
        // before, so had select_all got through, three paths would be found here.
        ShowingDialog dialog;
        panel.select_all();
        panel.select_all_audio_tc_files();
        EXPECT_EQ(sorted_paths(panel.avlist->selected_items()), QStringList{"/d/b.mov"}) << "nothing under a dialog";
    }
}

TEST_F(MediaPanel, OffsetsDoubleClicksAndBadgeSwitches)
{
    bridge.import_records({video_clip("/d/a.mov"), video_clip("/d/b.mov")});
    // One path is in the panel and one is not. The unknown path has to be passed over without
    // trouble, and a.mov, which is not named, has to keep no offset.
    panel.update_offset_option({"/d/b.mov", "/d/none.mov"}, OffsetOption{1500, OffsetType::Frames});
    EXPECT_FALSE(panel.avlist->row(0)->offset_option);
    ASSERT_TRUE(panel.avlist->row(1)->offset_option);
    EXPECT_EQ(panel.avlist->row(1)->offset_option->msecs, 1500);
    ASSERT_TRUE(panel.avgrid->tiles().at(1)->offset_option);
    EXPECT_EQ(panel.avgrid->tiles().at(1)->offset_option->type, OffsetType::Frames);
    // A view's own report reaches the panel the same way.
    emit panel.avgrid->offset_changed({"/d/a.mov"}, OffsetOption{-40, OffsetType::Seconds});
    ASSERT_TRUE(panel.avlist->row(0)->offset_option);
    EXPECT_EQ(panel.avlist->row(0)->offset_option->msecs, -40);

    QSignalSpy played(&panel, &AVListManager::itemDoubleClicked);
    // The list widget's own signal is sent by hand, so the panel has to turn the model index into
    // the clip: row 1 is b.mov.
    emit panel.avlist->list_widget->doubleClicked(panel.avlist->list_widget->model()->index(1, 0));
    AVGridItem* tile = panel.avgrid->tiles().at(0);
    // A double-click with the right button counts too. It is sent to the picture inside the tile,
    // and the report still has to name the tile's clip.
    QMouseEvent twice(QEvent::MouseButtonDblClick, QPointF(5, 5), tile->mapToGlobal(QPointF(5, 5)), Qt::RightButton,
                      Qt::RightButton, Qt::NoModifier);
    QApplication::sendEvent(tile->image, &twice);
    ASSERT_EQ(played.count(), 2);
    EXPECT_EQ(played.at(0).at(0).value<AVItemMixin*>()->filepath(), "/d/b.mov");
    EXPECT_EQ(played.at(1).at(0).value<AVItemMixin*>()->filepath(), "/d/a.mov");

    panel.show();
    bridge.succeed_sync();
    AVListItem* row = panel.avlist->row(0);
    // isVisibleTo asks whether the label would show if its row or tile did. That matters for the
    // tile, because the panel is on the list page and the grid itself is hidden.
    EXPECT_TRUE(row->sync_status_label->isVisibleTo(row));
    EXPECT_TRUE(tile->sync_status_label->isVisibleTo(tile));
    // Switches the badges in both views off and on again without a new sync, so the result of the
    // sync must be kept while they are hidden.
    emit bridge.signal_visible_changed(false);
    EXPECT_FALSE(row->sync_status_label->isVisibleTo(row));
    EXPECT_FALSE(tile->sync_status_label->isVisibleTo(tile));
    emit bridge.signal_visible_changed(true);
    EXPECT_TRUE(tile->sync_status_label->isVisibleTo(tile));
}

// A real double-click, on a row's picture and on a tile's, reaches the panel's
// report with that clip: the record the shell plays alone.
TEST_F(MediaPanel, DoubleClickingARowOrATileAsksToPlayThatClip)
{
    const auto first = video_clip("/d/a.mov");
    const auto second = video_clip("/d/b.mov");
    // Imported in reverse order. The views sort by path, so row 1 is still b.mov and tile 0 is
    // a.mov.
    bridge.import_records({second, first});
    panel.resize(850, 620);
    panel.show();
    QSignalSpy played(&panel, &AVListManager::itemDoubleClicked);

    AVListItem* row = panel.avlist->row(1);
    QCoreApplication::processEvents();  // the list lays its rows out
    double_click(row->thumbnail);
    ASSERT_EQ(played.count(), 1);
    auto* item = played.at(0).at(0).value<AVItemMixin*>();
    EXPECT_EQ(item->filepath(), "/d/b.mov");
    // Compares the record itself and not only the path, so the item has to hand on the very record
    // that was imported.
    EXPECT_EQ(item->media_info(), second);

    panel.header->icon_grid->click();
    AVGridItem* tile = panel.avgrid->tiles().at(0);
    double_click(tile->image);
    ASSERT_EQ(played.count(), 2);
    item = played.at(1).at(0).value<AVItemMixin*>();
    EXPECT_EQ(item->filepath(), "/d/a.mov");
    EXPECT_EQ(item->media_info(), first);
}

// A synced day: groups, sync results, one unresolved clip, every kind of dot.
void sync_a_day(app_tests::PanelBridge& bridge)
{
    QList<MediaFileInfoPtr> day;
    const char* names[] = {"A001_C003.mov", "A001_C004.mov", "A002_C001.mov", "Sound_T01.wav", "Sound_T02.wav",
                           "B001_C010.mov"};
    // A colour of 0 marks the two sound clips: their video tracks are removed below and they get
    // no first timecode. The other values tint the pictures so that the clips can be told apart.
    const std::uint32_t colours[] = {0xff3d6b8f, 0xff8f6b3d, 0xff4d8f3d, 0, 0, 0xff6b3d8f};
    for (int i = 0; i < 6; ++i) {
        auto record = video_clip(std::string("/day/") + names[i], 1920, 1080, colours[i]);
        if (colours[i] == 0) record->videoTracks.clear();
        // Clips 0 and 1 get both timecodes, clip 2 only the first, and clips 3, 4 and 5 only the
        // second. The last argument is true for 0, 2 and 4, so the pictures show several mixtures.
        app_tests::with_timecodes(*record, i == 5 || colours[i] == 0 ? nullptr : "14:02:10:05",
                                  i == 2 ? nullptr : "14:02:11:00", i % 2 == 0);
        // Integer division makes the groups: clips 0 to 2 get 1, clips 3 and 4 get 2, and clip 5,
        // the unresolved one, gets 0.
        record->groupID = i < 5 ? 1 + i / 3 : 0;
        record->isSync = i != 5;
        // Sizes in steps of 13 MiB, from 40 MiB for the first clip to 105 MiB for the last, so
        // that each row shows a different one.
        record->fileSize = 1024u * 1024u * (40u + 13u * i);
        day << record;
    }
    // The clips have to be in the panel before the sync results name them. The failure is reported
    // after the success, so that the one clip ends up marked as unresolved.
    bridge.import_records(day);
    bridge.succeed_sync();
    bridge.fail_sync({{0, {"/day/B001_C010.mov"}}});
}

TEST_F(MediaPanel, Gallery)
{
    struct Language {
        int language;
        const char* suffix;
    };
    // This pass has to come before sync_a_day: a new panel shows its import page only while there
    // is no media. A new one is built for each language after the switch and deleted before the
    // next.
    for (const Language& language :
         {Language{LanguageManager::Language::English, ""}, Language{LanguageManager::Language::Chinese, "_zh"}}) {
        LanguageManager::instance().set_language(language.language, false);
        QCoreApplication::processEvents();
        auto* fresh = new AVListManager;
        app_tests::style_as_main_window(fresh);  // the window's look
        fresh->resize(850, 620);
        fresh->show();
        app_tests::save_screen(fresh, QStringLiteral("media_import_page") + language.suffix);
        delete fresh;
    }
    LanguageManager::instance().set_language(LanguageManager::Language::English, false);

    sync_a_day(bridge);
    app_tests::style_as_main_window(&panel);  // the window's look
    panel.resize(850, 620);
    panel.show();
    // Selects one row, so the saved list shows a selected row beside plain ones. Going through the
    // selection model needs no mouse event and no finished layout.
    panel.avlist->list_widget->selectionModel()->select(panel.avlist->list_widget->model()->index(1, 0),
                                                        QItemSelectionModel::Select);
    ASSERT_EQ(panel.stacked_widget->currentIndex(), 1);
    for (int index = 0; index < panel.avlist->item_count(); ++index) {
        AVListItem* row = panel.avlist->row(index);
        // Checked for every row: the conflict mark must show on the one clip that failed and on
        // none of the five that were synced.
        EXPECT_EQ(row->conflict_label->isVisibleTo(row), row->filepath() == "/day/B001_C010.mov")
            << row->filepath().toStdString();
    }
    for (const char* suffix : {"", "_zh"}) {
        LanguageManager::instance().set_language(
            suffix[0] ? LanguageManager::Language::Chinese : LanguageManager::Language::English, false);
        QCoreApplication::processEvents();
        // The pass before ended in grid mode, so the list has to be chosen again here or the
        // second list picture would show the grid.
        panel.header->icon_list->click();
        QCoreApplication::processEvents();
        app_tests::save_screen(&panel, QStringLiteral("media_list_synced") + suffix);
        panel.header->icon_grid->click();
        // A plain click comes first and one with Ctrl held second, as a user picks two tiles. The
        // second pass repeats both on a grid that already has a selection.
        click_tile(0);
        click_tile(2, Qt::ControlModifier);
        QCoreApplication::processEvents();
        app_tests::save_screen(&panel, QStringLiteral("media_grid_synced") + suffix);
    }
    // The language belongs to the whole program and not to this panel, so it is set back to
    // English at the end.
    LanguageManager::instance().set_language(LanguageManager::Language::English, false);
}

}  // namespace

CLAVORY_APP_TEST_MAIN()
