#pragma once
// The one mark of the keyboard focus across the program: a ring in the accent
// colour, 2 px wide, 2 px outside the control that has the focus (round and
// 1 px off a round icon button). It goes round the whole control, the same way
// for buttons, drop-downs, check boxes, fields and icon buttons, and shows on an
// amber button too, which a border of the accent colour would not.
//
// When it shows: a text or number field shows it however it got the focus; any
// other control (a button, a drop-down, a check box, a slider, a list) when the
// focus came by the keyboard (Tab, Backtab, a shortcut) or from the program (a
// dialog choosing its first control), not after a click on it. When the focus
// comes back to a control (a popup or a masked dialog closing, the window
// active again) the control shows it as it did before.
//
// The ring is a child widget above the control, in the nearest ancestor that
// has room for it; it lets the mouse through and follows the control's moves.
// It is never a child of a splitter, which would make it a pane: in a pane it
// stays in the pane, clipped there, and round a pane it stands above the
// splitter.

#include <QColor>
#include <QPointer>
#include <QWidget>

namespace clavory {

class FocusRing : public QWidget {
    Q_OBJECT

public:
    static inline const QColor Colour{0xFF, 0xBF, 0x00};
    static constexpr int Width = 2;
    static constexpr int Gap = 2;      // between a control's edge and the ring
    static constexpr int RoundGap = 1; // the same around a round icon button

    // Marks the focus in every window of the application from now on; once
    // per application, later calls do nothing.
    static void install();

    // The control the ring stands around while it shows, else null.
    static QWidget* marked();

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    class Watcher;
    explicit FocusRing(QWidget* parent);

    void _follow(QWidget* target);
    void _let_go();
    void _place();
    bool _round() const;

    QPointer<QWidget> _target;
    QList<QPointer<QWidget>> _watched;  // the control and its ancestors below the ring's parent
};

}  // namespace clavory
