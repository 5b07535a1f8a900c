/*
 * Asks for the files to import through a modal file dialog, behind an interface whose
 * implementation can be swapped. instance() checks the installed pointer on each call, so a swap
 * takes effect at once.
 */
#include "avlist/import_file_chooser.h"

#include <QDir>
#include <QFileDialog>
#include <QStandardPaths>

#include "common/file_dialog.h"

namespace clavory {

namespace {

class NativeFileChooser : public ImportFileChooser {
public:
    std::optional<QStringList> choose_files(QWidget* parent, const QString& start_folder) override
    {
        const auto dialog = make_file_dialog(parent, QStringLiteral("Open file"));
        dialog->setDirectory(start_folder);
        dialog->setAcceptMode(QFileDialog::AcceptOpen);
        dialog->setFileMode(QFileDialog::ExistingFiles);
        int result = 0;
        {
            // The inner scope ends the centering as soon as exec() returns.
            const auto centering = centered_file_dialog(parent);
            result = dialog->exec();
        }
        // 0 is QDialog::Rejected, so a cancel is told apart from an empty selection.
        if (result == 0) return std::nullopt;
        return dialog->selectedFiles();
    }
};

ImportFileChooser* installed_for_tests = nullptr;

}  // namespace

ImportFileChooser& ImportFileChooser::instance()
{
    static NativeFileChooser native;
    return installed_for_tests ? *installed_for_tests : native;
}

void ImportFileChooser::set_instance_for_tests(ImportFileChooser* chooser) { installed_for_tests = chooser; }

QString ImportFileChooser::start_folder()
{
    const QString downloads = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    // writableLocation() is empty when the platform cannot name the folder.
    return downloads.isEmpty() ? QDir::home().filePath(QStringLiteral("Downloads")) : downloads;
}

}  // namespace clavory
