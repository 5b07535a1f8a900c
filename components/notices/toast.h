#pragma once
// A short notice: white text in a grey rounded pill, centred horizontally near
// the top of its parent (20 px below it, 40 px on Windows), that stays for
// `duration` milliseconds, fades out over 200 ms and deletes itself. A negative
// duration keeps it until something closes it. Without a parent it is placed the
// same way on the screen. It never takes the keyboard, the focus or a click: input
// goes to the window beneath. Shown one at a time through ToastManager.

#include <QFrame>
#include <QPointer>
#include <QString>

class QGraphicsOpacityEffect;
class QLabel;
class QPropertyAnimation;

namespace clavory {

class Toast : public QFrame {
    Q_OBJECT

public:
    explicit Toast(const QString& content, int duration = 1000, QWidget* parent = nullptr);

    // Builds a toast and shows it.
    static Toast* create(const QString& content, int duration, QWidget* parent = nullptr);

    QString content;
    int duration;
    QLabel* content_label = nullptr;
    QGraphicsOpacityEffect* opacityEffect = nullptr;
    QPropertyAnimation* opacity_animation = nullptr;

signals:
    // From the close event, whichever road led there; the toast is deleted next.
    void closed();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void _set_style_sheet();
    void _ajust_text();
    void _fade_out();

    QPointer<QWidget> _parent;
    bool _close = false;
};

}  // namespace clavory
