#pragma once
// Finder colour tags on a written file. On macOS add_finder_tag attaches the
// tag (its name and Finder colour number) to the file and throws
// std::runtime_error when the system refuses; on other systems it does nothing.

#include <QString>

namespace clavory {

void add_finder_tag(const QString& path, const QString& name, int color);

}  // namespace clavory
