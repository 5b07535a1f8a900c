/*
 * Wraps a ChannelsView in a popup window and moves it at each show, as the target may have moved
 * in between. showEvent gathers the global measures and placement turns them into a position
 * without touching a widget.
 */
#include "components/track/channels_widget.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QScreen>

#include "components/track/channels_view.h"

namespace clavory {

ChannelsWidget::ChannelsWidget(ChannelList items, QWidget* target, QWidget* parent)
    : QWidget(parent), _items(std::move(items)), _target(target)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setWindowFlags(Qt::Popup | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint);
    _setup_ui();
}

void ChannelsWidget::_setup_ui()
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // Adding the view to the layout makes this popup its parent, whichever parent it was built
    // with.
    _view = new ChannelsView(_items, parentWidget(), _target);
    layout->addWidget(_view);
}

QPoint ChannelsWidget::placement(QPoint anchor, int target_height, int view_height, int screen_height,
                                 int window_top, int window_height, const QMargins& margins)
{
    const int x = anchor.x() - margins.left();
    int y = anchor.y() - view_height / 2 + target_height / 2 - margins.top();
    // Example: anchor y 900, target 30, view 400, no margins give 715; on a 1080 screen 1115 is
    // too low, so y becomes 670. A window ending at 1000 then lifts it to 590.
    if (screen_height > 0 && y + view_height > screen_height) y = screen_height - view_height - 10;
    if (y + view_height > window_top + window_height) y = window_top + window_height - view_height - 10;
    return {x, y};
}

void ChannelsWidget::showEvent(QShowEvent*)
{
    if (!_target) return;
    const QPoint anchor = _target->mapToGlobal(QPoint(_target->width(), 0));
    QWidget* window = _target->window();
    const QPoint window_top = window->mapToGlobal(QPoint(0, 0));
    // Off every screen the popup still opens; only the window's bottom holds it then.
    const QScreen* screen = QApplication::screenAt(anchor);
    const int screen_height = screen ? screen->size().height() : 0;
    move(placement(anchor, _target->height(), _view->sizeHint().height(), screen_height, window_top.y(),
                   window->height(), layout()->contentsMargins()));
}

}  // namespace clavory
