#pragma once
// What the dialog and notice tests lay their widgets over: a window with the
// application's own style sheet, as the main window holds it, and the deletion
// that Qt defers until the event loop runs.

#include <QCoreApplication>
#include <QLayout>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>

#include "app_test_support.h"

namespace app_tests {

// A shown top-level window with the main window's style sheet and its ground
// colour: dialogs and panels over it look as they do in the program.
inline std::unique_ptr<QWidget> make_main_window(const QRect& geometry = QRect(40, 60, 1000, 700))
{
    auto window = std::make_unique<QWidget>();
    style_as_main_window(window.get());
    window->setGeometry(geometry);
    window->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    return window;
}

// A shown top-level window without any style sheet, for the tests whose
// assertions are about the widgets' own sheets; it takes no picture.
inline std::unique_ptr<QWidget> make_bare_window(const QRect& geometry = QRect(40, 60, 1000, 700))
{
    auto window = std::make_unique<QWidget>();
    window->setGeometry(geometry);
    window->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    return window;
}

// True when the button draws nothing at its top-left corner: its window shows
// there what it shows just beside the button (no bevel, no focus frame), give
// or take the soft edge of a shadow nearby.
inline bool corner_is_clear(QWidget* button)
{
    QWidget* window = button->window();
    QCoreApplication::processEvents();
    const QImage shown = window->grab().toImage();
    const QColor corner = shown.pixelColor(button->mapTo(window, QPoint(1, 1)));
    const QColor beside = shown.pixelColor(button->mapTo(window, QPoint(-3, 1)));
    const int apart = std::max({std::abs(corner.red() - beside.red()), std::abs(corner.green() - beside.green()),
                                std::abs(corner.blue() - beside.blue())});
    EXPECT_LE(apart, 3) << corner.name().toStdString() << " beside " << beside.name().toStdString();
    return apart <= 3;
}

// Runs `trigger`, which opens a dialog and runs it modally, and `inside` once
// `shown` finds that dialog visible (its modal loop runs by then); true when
// `inside` ran.
template <typename Dialog>
bool when_shown(const std::function<Dialog*()>& shown, const std::function<void()>& trigger,
                const std::function<void(Dialog*)>& inside)
{
    bool ran = false;
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        Dialog* dialog = shown();
        if (ran || !dialog || !dialog->isVisible()) return;
        ran = true;
        poll.stop();
        inside(dialog);
    });
    poll.start();
    trigger();
    poll.stop();
    return ran;
}

// Finds the window's dialog of that class, for when_shown.
template <typename Dialog>
std::function<Dialog*()> child_of(QWidget* window)
{
    return [window] { return window->findChild<Dialog*>(); };
}

// Runs what is queued, then the deletions it scheduled (deleteLater()).
inline void flush_deletions()
{
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

}  // namespace app_tests
