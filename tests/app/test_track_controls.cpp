// The row controls and the channel mixer, the rows a sync result draws, and the
// edits of the track options that the controls make.

#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QLayout>
#include <QSignalSpy>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <functional>

#include "app_test_support.h"
#include "common/managers/configuration_manager.h"
#include "components/slider.h"
#include "components/toggle_button.h"
#include "components/button.h"
#include "components/track/audio_buttons.h"
#include "components/track/channel_widget.h"
#include "components/track/channels_column.h"
#include "components/track/channels_view.h"
#include "components/track/channels_widget.h"
#include "components/track/track_line.h"
#include "components/track/video_buttons.h"
#include "components/vertical_line.h"
#include "track/tracks/buttons_list_widget.h"
#include "track/tracks/tracks_composition.h"
#include "track_fixtures.h"
#include "track_test_bridge.h"

using namespace clavory;
using track_fixtures::file;
using track_fixtures::segment;

namespace {

// Numbers count from 1 while the index argument counts from 0, and all the channels start at
// volume 50 with one owner. With muted_first, number 1 alone is muted.
ChannelList channels(int n, bool muted_first = false)
{
    ChannelList list;
    for (int i = 0; i < n; ++i)
        list.append(std::make_shared<Channel>(i + 1, 50, QStringLiteral("ch%1").arg(i + 1), QStringList{"/a.wav"}, i,
                                              0, muted_first && i == 0));
    return list;
}

// A widget without an opacity effect counts as fully opaque: qobject_cast passes a null effect
// through as null, and the result is 1.0.
double opacity(QWidget* widget)
{
    auto* effect = qobject_cast<QGraphicsOpacityEffect*>(widget->graphicsEffect());
    return effect ? effect->opacity() : 1.0;
}

}  // namespace

TEST(Channel, EveryAssignmentStoresAndAnnouncesAndOwnersGrow)
{
    Channel channel(1, 50, "Boom", {"/a.wav"}, 0, 0);
    QSignalSpy spy(&channel, &Channel::volume_changed);
    // The list opens with the value the channel already has, twice, so an "unchanged" shortcut in
    // the setter would make the count fall short of 5. The 140 has to come through unclamped.
    for (const int v : {50, 50, 0, 100, 140}) {
        channel.volume(v);
        EXPECT_EQ(spy.last()[1].toInt(), v);
        EXPECT_EQ(channel.volume(), channel.volumne());
    }
    EXPECT_EQ(spy.size(), 5);
    EXPECT_FALSE(channel.muted());
    // Bound before the appends and compared after them, so owners() must hand out the live list; a
    // copy would still hold one entry.
    const QStringList& owners = channel.owners();
    channel.append_owner("/a.wav");
    channel.append_owner("/b.wav", 2);
    EXPECT_EQ(owners, (QStringList{"/a.wav", "/a.wav", "/b.wav"}));
    // An owner appended without a track id gets 0. Duplicates are kept in both lists, so entry i
    // of one belongs to entry i of the other.
    EXPECT_EQ(channel.owner_track_ids(), (QList<int>{0, 0, 2}));
}

TEST(ChannelMixer, ColumnsOfTwentyFiveWithLinesBetween)
{
    struct Case {
        int channels, columns;
    };
    // The column count is the channel count divided by 25, rounded up: 25 gives 1, 26 gives 2 and
    // 51 gives 3.
    for (const Case& c : {Case{0, 0}, Case{1, 1}, Case{25, 1}, Case{26, 2}, Case{50, 2}, Case{51, 3}}) {
        SCOPED_TRACE(c.channels);
        const ChannelList list = channels(c.channels);
        ChannelsView view(list, nullptr, nullptr);
        const auto columns = view.findChildren<ChannelsColumn*>(Qt::FindDirectChildrenOnly);
        EXPECT_EQ(columns.size(), c.columns);
        // Lines stand between columns, one fewer than there are columns; the max keeps the empty
        // mixer from expecting -1.
        EXPECT_EQ(view.findChildren<VerticalLine*>().size(), std::max(c.columns - 1, 0));
        if (c.channels >= 26) {
            // Filling runs down one column before the next begins, so the second column has to
            // open with channel 26.
            const auto rows = columns[1]->findChildren<ChannelWidget*>();
            ASSERT_FALSE(rows.isEmpty());
            EXPECT_EQ(rows[0]->findChildren<QLabel*>()[0]->text(), "CH26");
        }
    }
}

TEST(ChannelMixer, RowsShowTheVolumeAndMutedTimecodeHasNoSlider)
{
    const ChannelList list = channels(2, true);
    ChannelWidget muted(list[0]);
    EXPECT_EQ(muted.slider(), nullptr);
    EXPECT_EQ(muted.findChildren<QLabel*>().last()->text(), "AudioTC(muted)");

    list[1]->volume(100);
    ChannelWidget loud(list[1]);
    ASSERT_NE(loud.slider(), nullptr);
    EXPECT_EQ(loud.slider()->value(), 100);

    // Each single step assigns the channel's volume once.
    ChannelWidget row(list[1]);
    // Moved to 50 before the spy exists, so this jump is not counted and the loop's first value,
    // 51, is a real step.
    row.slider()->setValue(50);
    QSignalSpy spy(list[1].get(), &Channel::volume_changed);
    for (int v = 51; v <= 60; ++v) row.slider()->setValue(v);
    // The loud widget is still alive on the same channel, so a volume sent back by its slider
    // would push the count above 10.
    ASSERT_EQ(spy.size(), 10);
    EXPECT_EQ(spy.last()[1].toInt(), 60);
    EXPECT_EQ(list[1]->volume(), 60);
}

TEST(ChannelPopup, OpensBesideItsButtonAndStaysAboveTheBottoms)
{
    struct Case {
        const char* what;
        QPoint anchor;
        int target_height, view_height, screen_height, window_top, window_height;
        QPoint expected;
    };
    // The popup is centred on the button: 500 + 24/2 - 300/2 = 362. If its bottom would pass the
    // screen or window bottom, it moves up to end 10 px above it: 800 gives 662, whose bottom 962
    // is beyond 900, so y becomes 900 - 300 - 10 = 590. A bottom that just touches the limit
    // stays, as 780 + 300 = 1080 does. The top may go negative, and a screen height of 0 means
    // there is no screen limit.
    const Case cases[] = {
        {"centred", {160, 500}, 24, 300, 1080, 0, 900, {160, 362}},
        {"window bottom", {160, 800}, 24, 300, 1080, 0, 900, {160, 590}},
        {"screen bottom first", {160, 1000}, 24, 300, 1080, 0, 1200, {160, 770}},
        {"odd heights", {160, 500}, 25, 301, 1080, 0, 900, {160, 362}},
        {"exactly on the limit", {160, 918}, 24, 300, 1080, 0, 1200, {160, 780}},
        {"no top clamp", {160, 20}, 24, 300, 1080, 0, 900, {160, -118}},
        {"no screen", {160, 1000}, 24, 300, 0, 0, 1200, {160, 862}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ChannelsWidget::placement(c.anchor, c.target_height, c.view_height, c.screen_height, c.window_top,
                                            c.window_height),
                  c.expected);
    }
}

TEST(RowButtons, AudioTogglesReportTheRowAndTheNewState)
{
    // The repeated path is deliberate input: the signals must carry the row's list as given, with
    // duplicates and order kept.
    const QStringList sources{"/a.wav", "/b.wav", "/a.wav"};
    AudioButtons buttons(3, channels(2), sources);
    EXPECT_EQ(buttons.name_button->text(), "A3");
    EXPECT_EQ(buttons.width(), 120);
    QSignalSpy mute(&buttons, &AudioButtons::mute_clicked);
    QSignalSpy solo(&buttons, &AudioButtons::solo_clicked);
    // Both buttons are toggles that start off, so the first press reports true and the second
    // false. The button named _play_btn is the one that emits solo_clicked.
    for (const bool expected : {true, false}) {
        buttons.mute_button->click();
        buttons._play_btn->click();
        EXPECT_EQ(mute.last()[0].toStringList(), sources);
        EXPECT_EQ(mute.last()[1].toBool(), expected);
        EXPECT_EQ(solo.last()[1].toBool(), expected);
    }
    EXPECT_EQ(mute.size(), 2);
    EXPECT_EQ(solo.size(), 2);

    // A row without channels has nothing to mix, so pressing its name must leave the popup hidden.
    AudioButtons silent(1, {}, sources);
    silent.name_button->click();
    EXPECT_FALSE(silent.channels_widget()->isVisible());
}

TEST(RowButtons, ChannelButtonOpensThePopupOnce)
{
    QWidget host;  // the main window's look reaches the popup
    app_tests::style_as_main_window(&host);
    AudioButtons buttons(1, channels(3, true), {"/a.wav"});
    // The buttons are declared after the host, so they are destroyed first and leave its child
    // list. In the other order the host would delete an object that lives on the stack.
    buttons.setParent(&host);
    host.show();
    buttons.name_button->click();
    ASSERT_TRUE(buttons.channels_widget()->isVisible());
    const QPoint at = buttons.channels_widget()->pos();
    // The second press must neither close the popup nor move it: this button opens and does not
    // toggle.
    buttons.name_button->click();
    EXPECT_TRUE(buttons.channels_widget()->isVisible());
    EXPECT_EQ(buttons.channels_widget()->pos(), at);
    app_tests::save_screen(buttons.channels_widget(), "track_channel_popup");
}

TEST(RowButtons, VideoSoloAndEyeDimTheRow)
{
    // The item fills 500 of the line's 1000, so the layout holds its block first and then the gap.
    // The line must outlive the buttons, which dim it through the pointer they are given.
    TrackLine line(1000, {TrackItemModel("v", 500, 0, MediaType::Video, "/v.mov", QPixmap(8, 8))}, true);
    const QStringList sources{"/v.mov"};
    VideoButtons buttons(2, &line, sources);
    EXPECT_EQ(buttons.sizeHint(), QSize(120, 30));
    EXPECT_EQ(buttons.width(), 120);
    QSignalSpy play(&buttons, &VideoButtons::play_clicked);
    QSignalSpy visible(&buttons, &VideoButtons::visible_changed);
    buttons.name_button->click();
    buttons.name_button->click();
    ASSERT_EQ(play.size(), 2);
    EXPECT_TRUE(play[0][1].toBool());
    EXPECT_FALSE(play[1][1].toBool());

    QWidget* block = line.layout()->itemAt(0)->widget();
    QWidget* gap = line.layout()->itemAt(1)->widget();  // linear look: the gap is a bar
    // The eye starts open, so the first press reports false and dims the gap along with the block.
    buttons.btn->click();
    EXPECT_FALSE(visible.last()[1].toBool());
    EXPECT_DOUBLE_EQ(opacity(block), 0.3);
    EXPECT_DOUBLE_EQ(opacity(gap), 0.3);
    buttons.btn->click();
    EXPECT_TRUE(visible.last()[1].toBool());
    // The pointer is checked directly because the opacity() helper returns 1.0 both for a missing
    // effect and for one left in place at full strength.
    EXPECT_EQ(block->graphicsEffect(), nullptr);

    // Setting the state from code must move the toggle too; otherwise the next press would report
    // false instead of true.
    buttons.set_visible(false);
    buttons.btn->click();
    EXPECT_TRUE(visible.last()[1].toBool());
    buttons.set_number(7);
    EXPECT_EQ(buttons.name_button->text(), "V7");
}

namespace {

// A sync result and a composition that drew it, with the bridge's options.
class Drawn : public ::testing::Test {
protected:
    // The data covers the awkward cases: a file used in two audio rows, a row fed by two files
    // with different channel counts, a movie without picture size, and an empty video track that
    // still gets a row.
    void SetUp() override
    {
        // The configuration is a process-wide singleton, so the setting is made for each test and
        // before any options or rows are built.
        ConfigurationManager::instance().sync_settings.set_mute_audio_timecode_enabled(true);
        stereo = file("/day/stereo.wav", MediaFileType::Audio, 60, {2});
        stereo->channelNames = {"Boom", "Lav"};
        // The mask has one bit per channel, lowest bit first: 2 is binary 10, so the second
        // channel, "Lav", is muted and "Boom" is not.
        stereo->audioTracks[0].channelMuteMask = 2;
        // Two audio tracks, with one and six channels. The six channels of row A1 come from the
        // second.
        six = file("/day/six.wav", MediaFileType::Audio, 60, {1, 6});
        cam = file("/day/cam.mov", MediaFileType::Movie, 60, {2}, 360, 200);
        cam_b = file("/day/cam_b.mov", MediaFileType::Movie, 60, {2}, 0, 0);
        result.length = 120;
        result.videoSyncTracks = {{segment(cam, 0, 30)}, {segment(cam_b, 10, 20)}, {}};
        // The six-channel file's segment stands for its second audio track.
        result.audioSyncTracks = {{segment(stereo, 0, 40), segment(six, 50, 40, 0, 2)}, {segment(stereo, 60, 30)}};
        for (const auto& f : {stereo, six, cam, cam_b}) result.fileInfoMap[f->sourceURL] = f;
        bridge.update_track_options(result);
        composition.resize(900, 400);
        composition.show();
        composition.set_tracks(result);
    }

    AudioButtons* audio_row(int index) const
    {
        // The cast gives null when the index names a row of the other kind. Rows 0 to 2 are video
        // and rows 3 and 4 are audio.
        return qobject_cast<AudioButtons*>(composition.left_list->item_at(index));
    }
    VideoButtons* video_row(int index) const
    {
        return qobject_cast<VideoButtons*>(composition.left_list->item_at(index));
    }

    // Members are destroyed in reverse order, so the bridge, declared first, outlives the
    // composition whose edits land in its options.
    TrackTestBridge bridge;
    MediaFileInfoPtr stereo, six, cam, cam_b;
    SyncInfo result;
    TracksComposition composition{false};
};

}  // namespace

TEST_F(Drawn, RowsRunFromTheLastVideoTrackToTheLastAudioTrack)
{
    ASSERT_EQ(composition.left_list->count(), 5);
    ASSERT_EQ(composition.track_frame->lines.size(), 5);
    // Video tracks are stacked upwards, so the last one, V3, is on top; audio tracks run downwards
    // from A1.
    const char* labels[] = {"V3", "V2", "V1", "A1", "A2"};
    for (int i = 0; i < 5; ++i) {
        QPushButton* name = i < 3 ? static_cast<QPushButton*>(video_row(i)->name_button)
                                  : static_cast<QPushButton*>(audio_row(i)->name_button);
        EXPECT_EQ(name->text(), labels[i]);
    }
    EXPECT_TRUE(composition.track_frame->lines[0].isEmpty());
    EXPECT_EQ(composition.track_frame->lines[1][0].file_path, "/day/cam_b.mov");
    // The picture is scaled to a width of 35 in proportion: 35 * 200 / 360 = 19.4, which gives a
    // height of 19.
    EXPECT_EQ(composition.track_frame->lines[2][0].icon.size(), QSize(35, 19));
    EXPECT_EQ(composition.track_frame->duration(), 120'000);
}

TEST_F(Drawn, ChannelsOfARowAreSharedByIndex)
{
    const ChannelList& list = audio_row(3)->channels();
    // The row has as many channels as its widest source, 6. The stereo file joins the first two,
    // and the other four belong to the six-channel file alone.
    ASSERT_EQ(list.size(), 6);
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(list[i]->number(), i + 1);
        EXPECT_EQ(list[i]->volume(), 50);
        EXPECT_EQ(list[i]->owners(),
                  i < 2 ? QStringList({"/day/stereo.wav", "/day/six.wav"}) : QStringList({"/day/six.wav"}));
    }
    EXPECT_EQ(list[0]->name(), "Boom");
    EXPECT_EQ(list[2]->name(), "");
    EXPECT_TRUE(list[1]->muted());
    EXPECT_FALSE(list[0]->muted());
    // Ids count from 0 here, so the six-channel file's second track is 1.
    EXPECT_EQ(list[0]->owner_track_ids(), (QList<int>{0, 1}));
    EXPECT_EQ(audio_row(3)->sources(), (QStringList{"/day/stereo.wav", "/day/six.wav"}));
}

TEST_F(Drawn, EachButtonPressWritesItsFlagAndAnnouncesOnce)
{
    QSignalSpy changed(&bridge, &VantorWrapper::track_options_changed);
    // Held by reference, so the checks below see what each press has written without fetching the
    // options again.
    const TrackOptions& options = bridge.track_options();
    struct Press {
        const char* what;
        std::function<void()> click;
        std::function<bool()> written;
    };
    // Order matters: the second press undoes the first on the same eye. Row 2 is V1, row 1 is V2,
    // row 3 is A1, row 4 is A2 and row 0 is the empty V3, which has no flag to write but still
    // announces.
    const Press presses[] = {
        {"eye hides", [&] { video_row(2)->btn->click(); }, [&] { return options.video_tracks["/day/cam.mov"][0].mute; }},
        {"eye shows", [&] { video_row(2)->btn->click(); },
         [&] { return !options.video_tracks["/day/cam.mov"][0].mute; }},
        {"V solo", [&] { video_row(1)->name_button->click(); },
         [&] { return options.video_tracks["/day/cam_b.mov"][0].solo; }},
        {"M on every audio track of the file", [&] { audio_row(3)->mute_button->click(); },
         [&] { return options.audio_tracks["/day/six.wav"][0].mute && options.audio_tracks["/day/six.wav"][1].mute; }},
        {"S", [&] { audio_row(4)->_play_btn->click(); },
         [&] { return options.audio_tracks["/day/stereo.wav"][0].solo; }},
        {"empty row", [&] { video_row(0)->btn->click(); }, [] { return true; }},
    };
    for (const Press& p : presses) {
        SCOPED_TRACE(p.what);
        const auto before = changed.size();
        p.click();
        // One announcement per press, however many flags change: M on A1 covers two files and both
        // tracks of one of them.
        EXPECT_EQ(changed.size(), before + 1);
        EXPECT_TRUE(p.written());
    }
}

TEST_F(Drawn, ChannelVolumesLandOnEachOwnersOwnTrack)
{
    QSignalSpy changed(&bridge, &VantorWrapper::track_options_changed);
    // Sliders run from 0 to 100 while the options hold fractions, so 37 is read back as 0.37.
    const auto volume = [&](const char* path, int track, int channel) {
        return channel_volume_value(bridge.track_options().audio_tracks[path][track].channel_volumes[channel]);
    };
    const ChannelList& list = audio_row(3)->channels();

    // Shared by both files: the stereo file's track 0 and the six-channel file's track 1.
    list[0]->volume(37);
    // A volume change is announced once for every owner written, here two, unlike a button press.
    EXPECT_EQ(changed.size(), 2);
    EXPECT_DOUBLE_EQ(volume("/day/stereo.wav", 0, 0), 0.37);
    EXPECT_DOUBLE_EQ(volume("/day/six.wav", 1, 0), 0.37);
    EXPECT_DOUBLE_EQ(volume("/day/six.wav", 0, 0), 0.5);  // its other track is left alone

    for (const int v : {0, 100}) {
        list[4]->volume(v);
        EXPECT_DOUBLE_EQ(volume("/day/six.wav", 1, 4), v / 100.0);
    }
    // Channel 5 has one owner, so each of the two assignments adds one: 2 + 2 = 4.
    EXPECT_EQ(changed.size(), 4);

    // An owner whose options lack the track or the channel is skipped, the others written.
    bridge.track_options().audio_tracks["/day/six.wav"].resize(1);
    list[1]->volume(80);
    EXPECT_EQ(changed.size(), 5);
    EXPECT_DOUBLE_EQ(volume("/day/stereo.wav", 0, 1), 0.8);
    // Index 7 does not exist in a stereo file. The handler is called directly because no row owns
    // this channel, and with nothing written it must not announce.
    Channel stray(9, 50, "", {"/day/stereo.wav"}, 7, 0);
    composition.on_volume_changed(&stray, 10);
    EXPECT_EQ(changed.size(), 5);
}

TEST_F(Drawn, ColumnsStayLevelAndScrollTogether)
{
    // Adds 30 rows to the 5 drawn, numbered from 3 on to follow A1 and A2. At 35 px a row the left
    // column becomes 35 * 35 + 15 = 1240 high, far more than the 400 px composition can show.
    for (int k = 0; k < 30; ++k) composition.draw_line_with_track_items(result.audioSyncTracks[1], k + 3, MediaType::Audio);
    QCoreApplication::processEvents();
    const int rows = composition.left_list->count();
    EXPECT_EQ(composition.left_list->height(), 35 * rows + 15);
    EXPECT_EQ(composition.track_frame->height(), 35 * rows + 5);
    composition.scroll->verticalScrollBar();
    composition.left_scroll->verticalScrollBar()->setValue(120);
    EXPECT_EQ(composition.scroll->verticalScrollBar()->value(), composition.left_scroll->verticalScrollBar()->value());

    // With few rows each column fills its own viewport.
    composition.set_tracks(result);
    QCoreApplication::processEvents();
    EXPECT_EQ(composition.left_list->height(), composition.left_scroll->viewport()->height());
    EXPECT_EQ(composition.track_frame->height(), composition.scroll->viewport()->height());
}

TEST_F(Drawn, ProgressPlacesThePlayHeadAndNonNumbersDoNot)
{
    composition.set_overall_progress(0.25);
    // A quarter of the 120 s result is 30 s, and the play head counts in milliseconds.
    EXPECT_DOUBLE_EQ(composition.track_frame->offset(), 30'000);
    // NaN fails every ordered comparison, so a plain test for values below 0 would let it through;
    // both inputs must leave the play head where it was.
    for (const double bad : {-0.5, std::nan("")}) composition.set_overall_progress(bad);
    EXPECT_DOUBLE_EQ(composition.track_frame->offset(), 30'000);
    composition.set_progress("/day/six.wav", 0.5);  // 30 s into the file, its block from 50 s
    EXPECT_DOUBLE_EQ(composition.track_frame->offset(), 80'000);
    // A path with no block in the result has no place on the time line, so the play head stays
    // put.
    composition.set_progress("/day/elsewhere.wav", 0.5);
    EXPECT_DOUBLE_EQ(composition.track_frame->offset(), 80'000);

    // A zero-length result keeps the earlier span.
    SyncInfo empty;
    composition.set_tracks(empty);
    EXPECT_EQ(composition.left_list->count(), 0);
    composition.set_overall_progress(0.5);
    // Half of the 120 000 ms kept from before; a span reset to 0 would put the play head at 0.
    EXPECT_DOUBLE_EQ(composition.track_frame->offset(), 60'000);
}

TEST(Composition, SecondsBecomeMillisecondsHalvesToEven)
{
    struct Case {
        double seconds;
        qint64 ms;
    };
    // Exact halves go to the even neighbour: 62.5 becomes 62, 187.5 becomes 188, 2.5 becomes 2 and
    // 3.5 becomes 4. Twelve hours pass through whole, and NaN becomes 0 instead of reaching an
    // integer conversion that C++ leaves undefined.
    for (const Case& c : {Case{0.0625, 62}, Case{0.1875, 188}, Case{0.0025, 2}, Case{0.0035, 4},
                          Case{43'200, 43'200'000}, Case{std::nan(""), 0}})
        EXPECT_EQ(seconds_to_ms(c.seconds), c.ms) << c.seconds;

    SyncFileInfo reference;
    reference.startPos = 100;
    reference.length = 50;
    struct Place {
        double start, length, new_start, new_length;
    };
    // The segment is cut to the reference's span, 100 to 150, and its start is counted from 100. A
    // segment from 90 to 110 keeps 10 from offset 0, one from 120 to 160 loses its last 10 and
    // keeps 30 from offset 20, and one that lies inside keeps its full length.
    for (const Place& p : {Place{90, 20, 0, 10}, Place{120, 40, 20, 30}, Place{110, 10, 10, 10}}) {
        SyncFileInfo s;
        s.startPos = p.start;
        s.length = p.length;
        EXPECT_EQ(TracksComposition::_calculate_location_info(reference, s), std::make_pair(p.new_start, p.new_length));
    }
}

CLAVORY_APP_TEST_MAIN()
