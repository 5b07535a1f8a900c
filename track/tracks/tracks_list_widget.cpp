/*
 * Lays out the track rows under a play-head and turns mouse positions into times. Play-head time,
 * timeline span and widget width are the shared state: drawing maps time to x, and a press or drag
 * maps x back to time before emitting the progress of the files shown. Adding a row or changing
 * the zoom recomputes the widget's size, and resize, paint and enable events put the play-head
 * back where the time belongs. A time set from code moves the play-head without a signal, so a
 * listener can write it back without starting a loop.
 */
#include "track/tracks/tracks_list_widget.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include <QMouseEvent>
#include <QVBoxLayout>

#include "components/track/track_line.h"
#include "track/tracks/column_sizing.h"
#include "track/tracks/pointer.h"

namespace clavory {

namespace {

// A NaN or infinity becomes 0, because std::clamp does not tame a NaN. The bound of 1e9 lies
// inside a 32-bit int, so the cast cannot overflow.
int clamp_to_int(double value)
{
    if (!std::isfinite(value)) return 0;
    return static_cast<int>(std::lrint(std::clamp(value, -1e9, 1e9)));
}

}  // namespace

TracksListWidget::TracksListWidget(QWidget* parent, qint64 duration, bool is_linear_mode)
    : QFrame(parent), _parent(parent), _duration(std::max<qint64>(duration, 1)), _is_linear_mode(is_linear_mode)
{
    setStyleSheet(QStringLiteral(
        "\n            clavory--TracksListWidget {\n                background: transparent;\n                border: none;\n"
        "            }\n            TracksFrame {\n                background: transparent;\n            }\n"
        "            #frame {\n                background: none;\n                border: none;\n            }\n"
        "            QAbstractScrollArea {\n                background: transparent;\n                border: none;\n"
        "            }\n        "));
    _frame_layout = new QVBoxLayout(this);
    _frame_layout->setContentsMargins(0, 10, 0, 0);
    // The area is often taller than its rows, since update_size fills the host's height; this
    // keeps the spare room below them.
    _frame_layout->setAlignment(Qt::AlignTop);
    _frame_layout->setSpacing(5);
    // The play-head is a child but not in the layout, so only _place_pointer decides its geometry.
    _pointer = new Pointer(10, this);
    _pointer->raise();
    update_size();
}

TrackLine* TracksListWidget::add_line(const QList<TrackItemModel>& line)
{
    // The row is recorded first so that update_size counts it. add_row alone leaves `lines`
    // untouched, so its items count neither for the height nor in get_files_progress.
    lines.append(line);
    update_size();
    return add_row(line, _is_linear_mode);
}

TrackLine* TracksListWidget::add_row(const QList<TrackItemModel>& items, bool is_linear_mode)
{
    auto* row = new TrackLine(_duration, items, is_linear_mode, this);
    _frame_layout->addWidget(row);
    // A new child is stacked on top of its siblings; lowering the row keeps the play-head above
    // it.
    row->lower();
    return row;
}

void TracksListWidget::clear()
{
    clear_layout_later(_frame_layout);
    lines.clear();
}

void TracksListWidget::clear_in_slices()
{
    clear_layout_in_slices(_frame_layout);
    lines.clear();
}

void TracksListWidget::update_size()
{
    const auto n = static_cast<qint64>(lines.size());
    const QMargins margins = _frame_layout->contentsMargins();
    // 30 px per row, 5 px between rows, plus the margins: three rows give 90 + 10 + 10 = 110. A
    // taller host wins over this.
    const qint64 content = 30 * n + 5 * (n - 1) + margins.top() + margins.bottom();
    const QSize host = host_room(_parent);
    const qint64 height = std::max<qint64>(content, host.height());
    const double width = host.width() * _scale;
    resize(clamp_to_int(width), static_cast<int>(std::min<qint64>(height, 1'000'000'000)));
}

void TracksListWidget::set_scale(double scale)
{
    if (!std::isfinite(scale) || scale <= 0) return;
    _scale = scale;
    update_size();
}

void TracksListWidget::set_offset(double o)
{
    if (!std::isfinite(o)) throw std::invalid_argument("offset must be a number");
    if (o < 0) throw std::invalid_argument("offset can not be negative");
    _offset = o;
    // Only the play-head moves: the rows under it are not repainted.
    _place_pointer();
}

// Nothing is repositioned here; the play-head takes the new span the next time it is placed.
void TracksListWidget::set_duration(qint64 duration) { _duration = std::max<qint64>(duration, 1); }

// Centres the play-head on its time: at width 1000, span 20000 and time 5000, an origin width of
// 10 gives 250 - 5 = 245. A disabled area shows it at time 0, whatever the stored time.
int TracksListWidget::pointer_x() const
{
    const int half = _pointer->origin_width() / 2;
    double x = -half;
    if (isEnabled()) {
        x = width() * _offset / static_cast<double>(_duration) - half;
        if (x < -half) x = -half;
    }
    return clamp_to_int(x);
}

void TracksListWidget::_place_pointer()
{
    _pointer->set_activate(isEnabled());
    const QRect target(pointer_x(), 0, 10, height());
    // This also runs from paintEvent, so the geometry is set only when it differs; moving a child
    // while painting would ask for another repaint.
    if (_pointer->geometry() != target) _pointer->setGeometry(target);
}

// The inverse of pointer_x without the centring: x 250 of 1000 over 20000 ms is 5000 ms.
double TracksListWidget::_offset_at(int x) const
{
    if (width() <= 0) return 0;
    return x * static_cast<double>(_duration) / width();
}

FilesProgress TracksListWidget::get_files_progress() const
{
    FilesProgress progress;
    for (const auto& line : lines) {
        for (const TrackItemModel& item : line) {
            // The end of a block is excluded, so at a cut between two adjoining blocks only the
            // later one counts as covered.
            if (_offset < item.offset || _offset >= item.offset + item.duration) {
                // One file may fill several blocks; an uncovered block must not overwrite the
                // entry of a covered one.
                if (!progress.contains(item.file_path)) progress.insert(item.file_path, {false, -1.0});
            } else {
                // A file of no length stands at its start.
                const double fraction = item.source_duration > 0
                                            ? (item.source_in + (_offset - item.offset)) / item.source_duration
                                            : 0.0;
                // For a block at 10000 with source_in 2000 in a file of 20000, a play-head at
                // 13000 gives (2000 + 3000) / 20000 = 0.25.
                progress.insert(item.file_path, {true, fraction});
            }
        }
    }
    return progress;
}

void TracksListWidget::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) return;
    const int x = event->pos().x();
    update();
    // Arms mouseMoveEvent, which moves the play-head only between this press and the left release.
    clicking = true;
    _offset = std::max(0.0, _offset_at(x));
    _place_pointer();
    emit offset_changed(get_files_progress(), _offset / _duration);
}

void TracksListWidget::mouseMoveEvent(QMouseEvent* event)
{
    if (!clicking) {
        QFrame::mouseMoveEvent(event);
        return;
    }
    // During a drag Qt keeps sending positions beyond the widget's edges; holding x between 0 and
    // the width keeps the reported progress from 0 to 1.
    int x = event->pos().x();
    if (x <= 0)
        x = 0;
    else if (x >= width())
        x = width();
    _offset = _offset_at(x);
    emit offset_changed(get_files_progress(), _offset / _duration);
    _place_pointer();
}

void TracksListWidget::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) clicking = false;
}

void TracksListWidget::paintEvent(QPaintEvent* event)
{
    QFrame::paintEvent(event);
    _place_pointer();
}

void TracksListWidget::resizeEvent(QResizeEvent* event)
{
    QFrame::resizeEvent(event);
    _place_pointer();
}

void TracksListWidget::changeEvent(QEvent* event)
{
    QFrame::changeEvent(event);
    if (event->type() == QEvent::EnabledChange) {
        // The enabled state feeds both the position and the activation of the play-head, and the
        // update redraws it even if its geometry stayed the same.
        _place_pointer();
        _pointer->update();
    }
}

}  // namespace clavory
