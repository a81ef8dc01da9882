// Child devices through a pty against the simulated expander: registering by search, directly and for a
// device of another expander through the CN, settings carried by remote commands, removal of a global
// device from every expander, and reading a device back.
#include <algorithm>

#include "tests/core/programming/program/program_fixture.h"

namespace vessari::test {
namespace {

// Slot used by most tests here; its entry is the 8 bytes at 0x6000 + 8 * 5 = 0x6028 and its radio
// bytes are the 3 at 0x7800 + 3 * 5 = 0x780F.
constexpr int kDeviceSlot = 5;
constexpr std::uint16_t kDeviceExpander3 = 0x100;  // 1.0.0.0.0, beside the CN
// The device the simulated search offers in the TUMX tests; its four identifier bytes are what
// ends up in the stored entry.
const sim::OfferedDevice kTumx{3, 0, {0x12, 0x34, 0x56, 0x78}, true};

// Whether the frames come in this order on the wire (others may lie between them).
bool inOrder(const std::vector<Bytes>& wire, const std::vector<Bytes>& frames) {
    // Each search starts just past the previous match, so the frames must appear in this order,
    // and a frame listed twice must be on the wire twice; an empty list always matches.
    auto at = wire.begin();
    for (const Bytes& f : frames) {
        at = std::find(at, wire.end(), f);
        if (at == wire.end()) return false;
        ++at;
    }
    return true;
}

class DeviceProgramTest : public ProgramTest {
protected:
    // Every test starts with the CN wired and the dialog aimed at slot 5 of expander 0; tests that
    // need another target change these fields themselves.
    DeviceProgramTest() {
        wireNode(0, kOwnSystemCode, 0x58);
        dialog->m_nExpander = 0;
        dialog->m_nParam = kDeviceSlot;
    }

    // A TUMX whose settings have never reached it: partition 3, supervision on with period 2.
    ChildDeviceRecord& addTumx(int i, int slot = kDeviceSlot) {
        // RadioPending marks the settings as not yet sent, and that is what sends programming into
        // a search.
        ChildDeviceRecord& d = addDevice(*model, i, slot, 3, 0, DeviceWordBits::RadioPending::kMask);
        // Stored zero-based: 2 is partition 3, as the entry comment in the first test shows.
        DeviceWordBits::Partition::assign(d.DeviceWord, 2);
        DeviceWordBits::SupervisionPeriod::assign(d.DeviceWord, 2);
        DeviceWordBits::Supervision::assign(d.DeviceWord, 1);
        // The three radio bytes the tests expect to find afterwards at the slot's radio address.
        d.RadioSettings[0] = 0x37;
        d.RadioSettings[1] = 0x02;
        d.RadioSettings[2] = 0x80;
        return d;
    }

    void offer(const sim::OfferedDevice& device) {
        // From now on the simulated expander reports this device whenever a search runs.
        this->device().withState([&](sim::ExpanderState& s) { s.offeredDevice = device; });
    }

    void setCnRom(std::uint16_t address, Bytes bytes) {
        device().withState([&](sim::ExpanderState& s) { s.memory.writeRom(address, bytes); });
    }

    // Writes ROM on a network node other than the wired CN, as stored state that a remote
    // operation will later read or erase.
    void setNodeRom(int number, std::uint16_t address, Bytes bytes) {
        network->withNode(number, [&](sim::ExpanderState& s) { s.memory.writeRom(address, bytes); });
    }

    // The commands the wired device passed to the child in this slot, in the order received.
    std::vector<std::uint8_t> received(int slot) {
        return device().withState(
            [&](const sim::ExpanderState& s) { return s.receivedCommands[static_cast<std::size_t>(slot)]; });
    }

    DialogEnd run(int operation) {
        dialog->m_nOperation = operation;
        return dialog->OnTimer();
    }
};

TEST_F(DeviceProgramTest, TumxIsRegisteredBySearchIntoSlotFive) {
    addTumx(0);
    offer(kTumx);

    // Programming ends the dialog with Cancel even when it succeeds; success shows up only as the
    // message.
    EXPECT_EQ(run(PROG_OP_PROGRAM), DialogEnd::Cancel);
    EXPECT_EQ(messages.texts(), std::vector<std::string>{"Programming has successfully completed!"});

    // Entry bytes: type, partition 3 - 1 with period 2 and supervision on, options, block, identifier.
    const Bytes entry{0x03, 0xC2, 0x00, 0x00, 0x12, 0x34, 0x56, 0x78};
    const Bytes writeEntryFrame =
        requestFrame({0x03, 0x60, 0x28, 0x03, 0xC2, 0x00, 0x00, 0x12, 0x34, 0x56, 0x78});
    // Only the relative order matters here; other frames may sit between the listed ones.
    EXPECT_TRUE(inOrder(wire(), {
                                    {0xDA, 0x04, 0x02, 0x00, 0x1A, 0x00, 0x05, 0xC3},
                                    {0xDA, 0x00, 0x04, 0xDE},
                                    requestFrame({EXP_CMD_READ_RAM, 0x00, 0x30, 0x01}),
                                    {0xDA, 0x00, 0x05, 0xDF},
                                    writeEntryFrame,
                                    requestFrame({EXP_CMD_WRITE_ROM, 0x78, 0x0F, 0x37, 0x02, 0x80}),
                                    {0xDA, 0x05, 0x09, 0x44, 0x80, 0x05, 0x00, 0x00, 0x17},
                                    requestFrame({EXP_CMD_END_SESSION}),
                                }));
    // The full 8-byte entry, the identifier included, is in place at slot 5's address.
    EXPECT_EQ(nodeRom(0, 0x6028, 8), entry);
    EXPECT_EQ(nodeRom(0, 0x780F, 3), (Bytes{0x37, 0x02, 0x80}));

    // After registration the record counts as stored and no longer pending or unprogrammed.
    const std::uint32_t w = model->Expanders[0].Devices[kDeviceSlot].DeviceWord;
    EXPECT_TRUE(DeviceWordBits::Stored::test(w));
    EXPECT_FALSE(DeviceWordBits::RadioPending::test(w));
    EXPECT_FALSE(DeviceWordBits::NotProgrammed::test(w));
    EXPECT_FALSE(port.IsOpen());
}

TEST_F(DeviceProgramTest, DeviceOfExpanderThreeIsSearchedByTheCnAndWrittenByRadio) {
    // Expander 3 sits beside the CN, so its device is searched by the CN and its settings travel
    // by radio instead of by direct ROM writes.
    addExpander(*model, 3, kDeviceExpander3);
    model->ExpanderIdentity[3] = 0x58;
    makeNetwork();
    ASSERT_TRUE(network->addExpander(3, kDeviceExpander3));
    addTumx(3);
    offer(kTumx);
    dialog->m_nExpander = 3;

    EXPECT_EQ(run(PROG_OP_PROGRAM), DialogEnd::Cancel);
    EXPECT_EQ(messages.texts(), std::vector<std::string>{"Programming has successfully completed!"});

    // The CN searches, told that the device belongs to 1.0.0.0.0; the CN's settings memory is not written.
    EXPECT_TRUE(inOrder(wire(), {requestFrame({EXP_CMD_WRITE_RAM, 0x00, 0x1A, 0x40, 0x05}),
                                 requestFrame({EXP_CMD_SEARCH_START}), requestFrame({EXP_CMD_SEARCH_END}),
                                 requestFrame({EXP_CMD_LOG_EVENT, 0x44, 0x80, 0x05, 0x00, 0x30})}));
    // No ROM write goes out on the wire; expander 3's memory changes only through the network.
    EXPECT_TRUE(framesOf(EXP_CMD_WRITE_ROM).empty());
    EXPECT_EQ(nodeRom(3, 0x6028, 8), (Bytes{0x03, 0xC2, 0x00, 0x00, 0x12, 0x34, 0x56, 0x78}));
    EXPECT_EQ(nodeRom(3, 0x780F, 3), (Bytes{0x37, 0x02, 0x80}));
    EXPECT_TRUE(DeviceWordBits::Stored::test(model->Expanders[3].Devices[kDeviceSlot].DeviceWord));
}

TEST_F(DeviceProgramTest, StoredEntryOfAnotherTypeLeadsToASearch) {
    ChildDeviceRecord& d = addTumx(0);
    // Cleared so that the search comes only from the entry's type not matching.
    DeviceWordBits::RadioPending::assign(d.DeviceWord, 0);
    // The CN already holds an entry of type 0x01 in slot 5 while the record is a TUMX, type 3.
    setCnRom(0x6028, {0x01, 0x00, 0x00, 0x00});
    offer(kTumx);

    run(PROG_OP_PROGRAM);
    const auto shown = messages.shown();
    // Two messages: a warning with an OK button, then the success after the single search.
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].text,
              "Attention, detector was removed from Ostra,\r\nthat is why its reinitiation required!");
    EXPECT_EQ(shown[0].caption, "Setting unsynchronization!");
    EXPECT_EQ(shown[0].buttons, MsgButtons::Ok);
    EXPECT_EQ(shown[1].text, "Programming has successfully completed!");
    EXPECT_EQ(framesOf(EXP_CMD_SEARCH_START).size(), 1u);
    EXPECT_EQ(nodeRom(0, 0x6028, 8), (Bytes{0x03, 0xC2, 0x00, 0x00, 0x12, 0x34, 0x56, 0x78}));
}

TEST_F(DeviceProgramTest, SearchWithoutTheExpectedDeviceWritesNothing) {
    const struct {
        const char* name;
        std::optional<sim::OfferedDevice> offered;
        std::vector<std::string> texts;
    } cases[] = {
        {"a keyfob answers and is declined",
         sim::OfferedDevice{4, 3, {1, 2, 3, 4}, true},
         {"Found device:\t''GYT (Remote control)''\n\t\t\t(or similar to it by parameters)\n\nInstead of "
          "expected:\t''TUMX (Magnetic/Universal)''. \n\n Continue searching?"}},
        {"nothing answers before Cancel", std::nullopt, {}},
    };
    // Each case re-adds the device and clears requests, so the counts checked below belong to that
    // case alone.
    for (const auto& c : cases) {
        messages.clear();
        device().clearRequests();
        addTumx(0);
        device().withState([&](sim::ExpanderState& s) { s.offeredDevice = c.offered; });
        // The user gives up once the search has run for a while.
        int searchPumps = 0;
        // Called on each UI pump; once the status shows the search is running, the 101st such pump
        // presses Cancel, so the search stops even when nothing answers.
        view.onPump = [&](int) {
            // rfind with start 0 tests only whether the status starts with this text.
            if (view.statuses.back().rfind("Available devices", 0) == 0 && ++searchPumps > 100)
                dialog->PressCancel();
        };
        EXPECT_EQ(run(PROG_OP_PROGRAM), DialogEnd::Cancel) << c.name;
        EXPECT_EQ(messages.texts(), c.texts) << c.name;
        if (!c.texts.empty()) {
            EXPECT_EQ(messages.shown()[0].caption, "Device type error") << c.name;
        }
        // The search is ended once, even when the user cancels.
        EXPECT_EQ(framesOf(EXP_CMD_SEARCH_END).size(), 1u) << c.name;
        EXPECT_TRUE(framesOf(EXP_CMD_WRITE_ROM).empty()) << c.name;
        // The subtype and the pending flag are unchanged, so the model still shows the device as
        // never written.
        EXPECT_EQ(model->DeviceSubtypes[0][kDeviceSlot], 0) << c.name;
        EXPECT_TRUE(DeviceWordBits::RadioPending::test(model->Expanders[0].Devices[kDeviceSlot].DeviceWord))
            << c.name;
        EXPECT_FALSE(port.IsOpen()) << c.name;
        // Cleared so the handler does not press Cancel in the next case.
        view.onPump = nullptr;
    }
}

TEST_F(DeviceProgramTest, ChangedStepLevelIsCarriedByRemoteCommands) {
    // Stored with no pending flag, so it is synchronised rather than searched for.
    ChildDeviceRecord& d = addDevice(*model, 0, kDeviceSlot, 3, 2);
    d.RadioSettings[0] = 0xF3;  // control period index 0
    d.RadioSettings[1] = 0x80;
    d.RadioSettings[2] = 0x89;
    // The CN's entry already matches; only the middle radio byte differs from the record, 0x10 on
    // the device and 0x80 in the model.
    setCnRom(0x6028, {0x43, 0x00, 0x00, 0x00});
    setCnRom(0x780F, {0xF3, 0x10, 0x89});

    run(PROG_OP_PROGRAM);
    EXPECT_EQ(messages.texts(), std::vector<std::string>{"Programming has successfully completed!"});
    // The change is sent to the device as these three remote commands instead of through a new
    // search.
    EXPECT_EQ(received(kDeviceSlot), (std::vector<std::uint8_t>{0xD0, 0xD0, 0x50}));
    EXPECT_TRUE(framesOf(EXP_CMD_SEARCH_START).empty());
    EXPECT_EQ(nodeRom(0, 0x780F, 3), (Bytes{0xF3, 0x80, 0x89}));
    // Without a search only the first four entry bytes are written.
    EXPECT_EQ(framesOf(EXP_CMD_WRITE_ROM).front(), requestFrame({0x03, 0x60, 0x28, 0x43, 0x00, 0x00, 0x00}));
}

TEST_F(DeviceProgramTest, CheckOnlyNeedsNoLinkAndSendsNothing) {
    dialog->m_nParam = kDeviceSlot;
    // With the last argument true only the check runs: the first pair differs in its third byte
    // and yields nonzero, the second yields 0.
    const int uncarried = dialog->SyncDeviceSettings({0x77, 0x00, 0x90}, {0x77, 0x00, 0x80}, 1, 0, true);
    EXPECT_NE(uncarried, 0);
    EXPECT_EQ(dialog->SyncDeviceSettings({0xF8, 0, 0}, {0xFC, 0, 0}, 4, 0, true), 0);
    // The port is closed, and the wire shows that neither check sent a frame.
    port.Close();
    EXPECT_TRUE(wire().empty());
}

TEST_F(DeviceProgramTest, ShortRangeDeviceAsksWhetherToSearchAgain) {
    addTumx(0);
    sim::OfferedDevice shortRange = kTumx;
    shortRange.longRange = false;
    offer(shortRange);
    // Queued in order: the first question gets Yes and searches again, the second gets No and
    // accepts the device as found.
    messages.answer(MsgAnswer::Yes);  // search again
    messages.answer(MsgAnswer::No);   // then take it as it is

    run(PROG_OP_PROGRAM);
    const std::string question =
        "Programmable device doesn't support the long-range mode.\nFor use of long-range mode \neqipment "
        "must "
        "have the firmware version 2 and later. \nContinue devices search ?";
    EXPECT_EQ(messages.texts(),
              (std::vector<std::string>{question, question, "Programming has successfully completed!"}));
    EXPECT_EQ(messages.shown()[0].caption, "Software version error");
    // Two searches started but only one end frame was sent.
    EXPECT_EQ(framesOf(EXP_CMD_SEARCH_START).size(), 2u);
    EXPECT_EQ(framesOf(EXP_CMD_SEARCH_END).size(), 1u);
    // Bytes 4 through 7 of slot 5's entry (0x6028 + 4) hold the identifier of the device that was
    // accepted.
    EXPECT_EQ(nodeRom(0, 0x602C, 4), (Bytes{0x12, 0x34, 0x56, 0x78}));
}

TEST_F(DeviceProgramTest, GlobalKeyfobRegisteredOnTheCnGoesToEveryExpander) {
    constexpr int kGlobalSlot = 49;
    addExpander(*model, 1, 0x100);
    addExpander(*model, 2, 0x200);
    makeNetwork();
    ASSERT_TRUE(network->addExpander(1, 0x100));
    ASSERT_TRUE(network->addExpander(2, 0x200));
    for (int x = 0; x < 3; ++x) {
        // Only the CN's record is pending and carries block index 2; the other expanders start
        // with block 0.
        ChildDeviceRecord& d =
            addDevice(*model, x, kGlobalSlot, 4, 1, x == 0 ? DeviceWordBits::RadioPending::kMask : 0);
        d.DeviceOptions = kDeviceOptionGlobal;
        d.DeviceBlockByte = x == 0 ? 2 : 0;
    }
    offer(sim::OfferedDevice{4, 1, {0xA1, 0xB2, 0xC3, 0xD4}, true});
    dialog->m_nParam = kGlobalSlot;
    // Yes to the question about sending the global device to all expanders.
    messages.answer(MsgAnswer::Yes);

    run(PROG_OP_PROGRAM);
    EXPECT_EQ(messages.texts(),
              (std::vector<std::string>{"Device is global,\nsend its parameters to all expanders "
                                        "of the network?",
                                        "Programming has successfully completed!"}));
    EXPECT_EQ(model->GlobalDeviceData[1][0], 0xA1);
    EXPECT_EQ(model->GlobalDeviceData[1][3], 0xD4);
    // Every expander gets the CN's entry: type with subtype, options, the CN's block index, identifier.
    const Bytes entry{0x24, 0x00, 0x01, 0x02, 0xA1, 0xB2, 0xC3, 0xD4};
    // Slot 49's entry: 0x6000 + 8 * 49 = 0x6188.
    EXPECT_EQ(nodeRom(0, 0x6188, 8), entry);
    // Expanders 1 and 2 get the same bytes, the CN's block index included, and their records
    // become stored with subtype 1.
    for (int x = 1; x < 3; ++x) {
        EXPECT_EQ(nodeRom(x, 0x6188, 8), entry) << x;
        EXPECT_TRUE(DeviceWordBits::Stored::test(model->Expanders[x].Devices[kGlobalSlot].DeviceWord)) << x;
        EXPECT_EQ(model->DeviceSubtypes[x][kGlobalSlot], 1) << x;
    }
}

TEST_F(DeviceProgramTest, GlobalKeyfobIsRemovedFromEveryExpander) {
    constexpr int kGlobalSlot = 48;
    addExpander(*model, 1, 0x100);
    addExpander(*model, 2, 0x200);
    makeNetwork();
    ASSERT_TRUE(network->addExpander(1, 0x100));
    ASSERT_TRUE(network->addExpander(2, 0x200));
    // The same stored entry for slot 48 (0x6000 + 8 * 48 = 0x6180) is placed on every expander, so
    // the removal must reach each of them.
    const Bytes stored{0x04, 0x00, 0x01, 0x03, 9, 8, 7, 6};
    for (int x = 0; x < 3; ++x) {
        ChildDeviceRecord& d = addDevice(*model, x, kGlobalSlot, 4);
        d.DeviceOptions = kDeviceOptionGlobal;
        d.DeviceBlockByte = x == 0 ? 3 : 0;
        if (x == 0)
            setCnRom(0x6180, stored);
        else
            setNodeRom(x, 0x6180, stored);
    }
    // The CN's extension block, filled with 0x55 so that clearing it to zero can be seen.
    setCnRom(0x6260, Bytes(32, 0x55));
    dialog->m_nParam = kGlobalSlot;
    messages.answer(MsgAnswer::Yes);

    EXPECT_EQ(run(PROG_OP_REMOVE), DialogEnd::Ok);
    EXPECT_EQ(messages.texts(),
              (std::vector<std::string>{"Device is global,\nremove it from network all expanders?",
                                        "Removing has successfully completed!"}));
    // The question to remove the device everywhere defaults to No; the queued Yes overrides it.
    EXPECT_EQ(messages.shown()[0].defaultAnswer, MsgAnswer::No);
    const Bytes blank{0xFF, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(nodeRom(0, 0x6180, 8), blank);
    EXPECT_EQ(nodeRom(1, 0x6180, 8), blank);
    EXPECT_EQ(nodeRom(2, 0x6180, 8), blank);
    EXPECT_EQ(nodeRom(0, 0x6260, 32), Bytes(32, 0));
    // Slot 48's radio bytes at 0x7800 + 3 * 48 = 0x7890 are set to 0xFF.
    EXPECT_EQ(nodeRom(0, 0x7890, 3), (Bytes{0xFF, 0xFF, 0xFF}));
    for (int x = 1; x < 3; ++x) EXPECT_FALSE(isDevicePresent(model->Expanders[x].Devices[kGlobalSlot])) << x;
    EXPECT_TRUE(inOrder(wire(), {requestFrame({EXP_CMD_LOG_EVENT, 0x45, 0x80, 48, 0x00, 0x00})}));
}

TEST_F(DeviceProgramTest, KeyfobOfExpanderThreeIsRemovedByRadio) {
    addExpander(*model, 3, kDeviceExpander3);
    makeNetwork();
    ASSERT_TRUE(network->addExpander(3, kDeviceExpander3));
    // Block index 4 maps to the 32 bytes at 0x6280 on expander 3, filled with 0x55 below.
    addDevice(*model, 3, 6, 4).DeviceBlockByte = 4;
    // Slot 6's entry starts at 0x6000 + 8 * 6 = 0x6030.
    setNodeRom(3, 0x6030, {0x04, 0x00, 0x00, 0x04});
    setNodeRom(3, 0x6280, Bytes(32, 0x55));
    dialog->m_nExpander = 3;
    dialog->m_nParam = 6;

    EXPECT_EQ(run(PROG_OP_REMOVE), DialogEnd::Ok);
    EXPECT_EQ(messages.texts(), std::vector<std::string>{"Removing has successfully completed!"});
    EXPECT_EQ(network->taken().size(), 6u);  // entry, radio bytes, the block in four packets
    EXPECT_EQ(nodeRom(3, 0x6030, 8), (Bytes{0xFF, 0, 0, 0, 0, 0, 0, 0}));
    // Slot 6's radio bytes sit at 0x7800 + 3 * 6 = 0x7812.
    EXPECT_EQ(nodeRom(3, 0x7812, 3), (Bytes{0xFF, 0xFF, 0xFF}));
    EXPECT_EQ(nodeRom(3, 0x6280, 32), Bytes(32, 0));
    EXPECT_TRUE(framesOf(EXP_CMD_WRITE_ROM).empty());
    EXPECT_TRUE(inOrder(wire(), {requestFrame({EXP_CMD_LOG_EVENT, 0x45, 0x80, 0x06, 0x00, 0x30})}));
    EXPECT_EQ(view.statuses.back(), "Programming completion");
}

TEST_F(DeviceProgramTest, RemoteReadingOfAGlobalSlotActuatingBlockKeepsItsBlock) {
    constexpr int kZefSlot = 50;
    addExpander(*model, 3, kDeviceExpander3);
    makeNetwork();
    ASSERT_TRUE(network->addExpander(3, kDeviceExpander3));
    // A device in slot 50 that uses block 2; the model's copy of that block is filled with 0x5A,
    // and the node's copy at 0x6240 with 0x11, so the test can tell whether a read copied the
    // block.
    ChildDeviceRecord& d = addDevice(*model, 3, kZefSlot, 14);
    d.DeviceBlockByte = 2;
    std::fill(std::begin(model->Expanders[3].ExtBlocks[2].Bytes),
              std::end(model->Expanders[3].ExtBlocks[2].Bytes), 0x5A);
    // A marker word that a read must not overwrite.
    model->DeviceWords[3][kZefSlot] = 0x1234;
    // Slot 50's entry is at 0x6000 + 8 * 50 and its radio bytes at 0x7800 + 3 * 50, the same
    // layout the other tests use.
    setNodeRom(3, 0x6000 + 8 * kZefSlot, {0x0E, 0x21, 0x68, 0x02, 0, 0, 0, 0});
    setNodeRom(3, 0x7800 + 3 * kZefSlot, {0x06, 0xAC, 0x00});
    setNodeRom(3, 0x6240, Bytes(32, 0x11));
    dialog->m_nExpander = 3;
    dialog->m_nParam = kZefSlot;

    EXPECT_EQ(run(PROG_OP_READ), DialogEnd::Cancel);
    EXPECT_EQ(messages.texts(), std::vector<std::string>{"Properties reading is a success!"});
    // Only two remote reads; the block is not fetched.
    EXPECT_EQ(network->taken().size(), 2u);  // the entry and the radio bytes
    // The model's block keeps its 0x5A bytes instead of taking the node's 0x11 bytes.
    EXPECT_EQ(model->Expanders[3].ExtBlocks[2].Bytes[0], 0x5A);
    EXPECT_EQ(model->Expanders[3].ExtBlocks[2].Bytes[31], 0x5A);
    EXPECT_EQ(model->DeviceWords[3][kZefSlot], 0x1234);
    const ChildDeviceRecord& read = model->Expanders[3].Devices[kZefSlot];
    // The partition, options and radio byte come from the node's entry and radio bytes, so the
    // read did fill the record itself.
    EXPECT_EQ(DeviceWordBits::Partition::get(read.DeviceWord), 1u);
    EXPECT_EQ(read.DeviceOptions, 0x68);
    EXPECT_EQ(read.RadioSettings[1], 0xAC);
}

}  // namespace
}  // namespace vessari::test
