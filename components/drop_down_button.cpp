/*
 * Layers a drop-down button in one paint event: a rounded background from the palette, then the
 * base class's button with its elided text, then the mark at the right edge. A click opens the
 * popup through show_popup(). The size hint starts from the base class's and is widened for the
 * longest of choice_texts(), which a subclass can supply.
 */
#include "components/drop_down_button.h"

#include <algorithm>

#include <QPainter>
#include <QPainterPath>

#include "components/resource_picture.h"

namespace clavory {

namespace {

// The right padding of 40px keeps the text clear of the mark's square, which is at most
// MinimumHeight wide.
const char* drop_down_style_sheet = R"(
    clavory--DropDownButton {
        min-height: 40px;
        border: none;
        border-radius: 4px;
        text-align: left;
        padding-left: 12px;
        padding-right: 40px;
        font-size: 14px;
    }
    clavory--DropDownButton:disabled { color: rgb(128, 128, 128); }
)";

const QColor default_background(64, 64, 64);
const QColor default_text(230, 230, 230);
const QColor mark_colour(204, 204, 204);

}  // namespace

void paint_drop_down_mark(QPainter& painter, const QRect& square)
{
    // The picture's look: a small light triangle in the middle of the square.
    paint_resource_picture(painter, QStringLiteral(":/images/general_export_popup_more.png"), square,
                           [](QPainter& p, const QRectF& r) {
                               const QPointF centre = r.center();
                               const qreal half_width = r.width() * 0.12;
                               const qreal height = r.height() * 0.14;
                               QPainterPath triangle;
                               triangle.moveTo(centre.x() - half_width, centre.y() - height / 2);
                               triangle.lineTo(centre.x() + half_width, centre.y() - height / 2);
                               triangle.lineTo(centre.x(), centre.y() + height / 2);
                               triangle.closeSubpath();
                               p.setPen(Qt::NoPen);
                               p.setBrush(mark_colour);
                               p.drawPath(triangle);
                           });
}

DropDownButton::DropDownButton(QWidget* parent) : ElidedTextButton(Qt::ElideRight, parent), _popup(new ComboPopup(this))
{
    _set_style_sheet();
    setMinimumHeight(MinimumHeight);
    // Defaults that any style sheet above the button overrides.
    QPalette palette = this->palette();
    palette.setColor(QPalette::Active, QPalette::ButtonText, default_text);
    palette.setColor(QPalette::Inactive, QPalette::ButtonText, default_text);
    palette.setColor(QPalette::Button, default_background);
    setPalette(palette);
    // show_popup() is virtual, and calling it through the member pointer still reaches a
    // subclass's override.
    connect(this, &QPushButton::clicked, this, &DropDownButton::show_popup);
}

void DropDownButton::_set_style_sheet() { setStyleSheet(QString::fromLatin1(drop_down_style_sheet)); }

void DropDownButton::show_popup() { _popup->open(); }

void DropDownButton::hide_popup() { _popup->hide(); }

QSize DropDownButton::sizeHint() const
{
    // Measured as the push button measures its own text.
    const QFontMetrics metrics = fontMetrics();
    const auto width_of = [&](const QString& text) { return metrics.size(Qt::TextShowMnemonic, text).width(); };
    QSize hint = ElidedTextButton::sizeHint();
    const int shown = width_of(text());
    int widest = shown;
    for (const QString& choice : choice_texts()) widest = std::max(widest, width_of(choice));
    // The base hint already has room for the shown text, so only the difference is added: shown
    // 50, widest 120 and a hint of 102 give 172. With no wider choice nothing is added.
    hint.rwidth() += widest - shown;
    return hint;
}

void DropDownButton::paintEvent(QPaintEvent* event)
{
    {
        // This painter must end before the base class opens its own on the same widget, hence the
        // inner block.
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(palette().color(QPalette::Button));
        painter.drawRoundedRect(QRectF(rect()), 4, 4);
    }
    ElidedTextButton::paintEvent(event);
    QPainter painter(this);
    const int side = std::min(MinimumHeight, height());
    // A 200 x 60 button gives side 40 and a square at (160, 10): flush right and centred
    // vertically.
    const QRect square(width() - side, (height() - side) / 2, side, side);
    if (!isEnabled()) painter.setOpacity(0.4);
    paint_drop_down_mark(painter, square);
}

}  // namespace clavory
