// Control commands through the CN's mailbox on a simulated network: the request bytes, the 400 ms
// acceptance check, the results of each refusal, restarts, a detector command and the status reading.
#include <memory>
#include <mutex>

#include "sim/control_requests.h"
#include "tests/core/programming/program/program_fixture.h"
#include "tests/sim/mailbox_bytes.h"

namespace vessari::test {
namespace {

using Mailbox = sim::MailboxBytes;
using sim::mailbox;

// Notes the clock time at which the expander answered each request.
class AnswerTimes final : public sim::CommandHandler {
public:
    // One answer as seen by observe: the request's data bytes, without the frame's leading two
    // bytes and trailing byte, and the simulated clock reading when it was answered.
    struct Entry {
        Bytes data;
        std::uint64_t at;
    };
    // Reports false for every command byte and replies with nothing, so the class adds no answers
    // of its own; its only work is recording in observe.
    bool handles(std::uint8_t) const override { return false; }
    std::vector<std::uint8_t> handle(std::span<const std::uint8_t>, sim::HandlerContext&) override {
        return {};
    }
    // Runs once for each request the expander answers, and appends a copy of the request bytes
    // with the current simulated time.
    void observe(std::span<const std::uint8_t> request, std::span<const std::uint8_t>,
                 sim::HandlerContext& context) override {
        // observe appends and entries copies under this same lock, so a reader never sees the
        // vector while an entry is being pushed.
        std::lock_guard lock(m_mutex);
        m_entries.push_back({Bytes(request.begin(), request.end()), context.clock.now()});
    }
    // Returns a copy taken under the lock, so a test can walk the result while later answers keep
    // being recorded.
    std::vector<Entry> entries() const {
        std::lock_guard lock(m_mutex);
        return m_entries;
    }

private:
    // Mutable so that the const entries() can still lock it.
    mutable std::mutex m_mutex;
    std::vector<Entry> m_entries;
};

// Fixture with the CN wired as node 0 and expander 5 known to both the model and the simulated
// network; every test here starts from that setup.
class ControlTest : public ProgramTest {
protected:
    ControlTest() {
        wireNode(0, kOwnSystemCode, 0x58);
        addExpander(*model, 5, kExpander5);
        makeNetwork();
        // Expander 5 must be in the network as well as in the model, or requests the CN forwards
        // to it would have no node to reach.
        network->addExpander(5, kExpander5);
        // The device takes ownership through the unique_ptr; answerTimes keeps only a raw pointer,
        // which stays valid while the device lives, meaning for the whole test.
        auto times = std::make_unique<AnswerTimes>();
        answerTimes = times.get();
        device().addHandler(std::move(times));
    }

    // Drives the full dialog: the four fields pick the command and its target, and OnTimer carries
    // out the whole operation and returns how the dialog ended.
    DialogEnd run(int operation, int expander, int param, int item) {
        dialog->m_nOperation = operation;
        dialog->m_nExpander = expander;
        dialog->m_nParam = param;
        dialog->m_nItem = item;
        return dialog->OnTimer();
    }

    // The result of the runner alone.
    int runner(int (CProgramDialog::*function)(), int expander, int param, int item) {
        dialog->m_nExpander = expander;
        dialog->m_nParam = param;
        dialog->m_nItem = item;
        // Calls the given member function directly, so m_nOperation is not set and OnTimer's
        // wrapping (its messages at the end, the DialogEnd result) is skipped; the returned run
        // code is checked on its own.
        return ((*dialog).*function)();
    }

    // Keeps only RAM writes aimed at the command mailbox and returns the bytes each one wrote, in
    // wire order; an empty result means no command reached the mailbox.
    std::vector<Bytes> mailboxWrites() {
        std::vector<Bytes> out;
        for (const Bytes& f : framesOf(EXP_CMD_WRITE_RAM))
            if (frameAddress(f) == kRamCommandMailbox) out.push_back(writtenBytes(f));
        return out;
    }

    // Reads word number `number` of the given partition array from the wired device's simulated
    // state.
    std::uint16_t cnWord(std::uint16_t array, int number) {
        return device().withState(
            [&](const sim::ExpanderState& s) { return sim::partitionWord(s, array, number); });
    }

    AnswerTimes* answerTimes = nullptr;
};

// Checks three things: the CN accepts the command, the acceptance read follows the write by at
// least 400 ms of simulated time, and the session is closed afterwards.
TEST_F(ControlTest, ArmingAGlobalPartitionIsConfirmedFourHundredMillisecondsLater) {
    // Global partition 11 holds partition 3 of the CN and partition 5 of expander 5, as programmed.
    device().withState([](sim::ExpanderState& s) {
        // Rows in this table are 32 bytes long and are indexed by the item the run passes, here
        // 10, so the row starts 320 bytes into the table; offsets 0 and 10 within the row are the
        // two members named above.
        s.memory.setRom(kRomGlobalPartitionMasks + 32 * 10 + 0, 0x04);
        s.memory.setRom(kRomGlobalPartitionMasks + 32 * 10 + 10, 0x10);
    });
    // Expander 0 with item 10 targets global partition 11 through the CN rather than one local
    // partition.
    EXPECT_EQ(run(PROG_OP_PARTITION, 0, 3, 10), DialogEnd::Ok);
    EXPECT_EQ(messages.texts(),
              std::vector<std::string>{"Partition supervision has successfully completed!"});

    // The exact mailbox write frame and acceptance check frame expected on the wire; they are
    // compared byte for byte.
    const Bytes write{0xDA, 0x12, 0x02, 0x03, 0xE0, 0x09, 0x00, 0x00, 0x03, 0x00, 0x04,
                      0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x27};
    const Bytes check{0xDA, 0x03, 0x00, 0x03, 0xE0, 0x01, 0x3B};
    const auto entries = answerTimes->entries();
    // Finds when the expander answered a frame by stripping the frame to its data and looking it
    // up among the recorded answers; a frame that was never answered fails the test and yields 0.
    const auto at = [&](const Bytes& frame) {
        // For the 7-byte check frame this keeps bytes 2 through 5, the four bytes AnswerTimes
        // stored for it.
        const Bytes data(frame.begin() + 2, frame.end() - 1);
        for (const auto& e : entries)
            if (e.data == data) return e.at;
        ADD_FAILURE() << "frame not sent";
        return std::uint64_t{0};
    };
    const auto all = wire();
    EXPECT_NE(std::find(all.begin(), all.end(), write), all.end());
    // A count of exactly one means the first acceptance check already succeeded, with no repeated
    // polling.
    EXPECT_EQ(std::count(all.begin(), all.end(), check), 1);
    // Both times come from the same simulated clock, so the difference measures the wait between
    // the write and the check.
    EXPECT_GE(at(check) - at(write), 400u);
    EXPECT_EQ(all.back(), requestFrame({EXP_CMD_END_SESSION}));
    EXPECT_FALSE(port.IsOpen());
    // Both members are armed now, each in its expander's word.
    EXPECT_EQ(cnWord(sim::kRamArmed, 0), 0x0004);
    EXPECT_EQ(cnWord(sim::kRamArmed, 5), 0x0010);
}

TEST_F(ControlTest, EachCommandWritesItsMailboxBytes) {
    const struct {
        const char* name;
        int operation, expander, param, item;
        Mailbox bytes;
        const char* success;  // nullptr: none
    } cases[] = {
        {"rearm local 2 of expander 5", PROG_OP_PARTITION, 5, 14, 2 + 256,
         mailbox({0x09, 0x50, 0x00, 0x0E, 0x04, 0x00, 0x01}),
         "Partition supervision has successfully completed!"},
        {"disarm local 16 of expander 5", PROG_OP_PARTITION, 5, 4, 15 + 256,
         mailbox({0x09, 0x50, 0x00, 0x04, 0x00, 0x80, 0x01}),
         "Partition supervision has successfully completed!"},
        {"groups 1 and 3 on", PROG_OP_GROUPS, 0, 1, 0x05, mailbox({0x09, 0x00, 0x00, 0x0C, 0x05, 0x02}),
         nullptr},
        {"bypass of slot 12", PROG_OP_SUPERVISION, 5, 12, 1, mailbox({0x09, 0x50, 0x00, 0x02, 0x8C}),
         "Supervision has successfully completed!"},
        {"ignore slot 12", PROG_OP_SUPERVISION, 5, 12, 0, mailbox({0x09, 0x50, 0x00, 0x02, 0x0C}),
         "Supervision has successfully completed!"},
        {"power control", PROG_OP_POWER_CONTROL, 5, 3, 0, mailbox({0x09, 0x50, 0x00, 0x0B, 0x03}),
         "The mode has been successful changed!"},
        {"restart of expander 5", PROG_OP_RESTART, 5, 0, 0, mailbox({0x09, 0x50, 0x00, 0x0A}),
         "Expander restart is successfully completed!"},
    };
    // The cases run one after another on the same device, so the state checked after the loop is
    // the combined effect of all of them in this order.
    for (const auto& c : cases) {
        // Requests and messages are cleared for each case, so mailboxWrites and texts see only
        // that case's output; the node states are not reset.
        device().clearRequests();
        messages.clear();
        EXPECT_EQ(run(c.operation, c.expander, c.param, c.item), DialogEnd::Ok) << c.name;
        // Exactly one mailbox write for each command, holding the listed bytes.
        EXPECT_EQ(mailboxWrites(), std::vector<Bytes>{Bytes(c.bytes.begin(), c.bytes.end())}) << c.name;
        EXPECT_EQ(messages.texts(),
                  c.success ? std::vector<std::string>{c.success} : std::vector<std::string>{})
            << c.name;
        EXPECT_FALSE(dialog->m_bFailed) << c.name;
    }
    // What the addressed node made of them.
    EXPECT_EQ(cnWord(sim::kRamArmed, 5), 0x0004);
    // The CN's own memory holds the output groups and the bypass set by the expander-0 cases.
    device().withState([](const sim::ExpanderState& s) {
        EXPECT_EQ(s.memory.ram(sim::kRamOutputGroups), 0x05);
        EXPECT_EQ(s.memory.ram(sim::kRamAddressBypass), 0x20);
    });
    // Expander 5's own state shows the power-control mode bit, level sending and the single
    // restart from the last case.
    network->withNode(5, [](const sim::ExpanderState& s) {
        EXPECT_EQ(s.memory.ram(sim::kRamModeByte) & 0x20, 0x20);
        EXPECT_TRUE(s.levelsSending);
        EXPECT_EQ(s.restarts, 1);
    });
}

TEST_F(ControlTest, RearmingALocalPartitionChecksThatTheCnKnowsTheExpanderFirst) {
    // Called through the runner so the wire holds only the frames of this one command.
    EXPECT_EQ(runner(&CProgramDialog::SendPartitionCommand, 5, 14, 2 + 256), kRunOk);
    const auto all = wire();
    // A ROM read of the CN's entry for expander 5; it has to come before the mailbox write.
    const Bytes addressEntry = requestFrame({EXP_CMD_READ_ROM, 0x67, 0x8A, 0x02});
    const auto entry = std::find(all.begin(), all.end(), addressEntry);
    // The first RAM write to the command mailbox; the size check keeps frameAddress from reading
    // past a short frame.
    const auto request = std::find_if(all.begin(), all.end(), [](const Bytes& f) {
        return f.size() > 5 && f[2] == EXP_CMD_WRITE_RAM && frameAddress(f) == kRamCommandMailbox;
    });
    ASSERT_NE(entry, all.end());
    ASSERT_NE(request, all.end());
    // Iterators into the same vector, so a lower position means the ROM read went out first.
    EXPECT_LT(entry, request);
}

// Four refusals run in sequence on one fixture, and each one undoes or clears what would spill
// into the next.
TEST_F(ControlTest, RefusalsEndWithTheirResults) {
    // A CN that never clears its mailbox.
    network->injectFault(0, sim::Fault::MailboxStuck);
    // With the mailbox never cleared, the acceptance check never succeeds, and the runner reports
    // that the command was not taken.
    EXPECT_EQ(runner(&CProgramDialog::SendPartitionCommand, 0, 3, 1), kRunNotTaken);
    EXPECT_EQ(messages.texts(), std::vector<std::string>{"Expander isn't proceeding the command sent"});
    EXPECT_EQ(messages.shown()[0].caption, "Error");
    EXPECT_FALSE(port.IsOpen());
    // The fault is cleared so the later refusals fail for their own reasons and not because the
    // mailbox is stuck.
    device().withFaults([](sim::FaultPlan& f) { f.clear(); });

    // A target the CN does not know.
    messages.clear();
    // Expander 7 is added only to the model, not to the network, so the CN has no entry for it.
    addExpander(*model, 7, kExpander3);
    EXPECT_EQ(runner(&CProgramDialog::SendSupervisionCommand, 7, 12, 1), kRunStopped);
    EXPECT_EQ(messages.texts().size(), 1u);
    EXPECT_FALSE(port.IsOpen());

    // Another expander than the CN on the line.
    messages.clear();
    device().clearRequests();
    // Wiring node 3 puts a non-CN expander on the line in place of the CN.
    wireNode(3, kOwnSystemCode, 0x58);
    EXPECT_EQ(runner(&CProgramDialog::SendGroupsCommand, 0, 1, 0xFF), kRunExchangeFailed);
    EXPECT_EQ(messages.shown()[0].caption, "Error (expander isn't a coordinator of the system)");
    // The refusal comes before any command is written to the mailbox.
    EXPECT_TRUE(mailboxWrites().empty());
    EXPECT_FALSE(port.IsOpen());

    // A failed restart or mode change is reported in m_bFailed.
    messages.clear();
    // The device's access code is changed so the exchange for the mode change fails; the full run
    // then ends in Cancel and sets m_bFailed.
    device().withState([](sim::ExpanderState& s) { s.accessCode = {0x99, 0x99, 0xA5, 0x5A}; });
    EXPECT_EQ(run(PROG_OP_LEVELS_MODE, 5, 2, 0), DialogEnd::Cancel);
    EXPECT_TRUE(dialog->m_bFailed);
}

TEST_F(ControlTest, RestartingTheCnSendsTheRestartAloneAndNoMailboxRequest) {
    EXPECT_EQ(run(PROG_OP_RESTART, 0, 0, 0), DialogEnd::Ok);
    const auto all = wire();
    // The restart frame is the last one sent; no end-session frame follows it.
    EXPECT_EQ(all.back(), (Bytes{0xDA, 0x00, 0x08, 0xD2}));
    EXPECT_TRUE(mailboxWrites().empty());
    EXPECT_EQ(messages.texts(), std::vector<std::string>{"Expander restart is successfully completed!"});
    device().withState([](const sim::ExpanderState& s) { EXPECT_EQ(s.restarts, 1); });
    EXPECT_FALSE(port.IsOpen());
}

TEST_F(ControlTest, RemoteStatusReadingReadsOnlyTheGroupsOfThePartition) {
    // Only slots 17 and 40 are both in partition 3 and stored with a slot of 47 or lower, so only
    // their groups should be read.
    addDevice(*model, 5, 17, 1).DeviceWord |= DeviceWordBits::Partition::set(0, 3);
    addDevice(*model, 5, 40, 2).DeviceWord |= DeviceWordBits::Partition::set(0, 3);
    addDevice(*model, 5, 2, 1);                                                            // partition 1
    addDevice(*model, 5, 30, 1, 0, 0).DeviceWord |= DeviceWordBits::Partition::set(0, 3);  // not stored
    addDevice(*model, 5, 50, 4).DeviceWord |= DeviceWordBits::Partition::set(0, 3);        // slot above 47
    network->withNode(5, [](sim::ExpanderState& s) {
        s.memory.setRam(sim::kRamDeviceStatus + 17, 0x08);
        s.memory.setRam(sim::kRamDeviceStatus + 40, 0x81);
    });
    {
        // The monitor's table is shared under its mutex; row 2 gets a marker value before the run
        // so we can check it is left alone.
        std::lock_guard lock(monitor.mutex);
        monitor.DeviceStatusWords[5][2] = 0x55;
    }
    EXPECT_EQ(run(PROG_OP_READ_STATUS, 5, 0, 3), DialogEnd::Ok);
    EXPECT_TRUE(messages.texts().empty());

    std::vector<Mailbox> reads;
    // The mailbox requests that expander 5 took, in order: the reads the CN forwarded for this
    // operation.
    for (const Mailbox& m : network->taken()) reads.push_back(m);
    // Two requests, one for the group holding slot 17 and one for the group holding slot 40.
    EXPECT_EQ(reads, (std::vector<Mailbox>{mailbox({0x09, 0x50, 0x00, 0x01, 0x10, 0xF2}),
                                           mailbox({0x09, 0x50, 0x00, 0x01, 0x28, 0xF2})}));
    std::lock_guard lock(monitor.mutex);
    EXPECT_EQ(monitor.DeviceStatusWords[5][17], 0x08u);
    EXPECT_EQ(monitor.DeviceStatusWords[5][40], 0x81u);
    EXPECT_EQ(monitor.DeviceStatusWords[5][2], 0x55u);  // a row not read stays as it was
    EXPECT_EQ(view.statuses.back(), "Remote information reading: 100%");
    // With two reads, progress passes 50% after the first and ends at 100%.
    EXPECT_NE(std::find(view.statuses.begin(), view.statuses.end(), "Remote information reading: 50%"),
              view.statuses.end());
}

TEST_F(ControlTest, DirectStatusReadingTakesAllSixtyFourBytes) {
    // Wiring expander 5 itself lets the PC read its status memory directly instead of going
    // through the CN.
    wireNode(5, kOwnSystemCode, 0x58);
    device().withState([](sim::ExpanderState& s) { s.memory.setRam(sim::kRamDeviceStatus + 63, 0x10); });
    EXPECT_EQ(run(PROG_OP_READ_STATUS, 5, 0, 3), DialogEnd::Ok);
    // One direct read of 64 bytes covers every slot, including slot 63 set above.
    EXPECT_EQ(framesOf(EXP_CMD_READ_RAM).back(), requestFrame({EXP_CMD_READ_RAM, 0x02, 0x00, 64}));
    // Nothing went through the mailbox, since no node forwarded a request.
    EXPECT_TRUE(network->taken().empty());
    std::lock_guard lock(monitor.mutex);
    EXPECT_EQ(monitor.DeviceStatusWords[5][63], 0x10u);
}

TEST_F(ControlTest, CommandsForADeviceNeedTheCnOrItsOwnExpanderOnTheLine) {
    // Node 3 is neither the CN nor expander 5, so both device operations below must be refused.
    wireNode(3, kOwnSystemCode, 0x58);
    const struct {
        int operation;
        std::string text;
    } cases[] = {
        {PROG_OP_REMOTE_CONTROL,
         "PC must be connected to Ostra or CN (OstraO)\nfor remote control execution.\nInstead, this PC is "
         "connected to Ostra 3"},
        {PROG_OP_READ_STATUS,
         "PC must be connected to Ostra or CN (OstraO)\nfor child devices status reading.\nInstead, this PC "
         "is "
         "connected to Ostra 3"},
    };
    for (const auto& c : cases) {
        messages.clear();
        // The full dialog ends in Cancel, shows one error naming the wired node, and closes the
        // port.
        EXPECT_EQ(run(c.operation, 5, 12, 0x88), DialogEnd::Cancel);
        EXPECT_EQ(messages.texts(), std::vector<std::string>{c.text});
        EXPECT_EQ(messages.shown()[0].caption, "Error");
        EXPECT_FALSE(port.IsOpen());
    }
    // The runner on its own reports the same refusal as an exchange failure.
    EXPECT_EQ(runner(&CProgramDialog::RemoteControlDevice, 5, 12, 0x88), kRunExchangeFailed);
}

TEST_F(ControlTest, CommandToADetectorOnTheWiredExpanderIsDelivered) {
    // With expander 5 wired directly, the device command is written into its RAM instead of the
    // CN's mailbox.
    wireNode(5, kOwnSystemCode, 0x58);
    addDevice(*model, 5, 12, 1);
    // Entries are 8 bytes per slot, so slot 12's entry starts 96 bytes into the table; its first
    // byte is set so the slot holds a stored device.
    device().withState([](sim::ExpanderState& s) { s.memory.setRom(kRomDeviceEntries + 8 * 12, 0x01); });
    EXPECT_EQ(run(PROG_OP_REMOTE_CONTROL, 5, 12, 0x48), DialogEnd::Ok);
    EXPECT_EQ(messages.texts(), std::vector<std::string>{"Supervision has successfully completed!"});
    // The first RAM write carries the command byte passed as the run's item, 0x48.
    EXPECT_EQ(framesOf(EXP_CMD_WRITE_RAM).front(), requestFrame({EXP_CMD_WRITE_RAM, 0x02, 0x4C, 0x48}));
    EXPECT_EQ(wire().back(), requestFrame({EXP_CMD_END_SESSION}));
}

}  // namespace
}  // namespace vessari::test
