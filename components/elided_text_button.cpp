/*
 * Fits a push button's text to its width. The room and the elided text are both worked out from a
 * style option, so painting, shown_text() and the tool tip agree on what fits. The stored text
 * stays whole; a change of text, size, font or style leads to _refresh_tool_tip(), which offers
 * the whole text when it is cut.
 */
#include "components/elided_text_button.h"

#include <algorithm>

#include <QEvent>
#include <QStyleOptionButton>
#include <QStylePainter>

namespace clavory {

QString without_mnemonics(const QString& text)
{
    QString plain;
    plain.reserve(text.size());
    // A doubled '&' becomes one and a lone '&' is dropped: "Save && &Exit" gives "Save & Exit".
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i) == QLatin1Char('&')) {
            if (i + 1 < text.size() && text.at(i + 1) == QLatin1Char('&')) {
                plain.append(QLatin1Char('&'));
                ++i;
            }
            continue;
        }
        plain.append(text.at(i));
    }
    return plain;
}

ElidedTextButton::ElidedTextButton(Qt::TextElideMode mode, QWidget* parent) : QPushButton(parent), _mode(mode) {}

void ElidedTextButton::setText(const QString& text)
{
    QPushButton::setText(text);
    _refresh_tool_tip();
}

int ElidedTextButton::_text_room(const QStyleOptionButton& option) const
{
    int room = style()->subElementRect(QStyle::SE_PushButtonContents, &option, this).width();
    if (!option.icon.isNull()) room -= option.iconSize.width() + 4;
    return std::max(0, room);
}

QString ElidedTextButton::_shown_text(const QStyleOptionButton& option) const
{
    return option.fontMetrics.elidedText(option.text, _mode, _text_room(option), Qt::TextShowMnemonic);
}

int ElidedTextButton::text_room() const
{
    QStyleOptionButton option;
    initStyleOption(&option);
    return _text_room(option);
}

QString ElidedTextButton::shown_text() const
{
    QStyleOptionButton option;
    initStyleOption(&option);
    return _shown_text(option);
}

QSize ElidedTextButton::minimumSizeHint() const
{
    const QSize whole = sizeHint();
    const QString plain = without_mnemonics(text());
    if (plain.isEmpty()) return whole;
    // Only the text may shrink, down to a lone ellipsis: a 100 px text and a 12 px ellipsis let
    // the hint give up 88 px. A text narrower than the ellipsis gives up nothing.
    const int saved = fontMetrics().horizontalAdvance(plain) - fontMetrics().horizontalAdvance(QStringLiteral("…"));
    return {whole.width() - std::max(0, saved), whole.height()};
}

void ElidedTextButton::paintEvent(QPaintEvent*)
{
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    // Only this local option is changed, so text() and the size hints still see the whole text.
    option.text = _shown_text(option);
    painter.drawControl(QStyle::CE_PushButton, option);
}

void ElidedTextButton::resizeEvent(QResizeEvent* event)
{
    QPushButton::resizeEvent(event);
    _refresh_tool_tip();
}

void ElidedTextButton::changeEvent(QEvent* event)
{
    QPushButton::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) _refresh_tool_tip();
}

void ElidedTextButton::_refresh_tool_tip()
{
    // A tool tip the owner set stays; only the one this button put there follows the text.
    const bool ours = toolTip().isEmpty() || toolTip() == _own_tool_tip;
    if (!ours) return;
    // The empty string clears the tip this button set earlier, once the text fits again.
    const QString whole = shown_text() != text() ? without_mnemonics(text()) : QString();
    _own_tool_tip = whole;
    if (toolTip() != whole) setToolTip(whole);
}

}  // namespace clavory
