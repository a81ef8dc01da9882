// Opening a file only when it is a regular file, without waiting on a FIFO or a device.
#pragma once

#include <string>

namespace vessari {

// A descriptor open for reading, or -1 with `error` set: the open's own errno, EISDIR for a directory,
// EINVAL for anything else that is not a regular file (a FIFO, a device, a socket).
int openRegularFile(const std::string& path, int& error);

// A descriptor open for reading and writing, the file created empty when missing (nothing is truncated),
// or -1 with `error` set as above: what is written to it must land in a file, not in a pipe or a device.
int openRegularFileForUpdate(const std::string& path, int& error);

}  // namespace vessari
