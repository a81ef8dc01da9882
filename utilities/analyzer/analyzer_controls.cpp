// The shared switches and the pending-sample buffer, each under its own lock.
#include "utilities/analyzer/analyzer_controls.h"

namespace vessari {

std::string AnalyzerControls::code() const {
    std::lock_guard lock(m_mutex);
    return m_code;
}

void AnalyzerControls::setCode(std::string code) {
    std::lock_guard lock(m_mutex);
    m_code = std::move(code);
}

std::string AnalyzerControls::portName() const {
    std::lock_guard lock(m_mutex);
    return m_portName;
}

void AnalyzerControls::setPortName(std::string name) {
    std::lock_guard lock(m_mutex);
    m_portName = std::move(name);
}

bool SampleBuffer::append(int channel, std::uint32_t period, AnalyzerSample sample) {
    std::lock_guard lock(m_mutex);
    if (m_count >= kCapacity) return false;
    if (m_count > 0 && (channel != m_channel || period != m_period)) return false;
    m_samples[m_count++] = sample;
    m_channel = channel;
    m_period = period;
    return true;
}

SampleBuffer::Taken SampleBuffer::take() {
    std::lock_guard lock(m_mutex);
    Taken taken{
        m_channel, m_period, {m_samples.begin(), m_samples.begin() + static_cast<std::ptrdiff_t>(m_count)}};
    m_count = 0;
    m_taken.notify_all();
    return taken;
}

bool SampleBuffer::waitUntilTaken(std::stop_token stop) {
    std::unique_lock lock(m_mutex);
    // The wait ends on the stop request as well: the worker never stays waiting for a window that closes.
    m_taken.wait(lock, stop, [this] { return m_count == 0; });
    return !stop.stop_requested();
}

std::size_t SampleBuffer::pending() const {
    std::lock_guard lock(m_mutex);
    return m_count;
}

}  // namespace vessari
