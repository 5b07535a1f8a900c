#pragma once
// Unpacking an update package (a zip archive) into a folder that nothing but
// the unpacking writes to. A member whose name is absolute, has a ".." part or
// would land outside the folder is refused (logged and skipped), so is a link
// whose text leads outside when resolved from the folder it really stands in
// (through the links already there), a hard link and any special file; writes
// never follow links already unpacked; set-id and sticky bits are dropped; the number
// of members and their total size are capped. Progress runs from 50 to 100.

#include <functional>

#include <QString>
#include <QStringList>

namespace clavory {

struct UnpackLimits {
    qint64 max_members = 200000;
    qint64 max_total_bytes = 8LL * 1024 * 1024 * 1024;
};

// False after any error (not an archive, a damaged member, a cap exceeded, a
// write refused); what was written before it stays.
bool unpack_package(const QString& zip, const QString& destination, const QStringList& allow_prefixs,
                    const std::function<void(int, const QString&)>& callback, const UnpackLimits& limits = {});

}  // namespace clavory
