#pragma once
// One running copy of the application per user session: the first copy holds a
// keyed shared-memory segment for its whole run; a later copy finds it, warns
// and ends. A system semaphore makes the test-and-create step atomic.

#include <functional>
#include <memory>

#include <QString>

class QSharedMemory;

namespace clavory {

inline constexpr const char* kInstanceSemaphoreKey = "talvik.sync.app";
inline constexpr const char* kInstanceSharedMemoryKey = "talvik.sync.shared";

// The names of the semaphore and the segment; the application uses the defaults,
// and a test gives its copies names of their own.
struct InstanceKeys {
    QString semaphore = QString::fromLatin1(kInstanceSemaphoreKey);
    QString shared_memory = QString::fromLatin1(kInstanceSharedMemoryKey);
};

struct InstanceGuard {
    bool running = false;                          // another copy holds the mark
    std::unique_ptr<QSharedMemory> shared_memory;  // keep alive for the whole run
};

// The warning a second copy shows: a modal box in the current language.
void show_already_running_warning();

// Takes the mark or finds it taken. A segment that a crashed copy left behind
// (it outlives its process here) is cleared first: attaching and detaching once
// removes a segment nobody else holds, while a live owner keeps its own. When
// another copy runs, `warn` is called (after the semaphore was released) before
// the result is returned.
InstanceGuard ensure_single_application(const std::function<void()>& warn = show_already_running_warning,
                                        const InstanceKeys& keys = {});

}  // namespace clavory
