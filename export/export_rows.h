#pragma once
// The rows of the export dialogs' fixed choice lists.

#include <QMetaType>
#include <QString>

namespace clavory {

// One frame-rate choice: the text shown, frames per second as the text writes
// it (23.98, not 24000/1001; 0 where the row names no rate) and drop frame.
struct FrameRateRow {
    QString label;
    double rate = 0;
    bool is_df = false;
    bool operator==(const FrameRateRow&) const = default;
};

// One audio sample-rate choice: the text shown and the rate in kilohertz.
struct AudioFormatRow {
    QString label;
    double khz = 0;
    bool operator==(const AudioFormatRow&) const = default;
};

}  // namespace clavory

Q_DECLARE_METATYPE(clavory::FrameRateRow)
Q_DECLARE_METATYPE(clavory::AudioFormatRow)
