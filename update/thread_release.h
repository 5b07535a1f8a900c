#pragma once
// Letting go of a worker thread without destroying it while it runs: an idle
// thread is deleted at once (later), a running one once its run has ended.

#include <QThread>

namespace clavory {

inline void release_when_finished(QThread* thread)
{
    if (!thread) return;
    if (thread->isRunning()) {
        QObject::connect(thread, &QThread::finished, thread, &QObject::deleteLater);
        if (thread->isFinished()) thread->deleteLater();  // it ended before the connection
    } else {
        thread->deleteLater();
    }
}

}  // namespace clavory
