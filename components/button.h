#pragma once
// The kit's push button. A variant in the dynamic property "style" ("primary",
// "secondary", "textOnly", "track", "smartSync", ...) selects its look in the
// shared style sheets, as clavory--Button[style="primary"]; a button made
// without a variant carries no such property.
//
// Feedback: pressed it is drawn at opacity 0.5, hovered at 0.7; release and
// leave take the effect off again. clicked() and all else are QPushButton's.

#include <QPushButton>
#include <QString>

namespace clavory {

class Button : public QPushButton {
    Q_OBJECT
public:
    explicit Button(const QString& text = QString(), QWidget* parent = nullptr);
    Button(const QString& text, const QString& style_name, QWidget* parent = nullptr);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
};

}  // namespace clavory
