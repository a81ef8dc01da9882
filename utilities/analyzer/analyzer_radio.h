// Wavrek's own small expander link: the port, the login and the channel and RSSI exchanges the polling
// worker runs.
#pragma once

#include <cstdint>
#include <span>
#include <stop_token>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/serial_port.h"
#include "utilities/analyzer/analyzer_controls.h"
#include "utilities/analyzer/analyzer_view.h"
#include "utilities/common/string_table.h"

namespace vessari {

// Analyzer channel n (1-6 the 434 MHz channels, 7-13 the 868 MHz ones) and the expander's channel code.
// The whole byte is kept: a code outside 1-14 still maps back to itself when written again.
constexpr int channelCode(int n) {
    return n <= 6 ? n : n + 1;
}
constexpr int channelOfCode(int code) {
    return code <= 6 ? code : code - 1;
}

class AnalyzerRadio {
public:
    static constexpr int kNoChannel = -1;
    static constexpr std::uint16_t kChannelAddress = 0x6004;
    static constexpr std::uint16_t kRssiAddress = 0x00C7;
    static constexpr std::uint32_t kChannelSettleMs = 250;
    static constexpr int kHeaderReads = 10;
    static constexpr std::uint32_t kRestoreLineMs = 10;
    // The reading's time-outs: per byte, and on top of every read.
    static constexpr std::uint32_t kReadPerByteMs = 5;
    static constexpr std::uint32_t kReadConstantMs = 50;

    struct Services {
        Clock& clock;
        AnalyzerControls& controls;
        SampleBuffer& samples;
        AnalyzerView& view;
        const StringTable& strings;
        int languageBase = 0;
        SerialDevices* devices = nullptr;  // the system's unless given
    };

    explicit AnalyzerRadio(const Services& services);

    // The worker's end request, seen by the waits of the exchanges.
    void setStopToken(std::stop_token stop) { m_stop = std::move(stop); }

    bool OpenRadioPort(const std::string& name);
    void closePort() { m_port.close(); }
    void clearPortSelection() { m_services.view.clearPortSelection(); }
    bool portOpen() const { return m_port.isOpen(); }

    bool ExpanderLogin();
    bool ReadChannel();
    bool SelectChannel(int n);
    bool ReadRSSI(int n);
    void RestoreChannel();

    // Start of the channel's sampling period: sample times count from here, and its samples carry the
    // period's number.
    void startPeriod() {
        m_periodStart = m_services.clock.now();
        ++m_period;
    }

    bool reloginPending() const { return m_relogin; }
    void clearRelogin() { m_relogin = false; }
    int homeChannel() const { return m_homeChannel; }
    int currentChannel() const { return m_currentChannel; }
    // A new worker run holds no current channel and no lost session.
    void forgetCurrentChannel() {
        m_currentChannel = kNoChannel;
        m_relogin = false;
    }
    // Another port is another expander: its own channel is the one to give back.
    void forgetHomeChannel() { m_homeChannel = kNoChannel; }

    // Status label calls that repeat the label's last state are not sent again.
    void showStatus(int textId);
    void clearStatus();
    void hideStatus();

private:
    struct Answer {
        bool header = false;              // 0xAD came
        std::vector<std::uint8_t> bytes;  // 0xAD and what followed it
        bool complete = false;
        bool checksumOk = false;
        std::uint8_t status() const { return bytes.size() > 2 ? bytes[2] : 0; }
    };

    Answer exchange(std::span<const std::uint8_t> request, std::size_t answerBytes);
    // The answer to the request just sent; `headerWaitMs` is how long its first byte is waited for.
    Answer readAnswer(std::span<const std::uint8_t> request, std::size_t answerBytes,
                      std::uint32_t headerWaitMs);
    // What the last exchange showed of the expander's pace (see m_slowExpander).
    void learnPace(bool again, std::uint32_t headerWaitMs, std::uint64_t sentAt, const Answer& answer,
                   std::uint64_t answerAt);
    std::vector<std::uint8_t> frame(std::vector<std::uint8_t> data) const;
    std::string text(int id) const;
    bool waitForWindowToTakeSamples();

    Services m_services;
    SerialPort m_port;
    // The tries of one request: the last request sent, whether an answer to it was taken, and when its first
    // unanswered try went out. A request sent again while unanswered is a further try of the same exchange,
    // so an answer to an earlier try is this one's.
    std::vector<std::uint8_t> m_lastRequest;
    bool m_lastAnswered = true;
    std::uint64_t m_firstTryAt = 0;
    // The expander has shown that it answers after the reading's time-out (it works through a queue, or
    // takes long over each request): an answer is then waited for as long as it may come. A silent
    // expander never shows it, so it keeps the reading's own time-out; one that answers in time again, or
    // not at all within the limit, goes back to it.
    bool m_slowExpander = false;
    std::uint32_t m_headerWaitMs = 0;  // the reading's own wait for an answer to begin
    std::stop_token m_stop;
    int m_homeChannel = kNoChannel;
    int m_currentChannel = kNoChannel;
    bool m_relogin = false;
    std::uint64_t m_periodStart = 0;
    std::uint32_t m_period = 0;
    enum class Label { Unknown, Clear, Shown } m_label = Label::Unknown;
    std::string m_labelText;
};

}  // namespace vessari
