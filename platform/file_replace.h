// Writing a file whole: a temporary file beside it, then a rename, so the old file survives a failure.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <span>
#include <string>

namespace vessari {

// The longest file name the file systems take, in bytes.
constexpr std::size_t kMaxNameBytes = 255;

// The mkstemp pattern of the temporary file beside `path`: its name with ".XXXXXX" behind it, the name cut
// short where both would not fit into one file name.
std::string replacementPattern(const std::string& path);

// The new content of `path` with permissions `mode`; 0, or the errno of the step that failed (the old
// file, if any, is then as it was).
int replaceFile(const std::string& path, std::span<const char> bytes, mode_t mode);

// Writes all of `bytes` to `fd`, again after an interruption: 0, or the errno of the write that failed.
int writeAll(int fd, std::span<const char> bytes);

// The permissions a rewritten `path` keeps: those of the file there now, else `fresh` less the umask.
mode_t replacementMode(const std::string& path, mode_t fresh);

}  // namespace vessari
