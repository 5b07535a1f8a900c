/*
 * Asks the user for a folder through one replaceable function, and through Qt's own dialog while
 * that function is empty.
 */
#include "export/export_folder_chooser.h"

#include <QFileDialog>
#include <QWidget>

#include "common/file_dialog.h"

namespace clavory {

ExportFolderChooser::Chooser& ExportFolderChooser::installed()
{
    static Chooser chooser;
    return chooser;
}

QString ExportFolderChooser::choose(QWidget* parent, const QString& caption)
{
    if (installed()) return installed()(parent, caption);
    const auto dialog = make_file_dialog(parent, caption);
    dialog->setFileMode(QFileDialog::Directory);
    dialog->setOption(QFileDialog::ShowDirsOnly);
    const auto centering = centered_file_dialog(parent ? parent->window() : nullptr);
    if (dialog->exec() == 0) return QString();
    // value(0) yields an empty string for an empty selection, so callers see the same result as
    // after a cancel.
    return dialog->selectedFiles().value(0);
}

void ExportFolderChooser::set_for_tests(Chooser chooser) { installed() = std::move(chooser); }

}  // namespace clavory
