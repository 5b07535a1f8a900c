#pragma once
// The foundation's managers, each created by its first instance() call and kept
// for the whole run; all callers run on the GUI thread.

#include "common/managers/configuration_manager.h"
#include "common/managers/dialog_manager.h"
#include "common/managers/group_manager.h"
#include "common/managers/language_manager.h"
