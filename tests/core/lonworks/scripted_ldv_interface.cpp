// Scripted network-interface driver.
#include "tests/core/lonworks/scripted_ldv_interface.h"

#include <algorithm>

namespace vessari::test {

// The window and tag arguments are ignored. A scripted failure returns before any state changes,
// so the driver stays closed and the caller's handle is left as it was.
LdvStatus ScriptedLdvInterface::open(const std::string& name, LdvHandle& handle, std::uintptr_t,
                                     std::uint32_t) {
    std::lock_guard lock(m_mutex);
    if (m_openStatus != LDV_OK) return m_openStatus;
    m_open = true;
    m_openedName = name;
    handle = kHandle;
    return LDV_OK;
}

LdvStatus ScriptedLdvInterface::close(LdvHandle handle) {
    std::lock_guard lock(m_mutex);
    // Only an open driver given kHandle can be closed. Closing also forgets the registered event,
    // so the next open starts without one.
    if (!m_open || handle != kHandle) return LDV_NOT_OPEN;
    m_open = false;
    m_event = nullptr;
    return LDV_OK;
}

// At most `size` bytes are copied and the rest of the message is lost. Buffer bytes past the
// copied length keep whatever they held.
LdvStatus ScriptedLdvInterface::read(LdvHandle handle, std::uint8_t* buffer, std::uint16_t size) {
    std::lock_guard lock(m_mutex);
    if (!m_open || handle != kHandle) return LDV_NOT_OPEN;
    if (m_pending.empty()) return LDV_NO_MSG_AVAIL;
    const auto& message = m_pending.front();
    std::copy_n(message.begin(), std::min<std::size_t>(message.size(), size), buffer);
    // The whole message is removed even when it was truncated, so the next read returns the
    // following one.
    m_pending.pop_front();
    return LDV_OK;
}

LdvStatus ScriptedLdvInterface::write(LdvHandle handle, const std::uint8_t* buffer, std::uint16_t length) {
    std::lock_guard lock(m_mutex);
    if (!m_open || handle != kHandle) return LDV_NOT_OPEN;
    // The bytes are recorded before the status is chosen, so a scripted failure still shows up in
    // written().
    m_written.emplace_back(buffer, buffer + length);
    // Once the scripted statuses run out, every later write returns `thereafter`, LDV_OK unless
    // set otherwise.
    if (m_writeStatuses.empty()) return m_writeThereafter;
    const LdvStatus status = m_writeStatuses.front();
    m_writeStatuses.pop_front();
    return status;
}

LdvStatus ScriptedLdvInterface::registerEvent(LdvHandle handle, AutoResetEvent* event) {
    std::lock_guard lock(m_mutex);
    if (!m_open || handle != kHandle) return LDV_NOT_OPEN;
    // Passing nullptr unregisters the event, and the check below then skips the announcement.
    m_event = event;
    // Messages that came while no event was registered are announced at once.
    if (m_event != nullptr && !m_pending.empty()) m_event->set();
    return LDV_OK;
}

void ScriptedLdvInterface::failOpenWith(LdvStatus status) {
    std::lock_guard lock(m_mutex);
    m_openStatus = status;
}

void ScriptedLdvInterface::deliver(const std::vector<std::vector<std::uint8_t>>& messages) {
    std::lock_guard lock(m_mutex);
    // New messages go behind any still pending, so reads return them in delivery order.
    m_pending.insert(m_pending.end(), messages.begin(), messages.end());
    // One set covers the whole batch. With no event registered, the messages wait until
    // registerEvent announces them.
    if (m_event != nullptr) m_event->set();
}

void ScriptedLdvInterface::scriptWrites(std::vector<LdvStatus> statuses, LdvStatus thereafter) {
    std::lock_guard lock(m_mutex);
    m_writeStatuses.assign(statuses.begin(), statuses.end());
    m_writeThereafter = thereafter;
}

// Returns a copy taken under the lock, so the caller can inspect it while the link keeps writing.
std::vector<std::vector<std::uint8_t>> ScriptedLdvInterface::written() const {
    std::lock_guard lock(m_mutex);
    return m_written;
}

std::size_t ScriptedLdvInterface::pendingCount() const {
    std::lock_guard lock(m_mutex);
    return m_pending.size();
}

bool ScriptedLdvInterface::isOpen() const {
    std::lock_guard lock(m_mutex);
    return m_open;
}

bool ScriptedLdvInterface::eventRegistered() const {
    std::lock_guard lock(m_mutex);
    return m_event != nullptr;
}

std::string ScriptedLdvInterface::openedName() const {
    std::lock_guard lock(m_mutex);
    return m_openedName;
}

}  // namespace vessari::test
