// The clips as the list and the grid show them: the order of rows and tiles
// (case twins, repeats, null records), the first-frame picture and its size
// check, the timecode dots, the conflict badges and the list's selection
// commands.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLabel>
#include <QListView>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>

#include <algorithm>
#include <functional>
#include <memory>
#include <random>
#include <vector>

#include "app_test_support.h"
#include "avlist/av_grid.h"
#include "avlist/av_grid_item.h"
#include "avlist/av_list.h"
#include "avlist/av_list_item.h"
#include "avlist/clip_thumbnail.h"
#include "avlist/info_status.h"
#include "avlist/offset_option.h"
#include "components/dot.h"
#include "media_panel_fixtures.h"

using namespace clavory;
using app_tests::clip_at;
using app_tests::video_clip;

namespace {

// The size the list view gives the item of a row.
QSize item_hint(const AVList& list, int row)
{
    return list.list_widget->model()->index(row, 0).data(Qt::SizeHintRole).toSize();
}

QStringList paths_of(const QList<AVItemMixin*>& items)
{
    QStringList paths;
    for (auto* item : items) paths << item->filepath();
    return paths;
}

class MediaViews : public ::testing::Test {
protected:
    app_tests::PanelBridge bridge;
    AVList list;
    AVGrid grid;
};

TEST_F(MediaViews, BothViewsKeepCaseInsensitiveOrderAndSkipRepeats)
{
    struct Step {
        const char* name;
        std::function<void()> act;
        QStringList shown;
    };
    const std::vector<Step> steps = {
        {"first clip", [&] { bridge.report({clip_at("/d/b.mov")}); }, {"/d/b.mov"}},
        {"before all", [&] { bridge.report({clip_at("/d/a.mov")}); }, {"/d/a.mov", "/d/b.mov"}},
        {"after all", [&] { bridge.report({clip_at("/d/c.mov")}); }, {"/d/a.mov", "/d/b.mov", "/d/c.mov"}},
        {"case twin goes after the earlier one", [&] { bridge.report({clip_at("/d/B.mov")}); },
         {"/d/a.mov", "/d/b.mov", "/d/B.mov", "/d/c.mov"}},
        {"upper case sorts by its lower-cased form", [&] { bridge.report({clip_at("/d/AB.mov")}); },
         {"/d/a.mov", "/d/AB.mov", "/d/b.mov", "/d/B.mov", "/d/c.mov"}},
        {"a repeat, a null record and a repeat within the report are skipped; the rest goes in",
         [&] { bridge.report({clip_at("/d/a.mov"), nullptr, clip_at("/d/0.wav"), clip_at("/d/0.wav")}); },
         {"/d/0.wav", "/d/a.mov", "/d/AB.mov", "/d/b.mov", "/d/B.mov", "/d/c.mov"}},
        {"removal, twice named, and of an unknown path", [&] { bridge.remove_paths({"/d/b.mov", "/d/b.mov", "/x"}); },
         {"/d/0.wav", "/d/a.mov", "/d/AB.mov", "/d/B.mov", "/d/c.mov"}},
        {"a removed path comes back, after its case twin", [&] { bridge.report({clip_at("/d/b.mov")}); },
         {"/d/0.wav", "/d/a.mov", "/d/AB.mov", "/d/B.mov", "/d/b.mov", "/d/c.mov"}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.act();
        EXPECT_EQ(paths_of(list.items()), step.shown);
        EXPECT_EQ(paths_of(grid.items()), step.shown);
        EXPECT_EQ(list.list_widget->model()->rowCount(), step.shown.size());
        for (int row = 0; row < list.item_count(); ++row) EXPECT_EQ(list.row(row), list.items().at(row)) << row;
        QStringList files = list.files;
        files.sort();
        QStringList shown = step.shown;
        shown.sort();
        EXPECT_EQ(files, shown);
    }
}

// Clips arriving in any order (the import workers finish in reverse path order)
// show in path order in both views, and what was set on the clips already shown
// (the selection, the group, sync and conflict badges, the offset) stays with
// them while later clips push them about, out of sight and back, and while
// scattered clips leave.
TEST_F(MediaViews, ArrivalsInAnyOrderKeepThePathOrderTheSelectionAndTheBadges)
{
    // 120 clips, every third a sound, some twins but for the case of a letter.
    std::vector<MediaFileInfoPtr> day;
    for (int i = 0; i < 120; ++i) {
        const QString name = i % 3 == 0 ? QStringLiteral("/d/S%1.wav") : QStringLiteral("/d/c%1.mov");
        day.push_back(i % 3 == 0 ? clip_at(name.arg(i, 3, 10, QChar('0')).toStdString())
                                 : video_clip(name.arg(i, 3, 10, QChar('0')).toStdString()));
        if (i % 20 == 1) day.push_back(video_clip(QStringLiteral("/d/C%1.mov").arg(i, 3, 10, QChar('0')).toStdString()));
    }
    auto reordered = [&](const char* how) {
        std::vector<MediaFileInfoPtr> order = day;
        if (std::string(how) == "reverse") std::reverse(order.begin(), order.end());
        if (std::string(how) == "shuffled") std::shuffle(order.begin(), order.end(), std::mt19937(31));
        if (std::string(how) == "from both ends") {
            order.clear();
            for (size_t low = 0, high = day.size(); low < high;) {
                order.push_back(day[low++]);
                if (low < high) order.push_back(day[--high]);
            }
        }
        return order;
    };
    list.resize(850, 300);
    list.show();
    grid.resize(600, 300);
    grid.show();

    for (const char* how : {"path order", "reverse", "shuffled", "from both ends"}) {
        SCOPED_TRACE(how);
        const std::vector<MediaFileInfoPtr> arrivals = reordered(how);
        auto arrive = [&](size_t from, size_t to) {
            for (size_t at = from; at < to; ++at) {
                bridge.report({arrivals[at]});
                // Now and then a pass of the loop and a paint, as between the reports of a real import.
                if (at % 8 == 0) {
                    QCoreApplication::processEvents();
                    list.grab();
                    grid.grab();
                }
            }
        };
        const size_t half = arrivals.size() / 2;
        arrive(0, half);

        // Badges, an offset and the selections on the first half.
        QStringList early;
        for (size_t at = 0; at < half; ++at) {
            arrivals[at]->groupID = 1 + static_cast<int>(at % 3);
            arrivals[at]->isSync = at % 2 == 0;
            early << QString::fromStdString(arrivals[at]->sourceURL);
        }
        bridge.succeed_sync();
        const QString conflicting = early.at(7);
        bridge.fail_sync({{1, {conflicting.toStdString()}}});
        const QString offset = early.at(11);
        AVList::update_offset_label(list.find_items_with_filepaths({offset}), 1040, OffsetType::Seconds);
        list.select_all_audios();
        grid.select_all_videos();
        QStringList list_selected = paths_of(list.selected_items());
        QStringList grid_selected = paths_of(grid.selected_items());
        list_selected.sort();
        grid_selected.sort();
        ASSERT_FALSE(list_selected.isEmpty());
        ASSERT_FALSE(grid_selected.isEmpty());

        arrive(half, arrivals.size());
        QCoreApplication::processEvents();

        // Path order; twins but for case in the order they arrived.
        std::vector<MediaFileInfoPtr> expected = arrivals;
        std::stable_sort(expected.begin(), expected.end(), [](const auto& a, const auto& b) {
            return AVItemMixin::sort_key_of(QString::fromStdString(a->sourceURL)) <
                   AVItemMixin::sort_key_of(QString::fromStdString(b->sourceURL));
        });
        QStringList shown;
        for (const auto& record : expected) shown << QString::fromStdString(record->sourceURL);
        ASSERT_EQ(paths_of(list.items()), shown);
        ASSERT_EQ(paths_of(grid.items()), shown);

        // Only what is in sight is in the window, and few rows out of sight keep their widgets.
        list.grab();
        grid.grab();
        const auto rows_in_window = list.list_widget->viewport()->findChildren<AVListItem*>(Qt::FindDirectChildrenOnly);
        EXPECT_LE(rows_in_window.size(), 4 + AVList::kKeptRows);
        int rows_shown = 0;
        for (const AVListItem* row : rows_in_window) rows_shown += row->isVisible();
        EXPECT_LE(rows_shown, 4);
        const auto tiles_in_window = grid.scroll_content->findChildren<AVGridItem*>(Qt::FindDirectChildrenOnly);
        EXPECT_LE(tiles_in_window.size(), 3 * 4);
        for (const AVGridItem* tile : tiles_in_window) EXPECT_TRUE(tile->isVisible());
        int built = 0;
        for (const AVItemMixin* item : list.items()) built += static_cast<const AVListItem*>(item)->is_built();
        EXPECT_LE(built, 4 + AVList::kKeptRows);

        auto sorted = [](QStringList paths) {
            paths.sort();
            return paths;
        };
        EXPECT_EQ(sorted(paths_of(list.selected_items())), list_selected);
        EXPECT_EQ(sorted(paths_of(grid.selected_items())), grid_selected);
        // The tiles in sight show whether they are selected, at the top and at the bottom of the grid.
        auto tiles_show_the_selection = [&] {
            grid.grab();
            int placed = 0;
            for (AVGridItem* tile : grid.tiles()) {
                if (!grid.tile_is_placed(tile)) continue;
                ++placed;
                const bool selected = grid_selected.contains(tile->filepath());
                EXPECT_EQ(tile->filename_label->styleSheet(), selected ? "color: #FFFFFF" : "")
                    << tile->filepath().toStdString();
            }
            EXPECT_GT(placed, 0);
        };
        tiles_show_the_selection();
        grid.scroll_area->verticalScrollBar()->setValue(grid.scroll_area->verticalScrollBar()->maximum());
        tiles_show_the_selection();
        EXPECT_FALSE(grid.tile_is_placed(grid.tiles().front())) << "scrolled to the bottom";
        grid.scroll_area->verticalScrollBar()->setValue(0);
        // A row's widgets are built again from what it keeps: a sample of them, the marked ones among it.
        for (int index = 0; index < list.item_count(); ++index) {
            const QString path = list.items().at(index)->filepath();
            if (index % 4 != 0 && path != conflicting && path != offset) continue;
            AVListItem* row = list.row(index);
            const bool from_early = early.contains(row->filepath());
            const int group = row->media_info()->groupID;
            EXPECT_EQ(row->group->isVisibleTo(row), from_early) << row->filepath().toStdString();
            if (from_early) EXPECT_EQ(row->group->text(), QString::number(group));
            EXPECT_EQ(!row->sync_status_label->pixmap().isNull(), from_early) << row->filepath().toStdString();
            const bool conflict_shown = row->conflict_label->isVisibleTo(row) && !row->conflict_label->pixmap().isNull();
            EXPECT_EQ(conflict_shown, row->filepath() == conflicting) << row->filepath().toStdString();
            EXPECT_EQ(row->offset_label()->isVisibleTo(row), row->filepath() == offset);
        }
        for (AVGridItem* tile : grid.tiles()) {
            const bool from_early = early.contains(tile->filepath());
            EXPECT_EQ(tile->group->isVisibleTo(tile), from_early) << tile->filepath().toStdString();
            EXPECT_EQ(!tile->sync_status_label->pixmap().isNull(), from_early) << tile->filepath().toStdString();
        }

        // Every other clip leaves: the rest keep their order and their selection.
        QStringList leaving;
        QStringList staying;
        for (qsizetype at = 0; at < shown.size(); ++at) (at % 2 ? leaving : staying) << shown.at(at);
        bridge.remove_paths(leaving);
        EXPECT_EQ(paths_of(list.items()), staying);
        EXPECT_EQ(paths_of(grid.items()), staying);
        for (const QString& path : leaving) {
            list_selected.removeOne(path);
            grid_selected.removeOne(path);
        }
        EXPECT_EQ(sorted(paths_of(list.selected_items())), list_selected);
        EXPECT_EQ(sorted(paths_of(grid.selected_items())), grid_selected);

        bridge.remove_paths(staying);
        ASSERT_EQ(list.item_count(), 0);
        ASSERT_EQ(grid.item_count(), 0);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        for (const auto& record : day) {
            record->groupID = 0;
            record->isSync = false;
        }
    }
}

TEST(ClipThumbnail, CutScaledOrDefaultPicture)
{
    struct Case {
        const char* name;
        MediaFileInfoPtr record;
        QSize row, tile;  // picture sizes
        bool own_picture;  // else the default picture, uncut and unrounded
    };
    auto short_buffer = video_clip("/d/short.mov", 640, 360);
    short_buffer->imageData.resize(640 * 360 * 4 - 1);
    auto huge_claim = video_clip("/d/huge.mov", 4, 4);
    huge_claim->imageWidth = 65536;  // 65536 x 65536 x 4 overflows 32 bits
    huge_claim->imageHeight = 65536;
    auto zero_width = video_clip("/d/zero.mov", 8, 8);
    zero_width->imageWidth = 0;
    auto negative = video_clip("/d/negative.mov", 8, 8);
    negative->imageHeight = -8;
    auto sound = video_clip("/d/s.wav");
    sound->videoTracks.clear();  // picture data present, but no video
    auto no_picture = video_clip("/d/n.mov");
    no_picture->imageData.clear();

    const std::vector<Case> cases = {
        {"1920x1080", video_clip("/d/a.mov", 1920, 1080), {164, 122}, {108, 80}, true},
        {"1080x1920 upright", video_clip("/d/b.mov", 1080, 1920), {164, 122}, {108, 80}, true},
        {"640x360", video_clip("/d/c.mov", 640, 360), {164, 122}, {108, 80}, true},
        {"640x480 is not cut", video_clip("/d/d.mov", 640, 480), {164, 123}, {108, 81}, true},
        {"720x576 is not cut", video_clip("/d/e.mov", 720, 576), {164, 131}, {108, 86}, true},
        {"333x250 rounds up", video_clip("/d/f.mov", 333, 250), {164, 123}, {108, 81}, true},
        {"1000x999 rounds down", video_clip("/d/g.mov", 1000, 999), {164, 164}, {108, 108}, true},
        {"sound file", sound, {164, 122}, {108, 80}, false},
        {"no picture data", no_picture, {164, 122}, {108, 80}, false},
        {"a byte short", short_buffer, {164, 122}, {108, 80}, false},
        {"size beyond the data", huge_claim, {164, 122}, {108, 80}, false},
        {"zero width", zero_width, {164, 122}, {108, 80}, false},
        {"negative height", negative, {164, 122}, {108, 80}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(has_usable_picture(*c.record), c.own_picture || c.record->videoTracks.empty());
        const QPixmap row = clip_thumbnail(*c.record, AVListItem::kPictureWidth, AVListItem::kPictureRatio);
        const QPixmap tile = clip_thumbnail(*c.record, AVGridItem::kPictureWidth, AVGridItem::kPictureRatio);
        EXPECT_EQ(row.size(), c.row);
        EXPECT_EQ(tile.size(), c.tile);
        // The views size their rows and tiles before they make the pictures.
        EXPECT_EQ(clip_thumbnail_size(*c.record, AVListItem::kPictureWidth, AVListItem::kPictureRatio), c.row);
        EXPECT_EQ(clip_thumbnail_size(*c.record, AVGridItem::kPictureWidth, AVGridItem::kPictureRatio), c.tile);
        // The clip's own picture is masked at the corners; a default one is drawn as it is.
        const QImage image = row.toImage();
        const QRgb middle = image.pixel(row.width() / 2, row.height() / 2) | 0xff000000u;
        EXPECT_EQ(middle == 0xff3060c0u, c.own_picture);
        if (c.own_picture) {
            EXPECT_EQ(image.pixelColor(0, 0).alpha(), 0);
        }
    }
}

TEST_F(MediaViews, TileAndRowSizes)
{
    bridge.report({video_clip("/d/a.mov", 640, 360), video_clip("/d/b.mov", 720, 576),
                   video_clip("/d/a-very-long-file-name-that-cannot-fit-under-a-tile.mov")});
    // In path order: the long name ('-' sorts before '.'), a.mov, b.mov.
    const auto tiles = grid.tiles();
    EXPECT_TRUE(tiles[0]->filename_label->text().contains(QChar(0x2026)));
    EXPECT_EQ(tiles[1]->image->size(), QSize(112, 84));
    EXPECT_EQ(tiles[2]->image->size(), QSize(112, 90));
    EXPECT_EQ(list.row(1)->thumbnail->pixmap().size(), QSize(164, 122));
    EXPECT_GT(item_hint(list, 2).height(), item_hint(list, 1).height());
}

// A long list builds the rows in sight only; a row scrolled to later shows the
// badges and the offset set while it was not built, at its own size.
TEST_F(MediaViews, RowsOutOfSightAreBuiltWhenScrolledToWithWhatWasSetMeanwhile)
{
    QList<MediaFileInfoPtr> day;
    for (int i = 0; i < 60; ++i) day << video_clip(QStringLiteral("/d/C%1.mov").arg(i, 3, 10, QChar('0')).toStdString());
    bridge.report(day);
    list.resize(850, 620);
    list.show();
    list.grab();
    const int last = 59;
    EXPECT_TRUE(list.row_is_placed(0));
    EXPECT_FALSE(list.row_is_placed(last));

    bridge.succeed_sync();    // every row's ribbon
    list.hide_sync_status();  // then hidden
    bridge.fail_sync({{1, {"/d/C059.mov"}}});
    AVList::update_offset_label({list.items().at(last)}, 1040, OffsetType::Seconds);

    list.list_widget->scrollToBottom();
    list.grab();
    ASSERT_TRUE(list.row_is_placed(last));
    EXPECT_FALSE(list.row_is_placed(last / 2)) << "rows scrolled past are not built";
    AVListItem* row = list.row(last);
    EXPECT_TRUE(row->conflict_label->isVisibleTo(row));
    EXPECT_FALSE(row->conflict_label->pixmap().isNull());
    EXPECT_EQ(row->offset_label()->text(), "+1.04 Seconds");
    EXPECT_TRUE(row->offset_label()->isVisibleTo(row));
    EXPECT_FALSE(row->sync_status_label->pixmap().isNull());
    EXPECT_FALSE(row->sync_status_label->isVisibleTo(row));
    EXPECT_EQ(row->thumbnail->pixmap().size(), QSize(164, 122));
    EXPECT_EQ(item_hint(list, last), row->sizeHint());
    EXPECT_FALSE(list.row(last - 1)->conflict_label->isVisibleTo(list.row(last - 1)));

    // Removing rows, built or not, leaves the rest in order.
    bridge.remove_paths({"/d/C000.mov", "/d/C030.mov", "/d/C059.mov"});
    ASSERT_EQ(list.item_count(), 57);
    EXPECT_EQ(list.items().front()->filepath(), "/d/C001.mov");
    EXPECT_EQ(list.items().back()->filepath(), "/d/C058.mov");
}

// Rows that new clips push out of sight are put away: hidden, and once more
// rows than the list keeps have been put away since, out of the window without
// their widgets. They come back where the list is scrolled to.
TEST_F(MediaViews, RowsPushedOutOfSightArePutAwayAndComeBackWhenScrolledTo)
{
    list.resize(850, 620);
    list.show();
    QList<MediaFileInfoPtr> late;
    for (int i = 0; i < 3; ++i) late << video_clip(QStringLiteral("/d/Z%1.mov").arg(i).toStdString());
    bridge.report(late);
    list.grab();
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(list.row_is_placed(i) && list.row(i)->isVisible()) << i;
    QPointer<AVListItem> first = list.row(0);
    // Each clip goes to the top, as when the import reports in reverse path order.
    auto arrive_before = [&](const QString& prefix, int count) {
        for (int i = count - 1; i >= 0; --i) {
            bridge.report({video_clip(QStringLiteral("/d/%1%2.mov").arg(prefix).arg(i, 3, 10, QChar('0')).toStdString())});
        }
        // The list lays out its rows a batch at a time.
        for (int pass = 0; pass < 20; ++pass) QCoreApplication::processEvents();
        list.grab();
    };

    arrive_before(QStringLiteral("B"), 20);
    ASSERT_EQ(list.items().at(20), first.data());
    EXPECT_FALSE(list.row_is_placed(20));
    EXPECT_TRUE(first->isHidden());
    EXPECT_TRUE(first->is_built()) << "a row put away a short while ago keeps its widgets";
    EXPECT_TRUE(list.row(0)->isVisible());

    arrive_before(QStringLiteral("A"), 2 * AVList::kKeptRows);
    const int at = 20 + 2 * static_cast<int>(AVList::kKeptRows);
    ASSERT_EQ(list.items().at(at), first.data());
    EXPECT_EQ(first->parentWidget(), nullptr) << "a row long out of sight stays in the window";
    EXPECT_FALSE(first->is_built());
    const auto rows_in_window = list.list_widget->viewport()->findChildren<AVListItem*>(Qt::FindDirectChildrenOnly);
    EXPECT_LE(rows_in_window.size(), 10 + AVList::kKeptRows);
    int shown = 0;
    for (const AVListItem* row : rows_in_window) shown += row->isVisible();
    EXPECT_LT(shown, 10);

    list.list_widget->scrollToBottom();
    list.grab();
    ASSERT_TRUE(first);
    EXPECT_TRUE(list.row_is_placed(at));
    EXPECT_TRUE(first->isVisible());
    EXPECT_TRUE(first->is_built());
    EXPECT_EQ(first->geometry(), list.list_widget->visualRect(list.list_widget->model()->index(at, 0)));
    EXPECT_FALSE(list.row_is_placed(0));
}

// Rows never placed belong to no widget until they are: the list deletes them.
TEST_F(MediaViews, RowsNeverPlacedGoWithTheList)
{
    auto own = std::make_unique<AVList>();
    QList<MediaFileInfoPtr> day;
    for (int i = 0; i < 30; ++i) day << video_clip(QStringLiteral("/d/C%1.mov").arg(i, 3, 10, QChar('0')).toStdString());
    bridge.report(day);
    own->resize(850, 300);
    own->show();
    own->grab();
    ASSERT_FALSE(own->row_is_placed(29));
    QPointer<QObject> unplaced = dynamic_cast<QObject*>(own->items().at(29));
    QPointer<QObject> placed = dynamic_cast<QObject*>(own->items().at(0));
    ASSERT_TRUE(unplaced && placed);
    own.reset();
    EXPECT_FALSE(unplaced);
    EXPECT_FALSE(placed);
}

// Tiles show at a later pass of the loop, a hidden grid's only once it shows,
// and a tile removed before that never shows; a picture is made when its tile
// first paints.
TEST_F(MediaViews, TilesShowOnceTheGridShowsAndMakeTheirPicturesWhenPainted)
{
    bridge.report({video_clip("/d/a.mov"), video_clip("/d/b.mov"), video_clip("/d/c.mov")});
    QCoreApplication::processEvents();
    const QList<QPointer<AVGridItem>> tiles(grid.tiles().begin(), grid.tiles().end());
    EXPECT_TRUE(tiles[0]->isHidden()) << "the grid is hidden";
    EXPECT_TRUE(tiles[0]->image->pixmap().isNull());
    EXPECT_EQ(tiles[0]->image->size(), QSize(112, 84)) << "sized before the picture is made";

    grid.resize(850, 620);
    grid.show();
    bridge.remove_paths({"/d/c.mov"});
    QCoreApplication::processEvents();
    ASSERT_EQ(grid.tiles().size(), 2);
    EXPECT_FALSE(tiles[0]->isHidden());
    EXPECT_FALSE(tiles[1]->isHidden());
    EXPECT_TRUE(tiles[2].isNull() || tiles[2]->isHidden());
    grid.grab();
    EXPECT_EQ(tiles[1]->image->pixmap().size(), QSize(108, 80));
    EXPECT_LT(tiles[0]->geometry().right(), tiles[1]->geometry().left()) << "placed side by side";
}

// The sync ribbon lies over the tile's picture: its transparent corner leaves
// the picture's pixels as they are, as the list row's ribbon does its ground.
TEST_F(MediaViews, TheTileRibbonLetsThePictureShowThroughItsClearCorner)
{
    bridge.report({video_clip("/d/a.mov", 192, 108, 0xff3060c0)});
    grid.resize(850, 620);
    grid.show();
    bridge.succeed_sync();
    QCoreApplication::processEvents();
    AVGridItem* tile = grid.tiles().at(0);
    ASSERT_TRUE(tile->sync_status_label->isVisibleTo(tile));
    ASSERT_FALSE(tile->sync_status_label->pixmap().isNull());
    const QImage shown = tile->image->grab().toImage();
    const QColor picture(0x30, 0x60, 0xc0);
    EXPECT_EQ(shown.pixelColor(tile->image->width() / 4, tile->image->height() / 2), picture);
    // The ribbon's band runs from its top-right to its bottom-left corner: its
    // top-left corner is clear.
    const QPoint clear = tile->sync_status_label->geometry().topLeft() + QPoint(4, 4);
    EXPECT_EQ(shown.pixelColor(clear), picture);
}

TEST_F(MediaViews, TimecodeDotsFollowThePreference)
{
    const QString red = status_colors().at(InfoStatus::Failed);
    const QString green = status_colors().at(InfoStatus::Success);
    const QString amber = status_colors().at(InfoStatus::Pending);
    struct Case {
        const char* file_tc;
        const char* audio_tc;
        QString file_dot, audio_dot;              // file timecode preferred
        QString file_dot_after, audio_dot_after;  // then audio preferred
    };
    const std::vector<Case> cases = {
        {"01:00:00:00", "01:00:00:00", green, amber, amber, green},
        {nullptr, "01:00:00:00", red, green, red, green},
        {"01:00:00:00", nullptr, green, red, green, red},
        {nullptr, nullptr, red, red, red, red},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file_tc ? "file" : "-") + "/" + (c.audio_tc ? "audio" : "-"));
        auto record = video_clip("/d/tc.mov");
        app_tests::with_timecodes(*record, c.file_tc, c.audio_tc, false);
        AVListItem row(QString::fromStdString(record->sourceURL), record);
        EXPECT_EQ(row.file_tc_dot->color().name(QColor::HexRgb).toUpper(), c.file_dot);
        EXPECT_EQ(row.audio_tc_dot->color().name(QColor::HexRgb).toUpper(), c.audio_dot);
        record->isPreferenceAudioTC = true;
        row.update_timecode_status();
        EXPECT_EQ(row.file_tc_dot->color().name(QColor::HexRgb).toUpper(), c.file_dot_after);
        EXPECT_EQ(row.audio_tc_dot->color().name(QColor::HexRgb).toUpper(), c.audio_dot_after);
        row.update_timecode();
        EXPECT_EQ(row.file_tc_dot->color().name(QColor::HexRgb).toUpper(), c.file_dot_after);
    }
}

TEST_F(MediaViews, ConflictBadgesFollowEachSyncResult)
{
    bridge.report({clip_at("/d/a.wav"), clip_at("/d/b.wav"), clip_at("/d/c.wav")});
    list.show();
    auto badge_shown = [&](int row) { return list.row(row)->conflict_label->isVisible(); };

    list.update_conflict_status();  // no result yet: nothing changes
    EXPECT_TRUE(list.row(0)->conflict_label->pixmap().isNull());

    bridge.fail_sync({{1, {"/d/b.wav", "/d/gone.wav"}}, {2, {"/d/b.wav", "/D/A.WAV"}}});
    EXPECT_FALSE(badge_shown(0));  // named only in another letter case
    EXPECT_TRUE(badge_shown(1));
    EXPECT_FALSE(badge_shown(2));
    EXPECT_FALSE(list.row(1)->conflict_label->pixmap().isNull());

    bridge.succeed_sync();
    for (int row = 0; row < 3; ++row) EXPECT_FALSE(badge_shown(row)) << row;
}

TEST_F(MediaViews, ListSelectionCommandsAndDefaultSelection)
{
    auto with_audio_tc = clip_at("/d/tc.WAV");
    with_audio_tc->timeCode.audioTC = "01:00:00:00";
    bridge.report({clip_at("/d/a.MOV"), clip_at("/d/b.wav"), clip_at("/d/.c.wav"), with_audio_tc, clip_at("/d/x.R3D")});
    auto selected = [&] {
        QStringList paths = paths_of(list.selected_items());
        paths.sort();
        return paths;
    };
    struct Case {
        const char* name;
        std::function<void()> command;
        QStringList expected;
    };
    const std::vector<Case> cases = {
        {"all", [&] { list.select_all(); }, {"/d/.c.wav", "/d/a.MOV", "/d/b.wav", "/d/tc.WAV", "/d/x.R3D"}},
        {"audio: not the dot file", [&] { list.select_all_audios(); }, {"/d/b.wav", "/d/tc.WAV"}},
        {"video: capital extensions", [&] { list.select_all_videos(); }, {"/d/a.MOV", "/d/x.R3D"}},
        {"audio timecode", [&] { list.select_all_audio_tc_files(); }, {"/d/tc.WAV"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        list.select_all();
        c.command();
        EXPECT_EQ(selected(), c.expected);
    }

    // The default selection picks the only row, and only when nothing is selected.
    list.list_widget->clearSelection();
    list.set_default_selected_item();
    EXPECT_TRUE(list.selected_items().isEmpty());
    bridge.remove_paths({"/d/a.MOV", "/d/b.wav", "/d/.c.wav", "/d/x.R3D"});
    list.set_default_selected_item();
    EXPECT_EQ(selected(), QStringList{"/d/tc.WAV"});

    // Removing a selected row keeps the other selected rows.
    bridge.report({clip_at("/d/m.wav"), clip_at("/d/n.wav")});
    list.select_all();
    bridge.remove_paths({"/d/m.wav"});
    EXPECT_EQ(selected(), (QStringList{"/d/n.wav", "/d/tc.WAV"}));
}

}  // namespace

CLAVORY_APP_TEST_MAIN()
