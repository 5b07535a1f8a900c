#pragma once
// The linear timeline mode check box with its help button: the tip explains
// what keeping the gaps does to the synced tracks.

#include "common/i18n_extensions.h"
#include "settings/widget_with_tool_tip.h"

namespace clavory {

class LinearTimeModeTipView : public I18nWidget<WidgetWithToolTip> {
    Q_OBJECT

public:
    explicit LinearTimeModeTipView(QWidget* widget, QWidget* parent = nullptr)
        : I18nWidget<WidgetWithToolTip>(widget, parent, 0)
    {
    }

protected:
    QWidget* _view() override;
};

}  // namespace clavory
