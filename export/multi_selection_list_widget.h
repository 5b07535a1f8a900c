#pragma once
// The popup of the tag combo box: a frameless popup window holding a
// multi-selection list of the tags, as wide as its owner at every showing and
// as tall as all its rows. It emits item_selection_changed() after every
// change of its selection, by a click or by code.

#include <QList>
#include <QPointer>
#include <QWidget>

#include "common/models/tag.h"

class QAbstractItemModel;
class QItemSelectionModel;
class QListView;

namespace clavory {

class MultiSelectionListWidget : public QWidget {
    Q_OBJECT

public:
    // `owner` lends its width; the popup has no Qt parent.
    explicit MultiSelectionListWidget(QWidget* owner);

    void setModel(QAbstractItemModel* model);
    void setSelectionModel(QItemSelectionModel* selection_model);
    void setSelectionMode(int mode);
    QListView* list_view() const { return _list_view; }

    // The chosen tags in the order the selection model reports them.
    QList<Tag> selected_items() const;
    QList<const Tag*> selected_tags() const;

signals:
    void item_selection_changed();

protected:
    void showEvent(QShowEvent* event) override;

private:
    QPointer<QWidget> _owner;
    QListView* _list_view;
};

}  // namespace clavory
