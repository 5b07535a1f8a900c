// The wrapping layout: where the items go, the height it answers for a width,
// and how its item list is kept.

#include <QApplication>
#include <QPointer>
#include <QScrollArea>
#include <QWidget>

#include <memory>
#include <vector>

#include "app_test_support.h"
#include "components/flow_layout.h"
#include "kit_test_host.h"
#include "fixed_layout_item.h"

using clavory::FlowLayout;

namespace {

using app_tests::FixedItem;

}  // namespace

// Each row is checked twice, first through heightForWidth and then through setGeometry, so the
// height answered and the places given must follow the same wrapping.
TEST(FlowLayout, PlacesItemsInWrappingLines)
{
    struct Row {
        const char* name;
        int spacing;
        // The rectangles have height 0 and the items are still placed below it: wrapping depends
        // on the width, and the height is an answer, not a limit.
        QRect rect;
        std::vector<QSize> items;
        std::vector<QPoint> placed;
        int height;
    };
    // The rows agree on one rule: an item wraps when x plus its width passes the rectangle's right
    // edge and its line already has some height. At width 300 and spacing 11, tiles of 90 start at
    // 0, 101 and 202; the fourth would start at 303, so it goes to y = 40 + 11 = 51 and the height
    // is 51 + 40 = 91. In the first row the second half would reach 50 + 50 = 100, past the edge
    // at 99.
    const Row rows[] = {
        {"two halves do not share a line (right edge is width - 1)", 0, {0, 0, 100, 0},
         {{50, 10}, {50, 10}}, {{0, 0}, {0, 10}}, 20},
        {"tiles of the grid wrap after the third", 11, {0, 0, 300, 0},
         {{90, 40}, {90, 40}, {90, 40}, {90, 40}}, {{0, 0}, {101, 0}, {202, 0}, {0, 51}}, 91},
        {"a wide item stands alone and sticks out", 5, {0, 0, 100, 0},
         {{30, 10}, {150, 20}, {30, 10}}, {{0, 0}, {0, 15}, {0, 40}}, 50},
        {"the first item of a line never wraps", 5, {0, 0, 100, 0}, {{150, 20}, {30, 10}}, {{0, 0}, {0, 25}}, 35},
        {"top-aligned, next line below the tallest", 4, {0, 0, 100, 0},
         {{40, 10}, {40, 30}, {40, 10}}, {{0, 0}, {44, 0}, {0, 34}}, 44},
        {"the rectangle's corner is the origin", 11, {20, 30, 300, 0},
         {{90, 40}, {90, 40}, {90, 40}, {90, 40}}, {{20, 30}, {121, 30}, {222, 30}, {20, 81}}, 91},
        {"a hidden item still takes one spacing", 10, {0, 0, 100, 0},
         {{0, 0}, {40, 10}}, {{0, 0}, {10, 0}}, 10},
        {"items after height-0 items never wrap", 10, {0, 0, 50, 0},
         {{0, 0}, {0, 0}, {200, 0}, {10, 10}}, {{0, 0}, {10, 0}, {20, 0}, {230, 0}}, 10},
        {"empty", 11, {0, 0, 300, 0}, {}, {}, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        FlowLayout layout;
        layout.setSpacing(row.spacing);
        std::vector<FixedItem*> items;
        for (QSize hint : row.items) {
            // By Qt's convention addItem passes ownership to the layout, so the test deletes
            // nothing and these raw pointers hold as long as the layout does.
            items.push_back(new FixedItem(hint));
            layout.addItem(items.back());
        }
        // the dry run places nothing and agrees with the real pass at any position
        EXPECT_EQ(layout.heightForWidth(row.rect.width()), row.height);
        // An item that was never placed has an invalid rectangle, so this must run before
        // setGeometry to show that asking for the height moved nothing.
        for (FixedItem* item : items) EXPECT_FALSE(item->geometry().isValid());
        layout.setGeometry(row.rect);
        for (size_t i = 0; i < items.size(); ++i) {
            EXPECT_EQ(items[i]->geometry(), QRect(row.placed[i], row.items[i])) << "item " << i;
        }
    }
}

TEST(FlowLayout, MinimumSizeIsTheLargestItemPlusTwiceTheTopMargin)
{
    FlowLayout empty;
    empty.setContentsMargins(3, 7, 5, 1);
    // With no items the size starts from an invalid QSize of -1 by -1, and twice the top margin is
    // added: -1 + 2 * 7 = 13 both ways. The other three margins play no part.
    EXPECT_EQ(empty.minimumSize(), QSize(13, 13));
    EXPECT_EQ(empty.sizeHint(), QSize(13, 13));
    EXPECT_EQ(empty.count(), 0);
    // Null past the end is part of the QLayout contract: Qt walks a layout by asking for items
    // until it gets none.
    EXPECT_EQ(empty.itemAt(0), nullptr);
    EXPECT_EQ(empty.takeAt(0), nullptr);
    EXPECT_EQ(empty.expandingDirections(), Qt::Orientations());

    FlowLayout layout;
    layout.setContentsMargins(0, 2, 0, 0);
    layout.addItem(new FixedItem({90, 10}));
    layout.addItem(new FixedItem({20, 60}));
    // The width comes from the first item and the height from the second: 90 + 2 * 2 = 94 and 60 +
    // 2 * 2 = 64.
    EXPECT_EQ(layout.minimumSize(), QSize(94, 64));
    EXPECT_EQ(layout.sizeHint(), QSize(94, 64));
}

TEST(FlowLayout, InsertTakeAndDeletedWidgets)
{
    QWidget content;
    auto* layout = new FlowLayout(&content);
    EXPECT_EQ(content.layout(), layout);
    auto make = [] {
        auto* w = new QWidget;
        w->setFixedSize(10, 10);
        return w;
    };
    std::vector<QWidget*> w;
    for (int i = 0; i < 6; ++i) w.push_back(make());
    struct Row {
        int row;
        int at;  // where the widget ends up
    };
    // rows brought into range: append past the end, count back from it when negative
    const Row rows[] = {{0, 0}, {5, 1}, {0, 0}, {-1, 2}, {-10, 0}, {2, 2}};
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        // Row 5 with one item appends at 1. Row -1 with three items becomes 3 - 1 = 2, in front of
        // the last one, and row -10 with four is held at 0.
        layout->insert_widget(rows[i].row, w[i]);
        EXPECT_EQ(w[i]->parentWidget(), &content);
        EXPECT_EQ(layout->itemAt(rows[i].at)->widget(), w[i]);
    }
    // order now: w4 w2 w5 w0 w3 w1
    const std::vector<QWidget*> order{w[4], w[2], w[5], w[0], w[3], w[1]};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(layout->itemAt(i)->widget(), order[i]) << i;
    for (int index : {-1, 6}) {
        EXPECT_EQ(layout->itemAt(index), nullptr);
        EXPECT_EQ(layout->takeAt(index), nullptr);
    }
    EXPECT_EQ(layout->count(), 6);

    delete w[5];  // a deleted tile leaves the layout by itself
    EXPECT_EQ(layout->count(), 5);
    EXPECT_EQ(layout->itemAt(2)->widget(), w[0]);

    layout->setSpacing(2);
    // At width 36 the right edge is 35. Tiles of 10 with spacing 2 start at 0, 12 and 24, the
    // third reaching 34; the fourth would start at 36, so it opens a line at y = 10 + 2 = 12.
    content.resize(36, 100);
    content.show();
    QApplication::processEvents();
    EXPECT_EQ(w[4]->pos(), QPoint(0, 0));
    EXPECT_EQ(w[2]->pos(), QPoint(12, 0));
    EXPECT_EQ(w[0]->pos(), QPoint(24, 0));
    EXPECT_EQ(w[3]->pos(), QPoint(0, 12));

    // The widget's parent is the content, not the layout, and the QPointer would turn null if the
    // widget were destroyed.
    QPointer<QWidget> survivor = w[1];
    delete layout;
    EXPECT_FALSE(survivor.isNull());  // deleting the layout leaves its widgets
}

TEST(FlowLayout, ScrollAreaContentTakesTheWrappedHeight)
{
    std::unique_ptr<QWidget> host(app_tests::make_kit_host(400));
    auto* area = new QScrollArea;
    // A resizable content is stretched to the viewport at least, which is where the lower bound of
    // 300 in the height check comes from.
    area->setWidgetResizable(true);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setFrameShape(QFrame::NoFrame);
    area->setFixedHeight(300);
    area->setStyleSheet(QStringLiteral("background: rgb(30, 30, 30);"));
    auto* content = new QWidget;
    // The area's style sheet also applies to its descendants, so the content has to override the
    // background.
    content->setStyleSheet(QStringLiteral("background: transparent;"));
    auto* grid = new FlowLayout(content);
    grid->setSpacing(11);
    grid->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    for (int i = 0; i < 7; ++i) {
        auto* tile = new QWidget;
        tile->setFixedSize(100, 80);
        tile->setAttribute(Qt::WA_StyledBackground);
        tile->setStyleSheet(QStringLiteral("background: rgb(51, 51, 51); border-radius: 6px;"));
        grid->insert_widget(i, tile);
    }
    area->setWidget(content);
    host->layout()->addWidget(area);
    host->show();
    QApplication::processEvents();
    const int width = content->width();
    // n tiles take 111 * n - 11 pixels, hence the 11 added before dividing. A width of 300 gives
    // 311 / 111 = 2 per line, (7 + 1) / 2 = 4 lines and 4 * 80 + 3 * 11 = 353 pixels.
    const int per_line = std::max(1, (width + 11) / 111);
    const int lines = (7 + per_line - 1) / per_line;
    EXPECT_EQ(content->height(), std::max(300, lines * 80 + (lines - 1) * 11));
    EXPECT_EQ(grid->itemAt(0)->widget()->pos(), QPoint(0, 0));
    app_tests::save_screen(host.get(), QStringLiteral("kit_flow_layout"));
}

CLAVORY_APP_TEST_MAIN()
