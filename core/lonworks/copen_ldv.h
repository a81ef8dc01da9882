// The low-level LonWorks link: a driver handle and a queue of the messages its reader thread took in.
#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <mutex>
#include <set>
#include <span>
#include <string>

#include "core/lonworks/copen_ldv_reader.h"
#include "platform/clock.h"
#include "platform/ldv_interface.h"

namespace vessari {

class COpenLDV {
public:
    COpenLDV(LdvInterface& driver, Clock& clock);
    COpenLDV(const COpenLDV&) = delete;
    COpenLDV& operator=(const COpenLDV&) = delete;
    virtual ~COpenLDV();

    // The driver's status; on success the interface is drained of old messages and the reader runs.
    virtual LdvStatus Open(const std::string& name);
    virtual LdvStatus Close();
    // The oldest queued message, the rest of `buffer` zeroed: LDV_OK, or LDV_NO_MSG_AVAIL when none.
    virtual LdvStatus Read(std::span<std::uint8_t> buffer);
    virtual LdvStatus Write(std::span<const std::uint8_t> message);

    // Listener events are set on every message the reader queues.
    void AddListener(AutoResetEvent& event);
    void RemoveListener(AutoResetEvent& event);

    bool isOpen() const { return m_handle.load() != kLdvNoHandle; }
    LdvHandle handle() const { return m_handle.load(); }
    // The interface name began with "x." or "X.".
    bool isRemote() const { return m_remote.load(); }
    std::size_t queuedCount() const;
    const COpenLDVreader& reader() const { return m_reader; }
    COpenLDVreader& reader() { return m_reader; }

    // How many link objects exist in the process.
    static int instanceCount() { return s_instances.load(); }

private:
    friend class COpenLDVreader;

    struct QueuedMessage {
        LdvMessage data;
        std::size_t length;
    };

    LdvStatus readDriver(LdvMessage& message);
    void queueArrived(const LdvMessage& message);
    void registerReaderEvent(AutoResetEvent* event);
    void drainUntil(std::uint64_t end);

    static std::atomic<int> s_instances;

    LdvInterface& m_driver;
    Clock& m_clock;
    std::atomic<LdvHandle> m_handle{kLdvNoHandle};
    // The window and tag arguments of the driver's open.
    const std::uintptr_t m_window = 0;
    const std::uint32_t m_tag = 0;
    std::atomic<bool> m_remote{false};

    // Guards the queue, the listener set, and the writes.
    mutable std::mutex m_linkLock;
    std::deque<QueuedMessage> m_queue;
    std::set<AutoResetEvent*> m_listeners;
    // Guards the reader event's registration.
    std::mutex m_readerLock;

    // Last, so the thread is stopped before anything it touches goes.
    COpenLDVreader m_reader;
};

}  // namespace vessari
