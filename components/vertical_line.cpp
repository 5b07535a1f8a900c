/*
 * Gives a parentless frame the shape of a vertical line.
 */
#include "components/vertical_line.h"

namespace clavory {

VerticalLine::VerticalLine() : QFrame(nullptr) { setFrameShape(QFrame::VLine); }

}  // namespace clavory
