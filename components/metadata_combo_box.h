#pragma once
// A drop-down of exclusive choices, each an (id, text) pair: its popup holds one
// radio button per pair, in list order, with the pair's id as the button's id.
// Exactly one choice is chosen at any time (the first one at construction), and
// the button shows its text. Choosing a radio button shows its text and closes
// the popup.

#include <QList>
#include <QPair>
#include <QString>

#include "components/drop_down_button.h"

class QAbstractButton;
class QButtonGroup;

namespace clavory {

class MetadataComboBox : public DropDownButton {
    Q_OBJECT
public:
    using Item = QPair<int, QString>;

    explicit MetadataComboBox(const QList<Item>& items, QWidget* parent = nullptr);

    // The id of the chosen radio button (-1 only for an empty list).
    int check_id() const;
    // Chooses the radio button with that id; an id that is not in the list
    // leaves the choice as it is.
    void set_check_id(int id);
    // Renames the radio buttons by id and keeps the choice (a language change).
    void set_items(const QList<Item>& items);

    QButtonGroup* button_group() const { return _group; }

protected:
    QStringList choice_texts() const override;

private:
    void _show_checked_text();

    QButtonGroup* _group;
};

}  // namespace clavory
