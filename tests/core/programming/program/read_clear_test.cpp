// Reading nodes back into the model and clearing them, against the simulated expander and its network.
#include <algorithm>
#include <cstring>

#include "core/model/access_code.h"
#include "core/model/model_defaults.h"
#include "core/programming/blank_image.h"
#include "tests/core/programming/program/program_fixture.h"

namespace vessari::test {
namespace {

// The first 64-byte block read expected; its byte 5 is 0x40, the byte blockReads filters on.
const Bytes kFirstBlockRead = {0xDA, 0x03, 0x01, 0x60, 0x00, 0x40, 0xF8};
// The whole frame, header and last byte included, that must follow the clear's ROM writes, just
// before kRestart.
const Bytes kCodeReset = {0xDA, 0x08, 0x07, 0x47, 0x25, 0xA5, 0x5A, 0xFF, 0xFF, 0xFF, 0xFF, 0x48};

class ReadClearTest : public ProgramTest {
protected:
    // Block reads of 64 bytes seen on the wire.
    std::vector<Bytes> blockReads() {
        std::vector<Bytes> out;
        for (const Bytes& f : framesOf(EXP_CMD_READ_ROM))
            if (f[5] == 0x40) out.push_back(f);
        return out;
    }

    // A second model the reading fills, as a new system of the same system code.
    std::unique_ptr<SystemModel> freshModel(bool dynamic) {
        auto m = std::make_unique<SystemModel>();
        // A fixed seed keeps the new model's random content the same on every run.
        CRandomSequence random(7);
        NewSystemModel(*m, random, 0, monitor);
        // The system code matches the one the wired node carries, so the read does not ask about
        // another system.
        m->SystemCode = kOwnCodeHigh;
        m->SystemCodeLow = kOwnCodeLow;
        setDynamic(*m, dynamic);
        // Only expander 0 is added; every other record stays as NewSystemModel left it, so
        // whatever the read sets can be told apart.
        addExpander(*m, 0, dynamic ? 0x80 : 0, 0, false);
        return m;
    }

    int run(int node, int operation) {
        dialog->m_nExpander = node;
        dialog->m_nOperation = operation;
        dialog->m_nParam = 0;
        // Any operation other than PROG_OP_READ goes to ClearExpander; node numbers from
        // kExpanderCount up are routers, router r at kExpanderCount + r.
        switch (operation) {
            case PROG_OP_READ:
                return node < kExpanderCount ? dialog->ReadExpanderProperties()
                                             : dialog->ReadRouterProperties();
            default:
                return dialog->ClearExpander();
        }
    }
};

TEST_F(ReadClearTest, DynamicCnProgrammedThenReadIntoANewModelGivesItsValuesBack) {
    setDynamic(*model, true);
    addExpander(*model, 0, 0x80);
    addExpander(*model, 2, dynamicAddress(2));
    model->JammingLevel = 0x33;
    std::uint8_t* codes = &model->NodeCodes[0][0];
    // k * 7 wraps in a byte; since 7 is odd the 256 values are all distinct (0, 7, ... 249), so
    // any misplaced node code would show.
    for (int k = 0; k < 256; ++k) codes[k] = static_cast<std::uint8_t>(k * 7);
    wireNode(0, kOwnSystemCode, 0x58);
    // Programming first puts the model's values into the node, so the read below has them to
    // return.
    ASSERT_EQ(program(0), kRunOk);
    // A device programmed on its own: slot 3, type 1 subtype 2, option byte 0x5A.
    device().withState([](sim::ExpanderState& s) {
        s.memory.setRom(0x6018, 0x41);
        s.memory.setRom(0x6019, 0x00);
        s.memory.setRom(0x601A, 0x5A);
    });
    // Cleared so blockReads sees only the read's traffic.
    device().clearRequests();

    auto fresh = freshModel(true);
    addExpander(*fresh, 7, dynamicAddress(7));  // a node the CN's address table does not list
    // The dialog now fills the fresh model; the original stays as the source to compare with.
    dialog->m_pModel = fresh.get();
    messages.clear();
    EXPECT_EQ(run(0, PROG_OP_READ), kRunOk);
    EXPECT_TRUE(messages.texts().empty());
    const auto reads = blockReads();
    // 76 blocks: reads[32] is at 0x7600 and reads[72] to reads[75] cover 0x7000 to 0x70FF, 4 × 64
    // = 256 bytes, the size of the node codes.
    ASSERT_EQ(reads.size(), 76u);
    EXPECT_EQ(reads[0], kFirstBlockRead);
    EXPECT_EQ(frameAddress(reads[32]), 0x7600);
    EXPECT_EQ(frameAddress(reads[72]), 0x7000);
    EXPECT_FALSE(port.IsOpen());

    const SystemModel& m = *fresh;
    // Every node code matches the programmed model, byte for byte.
    EXPECT_EQ(std::memcmp(m.NodeCodes, model->NodeCodes, sizeof m.NodeCodes), 0);
    EXPECT_EQ(m.JammingLevel, 0x33);
    const std::uint32_t word = m.Expanders[0].Devices[3].DeviceWord;
    EXPECT_TRUE(DeviceWordBits::Present::test(word));
    EXPECT_EQ(DeviceWordBits::Type::get(word), 1u);
    // The subtype is checked in the model's DeviceSubtypes table, while the type is checked in the
    // device word.
    EXPECT_EQ(m.DeviceSubtypes[0][3], 2);
    EXPECT_EQ(m.Expanders[0].Devices[3].DeviceOptions, 0x5A);
    EXPECT_EQ(m.ExpanderIdentity[0], 0x58);
    EXPECT_TRUE(ExpanderStateBits::Programmed::test(m.Expanders[0].ExpanderState));
    EXPECT_TRUE(isDynamicRouting(m));
    // After the routing step the address table decides: listed nodes take their dynamic address, the others
    // are new records again, absent at address 0.
    EXPECT_TRUE(isExpanderPresent(m, 2));
    // Expander 2 is listed in the CN's address table, so it takes its dynamic address 0x88 even
    // though the fresh model did not hold it.
    EXPECT_EQ(ExpanderHeaderBits::Address::get(m.Expanders[2].ExpanderHeader), 0x88u);
    EXPECT_FALSE(isExpanderPresent(m, 7));
    EXPECT_EQ(ExpanderHeaderBits::Address::get(m.Expanders[7].ExpanderHeader), 0u);
}

TEST_F(ReadClearTest, CnOfFirmwareSevenKeepsTheModelsNodeCodes) {
    setDynamic(*model, true);
    addExpander(*model, 0, 0x80);
    wireNode(0, kOwnSystemCode, 0x57);
    device().withState([](sim::ExpanderState& s) {
        // 0x11 in the node-code area must never reach the model.
        for (int k = 0; k < 256; ++k) s.memory.setRom(0x7000 + k, 0x11);
    });
    // The model holds 0x22 everywhere, so any byte taken from the node would show.
    std::memset(model->NodeCodes, 0x22, sizeof model->NodeCodes);
    EXPECT_EQ(run(0, PROG_OP_READ), kRunOk);
    // 72 blocks, four fewer than the 76 of the identity-0x58 read: the four 0x7000 blocks are not
    // read.
    EXPECT_EQ(blockReads().size(), 72u);
    const std::uint8_t* codes = &model->NodeCodes[0][0];
    EXPECT_TRUE(
        std::all_of(codes, codes + sizeof model->NodeCodes, [](std::uint8_t b) { return b == 0x22; }));
}

TEST_F(ReadClearTest, ClearedNodeIsRefusedBeforeAnyRead) {
    // Neither node is set up with wireNode, so each is met in the state the read calls cleared.
    for (const int node : {0, kExpanderCount + 2}) {
        if (node >= kExpanderCount) {
            // The router case needs dynamic routing and router record 2; both stay set for the
            // rest of the test.
            setDynamic(*model, true);
            addRouter(*model, 2);
        }
        device().clearRequests();
        messages.clear();
        // The same refusal gives kRunStopped for an expander but kRunExchangeFailed for a router.
        EXPECT_EQ(run(node, PROG_OP_READ), node == 0 ? kRunStopped : kRunExchangeFailed);
        EXPECT_EQ(messages.texts(),
                  std::vector<std::string>{"Expander is cleared. \nIt should be previously programmed"});
        EXPECT_TRUE(blockReads().empty());
        EXPECT_FALSE(port.IsOpen());
    }
}

TEST_F(ReadClearTest, ReadFailingHalfWayDecodesNothing) {
    wireNode(0, kOwnSystemCode, 0x58);
    // JammingLevel in the model and a ROM byte in the node, both values a completed read could
    // change.
    model->JammingLevel = 0x44;
    device().withState([](sim::ExpanderState& s) { s.memory.setRom(0x67A4, 0x28); });
    auto before = std::make_unique<SystemModel>();
    // A byte copy of the whole model to compare with after the failed read.
    std::memcpy(before.get(), model.get(), sizeof(SystemModel));
    // Poll, login, identity check, then the second connection and 40 blocks pass.
    device().injectFault(sim::Fault::Silence, sim::FaultPlan::kAlways, 2 + 3 + 1 + 2 + 3 + 40);
    dialog->m_nExpander = 0;
    dialog->m_nOperation = PROG_OP_READ;
    // OnTimer still ends with DialogEnd::Ok; the failure shows in the model and the port, not in
    // the dialog's end.
    EXPECT_EQ(dialog->OnTimer(), DialogEnd::Ok);
    EXPECT_FALSE(port.IsOpen());
    EXPECT_EQ(model->JammingLevel, 0x44);
    // Only the identity and subtype bytes of the connection were taken.
    before->ExpanderIdentity[0] = model->ExpanderIdentity[0];
    before->ExpanderSubtype[0] = model->ExpanderSubtype[0];
    EXPECT_EQ(std::memcmp(before.get(), model.get(), sizeof(SystemModel)), 0);
}

TEST_F(ReadClearTest, ExpanderFiveReadThroughTheCnCanThenBeProgrammedRemotely) {
    addExpander(*model, 5, kExpander5, 0, false);
    wireNode(0, kOwnSystemCode, 0x58);
    makeNetwork();
    // Expander 5 sits behind the CN with identity 0x28; its system code is set to the model's own
    // next.
    ASSERT_TRUE(network->addExpander(5, kExpander5, 0x28));
    network->withNode(5, [](sim::ExpanderState& s) {
        s.setSystemCode(kOwnSystemCode);
        s.memory.setRom(0x6010, 0x03);  // slot 2: a type 3 device
        s.memory.setRom(0x6011, 0x01);
        s.memory.setRom(0x7806, 0x99);  // its first radio byte
    });
    // One Yes is queued for the question the remote read asks.
    messages.answer(MsgAnswer::Yes);
    EXPECT_EQ(run(5, PROG_OP_READ), kRunOk);
    // 2 + 282 = 284 mailboxes reach the network over the whole read.
    EXPECT_EQ(network->taken().size(), 2u + 282u);
    EXPECT_EQ(model->ExpanderIdentity[5], 0x28);
    EXPECT_EQ(ExpanderHeaderBits::ExpanderType::get(model->Expanders[5].ExpanderHeader), 1u);
    const auto& device2 = model->Expanders[5].Devices[2];
    EXPECT_EQ(DeviceWordBits::Type::get(device2.DeviceWord), 3u);
    EXPECT_EQ(device2.RadioSettings[0], 0x99);
    EXPECT_TRUE(ExpanderStateBits::Programmed::test(model->Expanders[5].ExpanderState));
    // The progress text counts the 280 packets of parts 1 and 2.
    const auto last1 = std::find_if(view.statuses.rbegin(), view.statuses.rend(), [](const std::string& s) {
        return s.rfind("Reading properties 1 : ", 0) == 0;
    });
    ASSERT_NE(last1, view.statuses.rend());
    // Part 1's last text shows 91 percent because the count runs over the packets of both parts,
    // not part 1 alone.
    EXPECT_EQ(last1->substr(0, 26), "Reading properties 1 : 91%");

    messages.clear();
    messages.answer(MsgAnswer::Yes);
    dialog->m_nOperation = PROG_OP_PROGRAM;
    // The read leaves expander 5 marked programmed, and programming it remotely afterwards
    // succeeds.
    EXPECT_EQ(program(5), kRunOk);
}

// The CN's entry of expander 5 with only the six low bits of its second byte set (00 16) gives address 0, the
// CN's own: reading the CN lists no expander 5, and asking the CN before programming 5 through it finds 5
// unknown, by the same rule. Expander 6 beside it, 00 40, is at address 1 both ways.
TEST_F(ReadClearTest, StaticCnEntryOfAddressZeroIsAbsentWhenReadAndUnknownWhenAsked) {
    addExpander(*model, 5, kExpander5);
    addExpander(*model, 6, 0x001);
    wireNode(0, kOwnSystemCode, 0x58);
    makeNetwork();
    ASSERT_TRUE(network->addExpander(5, kExpander5));
    ASSERT_TRUE(network->addExpander(6, 0x001));
    device().withState([](sim::ExpanderState& s) {
        // Overwrites expander 5's two-byte entry at 5 × 2 = 10; expander 6's entry at 6 × 2 = 12
        // is left as set up and checked next.
        s.memory.setRom(kRomExpanderAddressTable + 10, 0x00);
        s.memory.setRom(kRomExpanderAddressTable + 11, 0x16);
    });
    device().withState([](const sim::ExpanderState& s) {
        ASSERT_EQ(s.memory.rom(kRomExpanderAddressTable + 12), 0x00);
        ASSERT_EQ(s.memory.rom(kRomExpanderAddressTable + 13), 0x40);
    });

    auto fresh = freshModel(false);
    // Expander 5 is put in the fresh model so the read has an existing record to take away.
    addExpander(*fresh, 5, kExpander5, 0, false);
    dialog->m_pModel = fresh.get();
    EXPECT_EQ(run(0, PROG_OP_READ), kRunOk);
    EXPECT_FALSE(isExpanderPresent(*fresh, 5));
    EXPECT_TRUE(isExpanderPresent(*fresh, 6));
    EXPECT_EQ(ExpanderHeaderBits::Address::get(fresh->Expanders[6].ExpanderHeader), 0x001u);

    dialog->m_pModel = model.get();
    dialog->m_nOperation = PROG_OP_PROGRAM;
    messages.clear();
    messages.answer(MsgAnswer::Yes);
    // Programming 5 stops at the CN's answer, before any radio traffic: the network takes nothing.
    EXPECT_EQ(program(5), kRunStopped);
    EXPECT_EQ(
        messages.texts().back(),
        "Expander 5 unknown CN (Ostra0). It wasn't programmed, \nor after its programming the CN (Ostra0) "
        "hasn't been reprogrammed.");
    EXPECT_TRUE(network->taken().empty());

    messages.clear();
    messages.answer(MsgAnswer::Yes);
    // Expander 6, at address 1 by the same rule, passes the check and is programmed through the
    // network.
    EXPECT_EQ(program(6), kRunOk);
    EXPECT_FALSE(network->taken().empty());
}

TEST_F(ReadClearTest, ClearingWritesTheBlankImageAndAreasThenResetsTheCodeAndRestarts) {
    wireNode(0, kOwnSystemCode, 0x18);
    device().withState([](sim::ExpanderState& s) {
        // Marks two areas: the clear must zero 0x7600 and leave 0x78C0 as it is.
        for (int k = 0; k < 0x200; ++k) s.memory.setRom(0x7600 + k, 0x77);
        for (int k = 0; k < 0x200; ++k) s.memory.setRom(0x78C0 + k, 0x66);
    });
    // A pending code change that the clear must drop from the model.
    ExpanderStateBits::CodeChangePending::assign(model->Expanders[0].ExpanderState, 1);
    // Yes answers the confirmation, which is asked with No as its default.
    messages.answer(MsgAnswer::Yes);
    dialog->m_nExpander = 0;
    dialog->m_nOperation = PROG_OP_CLEAR;
    EXPECT_EQ(dialog->OnTimer(), DialogEnd::Ok);

    const auto shown = messages.shown();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].text, "Do you really want to clear expander,\nwhich had the number 0 before?");
    EXPECT_EQ(shown[0].caption, "Confirmation request");
    EXPECT_EQ(shown[0].defaultAnswer, MsgAnswer::No);
    EXPECT_EQ(shown[1].text, "Expander clearing is successfully completed!");

    const BlankImage blank = BuildBlankImage(true);
    // The first 4096 bytes from 0x6000 equal the blank image built for this case.
    EXPECT_EQ(nodeRom(0, 0x6000, 4096), Bytes(blank.begin(), blank.end()));
    EXPECT_EQ(nodeRom(0, 0x78C0, 0x200), Bytes(0x200, 0x66));  // kind 1 has no address tables
    EXPECT_EQ(nodeRom(0, 0x7600, 0x200), Bytes(0x200, 0x00));
    // Each of the four blocks at 0x7000 gets 0x40 in its first byte and 0xFF in the rest.
    for (int k = 0; k < 4; ++k) {
        Bytes block(64, 0xFF);
        block[0] = 0x40;
        EXPECT_EQ(nodeRom(0, static_cast<std::uint16_t>(0x7000 + 64 * k), 64), block) << k;
    }
    const auto writes = framesOf(EXP_CMD_WRITE_ROM);
    // The 4 in this count match the four 0x7000 blocks checked above.
    ASSERT_EQ(writes.size(), 64u + 16u + 4u);
    const std::vector<Bytes> tail{kCodeReset, kRestart};
    // After the last ROM write only the code reset and the restart go out, in that order.
    EXPECT_EQ(framesAfterWrites(), tail);

    device().withState([](sim::ExpanderState& s) {
        EXPECT_EQ(s.systemCode(), 0xFF00);
        EXPECT_EQ(s.accessCode, kDefaultAccessCode);
        EXPECT_EQ(s.restarts, 1);
    });
    // The model follows the node: expander 0 takes the default access code and loses its pending
    // code change.
    const ExpanderRecord& e = model->Expanders[0];
    EXPECT_EQ(std::memcmp(e.AccessCode, kDefaultAccessCode.data(), 4), 0);
    EXPECT_FALSE(ExpanderStateBits::CodeChangePending::test(e.ExpanderState));
    EXPECT_FALSE(port.IsOpen());
}

TEST_F(ReadClearTest, ClearingAnotherSystemsKindTwoNodeAsksAndWritesItsAddressTables) {
    // Another system's code, 0x5500, so a question about it comes first; two Yes answers are
    // queued, one per question.
    wireNode(0, 0x5500, 0x27);
    messages.answer(MsgAnswer::Yes);
    messages.answer(MsgAnswer::Yes);
    EXPECT_EQ(run(0, PROG_OP_CLEAR), kRunOk);
    const auto shown = messages.shown();
    ASSERT_GE(shown.size(), 1u);
    EXPECT_EQ(
        shown[0].text,
        "Expander, which is connected with a PC, belong to another system (55XX), should it to be cleared?");
    EXPECT_EQ(shown[0].caption, "Clearing error (different system codes)");
    EXPECT_EQ(shown[0].defaultAnswer, MsgAnswer::No);
    // Unlike the identity-0x18 node, the 0x78C0 area is written here, to 0xFF.
    EXPECT_EQ(nodeRom(0, 0x78C0, 0x200), Bytes(0x200, 0xFF));
    const auto writes = framesOf(EXP_CMD_WRITE_ROM);
    EXPECT_EQ(writes.size(), 64u + 8u + 16u);  // version 7: no node codes
}

TEST_F(ReadClearTest, CancelDuringTheNodeCodesEndsWithoutEndOfSession) {
    wireNode(0, kOwnSystemCode, 0x18);
    messages.answer(MsgAnswer::Yes);
    // Cancel is pressed at the first pump whose last status is the DM properties step.
    view.onPump = [this](int) {
        if (!view.statuses.empty() && view.statuses.back() == "Clearance of DM properties ...")
            dialog->PressCancel();
    };
    EXPECT_EQ(run(0, PROG_OP_CLEAR), kRunStopped);
    EXPECT_TRUE(framesOf(EXP_CMD_END_SESSION).empty());
    // The stop sends no end-of-session frame, and exactly two login frames went out before it.
    EXPECT_TRUE(framesOf(EXP_CMD_LOGIN).size() == 2u);
    EXPECT_FALSE(port.IsOpen());
}

TEST_F(ReadClearTest, ClearingTheNodeOnTheLineInPlaceOfTheRequestedOne) {
    addExpander(*model, 2, 0x100);
    addExpander(*model, 4, 0x200);
    const AccessCode code2 = makeAccessCode(0x2222);
    storeAccessCode(model->Expanders[2].AccessCode, code2);
    storeAccessCode(model->Expanders[4].AccessCode, makeAccessCode(0x4444));
    addDevice(*model, 4, 7, 1);
    wireNode(4, kOwnSystemCode, 0x18);
    // Node 4 is on the line but takes expander 2's access code, so the login made for 2 succeeds
    // and the number check then finds 4.
    device().withState([&](sim::ExpanderState& s) { s.accessCode = code2; });
    messages.answer(MsgAnswer::Yes);
    dialog->m_nExpander = 2;
    dialog->m_nOperation = PROG_OP_CLEAR;
    EXPECT_EQ(dialog->OnTimer(), DialogEnd::Ok);
    EXPECT_EQ(
        messages.texts()[0],
        "You intend to clear expander 2,\nbut connected to expander 4!\n\nShould the expander be cleared 4?");
    // The reset went in with the code the connection used; the default code is now expander 4's.
    EXPECT_EQ(framesOf(EXP_CMD_LOGIN).back(),
              requestFrame({0x07, 0x22, 0x22, 0xA5, 0x5A, 0xFF, 0xFF, 0xFF, 0xFF}));
    EXPECT_EQ(std::memcmp(model->Expanders[2].AccessCode, code2.data(), 4), 0);
    EXPECT_EQ(std::memcmp(model->Expanders[4].AccessCode, kDefaultAccessCode.data(), 4), 0);
    // Expander 4's devices, such as device 7 added above, are marked not programmed after its
    // clear.
    EXPECT_TRUE(DeviceWordBits::NotProgrammed::test(model->Expanders[4].Devices[7].DeviceWord));
    device().withState([](sim::ExpanderState& s) { EXPECT_EQ(s.accessCode, kDefaultAccessCode); });
}

TEST_F(ReadClearTest, RouterIsReadDirectlyFromItsIdentityBlock) {
    setDynamic(*model, true);
    addRouter(*model, 2);
    addRouter(*model, 2);
    wireNode(kExpanderCount + 2, kOwnSystemCode, 0x68);
    device().withState([](sim::ExpanderState& s) { s.memory.setRom(0x6007, 0x04); });
    EXPECT_EQ(run(kExpanderCount + 2, PROG_OP_READ), kRunOk);
    const auto reads = framesOf(EXP_CMD_READ_ROM);
    // The last ROM read is the 8-byte read of the identity block from 0x6000, not any 64-byte
    // block.
    EXPECT_EQ(reads.back(), requestFrame({0x01, 0x60, 0x00, 0x08}));
    const RouterRecord& r = model->Routers[2];
    EXPECT_EQ(r.Identity, 0x68);
    EXPECT_TRUE(RouterFlagsBits::Present::test(r.RouterFlags));
    EXPECT_FALSE(port.IsOpen());
}

TEST_F(ReadClearTest, RouterReadThroughTheCnKeepsTheIdentityReadFromTheRouter) {
    setDynamic(*model, true);
    addExpander(*model, 0, dynamicAddress(0));
    addRouter(*model, 2);
    wireNode(0, kOwnSystemCode, 0x58);
    makeNetwork();
    // Router 2 sits behind the CN with identity 0x68, the value the model must end with.
    ASSERT_TRUE(network->addRouter(2, 0x68));
    network->withNode(kExpanderCount + 2, [](sim::ExpanderState& s) {
        s.setSystemCode(kOwnSystemCode);
        s.memory.setRom(0x6007, 0x08);
    });
    messages.answer(MsgAnswer::Yes);
    EXPECT_EQ(run(kExpanderCount + 2, PROG_OP_READ), kRunOk);
    EXPECT_EQ(
        messages.shown()[0].text,
        "Expander, which is connected to a PC, has the number 0.\nRemote settings reading can be made. "
        "Meanwhile the expander must be on and have link with CN (OstraO).\n\n Should remote reading be "
        "proceeded?");
    // The router keeps the identity read from it while the CN keeps 0x58, so neither read
    // overwrites the other.
    EXPECT_EQ(model->Routers[2].Identity, 0x68);
    EXPECT_EQ(model->ExpanderIdentity[0], 0x58);
    EXPECT_TRUE(RouterFlagsBits::Present::test(model->Routers[2].RouterFlags));
    EXPECT_FALSE(port.IsOpen());
}

TEST_F(ReadClearTest, ReadingStopsAtAnotherNumberOrADeclinedSystemQuestion) {
    addExpander(*model, 3, 0x300);
    wireNode(4, kOwnSystemCode, 0x58);
    // Expander 3 is asked for but node 4 is wired: the read stops on the number and shows one
    // message.
    EXPECT_EQ(run(3, PROG_OP_READ), kRunStopped);
    auto shown = messages.shown();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, "Expander, which is connected to a PC, has the number 4.");
    EXPECT_EQ(shown[0].caption, "Reading error (expanders' different numbers)");

    messages.clear();
    // Rewired as 3 but with system code 0x7700; the question shows 77XX, and No stops the read
    // before any block.
    wireNode(3, 0x7700, 0x58);
    messages.answer(MsgAnswer::No);
    EXPECT_EQ(run(3, PROG_OP_READ), kRunStopped);
    shown = messages.shown();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text,
              "Expander, which is connected with a PC, belongs to another system (77XX), should we proceed "
              "reading?");
    EXPECT_EQ(shown[0].caption, "Reading error (different system codes)");
    EXPECT_TRUE(blockReads().empty());
    EXPECT_FALSE(port.IsOpen());
}

TEST_F(ReadClearTest, CancelledReadingEndsWithoutClosingCommandAndDecodesNothing) {
    addExpander(*model, 5, kExpander5, 0, false);
    wireNode(0, kOwnSystemCode, 0x58);
    makeNetwork();
    ASSERT_TRUE(network->addExpander(5, kExpander5, 0x28));
    network->withNode(5, [](sim::ExpanderState& s) { s.setSystemCode(kOwnSystemCode); });
    model->JammingLevel = 0x44;
    messages.answer(MsgAnswer::Yes);
    // Pressed once the packets of part 1 have started.
    view.onPump = [this](int) {
        // The first pump after more than 10 mailboxes presses Cancel; fewer than 20 have gone when
        // the read stops.
        if (network->taken().size() > 10) dialog->PressCancel();
    };
    EXPECT_EQ(run(5, PROG_OP_READ), kRunStopped);
    EXPECT_LT(network->taken().size(), 20u);
    EXPECT_TRUE(framesOf(EXP_CMD_END_SESSION).empty());
    EXPECT_FALSE(port.IsOpen());
    // JammingLevel and the Programmed bit stay unchanged, so nothing of the partial read is
    // decoded.
    EXPECT_EQ(model->JammingLevel, 0x44);
    EXPECT_FALSE(ExpanderStateBits::Programmed::test(model->Expanders[5].ExpanderState));
}

}  // namespace
}  // namespace vessari::test
