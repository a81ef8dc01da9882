// The id of the running process, as the system shows it.
#pragma once

namespace vessari {

int currentProcessId();

}  // namespace vessari
