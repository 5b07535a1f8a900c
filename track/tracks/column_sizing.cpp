#include "track/tracks/column_sizing.h"

#include <QAbstractScrollArea>
#include <QLayout>
#include <QList>
#include <QWidget>

#include "common/utils/gui_call_queue.h"

namespace clavory {

QSize host_room(const QWidget* host)
{
    if (!host) return {};
    if (const auto* area = qobject_cast<const QAbstractScrollArea*>(host)) return area->viewport()->size();
    return host->contentsRect().size();
}

namespace {

// Takes every item out of the layout, the last first, and hides its widget.
QList<QWidget*> take_widgets(QLayout* layout)
{
    QList<QWidget*> widgets;
    for (int i = layout->count() - 1; i >= 0; --i) {
        QLayoutItem* item = layout->takeAt(i);
        if (QWidget* widget = item->widget()) {
            widget->hide();
            widgets.append(widget);
        }
        delete item;
    }
    return widgets;
}

}  // namespace

void clear_layout_later(QLayout* layout)
{
    for (QWidget* widget : take_widgets(layout)) widget->deleteLater();
}

void clear_layout_in_slices(QLayout* layout)
{
    // A row of thousands of clips is a few hundred widgets: deleted all in one
    // pass, they would hold the window up.
    for (QWidget* widget : take_widgets(layout)) {
        // Hidden and on its way out: the host disabled or enabled meanwhile
        // passes it by rather than walking its widgets (setEnabled would walk
        // them now).
        widget->setAttribute(Qt::WA_Disabled);
        widget->setAttribute(Qt::WA_ForceDisabled);
        delete_in_slices(widget);
    }
}

}  // namespace clavory
