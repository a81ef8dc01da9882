// The operation-in-progress flag (g_bLinkBusy) that keeps the monitoring worker off the expander link.
#pragma once

#include <atomic>

namespace vessari {

// Set while an exchange on the GUI thread holds the link (the engine's runners, the memory dump, the
// RAM/ROM tool, the whole-log reading); the monitoring worker does nothing on the port meanwhile.
class LinkBusy {
public:
    bool isBusy() const { return m_busy.load(); }
    void set(bool busy) { m_busy.store(busy); }

private:
    std::atomic<bool> m_busy{false};
};

// Sets the flag for its lifetime, also when the exchange inside ends by an exception.
class LinkBusyScope {
public:
    explicit LinkBusyScope(LinkBusy& flag) : m_flag(flag) { m_flag.set(true); }
    ~LinkBusyScope() { m_flag.set(false); }
    LinkBusyScope(const LinkBusyScope&) = delete;
    LinkBusyScope& operator=(const LinkBusyScope&) = delete;

private:
    LinkBusy& m_flag;
};

}  // namespace vessari
