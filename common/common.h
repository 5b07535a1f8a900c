#pragma once
// The foundation as the other parts of the application reach it: the managers,
// the translation mix-in, the widget extension, the text validator and, once it
// is built, the library bridge. Enums, models, the file dialog guard and the
// media locale are included by their own paths.

#include "common/i18n_extensions.h"
#include "common/managers.h"
#include "common/validator.h"
#include "common/widget_extension.h"

#if __has_include("common/vantor_wrapper.h")
#include "common/vantor_wrapper.h"
#endif
