/*
 * Makes a frame without a parent, shaped as a horizontal line.
 */
#include "components/horizontal_line.h"

namespace clavory {

HorizontalLine::HorizontalLine() : QFrame(nullptr) { setFrameShape(QFrame::HLine); }

}  // namespace clavory
