/*
 * Wraps the view in a popup window, positions it on each show and watches the view's close event
 * to close itself.
 */
#include "userbits/user_bits_widget.h"

#include <QEvent>
#include <QHBoxLayout>

#include "userbits/user_bits_view.h"

namespace clavory {

UserBitsWidget::UserBitsWidget(QWidget* target, QWidget* parent) : QWidget(parent), _target(target)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setWindowFlags(Qt::Popup | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint);
    // A closed popup is never shown again: it goes with its view.
    setAttribute(Qt::WA_DeleteOnClose);
    setMinimumWidth(285);
    auto* layout = new QHBoxLayout(this);
    _view = new UserBitsView(this);
    _view->installEventFilter(this);
    layout->addWidget(_view);
}

QPoint UserBitsWidget::placement() const
{
    const QMargins m = layout()->contentsMargins();
    if (!_target) return pos();
    const QPoint target = _target->mapToGlobal(QPoint(0, 0));
    const int x = target.x() - _view->width() + 10;
    // The top margin is subtracted because the view starts that far below the window's edge.
    // Target y 400 and height 40, view hint 300, margin 9: 400 - 150 + 20 - 9 = 261, so both
    // centres lie at 420.
    const int y = target.y() - _view->sizeHint().height() / 2 + _target->height() / 2 - m.top();
    return {x, y};
}

void UserBitsWidget::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    move(placement());
}

bool UserBitsWidget::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == _view && event->type() == QEvent::Close) close();
    return QWidget::eventFilter(watched, event);
}

}  // namespace clavory
