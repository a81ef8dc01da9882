// System devices written into and removed from a simulated CN: the slot and block frames, the progress, the
// change notice, the refusals and what the CN keeps.
#include <algorithm>

#include "tests/core/programming/program/program_fixture.h"

namespace vessari::test {
namespace {

class SystemDeviceTest : public ProgramTest {
protected:
    // Node 0 answers with the fixture's own system code and identity 0x58, a kind whose settings
    // memory ends at 0x8000, so blocks up to 0x7FC0 fit.
    SystemDeviceTest() { wireNode(0, kOwnSystemCode, 0x58); }

    // One OnTimer call drives the whole operation on expander 0, with the slot passed through
    // m_nParam, and its result is how the dialog ended.
    DialogEnd run(int operation, int slot) {
        dialog->m_nOperation = operation;
        dialog->m_nExpander = 0;
        dialog->m_nParam = slot;
        return dialog->OnTimer();
    }

    void setSlot(int slot, std::uint8_t typeByte, std::uint8_t blockByte) {
        model->SystemDevices[slot] = {typeByte, blockByte};
    }

    // Byte b of block k becomes first + b, wrapping past 0xFF, so every byte in a block differs
    // and blocks filled from different starts can be told apart.
    void fillBlock(int k, std::uint8_t first) {
        for (int b = 0; b < 64; ++b) model->SystemDeviceBlocks[k][b] = static_cast<std::uint8_t>(first + b);
    }

    Bytes blockOf(int k) { return Bytes(model->SystemDeviceBlocks[k], model->SystemDeviceBlocks[k] + 64); }

    std::vector<Bytes> romWrites() { return framesOf(EXP_CMD_WRITE_ROM); }

    std::vector<Bytes> noticeFrames() { return framesOf(EXP_CMD_LOG_EVENT); }

    // The event bytes of the one change notice.
    Bytes noticeBytes() {
        const auto frames = noticeFrames();
        EXPECT_EQ(frames.size(), 1u);
        // Drops the first three bytes and the last one of the frame; with no notice it returns
        // empty after the expectation has already failed, so no frame is indexed.
        return frames.empty() ? Bytes{} : Bytes(frames[0].begin() + 3, frames[0].end() - 1);
    }
};

TEST_F(SystemDeviceTest, ADialerInSlotZeroWritesItsSlotBothHalvesOfBlockZeroAndTheNotice) {
    setSlot(0, 0x0C, 0x20);
    fillBlock(0, 0x10);
    EXPECT_EQ(run(PROG_OP_PROGRAM_SYSDEV, 0), DialogEnd::Ok);
    EXPECT_EQ(messages.texts(),
              std::vector<std::string>{"Properties programming has successfully completed!"});

    const auto writes = romWrites();
    ASSERT_EQ(writes.size(), 3u);
    // Slot s lies at 0x67D0 + 2 * s: slot 0 here is 0x67D0, and slot 7 further down is 0x67DE.
    EXPECT_EQ(writes[0], (Bytes{0xDA, 0x04, 0x03, 0x67, 0xD0, 0x0C, 0x20, 0x46}));
    // Block 0 goes as two 32-byte frames, at 0x6720 and 0x6740.
    EXPECT_EQ(frameAddress(writes[1]), 0x6720);
    const Bytes block = blockOf(0);
    EXPECT_EQ(writtenBytes(writes[1]), Bytes(block.begin(), block.begin() + 32));
    EXPECT_EQ(frameAddress(writes[2]), 0x6740);
    EXPECT_EQ(writtenBytes(writes[2]), Bytes(block.begin() + 32, block.end()));
    // The event names the device as slot + 1: 0x01 here, while slot 2 gives 0x03 and slot 7 gives
    // 0x08.
    EXPECT_EQ(noticeFrames(),
              std::vector<Bytes>{Bytes({0xDA, 0x05, 0x09, 0x43, 0x80, 0x01, 0x00, 0x00, 0x14})});
    EXPECT_FALSE(port.IsOpen());

    // The CN keeps the slot and the block.
    EXPECT_EQ(nodeRom(0, 0x67D0, 2), (Bytes{0x0C, 0x20}));
    EXPECT_EQ(nodeRom(0, 0x6720, 64), blockOf(0));
}

TEST_F(SystemDeviceTest, AReadingOfTheCnBringsAProgrammedDeviceBack) {
    setSlot(4, 0x2C, 0x2D);  // block 13
    fillBlock(13, 0x40);
    const Bytes block = blockOf(13);
    ASSERT_EQ(run(PROG_OP_PROGRAM_SYSDEV, 4), DialogEnd::Ok);
    // Clearing the model's slot and block first means only the read from the CN can bring the
    // values back.
    model->SystemDevices[4] = {};
    std::fill(std::begin(model->SystemDeviceBlocks[13]), std::end(model->SystemDeviceBlocks[13]), 0);
    messages.clear();
    ASSERT_EQ(run(PROG_OP_READ, 0), DialogEnd::Ok);
    EXPECT_EQ(model->SystemDevices[4].TypeByte, 0x2C);
    EXPECT_EQ(model->SystemDevices[4].BlockByte, 0x2D);
    EXPECT_EQ(blockOf(13), block);
}

TEST_F(SystemDeviceTest, ThreeBlocksFromBlockNineAreWrittenLastFirstWithTheirProgress) {
    setSlot(2, 0x4C, 0x69);
    for (int k = 9; k <= 11; ++k) fillBlock(k, static_cast<std::uint8_t>(k * 16));
    EXPECT_EQ(run(PROG_OP_PROGRAM_SYSDEV, 2), DialogEnd::Ok);

    const auto writes = romWrites();
    ASSERT_EQ(writes.size(), 4u);
    EXPECT_EQ(writtenBytes(writes[0]), (Bytes{0x4C, 0x69}));
    // Block byte 0x69 names blocks 9 to 11, 64 bytes apart from 0x7CC0 upward, and they are sent
    // highest first, each in a single frame.
    const std::uint16_t addresses[] = {0x7D40, 0x7D00, 0x7CC0};
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(frameAddress(writes[static_cast<std::size_t>(k + 1)]), addresses[k]);
        EXPECT_EQ(writtenBytes(writes[static_cast<std::size_t>(k + 1)]), blockOf(11 - k));
        EXPECT_EQ(nodeRom(0, addresses[k], 64), blockOf(11 - k));
    }
    // Takes the last five progress values recorded, so the run must have set at least five.
    const std::vector<int> tail(view.bars.end() - 5, view.bars.end());
    EXPECT_EQ(tail, (std::vector<int>{0, 30, 30, 90, 100}));
    EXPECT_NE(std::find(view.statuses.begin(), view.statuses.end(), "Programming ..."), view.statuses.end());
    EXPECT_EQ(noticeBytes(), (Bytes{0x43, 0x80, 0x03, 0x00, 0x00}));
}

TEST_F(SystemDeviceTest, RemovingSlotSevenBlanksItsSlotAndBlockAndNotifiesDeviceEight) {
    // The CN is seeded with the slot bytes so that its memory holds the device before removal.
    device().withState([](sim::ExpanderState& s) {
        s.memory.setRom(0x67DE, 0x2C);
        s.memory.setRom(0x67DF, 0x35);
    });
    setSlot(7, 0x2C, 0x35);  // block 21
    EXPECT_EQ(run(PROG_OP_REMOVE_SYSDEV, 7), DialogEnd::Ok);
    EXPECT_EQ(messages.texts(), std::vector<std::string>{"Removing has successfully completed!"});

    const auto writes = romWrites();
    ASSERT_EQ(writes.size(), 2u);
    // Removal writes zeros to the slot and then fills block 21 at 0x7FC0 with 0xFF.
    EXPECT_EQ(writes[0], (Bytes{0xDA, 0x04, 0x03, 0x67, 0xDE, 0x00, 0x00, 0x64}));
    EXPECT_EQ(frameAddress(writes[1]), 0x7FC0);
    EXPECT_EQ(writtenBytes(writes[1]), Bytes(64, 0xFF));
    EXPECT_EQ(noticeBytes(), (Bytes{0x43, 0x80, 0x08, 0x00, 0x00}));
    EXPECT_EQ(nodeRom(0, 0x67DE, 2), (Bytes{0x00, 0x00}));
    EXPECT_NE(std::find(view.statuses.begin(), view.statuses.end(), "Removing ..."), view.statuses.end());
    // The model is left to the caller.
    EXPECT_EQ(model->SystemDevices[7].TypeByte, 0x2C);
}

TEST_F(SystemDeviceTest, RemovingBlanksOnlyTheBlocksThatExist) {
    // Of the blocks this slot names from block 20, only 20 and 21 lie below the memory end 0x8000,
    // so two blanking frames follow the slot, highest first.
    setSlot(1, 0x4C, 0x74);  // blocks 20..23
    EXPECT_EQ(run(PROG_OP_REMOVE_SYSDEV, 1), DialogEnd::Ok);
    const auto writes = romWrites();
    ASSERT_EQ(writes.size(), 3u);
    EXPECT_EQ(frameAddress(writes[1]), 0x7FC0);
    EXPECT_EQ(frameAddress(writes[2]), 0x7F80);
}

TEST_F(SystemDeviceTest, ACnOfAnotherKindIsRefusedBeforeAnyWrite) {
    // Expander 0 is made type 1 while the CN answers identity 0x18, so the device check fails, the
    // run stops and the port closes without a write.
    addExpander(*model, 0, 0, 1);
    wireNode(0, kOwnSystemCode, 0x18);
    setSlot(0, 0x0C, 0x20);
    dialog->m_nParam = 0;
    EXPECT_EQ(dialog->ProgramSystemDevice(), kRunStopped);
    ASSERT_EQ(messages.texts().size(), 1u);
    EXPECT_EQ(messages.texts()[0].rfind("PC is connected with device: ", 0), 0u);
    EXPECT_NE(messages.texts()[0].find(",\nInstead of expected: ''NKV-TL''"), std::string::npos);
    EXPECT_TRUE(romWrites().empty());
    EXPECT_FALSE(port.IsOpen());
}

TEST_F(SystemDeviceTest, ASlotNamingBlocksThatDoNotExistSendsNothing) {
    // Block 25 lies past block 21, the last that fits, so the check fails before the port opens
    // and nothing reaches the wire.
    setSlot(3, 0x0C, 0x20 | 25);
    dialog->m_nParam = 3;
    EXPECT_EQ(dialog->ProgramSystemDevice(), kRunExchangeFailed);
    EXPECT_EQ(messages.texts(),
              std::vector<std::string>{"System device 4 refers to data blocks beyond block 21!"});
    EXPECT_TRUE(wire().empty());
}

TEST_F(SystemDeviceTest, AnotherSystemsCnGetsNothing) {
    // A CN with a different system code ends the run as Cancel before any ROM write.
    wireNode(0, 0x5678, 0x58);
    setSlot(0, 0x0C, 0x20);
    EXPECT_EQ(run(PROG_OP_PROGRAM_SYSDEV, 0), DialogEnd::Cancel);
    EXPECT_TRUE(romWrites().empty());
    EXPECT_FALSE(port.IsOpen());
}

}  // namespace
}  // namespace vessari::test
