#pragma once
// The free utility functions of the application: platform and data folder,
// media file tests, number and date texts, style sheets and thumbnails, unique
// file names and the e-mail check, the macOS Select All item.

#include "common/utils/file_names.h"
#include "common/utils/macos_menu.h"
#include "common/utils/media_files.h"
#include "common/utils/platform.h"
#include "common/utils/style_sheet.h"
#include "common/utils/text_format.h"
