// Writing a file whole: a temporary file beside it, then a rename, so the old file survives a failure.
#pragma once

#include <sys/types.h>

#include <span>
#include <string>

namespace vessari {

// The new content of `path` with permissions `mode`; 0, or the errno of the step that failed (the old
// file, if any, is then as it was).
int replaceFile(const std::string& path, std::span<const char> bytes, mode_t mode);

}  // namespace vessari
