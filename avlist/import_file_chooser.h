#pragma once
// How the media panel asks the user for files to import: the platform's
// open-file dialog "Open file" for one or more existing files, every file
// listed. Tests install a chooser of their own, so no test waits on a native
// dialog.

#include <optional>

#include <QString>
#include <QStringList>

class QWidget;

namespace clavory {

class ImportFileChooser {
public:
    virtual ~ImportFileChooser() = default;

    // The chooser in force: the one installed for tests, else the file dialog.
    static ImportFileChooser& instance();
    // Makes instance() answer `chooser` (not owned) until called with nullptr.
    static void set_instance_for_tests(ImportFileChooser* chooser);

    // The files chosen, in the dialog's order; none when the user cancelled.
    // Runs modally over `parent`, starting in `start_folder`.
    virtual std::optional<QStringList> choose_files(QWidget* parent, const QString& start_folder) = 0;

    // The folder the chooser opens in: the user's Downloads folder.
    static QString start_folder();
};

}  // namespace clavory
