#pragma once
// The look of the program's main window for the widget tests: the style sheet
// the application sets on it, and a stand-in window given that sheet.

#include <QString>
#include <QWidget>

#include "common/utils/style_sheet.h"

namespace app_tests {

// The sheet the application sets on its main window, which reaches every
// panel and dialog the window holds.
inline QString window_style_sheet() { return clavory::read_style_sheet(QStringLiteral("style.qss")); }

// Gives a stand-in for the main window its style sheet and ground colour.
inline void style_as_main_window(QWidget* window)
{
    window->setObjectName(QStringLiteral("mainWindow"));
    window->setAttribute(Qt::WA_StyledBackground);
    window->setStyleSheet(window_style_sheet() + QStringLiteral("QWidget#mainWindow { background: #141414; }"));
}

}  // namespace app_tests
