#include "avlist/av_grid_item.h"

#include <QLabel>
#include <QMouseEvent>
#include <QVBoxLayout>

#include "avlist/av_grid.h"
#include "avlist/av_grid_item_info.h"
#include "avlist/thumbnail_label.h"
#include "common/utils/style_sheet.h"

namespace clavory {

AVGridItem::AVGridItem(const QString& filepath, MediaFileInfoPtr media_info, AVGrid* parent)
    : AVItemMixin(std::move(media_info)), _parent(parent)
{
    Q_UNUSED(filepath);  // the record's sourceURL, which the base keeps
    // Built apart, in no window: the grid lays it on its content when it comes
    // into sight. Every widget reparented inside a shown window walks that
    // window's whole focus chain, so building the tile under the grid would
    // cost in proportion to the tiles it holds.
    setup();
}

void AVGridItem::setup()
{
    setAttribute(Qt::WA_StyledBackground);
    setMouseTracking(true);
    auto* layout = new QVBoxLayout;
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    setLayout(layout);
    layout->addWidget(av_image());

    filename_label = new QLabel;
    filename_label->setObjectName(QStringLiteral("filename-bottom"));
    filename_label->setTextFormat(Qt::PlainText);
    filename_label->setMouseTracking(true);
    filename_label->setText(filename_label->fontMetrics().elidedText(QString::fromStdString(media_info()->file),
                                                                     Qt::ElideMiddle, kPictureWidth));
    filename_label->adjustSize();
    filename_label->setAlignment(Qt::AlignCenter);
    layout->addWidget(filename_label);
    setup_style_sheet();
}

// The view's own "grid.qss" reaches the item: a sheet per item would be parsed
// and applied for every clip of an import.
void AVGridItem::setup_style_sheet() {}

QLabel* AVGridItem::av_image()
{
    // The picture is made when the tile first comes into sight.
    auto* label = new ThumbnailLabel(media_info(), kPictureWidth, kPictureRatio);
    image = label;
    image->setObjectName(QStringLiteral("image"));
    image->setMouseTracking(true);
    image->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    auto* layout = new QVBoxLayout(image);
    layout->setContentsMargins(0, 0, 0, 0);

    const QSize picture = label->picture_size();
    image->setFixedSize(picture.width() + 4, picture.height() + 4);
    image->setAlignment(Qt::AlignCenter);

    layout->addLayout(group_box());
    layout->addStretch(1);
    layout->addLayout(sync_status_box());
    // The grid's scroll area gives everything in it its dark ground; the ribbon
    // lies over the picture, which shows through its transparent corner.
    sync_status_label->setStyleSheet(QStringLiteral("background: transparent;"));
    return image;
}

void AVGridItem::show_info()
{
    if (!tooltip) tooltip = new AVGridItemInfo(this, av_info_box(false));
    tooltip->show();
}

void AVGridItem::hide_info()
{
    if (!tooltip) return;
    tooltip->hide();
    tooltip->deleteLater();
    tooltip = nullptr;
}

void AVGridItem::mouseDoubleClickEvent(QMouseEvent*)
{
    if (_parent) emit _parent->itemDoubleClicked(this);
}

}  // namespace clavory
