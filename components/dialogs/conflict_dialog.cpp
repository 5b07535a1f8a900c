/*
 * Lays out the question, the list of conflicts and two buttons, and turns the chosen button into
 * calls on the shared VantorWrapper. The conflicts only feed the list, while the map of unresolved
 * files is kept untouched until auto_allocate() hands it to the wrapper. Both ways out close the
 * dialog, but at different moments: cancel() closes before it touches the wrapper, auto_allocate()
 * after its calls have returned or thrown.
 */
#include "components/dialogs/conflict_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <exception>

#include "common/app_log.h"
#include "common/i18n_extensions.h"
#include "components/horizontal_line.h"

namespace clavory {

// _setup_ui() reads _conflicts but not _iffyFiles, so the map may be moved in after it; the
// buttons that need it can be clicked only later.
ConflictDialog::ConflictDialog(GroupConflicts conflicts, MapIffyGroups iffyFiles, QWidget* parent)
    : MaskDialog(parent), _conflicts(std::move(conflicts))
{
    _set_style_sheet();
    _setup_ui();
    _iffyFiles = std::move(iffyFiles);
}

void ConflictDialog::_setup_ui()
{
    // Built without a parent and installed on the panel at the end, once the panel is polished;
    // its widgets get their parent at that point.
    _layout = new QVBoxLayout;
    _layout->setContentsMargins(0, 40, 0, 40);
    _layout->setSpacing(0);

    auto* title = new QLabel(I18nMixin::translate("home_import_exception_title"));
    title->setObjectName(QStringLiteral("title"));
    title->setWordWrap(true);
    // The width includes the 40 px margins set below, so the text itself has at least 380 - 80 =
    // 300 px.
    title->setMinimumWidth(380);
    title->setAlignment(Qt::AlignHCenter);
    // Added across the panel's width (inside the margins the rows below keep),
    // so the layout asks the wrapped question for its height at that width and
    // shows every line of it; the text itself stays centred.
    title->setContentsMargins(40, 0, 40, 0);
    _layout->addWidget(title);
    _layout->addSpacing(40);

    auto* line = new HorizontalLine;
    line->setObjectName(QStringLiteral("topline"));
    _layout->addWidget(line);
    _layout->addSpacing(15);

    auto* subtitle = new QLabel(I18nMixin::translate("home_import_exception_file"));
    subtitle->setObjectName(QStringLiteral("subtitle"));
    subtitle->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    _layout->addWidget(subtitle, 0, Qt::AlignLeft);
    _layout->addSpacing(7);

    // The list takes its own copy of the conflicts, so the dialog's member stays filled.
    auto* list = new ConflictListWidget(_conflicts);
    list->setContentsMargins(40, 0, 5, 0);
    _layout->addWidget(list);

    auto* bottom_line = new HorizontalLine;
    bottom_line->setObjectName(QStringLiteral("bottomline"));
    _layout->addWidget(bottom_line);
    _layout->addSpacing(40);

    auto* buttons_layout = new QHBoxLayout;
    buttons_layout->setSpacing(40);
    buttons_layout->setContentsMargins(40, 0, 40, 0);
    buttons_layout->setAlignment(Qt::AlignCenter);
    auto* un_synced_materials_button = new QPushButton(I18nMixin::translate("home_import_exception_unsynced"));
    connect(un_synced_materials_button, &QPushButton::clicked, this, &ConflictDialog::cancel);
    // Escape now clicks this button and so runs cancel(). Without this call the key would go to
    // QDialog's own handling, which closes the dialog but leaves the sync result and the grouping
    // in place.
    set_escape_button(un_synced_materials_button);
    un_synced_materials_button->setProperty("style", QStringLiteral("secondary"));
    buttons_layout->addWidget(un_synced_materials_button);
    auto* auto_button = new QPushButton(I18nMixin::translate("home_import_exception_auto_allocate"));
    connect(auto_button, &QPushButton::clicked, this, &ConflictDialog::auto_allocate);
    // Besides the look, "primary" makes MaskDialog::focus_on_show() choose this button for the
    // first focus, as the panel has no entry field to come before it.
    auto_button->setProperty("style", QStringLiteral("primary"));
    buttons_layout->addWidget(auto_button);
    _layout->addLayout(buttons_layout);

    // Polished first: the shared sheet takes the panel's frame away then, and
    // margins set before that would turn negative (-2 px a side) and cut the
    // buttons' row short.
    content->ensurePolished();
    content->setContentsMargins(0, 0, 0, 0);
    content->setLayout(_layout);
    set_content_alignment(Qt::AlignCenter);
}

void ConflictDialog::_set_style_sheet()
{
    // The leading dot in ".QPushButton" limits the rule to QPushButton itself; subclasses are not
    // matched.
    setStyleSheet(QStringLiteral("clavory--DialogFrame { padding: 0px; border-radius: 24px; }"
                                 "QLabel#title { color: rgba(204, 204, 204, 1); font-weight: 700; font-size: 18px; }"
                                 "QLabel#subtitle {"
                                 " color: #CCCCCC; font-size: 16px; font-weight: 700; margin: 0 40px;"
                                 "}"
                                 "clavory--HorizontalLine { margin: 0 40px; }"
                                 ".QPushButton[style=\"primary\"] { font-size: 14px; }"
                                 ".QPushButton[style=\"secondary\"] { font-size: 14px; }"));
}

void ConflictDialog::cancel()
{
    // Closed first: the dialog has left the registry when the reset is announced.
    close();
    // From here on only the shared wrapper is used and no member, since the dialog is already
    // closed and due for deletion.
    VantorWrapper& syncer = VantorWrapper::instance();
    syncer.reset_sync_info();
    syncer.cancel_sync();
}

void ConflictDialog::auto_allocate()
{
    // Both calls share one try block: when resolveIffy() throws, sync() is skipped, as it would
    // run on groups that were not rearranged. Nothing may leave this function, because it runs as
    // a slot and Qt does not support exceptions thrown through signal delivery.
    try {
        VantorWrapper& syncer = VantorWrapper::instance();
        syncer.resolveIffy(_iffyFiles);
        syncer.sync(syncer.sync_type(), syncer.fps(), false, syncer.is_linear_time_mode(),
                    syncer.is_keep_camera_audio());
    } catch (const std::exception& error) {
        app_log::error("error: {}", error.what());
    } catch (...) {
        app_log::error("error: unknown failure while allocating the conflicting materials");
    }
    // Reached after success and after either handler, so a failure does not leave the dialog
    // standing.
    close();
}

}  // namespace clavory
