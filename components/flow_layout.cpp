/*
 * Places widgets in wrapping lines and works out the height those lines take. One walk over the
 * item list, _do_layout, serves both purposes: heightForWidth runs it as a measurement,
 * setGeometry runs it to move the items. The layout owns its items until takeAt hands one to the
 * caller, and the destructor empties the list the same way.
 */
#include "components/flow_layout.h"

#include <QWidget>

#include <algorithm>

namespace clavory {

FlowLayout::FlowLayout(QWidget* parent) : QLayout(parent) {}

FlowLayout::~FlowLayout()
{
    while (QLayoutItem* item = takeAt(0)) delete item;  // the widgets stay
}

void FlowLayout::insert_widget(int row, QWidget* widget)
{
    addChildWidget(widget);
    _insert_item(row, new QWidgetItem(widget));
}

void FlowLayout::_insert_item(int row, QLayoutItem* item)
{
    const int size = static_cast<int>(_item_list.size());
    // With three items, -1 becomes 2 (before the last), -5 becomes 0, and 9 is cut to 3, which
    // appends.
    if (row < 0) row = std::max(0, row + size);
    row = std::min(row, size);
    _item_list.insert(row, item);
}

void FlowLayout::addItem(QLayoutItem* item) { _item_list.append(item); }

int FlowLayout::count() const { return static_cast<int>(_item_list.size()); }

QLayoutItem* FlowLayout::itemAt(int index) const
{
    // Qt walks the items until it gets null, so past the end must answer null.
    if (index < 0 || index >= _item_list.size()) return nullptr;
    return _item_list.at(index);
}

QLayoutItem* FlowLayout::takeAt(int index)
{
    if (index < 0 || index >= _item_list.size()) return nullptr;
    return _item_list.takeAt(index);
}

Qt::Orientations FlowLayout::expandingDirections() const { return {}; }

bool FlowLayout::hasHeightForWidth() const { return true; }

// The zero height does no harm: the walk reads just the left, top and right edges.
int FlowLayout::heightForWidth(int width) const { return _do_layout(QRect(0, 0, width, 0), true); }

void FlowLayout::setGeometry(const QRect& rect)
{
    QLayout::setGeometry(rect);
    _do_layout(rect, false);
}

// One item's width is enough; the height of the wrapped lines comes from heightForWidth.
QSize FlowLayout::sizeHint() const { return minimumSize(); }

QSize FlowLayout::minimumSize() const
{
    QSize size;
    for (const QLayoutItem* item : _item_list) size = size.expandedTo(item->minimumSize());
    const int top = contentsMargins().top();
    return size + QSize(2 * top, 2 * top);
}

int FlowLayout::_do_layout(const QRect& rect, bool test_only) const
{
    int x = rect.x();
    int y = rect.y();
    int line_height = 0;
    const int gap = spacing();
    for (QLayoutItem* item : _item_list) {
        const QSize hint = item->sizeHint();
        // For width 100, gap 10 and three 40 x 20 items: the second ends at 90 and stays, the
        // third would end at 140 and moves to y 30, so the height is 50.
        int next_x = x + hint.width() + gap;
        // The first item of a line stays on it whatever its width.
        if (next_x - gap > rect.right() && line_height > 0) {
            x = rect.x();
            y = y + line_height + gap;
            next_x = x + hint.width() + gap;
            line_height = 0;
        }
        if (!test_only) item->setGeometry(QRect(QPoint(x, y), hint));
        x = next_x;
        line_height = std::max(line_height, hint.height());
    }
    return y + line_height - rect.y();
}

}  // namespace clavory
