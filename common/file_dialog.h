#pragma once
// A scoped guard held around exactly one synchronous file-dialog call. On macOS
// it centres the native panel on the window that owns it, once, on the panel's
// first update (Qt leaves the panel where AppKit puts it); elsewhere it does
// nothing. The dialog's result and anything it throws pass through unchanged.
//
//     const auto centering = centered_file_dialog(window());
//     const QString folder = QFileDialog::getExistingDirectory(window(), title);

#include <memory>

#include <QString>

class QFileDialog;
class QWidget;

namespace clavory {

class CenteredFileDialog {
public:
    explicit CenteredFileDialog(QWidget* parent);
    ~CenteredFileDialog();

    CenteredFileDialog(const CenteredFileDialog&) = delete;
    CenteredFileDialog& operator=(const CenteredFileDialog&) = delete;

private:
    struct Native;
    std::unique_ptr<Native> _native;  // macOS: the panel observer; null elsewhere
};

// `parent` is the calling widget's top-level window.
[[nodiscard]] inline CenteredFileDialog centered_file_dialog(QWidget* parent) { return CenteredFileDialog(parent); }

// A file dialog titled `caption` that runs over `parent`'s window but stays out
// of the window's style sheet. Qt's own dialog (the one Linux shows) would take
// the sheet's light text while keeping its light palette; made without a widget
// parent, it draws with the application's one palette, every text readable,
// and still stands above the window and centred on it.
std::unique_ptr<QFileDialog> make_file_dialog(QWidget* parent, const QString& caption);

}  // namespace clavory
