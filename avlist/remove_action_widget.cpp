/*
 * Lays out a menu row and switches its icon with the highlight, passing each change on to
 * CustomActionWidget so that the base class's own handling still runs.
 */
#include "avlist/remove_action_widget.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>

namespace clavory {

RemoveActionWidget::RemoveActionWidget(const QString& title, QWidget* parent) : CustomActionWidget(parent)
{
    label_title = new QLabel(title);
    label_title->setTextFormat(Qt::PlainText);
    icon_label = new QLabel;
    icon_label->setFixedSize(20, 20);
    icon_label->setScaledContents(true);
    icon_label->setPixmap(QPixmap(QStringLiteral(":/images/menu_remove_file.png")));
    // Hidden until the first hover().
    icon_label->setVisible(false);

    auto* layout = new QHBoxLayout;
    layout->setContentsMargins(20, 10, 18, 10);
    layout->addWidget(label_title);
    // A hidden icon takes no room in the layout; the stretch fills the rest of the row.
    layout->addStretch(1);
    layout->addWidget(icon_label);
    setLayout(layout);
}

void RemoveActionWidget::hover()
{
    icon_label->setVisible(true);
    CustomActionWidget::hover();
}

void RemoveActionWidget::unhover()
{
    icon_label->setVisible(false);
    CustomActionWidget::unhover();
}

}  // namespace clavory
