/*
 * Fills a QListWidget with one ConflictItemWidget per conflict, once, in the constructor. The
 * list's own background, hover and focus looks are switched off, so only the row widgets are seen.
 */
#include "components/dialogs/conflict_list_widget.h"

#include <QListWidget>
#include <QVBoxLayout>

#include "components/dialogs/conflict_item_widget.h"

namespace clavory {

ConflictListWidget::ConflictListWidget(GroupConflicts conflicts) : _conflicts(std::move(conflicts)) { _setup_ui(); }

void ConflictListWidget::_setup_ui()
{
    setStyleSheet(QStringLiteral("QListWidget { background: transparent; border: none; outline: none; }"
                                 "QListWidget::item { background: transparent; }"
                                 "QListWidget::item:hover { background: transparent; outline: none; }"
                                 "QListWidget::item:focus { background: transparent; outline: none; }"));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    _list = new QListWidget;
    _list->setSpacing(7);
    _list->setContentsMargins(0, 0, 0, 0);
    _list->viewport()->setContentsMargins(0, 0, 0, 20);
    // A group with many files can be taller than the view; scrolling by whole items would jump
    // over part of it.
    _list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    _list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _list->setItemAlignment(Qt::AlignTop);
    layout->addWidget(_list);

    for (const GroupConflict& conflict : _conflicts) {
        // Passing the list to the constructor already appends the item, so no addItem() call
        // follows.
        auto* item = new QListWidgetItem(_list);
        auto* widget = new ConflictItemWidget(conflict.group, conflict.files);
        // The list does not take a row's height from its widget, so the item must be given it.
        // setItemWidget() then makes the list the widget's owner.
        item->setSizeHint(widget->sizeHint());
        _list->setItemWidget(item, widget);
    }
}

}  // namespace clavory
