/*
 * Splits the channel list into columns once, at construction, and paints the bubble behind them.
 * The pointer is worked out from the target's global position at each paint.
 */
#include "components/track/channels_view.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>

#include "components/track/channels_column.h"
#include "components/vertical_line.h"

namespace clavory {

ChannelsView::ChannelsView(ChannelList items, QWidget* parent, QWidget* target)
    : QWidget(parent), _items(std::move(items)), _target(target)
{
    _setup_ui();
}

void ChannelsView::_setup_ui()
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 30, 0, 30);
    layout->setSpacing(0);
    const qsizetype n = _items.size();
    // Rounds up: 25 channels give (25 + 24) / 25 = 1 column, 26 give 2, and an empty list gives 0,
    // so the loop adds nothing.
    const qsizetype columns = (n + _max_row_count - 1) / _max_row_count;
    for (qsizetype c = 0; c < columns; ++c) {
        layout->addWidget(new ChannelsColumn(_items.mid(c * _max_row_count, _max_row_count)));
        if (c + 1 < columns) layout->addWidget(new VerticalLine());
    }
}

void ChannelsView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(QColor(38, 38, 38, 204));
    painter.setPen(Qt::transparent);
    const int w = width();
    const int h = height();

    // With no target, or one already deleted, the pointer stays at the left edge, halfway down.
    QPointF tip(0, h / 2.0);
    if (_target) {
        const QPointF local(_target->width(), _target->height() / 2);
        tip = mapFromGlobal(_target->mapToGlobal(local));
    }
    QPainterPath path;
    path.moveTo(tip);
    path.lineTo(tip.x() + 10, tip.y() - 7);
    path.lineTo(tip.x() + 10, tip.y() + 7);
    path.closeSubpath();
    path.addRoundedRect(QRectF(10, 1, w - 9, h - 2), 8, 8);
    // Merged into one outline, since the path's default odd-even fill would leave a hole wherever
    // pointer and bubble overlap.
    painter.drawPath(path.simplified());
}

}  // namespace clavory
