/*
 * Builds the first rows of an export form and keeps the folder chosen in them. build must come
 * first, since it makes the widgets; retranslate then gives the name and location labels their
 * texts and sets the default folder. The path is kept in _directory and not read back from the
 * button, whose text has its ampersands doubled.
 */
#include "export/export_target_rows.h"

#include <QGridLayout>
#include <QLineEdit>

#include "common/i18n_extensions.h"
#include "common/utils/platform.h"
#include "common/validator.h"
#include "components/elided_text_button.h"
#include "components/label.h"
#include "export/export_folder_chooser.h"
#include "export/export_models.h"
#include "export/multi_selection_combox.h"

namespace clavory {

int ExportTargetRows::build(QGridLayout* form, const QString& initial_name)
{
    int row = 0;
    file_name_label = new Label;
    form->addWidget(file_name_label, row, 0, Qt::AlignLeft);
    file_name_input = new QLineEdit(initial_name);
    // The input is the validator's parent, so the two are deleted together.
    file_name_input->setValidator(new SpcicalCharacterValidator(file_name_input));
    form->addWidget(file_name_input, row++, 1);

    // Without this row the tag pointers stay null and the folder row moves up by one: the next
    // free row is 3 on macOS and 2 elsewhere.
    if (is_macos()) {
        form->setRowMinimumHeight(row, 40);
        tags_label = new Label(I18nMixin::translate("xml_tag"));
        form->addWidget(tags_label, row, 0);
        tag_combo_box = new MultiSelectionCombox(tags());
        tag_combo_box->set_default_text(I18nMixin::translate("export_tags_no"));
        form->addWidget(tag_combo_box, row++, 1);
    }

    form->setRowMinimumHeight(row, 40);
    location_label = new Label;
    form->addWidget(location_label, row, 0);
    select_folder_button = new ElidedTextButton(Qt::ElideMiddle);
    select_folder_button->setObjectName(QStringLiteral("selectfolder"));
    form->addWidget(select_folder_button, row++, 1);
    return row;
}

void ExportTargetRows::retranslate()
{
    file_name_label->setText(I18nMixin::translate("xml_filename"));
    location_label->setText(I18nMixin::translate("xml_where"));
    // The default is set anew on each call, so it also replaces a folder picked earlier.
    const QString target = get_default_save_target();
    if (target.isEmpty()) {
        select_folder_button->setText(I18nMixin::translate("Select an export location"));
        // An empty directory makes the export dialog refuse to start, in line with the prompt now
        // on the button.
        _directory.clear();
    } else {
        select_folder_button->setText(button_text(target));
        _directory = target;
    }
}

QString ExportTargetRows::choose_folder(QWidget* dialog, const QString& caption)
{
    const QString folder = ExportFolderChooser::choose(dialog, caption);
    // An empty answer means no choice, so the directory and the button keep their old values.
    if (folder.isEmpty()) return folder;
    _directory = folder;
    select_folder_button->setText(button_text(folder));
    return folder;
}

QList<ExportTag> ExportTargetRows::chosen_tags() const
{
    return tag_combo_box ? copy_export_tags(tag_combo_box->selected_items()) : QList<ExportTag>();
}

}  // namespace clavory
