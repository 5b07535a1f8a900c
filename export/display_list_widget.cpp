/*
 * Sets the list up as one unwrapped line without scroll bars and announces a press before the base
 * class handles it.
 */
#include "export/display_list_widget.h"

#include <QMouseEvent>

namespace clavory {

DisplayListWidget::DisplayListWidget(QWidget* parent) : QListWidget(parent)
{
    setFlow(QListView::LeftToRight);
    setWrapping(false);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setItemAlignment(Qt::AlignVCenter);
    setSpacing(5);
    setViewportMargins(15, 0, 0, 0);
}

void DisplayListWidget::mousePressEvent(QMouseEvent* event)
{
    // Listeners run before the press can change the selection.
    emit clicked(event);
    QListWidget::mousePressEvent(event);
}

}  // namespace clavory
