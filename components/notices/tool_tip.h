#pragma once
// A help bubble: a white rounded panel with a small arrow that holds any content
// widget (the view) and points at a target widget from above (Top) or below
// (Bottom). A pop-up window, closed by a click outside or Escape; once hidden it
// deletes itself, view and all, so hold it in a QPointer and make a new bubble
// for each opening.

#include <QPoint>
#include <QPointer>
#include <QWidget>

class QHBoxLayout;

namespace clavory {

enum class ToolTipPlacement {
    Bottom = 1,  // below the target, the arrow on the top edge pointing up
    Top = 2,     // above the target, the arrow on the bottom edge pointing down
};

class ToolTip : public QWidget {
    Q_OBJECT

public:
    // `target_position` is the target's top-left corner in global coordinates.
    ToolTip(QWidget* view, QWidget* target, QPoint target_position, QWidget* parent);

    // Replaces the content; the old view is deleted and the bubble's height
    // follows the new one.
    void set_view(QWidget* view);

    ToolTipPlacement placement() const { return _placement; }
    // Call before show(): a bubble on screen is not moved.
    void set_placement(ToolTipPlacement placement);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QWidget* _view = nullptr;
    QPointer<QWidget> _target;
    QPoint _pos;
    QHBoxLayout* _layout = nullptr;
    ToolTipPlacement _placement = ToolTipPlacement::Top;
};

}  // namespace clavory
