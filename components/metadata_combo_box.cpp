/*
 * Fills a drop-down's popup with radio buttons and mirrors the checked one's text on the button
 * itself. The button group holds the choice; clicks, set_check_id and set_items change it or its
 * texts and then call _show_checked_text.
 */
#include "components/metadata_combo_box.h"

#include <QButtonGroup>
#include <QRadioButton>
#include <QVBoxLayout>

#include "components/horizontal_line.h"

namespace clavory {

MetadataComboBox::MetadataComboBox(const QList<Item>& items, QWidget* parent)
    : DropDownButton(parent), _group(new QButtonGroup(this))
{
    _group->setExclusive(true);
    auto* choices = new QWidget;
    auto* layout = new QVBoxLayout(choices);
    layout->setContentsMargins(0, 4, 0, 4);
    layout->setSpacing(0);
    for (qsizetype i = 0; i < items.size(); ++i) {
        if (i > 0) layout->addWidget(new HorizontalLine);
        auto* radio = new QRadioButton(items[i].second);
        // Ids should not be -1: Qt takes that as a request to assign an id itself.
        _group->addButton(radio, items[i].first);
        layout->addWidget(radio);
    }
    popup()->set_content(choices);
    if (!_group->buttons().isEmpty()) _group->buttons().front()->setChecked(true);
    _show_checked_text();

    // buttonClicked comes from clicks, not from setChecked, so code that sets the choice must
    // refresh the text itself. A click on the choice already checked arrives here too and closes
    // the popup.
    connect(_group, &QButtonGroup::buttonClicked, this, [this] {
        _show_checked_text();
        hide_popup();
    });
}

int MetadataComboBox::check_id() const { return _group->checkedId(); }

void MetadataComboBox::set_check_id(int id)
{
    if (QAbstractButton* radio = _group->button(id)) {
        radio->setChecked(true);
        _show_checked_text();
    }
}

void MetadataComboBox::set_items(const QList<Item>& items)
{
    for (const Item& item : items) {
        // Ids without a radio button are skipped; no choices are added or removed.
        if (QAbstractButton* radio = _group->button(item.first)) radio->setText(item.second);
    }
    _show_checked_text();
    updateGeometry();
}

QStringList MetadataComboBox::choice_texts() const
{
    QStringList texts;
    for (const QAbstractButton* radio : _group->buttons()) texts.append(radio->text());
    return texts;
}

void MetadataComboBox::_show_checked_text()
{
    const QAbstractButton* checked = _group->checkedButton();
    setText(checked ? checked->text() : QString());
}

}  // namespace clavory
