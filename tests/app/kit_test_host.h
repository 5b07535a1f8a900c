#pragma once
// A host for the kit's controls in the screenshot gallery: a panel of the
// application's own style sheet and ground colour, so each control shows as it
// stands in a panel of the program.

#include <QString>
#include <QVBoxLayout>
#include <QWidget>

#include "app_test_support.h"

namespace app_tests {

// A top-level panel with a vertical layout, not shown.
inline QWidget* make_kit_host(int width = 360)
{
    auto* host = new QWidget;
    host->setObjectName(QStringLiteral("kitHost"));
    host->setAttribute(Qt::WA_StyledBackground);
    host->setStyleSheet(window_style_sheet() + QStringLiteral("QWidget#kitHost { background: #1F1F1F; }"));
    auto* layout = new QVBoxLayout(host);
    layout->setContentsMargins(20, 20, 20, 20);
    layout->setSpacing(12);
    host->setFixedWidth(width);
    return host;
}

}  // namespace app_tests
