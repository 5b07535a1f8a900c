#pragma once
// The language pane: Auto, English and Simplified Chinese with a check mark on
// the current row; Confirm applies the row to the whole interface and stores it
// (a store that fails is told in a message box over the window).

#include <QFrame>

#include "common/i18n_extensions.h"

class QListWidget;
class QPushButton;

namespace clavory {

class LanguageSetting : public I18nWidget<QFrame> {
    Q_OBJECT

public:
    LanguageSetting();

    void _on_confirm();

    QListWidget* languages_widget = nullptr;
    QPushButton* confirm_button = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    void _retranslate_ui() override;

private:
    void _setup_ui();
    void _set_style_sheet();
    void _select_stored();
};

}  // namespace clavory
