#pragma once
// The common ground of the kit's drop-downs: a push button at least 40 px high
// that shows the chosen text on the left and the drop-down mark on the right,
// and opens its popup when clicked. It asks for the room of its longest choice;
// given less, it shows the chosen text elided, whole in its tool tip.
//
// The button's own sheet sets only its shape; its default dark background is
// painted underneath the sheet's, so a panel's or the shared sheet's
// "clavory--CustomComboBox { background: ... }" still takes effect.

#include <QStringList>

#include "components/combo_popup.h"
#include "components/elided_text_button.h"

namespace clavory {

class DropDownButton : public ElidedTextButton {
    Q_OBJECT
public:
    static constexpr int MinimumHeight = 40;

    explicit DropDownButton(QWidget* parent = nullptr);

    ComboPopup* popup() const { return _popup; }
    virtual void show_popup();
    void hide_popup();

    QSize sizeHint() const override;

protected:
    // The texts the button may come to show: the widest sets its size hint.
    virtual QStringList choice_texts() const { return {}; }
    void paintEvent(QPaintEvent* event) override;

private:
    void _set_style_sheet();

    ComboPopup* _popup;
};

// The drop-down mark, ":/images/general_export_popup_more.png", scaled into
// `square`; a light downward triangle of our own when the picture is missing.
void paint_drop_down_mark(QPainter& painter, const QRect& square);

}  // namespace clavory
