#include "export/finder_tags.h"

// macOS has its own version of this file (finder_tags_macos.mm).
#ifndef Q_OS_MACOS

namespace clavory {

void add_finder_tag(const QString&, const QString&, int) {}

}  // namespace clavory

#endif
