/*
 * Wraps a list view in a popup window and passes on the selection signals of whichever selection
 * model it is given. The combo box supplies both models and keeps ownership of them; the chosen
 * tags are read from the view on request, with no copy kept here.
 */
#include "export/multi_selection_list_widget.h"

#include <algorithm>

#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QListView>

#include "export/item_style_delegate.h"
#include "export/tag_list_model.h"

namespace clavory {

MultiSelectionListWidget::MultiSelectionListWidget(QWidget* owner) : QWidget(nullptr), _owner(owner)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    _list_view = new QListView(this);
    _list_view->setItemDelegate(new ItemStyleDelegate(_list_view));
    _list_view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _list_view->setSizeAdjustPolicy(QAbstractScrollArea::AdjustToContents);
    _list_view->setSpacing(5);
    layout->addWidget(_list_view);
    // Lets the corners outside the list's rounded border show what lies behind the popup.
    setAttribute(Qt::WA_TranslucentBackground);
    setWindowFlags(Qt::Popup | Qt::FramelessWindowHint);
    setSelectionMode(QAbstractItemView::MultiSelection);
}

void MultiSelectionListWidget::setModel(QAbstractItemModel* model) { _list_view->setModel(model); }

// Call after setModel(), which installs a selection model of its own in the view; signals from
// that one would not be passed on.
void MultiSelectionListWidget::setSelectionModel(QItemSelectionModel* selection_model)
{
    _list_view->setSelectionModel(selection_model);
    connect(selection_model, &QItemSelectionModel::selectionChanged, this,
            [this] { emit item_selection_changed(); });
}

void MultiSelectionListWidget::setSelectionMode(int mode)
{
    _list_view->setSelectionMode(static_cast<QAbstractItemView::SelectionMode>(mode));
}

QList<const Tag*> MultiSelectionListWidget::selected_tags() const
{
    QList<const Tag*> chosen;
    // Without a selection model, which is the case until a model is set, nothing counts as chosen.
    if (!_list_view->selectionModel()) return chosen;
    for (const QModelIndex& index : _list_view->selectionModel()->selectedIndexes())
        if (const Tag* tag = TagListModel::tag_of(index.data(Qt::UserRole))) chosen.append(tag);
    return chosen;
}

QList<Tag> MultiSelectionListWidget::selected_items() const
{
    QList<Tag> chosen;
    for (const Tag* tag : selected_tags()) chosen.append(*tag);
    return chosen;
}

// Polishing first applies the style sheet, so the row hints include its heights. Spacing counts on
// both sides of a row: eight rows with a hint of 40 and spacing 5 need 8 * 50 = 400 px, plus
// margins and frame. The height only grows from one showing to the next, and if the owner is gone
// the size is left alone.
void MultiSelectionListWidget::showEvent(QShowEvent* event)
{
    // Tall enough for every row: no row is ever scrolled out of sight.
    _list_view->ensurePolished();
    int rows_height = 0;
    if (const QAbstractItemModel* model = _list_view->model())
        for (int row = 0; row < model->rowCount(); ++row)
            rows_height += _list_view->sizeHintForRow(row) + 2 * _list_view->spacing();
    const QMargins margins = _list_view->contentsMargins();
    const int needed = rows_height + margins.top() + margins.bottom() + 2 * _list_view->frameWidth();
    if (_owner) resize(_owner->width(), std::max(height(), needed));
    QWidget::showEvent(event);
}

}  // namespace clavory
