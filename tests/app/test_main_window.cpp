// The main window and its central widget: title, size and frame, the log file
// or the notice that it cannot be kept, the layout and its reset, the banner,
// and the gallery of the window and its menus.

#include <algorithm>

#include <QAction>
#include <QApplication>
#include <QGridLayout>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QSplitter>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTemporaryDir>
#include <QUuid>

#include <memory>
#include <utility>

#include "app.h"
#include "app_menu_bar.h"
#include "app_test_support.h"
#include "common/app_log.h"
#include "common/managers/configuration_manager.h"
#include "common/utils/platform.h"
#include "common/managers/language_manager.h"
#include "common/utils/url_opener.h"
#include "common/vantor_wrapper.h"
#include "components/clickable_label.h"
#include "components/dialogs/message_box.h"
#include "components/notices/toast.h"
#include "components/notices/toast_manager.h"
#include "config.h"
#include "dialog_test_host.h"
#include "held_export.h"
#include "main_window.h"
#include "player/player.h"

namespace {

using namespace clavory;

// The share of the first child, as the splitter divides its space now.
double first_share(const QSplitter* splitter)
{
    // Needs a splitter with two children that has been given its space: sizes of 850 and 1000 give
    // 0.459, but two zeros would give no number at all.
    const QList<int> sizes = splitter->sizes();
    return static_cast<double>(sizes[0]) / (sizes[0] + sizes[1]);
}

// The first child's share a splitter gives for the wanted division: the division
// itself, unless a child's minimum size holds the handle back. The limits are the
// splitter's own: asked for the extremes, it stops at them.
double expected_share(QSplitter* splitter, double wanted)
{
    // The probes below move the handle, so the sizes are remembered first.
    const QList<int> kept = splitter->sizes();
    const int total = kept[0] + kept[1];
    // A child that may not collapse stops at its minimum size when asked for 0. If both could
    // collapse, the limits would be 0 and 1 and the clamp would change nothing.
    splitter->setSizes({0, total});
    const double lowest = first_share(splitter);
    splitter->setSizes({total, 0});
    const double highest = first_share(splitter);
    // Putting the handle back matters to the callers: they pass first_share() and this function to
    // the same check, and C++ leaves open which argument is worked out first.
    splitter->setSizes(kept);
    // With limits of 0.5 and 0.8, a wanted 0.459 becomes 0.5, while 0.6 stays.
    return std::clamp(wanted, lowest, highest);
}

// Gives each test a fresh window that is already on the screen. The singletons behind it last for
// the whole process, so what a test changes in them is still there for the next one.
class MainWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The setting is written before the window is built, so a language left by an earlier test
        // is not what the window starts from.
        ConfigurationManager::instance().app_settings.set_language(LanguageManager::Language::English);
        window = std::make_unique<MainWindow>();
        // A fatal failure here makes googletest skip the test body, so the tests can rely on an
        // exposed window.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }

    std::unique_ptr<MainWindow> window;
};

TEST_F(MainWindowTest, OpensTitledAtItsSizeWithANormalFrame)
{
    EXPECT_EQ(window->windowTitle(), "Clavory");
    EXPECT_EQ(window->size(), QSize(WindowWidth, WindowHeight));
    EXPECT_FALSE(window->windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_TRUE(window->windowFlags().testFlag(Qt::WindowCloseButtonHint));
    ASSERT_NE(window->app(), nullptr);
    EXPECT_EQ(window->centralWidget(), window->app());
    const QMargins margins = window->app()->layout()->contentsMargins();
    EXPECT_EQ(margins, QMargins(10, 10, 10, 22));
}

TEST(MainWindowLog, TheLogFileTakesWhatIsLoggedOnceTheWindowIsBuilt)
{
    // A window built by an earlier test of this process opened the file already.
    app_log::close_log_file();
    // The file is named by the day and may hold lines of earlier runs. A fresh marker makes sure
    // that a match comes from this one.
    const QString marker = QUuid::createUuid().toString(QUuid::WithoutBraces);
    app_log::info("before the window {}", marker);
    MainWindow window;
    app_log::info("after the window {}", marker);
    // The file is read through a second handle below, which sees only what has left the logger's
    // buffer.
    app_log::flush_log_file();
    QFile file(QDir(application_data_path()).filePath(app_log::log_file_name(QDate::currentDate())));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << file.fileName().toStdString();
    const QString text = QString::fromUtf8(file.readAll());
    // Building the window is what opens the file, so a line logged while it was closed must not
    // turn up in it.
    EXPECT_FALSE(text.contains("before the window " + marker));
    EXPECT_TRUE(text.contains("after the window " + marker));
}

TEST(MainWindowLog, ADataFolderThatCannotBeWrittenIsToldOnceOverTheWindow)
{
    // The data folder of a test run lies below the home folder: a file in its way.
    QTemporaryDir home;
    QFile blocker(home.filePath(".qttest"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    // Opening for writing has created an empty file under the name of the folder, and that is all
    // the test needs: nothing can be created below a plain file.
    blocker.close();
    const QByteArray home_before = qgetenv("HOME");
    // The destructor puts HOME back on every way out, including the return of a failed ASSERT. As
    // it is declared after the temporary folder it is destroyed first, so HOME never names a
    // folder that is already removed.
    struct HomeBack {
        QByteArray home;
        ~HomeBack() { qputenv("HOME", home); }
    } home_back{home_before};
    qputenv("HOME", QFile::encodeName(home.path()));
    const QString folder = application_data_path();
    // Makes sure the changed HOME took effect. Otherwise the windows below would use a data folder
    // that the blocker does not stand in front of.
    ASSERT_TRUE(folder.startsWith(home.filePath(".qttest/"))) << folder.toStdString();

    for (const auto& [language, suffix] : {std::pair{LanguageManager::Language::English, "en"},
                                           std::pair{LanguageManager::Language::Chinese, "zh"}}) {
        SCOPED_TRACE(suffix);
        LanguageManager::instance().set_language(language, false);
        MainWindow window;
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        QPointer<MessageBox> notice;
        // The wait runs the event loop, so the notice may also come up after the constructor has
        // returned. The condition stores what it finds and goes on until the box is visible, for
        // at most 5 seconds.
        ASSERT_TRUE(QTest::qWaitFor([&] { return (notice = window.findChild<MessageBox*>()) && notice->isVisible(); },
                                    5000));
        // Leaves a second notice time to appear. Counting at once could find one box merely
        // because the other was still to come.
        QTest::qWait(100);
        EXPECT_EQ(window.findChildren<MessageBox*>().size(), 1) << "told once";
        EXPECT_EQ(notice->geometry(), window.rect()) << "over the whole window";
        const QString text = notice->content->findChild<QLabel*>()->text();
        EXPECT_TRUE(text.contains(folder)) << text.toStdString();
        // This part is the system's own error text, so the same English words are expected in the
        // Chinese notice too.
        EXPECT_TRUE(text.contains("Not a directory")) << text.toStdString();
        app_tests::save_screen(&window, QStringLiteral("data_folder_not_writable_") + suffix);
        QTest::mouseClick(notice->findChild<QPushButton*>(), Qt::LeftButton);
        app_tests::flush_deletions();
        EXPECT_FALSE(notice);
    }
    LanguageManager::instance().set_language(LanguageManager::Language::English, false);
}

TEST_F(MainWindowTest, SplittersStartAtTheirDivisionsAndTheWindowMenuRestoresThem)
{
    App* app = window->app();
    // 850 / 1850 is about 0.459, the share wanted for the list on the left. On a splitter 1000
    // pixels long the tolerance allows 5 pixels either way.
    EXPECT_NEAR(first_share(app->horizontal_splitter), expected_share(app->horizontal_splitter, 850.0 / 1850), 0.005);
    // A minimum size that holds the handle back leaves Qt a few pixels of its own rounding.
    EXPECT_NEAR(first_share(app->vertical_splitter), expected_share(app->vertical_splitter, 500.0 / 800), 0.012);
    EXPECT_FALSE(app->horizontal_splitter->childrenCollapsible());
    EXPECT_EQ(app->vertical_splitter->handleWidth(), 10);
    EXPECT_EQ(app->vertical_splitter->widget(0), app->horizontal_splitter);
    EXPECT_EQ(app->vertical_splitter->widget(1), app->track_container);
    EXPECT_EQ(app->horizontal_splitter->widget(0), app->avlist);

    // Both handles go far from their divisions, to about 0.06 and 0.92, and the window changes its
    // size as well. The restore therefore has to work from the present size and cannot pass by
    // leaving things as they are.
    app->horizontal_splitter->setSizes({100, 1600});
    app->vertical_splitter->setSizes({700, 60});
    window->resize(1200, 760);
    // Lets the pending resize and layout events run, so that the restore meets the new sizes.
    QTest::qWait(0);
    AppMenuBar::instance().post(AppMenuBar::EventType::RestoreLayout);
    EXPECT_NEAR(first_share(app->horizontal_splitter), expected_share(app->horizontal_splitter, 850.0 / 1850), 0.005);
    // A minimum size that holds the handle back leaves Qt a few pixels of its own rounding.
    EXPECT_NEAR(first_share(app->vertical_splitter), expected_share(app->vertical_splitter, 500.0 / 800), 0.012);
}

TEST_F(MainWindowTest, ToolAreaHoldsBannerOverPlayerBesideTheFunctionBar)
{
    App* app = window->app();
    auto* grid = qobject_cast<QGridLayout*>(app->player->parentWidget()->layout());
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->itemAtPosition(0, 0)->widget(), app->_banner);
    EXPECT_EQ(grid->itemAtPosition(1, 0)->widget(), app->player);
    // The same widget in both rows of column 1 shows that the bar spans the height of banner and
    // player together.
    EXPECT_EQ(grid->itemAtPosition(0, 1)->widget(), app->function_bar);
    EXPECT_EQ(grid->itemAtPosition(1, 1)->widget(), app->function_bar);
    EXPECT_EQ(app->function_bar->width(), 100);
    EXPECT_EQ(app->_banner->height(), 46);
    EXPECT_LE(app->_banner->width(), 500);
    // Banner and player lie in the same grid, so their positions share one origin and their
    // middles can be compared directly.
    EXPECT_EQ(app->_banner->x() + app->_banner->width() / 2, app->player->x() + app->player->width() / 2)
        << "centred above the player";
}

TEST_F(MainWindowTest, TheBannerOpensThePageOfTheLanguageSetting)
{
    struct Case {
        int language;
        const char* page;
    };
    const Case cases[] = {
        {LanguageManager::Language::English, BANNER_URL_EN},
        {LanguageManager::Language::Chinese, BANNER_URL_ZH},
    };
    QStringList opened;
    const UrlOpener before = set_url_opener([&opened](const QUrl& url) {
        opened << url.toString();
        return true;
    });
    for (const Case& c : cases) {
        // The setting changes while the window stays the same, so the address has to be chosen at
        // the press and not once when the window is built.
        ConfigurationManager::instance().app_settings.set_language(c.language);
        // The banner answers any button, so a right click has to open the page as well.
        QTest::mouseClick(window->app()->_banner, Qt::RightButton);
    }
    set_url_opener(before);
    ConfigurationManager::instance().app_settings.set_language(LanguageManager::Language::English);
    EXPECT_EQ(opened, QStringList({QString::fromUtf8(BANNER_URL_EN), QString::fromUtf8(BANNER_URL_ZH)}));
}

TEST_F(MainWindowTest, ALanguageSwitchRetitlesTheMenusAndTheBannerButNotTheWindow)
{
    struct Case {
        int language;
        QStringList titles;
        const char* first_file_entry;
        const char* last_help_entry;
    };
    // English comes twice so that the way back is tested too: texts and picture must return from
    // Chinese. A null last entry means that it is not compared.
    const Case cases[] = {
        {LanguageManager::Language::English, {"File", "Edit", "Window", "Help"}, "Import", "About Clavory"},
        {LanguageManager::Language::Chinese, {"文件", "编辑", "窗口", "帮助"}, "导入", nullptr},
        {LanguageManager::Language::English, {"File", "Edit", "Window", "Help"}, "Import", "About Clavory"},
    };
    AppMenuBar& bus = AppMenuBar::instance();
    // Holds the picture of the previous round. It starts out null, so the first round passes with
    // any picture that loads, and the later ones need a real change.
    QImage banner_picture;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        LanguageManager::instance().set_language(c.language, false);
        QApplication::processEvents();
        const QStringList titles = {bus.file_menu()->title(), bus.edit_menu()->title(), bus.window_menu()->title(),
                                    bus.help_menu()->title()};
        EXPECT_EQ(titles, c.titles);
        EXPECT_EQ(bus.file_menu()->actions().front()->text(), QString::fromUtf8(c.first_file_entry));
        if (c.last_help_entry) EXPECT_EQ(bus.help_menu()->actions().back()->text(), c.last_help_entry);
        EXPECT_TRUE(bus.system_menu()->title().isEmpty());
        EXPECT_EQ(window->windowTitle(), "Clavory");
        const QPixmap banner = window->app()->_banner->pixmap();
        EXPECT_FALSE(banner.isNull()) << "the banner picture of the language";
        EXPECT_NE(banner.toImage(), banner_picture) << "the picture changed with the language";
        banner_picture = banner.toImage();
    }
}

TEST_F(MainWindowTest, WhatTheBridgeRefusesWhileAnExportRunsIsToldOnceOverTheWindow)
{
    // Counts the toasts that show.
    struct ToastCount : QObject {
        int shown = 0;
        bool eventFilter(QObject* watched, QEvent* event) override
        {
            // Installed on the application, the filter sees the events of all its widgets, so the
            // cast picks out the toasts. Returning false lets each event go on to its receiver.
            if (event->type() == QEvent::Show && qobject_cast<Toast*>(watched)) ++shown;
            return false;
        }
    } toasts;
    qApp->installEventFilter(&toasts);
    VantorWrapper& bridge = VantorWrapper::instance();
    app_tests::HeldExport export_run(bridge);
    ASSERT_TRUE(export_run.started);
    // The list is empty, yet the call must be refused: the running export is what counts, not
    // whether there is anything to remove.
    bridge.remove_files({});
    export_run.end();
    // The filter stays on until the export has ended, so a toast shown by the ending would be
    // counted too and break the expected 1.
    qApp->removeEventFilter(&toasts);
    EXPECT_EQ(toasts.shown, 1);
    QPointer<Toast> shown = ToastManager::instance().info_bar;
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->content, VantorWrapper::export_running_text());
    EXPECT_EQ(shown->parentWidget(), window.get());
    shown->close();
}

TEST_F(MainWindowTest, Gallery)
{
    AppMenuBar& bus = AppMenuBar::instance();
    struct Language {
        int language;
        const char* suffix;
    };
    for (const Language& language : {Language{LanguageManager::Language::English, "en"},
                                     Language{LanguageManager::Language::Chinese, "zh"}}) {
        ConfigurationManager::instance().app_settings.set_language(language.language);
        LanguageManager::instance().set_language(language.language, false);
        // Runs the event loop for a moment so that the new texts are laid out and painted before
        // the picture is taken.
        QTest::qWait(200);
        app_tests::save_screen(window.get(), QStringLiteral("main_window_") + language.suffix);
        struct Shot {
            QMenu* menu;
            const char* name;
        };
        const Shot shots[] = {{bus.file_menu(), "file"}, {bus.edit_menu(), "edit"},
                              {bus.window_menu(), "window"}, {bus.help_menu(), "help"}};
        for (const Shot& shot : shots) {
            // popup() returns at once, where exec() would block until the menu was closed and the
            // picture could not be taken.
            shot.menu->popup(window->mapToGlobal(QPoint(0, 0)));
            ASSERT_TRUE(QTest::qWaitForWindowExposed(shot.menu));
            app_tests::save_screen(shot.menu, QStringLiteral("main_window_menu_%1_%2").arg(shot.name, language.suffix));
            // Each menu is hidden before the next one opens, so no two popups are on the screen
            // together.
            shot.menu->hide();
        }
    }
    LanguageManager::instance().set_language(LanguageManager::Language::English, false);
}

}  // namespace

CLAVORY_APP_TEST_MAIN()
