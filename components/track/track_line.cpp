#include "components/track/track_line.h"

#include <algorithm>
#include <cmath>

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QPointer>

#include "components/track/audio_track.h"
#include "components/track/video_track.h"
#include "common/utils/gui_call_queue.h"

namespace clavory {

TrackLine::TrackLine(qint64 duration, QList<TrackItemModel> items, bool is_linear_mode, QWidget* parent)
    : QFrame(parent), _items(std::move(items)), _duration(duration), _is_linear_mode(is_linear_mode)
{
    _setup_ui();
}

qint64 TrackLine::stretch_units(qint64 ms, qint64 extent)
{
    ms = std::clamp<qint64>(ms, 0, std::max<qint64>(extent, 0));
    if (extent <= kMaxStretchTotal) return ms;
    return std::llround(static_cast<double>(ms) * (static_cast<double>(kMaxStretchTotal) / extent));
}

void TrackLine::_setup_ui()
{
    // The blocks' tints and the gap bars are rules of the row: one style sheet
    // for the whole row instead of one per block keeps a long day quick to draw.
    QString sheet = QStringLiteral(
        "QLabel { font-weight: 700; font-size: 12px; line-height: 24px; color: rgba(204, 204, 204, 1); }\n"
        ".clavory--AudioTrack { background: rgba(0, 255, 153, 0.3); color: rgba(204, 204, 204, 1); }\n"
        ".clavory--VideoTrack { background: rgba(0, 124, 255, 0.3); height: 30px; }\n"
        "QFrame[gap=\"true\"] { border-radius: 4px; height: 30px; background-color: qlineargradient(x1: 0, y1: 0, "
        "x2: 1, y2: 1, stop: 0 #383838, stop: 1 #292929); }");
    if (!_is_linear_mode) sheet += QStringLiteral("\nclavory--TrackLine { background: rgba(255, 255, 255, 11); }");
    setStyleSheet(sheet);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    qint64 extent = _duration;
    for (const TrackItemModel& item : _items) extent = std::max(extent, item.offset + std::max<qint64>(item.duration, 0));
    const auto units = [extent](qint64 ms) { return stretch_units(ms, extent); };

    qint64 last_pos = 0;
    for (const TrackItemModel& item : _items) {
        const qint64 end = item.offset + std::max<qint64>(item.duration, 0);
        if (item.offset > 0) add_gap(layout, static_cast<int>(std::max<qint64>(units(item.offset) - units(last_pos), 0)), _is_linear_mode);
        Track* block = nullptr;
        if (item.type == MediaType::Audio)
            block = new AudioTrack(item.name, QPixmap(), item.duration, item.offset, nullptr, Track::RowStyle);
        else
            block = new VideoTrack(item.name, item.icon, item.duration, item.offset, nullptr, Track::RowStyle);
        // A block that starts before the previous end still follows it: its
        // share runs from the later of its start and that end.
        const qint64 from = std::max(item.offset, last_pos);
        // Polished before it joins the styled row: the row's rules are then
        // worked out once per widget, on joining, and not again when shown.
        block->ensurePolished();
        layout->addWidget(block, static_cast<int>(std::max<qint64>(units(end) - units(from), 0)));
        // Its labels join it a slice of blocks per pass of the loop once the
        // row is shown, not with the build.
        GuiCallQueue::gui().post([block = QPointer<Track>(block)] {
            if (block) block->prepare_labels();
        });
        last_pos = std::max(last_pos, end);
    }
    if (last_pos < _duration) add_gap(layout, static_cast<int>(units(_duration) - units(last_pos)), _is_linear_mode);
}

void TrackLine::add_gap(QBoxLayout* layout, int stretch, bool is_linear_mode)
{
    if (is_linear_mode) {
        auto* gap = new QFrame();
        gap->setProperty("gap", true);
        gap->ensurePolished();
        layout->addWidget(gap, stretch);
    } else {
        layout->addStretch(stretch);
    }
}

void TrackLine::active()
{
    const int count = layout()->count();
    for (int i = 0; i < count; ++i)
        if (QWidget* widget = layout()->itemAt(i)->widget()) widget->setGraphicsEffect(nullptr);
}

void TrackLine::deactive()
{
    const int count = layout()->count();
    for (int i = 0; i < count; ++i) {
        if (QWidget* widget = layout()->itemAt(i)->widget()) {
            auto* effect = new QGraphicsOpacityEffect();
            effect->setOpacity(0.3);
            widget->setGraphicsEffect(effect);
        }
    }
}

}  // namespace clavory
