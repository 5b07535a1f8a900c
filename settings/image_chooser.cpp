/*
 * Forwards each request for a picture to the function currently set, which is the file dialog
 * until set_image_chooser() replaces it.
 */
#include "settings/image_chooser.h"

#include <QFileDialog>

#include "common/file_dialog.h"

namespace clavory {
namespace {

QString file_dialog(QWidget* window)
{
    const auto dialog = make_file_dialog(window, QStringLiteral("select images"));
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setNameFilter(QStringLiteral("Images (*.png *.jpg *.jpeg)"));
    const auto centering = centered_file_dialog(window);
    if (dialog->exec() == 0) return QString();
    // value(0) yields an empty string if the list is empty, the same result as a cancelled dialog.
    return dialog->selectedFiles().value(0);
}

ImageChooser& current_chooser()
{
    static ImageChooser chooser = file_dialog;
    return chooser;
}

}  // namespace

QString choose_image(QWidget* window) { return current_chooser()(window); }

ImageChooser set_image_chooser(ImageChooser chooser)
{
    // Copied before the assignment, so the caller can put it back later.
    ImageChooser before = current_chooser();
    current_chooser() = chooser ? std::move(chooser) : ImageChooser(file_dialog);
    return before;
}

}  // namespace clavory
