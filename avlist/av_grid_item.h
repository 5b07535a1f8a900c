#pragma once
// One clip in the media grid: its first-frame picture with the group badge at
// the top left and the sync badge at the bottom right, and its file name,
// elided in the middle, under it. While the pointer is over it the grid asks it
// for its hover window, built afresh from the record at each hover.

#include <QPointer>

#include "avlist/av_item_mixin.h"

class QLabel;
class QMouseEvent;

namespace clavory {

class AVGrid;
class AVGridItemInfo;

class AVGridItem : public AVItemMixin {
    Q_OBJECT

public:
    static constexpr int kPictureWidth = 108;
    static constexpr double kPictureRatio = 1.35;

    // `parent` is the grid that reports the tile's double-clicks; the tile is
    // made in no window, the grid places it.
    AVGridItem(const QString& filepath, MediaFileInfoPtr media_info, AVGrid* parent = nullptr);

    void update_timecode() override {}
    void show_info();
    void hide_info();

    QLabel* image = nullptr;
    QLabel* filename_label = nullptr;
    QPointer<AVGridItemInfo> tooltip;

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    void setup();
    void setup_style_sheet();
    QLabel* av_image();

    QPointer<AVGrid> _parent;
};

}  // namespace clavory
