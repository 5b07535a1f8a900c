#pragma once
// A plain notice: one centred, word-wrapped text over one "OK" button that
// closes it. Usually shown with show(); run with exec() it returns Rejected when
// OK is pressed. The button's text is taken in the language of the moment.

#include <QString>

#include "components/dialogs/mask_dialog.h"

namespace clavory {

class MessageBox : public MaskDialog {
    Q_OBJECT

public:
    MessageBox(QWidget* parent, const QString& text);

    // Shows over `window` that a file or folder could not be written: `text`,
    // then the path (in the system's separators) and the system's reason, each
    // on a line of its own.
    static MessageBox* show_write_failure(QWidget* window, const QString& text, const QString& path,
                                          const QString& reason);

private:
    void _set_style_sheet();
};

}  // namespace clavory
