#pragma once
// The metadata-rule drop-down with its help button: the tip explains the rules.

#include "common/i18n_extensions.h"
#include "settings/widget_with_tool_tip.h"

namespace clavory {

class MetadataTipView : public I18nWidget<WidgetWithToolTip> {
    Q_OBJECT

public:
    explicit MetadataTipView(QWidget* widget, QWidget* parent = nullptr)
        : I18nWidget<WidgetWithToolTip>(widget, parent, 1)
    {
    }

protected:
    QWidget* _view() override;
};

}  // namespace clavory
