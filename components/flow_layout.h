#pragma once
// A wrapping layout: items go left to right in their size-hint sizes, and a new
// line starts below when the next item would pass the right edge. The same
// spacing() separates neighbours in a line and the lines; the first item sits
// at the top-left corner of the given rectangle (neither the contents margins
// nor the alignment move it). It answers height for width, so a resizable
// scroll area gives its widget the height of the wrapped lines.

#include <QLayout>
#include <QList>

namespace clavory {

class FlowLayout : public QLayout {
    Q_OBJECT
public:
    explicit FlowLayout(QWidget* parent = nullptr);
    ~FlowLayout() override;

    // Adopts the widget as a managed child of the layout's widget and puts it at
    // position `row`: past the end appends, a negative row counts back from the
    // end (-1 puts it before the last item), and below that it goes first. The
    // layout is placed again on Qt's next setGeometry.
    void insert_widget(int row, QWidget* widget);

    void addItem(QLayoutItem* item) override;
    int count() const override;
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    Qt::Orientations expandingDirections() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;
    void setGeometry(const QRect& rect) override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;

private:
    void _insert_item(int row, QLayoutItem* item);
    // The height the items need in `rect`; places them unless `test_only`.
    int _do_layout(const QRect& rect, bool test_only) const;

    QList<QLayoutItem*> _item_list;  // owned, in display order
};

}  // namespace clavory
