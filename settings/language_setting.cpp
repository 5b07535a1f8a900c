/*
 * Lists the languages and applies the chosen one when the user confirms. The row number is the
 * language number throughout: it is read from the settings to select a row and handed to
 * LanguageManager on confirmation. Merely selecting a row changes nothing, and each showing of the
 * page returns to the stored choice.
 */
#include "settings/language_setting.h"

#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "common/app_log.h"
#include "common/managers/configuration_manager.h"
#include "common/managers/language_manager.h"
#include "settings/language_item_style_delegate.h"
#include "settings/unsaved_settings_notice.h"

namespace clavory {

LanguageSetting::LanguageSetting()
{
    _setup_ui();
    _set_style_sheet();
}

void LanguageSetting::_setup_ui()
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(40, 90, 40, 40);
    layout->setSpacing(0);
    languages_widget = new QListWidget;
    languages_widget->setContentsMargins(0, 0, 0, 0);
    languages_widget->setItemDelegate(new LanguageItemStyleDelegate(languages_widget));
    languages_widget->setSelectionMode(QAbstractItemView::SingleSelection);
    // The order fixes the numbers: 0 Auto, 1 English, 2 简体中文. Reordering them would give stored
    // values another meaning.
    languages_widget->addItems({QStringLiteral("Auto"), QStringLiteral("English"), QStringLiteral("简体中文")});
    layout->addWidget(languages_widget, 1);
    _select_stored();
    confirm_button = new QPushButton;
    confirm_button->setProperty("style", QStringLiteral("primary"));
    connect(confirm_button, &QPushButton::clicked, this, &LanguageSetting::_on_confirm);
    layout->addWidget(confirm_button, 0, Qt::AlignCenter);
    // Comes last because it needs item 0 and the button.
    _retranslate_ui();
}

void LanguageSetting::_set_style_sheet()
{
    setStyleSheet(QStringLiteral(
        "QListWidget { background: transparent; border: none; outline: none; font-weight: 500; font-size: 14px; }"
        "QListWidget::item { background: transparent; border-bottom: 1px; border-color: rgba(64, 64, 64, 1);"
        " border-style: solid; font-weight: 500; font-size: 14px; line-height: 18px; height: 56px; padding: 0px;"
        " margin: 0px; color: rgba(204, 204, 204, 1); }"));
}

void LanguageSetting::_select_stored()
{
    const int stored = ConfigurationManager::instance().app_settings.language();
    // A stored number without a row selects none: with three rows, 2 is the last valid one and 3
    // gives -1.
    languages_widget->setCurrentRow(stored >= 0 && stored < languages_widget->count() ? stored : -1);
    // The check mark follows the current row, so the whole view is repainted to clear the old one.
    languages_widget->viewport()->update();
}

void LanguageSetting::showEvent(QShowEvent* event)
{
    _select_stored();
    QFrame::showEvent(event);
}

void LanguageSetting::_retranslate_ui()
{
    // Only "Auto" is translated; the other rows show each language's own name.
    languages_widget->item(0)->setText(translate("setting_language_auto"));
    confirm_button->setText(translate("sync_ubit_confirm"));
}

void LanguageSetting::_on_confirm()
{
    const int row = languages_widget->currentRow();
    const SettingsSaveResult saved = LanguageManager::instance().set_language(row);
    app_log::info("change language to {}", LanguageManager::instance().get_language_name(row));
    // The choice is in force for this run whether or not it was stored.
    show_unsaved_settings_notice(window(), saved);
}

}  // namespace clavory
