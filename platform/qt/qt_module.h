// Modules of our own that the programs load on first use, so that the libraries behind them stay out of
// the start-up.
#pragma once

#include <filesystem>
#include <string>

namespace vessari {

// Loads `file` from `dir` (an absolute path; never the library search path) and returns the address of the
// exported `symbol`, or nullptr with `error` set. A module once loaded stays loaded.
void* ResolveModuleSymbol(const std::filesystem::path& dir, const char* file, const char* symbol,
                          std::string& error);

}  // namespace vessari
