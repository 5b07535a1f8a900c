#pragma once
// The folder chooser of the export dialogs, behind a seam: the program asks
// Qt's folder dialog (centred on the window on macOS); a test installs its own
// answer so that no native dialog ever opens.

#include <functional>

#include <QString>

class QWidget;

namespace clavory {

class ExportFolderChooser {
public:
    using Chooser = std::function<QString(QWidget* parent, const QString& caption)>;

    // The chosen folder, or the empty text when the user cancelled.
    static QString choose(QWidget* parent, const QString& caption);
    // Replaces the chooser until called with an empty one.
    static void set_for_tests(Chooser chooser);

private:
    static Chooser& installed();
};

}  // namespace clavory
