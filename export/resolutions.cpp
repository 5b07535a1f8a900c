/*
 * Turns the video tracks of imported media into the rows of a resolution list. The intended flow
 * is collect_source_resolutions() for the distinct sizes, choose_auto_resolution() to pick one of
 * them, and build_resolution_options() to join both with the presets and a custom row.
 * validate_resolution() stands apart and judges a bare width and height, so it works for a typed
 * size as well as a listed one.
 */
#include "export/resolutions.h"

#include <set>
#include <utility>

#include "define/records.h"

namespace clavory {

QString resolution_mode_value(ResolutionMode mode)
{
    switch (mode) {
    case ResolutionMode::Auto: return QStringLiteral("auto");
    case ResolutionMode::Source: return QStringLiteral("source");
    case ResolutionMode::Preset: return QStringLiteral("preset");
    // Custom leaves the switch for the final return, which also gives any value outside the enum a
    // result.
    case ResolutionMode::Custom: break;
    }
    return QStringLiteral("custom");
}

QString resolution_error_value(ResolutionValidationError error)
{
    return error == ResolutionValidationError::Invalid ? QStringLiteral("invalid") : QStringLiteral("premiere_limit");
}

const ResolutionOption& fallback_resolution()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid; the language makes this first initialisation thread-safe.
    static const ResolutionOption fallback{ResolutionMode::Auto, QStringLiteral("Auto"), 1920, 1080};
    return fallback;
}

const QList<ResolutionOption>& preset_resolutions()
{
    static const QList<ResolutionOption> presets = [] {
        const std::pair<const char*, std::pair<int, int>> table[] = {
            {"PAL (720x576)", {720, 576}},        {"NTSC (720x480)", {720, 480}},
            {"720p (1280x720)", {1280, 720}},     {"1080p (1920x1080)", {1920, 1080}},
            {"1080i (1920x1080)", {1920, 1080}},  {"2K (2048x1024)", {2048, 1024}},
            {"2K (2048x1080)", {2048, 1080}},     {"2K (2048x1152)", {2048, 1152}},
            {"2K (2048x1536)", {2048, 1536}},     {"2K (2048x1556)", {2048, 1556}},
            {"UHD (3840x2160)", {3840, 2160}},    {"4K (4096x2048)", {4096, 2048}},
            {"4K (4096x2160)", {4096, 2160}},     {"4K (4096x2304)", {4096, 2304}},
            {"4K (4096x3112)", {4096, 3112}},     {"5K (5120x2560)", {5120, 2560}},
            {"5K (5120x2700)", {5120, 2700}},     {"5.7K (5760x3240)", {5760, 3240}},
            {"6K (6144x3240)", {6144, 3240}},     {"6K (6144x3456)", {6144, 3456}},
            {"8K UHD (7680x4320)", {7680, 4320}}, {"8K (8192x4320)", {8192, 4320}},
        };
        QList<ResolutionOption> list;
        for (const auto& [label, size] : table)
            list.append({ResolutionMode::Preset, QString::fromLatin1(label), size.first, size.second});
        return list;
    }();
    return presets;
}

namespace {

QString size_text(int width, int height) { return QStringLiteral("%1x%2").arg(width).arg(height); }

// Folds negative sizes into 0, so one test against 0 catches both missing and negative values.
int positive_dimension(int value) { return value > 0 ? value : 0; }

// A template so that the map's values and a plain list share one set of rules. Null records are
// skipped.
template <typename Records>
QList<ResolutionOption> collect(const Records& records)
{
    QList<ResolutionOption> result;
    std::set<std::pair<int, int>> seen;
    for (const MediaFileInfoPtr& record : records) {
        if (!record) continue;
        for (const VideoTrack& track : record->videoTracks) {
            // The two kinds of size are never mixed: a display size of 0x1080 with a coded size of
            // 1440x1080 gives 1440x1080.
            std::pair<int, int> size{positive_dimension(track.displayWidth), positive_dimension(track.displayHeight)};
            if (size.first == 0 || size.second == 0)
                size = {positive_dimension(track.videoWidth), positive_dimension(track.videoHeight)};
            if (size.first == 0 || size.second == 0) continue;
            // insert() reports whether the size was new, so tracks of 1920x1080, 1920x1080 and
            // 1280x720 give two options, in order of first appearance.
            if (!seen.insert(size).second) continue;
            result.append({ResolutionMode::Source, size_text(size.first, size.second), size.first, size.second});
        }
    }
    return result;
}

}  // namespace

QList<ResolutionOption> collect_source_resolutions(const MediaInfoMap& media_infos)
{
    return collect(media_infos.values());
}

QList<ResolutionOption> collect_source_resolutions(const QList<MediaFileInfoPtr>& media_infos)
{
    return collect(media_infos);
}

ResolutionOption choose_auto_resolution(const QList<ResolutionOption>& resolutions)
{
    const ResolutionOption* best = nullptr;
    qint64 best_area = 0;
    for (const ResolutionOption& option : resolutions) {
        if (option.width <= 0 || option.height <= 0) continue;
        // Both factors are widened before multiplying; 65536 x 65536 would overflow a 32-bit int.
        const qint64 area = qint64{option.width} * qint64{option.height};
        // The strict comparison keeps the earlier option on equal areas. For 1920x1080 (2073600)
        // and 1280x720 (921600) the second wins.
        if (!best || area < best_area) {
            best = &option;
            best_area = area;
        }
    }
    if (!best) return fallback_resolution();
    return {ResolutionMode::Auto, QStringLiteral("Auto"), best->width, best->height};
}

// Two sources give 1 + 2 + 22 + 1 = 26 rows. A source size that equals a preset appears in both
// groups, since duplicates are removed only among the sources.
QList<ResolutionOption> build_resolution_options(const ResolutionOption& auto_resolution,
                                                 const QList<ResolutionOption>& source_resolutions,
                                                 const ResolutionLabels& labels)
{
    const auto sized = [](const QString& label, const ResolutionOption& size) {
        return label + QStringLiteral(" (") + size_text(size.width, size.height) + QLatin1Char(')');
    };
    QList<ResolutionOption> options;
    options.append({ResolutionMode::Auto, sized(labels.auto_label, auto_resolution), auto_resolution.width,
                    auto_resolution.height});
    for (const ResolutionOption& source : source_resolutions)
        options.append({ResolutionMode::Source, sized(labels.source_label, source), source.width, source.height});
    // Preset labels already contain their size, so these rows go in unchanged.
    options.append(preset_resolutions());
    options.append({ResolutionMode::Custom, labels.custom_label, auto_resolution.width, auto_resolution.height});
    return options;
}

// The sign check comes first, so a zero width is Invalid for every target. The 64-bit parameters
// let a number too large for an int be judged before it is narrowed.
std::optional<ResolutionValidationError> validate_resolution(const QString& xml_target, qint64 width, qint64 height)
{
    if (width <= 0 || height <= 0) return ResolutionValidationError::Invalid;
    // Each side has its own limit and the limits themselves pass: 10240x8192 is accepted, while
    // 10241x8192 and 8192x10240 are not.
    if (xml_target.toLower() == PREMIERE_TARGET && (width > PREMIERE_MAX_WIDTH || height > PREMIERE_MAX_HEIGHT))
        return ResolutionValidationError::PremiereLimit;
    return std::nullopt;
}

}  // namespace clavory
