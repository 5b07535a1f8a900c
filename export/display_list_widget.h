#pragma once
// The row of tag buttons inside the tag combo box: one line, left to right,
// never wrapping or scrolling. A press emits clicked(event) first.

#include <QListWidget>

class QMouseEvent;

namespace clavory {

class DisplayListWidget : public QListWidget {
    Q_OBJECT

public:
    explicit DisplayListWidget(QWidget* parent);

signals:
    void clicked(QMouseEvent* event);

protected:
    void mousePressEvent(QMouseEvent* event) override;
};

}  // namespace clavory
