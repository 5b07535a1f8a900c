// The grid's own selection: the click rules by button and keys, the anchor of
// Shift ranges, the selected look, the select-all commands and removals.

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QScrollArea>

#include <vector>

#include "app_test_support.h"
#include "avlist/av_grid.h"
#include "avlist/av_grid_item.h"
#include "media_panel_fixtures.h"

using namespace clavory;

namespace {

// Fills a grid with twelve clips, sends mouse presses to its tiles and compares the selection, its
// order, the anchor and the tiles' style sheets with what the click rules ask for. Tiles are named
// by their index in grid.tiles(), and the helpers turn the grid's tile pointers back into such
// indices. Records enter and leave through the bridge, while the select-all commands are called on
// the grid itself. The selection is an ordered list, and the anchor is kept apart from it, so a
// tile can be the anchor without being selected.
constexpr Qt::KeyboardModifiers kNone = Qt::NoModifier;
constexpr Qt::KeyboardModifiers kCtrl = Qt::ControlModifier;
constexpr Qt::KeyboardModifiers kMeta = Qt::MetaModifier;
constexpr Qt::KeyboardModifiers kShift = Qt::ShiftModifier;
constexpr Qt::KeyboardModifiers kAlt = Qt::AltModifier;

struct Click {
    Qt::MouseButton button;
    Qt::KeyboardModifiers keys;
    int tile;
};

class GridSelection : public ::testing::Test {
protected:
    void SetUp() override
    {
        QList<MediaFileInfoPtr> records;
        // Added from t11 down to t00, padded so that text order and number order agree. The tests
        // go by index and don't depend on which name a tile has.
        for (int i = 11; i >= 0; --i) {
            records << app_tests::video_clip("/day/t" + std::string(i < 10 ? "0" : "") + std::to_string(i) + ".mov");
        }
        bridge.import_records(records);
        grid.resize(600, 400);
        grid.show();
    }

    AVGridItem* tile(int index) const { return grid.tiles().at(index); }

    // A press as Qt delivers it to the tile, through the grid's event filter.
    void press(const Click& click)
    {
        AVGridItem* target = tile(click.tile);
        const QPointF at(target->width() / 2.0, target->height() / 2.0);
        // The button is given twice, as the one that caused the event and as the ones held down.
        // No release follows, so the rules have to act on the press alone.
        QMouseEvent event(QEvent::MouseButtonPress, at, target->mapToGlobal(at), click.button, click.button,
                          click.keys);
        QApplication::sendEvent(target, &event);
    }

    std::vector<int> selection() const
    {
        std::vector<int> indices;
        for (auto* selected : grid.selected_tiles()) indices.push_back(grid.item_index(selected));
        return indices;
    }
    // The cases expect -1 when there is no anchor, so item_index() has to accept the null pointer
    // that anchor() then returns.
    int anchor() const { return grid.item_index(grid.anchor()); }

    // Declared before the grid, so it is destroyed after it.
    app_tests::PanelBridge bridge;
    AVGrid grid;
};

TEST_F(GridSelection, ClickRules)
{
    const Qt::MouseButton L = Qt::LeftButton, R = Qt::RightButton, M = Qt::MiddleButton;
    struct Case {
        const char* name;
        std::vector<Click> clicks;
        std::vector<int> selected;  // in selection order
        int anchor;                 // -1: none
    };
    // A Shift range goes to the front of the selection and the tiles selected earlier follow. With
    // 5 to 10 selected and the anchor at 5, Shift on 2 puts 2 to 5 first and leaves 6 to 10 behind
    // them; Shift on the anchor 6 is a range of one, which turns {2, 6} into {6, 2}. The anchor
    // stays put in both.
    const std::vector<Case> cases = {
        {"plain click on one of several selected", {{L, kNone, 1}, {L, kCtrl, 3}, {L, kCtrl, 5}, {L, kNone, 3}}, {3}, 3},
        {"toggle adds and moves the anchor", {{L, kNone, 1}, {L, kCtrl, 3}}, {1, 3}, 3},
        {"meta toggles too", {{L, kNone, 1}, {L, kMeta, 3}}, {1, 3}, 3},
        {"toggle off the anchor: the front-most remaining tile",
         {{L, kNone, 4}, {L, kCtrl, 7}, {L, kCtrl, 2}, {L, kCtrl, 2}}, {4, 7}, 4},
        {"toggle off a tile that is not the anchor", {{L, kNone, 4}, {L, kCtrl, 7}, {L, kCtrl, 4}}, {7}, 7},
        {"toggle off the only tile", {{L, kNone, 3}, {L, kCtrl, 3}}, {}, -1},
        {"then shift selects the tile alone", {{L, kNone, 3}, {L, kCtrl, 3}, {L, kShift, 6}}, {6}, 6},
        {"shift with nothing selected", {{L, kShift, 4}}, {4}, 4},
        {"shift range forward", {{L, kNone, 5}, {L, kShift, 10}}, {5, 6, 7, 8, 9, 10}, 5},
        {"shift before the anchor keeps the earlier range",
         {{L, kNone, 5}, {L, kShift, 10}, {L, kShift, 2}}, {2, 3, 4, 5, 6, 7, 8, 9, 10}, 5},
        {"shift on the anchor puts it first", {{L, kNone, 2}, {L, kCtrl, 6}, {L, kShift, 6}}, {6, 2}, 6},
        {"ctrl+shift is shift", {{L, kNone, 5}, {L, kCtrl | kShift, 7}}, {5, 6, 7}, 5},
        {"alt is ignored", {{L, kNone, 1}, {L, kCtrl, 2}, {L, kAlt, 4}}, {4}, 4},
        {"middle button is a plain click", {{L, kNone, 1}, {L, kCtrl, 2}, {M, kNone, 4}}, {4}, 4},
        {"right with two selected changes nothing", {{L, kNone, 1}, {L, kCtrl, 2}, {R, kNone, 5}}, {1, 2}, 2},
        {"right with two selected, on one of them", {{L, kNone, 1}, {L, kCtrl, 2}, {R, kNone, 1}}, {1, 2}, 2},
        {"right with one other selected moves there", {{L, kNone, 1}, {R, kNone, 5}}, {5}, 5},
        {"right with nothing selected", {{R, kNone, 3}}, {3}, 3},
        {"ctrl+right changes nothing", {{L, kNone, 1}, {R, kCtrl, 5}}, {1}, 1},
        {"shift+right changes nothing", {{L, kNone, 1}, {R, kShift, 5}}, {1}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // All cases share one grid. The plain click first reduces whatever the last case left to
        // tile 0, and the Ctrl click then toggles that off; Ctrl alone could have added tile 0 to
        // the leftovers.
        grid.on_item_clicked(tile(0), Qt::LeftButton, kNone);
        grid.on_item_clicked(tile(0), Qt::LeftButton, kCtrl);  // empty selection, no anchor
        ASSERT_TRUE(grid.selected_tiles().isEmpty());
        for (const Click& click : c.clicks) press(click);
        EXPECT_EQ(selection(), c.selected);
        EXPECT_EQ(anchor(), c.anchor);
        for (int i = 0; i < grid.tiles().size(); ++i) {
            const bool selected = grid.selected_tiles().contains(tile(i));
            // An empty style sheet passes only for an unselected tile. Once a tile has been
            // selected, deselecting it must write the plain look out, not clear the sheet. Tile 0
            // is checked in every case, since the reset above selects it.
            if (!selected && tile(i)->image->styleSheet().isEmpty()) continue;  // never selected
            EXPECT_EQ(tile(i)->image->styleSheet(), selected ? "QLabel#image { background: #FFBF00; }"
                                                             : "QLabel#image { background: none; }")
                << i;
            EXPECT_EQ(tile(i)->filename_label->styleSheet(), selected ? "color: #FFFFFF" : "color: #CCCCCC") << i;
        }
    }
}

TEST_F(GridSelection, PressesOnTheGapsAndTheNameCount)
{
    // Starts the selection elsewhere, so that finding tile 4 selected below can only come from the
    // press on its label.
    press({Qt::LeftButton, kNone, 2});
    // A press on the name label reaches the tile.
    QLabel* name = tile(4)->filename_label;
    const QPointF at(name->width() / 2.0, name->height() / 2.0);
    QMouseEvent on_name(QEvent::MouseButtonPress, at, name->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, kNone);
    QApplication::sendEvent(name, &on_name);
    EXPECT_EQ(selection(), std::vector<int>{4});
    // A press on the scroll area between tiles changes nothing.
    QMouseEvent on_gap(QEvent::MouseButtonPress, QPointF(1, 390), QPointF(1, 390), Qt::LeftButton, Qt::LeftButton,
                       kNone);
    QApplication::sendEvent(grid.scroll_area, &on_gap);
    EXPECT_EQ(selection(), std::vector<int>{4});
}

TEST_F(GridSelection, CommandsKeepTheAnchorAndRemovalsClearIt)
{
    // Two audio clips go in but select_all_audios() is expected to select a.wav alone: the one
    // whose name starts with a dot stays out.
    bridge.import_records({app_tests::clip_at("/day/a.wav"), app_tests::clip_at("/day/.b.wav")});
    press({Qt::LeftButton, kNone, 3});
    AVGridItem* anchored = tile(3);
    grid.select_all_audios();
    ASSERT_EQ(grid.selected_tiles().size(), 1);
    EXPECT_EQ(grid.selected_tiles().front()->filepath(), "/day/a.wav");
    // The command deselects tile 3 and takes its selected look away, yet it remains the anchor for
    // the next Shift click.
    EXPECT_EQ(anchored->image->styleSheet(), "QLabel#image { background: none; }");
    EXPECT_EQ(grid.anchor(), anchored);

    grid.select_all();
    // Compares the lists in order, so select_all() must also leave the selection in tile order.
    EXPECT_EQ(grid.selected_tiles(), grid.tiles());
    EXPECT_EQ(grid.anchor(), anchored);

    // The anchor's tile goes: the anchor is cleared, the rest stays selected,
    // and the next Shift click measures from the clicked tile.
    const QString gone = anchored->filepath();
    bridge.remove_paths({gone});
    EXPECT_EQ(grid.anchor(), nullptr);
    EXPECT_EQ(grid.selected_tiles(), grid.tiles());
    EXPECT_FALSE(grid.exists(gone));
    press({Qt::LeftButton, kNone, 1});
    press({Qt::LeftButton, kCtrl, 5});
    // Tiles 1 and 5 are selected with the anchor at 5; removing 5 leaves {1} and no anchor. Shift
    // on 7 then has nothing to measure from, so its range is 7 alone, put ahead of the 1 still
    // selected, and 7 becomes the anchor. The index 7 counts in the list as it stands after the
    // removal.
    bridge.remove_paths({tile(5)->filepath()});
    press({Qt::LeftButton, kShift, 7});
    EXPECT_EQ(selection(), (std::vector<int>{7, 1}));
    EXPECT_EQ(anchor(), 7);
}

}  // namespace

CLAVORY_APP_TEST_MAIN()
