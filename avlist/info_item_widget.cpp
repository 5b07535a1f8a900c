/*
 * Stacks a heading above a block of rows; the layout makes both children of the section, so they
 * are freed with it.
 */
#include "avlist/info_item_widget.h"

#include <QVBoxLayout>

#include "avlist/properties_widget.h"
#include "avlist/title_widget.h"

namespace clavory {

InfoItemWidget::InfoItemWidget(const QString& title, const QStringList& items, QWidget* parent) : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(30, 40, 40, 0);
    layout->setSpacing(15);
    layout->addWidget(new TitleWidget(title));
    layout->addWidget(new PropertiesWidget(items));
}

}  // namespace clavory
