#include "components/clickable_label.h"

#include <QMouseEvent>

namespace clavory {

ClickableLabel::ClickableLabel(QWidget* parent) : QLabel(parent) { setCursor(Qt::PointingHandCursor); }

void ClickableLabel::mousePressEvent(QMouseEvent* event)
{
    // A double click reaches here a second time through Qt's double-click handling,
    // so it counts as two clicks.
    event->accept();
    emit clicked();
}

}  // namespace clavory
