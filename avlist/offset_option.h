#pragma once
// The unit an offset was entered in, and the offset as rows and tiles keep it so
// that the offset dialog can show it again in that unit.

#include <QMetaType>
#include <QtGlobal>

namespace clavory {

// Plain integers: stored, compared and sent as such (the bridge's offset signal
// carries one). No unit has the value 0.
namespace OffsetType {
inline constexpr int Seconds = 1;
inline constexpr int Frames = 2;
inline constexpr int Timecode = 3;
}  // namespace OffsetType

// Never changed once made; rows and tiles may share one.
struct OffsetOption {
    qint64 msecs = 0;  // whole milliseconds, signed
    int type = OffsetType::Seconds;
};

// The largest offset the library takes, in milliseconds either way: values
// beyond it are clamped before they reach the bridge.
inline constexpr qint64 max_offset_msecs = 2147483647;

// `msecs` clamped to what the library takes.
inline int clamped_offset_msecs(qint64 msecs)
{
    return static_cast<int>(qBound(-max_offset_msecs, msecs, max_offset_msecs));
}

}  // namespace clavory

Q_DECLARE_METATYPE(clavory::OffsetOption)
