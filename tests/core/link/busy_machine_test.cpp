// What the PC sees of the simulated expander does not depend on how fast the threads run: a busy machine
// delays the two ends in real time, and the line on the virtual clock neither loses bytes nor lets a held
// answer out because of it.
#include <thread>

#include "core/link/link_protocol.h"
#include "platform/serial_port.h"
#include "tests/core/link/link_fixture.h"

namespace vessari::test {
namespace {

const Bytes kReadRamByte0{EXP_CMD_READ_RAM, 0x00, 0x00, 0x01};

// The PC's thread is kept from running for a moment after each settling, as a busy machine does.
class BusyPc {
public:
    BusyPc(VirtualClock& clock, std::chrono::milliseconds pause) : m_clock(clock) {
        m_hook = clock.addSettleHook([pause] { std::this_thread::sleep_for(pause); });
    }
    ~BusyPc() { m_clock.removeSettleHook(m_hook); }
    BusyPc(const BusyPc&) = delete;
    BusyPc& operator=(const BusyPc&) = delete;

private:
    VirtualClock& m_clock;
    int m_hook = 0;
};

// A slow answer is held back on purpose; on the virtual clock only a drain lets it out, so a PC that is late
// in real time still finds no answer, and the next exchange still takes its own.
TEST_F(LinkTest, ASlowAnswerStaysAwayUntilDrainedHoweverLateThePcLooks) {
    loginDirectly();
    device().withFaults([](sim::FaultPlan& f) { f.slowAnswerMs = 1; });
    device().injectFault(sim::Fault::SlowAnswer, 1);
    Bytes out(2);
    int received = 0;
    {
        const BusyPc busy(clock, std::chrono::milliseconds(5));
        EXPECT_EQ(port.TransactDefault(kReadRamByte0, out, 2, received), kTransactNoAnswer);
        EXPECT_EQ(received, 0);
    }
    sim.drain();
    device().withState([](sim::ExpanderState& s) { s.memory.setRam(0, 0x5C); });
    EXPECT_EQ(port.ExchangeDefault(kExchangeTries, kReadRamByte0, out, 2, kExchangeDelayMs), kLinkOk);
    EXPECT_EQ(out, (Bytes{0x80, 0x5C}));
    EXPECT_TRUE(messages.texts().empty());
}

// On the virtual clock a written byte is on the line at once: closing or purging the port right after a
// request never takes it back, so the device hears every request and a wait for its answer is never a wait
// for bytes that were dropped on the way.
TEST_F(LinkTest, ARequestJustWrittenReachesTheDeviceWhateverFollowsIt) {
    port.Close();
    loginDirectly();
    SerialPort line(clock, devices);
    const Bytes& poll = kPollFrame;
    constexpr int kRounds = 20;  // a flush loses bytes on their way only now and then: look often
    const struct {
        const char* what;
        void (*after)(SerialPort&);
    } cases[] = {{"close", [](SerialPort& p) { p.close(); }}, {"purge", [](SerialPort& p) { p.purge(); }}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        device().clearRequests();
        for (int k = 0; k < kRounds; ++k) {
            if (!line.isOpen()) {
                ASSERT_EQ(line.open(sim.portPath(), {}), SerialPort::OpenResult::Ok);
            }
            ASSERT_EQ(line.write(poll), poll.size());
            c.after(line);
        }
        EXPECT_EQ(wire(), std::vector<Bytes>(kRounds, poll));
        // Every answer is accounted for: the next request's answer is read as it comes.
        if (!line.isOpen()) {
            ASSERT_EQ(line.open(sim.portPath(), {}), SerialPort::OpenResult::Ok);
        }
        line.purge();
        ASSERT_EQ(line.write(poll), poll.size());
        device().withState([](sim::ExpanderState& s) { s.memory.setRam(0, 0x5C); });
        Bytes answer(5);
        EXPECT_EQ(line.read(answer), answer.size());
        EXPECT_EQ(answer, (Bytes{0xAD, 0x01, 0x80, 0x5C, 0x70}));
        line.close();
    }
}

}  // namespace
}  // namespace vessari::test
