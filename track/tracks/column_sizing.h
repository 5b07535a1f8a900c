#pragma once
// What the two columns of the timeline share: the room their host offers (a
// scroll area's viewport, so both columns stay level with each other) and the
// emptying of their stacks, whose widgets go at the next pass of the event loop,
// or, when the timeline is left empty, a slice of them per pass.

#include <QSize>

class QLayout;
class QWidget;

namespace clavory {

QSize host_room(const QWidget* host);
void clear_layout_later(QLayout* layout);
void clear_layout_in_slices(QLayout* layout);

}  // namespace clavory
