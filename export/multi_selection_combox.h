#pragma once
// The drop-down with which the export forms choose colour tags (macOS): the
// chosen tags show as coloured buttons on one row inside it, or the default
// text while none is chosen; a press opens the tag list below it; clicking a
// tag button drops that tag; choosing the no-colour tag (id 0) clears the
// whole choice. The selection model is the only record of the choice.

#include <memory>

#include <QList>
#include <QPushButton>

#include "common/models/tag.h"

class QItemSelectionModel;

namespace clavory {

class DisplayListWidget;
class MultiSelectionListWidget;
class TagListModel;

class MultiSelectionCombox : public QPushButton {
    Q_OBJECT

public:
    explicit MultiSelectionCombox(const QList<Tag>& items);
    ~MultiSelectionCombox() override;

    QList<Tag> selected_items() const;
    void set_default_text(const QString& text);
    const QString& default_text() const { return _default_text; }
    void show_popup();
    void close_popup();
    void on_selection_changed();
    void remove_item(const Tag* tag);

    MultiSelectionListWidget* popup() const { return _drop_down_list.get(); }
    DisplayListWidget* display_list() const { return _display_list; }
    QItemSelectionModel* selection_model() const { return _selection_model.get(); }
    TagListModel* tag_model() const { return _model.get(); }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void _clear();

    DisplayListWidget* _display_list;
    std::unique_ptr<TagListModel> _model;
    std::unique_ptr<MultiSelectionListWidget> _drop_down_list;
    std::unique_ptr<QItemSelectionModel> _selection_model;
    QString _default_text = QStringLiteral("No Tags");
};

}  // namespace clavory
