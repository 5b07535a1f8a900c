/*
 * Builds what the help button shows: a bold title over a longer explanation, both looked up in the
 * current language each time the view is made and returned in a new widget without a parent.
 */
#include "settings/linear_time_mode_tip_view.h"

#include <QLabel>
#include <QVBoxLayout>

namespace clavory {

QWidget* LinearTimeModeTipView::_view()
{
    auto* view = new QWidget();
    auto* layout = new QVBoxLayout(view);
    layout->setContentsMargins(12, 10, 12, 10);
    layout->setSpacing(5);
    auto* title = new QLabel(translate("setting_sync_behavior_mode"));
    title->setAlignment(Qt::AlignCenter);
    title->setStyleSheet(QStringLiteral(
        "font-size: 12px; font-weight: 900; color: rgba(38, 38, 38, 1); text-align: center;"));
    layout->addWidget(title);
    auto* body = new QLabel(QStringLiteral("  ") + translate("setting_sync_behavior_mode_tips"));
    body->setTextFormat(Qt::PlainText);
    body->setFixedWidth(396);
    // Wrapping works against the fixed width above, so a longer translation makes the body taller,
    // not wider.
    body->setWordWrap(true);
    body->setAlignment(Qt::AlignCenter);
    body->setStyleSheet(QStringLiteral(
        "font-size: 10px; font-weight: 500; text-align: center; color: rgba(38, 38, 38, 1);"));
    layout->addWidget(body);
    return view;
}

}  // namespace clavory
