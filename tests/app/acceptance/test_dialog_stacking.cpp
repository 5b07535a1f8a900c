// The program's windows as the X server stacks them, with no window manager to
// help: a masked dialog chosen from the media panel's context menu while the
// clip information window stands over the main window is seen on the screen,
// not drawn under that window; the information window is back where it stood
// once the dialog ends. Alone on the display, so that no window of another
// test program lies over the ones looked at.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QGuiApplication>
#include <QListView>
#include <QMenu>
#include <QPointer>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cstdlib>
#include <functional>

#include "app.h"
#include "app_test_support.h"
#include "avlist/av_list.h"
#include "avlist/av_list_manager.h"
#include "avlist/info_dialog.h"
#include "avlist/offset_dialog.h"
#include "common/i18n_extensions.h"
#include "common/managers/configuration_manager.h"
#include "common/managers/language_manager.h"
#include "dialog_test_host.h"
#include "main_window.h"
#include "track_fixtures.h"
#include "track_test_bridge.h"

using namespace clavory;

namespace {

void settle(int ms = 150)
{
    for (int i = 0; i < 3; ++i) QApplication::processEvents();
    QTest::qWait(ms);  // the X server maps and draws
}

// Chooses the context menu's entry `key` (a translation key) as a user does.
void choose_from_menu(AVList* list, const char* key)
{
    bool chosen = false;
    QTimer::singleShot(0, list, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_NE(menu, nullptr);
        for (QAction* action : menu->actions()) {
            if (action->text() != I18nMixin::translate(key)) continue;
            chosen = true;
            menu->setActiveAction(action);
            QTest::keyClick(menu, Qt::Key_Return);
            return;
        }
        menu->close();
    });
    list->show_context_menu(QPoint(10, 10));
    EXPECT_TRUE(chosen) << key;
}

// The share of pixels of `expected` that the screen shows alike.
double share_alike(const QImage& screen, const QImage& expected)
{
    if (screen.size() != expected.size() || expected.isNull()) return 0;
    qint64 alike = 0;
    for (int y = 0; y < expected.height(); ++y)
        for (int x = 0; x < expected.width(); ++x) {
            const QRgb a = screen.pixel(x, y);
            const QRgb b = expected.pixel(x, y);
            alike += std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                               std::abs(qBlue(a) - qBlue(b))}) <= 12;
        }
    return double(alike) / (qint64(expected.width()) * expected.height());
}

TEST(DialogStacking, TheOffsetDialogIsSeenOverAnOpenClipInformationWindow)
{
    if (qEnvironmentVariableIsEmpty("DISPLAY") || QGuiApplication::platformName() != QLatin1String("xcb"))
        GTEST_SKIP() << "needs the X display of the test runner";
    TrackTestBridge bridge;
    ConfigurationManager::instance().app_settings.set_language(LanguageManager::Language::English);
    LanguageManager::instance().set_language(LanguageManager::Language::English, false);
    auto window = std::make_unique<MainWindow>();
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    using track_fixtures::file;
    const MediaFileInfoPtr clip = file("/day/A001.mov", MediaFileType::Movie, 200, {2}, 1920, 1080);
    clip->frameRate = 25;
    bridge.add_file(clip);
    emit bridge.imported({clip});
    emit bridge.import_finished({QStringLiteral("/day/A001.mov")});
    auto* panel = qobject_cast<AVListManager*>(window->app()->avlist);
    ASSERT_NE(panel, nullptr);
    AVList* list = panel->avlist;
    QListView* rows = list->list_widget;
    settle();
    rows->selectionModel()->select(rows->model()->index(0, 0), QItemSelectionModel::Select);

    for (const auto& [language, suffix] : {std::pair{LanguageManager::Language::English, "en"},
                                           std::pair{LanguageManager::Language::Chinese, "zh"}}) {
        SCOPED_TRACE(suffix);
        LanguageManager::instance().set_language(language, false);
        settle();
        choose_from_menu(list, "files_edit_show_info");
        QPointer<InfoDialog> info = InfoDialog::instance();
        ASSERT_TRUE(info);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(info));
        // Moved off the middle, as a user drags it: it still covers where the dialog comes.
        info->move(info->pos() + QPoint(60, 40));
        settle();
        const QPoint info_at = info->pos();

        bool seen = false;
        const bool shown = app_tests::when_shown<OffsetDialog>(
            app_tests::child_of<OffsetDialog>(window.get()), [&] { choose_from_menu(list, "files_edit_set_offset"); },
            [&](OffsetDialog* dialog) {
                settle(300);
                QScreen* screen = window->screen();
                const QRect panel_at(dialog->content->mapToGlobal(QPoint(0, 0)), dialog->content->size());
                const QRect on_screen = panel_at.translated(-screen->geometry().topLeft());
                const QImage shown_there =
                    screen->grabWindow(0, on_screen.x(), on_screen.y(), on_screen.width(), on_screen.height())
                        .toImage()
                        .convertToFormat(QImage::Format_RGB32);
                const QImage drawn =
                    window->grab(QRect(dialog->content->mapTo(window.get(), QPoint(0, 0)), dialog->content->size()))
                        .toImage()
                        .convertToFormat(QImage::Format_RGB32);
                const double share = share_alike(shown_there, drawn);
                EXPECT_GE(share, 0.97) << "of the dialog's panel the screen shows only " << share;
                seen = share >= 0.97;
                // The picture of the screen where the window stands, for the gallery.
                const QRect window_at = window->frameGeometry().translated(-screen->geometry().topLeft());
                QDir().mkpath(QStringLiteral(CLAVORY_SCREENS_DIR));
                EXPECT_TRUE(screen->grabWindow(0, window_at.x(), window_at.y(), window_at.width(), window_at.height())
                                .save(QStringLiteral(CLAVORY_SCREENS_DIR "/window_offset_over_clip_info_%1.png")
                                          .arg(QLatin1String(suffix))));
                dialog->close();
            });
        app_tests::flush_deletions();
        EXPECT_TRUE(shown);
        EXPECT_TRUE(seen);
        settle();
        ASSERT_TRUE(info) << "the information window stays open";
        EXPECT_TRUE(info->isVisible());
        EXPECT_EQ(info->pos(), info_at);
        info->close();
        app_tests::flush_deletions();
    }
    LanguageManager::instance().set_language(LanguageManager::Language::English, false);
    window.reset();
    app_tests::flush_deletions();
}

}  // namespace

CLAVORY_APP_X_TEST_MAIN()
