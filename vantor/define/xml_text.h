#pragma once
// Text that is always legal XML 1.0 character data, for the XML writers.

#include <string>
#include <string_view>

// The text with every byte sequence XML 1.0 cannot carry (invalid UTF-8, control
// characters other than tab, line feed and carriage return, U+FFFE/U+FFFF)
// replaced by U+FFFD. Texts from media metadata pass through here.
std::string XmlSafeText(std::string_view text);
