/*
 * Rounds the value before the base class formats it, so the tie rule is settled here.
 */
#include "avlist/seconds_double_spin_box.h"

#include "common/utils/text_format.h"

namespace clavory {

QString SecondsDoubleSpinBox::textFromValue(double value) const
{
    return QDoubleSpinBox::textFromValue(round_to_decimals(value, 2));
}

}  // namespace clavory
