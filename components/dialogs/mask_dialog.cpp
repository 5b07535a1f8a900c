#include "components/dialogs/mask_dialog.h"

#include <QCloseEvent>
#include <QEasingCurve>
#include <QGraphicsDropShadowEffect>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QPropertyAnimation>
#include <QResizeEvent>
#include <QShowEvent>

#include "common/managers/dialog_manager.h"
#include "common/utils/platform.h"
#include "components/dialogs/panel_shadow_effect.h"

namespace clavory {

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
    _end_showing();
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

void MaskDialog::_end_showing()
{
    if (_registered) {
        DialogManager::instance().unregister(_registered_key, this);
        _registered = false;
    }
    if (_watched_window) {
        _watched_window->removeEventFilter(this);
        _watched_window.clear();
    }
    _closed = true;
}

}  // namespace clavory
