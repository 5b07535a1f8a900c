#pragma once
// The start-up tidying of the Windows updater program beside the executable:
// a leftover "updater.exe.old" is deleted when "updater.exe" is there, else it
// takes that name. Nothing is started and nothing is written.

#include <QString>

namespace clavory {

// The tidying over `folder`, on any system; errors are logged, never thrown.
void tidy_updater_files(const QString& folder);

// Before each of the shell's update checks: the tidying of the executable's
// folder, on Windows only.
void init_application();

}  // namespace clavory
