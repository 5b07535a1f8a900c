#include "components/dialogs/mask_dialog.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCloseEvent>
#include <QEasingCurve>
#include <QGraphicsDropShadowEffect>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QResizeEvent>
#include <QShowEvent>
#include <QTextEdit>
#include <QTimer>

#include <utility>

#include "common/managers/dialog_manager.h"
#include "common/utils/platform.h"
#include "components/dialogs/panel_shadow_effect.h"

namespace clavory {

namespace {

// As Qt's own Tab walk decides: a control that shows, is enabled and takes the
// focus by Tab itself (not through a proxy).
bool takes_tab_focus(const QWidget* widget)
{
    return widget->isVisible() && widget->isEnabled() && (widget->focusPolicy() & Qt::TabFocus) == Qt::TabFocus &&
           !widget->focusProxy();
}

// A place to type: a text or number entry that is not read-only.
bool is_field(const QWidget* widget)
{
    if (const auto* line = qobject_cast<const QLineEdit*>(widget)) return !line->isReadOnly();
    if (const auto* spin = qobject_cast<const QAbstractSpinBox*>(widget)) return !spin->isReadOnly();
    if (const auto* text = qobject_cast<const QTextEdit*>(widget)) return !text->isReadOnly();
    if (const auto* plain = qobject_cast<const QPlainTextEdit*>(widget)) return !plain->isReadOnly();
    return false;
}

bool is_default_button(const QWidget* widget)
{
    const auto* button = qobject_cast<const QPushButton*>(widget);
    return button && (button->isDefault() || button->property("style").toString() == QLatin1String("primary"));
}

}  // namespace

MaskDialog::MaskDialog(QWidget* parent) : QDialog(parent)
{
    Q_ASSERT_X(parent, "MaskDialog", "a masked dialog needs the window it covers as its parent");

    _h_box_layout = new QHBoxLayout(this);
    _h_box_layout->setContentsMargins(0, 0, 0, 0);
    _h_box_layout->setSpacing(0);

    // Created before the panel, so that the panel lies above the tint.
    window_mask = new QWidget(this);

    content = new DialogFrame(this);
    content->setObjectName(QStringLiteral("root"));
    content->setFrameShape(QFrame::WinPanel);

    // Frameless alone: no window type, so the dialog is a child widget of the parent.
    setWindowFlags(Qt::FramelessWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_DeleteOnClose);

    if (parent) setGeometry(0, 0, parent->width(), parent->height());
    window_mask->resize(size());
    window_mask->setStyleSheet(QStringLiteral("background:rgba(27, 27, 27, 0.8)"));

    _h_box_layout->addWidget(content, 0, _content_alignment);
    set_shadow_effect();

    if (parent) {
        _watched_window = window();
        _watched_window->installEventFilter(this);
    }
}

MaskDialog::~MaskDialog()
{
    // Destroyed while showing (its window went first): the registry must not keep it.
    _end_showing(false);
}

void MaskDialog::set_content_alignment(Qt::Alignment alignment)
{
    _content_alignment = alignment;
    _h_box_layout->setAlignment(content, alignment);
}

void MaskDialog::set_shadow_effect(qreal blur_radius, QPointF offset, const QColor& color)
{
    auto* shadow = new QGraphicsDropShadowEffect(content);
    shadow->setBlurRadius(blur_radius);
    shadow->setOffset(offset);
    shadow->setColor(color);
    content->setGraphicsEffect(shadow);
}

void MaskDialog::keep_shadow_while_panel_repaints()
{
    auto* plain = qobject_cast<QGraphicsDropShadowEffect*>(content->graphicsEffect());
    if (!plain || qobject_cast<PanelShadowEffect*>(plain)) return;
    auto* shadow = new PanelShadowEffect(content);
    shadow->setBlurRadius(plain->blurRadius());
    shadow->setOffset(plain->offset());
    shadow->setColor(plain->color());
    content->setGraphicsEffect(shadow);
}

void MaskDialog::set_mask_color(const QColor& color)
{
    window_mask->setStyleSheet(QStringLiteral("background: rgba(%1, %2, %3, %4)")
                                   .arg(color.red())
                                   .arg(color.green())
                                   .arg(color.blue())
                                   .arg(color.alpha()));
}

QString MaskDialog::registry_key() const
{
    const QString name = QString::fromLatin1(metaObject()->className());
    const qsizetype scope = name.lastIndexOf(QStringLiteral("::"));
    return scope < 0 ? name : name.mid(scope + 2);
}

bool MaskDialog::event(QEvent* event)
{
    // Space on a focused button of the panel presses that button, as a typed
    // space goes into a field: it never reaches the window's Space shortcut.
    if (event->type() == QEvent::ShortcutOverride) {
        const auto* key = static_cast<QKeyEvent*>(event);
        QWidget* focus = window()->focusWidget();
        if (key->key() == Qt::Key_Space && (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier &&
            qobject_cast<QAbstractButton*>(focus) && content->isAncestorOf(focus)) {
            event->accept();
            return true;
        }
    }
    return QDialog::event(event);
}

bool MaskDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == window() && event->type() == QEvent::Resize)
        resize(static_cast<QResizeEvent*>(event)->size());
    return QDialog::eventFilter(watched, event);
}

void MaskDialog::resizeEvent(QResizeEvent* event)
{
    window_mask->resize(event->size());
    QDialog::resizeEvent(event);
}

void MaskDialog::set_escape_button(QAbstractButton* button)
{
    _escape_set = true;
    _escape_button = button;
}

QList<QWidget*> MaskDialog::panel_focus_chain() const
{
    QList<QWidget*> chain;
    for (QWidget* widget = content->nextInFocusChain(); widget && widget != content;
         widget = widget->nextInFocusChain()) {
        if (content->isAncestorOf(widget) && takes_tab_focus(widget)) chain.append(widget);
    }
    return chain;
}

QWidget* MaskDialog::focus_on_show() const
{
    const QList<QWidget*> chain = panel_focus_chain();
    for (QWidget* widget : chain)
        if (is_field(widget)) return widget;
    for (QWidget* widget : chain)
        if (is_default_button(widget)) return widget;
    return content;
}

void MaskDialog::_take_focus()
{
    QWidget* before = window()->focusWidget();
    if (before && before != this && !isAncestorOf(before)) {
        _focus_before = before;
        // A dialog opened over another one: should the focus's own place be
        // gone when this one ends, the focus follows that dialog's way back.
        for (QWidget* up = before->parentWidget(); up; up = up->parentWidget()) {
            if (auto* dialog = qobject_cast<MaskDialog*>(up)) {
                _focus_before_dialog = dialog;
                break;
            }
        }
    }
    if (QWidget* first = focus_on_show()) first->setFocus(Qt::OtherFocusReason);
}

QWidget* MaskDialog::_focus_return() const
{
    if (_focus_before && _focus_before->isVisible() && _focus_before->isEnabled()) return _focus_before;
    return _focus_before_dialog ? _focus_before_dialog->_focus_return() : nullptr;
}

void MaskDialog::keyPressEvent(QKeyEvent* event)
{
    if (!event->matches(QKeySequence::Cancel) || !_escape_set) {
        QDialog::keyPressEvent(event);
        return;
    }
    event->accept();
    if (_escape_button && _escape_button->isVisible() && _escape_button->isEnabled()) _escape_button->click();
}

// Tab and Backtab reach this from every control inside the dialog: they go
// round the panel and never on to the window's controls behind the mask.
bool MaskDialog::focusNextPrevChild(bool next)
{
    if (_closed || !isVisible()) return QDialog::focusNextPrevChild(next);
    QWidget* from = window()->focusWidget();
    if (!from || !content->isAncestorOf(from)) from = content;
    for (QWidget* widget = next ? from->nextInFocusChain() : from->previousInFocusChain(); widget && widget != from;
         widget = next ? widget->nextInFocusChain() : widget->previousInFocusChain()) {
        if (content->isAncestorOf(widget) && takes_tab_focus(widget)) {
            widget->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            return true;
        }
    }
    return true;  // nothing else in the panel takes the focus: it stays
}

void MaskDialog::showEvent(QShowEvent* event)
{
    if (!_registered && !_closed) {
        _registered_key = registry_key();
        DialogManager::instance().register_dialog(_registered_key, this);
        _registered = true;
    }
    if (is_windows()) {
        auto* effect = new QGraphicsOpacityEffect(this);
        setGraphicsEffect(effect);
        auto* fade_in = new QPropertyAnimation(effect, "opacity", this);
        fade_in->setStartValue(0.0);
        fade_in->setEndValue(1.0);
        fade_in->setDuration(200);
        fade_in->setEasingCurve(QEasingCurve::InSine);
        connect(fade_in, &QPropertyAnimation::finished, effect, &QObject::deleteLater);
        fade_in->start();
    }
    QDialog::showEvent(event);
    if (!_closed) {
        _set_tool_windows_aside();
        _take_focus();
    }
}

void MaskDialog::_set_tool_windows_aside()
{
    QWidget* covered = window();
    if (!covered || covered == this) return;
    // A tool window stays above the window it belongs to, whatever is raised:
    // over the panel it would hide the dialog the window now waits for. A
    // notice that takes no input is left to come and go on its own.
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (top == covered || !top->isVisible() || top->windowType() != Qt::Tool) continue;
        if (top->windowFlags().testFlag(Qt::WindowTransparentForInput)) continue;
        if (!top->parentWidget() || top->parentWidget()->window() != covered) continue;
        _aside.append({top, top->pos()});
        top->hide();
    }
}

void MaskDialog::_bring_tool_windows_back(bool now)
{
    if (_aside.isEmpty()) return;
    QList<AsideWindow> aside = std::exchange(_aside, {});
    if (now) {
        _return_aside(window(), this, std::move(aside));
        return;
    }
    // Destroyed while showing, most often with its window, which is then half-way
    // through deleting its children: nothing of the window is touched now. Once the
    // event loop runs again a window that went has taken the windows put aside (its
    // own children) with it, and nothing comes back; a window that stays gets them
    // back, or hands them on to a dialog still showing over it.
    QTimer::singleShot(0, qApp, [covered = QPointer<QWidget>(_watched_window), aside = std::move(aside)]() mutable {
        if (covered) _return_aside(covered, nullptr, std::move(aside));
    });
}

void MaskDialog::_return_aside(QWidget* covered, const MaskDialog* ending, QList<AsideWindow> aside)
{
    // Another dialog still shows over the window: they come back with it.
    if (covered) {
        for (MaskDialog* other : covered->findChildren<MaskDialog*>()) {
            if (other != ending && !other->_closed && other->isVisible()) {
                other->_aside += aside;
                return;
            }
        }
    }
    for (const AsideWindow& entry : aside) {
        QWidget* top = entry.window;
        if (!top) continue;
        // Back where it stood, without taking the keyboard from the window.
        const bool quiet = top->testAttribute(Qt::WA_ShowWithoutActivating);
        top->setAttribute(Qt::WA_ShowWithoutActivating, true);
        top->show();
        top->move(entry.position);
        top->setAttribute(Qt::WA_ShowWithoutActivating, quiet);
    }
}

void MaskDialog::closeEvent(QCloseEvent* event)
{
    _end_showing();
    QDialog::closeEvent(event);
}

// Qt ends a dialog through done() (accept(), reject(), the Escape key) without a
// close event reaching closeEvent(), so the registration ends here as well.
void MaskDialog::done(int result)
{
    _end_showing();
    QDialog::done(result);
}

void MaskDialog::_end_showing(bool give_focus_back)
{
    // Before the dialog hides, while the focus still stands inside it; a
    // dialog over this one that holds the focus keeps it.
    if (give_focus_back && !_closed) {
        QWidget* focus = window()->focusWidget();
        if (!focus || focus == this || isAncestorOf(focus)) {
            // As a popup gives it back: the control looks as it did before.
            if (QWidget* back = _focus_return()) back->setFocus(Qt::PopupFocusReason);
        }
    }
    if (_registered) {
        DialogManager::instance().unregister(_registered_key, this);
        _registered = false;
    }
    if (!_closed) _bring_tool_windows_back(give_focus_back);
    // A destroyed dialog leaves its window alone, which may be going itself: the
    // window forgets a filter that has gone by itself.
    if (_watched_window && give_focus_back) _watched_window->removeEventFilter(this);
    _watched_window.clear();
    _closed = true;
}

}  // namespace clavory
