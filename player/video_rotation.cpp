/*
 * Reduces loosely typed angles to quarter turns and builds the other answers on that one step. The
 * correction, the orientation check and the fallback filter pass their angles through
 * normalize_rotation first, so an unusable angle counts as 0 in each of them.
 */
#include "player/video_rotation.h"

#include <cmath>

namespace clavory {

int normalize_rotation(const QVariant& value)
{
    bool ok = false;
    double rotation = 0;
    if (value.typeId() == QMetaType::QString)
        rotation = value.toString().trimmed().toDouble(&ok);
    else if (value.canConvert<double>() && value.isValid() && value.typeId() != QMetaType::QVariantMap &&
             value.typeId() != QMetaType::QVariantList)
        rotation = value.toDouble(&ok);
    if (!ok || !std::isfinite(rotation)) return 0;
    double normalized = std::fmod(rotation, 360.0);
    // fmod keeps the sign of its first argument: -90 stays -90 and becomes 270 here.
    if (normalized < 0) normalized += 360.0;
    // The outer fmod folds a full turn back to 0: 359.5 rounds to 360, which then snaps to 0.
    const double snapped = std::fmod(std::nearbyint(normalized / 90.0) * 90.0, 360.0);
    const double direct = std::fabs(normalized - snapped);
    // The distance is taken round the circle, so 359.5 lies 0.5 away from 0, not 359.5.
    const double circular = std::min(direct, 360.0 - direct);
    return circular <= 1.0 ? int(snapped) : 0;
}

int rotation_correction(const QVariant& display_rotation, const QVariant& decoded_rotation)
{
    const int turn = normalize_rotation(display_rotation) - normalize_rotation(decoded_rotation);
    // The % operator keeps the sign, so 360 is added: 0 minus 270 gives -270, then 90.
    return ((turn % 360) + 360) % 360;
}

namespace {
int orientation(double width, double height) { return width > height ? 1 : (width < height ? -1 : 0); }
}  // namespace

bool orientation_matches(double display_width, double display_height, double output_width,
                         double output_height, const QVariant& output_rotation)
{
    for (const double size : {display_width, display_height, output_width, output_height})
        if (!std::isfinite(size) || size <= 0) return false;
    const int rotation = normalize_rotation(output_rotation);
    if (rotation == 90 || rotation == 270) std::swap(output_width, output_height);
    return orientation(display_width, display_height) == orientation(output_width, output_height);
}

std::optional<QString> fallback_filter(const QVariant& display_rotation)
{
    switch (normalize_rotation(display_rotation)) {
    case 90: return ROTATION_FILTER_LABEL + QStringLiteral(":lavfi=[transpose=clock]");
    case 180: return ROTATION_FILTER_LABEL + QStringLiteral(":lavfi=[hflip,vflip]");
    case 270: return ROTATION_FILTER_LABEL + QStringLiteral(":lavfi=[transpose=cclock]");
    default: return std::nullopt;
    }
}

}  // namespace clavory
