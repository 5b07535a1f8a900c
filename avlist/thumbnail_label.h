#pragma once
// A label that shows a clip's first-frame picture, made only when the label is
// first painted: a view of many clips scales the pictures of the clips that
// come into sight, not of all of them. The label keeps the size it was given.

#include <QLabel>

#include "define/records.h"

namespace clavory {

class ThumbnailLabel : public QLabel {
    Q_OBJECT

public:
    // The picture of `media_info` at `width`, cut to `aspect_ratio` (see clip_thumbnail()).
    ThumbnailLabel(MediaFileInfoPtr media_info, int width, double aspect_ratio, QWidget* parent = nullptr);

    // The picture's size, known before the picture is made.
    QSize picture_size() const { return _picture_size; }
    // Makes the picture now if it has not been made yet.
    void ensure_picture();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    MediaFileInfoPtr _media_info;
    int _width;
    double _aspect_ratio;
    QSize _picture_size;
    bool _made = false;
};

}  // namespace clavory
