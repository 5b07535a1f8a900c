/*
 * Lays a control and its help button in a row and builds a fresh bubble per click from the content
 * _view() supplies.
 */
#include "settings/widget_with_tool_tip.h"

#include <QHBoxLayout>
#include <QPushButton>

#include "settings/tip.h"

namespace clavory {

WidgetWithToolTip::WidgetWithToolTip(QWidget* widget, QWidget* /*parent*/, int widget_stretch) : QWidget(nullptr)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(widget, widget_stretch);
    layout->addSpacing(11);
    tool_tip_button = new QPushButton();
    connect(tool_tip_button, &QPushButton::clicked, this, &WidgetWithToolTip::show_tool_tip);
    tool_tip_button->setProperty("style", QStringLiteral("help"));
    layout->addWidget(tool_tip_button, 0, Qt::AlignLeft);
}

void WidgetWithToolTip::show_tool_tip()
{
    QWidget* view = _view();
    if (!view) return;
    // The button's geometry is relative to this widget, so this widget does the mapping; the
    // button's own mapToGlobal would add its offset twice.
    const QPoint target_position = mapToGlobal(tool_tip_button->geometry().topLeft());
    auto* tip = new Tip(view, tool_tip_button, target_position, this);
    tip->set_placement(_placement);
    // Held by a QPointer, so tip() turns null once the bubble is destroyed.
    _tip = tip;
    tip->show();
}

}  // namespace clavory
