// The forms used off macOS; the macOS ones live in macos_native.mm.
#include "common/file_dialog.h"

#include <QApplication>
#include <QFileDialog>
#include <QPalette>
#include <QWindow>

namespace clavory {

std::unique_ptr<QFileDialog> make_file_dialog(QWidget* parent, const QString& caption)
{
    auto dialog = std::make_unique<QFileDialog>(nullptr, caption);
    // The application's palette, whole, with the amber of the program for the
    // chosen rows: dark letters on it read as well as on the rest.
    QPalette palette = QApplication::palette();
    palette.setColor(QPalette::Highlight, QColor(0xFF, 0xBF, 0x00));
    palette.setColor(QPalette::HighlightedText, QColor(0x1A, 0x1A, 0x1A));
    dialog->setPalette(palette);
    QWidget* window = parent ? parent->window() : nullptr;
    if (!window || !window->windowHandle()) return dialog;
    // The window system keeps the dialog above the window it belongs to.
    dialog->winId();
    if (QWindow* handle = dialog->windowHandle()) handle->setTransientParent(window->windowHandle());
    const QSize size = dialog->sizeHint();
    dialog->resize(size);
    dialog->move(window->frameGeometry().center() - QPoint(size.width() / 2, size.height() / 2));
    return dialog;
}

}  // namespace clavory

#if !defined(__APPLE__)

namespace clavory {

struct CenteredFileDialog::Native {};

CenteredFileDialog::CenteredFileDialog(QWidget*) {}
CenteredFileDialog::~CenteredFileDialog() = default;

}  // namespace clavory

#endif
