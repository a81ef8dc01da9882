// Runs code under a small file size limit, so that its writes fail half-way as on a full disk.
#pragma once

#include <sys/resource.h>

#include <functional>

namespace vessari::test {

// False when the limit could not be set (the action did not run).
bool withFileSizeLimit(rlim_t bytes, const std::function<void()>& action);

}  // namespace vessari::test
