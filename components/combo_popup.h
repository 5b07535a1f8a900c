#pragma once
// The popup window of the kit's drop-downs: a frameless Qt popup that holds one
// content widget (a list, a column of choices) and opens below its drop-down,
// 5 px off its bottom edge, sliding into place. A press outside it or Escape
// closes it; closing only hides it.

#include <QFrame>
#include <QPointer>

class QPropertyAnimation;

namespace clavory {

class ComboPopup : public QFrame {
    Q_OBJECT
public:
    // The gap between the drop-down and its popup.
    static constexpr int Offset = 5;
    static constexpr int DefaultMaximumHeight = 380;

    // `anchor` is the drop-down: the popup's Qt parent, whose width it takes by default.
    explicit ComboPopup(QWidget* anchor);

    // The widget the popup shows; the popup takes it over.
    void set_content(QWidget* content);
    QWidget* content() const { return _content; }

    // A width above 0 makes the popup open exactly that wide; otherwise it opens
    // as wide as the wider of its content and the drop-down.
    void set_width(int width);
    int fixed_width() const { return _width; }

    // The popup is never taller than this; a longer list scrolls.
    void set_maximum_height(int height);
    int maximum_popup_height() const { return _maximum_height; }

    // Sizes the popup for its content, places it below the drop-down (above when
    // the screen has no room below) and shows it.
    void open();

    // Where the popup ends up once its slide has finished (global coordinates).
    QRect target_geometry() const { return _target; }

signals:
    void closed();

protected:
    void hideEvent(QHideEvent* event) override;

private:
    void _set_style_sheet();
    QSize _popup_size() const;
    QRect _place(const QSize& size) const;

    QWidget* _anchor;
    QWidget* _content = nullptr;
    int _width = 0;
    int _maximum_height = DefaultMaximumHeight;
    QRect _target;
    QPointer<QPropertyAnimation> _slide;
};

}  // namespace clavory
