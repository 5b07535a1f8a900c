#pragma once
// Publishes a Final Cut export only when it is complete: the save step writes
// the document into a private staging folder beside the target (".fcpxml-"
// and 8 random characters, owner-only), its asset URLs are repaired, and the
// document replaces the target in one rename. The staging folder is removed
// on every way out; the target is written in that one rename only.

#include <functional>

#include <QString>

#include "export/fcpxml_compat.h"

namespace clavory {

// `save` gets the staged path (native separators) and answers the library's
// code, 0 on success. Throws std::runtime_error on every failure ("Final Cut
// export failed: SDK returned <code>" for a code other than 0); what `save`
// throws passes through.
FcpXmlRepairReport export_fcpxml_atomically(const QString& file_path, const std::function<int(const QString&)>& save);

}  // namespace clavory
