#pragma once
// The rows every export form starts with: the file name (refusing what no file
// name may hold), the colour tags on macOS and the folder, with the folder's
// default and its chooser. The folder button shows the whole folder path,
// elided in the middle when it is too long for the button (the tool tip then
// holds it whole).

#include <QList>
#include <QString>

#include "components/elided_text_button.h"
#include "export/export_run.h"

class QGridLayout;
class QLineEdit;
class QWidget;

namespace clavory {

class Label;
class MultiSelectionCombox;

class ExportTargetRows {
public:
    // Adds the rows to `form` from row 0 and answers the next free row.
    int build(QGridLayout* form, const QString& initial_name);
    // The texts, and the default folder (the user's Desktop on Windows, the
    // Downloads folder on macOS, none elsewhere), as a language change does.
    void retranslate();
    // Asks for a folder; a cancelled chooser changes nothing. Answers the choice.
    QString choose_folder(QWidget* dialog, const QString& caption);
    // The chosen tags, copied for the worker; none off macOS.
    QList<ExportTag> chosen_tags() const;

    const QString& directory() const { return _directory; }

    Label* file_name_label = nullptr;
    QLineEdit* file_name_input = nullptr;
    Label* tags_label = nullptr;                     // macOS only
    MultiSelectionCombox* tag_combo_box = nullptr;  // macOS only
    Label* location_label = nullptr;
    ElidedTextButton* select_folder_button = nullptr;

private:
    QString _directory;
};

}  // namespace clavory
