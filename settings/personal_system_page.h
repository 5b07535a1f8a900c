#pragma once
// The "Personal & System" page of the settings dialog: a menu of Language,
// Feedback and About beside the pane of the chosen row. Each showing starts a
// version check on the page's own worker; a newer version reaches the about
// pane and puts an amber dot after the About row.

#include <QFrame>
#include <QPointer>

#include "common/i18n_extensions.h"

class QListWidget;
class QStackedWidget;

namespace clavory {

class AboutSetting;
class CheckForUpdatesThread;
class Feedback;
class LanguageSetting;

class PersonalSystemPage : public I18nWidget<QFrame> {
    Q_OBJECT

public:
    PersonalSystemPage();
    ~PersonalSystemPage() override;

    void go_to_feedback();

    QListWidget* left_tab_container = nullptr;
    QStackedWidget* stack = nullptr;
    LanguageSetting* _language_setting = nullptr;
    Feedback* _feedback = nullptr;
    AboutSetting* _about_setting = nullptr;
    QPointer<CheckForUpdatesThread> _check_for_updates_thread;
    bool _closed = false;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void _retranslate_ui() override;

private:
    void _setup_ui();
    void _set_style_sheet();
    void _on_check_for_updates();
};

}  // namespace clavory
