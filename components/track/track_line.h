#pragma once
// One row of the timeline: the clip blocks of one sync track in the order
// given, each as wide as its share of the row's span, with gaps for the time in
// which the track has nothing. In linear time mode the gaps are dark bars and
// the row has no background; otherwise the gaps are empty over a faint row.
//
// The row computes no pixels: times become the stretch factors of its layout.
// Stretch factors are ints, so a span longer than kMaxStretchTotal ms (about
// 28 hours) is scaled down to that total, rounding the ends of the items rather
// than their lengths so that no error adds up along the row. A gap before an
// item that starts before the previous one ended is empty, never negative.

#include <QFrame>
#include <QList>

#include "components/track/track_item_model.h"

class QBoxLayout;

namespace clavory {

class TrackLine : public QFrame {
    Q_OBJECT

public:
    static constexpr qint64 kMaxStretchTotal = 100'000'000;

    TrackLine(qint64 duration, QList<TrackItemModel> items, bool is_linear_mode, QWidget* parent = nullptr);

    void active();
    void deactive();
    void add_gap(QBoxLayout* layout, int stretch, bool is_linear_mode);

    const QList<TrackItemModel>& items() const { return _items; }
    qint64 duration() const { return _duration; }

    // The stretch units of a time on a row whose times reach up to `extent` ms.
    static qint64 stretch_units(qint64 ms, qint64 extent);

private:
    void _setup_ui();

    QList<TrackItemModel> _items;
    qint64 _duration;
    bool _is_linear_mode;
};

}  // namespace clavory
