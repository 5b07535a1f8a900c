#pragma once
// The timeline rows area: the rows stacked from the top, as wide as its host's
// viewport times the zoom factor, with the play-head above them. A left press
// or drag moves the play-head and reports where it stands, on the whole
// timeline (0 to 1) and in every file shown; setting `offset` (milliseconds)
// moves it without a report.
//
// Times are milliseconds in double or 64-bit integers; the span is never below
// 1 ms, so no position or progress divides by zero.

#include <map>
#include <utility>

#include <QFrame>
#include <QList>
#include <QMap>
#include <QPointer>
#include <QString>

#include "components/track/track_item_model.h"

class QVBoxLayout;

namespace clavory {

class Pointer;
class TrackLine;

// File path to (the play-head is over one of its blocks, the fraction of the
// whole file at the play-head, -1 when not covered).
using FilesProgress = QMap<QString, std::pair<bool, double>>;

class TracksListWidget : public QFrame {
    Q_OBJECT

public:
    TracksListWidget(QWidget* parent, qint64 duration, bool is_linear_mode);

    TrackLine* add_line(const QList<TrackItemModel>& line);
    TrackLine* add_row(const QList<TrackItemModel>& items, bool is_linear_mode);
    void clear();
    // As clear(), for a timeline left empty: the rows go a slice per pass of the loop.
    void clear_in_slices();
    void update_size();
    // A zoom factor that is not a finite number above 0 is ignored.
    void set_scale(double scale);
    double scale() const { return _scale; }

    double offset() const { return _offset; }
    // Throws std::invalid_argument for a negative or non-finite time and keeps
    // the old one; emits nothing.
    void set_offset(double o);
    qint64 duration() const { return _duration; }
    // Kept at least 1 ms.
    void set_duration(qint64 duration);
    void set_is_linear_mode(bool b) { _is_linear_mode = b; }
    FilesProgress get_files_progress() const;

    // The play-head's x for the area's width and state now.
    int pointer_x() const;
    Pointer* pointer() const { return _pointer; }

    QList<QList<TrackItemModel>> lines;
    bool clicking = false;

signals:
    void offset_changed(const clavory::FilesProgress& files_progress, double overall_progress);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void _place_pointer();
    double _offset_at(int x) const;

    QPointer<QWidget> _parent;
    QVBoxLayout* _frame_layout = nullptr;
    qint64 _duration;
    bool _is_linear_mode;
    double _scale = 1;
    double _offset = 0;
    Pointer* _pointer = nullptr;
};

}  // namespace clavory
