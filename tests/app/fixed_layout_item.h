#pragma once
// A layout item of a fixed size that records where the layout put it, for the
// tests of the flows that place tiles.

#include <QLayoutItem>
#include <QRect>
#include <QSize>

namespace app_tests {

class FixedItem : public QLayoutItem {
public:
    explicit FixedItem(QSize size) : _size(size) {}
    QSize sizeHint() const override { return _size; }
    QSize minimumSize() const override { return _size; }
    QSize maximumSize() const override { return _size; }
    Qt::Orientations expandingDirections() const override { return {}; }
    void setGeometry(const QRect& rect) override { _geometry = rect; }
    QRect geometry() const override { return _geometry; }
    bool isEmpty() const override { return false; }

private:
    QSize _size;
    QRect _geometry;
};

}  // namespace app_tests
