/*
 * Shows a content widget in a popup window beside its anchor. open() measures the content, finds a
 * place on the anchor's screen, then shows the popup and animates its position. Width and height
 * limits are read at that moment, so a change made while the popup is open waits for the next
 * open(). Every way of closing ends in hideEvent(), which reports closed().
 */
#include "components/combo_popup.h"

#include <QEasingCurve>
#include <QGuiApplication>
#include <QPropertyAnimation>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>

namespace clavory {

namespace {

constexpr int slide_ms = 120;

// Both radio indicator states are 16 px across, 14 + 2 * 1 unchecked and 8 + 2 * 4 checked, so the
// text does not shift and the radius of 8 gives a circle.
const char* popup_style_sheet = R"(
    clavory--ComboPopup {
        background: rgb(45, 45, 45);
        border: 1px solid rgb(64, 64, 64);
    }
    QListWidget {
        background: transparent;
        border: none;
        outline: none;
        color: rgb(230, 230, 230);
        font-size: 14px;
        padding: 4px 0;
    }
    QListWidget::item {
        height: 36px;
        padding-left: 12px;
        padding-right: 40px;
        border: none;
    }
    QListWidget::item:hover, QListWidget::item:selected {
        background: rgba(255, 255, 255, 20);
        color: rgb(255, 255, 255);
    }
    clavory--HorizontalLine { color: rgb(64, 64, 64); margin: 0 12px; }
    QRadioButton { color: rgb(230, 230, 230); font-size: 14px; padding: 8px 12px; spacing: 10px; }
    QRadioButton::indicator {
        width: 14px; height: 14px; border-radius: 8px;
        border: 1px solid rgb(140, 140, 140); background: transparent;
    }
    QRadioButton::indicator:checked {
        width: 8px; height: 8px; border-radius: 8px;
        border: 4px solid rgb(47, 123, 245); background: rgb(255, 255, 255);
    }
    QScrollBar:vertical { background: transparent; width: 6px; margin: 2px; }
    QScrollBar::handle:vertical { background: rgb(90, 90, 90); border-radius: 3px; min-height: 24px; }
    QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }
)";

}  // namespace

ComboPopup::ComboPopup(QWidget* anchor) : QFrame(anchor, Qt::Popup | Qt::FramelessWindowHint), _anchor(anchor)
{
    // A press on the drop-down that closes the popup must not open it again.
    setAttribute(Qt::WA_NoMouseReplay);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->setSpacing(0);
    _set_style_sheet();
}

void ComboPopup::_set_style_sheet() { setStyleSheet(QString::fromLatin1(popup_style_sheet)); }

void ComboPopup::set_content(QWidget* content)
{
    // The old content is deleted here, so the new one must be a different widget; null leaves the
    // popup empty.
    if (_content) {
        layout()->removeWidget(_content);
        delete _content;
    }
    _content = content;
    if (_content) layout()->addWidget(_content);
}

void ComboPopup::set_width(int width) { _width = width; }

void ComboPopup::set_maximum_height(int height) { _maximum_height = std::max(0, height); }

QSize ComboPopup::_popup_size() const
{
    const QMargins margins = contentsMargins() + layout()->contentsMargins();
    const QSize content = _content ? _content->sizeHint() : QSize(0, 0);
    const int natural_width = content.width() + margins.left() + margins.right();
    // With margins of 1 on each side, no fixed width and an anchor 240 wide, content of 200 x 500
    // gives 202 x 502, which opens as 240 x 380 under the default limit.
    const int width = _width > 0 ? _width : std::max(natural_width, _anchor->width());
    const int height = std::min(content.height() + margins.top() + margins.bottom(), _maximum_height);
    return {width, height};
}

QRect ComboPopup::_place(const QSize& size) const
{
    const QPoint below = _anchor->mapToGlobal(QPoint(0, _anchor->height() + Offset));
    QRect rect(below, size);
    QScreen* screen = _anchor->screen() ? _anchor->screen() : QGuiApplication::primaryScreen();
    if (!screen) return rect;
    const QRect room = screen->availableGeometry();
    // For an anchor at y 900, 40 high, a 380 high popup would span 945 to 1324; on a screen ending
    // at 1079 it moves up to 900 - 5 - 380 = 515. If it fits neither way, it stays below.
    if (rect.bottom() > room.bottom()) {
        const QPoint above = _anchor->mapToGlobal(QPoint(0, -Offset - size.height()));
        if (above.y() >= room.top()) rect.moveTopLeft(above);
    }
    if (rect.right() > room.right()) rect.moveRight(room.right());
    // The left edge is corrected last, so it stays visible when the popup is wider than the
    // screen.
    if (rect.left() < room.left()) rect.moveLeft(room.left());
    return rect;
}

void ComboPopup::open()
{
    // A slide still running would go on moving the popup towards its old target.
    if (_slide) _slide->stop();
    const QSize size = _popup_size();
    _target = _place(size);
    resize(size);
    setFixedSize(size);
    // Slide in from the drop-down's edge across the gap.
    const bool above = _target.top() < _anchor->mapToGlobal(QPoint(0, 0)).y();
    // A popup below with its target at y 945 starts at 940, the anchor's bottom edge; one above
    // starts 5 px lower than its target.
    const QPoint start = _target.topLeft() + QPoint(0, above ? Offset : -Offset);
    move(start);
    show();
    if (_content) _content->setFocus();
    auto* slide = new QPropertyAnimation(this, "pos", this);
    slide->setDuration(slide_ms);
    slide->setStartValue(start);
    slide->setEndValue(_target.topLeft());
    slide->setEasingCurve(QEasingCurve::OutCubic);
    // The animation deletes itself when it stops; the QPointer then turns null, which the checks
    // before stop() rely on.
    _slide = slide;
    slide->start(QAbstractAnimation::DeleteWhenStopped);
}

void ComboPopup::hideEvent(QHideEvent* event)
{
    if (_slide) _slide->stop();
    QFrame::hideEvent(event);
    emit closed();
}

}  // namespace clavory
