#pragma once
// The notice of a newer version: a picture card with "Update Now" and a round
// close button under it. apply_update is the one place that decides how an
// update is applied: the in-place update on macOS, the download page elsewhere.

#include "common/i18n_extensions.h"
#include "common/models/update_information.h"
#include "components/dialogs/mask_dialog.h"

namespace clavory {

class NewVersionNotifyDialog : public I18nWidget<MaskDialog> {
    Q_OBJECT

public:
    NewVersionNotifyDialog(UpdateInformation update_info, QWidget* parent);

    static void apply_update(QWidget* parent, const UpdateInformation& update_info);
    // `in_place`: run the updating dialog (macOS) instead of opening the download page.
    static void apply_update_for(QWidget* parent, const UpdateInformation& update_info, bool in_place);

private:
    void _update();
    void _retranslate_ui() override {}

    UpdateInformation _update_info;
};

}  // namespace clavory
