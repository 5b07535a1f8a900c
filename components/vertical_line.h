#pragma once
// A thin vertical separator, the counterpart of HorizontalLine; style sheets
// select it as clavory--VerticalLine.

#include <QFrame>

namespace clavory {

class VerticalLine : public QFrame {
    Q_OBJECT
public:
    VerticalLine();
};

}  // namespace clavory
