#pragma once
// The modal settings dialog: a menu of two tabs (sync settings, "Personal &
// System") over the page stack, and a close button in a top corner. Only
// SettingDialogManager opens it; it deletes itself, pages included, when it ends.

#include "common/i18n_extensions.h"
#include "components/dialogs/mask_dialog.h"

class QButtonGroup;
class QPushButton;
class QStackedWidget;

namespace clavory {

class MenuRadioButton;
class PersonalSystemPage;
class SyncSettingsPage;

class SettingsDialog : public I18nWidget<MaskDialog> {
    Q_OBJECT

public:
    struct PageType {
        static constexpr int SyncSettings = 0;
        static constexpr int SystemSettings = 1;
    };

    explicit SettingsDialog(QWidget* parent, int default_page = PageType::SyncSettings);

    void go_to_sync();
    void go_to_system();
    void go_to_feedback();

    QPushButton* close_button = nullptr;
    QButtonGroup* group = nullptr;
    MenuRadioButton* sync_button = nullptr;
    MenuRadioButton* system_button = nullptr;
    QStackedWidget* content_stack = nullptr;
    SyncSettingsPage* sync_settings = nullptr;
    PersonalSystemPage* system_settings = nullptr;

protected:
    // The menu entry of the page shown: the pages' fields are many, and none
    // of them is where a visit to the settings begins.
    QWidget* focus_on_show() const override;
    void showEvent(QShowEvent* e) override;
    void _retranslate_ui() override;

private:
    void _menu_changed();
    void _set_style_sheet();
    void _setup_ui(int default_page);
};

}  // namespace clavory
