/*
 * Stacks a title label over a panel and styles both from one sheet set on the group itself. A
 * derived group builds its own layout and hands it to set_layout(), which makes the widgets in it
 * children of the panel.
 */
#include "settings/settings_group_frame.h"

#include <QLabel>
#include <QVBoxLayout>

namespace clavory {

SettingsGroupFrame::SettingsGroupFrame(const QString& title) : QFrame(nullptr)
{
    _set_style_sheet();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    _title_label = new QLabel(title);
    _title_label->setContentsMargins(0, 0, 0, 0);
    _title_label->setAlignment(Qt::AlignVCenter);
    layout->addWidget(_title_label);
    layout->addSpacing(10);
    content = new QFrame();
    // The #content rule of the style sheet finds the panel by this name; without it the panel
    // loses its colour and rounded corners.
    content->setObjectName(QStringLiteral("content"));
    layout->addWidget(content, 1);
}

// Works once per group: a QWidget that already has a layout does not accept another.
void SettingsGroupFrame::set_layout(QLayout* layout) { content->setLayout(layout); }

void SettingsGroupFrame::set_title(const QString& title) { _title_label->setText(title); }

void SettingsGroupFrame::_set_style_sheet()
{
    // The sheet also applies to everything inside the panel, so a plain QLabel there gets the
    // title look, while subclasses of QLabel do not match.
    setStyleSheet(QStringLiteral("#content { border: none; outline: none; border-radius: 8px; "
                                 "background: rgba(64, 64, 64, 1); }\n"
                                 ".QLabel { font-weight: 700; font-size: 16px; color: #999893; }"));
}

}  // namespace clavory
