// Programming another node through the CN wired to the PC: the question, the packets the CN takes, the
// change notice in the CN's log, the retry with the CN's code, and the refusals on the way.
#include <cstring>

#include "core/model/access_code.h"
#include "tests/core/programming/program/program_fixture.h"

namespace vessari::test {
namespace {

// The confirmation text asked before an expander is programmed remotely. The router test expects
// kRouterQuestion in its place.
const std::string kQuestion =
    "Expander, which is connected to a PC, has the number 0.\nProgramming can be held remotely. \nMeanwhile "
    "the expander must satisfy the following requirements: \n1) It must be at least once locally programmed "
    "(through the port RS232)\n2) It should be turned on and be connected with CN (OstraO).\n\n Should "
    "remote "
    "programming be proceeded?";
const std::string kRouterQuestion =
    "Expander, which is connected to a PC, has the number 0.\nProgramming can be held remotely. \nRouter "
    "must "
    "herewith meet the fol. requirements: \n1) It must be at least once locally programmed (through the port "
    "RS232)\n2)  It should be turned on and be connected with TesmarSystem (OstraO).\n\n Should remote "
    "programming be proceeded?";

using Mailbox = sim::MailboxBytes;

// The radio writes that carry an image to the node at `address`: 8 bytes at a time, then the rest.
std::vector<Mailbox> packetsOf(const ExpanderImage& image, std::uint16_t address, bool dynamic) {
    // Each block is cut into 8-byte pieces. For example, 21 bytes become pieces of 8, 8 and 5 at
    // +0, +8 and +16.
    std::vector<Mailbox> out;
    for (const ImageBlock& block : image) {
        for (std::size_t at = 0; at < block.count; at += 8) {
            const std::size_t length = std::min<std::size_t>(8, block.count - at);
            // The packet's offset is the block address less 0x6000, kept to 12 bits. Bit 4 of byte
            // 4 is therefore always clear, and only the top three bits of byte 4 hold the length.
            const auto offset = static_cast<std::uint16_t>((block.address + at - 0x6000) & 0x0FFF);
            // For kExpander5 (0x140), byte 1 is 0x140 >> 2 = 0x50 and byte 2 is (0x140 & 3) << 6 =
            // 0. In dynamic routing byte 2 is 0x20 whatever the address. Byte 4 puts length - 1
            // into bits 5-7, so 8 bytes give 7 << 5 = 0xE0.
            Mailbox m{0x0A, static_cast<std::uint8_t>(address >> 2),
                      static_cast<std::uint8_t>(dynamic ? 0x20 : (address & 3) << 6),
                      static_cast<std::uint8_t>(offset & 0xFF),
                      static_cast<std::uint8_t>(offset >> 8 | (length - 1) << 5)};
            // The data starts at byte 5, after the five header bytes, and takes only `length`
            // bytes.
            std::copy_n(block.data.begin() + static_cast<std::ptrdiff_t>(at), length, m.begin() + 5);
            out.push_back(m);
        }
    }
    return out;
}

// Adds expander 5 to the model with a model identity of 0x33. The wired CN stays node 0, with the
// own system code and identity 0x58, so the tests can check that neither identity leaks into the
// other.
class RemoteProgramTest : public ProgramTest {
protected:
    RemoteProgramTest() {
        addExpander(*model, 5, kExpander5);
        model->ExpanderIdentity[5] = 0x33;
        wireNode(0, kOwnSystemCode, 0x58);
        // OnTimer and the dialog's Program calls act on m_nExpander, so the whole fixture targets
        // expander 5.
        dialog->m_nExpander = 5;
    }

    // Builds the network in the model's routing, static unless a test changes it, and places node
    // 5 at kExpander5.
    void addNode5() {
        makeNetwork();
        ASSERT_TRUE(network->addExpander(5, kExpander5));
    }
};

TEST_F(RemoteProgramTest, ExpanderFiveIsWrittenPacketByPacketWithoutRestart) {
    addNode5();
    messages.answer(MsgAnswer::Yes);

    // The whole operation runs inside one OnTimer call. It ends as Cancel even though the
    // programming succeeded.
    EXPECT_EQ(dialog->OnTimer(), DialogEnd::Cancel);

    const auto shown = messages.shown();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].text, kQuestion);
    EXPECT_EQ(shown[0].caption, "Confirmation request");
    EXPECT_EQ(shown[0].icon, MsgIcon::Question);
    EXPECT_EQ(shown[0].buttons, MsgButtons::YesNo);
    EXPECT_EQ(shown[1].text, "Programming has successfully completed!");

    const ExpanderImage image = BuildExpanderImage(*model, 5, true);
    // Static routing, so each packet's byte 2 holds the low address bits instead of 0x20.
    EXPECT_EQ(network->taken(), packetsOf(image, kExpander5, false));
    for (const ImageBlock& block : image)
        EXPECT_EQ(nodeRom(5, block.address, block.count), blockBytes(block)) << block.address;

    // The relay table's 21 bytes go as 8 + 8 + 5 at offsets +0, +8 and +16.
    std::vector<Mailbox> relayTable;
    // Picks the relay table out by its offset: low byte 0x08 to 0x18 and high nibble 6.
    for (const Mailbox& m : network->taken()) {
        if (m[3] >= 0x08 && m[3] <= 0x18 && (m[4] & 0x0F) == 0x06) relayTable.push_back(m);
    }
    ASSERT_EQ(relayTable.size(), 3u);
    EXPECT_EQ((std::vector<std::uint8_t>{relayTable[0][3], relayTable[1][3], relayTable[2][3]}),
              (std::vector<std::uint8_t>{0x08, 0x10, 0x18}));
    // Lengths 8, 8 and 5 are stored minus one in bits 5-7, so they read back as 7, 7 and 4.
    EXPECT_EQ((std::vector<int>{relayTable[0][4] >> 5, relayTable[1][4] >> 5, relayTable[2][4] >> 5}),
              (std::vector<int>{7, 7, 4}));

    // The CN's log gets the programming event of expander 5; nothing restarts and nothing is written
    // into the CN's settings memory.
    EXPECT_TRUE(framesOf(EXP_CMD_WRITE_ROM).empty());
    EXPECT_TRUE(framesOf(EXP_CMD_RESTART).empty());
    // The last frame on the wire is the CN's log event. requestFrame puts 5, one less than the six
    // data bytes, into the length byte.
    EXPECT_EQ(wire().back(), requestFrame({0x09, 0x41, 0x80, 0x05, 0x00, 0x50}));
    device().withState([](const sim::ExpanderState& s) { EXPECT_EQ(s.restarts, 0); });
    EXPECT_FALSE(port.IsOpen());

    // Remote programming leaves the model's identities as they were. The wired device's 0x58 is
    // not copied into entry 5.
    EXPECT_EQ(model->ExpanderIdentity[0], 0x58);
    EXPECT_EQ(model->ExpanderIdentity[5], 0x33);
    EXPECT_TRUE(ExpanderStateBits::Programmed::test(model->Expanders[5].ExpanderState));
    // rfind with position 0 matches only a prefix, so this checks how the final status begins.
    EXPECT_EQ(view.statuses.back().rfind("Properties programming : ", 0), 0u) << view.statuses.back();
}

// Router 2 is node 18 in the routers' 16..31 range. program() sends it to ProgramRouter, and the
// packets use the dynamic address of node 18.
TEST_F(RemoteProgramTest, RouterIsWrittenThroughTheCnWithoutRestart) {
    setDynamic(*model, true);
    addExpander(*model, 0, dynamicAddress(0));
    addRouter(*model, 2);
    makeNetwork();
    ASSERT_TRUE(network->addRouter(2));
    messages.answer(MsgAnswer::Yes);

    EXPECT_EQ(program(18), kRunOk);
    EXPECT_EQ(messages.shown()[0].text, kRouterQuestion);
    const ExpanderImage image = BuildRouterImage(*model, 2, true);
    ASSERT_EQ(image.size(), 3u);  // identity bytes 6-7, header options, jamming
    EXPECT_EQ(network->taken(), packetsOf(image, static_cast<std::uint16_t>(dynamicAddress(18)), true));
    EXPECT_EQ(wire().back(), requestFrame({0x09, 0x41, 0x80, 0x02, 0x00, 0x20}));
    EXPECT_TRUE(framesOf(EXP_CMD_RESTART).empty());
    EXPECT_EQ(model->ExpanderIdentity[0], 0x58);
}

TEST_F(RemoteProgramTest, DeclinedOrNeverProgrammedNodeIsLeftAlone) {
    const struct {
        const char* name;
        MsgAnswer answer;
        bool programmed;
        std::vector<std::string> texts;
    } cases[] = {
        {"declined", MsgAnswer::No, true, {kQuestion}},
        {"never programmed",
         MsgAnswer::Yes,
         false,
         {kQuestion,
          "Expander is neccesary to at least once\nprogram through RS-232 (or, if programming\nhave been "
          "hold "
          "before, it's necessary to read its properties first)!\n\nOnly after this remote programming "
          "becomes "
          "possible."}},
    };
    // Messages and device requests are cleared for each case, so each one's checks see only its
    // own run.
    for (const auto& c : cases) {
        messages.clear();
        device().clearRequests();
        messages.answer(c.answer);
        // The Programmed bit decides between the two refusals. With it clear, answering Yes still
        // ends in the RS-232 message.
        ExpanderStateBits::Programmed::assign(model->Expanders[5].ExpanderState, c.programmed ? 1 : 0);
        EXPECT_EQ(program(5), kRunStopped) << c.name;
        EXPECT_EQ(messages.texts(), c.texts) << c.name;
        // No RAM write means no mailbox request ever left the PC.
        EXPECT_TRUE(framesOf(EXP_CMD_WRITE_RAM).empty()) << c.name;
        EXPECT_FALSE(port.IsOpen()) << c.name;
    }
}

// Both cases make the CN unfit as a relay before any packet is sent.
TEST_F(RemoteProgramTest, NodeTheCnDoesNotKnowOrHearIsNotWritten) {
    addNode5();
    const struct {
        const char* name;
        bool heard;
        std::uint8_t entry[2];
        std::string text;
    } cases[] = {
        {"not heard", false, {0x50, 0x00}, "Expander 5 doesn't have link with CN (Ostra 0)!"},
        // Only the six low bits of byte 1 set: address 0, the CN's own, which names no expander.
        {"entry of address 0",
         true,
         {0x00, 0x16},
         "Expander 5 unknown CN (Ostra0). It wasn't programmed, \nor after its programming the CN (Ostra0) "
         "hasn't been reprogrammed."},
    };
    for (const auto& c : cases) {
        network->setHeard(5, c.heard);
        device().withState([&](sim::ExpanderState& s) {
            // Bytes 10 and 11 of the CN's address table are expander 5's two-byte entry. The "not
            // heard" case keeps the real bytes 0x50 and 0x00, so only the hearing differs.
            s.memory.setRom(kRomExpanderAddressTable + 10, c.entry[0]);
            s.memory.setRom(kRomExpanderAddressTable + 11, c.entry[1]);
        });
        messages.clear();
        messages.answer(MsgAnswer::Yes);
        EXPECT_EQ(program(5), kRunStopped) << c.name;
        EXPECT_EQ(messages.texts().back(), c.text) << c.name;
        // Nothing goes out by radio in either case.
        EXPECT_TRUE(network->taken().empty()) << c.name;
        EXPECT_FALSE(port.IsOpen()) << c.name;
    }
}

TEST_F(RemoteProgramTest, MailboxThatNeverClearsEndsWithItsMessage) {
    addNode5();
    // The fault sits on node 0, the CN, whose mailbox never clears after the one request.
    network->injectFault(0, sim::Fault::MailboxStuck);
    messages.answer(MsgAnswer::Yes);

    EXPECT_EQ(program(5), kRunExchangeFailed);
    EXPECT_EQ(messages.texts().back(), "Expander isn't proceeding the command sent");
    EXPECT_EQ(messages.shown().back().caption, "Error");
    // One request, then fifty looks at its byte 0.
    EXPECT_EQ(framesOf(EXP_CMD_WRITE_RAM).size(), 1u);
    const auto byte0 = requestFrame({EXP_CMD_READ_RAM, 0x03, 0xE0, 0x01});
    const auto reads = framesOf(EXP_CMD_READ_RAM);
    // std::count counts only reads of exactly this frame, ignoring any other reads mixed in.
    EXPECT_EQ(std::count(reads.begin(), reads.end(), byte0), 50);
    EXPECT_FALSE(port.IsOpen());
}

TEST_F(RemoteProgramTest, CancelBetweenRecordsEndsTheSessionWithoutRestart) {
    addNode5();
    messages.answer(MsgAnswer::Yes);
    // Pressed once a few packets are through, while the window waits between two records.
    view.onPump = [this](int) {
        // Waits for at least three packets and the zero-second reception text, so the cancel lands
        // between records and not inside a packet.
        if (network->taken().size() >= 3 && view.percents.back() == "Reception:   0 sec ...")
            dialog->PressCancel();
    };
    EXPECT_EQ(program(5), kRunStopped);
    const std::size_t sent = network->taken().size();
    EXPECT_GE(sent, 3u);
    // Fewer packets than the full image proves the run stopped early.
    EXPECT_LT(sent, packetsOf(BuildExpanderImage(*model, 5, true), kExpander5, false).size());
    // A cancel still closes the session with END_SESSION, but sends no restart and no log event.
    EXPECT_EQ(wire().back(), requestFrame({EXP_CMD_END_SESSION}));
    EXPECT_TRUE(framesOf(EXP_CMD_RESTART).empty());
    EXPECT_TRUE(framesOf(EXP_CMD_LOG_EVENT).empty());
    EXPECT_EQ(messages.texts(), std::vector<std::string>{kQuestion});
    EXPECT_FALSE(port.IsOpen());
}

TEST_F(RemoteProgramTest, NodeRefusingItsCodeIsAskedWithTheCnsOnceThePauseIsOver) {
    addNode5();
    // Changing the model's code for expander 5 makes the first login, which uses that code, get
    // refused.
    model->Expanders[5].AccessCode[0] = 0x11;
    const Bytes ownCode(std::begin(model->Expanders[5].AccessCode), std::end(model->Expanders[5].AccessCode));
    const Bytes cnCode(std::begin(model->Expanders[0].AccessCode), std::end(model->Expanders[0].AccessCode));
    // Answers are consumed in order. The refusal message comes before the question, which shows
    // the login happens before the question is asked.
    messages.answer(MsgAnswer::Ok);  // the refused code's message
    messages.answer(MsgAnswer::Yes);

    // The node enforces its login pause: the second login gets through only because it waited that out.
    EXPECT_EQ(program(5), kRunOk);

    const auto logins = framesOf(EXP_CMD_LOGIN);
    ASSERT_EQ(logins.size(), 3u);
    // A login's code runs from byte 3 up to the checksum.
    EXPECT_EQ(Bytes(logins[0].begin() + 3, logins[0].end() - 1), ownCode);
    EXPECT_EQ(Bytes(logins[1].begin() + 3, logins[1].end() - 1), cnCode);
    EXPECT_EQ(Bytes(logins[2].begin() + 3, logins[2].end() - 1), cnCode);
    EXPECT_EQ(messages.texts().front(), "Wrong access password (or operation parameters)!");
    EXPECT_EQ(messages.texts().back(), kQuestion);
    // Exactly one log event shows the retried run finished through the CN.
    EXPECT_EQ(framesOf(EXP_CMD_LOG_EVENT).size(), 1u);
}

// Both on the default code, the PC on the CN while expander 5, whose code change is pending, is programmed
// or the remote question is answered No: the change cannot go by radio and the CN must not take it.
TEST_F(RemoteProgramTest, ChangeOfTheRemoteNodeStaysPendingAndNeverReachesTheCn) {
    // The new code is set and the change is marked pending, while both devices keep the default
    // code.
    addNode5();
    auto& e5 = model->Expanders[5];
    storeAccessCode(e5.NewAccessCode, makeAccessCode(0x5555));
    ExpanderStateBits::CodeChangePending::assign(e5.ExpanderState, 1);
    // Every login must equal this one frame, so no login ever carries the pending new code.
    const Bytes login4725 = requestFrame({EXP_CMD_LOGIN, 0x47, 0x25, 0xA5, 0x5A});
    const struct {
        MsgAnswer answer;
        int result;
    } cases[] = {{MsgAnswer::Yes, kRunOk}, {MsgAnswer::No, kRunStopped}};
    for (const auto& c : cases) {
        device().clearRequests();
        messages.clear();
        messages.answer(c.answer);
        // A copy of the model taken before the run. For the No case the whole model must stay
        // byte-identical.
        const auto before = std::make_unique<SystemModel>(*model);
        EXPECT_EQ(program(5), c.result);
        const auto logins = framesOf(EXP_CMD_LOGIN);
        // Yes leads to two logins and No to only one, since the session stops at the question.
        EXPECT_EQ(logins.size(), c.answer == MsgAnswer::Yes ? 2u : 1u);
        for (const Bytes& login : logins) EXPECT_EQ(login, login4725);
        // Neither the CN nor node 5 has its stored code changed.
        device().withState([](const sim::ExpanderState& s) { EXPECT_EQ(s.accessCode, kDefaultAccessCode); });
        network->withNode(5,
                          [](const sim::ExpanderState& s) { EXPECT_EQ(s.accessCode, kDefaultAccessCode); });
        if (c.answer == MsgAnswer::No) {
            EXPECT_EQ(std::memcmp(before.get(), model.get(), sizeof(SystemModel)), 0);
        }
        // The change is still pending, and both the current and the new code stay in the model.
        EXPECT_TRUE(ExpanderStateBits::CodeChangePending::test(e5.ExpanderState));
        EXPECT_EQ(e5.AccessCode[0], 0x47);
        EXPECT_EQ(e5.NewAccessCode[0], 0x55);
        // The CN's code in the model is untouched.
        EXPECT_EQ(std::memcmp(before->Expanders[0].AccessCode, model->Expanders[0].AccessCode, 4), 0);
    }
}

// A packet cancelled while it is on its way ends as a Cancel between records: the session is ended.
TEST_F(RemoteProgramTest, CancelWhileAPacketIsSentEndsTheSession) {
    addNode5();
    messages.answer(MsgAnswer::Yes);
    // Node 5 is deaf, so the first packet never gets its answer and the cancel finds it still on
    // its way.
    network->injectFault(5, sim::Fault::Deaf);
    view.onPump = [this](int) {
        if (network->taken().size() == 1 && view.percents.back().rfind("Reception: ", 0) == 0)
            dialog->PressCancel();
    };
    EXPECT_EQ(program(5), kRunStopped);
    // Only the first packet was taken before the cancel.
    EXPECT_EQ(network->taken().size(), 1u);
    EXPECT_EQ(wire().back(), requestFrame({EXP_CMD_END_SESSION}));
    EXPECT_TRUE(framesOf(EXP_CMD_LOG_EVENT).empty());
    EXPECT_EQ(messages.texts(), std::vector<std::string>{kQuestion});
    EXPECT_FALSE(port.IsOpen());
}

// No network is built. The login is refused because the model's code differs, and the cancel comes
// while the login pause is shown.
TEST_F(RemoteProgramTest, CancelDuringTheLoginPauseGivesUp) {
    model->Expanders[5].AccessCode[0] = 0x11;
    view.onPump = [this](int) {
        if (view.statuses.back().rfind("Pause between system entry attempts", 0) == 0)
            dialog->PressCancel();
    };
    // The run gives up at the connection stage with a single login, and only the refusal message
    // is shown.
    EXPECT_EQ(program(5), kRunConnectFailed);
    EXPECT_EQ(framesOf(EXP_CMD_LOGIN).size(), 1u);
    EXPECT_EQ(messages.texts(), std::vector<std::string>{"Wrong access password (or operation parameters)!"});
}

}  // namespace
}  // namespace vessari::test
