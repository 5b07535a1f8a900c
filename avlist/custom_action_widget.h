#pragma once
// A context-menu entry drawn by a widget of its own (through a QWidgetAction):
// the menu paints no highlight behind such an entry, so the row highlights
// itself when the menu says it is the highlighted entry, and is drawn at half
// opacity when the left button is held at that moment. Mouse events pass on to
// the menu, which triggers the row's action like any other entry.

#include <QWidget>

namespace clavory {

class CustomActionWidget : public QWidget {
    Q_OBJECT

public:
    explicit CustomActionWidget(QWidget* parent = nullptr);

    virtual void hover();
    virtual void unhover();

    void set_opacity(double value);
    void remove_opacity();

protected:
    static bool _mouse_left_button_pressed();
};

}  // namespace clavory
