// The termios serial port against a bare pseudo-terminal: line settings, exclusive open, time-outs.
#include <fcntl.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "platform/serial_port.h"
#include "platform/virtual_clock.h"
#include "tests/support/fake_serial_devices.h"
#include "tests/support/hang_guard.h"
#include "tests/support/serial_reasons.h"

namespace vessari {
namespace {

using SteadyClock = std::chrono::steady_clock;

// A pty pair whose master side the test drives by hand.
class PtyPair {
public:
    PtyPair() {
        m_master = ::posix_openpt(O_RDWR | O_NOCTTY);
        if (m_master < 0 || ::grantpt(m_master) != 0 || ::unlockpt(m_master) != 0) return;
        ::fcntl(m_master, F_SETFL, ::fcntl(m_master, F_GETFL) | O_NONBLOCK);
        std::array<char, 128> name{};
        if (::ptsname_r(m_master, name.data(), name.size()) == 0) m_slave = name.data();
    }
    ~PtyPair() {
        if (m_master >= 0) ::close(m_master);
    }
    int master() const { return m_master; }
    // The cable is pulled: the slave side hangs up.
    void hangUp() {
        ::close(m_master);
        m_master = -1;
    }
    const std::string& slave() const { return m_slave; }

    termios lineSettings() const {
        termios t{};
        ::tcgetattr(m_master, &t);  // a master reports its slave's settings
        return t;
    }
    std::vector<std::uint8_t> readAll(std::size_t count) const {
        std::vector<std::uint8_t> bytes;
        std::array<std::uint8_t, 1024> buffer{};
        const auto deadline = SteadyClock::now() + test::kHangGuard;
        while (bytes.size() < count && SteadyClock::now() < deadline) {
            const ssize_t n = ::read(m_master, buffer.data(), std::min(buffer.size(), count - bytes.size()));
            if (n > 0) {
                bytes.insert(bytes.end(), buffer.begin(), buffer.begin() + n);
            } else {
                ::usleep(500);
            }
        }
        return bytes;
    }

private:
    int m_master = -1;
    std::string m_slave;
};

long long elapsedMs(SteadyClock::time_point since) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(SteadyClock::now() - since).count();
}

// Time-outs that a busy machine never reaches: a read of a known count ends when its bytes are in.
SerialPort::Timeouts patientTimeouts() {
    SerialPort::Timeouts t;
    t.readConstant = static_cast<std::uint32_t>(std::chrono::milliseconds(test::kHangGuard).count());
    return t;
}

TEST(SerialDevicePath, PortNamesMapToDevices) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"COM1", "/dev/ttyS0"},       {"COM10", "/dev/ttyS9"},     {"ttyUSB0", "/dev/ttyUSB0"},
        {"/dev/pts/7", "/dev/pts/7"}, {"/tmp/a/b", "/tmp/a/b"},    {"COM0", "/dev/COM0"},
        {"COMX", "/dev/COMX"},        {"ttyACM1", "/dev/ttyACM1"},
    };
    for (const auto& [name, path] : cases) EXPECT_EQ(serialDevicePath(name), path) << name;
}

TEST(SerialPort, OpensRaw57600EightNoneOneWithFlowControlAsAsked) {
    for (const bool rtsCts : {false, true}) {
        PtyPair pty;
        ASSERT_FALSE(pty.slave().empty());
        SerialPort port(systemClock());
        ASSERT_EQ(port.open(pty.slave(), {57600, rtsCts}), SerialPort::OpenResult::Ok);
        const termios t = pty.lineSettings();
        EXPECT_EQ(::cfgetospeed(&t), static_cast<speed_t>(B57600));
        EXPECT_EQ(::cfgetispeed(&t), static_cast<speed_t>(B57600));
        EXPECT_EQ(t.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
        EXPECT_EQ(t.c_cflag & PARENB, 0u);
        EXPECT_EQ(t.c_cflag & CSTOPB, 0u);
        EXPECT_EQ((t.c_cflag & CRTSCTS) != 0, rtsCts);
        EXPECT_EQ(t.c_lflag & (ICANON | ECHO | ISIG), 0u);
        EXPECT_EQ(t.c_oflag & OPOST, 0u);
    }
}

TEST(SerialPort, SecondOpenIsRefusedWhileTheFirstHoldsThePort) {
    PtyPair pty;
    SerialPort first(systemClock());
    SerialPort second(systemClock());
    ASSERT_EQ(first.open(pty.slave(), {}), SerialPort::OpenResult::Ok);
    EXPECT_EQ(second.open(pty.slave(), {}), SerialPort::OpenResult::OpenFailed);
    first.close();
    EXPECT_EQ(second.open(pty.slave(), {}), SerialPort::OpenResult::Ok);
}

TEST(SerialPort, MissingDeviceAndUnknownSpeedFail) {
    SerialPort port(systemClock());
    EXPECT_EQ(port.open("/dev/vessari-no-such-port", {}), SerialPort::OpenResult::OpenFailed);
    EXPECT_FALSE(port.isOpen());
    EXPECT_EQ(port.openFailure().error, ENOENT);
    PtyPair pty;
    EXPECT_EQ(port.open(pty.slave(), {12345, false}), SerialPort::OpenResult::SetStateFailed);
    EXPECT_FALSE(port.isOpen());
    EXPECT_EQ(port.openFailure().error, EINVAL);
    EXPECT_EQ(port.openFailureReason(), "Cause: Invalid argument");
}

TEST(SerialOpenReason, EachCauseReadsAsWhatItIsInBothLanguages) {
    const std::string noGroup =
        "Cause: permission denied. Add the user to the group that owns the device; it takes effect at the "
        "next "
        "login.";
    const std::string noGroupRu =
        "Причина: нет доступа к устройству. Добавьте пользователя в группу, которой принадлежит устройство; "
        "это вступит в силу при следующем входе в систему.";
    const struct {
        int error;
        std::string group;
        std::string english;
        std::string russian;
    } cases[] = {
        {EACCES, "dialout", test::kReasonDialout, test::kReasonDialoutRu},
        {EPERM, "uucp",
         "Cause: permission denied. Add the user to the group \"uucp\" (sudo usermod -aG uucp $USER); it "
         "takes effect at the next login.",
         "Причина: нет доступа к устройству. Добавьте пользователя в группу \"uucp\" (sudo usermod -aG uucp "
         "$USER); это вступит в силу при следующем входе в систему."},
        // A group that cannot be named, or the superuser's, is not offered.
        {EACCES, "", noGroup, noGroupRu},
        {EACCES, "root", noGroup, noGroupRu},
        {EBUSY, "", test::kReasonBusy, test::kReasonBusyRu},
        {ENOENT, "", test::kReasonMissing, test::kReasonMissingRu},
        {ENODEV, "", test::kReasonMissing, test::kReasonMissingRu},
        {ENXIO, "", test::kReasonMissing, test::kReasonMissingRu},
        {EIO, "", "Cause: Input/output error", "Причина: Input/output error"},
    };
    for (const auto& c : cases) {
        const SerialOpenFailure failure{c.error, c.group};
        EXPECT_EQ(serialOpenReason(failure), c.english) << c.error << ' ' << c.group;
        EXPECT_EQ(serialOpenReason(failure, ReasonLanguage::Russian), c.russian) << c.error << ' ' << c.group;
    }
}

// The device's group is asked for only when access was refused, and named from the device itself.
TEST(SerialPort, AFailedOpenKeepsItsCauseAndTheGroupOfARefusedDevice) {
    const struct {
        int error;
        std::string group;
    } cases[] = {{EACCES, "dialout"}, {EPERM, "dialout"}, {EBUSY, ""}, {ENOENT, ""}};
    for (const auto& c : cases) {
        test::FakeSerialDevices devices(c.error, "dialout");
        SerialPort port(systemClock(), devices);
        EXPECT_EQ(port.open("/dev/ttyUSB0", {}), SerialPort::OpenResult::OpenFailed) << c.error;
        EXPECT_FALSE(port.isOpen());
        EXPECT_EQ(port.openFailure().error, c.error);
        EXPECT_EQ(port.openFailure().deviceGroup, c.group) << c.error;
    }
    // The system's own answer for a real device node: its group's name.
    EXPECT_EQ(systemSerialDevices().groupOf("/dev/null"), "root");
    EXPECT_EQ(systemSerialDevices().groupOf("/dev/vessari-no-such-port"), "");
}

TEST(SerialPort, ADeviceHeldByAnotherOpenReadsAsBusy) {
    PtyPair pty;
    SerialPort first(systemClock());
    SerialPort second(systemClock());
    ASSERT_EQ(first.open(pty.slave(), {}), SerialPort::OpenResult::Ok);
    EXPECT_EQ(second.open(pty.slave(), {}), SerialPort::OpenResult::OpenFailed);
    EXPECT_EQ(second.openFailure().error, EBUSY);
    EXPECT_EQ(second.openFailureReason(), test::kReasonBusy);
    first.close();
    EXPECT_EQ(second.open(pty.slave(), {}), SerialPort::OpenResult::Ok);
    EXPECT_EQ(second.openFailure().error, 0);
}

// An unplugged adapter: reads end as on a silent line, after their time-out and without an answer, and
// writes go nowhere; the next open starts afresh.
TEST(SerialPort, AHungUpLineReadsAsSilentOnTheVirtualClock) {
    PtyPair pty;
    VirtualClock clock(0);
    SerialPort port(clock);
    ASSERT_EQ(port.open(pty.slave(), {}), SerialPort::OpenResult::Ok);
    EXPECT_FALSE(port.lineLost());
    pty.hangUp();
    std::array<std::uint8_t, 3> buffer{};
    for (int k = 1; k <= 3; ++k) {
        EXPECT_EQ(port.read(buffer), 0u);
        EXPECT_EQ(clock.now(), 83u * k);  // 3 x 1 ms + 80 ms each
    }
    EXPECT_TRUE(port.lineLost());
    EXPECT_FALSE(port.hasQueuedBytes());
    EXPECT_EQ(port.write(buffer), 0u);
    PtyPair next;
    ASSERT_EQ(port.open(next.slave(), {}), SerialPort::OpenResult::Ok);
    EXPECT_FALSE(port.lineLost());
}

// An unplug drops what was still on its way to the port: a read already waiting for those bytes stops
// waiting once the line is gone, and reads as a silent line.
TEST(SerialPort, AnUnplugWhileAReadAwaitsBytesOnTheirWayEndsTheWait) {
    PtyPair pty;
    VirtualClock clock(0);
    SerialPort port(clock);
    ASSERT_EQ(port.open(pty.slave(), {}), SerialPort::OpenResult::Ok);
    // Counted as written by the peer, but lost with the line before they reached the port.
    clock.addLineBytes(pty.slave(), VirtualClock::LineDirection::ToPort, 3);
    std::thread unplug([&pty] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));  // once the read waits, most likely
        pty.hangUp();
    });
    std::array<std::uint8_t, 3> buffer{};
    const auto start = SteadyClock::now();
    EXPECT_EQ(port.read(buffer), 0u);
    unplug.join();
    EXPECT_LT(elapsedMs(start), 30'000) << "hang guard: the read waited for bytes the unplug took away";
    EXPECT_TRUE(port.lineLost());
    EXPECT_EQ(clock.now(), 83u);  // 3 x 1 ms + 80 ms, as on a silent line
}

TEST(SerialPort, AHungUpLineEndsARealReadAfterItsTimeOut) {
    PtyPair pty;
    SerialPort port(systemClock());
    ASSERT_EQ(port.open(pty.slave(), {}), SerialPort::OpenResult::Ok);
    pty.hangUp();
    std::array<std::uint8_t, 3> buffer{};
    EXPECT_EQ(port.write(buffer), 0u);
    EXPECT_TRUE(port.lineLost());
    const auto start = SteadyClock::now();
    EXPECT_EQ(port.read(buffer), 0u);
    EXPECT_GE(elapsedMs(start), 80);  // as a silent line: 3 x 1 ms + 80 ms, not at once
}

TEST(SerialPort, SilentLineEndsAReadAfterTheTotalTimeOut) {
    PtyPair pty;
    SerialPort port(systemClock());
    ASSERT_EQ(port.open(pty.slave(), {}), SerialPort::OpenResult::Ok);
    std::array<std::uint8_t, 3> buffer{};
    const auto start = SteadyClock::now();
    EXPECT_EQ(port.read(buffer), 0u);
    EXPECT_GE(elapsedMs(start), 80);  // 3 x 1 ms + 80 ms
}

TEST(SerialPort, GapAfterTheFirstBytesEndsAReadBeforeItsTotal) {
    PtyPair pty;
    SerialPort port(systemClock());
    ASSERT_EQ(port.open(pty.slave(), {}), SerialPort::OpenResult::Ok);
    const std::array<std::uint8_t, 2> sent{0xAD, 0x00};
    ASSERT_EQ(::write(pty.master(), sent.data(), sent.size()), 2);
    // Between bytes 80 ms; a total far beyond the hang guard, so only the gap can end the read in time.
    SerialPort::Timeouts t;
    t.readPerByte = 1000;
    port.setTimeouts(t);
    std::vector<std::uint8_t> buffer(1000);
    const auto start = SteadyClock::now();
    EXPECT_EQ(port.read(buffer), 2u);
    EXPECT_GE(elapsedMs(start), 75);
    EXPECT_LT(elapsedMs(start), std::chrono::milliseconds(test::kHangGuard).count())
        << "hang guard: the read waited for its total time-out";
    EXPECT_EQ(buffer[0], 0xAD);
}

TEST(SerialPort, BytesPassUnchangedAndPurgeDropsWhatWaits) {
    PtyPair pty;
    SerialPort port(systemClock());
    ASSERT_EQ(port.open(pty.slave(), {}), SerialPort::OpenResult::Ok);
    port.setTimeouts(patientTimeouts());
    // Bytes a cooked line would change: CR, LF, XON/XOFF, interrupt and end-of-file.
    const std::vector<std::uint8_t> sent{0x0D, 0x0A, 0x11, 0x13, 0x03, 0x04, 0x7F, 0xFF, 0x00};
    EXPECT_EQ(port.write(sent), sent.size());
    EXPECT_EQ(pty.readAll(sent.size()), sent);

    ASSERT_EQ(::write(pty.master(), sent.data(), sent.size()), static_cast<ssize_t>(sent.size()));
    std::vector<std::uint8_t> back(sent.size());
    EXPECT_EQ(port.read(back), sent.size());
    EXPECT_EQ(back, sent);

    ASSERT_EQ(::write(pty.master(), sent.data(), sent.size()), static_cast<ssize_t>(sent.size()));
    const auto deadline = SteadyClock::now() + test::kHangGuard;
    while (!port.hasQueuedBytes() && SteadyClock::now() < deadline) ::usleep(500);
    EXPECT_TRUE(port.hasQueuedBytes());
    port.purge();
    EXPECT_FALSE(port.hasQueuedBytes());
}

// With read-ahead the line is read once for an answer that is read in small pieces: the pieces come in
// order, the kept bytes count as queued, and both ways of dropping what waits drop them too.
TEST(SerialPort, ReadAheadGivesTheBytesInOrderAndDropsWhatItKeptWithThePurge) {
    for (const bool discard : {false, true}) {
        PtyPair pty;
        SerialPort port(systemClock());
        ASSERT_EQ(port.open(pty.slave(), {}), SerialPort::OpenResult::Ok);
        port.setReadAhead(true);
        port.setTimeouts(patientTimeouts());
        const std::vector<std::uint8_t> answer{0xAD, 0x03, 0x80, 0x14, 0x3A, 0x11, 0x22};
        const std::vector<std::uint8_t> request{0xDA, 0x03, 0x00, 0x00, 0xC7, 0x01, 0x1F};
        EXPECT_EQ(port.write(request), request.size());
        EXPECT_EQ(pty.readAll(request.size()), request);
        ASSERT_EQ(::write(pty.master(), answer.data(), answer.size()), static_cast<ssize_t>(answer.size()));
        std::array<std::uint8_t, 1> header{};
        ASSERT_EQ(port.read(header), 1u);
        EXPECT_EQ(header[0], 0xAD);
        std::array<std::uint8_t, 4> rest{};
        ASSERT_EQ(port.read(rest), 4u);
        EXPECT_EQ(rest, (std::array<std::uint8_t, 4>{0x03, 0x80, 0x14, 0x3A}));
        // Two bytes more than the answer: kept here or still on the line, they wait.
        EXPECT_TRUE(port.hasQueuedBytes());
        if (discard) {
            port.discardLeftovers();
        } else {
            port.purge();
        }
        EXPECT_FALSE(port.hasQueuedBytes());
        SerialPort::Timeouts quick;
        quick.readConstant = 20;
        port.setTimeouts(quick);
        EXPECT_EQ(port.read(rest), 0u) << "the leftovers were read after the purge";

        // The next answer whole, larger than one read of the line holds.
        port.setTimeouts(patientTimeouts());
        std::vector<std::uint8_t> block(700);
        for (std::size_t i = 0; i < block.size(); ++i) block[i] = static_cast<std::uint8_t>(i * 7);
        ASSERT_EQ(::write(pty.master(), block.data(), block.size()), static_cast<ssize_t>(block.size()));
        std::vector<std::uint8_t> back(block.size());
        EXPECT_EQ(port.read(back), block.size());
        EXPECT_EQ(back, block);
    }
}

// Leftovers of an earlier exchange on the line itself (a late answer) go as well.
TEST(SerialPort, DiscardingLeftoversDropsLateBytesOnTheLine) {
    PtyPair pty;
    SerialPort port(systemClock());
    ASSERT_EQ(port.open(pty.slave(), {}), SerialPort::OpenResult::Ok);
    const std::array<std::uint8_t, 3> late{0xAD, 0x00, 0x80};
    ASSERT_EQ(::write(pty.master(), late.data(), late.size()), 3);
    const auto deadline = SteadyClock::now() + test::kHangGuard;
    while (!port.hasQueuedBytes() && SteadyClock::now() < deadline) ::usleep(500);
    ASSERT_TRUE(port.hasQueuedBytes());
    port.discardLeftovers();
    EXPECT_FALSE(port.hasQueuedBytes());
}

// A read right after a request waits for the line before it reads; its time-outs stay those of any read:
// the total on a silent line, the gap after a first part, a silent line's time after a hang-up.
TEST(SerialPort, AReadAfterARequestKeepsTheTimeOutsOfTheLine) {
    enum class Line { Silent, Gap, HungUp };
    for (const bool readAhead : {false, true}) {
        for (const Line line : {Line::Silent, Line::Gap, Line::HungUp}) {
            SCOPED_TRACE(::testing::Message() << "read-ahead " << readAhead << ", line " << int(line));
            PtyPair pty;
            SerialPort port(systemClock());
            ASSERT_EQ(port.open(pty.slave(), {}), SerialPort::OpenResult::Ok);
            port.setReadAhead(readAhead);
            SerialPort::Timeouts t;
            if (line == Line::Gap)
                t.readPerByte = 1000;  // only the gap can end the read within the hang guard
            port.setTimeouts(t);
            const std::array<std::uint8_t, 3> request{0xDA, 0x00, 0x04};
            ASSERT_EQ(port.write(request), request.size());
            if (line == Line::Gap) {
                const std::array<std::uint8_t, 2> part{0xAD, 0x01};
                ASSERT_EQ(::write(pty.master(), part.data(), part.size()), 2);
            }
            if (line == Line::HungUp) pty.hangUp();
            std::vector<std::uint8_t> buffer(line == Line::Gap ? 1000 : 3);
            const auto start = SteadyClock::now();
            EXPECT_EQ(port.read(buffer), line == Line::Gap ? 2u : 0u);
            EXPECT_GE(elapsedMs(start), line == Line::Gap ? 75 : 80);  // 80 ms between bytes; 3 x 1 + 80 ms
            EXPECT_LT(elapsedMs(start), std::chrono::milliseconds(test::kHangGuard).count());
            EXPECT_EQ(port.lineLost(), line == Line::HungUp);
            if (line == Line::Gap) {
                EXPECT_EQ(buffer[0], 0xAD);
            }
        }
    }
}

TEST(SerialPort, VirtualClockGetsTheLineTimeOfBytesBothWays) {
    PtyPair pty;
    VirtualClock clock(0);
    SerialPort port(clock);
    ASSERT_EQ(port.open(pty.slave(), {}), SerialPort::OpenResult::Ok);
    const std::vector<std::uint8_t> block(576, 0x55);  // 576 bytes at 57600 baud: 100 ms
    EXPECT_EQ(port.write(block), block.size());
    EXPECT_EQ(clock.now(), 100u);
    EXPECT_EQ(pty.readAll(block.size()).size(), block.size());
    // A peer on a virtual clock keeps its ledger, so the port knows what is still on its way.
    ASSERT_EQ(::write(pty.master(), block.data(), block.size()), static_cast<ssize_t>(block.size()));
    clock.addLineBytes(pty.slave(), VirtualClock::LineDirection::ToPort, block.size());
    std::vector<std::uint8_t> back(block.size());
    EXPECT_EQ(port.read(back), block.size());
    EXPECT_EQ(clock.now(), 200u);
}

// Under a virtual clock a silent line's time-outs pass on that clock: the total one when nothing
// comes, the one between bytes after a first part.
TEST(SerialPort, VirtualClockTimesOutSilentReadsWithoutRealWaiting) {
    PtyPair pty;
    VirtualClock clock(0);
    SerialPort port(clock);
    ASSERT_EQ(port.open(pty.slave(), {}), SerialPort::OpenResult::Ok);
    std::array<std::uint8_t, 3> buffer{};
    EXPECT_EQ(port.read(buffer), 0u);
    EXPECT_EQ(clock.now(), 83u);  // 3 x 1 ms + 80 ms

    const std::array<std::uint8_t, 2> sent{0xAD, 0x00};
    ASSERT_EQ(::write(pty.master(), sent.data(), sent.size()), 2);
    clock.addLineBytes(pty.slave(), VirtualClock::LineDirection::ToPort, sent.size());
    std::vector<std::uint8_t> big(1000);  // total time-out 1080 ms, between bytes 80 ms
    EXPECT_EQ(port.read(big), 2u);
    EXPECT_EQ(big[0], 0xAD);
    EXPECT_EQ(clock.now(), 83u + 80u);  // the two bytes' line time is under a millisecond

    // A time-out of an hour passes on the virtual clock; waited for in real time, the hang guard says so.
    SerialPort::Timeouts hour;
    hour.readConstant = 3'600'000;
    port.setTimeouts(hour);
    const auto start = SteadyClock::now();
    EXPECT_EQ(port.read(buffer), 0u);
    EXPECT_EQ(clock.now(), 83u + 80u + 3'600'003u);
    EXPECT_LT(elapsedMs(start), std::chrono::milliseconds(test::kHangGuard).count())
        << "hang guard: the read waited in real time";
}

TEST(SerialPort, ClosedPortNeitherReadsNorWrites) {
    SerialPort port(systemClock());
    std::array<std::uint8_t, 4> bytes{1, 2, 3, 4};
    EXPECT_EQ(port.write(bytes), 0u);
    EXPECT_EQ(port.read(bytes), 0u);
    EXPECT_FALSE(port.hasQueuedBytes());
    port.close();
}

}  // namespace
}  // namespace vessari
