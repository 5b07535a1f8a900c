#pragma once
// A radio button drawn as a menu tab: amber text and a 3-pixel amber bar along
// its bottom edge when checked.

#include <QRadioButton>

namespace clavory {

class MenuRadioButton : public QRadioButton {
    Q_OBJECT

public:
    explicit MenuRadioButton(const QString& text);

protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace clavory
