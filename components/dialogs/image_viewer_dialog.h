#pragma once
// One picture over the dimmed window with a close button 40 px under it. A path
// that cannot be loaded shows no picture, only the close button.

#include <QPixmap>
#include <QString>

#include "components/dialogs/mask_dialog.h"

namespace clavory {

class ImageViewerDialog : public MaskDialog {
    Q_OBJECT

public:
    // `image`: a picture file's path.
    ImageViewerDialog(QWidget* parent, const QString& image);
    ImageViewerDialog(QWidget* parent, const QPixmap& image);

private:
    void _set_style_sheet();
};

}  // namespace clavory
