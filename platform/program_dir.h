// Where a program keeps its files: beside the executable when that is writable.
#pragma once

#include <filesystem>
#include <string>

namespace vessari {

// Directory of the running executable.
std::filesystem::path executableDirectory();

// The per-user data directory of a program (XDG_DATA_HOME or ~/.local/share, then "vessari/<program>").
std::filesystem::path userDataDirectory(const std::string& program);

// The executable's directory when writable, else the program's per-user data directory
// (created on demand). Always ends with a separator, as file names are built by appending.
std::filesystem::path programDirectory(const std::filesystem::path& exeDir, const std::string& program);

// The runtime directory (XDG_RUNTIME_DIR, else the temporary directory).
std::filesystem::path runtimeDirectory();

}  // namespace vessari
