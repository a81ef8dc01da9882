// The service dump of the connected expander's whole settings memory and RAM into two files.
#pragma once

#include <filesystem>

#include "core/link/ccom_port.h"

namespace vessari {

constexpr const char* kDumpTextFile = "ROM_RAM.txt";
constexpr const char* kDumpRawFile = "ROM_RAM.hex";

// Writes "ROM_RAM.txt" (settings memory, then RAM, sixteen bytes a line) and "ROM_RAM.hex" (the raw settings
// memory) into `directory`, replacing older ones; what was read before a failure stays in them. Logs in with
// the default access code and leaves the session open. 0 done; 1 the port did not open or the login failed;
// 2 no answer to the poll or a failed read. The port is closed on return.
int DumpExpanderMemory(CComPort& port, const std::filesystem::path& directory);

}  // namespace vessari
