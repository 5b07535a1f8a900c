#pragma once
// The offset dialog's seconds box: two decimals, shown after rounding the exact
// value with ties to even (0.125 shows 0.12).

#include <QDoubleSpinBox>

namespace clavory {

class SecondsDoubleSpinBox : public QDoubleSpinBox {
    Q_OBJECT

public:
    using QDoubleSpinBox::QDoubleSpinBox;

    QString textFromValue(double value) const override;
};

}  // namespace clavory
