#include "components/focus_ring.h"

#include <algorithm>
#include <cstdlib>

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QTextEdit>

namespace clavory {

namespace {

// A place to type: it shows the ring however it got the focus.
bool is_field(const QWidget* widget)
{
    return qobject_cast<const QLineEdit*>(widget) || qobject_cast<const QAbstractSpinBox*>(widget) ||
           qobject_cast<const QTextEdit*>(widget) || qobject_cast<const QPlainTextEdit*>(widget);
}

bool is_control(const QWidget* widget)
{
    return is_field(widget) || qobject_cast<const QAbstractButton*>(widget) ||
           qobject_cast<const QComboBox*>(widget) || qobject_cast<const QAbstractSlider*>(widget) ||
           qobject_cast<const QAbstractItemView*>(widget);
}

// Whether the control showed the ring when it last had the focus.
constexpr char kMarked[] = "focus_ring_marked";

// The control a user sees holding the focus: a spin box's or a drop-down's own
// text field is that spin box or drop-down.
QWidget* control_of(QWidget* widget)
{
    if (qobject_cast<QLineEdit*>(widget)) {
        QWidget* owner = widget->parentWidget();
        if (qobject_cast<QAbstractSpinBox*>(owner) || qobject_cast<QComboBox*>(owner)) return owner;
    }
    return widget;
}

bool by_keyboard_or_program(Qt::FocusReason reason)
{
    return reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason || reason == Qt::ShortcutFocusReason ||
           reason == Qt::OtherFocusReason;
}

// A reason that brings the focus back where it was: the ring comes back as it was.
bool coming_back(Qt::FocusReason reason)
{
    return reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason ||
           reason == Qt::MenuBarFocusReason;
}

// A container that lays out every widget child itself: a splitter makes each
// new child a pane. The ring is never one of its children.
bool lays_out_children(const QWidget* widget) { return qobject_cast<const QSplitter*>(widget); }

// The lowest ancestor of the control the ring may stand in: its parent, or for
// a pane the nearest ancestor above the splitter. Null when there is none.
QWidget* lowest_home(const QWidget* control)
{
    QWidget* home = control->parentWidget();
    while (home && lays_out_children(home)) home = home->parentWidget();
    return home;
}

}  // namespace

class FocusRing::Watcher : public QObject {
public:
    using QObject::QObject;

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        if ((type == QEvent::FocusIn || type == QEvent::FocusOut) && watched->isWidgetType()) {
            const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
            if (type == QEvent::FocusIn)
                focus_in(static_cast<QWidget*>(watched), reason);
            else if (ring)
                ring->_let_go();
        }
        return false;
    }

    void focus_in(QWidget* widget, Qt::FocusReason reason)
    {
        QWidget* control = control_of(widget);
        if (!is_control(control) || control->isWindow()) {
            if (ring) ring->_let_go();
            return;
        }
        const bool marked = is_field(control) || by_keyboard_or_program(reason) ||
                            (coming_back(reason) && control->property(kMarked).toBool());
        control->setProperty(kMarked, marked);
        if (!marked) {
            if (ring) ring->_let_go();
            return;
        }
        if (!ring) {
            QWidget* home = lowest_home(control);
            if (!home) return;
            ring = new FocusRing(home);
        }
        ring->_follow(control);
    }

    QPointer<FocusRing> ring;  // lives in the window of the control it last marked
};

namespace {

QPointer<QObject>& watcher()
{
    static QPointer<QObject> installed;
    return installed;
}

}  // namespace

void FocusRing::install()
{
    if (watcher() || !qApp) return;
    auto* created = new Watcher(qApp);
    watcher() = created;
    qApp->installEventFilter(created);
}

QWidget* FocusRing::marked()
{
    auto* installed = static_cast<Watcher*>(watcher().data());
    if (!installed || !installed->ring || !installed->ring->isVisible()) return nullptr;
    return installed->ring->_target;
}

FocusRing::FocusRing(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    hide();
}

bool FocusRing::_round() const
{
    const auto* button = qobject_cast<const QAbstractButton*>(_target.data());
    return button && button->text().isEmpty() && std::abs(button->width() - button->height()) <= 2;
}

void FocusRing::_follow(QWidget* target)
{
    _let_go();
    QWidget* parent = lowest_home(target);
    if (!parent) return;
    _target = target;
    const int reach = (_round() ? RoundGap : Gap) + Width;
    // The nearest ancestor that has room for the ring all round the control,
    // though never past a splitter: in a pane the pane clips the ring.
    const QRect around = target->rect().adjusted(-reach, -reach, reach, reach);
    while (!parent->isWindow() &&
           !parent->rect().contains(QRect(target->mapTo(parent, around.topLeft()), around.size())) &&
           !lays_out_children(parent->parentWidget()))
        parent = parent->parentWidget();
    if (parentWidget() != parent) setParent(parent);
    for (QWidget* widget = target; widget && widget != parent; widget = widget->parentWidget()) {
        widget->installEventFilter(this);
        _watched.append(widget);
    }
    connect(target, &QObject::destroyed, this, &FocusRing::_let_go);
    _place();
}

void FocusRing::_let_go()
{
    for (const QPointer<QWidget>& widget : std::as_const(_watched))
        if (widget) widget->removeEventFilter(this);
    _watched.clear();
    if (_target) disconnect(_target, &QObject::destroyed, this, &FocusRing::_let_go);
    _target.clear();
    hide();
}

void FocusRing::_place()
{
    if (!_target || !parentWidget() || !_target->isVisible()) {
        hide();
        return;
    }
    const int reach = (_round() ? RoundGap : Gap) + Width;
    const QRect at(_target->mapTo(parentWidget(), QPoint(0, 0)), _target->size());
    setGeometry(at.adjusted(-reach, -reach, reach, reach));
    show();
    raise();
    update();
}

bool FocusRing::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Show:
    case QEvent::Hide:
        _place();
        break;
    case QEvent::ParentChange:
        if (QWidget* target = _target) _follow(target);
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

void FocusRing::paintEvent(QPaintEvent*)
{
    if (!_target) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Colour, Width));
    painter.setBrush(Qt::NoBrush);
    const qreal half = Width / 2.0;
    const QRectF line = QRectF(rect()).adjusted(half, half, -half, -half);
    if (_round()) {
        painter.drawEllipse(line);
        return;
    }
    // The control's own corners, widened by the distance to the ring's line.
    const qreal radius = std::min(8, _target->height() / 2) + Gap + half;
    painter.drawRoundedRect(line, radius, radius);
}

}  // namespace clavory
