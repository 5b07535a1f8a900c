#pragma once
// The registry of the dialogs open at the moment: modal dialogs register on
// show and unregister on close; the menu bar asks whether any is showing. It
// only counts entries and never touches a dialog.

#include <map>

#include <QPointer>
#include <QString>

class QDialog;

namespace clavory {

class DialogManager {
public:
    static DialogManager& instance();

    DialogManager() = default;

    // Stores the dialog under the key, replacing an entry held there.
    void register_dialog(const QString& key, QDialog* dialog);
    // Removes the entry under the key, if there is one.
    void unregister(const QString& key);
    // True while at least one entry is held, whether or not its dialog is visible.
    bool has_dialog_show() const { return !_dialogs.empty(); }

private:
    std::map<QString, QPointer<QDialog>> _dialogs;  // not owned; never read
};

}  // namespace clavory
