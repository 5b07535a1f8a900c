// Texts that must stand whole, or visibly shortened, and readable in the
// program's own main window with its shared style sheet: the export forms'
// folder and choices inside the panel's padding, the track panel's Smart Sync
// button, the settings' drop-downs, the conflict dialog's buttons, and every row
// of the media panel's context menu at rest and highlighted. Gallery pictures of
// each in English and Chinese.

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QStyleOptionButton>
#include <QTest>
#include <QTimer>
#include <QWidgetAction>

#include <functional>

#include "app.h"
#include "app_test_support.h"
#include "avlist/av_list.h"
#include "avlist/av_list_manager.h"
#include "common/managers/group_manager.h"
#include "common/managers/configuration_manager.h"
#include "common/managers/language_manager.h"
#include "components/button.h"
#include "components/custom_combo_box.h"
#include "components/dialogs/conflict_dialog.h"
#include "components/drop_down_button.h"
#include "components/elided_text_button.h"
#include "components/label.h"
#include "dialog_test_host.h"
#include "export/export_aaf_dialog.h"
#include "export/export_progress_dialog.h"
#include "export/export_folder_chooser.h"
#include "export/export_xml_dialog.h"
#include "main_window.h"
#include "settings/export_settings.h"
#include "settings/settings_dialog.h"
#include "settings/sync_settings_page.h"
#include "track/track_container/track_container.h"
#include "track_fixtures.h"
#include "track_test_bridge.h"

using namespace clavory;

namespace {

// The room a push button's style leaves its text: inside border and padding.
int text_room(const QPushButton* button)
{
    // initFrom copies the button's state, font and size into the option, and the button itself is
    // passed along so that the rules of the style sheet for this very widget count in the result.
    QStyleOptionButton option;
    option.initFrom(button);
    option.text = button->text();
    return button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button).width();
}

// Mnemonic markers are taken out first, because an ampersand that only marks a shortcut takes no
// room on the button.
int text_width(const QWidget* widget, const QString& text)
{
    return widget->fontMetrics().horizontalAdvance(without_mnemonics(text));
}

// A drop-down shows its text whole, or elided with an ellipsis and whole in its tool tip.
void expect_fits_or_elided(const DropDownButton* combo, const char* where)
{
    // The width of the whole text decides which case applies. If it fits, it must be shown
    // unchanged and without a tool tip; if not, the end is cut. The ellipsis is one character, so
    // chopped(1) leaves the part that has to be the start of the whole text: "Use vid…" is checked
    // as "Use vid".
    SCOPED_TRACE(where);
    const QString whole = without_mnemonics(combo->text());
    const QString shown = without_mnemonics(combo->shown_text());
    EXPECT_LE(text_width(combo, shown), text_room(combo)) << shown.toStdString();
    if (text_width(combo, whole) <= text_room(combo)) {
        EXPECT_EQ(shown, whole);
        EXPECT_TRUE(combo->toolTip().isEmpty()) << combo->toolTip().toStdString();
    } else {
        EXPECT_TRUE(shown.endsWith(QStringLiteral("…"))) << shown.toStdString();
        EXPECT_TRUE(whole.startsWith(shown.chopped(1))) << shown.toStdString();
        EXPECT_EQ(combo->toolTip(), whole);
    }
}

struct Language {
    int language;
    const char* suffix;
};
const Language languages[] = {{LanguageManager::Language::English, "en"},
                              {LanguageManager::Language::Chinese, "zh"}};

// Lets the layouts follow a new text: the panel's own layout, then the dialog's.
void settle()
{
    for (int i = 0; i < 3; ++i) QApplication::processEvents();
}

// Sets both the stored setting and the running translation, so that code reading either one finds
// the same language, then lets the layouts settle before anything is measured.
void use_language(int language)
{
    ConfigurationManager::instance().app_settings.set_language(language);
    LanguageManager::instance().set_language(language, false);
    settle();
}

// The program's main window over a bridge that holds a day of imported files.
class RealWindow : public ::testing::Test {
protected:
    // Bridge and window are built once and shared by all tests of the suite, so whatever a test
    // changes in them stays for the next unless it is put back. The bridge comes first because the
    // window is built over it, and English is set before the window so that its first layout is an
    // English one.
    static void SetUpTestSuite()
    {
        bridge = new TrackTestBridge;
        use_language(LanguageManager::Language::English);
        window = new MainWindow;
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
        using track_fixtures::file;
        const QList<MediaFileInfoPtr> day = {file("/day/A001.mov", MediaFileType::Movie, 200, {2}, 1920, 1080),
                                             file("/day/rec_01.wav", MediaFileType::Audio, 600, {4})};
        QStringList paths;
        for (const MediaFileInfoPtr& f : day) {
            f->frameRate = 25;
            // Each file is added to the bridge before the signals go out, so that whoever handles
            // them can already find it there. Nothing is synced afterwards, which is the state the
            // Smart Sync button test needs.
            bridge->add_file(f);
            paths << QString::fromStdString(f->sourceURL);
        }
        emit bridge->imported(day);
        emit bridge->import_finished(paths);
        QApplication::processEvents();
    }
    // The window goes first, then the deletions it left behind, and the bridge last, so that
    // nothing of the window is still alive when the bridge is deleted.
    static void TearDownTestSuite()
    {
        use_language(LanguageManager::Language::English);
        delete window;
        window = nullptr;
        app_tests::flush_deletions();
        delete bridge;
        bridge = nullptr;
    }
    void TearDown() override
    {
        // The export form test installs a chooser that refers to its own loop variable; it is
        // dropped here so that no later test can call it.
        ExportFolderChooser::set_for_tests({});
        // The window outlives the test, so the next one has to find it in English again.
        use_language(LanguageManager::Language::English);
        app_tests::flush_deletions();
    }

    static inline TrackTestBridge* bridge = nullptr;
    static inline MainWindow* window = nullptr;
};

TEST_F(RealWindow, SmartSyncButtonFitsItsTextInEveryLanguage)
{
    auto* panel = qobject_cast<TrackContainer*>(window->app()->track_container);
    ASSERT_NE(panel, nullptr);
    Button* button = panel->smart_sync_button;
    // First as the window was built: no language change has sized it again
    // yet (this test runs first).
    for (const Language& language : languages) {
        SCOPED_TRACE(language.suffix);
        // use_language lays the window out again even when the language stays the same, so it is
        // left out for English to measure the button as it was built. The teardown of any earlier
        // test calls it too, which is why this test has to come first.
        if (language.language != LanguageManager::Language::English) use_language(language.language);
        ASSERT_TRUE(button->isVisible()) << "files imported, none synced";
        // The button has to be exactly the size it asks for, neither squeezed by a longer text nor
        // left wide by a former one.
        EXPECT_EQ(button->width(), button->sizeHint().width());
        EXPECT_EQ(button->height(), button->sizeHint().height());
        EXPECT_LE(text_width(button, button->text()), text_room(button)) << button->text().toStdString();
        // Compares the two centres. Positions are whole pixels, so an odd difference in width
        // cannot be split evenly: a button 200 wide at x = 300 in a panel 801 wide has its centre
        // at 400 against 400.5, within the one pixel allowed.
        EXPECT_NEAR(button->x() + button->width() / 2.0, panel->width() / 2.0, 1.0) << "still centred";
        app_tests::save_screen(window, QStringLiteral("window_track_panel_smart_sync_%1").arg(language.suffix));
    }
}

// target() is reached through a function because the forms are handled here as plain MaskDialog
// pointers. The cast in target is unchecked, so both functions of an entry have to name the same
// dialog class.
struct Form {
    const char* name;
    std::function<MaskDialog*(QWidget*)> open;
    std::function<ExportTargetRows&(MaskDialog*)> target;
};
const Form forms[] = {
    {"export_aaf", [](QWidget* w) -> MaskDialog* { return new ExportAAFDialog(w); },
     [](MaskDialog* d) -> ExportTargetRows& { return static_cast<ExportAAFDialog*>(d)->target(); }},
    {"export_xml", [](QWidget* w) -> MaskDialog* { return new ExportXmlDialog(w); },
     [](MaskDialog* d) -> ExportTargetRows& { return static_cast<ExportXmlDialog*>(d)->target(); }},
};

TEST_F(RealWindow, ExportFormsShowTheFolderAndEveryChoiceInsideThePanel)
{
    const QString short_folder = QStringLiteral("/home/editor/Exports");
    // The ampersand in this path is there on purpose: it has to reach the button as a character
    // and not as a shortcut marker.
    const QString long_folder =
        QStringLiteral("/media/editor/Shoot Day 14 & 15/Main Unit/Rushes/2026-12-19/Sound Roll 007/Exports for the "
                       "assistant editor/AAF and XML");
    for (const Language& language : languages) {
        use_language(language.language);
        for (const Form& form : forms) {
            SCOPED_TRACE(std::string(form.name) + " " + language.suffix);
            // Shown with show() and not run modally, so the checks go on in line. The dialog is a
            // child of the window, which puts it into the window's picture.
            QPointer<MaskDialog> dialog = form.open(window);
            dialog->show();
            settle();
            ExportTargetRows& target = form.target(dialog);
            ElidedTextButton* folder = target.select_folder_button;

            // The panel's padding: no caption or field touches its rounded edge.
            const QRect inside = dialog->content->contentsRect();
            for (QWidget* row : {static_cast<QWidget*>(target.file_name_label),
                                 static_cast<QWidget*>(target.file_name_input), static_cast<QWidget*>(folder)}) {
                // The rows may sit in nested layouts, so their positions are mapped into the
                // panel's coordinates before they are compared with its edges.
                const QRect at(row->mapTo(dialog->content, QPoint(0, 0)), row->size());
                EXPECT_GE(at.left(), 24) << row->metaObject()->className();
                EXPECT_GE(at.top(), 24) << row->metaObject()->className();
                // QRect::right() is the last column inside the rectangle, left + width - 1. In a
                // panel 400 wide, a row that ends exactly at the padding has its right at 375, and
                // the limit is 376.
                EXPECT_LE(at.right(), dialog->content->width() - 24) << row->metaObject()->className();
                EXPECT_TRUE(inside.contains(at)) << row->metaObject()->className();
            }

            // The folder stands on the button as its path; a short one whole.
            for (const QString& chosen : {short_folder, long_folder}) {
                // The chooser refers to the loop variable, so it is installed again for each
                // folder before the click that calls it.
                ExportFolderChooser::set_for_tests([&](QWidget*, const QString&) { return chosen; });
                QTest::mouseClick(folder, Qt::LeftButton);
                settle();
                // Qt draws a doubled ampersand as one, so "Day 14 & 15" is set on the button as
                // "Day 14 && 15". The path is copied first because replace changes the string it
                // is called on.
                EXPECT_EQ(folder->text(), QString(chosen).replace("&", "&&"));
                const QString shown = without_mnemonics(folder->shown_text());
                EXPECT_LE(text_width(folder, shown), text_room(folder));
                if (chosen == short_folder) {
                    EXPECT_EQ(shown, chosen);
                    EXPECT_TRUE(folder->toolTip().isEmpty());
                } else {
                    // Elided in the middle: where it starts and where it ends both show.
                    const qsizetype cut = shown.indexOf(QStringLiteral("…"));
                    // A text without an ellipsis gives -1 and stops here, before the two halves
                    // are taken. With "/media/editor/Sh…AF and XML" the cut is 16: 16 characters
                    // stand before it and 10 after it. The check on the size counts the ellipsis
                    // too, so 27 - 16 = 11 just passes.
                    ASSERT_GT(cut, 10) << shown.toStdString();
                    EXPECT_TRUE(chosen.startsWith(shown.left(cut))) << shown.toStdString();
                    EXPECT_TRUE(chosen.endsWith(shown.mid(cut + 1))) << shown.toStdString();
                    EXPECT_GT(shown.size() - cut, 10) << shown.toStdString();
                    EXPECT_EQ(folder->toolTip(), chosen);
                }
            }
            EXPECT_GE(folder->width(), target.file_name_input->width() - 1) << "a field as wide as the name's";

            // Every choice of every drop-down fits its field.
            for (const CustomComboBox* combo : dialog->findChildren<CustomComboBox*>()) {
                // Measures every entry and not only the current one, since any of them may be
                // chosen and then has to fit the same field.
                for (int row = 0; row < combo->count(); ++row)
                    EXPECT_LE(text_width(combo, combo->item_text(row)), text_room(combo))
                        << combo->item_text(row).toStdString() << " in a field of " << combo->width();
            }
            // The longer AAF kind, for the picture.
            if (auto* aaf = qobject_cast<ExportAAFDialog*>(dialog.data()))
                aaf->aaf_type_combo_box->set_current_index(1);
            // The new choice has to be laid out before the picture is taken; for the XML form the
            // cast above gives null and nothing was changed.
            settle();
            app_tests::save_screen(window, QStringLiteral("window_%1_long_folder_%2").arg(form.name, language.suffix));
            dialog->close();
            app_tests::flush_deletions();
        }
    }
}

TEST_F(RealWindow, SettingsDropDownsShowTheirTextWholeOrElided)
{
    // The stored rule is shared by the whole program, so it is remembered here and put back at the
    // end. The new one is set before the dialog is built, so that the metadata drop-down opens
    // with it.
    SyncSettings& stored = ConfigurationManager::instance().sync_settings;
    const ExportMetaDataRule before = stored.metadata_rule();
    stored.set_metadata_rule(ExportMetaDataRule::UseVideoForNonEcistentAudio);
    for (const Language& language : languages) {
        SCOPED_TRACE(language.suffix);
        use_language(language.language);
        QPointer<SettingsDialog> dialog = new SettingsDialog(window);
        dialog->show();
        QApplication::processEvents();
        ExportSettings* group = dialog->sync_settings->export_settings();
        ASSERT_NE(group, nullptr);
        // Drop-downs that are not showing are passed over: a hidden widget need not have been laid
        // out, and its width would say nothing.
        for (const DropDownButton* combo : dialog->findChildren<DropDownButton*>())
            if (combo->isVisible()) expect_fits_or_elided(combo, combo->text().toUtf8().constData());
        app_tests::save_screen(window, QStringLiteral("window_settings_export_group_%1").arg(language.suffix));

        // Narrower than its text, the chosen metadata rule shows elided.
        CustomComboBox* metadata = group->metadata_combo_box;
        metadata->setFixedWidth(150);
        settle();
        // Makes sure that 150 pixels really are too few in this language. Otherwise the next check
        // would pass through its case for whole texts and the elision would go untested.
        EXPECT_NE(metadata->shown_text(), metadata->text());
        expect_fits_or_elided(metadata, "metadata, narrowed");
        app_tests::save_screen(window, QStringLiteral("window_settings_export_group_narrow_%1").arg(language.suffix));
        dialog->close();
        app_tests::flush_deletions();
    }
    stored.set_metadata_rule(before);
}

TEST_F(RealWindow, ConflictButtonsShowTheirWholeText)
{
    for (const Language& language : languages) {
        SCOPED_TRACE(language.suffix);
        use_language(language.language);
        // The list of groups and the map name the same group 1 and the same file, so the dialog
        // has one conflict to show.
        MapIffyGroups iffy{{1, {"/day/rec_01.wav"}}};
        QPointer<ConflictDialog> dialog = new ConflictDialog(
            {{GroupManager::instance().group(1), {QStringLiteral("/day/rec_01.wav")}}}, iffy, window);
        dialog->show();
        settle();
        const QList<QPushButton*> buttons = dialog->content->findChildren<QPushButton*>();
        // The count is fixed so that a button that is missing or newly added is noticed, and not
        // simply left unmeasured.
        ASSERT_EQ(buttons.size(), 2);
        for (const QPushButton* button : buttons) {
            // These buttons get no allowance for an ellipsis, unlike the drop-downs: the whole
            // text has to fit.
            EXPECT_LE(text_width(button, button->text()), text_room(button))
                << button->text().toStdString() << " on a button " << button->width() << " px wide";
            const QRect at(button->mapTo(dialog->content, QPoint(0, 0)), button->size());
            EXPECT_TRUE(dialog->content->rect().contains(at)) << button->text().toStdString();
        }
        app_tests::save_screen(window, QStringLiteral("window_conflict_buttons_%1").arg(language.suffix));
        dialog->close();
        app_tests::flush_deletions();
    }
}

// A menu as it shows over the window: its picture laid on the window's ground
// (the menus are translucent).
QImage shown_over_window(QMenu* menu)
{
    // The pending events are run first, so that a row made active just before is drawn highlighted
    // and a submenu it opens gets the chance to appear. The image has no alpha channel, so the
    // translucent menu is blended with the dark ground once and the contrast is measured on the
    // colours that result.
    QApplication::processEvents();
    QImage shown(menu->size(), QImage::Format_RGB32);
    shown.fill(QColor(0x14, 0x14, 0x14));
    QPainter painter(&shown);
    painter.drawPixmap(0, 0, menu->grab());
    return shown;
}

// Where a row's text stands in its menu: the label of a row drawn by a widget,
// else the row.
QRect text_area(QMenu* menu, QAction* action)
{
    // The row's widget may be the label itself or hold it further down; both are tried. The
    // label's own rectangle keeps icons and other parts of the row out of the contrast. A row
    // without a label falls back to the whole area the menu gives it.
    if (auto* widget_action = qobject_cast<QWidgetAction*>(action)) {
        QWidget* row = widget_action->defaultWidget();
        auto* label = qobject_cast<QLabel*>(row);
        if (!label && row) label = row->findChild<QLabel*>();
        if (label) return QRect(label->mapTo(menu, QPoint(0, 0)), label->size());
    }
    return menu->actionGeometry(action);
}

// Only names the row in failure messages. It finds the label as text_area does; a row that opens a
// submenu goes by the title of that submenu.
QString row_name(QAction* action)
{
    if (auto* widget_action = qobject_cast<QWidgetAction*>(action)) {
        QWidget* row = widget_action->defaultWidget();
        auto* label = qobject_cast<QLabel*>(row);
        if (!label && row) label = row->findChild<QLabel*>();
        if (label) return label->text();
    }
    return action->menu() ? action->menu()->title() : action->text();
}

// The pictures of a menu side by side, for the gallery: at rest, then with each row highlighted.
void save_strip(const QList<QImage>& pictures, const QString& name)
{
    // Each picture takes its own width plus a gap of 8 pixels, also after the last one: three
    // pictures of 200 give a strip 624 wide. The height is that of the tallest, and shorter ones
    // leave the ground visible below them.
    int width = 0;
    int height = 0;
    for (const QImage& picture : pictures) {
        width += picture.width() + 8;
        height = std::max(height, picture.height());
    }
    QImage strip(width, height, QImage::Format_RGB32);
    strip.fill(QColor(0x14, 0x14, 0x14));
    QPainter painter(&strip);
    int x = 0;
    for (const QImage& picture : pictures) {
        painter.drawImage(x, 0, picture);
        x += picture.width() + 8;
    }
    QDir().mkpath(QStringLiteral(CLAVORY_SCREENS_DIR));
    EXPECT_TRUE(strip.save(QStringLiteral(CLAVORY_SCREENS_DIR "/") + name + QStringLiteral(".png")));
}

TEST_F(RealWindow, EveryContextMenuRowReadsAtRestAndHighlighted)
{
    auto* panel = qobject_cast<AVListManager*>(window->app()->avlist);
    ASSERT_NE(panel, nullptr);
    AVList* list = panel->avlist;
    // The first file is selected so that the menu opens over a selection. The window is shared,
    // and the selection holds for both languages.
    list->list_widget->selectionModel()->select(list->list_widget->model()->index(0, 0),
                                                QItemSelectionModel::Select);
    constexpr double kReadable = 4.5;
    for (const Language& language : languages) {
        SCOPED_TRACE(language.suffix);
        use_language(language.language);
        // Counts the checks made and not the rows: a row looked at both at rest and highlighted
        // adds two.
        int rows = 0;
        const auto expect_readable = [&](const QImage& shown, QMenu* menu, QAction* action, const char* state) {
            const double ratio = app_tests::text_contrast(shown, text_area(menu, action));
            EXPECT_GE(ratio, kReadable) << row_name(action).toStdString() << " " << state;
            ++rows;
        };
        bool ran = false;
        // Queued before the menu is opened, because show_context_menu is expected to return only
        // once the menu has closed. The function then runs from the menu's own event loop while
        // the menu is up, and ran tells afterwards whether it found one.
        QTimer::singleShot(0, window, [&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            ASSERT_NE(menu, nullptr);
            ran = true;
            EXPECT_EQ(app_tests::shown_translation_keys(menu), QStringList());
            // The first picture is taken before any row is made active, and every check at rest
            // reads this one. Each highlighted row then adds a picture of its own at the end.
            QList<QImage> strip{shown_over_window(menu)};
            for (QAction* action : menu->actions()) {
                if (action->isSeparator()) continue;
                expect_readable(strip.front(), menu, action, "at rest");
                if (!action->isEnabled()) continue;  // the title
                // Making a row active also has to bring up its submenu, if it has one;
                // shown_over_window runs the events for that before the submenu is looked at
                // below.
                menu->setActiveAction(action);
                strip.append(shown_over_window(menu));
                expect_readable(strip.back(), menu, action, "highlighted");
                QMenu* submenu = action->menu();
                if (!submenu) continue;
                ASSERT_TRUE(submenu->isVisible()) << submenu->title().toStdString();
                QList<QImage> sub_strip{shown_over_window(submenu)};
                for (QAction* entry : submenu->actions()) {
                    if (entry->isSeparator()) continue;
                    expect_readable(sub_strip.front(), submenu, entry, "at rest");
                    submenu->setActiveAction(entry);
                    sub_strip.append(shown_over_window(submenu));
                    expect_readable(sub_strip.back(), submenu, entry, "highlighted");
                }
                // The two submenus are told apart by their size alone, because their titles change
                // with the language: Set Sync Source has two rows, Set Sync Group has ten. A
                // source menu grown past three entries would be saved under the group's name.
                const bool groups = submenu->actions().size() > 3;
                save_strip(sub_strip, QStringLiteral("window_context_menu_%1_%2")
                                          .arg(QLatin1String(groups ? "sync_group" : "sync_source"),
                                               QLatin1String(language.suffix)));
            }
            save_strip(strip, QStringLiteral("window_context_menu_%1").arg(language.suffix));
            while (QWidget* popup = QApplication::activePopupWidget()) popup->close();
        });
        // The popups are closed at the end of the queued function, and that is what lets this call
        // return.
        list->show_context_menu(QPoint(10, 10));
        EXPECT_TRUE(ran);
        // The menu's eight rows (the title at rest only), the ten of Set Sync
        // Group (its eight groups) and the two of Set Sync Source, each both ways.
        EXPECT_EQ(rows, 8 + 7 + 10 * 2 + 2 * 2);
    }
}

}  // namespace

CLAVORY_APP_TEST_MAIN()
