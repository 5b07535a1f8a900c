#pragma once
// A busy dialog: the spinner centred above one line of text, standing directly
// on the mask. No buttons: the owner closes it when the work is over. Shown with
// show(); registered as "LoadingDialog" while it shows (the export progress
// dialog of the same bare name shares the key; the key stays until both end).

#include <QString>

#include "components/dialogs/mask_dialog.h"

namespace clavory {

class LoadingDialog : public MaskDialog {
    Q_OBJECT

public:
    LoadingDialog(QWidget* parent, const QString& text);

private:
    void _set_style_sheet();
};

}  // namespace clavory
