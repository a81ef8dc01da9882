// The RAM/ROM tool's inputs and its one-session exchanges against the simulated expander.
#include <cstring>

#include "core/link/ram_rom_access.h"
#include "core/model/access_code.h"
#include "tests/core/link/link_fixture.h"

namespace vessari::test {
namespace {

// The fourth frame of every successful session in these tests, sent after the tool's one read or
// write request.
const Bytes kEndFrame{0xDA, 0x00, 0x06, 0xDC};

// Each test drives RamRomAccess, which opens and closes the fixture's port by itself for one
// session of poll, login, request and end.
class RamRomTest : public LinkTest {
protected:
    // The model is zeroed and the first expander record gets kDefaultAccessCode, the same code the
    // failure test gives back to the device so later logins succeed.
    RamRomTest() {
        std::memset(model.get(), 0, sizeof(SystemModel));
        storeAccessCode(model->Expanders[0].AccessCode, kDefaultAccessCode);
    }
    // The tool opens the port itself.
    void SetUp() override { ASSERT_TRUE(sim.ok()); }

    // The model lives on the heap and must be declared before tool, which is built from a
    // reference to *model.
    std::unique_ptr<SystemModel> model = std::make_unique<SystemModel>();
    RamRomAccess tool{port, *model};
};

// HexFilter keeps hex digits in lower case and drops everything else. QuantityForData counts whole
// bytes: "0a 1B 2" filters to five digits, so two bytes. Forty digits make twenty bytes, capped at
// 16, and empty text gives "0".
TEST(RamRomInputs, FiltersQuantitiesAndCaptions) {
    EXPECT_EQ(HexFilter("0a 1B 2"), "0a1b2");
    EXPECT_EQ(HexFilter("x6000h:Z"), "6000");
    EXPECT_EQ(QuantityForData("0a 1B 2"), "2");
    EXPECT_EQ(QuantityForData(std::string(40, 'f')), "16");
    EXPECT_EQ(QuantityForData(""), "0");
    EXPECT_EQ(RamRomCaption(kRamRomRead, kRamRomRam), "ReadingRAM");
    EXPECT_EQ(RamRomCaption(kRamRomWrite, kRamRomSettings), "RecordROM");
    const RamRomInputs start;
    EXPECT_EQ(start.address, "0");
    EXPECT_EQ(start.quantity, "16");
    EXPECT_EQ(start.data, "");
    EXPECT_EQ(start.operation, kRamRomRead);
    EXPECT_EQ(start.memory, kRamRomRam);
}

TEST_F(RamRomTest, WritesTheWholeBytesOfTheDataText) {
    // Only the whole bytes 0a and 1b are written; the lone trailing digit 2 is dropped, matching
    // the quantity of 2.
    RamRomInputs in{"0a 1B 2", "6000", "2", kRamRomWrite, kRamRomSettings};
    EXPECT_EQ(tool.Execute(in), kRamRomDone);
    const Bytes write{0xDA, 0x04, 0x03, 0x60, 0x00, 0x0A, 0x1B, 0xAC};
    // The session goes out in order: poll, login, the write request, then the end frame.
    EXPECT_EQ(wire(), (std::vector<Bytes>{kPollFrame, kLoginFrame4725, write, kEndFrame}));
    device().withState([](sim::ExpanderState& s) {
        EXPECT_EQ(s.memory.rom(0x6000), 0x0A);
        EXPECT_EQ(s.memory.rom(0x6001), 0x1B);
    });
    // The tool closes the port after a successful session, and success shows no message box.
    EXPECT_FALSE(port.IsOpen());
    EXPECT_TRUE(messages.texts().empty());
}

TEST_F(RamRomTest, ReadsAtMostSixteenBytesAndShowsThem) {
    device().withState([](sim::ExpanderState& s) {
        for (int k = 0; k < 20; ++k) s.memory.setRom(0x6000 + k, static_cast<std::uint8_t>(0xA0 + k));
    });
    // Twenty bytes are asked for, yet only sixteen are read.
    RamRomInputs in{"", "6000", "20", kRamRomRead, kRamRomSettings};
    EXPECT_EQ(tool.Execute(in), kRamRomDone);
    const auto frames = wire();
    ASSERT_EQ(frames.size(), 4u);
    EXPECT_EQ(frames[2], (Bytes{0xDA, 0x03, 0x01, 0x60, 0x00, 0x10, 0xA8}));
    // Each byte read is shown as two lower-case hex digits followed by a space, for the sixteen
    // bytes a0 to af.
    EXPECT_EQ(in.data, "a0 a1 a2 a3 a4 a5 a6 a7 a8 a9 aa ab ac ad ae af ");
}

TEST_F(RamRomTest, LongAddressKeepsItsLowSixteenBitsAndRamIsReadByItsCommand) {
    device().withState([](sim::ExpanderState& s) { s.memory.setRam(0x0123, 0x5C); });
    // The address text ab0123 keeps only its low sixteen bits, 0x0123, and the RAM is chosen as
    // the memory.
    RamRomInputs in{"", "ab0123", "1", kRamRomRead, kRamRomRam};
    EXPECT_EQ(tool.Execute(in), kRamRomDone);
    EXPECT_EQ(wire()[2], (Bytes{0xDA, 0x03, 0x00, 0x01, 0x23, 0x01, 0xFA}));
    EXPECT_EQ(in.data, "5c ");
}

// Each bad field is refused with a single error box before the port is touched. The address zz
// filters to nothing. A write whose data is the single digit 7 holds no whole byte.
TEST_F(RamRomTest, RefusesEmptyOrMeaninglessFieldsBeforeAnyExchange) {
    struct Case {
        RamRomInputs in;
        const char* text;
    };
    const Case cases[] = {
        {{"", "", "16", kRamRomRead, kRamRomRam}, "Address field - empty line!"},
        {{"", "zz", "16", kRamRomRead, kRamRomRam}, "Address field - empty line!"},
        {{"", "0", "", kRamRomRead, kRamRomRam}, "Quantity data field - empty line!"},
        {{"", "0", "0", kRamRomRead, kRamRomRam}, "Quantity data field - empty line!"},
        {{"", "0", "ab", kRamRomRead, kRamRomRam}, "Quantity data field - empty line!"},
        {{"", "0", "16", kRamRomWrite, kRamRomRam}, "Data field - empty line!"},
        {{"7", "0", "16", kRamRomWrite, kRamRomRam}, "Data field - empty line!"},
    };
    for (const Case& c : cases) {
        messages.clear();
        RamRomInputs in = c.in;
        EXPECT_EQ(tool.Execute(in), kRamRomEmptyField) << c.text;
        const auto shown = messages.shown();
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].text, c.text);
        EXPECT_EQ(shown[0].caption, "Error");
        EXPECT_EQ(shown[0].icon, MsgIcon::Error);
    }
    // Not one frame reached the device across all the cases.
    EXPECT_TRUE(wire().empty());
}

// The login uses the record's current AccessCode 0x1111, not the pending NewAccessCode 0x2222. The
// pending bit stays set, and the device keeps 0x1111.
TEST_F(RamRomTest, LogsInWithTheCnCodeAndLeavesItsPendingChangePending) {
    ExpanderRecord& cn = model->Expanders[0];
    storeAccessCode(cn.AccessCode, makeAccessCode(0x1111));
    storeAccessCode(cn.NewAccessCode, makeAccessCode(0x2222));
    ExpanderStateBits::CodeChangePending::assign(cn.ExpanderState, 1);
    device().withState([](sim::ExpanderState& s) { s.accessCode = makeAccessCode(0x1111); });
    RamRomInputs in{"", "0", "1", kRamRomRead, kRamRomRam};
    EXPECT_EQ(tool.Execute(in), kRamRomDone);
    EXPECT_EQ(wire()[1], (Bytes{0xDA, 0x04, 0x07, 0x11, 0x11, 0xA5, 0x5A, 0x26}));
    EXPECT_TRUE(ExpanderStateBits::CodeChangePending::test(cn.ExpanderState));
    device().withState([](sim::ExpanderState& s) { EXPECT_EQ(s.accessCode, makeAccessCode(0x1111)); });
}

// Each failure returns its own result code, and every one leaves the port closed.
TEST_F(RamRomTest, LinkFailuresGiveTheirResultsWithThePortClosed) {
    {
        device().injectFault(sim::Fault::Silence);
        RamRomInputs in;
        EXPECT_EQ(tool.Execute(in), kRamRomNoConnection);
        EXPECT_EQ(messages.texts(), std::vector<std::string>{"No response from expander!"});
        EXPECT_FALSE(port.IsOpen());
    }
    // The silence fault is cleared so that the wrong-code block fails only at its login.
    device().withFaults([](sim::FaultPlan& f) { f.clear(); });
    {
        messages.clear();
        // A device code that differs from the model's makes the login fail, which gives
        // kRamRomNoConnection.
        device().withState([](sim::ExpanderState& s) { s.accessCode = makeAccessCode(0x9999); });
        RamRomInputs in;
        EXPECT_EQ(tool.Execute(in), kRamRomNoConnection);
        EXPECT_FALSE(port.IsOpen());
        device().withState([](sim::ExpanderState& s) {
            // The device gets its default code back and its loginPauseUntil set to 0 before the
            // next block logs in.
            s.accessCode = kDefaultAccessCode;
            s.loginPauseUntil = 0;
        });
    }
    {
        messages.clear();
        // Polling and login succeed here, but the read is refused, which gives
        // kRamRomExchangeFailed rather than a connection failure.
        RamRomInputs in{"", "0ff0", "16", kRamRomRead, kRamRomRam};  // beyond the RAM
        EXPECT_EQ(tool.Execute(in), kRamRomExchangeFailed);
        EXPECT_FALSE(port.IsOpen());
    }
    {
        messages.clear();
        device().injectFault(sim::Fault::Silence, sim::FaultPlan::kAlways, 3);  // poll, login, read answer
        RamRomInputs in;
        // The exchange itself got through, so only the closing of the session failed.
        EXPECT_EQ(tool.Execute(in), kRamRomEndFailed);
        EXPECT_FALSE(port.IsOpen());
    }
}

// Answers every box by running a repeat tick, as the timer would from the box's own loop.
class TickingMessages final : public MessageService {
public:
    // Records every text, and when a tool is set, notes whether that tool is still running and
    // runs a nested RepeatTick from inside the box.
    MsgAnswer show(const std::string& text, const std::string&, MsgIcon, MsgButtons, std::optional<MsgAnswer>) override {
        texts.push_back(text);
        if (tool != nullptr) {
            wasRunning = tool->IsRunning();
            nestedResult = tool->RepeatTick(*inputs);
        }
        return MsgAnswer::Ok;
    }
    RamRomAccess* tool = nullptr;
    RamRomInputs* inputs = nullptr;
    std::vector<std::string> texts;
    bool wasRunning = false;
    bool nestedResult = false;
};

// A repeat tick runs one whole Execute. It returns true on success and false on the first failure.
TEST_F(RamRomTest, RepeatStopsAtTheFirstFailureAndSkipsATickWhileRunning) {
    RamRomInputs in{"", "0", "1", kRamRomRead, kRamRomRam};
    EXPECT_TRUE(tool.RepeatTick(in));
    EXPECT_EQ(wire().size(), 4u);

    TickingMessages ticking;
    // A second port whose message boxes are TickingMessages, so the failure box runs a nested
    // tick.
    CComPort tickingPort{clock, ticking, settings, monitor};
    RamRomAccess repeated{tickingPort, *model};
    ticking.tool = &repeated;
    ticking.inputs = &in;
    // The request log is cleared so the count checked at the end covers only the repeated tool's
    // frames.
    device().clearRequests();
    device().injectFault(sim::Fault::Silence);
    EXPECT_FALSE(repeated.RepeatTick(in));
    EXPECT_FALSE(repeated.IsRunning());
    // The tick inside the failure message ran nothing: only the five polls of the one execution went out.
    EXPECT_TRUE(ticking.wasRunning);
    // A tick that arrives while the tool is running sends nothing, yet it still reports true, so
    // the repeat is not stopped by it.
    EXPECT_TRUE(ticking.nestedResult);
    EXPECT_EQ(ticking.texts, std::vector<std::string>{"No response from expander!"});
    EXPECT_EQ(wire().size(), 5u);
}

}  // namespace
}  // namespace vessari::test
