#pragma once
// A dark hover hint: a frameless tool-tip window with one word-wrapped text (at
// most 320 px wide), its top-left corner 35 px right and 30 px down from its
// parent's. Made on mouse enter over the hovered widget and hidden on leave;
// once hidden it deletes itself, so hold it in a QPointer.

#include <QString>
#include <QWidget>

namespace clavory {

class TextTooltip : public QWidget {
    Q_OBJECT

public:
    TextTooltip(QWidget* parent, const QString& text);

    QString text;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void setup();
    void setup_style_sheet();
};

}  // namespace clavory
