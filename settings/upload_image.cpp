/*
 * Shows a picture as a small thumbnail built from its bytes, while the viewer is opened with its
 * local path. Deletion is only announced through a signal.
 */
#include "settings/upload_image.h"

#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>

#include "common/utils/style_sheet.h"
#include "components/button.h"
#include "components/dialogs/image_viewer_dialog.h"

namespace clavory {

UploadImage::UploadImage(QString image, const QByteArray& bytes, QString url)
    : _image(std::move(image)), _url(std::move(url))
{
    setFixedSize(60, 60);
    auto* label = new QLabel(this);
    label->setFixedSize(60, 60);
    label->setScaledContents(true);
    QPixmap picture;
    picture.loadFromData(bytes);
    // Bytes that cannot be decoded leave a null pixmap: cropping and rounding are skipped and the
    // label stays blank, but the delete button still works.
    if (!picture.isNull()) {
        picture = picture.copy(clipped_rect(picture.width(), picture.height(), 1))
                      .scaledToWidth(60, Qt::SmoothTransformation);
        // Rounded after scaling, so the radius of 8 applies to the 60-pixel-wide thumbnail and not
        // to the full-size picture.
        set_pixmap_rounded(picture, 8);
    }
    _picture = picture;
    label->setPixmap(picture);

    _button = new Button(QString(), this);
    _button->setFixedSize(20, 20);
    // The glyph alone: without a border of its own the style draws its bevel behind it.
    _button->setStyleSheet(QStringLiteral(
        "background: transparent; border: none; image: url(:/images/personal_feedback_picture_delete.svg);"));
    connect(_button, &QPushButton::clicked, this, &UploadImage::_on_delete_clicked);
}

// With the fixed sizes x is 60 - 20 - 2 = 38, which leaves a 2-pixel gap at the top and right.
void UploadImage::showEvent(QShowEvent*) { _button->move(width() - _button->width() - 2, 2); }

void UploadImage::mousePressEvent(QMouseEvent*)
{
    auto* effect = new QGraphicsOpacityEffect(this);
    effect->setOpacity(0.5);
    setGraphicsEffect(effect);
    auto* viewer = new ImageViewerDialog(window(), _image);
    viewer->show();
}

// Ends the dimming set on press; the widget owns the effect, and passing null deletes it.
void UploadImage::mouseReleaseEvent(QMouseEvent*) { setGraphicsEffect(nullptr); }

void UploadImage::_on_delete_clicked() { emit clicked(this); }

}  // namespace clavory
