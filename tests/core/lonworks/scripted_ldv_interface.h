// A network-interface driver for tests: messages arrive when the test delivers them, writes answer as
// scripted.
#pragma once

#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "platform/ldv_interface.h"

namespace vessari::test {

class ScriptedLdvInterface final : public LdvInterface {
public:
    static constexpr LdvHandle kHandle = 7;

    LdvStatus open(const std::string& name, LdvHandle& handle, std::uintptr_t window,
                   std::uint32_t tag) override;
    LdvStatus close(LdvHandle handle) override;
    LdvStatus read(LdvHandle handle, std::uint8_t* buffer, std::uint16_t size) override;
    LdvStatus write(LdvHandle handle, const std::uint8_t* buffer, std::uint16_t length) override;
    LdvStatus registerEvent(LdvHandle handle, AutoResetEvent* event) override;

    // The next opens fail with `status` (LDV_OK lets them succeed again).
    void failOpenWith(LdvStatus status);
    // The messages arrive together; the registered event is set once.
    void deliver(const std::vector<std::vector<std::uint8_t>>& messages);
    // Writes answer these statuses in order, then `thereafter`.
    void scriptWrites(std::vector<LdvStatus> statuses, LdvStatus thereafter = LDV_OK);

    std::vector<std::vector<std::uint8_t>> written() const;
    std::size_t pendingCount() const;
    bool isOpen() const;
    bool eventRegistered() const;
    std::string openedName() const;

private:
    mutable std::mutex m_mutex;
    LdvStatus m_openStatus = LDV_OK;
    bool m_open = false;
    std::string m_openedName;
    AutoResetEvent* m_event = nullptr;
    std::deque<std::vector<std::uint8_t>> m_pending;
    std::deque<LdvStatus> m_writeStatuses;
    LdvStatus m_writeThereafter = LDV_OK;
    std::vector<std::vector<std::uint8_t>> m_written;
};

}  // namespace vessari::test
