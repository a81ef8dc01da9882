// LonWorks link: open, close, queued reads and writes.
#include "core/lonworks/copen_ldv.h"

#include <algorithm>
#include <limits>

namespace vessari {
namespace {

// Gap between the discarding reads of a drain.
constexpr std::uint32_t kDrainPaceMs = 50;
constexpr std::uint64_t kCloseDrainMs = 1000;
// Open drains until the clock has passed the second after the one it started in: 1 to 2 seconds.
constexpr std::uint64_t kOpenDrainSeconds = 2;
// Caps a drain at its longest length in reads, whatever the clock does.
constexpr int kMaxDrainReads = static_cast<int>(kOpenDrainSeconds * 1000 / kDrainPaceMs) + 1;

bool isRemoteName(const std::string& name) {
    // Only a name starting with "x." or "X." marks the link as remote.
    return name.starts_with("x.") || name.starts_with("X.");
}

}  // namespace

// Counts the live objects, across all threads.
std::atomic<int> COpenLDV::s_instances{0};

COpenLDV::COpenLDV(LdvInterface& driver, Clock& clock) : m_driver(driver), m_clock(clock), m_reader(*this) {
    ++s_instances;
}

COpenLDV::~COpenLDV() {
    if (isOpen()) Close();
    --s_instances;
}

LdvStatus COpenLDV::Open(const std::string& name) {
    LdvHandle handle = kLdvNoHandle;
    // On failure the handle is reset and the queue and listeners are kept as they were.
    const LdvStatus status = m_driver.open(name, handle, m_window, m_tag);
    if (status != LDV_OK) {
        m_handle = kLdvNoHandle;
        return status;
    }
    m_handle = handle;
    {
        std::lock_guard lock(m_linkLock);
        // Cleared under the lock before the reader starts, so no message or listener from an
        // earlier opening remains.
        m_queue.clear();
        m_listeners.clear();
    }
    m_remote = isRemoteName(name);
    const std::uint64_t startSecond = m_clock.now() / 1000;
    // For example, starting at 12345 ms gives second 12, so the drain runs until 14000 ms, about
    // 1.7 s.
    drainUntil((startSecond + kOpenDrainSeconds) * 1000);
    // The reader starts only after the drain, so the messages read and dropped at opening never
    // reach the queue.
    m_reader.Start();
    return LDV_OK;
}

LdvStatus COpenLDV::Close() {
    // The reader is stopped first, so the closing drain is the only one reading the driver.
    m_reader.Stop();
    drainUntil(m_clock.now() + kCloseDrainMs);
    m_remote = false;
    const LdvStatus status = m_driver.close(m_handle);
    // If the driver refuses the close, the handle is kept.
    if (status == LDV_OK) m_handle = kLdvNoHandle;
    return status;
}

LdvStatus COpenLDV::Read(std::span<std::uint8_t> buffer) {
    std::lock_guard lock(m_linkLock);
    // Each call takes the oldest queued message. The copy is cut to the buffer, and any rest of
    // the buffer is zeroed.
    if (m_queue.empty()) return LDV_NO_MSG_AVAIL;
    const QueuedMessage& message = m_queue.front();
    const std::size_t n = std::min(message.length, buffer.size());
    std::copy_n(message.data.begin(), n, buffer.begin());
    std::fill(buffer.begin() + static_cast<std::ptrdiff_t>(n), buffer.end(), std::uint8_t{0});
    m_queue.pop_front();
    return LDV_OK;
}

LdvStatus COpenLDV::Write(std::span<const std::uint8_t> message) {
    // The driver takes a 16-bit length; a longer message is refused rather than cut short.
    if (message.size() > std::numeric_limits<std::uint16_t>::max()) return LDV_INVALID_BUF_LEN;
    std::lock_guard lock(m_linkLock);
    return m_driver.write(m_handle, message.data(), static_cast<std::uint16_t>(message.size()));
}

void COpenLDV::AddListener(AutoResetEvent& event) {
    std::lock_guard lock(m_linkLock);
    m_listeners.insert(&event);
}

void COpenLDV::RemoveListener(AutoResetEvent& event) {
    std::lock_guard lock(m_linkLock);
    m_listeners.erase(&event);
}

std::size_t COpenLDV::queuedCount() const {
    std::lock_guard lock(m_linkLock);
    return m_queue.size();
}

LdvStatus COpenLDV::readDriver(LdvMessage& message) {
    return m_driver.read(m_handle, message.data(), static_cast<std::uint16_t>(message.size()));
}

void COpenLDV::queueArrived(const LdvMessage& message) {
    std::lock_guard lock(m_linkLock);
    // The stored length is the full LdvMessage size, whatever the driver read, and every listener
    // is signalled for each message.
    m_queue.push_back({message, message.size()});
    for (AutoResetEvent* listener : m_listeners) listener->set();
}

void COpenLDV::registerReaderEvent(AutoResetEvent* event) {
    std::lock_guard lock(m_readerLock);
    // Takes its own lock rather than m_linkLock, so registering does not wait on queue or write
    // traffic.
    m_driver.registerEvent(m_handle, event);
}

void COpenLDV::drainUntil(std::uint64_t end) {
    LdvMessage scratch{};
    // Ends at the deadline or after 41 reads, whichever comes first; what the reads return is
    // discarded.
    for (int reads = 0; reads < kMaxDrainReads && m_clock.now() < end; ++reads) {
        m_driver.read(m_handle, scratch.data(), static_cast<std::uint16_t>(scratch.size()));
        m_clock.sleep(kDrainPaceMs);
    }
}

}  // namespace vessari
