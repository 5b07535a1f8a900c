/*
 * Shows a pixmap in a centred label and shrinks it first when it exceeds the box; the fitted copy
 * replaces the original in _image.
 */
#include "components/dialogs/image_viewer.h"

#include <QLabel>
#include <QVBoxLayout>

namespace clavory {

ImageViewer::ImageViewer(QWidget* parent, const QPixmap& image) : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);

    _image_label = new QLabel(this);
    _image_label->setStyleSheet(QStringLiteral("background: transparent;"));
    _image_label->setAlignment(Qt::AlignCenter);
    _image_label->setMaximumWidth(box_width);
    _image_label->setMaximumHeight(box_height);
    layout->addWidget(_image_label);

    if (!image.isNull()) set_image(image);
}

void ImageViewer::set_image(const QPixmap& image)
{
    // One side over its limit is enough: 1200 x 300 becomes 600 x 150, and 300 x 900 becomes 100 x
    // 300. Exactly 600 x 300 stays as it is.
    if (image.height() > box_height || image.width() > box_width) {
        _image_label->setScaledContents(true);
        _image = image.scaled(box_width, box_height, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    } else {
        // Switched back off so that a small picture set after a large one is not stretched.
        _image_label->setScaledContents(false);
        _image = image;
    }
    _image_label->setPixmap(_image);
}

}  // namespace clavory
