#pragma once
// The about pane: logo, product name, the build's version and one line on the
// version check; once a newer version is known it names it and offers Update.

#include <optional>

#include <QWidget>

#include "common/i18n_extensions.h"
#include "common/models/update_information.h"

class QLabel;

namespace clavory {

class Button;

class AboutSetting : public I18nWidget<QWidget> {
    Q_OBJECT

public:
    AboutSetting();

    const std::optional<UpdateInformation>& update_information() const { return _update_information; }
    void set_update_information(const UpdateInformation& u);
    void _update();

    QLabel* _app_name_label = nullptr;
    QLabel* _version_label = nullptr;
    QLabel* _version_tip_label = nullptr;
    Button* _update_button = nullptr;

protected:
    void _retranslate_ui() override;

private:
    void _setup_ui();
    void _set_style_sheet();
    // True when the held information names a version newer than the build.
    bool _newer() const;

    std::optional<UpdateInformation> _update_information;
};

}  // namespace clavory
