// Export to and import from a simulated KM-R keypad on the line, end to end.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>

#include "core/programming/keypad_image.h"
#include "sim/keypad_sim.h"
#include "tests/core/programming/engine/engine_fixture.h"

namespace vessari::test {
namespace {

constexpr const char* kConnectText =
    "Connect KM-R to the RS-232-port of a PC and\nswitch into the keypad window:\n"
    "'Menu->Configuration->Synchronization with PC'";
const Bytes kIdentityRead{0xE5, 0x03, 0x01, 0x81, 0x00, 0x08, 0x6E};
const Bytes kClosingWrite{0xE5, 0x03, 0x02, 0x00, 0x1A, 0x7F, 0x81};
const KeypadIdentity kBoundIdentity{0x08, 0x0A, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};  // bound, slot 2

class KeypadTransfer : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        device().attachKeypad(keypad);
        keypad->withState([](sim::KeypadState& s) {
            s.setIdentity(kBoundIdentity);
            s.memory[kKeypadSystemCode] = kOwnCodeHigh;
            s.memory[kKeypadSystemCode + 1] = kOwnCodeLow;
            for (int k = 0; k < 4; ++k)
                s.memory[kKeypadSlotWords + 8 + static_cast<std::size_t>(k)] = 0xC0 + k;
        });
    }

    // The user opens the keypad's window once the engine has pumped the window `pumps` times.
    void openWindowAtPump(int pumps, bool shortAnswerFirst = false) {
        view.onPump = [this, pumps, shortAnswerFirst](int n) {
            if (n != pumps) return;
            if (shortAnswerFirst) keypad->injectFault(sim::Fault::StatusAnswer, 1);
            keypad->openWindow();
        };
    }

    DialogEnd run(int operation) {
        dialog->m_nOperation = operation;
        dialog->OnInitDialog();
        return dialog->OnTimer();
    }

    std::vector<Bytes> keypadFrames() {
        std::vector<Bytes> out;
        for (const Bytes& f : wire()) {
            if (!f.empty() && f[0] == LINK_HDR_KEYPAD) out.push_back(f);
        }
        return out;
    }

    static std::size_t count(const std::vector<Bytes>& frames, std::uint8_t command) {
        return static_cast<std::size_t>(std::count_if(
            frames.begin(), frames.end(), [&](const Bytes& f) { return f.size() > 2 && f[2] == command; }));
    }

    Bytes keypadMemory() {
        return keypad->withState([](const sim::KeypadState& s) { return s.memory; });
    }

    // The keypad's next `count` answers after the first `after` keep only their first `keep` bytes.
    void cutAnswers(std::size_t keep, int count = 1, int after = 0, bool hangUp = false) {
        keypad->withFaults([&](sim::FaultPlan& f) {
            f.cutBytes = keep;
            f.cutHangsUp = hangUp;
            f.inject(sim::Fault::Cut, count, after);
        });
    }

    std::shared_ptr<sim::KeypadSim> keypad = std::make_shared<sim::KeypadSim>();
};

TEST_F(KeypadTransfer, ExportWaitsForTheWindowThenWritesTheWholeImageAndCloses) {
    openWindowAtPump(3, true);
    const KeypadReadout readout{kBoundIdentity, {kOwnCodeHigh, kOwnCodeLow}, {0xC0, 0xC1, 0xC2, 0xC3}};
    const KeypadImage expected = BuildKeypadImage(*model, readout);

    EXPECT_EQ(run(PROG_OP_KEYPAD_EXPORT), DialogEnd::Ok);
    EXPECT_EQ(dialog->m_nResult, kRunOk);
    EXPECT_EQ(messages.texts(),
              std::vector<std::string>{"System export to the keypad has successfully been completed!"});

    const auto frames = keypadFrames();
    // Two reads unanswered while the window is shut, then a short answer ignored, then the identity.
    ASSERT_GE(frames.size(), 4u);
    for (int k = 0; k < 4; ++k) EXPECT_EQ(frames[static_cast<std::size_t>(k)], kIdentityRead) << k;
    EXPECT_EQ(frames[4],
              (Bytes{0xE5, 0x03, 0x01, 0x81, 0x70, 0x02, 0xE5 ^ 0x03 ^ 0x01 ^ 0x81 ^ 0x70 ^ 0x02}));
    EXPECT_EQ(frames[5],
              (Bytes{0xE5, 0x03, 0x01, 0x81, 0x20, 0x04, 0xE5 ^ 0x03 ^ 0x01 ^ 0x81 ^ 0x20 ^ 0x04}));
    EXPECT_EQ(count(frames, EXP_CMD_WRITE_ROM), 572u);
    EXPECT_EQ(frames.back(), kClosingWrite);
    // Time synchronisation off: the closing write is the only RAM write.
    EXPECT_EQ(count(frames, EXP_CMD_WRITE_RAM), 1u);
    const Bytes& last = frames[frames.size() - 2];
    EXPECT_EQ(Bytes(last.begin(), last.begin() + 5), (Bytes{0xE5, 0x42, 0x03, 0x8E, 0xC0}));

    EXPECT_EQ(keypadMemory(), expected);
    keypad->withState([](const sim::KeypadState& s) {
        EXPECT_FALSE(s.windowOpen);
        EXPECT_EQ(s.closings, 1);
    });
    EXPECT_FALSE(port.IsOpen());
    EXPECT_EQ(view.statuses, (std::vector<std::string>{"Establish communication with an expander",
                                                       kConnectText, "Export ..."}));
    EXPECT_EQ(view.percents[1], "Wait...");
    EXPECT_EQ(view.percents[2], "0%");
    EXPECT_EQ(view.percents[3], " 0%");
    EXPECT_EQ(view.percents[view.percents.size() - 2], "100%");  // the last block, 571 x 100 / 572
    EXPECT_EQ(view.percents.back(), "100%");
    EXPECT_EQ(view.bars[view.bars.size() - 2], 99);
    EXPECT_EQ(view.bars.back(), 100);
}

TEST_F(KeypadTransfer, AnExportExchangeThatFailsEndsWithTwo) {
    // The keypad falls silent after the identity, half way through the blocks, or before the closing write.
    struct Case {
        int answered;
        std::size_t blocksWritten;
    };
    for (const Case c : {Case{1, 0}, Case{200, 197}, Case{575, 572}}) {
        SCOPED_TRACE(c.answered);
        messages.clear();
        device().clearRequests();
        keypad->withState([](sim::KeypadState& s) { s.windowOpen = true; });
        keypad->injectFault(sim::Fault::Silence, sim::FaultPlan::kAlways, c.answered);
        dialog = makeDialog(ProgramRunners());
        EXPECT_EQ(run(PROG_OP_KEYPAD_EXPORT), DialogEnd::Cancel);
        EXPECT_EQ(dialog->m_nResult, kRunExchangeFailed);
        EXPECT_EQ(messages.texts(), std::vector<std::string>{"No response from device!"});
        const auto frames = keypadFrames();
        // Every request that found no answer was tried ten times; nothing came after.
        EXPECT_EQ(count(frames, EXP_CMD_WRITE_ROM), c.blocksWritten + (c.answered == 200 ? 10u : 0u));
        EXPECT_EQ(count(frames, EXP_CMD_WRITE_RAM), c.answered == 575 ? 10u : 0u);
        EXPECT_FALSE(port.IsOpen());
        keypad->injectFault(sim::Fault::Silence, 0);
    }
}

TEST_F(KeypadTransfer, ExportSetsTheKeypadClockWhenAskedTo) {
    keypad->openWindow();
    clock.setLocalTime({2026, 12, 31, 23, 58, 0});
    dialog->m_nSettingsFlags = SettingsFlags::SyncTime::kMask;
    EXPECT_EQ(run(PROG_OP_KEYPAD_EXPORT), DialogEnd::Ok);
    const auto frames = keypadFrames();
    ASSERT_GE(frames.size(), 2u);
    const Bytes& time = frames[frames.size() - 2];
    ASSERT_EQ(time.size(), 12u);
    EXPECT_EQ(Bytes(time.begin(), time.begin() + 10),
              (Bytes{0xE5, 0x08, 0x02, 0x00, 0x32, 30, 11, 26, 23, 58}));
    EXPECT_LT(time[10], 60);  // the seconds the export took so far
    EXPECT_EQ(frames.back(), kClosingWrite);
    keypad->withState([](const sim::KeypadState& s) { EXPECT_EQ(s.ram[0x32], 30); });
}

TEST_F(KeypadTransfer, CancelWhileWaitingEndsWithTen) {
    view.onPump = [this](int n) {
        if (n == 4) dialog->PressCancel();
    };
    EXPECT_EQ(run(PROG_OP_KEYPAD_EXPORT), DialogEnd::Cancel);
    EXPECT_EQ(dialog->m_nResult, kRunStopped);
    EXPECT_TRUE(messages.texts().empty());
    const auto frames = keypadFrames();
    EXPECT_EQ(frames, std::vector<Bytes>(3, kIdentityRead));
    EXPECT_EQ(view.bars, (std::vector<int>{0, 0, 5, 10, 15}));
    EXPECT_FALSE(port.IsOpen());
}

TEST_F(KeypadTransfer, CancelBetweenBlocksEndsWithTen) {
    keypad->openWindow();
    view.onPump = [this](int n) {
        if (n == 100) dialog->PressCancel();
    };
    EXPECT_EQ(run(PROG_OP_KEYPAD_IMPORT), DialogEnd::Cancel);
    EXPECT_EQ(dialog->m_nResult, kRunStopped);
    EXPECT_EQ(count(keypadFrames(), EXP_CMD_WRITE_RAM), 0u);  // no closing write
    EXPECT_FALSE(port.IsOpen());
}

TEST_F(KeypadTransfer, ImportReadsEveryBlockThenDecodesIntoTheModel) {
    // A keypad that carries another system.
    auto source = std::make_unique<SystemModel>(*model);
    source->SystemCode = 0x6B;
    source->JammingLevel = 0x42;
    std::strcpy(source->PartitionComments[0][1], "Garage");
    const KeypadImage image = BuildKeypadImage(*source, {kBoundIdentity, {0x6B, 0x34}, {}});
    keypad->withState([&](sim::KeypadState& s) { s.memory = image; });
    keypad->openWindow();
    auto expected = std::make_unique<SystemModel>(*model);
    DecodeKeypadImage(image, *expected);

    EXPECT_EQ(run(PROG_OP_KEYPAD_IMPORT), DialogEnd::Ok);
    EXPECT_EQ(dialog->m_nResult, kRunOk);
    EXPECT_TRUE(messages.texts().empty());
    EXPECT_EQ(std::memcmp(model.get(), expected.get(), sizeof(SystemModel)), 0);
    EXPECT_EQ(model->SystemCode, 0x6B);
    EXPECT_EQ(std::string(model->PartitionComments[0][1]), "Garage");

    const auto frames = keypadFrames();
    EXPECT_EQ(count(frames, EXP_CMD_READ_ROM), 1u + 572u);
    EXPECT_EQ(frames[1], (Bytes{0xE5, 0x03, 0x01, 0x00, 0x00, 0x40, 0xE5 ^ 0x03 ^ 0x01 ^ 0x40}));
    EXPECT_EQ(frames.back(), kClosingWrite);
    EXPECT_EQ(view.statuses.back(), "Import ...");
    EXPECT_FALSE(port.IsOpen());
}

TEST_F(KeypadTransfer, AnImportFailingHalfWayLeavesTheNewSystem) {
    keypad->openWindow();
    keypad->injectFault(sim::Fault::Silence, sim::FaultPlan::kAlways, 300);
    const auto before = std::make_unique<SystemModel>(*model);
    EXPECT_EQ(run(PROG_OP_KEYPAD_IMPORT), DialogEnd::Cancel);
    EXPECT_EQ(dialog->m_nResult, kRunExchangeFailed);
    EXPECT_EQ(messages.texts(), std::vector<std::string>{"No response from device!"});
    EXPECT_EQ(std::memcmp(model.get(), before.get(), sizeof(SystemModel)), 0);
    EXPECT_EQ(count(keypadFrames(), EXP_CMD_WRITE_RAM), 0u);
    EXPECT_FALSE(port.IsOpen());
}

// Cut answers (the line lost mid-answer, then silence) are never taken: the identity cut at any of its 12
// bytes is asked for again, and a cut exchange is tried again, so the keypad gets exactly the image a clean
// export writes.
TEST_F(KeypadTransfer, AnExportWhoseAnswersAreCutWritesTheImageOfTheWholeOnes) {
    keypad->openWindow();
    const KeypadReadout readout{kBoundIdentity, {kOwnCodeHigh, kOwnCodeLow}, {0xC0, 0xC1, 0xC2, 0xC3}};
    const KeypadImage expected = BuildKeypadImage(*model, readout);
    // Pump n comes before the identity read n. Then the link pumps too (between tries, and while it waits
    // for the answers a cut leaves owed): the block about to go out is told by the writes so far, two a
    // block.
    int nextBlock = 0;
    view.onPump = [&](int n) {
        if (n <= 11) {
            cutAnswers(static_cast<std::size_t>(n));
            return;
        }
        if (n == 12) {
            cutAnswers(5, 2, 1);  // the system code's first two answers lack their checksum
            return;
        }
        const auto frames = keypadFrames();
        const std::size_t writes = count(frames, EXP_CMD_WRITE_ROM);
        if (count(frames, EXP_CMD_READ_ROM) < 12u + 3u + 1u ||
            writes != 2u * static_cast<std::size_t>(nextBlock) || nextBlock >= kKeypadBlockCount)
            return;
        cutAnswers(static_cast<std::size_t>(1 + nextBlock % 3));  // a write's answer is 4 bytes
        ++nextBlock;
    };

    EXPECT_EQ(run(PROG_OP_KEYPAD_EXPORT), DialogEnd::Ok);
    EXPECT_EQ(messages.texts(),
              std::vector<std::string>{"System export to the keypad has successfully been completed!"});
    EXPECT_EQ(keypadMemory(), expected);
    const auto frames = keypadFrames();
    EXPECT_EQ(std::count(frames.begin(), frames.end(), kIdentityRead), 12);
    EXPECT_EQ(count(frames, EXP_CMD_READ_ROM), 12u + 3u + 1u);
    EXPECT_EQ(count(frames, EXP_CMD_WRITE_ROM), 2u * kKeypadBlockCount);
    EXPECT_EQ(nextBlock, kKeypadBlockCount);
    EXPECT_EQ(frames.back(), kClosingWrite);
}

// Every block answer is cut once, at each of its 68 bytes in turn, and the identity at each of its 12: the
// import reads each again and decodes only whole answers.
TEST_F(KeypadTransfer, AnImportWhoseAnswersAreCutDecodesOnlyWholeOnes) {
    auto source = std::make_unique<SystemModel>(*model);
    source->SystemCode = 0x6B;
    std::strcpy(source->PartitionComments[0][1], "Garage");
    const KeypadImage image = BuildKeypadImage(*source, {kBoundIdentity, {0x6B, 0x34}, {}});
    keypad->withState([&](sim::KeypadState& s) { s.memory = image; });
    keypad->openWindow();
    auto expected = std::make_unique<SystemModel>(*model);
    DecodeKeypadImage(image, *expected);
    // Pump n comes before the identity read n; the block about to go out is told by the reads so far (the
    // link pumps too, between tries and while it waits for the answers a cut leaves owed).
    int nextBlock = 0;
    view.onPump = [&](int n) {
        if (n <= 11) {
            cutAnswers(static_cast<std::size_t>(n));
            return;
        }
        const std::size_t reads = count(keypadFrames(), EXP_CMD_READ_ROM);
        if (reads != 12u + 2u * static_cast<std::size_t>(nextBlock) || nextBlock >= kKeypadBlockCount) return;
        cutAnswers(static_cast<std::size_t>(1 + nextBlock % 67));
        ++nextBlock;
    };

    EXPECT_EQ(run(PROG_OP_KEYPAD_IMPORT), DialogEnd::Ok);
    EXPECT_TRUE(messages.texts().empty());
    EXPECT_EQ(std::memcmp(model.get(), expected.get(), sizeof(SystemModel)), 0);
    const auto frames = keypadFrames();
    EXPECT_EQ(std::count(frames.begin(), frames.end(), kIdentityRead), 12);
    EXPECT_EQ(count(frames, EXP_CMD_READ_ROM), 12u + 2u * kKeypadBlockCount);
    EXPECT_EQ(nextBlock, kKeypadBlockCount);
    EXPECT_EQ(frames.back(), kClosingWrite);
}

// An accepted status alone is the answer of a write, never of a read: to the identity or to a block it is
// another request's answer, and the read is made again until the keypad's bytes come.
TEST_F(KeypadTransfer, AReadAnsweredByAnAcceptedStatusAloneIsMadeAgain) {
    auto source = std::make_unique<SystemModel>(*model);
    source->SystemCode = 0x6B;
    const KeypadImage image = BuildKeypadImage(*source, {kBoundIdentity, {0x6B, 0x34}, {}});
    keypad->withState([&](sim::KeypadState& s) { s.memory = image; });
    keypad->openWindow();
    keypad->withFaults([](sim::FaultPlan& f) { f.statusAnswer = EXP_ST_OK; });
    keypad->injectFault(sim::Fault::StatusAnswer, 1);
    // Then the first two tries of block 0, once the identity is in.
    bool injected = false;
    view.onPump = [&](int) {
        if (injected || count(keypadFrames(), EXP_CMD_READ_ROM) != 2u) return;
        keypad->injectFault(sim::Fault::StatusAnswer, 2);
        injected = true;
    };
    auto expected = std::make_unique<SystemModel>(*model);
    DecodeKeypadImage(image, *expected);

    EXPECT_EQ(run(PROG_OP_KEYPAD_IMPORT), DialogEnd::Ok);
    EXPECT_TRUE(messages.texts().empty());
    EXPECT_EQ(std::memcmp(model.get(), expected.get(), sizeof(SystemModel)), 0);
    const auto frames = keypadFrames();
    EXPECT_EQ(std::count(frames.begin(), frames.end(), kIdentityRead), 2);
    EXPECT_EQ(count(frames, EXP_CMD_READ_ROM), 2u + 2u + kKeypadBlockCount);
    EXPECT_EQ(frames.back(), kClosingWrite);
}

// The line goes down in the middle of the first block's answer, at any of its bytes: the import fails with
// the link's message, the port is let go and the new system stays as it was.
class KeypadLineLost : public KeypadTransfer, public ::testing::WithParamInterface<int> {};

TEST_P(KeypadLineLost, InTheFirstBlockEndsTheImportWithTwo) {
    keypad->openWindow();
    view.onPump = [this](int n) {
        if (n == 2) cutAnswers(static_cast<std::size_t>(GetParam()), 1, 0, true);
    };
    const auto before = std::make_unique<SystemModel>(*model);
    EXPECT_EQ(run(PROG_OP_KEYPAD_IMPORT), DialogEnd::Cancel);
    EXPECT_EQ(dialog->m_nResult, kRunExchangeFailed);
    EXPECT_EQ(messages.texts(), std::vector<std::string>{"No response from device!"});
    EXPECT_EQ(std::memcmp(model.get(), before.get(), sizeof(SystemModel)), 0);
    EXPECT_EQ(count(keypadFrames(), EXP_CMD_READ_ROM), 2u);
    EXPECT_FALSE(port.IsOpen());
}

INSTANTIATE_TEST_SUITE_P(EveryByte, KeypadLineLost, ::testing::Range(1, 68));

TEST_F(KeypadTransfer, APortThatDoesNotOpenGivesOne) {
    setFieldText(settings.PortPath, sizeof settings.PortPath, "/nonexistent/tty");
    port.MarkClosed();
    EXPECT_EQ(run(PROG_OP_KEYPAD_EXPORT), DialogEnd::Cancel);
    EXPECT_EQ(dialog->m_nResult, kRunConnectFailed);
    EXPECT_EQ(messages.texts().size(), 1u);
}

}  // namespace
}  // namespace vessari::test
