#pragma once
// The shortest text that reads back as the same double, written as the clip
// information shows numbers: fixed notation with at least one fraction digit
// from 1e-4 up to 1e16 (10.0, 0.0001, -0.0), exponent notation outside it
// (1e-05, 1e+16, 1.2345678901234568e+17); "inf", "-inf" and "nan".

#include <QString>

namespace clavory {

QString shortest_float_text(double value);

}  // namespace clavory
