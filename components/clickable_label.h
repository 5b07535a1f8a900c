#pragma once
// A label that reports every mouse press, whatever the button, as clicked() and
// shows a pointing hand over its whole area. The press is taken here and not
// passed on to the parent.

#include <QLabel>

class QMouseEvent;

namespace clavory {

class ClickableLabel : public QLabel {
    Q_OBJECT
public:
    explicit ClickableLabel(QWidget* parent = nullptr);

signals:
    void clicked();

protected:
    void mousePressEvent(QMouseEvent* event) override;
};

}  // namespace clavory
