// An import through the bridge and the real library: the media files become
// rows and tiles in path order, with their first-frame pictures and
// timecodes; a broken file is left out.

#include <gtest/gtest.h>

#include <QLabel>
#include <QListWidget>
#include <QSignalSpy>
#include <QStackedWidget>

#include "app_test_support.h"
#include "avlist/av_grid.h"
#include "avlist/av_grid_item.h"
#include "avlist/av_list.h"
#include "avlist/av_list_header.h"
#include "avlist/av_list_item.h"
#include "avlist/av_list_manager.h"
#include "avlist/clip_thumbnail.h"
#include "common/utils/style_sheet.h"
#include "common/vantor_wrapper.h"
#include "components/hovered_icon_button2.h"
#include "media_fixtures.h"

using namespace clavory;

namespace {

QStringList paths_of(const QList<AVItemMixin*>& items)
{
    QStringList paths;
    for (auto* item : items) paths << item->filepath();
    // Keeps the order of the items, so comparing the result with a list checks the sorting as well
    // as the content.
    return paths;
}

TEST(MediaImport, ChosenFilesBecomeSortedRowsAndTiles)
{
    if (!fixtures::haveProgram("ffmpeg")) GTEST_SKIP() << "ffmpeg is needed to make the media";
    fixtures::TempDir folder;
    const std::string beta = folder.file("Beta.mov");
    // The small "a" beside the capital "B" tests the sorting: by character code "B" (66) would
    // come before "a" (97), but alpha.mov is expected first. It is also made without a timecode,
    // for the "No File-Timecode found" text further down.
    const std::string alpha = folder.file("alpha.mov");
    const std::string tone = folder.file("tone.wav");
    ASSERT_TRUE(fixtures::runFfmpeg({"-f", "lavfi", "-i", "testsrc=size=320x240:rate=25:duration=1", "-c:v",
                                     "mjpeg", "-timecode", "01:00:00:00", beta}));
    ASSERT_TRUE(fixtures::runFfmpeg({"-f", "lavfi", "-i", "testsrc=size=640x360:rate=25:duration=1", "-c:v",
                                     "mjpeg", alpha}));
    ASSERT_TRUE(fixtures::runFfmpeg({"-f", "lavfi", "-i", "sine=frequency=1000:duration=1", "-ar", "48000", tone}));
    ASSERT_TRUE(fixtures::writeFile(folder.file("broken.mov"), std::string(4096, '\x5a')));

    QStringList files;
    // Handed over in neither sorted nor reverse order, with the broken file in between, so the
    // expected order can only come from the panel.
    for (const char* name : {"Beta.mov", "broken.mov", "tone.wav", "alpha.mov"}) {
        files << QString::fromStdString(folder.file(name));
    }
    // The test never passes records to the panel. It hears of the import through the library's
    // signals, so it has to exist before import_files is called.
    AVListManager panel;
    app_tests::style_as_main_window(&panel);  // the window's look
    panel.resize(850, 600);
    panel.show();
    ASSERT_EQ(panel.stacked_widget->currentIndex(), 0);

    // The spy has to listen before the import starts. wait() then runs the event loop, which lets
    // the library's results reach the panel, and returns false if no signal comes within two
    // minutes.
    QSignalSpy finished(&sdk(), &VantorWrapper::import_finished);
    sdk().import_files(files);
    ASSERT_TRUE(finished.wait(120000));

    const QStringList expected{QString::fromStdString(alpha), QString::fromStdString(beta),
                               QString::fromStdString(tone)};
    // The list and the grid hold items of their own, so each is checked. The broken file must be
    // in neither.
    EXPECT_EQ(paths_of(panel.avlist->items()), expected);
    EXPECT_EQ(paths_of(panel.avgrid->items()), expected);
    EXPECT_EQ(panel.stacked_widget->currentIndex(), 1);
    EXPECT_TRUE(panel.header->icon_grid->isEnabled());

    // The two videos show their own first frames, the sound file the sound picture.
    for (int row = 0; row < 2; ++row) {
        SCOPED_TRACE(row);
        const AVListItem* item = panel.avlist->row(row);
        EXPECT_TRUE(has_usable_picture(*item->media_info()));
        EXPECT_EQ(item->thumbnail->pixmap().width(), 164);
        // The top left pixel has to be fully transparent, which is how a rounded corner shows in
        // the finished pixmap.
        EXPECT_EQ(item->thumbnail->pixmap().toImage().pixelColor(0, 0).alpha(), 0) << "rounded corners";
    }
    EXPECT_TRUE(panel.avlist->row(2)->media_info()->videoTracks.empty());
    // Row 1 is Beta.mov, the only clip made with a timecode; it shows the start and, in brackets,
    // the frame rate.
    EXPECT_EQ(panel.avlist->row(1)->file_tc_content_label->text(), "01:00:00:00(25.00fps)");
    EXPECT_EQ(panel.avlist->row(0)->file_tc_content_label->text(), "No File-Timecode found");
    // An import of several clips selects none of them.
    EXPECT_TRUE(panel.avlist->selected_items().isEmpty());
    app_tests::save_screen(&panel, QStringLiteral("media_list_imported"));

    // Both views stay filled; the grid page shows the same clips.
    panel.header->icon_grid->click();
    EXPECT_EQ(panel.stacked_widget->currentIndex(), 2);
    EXPECT_EQ(panel.avgrid->tiles().at(0)->image->size(), QSize(112, 84));

    // Nothing waits between this call and the checks, so the removal has to reach both views
    // before remove_files returns. With no media left the panel goes back to page 0, although grid
    // mode was on.
    sdk().remove_files(expected);
    EXPECT_TRUE(panel.avlist->items().isEmpty());
    EXPECT_TRUE(panel.avgrid->items().isEmpty());
    EXPECT_EQ(panel.stacked_widget->currentIndex(), 0);
}

}  // namespace

CLAVORY_APP_TEST_MAIN()
