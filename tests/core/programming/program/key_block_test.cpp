// Actuating block keys on a simulated ZEF-R, over the line and through the CN: the frames, the waits on
// the command, its delivery and its log record, the group bits, the results and what reaches the model.
#include <algorithm>
#include <functional>
#include <string>

#include "sim/key_block_commands.h"
#include "tests/core/programming/program/program_fixture.h"

namespace vessari::test {
namespace {

// Slot of the key block on each expander; it is used for the model's device record, for the
// simulated block and as the dialog's m_nParam in run.
constexpr int kKeyBlockSlot = 5;
// Extension block that holds the key block's data, both in the model's ExtBlocks and in the
// expander ROM address of kGroupBytes.
constexpr int kExtBlock = 2;
// Each extension block spans 32 bytes, so byte 26 of block 2 is 90 bytes past kRomExtBlocks; the
// ROM write in RegisteringKeyThreeOfGroupTwo addresses it as 0x62 0x5A.
constexpr std::uint16_t kGroupBytes = kRomExtBlocks + 32 * kExtBlock + 26;  // key groups, bytes 26..29

// Status that whenShown waits on for removals; a registration (code 0xC3) shows kRegisterStatus
// instead, which adds the prompt to hold the key.
constexpr const char* kExecutionStatus = "Waiting for command execution ...";
constexpr const char* kRegisterStatus = "Waiting for command execution ...\r\nHold TM key...";

// The address goes high byte first, then the count, so the result can be compared whole against
// frames on the wire.
Bytes readRamFrame(std::uint16_t address, std::uint8_t count) {
    return requestFrame({EXP_CMD_READ_RAM, static_cast<std::uint8_t>(address >> 8),
                         static_cast<std::uint8_t>(address & 0xFF), count});
}

Bytes readRomFrame(std::uint16_t address, std::uint8_t count) {
    return requestFrame({EXP_CMD_READ_ROM, static_cast<std::uint8_t>(address >> 8),
                         static_cast<std::uint8_t>(address & 0xFF), count});
}

// The model has expanders 5 and 3, each with an actuating block in kKeyBlockSlot, and the PC is
// wired to expander 5. The expander on the line gets a block and all four group bytes set to 0xFF,
// so a write that clears only some bits shows up, as in 0xFF becoming 0xDF.
class KeyBlockTest : public ProgramTest {
protected:
    KeyBlockTest() {
        addExpander(*model, 5, kExpander5);
        addExpander(*model, 3, kExpander3);
        putBlock(5);
        putBlock(3);
        // Tests that need another wiring call wireNode again, which replaces this one.
        wireNode(5, kOwnSystemCode, 0x58);
        onLine([](sim::ExpanderState& s) {
            sim::placeKeyBlock(s, kKeyBlockSlot);
            s.memory.writeRom(kGroupBytes, std::array<std::uint8_t, 4>{0xFF, 0xFF, 0xFF, 0xFF});
        });
    }

    void putBlock(int i) {
        // The record's DeviceBlockByte points the block at extension block kExtBlock; modelBlock
        // reads the same block.
        ChildDeviceRecord& d = addDevice(*model, i, kKeyBlockSlot, kDeviceTypeActuatingBlock);
        d.DeviceBlockByte = kExtBlock;
    }

    // Runs f on the simulated state of the device on the line, between calls of the dialog.
    void onLine(const std::function<void(sim::ExpanderState&)>& f) { device().withState(f); }

    // One OnTimer call drives the whole operation, waits included, and returns how the dialog
    // ended; item is the key code or 0 for a read, and groups defaults to 0.
    DialogEnd run(int operation, int expander, int item, std::uint32_t groups = 0) {
        dialog->m_nOperation = operation;
        dialog->m_nExpander = expander;
        dialog->m_nParam = kKeyBlockSlot;
        dialog->m_nItem = item;
        dialog->m_nKeyGroups = groups;
        return dialog->OnTimer();
    }

    // A record of the block's expander in the log of the expander on the line.
    void logRecord(std::uint8_t code, std::uint8_t byte1, int expander = 5) {
        // Bytes 3 and 4 are the same in every record here; the fifth byte carries the expander in
        // its high nibble, as the CN test checks with >> 4.
        const std::array<std::uint8_t, 5> event{code, byte1, 0x03, 0x0E,
                                                static_cast<std::uint8_t>(expander << 4)};
        device().logEvent(event);
    }

    // Once, when the operation first shows `status`, and again `later` pumps after that.
    void whenShown(const std::string& status, std::function<void()> first, int later = 0,
                   std::function<void()> then = {}) {
        // Only the latest status is compared, and only until it first matches, so first runs once;
        // then runs at exactly pump seen + later, and only when it was given.
        view.onPump = [this, status, first, later, then, seen = -1](int pumps) mutable {
            if (seen < 0 && !view.statuses.empty() && view.statuses.back() == status) {
                seen = pumps;
                first();
            } else if (then && seen >= 0 && pumps == seen + later) {
                then();
            }
        };
    }

    // Bytes 26..29 hold the key groups and bytes 30..31 hold the registered key mask,
    // little-endian, as the tests read it.
    const std::uint8_t* modelBlock(int i) { return model->Expanders[i].ExtBlocks[kExtBlock].Bytes; }

    std::vector<std::string> statusesAfter(const std::string& first) {
        // If first was never shown, at is end and the result is empty.
        const auto at = std::find(view.statuses.begin(), view.statuses.end(), first);
        return {at, view.statuses.end()};
    }

    bool sent(const Bytes& frame) {
        const auto all = wire();
        return std::find(all.begin(), all.end(), frame) != all.end();
    }
};

TEST_F(KeyBlockTest, ReadingTheKeysGivesTheBlocksMask) {
    onLine([](sim::ExpanderState& s) { s.keys.block->registered = 0x8083; });
    model->DeviceWords[5][kKeyBlockSlot] = 0x0004;  // a key only known here is forgotten
    setSaved(*model, true);

    // A reading is run with item 0; the dialog puts the block's mask back into m_nItem.
    EXPECT_EQ(run(PROG_OP_TM_COMMAND, 5, 0), DialogEnd::Ok);
    EXPECT_EQ(dialog->m_nResult, kRunOk);
    EXPECT_EQ(dialog->m_nItem, 0x8083);  // the reply 05 06 01 01: keys 1, 2, 8 and 16
    EXPECT_EQ(messages.texts(), std::vector<std::string>{"Configuration was a success!"});

    const auto all = wire();
    // A frame that was never sent gets index all.size(), so the asserts below fail if the clearing
    // or command frame is missing.
    const auto at = [&](const Bytes& frame) {
        return std::find(all.begin(), all.end(), frame) - all.begin();
    };
    const Bytes clear{0xDA, 0x04, 0x02, 0x0B, 0xE0, 0x00, 0x00, 0x37};
    const Bytes command{0xDA, 0x03, 0x02, 0x02, 0x45, 0x14, 0x88};
    const Bytes reply{0xDA, 0x03, 0x00, 0x0B, 0xE0, 0x04, 0x36};
    ASSERT_LT(at(clear), at(command));
    ASSERT_LT(at(command), at(reply));
    // The session ends with its own frame, and the port is closed, unlike after a registration.
    EXPECT_EQ(all.back(), (Bytes{0xDA, 0x00, 0x06, 0xDC}));
    EXPECT_FALSE(port.IsOpen());
    EXPECT_EQ(statusesAfter("Clearance of response buffer in Ostra..."),
              (std::vector<std::string>{"Clearance of response buffer in Ostra...",
                                        "Transmitting command to ZEF-R ...",
                                        "Waiting for reply from ZEF-R ...", "Programming completion"}));

    // The block's answer is in the model at once.
    EXPECT_EQ(getLe16(modelBlock(5) + 30), 0x8083);
    // Model word and ext block both take the read mask, and the model is marked unsaved.
    EXPECT_EQ(model->DeviceWords[5][kKeyBlockSlot], 0x8083u);
    EXPECT_FALSE(isSaved(*model));
}

TEST_F(KeyBlockTest, RegisteringKeyThreeOfGroupTwo) {
    onLine([](sim::ExpanderState& s) { s.keys.block->keyHeld = true; });

    // Groups value 1 << 4 puts 1 in bits 4-5, the bits of key 3 in byte 26.
    EXPECT_EQ(run(PROG_OP_TM_KEYS, 5, 0xC3, 1u << 4), DialogEnd::Ok);
    EXPECT_EQ(dialog->m_nResult, kRunOk);
    EXPECT_EQ(messages.texts(), std::vector<std::string>{"Configuration was a success!"});
    // The frame carries the key code 0xC3; the same bytes 0x95 0x05 0xC3 travel by radio in the CN
    // test.
    EXPECT_TRUE(sent({0xDA, 0x04, 0x02, 0x08, 0x95, 0x05, 0xC3, 0x87}));
    // The block's group byte 26: bits 4-5 hold group 2 - 1, the other keys' bits stay.
    EXPECT_EQ(nodeRom(0, kGroupBytes, 1), Bytes{0xDF});
    EXPECT_TRUE(sent(requestFrame({EXP_CMD_WRITE_ROM, 0x62, 0x5A, 0xDF})));
    // No end of session: the window's closing closes the port.
    EXPECT_TRUE(framesOf(EXP_CMD_END_SESSION).empty());
    EXPECT_TRUE(port.IsOpen());
    EXPECT_NE(std::find(view.statuses.begin(), view.statuses.end(), kRegisterStatus), view.statuses.end());
    // With no control period set, the wait shows a limit of 25 s; the CN test sets a period and
    // gets 135 s.
    EXPECT_NE(std::find(view.percents.begin(), view.percents.end(), "Completed  0 sec. out of 25 sec."),
              view.percents.end());
    // The wait ended on the block's record, the last one in the log.
    const Bytes record = nodeRom(0, kRomEventLog, 3);
    EXPECT_EQ(record, (Bytes{0x46, 0x05, 0x03}));
    // Key 3 is bit 2, so the block now holds only 0x0004.
    onLine([](sim::ExpanderState& s) { EXPECT_EQ(s.keys.block->registered, 0x0004); });

    // (0xDF >> 4) & 3 = 1, the stored group 2 - 1.
    EXPECT_EQ(modelBlock(5)[26] >> 4 & 3, 1);
    EXPECT_EQ(getLe16(modelBlock(5) + 30), 0x0004);
    EXPECT_EQ(model->DeviceWords[5][kKeyBlockSlot], 0x0004u);
    // Only the window's destruction closes the port after a registration.
    dialog->OnDestroy();
    EXPECT_FALSE(port.IsOpen());
}

TEST_F(KeyBlockTest, RemovingKeysClearsTheirGroupBits) {
    const struct {
        int code;
        std::uint16_t address;  // the group byte written
        std::uint8_t written;
        std::uint16_t registeredAfter;
    } cases[] = {
        {0xE3, kGroupBytes, 0xCF, 0x8081},      // key 3: bits 4-5 of byte 26
        {0xE0, kGroupBytes + 3, 0x3F, 0x0000},  // all keys: k = 15, bits 6-7 of byte 29
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        onLine([](sim::ExpanderState& s) {
            s.keys.block->registered = 0x8085;
            s.memory.writeRom(kGroupBytes, std::array<std::uint8_t, 4>{0xFF, 0xFF, 0xFF, 0xFF});
        });
        // The model's bytes are reset each case, so the second case starts from the same 0x8085
        // and 0xFF groups as the first.
        std::uint8_t* e = model->Expanders[5].ExtBlocks[kExtBlock].Bytes;
        std::fill(e + 26, e + 30, 0xFF);
        putLe16(e + 30, 0x8085);
        model->DeviceWords[5][kKeyBlockSlot] = 0x8085;
        messages.clear();

        // Key code 0xE3 removes key 3 (bit 2: 0x8085 becomes 0x8081); 0xE0 removes every key.
        EXPECT_EQ(run(PROG_OP_TM_KEYS, 5, c.code), DialogEnd::Ok);
        EXPECT_EQ(messages.texts(), std::vector<std::string>{"Configuration was a success!"});
        EXPECT_EQ(nodeRom(0, c.address, 1), Bytes{c.written});
        onLine([&](sim::ExpanderState& s) { EXPECT_EQ(s.keys.block->registered, c.registeredAfter); });
        EXPECT_EQ(getLe16(e + 30), c.registeredAfter);
        EXPECT_EQ(model->DeviceWords[5][kKeyBlockSlot], c.registeredAfter);
        if (c.code == 0xE0) {
            // Removing all keys zeroes all four group bytes in the model, while the ROM check
            // above looks only at the last one written, byte 29.
            EXPECT_TRUE(std::all_of(e + 26, e + 30, [](std::uint8_t b) { return b == 0; }));
        } else {
            EXPECT_EQ(e[26], 0xCF);
        }
        // Each case destroys the window so the port is closed before the next run opens it.
        dialog->OnDestroy();
    }
}

// By the case names, byte1 0x80 marks a removal and its low bits the slot; a record matches only
// with the right kind, slot 5 and expander 5 in the high nibble.
TEST_F(KeyBlockTest, OnlyARecordOfTheRightKindAndBlockEndsTheExecutionWait) {
    const struct {
        const char* name;
        int code;
        std::uint8_t record;
        std::uint8_t byte1;
        int expander;
        int result;
    } cases[] = {
        {"a removal does not end a registration", 0xC3, 0x46, 0x85, 5, kRunKeyWaitFailed},
        {"a changed key set ends a registration", 0xC3, 0x47, 0x05, 5, kRunOk},
        {"a registration does not end a removal", 0xE3, 0x46, 0x05, 5, kRunKeyWaitFailed},
        {"a removal ends a removal", 0xE3, 0x46, 0x85, 5, kRunOk},
        {"a removal ends removing all", 0xE0, 0x46, 0x85, 5, kRunOk},
        {"another slot", 0xC3, 0x47, 0x06, 5, kRunKeyWaitFailed},
        {"another expander", 0xC3, 0x47, 0x05, 4, kRunKeyWaitFailed},
    };
    // The block takes its commands but reports nothing itself.
    onLine([](sim::ExpanderState& s) { s.keys.block.reset(); });
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        messages.clear();
        view.statuses.clear();
        // The record is logged as soon as the operation's wait status shows, so the dialog sees it
        // during its wait; a mismatch leaves the wait to run out.
        whenShown(c.code == 0xC3 ? kRegisterStatus : kExecutionStatus,
                  [&] { logRecord(c.record, c.byte1, c.expander); });
        run(PROG_OP_TM_KEYS, 5, c.code);
        EXPECT_EQ(dialog->m_nResult, c.result);
        dialog->OnDestroy();
    }
}

TEST_F(KeyBlockTest, NewRecordsAreReadOnePerCycle) {
    onLine([](sim::ExpanderState& s) {
        s.keys.block.reset();
        // The RAM at 0x0050 is what the dialog reads as the next log index (nextIndex below).
        s.memory.setRam(0x0050, 0x20);
    });
    // Three records at once: an unrelated one, a removal and the matching registration, so only
    // the third may end the wait.
    whenShown(kRegisterStatus, [&] {
        logRecord(0x30, 0x80);
        logRecord(0x46, 0x85);
        logRecord(0x46, 0x05);
    });
    run(PROG_OP_TM_KEYS, 5, 0xC3);
    EXPECT_EQ(dialog->m_nResult, kRunOk);

    const auto all = wire();
    const Bytes nextIndex = readRamFrame(0x0050, 1);
    const auto first = std::find(all.begin(), all.end(), readRomFrame(0x6900, 8));
    ASSERT_NE(first, all.end());
    // Per cycle one 8-byte record is read at the next 8-byte step, then the index again; after the
    // third, matching record comes the group byte read instead.
    const std::vector<Bytes> cycles(first, first + 6);
    EXPECT_EQ(cycles, (std::vector<Bytes>{readRomFrame(0x6900, 8), nextIndex, readRomFrame(0x6908, 8),
                                          nextIndex, readRomFrame(0x6910, 8), readRomFrame(kGroupBytes, 1)}));
}

TEST_F(KeyBlockTest, ASilentBlockFailsAfterTwentySeconds) {
    onLine([](sim::ExpanderState& s) { s.keys.block.reset(); });
    std::uint64_t waitStarted = 0;
    whenShown(kRegisterStatus, [&] { waitStarted = clock.now(); });

    EXPECT_EQ(run(PROG_OP_TM_KEYS, 5, 0xC3), DialogEnd::Cancel);
    EXPECT_EQ(dialog->m_nResult, kRunKeyWaitFailed);
    EXPECT_EQ(messages.texts(), std::vector<std::string>{"Adding TM key in ZEF-R 5 failed!"});
    EXPECT_EQ(messages.shown()[0].caption, "Error");
    // The times come from the simulated clock, from the moment the register status first shows.
    EXPECT_GE(clock.now() - waitStarted, 20000u);
    EXPECT_LT(clock.now() - waitStarted, 21000u);
    EXPECT_FALSE(port.IsOpen());
    // A failed registration leaves the model's key word at 0.
    EXPECT_EQ(model->DeviceWords[5][kKeyBlockSlot], 0u);

    messages.clear();
    // A removal that times out reports its own message.
    run(PROG_OP_TM_KEYS, 5, 0xE3);
    EXPECT_EQ(messages.texts(), std::vector<std::string>{"TM key (keys) removing from ZEF-R 5 failed!"});
}

TEST_F(KeyBlockTest, CancelledWaitsEndWithFive) {
    // Cancel while the expander has not yet taken the command: the port stays for the window to close.
    whenShown("Waiting for command processing start ...", [&] { dialog->PressCancel(); });
    // Cancelling before the expander takes the command ends without a message.
    EXPECT_EQ(run(PROG_OP_TM_KEYS, 5, 0xC3), DialogEnd::Cancel);
    EXPECT_EQ(dialog->m_nResult, kRunKeyWaitFailed);
    EXPECT_TRUE(messages.texts().empty());
    // The port stays open here, unlike the two later cancels below.
    EXPECT_TRUE(port.IsOpen());
    dialog->OnDestroy();

    // Cancel while the block is being handed its command: the execution is still watched, and a block
    // that carries it out still ends with 5.
    onLine([](sim::ExpanderState& s) {
        sim::placeKeyBlock(s, kKeyBlockSlot);  // it forgets the first command
        s.keys.block->keyHeld = true;
    });
    // This time the cancel comes while the command is being sent; the block still registers, yet
    // the result is 5 and the model is not updated.
    whenShown("Waiting for command sending to ZEF-R ...", [&] { dialog->PressCancel(); });
    EXPECT_EQ(run(PROG_OP_TM_KEYS, 5, 0xC3, 1u << 4), DialogEnd::Cancel);
    EXPECT_EQ(dialog->m_nResult, kRunKeyWaitFailed);
    EXPECT_FALSE(port.IsOpen());
    EXPECT_EQ(model->DeviceWords[5][kKeyBlockSlot], 0u);

    // A block that never answers the reading.
    onLine([](sim::ExpanderState& s) { s.keys.block.reset(); });
    whenShown(
        "Waiting for reply from ZEF-R ...", [] {}, 40, [&] { dialog->PressCancel(); });
    EXPECT_EQ(run(PROG_OP_TM_COMMAND, 5, 0), DialogEnd::Cancel);
    EXPECT_EQ(dialog->m_nResult, kRunKeyWaitFailed);
    EXPECT_FALSE(port.IsOpen());
    // Even with the port closed, no end-of-session frame was sent.
    EXPECT_TRUE(framesOf(EXP_CMD_END_SESSION).empty());
}

TEST_F(KeyBlockTest, WiredToAnotherExpanderIsRefused) {
    // The PC now sits on expander 2, not the block's expander 5 or the CN, so the run refuses
    // before any RAM write.
    wireNode(2, kOwnSystemCode, 0x58);
    EXPECT_EQ(run(PROG_OP_TM_KEYS, 5, 0xC3), DialogEnd::Cancel);
    EXPECT_EQ(dialog->m_nResult, kRunExchangeFailed);
    EXPECT_EQ(messages.texts(), std::vector<std::string>{
                                    "PC must be connected to Ostra or CN (OstraO)\nto remote key programming "
                                    "execution.\nInstead, this PC is connected to Ostra 2"});
    EXPECT_EQ(messages.shown()[0].caption, "Error");
    EXPECT_FALSE(port.IsOpen());
    EXPECT_TRUE(framesOf(EXP_CMD_WRITE_RAM).empty());
}

TEST_F(KeyBlockTest, ABlockOnAnotherExpanderIsReachedThroughTheCn) {
    wireNode(0, kOwnSystemCode, 0x58);
    // Clearing the line's keys leaves only the radio node's block able to answer.
    onLine([](sim::ExpanderState& s) { s.keys = {}; });
    makeNetwork();
    ASSERT_TRUE(network->addExpander(3, kExpander3));
    network->withNode(3, [](sim::ExpanderState& s) {
        sim::placeKeyBlock(s, kKeyBlockSlot);
        s.keys.block->keyHeld = true;
        s.keys.block->registered = 0x0001;
        // Only byte 26 is set to 0xFF here, enough for the 0xDF check below.
        s.memory.setRom(kGroupBytes, 0xFF);
    });

    // Control period index 3: the waits on this block show a limit of 135 s.
    model->Expanders[3].Devices[kKeyBlockSlot].RadioSettings[0] = 3 << 2;

    EXPECT_EQ(run(PROG_OP_TM_KEYS, 3, 0xC3, 1u << 4), DialogEnd::Ok);
    EXPECT_EQ(dialog->m_nResult, kRunOk);
    EXPECT_EQ(messages.texts(), std::vector<std::string>{"Configuration was a success!"});
    EXPECT_NE(std::find(view.statuses.begin(), view.statuses.end(), "Remote command transmission:"),
              view.statuses.end());
    EXPECT_TRUE(std::any_of(view.percents.begin(), view.percents.end(), [](const std::string& p) {
        return p.starts_with("Completed ") && p.ends_with(" out of  2 min 15 sec");
    }));
    // The key command went by radio; the block's record came into the CN's log.
    const auto taken = network->taken();
    const sim::MailboxBytes command{0x0A, 0x60, 0x00, 0x95, 0x38, 0x05, 0xC3};
    EXPECT_NE(std::find(taken.begin(), taken.end(), command), taken.end());
    EXPECT_EQ(nodeRom(0, kRomEventLog, 2), (Bytes{0x46, 0x05}));
    // The record's fifth byte names expander 3 in its high nibble.
    EXPECT_EQ(nodeRom(0, kRomEventLog + 4, 1)[0] >> 4, 3);
    EXPECT_EQ(nodeRom(3, kGroupBytes, 1), Bytes{0xDF});
    // The model holds only the key it added, 0x0004; the later read brings the block's full mask
    // 0x0001 | 0x0004 = 0x0005.
    EXPECT_EQ(getLe16(modelBlock(3) + 30), 0x0004);
    dialog->OnDestroy();

    messages.clear();
    view.statuses.clear();
    EXPECT_EQ(run(PROG_OP_TM_COMMAND, 3, 0), DialogEnd::Ok);
    EXPECT_EQ(dialog->m_nItem, 0x0005);
    EXPECT_EQ(statusesAfter("Remote clearance of response buffer from Ostra ...").front(),
              "Remote clearance of response buffer from Ostra ...");
    EXPECT_NE(std::find(view.statuses.begin(), view.statuses.end(), "Remote response waiting from ZEF-R..."),
              view.statuses.end());
    EXPECT_EQ(model->DeviceWords[3][kKeyBlockSlot], 0x0005u);
}

TEST_F(KeyBlockTest, ACancelDuringARadioReadEndsTheWaitWithFive) {
    wireNode(0, kOwnSystemCode, 0x58);
    makeNetwork();
    ASSERT_TRUE(network->addExpander(3, kExpander3));
    network->withNode(3, [](sim::ExpanderState& s) { sim::placeKeyBlock(s, kKeyBlockSlot); });
    const struct {
        int operation;
        int item;
        const char* wait;
    } cases[] = {
        {PROG_OP_TM_KEYS, 0xC3, "Waiting for command processing start ..."},
        {PROG_OP_TM_COMMAND, 0, "Remote response waiting from ZEF-R..."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.wait);
        view.statuses.clear();
        // The first pump of the wait comes from inside its first radio read.
        whenShown(c.wait, [&] { dialog->PressCancel(); });
        EXPECT_EQ(run(c.operation, 3, c.item), DialogEnd::Cancel);
        EXPECT_EQ(dialog->m_nResult, kRunKeyWaitFailed);
        EXPECT_TRUE(messages.texts().empty());
        EXPECT_FALSE(port.IsOpen());
    }
    // Neither cancelled run touches the model's key word.
    EXPECT_EQ(model->DeviceWords[3][kKeyBlockSlot], 0u);
}

TEST_F(KeyBlockTest, AnExpanderTheCnDoesNotHearIsNotTried) {
    wireNode(0, kOwnSystemCode, 0x58);
    makeNetwork();
    ASSERT_TRUE(network->addExpander(3, kExpander3));
    // Marking node 3 unheard makes the dialog stop with kRunStopped before anything goes by radio.
    network->setHeard(3, false);
    EXPECT_EQ(run(PROG_OP_TM_COMMAND, 3, 0), DialogEnd::Cancel);
    EXPECT_EQ(dialog->m_nResult, kRunStopped);
    EXPECT_EQ(messages.texts(), std::vector<std::string>{"Expander 3 doesn't have link with CN (Ostra 0)!"});
    EXPECT_FALSE(port.IsOpen());
    EXPECT_TRUE(network->taken().empty());
}

}  // namespace
}  // namespace vessari::test
