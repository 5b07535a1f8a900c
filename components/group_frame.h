#pragma once
// The container of one group of the main window's layout, and the base of the
// panels that the shared style sheets select as clavory--GroupFrame. It draws
// no frame of its own.

#include <QFrame>

namespace clavory {

class GroupFrame : public QFrame {
    Q_OBJECT
public:
    explicit GroupFrame(QWidget* parent = nullptr, Qt::WindowFlags flags = {}) : QFrame(parent, flags) {}
};

}  // namespace clavory
