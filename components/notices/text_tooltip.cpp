/*
 * Wraps one plain-text label in a styled container inside a frameless window and places that
 * window beside its parent. The constructor builds everything through setup(), which reads the
 * text once, so assigning `text` later does not change the label. The show event sets the position
 * anew on each showing, and the hide event queues a deletion that is dropped if the window has
 * been shown again by then.
 */
#include "components/notices/text_tooltip.h"

#include <QLabel>
#include <QVBoxLayout>

namespace clavory {

TextTooltip::TextTooltip(QWidget* parent, const QString& text) : QWidget(parent), text(text) { setup(); }

void TextTooltip::setup()
{
    setAttribute(Qt::WA_TranslucentBackground);
    setWindowFlags(Qt::ToolTip | Qt::FramelessWindowHint);
    setContentsMargins(0, 0, 0, 0);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);

    auto* container = new QWidget;
    container->setObjectName(QStringLiteral("text-tooltip-container"));
    container->setAttribute(Qt::WA_StyledBackground);
    container->setContentsMargins(10, 5, 10, 5);
    auto* container_layout = new QVBoxLayout(container);
    container->setMaximumWidth(320);
    container_layout->setContentsMargins(0, 0, 0, 0);

    auto* label = new QLabel(text);
    // Markup characters in the text appear as typed instead of being rendered.
    label->setTextFormat(Qt::PlainText);
    label->setObjectName(QStringLiteral("text-tooltip-info"));
    label->setWordWrap(true);
    container_layout->addWidget(label);
    layout->addWidget(container);

    setup_style_sheet();
}

void TextTooltip::setup_style_sheet()
{
    setStyleSheet(QStringLiteral("#text-tooltip-container {"
                                 " background: #1C1C1C;"
                                 " border: 1px solid #595959;"
                                 " border-radius: 2px;"
                                 "}"
                                 "#text-tooltip-info {"
                                 " color: #CCCCCC;"
                                 " font-size: 14px;"
                                 "}"));
}

void TextTooltip::showEvent(QShowEvent* event)
{
    // A parent at global (100, 200) puts the hint at (135, 230); without a parent the window is
    // not moved.
    if (QWidget* owner = parentWidget()) move(owner->mapToGlobal(QPoint(0, 0)) + QPoint(35, 30));
    QWidget::showEvent(event);
}

void TextTooltip::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // Queued, so that a hint shown again at once is kept.
    QMetaObject::invokeMethod(
        this, [this] { if (isHidden()) deleteLater(); }, Qt::QueuedConnection);
}

}  // namespace clavory
