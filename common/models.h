#pragma once
// The foundation's models: the two settings models with their enumerations, the
// group record, the drop-down list model, the tag and update records, and the
// MXF import audio type.

#include "common/enums.h"
#include "common/models/app_settings.h"
#include "common/models/group_model.h"
#include "common/models/list_model.h"
#include "common/models/sync_settings.h"
#include "common/models/tag.h"
#include "common/models/update_information.h"
