#pragma once
// The column of row controls at the left of the timeline: one control per
// timeline row, top to bottom, 35 px apart from 10 px below the top, so each
// stands level with its row. It is at least as tall as its host's viewport.

#include <QList>
#include <QPointer>
#include <QWidget>

class QVBoxLayout;

namespace clavory {

class ButtonsListWidget : public QWidget {
    Q_OBJECT

public:
    explicit ButtonsListWidget(QWidget* parent);

    void add_item(QWidget* item);
    void add_items(const QList<QWidget*>& items);
    void clear();
    // As clear(), for a timeline left empty: the buttons go a slice per pass of the loop.
    void clear_in_slices();
    void update_size();
    int count() const;
    QWidget* item_at(int index) const;

private:
    QPointer<QWidget> _parent;
    QVBoxLayout* _layout = nullptr;
};

}  // namespace clavory
