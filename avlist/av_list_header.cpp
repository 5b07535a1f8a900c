/*
 * Builds a row of icon buttons and keeps the two mode icons in step with the bridge and the user.
 * A files_changed signal decides whether they are enabled and dimmed, and a click decides which is
 * highlighted. Both paths end in set_icon_style(), which reads the shared `mode`. Hovering goes
 * through an event filter on the two mode icons and drives one tool tip that they share. setup()
 * has to run first, because the other methods use the icon pointers without a null check.
 */
#include "avlist/av_list_header.h"

#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QIcon>

#include "avlist/av_list_mode.h"
#include "common/vantor_wrapper.h"
#include "components/hovered_icon_button2.h"
#include "components/notices/text_tooltip.h"

namespace clavory {

AVListHeader::AVListHeader(QWidget* parent) : I18nWidget<QWidget>(parent), mode(AVListMode::List)
{
    setup();
    // Connected after setup(), so the icons exist by the time on_files_changed() can run.
    connect(&sdk(), &VantorWrapper::files_changed, this, &AVListHeader::on_files_changed);
}

HoveredIconButton2* AVListHeader::make_icon(const char* resource, int side)
{
    return new HoveredIconButton2(QString(), QIcon(QString::fromLatin1(resource)), QSize(side, side),
                                  Qt::ToolButtonIconOnly);
}

void AVListHeader::setup()
{
    auto* layout = new QHBoxLayout;
    layout->setContentsMargins(10, 2, 10, 2);
    layout->setSpacing(15);
    setLayout(layout);

    icon_list = make_icon(":/images/page_material_list_n.png", 22);
    connect(icon_list, &QToolButton::clicked, this, [this] { switch_list_mode(icon_list); });
    icon_list->installEventFilter(this);
    layout->addWidget(icon_list);

    icon_grid = make_icon(":/images/page_material_cell_n.png", 22);
    connect(icon_grid, &QToolButton::clicked, this, [this] { switch_list_mode(icon_grid); });
    icon_grid->installEventFilter(this);
    layout->addWidget(icon_grid);

    layout->addStretch(1);
    // Gets neither a click handler nor the event filter here: the panel connects its click, and it
    // shows no tool tip.
    icon_add = make_icon(":/images/page_input_n.png", 26);
    layout->addWidget(icon_add);

    setup_style_sheet();
    // The icons start in the state for no media. The highlight is not set here; it comes with the
    // first files_changed.
    set_icon_enabled(false);
    set_icon_opacity();
}

void AVListHeader::setup_style_sheet()
{
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral(".clavory--AVListHeader { background-color: #1C1C1C; border-radius: 4px; }"));
}

void AVListHeader::set_opacity(QWidget* target, double value)
{
    // A fresh effect per call does not pile up: the widget owns its effect and deletes the old one
    // when a new one is set.
    auto* effect = new QGraphicsOpacityEffect;
    effect->setOpacity(value);
    target->setGraphicsEffect(effect);
}

// Setting a null effect deletes the installed one, so the icon paints at full strength again.
void AVListHeader::remove_opacity(QWidget* target) { target->setGraphicsEffect(nullptr); }

void AVListHeader::set_icon_opacity()
{
    set_opacity(icon_list, 0.3);
    set_opacity(icon_grid, 0.3);
}

void AVListHeader::remove_icon_opacity()
{
    remove_opacity(icon_list);
    remove_opacity(icon_grid);
}

void AVListHeader::set_icon_enabled(bool enabled)
{
    icon_list->setEnabled(enabled);
    icon_grid->setEnabled(enabled);
}

void AVListHeader::set_icon_style()
{
    // Both sheets are set each time, so the icon that lost the mode also loses its highlight. A
    // mode that is neither value highlights neither icon.
    icon_list->setStyleSheet(mode == AVListMode::List ? kHighlightStyle : kPlainStyle);
    icon_grid->setStyleSheet(mode == AVListMode::Grid ? kHighlightStyle : kPlainStyle);
}

void AVListHeader::on_files_changed() { on_mode_switch_enabled(!sdk().media_infos().empty()); }

void AVListHeader::on_mode_switch_enabled(bool enabled)
{
    set_icon_enabled(enabled);
    set_icon_style();
    if (enabled) {
        remove_icon_opacity();
    } else {
        set_icon_opacity();
    }
}

void AVListHeader::switch_list_mode(HoveredIconButton2* icon)
{
    if (icon == icon_list) {
        // The mode is stored before the signal goes out, so a slot that reads it back sees the new
        // value. An icon that is not one of the two changes nothing and emits nothing.
        mode = AVListMode::List;
        emit list_mode_switched(mode);
    } else if (icon == icon_grid) {
        mode = AVListMode::Grid;
        emit list_mode_switched(mode);
    }
    set_icon_style();
}

bool AVListHeader::eventFilter(QObject* watched, QEvent* event)
{
    // The cast gives null for an object of another class, which then goes straight to the base.
    // Enter and Leave are passed on as well, not swallowed.
    auto* icon = qobject_cast<HoveredIconButton2*>(watched);
    if (icon && event->type() == QEvent::Enter) {
        show_tooltip(icon);
    } else if (icon && event->type() == QEvent::Leave) {
        hide_tooltip();
    }
    return I18nWidget<QWidget>::eventFilter(watched, event);
}

void AVListHeader::show_tooltip(HoveredIconButton2* icon)
{
    const char* key = icon == icon_list ? "home_switch_list" : "home_switch_grid";
    // A tool tip still showing is replaced, so none is left on screen.
    hide_tooltip();
    tooltip = new TextTooltip(icon, translate(key));
    tooltip->show();
}

void AVListHeader::hide_tooltip()
{
    // The QPointer turns null by itself if the tool tip is destroyed elsewhere, so this test
    // covers that case too.
    if (!tooltip) return;
    tooltip->hide();
    tooltip = nullptr;
}

}  // namespace clavory
