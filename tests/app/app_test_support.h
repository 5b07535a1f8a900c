#pragma once
// Shared pieces of the application's widget tests: one QApplication per test
// program with a temporary settings folder, and the screenshot gallery.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QString>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

#include <clocale>

#include "common/managers/language_manager.h"
#include "resources.h"
#include "tests/common/common_test_support.h"
#include "window_look.h"
#include "x_server.h"

namespace app_tests {

// The settings folder of the run: a temporary folder in place of the user's.
using common_tests::test_settings_folder;

// The fonts and the English catalogue of the program, for a test program
// whose main() is not CLAVORY_APP_TEST_MAIN(); once the application exists.
inline void use_program_look()
{
    clavory::register_resources();
    clavory::install_application_fonts();
    clavory::LanguageManager::instance().set_language(clavory::LanguageManager::Language::English, false);
}

// The texts a user reads in the widget and its visible children that are
// translation keys (lower-case words joined by "_") in place of words.
inline QStringList shown_translation_keys(QWidget* widget)
{
    static const QRegularExpression key(QStringLiteral("^[a-z][a-z0-9]*(_[a-z0-9]+)+$"));
    QStringList keys;
    QList<QWidget*> widgets = widget->findChildren<QWidget*>();
    widgets.prepend(widget);
    for (QWidget* shown : widgets) {
        if (shown != widget && !shown->isVisibleTo(widget)) continue;
        QStringList texts;
        if (auto* label = qobject_cast<QLabel*>(shown)) texts << label->text();
        if (auto* button = qobject_cast<QAbstractButton*>(shown)) texts << button->text();
        if (auto* field = qobject_cast<QLineEdit*>(shown)) texts << field->text() << field->placeholderText();
        for (const QString& text : texts)
            if (key.match(text.trimmed()).hasMatch()) keys << text;
    }
    return keys;
}

// Writes what the widget shows into the gallery as <name>.png and returns the
// path: once what is queued has been laid out and painted, as its window shows
// it, and never with a translation key in place of a text.
inline QString save_screen(QWidget* widget, const QString& name)
{
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(shown_translation_keys(widget), QStringList()) << name.toStdString();
    QDir().mkpath(QStringLiteral(CLAVORY_SCREENS_DIR));
    const QString path = QStringLiteral(CLAVORY_SCREENS_DIR "/") + name + QStringLiteral(".png");
    // A widget inside a window shows what the window draws there, its ground included.
    QWidget* window = widget->window();
    const QPixmap picture =
        window == widget ? widget->grab() : window->grab(QRect(widget->mapTo(window, QPoint(0, 0)), widget->size()));
    EXPECT_TRUE(picture.save(path)) << path.toStdString();
    return path;
}

// The picture of a top-level panel as it shows in a window of the program's
// look: the panel stands in such a window for the picture, at its own size,
// and is a window of its own again afterwards.
inline QString save_in_window(QWidget* panel, const QString& name)
{
    const QSize size = panel->size();
    const bool shown = panel->isVisible();
    QWidget host;
    style_as_main_window(&host);
    auto* layout = new QVBoxLayout(&host);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(panel);
    host.resize(size);
    host.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&host));
    const QString path = save_screen(&host, name);
    layout->removeWidget(panel);
    panel->setParent(nullptr);
    panel->resize(size);
    if (shown) panel->show();
    return path;
}

}  // namespace app_tests

// main() for the application's tests: the Qt application the widgets need, set
// up as the program sets it up (numbers with a decimal point for libmpv) with
// the application's fonts and the English catalogue installed, so the gallery
// shows the words a user reads, in the letters the program draws them with.
#define CLAVORY_APP_TEST_MAIN() CLAVORY_APP_TEST_MAIN_WITH(true)
// The same without a catalogue: every text is its translation key.
#define CLAVORY_APP_TEST_MAIN_WITHOUT_CATALOGUE() CLAVORY_APP_TEST_MAIN_WITH(false)

// The same on the X server, for the tests of what only a real window system
// does (stacking, activation, input through the server, OpenGL): whatever
// platform the caller's session names, or every test skipped without a server.
#define CLAVORY_APP_X_TEST_MAIN() CLAVORY_APP_TEST_MAIN_ON(true, true)

#define CLAVORY_APP_TEST_MAIN_WITH(english) CLAVORY_APP_TEST_MAIN_ON(english, false)

#define CLAVORY_APP_TEST_MAIN_ON(english, on_x_server)                                             \
    int main(int argc, char** argv)                                                                \
    {                                                                                              \
        ::testing::InitGoogleTest(&argc, argv);                                                    \
        if (GTEST_FLAG_GET(list_tests)) return RUN_ALL_TESTS();                                    \
        if ((on_x_server) && !x_server::use_or_skip_every_test()) return RUN_ALL_TESTS();          \
        app_tests::test_settings_folder();                                                         \
        clavory::register_resources();                                                             \
        QApplication app(argc, argv);                                                              \
        std::setlocale(LC_NUMERIC, "C");                                                           \
        if (english)                                                                               \
            app_tests::use_program_look();                                                         \
        else                                                                                       \
            clavory::install_application_fonts();                                                  \
        return RUN_ALL_TESTS();                                                                    \
    }
