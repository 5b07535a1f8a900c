#pragma once
// Process locale required by libmpv/FFmpeg's ASCII filter grammar.

namespace clavory {

// Puts LC_NUMERIC and then LC_COLLATE to "C" where they are not exactly "C";
// no other category is touched. Safe to call any number of times (GUI thread).
void configure_media_locale();

}  // namespace clavory
