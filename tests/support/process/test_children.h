#pragma once
// The processes a test starts end with the test's process, however that ends:
// a test that dies, or that CTest kills at its time limit, leaves no copy of the
// program running on its own and nothing of the copy's in the system's
// IPC tables.

#include <chrono>
#include <string>

class QProcess;

namespace test_children {

// Before `process` starts: its child is sent `signal` as soon as the thread that
// starts it ends (the kernel's parent-death signal), and so, for a test's own
// thread, the test's process. A copy of the program is sent SIGTERM, the
// system's request to end, which it answers as the program does; a tool is sent
// SIGKILL. A child that finds this process already gone does not start.
void end_with_this_process(QProcess& process, int signal);

// In a copy of the program that a test started: once the test's process is gone,
// the copy has `grace` to end as the program does; one that is still running
// then removes what it holds in the IPC tables (see below, for its temporary
// folder) and ends at once.
void end_when_orphaned(std::chrono::seconds grace = std::chrono::seconds(20));

// Removes the shared-memory segments and semaphores that Qt keyed, through
// ftok(file, 'Q'), on its key files in `folder` (a temporary folder of a test's).
void remove_qt_ipc_objects_in(const std::string& folder);

}  // namespace test_children
