/*
 * Keeps number formatting and collation in the C locale, querying with a null name first and
 * writing only on mismatch.
 */
#include "common/media_locale.h"

#include <clocale>
#include <cstring>
#include <initializer_list>

namespace clavory {

void configure_media_locale()
{
    for (const int category : {LC_NUMERIC, LC_COLLATE}) {
        const char* name = std::setlocale(category, nullptr);
        if (name == nullptr || std::strcmp(name, "C") != 0) std::setlocale(category, "C");
    }
}

}  // namespace clavory
