#pragma once
// The frame sizes an XML-family export can be given: the automatic size (the
// smallest source size by area), each distinct source size, the presets and a
// custom size; and the check of a size before an export. Pure functions over
// immutable records; the constants may be read from any thread.

#include <array>
#include <optional>

#include <QList>
#include <QMetaType>
#include <QString>

#include "common/media_info_map.h"

namespace clavory {

enum class ResolutionMode { Auto, Source, Preset, Custom };
// "auto", "source", "preset", "custom": the form the export log writes.
QString resolution_mode_value(ResolutionMode mode);

enum class ResolutionValidationError { Invalid, PremiereLimit };
// "invalid", "premiere_limit".
QString resolution_error_value(ResolutionValidationError error);

struct ResolutionOption {
    ResolutionMode mode = ResolutionMode::Preset;
    QString label;
    int width = 0;
    int height = 0;
    bool operator==(const ResolutionOption&) const = default;
};

inline const QString PREMIERE_TARGET = QStringLiteral("premiere");
inline constexpr int PREMIERE_MAX_WIDTH = 10240;
inline constexpr int PREMIERE_MAX_HEIGHT = 8192;

// (Auto, "Auto", 1920, 1080): the automatic size when no source size is known.
const ResolutionOption& fallback_resolution();
// The 22 presets, in the order the list shows them.
const QList<ResolutionOption>& preset_resolutions();

// The distinct sizes of every video track, in import order: a track's display
// size when both its display dimensions are positive, else its coded size when
// both of those are; otherwise the track adds nothing.
QList<ResolutionOption> collect_source_resolutions(const MediaInfoMap& media_infos);
QList<ResolutionOption> collect_source_resolutions(const QList<MediaFileInfoPtr>& media_infos);

// The positive size of smallest area (64-bit), the first on equal areas, as an
// Auto option labelled "Auto"; the fallback when none is positive.
ResolutionOption choose_auto_resolution(const QList<ResolutionOption>& resolutions);

struct ResolutionLabels {
    QString auto_label = QStringLiteral("Auto");
    QString source_label = QStringLiteral("Source");
    QString custom_label = QStringLiteral("Custom");
};

// Auto row "<auto> (WxH)", one "<source> (WxH)" row per source, the presets,
// then the custom row (labelled alone, carrying the automatic size).
QList<ResolutionOption> build_resolution_options(const ResolutionOption& auto_resolution,
                                                 const QList<ResolutionOption>& source_resolutions,
                                                 const ResolutionLabels& labels = {});

// Invalid unless both sizes are above 0; PremiereLimit when the target, in
// lower case, is "premiere" and the size exceeds 10240 x 8192; else nothing.
std::optional<ResolutionValidationError> validate_resolution(const QString& xml_target, qint64 width, qint64 height);

}  // namespace clavory

Q_DECLARE_METATYPE(clavory::ResolutionOption)
