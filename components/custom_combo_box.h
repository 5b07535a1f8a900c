#pragma once
// The application's drop-down list: a button showing the chosen row's text,
// whose list opens in a popup below it (at most 380 px high unless told
// otherwise). Rows come from texts (add_items) or from a list model
// (set_model), whose texts are copied in row order, so position i of the list
// is the model's row i; current_data asks the kept model for that row.
//
// current_index_changed(row) comes after the row has changed and the button
// shows the new text, whether the user chose it or the program set it, with -1
// when no row is chosen any more; setting the row that is already chosen emits
// nothing.

#include <QAbstractItemModel>
#include <QPointer>
#include <QStringList>
#include <QVariant>

#include "components/drop_down_button.h"

class QAbstractItemDelegate;
class QListWidget;

namespace clavory {

class CustomComboBox : public DropDownButton {
    Q_OBJECT
public:
    explicit CustomComboBox(QWidget* parent = nullptr);

    // Appends the texts and chooses row 0.
    void add_items(const QStringList& items);
    // Replaces the rows by the model's display texts, keeps the model for
    // current_data and chooses row 0 (none for an empty or null model). The
    // model is not watched: a later change to it needs another set_model.
    void set_model(QAbstractItemModel* model);
    QAbstractItemModel* model() const { return _model; }

    // The chosen row, -1 when none.
    int current_index() const { return _current; }
    // Chooses `row`; a row outside the list chooses none.
    void set_current_index(int row);
    // The kept model's data for the chosen row; nothing without a model or a row.
    QVariant current_data(int role = Qt::UserRole) const;

    int count() const;
    QString item_text(int row) const;

    void set_item_delegate(QAbstractItemDelegate* delegate);
    void set_popup_maximum_height(int height);
    QListWidget* list() const { return _list; }

    // Opens the list; a drop-down without rows opens nothing.
    void show_popup() override;

signals:
    void current_index_changed(int row);

protected:
    QStringList choice_texts() const override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void _choose(int row);
    void _replace_rows(const QStringList& texts);

    QListWidget* _list;
    QPointer<QAbstractItemModel> _model;
    int _current = -1;
};

}  // namespace clavory
