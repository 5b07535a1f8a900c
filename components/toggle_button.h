#pragma once
// A checkable push button, unchecked at first, without feedback effects. A
// click flips the checked state before clicked() and toggled(bool) are
// emitted; setChecked() emits toggled but not clicked. Style sheets select it
// as clavory--ToggleButton, its variant through the property "style".

#include <QPushButton>
#include <QString>

namespace clavory {

class ToggleButton : public QPushButton {
    Q_OBJECT
public:
    explicit ToggleButton(const QString& text = QString(), QWidget* parent = nullptr);
    ToggleButton(const QString& text, const QString& style_name, QWidget* parent = nullptr);
};

}  // namespace clavory
