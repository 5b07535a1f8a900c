/*
 * Wraps a ready-made layout in a floating window that places itself by its parent at each show.
 */
#include "avlist/av_grid_item_info.h"

#include <QVBoxLayout>

namespace clavory {

AVGridItemInfo::AVGridItemInfo(QWidget* parent, QVBoxLayout* info_view) : QWidget(parent), info_view(info_view)
{
    setup();
}

void AVGridItemInfo::setup()
{
    // A window of its own, still deleted with its parent.
    setWindowFlags(Qt::ToolTip | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setMouseTracking(true);
    setContentsMargins(0, 0, 0, 0);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);

    auto* container = new QWidget;
    container->setObjectName(QStringLiteral("info-container"));
    container->setAttribute(Qt::WA_StyledBackground);
    container->setContentsMargins(20, 20, 20, 20);
    auto* container_layout = new QVBoxLayout(container);
    container_layout->setContentsMargins(0, 0, 0, 0);
    // The layout must have no parent yet; the container owns it from here.
    container_layout->addLayout(info_view);
    layout->addWidget(container);
}

void AVGridItemInfo::showEvent(QShowEvent*)
{
    // A tile at global (300, 200) puts the window at (386, 260).
    if (QWidget* tile = parentWidget()) move(tile->mapToGlobal(QPoint(0, 0)) + QPoint(86, 60));
}

}  // namespace clavory
