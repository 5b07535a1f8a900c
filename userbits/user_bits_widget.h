#pragma once
// The sync-mode popup window beside the function bar's sync-mode button: a
// frameless, shadowless, translucent popup whose only content is UserBitsView.
// Each show places it to the left of the target, centred on it vertically, so
// the view's pointer faces the target. It closes when its view closes (Confirm)
// or, as any popup, on a click outside it or Escape; a closed popup frees
// itself with its view, so make a new one for every opening and hold it in a
// QPointer.

#include <QPointer>
#include <QWidget>

namespace clavory {

class UserBitsView;

class UserBitsWidget : public QWidget {
    Q_OBJECT

public:
    UserBitsWidget(QWidget* target, QWidget* parent);

    UserBitsView* view() const { return _view; }
    // Where a show puts the window's top-left corner.
    QPoint placement() const;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QWidget> _target;
    UserBitsView* _view = nullptr;
};

}  // namespace clavory
