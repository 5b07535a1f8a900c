#pragma once
// The registry of the dialogs showing at the moment: a modal dialog registers on
// show and unregisters when it ends; the menu bar asks whether any is showing.
//
// A key (a masked dialog's bare class name) counts every showing dialog
// registered under it, so two open dialogs of one class keep the key until the
// second one ends. The registry never touches a dialog.

#include <map>
#include <vector>

#include <QPointer>
#include <QString>

class QDialog;

namespace clavory {

class DialogManager {
public:
    static DialogManager& instance();

    DialogManager() = default;

    // Counts the dialog as showing under the key. A dialog already counted under
    // that key is not counted twice (a dialog shown again after hide()).
    void register_dialog(const QString& key, QDialog* dialog);
    // Ends the registration of that one dialog under the key; the key goes when
    // no dialog is left under it. A dialog not registered there is ignored.
    void unregister(const QString& key, const QDialog* dialog);
    // Ends the latest registration under the key, if there is one.
    void unregister(const QString& key);

    // True while at least one registration is held, whether or not its dialog is
    // visible (a dialog destroyed without ending its registration still counts).
    bool has_dialog_show() const { return !_dialogs.empty(); }
    // True while a registration under the key is held.
    bool is_showing(const QString& key) const { return _dialogs.count(key) != 0; }

private:
    struct Entry {
        QPointer<QDialog> dialog;  // not owned; never read
        const QDialog* address;    // identifies the dialog, also after it is gone
    };
    std::map<QString, std::vector<Entry>> _dialogs;  // never holds an empty list
};

}  // namespace clavory
