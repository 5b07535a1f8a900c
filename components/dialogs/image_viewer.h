#pragma once
// A picture fitted into at most 600 x 300 pixels with its aspect ratio kept; a
// smaller picture is shown as it is, never enlarged.

#include <QPixmap>
#include <QWidget>

class QLabel;

namespace clavory {

class ImageViewer : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QPixmap image READ image WRITE set_image)

public:
    explicit ImageViewer(QWidget* parent = nullptr, const QPixmap& image = QPixmap());

    // The picture as shown: after a large one was written, its fitted copy.
    QPixmap image() const { return _image; }
    void set_image(const QPixmap& image);

    static constexpr int box_width = 600;
    static constexpr int box_height = 300;

private:
    QLabel* _image_label = nullptr;
    QPixmap _image;
};

}  // namespace clavory
