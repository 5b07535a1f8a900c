#pragma once
// Hands calls from worker threads to the thread an object lives in, in the
// order they were posted. The calls wait in a queue of ours under a mutex of
// ours, and one queued wake-up runs every call that waits, so what a worker
// hands over is ordered by a lock the race checker sees (Qt's own post queue is
// locked inside the library, out of its sight). A wake-up runs for a slice of
// time at most and leaves the rest, still first in line, to the next one, so a
// burst of reports leaves the window time to paint between slices.

#include <functional>
#include <mutex>
#include <vector>

#include <QObject>

namespace clavory {

class GuiCallQueue : public QObject {
    Q_OBJECT
public:
    explicit GuiCallQueue(QObject* parent = nullptr);

    // How long one wake-up runs calls before it hands the rest to the next.
    static constexpr int kSliceMs = 8;

    // Any thread: runs `call` later on this object's thread. Calls posted after
    // the queue is gone are never run.
    void post(std::function<void()> call);

    // The queue of the application's GUI thread (made on first use, which must
    // come after the Qt application exists; it lives as long as the process).
    static GuiCallQueue& gui();

private:
    // Reached by name, so that Qt alone makes and reads the wake-up it queues.
    Q_INVOKABLE void run_waiting();
    // Queues one wake-up unless one is on its way; `_mutex` is held.
    void post_wake_up_locked();

    std::mutex _mutex;
    std::vector<std::function<void()>> _waiting;
    bool _wake_up_posted = false;
};

// GUI thread: deletes `object` at a later wake-up of the GUI thread's queue,
// with as many others as one slice allows, so that thousands of objects let go
// at once never hold the window up. For an object that no event handler on the
// stack can be using: one in no window, or one whose owner dropped it.
void delete_in_slices(QObject* object);

}  // namespace clavory
