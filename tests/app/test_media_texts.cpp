// The texts and colours a clip is described with: the information block's rows
// and dots, the badges, the offset label, rate texts and the clip information
// window's rows.

#include <gtest/gtest.h>

#include <QLabel>
#include <QVBoxLayout>

#include <cmath>
#include <functional>
#include <limits>

#include "app_test_support.h"
#include "avlist/av_list_mixin.h"
#include "avlist/float_text.h"
#include "avlist/info_dialog.h"
#include "avlist/info_status.h"
#include "avlist/offset_option.h"
#include "common/vantor_wrapper.h"
#include "components/dot.h"
#include "media_test_host.h"

using namespace clavory;
using app_tests::TestItem;

namespace {

// A bridge without a library whose badge switch the tests set.
class QuietBridge : public VantorWrapper {
public:
    QuietBridge() : VantorWrapper(WithoutLibrary{}) {}
    // The Badges test flips this flag between calls of update_sync_status, which obeys it, while
    // show_sync_status and hide_sync_status are expected to win over it.
    void set_visible(bool visible) { _signal_visible = visible; }
};

// Each test gets a bridge of its own, put in place as the global VantorWrapper instance before the
// test body builds items or views that may ask it for a rate or the badge switch.
class MediaTexts : public ::testing::Test {
protected:
    void SetUp() override { VantorWrapper::set_instance_for_tests(&bridge); }
    // The instance has to be cleared here, because the bridge member dies with the fixture and the
    // global pointer would outlive it.
    void TearDown() override { VantorWrapper::set_instance_for_tests(nullptr); }
    QuietBridge bridge;
};

// Hands the record to the edit before an item sees it. The path is the same for each call, so a
// test that puts two such clips into one view must give them different sourceURLs, or the import
// would take the second for a duplicate.
MediaFileInfoPtr clip(const std::function<void(MediaFileInfo&)>& edit)
{
    auto record = app_tests::record_at("/m/A001.mov");
    edit(*record);
    return record;
}

void file_tc(MediaFileInfo& r, const char* tc, float fps, bool df = false)
{
    r.timeCode.fileTC = tc;
    r.timeCode.fileTcFPS = fps;
    r.timeCode.isDF = df;
}

// Sets no channel: the number in "on channel 2" comes from the clip's audio track, so a case that
// wants it must add a track as well.
void audio_tc(MediaFileInfo& r, const char* tc, float fps)
{
    r.timeCode.audioTC = tc;
    r.timeCode.audioTcFPS = fps;
}

AudioTrack stereo(int16_t tc_channel)
{
    AudioTrack track;
    track.codecName = "pcm_s24le";
    track.channelCount = 2;
    track.bitDepth = 24;
    track.sampleRate = 48000;
    // The tests read this value back as the channel number of the audio timecode row: stereo(2)
    // leads to "on channel 2" and stereo(1) to "on channel 1".
    track.channelMuteMask = tc_channel;
    return track;
}

}  // namespace

// Pins down how the two rows depend on each other. A dot is green for the timecode in use, amber
// for one that is present but passed over for the other, and red for one that is absent.
TEST_F(MediaTexts, InformationBlockRowsAndDots)
{
    const QString red = status_colors().at(InfoStatus::Failed);
    const QString green = status_colors().at(InfoStatus::Success);
    const QString amber = status_colors().at(InfoStatus::Pending);
    struct Case {
        const char* name;
        std::function<void(MediaFileInfo&)> edit;
        QString file_text, audio_text, file_dot, audio_dot;
    };
    // The first case leaves isPreferenceAudioTC as the record comes, and audio wins. A file
    // timecode that stands alone is green in spite of that preference. Drop frame adds " DF "
    // before the rate, and a rate of 48 is written with one decimal where 25 has two.
    const std::vector<Case> cases = {
        {"both timecodes, audio preferred",
         [](MediaFileInfo& r) {
             file_tc(r, "01:00:00:00", 25);
             audio_tc(r, "01:00:00:00", 25);
             r.audioTracks = {stereo(2)};
         },
         "01:00:00:00(25.00fps)", "01:00:00:00(25.00fps) on channel 2", amber, green},
        {"both timecodes, file preferred",
         [](MediaFileInfo& r) {
             file_tc(r, "01:00:00:00", 25);
             audio_tc(r, "01:00:00:00", 25);
             // A different channel from the case above, so the row has to read it from the track
             // and cannot pass with a fixed number.
             r.audioTracks = {stereo(1)};
             r.isPreferenceAudioTC = false;
         },
         "01:00:00:00(25.00fps)", "01:00:00:00(25.00fps) on channel 1", green, amber},
        {"file timecode only", [](MediaFileInfo& r) { file_tc(r, "10:00:00:00", 25); }, "10:00:00:00(25.00fps)",
         "No Audio-Timecode found", green, red},
        {"neither timecode", [](MediaFileInfo&) {}, "No File-Timecode found", "No Audio-Timecode found", red, red},
        {"drop frame", [](MediaFileInfo& r) { file_tc(r, "00:59:59;28", 29.97f, true); }, "00:59:59;28 DF (29.97fps)",
         "No Audio-Timecode found", green, red},
        {"23.976 without drop frame", [](MediaFileInfo& r) { file_tc(r, "01:00:00:00", 23.976f); },
         "01:00:00:00(23.98fps)", "No Audio-Timecode found", green, red},
        {"offset moves the file timecode",
         [](MediaFileInfo& r) {
             file_tc(r, "01:00:00:00", 25);
             // The offset is in milliseconds: -1000 takes one second, or 25 frames, from
             // 01:00:00:00 and gives 00:59:59:00. The row shows the moved timecode, not the stored
             // one.
             r.offsetTime = -1000;
         },
         "00:59:59:00(25.00fps)", "No Audio-Timecode found", green, red},
        {"linked clip names no channel",
         [](MediaFileInfo& r) {
             audio_tc(r, "10:00:00:00", 25);
             r.isLinked = true;
         },
         "No File-Timecode found", "10:00:00:00(25.00fps) linked", red, green},
        {"audio timecode without an audio track",
         [](MediaFileInfo& r) { audio_tc(r, "10:00:00:00", 48); }, "No File-Timecode found",
         "10:00:00:00(48.0fps)", red, green},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TestItem item(clip(c.edit));
        // The layout has no parent yet, so the unique_ptr owns it until release() passes it to the
        // holder. The holder then becomes the parent of the labels and dots, and since it is
        // declared after the item it is destroyed first.
        std::unique_ptr<QVBoxLayout> box(item.av_info_box());
        QWidget holder;
        holder.setLayout(box.release());
        EXPECT_EQ(item.file_tc_content_label->text(), c.file_text);
        EXPECT_EQ(item.audio_tc_content_label->text(), c.audio_text);
        // Both sides are compared as QColor, so the spelling of the colour text in status_colors()
        // does not matter.
        EXPECT_EQ(item.file_tc_dot->color(), QColor(c.file_dot));
        EXPECT_EQ(item.audio_tc_dot->color(), QColor(c.audio_dot));
    }
}

TEST_F(MediaTexts, TrackSummariesAndSizeLine)
{
    TestItem audio_only(clip([](MediaFileInfo& r) {
        r.audioTracks = {stereo(0)};
        r.fileSize = 1'500'000;
        // At 25 fps this is 1 minute, 2 seconds and 0.12 x 25 = 3 frames, hence 00:01:02:03. The
        // size beside it uses decimal units: 1,500,000 bytes are 1.50 MB.
        r.fileDuration = 62.12;
        r.frameRate = 25;
    }));
    EXPECT_EQ(audio_only.av_video_data().content, "No Video found");
    EXPECT_EQ(audio_only.av_video_data().status, InfoStatus::Failed);
    EXPECT_EQ(audio_only.av_audio_data().content, "pcm_s24le,2CH,24bit,48000HZ");
    std::unique_ptr<QLabel> line(audio_only.av_basic_info());
    // The clip has no creation date; its field stays empty but the separator before it is kept.
    EXPECT_EQ(line->text(), "1.50 MB | Duration 00:01:02:03 | ");
    EXPECT_EQ(line->textFormat(), Qt::PlainText);

    TestItem movie(clip([](MediaFileInfo& r) {
        VideoTrack video;
        video.codecName = "h264";
        video.videoWidth = 1920;
        video.videoHeight = 1088;
        // The two heights differ on purpose of the check: the summary must show the 1088 of
        // videoHeight, not this 1080.
        video.displayHeight = 1080;
        video.frameRate = 25;
        r.videoTracks = {video};
        // A count of 3 puts "3 files" in front of the size.
        r.r3dFileListCount = 3;
        r.fileSize = 4'500'000'000;
        // A date that cannot be parsed is shown as it stands instead of being dropped.
        r.originalCreationDate = "not a date";
    }));
    // Must come before av_basic_info below. The video track's own 25 fps appears in the track
    // summary but does not help the duration, which falls back to dashes.
    bridge.set_fps(7);  // neither the clip's rate nor the project's is a known rate
    EXPECT_EQ(movie.av_video_data().content, "h264,1920x1080,25.00fps");
    EXPECT_EQ(movie.av_audio_data().content, "No Audio found");
    std::unique_ptr<QLabel> red_line(movie.av_basic_info());
    EXPECT_EQ(red_line->text(), "3 files 4.50 GB | Duration --:--:--:-- | not a date");
}

TEST_F(MediaTexts, FileNameIsPlainTextAndElidedOnlyInListMode)
{
    // The tags would disappear from view if the label guessed the format and took the name for
    // rich text. The 80 letters make the name long enough to be cut in list mode.
    const std::string name = "<b>" + std::string(80, 'x') + "<b>.mov";
    for (const bool list_mode : {true, false}) {
        TestItem item(app_tests::record_at("/m/" + name));
        QWidget holder;
        holder.setLayout(item.av_info_box(list_mode));
        auto* label = holder.findChild<QLabel*>(QStringLiteral("filename"));
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->textFormat(), Qt::PlainText);
        // One check serves both modes: the text equals the full name exactly when list_mode is
        // false.
        EXPECT_EQ(label->text() == QString::fromStdString(name), !list_mode) << label->text().toStdString();
        if (list_mode) EXPECT_TRUE(label->text().contains(QChar(0x2026)));
    }
}

TEST_F(MediaTexts, RateTexts)
{
    // A missing rate and a rate of 0 read the same. 48 and 120 get one decimal, while 60 and the
    // fractional rates get two; 24000/1001 is about 23.976 and rounds to 23.98.
    const std::vector<std::pair<std::optional<double>, QString>> cases = {
        {std::nullopt, "fps not set"}, {0.0, "fps not set"}, {25.0, "25.00fps"},   {24000.0 / 1001, "23.98fps"},
        {29.97, "29.97fps"},          {48.0, "48.0fps"},    {120.0, "120.0fps"}, {60.0, "60.00fps"},
        {59.94, "59.94fps"},
    };
    for (const auto& [fps, text] : cases) EXPECT_EQ(AVItemMixin::format_fps(fps), text);

    // The text has the fewest digits that still give back the same double, and a whole number
    // keeps ".0". 0.0001 stays plain while 1e-05 and 1e16 take an exponent. 29.97f shows the
    // float's error once widened to double. Texts are compared, so nan and the sign of -0.0 can be
    // checked, which comparing values could not do.
    const std::vector<std::pair<double, QString>> floats = {
        {10.0, "10.0"},    {12.512, "12.512"},  {0.0001, "0.0001"}, {-0.0, "-0.0"},
        {1e-05, "1e-05"},  {1e16, "1e+16"},     {1.2345678901234568e+17, "1.2345678901234568e+17"},
        {static_cast<double>(29.97f), "29.969999313354492"}, {std::numeric_limits<double>::infinity(), "inf"},
        {std::nan(""), "nan"},
    };
    for (const auto& [value, text] : floats) EXPECT_EQ(shortest_float_text(value), text);
}

TEST_F(MediaTexts, Badges)
{
    struct Case {
        int group;
        bool visible;
        QString style;
    };
    // Group 0 means no group: the badge is hidden and unstyled, though its text is still "0".
    // Going from 99 to 100 adds a third digit, and the font drops from 14px to 8px.
    const std::vector<Case> cases = {
        {0, false, ""},
        {3, true, "font-size: 14px; background-color: #FF6A00; color: #FFFFFF;"},
        {99, true, "font-size: 14px; background-color: #01FB49; color: #1A1A1A;"},
        {100, true, "font-size: 8px; background-color: #01FB49; color: #1A1A1A;"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.group);
        auto record = app_tests::record_at("/m/a.mov");
        TestItem item(record);
        QWidget holder;
        auto* box = new QVBoxLayout(&holder);
        box->addLayout(item.group_box());
        // The record is changed after the item was built from it, so update_group has to read the
        // shared record again.
        record->groupID = static_cast<int16_t>(c.group);
        item.update_group();
        EXPECT_EQ(item.group->text(), QString::number(c.group));
        // The holder is never shown, so isVisible() would be false for each case; isHidden() tells
        // only whether the badge itself was hidden.
        EXPECT_EQ(!item.group->isHidden(), c.visible);
        EXPECT_EQ(item.group->styleSheet(), c.style);
        item.hide_group();
        EXPECT_TRUE(item.group->isHidden());
    }

    auto record = app_tests::record_at("/m/a.mov");
    TestItem item(record);
    QWidget holder;
    (new QVBoxLayout(&holder))->addLayout(item.sync_status_box());
    EXPECT_TRUE(item.sync_status_label->pixmap().isNull());
    // With the switch off, update_sync_status leaves the badge hidden even for a synced clip; the
    // explicit show below then overrides that.
    bridge.set_visible(false);
    record->isSync = true;
    item.update_sync_status();
    EXPECT_FALSE(item.sync_status_label->isVisibleTo(&holder));
    item.show_sync_status();
    EXPECT_TRUE(item.sync_status_label->isVisibleTo(&holder));
    EXPECT_EQ(item.sync_status_label->pixmap().width(), 48);
    bridge.set_visible(true);
    // The clip is no longer synced, yet the badge stays visible: the switch decides whether it
    // shows, not isSync.
    record->isSync = false;
    item.update_sync_status();
    EXPECT_TRUE(item.sync_status_label->isVisibleTo(&holder));
    item.hide_sync_status();
    EXPECT_FALSE(item.sync_status_label->isVisibleTo(&holder));
}

// Checks the three notations side by side on the same offset, since each rounds in its own way and
// they need not agree.
TEST_F(MediaTexts, OffsetLabelText)
{
    const double ntsc24 = 24000.0 / 1001, ntsc120 = 120000.0 / 1001;
    struct Case {
        qint64 ms;
        double fps;
        QString seconds, frames, timecode;
    };
    // The negative extreme below is -most, the exact mirror of this value; the true minimum has no
    // positive counterpart in 64 bits.
    const qint64 most = std::numeric_limits<qint64>::max();
    // Frame counts round to nearest, halves to even: 500 ms at 25 fps is 12.5 and gives 12. The
    // timecode rounds only the part beyond the whole seconds: 1005 ms at 119.88 fps is 120.48
    // frames in total, so "+120 Frames", but 5 ms are 0.6 of a frame, so it ends in 001. For 999
    // ms that part is 24.975, becomes 25 and carries into the next second. A count that rounds to
    // zero from below loses its sign only in the Frames text.
    const std::vector<Case> cases = {
        {0, 25, "", "", ""},
        {1040, 25, "+1.04 Seconds", "+26 Frames", "+00:00:01:01"},
        {1040, ntsc24, "+1.04 Seconds", "+25 Frames", "+00:00:01:01"},
        {-500, 25, "-0.50 Seconds", "-12 Frames", "-00:00:00:12"},
        {500, 25, "+0.50 Seconds", "+12 Frames", "+00:00:00:12"},
        {999, 25, "+1.00 Seconds", "+25 Frames", "+00:00:01:00"},
        {125, 25, "+0.12 Seconds", "+3 Frames", "+00:00:00:03"},
        {20, 25, "+0.02 Seconds", "+0 Frames", "+00:00:00:00"},
        {-1, 25, "-0.00 Seconds", "0 Frames", "-00:00:00:00"},
        {1005, ntsc120, "+1.00 Seconds", "+120 Frames", "+00:00:01:001"},
        {2147483647, 25, "+2147483.65 Seconds", "+53687091 Frames", "+596:31:23:16"},
        {1000, 29.97, "+1.00 Seconds", "+30 Frames", "+00:00:01:00"},
        // A rate of 0 counts as 25 rather than dividing by it.
        {1000, 0, "+1.00 Seconds", "+25 Frames", "+00:00:01:00"},
        // 64-bit extremes: frame counts clamp, hours grow, nothing wraps.
        {most, 25, "+9223372036854776.00 Seconds", "+2147483647 Frames", "+2562047788015:12:56:00"},
        {-most, 25, "-9223372036854776.00 Seconds", "-2147483647 Frames", "-2562047788015:12:56:00"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ms);
        EXPECT_EQ(AVListMixin::formatted_offset_text(c.fps, c.ms, OffsetType::Seconds), c.seconds);
        EXPECT_EQ(AVListMixin::formatted_offset_text(c.fps, c.ms, OffsetType::Frames), c.frames);
        EXPECT_EQ(AVListMixin::formatted_offset_text(c.fps, c.ms, OffsetType::Timecode), c.timecode);
    }
    // Values outside the three offset types give an empty text rather than a default notation.
    EXPECT_EQ(AVListMixin::formatted_offset_text(25, 1000, 0), "");
    EXPECT_EQ(AVListMixin::formatted_offset_text(25, 1000, 4), "");
}

TEST_F(MediaTexts, OffsetLabelsFollowEachRowsRate)
{
    app_tests::TestView view;
    view.import_records({clip([](MediaFileInfo& r) {
                             r.sourceURL = "/m/a.mov";
                             file_tc(r, "01:00:00:00", 25);
                         }),
                         clip([](MediaFileInfo& r) {
                             r.sourceURL = "/m/b.mov";
                             file_tc(r, "01:00:00:00", 50);
                         })});
    // The third path belongs to no row and must be passed over without disturbing the other two.
    // One second is 25 frames for the first row and 50 for the second, so the rate has to come
    // from each clip.
    view.on_offset_changed({"/m/a.mov", "/m/b.mov", "/m/gone.mov"}, 1000, OffsetType::Frames);
    EXPECT_EQ(view.item(0)->offset_label()->text(), "+25 Frames");
    EXPECT_EQ(view.item(1)->offset_label()->text(), "+50 Frames");
    EXPECT_TRUE(view.item(0)->offset_label()->isVisibleTo(view.item(0)));
    // An offset of 0 hides the label again, and only the row that is named may change.
    view.on_offset_changed({"/m/a.mov"}, 0, OffsetType::Frames);
    EXPECT_FALSE(view.item(0)->offset_label()->isVisibleTo(view.item(0)));
    // The first row was named in both calls and the second in one, so a refresh of the whole list
    // would show up here.
    EXPECT_EQ(view.item(0)->timecode_updates, 2);
    EXPECT_EQ(view.item(1)->timecode_updates, 1);
}

TEST_F(MediaTexts, InsertionOrderWithCaseTwinsDuplicatesAndNullRecords)
{
    app_tests::TestView view;
    view.import_records({app_tests::record_at("/m/C003.mov"), app_tests::record_at("/m/A001.mov"),
                         app_tests::record_at("/m/b002.mov")});
    auto newcomer = std::make_unique<TestItem>(app_tests::record_at("/m/B001.MOV"));
    // Case is ignored when sorting: B001 falls between A001 and b002. The call only asks for the
    // row, and the newcomer is not inserted.
    EXPECT_EQ(view.find_item_insert_row(newcomer.get()), 1);

    // a001.MOV differs from A001.mov in case alone and counts as a clip of its own, while the
    // exact repeat of A001.mov, the second clip9.mov and the null record are dropped. Digits are
    // compared as characters, which puts clip10 before clip9.
    view.import_records({app_tests::record_at("/m/a001.MOV"), nullptr, app_tests::record_at("/m/A001.mov"),
                         app_tests::record_at("/m/clip10.mov"), app_tests::record_at("/m/clip9.mov"),
                         app_tests::record_at("/m/clip9.mov"), app_tests::record_at("/b/a.mov")});
    EXPECT_EQ(view.paths(), QStringList({"/b/a.mov", "/m/A001.mov", "/m/a001.MOV", "/m/b002.mov", "/m/C003.mov",
                                         "/m/clip10.mov", "/m/clip9.mov"}));
    // The later case-twin goes after the earlier one.
    view.import_records({app_tests::record_at("/M/C003.MOV"), app_tests::record_at("/m/c003.MOV")});
    EXPECT_EQ(view.paths().mid(4, 3), QStringList({"/m/C003.mov", "/M/C003.MOV", "/m/c003.MOV"}));
}

TEST_F(MediaTexts, ClipInformationRows)
{
    auto record = clip([](MediaFileInfo& r) {
        r.fileSize = 750;
        r.fileDuration = 10;
        r.fileType = MediaFileType::Audio;
        r.offsetTime = -500;
        r.frameRate = 29.97f;
        r.scene = "";
        // The keys A and a must stay two entries. The trailing blanks and newline test the
        // trimming, and the tags test that values are not rendered as markup.
        r.mateData = {{"b", "2"}, {"A", "1  \n"}, {"a", "<i>x</i>"}};
        r.audioTracks = {stereo(1), stereo(2)};
    });
    const QStringList general = InfoDialog::_general_properties(*record);
    // Stops the test if the row count changes, since the rows below are read by index.
    ASSERT_EQ(general.size(), 14);
    EXPECT_EQ(general[3], "FileSize = 750");
    EXPECT_EQ(general[4], "FileDuration = 10.0");
    EXPECT_EQ(general[5], "FileType = MediaFileType.Audio");
    EXPECT_EQ(general[9], "OffsetTime = -500");
    EXPECT_EQ(general[10], "FrameRate = 29.969999313354492");
    EXPECT_EQ(general[12], "sourceURL = /m/A001.mov");
    EXPECT_EQ(general[13], "mediaURL = /m/A001.mov");
    EXPECT_EQ(InfoDialog::_audio_track_properties(*record).size(), 18);
    // The property rows keep the value's trailing blanks and newline; only the dialog's labels,
    // checked further down, are trimmed to "A = 1".
    EXPECT_EQ(InfoDialog::_origin_file_metadata_properties(*record),
              QStringList({"A = 1  \n", "a = <i>x</i>", "b = 2"}));

    QWidget window;
    window.resize(1440, 900);
    // The dialog is a child of the window but lives on the stack. Declared after it, it is
    // destroyed first and leaves the window's child list, so it is not deleted twice.
    InfoDialog dialog(record, &window);
    QStringList shown, headings;
    // The labels carry a "style" property that tells section titles from rows, which lets the test
    // find them without knowing the layout.
    for (auto* label : dialog.findChildren<QLabel*>()) {
        if (label->property("style") == "content") shown.append(label->text());
        if (label->property("style") == "title") headings.append(label->text());
        if (label->property("style") == "content") EXPECT_EQ(label->textFormat(), Qt::PlainText);
    }
    EXPECT_EQ(headings, QStringList({"General", "Audio Tracks", "Timecode", "Used Metadata", "Origin File Metadata"}));
    // An empty scene still gets its row, with the blank after the equals sign trimmed off.
    EXPECT_TRUE(shown.contains("Scene ="));
    EXPECT_TRUE(shown.contains("A = 1"));
    EXPECT_TRUE(shown.contains("a = <i>x</i>"));
}

CLAVORY_APP_TEST_MAIN()
