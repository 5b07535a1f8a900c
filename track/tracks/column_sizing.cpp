#include "track/tracks/column_sizing.h"

#include <QAbstractScrollArea>
#include <QLayout>
#include <QWidget>

namespace clavory {

QSize host_room(const QWidget* host)
{
    if (!host) return {};
    if (const auto* area = qobject_cast<const QAbstractScrollArea*>(host)) return area->viewport()->size();
    return host->contentsRect().size();
}

void clear_layout_later(QLayout* layout)
{
    for (int i = layout->count() - 1; i >= 0; --i) {
        QLayoutItem* item = layout->takeAt(i);
        if (QWidget* widget = item->widget()) {
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
}

}  // namespace clavory
