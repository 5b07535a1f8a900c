#pragma once
// The program's own main window over the test bridge, for the tests of what
// its player slot does: the window in English, shown, with its App and the
// App's playback manager at hand, and the window's keys.

#include <memory>

#include <QApplication>
#include <QKeySequence>
#include <QShortcut>
#include <QTest>

#include "app.h"
#include "common/managers/configuration_manager.h"
#include "common/managers/language_manager.h"
#include "main_window.h"
#include "playback_test_support.h"

namespace app_tests {

struct AppWindowHost {
    ~AppWindowHost()
    {
        window.reset();
        bridge.forget();
    }

    // Opens the window and waits until it shows; false when it never does. It
    // is asked to be the active window, and waited for as press() waits: on a
    // display that other test programs share, one of their windows may keep
    // the activation, and press() then reaches the window's shortcuts directly.
    bool open()
    {
        clavory::ConfigurationManager::instance().app_settings.set_language(
            clavory::LanguageManager::Language::English);
        window = std::make_unique<clavory::MainWindow>();
        if (!QTest::qWaitForWindowExposed(window.get())) return false;
        window->activateWindow();
        (void)QTest::qWaitForWindowActive(window.get(), 2000);
        app = window->app();
        manager = app ? app->player_manager : nullptr;
        return manager != nullptr;
    }
    // A key as a user presses it: into the window once it is the active one
    // (window shortcuts answer only there). When another test program on the
    // same display keeps the activation, the window's shortcut for the key is
    // set off directly instead.
    void press(const char* key) const
    {
        const QKeySequence sequence(QString::fromLatin1(key));
        window->activateWindow();
        if (window->isActiveWindow() || QTest::qWaitForWindowActive(window.get(), 2000)) {
            QTest::keySequence(window.get(), sequence);
            return;
        }
        for (QShortcut* shortcut : window->findChildren<QShortcut*>())
            if (shortcut->key() == sequence && shortcut->isEnabled()) emit shortcut->activated();
    }

    SyncBridge& bridge = SyncBridge::installed();
    std::unique_ptr<clavory::MainWindow> window;
    clavory::App* app = nullptr;
    clavory::PlayerSyncManager* manager = nullptr;
};

}  // namespace app_tests
