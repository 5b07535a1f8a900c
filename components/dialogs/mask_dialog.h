#pragma once
// The base of the application's modal dialogs: not a window of its own but a
// frameless child laid over the whole top-level window that opens it. It dims
// the window with a dark mask, shows the panel `content` in its middle with a
// soft shadow, follows the window's size, fades in on Windows, and counts as a
// showing dialog in DialogManager, under its bare class name, from its show
// until it ends.
//
// A subclass (with Q_OBJECT, so that its class name is the registry key):
//   1. constructs MaskDialog with the parent first;
//   2. gives `content` a layout with its widgets;
//   3. may set content_alignment() or work on _h_box_layout;
//   4. sets its own style sheet ("DialogFrame" rules reach the panel).
// The caller passes its own window() as parent and runs exec() (returns when the
// dialog has ended) or show(). However the dialog ends (close(), its buttons,
// Escape, accept(), reject(), done()) it leaves the registry and is deleted:
// hold it in a QPointer when it may end while you still refer to it.
//
// The keyboard: once shown, the dialog holds the window's focus in its panel
// (focus_on_show() chooses where), Tab and Backtab go round the panel's
// controls only, Escape does what the dialog's Cancel does (set_escape_button)
// and, when the dialog ends, the focus goes back where it was before. The
// window's own shortcuts stay in force, but for Space on a focused button of
// the panel, which presses that button.
//
// While it shows, the program's tool windows over the same window (the clip
// information window) are put aside, so that none stands over the panel; they
// come back where they were when the dialog ends. A dialog destroyed with its
// window brings nothing back.

#include <QColor>
#include <QDialog>
#include <QList>
#include <QPoint>
#include <QPointF>
#include <QPointer>
#include <QString>

#include "components/dialogs/dialog_frame.h"

class QAbstractButton;
class QHBoxLayout;

namespace clavory {

class MaskDialog : public QDialog {
    Q_OBJECT

public:
    // `parent` is the widget to cover, normally the caller's window(). It is
    // required; without one a debug build stops here, and a release build shows
    // an uncovered frameless window of the panel's size.
    explicit MaskDialog(QWidget* parent);
    ~MaskDialog() override;

    Qt::Alignment content_alignment() const { return _content_alignment; }
    // Stores the alignment and re-aligns `content` at once.
    void set_content_alignment(Qt::Alignment alignment);

    // False until the dialog has ended, then true for good.
    bool closed() const { return _closed; }

    // Puts a new drop shadow on `content`, replacing the one there.
    void set_shadow_effect(qreal blur_radius = 60, QPointF offset = QPointF(0, 10),
                           const QColor& color = QColor(0, 0, 0, 100));
    // The same shadow, blurred once for each size of the panel instead of at
    // every repaint inside it: for a panel with an opaque background whose
    // contents move often (a progress dialog).
    void keep_shadow_while_panel_repaints();
    void set_mask_color(const QColor& color);

    // The key the dialog registers under: its class name without namespaces.
    QString registry_key() const;

    // What Escape does. Without a call it ends the dialog. Given a button (the
    // dialog's Cancel, or the one button that ends it), Escape presses that
    // button while it shows and is enabled, and does nothing otherwise. Given
    // null, Escape does nothing: a dialog the user cannot end.
    void set_escape_button(QAbstractButton* button);

    void done(int result) override;

    DialogFrame* content = nullptr;  // the panel a subclass fills; object name "root"
    QWidget* window_mask = nullptr;  // the tint over the whole dialog

protected:
    // Where the focus goes when the dialog shows: the panel's first field (a
    // text or number entry), else its default button (the "primary" one),
    // else the panel itself, from where Tab reaches its controls.
    virtual QWidget* focus_on_show() const;
    // The controls of the panel that Tab reaches, in Tab order.
    QList<QWidget*> panel_focus_chain() const;

    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool focusNextPrevChild(bool next) override;

    QHBoxLayout* _h_box_layout = nullptr;  // the dialog's own layout; holds `content` only

private:
    // Unregisters, stops following the window and marks the dialog closed; runs
    // once, on whichever way out comes first. An ending dialog that holds the
    // focus gives it back; a destroyed one leaves it to its window.
    void _end_showing(bool give_focus_back = true);
    void _take_focus();
    // The widget the focus goes back to: the one it came from, or, when that
    // one has gone out of sight with the dialog it stood in, that dialog's own.
    QWidget* _focus_return() const;
    void _set_tool_windows_aside();
    // Shows the windows put aside again, or hands them on to another dialog
    // still showing over the window: now when the dialog ends, and once the
    // event loop runs again when it is destroyed while it shows.
    void _bring_tool_windows_back(bool now);

    struct AsideWindow {
        QPointer<QWidget> window;
        QPoint position;
    };
    // Hands `aside` on to a dialog other than `ending` still showing over
    // `covered`, else shows them again where they stood.
    static void _return_aside(QWidget* covered, const MaskDialog* ending, QList<AsideWindow> aside);

    Qt::Alignment _content_alignment = Qt::AlignCenter;
    bool _closed = false;
    bool _registered = false;
    QString _registered_key;
    QPointer<QWidget> _watched_window;  // the window whose resizes the dialog follows
    QPointer<QWidget> _focus_before;    // where the window's focus was when the dialog showed
    QPointer<MaskDialog> _focus_before_dialog;  // the dialog that focus stood in, if any
    bool _escape_set = false;
    QPointer<QAbstractButton> _escape_button;
    QList<AsideWindow> _aside;  // the tool windows put aside while this dialog shows
};

}  // namespace clavory
