// The help text of the vessari-sim program.
#pragma once

#include <string>

namespace vessari::sim {

// What --help prints.
std::string SimUsage();

}  // namespace vessari::sim
