// The clips as the list and the grid show them: the order of rows and tiles
// (case twins, repeats, null records), the first-frame picture and its size
// check, the timecode dots, the conflict badges and the list's selection
// commands.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLabel>
#include <QListWidget>
#include <QPointer>

#include <functional>
#include <memory>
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
        EXPECT_EQ(list.list_widget->count(), step.shown.size());
        for (int row = 0; row < list.list_widget->count(); ++row) {
            EXPECT_EQ(list.list_widget->itemWidget(list.list_widget->item(row)), list.row(row)) << row;
        }
        QStringList files = list.files;
        files.sort();
        QStringList shown = step.shown;
        shown.sort();
        EXPECT_EQ(files, shown);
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
    EXPECT_GT(list.list_widget->item(2)->sizeHint().height(), list.list_widget->item(1)->sizeHint().height());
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
    EXPECT_EQ(list.list_widget->item(last)->sizeHint(), row->sizeHint());
    EXPECT_FALSE(list.row(last - 1)->conflict_label->isVisibleTo(list.row(last - 1)));

    // Removing rows, built or not, leaves the rest in order.
    bridge.remove_paths({"/d/C000.mov", "/d/C030.mov", "/d/C059.mov"});
    ASSERT_EQ(list.item_count(), 57);
    EXPECT_EQ(list.items().front()->filepath(), "/d/C001.mov");
    EXPECT_EQ(list.items().back()->filepath(), "/d/C058.mov");
}

// Rows that new clips push out of sight are put away rather than shown again at
// every step of the list's layout, and come back where the list is scrolled to.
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

    QList<MediaFileInfoPtr> early;
    for (int i = 0; i < 40; ++i) early << video_clip(QStringLiteral("/d/A%1.mov").arg(i, 3, 10, QChar('0')).toStdString());
    bridge.report(early);
    list.grab();
    // The list lays out its rows a batch at a time.
    for (int pass = 0; pass < 20; ++pass) QCoreApplication::processEvents();
    ASSERT_EQ(list.items().at(40), first.data());
    EXPECT_TRUE(list.row_is_placed(40));
    EXPECT_TRUE(first->isHidden()) << "a row far out of sight stays shown";
    EXPECT_TRUE(list.row(0)->isVisible());

    list.list_widget->scrollToBottom();
    list.grab();
    ASSERT_TRUE(first);
    EXPECT_TRUE(first->isVisible());
    EXPECT_EQ(first->geometry(), list.list_widget->visualRect(list.list_widget->model()->index(40, 0)));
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
