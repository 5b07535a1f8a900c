#include "components/notices/toast.h"

#include <QCloseEvent>
#include <QGraphicsOpacityEffect>
#include <QGuiApplication>
#include <QLabel>
#include <QPropertyAnimation>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

#include "common/utils/platform.h"
#include "common/widget_extension.h"

namespace clavory {

namespace {
constexpr int label_max_width = 720;
}

Toast::Toast(const QString& content, int duration, QWidget* parent)
    : QFrame(parent), content(content), duration(duration), _parent(parent)
{
    setFrameShape(QFrame::Box);
    setMinimumWidth(0);

    content_label = new QLabel(content);
    // Notices carry paths and texts from files: never rendered as rich text.
    content_label->setTextFormat(Qt::PlainText);
    content_label->setContentsMargins(30, 15, 30, 15);
    content_label->setMaximumWidth(label_max_width);

    opacityEffect = new QGraphicsOpacityEffect(this);
    opacityEffect->setOpacity(1.0);
    setGraphicsEffect(opacityEffect);
    opacity_animation = new QPropertyAnimation(opacityEffect, "opacity", this);

    _set_style_sheet();

    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(content_label);

    _ajust_text();
    adjustSize();
    setMinimumHeight(50);
    setAttribute(Qt::WA_TranslucentBackground);
    // A notice only informs: a frameless tool window that stays over its parent,
    // shown without being activated and transparent to input, so the key or the
    // click meant for the window below still reaches it. (A pop-up would hold the
    // keyboard and the mouse for as long as it shows.)
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);
    setWindowFlags(Qt::FramelessWindowHint | Qt::Tool | Qt::WindowTransparentForInput |
                   Qt::WindowDoesNotAcceptFocus | Qt::NoDropShadowWindowHint);
}

Toast* Toast::create(const QString& content, int duration, QWidget* parent)
{
    auto* toast = new Toast(content, duration, parent);
    toast->show();
    return toast;
}

void Toast::_set_style_sheet()
{
    content_label->setObjectName(QStringLiteral("contentLabel"));
    setStyleSheet(QStringLiteral("clavory--Toast { border: none; }"
                                 "#contentLabel {"
                                 " outline: none;"
                                 " background-color: rgba(120, 120, 120, 1);"
                                 " border-radius: 25px;"
                                 " border: none;"
                                 " min-height: 50px;"
                                 " color: rgba(255, 255, 255, 1);"
                                 " font-size: 16px;"
                                 " line-height: 20px;"
                                 " font-weight: 500;"
                                 "}"));
}

void Toast::_ajust_text()
{
    // Measured in the font the style sheet gives the label and against the room
    // its margins leave, so that no line is cut off at the pill's maximum width.
    content_label->ensurePolished();
    const QMargins margins = content_label->contentsMargins();
    const int room = content_label->maximumWidth() - margins.left() - margins.right();
    // Characters are measured by their advance: ink widths leave out the spaces.
    const QFontMetrics metrics = content_label->fontMetrics();
    const auto advance = [&metrics](const QString& character) { return metrics.horizontalAdvance(character); };
    content_label->setText(WidgetExtension::wrap_line(advance, content, room));
}

void Toast::showEvent(QShowEvent* event)
{
    QFrame::showEvent(event);
    if (duration >= 0) QTimer::singleShot(duration, this, &Toast::_fade_out);

    const int top = is_windows() ? 40 : 20;
    if (_parent) {
        const int x = static_cast<int>(std::nearbyint((_parent->width() - width()) / 2.0));
        move(_parent->mapToGlobal(QPoint(x, top)));
        return;
    }
    // No parent to centre over: the screen stands in for it.
    const QScreen* target = screen() ? screen() : QGuiApplication::primaryScreen();
    if (!target) return;
    const QRect area = target->availableGeometry();
    const int x = static_cast<int>(std::nearbyint((area.width() - width()) / 2.0));
    move(area.topLeft() + QPoint(x, top));
}

void Toast::_fade_out()
{
    if (_close) return;
    opacity_animation->setDuration(200);
    opacity_animation->setStartValue(1.0);
    opacity_animation->setEndValue(0.0);
    connect(opacity_animation, &QPropertyAnimation::finished, this, &QWidget::close, Qt::UniqueConnection);
    opacity_animation->start();
}

void Toast::closeEvent(QCloseEvent* event)
{
    emit closed();
    deleteLater();
    _close = true;
    event->accept();
}

}  // namespace clavory
