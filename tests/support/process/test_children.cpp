#include "test_children.h"

#include <QProcess>

#include <sys/ipc.h>
#include <sys/prctl.h>
#include <sys/sem.h>
#include <sys/shm.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <thread>

namespace test_children {

void end_with_this_process(QProcess& process, int signal)
{
    const pid_t parent = ::getpid();
    // Runs in the child between fork and exec: only calls that are safe there.
    process.setChildProcessModifier([parent, signal] {
        ::prctl(PR_SET_PDEATHSIG, signal);
        // Gone before the signal was asked for: it will never come.
        if (::getppid() != parent) ::_exit(127);
    });
}

void end_when_orphaned(std::chrono::seconds grace)
{
    const pid_t parent = ::getppid();
    std::thread([parent, grace] {
        while (::getppid() == parent) std::this_thread::sleep_for(std::chrono::milliseconds(100));
        // The test is gone and has asked the copy to end: it ends within the grace
        // as the program does, and this thread ends with it.
        std::this_thread::sleep_for(grace);
        // Its key files lie in the temporary folder the test gave it, and only there.
        if (const char* temporary = std::getenv("TMPDIR"); temporary && *temporary)
            remove_qt_ipc_objects_in(temporary);
        ::_exit(70);
    }).detach();
}

void remove_qt_ipc_objects_in(const std::string& folder)
{
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        // Qt's key files: qipc_sharedmemory_..., qipc_systemsem_...
        if (entry.path().filename().string().rfind("qipc_", 0) != 0) continue;
        const key_t key = ::ftok(entry.path().c_str(), 'Q');
        if (key == -1) continue;
        if (const int segment = ::shmget(key, 0, 0); segment != -1) ::shmctl(segment, IPC_RMID, nullptr);
        if (const int semaphore = ::semget(key, 0, 0); semaphore != -1) ::semctl(semaphore, 0, IPC_RMID);
    }
}

}  // namespace test_children
