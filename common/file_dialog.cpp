// The forms used off macOS; the macOS ones live in macos_native.mm.
#include "common/file_dialog.h"

#if !defined(__APPLE__)

namespace clavory {

struct CenteredFileDialog::Native {};

CenteredFileDialog::CenteredFileDialog(QWidget*) {}
CenteredFileDialog::~CenteredFileDialog() = default;

}  // namespace clavory

#endif
