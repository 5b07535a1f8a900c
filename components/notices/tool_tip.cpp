/*
 * Wraps a view in a translucent pop-up and paints a white body with an arrow behind it. The view
 * sets the height: the event filter watches its resize events and adds the room for the arrow. The
 * placement decides the layout margin, the position taken in the show event and the outline
 * painted, and these three have to agree.
 */
#include "components/notices/tool_tip.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QResizeEvent>

namespace clavory {

namespace {
constexpr int minimum_width = 302;
constexpr int arrow_band = 10;   // room for the arrow below (Top) or above (Bottom) the body
constexpr int right_reach = 54;  // the bubble's right edge lies this far right of the target point
}  // namespace

ToolTip::ToolTip(QWidget* view, QWidget* target, QPoint target_position, QWidget* parent)
    : QWidget(parent), _view(view), _target(target), _pos(target_position)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setWindowFlags(Qt::Popup | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint);

    _layout = new QHBoxLayout(this);
    _layout->setContentsMargins(0, 0, 0, 0);
    _layout->setSpacing(0);
    _layout->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    _layout->addWidget(_view, 1);

    setMinimumWidth(minimum_width);
    _view->installEventFilter(this);
}

void ToolTip::set_view(QWidget* view)
{
    // The old view lives on until the event loop deletes it, but eventFilter compares with _view,
    // so its late resizes are ignored.
    _layout->removeWidget(_view);
    _view->deleteLater();
    _view = view;
    _layout->addWidget(_view, 1);
    _view->installEventFilter(this);
}

void ToolTip::set_placement(ToolTipPlacement placement)
{
    _placement = placement;
    _layout->setContentsMargins(0, placement == ToolTipPlacement::Bottom ? arrow_band : 0, 0, 0);
}

bool ToolTip::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Resize && watched == _view) {
        // A view 200 px high makes a bubble of 210 px. Returning true ends delivery here, so the
        // view's own resizeEvent does not run.
        resize(width(), _view->height() + arrow_band);
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void ToolTip::showEvent(QShowEvent* event)
{
    // With a target at x 500 and a width of 302, x is 252, so the arrow tip, 40 px from the right
    // edge, lies at 514.
    const int x = _pos.x() - width() + right_reach;
    if (_placement == ToolTipPlacement::Top)
        move(x, _pos.y() - height());
    else
        move(x, _pos.y() + (_target ? _target->height() : 0));
    QWidget::showEvent(event);
}

void ToolTip::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // Queued, so that a bubble shown again at once is kept.
    QMetaObject::invokeMethod(
        this, [this] { if (isHidden()) deleteLater(); }, Qt::QueuedConnection);
}

void ToolTip::paintEvent(QPaintEvent*)
{
    const qreal w = width();
    const qreal h = height();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);

    QPainterPath path;
    if (_placement == ToolTipPlacement::Top) {
        // The body ends at 1 + h - 10 = h - 9, where the arrow's base lies: the shapes touch
        // without overlapping, and the path's odd-even fill would leave an overlap empty.
        path.addRoundedRect(1, 1, w - 2, h - arrow_band, 8, 8);
        path.addPolygon(QPolygonF({QPointF(w - 32, h - 9), QPointF(w - 40, h), QPointF(w - 48, h - 9)}));
    } else {
        path.addRoundedRect(1, arrow_band, w - 2, h - arrow_band, 8, 8);
        path.addPolygon(QPolygonF({QPointF(w - 32, 10), QPointF(w - 40, 0), QPointF(w - 48, 10)}));
    }
    painter.setPen(Qt::transparent);
    painter.setBrush(Qt::white);
    painter.drawPath(path);
}

}  // namespace clavory
