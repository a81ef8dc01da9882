// Serial devices for tests: the system's open, or one that fails with a chosen error (EACCES on a device of
// a chosen group, EBUSY, or ENOENT once an adapter has been unplugged).
#pragma once

#include <atomic>
#include <cerrno>
#include <mutex>
#include <string>

#include "platform/serial_devices.h"

namespace vessari::test {

class FakeSerialDevices final : public SerialDevices {
public:
    FakeSerialDevices() = default;
    FakeSerialDevices(int error, std::string group) : m_error(error), m_group(std::move(group)) {}

    // From now on every open fails with `error` (0: opens go to the system again).
    void failWith(int error) { m_error = error; }

    int open(const std::string& path, int flags) override {
        ++m_opens;
        if (const int error = m_error.load()) {
            errno = error;
            return -1;
        }
        return SerialDevices::open(path, flags);
    }
    std::string groupOf(const std::string&) override { return m_group; }

    int opens() const { return m_opens; }

private:
    std::atomic<int> m_error{0};
    std::atomic<int> m_opens{0};
    const std::string m_group;
};

}  // namespace vessari::test
