// Programming an expander or router wired to the PC: the records on the wire, the change notice and the
// restart, the checks that refuse, the marks, and Cancel between records.
#include <algorithm>
#include <filesystem>
#include <optional>

#include "core/model/access_code.h"
#include "platform/port_announcement.h"
#include "tests/core/programming/program/program_fixture.h"

namespace vessari::test {
namespace {

constexpr const char* kSuccess = "Programming has successfully completed!";
const Bytes kEndSession = requestFrame({EXP_CMD_END_SESSION});

// A static TMEK CN programmed locally: its records in writing order.
const std::vector<std::uint16_t> kStaticCnRecords = {
    0x6000, 0x67A2, 0x67A4, 0x6780, 0x6640, 0x6684, 0x66C0, 0x6700, 0x67A8, 0x6608, 0x67A6, 0x67BA,
    0x67A0, 0x6620, 0x67B8, 0x67C0, 0x7A90, 0x7600, 0x7620, 0x7640, 0x7660, 0x7680, 0x76A0, 0x76C0,
    0x76E0, 0x7700, 0x7720, 0x7740, 0x7760, 0x7780, 0x77A0, 0x77C0, 0x77E0, 0x6760, 0x7800,
};

std::vector<std::uint16_t> addressesOf(const std::vector<Bytes>& frames) {
    std::vector<std::uint16_t> out;
    for (const Bytes& f : frames) out.push_back(frameAddress(f));
    return out;
}

TEST_F(ProgramTest, StaticCnIsWrittenRecordByRecordThenNotedAndRestarted) {
    wireNode(0, kOwnSystemCode, 0x58);
    setSaved(*model, true);
    ExpanderStateBits::Changed::assign(model->Expanders[0].ExpanderState, 1);
    const auto start = clock.now();

    EXPECT_EQ(dialog->OnTimer(), DialogEnd::Cancel);

    EXPECT_EQ(messages.texts(), std::vector<std::string>{kSuccess});
    const auto writes = framesOf(EXP_CMD_WRITE_ROM);
    ASSERT_EQ(addressesOf(writes), kStaticCnRecords);
    const ExpanderImage image = BuildExpanderImage(*model, 0, false);
    ASSERT_EQ(image.size(), writes.size());
    for (std::size_t k = 0; k < image.size(); ++k) {
        EXPECT_EQ(writtenBytes(writes[k]), blockBytes(image[k])) << k;
        EXPECT_EQ(nodeRom(0, image[k].address, image[k].count), blockBytes(image[k])) << k;
    }
    // Programming event 0x41 of expander 0, then the restart; the session is not ended otherwise.
    const std::vector<Bytes> tail{{0xDA, 0x05, 0x09, 0x41, 0x80, 0x00, 0x00, 0x00, 0x17}, kRestart};
    EXPECT_EQ(framesAfterWrites(), tail);
    device().withState([](const sim::ExpanderState& s) {
        EXPECT_EQ(s.restarts, 1);
        EXPECT_EQ(s.sessionsEnded, 0);
    });
    EXPECT_FALSE(port.IsOpen());
    // 120 ms after each record, 300 ms before the restart and 1000 ms after it.
    EXPECT_GE(clock.now() - start, 35u * 120 + 300 + 1000);

    EXPECT_EQ(model->ExpanderIdentity[0], 0x58);
    EXPECT_TRUE(ExpanderStateBits::Programmed::test(model->Expanders[0].ExpanderState));
    EXPECT_FALSE(ExpanderStateBits::Changed::test(model->Expanders[0].ExpanderState));
    EXPECT_FALSE(isSaved(*model));

    // The bar: 100 k / last after each record, then the restart's 0, 50 and 100.
    std::vector<int> bars{0};
    for (int k = 0; k < 35; ++k) bars.push_back(100 * k / 34);
    bars.insert(bars.end(), {100, 0, 50, 100});
    ASSERT_GE(view.bars.size(), bars.size());
    EXPECT_TRUE(std::equal(bars.rbegin(), bars.rend(), view.bars.rbegin()));
    const auto programming = std::find(view.statuses.begin(), view.statuses.end(), "Expander programming");
    ASSERT_NE(programming, view.statuses.end());
    EXPECT_EQ(view.statuses.back(), "Expander restart ...");
}

TEST_F(ProgramTest, IdentityDecidesTheExtraBlockAndTheChangeNotice) {
    const struct {
        std::uint8_t identity;
        bool extraBlock;
    } cases[] = {{0x11, true}, {0x12, false}};
    for (const auto& c : cases) {
        device().clearRequests();
        wireNode(0, kOwnSystemCode, c.identity);
        ASSERT_EQ(program(0), kRunOk) << int(c.identity);
        const auto writes = framesOf(EXP_CMD_WRITE_ROM);
        const bool extra = writtenBytes(writes.back()) == Bytes(kExtraBlock.begin(), kExtraBlock.end());
        EXPECT_EQ(extra, c.extraBlock) << int(c.identity);
        EXPECT_EQ(frameAddress(writes.back()), c.extraBlock ? kRomExtraBlock : kRomTechAlarmMasks);
        // A single-antenna kind keeps no programming events: the restart follows the records.
        EXPECT_EQ(framesAfterWrites(), std::vector<Bytes>{kRestart}) << int(c.identity);
    }
}

TEST_F(ProgramTest, ChangeNoticeTakesTheFormTheFirmwareKnows) {
    connectDirectly();
    const std::array<std::uint8_t, 5> programmingEvent{0x41, 0x80, 0x07, 0x00, 0x70};
    const std::array<std::uint8_t, 5> deviceRemoval{0x45, 0x80, 0x0C, 0x05, 0x30};
    const struct {
        std::uint8_t identity;
        std::array<std::uint8_t, 5> event;
        std::vector<Bytes> frames;
    } cases[] = {
        {0x11, programmingEvent, {}},
        {0x27, programmingEvent, {}},
        {0x3A, programmingEvent, {}},
        {0x58, programmingEvent, {requestFrame({0x09, 0x41, 0x80, 0x07, 0x00, 0x70})}},
        {0x43, deviceRemoval, {requestFrame({0x09, 0x45, 0x80, 0x0C, 0x05, 0x30})}},
        // Version 2 and older: four bytes, and device events become the programming event of the expander.
        {0x42, programmingEvent, {requestFrame({0x09, 0x41, 0x80, 0x07, 0x00})}},
        {0x52, deviceRemoval, {requestFrame({0x09, 0x41, 0x80, 0x03, 0x05})}},
    };
    for (const auto& c : cases) {
        device().clearRequests();
        EXPECT_EQ(dialog->SendChangeNotice(c.event, c.identity), kRunOk) << int(c.identity);
        EXPECT_EQ(wire(), c.frames) << int(c.identity);
    }
}

TEST_F(ProgramTest, ExpanderChecksRefuseWithTheirMessages) {
    struct Case {
        const char* name;
        int node;
        bool dynamic;
        int type;  // the node's ExpanderType in the model
        int number;
        std::uint16_t code;
        std::uint8_t identity;
        int result;
        std::string text;
        std::string caption;
    };
    const Case cases[] = {
        {"another system", 0, false, 0, 0, 0x5678, 0x58, kRunExchangeFailed,
         "Expander, which is connected to a PC, belongs to another system (56XX)",
         "Programming error (different system codes)"},
        {"another number", 5, false, 0, 3, kOwnSystemCode, 0x58, kRunStopped,
         "Expander, which is connected to a PC, has the number 3.",
         "Programming error (expanders' different numbers)"},
        {"old firmware", 0, true, 0, 0, kOwnSystemCode, 0x57, kRunStopped,
         "To work in dynamic routing mode expander must be\r\nfirmware version is not older than 8.\r\n\r\n"
         "Expander, which is connected to a PC, has the firmware version number 7.\r\n\r\nChange of firmware "
         "version number can be executed at the production-plant.",
         "Programming error (version numbers mismatch)"},
        {"kind of another family", 0, false, 0, 0, kOwnSystemCode, 0x28, kRunStopped,
         "PC is connected with device: ''NKV-TL'',\nInstead of expected: ''TMEK''", "Programming error."},
        {"type of another family", 5, false, 2, 5, kOwnSystemCode, 0x58, kRunStopped,
         "PC is connected with device: ''TMEK 2 antennae'',\nInstead of expected: ''TMEF-240''",
         "Programming error."},
    };
    for (const Case& c : cases) {
        device().clearRequests();
        messages.clear();
        setDynamic(*model, c.dynamic);
        addExpander(*model, 5, 0x140, c.type);
        wireNode(c.number, c.code, c.identity);
        EXPECT_EQ(program(c.node), c.result) << c.name;
        ASSERT_EQ(messages.shown().size(), 1u) << c.name;
        EXPECT_EQ(messages.shown()[0].text, c.text) << c.name;
        EXPECT_EQ(messages.shown()[0].caption, c.caption) << c.name;
        EXPECT_EQ(messages.shown()[0].icon, MsgIcon::Error) << c.name;
        EXPECT_TRUE(framesOf(EXP_CMD_WRITE_ROM).empty()) << c.name;
        EXPECT_FALSE(port.IsOpen()) << c.name;
    }
}

TEST_F(ProgramTest, ClearedExpanderIsProgrammedDirectlyAndItsDevicesMarked) {
    addExpander(*model, 2, 0x100);
    addDevice(*model, 2, 3, 1);
    addDevice(*model, 2, 50, 9, 0, 0);  // a global device mirror, not yet stored
    setSaved(*model, true);
    // A cleared expander with whatever number answers for the one requested.
    wireNode(9, kClearedSystemCode, 0x58);

    dialog->m_nExpander = 2;
    EXPECT_EQ(dialog->OnTimer(), DialogEnd::Cancel);
    EXPECT_EQ(messages.texts(), std::vector<std::string>{kSuccess});
    EXPECT_EQ(model->ExpanderIdentity[2], 0x58);
    EXPECT_TRUE(ExpanderStateBits::Programmed::test(model->Expanders[2].ExpanderState));
    EXPECT_FALSE(isSaved(*model));
    for (int slot = 0; slot < kDeviceSlots; ++slot) {
        const std::uint32_t w = model->Expanders[2].Devices[slot].DeviceWord;
        EXPECT_TRUE(DeviceWordBits::NotProgrammed::test(w)) << slot;
        EXPECT_TRUE(DeviceWordBits::RadioPending::test(w)) << slot;
        // Only the mirror the image carried is in the expander now.
        EXPECT_EQ(DeviceWordBits::Stored::test(w), slot == 50) << slot;
    }
    EXPECT_EQ(nodeRom(0, 0x6180 + 8 * 2, 1), Bytes{9});
}

TEST_F(ProgramTest, MirrorsAreMarkedStoredOnlyAfterASuccessfulProgramming) {
    addExpander(*model, 2, 0x100);
    addDevice(*model, 2, 48, 9, 0, 0);
    addDevice(*model, 2, 63, 9, 0, 0);
    wireNode(2, kOwnSystemCode, 0x58);
    // The connections, the check and two records pass; then every answer is an unknown status.
    device().injectFault(sim::Fault::StatusAnswer, sim::FaultPlan::kAlways, 11);

    EXPECT_EQ(program(2), kRunExchangeFailed);
    EXPECT_FALSE(DeviceWordBits::Stored::test(model->Expanders[2].Devices[48].DeviceWord));

    device().withFaults([](sim::FaultPlan& f) { f.clear(); });
    ASSERT_EQ(program(2), kRunOk);
    EXPECT_TRUE(DeviceWordBits::Stored::test(model->Expanders[2].Devices[48].DeviceWord));
    EXPECT_TRUE(DeviceWordBits::Stored::test(model->Expanders[2].Devices[63].DeviceWord));
    EXPECT_FALSE(DeviceWordBits::Stored::test(model->Expanders[2].Devices[49].DeviceWord));
}

TEST_F(ProgramTest, CancelBetweenRecordsEndsTheSessionWithoutRestart) {
    wireNode(0, kOwnSystemCode, 0x58);
    // Pressed once the second record is written; the window is pumped before each record.
    view.onPump = [this](int) {
        if (writesSoFar() == 2) dialog->PressCancel();
    };
    EXPECT_EQ(program(0), kRunStopped);
    EXPECT_EQ(framesOf(EXP_CMD_WRITE_ROM).size(), 2u);
    EXPECT_EQ(framesAfterWrites(), std::vector<Bytes>{kEndSession});
    EXPECT_TRUE(messages.texts().empty());
    EXPECT_FALSE(port.IsOpen());
}

// The adapter is pulled out between two records: the write that follows gets no answer within its tries, the
// run ends as failed with the link's one message, and the port list no longer offers the port.
TEST_F(ProgramTest, AnAdapterUnpluggedWhileWritingEndsWithNoResponse) {
    wireNode(0, kOwnSystemCode, 0x58);
    setSaved(*model, true);
    ExpanderStateBits::Changed::assign(model->Expanders[0].ExpanderState, 1);
    const std::string path = sim.portPath();
    const PortAnnouncement announced(path, "Vessari simulated expander");
    const auto listed = [&] {
        const auto ports = listAnnouncedPorts();
        return std::any_of(ports.begin(), ports.end(),
                           [&](const AnnouncedPort& p) { return p.path == path; });
    };
    ASSERT_TRUE(listed());
    std::optional<std::uint64_t> unpluggedAt;
    view.onPump = [&](int) {
        if (unpluggedAt || writesSoFar() < 2) return;
        sim.unplug();
        unpluggedAt = clock.now();
    };

    EXPECT_EQ(dialog->OnTimer(), DialogEnd::Cancel);

    EXPECT_EQ(dialog->m_nResult, kRunExchangeFailed);
    ASSERT_TRUE(unpluggedAt);
    EXPECT_EQ(writesSoFar(), 2u);
    // Its one message, no success, and the node still marked as changed.
    EXPECT_EQ(messages.texts(), std::vector<std::string>{"No response from device!"});
    EXPECT_TRUE(ExpanderStateBits::Changed::test(model->Expanders[0].ExpanderState));
    EXPECT_TRUE(isSaved(*model));
    EXPECT_FALSE(port.IsOpen());
    // Ten tries, each at most a frame, a read time-out and the pause between tries.
    EXPECT_LT(clock.now() - *unpluggedAt, 10u * (20 + 80 + 80));
    // Tests running beside this one may be given the freed terminal number at once; the list may show the
    // path only while such a terminal holds it.
    const bool stillListed = listed();
    EXPECT_TRUE(!stillListed || std::filesystem::exists(path)) << path << " is listed although it is gone";
}

Bytes loginFrame(std::uint16_t code) {
    return requestFrame({EXP_CMD_LOGIN, static_cast<std::uint8_t>(code >> 8), static_cast<std::uint8_t>(code),
                         kAccessCodeFixed0, kAccessCodeFixed1});
}

Bytes changeFrame(std::uint16_t code, std::uint16_t newCode) {
    return requestFrame({EXP_CMD_LOGIN, static_cast<std::uint8_t>(code >> 8), static_cast<std::uint8_t>(code),
                         kAccessCodeFixed0, kAccessCodeFixed1, static_cast<std::uint8_t>(newCode >> 8),
                         static_cast<std::uint8_t>(newCode), kAccessCodeFixed0, kAccessCodeFixed1});
}

class ProgramCodeTest : public ProgramTest {
protected:
    ProgramCodeTest() { addExpander(*model, 5, 0x140); }

    void setPendingChange(int node, std::uint16_t newCode) {
        auto& e = model->Expanders[node];
        storeAccessCode(e.NewAccessCode, makeAccessCode(newCode));
        ExpanderStateBits::CodeChangePending::assign(e.ExpanderState, 1);
    }
    bool pending(int node) {
        return ExpanderStateBits::CodeChangePending::test(model->Expanders[node].ExpanderState);
    }
    AccessCode modelCode(int node) {
        const auto& c = model->Expanders[node].AccessCode;
        return {c[0], c[1], c[2], c[3]};
    }
    AccessCode deviceCode() {
        return device().withState([](sim::ExpanderState& s) { return s.accessCode; });
    }
};

// The PC wired to the requested node, or to a cleared node that becomes it: the first login carries the
// current code alone; once identified, the session ends and a login of its own carries the change, and the
// model records the new code only after it.
TEST_F(ProgramCodeTest, PendingChangeGoesToTheRequestedNodeOnceIdentified) {
    const struct {
        const char* name;
        int node;
        int wired;
        std::uint16_t systemCode;
    } cases[] = {
        {"expander 5", 5, 5, kOwnSystemCode},
        {"cleared node", 5, 9, kClearedSystemCode},
        {"the CN", 0, 0, kOwnSystemCode},
    };
    for (const auto& c : cases) {
        device().clearRequests();
        device().withState([](sim::ExpanderState& s) {
            s.accessCode = kDefaultAccessCode;
            s.loggedIn = false;
        });
        storeAccessCode(model->Expanders[c.node].AccessCode, kDefaultAccessCode);
        setPendingChange(c.node, 0x1234);
        wireNode(c.wired, c.systemCode, 0x58);

        ASSERT_EQ(program(c.node), kRunOk) << c.name;

        EXPECT_EQ(framesOf(EXP_CMD_LOGIN),
                  (std::vector<Bytes>{loginFrame(0x4725), changeFrame(0x4725, 0x1234)}))
            << c.name;
        const auto all = wire();
        const auto change = std::find(all.begin(), all.end(), changeFrame(0x4725, 0x1234));
        ASSERT_GE(change - all.begin(), 2) << c.name;
        EXPECT_EQ(*(change - 2), kEndSession) << c.name;  // then the poll
        EXPECT_EQ(deviceCode(), makeAccessCode(0x1234)) << c.name;
        EXPECT_EQ(modelCode(c.node), makeAccessCode(0x1234)) << c.name;
        EXPECT_FALSE(pending(c.node)) << c.name;
        EXPECT_EQ(framesOf(EXP_CMD_RESTART).size(), 1u) << c.name;
    }
}

// Both on the default code, the PC wired to expander 3 while expander 5 is programmed: refused, and
// expander 3 has not taken 5's new code.
TEST_F(ProgramCodeTest, AnotherExpanderOnTheLineDoesNotTakeTheChange) {
    setPendingChange(5, 0x5555);
    wireNode(3, kOwnSystemCode, 0x58);
    EXPECT_EQ(program(5), kRunStopped);
    EXPECT_EQ(messages.texts(),
              std::vector<std::string>{"Expander, which is connected to a PC, has the number 3."});
    EXPECT_EQ(framesOf(EXP_CMD_LOGIN), std::vector<Bytes>{loginFrame(0x4725)});
    EXPECT_EQ(deviceCode(), kDefaultAccessCode);
    EXPECT_EQ(modelCode(5), kDefaultAccessCode);
    EXPECT_TRUE(pending(5));
}

// Expander 5 refuses its own code and lets the CN's in: every later login uses the code that got in.
TEST_F(ProgramCodeTest, NodeThatTookTheCnCodeIsReconnectedWithIt) {
    storeAccessCode(model->Expanders[5].AccessCode, makeAccessCode(0x1111));
    wireNode(5, kOwnSystemCode, 0x58);
    EXPECT_EQ(program(5), kRunOk);
    EXPECT_EQ(framesOf(EXP_CMD_LOGIN),
              (std::vector<Bytes>{loginFrame(0x1111), loginFrame(0x4725), loginFrame(0x4725)}));
    EXPECT_EQ(messages.texts(), std::vector<std::string>{"Wrong access password (or operation parameters)!"});
    EXPECT_EQ(framesOf(EXP_CMD_RESTART).size(), 1u);
    EXPECT_EQ(modelCode(5), makeAccessCode(0x1111));
}

TEST_F(ProgramTest, ACnRefusingItsCodeIsNotAskedAgain) {
    model->Expanders[0].AccessCode[0] = 0x11;
    wireNode(0, kOwnSystemCode, 0x58);
    EXPECT_EQ(program(0), kRunConnectFailed);
    EXPECT_EQ(framesOf(EXP_CMD_LOGIN).size(), 1u);
    EXPECT_EQ(messages.texts(), std::vector<std::string>{"Wrong access password (or operation parameters)!"});
}

TEST_F(ProgramTest, RouterIsWrittenThenNotedAndRestarted) {
    setDynamic(*model, true);
    addExpander(*model, 0, dynamicAddress(0));
    addRouter(*model, 3, false);
    wireNode(19, kOwnSystemCode, 0x58);

    dialog->m_nExpander = 19;
    EXPECT_EQ(dialog->OnTimer(), DialogEnd::Cancel);
    EXPECT_EQ(messages.texts(), std::vector<std::string>{kSuccess});
    const ExpanderImage image = BuildRouterImage(*model, 3, false);
    const auto writes = framesOf(EXP_CMD_WRITE_ROM);
    ASSERT_EQ(writes.size(), image.size());
    for (std::size_t k = 0; k < image.size(); ++k) {
        EXPECT_EQ(frameAddress(writes[k]), image[k].address);
        EXPECT_EQ(writtenBytes(writes[k]), blockBytes(image[k]));
    }
    const std::vector<Bytes> tail{requestFrame({0x09, 0x41, 0x80, 0x03, 0x20, 0x30}), kRestart};
    EXPECT_EQ(framesAfterWrites(), tail);
    EXPECT_EQ(view.statuses.back(), "Router restart ...");
    EXPECT_EQ(model->Routers[3].Identity, 0x58);
    EXPECT_TRUE(RouterFlagsBits::Programmed::test(model->Routers[3].RouterFlags));
    EXPECT_FALSE(port.IsOpen());
}

TEST_F(ProgramTest, RouterChecksRefuseWithTheirMessages) {
    setDynamic(*model, true);
    addRouter(*model, 3);
    const std::string numbers = "Programming error (expanders' different numbers)";
    const struct {
        int number;
        std::uint16_t code;
        std::uint8_t identity;
        int result;
        std::string text;
        std::string caption;
    } cases[] = {
        {21, kOwnSystemCode, 0x58, kRunStopped, "Router to which a PC is connected has number 5.", numbers},
        {4, kOwnSystemCode, 0x58, kRunStopped, "Instead of router PC is connecetd to expander number 4.",
         numbers},
        {19, 0x4321, 0x58, kRunExchangeFailed,
         "Expander, which is connected to a PC, belongs to another system (43XX)",
         "Programming error (different system codes)"},
        {19, kOwnSystemCode, 0x55, kRunStopped,
         "To work in dynamic routing mode expander must be\r\nfirmware version is not older than 8.\r\n\r\n"
         "Expander, which is connected to a PC, has the firmware version number 5.\r\n\r\nChange of firmware "
         "version number can be executed at the production-plant.",
         "Programming error (version numbers mismatch)"},
    };
    for (const auto& c : cases) {
        device().clearRequests();
        messages.clear();
        wireNode(c.number, c.code, c.identity);
        EXPECT_EQ(program(19), c.result) << c.text;
        ASSERT_EQ(messages.shown().size(), 1u) << c.text;
        EXPECT_EQ(messages.shown()[0].text, c.text);
        EXPECT_EQ(messages.shown()[0].caption, c.caption);
        EXPECT_TRUE(framesOf(EXP_CMD_WRITE_ROM).empty());
        EXPECT_FALSE(port.IsOpen());
    }
}

}  // namespace
}  // namespace vessari::test
