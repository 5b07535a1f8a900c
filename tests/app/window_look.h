#pragma once
// The look of the program's main window for the widget tests: the style sheet
// the application sets on it, a stand-in window given that sheet, and how well
// a text drawn in a picture stands out from its ground.

#include <QColor>
#include <QHash>
#include <QImage>
#include <QRect>
#include <QString>
#include <QWidget>

#include <algorithm>
#include <cmath>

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

// The relative luminance of a colour, as the contrast rules of WCAG 2 define it.
inline double luminance(const QColor& colour)
{
    const auto linear = [](double channel) {
        return channel <= 0.03928 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(colour.redF()) + 0.7152 * linear(colour.greenF()) + 0.0722 * linear(colour.blueF());
}

inline double contrast(const QColor& a, const QColor& b)
{
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The contrast of a text drawn in `area` of the grab: the area's most frequent
// colour is its ground, the pixel farthest from it the text's colour.
inline double text_contrast(const QImage& grab, const QRect& area)
{
    const QRect inside = area.intersected(grab.rect());
    QHash<QRgb, int> counts;
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x) ++counts[grab.pixel(x, y) | 0xff000000];
    QRgb ground = 0;
    int most = -1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (it.value() > most) {
            most = it.value();
            ground = it.key();
        }
    double best = 1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        best = std::max(best, contrast(QColor(it.key()), QColor(ground)));
    return best;
}

}  // namespace app_tests
