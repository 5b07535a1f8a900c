#pragma once
// A thin horizontal separator. Its colour is the widget's foreground colour,
// which a style sheet sets with "clavory--HorizontalLine { color: ... }"; a
// layout gives it its parent.

#include <QFrame>

namespace clavory {

class HorizontalLine : public QFrame {
    Q_OBJECT
public:
    HorizontalLine();
};

}  // namespace clavory
