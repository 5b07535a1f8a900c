/*
 * Builds the choice lists of the dialogs and finds the row that fits given media. The offset list
 * reuses the project rows behind a rate 0 row, while the audio list is written out separately, so
 * a changed label or rate may need editing in both. The smallest_* functions reduce media records
 * to one rate, and the *_row_for functions turn a rate into a row number. Either step can find
 * nothing, reported as an empty optional or -1.
 */
#include "export/export_models.h"

#include <cmath>

#include "common/i18n_extensions.h"
#include "define/records.h"

namespace clavory {

namespace {

QList<FrameRateRow> project_rows()
{
    // The order matters to frame_rate_row_for, which takes the first match: 29.97 gives the
    // non-drop row 3, not the drop-frame row 4 with the same rate.
    return {
        {QStringLiteral("23.98 FPS"), 23.98, false}, {QStringLiteral("24 FPS"), 24, false},
        {QStringLiteral("25 FPS"), 25, false},       {QStringLiteral("29.97 FPS"), 29.97, false},
        {QStringLiteral("29.97 FPS DF"), 29.97, true}, {QStringLiteral("30 FPS"), 30, false},
        {QStringLiteral("50 FPS"), 50, false},       {QStringLiteral("59.94 FPS"), 59.94, false},
        {QStringLiteral("59.94 FPS DF"), 59.94, true}, {QStringLiteral("60.00 FPS"), 60, false},
    };
}

}  // namespace

std::unique_ptr<FrameRateListModel> project_frame_rates_model()
{
    return std::make_unique<FrameRateListModel>(project_rows());
}

std::unique_ptr<FrameRateListModel> offset_frame_rates_model()
{
    // The extra row shifts the project rows down by one: "24 FPS" is row 1 there and row 2 here.
    QList<FrameRateRow> rows{{QStringLiteral("framerate not set"), 0, false}};
    rows.append(project_rows());
    return std::make_unique<FrameRateListModel>(rows);
}

std::unique_ptr<FrameRateListModel> audio_frame_rates_model()
{
    return std::make_unique<FrameRateListModel>(QList<FrameRateRow>{
        {I18nMixin::translate("setting_language_auto"), 0, false},
        {QStringLiteral("23.98 FPS"), 23.98, false},
        {QStringLiteral("24 FPS"), 24, false},
        {QStringLiteral("25 FPS"), 25, false},
        {QStringLiteral("29.97 FPS"), 29.97, false},
        {QStringLiteral("29.97 FPS DF"), 29.97, true},
        {QStringLiteral("30 FPS"), 30, false},
    });
}

std::unique_ptr<AudioFormatListModel> audio_formats_model()
{
    return std::make_unique<AudioFormatListModel>(QList<AudioFormatRow>{
        {QStringLiteral("32.0 kHz"), 32},
        {QStringLiteral("44.1 kHz"), 44.1},
        {QStringLiteral("48.0 kHz"), 48},
        {QStringLiteral("88.2 kHz"), 88.2},
        {QStringLiteral("96.0 kHz"), 96},
    });
}

std::unique_ptr<VideoFormatListModel> video_formats_model(std::optional<QList<ResolutionOption>> formats)
{
    return std::make_unique<VideoFormatListModel>(formats ? *formats : preset_resolutions());
}

int frame_rate_row_for(const QList<FrameRateRow>& rows, double rate, double tolerance)
{
    // The tolerance is inclusive. With the project rows, 23.976 and a tolerance of 0.01, row 0
    // differs by 0.004 and matches; 48 matches nothing.
    for (int row = 0; row < rows.size(); ++row)
        if (std::fabs(rows[row].rate - rate) <= tolerance) return row;
    return -1;
}

std::optional<double> smallest_frame_rate(const QList<MediaFileInfoPtr>& records)
{
    std::optional<double> smallest;
    for (const MediaFileInfoPtr& record : records) {
        if (!record) continue;
        const double rate = record->frameRate;
        // A rate of zero or below is skipped, otherwise one such record would become the minimum
        // and hide the real rates.
        if (rate > 0 && (!smallest || rate < *smallest)) smallest = rate;
    }
    return smallest;
}

std::optional<int> smallest_sample_rate(const QList<MediaFileInfoPtr>& records)
{
    std::optional<int> smallest;
    for (const MediaFileInfoPtr& record : records) {
        if (!record) continue;
        for (const AudioTrack& track : record->audioTracks) {
            const int rate = track.sampleRate;
            if (rate > 0 && (!smallest || rate < *smallest)) smallest = rate;
        }
    }
    return smallest;
}

int audio_format_row_for(const QList<AudioFormatRow>& rows, int hertz)
{
    for (int row = 0; row < rows.size(); ++row)
        if (rows[row].khz * 1000 == static_cast<double>(hertz)) return row;
    return -1;
}

QList<Tag> tags()
{
    const auto tag = [](int id, const char* key, int r, int g, int b, int a) {
        return Tag(id, I18nMixin::translate(key), QColor(r, g, b, a));
    };
    // Rows follow display order, not colour numbers: blue is at position 1 but has number 4, so a
    // position must not be used as a tag id.
    return {
        tag(FinderColor::None, "export_tags_no", 0, 0, 0, 0),
        tag(FinderColor::Blue, "export_tags_blue", 0, 0, 255, 255),
        tag(FinderColor::Orange, "export_tags_orange", 255, 128, 0, 255),
        tag(FinderColor::Purple, "export_tags_purple", 177, 112, 211, 255),
        tag(FinderColor::Gray, "export_tags_grey", 156, 156, 160, 255),
        tag(FinderColor::Yellow, "export_tags_yellow", 247, 206, 53, 255),
        tag(FinderColor::Green, "export_tags_green", 77, 207, 96, 255),
        tag(FinderColor::Red, "export_tags_red", 247, 92, 82, 255),
    };
}

}  // namespace clavory
