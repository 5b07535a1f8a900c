#pragma once
// Quarter-turn arithmetic of the picture's rotation: what the file asks for,
// what libmpv's decoder applies, whether the output stands the right way, and
// the labelled filter that turns the picture when libmpv's own rotation fails.
// Angles are degrees clockwise. Pure functions.

#include <optional>

#include <QString>
#include <QVariant>

namespace clavory {

// The label by which the fallback filter is removed again.
inline const QString ROTATION_FILTER_LABEL = QStringLiteral("@sync-rotation");

// 0, 90, 180 or 270 for an angle within 1 degree of that quarter turn (a
// number, or a text holding one); 0 for any other angle and for non-numbers.
int normalize_rotation(const QVariant& value);

// The clockwise turn still to add to what the decoder applies.
int rotation_correction(const QVariant& display_rotation, const QVariant& decoded_rotation);

// Whether the output has the display's orientation (landscape, portrait or
// square), its sizes swapped for an output rotation of 90 or 270. False for a
// size that is not a positive finite number.
bool orientation_matches(double display_width, double display_height, double output_width,
                         double output_height, const QVariant& output_rotation = 0);

// The fallback filter entry for a display rotation; none for 0.
std::optional<QString> fallback_filter(const QVariant& display_rotation);

}  // namespace clavory
