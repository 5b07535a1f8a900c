#pragma once
// Shows toasts one at a time: a new message closes, without a fade, the toast
// this manager still shows. The shared manager is instance(); a dialog may keep
// a manager of its own.

#include <QObject>
#include <QPointer>
#include <QString>

#include "components/notices/toast.h"

namespace clavory {

class ToastManager : public QObject {
    Q_OBJECT

public:
    static ToastManager& instance();

    ToastManager() = default;

    // Shows `content` unchanged (no translation) over `parent`, normally the
    // caller's window(), for `duration` milliseconds; returns at once. Over a
    // window that has closed it shows nothing.
    void show(const QString& content, int duration = 1000, QWidget* parent = nullptr);
    void show(const QString& content, QWidget* parent) { show(content, 1000, parent); }

    // The toast on screen, null when there is none.
    QPointer<Toast> info_bar;

private:
    void _on_closed();
};

}  // namespace clavory
