#include "settings/image_chooser.h"

#include <QFileDialog>

#include "common/file_dialog.h"

namespace clavory {
namespace {

QString file_dialog(QWidget* window)
{
    const auto centering = centered_file_dialog(window);
    return QFileDialog::getOpenFileName(window, QStringLiteral("select images"), QString(),
                                        QStringLiteral("Images (*.png *.jpg *.jpeg)"));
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
    ImageChooser before = current_chooser();
    current_chooser() = chooser ? std::move(chooser) : ImageChooser(file_dialog);
    return before;
}

}  // namespace clavory
