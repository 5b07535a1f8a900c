#pragma once
// What the dialog and notice tests lay their widgets over: a dark stand-in for
// the main window, and the deletion that Qt defers until the event loop runs.

#include <QCoreApplication>
#include <QTest>
#include <QWidget>

#include <memory>

namespace app_tests {

// A shown top-level window; only the window itself is painted dark, so the
// dialogs' own style sheets decide how their children look in the gallery.
inline std::unique_ptr<QWidget> make_main_window(const QRect& geometry = QRect(40, 60, 1000, 700))
{
    auto window = std::make_unique<QWidget>();
    window->setObjectName(QStringLiteral("mainWindow"));
    window->setStyleSheet(QStringLiteral("QWidget#mainWindow { background: #262626; }"));
    window->setGeometry(geometry);
    window->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    return window;
}

// Runs what is queued, then the deletions it scheduled (deleteLater()).
inline void flush_deletions()
{
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

}  // namespace app_tests
