#pragma once
// A control with a help button beside it; a click on the button opens a tip
// bubble built by _view(), pointing at the button. A new bubble is made for
// every click and frees itself once it has closed.

#include <QPointer>
#include <QWidget>

#include "components/notices/tool_tip.h"

class QPushButton;

namespace clavory {

class WidgetWithToolTip : public QWidget {
    Q_OBJECT

public:
    // `parent` is not taken: the layout the trigger is added to adopts it.
    explicit WidgetWithToolTip(QWidget* widget, QWidget* parent = nullptr, int widget_stretch = 1);

    void set_placement(ToolTipPlacement placement) { _placement = placement; }
    ToolTipPlacement placement() const { return _placement; }
    void show_tool_tip();

    // The bubble opened last, while it is open.
    ToolTip* tip() const { return _tip; }

    QPushButton* tool_tip_button = nullptr;

protected:
    // A new content widget for a bubble, or null for no bubble.
    virtual QWidget* _view() { return nullptr; }

private:
    ToolTipPlacement _placement = ToolTipPlacement::Top;
    QPointer<ToolTip> _tip;
};

}  // namespace clavory
