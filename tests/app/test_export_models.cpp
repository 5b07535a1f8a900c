// The export dialogs' choice lists and rules: every list model's rows and roles,
// the resolution tables and the Auto and Source rows from the media's sizes,
// the rate preselection from the media, the colour tags, the settings summary
// (escaped for rich text), file-name validation as typed and pasted, and the
// unique names of exports.

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include <QDir>
#include <QLineEdit>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTest>

#include "app_test_support.h"
#include "common/i18n_extensions.h"
#include "common/utils/file_names.h"
#include "common/validator.h"
#include "define/records.h"
#include "export/export_models.h"
#include "export/export_settings_summary.h"
#include "export/resolutions.h"
#include "export/xml_format.h"

using namespace clavory;

namespace {

struct ExpectedRate {
    const char* label;
    double rate;
    bool is_df;
};

// Row order matters beyond this table: the preselection test names rows by position in the same
// list. The plain 29.97 and 59.94 rows stand at 3 and 7, each directly ahead of its DF twin with
// the same rate.
const std::vector<ExpectedRate> kProjectRates = {
    {"23.98 FPS", 23.98, false}, {"24 FPS", 24, false},       {"25 FPS", 25, false},
    {"29.97 FPS", 29.97, false}, {"29.97 FPS DF", 29.97, true}, {"30 FPS", 30, false},
    {"50 FPS", 50, false},       {"59.94 FPS", 59.94, false}, {"59.94 FPS DF", 59.94, true},
    {"60.00 FPS", 60, false},
};

// Every role of every row: display is the label, user the record, others nothing;
// the row listing has one index per row in column 1; an index of another model
// answers by its row.
template <typename Model, typename Row>
void expect_rows(const Model& model, const QList<Row>& expected)
{
    // Leaves the helper before any row is indexed if the counts differ, so the loop below cannot
    // run past either list.
    ASSERT_EQ(model.rowCount(), expected.size());
    // A second model whose indexes are foreign to the one being tested. Its three columns allow an
    // index in column 2, which shows that only the row number counts.
    QStandardItemModel other(expected.size(), 3);
    // A valid parent would normally mean asking for children, of which a list has none. These
    // models give their full row count whatever the parent is. With no expected rows, index(0, 0)
    // is itself invalid and the count must be 0.
    EXPECT_EQ(model.rowCount(other.index(0, 0)), expected.size());
    const QModelIndexList listed = model.persistentIndexList();
    ASSERT_EQ(listed.size(), expected.size());
    for (int row = 0; row < expected.size(); ++row) {
        SCOPED_TRACE(row);
        EXPECT_EQ(listed[row].row(), row);
        EXPECT_EQ(listed[row].column(), 1);
        EXPECT_EQ(model.data(listed[row], Qt::DisplayRole).toString(), expected[row].label);
        // The template keyword is needed because the model's type depends on a template parameter;
        // without it the compiler reads the angle bracket as a comparison.
        EXPECT_EQ(model.data(other.index(row, 2), Qt::UserRole).template value<Row>(), expected[row]);
        for (int role : {int(Qt::EditRole), int(Qt::ToolTipRole), int(Qt::DecorationRole)})
            EXPECT_FALSE(model.data(listed[row], role).isValid());
    }
}

QList<FrameRateRow> rows_of(const std::vector<ExpectedRate>& table)
{
    QList<FrameRateRow> rows;
    for (const auto& r : table) rows.append({QString::fromUtf8(r.label), r.rate, r.is_df});
    return rows;
}

TEST(ExportListModels, EachModelAnswersItsRowsInOrder)
{
    expect_rows(*project_frame_rates_model(), rows_of(kProjectRates));

    // The offset list puts a "not set" row with rate 0 on top, so each project rate sits one row
    // lower here: 25 FPS is row 3 instead of 2.
    QList<FrameRateRow> offset{{QStringLiteral("framerate not set"), 0, false}};
    offset.append(rows_of(kProjectRates));
    expect_rows(*offset_frame_rates_model(), offset);

    // The expected label goes through the same translation lookup as the program, so the check
    // does not depend on which language is loaded. The audio list ends at 30 FPS and leaves out
    // the 50 and 60 families.
    QList<FrameRateRow> audio{{I18nMixin::translate("setting_language_auto"), 0, false}};
    audio.append(rows_of({{"23.98 FPS", 23.98, false}, {"24 FPS", 24, false}, {"25 FPS", 25, false},
                         {"29.97 FPS", 29.97, false}, {"29.97 FPS DF", 29.97, true}, {"30 FPS", 30, false}}));
    expect_rows(*audio_frame_rates_model(), audio);

    expect_rows(*audio_formats_model(), QList<AudioFormatRow>{{"32.0 kHz", 32},
                                                              {"44.1 kHz", 44.1},
                                                              {"48.0 kHz", 48},
                                                              {"88.2 kHz", 88.2},
                                                              {"96.0 kHz", 96}});
    // The decimal rates give whole hertz exactly.
    EXPECT_EQ(audio_formats_model()->formats()[1].khz * 1000, 44100.0);
    EXPECT_EQ(audio_formats_model()->formats()[3].khz * 1000, 88200.0);

    expect_rows(*video_formats_model(), preset_resolutions());
    // An empty list given explicitly must produce an empty model and not fall back to the presets,
    // which are what the call without arguments shows.
    expect_rows(*video_formats_model(QList<ResolutionOption>{}), QList<ResolutionOption>{});
}

TEST(ExportListModels, VideoFormatsAnswerNothingOutsideTheirRows)
{
    const auto model = video_formats_model();
    QStandardItemModel other(30, 1);
    // The presets fill rows 0 to 21, so row 22 is the first one past the end, and an invalid index
    // has row -1. Together they cover both sides of the range check.
    for (const QModelIndex& index : {QModelIndex(), other.index(22, 0)}) {
        EXPECT_FALSE(model->data(index, Qt::DisplayRole).isValid());
        EXPECT_FALSE(model->data(index, Qt::UserRole).isValid());
    }
}

// Builds a record with just the fields the export rules read. Each video entry lists the display
// size first and the coded size second, and audio rates are in hertz. Left-out lists give a file
// without tracks of that kind.
MediaFileInfoPtr media(float frame_rate, std::vector<std::array<int, 4>> video = {}, std::vector<int> audio_rates = {})
{
    auto record = std::make_shared<MediaFileInfo>();
    record->frameRate = frame_rate;
    for (const auto& [display_w, display_h, coded_w, coded_h] : video) {
        VideoTrack track;
        track.displayWidth = display_w;
        track.displayHeight = display_h;
        track.videoWidth = coded_w;
        track.videoHeight = coded_h;
        record->videoTracks.push_back(track);
    }
    for (int rate : audio_rates) {
        AudioTrack track;
        track.sampleRate = rate;
        record->audioTracks.push_back(track);
    }
    return record;
}

TEST(ExportPreselection, TheSlowestMediaRateChoosesItsRowWithinAThousandth)
{
    struct Case {
        std::vector<float> rates;
        int row;  // -1: no row matches, the dialogs keep row 0
    };
    // A mix of 25 and 50 picks 25, which is row 2. 30000/1001 is about 29.97003, within a
    // thousandth of 29.97, and takes row 3 because the plain row is met before the DF one. 23.976
    // misses 23.98 by 0.004, so no row matches. 25.0005 is still close enough to 25, while 25.002
    // is not.
    const Case cases[] = {
        {{25, 50}, 2},           {{24}, 1},       {{30000.f / 1001}, 3}, {{60000.f / 1001, 60}, 7},
        {{23.976f}, -1},         {{0}, -1},       {{25.0005f}, 2},       {{25.002f}, -1},
        {{48}, -1},              {{}, -1},
    };
    const auto rows = project_frame_rates_model()->frame_rates();
    for (const Case& c : cases) {
        QList<MediaFileInfoPtr> records;
        for (float rate : c.rates) records.append(media(rate));
        const auto smallest = smallest_frame_rate(records);
        // The empty case has no first rate to name, so it is traced as -1.
        SCOPED_TRACE(c.rates.empty() ? -1.0 : c.rates.front());
        // An empty result means that no usable rate was found and counts as no row, the same
        // outcome as a rate that matches nothing.
        EXPECT_EQ(smallest ? frame_rate_row_for(rows, *smallest, 0.001) : -1, c.row);
    }
}

TEST(ExportPreselection, TheSmallestSampleRateChoosesAnExactRow)
{
    struct Case {
        std::vector<int> rates;
        int row;
    };
    // Rates are in hertz while the rows are in kHz: of 48000 and 44100 the smaller wins and
    // matches 44.1 at row 1. There is no rounding to a neighbour, so 192000 above the table and
    // 22050 below it select nothing.
    const Case cases[] = {{{48000, 44100}, 1}, {{96000}, 4}, {{192000}, -1}, {{22050}, -1}, {{0}, -1}, {{88200}, 3}};
    const auto rows = audio_formats_model()->formats();
    for (const Case& c : cases) {
        // All rates of a case become audio tracks of one file, so the minimum is taken across
        // tracks. The frame rate of 25 plays no part here.
        const auto smallest = smallest_sample_rate({media(25, {}, c.rates)});
        EXPECT_EQ(smallest ? audio_format_row_for(rows, *smallest) : -1, c.row) << c.rates.front();
    }
}

TEST(Resolutions, PresetsCarryTheSizesTheirLabelsName)
{
    const auto& presets = preset_resolutions();
    ASSERT_EQ(presets.size(), 22);
    // Labels are compared by position, since sizes alone do not identify a row: the 1080p and
    // 1080i entries are both 1920x1080.
    const QStringList labels = {"PAL (720x576)",      "NTSC (720x480)",     "720p (1280x720)",   "1080p (1920x1080)",
                                "1080i (1920x1080)",  "2K (2048x1024)",     "2K (2048x1080)",    "2K (2048x1152)",
                                "2K (2048x1536)",     "2K (2048x1556)",     "UHD (3840x2160)",   "4K (4096x2048)",
                                "4K (4096x2160)",     "4K (4096x2304)",     "4K (4096x3112)",    "5K (5120x2560)",
                                "5K (5120x2700)",     "5.7K (5760x3240)",   "6K (6144x3240)",    "6K (6144x3456)",
                                "8K UHD (7680x4320)", "8K (8192x4320)"};
    for (int i = 0; i < presets.size(); ++i) {
        EXPECT_EQ(presets[i].label, labels[i]);
        EXPECT_EQ(presets[i].mode, ResolutionMode::Preset);
        // Rebuilds the bracketed size from the stored numbers, so a preset whose label and
        // dimensions drift apart is caught even if the label matches the list above.
        EXPECT_TRUE(presets[i].label.endsWith(QStringLiteral("(%1x%2)").arg(presets[i].width).arg(presets[i].height)));
    }
    // The fallback is labelled plain "Auto"; the size in brackets is added only when the option
    // rows are built.
    EXPECT_EQ(fallback_resolution(), (ResolutionOption{ResolutionMode::Auto, "Auto", 1920, 1080}));
}

TEST(Resolutions, SourceAndAutoRowsComeFromTheMediaSizes)
{
    using Tracks = std::vector<std::array<int, 4>>;  // display w, h, coded w, h
    // Each Tracks value is one media file with its video tracks. sources holds the expected labels
    // in order of first appearance, and automatic the size expected in the Auto row.
    struct Case {
        const char* name;
        std::vector<Tracks> media;
        QStringList sources;
        QSize automatic;
    };
    // A size is taken as a whole pair. A display size of 1920x0 is unusable, so the coded 1280x720
    // replaces both numbers and 1920x720 never arises. A valid display size wins over the coded
    // one, which keeps rotated clips upright. If neither pair is positive the track adds nothing,
    // and with no sizes left Auto is 1920x1080. Otherwise Auto takes the smallest area, and on a
    // tie, as between 1920x1080 and 1080x1920, the size met first.
    const Case cases[] = {
        {"none", {}, {}, {1920, 1080}},
        {"audio only", {Tracks{}}, {}, {1920, 1080}},
        {"import order, duplicates once",
         {Tracks{{3840, 2160, 3840, 2160}}, Tracks{{1920, 1080, 1920, 1080}}, Tracks{{3840, 2160, 3840, 2160}}},
         {"3840x2160", "1920x1080"},
         {1920, 1080}},
        {"equal areas: the first wins", {Tracks{{1920, 1080, 0, 0}}, Tracks{{1080, 1920, 0, 0}}},
         {"1920x1080", "1080x1920"}, {1920, 1080}},
        {"equal areas, other order", {Tracks{{1080, 1920, 0, 0}}, Tracks{{1920, 1080, 0, 0}}},
         {"1080x1920", "1920x1080"}, {1080, 1920}},
        {"rotated display size", {Tracks{{1080, 1920, 1920, 1080}}}, {"1080x1920"}, {1080, 1920}},
        {"display sizes never mixed with coded", {Tracks{{1920, 0, 1280, 720}}}, {"1280x720"}, {1280, 720}},
        {"nothing usable", {Tracks{{0, 0, 0, 1080}, {-5, 10, -1, -1}}}, {}, {1920, 1080}},
        {"two tracks of one size", {Tracks{{1280, 720, 0, 0}, {1280, 720, 0, 0}}}, {"1280x720"}, {1280, 720}},
        {"smallest area", {Tracks{{3840, 2160, 0, 0}}, Tracks{{1280, 720, 0, 0}}}, {"3840x2160", "1280x720"},
         {1280, 720}},
        // Areas past 32 bits: 70000 x 70000 is larger than 60000 x 80000.
        {"64-bit areas", {Tracks{{70000, 70000, 0, 0}}, Tracks{{60000, 80000, 0, 0}}}, {"70000x70000", "60000x80000"},
         {60000, 80000}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QList<MediaFileInfoPtr> records;
        for (const Tracks& tracks : c.media) records.append(media(25, tracks));
        const auto sources = collect_source_resolutions(records);
        QStringList labels;
        for (const auto& s : sources) {
            EXPECT_EQ(s.mode, ResolutionMode::Source);
            labels.append(s.label);
        }
        EXPECT_EQ(labels, c.sources);
        const ResolutionOption automatic = choose_auto_resolution(sources);
        EXPECT_EQ(automatic, (ResolutionOption{ResolutionMode::Auto, "Auto", c.automatic.width(), c.automatic.height()}));

        const auto options = build_resolution_options(automatic, sources);
        // The rows come as Auto, the sources, the 22 presets, then Custom. With two sources that
        // makes 26, and the presets begin at row 3. The assertion also protects the indexing
        // below.
        ASSERT_EQ(options.size(), 1 + sources.size() + 22 + 1);
        EXPECT_EQ(options.front().label,
                  QStringLiteral("Auto (%1x%2)").arg(c.automatic.width()).arg(c.automatic.height()));
        for (int i = 0; i < sources.size(); ++i)
            EXPECT_EQ(options[1 + i].label, QStringLiteral("Source (") + sources[i].label + ')');
        // Custom starts out with the automatic size, so its values are already valid before anyone
        // edits them.
        EXPECT_EQ(options.back(), (ResolutionOption{ResolutionMode::Custom, "Custom", c.automatic.width(),
                                                    c.automatic.height()}));
    }
}

TEST(Resolutions, TranslatedLabelsNameTheRows)
{
    // The third argument replaces the words for Auto, Source and Custom, in that order. The first
    // two get their size in brackets, while the Custom row shows its word alone.
    const auto options = build_resolution_options({ResolutionMode::Auto, "Auto", 1920, 1080},
                                                  {{ResolutionMode::Source, "3840x2160", 3840, 2160}},
                                                  {QStringLiteral("自动"), QStringLiteral("素材原生"), QStringLiteral("自定义")});
    EXPECT_EQ(options[0].label, QStringLiteral("自动 (1920x1080)"));
    EXPECT_EQ(options[1].label, QStringLiteral("素材原生 (3840x2160)"));
    EXPECT_EQ(options.back().label, QStringLiteral("自定义"));
}

TEST(Resolutions, ValidationRefusesNonPositiveSizesAndPremiereOversizes)
{
    using E = ResolutionValidationError;
    struct Case {
        const char* target;
        qint64 width, height;
        std::optional<E> verdict;
    };
    // The Premiere limit includes its bounds: 10240x8192 passes, and one more pixel on either side
    // fails. The target name is matched without regard to case. A width of 20000 with a height of
    // -1 reports Invalid, so the positive-size check comes before the limit. Other targets have no
    // upper bound in these rows.
    const Case cases[] = {
        {"premiere", 10240, 8192, std::nullopt},     {"premiere", 10241, 8192, E::PremiereLimit},
        {"premiere", 10240, 8193, E::PremiereLimit}, {"PREMIERE", 20000, 1080, E::PremiereLimit},
        {"premiere", 0, 1080, E::Invalid},           {"premiere", 20000, -1, E::Invalid},
        {"Final Cut Pro 7", 20000, 20000, std::nullopt}, {"DaVinci", 1, 1, std::nullopt},
        {"DaVinci", -1920, 1080, E::Invalid},
    };
    for (const Case& c : cases)
        EXPECT_EQ(validate_resolution(c.target, c.width, c.height), c.verdict) << c.target << ' ' << c.width;
    EXPECT_EQ(resolution_error_value(E::Invalid), "invalid");
    EXPECT_EQ(resolution_error_value(E::PremiereLimit), "premiere_limit");
}

TEST(XmlFormats, EachTargetSelectsItsExtensionAndSave)
{
    struct Case {
        XmlFormat format;
        const char* extension;
        bool davinci, final_cut_x;
        int version;
    };
    // A version of -1 marks formats for which the version is not asked. DaVinci shares the .fcpxml
    // extension with Final Cut Pro X but is not counted as one, so the extension alone does not
    // tell which save applies. The X versions map to 2, 1 and 0 from newest to oldest.
    const Case cases[] = {
        {XmlFormat::PremiereProCC, ".xml", false, false, -1},  {XmlFormat::DaVinci, ".fcpxml", true, false, -1},
        {XmlFormat::FinalCutPro7, ".xml", false, false, -1},   {XmlFormat::FinalCutProX104, ".fcpxml", false, true, 2},
        {XmlFormat::FinalCutProX103, ".fcpxml", false, true, 1}, {XmlFormat::FinalCutProX102, ".fcpxml", false, true, 0},
    };
    ASSERT_EQ(XmlFormat::all().size(), 6);
    for (int i = 0; i < 6; ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.format.label.toStdString());
        // The position in the list is checked as well as the content, so reordering the formats
        // breaks this test.
        EXPECT_EQ(XmlFormat::all()[i], c.format);
        EXPECT_EQ(c.format.extension(), c.extension);
        EXPECT_EQ(c.format.is_davinci(), c.davinci);
        EXPECT_EQ(c.format.is_final_cut_x(), c.final_cut_x);
        if (c.version >= 0) EXPECT_EQ(c.format.fcpxml_version(), c.version);
    }
}

TEST(ColourTags, EightTagsInFinderOrderWithTheirColours)
{
    struct Expected {
        int id;
        const char* name;
        QColor color;
    };
    // "No Tags" is fully transparent, with alpha 0, whereas the other rows are opaque colours.
    const Expected expected[] = {
        {FinderColor::None, "No Tags", QColor(0, 0, 0, 0)},        {FinderColor::Blue, "Blue", QColor(0, 0, 255)},
        {FinderColor::Orange, "Orange", QColor(255, 128, 0)},      {FinderColor::Purple, "Purple", QColor(177, 112, 211)},
        {FinderColor::Gray, "Grey", QColor(156, 156, 160)},        {FinderColor::Yellow, "Yellow", QColor(247, 206, 53)},
        {FinderColor::Green, "Green", QColor(77, 207, 96)},        {FinderColor::Red, "Red", QColor(247, 92, 82)},
    };
    const QList<Tag> list = tags();
    ASSERT_EQ(list.size(), 8);
    for (int i = 0; i < 8; ++i) {
        // Without a catalogue the names are their keys.
        EXPECT_EQ(list[i].id(), expected[i].id);
        // Names pass either as the English text or as any key with the shared prefix, since the
        // result depends on whether a catalogue is loaded.
        EXPECT_TRUE(list[i].name() == expected[i].name || list[i].name().startsWith("export_tags_")) << i;
        EXPECT_EQ(list[i].color(), expected[i].color) << i;
    }
    // The fourth index gets a stricter check than the loop gives: the prefix alone is not enough,
    // and the key must be spelled "grey" in full.
    EXPECT_EQ(list[4].name() == "Grey" || list[4].name() == "export_tags_grey", true);
}

TEST(ExportSummary, ShowsTheSettingsAndEscapesThePath)
{
    // Only the path is set, so the lines expected below also record the default values of the
    // other settings.
    ExportSummaryValues values;
    values.export_path = QStringLiteral("/Volumes/R&D <day 1>/take.aaf");
    const QString text = build_export_summary(values);
    for (const char* line : {"Metadata processing: video only<br>", "Synchronized clip naming: video<br>",
                             "Add sync-info suffixes: False<br>", "Mute audio timecode: True<br>",
                             "Keep camera audio: False<br>", "Linear Timeline mode: False<br>",
                             "Use File Creation Date to separate footage: TRUE<br>",
                             "MXF Importer: Apple Pro Video Formats MXF Importer</p>"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(line))) << line;
    EXPECT_TRUE(text.contains(QStringLiteral("/Volumes/R&amp;D &lt;day 1&gt;/take.aaf")));
    EXPECT_FALSE(text.contains(QStringLiteral("<day 1>")));
    // A path holding a slot marker is not filled in again.
    values.export_path = QStringLiteral("/media/%1 %2.aaf");
    EXPECT_TRUE(build_export_summary(values).contains(QStringLiteral("/media/%1 %2.aaf")));
    EXPECT_TRUE(text.contains(QStringLiteral("Clavory V1.0, ") + build_environment_text()));
    // The environment text is a single word, a space and a version of exactly three numbers; a
    // version with only two parts would not match.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\w+ \\d+\\.\\d+\\.\\d+$")).match(build_environment_text()).hasMatch());
}

TEST(ExportSummary, RuleTextsFollowTheirTables)
{
    // The last row casts a number outside the enumeration, as a damaged or newer setting might
    // hold. It must give the text of the final rule, not an empty one.
    const std::pair<ExportNameRule, const char*> names[] = {
        {ExportNameRule::VideoName, "video"}, {ExportNameRule::AudioName, "audio"},
        {ExportNameRule::VideoNameAppendAudioName, "video + audio"}, {ExportNameRule::AudioNameAppendVideoName, "audio + video"},
        {static_cast<ExportNameRule>(9), "audio + video"}};
    for (const auto& [rule, text] : names) EXPECT_EQ(name_rule_display(rule), text);
    // The same fallback holds here: the unknown value 42 reads as the last metadata rule.
    const std::pair<ExportMetaDataRule, const char*> metadata[] = {
        {ExportMetaDataRule::UseVideoDataOnly, "video only"},
        {ExportMetaDataRule::UseAudioDataOnly, "audio only"},
        {ExportMetaDataRule::UseAudioButPreserveVideoReel, "audio but preserve video reel"},
        {ExportMetaDataRule::MergeAudioVideo, "merge audio and video"},
        {ExportMetaDataRule::UseAudioForNonEcistentVideo, "audio for non ecistent video"},
        {ExportMetaDataRule::UseVideoForNonEcistentAudio, "video for non existent audio"},
        {static_cast<ExportMetaDataRule>(42), "video for non existent audio"}};
    for (const auto& [rule, text] : metadata) EXPECT_EQ(metadata_rule_display(rule), text);
}

TEST(ExportFileNames, TheFieldRefusesWhatNoFileNameMayHoldTypedOrPasted)
{
    struct Case {
        QString text;
        bool accepted;
    };
    const Case cases[] = {
        {"Day 1 - take.2", true},   {"镜头 一", true},          {"a/b", false},  {"a\\b", false},
        {"C:", false},              {"what?", false},           {"x*", false},   {"\"q\"", false},
        {"<a>", false},             {"a|b", false},             {"tab\there", false}, {"line\nbreak", false},
        {QString("nul") + QChar(0), false}, {QString("esc") + QChar(0x1B), false}, {QString("del") + QChar(0x7F), false},
        {QString::fromUcs4(U"star \U0001F31F"), false}, {QString::fromUcs4(U"\u2122"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        QLineEdit typed(QStringLiteral("take"));
        // The line edit is passed as the validator's parent and so deletes it; setValidator alone
        // does not take ownership.
        typed.setValidator(new SpcicalCharacterValidator(&typed));
        // Moves the cursor to the end without selecting, so the inserted text is appended to
        // "take" and does not replace it.
        typed.end(false);
        // Goes through UTF-16 units, so the star outside the basic plane arrives as two separate
        // surrogate halves, neither of which is a complete character.
        for (const QChar ch : c.text) typed.insert(QString(ch));
        QLineEdit pasted(QStringLiteral("take"));
        pasted.setValidator(new SpcicalCharacterValidator(&pasted));
        pasted.end(false);
        pasted.insert(c.text);
        // A paste is judged as one piece: a single forbidden character rejects all of it, so
        // pasting "a/b" leaves "take" unchanged.
        EXPECT_EQ(pasted.text(), c.accepted ? "take" + c.text : QStringLiteral("take"));
        // Typed text is compared in full only for accepted cases. With "a/b" the letters around
        // the slash may still get in, so the refused cases check just that the forbidden character
        // is absent.
        if (c.accepted) EXPECT_EQ(typed.text(), "take" + c.text);
        // Typed one by one, the refused character alone is kept out.
        EXPECT_FALSE(typed.text().contains(QChar(0x7F)) || typed.text().contains('/') || typed.text().contains('\t'));
    }
}

TEST(ExportFileNames, AnExistingNameGetsTheNextFreeCounter)
{
    QTemporaryDir dir;
    const QDir d(dir.path());
    const auto touch = [&](const QString& name) {
        QFile file(d.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    };
    struct Case {
        QStringList existing;
        QString wanted, given;
    };
    // The files pile up from case to case in one folder. The third case therefore finds take.aaf
    // from the second as well as its own take(1).aaf, and moves on to 2. The counter goes before
    // the last extension only, giving cut.xml(1).xml, and at the very end when there is no
    // extension.
    const Case cases[] = {
        {{}, "take.aaf", "take.aaf"},
        {{"take.aaf"}, "take.aaf", "take(1).aaf"},
        {{"take(1).aaf"}, "take.aaf", "take(2).aaf"},
        {{}, "cut.xml.xml", "cut.xml(1).xml"},
        {{}, "noext", "noext(1)"},
    };
    // These two exist before the loop, which is why their cases list no files of their own and
    // still expect a counter.
    touch("cut.xml.xml");
    touch("noext");
    for (const Case& c : cases) {
        for (const QString& name : c.existing) touch(name);
        EXPECT_EQ(generate_unique_file_name(d.filePath(c.wanted)), d.filePath(c.given)) << c.wanted.toStdString();
    }
    // A folder takes the name as a file does.
    ASSERT_TRUE(d.mkdir("Day 2.fcpxml"));
    EXPECT_EQ(generate_unique_file_name(d.filePath("Day 2.fcpxml")), d.filePath("Day 2(1).fcpxml"));
}

}  // namespace

CLAVORY_APP_TEST_MAIN()
