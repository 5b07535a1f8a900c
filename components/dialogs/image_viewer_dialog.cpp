/*
 * Puts an ImageViewer and a close button into the masked panel. Both constructors end in the
 * pixmap one, which does all the work.
 */
#include "components/dialogs/image_viewer_dialog.h"

#include <QVBoxLayout>

#include "components/button.h"
#include "components/dialogs/image_viewer.h"

namespace clavory {

// QPixmap is null when the file cannot be loaded, and ImageViewer skips a null pixmap, so a bad
// path needs no handling here.
ImageViewerDialog::ImageViewerDialog(QWidget* parent, const QString& image) : ImageViewerDialog(parent, QPixmap(image))
{
}

ImageViewerDialog::ImageViewerDialog(QWidget* parent, const QPixmap& image) : MaskDialog(parent)
{
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(40);

    // Created without a parent; the layout hands it to the panel, which then deletes it.
    layout->addWidget(new ImageViewer(nullptr, image));

    auto* close_button = new Button(QString());
    connect(close_button, &QPushButton::clicked, this, &QWidget::close);
    close_button->setCursor(Qt::PointingHandCursor);
    layout->addWidget(close_button, 0, Qt::AlignCenter);

    set_content_alignment(Qt::AlignCenter);
    _set_style_sheet();
}

void ImageViewerDialog::_set_style_sheet()
{
    // The QPushButton rule names no object, so a second button added to this dialog would get the
    // close glyph and the 48 px size too.
    setStyleSheet(QStringLiteral("clavory--DialogFrame { padding: 0; background: transparent; }"
                                 "QPushButton {"
                                 " background: transparent;"
                                 // The glyph alone: no bevel behind it, no focus frame around it.
                                 " border: none;"
                                 " outline: none;"
                                 " image: url(:/images/general_page_close.svg);"
                                 " image-position: center;"
                                 " width: 48px;"
                                 " height: 48px;"
                                 "}"));
}

}  // namespace clavory
