/*
 * Builds a two-tab menu over a page stack and turns the pages through a button group. Each
 * button's id in the group equals the index of its page in the stack, so _menu_changed() needs
 * nothing but the checked id. A click reaches it through the group's signal. The go_to methods
 * check a button from code, which counts as no click, and therefore call it themselves.
 */
#include "settings/settings_dialog.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "common/utils/platform.h"
#include "components/horizontal_line.h"
#include "settings/menu_radio_button.h"
#include "settings/personal_system_page.h"
#include "settings/sync_settings_page.h"

namespace clavory {

SettingsDialog::SettingsDialog(QWidget* parent, int default_page) : I18nWidget<MaskDialog>(parent)
{
    _set_style_sheet();
    _setup_ui(default_page);
}

void SettingsDialog::_set_style_sheet()
{
    // Style sheets write the namespace separator as "--". A leading dot limits a rule to that
    // exact class, leaving subclasses out. The empty, zero-sized indicators remove the radio
    // circle, so only the text and the bar drawn by MenuRadioButton remain.
    setStyleSheet(QStringLiteral(
        "clavory--SettingsDialog { background: transparent; }"
        "QAbstractScrollArea { border: none; background: transparent; }"
        ".QPushButton#close { background: transparent; background-image: url(:/images/general_page_close.svg);"
        " background-position: center; background-repeat: no-repeat; width: 48px; height: 48px; }"
        "clavory--MenuRadioButton { color: #CCCCCC; background: transparent; height: 83px; text-align: center;"
        " font-weight: 700; font-size: 20px; outline: none; }"
        "clavory--MenuRadioButton:checked { color: rgba(255, 191, 0, 1); }"
        "clavory--MenuRadioButton { spacing: 0px; }"
        "clavory--MenuRadioButton::indicator { image: none; border: none; background: transparent; }"
        "clavory--MenuRadioButton::indicator:unchecked { image: none; width: 0px; height: 0px; }"
        "clavory--MenuRadioButton::indicator:checked { image: none; width: 0px; height: 0px; }"
        ".clavory--DialogFrame { padding: 0px; }"
        "QCheckBox { max-width: 350px; }"));
}

void SettingsDialog::_setup_ui(int default_page)
{
    _h_box_layout->setContentsMargins(0, 0, 0, 0);
    _h_box_layout->setSpacing(0);
    // A child of `content` but in no layout: showEvent() has to place it.
    close_button = new QPushButton(content);
    close_button->setObjectName(QStringLiteral("close"));
    connect(close_button, &QPushButton::clicked, this, &QWidget::close);
    close_button->setCursor(Qt::PointingHandCursor);
    close_button->setFixedSize(48, 48);
    content->setContentsMargins(0, 0, 0, 0);
    auto* layout = new QVBoxLayout(content);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* menu = new QGridLayout;
    menu->setContentsMargins(0, 0, 0, 0);
    menu->setSpacing(0);
    layout->addLayout(menu);
    group = new QButtonGroup(this);
    group->setExclusive(true);
    connect(group, &QButtonGroup::buttonClicked, this, [this] { _menu_changed(); });
    sync_button = new MenuRadioButton(QStringLiteral("Sync Setting"));
    // Agrees with the stack, which makes the first page added its current one, so the default page
    // needs no _menu_changed().
    sync_button->setChecked(true);
    group->addButton(sync_button, PageType::SyncSettings);
    system_button = new MenuRadioButton(QStringLiteral("Personal && System"));
    group->addButton(system_button, PageType::SystemSettings);
    menu->addWidget(sync_button, 0, 0, Qt::AlignCenter);
    menu->addWidget(system_button, 0, 1, Qt::AlignCenter | Qt::AlignBottom);
    layout->addWidget(new HorizontalLine);
    content_stack = new QStackedWidget;
    content_stack->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(content_stack, 1);
    // The dialog is passed as the widget that done() closes, not as a Qt parent; the stack becomes
    // the parent when the page is added.
    sync_settings = new SyncSettingsPage(this);
    system_settings = new PersonalSystemPage;
    // The pages must be added in the order of the PageType values, which are the ids given to the
    // buttons.
    content_stack->addWidget(sync_settings);
    content_stack->addWidget(system_settings);
    content->setMinimumSize(940, 702);
    set_content_alignment(Qt::AlignCenter);
    _retranslate_ui();
    if (default_page == PageType::SystemSettings) {
        // Checking this button unchecks the other through the exclusive group but emits no
        // buttonClicked, so the page is turned by hand.
        system_button->setChecked(true);
        _menu_changed();
    }
}

void SettingsDialog::_retranslate_ui()
{
    sync_button->setText(translate("setting_sync_titel"));
    // A button takes a single ampersand as a shortcut mark and hides it. Doubling turns "A & B"
    // into "A && B", which is shown as "A & B".
    system_button->setText(translate("setting_personal_titel").replace(QLatin1Char('&'), QStringLiteral("&&")));
}

// The exclusive group keeps one button checked from setup on, so the id is 0 or 1 here, not the -1
// of an empty choice.
void SettingsDialog::_menu_changed() { content_stack->setCurrentIndex(group->checkedId()); }

void SettingsDialog::go_to_sync()
{
    sync_button->setChecked(true);
    _menu_changed();
}

void SettingsDialog::go_to_system()
{
    system_button->setChecked(true);
    _menu_changed();
}

void SettingsDialog::go_to_feedback()
{
    // Two levels have to turn: the dialog's stack to the system page, then that page's own menu to
    // its feedback row.
    go_to_system();
    system_settings->go_to_feedback();
}

QWidget* SettingsDialog::focus_on_show() const
{
    QAbstractButton* page = group->checkedButton();
    return page ? page : MaskDialog::focus_on_show();
}

void SettingsDialog::showEvent(QShowEvent* e)
{
    // On macOS the button sits at the left, where that platform has its window buttons. Elsewhere
    // it keeps 20 pixels from the right edge: with a content width of 940, x is 940 - 48 - 20 =
    // 872.
    if (is_macos())
        close_button->move(20, 18);
    else
        close_button->move(content->width() - close_button->width() - 20, 18);
    // The tabs and the stack were added to `content` after the button and would lie over it,
    // taking its clicks.
    close_button->raise();
    MaskDialog::showEvent(e);
}

}  // namespace clavory
