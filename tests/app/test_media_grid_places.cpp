// Where the grid lays its tiles while they find their own sizes: tiles whose
// size differs from the size the grid took for their picture (names in
// Chinese, Korean and Thai script, an empty name, names elided in a smaller
// font than the grid shows them in), scrolled through from the top to the
// bottom and back, stand where a flow layout of their sizes puts them, with
// every tile of the lines in sight placed and none over another.

#include <gtest/gtest.h>

#include <QApplication>
#include <QFont>
#include <QLayout>
#include <QLayoutItem>
#include <QScrollArea>
#include <QScrollBar>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "app_test_support.h"
#include "avlist/av_grid.h"
#include "avlist/av_grid_item.h"
#include "components/flow_layout.h"
#include "media_panel_fixtures.h"
#include "fixed_layout_item.h"

using namespace clavory;

namespace {

using app_tests::FixedItem;

void settle()
{
    for (int pass = 0; pass < 4; ++pass) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
}

class GridPlaces : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The first tile is the one whose size the grid takes for every
        // picture of its height; each name after it is elided to the picture's
        // width in a font smaller than the grid's, so it shows wider, or is set
        // in another script, or is empty.
        const char* names[] = {
            "第一天_上午_外景_主机位_第三条_镜头.mov",
            "첫째날_오전_야외_메인카메라_세번째_장면.mov",
            "วันแรก_ช่วงเช้า_กลางแจ้ง_กล้องหลัก_เทคที่สาม.mov",
            "",
            "Day01_Morning_Exterior_MainCamera_Take03_Clip.mov",
            "C003.mov",
        };
        const QFont program_font = QApplication::font();
        QFont small = program_font;
        small.setPixelSize(6);
        QApplication::setFont(small);
        QList<MediaFileInfoPtr> records;
        for (int i = 0; i < kTiles; ++i) {
            char path[32];
            std::snprintf(path, sizeof path, "/day/%04d.mov", i);
            auto record = app_tests::video_clip(path);
            record->file = i == 0 ? "A001.mov" : names[(i - 1) % std::size(names)];
            records << record;
        }
        bridge.import_records(records);
        QApplication::setFont(program_font);
        grid.resize(600, 400);
        grid.show();
        settle();
    }

    QScrollBar* bar() const { return grid.scroll_area->verticalScrollBar(); }

    // Scrolls from the top to the bottom in steps of a third of the sight,
    // checking each stop as the scroll leaves it and once the loop has settled;
    // the bottom moves as tiles find their sizes.
    void scroll_down(const std::function<void()>& check)
    {
        const int step = std::max(1, grid.scroll_area->viewport()->height() / 3);
        for (int value = 0;; value += step) {
            bar()->setValue(std::min(value, bar()->maximum()));
            placed_tiles_apart();
            settle();
            check();
            if (value >= bar()->maximum()) break;
        }
    }

    std::vector<AVGridItem*> placed() const
    {
        std::vector<AVGridItem*> tiles;
        for (AVGridItem* tile : grid.tiles())
            if (grid.tile_is_placed(tile)) tiles.push_back(tile);
        return tiles;
    }

    // The placed tiles are shown, and none lies over another.
    void placed_tiles_apart()
    {
        const std::vector<AVGridItem*> tiles = placed();
        ASSERT_FALSE(tiles.empty()) << "at " << bar()->value();
        for (size_t a = 0; a < tiles.size(); ++a) {
            EXPECT_TRUE(tiles[a]->isVisible()) << grid.item_index(tiles[a]);
            for (size_t b = a + 1; b < tiles.size(); ++b)
                EXPECT_FALSE(tiles[a]->geometry().intersects(tiles[b]->geometry()))
                    << "tiles " << grid.item_index(tiles[a]) << " and " << grid.item_index(tiles[b]) << " at "
                    << bar()->value();
        }
    }

    static constexpr int kTiles = 240;
    app_tests::PanelBridge bridge;
    AVGrid grid;
};

TEST_F(GridPlaces, TilesOfTheirOwnSizesStandWhereTheFlowPutsThem)
{
    // Down once: every tile comes into sight and shows at its own size.
    std::map<const AVGridItem*, QSize> sizes;
    scroll_down([&] {
        placed_tiles_apart();
        for (AVGridItem* tile : placed()) sizes[tile] = tile->size();
    });
    ASSERT_EQ(sizes.size(), static_cast<size_t>(kTiles)) << "every tile was in sight once";
    const QSize hint = sizes.at(grid.tiles().front());
    int wider = 0, other_height = 0;
    for (const auto& [tile, size] : sizes) {
        wider += size.width() > hint.width();
        other_height += size.height() != hint.height();
    }
    ASSERT_GT(wider, kTiles / 4) << "names set wider than the picture";
    ASSERT_GT(other_height, 0) << "names of another height";

    // Where a flow layout of those sizes puts each tile on the content.
    FlowLayout flow;
    flow.setSpacing(grid.scroll_content->layout()->spacing());
    std::vector<FixedItem*> items;
    for (AVGridItem* tile : grid.tiles()) {
        items.push_back(new FixedItem(sizes.at(tile)));
        flow.addItem(items.back());
    }
    const QRect content = grid.scroll_content->contentsRect();
    flow.setGeometry(content);
    EXPECT_EQ(grid.scroll_content->height(), flow.heightForWidth(content.width()));

    // The lines of the flow: the bottom of each, by its top.
    std::map<int, int> line_bottoms;
    for (const FixedItem* item : items) {
        const QRect place = item->geometry();
        int& bottom = line_bottoms.try_emplace(place.top(), place.bottom()).first->second;
        bottom = std::max(bottom, place.bottom());
    }

    // Down and up again: the placed tiles are those of the lines in sight, each at its place.
    const auto at_their_places = [&] {
        placed_tiles_apart();
        const QRect sight(0, bar()->value(), content.width(), grid.scroll_area->viewport()->height());
        for (qsizetype index = 0; index < grid.tiles().size(); ++index) {
            AVGridItem* tile = grid.tiles().at(index);
            const QRect place = items[static_cast<size_t>(index)]->geometry();
            const bool line_in_sight = place.top() <= sight.bottom() && line_bottoms.at(place.top()) + 1 >= sight.top();
            EXPECT_EQ(grid.tile_is_placed(tile), line_in_sight) << index << " at " << bar()->value();
            if (grid.tile_is_placed(tile)) {
                EXPECT_EQ(tile->geometry(), place) << index;
            }
        }
    };
    scroll_down(at_their_places);
    const int step = std::max(1, grid.scroll_area->viewport()->height() / 3);
    for (int value = bar()->maximum(); value >= 0; value -= step) {
        bar()->setValue(value);
        settle();
        at_their_places();
    }
}

}  // namespace

CLAVORY_APP_TEST_MAIN()
