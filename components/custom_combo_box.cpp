/*
 * Keeps a list of texts in the popup and one chosen row, shown as the button's text. Clicks, keys,
 * new items and set_current_index() all go through _choose(), which keeps the list, the text and
 * the signal in step. A model is copied into the list as texts, while current_data() still reads
 * the model itself.
 */
#include "components/custom_combo_box.h"

#include <QKeyEvent>
#include <QListWidget>

#include "components/combo_styled_item_delegate.h"

namespace clavory {

CustomComboBox::CustomComboBox(QWidget* parent) : DropDownButton(parent), _list(new QListWidget)
{
    _list->setFrameShape(QFrame::NoFrame);
    _list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Makes the list's size hint follow its rows; the popup takes its size from that hint.
    _list->setSizeAdjustPolicy(QAbstractScrollArea::AdjustToContents);
    _list->setMouseTracking(true);
    _list->setTextElideMode(Qt::ElideRight);
    popup()->set_content(_list);
    set_item_delegate(new ComboStyledItemDelegate(this));
    set_popup_maximum_height(ComboPopup::DefaultMaximumHeight);

    auto choose_and_close = [this](const QModelIndex& index) {
        // Chosen before hiding, so the closed() handler finds the new row. If one click raises
        // both signals, the second call finds the row unchanged and emits nothing.
        _choose(index.row());
        hide_popup();
    };
    connect(_list, &QListWidget::clicked, this, choose_and_close);
    connect(_list, &QListWidget::activated, this, choose_and_close);
    // The list opens on the chosen row.
    connect(popup(), &ComboPopup::closed, this, [this] { _list->setCurrentRow(_current); });
}

void CustomComboBox::add_items(const QStringList& items)
{
    // Appends to the rows already there, yet moves the choice back to row 0.
    _list->addItems(items);
    _choose(count() > 0 ? 0 : -1);
    setText(item_text(_current));  // also when row 0 stays chosen
    updateGeometry();              // a longer choice may have come
}

void CustomComboBox::set_model(QAbstractItemModel* model)
{
    _model = model;
    QStringList texts;
    if (model) {
        const int rows = model->rowCount();
        texts.reserve(rows);
        // The texts of column 0 are copied once; later changes in the model reach the list only
        // through another set_model().
        for (int row = 0; row < rows; ++row) texts.append(model->data(model->index(row, 0), Qt::DisplayRole).toString());
    }
    _replace_rows(texts);
}

void CustomComboBox::_replace_rows(const QStringList& texts)
{
    _list->clear();
    _list->addItems(texts);
    // If row 0 was chosen before, no current_index_changed() follows, although the row now stands
    // for another entry.
    _choose(texts.isEmpty() ? -1 : 0);
    setText(item_text(_current));  // the texts may be new although the row is not
    updateGeometry();
}

void CustomComboBox::set_current_index(int row) { _choose(row); }

void CustomComboBox::_choose(int row)
{
    // A row out of range means no choice: with 5 rows, 7 becomes -1 and the text is emptied.
    if (row < 0 || row >= count()) row = -1;
    // Done before the early return, because the list's own current row can differ from _current,
    // as after a refill.
    _list->setCurrentRow(row);
    if (row == _current) return;
    _current = row;
    setText(item_text(row));
    _list->viewport()->update();  // the check mark moves
    emit current_index_changed(row);
}

QVariant CustomComboBox::current_data(int role) const
{
    // Rows that add_items() put after the model's have no data here.
    if (!_model || _current < 0 || _current >= _model->rowCount()) return {};
    return _model->data(_model->index(_current, 0), role);
}

int CustomComboBox::count() const { return _list->count(); }

QStringList CustomComboBox::choice_texts() const
{
    QStringList texts;
    texts.reserve(count());
    for (int row = 0; row < count(); ++row) texts.append(item_text(row));
    return texts;
}

QString CustomComboBox::item_text(int row) const
{
    const QListWidgetItem* item = _list->item(row);
    return item ? item->text() : QString();
}

void CustomComboBox::show_popup()
{
    if (count() > 0) DropDownButton::show_popup();
}

// The view does not take ownership, so the delegate needs an owner that outlives its use.
void CustomComboBox::set_item_delegate(QAbstractItemDelegate* delegate) { _list->setItemDelegate(delegate); }

void CustomComboBox::set_popup_maximum_height(int height) { popup()->set_maximum_height(height); }

void CustomComboBox::keyPressEvent(QKeyEvent* event)
{
    // Up and down step through the rows without opening the list.
    if (event->key() == Qt::Key_Up || event->key() == Qt::Key_Down) {
        const int step = event->key() == Qt::Key_Up ? -1 : 1;
        const int row = _current + step;
        // From no choice (-1), Down picks row 0 and Up does nothing; at either end the choice
        // stays without wrapping round.
        if (row >= 0 && row < count()) _choose(row);
        event->accept();
        return;
    }
    DropDownButton::keyPressEvent(event);
}

}  // namespace clavory
