// Where a program keeps its files: beside the executable when that is writable.
#pragma once

#include <filesystem>
#include <string>

namespace vessari {

// Directory of the running executable.
std::filesystem::path executableDirectory();

// The per-user data directory of a program (XDG_DATA_HOME or ~/.local/share, then "vessari/<program>").
// Without a home, "<program>" in vessari-<user id> in the temporary directory, which is made and checked
// first (openPrivateDirectory); an empty path when that is not a directory of the user's own.
std::filesystem::path userDataDirectory(const std::string& program);

// The executable's directory when writable, else the program's per-user data directory
// (created on demand); the executable's directory again when there is no safe per-user one, so that
// saving fails and says so rather than leaving the user's files where others may read or replace them.
// Always ends with a separator, as file names are built by appending.
std::filesystem::path programDirectory(const std::filesystem::path& exeDir, const std::string& program);

}  // namespace vessari
