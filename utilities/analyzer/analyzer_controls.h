// What Wavrek's window and its polling worker share: the switches the worker reads, the port name and the
// pending samples.
#pragma once

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <stop_token>
#include <string>
#include <vector>

namespace vessari {

constexpr int kAnalyzerChannels = 13;

// The window's switches as the worker sees them; the window writes, the worker reads.
class AnalyzerControls {
public:
    std::atomic<bool> polling{false};
    std::atomic<bool> defaultCode{false};
    std::atomic<int> seconds{5};
    // True while the code in the code box has already been stored (cleared by an edit or a refusal).
    std::atomic<bool> codeStored{false};

    // Channel n = 1..13.
    bool channel(int n) const { return n >= 1 && n <= kAnalyzerChannels && m_channels[n - 1].load(); }
    void setChannel(int n, bool on) {
        if (n >= 1 && n <= kAnalyzerChannels) m_channels[n - 1].store(on);
    }

    std::string code() const;
    void setCode(std::string code);
    std::string portName() const;
    void setPortName(std::string name);

private:
    std::array<std::atomic<bool>, kAnalyzerChannels> m_channels{};
    mutable std::mutex m_mutex;
    std::string m_code;
    std::string m_portName;
};

struct AnalyzerSample {
    std::uint8_t level = 0;   // the expander's raw RSSI register
    std::int32_t timeMs = 0;  // since the start of the channel's sampling period
};

// Samples on their way from the worker to the window, at most 1000, all of one channel and one sampling
// period of it (the period counts the worker's periods, so a trace restarts whenever it changes).
class SampleBuffer {
public:
    static constexpr std::size_t kCapacity = 1000;

    struct Taken {
        int channel = 0;
        std::uint32_t period = 0;
        std::vector<AnalyzerSample> samples;
    };

    // False when the buffer is full, or still holds samples of another channel or period (they would be
    // drawn and logged under this one's): the sample is dropped.
    bool append(int channel, std::uint32_t period, AnalyzerSample sample);
    // Every pending sample; the buffer is empty after.
    Taken take();
    std::size_t pending() const;
    // Blocks until the window has taken every pending sample; false, at once, when `stop` is requested.
    bool waitUntilTaken(std::stop_token stop);

private:
    mutable std::mutex m_mutex;
    std::condition_variable_any m_taken;
    std::array<AnalyzerSample, kCapacity> m_samples{};
    std::size_t m_count = 0;
    int m_channel = 0;
    std::uint32_t m_period = 0;
};

}  // namespace vessari
