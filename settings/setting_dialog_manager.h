#pragma once
// The one way into the settings dialog: at most one exists; a request while it
// is open only turns it to the requested page.

#include <QObject>
#include <QPointer>

class QWidget;

namespace clavory {

class SettingsDialog;

class SettingDialogManager : public QObject {
    Q_OBJECT

public:
    static SettingDialogManager& instance();

    // Each returns when the dialog it opened has ended, or at once when one was open.
    void show_dialog(QWidget* parent);
    void show_system(QWidget* parent);
    void show_feedback(QWidget* parent);

    // The dialog that is open, or null.
    SettingsDialog* dialog() const;

protected:
    bool eventFilter(QObject* a0, QEvent* a1) override;

private:
    template <typename Turn>
    void _show(QWidget* parent, Turn turn, bool turn_new);

    QPointer<SettingsDialog> _dialog;
};

}  // namespace clavory
