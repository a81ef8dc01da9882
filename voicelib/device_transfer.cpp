// Transfers between the PC and the voice device.
#include "voicelib/device_transfer.h"

#include <algorithm>

#include "platform/code_page.h"

#include "voicelib/bank_file.h"
#include "voicelib/file_bytes.h"
#include "voicelib/message_composer.h"
#include "voicelib/message_loader.h"
#include "voicelib/message_timing.h"

namespace vessari::voice {
namespace {

constexpr std::uint32_t kRereadPauseMs = 100;
constexpr std::uint32_t kNoBankPauseMs = 500;

// A bank place of another program may be shorter than a second (its directory entry would read as
// empty, or end before its start) or not end on a block (its last bytes would not be written).
void padToBlocks(AudioBuffer& audio) {
    std::size_t size = std::max<std::size_t>(audio.size(), kSampleRate);
    size = (size + kBlockSize - 1) / kBlockSize * kBlockSize;
    audio.resize(size, kSilence);
}

int blocksOf(const std::vector<AudioBuffer>& audios) {
    std::size_t bytes = 0;
    for (const auto& audio : audios) bytes += audio.size();
    return static_cast<int>(bytes / kBlockSize);
}

}  // namespace

std::string deviceSource(int slot) {
    return fixed_texts::kDeviceWord + std::to_string(slot + 1);
}

long loadRowAudio(const MessageRow& row, AudioBuffer& buffer, MessageService& messages,
                  const VoiceTexts& texts) {
    if (row.place >= 0 && isBankFile(row.source))
        return LoadBankPlaceAudio(row.source, static_cast<std::size_t>(row.place), buffer, messages, texts);
    return LoadMessageAudio(row.source, row.caption, buffer, messages, texts);
}

int deviceSlotOf(const std::string& source) {
    for (int slot = 0; slot < kSlots; ++slot) {
        if (source == deviceSource(slot)) return slot;
    }
    return -1;
}

DeviceTransfer::DeviceTransfer(VoiceLink& link, MessageService& messages, const VoiceTexts& texts,
                               TransferView& view)
    : m_link(link), m_messages(messages), m_texts(texts), m_view(view) {
    // A wait for a late answer keeps the window live, and the page busy meanwhile as during any transfer, so
    // that no second action starts inside this one. The program's end stops the wait; Cancel (while it is
    // shown) stops the one the transfer's next request waits in, and what a cancelled transfer still sends
    // after that (emptying the slots that would point into a cut message) goes out when the line is ready.
    m_link.setWaitHook([this] {
        const bool idle = !m_busy;
        if (idle) m_view.setBusy(true);
        const bool live = m_view.pump();
        if (idle) m_view.setBusy(false);
        if (!live) {
            m_ending = true;
            return false;
        }
        if (!m_cancel || !m_view.progressShown() || m_cancelTaken) return true;
        m_cancelTaken = true;
        return false;
    });
}

void DeviceTransfer::setBusy(bool busy) {
    m_busy = busy;
    m_view.setBusy(busy);
}

void DeviceTransfer::clearCancel() {
    m_cancel = false;
    m_cancelTaken = false;
}

void DeviceTransfer::showFailure(const std::string& text) {
    // A transfer given up by Cancel or the program's end did not fail.
    if (!m_link.waitGivenUp()) m_messages.show(text, "", MsgIcon::None);
}

bool DeviceTransfer::openPort(const DevicePort& port) {
    if (port.path.empty()) return false;
    return m_link.OpenComPort(port.path, port.name);
}

bool DeviceTransfer::DeviceConected(const DevicePort& port) {
    m_connected = false;
    if (!openPort(port)) return false;
    m_connected = m_link.ReadDeviceBlock(0, 8) || m_link.ReadDeviceBlock(0, 8, true);
    if (!m_connected) m_link.CloseComPort();
    return m_connected;
}

void DeviceTransfer::finish() {
    m_view.hideProgress();
    setBusy(false);
    m_link.CloseComPort();
}

bool DeviceTransfer::ask(int textId) {
    // Every question here overwrites or clears the device's messages: Return answers No.
    return m_messages.show(m_texts(textId), "", MsgIcon::Question, MsgButtons::YesNo, MsgAnswer::No) ==
           MsgAnswer::Yes;
}

void DeviceTransfer::startProgress(int barMaximum, int steps) {
    m_view.showProgress(barMaximum);
    m_started = m_link.clock().now();
    m_steps = steps;
    m_stepsDone = 0;
}

void DeviceTransfer::stepDone() {
    m_view.stepProgress();
    ++m_stepsDone;
    const auto elapsed = static_cast<long long>(m_link.clock().now() - m_started);
    const long long left = std::max(m_steps - m_stepsDone, 0);
    m_view.setTimeLeft(
        formatNumber(m_texts(text_id::kTimeLeft), static_cast<int>(elapsed / m_stepsDone * left / 1000)));
}

long DeviceTransfer::ReadDeviceMessage(int slot) {
    clearCancel();
    m_lastRead = MessageRead::Failed;
    if (!m_link.ReadDeviceBlock(static_cast<std::uint32_t>(slot * 8), 8)) {
        showFailure(fixed_texts::kHeaderNotRead);
        return -1;
    }
    const auto entry = DirectoryEntry::parse(m_link.blockData(8));
    const std::uint32_t length = entry.messageLength();
    if (length == 0) {
        m_lastRead = MessageRead::Empty;
        return 0;
    }
    setBusy(true);
    const int blocks = static_cast<int>(length / kReadBlock) + 1;
    if (!m_view.progressShown()) startProgress(blocks, blocks);
    m_audio.assign(length + kReadBlock, kSilence);
    int read = 0;
    while (read < blocks) {
        if (!m_link.ReadDeviceBlock(entry.start + kReadBlock * read, kReadBlock)) {
            showFailure(fixed_texts::kBlockReadError + std::to_string(read));
            if (m_link.waitGivenUp()) m_lastRead = m_ending ? MessageRead::Ending : MessageRead::Cancelled;
            setBusy(false);
            return 0;
        }
        const auto data = m_link.blockData(kReadBlock);
        std::copy(data.begin(), data.end(), m_audio.begin() + kReadBlock * read);
        ++read;
        stepDone();
        if (!m_view.pump()) {
            m_ending = true;
            m_lastRead = MessageRead::Ending;
            setBusy(false);
            return -1;
        }
        if (m_cancel) break;
    }
    m_lastRead = read == blocks ? MessageRead::Whole : MessageRead::Cancelled;
    setBusy(false);
    return static_cast<long>(length);
}

DeviceTransfer::MessageWrite DeviceTransfer::writeMessage(int slot, std::uint32_t start,
                                                          std::uint32_t length) {
    clearCancel();
    setBusy(true);
    const auto seconds = static_cast<std::uint8_t>(length / kSampleRate);
    if (!m_link.WriteMessageHeader(slot, start, length - kMessageStart, seconds)) {
        showFailure(fixed_texts::kHeaderWriteError);
        setBusy(false);
        return MessageWrite::NotNamed;
    }
    const int blocks = static_cast<int>(length / kBlockSize);
    int written = 0;
    while (written < blocks) {
        const std::size_t offset = kBlockSize * static_cast<std::size_t>(written);
        if (!m_link.WriteDeviceBlock(m_audio, start + static_cast<std::uint32_t>(offset), offset)) {
            showFailure(fixed_texts::kBlockWriteError + std::to_string(written));
            break;
        }
        ++written;
        stepDone();
        if (!m_view.pump()) {
            m_ending = true;
            break;
        }
        if (m_cancel) break;
    }
    setBusy(false);
    return written == blocks ? MessageWrite::Whole : MessageWrite::Partial;
}

bool DeviceTransfer::WriteDeviceMessage(int slot, std::uint32_t start, std::uint32_t length) {
    return writeMessage(slot, start, length) == MessageWrite::Whole;
}

DeviceInfo DeviceTransfer::readDevice(const DevicePort& port, int bankIndex) {
    DeviceInfo info;
    if (!DeviceConected(port)) return info;
    info.connected = true;
    const auto n = static_cast<std::uint8_t>(bankIndex >= 0 ? bankIndex + 4 : 4);
    const auto answer = m_link.shortFrame(n);
    if (answer && (*answer ^ kBankAnswerMask) == n) {
        info.bankDevice = true;
        info.bank = n & 3;
        info.version = m_link.readVersion();
    } else {
        m_link.clock().sleep(kNoBankPauseMs);
    }
    if (m_link.ReadDeviceBlock(0, 24)) info.directory = parseDirectory(m_link.blockData(24));
    m_link.CloseComPort();
    return info;
}

std::vector<AudioBuffer> DeviceTransfer::loadRows(const MessageRows& rows) {
    std::vector<AudioBuffer> audios;
    for (const auto& row : rows) {
        AudioBuffer audio;
        if (!row.empty() && deviceSlotOf(row.source) < 0 && regularFileSize(row.source)) {
            if (loadRowAudio(row, audio, m_messages, m_texts) > 0)
                padToBlocks(audio);
            else
                audio.clear();
        }
        audios.push_back(std::move(audio));
    }
    return audios;
}

// Every message must end at or below the end of the device memory.
bool DeviceTransfer::fitsMemory(const std::vector<AudioBuffer>& audios) {
    std::uint64_t address = kMessageStart;
    for (const auto& audio : audios) address += audio.size();
    if (address <= kMemoryEnd) return true;
    m_messages.show(m_texts(text_id::kLowMemory), "", MsgIcon::None);
    return false;
}

// Writes each non-empty audio from address 1024 on, into the next slot (`compact`) or its own place's
// slot, until one fails, is cancelled or the program ends. When one or two slots were named, the
// others are emptied, so no old entry points into the new audio: from 1024, or behind the last
// message (`emptyBehind`).
WriteEnd DeviceTransfer::writeAudios(const std::vector<AudioBuffer>& audios, bool compact, bool emptyBehind) {
    int named = 0, whole = 0, mask = 0, messages = 0;
    for (const auto& audio : audios) messages += audio.empty() ? 0 : 1;
    std::uint32_t address = kMessageStart;
    for (std::size_t i = 0; i < audios.size(); ++i) {
        if (audios[i].empty()) continue;
        const int slot = compact ? named : static_cast<int>(i);
        m_audio = audios[i];
        const auto length = static_cast<std::uint32_t>(audios[i].size());
        const MessageWrite result = writeMessage(slot, address, length);
        if (result != MessageWrite::NotNamed) {
            mask |= 1 << slot;
            ++named;
        }
        address += length;
        if (result != MessageWrite::Whole || m_cancel || m_ending) break;
        ++whole;
    }
    if (named == 1 || named == 2) emptySlots(mask, emptyBehind ? address : kMessageStart);
    return whole == messages ? WriteEnd::Complete : WriteEnd::Incomplete;
}

void DeviceTransfer::emptySlots(int writtenMask, std::uint32_t start) {
    // A Cancel that stopped the write stops no more: this clearing is how a cancelled write ends.
    m_cancelTaken = m_cancel;
    for (int slot = 0; slot < kSlots; ++slot) {
        if ((writtenMask & 1 << slot) == 0) m_link.WriteMessageHeader(slot, start, 0, 0);
    }
}

WriteEnd DeviceTransfer::writeComputerRows(const DevicePort& port, const MessageRows& rows) {
    int total = 0;
    for (const auto& row : rows) total += row.seconds;
    if (total <= 0 || rows[0].empty() || !openPort(port)) return WriteEnd::NotStarted;
    if (!ask(text_id::kWriteMessages)) {
        m_link.CloseComPort();
        return WriteEnd::NotStarted;
    }
    const auto audios = loadRows(rows);
    if (!fitsMemory(audios)) {
        m_link.CloseComPort();
        return WriteEnd::NotStarted;
    }
    startProgress(static_cast<int>(total * kSampleRate / kBlockSize + 1), blocksOf(audios));
    const WriteEnd end = writeAudios(audios, true, false);
    finish();
    return end;
}

WriteEnd DeviceTransfer::writeBank(const DevicePort& port, const std::filesystem::path& bank) {
    if (!DeviceConected(port)) return WriteEnd::NotStarted;
    const OpenedBank opened = openBankFile(bank);
    if (!opened.ok()) {
        if (opened.status != OpenedBank::Status::Unreadable)
            m_messages.show(m_texts(text_id::kWrongFormat), "", MsgIcon::None);
        m_link.CloseComPort();
        return WriteEnd::NotStarted;
    }
    if (!ask(text_id::kWriteMessages)) {
        m_link.CloseComPort();
        return WriteEnd::NotStarted;
    }
    std::vector<AudioBuffer> audios;
    std::uint64_t sizes = 0;
    for (std::size_t place = 0; place < kBankPlaces; ++place) {
        AudioBuffer audio;
        if (opened.places[place].size > 0) {
            // Each place by its own position: the names of a bank from elsewhere may repeat or be empty.
            if (LoadBankPlaceAudio(bank, place, audio, m_messages, m_texts) <= 0) {
                m_messages.show(
                    formatText(m_texts(text_id::kPlaceNotRead), bankPlaceName(opened.header, place)), "",
                    MsgIcon::Warning);
                m_link.CloseComPort();
                return WriteEnd::NotStarted;
            }
            padToBlocks(audio);
        }
        sizes += audio.size();
        audios.push_back(std::move(audio));
    }
    if (!fitsMemory(audios)) {
        m_link.CloseComPort();
        return WriteEnd::NotStarted;
    }
    startProgress(static_cast<int>(sizes / kBlockSize), blocksOf(audios));
    const WriteEnd end = writeAudios(audios, false, true);
    m_link.clock().sleep(kRereadPauseMs);
    finish();
    return end;
}

WriteEnd DeviceTransfer::writeSingle(const DevicePort& port, const MessageRow& message,
                                     const std::array<int, kSlots>& deviceSeconds) {
    if (!DeviceConected(port)) return WriteEnd::NotStarted;
    int slot = 0;
    while (slot < kSlots && deviceSeconds[slot] > 0) ++slot;
    if (slot == kSlots) {
        m_link.CloseComPort();
        m_messages.show(m_texts(text_id::kNoFreeSlot), "", MsgIcon::None);
        return WriteEnd::NotStarted;
    }
    AudioBuffer audio;
    if (loadRowAudio(message, audio, m_messages, m_texts) <= 0) {
        m_link.CloseComPort();
        return WriteEnd::NotStarted;
    }
    padToBlocks(audio);
    std::uint32_t start = kMessageStart;
    if (slot > 0) {
        if (!m_link.ReadDeviceBlock(static_cast<std::uint32_t>((slot - 1) * 8), 8)) {
            showFailure(fixed_texts::kHeaderNotRead);
            m_link.CloseComPort();
            return WriteEnd::NotStarted;
        }
        start = DirectoryEntry::parse(m_link.blockData(8)).endField + kMessageStart;
    }
    if (start > kMemoryEnd || kMemoryEnd - start < audio.size()) {
        m_link.CloseComPort();
        m_messages.show(m_texts(text_id::kLowMemory), "", MsgIcon::None);
        return WriteEnd::NotStarted;
    }
    if (!ask(text_id::kWriteMessage)) {
        m_link.CloseComPort();
        return WriteEnd::NotStarted;
    }
    m_audio = std::move(audio);
    const int blocks = static_cast<int>(m_audio.size() / kBlockSize);
    startProgress(blocks, blocks);
    const bool whole = WriteDeviceMessage(slot, start, static_cast<std::uint32_t>(m_audio.size()));
    m_link.clock().sleep(kRereadPauseMs);
    finish();
    return whole ? WriteEnd::Complete : WriteEnd::Incomplete;
}

bool DeviceTransfer::removeOnDevice(const DevicePort& port, bool all,
                                    const std::array<int, kSlots>& deviceSeconds) {
    if (!DeviceConected(port)) return false;
    if (!ask(all ? text_id::kClearMemory : text_id::kRemoveLast)) {
        m_link.CloseComPort();
        return false;
    }
    setBusy(true);
    for (int slot = kSlots - 1; slot >= 0; --slot) {
        if (deviceSeconds[slot] <= 0) continue;
        m_link.WriteMessageHeader(slot, kMessageStart, 0, 0);
        if (!all) break;
    }
    m_link.clock().sleep(kRereadPauseMs);
    finish();
    return true;
}

void DeviceTransfer::playOnDevice(const DevicePort& port, int row,
                                  const std::array<int, kSlots>& deviceSeconds) {
    if (!DeviceConected(port)) return;
    setBusy(true);
    if (row >= 0 && row < kSlots) {
        if (deviceSeconds[row] > 0) m_link.shortFrame(static_cast<std::uint8_t>(row + 1));
    } else if (!playInTurn(row, deviceSeconds)) {
        finish();
        return;
    }
    waitForDevice(port);
    finish();
}

// The slots one after another, each sent again until the device takes it; false when the program is
// ending.
bool DeviceTransfer::playInTurn(int row, const std::array<int, kSlots>& deviceSeconds) {
    auto& clock = m_link.clock();
    auto lastAccepted = clock.now();
    for (int n = 1; n <= kSlots; ++n) {
        if (row == kSlots && deviceSeconds[n - 1] <= 0) continue;
        bool accepted = false;
        // Sent again until the device takes it (it is silent while it plays): one request, asked again.
        for (bool again = false; !accepted; again = true) {
            const auto answer = m_link.shortFrame(static_cast<std::uint8_t>(n), again);
            if (!m_view.pump()) {
                m_ending = true;
                return false;
            }
            if (clock.now() - lastAccepted > kPlayLimitMs) break;
            accepted = answer == n;
        }
        if (!accepted) break;
        m_view.selectDeviceRow(n - 1);
        lastAccepted = clock.now();
    }
    return true;
}

// Until the device answers again (it is silent while it plays), at most 32 s; then it is probed anew.
void DeviceTransfer::waitForDevice(const DevicePort& port) {
    auto& clock = m_link.clock();
    const auto start = clock.now();
    for (bool again = false; clock.now() - start <= kPlayLimitMs; again = true) {
        if (m_link.ReadDeviceBlock(0, 8, again)) return;
        if (!m_view.pump()) {
            m_ending = true;
            return;
        }
    }
    DeviceConected(port);
}

bool DeviceTransfer::saveDeviceMessage(int slot, const std::filesystem::path& file) {
    const long length = ReadDeviceMessage(slot);
    finish();
    if (length <= 0 || m_lastRead != MessageRead::Whole || m_cancel) return false;
    const auto bytes = deviceMessageFile(std::span(m_audio).first(static_cast<std::size_t>(length)));
    if (writeWholeFile(file, bytes)) return true;
    m_messages.show(m_texts(text_id::kCannotWrite), "", MsgIcon::None);
    return false;
}

std::optional<std::array<std::string, kSlots>> DeviceTransfer::bankNames(const MessageRows& rows) {
    std::array<std::string, kSlots> names;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const auto& row = rows[i];
        if (row.empty()) continue;
        if (deviceSlotOf(row.source) < 0)
            names[i] =
                isBankFile(row.source) ? row.caption : std::filesystem::path(row.source).filename().string();
        // A device message, or a place of a bank from elsewhere that has no name, is named as the device
        // rows are: the readers find a place by its name, so none is left empty.
        if (names[i].empty()) names[i] = m_texts(text_id::kMessage) + std::to_string(i + 1);
    }
    // Refused under the names the person gave: a number added below never makes a name unstorable.
    for (const auto& name : names) {
        if (bankNameStorable(name)) continue;
        const int text =
            utf8ToCp1251(name).size() >= kBankNameSize ? text_id::kNameTooLong : text_id::kNameNotStorable;
        m_messages.show(formatText(m_texts(text), name), "", MsgIcon::Warning);
        return std::nullopt;
    }
    // The same name twice (one file in two rows) is told apart by its place number.
    for (std::size_t i = 1; i < names.size(); ++i) {
        if (names[i].empty()) continue;
        const auto taken = [&](const std::string& name) {
            for (std::size_t j = 0; j < names.size(); ++j) {
                if (j != i && names[j] == name) return true;
            }
            return false;
        };
        const std::string base = names[i];
        for (int n = static_cast<int>(i) + 1; taken(names[i]); ++n) names[i] = numberedBankName(base, n);
    }
    return names;
}

bool DeviceTransfer::prepareBankSave(const DevicePort& port, const MessageRows& rows) {
    if (!bankNames(rows)) return false;
    bool fromDevice = false;
    for (const auto& row : rows) fromDevice = fromDevice || deviceSlotOf(row.source) >= 0;
    if (!fromDevice || DeviceConected(port)) return true;
    m_messages.show(m_texts(text_id::kNoLink), "", MsgIcon::None);
    return false;
}

int DeviceTransfer::deviceBlocks(const MessageRows& rows) {
    const bool fromDevice = std::any_of(rows.begin(), rows.end(),
                                        [](const MessageRow& row) { return deviceSlotOf(row.source) >= 0; });
    if (!fromDevice) return 0;
    const bool directoryRead = m_link.isOpen() && m_link.ReadDeviceBlock(0, kSlots * 8);
    const auto directory =
        directoryRead ? std::optional(parseDirectory(m_link.blockData(kSlots * 8))) : std::nullopt;
    int blocks = 0;
    for (const auto& row : rows) {
        const int slot = deviceSlotOf(row.source);
        if (slot < 0) continue;
        const std::uint32_t length = directory ? (*directory)[static_cast<std::size_t>(slot)].messageLength()
                                               : static_cast<std::uint32_t>(row.seconds) * kSampleRate;
        if (length > 0) blocks += static_cast<int>(length / kReadBlock) + 1;
    }
    return blocks;
}

std::optional<MessageRows> DeviceTransfer::saveBank(const MessageRows& rows,
                                                    const std::filesystem::path& file) {
    const auto names = bankNames(rows);
    if (!names) {
        m_link.CloseComPort();
        return std::nullopt;
    }
    int deviceSeconds = 0;
    for (const auto& row : rows) {
        if (deviceSlotOf(row.source) >= 0) deviceSeconds += row.seconds;
    }
    clearCancel();
    setBusy(true);
    // The bar's end comes from the rows' whole seconds; the time left from the blocks really read.
    startProgress(static_cast<int>(deviceSeconds * kSampleRate / kReadBlock + 1),
                  std::max(deviceBlocks(rows), 1));
    std::vector<BankEntry> places;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        BankEntry place;
        const int slot = deviceSlotOf(rows[i].source);
        if (slot >= 0) {
            const long length = ReadDeviceMessage(slot);
            // A bank holds whole messages only: a cut or failed read leaves the file unwritten.
            if (m_cancel || (m_lastRead != MessageRead::Whole && m_lastRead != MessageRead::Empty)) {
                finish();
                if (!m_ending)
                    m_messages.show(formatText(m_texts(text_id::kNotReadWhole), rows[i].caption), "",
                                    MsgIcon::Warning);
                return std::nullopt;
            }
            if (length > 0) place.audio.assign(m_audio.begin(), m_audio.begin() + length);
        } else if (!rows[i].empty() && loadRowAudio(rows[i], m_audio, m_messages, m_texts) > 0) {
            place.audio = m_audio;
        }
        if (!place.audio.empty()) place.name = (*names)[i];
        places.push_back(std::move(place));
    }
    finish();
    const auto bytes = makeBankFile(places);
    if (!writeWholeFile(file, bytes)) {
        m_messages.show(m_texts(text_id::kCannotWrite), "", MsgIcon::None);
        return std::nullopt;
    }
    // The rows name their places as the file now holds them.
    const auto header = readBankHeader(bytes);
    MessageRows out;
    for (std::size_t i = 0; i < places.size() && i < out.size(); ++i) {
        if (places[i].audio.empty()) continue;
        out[i] = {bankPlaceName(*header, i), file.string(),
                  static_cast<int>(places[i].audio.size() / kSampleRate), static_cast<int>(i)};
    }
    return out;
}

}  // namespace vessari::voice
