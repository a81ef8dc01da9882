// Radio writes, radio reads and child-device commands through the CN's mailbox: the request bytes, the
// echo and answer rules, the waits and limits, and what each failure leaves behind.
#include "tests/core/programming/program/program_fixture.h"
#include "tests/sim/mailbox_bytes.h"

namespace vessari::test {
namespace {

using Mailbox = sim::MailboxBytes;
using sim::mailbox;

constexpr std::uint16_t kNodeAddress = 0x141;  // 1.1.0.0.1: bytes 0x50 and 0x40 in static routing
// The exact request frame whose repeats count the looks at the mailbox; byte0Reads compares whole
// frames, so it counts only reads equal to this one.
const Bytes kByte0Read = requestFrame({EXP_CMD_READ_RAM, 0x03, 0xE0, 0x01});

class MailboxTest : public ProgramTest {
protected:
    void SetUp() override {
        ProgramTest::SetUp();
        // The ASSERT stops the test here if the port does not open, before any exchange is tried;
        // each test then starts logged in, with no connection step of its own.
        ASSERT_EQ(port.Open(), kOpenOk);
        loginDirectly();
    }

    // Expander 5 of the model and of a network whose CN is wired to the PC.
    void addNode5(bool dynamic = false) {
        setDynamic(*model, dynamic);
        // The model's address depends on the routing kind, but the network always holds node 5 at
        // kNodeAddress; the mailbox bytes then name the node as the model holds it (0x50 0x40
        // statically, 0x25 0x20 dynamically in the cases below).
        addExpander(*model, 5, dynamic ? dynamicAddress(5) : kNodeAddress);
        makeNetwork();
        ASSERT_TRUE(network->addExpander(5, kNodeAddress));
        dialog->m_nExpander = 5;
    }
    std::uint16_t node5Address() {
        // Reads the address back from expander 5's header in the model, so send and request
        // address the node as the model holds it, not by kNodeAddress.
        return static_cast<std::uint16_t>(
            ExpanderHeaderBits::Address::get(model->Expanders[5].ExpanderHeader));
    }

    int send(std::uint16_t offset, bool ram, std::vector<std::uint8_t> data) {
        // The count passed is the vector's size, so a case's data length and the count sent always
        // agree.
        return dialog->SendRadioPacket(node5Address(), offset, ram, static_cast<int>(data.size()), data);
    }
    int request(std::uint16_t offset, bool ram, int count, Bytes& out) {
        // out is reset to eight zero bytes before each call, so bytes the call does not fill read
        // as zero and nothing from an earlier request remains.
        out.assign(8, 0);
        return dialog->RequestRadioAnswer(node5Address(), offset, ram, count, out);
    }

    std::size_t mailboxWrites() {
        std::size_t n = 0;
        // Only write-RAM frames aimed at kRamCommandMailbox are counted, one per mailbox
        // hand-over; other RAM writes on the wire are not.
        for (const Bytes& f : framesOf(EXP_CMD_WRITE_RAM)) n += frameAddress(f) == kRamCommandMailbox;
        return n;
    }
    std::size_t byte0Reads() {
        const auto reads = framesOf(EXP_CMD_READ_RAM);
        return static_cast<std::size_t>(std::count(reads.begin(), reads.end(), kByte0Read));
    }
};

TEST_F(MailboxTest, NothingToWriteIsDoneAtOnce) {
    addNode5();
    // A zero count returns 0 before any frame goes out or any progress text is set.
    EXPECT_EQ(dialog->SendRadioPacket(kNodeAddress, 0x0100, false, 0, {}), 0);
    EXPECT_TRUE(wire().empty());
    EXPECT_TRUE(view.percents.empty());
}

// One write and the checks of what went out and what the node kept.
struct WriteCase {
    const char* name;
    std::uint16_t offset;
    bool ram;
    std::vector<std::uint8_t> data;
    // The whole mailbox content expected in the single write, compared byte for byte.
    Mailbox expected;
    std::uint32_t written;  // where the node keeps the bytes
};

class WriteTest : public MailboxTest {
protected:
    void check(const WriteCase& c) {
        // Clearing the requests and progress texts first lets several cases run in one test, each
        // checked only against its own traffic.
        device().clearRequests();
        view.percents.clear();
        EXPECT_EQ(send(c.offset, c.ram, c.data), 0) << c.name;
        const auto writes = framesOf(EXP_CMD_WRITE_RAM);
        // Exactly one mailbox write: the first attempt's echo confirmed it, so no retry went out.
        ASSERT_EQ(writes.size(), 1u) << c.name;
        EXPECT_EQ(frameAddress(writes[0]), kRamCommandMailbox);
        EXPECT_EQ(writtenBytes(writes[0]), Bytes(c.expected.begin(), c.expected.end())) << c.name;
        Bytes kept;
        // Reads the node's memory at the kept address, RAM or ROM as the case says, so the test
        // checks delivery and not only the frame.
        network->withNode(5, [&](const sim::ExpanderState& s) {
            for (std::size_t k = 0; k < c.data.size(); ++k)
                kept.push_back(c.ram ? s.memory.ram(c.written + k) : s.memory.rom(c.written + k));
        });
        EXPECT_EQ(kept, c.data) << c.name;
        // The second progress text names the hand-over; the last ends the countdown at 0 seconds
        // with the bar full.
        ASSERT_GE(view.percents.size(), 2u);
        EXPECT_EQ(view.percents[1], "Transmission") << c.name;
        EXPECT_EQ(view.percents.back(), "Reception:   0 sec ...") << c.name;
        EXPECT_EQ(view.bars.back(), 100);
        EXPECT_TRUE(port.IsOpen());
        EXPECT_TRUE(messages.texts().empty());
    }
};

TEST_F(WriteTest, StaticWritesCarryTheirBytesAndAreConfirmedByTheirEcho) {
    addNode5();
    // As the cases expect, 0x1800 is kept 0x6000 higher at 0x7800, 0x67A4 stays where it is, and
    // the RAM offset 0x0247 is kept as given.
    const WriteCase cases[] = {
        // An absolute address of the first half goes as its low 11 bits.
        {"absolute",
         0x67A4,
         false,
         {0x28, 0x0A, 0x55},
         mailbox({0x0A, 0x50, 0x40, 0xA4, 0x47, 0x28, 0x0A, 0x55}),
         0x67A4},
        {"upper offset",
         0x1800,
         false,
         {1, 2, 3, 4, 5, 6, 7, 8},
         mailbox({0x0A, 0x50, 0x40, 0x00, 0xE8, 1, 2, 3, 4, 5, 6, 7, 8}),
         0x7800},
        {"ram", 0x0247, true, {0x88}, mailbox({0x0A, 0x50, 0x40, 0x47, 0x12, 0x88}), 0x0247},
    };
    for (const WriteCase& c : cases) check(c);
}

TEST_F(WriteTest, DynamicWriteNamesTheNodeByItsAddress) {
    addNode5(true);
    // The naming bytes differ from the static 0x50 0x40, and offset 0x0640 is kept at 0x6640,
    // 0x6000 higher like the upper offset case.
    check({"dynamic",
           0x0640,
           false,
           {0xC3, 0x3C},
           mailbox({0x0A, 0x25, 0x20, 0x40, 0x26, 0xC3, 0x3C}),
           0x6640});
}

TEST_F(MailboxTest, ReadsOfRamAndSettingsMemoryAreValid) {
    addNode5();
    // A known identity gives the RAM read a value to compare.
    network->withNode(5, [](sim::ExpanderState& s) { s.setIdentity(0x5A); });
    Bytes out;
    ASSERT_EQ(request(kRamIdentity, true, 1, out), 0);
    EXPECT_EQ(out[0], 0x5A);
    // A ROM offset of 0 reads the node from 0x6000, the same 0x6000 shift the writes use.
    ASSERT_EQ(request(0x0000, false, 8, out), 0);
    EXPECT_EQ(out, nodeRom(5, 0x6000, 8));
    // Reads end on a bare "Reception:" text, not on the seconds countdown the writes show.
    EXPECT_EQ(view.percents.back(), "Reception:");
    EXPECT_EQ(view.bars.back(), 100);

    // One mailbox write per request; the RAM identity request and the ROM block differ only in
    // their last two bytes.
    const auto writes = framesOf(EXP_CMD_WRITE_RAM);
    ASSERT_EQ(writes.size(), 2u);
    const Mailbox identityByte = mailbox({0x09, 0x50, 0x40, 0x01, 0x4C, 0x10});
    EXPECT_EQ(writtenBytes(writes[0]), Bytes(identityByte.begin(), identityByte.end()));
    const Mailbox block = mailbox({0x09, 0x50, 0x40, 0x01, 0x00, 0xE0});
    EXPECT_EQ(writtenBytes(writes[1]), Bytes(block.begin(), block.end()));
    EXPECT_TRUE(port.IsOpen());
}

TEST_F(MailboxTest, MailboxThatNeverClearsIsGivenUpAfterFiftyLooks) {
    addNode5();
    // Fault on node 0 of the network: its mailbox is never emptied, so the hand-over never starts.
    network->injectFault(0, sim::Fault::MailboxStuck);
    // After 50 looks the send gives 3 and shows the error, yet leaves the port open.
    EXPECT_EQ(send(0x0100, false, {1}), 3);
    EXPECT_EQ(byte0Reads(), 50u);
    EXPECT_EQ(messages.texts(), std::vector<std::string>{"Expander isn't proceeding the command sent"});
    EXPECT_EQ(messages.shown()[0].caption, "Error");
    EXPECT_TRUE(port.IsOpen());

    Bytes out;
    // A request meeting the same stuck mailbox also gives 3 but closes the port, unlike the send
    // above.
    EXPECT_EQ(request(0x0100, false, 1, out), 3);
    EXPECT_FALSE(port.IsOpen());
}

TEST_F(MailboxTest, EchoThatNeverMatchesIsGivenUpAfterTenAttempts) {
    addNode5();
    // In static routing the CN names the echoing node by its number; an address the model does not hold
    // makes the expected number 16, which no echo carries.
    addExpander(*model, 5, 0x180);
    pumpsTake(250);
    const auto start = clock.now();
    // The address is passed directly because node5Address would now read 0x180 from the model.
    EXPECT_EQ(dialog->SendRadioPacket(kNodeAddress, 0x0100, false, 1, std::vector<std::uint8_t>{7}), 1);
    EXPECT_EQ(mailboxWrites(), 10u);
    // At least 7000 on the clock for each of the ten attempts: 10 × 7000 = 70000.
    EXPECT_GE(clock.now() - start, 10u * 7000);
    EXPECT_EQ(messages.texts(), std::vector<std::string>{"No response from remote expander"});
    EXPECT_EQ(messages.shown()[0].caption, "Remote reading error");
    // Giving up sets m_bCancel, but RadioCancelled stays false, so the loss is not reported as a
    // user Cancel.
    EXPECT_TRUE(dialog->m_bCancel);
    EXPECT_FALSE(dialog->RadioCancelled());
    EXPECT_TRUE(port.IsOpen());
    // The countdown runs over the ten attempts: 60 seconds at the start of the first.
    EXPECT_NE(std::find(view.percents.begin(), view.percents.end(), "Reception:  60 sec ..."),
              view.percents.end());
    EXPECT_NE(std::find(view.percents.begin(), view.percents.end(), "Reception:   6 sec ..."),
              view.percents.end());
}

TEST_F(MailboxTest, AnswersOfAnotherNodeAreNotTaken) {
    addNode5();
    // The node answers under another number, so every one of the ten attempts discards what comes
    // back.
    network->injectFault(5, sim::Fault::WrongNodeNumber);
    pumpsTake(250);
    Bytes out;
    EXPECT_EQ(request(kRamIdentity, true, 1, out), 1);
    EXPECT_EQ(mailboxWrites(), 10u);
    EXPECT_EQ(messages.texts(), std::vector<std::string>{"No response from remote expander"});
    // Unlike the failed send in the echo test, a failed request closes the port.
    EXPECT_FALSE(port.IsOpen());
}

TEST_F(MailboxTest, LateEchoIsTakenInALaterAttempt) {
    addNode5();
    // SlowRadio once: the first echo comes too late and the second attempt is confirmed, giving
    // two mailbox writes and no message.
    network->injectFault(5, sim::Fault::SlowRadio, 1);
    pumpsTake(100);
    EXPECT_EQ(send(0x0100, false, {0x42}), 0);
    EXPECT_EQ(mailboxWrites(), 2u);
    EXPECT_TRUE(messages.texts().empty());
}

// Cancel heard while the request is handed over or while its echo is awaited: 1, and known as a Cancel.
TEST_F(MailboxTest, CancelDuringTheRequestGivesOne) {
    addNode5();
    network->injectFault(5, sim::Fault::Deaf, 2);  // the two cancelled requests
    const struct {
        const char* pressedAt;  // the start of the percentage text when Cancel is pressed
        std::size_t writes;
    } cases[] = {{"Transmission", 0u}, {"Reception: ", 1u}};
    for (const auto& c : cases) {
        device().clearRequests();
        view.percents.clear();
        // Cancel is pressed at the first pump after the last percentage text starts with the
        // case's prefix; rfind at position 0 is a starts-with test.
        view.onPump = [&](int) {
            if (!view.percents.empty() && view.percents.back().rfind(c.pressedAt, 0) == 0)
                dialog->PressCancel();
        };
        EXPECT_EQ(send(0x0100, false, {1}), 1) << c.pressedAt;
        EXPECT_TRUE(dialog->RadioCancelled()) << c.pressedAt;
        // Cancel during Transmission stops before any mailbox write; during Reception the one
        // write has already gone.
        EXPECT_EQ(mailboxWrites(), c.writes) << c.pressedAt;
        EXPECT_TRUE(messages.texts().empty());
        EXPECT_TRUE(port.IsOpen());
    }
    // A Cancel left over from before the request does not count.
    view.onPump = nullptr;
    // Pressed before the send with no hook left: the send still gives 0, so the earlier Cancel
    // does not reach the new request.
    dialog->PressCancel();
    EXPECT_EQ(send(0x0100, false, {1}), 0);
    EXPECT_FALSE(dialog->RadioCancelled());
}

// Device slot 7 of the wired expander or of expander 5 holds a device that picks up its commands.
class CommandTest : public MailboxTest {
protected:
    // Device entries are 8 bytes apart, so slot 7's first byte is 8 × 7 = 56 past
    // kRomDeviceEntries; 0x01 there places a device.
    static void holdDevice(sim::ExpanderState& s) { s.memory.setRom(kRomDeviceEntries + 8 * 7, 0x01); }

    int command(int expander, bool remote, int periodIndex) {
        dialog->m_nExpander = expander;
        // m_nParam carries the slot, always 7 here, and 0x88 is the command byte sent to it.
        dialog->m_nParam = 7;
        return dialog->SendRemoteCommand(0x88, remote, periodIndex);
    }
};

TEST_F(CommandTest, DirectCommandIsWaitedForUntilDelivered) {
    device().withState(holdDevice);
    EXPECT_EQ(command(0, false, 0), 0);
    const auto writes = framesOf(EXP_CMD_WRITE_RAM);
    ASSERT_EQ(writes.size(), 1u);
    EXPECT_EQ(writes[0], requestFrame({EXP_CMD_WRITE_RAM, 0x02, 0x47, 0x88}));
    // The wait counts seconds against a 25 second limit for period index 0; delivery was seen
    // after 1 second.
    EXPECT_EQ(view.statuses.back(), "Waiting for command sending ...");
    EXPECT_EQ(view.percents.back(), "Completed  1 sec. out of 25 sec.");
    // m_bCancel is set after a delivered command too, not only on a failure.
    EXPECT_TRUE(dialog->m_bCancel);
    EXPECT_TRUE(messages.texts().empty());
}

TEST_F(CommandTest, CommandNeverDeliveredIsGivenUpAtItsLimit) {
    const struct {
        int periodIndex;
        std::uint64_t limitMs;
    } cases[] = {{0, 25'000}, {3, 135'000}};
    // No holdDevice here, so nothing takes the command and each wait runs to its limit.
    pumpsTake(900);
    for (const auto& c : cases) {
        messages.clear();
        const auto start = clock.now();
        EXPECT_EQ(command(0, false, c.periodIndex), 1);
        const auto elapsed = clock.now() - start;
        EXPECT_GT(elapsed, c.limitMs);
        EXPECT_LT(elapsed, c.limitMs + 2'000);
        EXPECT_EQ(messages.texts(), std::vector<std::string>{"Can't send command to child device!\n"});
        EXPECT_EQ(messages.shown()[0].caption, "Operation error");
    }
}

TEST_F(CommandTest, CancelStopsTheWaitWithOne) {
    view.onPump = [this](int pumps) {
        // Cancel on the third pump stops the wait with 1 and shows no message.
        if (pumps == 3) dialog->PressCancel();
    };
    EXPECT_EQ(command(0, false, 1), 1);
    EXPECT_TRUE(messages.texts().empty());
}

TEST_F(CommandTest, RemoteCommandGoesByRadioAndIsReadBackByRadio) {
    addNode5();
    network->withNode(5, holdDevice);
    EXPECT_EQ(command(5, true, 0), 0);
    const auto taken = network->taken();
    ASSERT_GE(taken.size(), 2u);
    // The first mailbox carries the same bytes as the ram write case of 0x0247 with 0x88; every
    // later one is a read-back of that byte by radio.
    EXPECT_EQ(taken[0], mailbox({0x0A, 0x50, 0x40, 0x47, 0x12, 0x88}));
    for (std::size_t k = 1; k < taken.size(); ++k)
        EXPECT_EQ(taken[k], mailbox({0x09, 0x50, 0x40, 0x01, 0x47, 0x12})) << k;
    EXPECT_EQ(view.statuses.front(), "Remote transmission of command ...");
    EXPECT_TRUE(messages.texts().empty());
}

TEST_F(CommandTest, RemoteCommandThatNeverLeftIsNotWaitedFor) {
    addNode5();
    network->injectFault(5, sim::Fault::Deaf);
    pumpsTake(500);
    // 2 marks a write that never got its echo, apart from the 1 of a command that timed out or was
    // cancelled.
    EXPECT_EQ(command(5, true, 0), 2);
    EXPECT_EQ(messages.texts(), std::vector<std::string>{"No response from remote expander"});
    // Ten tries of the write, and no read of the command byte after them.
    for (const Mailbox& m : network->taken()) EXPECT_EQ(m[0], MBX_CMD_RADIO);
    // The port closes, as after a failed request.
    EXPECT_FALSE(port.IsOpen());
}

}  // namespace
}  // namespace vessari::test
