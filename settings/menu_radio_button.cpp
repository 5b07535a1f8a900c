/*
 * Paints the bar of the checked tab first and then lets QRadioButton paint the button itself over
 * it.
 */
#include "settings/menu_radio_button.h"

#include <QPainter>

namespace clavory {

MenuRadioButton::MenuRadioButton(const QString& text) : QRadioButton(text) { setCheckable(true); }

void MenuRadioButton::paintEvent(QPaintEvent* event)
{
    {
        // The inner block ends this painter before the base class opens its own; a widget takes
        // only one active painter at a time.
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        if (isChecked()) {
            painter.setPen(Qt::transparent);
            painter.setBrush(QColor(255, 191, 0, 255));
            painter.drawRoundedRect(QRectF(2, height() - 3, width() - 2, 3), 1.5, 1.5);
        }
    }
    QRadioButton::paintEvent(event);
}

}  // namespace clavory
