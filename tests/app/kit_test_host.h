#pragma once
// A dark host for the kit's controls in the screenshot gallery: a panel with a
// look close to the application's shared style sheet, so the gallery shows each
// control as it stands in a panel. Only the tests use this sheet.

#include <QString>
#include <QVBoxLayout>
#include <QWidget>

namespace app_tests {

inline const char* kit_host_style_sheet()
{
    return R"(
        QWidget#kitHost { background: rgb(30, 30, 30); }
        QWidget { color: rgb(230, 230, 230); font-size: 14px; }
        clavory--Button, clavory--ToggleButton {
            min-height: 32px; padding: 0 18px; border-radius: 4px;
            border: 1px solid rgb(90, 90, 90); background: rgb(51, 51, 51);
        }
        clavory--Button[style="primary"] { background: rgb(47, 123, 245); border: none; color: white; }
        clavory--Button[style="secondary"] { background: rgb(64, 64, 64); border: none; }
        clavory--Button[style="textOnly"] { background: none; border: none; color: rgb(47, 123, 245); }
        clavory--ToggleButton:checked { background: rgb(47, 123, 245); border: none; }
        clavory--Label[style="dialogTitle"] { font-size: 18px; font-weight: bold; }
        clavory--Label[style="subTitle"] { font-size: 16px; color: rgb(255, 255, 255); }
        clavory--Label[style="content"] { color: rgb(191, 191, 191); }
        clavory--Label[style="weak"], clavory--Label[style="tip"] { color: rgb(128, 128, 128); font-size: 12px; }
        clavory--HorizontalLine, clavory--VerticalLine { color: rgb(64, 64, 64); }
    )";
}

// A top-level dark panel with a vertical layout, not shown.
inline QWidget* make_kit_host(int width = 360)
{
    auto* host = new QWidget;
    host->setObjectName(QStringLiteral("kitHost"));
    host->setAttribute(Qt::WA_StyledBackground);
    host->setStyleSheet(QString::fromLatin1(kit_host_style_sheet()));
    auto* layout = new QVBoxLayout(host);
    layout->setContentsMargins(20, 20, 20, 20);
    layout->setSpacing(12);
    host->setFixedWidth(width);
    return host;
}

}  // namespace app_tests
