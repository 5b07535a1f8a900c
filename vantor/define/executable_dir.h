#pragma once
// The folder of the running program, for tools and libraries shipped beside it.

#include <string>

// Absolute folder of the executable without a trailing separator; empty when unknown.
std::string executableDir();
