// The voice device page's transfers end to end through a pty against the simulated device.
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/support/temp_dir.h"
#include "tests/voicelib/voice_bytes.h"
#include "tests/voicelib/voice_link_fixture.h"
#include "voicelib/bank_file.h"
#include "voicelib/device_transfer.h"

namespace vessari {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Records every call DeviceTransfer makes on its view so tests can check the busy flag, each
// progress bar's length, highlighted rows and the time-left text. The onPump and onShow hooks let
// a test act in the middle of a transfer: cancel it, inject a device fault or read the clock.
// Setting ending makes pump report that the program is closing.
class RecordingView final : public voice::TransferView {
public:
    void setBusy(bool b) override {
        busy = b;
        // Only switches into busy are counted, so busyCount tells how many times a transfer began
        // and not how often the flag changed.
        if (b) ++busyCount;
    }
    bool progressShown() const override { return shown; }
    // onShow runs before any state changes, so a test can start its clock exactly when the bar
    // appears. Each call appends its maximum, giving the bars of one transfer in order, and puts
    // position back to zero.
    void showProgress(int maximum) override {
        if (onShow) onShow();
        shown = true;
        maxima.push_back(maximum);
        position = 0;
    }
    void stepProgress() override { ++position; }
    void setTimeLeft(const std::string& text) override { timeLeft = text; }
    void hideProgress() override { shown = false; }
    // A false return is how the second half of the cancel test stops a read at once: there
    // ReadDeviceMessage gives -1 and transfer.ending() turns true.
    bool pump() override {
        if (onPump) onPump();
        return !ending;
    }
    void selectDeviceRow(int row) override { selected.push_back(row); }

    bool busy = false, shown = false, ending = false;
    int busyCount = 0, position = 0;
    std::vector<int> maxima, selected;
    std::string timeLeft;
    std::function<void()> onPump, onShow;
};

// Members are built in declaration order, so view and texts already exist when transfer takes
// them. link and messages come from the base fixture and are built before all of these.
class DeviceTransferTest : public test::VoiceLinkTest {
protected:
    // Pairs the simulator's pty path with the display name "COM3".
    voice::DevicePort port() { return {sim.portPath(), "COM3"}; }

    // A WAVE file of `audio` bytes of a ramp.
    std::string waveFile(const std::string& name, std::size_t audio, std::uint8_t seed) {
        const auto path = dir.path() / name;
        test::writeBytes(path, test::concat(test::riffHeader("WAVE", audio), test::ramp(audio, seed)));
        return path.string();
    }

    // Keeps only frames that begin with 0xD7 and carry `command` at index 2. The size check keeps
    // index 2 in range for short frames.
    std::vector<Bytes> framesWith(std::uint8_t command) {
        std::vector<Bytes> out;
        for (auto& f : wire()) {
            if (f.size() > 2 && f[0] == 0xD7 && f[2] == command) out.push_back(f);
        }
        return out;
    }

    // Lays messages out back to back from address 1024, each starting 1024 after the previous end.
    // A slot with 0 seconds takes the current start but does not move it on. For example, ends
    // {16128, 33280, 0} and seconds {1, 1, 0} give 1024..16128, 17152..33280, and a third slot
    // starting at 34304 with end 0.
    void setEntries(std::array<std::uint32_t, 3> ends, std::array<std::uint8_t, 3> seconds) {
        device().withState([&](sim::VoiceDeviceState& s) {
            std::uint32_t start = 1024;
            for (int slot = 0; slot < 3; ++slot) {
                s.setEntry(slot, start, ends[slot], seconds[slot]);
                if (seconds[slot] > 0) start = ends[slot] + 1024;
            }
        });
    }

    test::TempDir dir;
    RecordingView view;
    // Base 0 gives the Russian texts that the assertions expect; message_file_test passes base 500
    // to get English.
    voice::VoiceTexts texts{0};
    voice::DeviceTransfer transfer{link, messages, texts, view};
};

TEST_F(DeviceTransferTest, WritesTheComputerListFromAddress1024AndEmptiesTheRest) {
    voice::MessageRows rows;
    // 16000 bytes are one second; the loader pads them to 16128, which is 63 blocks of 256.
    rows[0] = {"a.wav", waveFile("a.wav", 16000, 1), 1};
    rows[1] = {"b.wav", waveFile("b.wav", 20000, 2), 2};
    messages.answer(MsgAnswer::Yes);
    ASSERT_EQ(transfer.writeComputerRows(port(), rows), voice::WriteEnd::Complete);
    // Exactly one confirmation is asked for the whole list.
    EXPECT_EQ(messages.texts(), std::vector<std::string>{"Записать сообщения в устройство?"});
    const auto headers = framesWith(0x0A);
    // There are three headers although only two rows are filled, because the third slot is written
    // too so that it is emptied.
    ASSERT_EQ(headers.size(), 3u);
    EXPECT_EQ(headers[0],
              (Bytes{0xD7, 0x0B, 0x0A, 0, 0, 0x00, 0x00, 0x04, 0x00, 0x00, 0x3F, 0x00, 0x01, 0x80, 0x6C}));
    // The second slot sits at directory offset 8. Its 20000 bytes pad to 32000, two seconds, so it
    // runs from 17152 to 48128.
    EXPECT_EQ(headers[1],
              (Bytes{0xD7, 0x0B, 0x0A, 0, 0, 0x08, 0x00, 0x43, 0x00, 0x00, 0xBC, 0x00, 0x02, 0x80, 0xA3}));
    // The unused slot is written as start = end = 1024 with 0 seconds.
    EXPECT_EQ(headers[2],
              (Bytes{0xD7, 0x0B, 0x0A, 0, 0, 0x10, 0x00, 0x04, 0x00, 0x00, 0x04, 0x00, 0x00, 0x80, 0x46}));
    const auto blocks = framesWith(0x8A);
    // 16128 / 256 = 63 and 32000 / 256 = 125 blocks.
    ASSERT_EQ(blocks.size(), 63u + 125u);
    for (std::size_t k = 0; k < blocks.size(); ++k) {
        // 263 bytes is 256 of audio plus 7 of framing.
        ASSERT_EQ(blocks[k].size(), 263u);
        // The three address bytes are big-endian. The blocks must follow one another 256 apart
        // from 0x400, with no gap between the two messages' blocks.
        const std::uint32_t address = blocks[k][3] << 16 | blocks[k][4] << 8 | blocks[k][5];
        ASSERT_EQ(address, 0x400u + 256u * k);
    }
    const auto a = test::ramp(16000, 1);
    EXPECT_EQ(memory(0x400, 16000), a);
    // The padding after the real audio is 0x80 silence.
    EXPECT_EQ(memory(0x400 + 16000, 128), Bytes(128, 0x80));
    // 17152 = 16128 + 1024, the second message's start.
    EXPECT_EQ(memory(17152, 20000), test::ramp(20000, 2));
    EXPECT_FALSE(view.busy);
    EXPECT_FALSE(view.shown);
    // There is one bar for the whole list, sized from the rows' seconds: 3 * 16000 / 256 = 187,
    // plus 1 gives 188 = 63 + 125 blocks.
    EXPECT_EQ(view.maxima, std::vector<int>{3 * 16000 / 256 + 1});
    EXPECT_FALSE(link.isOpen());
}

TEST_F(DeviceTransferTest, MessagesBeyondTheDeviceMemoryAreNotWritten) {
    voice::MessageRows rows;
    for (int i = 0; i < 3; ++i) {
        const std::string digit = std::to_string(i);
        rows[i] = {"m", waveFile("m" + digit, 10 * 16000 + 1, 3), 11};
    }
    messages.answer(MsgAnswer::Yes);
    EXPECT_EQ(transfer.writeComputerRows(port(), rows), voice::WriteEnd::NotStarted);
    EXPECT_EQ(messages.texts().back(), "Недостаточно памяти для записи");
    EXPECT_TRUE(framesWith(0x0A).empty());
    EXPECT_FALSE(link.isOpen());
}

TEST_F(DeviceTransferTest, AFailedHeaderWriteEndsTheTransferIdle) {
    voice::MessageRows rows;
    rows[0] = {"a.wav", waveFile("a.wav", 16000, 1), 1};
    messages.answer(MsgAnswer::Yes);
    // The link is opened before the fault is injected, so the silence hits the header write
    // itself. The result is Incomplete rather than NotStarted, and no block is sent.
    ASSERT_TRUE(link.OpenComPort(sim.portPath(), "COM3"));
    device().injectFault(sim::Fault::Silence);
    EXPECT_EQ(transfer.writeComputerRows(port(), rows), voice::WriteEnd::Incomplete);
    EXPECT_EQ(messages.texts().back(), "Ошибка записи заголовка");
    EXPECT_TRUE(framesWith(0x8A).empty());
    EXPECT_FALSE(view.busy);
    EXPECT_FALSE(view.shown);
}

TEST_F(DeviceTransferTest, ReadsTheDirectoryOfEitherKind) {
    // Slot 2 claims 40 seconds, but setEntries gives it end 0, which lies before its start of
    // 161024, so the directory reads its seconds as 0.
    setEntries({10 * 16000 - 1024 + 1024, 0, 0}, {10, 0, 40});
    // A bank argument of -1 asks for no bank.
    auto info = transfer.readDevice(port(), -1);
    ASSERT_TRUE(info.connected);
    EXPECT_FALSE(info.bankDevice);
    EXPECT_FALSE(info.version);
    ASSERT_TRUE(info.directory);
    EXPECT_EQ((*info.directory)[0].seconds(), 10);
    EXPECT_EQ((*info.directory)[1].seconds(), 0);
    EXPECT_EQ((*info.directory)[2].seconds(), 0);
    // No 0xD7-framed version request may reach a device that is not a bank device.
    for (const auto& f : wire()) EXPECT_NE(f[0], 0x7D) << "a Calvine-R is not asked its version";
    EXPECT_FALSE(link.isOpen());

    // After makeTovn(1, 5), the same read reports a bank device with version minor 5 and also
    // switches the device itself to the requested bank 2.
    makeTovn(1, 5);
    info = transfer.readDevice(port(), 2);
    EXPECT_TRUE(info.bankDevice);
    EXPECT_EQ(info.bank, 2);
    ASSERT_TRUE(info.version);
    EXPECT_EQ(info.version->minor, 5);
    EXPECT_EQ(device().withState([](sim::VoiceDeviceState& s) { return s.bank; }), 2);
}

TEST_F(DeviceTransferTest, ASilentDeviceIsNotConnected) {
    device().injectFault(sim::Fault::Silence);
    EXPECT_FALSE(transfer.readDevice(port(), -1).connected);
    EXPECT_EQ(wire().size(), 8u);  // two reads of four attempts
    EXPECT_FALSE(link.isOpen());
    // An empty port path is also reported as not connected.
    EXPECT_FALSE(transfer.readDevice({"", ""}, -1).connected);
}

TEST_F(DeviceTransferTest, ASingleDropGoesBehindTheLastMessage) {
    // Slot 0 holds 1024..16128 with 1 s; the new message must go into the first empty slot, right
    // behind it.
    setEntries({16128, 0, 0}, {1, 0, 0});
    messages.answer(MsgAnswer::Yes);
    ASSERT_EQ(transfer.writeSingle(port(), {"c.wav", waveFile("c.wav", 16000, 4)}, {1, 0, 0}),
              voice::WriteEnd::Complete);
    EXPECT_EQ(messages.texts(), std::vector<std::string>{"Записать сообщение в устройство?"});
    // Slot 1's entry at directory offset 8: 17152, end 32256 (17152 + 16128 - 1024), 1 s.
    EXPECT_EQ(memory(8, 8), (Bytes{0x00, 0x43, 0x00, 0x00, 0x7E, 0x00, 0x01, 0x80}));
    EXPECT_EQ(memory(17152, 16000), test::ramp(16000, 4));

    messages.clear();
    // With all three slots marked used there is no room. The result is NotStarted, and only the
    // error is shown, with no confirmation asked first.
    EXPECT_EQ(transfer.writeSingle(port(), {"c.wav", waveFile("c.wav", 16000, 4)}, {1, 1, 1}),
              voice::WriteEnd::NotStarted);
    EXPECT_EQ(messages.texts(), std::vector<std::string>{"Нет свободной памяти"});
}

TEST_F(DeviceTransferTest, ASingleDropThatWouldPassTheMemoryEndIsRefused) {
    // Slot 0 ends at 515265, so a new message would start at 516289 and its 16128 bytes would
    // reach 532417, past 0x80000. It is refused without a question.
    setEntries({0x80001 - 1024 - 8000, 0, 0}, {31, 0, 0});
    EXPECT_EQ(transfer.writeSingle(port(), {"c.wav", waveFile("c.wav", 16000, 4)}, {31, 0, 0}),
              voice::WriteEnd::NotStarted);
    EXPECT_EQ(messages.texts(), std::vector<std::string>{"Недостаточно памяти для записи"});
    EXPECT_TRUE(framesWith(0x0A).empty());
}

TEST_F(DeviceTransferTest, ReadsAMessageBackAndSavesItAsAMessageFile) {
    messages.answer(MsgAnswer::Yes);
    ASSERT_EQ(transfer.writeSingle(port(), {"c.wav", waveFile("c.wav", 16000, 5)}, {0, 0, 0}),
              voice::WriteEnd::Complete);
    ASSERT_TRUE(link.OpenComPort(sim.portPath(), "COM3"));
    const auto file = dir.path() / "back.mes";
    // The link opened above is used as it is; the save closes it afterwards.
    ASSERT_TRUE(transfer.saveDeviceMessage(0, file));
    // Reading goes in 250-byte blocks: 16128 / 250 = 64, plus 1 gives 65 steps. The bar is filled
    // completely.
    EXPECT_EQ(view.maxima.back(), 16128 / 250 + 1);
    EXPECT_EQ(view.position, 16128 / 250 + 1);
    auto audio = test::ramp(16000, 5);
    // The file holds the padded length, with the 0x80 silence scrambled like the audio.
    audio.resize(16128, 0x80);
    for (auto& b : audio) b ^= voice::kScrambleByte;
    EXPECT_EQ(test::readBytes(file), test::concat(test::riffHeader("MESS", 16128), audio));
    EXPECT_FALSE(link.isOpen());
}

TEST_F(DeviceTransferTest, CancelEndsAReadAfterItsBlockAndTheProgramsEndAtOnce) {
    // Slot 0 holds 1024..32000 with 2 s.
    setEntries({32000, 0, 0}, {2, 0, 0});
    ASSERT_TRUE(link.OpenComPort(sim.portPath(), "COM3"));
    int pumps = 0;
    view.onPump = [&] {
        // A cancel during the third pump still lets that block finish; the read then stops but
        // returns 32000.
        if (++pumps == 3) transfer.cancel();
    };
    EXPECT_EQ(transfer.ReadDeviceMessage(0), 32000);
    EXPECT_EQ(framesWith(0x03).size(), 1u + 3u);  // the entry, then three blocks
    EXPECT_FALSE(view.busy);

    // The request log is cleared so that the second count starts from zero.
    device().clearRequests();
    pumps = 0;
    // Here pump reports the program closing on its second call, so the read stops after two blocks
    // and returns -1.
    view.onPump = [&] { view.ending = ++pumps == 2; };
    EXPECT_EQ(transfer.ReadDeviceMessage(0), -1);
    EXPECT_EQ(framesWith(0x03).size(), 1u + 2u);
    EXPECT_TRUE(transfer.ending());
    EXPECT_FALSE(view.busy);
}

TEST_F(DeviceTransferTest, AnEntryOutsideTheMemoryReadsAsEmpty) {
    // Neither entry is usable. Each read sends only its entry request, with no block requests, and
    // returns length 0.
    device().withState([](sim::VoiceDeviceState& s) {
        s.setEntry(0, 5000, 4000, 3);     // ends before its start
        s.setEntry(1, 1024, 0x80000, 3);  // beyond the memory
    });
    ASSERT_TRUE(link.OpenComPort(sim.portPath(), "COM3"));
    EXPECT_EQ(transfer.ReadDeviceMessage(0), 0);
    EXPECT_EQ(transfer.ReadDeviceMessage(1), 0);
    EXPECT_EQ(framesWith(0x03).size(), 2u);
}

TEST_F(DeviceTransferTest, BankDropWritesItsPlaces) {
    voice::BankEntry places[] = {{"a.mes", test::ramp(16128, 1)}, {"", {}}, {"c.mes", test::ramp(32000, 3)}};
    const auto bank = dir.path() / "x.bnk";
    test::writeBytes(bank, voice::makeBankFile(places));
    messages.answer(MsgAnswer::Yes);
    ASSERT_EQ(transfer.writeBank(port(), bank), voice::WriteEnd::Complete);
    // Place 3's audio moves up to 17152 behind place 1. The empty place 2 becomes start = end =
    // 49152, the address just after place 3's end of 48128.
    EXPECT_EQ(memory(0, 24), (Bytes{0x00, 0x04, 0x00, 0x00, 0x3F, 0x00, 0x01, 0x80,     // place 1
                                    0x00, 0xC0, 0x00, 0x00, 0xC0, 0x00, 0x00, 0x80,     // emptied behind them
                                    0x00, 0x43, 0x00, 0x00, 0xBC, 0x00, 0x02, 0x80}));  // place 3
    EXPECT_EQ(memory(17152, 32000), places[2].audio);
}

TEST_F(DeviceTransferTest, ABankWhosePlacesDoNotFitTheFileIsNotWritten) {
    // 0xFFFFFFF0 as the first place's size, with 100 bytes of audio behind the header
    const auto bank = dir.path() / "bad.bnk";
    // The -16 is stored as the first place's size. Together with 16000, the sizes ask for far more
    // bytes than the file holds.
    test::writeBytes(
        bank, test::bankBytes({{"a.mes", test::ramp(100)}, {"b.mes", test::ramp(16000)}}, {-16, 16000, 0}));
    messages.answer(MsgAnswer::Yes);
    // The bank is refused before the port is opened: no header is sent and the link stays closed.
    EXPECT_EQ(transfer.writeBank(port(), bank), voice::WriteEnd::NotStarted);
    EXPECT_EQ(messages.texts(), std::vector<std::string>{"Неправильный формат файла"});
    EXPECT_TRUE(framesWith(0x0A).empty());
    EXPECT_FALSE(link.isOpen());
}

TEST_F(DeviceTransferTest, ABankPlaceShorterThanASecondIsWrittenAsOne) {
    voice::BankEntry places[] = {{"short.mes", test::ramp(300, 1)}};
    const auto bank = dir.path() / "s.bnk";
    test::writeBytes(bank, voice::makeBankFile(places));
    messages.answer(MsgAnswer::Yes);
    ASSERT_EQ(transfer.writeBank(port(), bank), voice::WriteEnd::Complete);
    // 300 bytes are stored as a full second: 1024..16128, 1 s.
    EXPECT_EQ(memory(0, 8), (Bytes{0x00, 0x04, 0x00, 0x00, 0x3F, 0x00, 0x01, 0x80}));
    EXPECT_EQ(memory(1024, 300), places[0].audio);
    // The remaining 15828 bytes of the padded block range are 0x80 silence.
    EXPECT_EQ(memory(1324, 16128 - 300), Bytes(16128 - 300, 0x80));
}

TEST_F(DeviceTransferTest, RemovesTheLastMessageOrAll) {
    // Slot 0 holds 1024..16128 and slot 1 holds 17152..33280, both 1 s.
    setEntries({16128, 33280, 0}, {1, 1, 0});
    messages.answer(MsgAnswer::Yes);
    ASSERT_TRUE(transfer.removeOnDevice(port(), false, {1, 1, 0}));
    EXPECT_EQ(messages.texts(), std::vector<std::string>{"Удалить последнее сообщение"});
    // Removing the last message resets slot 1 to 1024..1024 with 0 s; slot 0's seconds byte at
    // offset 6 stays 1.
    EXPECT_EQ(memory(8, 8), (Bytes{0x00, 0x04, 0x00, 0x00, 0x04, 0x00, 0x00, 0x80}));
    EXPECT_EQ(memory(6, 1), Bytes{1});
    messages.answer(MsgAnswer::Yes);
    ASSERT_TRUE(transfer.removeOnDevice(port(), true, {1, 0, 0}));
    EXPECT_EQ(messages.texts().back(), "Очистить память устройства");
    // Clearing everything also sets slot 0's seconds to 0.
    EXPECT_EQ(memory(6, 1), Bytes{0});
}

TEST_F(DeviceTransferTest, PlaysTheMessagesOnTheDeviceOneAfterAnother) {
    setEntries({16128 * 3, 0, 16128 * 5}, {2, 0, 1});
    // Row 3 makes the transfer play the non-empty slots in turn. The simulator records slots 1 and
    // 3 counted from one, the view highlights rows 0 and 2, and the empty middle slot is skipped.
    transfer.playOnDevice(port(), 3, {2, 0, 1});
    EXPECT_EQ(device().withState([](sim::VoiceDeviceState& s) { return s.played; }),
              (std::vector<int>{1, 3}));
    EXPECT_EQ(view.selected, (std::vector<int>{0, 2}));
    EXPECT_FALSE(view.busy);
    EXPECT_FALSE(link.isOpen());
    // the device answers again once it has finished
    EXPECT_GE(clock.now(), device().withState([](sim::VoiceDeviceState& s) { return s.playingUntil; }));
}

TEST_F(DeviceTransferTest, SavesABankOfADeviceMessageAndAFile) {
    messages.answer(MsgAnswer::Yes);
    ASSERT_EQ(transfer.writeSingle(port(), {"c.wav", waveFile("c.wav", 16000, 6)}, {0, 0, 0}),
              voice::WriteEnd::Complete);
    voice::MessageRows rows;
    // A "* " caption with deviceSource(0) marks a row whose audio must be read from device slot 0
    // by prepareBankSave.
    rows[0] = {"* Сообщение1", voice::deviceSource(0), 1};
    rows[2] = {"d.wav", waveFile("d.wav", 100, 7), 1};
    ASSERT_TRUE(transfer.prepareBankSave(port(), rows));
    const auto file = dir.path() / "saved.bnk";
    const auto saved = transfer.saveBank(rows, file);
    ASSERT_TRUE(saved);
    // The saved caption drops the "* " prefix, and the row's source becomes the bank file.
    EXPECT_EQ((*saved)[0].caption, "Сообщение1");
    EXPECT_EQ((*saved)[0].source, file.string());
    EXPECT_TRUE((*saved)[1].empty());
    EXPECT_EQ((*saved)[2].caption, "d.wav");
    const auto bank = test::readBytes(file);
    // 788 header bytes plus two padded messages; the 100-byte d.wav also becomes 16128.
    ASSERT_EQ(bank.size(), 788u + 16128u + 16128u);
    // The first place's size is at offset 8, and the empty middle place's size at 12 is 0.
    EXPECT_EQ(test::get32(bank, 8), 16128u);
    EXPECT_EQ(test::get32(bank, 12), 0u);
    // Offset 532 is the third 256-byte name field (20 + 2 * 256). It starts with the name's
    // length, 5 for "d.wav".
    EXPECT_EQ(bank[532], 5);
    EXPECT_FALSE(link.isOpen());

    device().injectFault(sim::Fault::Silence);
    // A silent device makes the preparation fail with the no-connection text.
    EXPECT_FALSE(transfer.prepareBankSave(port(), rows));
    EXPECT_EQ(messages.texts().back(), "Нет связи с устройством");
}

// Cancel, or a device that stops answering for one block, in the middle of the first message of each
// of the three writes: the directory read back names the half-written message, and no old entry is
// left pointing into it.
TEST_F(DeviceTransferTest, AnInterruptedWriteEmptiesTheSlotsItDidNotReach) {
    voice::MessageRows rows;
    rows[0] = {"a.wav", waveFile("a.wav", 32000, 1), 2};
    rows[1] = {"b.wav", waveFile("b.wav", 16000, 2), 1};
    const auto bank = dir.path() / "x.bnk";
    test::writeBytes(
        bank, test::bankBytes({{"a.mes", test::ramp(32000, 1)}, {"", {}}, {"c.mes", test::ramp(16128, 3)}}));
    const auto single = waveFile("s.wav", 32000, 4);
    const Bytes half0 = {0x00, 0x04, 0x00, 0x00, 0x7D, 0x00, 0x02, 0x80};    // 1024, end 32000, 2 s
    const Bytes emptied = {0x00, 0x04, 0x00, 0x00, 0x04, 0x00, 0x00, 0x80};  // 1024, 1024, 0 s
    const Bytes behind = {0x00, 0x81, 0x00, 0x00, 0x81, 0x00, 0x00, 0x80};   // 33024, 33024, 0 s
    const Bytes old0 = {0x00, 0x04, 0x00, 0x00, 0x3F, 0x00, 0x01, 0x80};     // 1024, end 16128, 1 s
    const Bytes half1 = {0x00, 0x43, 0x00, 0x00, 0xBC, 0x00, 0x02, 0x80};    // 17152, end 48128, 2 s
    const struct {
        const char* what;
        std::function<voice::WriteEnd()> write;
        bool full;  // the device held three messages before, else one
        Bytes directory;
    } writes[] = {
        {">>>", [&] { return transfer.writeComputerRows(port(), rows); }, true,
         test::concat(test::concat(half0, emptied), emptied)},
        {"bank", [&] { return transfer.writeBank(port(), bank); }, true,
         test::concat(test::concat(half0, behind), behind)},
        {"single",
         [&] {
             return transfer.writeSingle(port(), {"s.wav", single}, {1, 0, 0});
         },
         false, test::concat(test::concat(old0, half1), emptied)},
    };
    int pumps = 0;
    for (const auto& w : writes) {
        for (const bool cancel : {true, false}) {
            SCOPED_TRACE(std::string(w.what) + (cancel ? " cancelled" : " silent"));
            device().withState([&](sim::VoiceDeviceState& s) {
                // The whole state is reset, so each run starts from the same one- or three-message
                // directory.
                s = sim::VoiceDeviceState();
                s.setEntry(0, 1024, 16128, 1);
                if (!w.full) return;
                s.setEntry(1, 17152, 32256, 1);
                s.setEntry(2, 33536, 49664, 1);
            });
            messages.clear();
            pumps = 0;
            view.onPump = [&] {
                // Only the fifth pump acts, which falls inside the first message being written.
                if (++pumps != 5) return;
                if (cancel)
                    transfer.cancel();
                else
                    device().injectFault(sim::Fault::Silence, voice::kAttempts);
            };
            messages.answer(MsgAnswer::Yes);
            EXPECT_EQ(w.write(), voice::WriteEnd::Incomplete);
            // The interrupted slot is already written. >>> points the later slots to 1024; the
            // bank points them behind the half message, at 33024 = 32000 + 1024. The single write
            // keeps old slot 0 and empties slot 2.
            EXPECT_EQ(memory(0, 24), w.directory);
            const auto texts = messages.texts();
            ASSERT_FALSE(texts.empty());
            if (cancel)
                EXPECT_EQ(texts.back().find("Ошибка"), std::string::npos) << texts.back();
            else
                EXPECT_EQ(texts.back(), "Ошибка записи блока5");
            EXPECT_FALSE(view.busy);
            EXPECT_FALSE(view.shown);
            EXPECT_FALSE(link.isOpen());
        }
    }
    // The hook captures this test's locals, including the loop variable cancel, so it is dropped
    // before they go out of scope.
    view.onPump = {};
}

// Cancel, or a block whose answers keep a broken checksum, while a message is read for a bank: no
// file, and a message that names the row not read.
TEST_F(DeviceTransferTest, ABankIsSavedOnlyFromMessagesReadWhole) {
    // Slot 0 holds 1024..16128 and slot 1 holds 17152..33280.
    setEntries({16128, 33280, 0}, {1, 1, 0});
    voice::MessageRows rows;
    rows[0] = {"* Сообщение1", voice::deviceSource(0), 1};
    rows[1] = {"* Сообщение2", voice::deviceSource(1), 1};
    const auto file = dir.path() / "cut.bnk";
    int pumps = 0;
    for (const bool cancel : {true, false}) {
        SCOPED_TRACE(cancel ? "cancelled" : "broken checksum");
        messages.clear();
        pumps = 0;
        view.onPump = [&] {
            // The first message takes 16128 / 250 + 1 = 65 blocks, so pump 70 falls on block 5 of
            // the second.
            if (++pumps != 70) return;  // in the second message
            if (cancel)
                transfer.cancel();
            else
                device().injectFault(sim::Fault::BrokenChecksum, voice::kAttempts);
        };
        ASSERT_TRUE(transfer.prepareBankSave(port(), rows));
        // If any row is not read whole, saveBank returns nothing and creates no file.
        EXPECT_FALSE(transfer.saveBank(rows, file));
        EXPECT_FALSE(std::filesystem::exists(file));
        std::vector<std::string> expected;
        // Only the checksum failure adds a read error before the row message; a cancel shows the
        // row message alone.
        if (!cancel) expected.push_back("Ошибка чтения блока5");
        expected.push_back("\"* Сообщение2\" не прочитано из устройства.\nБанк не сохранён.");
        EXPECT_EQ(messages.texts(), expected);
        EXPECT_FALSE(view.busy);
        EXPECT_FALSE(view.shown);
        EXPECT_FALSE(link.isOpen());
    }
    view.onPump = {};
}

TEST_F(DeviceTransferTest, TheTimeLeftCoversTheWholeTransfer) {
    voice::MessageRows rows;
    rows[0] = {"a.wav", waveFile("a.wav", 16000, 1), 1};
    rows[1] = {"b.wav", waveFile("b.wav", 32000, 2), 2};
    // 16128 / 256 = 63 blocks for a.wav and 32000 / 256 = 125 for b.wav give 188 steps; the check
    // runs at step 62.
    const int steps = 16128 / 256 + 32000 / 256;  // 63 + 125 blocks
    std::uint64_t started = 0;
    int done = 0;
    std::string atAThird;
    long long expected = -1;
    view.onPump = [&] {
        if (++done != steps / 3) return;
        atAThird = view.timeLeft;
        // The estimate is elapsed ms / done * remaining / 1000, in integer arithmetic and in this
        // order, and it must match the view's text.
        expected = static_cast<long long>(clock.now() - started) / done * (steps - done) / 1000;
    };
    // The clock starts when the bar appears, so time spent asking and opening the port is not
    // counted.
    view.onShow = [&] { started = clock.now(); };
    messages.answer(MsgAnswer::Yes);
    ASSERT_EQ(transfer.writeComputerRows(port(), rows), voice::WriteEnd::Complete);
    // The estimate must exceed 2 s so that the text comparison is not trivially satisfied.
    ASSERT_GT(expected, 2);
    EXPECT_EQ(atAThird, "Осталось " + std::to_string(expected) + " сек.");
}

// A bank from elsewhere may leave its names empty or repeat one: each place still goes into its own slot
// with its own audio, and the write is complete only when every place with audio was written.
TEST_F(DeviceTransferTest, ABankFromElsewhereIsWrittenPlaceByPlace) {
    const auto a = test::ramp(16000, 1), b = test::ramp(32000, 2), c = test::ramp(16000, 3);
    const struct {
        const char* what;
        Bytes bytes;
        std::array<Bytes, 3> audio;  // each slot's, empty for none
    } cases[] = {
        {"empty names, the third place alone",
         test::bankBytes({{"", {}}, {"", {}}, {"", c}}),
         {Bytes{}, Bytes{}, c}},
        {"one name three times", test::bankBytes({{"a", a}, {"a", b}, {"a", c}}), {a, b, c}},
        {"no names", test::bankBytes({{"", a}, {"", b}, {"", c}}), {a, b, c}},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        // Zeroing bank 0 makes a slot the write skipped read as empty.
        device().withState([](sim::VoiceDeviceState& s) { s.banks[0].assign(s.banks[0].size(), 0); });
        const auto bank = dir.path() / "foreign.bnk";
        test::writeBytes(bank, k.bytes);
        messages.clear();
        messages.answer(MsgAnswer::Yes);
        ASSERT_EQ(transfer.writeBank(port(), bank), voice::WriteEnd::Complete);
        EXPECT_EQ(messages.texts(), std::vector<std::string>{"Записать сообщения в устройство?"});
        const auto directory = memory(0, 24);
        for (std::size_t slot = 0; slot < 3; ++slot) {
            SCOPED_TRACE(slot);
            const auto* e = &directory[slot * 8];
            const std::uint32_t start = e[0] << 16 | e[1] << 8 | e[2];
            const std::uint32_t end = e[3] << 16 | e[4] << 8 | e[5];
            if (k.audio[slot].empty()) {
                EXPECT_EQ(e[6], 0);
                continue;
            }
            // Seconds are whole: 16000 gives 1 and 32000 gives 2.
            EXPECT_EQ(e[6], k.audio[slot].size() / 16000);
            // The end is start + length rounded up to 256 - 1024, the same rule as the headers
            // above.
            EXPECT_EQ(end - start + 1024, (k.audio[slot].size() + 255) / 256 * 256);
            EXPECT_EQ(memory(start, k.audio[slot].size()), k.audio[slot]);
        }
    }
}

// The bar ends where the rows' whole seconds put it; the time left counts the blocks the device's
// directory says each message really has (a message of one second and 15999 bytes).
TEST_F(DeviceTransferTest, TheTimeLeftOfABankSaveCountsTheBlocksReallyRead) {
    // Slot 0 holds 1024..31999 but claims only 1 second.
    setEntries({32000 - 1, 0, 0}, {1, 0, 0});
    voice::MessageRows rows;
    rows[0] = {"* Сообщение1", voice::deviceSource(0), 1};
    // (32000 - 1) / 250 + 1 = 128 real blocks; the check fires at position 96.
    const int blocks = (32000 - 1) / 250 + 1;
    std::uint64_t started = 0;
    std::string atThreeQuarters;
    long long expected = -1;
    view.onShow = [&] { started = clock.now(); };
    view.onPump = [&] {
        if (view.position != blocks * 3 / 4) return;
        atThreeQuarters = view.timeLeft;
        expected =
            static_cast<long long>(clock.now() - started) / view.position * (blocks - view.position) / 1000;
    };
    ASSERT_TRUE(transfer.prepareBankSave(port(), rows));
    ASSERT_TRUE(transfer.saveBank(rows, dir.path() / "back.bnk"));
    // The bar is sized from the row's one second, 16000 / 250 + 1 = 65, even though 128 blocks are
    // read.
    EXPECT_EQ(view.maxima, std::vector<int>{16000 / 250 + 1});
    ASSERT_GT(expected, 0);
    EXPECT_EQ(atThreeQuarters, "Осталось " + std::to_string(expected) + " сек.");
    // The file keeps the directory's real length, 31999, not a padded one.
    EXPECT_EQ(test::readBytes(dir.path() / "back.bnk").size(), 788u + 32000u - 1u);
}

TEST_F(DeviceTransferTest, PlayingOneMessageWaitsUntilTheDeviceAnswersAgain) {
    setEntries({16128 * 3, 0, 0}, {3, 0, 0});
    const auto before = clock.now();
    transfer.playOnDevice(port(), 0, {3, 0, 0});
    EXPECT_EQ(device().withState([](sim::VoiceDeviceState& s) { return s.played; }), std::vector<int>{1});
    EXPECT_GE(clock.now(), device().withState([](sim::VoiceDeviceState& s) { return s.playingUntil; }));
    // Playing 3 seconds of audio plus waiting for the answer stays under 32000 ms.
    EXPECT_LT(clock.now() - before, 32000u);
    EXPECT_TRUE(transfer.connected());
    EXPECT_FALSE(view.busy);
    EXPECT_FALSE(link.isOpen());

    // A device that stays silent is waited for 32 s, then probed again.
    device().clearRequests();
    // The first two requests are answered; after that the device never answers.
    device().injectFault(sim::Fault::Silence, sim::FaultPlan::kAlways, 2);  // after the probe and the play
    const auto start = clock.now();
    transfer.playOnDevice(port(), 0, {3, 0, 0});
    EXPECT_GE(clock.now() - start, 32000u);
    EXPECT_FALSE(transfer.connected());
    const auto reads = framesWith(0x03);
    // After the 32 s wait the device is probed again, so more than nine 0x03 requests are seen.
    EXPECT_GT(reads.size(), 1u + 8u);
}

}  // namespace
}  // namespace vessari
