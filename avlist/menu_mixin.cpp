/*
 * Carries out the import, the right-click menu and the clip actions for whichever view derives
 * from it. An import runs from the chooser through a filter by file name to the bridge, whose
 * signals drive a progress dialog, and ends with a notice if files failed. Menu entries call the
 * same public actions that other code can call directly. An action reads the selection when it
 * runs and passes on paths or records. The pointers to the menu's custom rows are set while a menu
 * is built and used by on_menu_hovered to light the right one.
 */
#include "avlist/menu_mixin.h"

#include <memory>

#include <QAction>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QWidgetAction>

#include "avlist/av_item_mixin.h"
#include "avlist/group_action_widget.h"
#include "avlist/import_file_chooser.h"
#include "avlist/import_loading_dialog.h"
#include "avlist/info_dialog.h"
#include "avlist/offset_dialog.h"
#include "avlist/remove_action_widget.h"
#include "app_menu_bar.h"
#include "common/app_log.h"
#include "common/i18n_extensions.h"
#include "common/managers/dialog_manager.h"
#include "common/managers/group_manager.h"
#include "common/utils/macos_menu.h"
#include "common/utils/media_files.h"
#include "common/utils/platform.h"
#include "common/utils/style_sheet.h"
#include "common/vantor_wrapper.h"
#include "common/widget_extension.h"
#include "components/notices/toast_manager.h"

namespace clavory {

namespace {

// Long enough to read how many files of an import were left out.
constexpr int kFailedImportToastMs = 3000;

// A local static is created on first use, so an opener can be installed at any point of startup.
// It is empty until then.
MenuMixin::ReadAudioTcOpener& read_audio_tc_opener()
{
    static MenuMixin::ReadAudioTcOpener opener;
    return opener;
}

QString translate(const char* key) { return I18nMixin::translate(key); }

}  // namespace

// Among the clip actions only show_info does not ask this; the window it opens is not modal.
bool MenuMixin::modal_dialog_showing() { return DialogManager::instance().has_dialog_show(); }

QStringList MenuMixin::selected_paths() const
{
    QStringList paths;
    for (const auto* item : selected_items()) paths.append(item->filepath());
    return paths;
}

bool MenuMixin::import_refused()
{
    // Over a window that has closed nothing new starts: the run is ending.
    return modal_dialog_showing() || WidgetExtension::window_closed(menu_host());
}

void MenuMixin::show_import_dialog()
{
    if (import_refused()) return;
    QWidget* window = menu_host()->window();
    // Stays empty off macOS or without an Edit menu; the removal below is called either way.
    std::optional<MenuItemToken> select_all;
    if (is_macos()) {
        // The item gives the native panel Command+A.
        if (QMenu* edit = AppMenuBar::instance().edit_menu()) {
            select_all = install_macos_select_all_menu_item(edit->title());
        }
    }
    // The chooser has no dialog object to register, so it is entered by name with a null pointer.
    // The same name must be used to take it off again.
    DialogManager::instance().register_dialog(QStringLiteral("ImportDialog"), nullptr);
    std::optional<QStringList> chosen;
    // If the chooser throws, the entry and the menu item are still removed before the exception
    // goes on; otherwise both would outlive the chooser.
    try {
        chosen = ImportFileChooser::instance().choose_files(window, ImportFileChooser::start_folder());
    } catch (...) {
        DialogManager::instance().unregister(QStringLiteral("ImportDialog"));
        remove_macos_menu_item(select_all);
        throw;
    }
    // Must come before the import starts, since show_import_loading_dialog asks again whether a
    // dialog shows.
    DialogManager::instance().unregister(QStringLiteral("ImportDialog"));
    remove_macos_menu_item(select_all);
    if (!chosen) return;
    show_import_loading_dialog(*chosen);
}

void MenuMixin::show_import_loading_dialog(const QStringList& files)
{
    // Asked again although show_import_dialog has done so: the window may have closed while the
    // chooser was open, and this method can also be called on its own.
    if (import_refused()) return;
    QStringList kept;
    for (const QString& path : files) {
        if (is_media_file(path)) kept.append(path);
    }
    // The dialog counts only the files kept: five paths with three media files among them make a
    // dialog for three.
    if (kept.isEmpty()) return;

    VantorWrapper& bridge = sdk();
    // While an export writes, the library takes no import: no dialog, the notice only.
    if (bridge.refuse_while_exporting("import files")) return;
    // A QPointer, because the dialog may be deleted before or during exec(). The handlers may use
    // the raw pointer, as their connections end with the dialog.
    QPointer<ImportLoadingDialog> dialog = new ImportLoadingDialog(static_cast<int>(kept.size()), menu_host()->window());
    ImportLoadingDialog* raw = dialog.data();
    QObject::connect(raw, &ImportLoadingDialog::cancelled, &bridge, &VantorWrapper::cancel_import_files);
    // With the dialog as context the handlers go with it, so imports do not pile
    // them up; queued, so a report is handled inside the dialog's own loop even
    // when the import ends before the loop starts.
    QObject::connect(
        &bridge, &VantorWrapper::import_finished, raw,
        [raw] {
            // The end of the import can be reported after the dialog has already closed, for
            // example after a cancel; then there is nothing left to close.
            if (raw->closed()) {
                app_log::info("import dialog {} closed", reinterpret_cast<quintptr>(raw));
            } else {
                raw->close();
            }
        },
        Qt::QueuedConnection);
    QObject::connect(
        &bridge, &VantorWrapper::imported_number, raw,
        [raw](int value) {
            if (!raw->closed()) raw->update_progress(value);
        },
        Qt::QueuedConnection);
    // Reported before the end of the import, so known once the dialog has closed.
    auto failed = std::make_shared<int>(0);
    QObject::connect(
        &bridge, &VantorWrapper::import_failed, raw, [failed](int count) { *failed = count; }, Qt::QueuedConnection);
    // exec() runs an event loop in which the window, and the view with it, may be destroyed. The
    // code after it therefore uses only local variables, and the notice is dropped when the window
    // is gone.
    const QPointer<QWidget> window = menu_host()->window();
    bridge.import_files(kept);
    if (dialog) dialog->exec();
    if (*failed > 0 && window) {
        // One failure takes the singular text and more take the plural: 1 gives "1 " and the first
        // key's text, 4 gives "4 " and the second's.
        const char* key = *failed == 1 ? "home_import_failed_file" : "home_import_failed_files";
        ToastManager::instance().show(QString::number(*failed) + QLatin1Char(' ') + translate(key),
                                      kFailedImportToastMs, window);
    }
}

void MenuMixin::show_context_menu(const QPoint& position)
{
    QWidget* host = menu_host();
    // Used only for the number in the heading; the actions fetch the selection again when they are
    // triggered.
    const auto selection = selected_items();

    // Lives on the stack and owns its actions and submenus, so all of them are gone when this
    // method returns and the QPointer members become null.
    QMenu menu;
    // One connection is enough: Qt also reports hovers in the submenus to the menu they were
    // opened from, which is how the group rows get here.
    QObject::connect(&menu, &QMenu::hovered, host, [this](QAction* action) { on_menu_hovered(action); });
    setup_menu_style(&menu);

    auto* title_action = new QWidgetAction(&menu);
    auto* title = new QLabel(QString::number(selection.size()) + QLatin1Char(' ') + translate("sync_rac_titel_selected"));
    title->setObjectName(QStringLiteral("title"));
    title_action->setDefaultWidget(title);
    // Disabled, so the heading can't be chosen like an entry.
    title_action->setEnabled(false);
    menu.addAction(title_action);
    menu.addSeparator();

    QObject::connect(menu.addAction(translate("files_edit_import")), &QAction::triggered, host,
                     [this] { show_import_dialog(); });

    // A row with a widget of its own is not highlighted by the menu, so it is remembered for
    // on_menu_hovered. The action owns the widget.
    auto* remove = new QWidgetAction(&menu);
    remove->setDefaultWidget(new RemoveActionWidget(translate("files_edit_remove")));
    remove_action = remove;
    menu.addAction(remove);
    QObject::connect(remove, &QAction::triggered, host, [this] { remove_files(); });
    menu.addSeparator();

    menu.addMenu(sync_group_menu(&menu));

    auto* source = new QMenu(translate("files_edit_sync_source"), &menu);
    setup_menu_style(source);
    QObject::connect(source->addAction(QStringLiteral("File Timecode")), &QAction::triggered, host,
                     [this] { prefer_file_tc(); });
    QObject::connect(source->addAction(QStringLiteral("Audio Timecode")), &QAction::triggered, host,
                     [this] { prefer_audio_tc(); });
    menu.addMenu(source);

    QObject::connect(menu.addAction(translate("files_edit_set_offset")), &QAction::triggered, host,
                     [this] { show_offset_dialog(); });
    menu.addSeparator();
    QObject::connect(menu.addAction(translate("files_edit_show_info")), &QAction::triggered, host,
                     [this] { show_info(); });
    QObject::connect(menu.addAction(translate("files_edit_read_timecode")), &QAction::triggered, host,
                     [this] { show_read_audio_tc(); });

    // Handlers are connected with the host as context: none runs once it is gone.
    menu.exec(host->mapToGlobal(position));
}

QMenu* MenuMixin::sync_group_menu(QWidget* parent)
{
    QWidget* host = menu_host();
    auto* submenu = new QMenu(translate("files_edit_sync_group"), parent);
    setup_menu_style(submenu);
    QObject::connect(submenu->addAction(QStringLiteral("Create new Sync Group")), &QAction::triggered, host,
                     [this] { create_new_sync_group(); });
    submenu->addSeparator();
    QObject::connect(submenu->addAction(QStringLiteral("Off")), &QAction::triggered, host, [this] { group_off(); });

    // Drops the rows of the previous menu, so that the list matches the groups of this one.
    _group_actions.clear();
    for (const auto& model : GroupManager::instance().groups()) {
        auto* action = new QWidgetAction(submenu);
        action->setDefaultWidget(new GroupActionWidget(model->id(), model->color()));
        _group_actions.append(action);
        // The id is copied, so the handler does not depend on the group model while the menu is
        // open.
        const int id = model->id();
        QObject::connect(action, &QAction::triggered, host, [this, id] { set_group_id(id); });
        submenu->addAction(action);
    }
    return submenu;
}

// Lights the row under the mouse and unlights the others, since each custom row draws its own
// highlight. Moving from group 1 to group 2 calls unhover() on Remove and group 1 and hover() on
// group 2; an ordinary entry unlights them all.
void MenuMixin::on_menu_hovered(QAction* action)
{
    if (remove_action) {
        if (auto* row = qobject_cast<CustomActionWidget*>(remove_action->defaultWidget())) {
            action == remove_action ? row->hover() : row->unhover();
        }
    }
    for (const auto& group_action : _group_actions) {
        // Null once the menu that owned the row has been destroyed.
        if (!group_action) continue;
        if (auto* row = qobject_cast<CustomActionWidget*>(group_action->defaultWidget())) {
            action == group_action ? row->hover() : row->unhover();
        }
    }
}

// Has to be called for each submenu too: a submenu is a window of its own and does not inherit
// these flags or the opacity.
void MenuMixin::setup_menu_style(QMenu* menu)
{
    menu->setWindowFlag(Qt::FramelessWindowHint, true);
    menu->setAttribute(Qt::WA_TranslucentBackground, true);
    auto* effect = new QGraphicsOpacityEffect(menu);
    effect->setOpacity(0.98);
    menu->setGraphicsEffect(effect);
    menu->setStyleSheet(read_style_sheet(QStringLiteral("menu.qss")));
}

void MenuMixin::create_new_sync_group()
{
    if (modal_dialog_showing()) return;
    const QStringList paths = selected_paths();
    // With nothing selected the bridge is not called; the other two group commands do the same.
    if (paths.isEmpty()) return;
    sdk().create_groups(paths);
}

void MenuMixin::group_off()
{
    if (modal_dialog_showing()) return;
    const QStringList paths = selected_paths();
    if (paths.isEmpty()) return;
    sdk().off_group_ids(paths);
}

void MenuMixin::set_group_id(int group_id)
{
    if (modal_dialog_showing()) return;
    const QStringList paths = selected_paths();
    if (paths.isEmpty()) return;
    sdk().set_group_ids(paths, group_id);
}

void MenuMixin::remove_files()
{
    if (modal_dialog_showing()) return;
    sdk().remove_files(selected_paths());
}

// File and audio timecode are the two values of one flag, so choosing one takes back the other.
void MenuMixin::prefer_file_tc()
{
    if (modal_dialog_showing()) return;
    sdk().set_prefer_audio_tcs(selected_paths(), false);
}

void MenuMixin::prefer_audio_tc()
{
    if (modal_dialog_showing()) return;
    sdk().set_prefer_audio_tcs(selected_paths(), true);
}

// The dialog is made for the clips selected now. Its report goes through post_offset_changed
// because this class is no QObject and can't emit a signal itself.
void MenuMixin::show_offset_dialog()
{
    if (modal_dialog_showing()) return;
    const auto items = selected_items();
    if (items.isEmpty()) return;
    QWidget* host = menu_host();
    QPointer<OffsetDialog> dialog = new OffsetDialog(OffsetSelection::of(items), host->window());
    QObject::connect(dialog.data(), &OffsetDialog::offset_changed, host,
                     [this](const QStringList& paths, const OffsetOption& option) {
                         post_offset_changed(paths, option);
                     });
    dialog->exec();
}

void MenuMixin::show_info()
{
    const auto items = selected_items();
    if (items.isEmpty()) return;
    // Only the first selected clip is shown, however many are selected.
    InfoDialog::show_dialog(items.front()->media_info(), menu_host()->window());
}

void MenuMixin::show_read_audio_tc()
{
    if (modal_dialog_showing()) return;
    QList<MediaFileInfoPtr> records;
    for (const auto* item : selected_items()) records.append(item->media_info());
    // The test is needed because calling an empty std::function throws.
    if (read_audio_tc_opener()) read_audio_tc_opener()(records, menu_host()->window());
}

// Replaces an earlier opener; an empty one turns the command off.
void MenuMixin::set_read_audio_tc_opener(ReadAudioTcOpener opener) { read_audio_tc_opener() = std::move(opener); }

}  // namespace clavory
