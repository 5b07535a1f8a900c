/*
 * Keeps a row of tag buttons in step with the selection made in a popup list. A change takes one
 * path: a row click, remove_item() or the no-colour rule alters _selection_model, the popup passes
 * the signal on, and on_selection_changed() rebuilds the buttons from what is now selected.
 * Nothing edits the buttons directly, so they cannot drift from the selection. The popup has no Qt
 * parent and is owned here, together with the tag model and selection model its view uses.
 */
#include "export/multi_selection_combox.h"

#include <QItemSelectionModel>
#include <QListView>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

#include "components/resource_picture.h"
#include "export/display_list_widget.h"
#include "export/multi_selection_list_widget.h"
#include "export/tag_button.h"
#include "export/tag_list_model.h"

namespace clavory {

MultiSelectionCombox::MultiSelectionCombox(const QList<Tag>& items)
{
    setStyleSheet(QStringLiteral("clavory--MultiSelectionCombox { border-radius: 8px; height: 40px;"
                                 " background: rgba(64, 64, 64, 1); font-size: 16px; }"));
    auto* layout = new QVBoxLayout(this);
    // Keeps the tag buttons out of the rightmost 40 px, where paintEvent() draws the arrow.
    layout->setContentsMargins(0, 0, 40, 0);
    layout->setSpacing(0);

    _display_list = new DisplayListWidget(this);
    _display_list->setStyleSheet(QStringLiteral(
        "clavory--DisplayListWidget { background: transparent; border: none; }"
        "clavory--DisplayListWidget::item { background: transparent; }"
        "clavory--DisplayListWidget::item:selected { background: transparent; }"));
    _display_list->setContentsMargins(0, 0, 0, 0);
    // The list lies over the button and would take the click, so it opens the popup as well.
    connect(_display_list, &DisplayListWidget::clicked, this, [this] { show_popup(); });
    layout->addWidget(_display_list, 0, Qt::AlignVCenter);

    _model = std::make_unique<TagListModel>(items);
    _drop_down_list = std::make_unique<MultiSelectionListWidget>(this);
    _drop_down_list->setStyleSheet(QStringLiteral(
        "QListView { background: rgba(79, 79, 79, 1); border-radius: 8px; width: auto; padding: 10px 15px;"
        " font-size: 16px; }"
        "QListView::item { color: rgba(204, 204, 204, 1); font-size: 16px; line-height: 20px; padding-left: 42px;"
        " height: 40px; border-radius: 8px; outline: none; }"
        "QListView::item:focus { outline: none; }"
        "QListView::item:hover { background: rgba(255, 255, 255, 0.1); }"
        "QListView::item:pressed { background: rgba(255, 255, 255, 0.05); }"
        // A chosen row must look chosen also when the pointer is elsewhere.
        "QListView::item:selected { background: rgba(47, 123, 245, 0.35); }"));
    // The model goes in first: setModel() gives the view a fresh selection model, which would
    // replace one set earlier. The selection model must be built on the same tag model, or the
    // view refuses it.
    _drop_down_list->setModel(_model.get());
    _selection_model = std::make_unique<QItemSelectionModel>(_model.get());
    _drop_down_list->setSelectionModel(_selection_model.get());
    // The popup re-announces every selection change; one rebuild suffices.
    connect(_drop_down_list.get(), &MultiSelectionListWidget::item_selection_changed, this,
            &MultiSelectionCombox::on_selection_changed);
}

// Members are destroyed in reverse order of declaration, so without the explicit reset
// _selection_model would go while the popup's view still used it.
MultiSelectionCombox::~MultiSelectionCombox()
{
    // The popup's view lets go of the models before they go.
    _drop_down_list.reset();
}

QList<Tag> MultiSelectionCombox::selected_items() const { return _drop_down_list->selected_items(); }

void MultiSelectionCombox::set_default_text(const QString& text)
{
    _default_text = text;
    // The default text is painted by paintEvent(), not held by a child widget, so a change needs a
    // repaint.
    update();
}

void MultiSelectionCombox::show_popup()
{
    // The popup is a top-level window and needs global coordinates. For a 40 px high button its
    // top lands 39 + 5 = 44 px below the button's top edge.
    const QPoint bottom_left = mapToGlobal(QPoint(0, height() - 1));
    _drop_down_list->move(bottom_left.x(), bottom_left.y() + 5);
    _drop_down_list->show();
}

void MultiSelectionCombox::close_popup() { _drop_down_list->close(); }

// Empties only the display row; the selection stays as it is.
void MultiSelectionCombox::_clear()
{
    // A button may still be inside its own click handling: delete it later.
    for (int row = 0; row < _display_list->count(); ++row)
        if (QWidget* button = _display_list->itemWidget(_display_list->item(row))) button->deleteLater();
    _display_list->clear();
}

void MultiSelectionCombox::on_selection_changed()
{
    _clear();
    for (const Tag* tag : _drop_down_list->selected_tags()) {
        if (tag->id() == 0) {
            _clear();
            // Each deselection emits the change signal and re-enters this method, so the indexes
            // are taken as a copy first. With red and no-colour chosen, the nested runs may
            // briefly show red again, but the last one finds nothing selected, leaves the row
            // empty and does the repaint skipped by this return. Deselecting an index that a
            // nested run already dropped changes nothing.
            const QModelIndexList chosen = _drop_down_list->list_view()->selectionModel()->selectedIndexes();
            for (const QModelIndex& index : chosen) _selection_model->select(index, QItemSelectionModel::Deselect);
            return;
        }
        auto* button = new TagButton(tag);
        connect(button, &TagButton::tag_clicked, this, &MultiSelectionCombox::remove_item);
        auto* item = new QListWidgetItem(_display_list);
        // The height matches the 28 px that TagButton's style sheet sets.
        item->setSizeHint(QSize(65, 28));
        _display_list->setItemWidget(item, button);
    }
    update();
}

// Finds the row by comparing tag pointers, so the argument must come from this combo's own model,
// as the buttons' tags do. The button is not removed here: the deselection triggers the rebuild
// that drops it.
void MultiSelectionCombox::remove_item(const Tag* tag)
{
    const QModelIndexList chosen = _drop_down_list->list_view()->selectionModel()->selectedIndexes();
    for (const QModelIndex& index : chosen)
        if (TagListModel::tag_of(index.data(Qt::UserRole)) == tag)
            _selection_model->select(index, QItemSelectionModel::Deselect);
}

void MultiSelectionCombox::mousePressEvent(QMouseEvent* event)
{
    // Requires the left button alone; other presses, or one while the popup is open, get the
    // normal button handling.
    if (event->buttons() == Qt::LeftButton && !_drop_down_list->isVisible()) {
        show_popup();
        return;
    }
    QPushButton::mousePressEvent(event);
}

void MultiSelectionCombox::paintEvent(QPaintEvent* event)
{
    QPushButton::paintEvent(event);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QMargins margins = contentsMargins();
    // With zero margins and a size of 200 x 40 the arrow's box is at (160, 0), 40 px square.
    const QRect arrow(width() - 40 - margins.right(), height() - 40 - margins.top() - margins.bottom(), 40, 40);
    paint_resource_picture(painter, QStringLiteral(":/images/general_export_popup_more.png"), arrow,
                           [](QPainter& p, const QRectF& box) {
                               // A small light triangle pointing down.
                               const QPointF c = box.center();
                               const QPointF points[] = {{c.x() - 5, c.y() - 2.5}, {c.x() + 5, c.y() - 2.5},
                                                         {c.x(), c.y() + 3.5}};
                               p.setPen(Qt::NoPen);
                               p.setBrush(QColor(204, 204, 204));
                               p.drawPolygon(points, 3);
                           });
    if (_display_list->count() == 0) {
        painter.setPen(QColor(204, 204, 204, 255));
        painter.drawText(15, 25, _default_text);
    }
}

}  // namespace clavory
