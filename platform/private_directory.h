// Directories of the user's own inside places that other users share, such as the temporary directory.
#pragma once

#include <filesystem>
#include <string>

namespace vessari {

// <temporary directory>/<name>-<user id>: a name in the shared temporary directory that no other user's
// programs take for theirs. The temporary directory is TMPDIR when that is a directory, else /tmp.
std::filesystem::path userTemporaryDirectory(const std::string& name);

// A descriptor (read-only, close-on-exec) of `dir` when it is a directory of the user's own that no one
// else may enter or change: not a symbolic link, owned by the effective user, no access for group or others.
// Else -1, and `why` says what is wrong, naming `dir`; it stays empty when `dir` is only missing and
// `create` is false. With `create`, a missing `dir` is made first, with mode 0700 (its parent must exist).
int openPrivateDirectory(const std::filesystem::path& dir, bool create, std::string& why);

// "<path>: <what the error means>", for saying why a step on `path` failed.
std::string pathError(const std::filesystem::path& path, int error);

}  // namespace vessari
