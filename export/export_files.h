#pragma once
// File-system helpers of the FCPXML publication and repair.

#include <filesystem>

#include <QString>

namespace clavory {

// 8 characters drawn from the lower-case ASCII letters, the digits and "_".
QString random_name_part();
// The path in the form the platform's file calls take (bytes as Qt encodes them).
std::filesystem::path native_fs_path(const QString& path);

}  // namespace clavory
