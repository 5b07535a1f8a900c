/*
 * Lays out a menu row as a coloured dot followed by a numbered label; the highlight and the fade
 * come from the base class.
 */
#include "avlist/group_action_widget.h"

#include <QHBoxLayout>
#include <QLabel>

#include "components/dot.h"

namespace clavory {

GroupActionWidget::GroupActionWidget(int index, const QString& color, QWidget* parent) : CustomActionWidget(parent)
{
    auto* layout = new QHBoxLayout;
    layout->setContentsMargins(20, 10, 20, 10);
    layout->setSpacing(12);
    layout->addWidget(new Dot(QColor(color)));
    auto* label = new QLabel(QStringLiteral("Group ") + QString::number(index));
    label->setTextFormat(Qt::PlainText);
    layout->addWidget(label);
    // Installing the layout makes the dot and the label children of the row.
    setLayout(layout);
}

}  // namespace clavory
