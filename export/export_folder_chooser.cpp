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
    const auto centering = centered_file_dialog(parent ? parent->window() : nullptr);
    return QFileDialog::getExistingDirectory(parent, caption);
}

void ExportFolderChooser::set_for_tests(Chooser chooser) { installed() = std::move(chooser); }

}  // namespace clavory
