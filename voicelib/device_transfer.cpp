// Transfers between the PC and the voice device.
#include "voicelib/device_transfer.h"

#include <algorithm>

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

}  // namespace

std::string deviceSource(int slot) {
    return fixed_texts::kDeviceWord + std::to_string(slot + 1);
}

int deviceSlotOf(const std::string& source) {
    for (int slot = 0; slot < kSlots; ++slot) {
        if (source == deviceSource(slot)) return slot;
    }
    return -1;
}

DeviceTransfer::DeviceTransfer(VoiceLink& link, MessageService& messages, const VoiceTexts& texts,
                               TransferView& view)
    : m_link(link), m_messages(messages), m_texts(texts), m_view(view) {}

bool DeviceTransfer::openPort(const DevicePort& port) {
    if (port.path.empty()) return false;
    return m_link.OpenComPort(port.path, port.name);
}

bool DeviceTransfer::DeviceConected(const DevicePort& port) {
    m_connected = false;
    if (!openPort(port)) return false;
    m_connected = m_link.ReadDeviceBlock(0, 8) || m_link.ReadDeviceBlock(0, 8);
    if (!m_connected) m_link.CloseComPort();
    return m_connected;
}

void DeviceTransfer::finish() {
    m_view.hideProgress();
    m_view.setBusy(false);
    m_link.CloseComPort();
}

bool DeviceTransfer::ask(int textId) {
    return m_messages.show(m_texts(textId), "", MsgIcon::Question, MsgButtons::YesNo) == MsgAnswer::Yes;
}

void DeviceTransfer::stepDone(int done, int total) {
    m_view.stepProgress();
    const auto elapsed = m_link.clock().now() - m_started;
    const auto left = static_cast<long long>(elapsed) / done * (total - done) / 1000;
    m_view.setTimeLeft(formatNumber(m_texts(text_id::kTimeLeft), static_cast<int>(left)));
}

long DeviceTransfer::ReadDeviceMessage(int slot) {
    m_cancel = false;
    if (!m_link.ReadDeviceBlock(static_cast<std::uint32_t>(slot * 8), 8)) {
        m_messages.show(fixed_texts::kHeaderNotRead, "", MsgIcon::None);
        return -1;
    }
    const auto entry = DirectoryEntry::parse(m_link.blockData(8));
    const std::uint32_t length = entry.messageLength();
    if (length == 0) return 0;
    m_view.setBusy(true);
    const int blocks = static_cast<int>(length / kReadBlock) + 1;
    if (!m_view.progressShown()) m_view.showProgress(blocks);
    m_started = m_link.clock().now();
    m_audio.assign(length + kReadBlock, kSilence);
    for (int k = 0; k < blocks; ++k) {
        if (!m_link.ReadDeviceBlock(entry.start + kReadBlock * k, kReadBlock)) {
            m_messages.show(fixed_texts::kBlockReadError + std::to_string(k), "", MsgIcon::None);
            m_view.setBusy(false);
            return 0;
        }
        const auto data = m_link.blockData(kReadBlock);
        std::copy(data.begin(), data.end(), m_audio.begin() + kReadBlock * k);
        stepDone(k + 1, blocks);
        if (!m_view.pump()) {
            m_ending = true;
            m_view.setBusy(false);
            return -1;
        }
        if (m_cancel) break;
    }
    m_view.setBusy(false);
    return static_cast<long>(length);
}

bool DeviceTransfer::WriteDeviceMessage(int slot, std::uint32_t start, std::uint32_t length) {
    m_cancel = false;
    m_view.setBusy(true);
    m_started = m_link.clock().now();
    const auto seconds = static_cast<std::uint8_t>(length / kSampleRate);
    if (!m_link.WriteMessageHeader(slot, start, length - kMessageStart, seconds)) {
        m_messages.show(fixed_texts::kHeaderWriteError, "", MsgIcon::None);
        m_view.setBusy(false);
        return false;
    }
    const int blocks = static_cast<int>(length / kBlockSize);
    for (int k = 0; k < blocks; ++k) {
        const std::size_t offset = kBlockSize * static_cast<std::size_t>(k);
        if (!m_link.WriteDeviceBlock(m_audio, start + static_cast<std::uint32_t>(offset), offset)) {
            m_messages.show(fixed_texts::kBlockWriteError + std::to_string(k), "", MsgIcon::None);
            m_view.setBusy(false);
            return false;
        }
        stepDone(k + 1, blocks);
        if (!m_view.pump()) {
            m_ending = true;
            m_view.setBusy(false);
            return false;
        }
        if (m_cancel) {
            m_view.setBusy(false);
            return false;
        }
    }
    m_view.setBusy(false);
    return true;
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
            if (LoadMessageAudio(row.source, row.caption, audio, m_messages, m_texts) > 0)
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

// Writes each non-empty audio from `address` on, into the next slot (`compact`) or its own place's
// slot; the number written, or -1 when a write failed or was cancelled.
int DeviceTransfer::writeAudios(const std::vector<AudioBuffer>& audios, bool compact, int& writtenMask,
                                std::uint32_t& address) {
    int written = 0;
    for (std::size_t i = 0; i < audios.size(); ++i) {
        if (audios[i].empty()) continue;
        const int slot = compact ? written : static_cast<int>(i);
        m_audio = audios[i];
        const auto length = static_cast<std::uint32_t>(audios[i].size());
        if (!WriteDeviceMessage(slot, address, length)) return -1;
        writtenMask |= 1 << slot;
        ++written;
        address += length;
    }
    return written;
}

void DeviceTransfer::emptySlots(int writtenMask, std::uint32_t start) {
    for (int slot = 0; slot < kSlots; ++slot) {
        if ((writtenMask & 1 << slot) == 0) m_link.WriteMessageHeader(slot, start, 0, 0);
    }
}

bool DeviceTransfer::writeComputerRows(const DevicePort& port, const MessageRows& rows) {
    int total = 0;
    for (const auto& row : rows) total += row.seconds;
    if (total <= 0 || rows[0].empty() || !openPort(port)) return false;
    if (!ask(text_id::kWriteMessages)) {
        m_link.CloseComPort();
        return false;
    }
    const auto audios = loadRows(rows);
    if (!fitsMemory(audios)) {
        m_link.CloseComPort();
        return false;
    }
    m_view.showProgress(static_cast<int>(total * kSampleRate / kBlockSize + 1));
    int mask = 0;
    std::uint32_t address = kMessageStart;
    const int written = writeAudios(audios, true, mask, address);
    if (written == 1 || written == 2) emptySlots(mask, kMessageStart);
    finish();
    return written > 0;
}

bool DeviceTransfer::writeBank(const DevicePort& port, const std::filesystem::path& bank) {
    if (!DeviceConected(port)) return false;
    const auto head = readFileBytes(bank, 0, kBankHeaderSize);
    const auto header = head ? readBankHeader(*head) : std::nullopt;
    if (!header) {
        m_messages.show(m_texts(text_id::kWrongFormat), "", MsgIcon::None);
        m_link.CloseComPort();
        return false;
    }
    if (!ask(text_id::kWriteMessages)) {
        m_link.CloseComPort();
        return false;
    }
    std::vector<AudioBuffer> audios;
    std::uint64_t sizes = 0;
    for (std::size_t place = 0; place < kBankPlaces; ++place) {
        AudioBuffer audio;
        if (header->sizes[place] > 0 &&
            LoadMessageAudio(bank, bankPlaceName(*header, place), audio, m_messages, m_texts) > 0) {
            padToBlocks(audio);
        } else {
            audio.clear();
        }
        sizes += audio.size();
        audios.push_back(std::move(audio));
    }
    if (!fitsMemory(audios)) {
        m_link.CloseComPort();
        return false;
    }
    m_view.showProgress(static_cast<int>(sizes / kBlockSize));
    int mask = 0;
    std::uint32_t address = kMessageStart;
    const int written = writeAudios(audios, false, mask, address);
    if (written == 1 || written == 2) emptySlots(mask, address);
    m_link.clock().sleep(kRereadPauseMs);
    finish();
    return written > 0;
}

bool DeviceTransfer::writeSingle(const DevicePort& port, const std::string& source, const std::string& name,
                                 const std::array<int, kSlots>& deviceSeconds) {
    if (!DeviceConected(port)) return false;
    int slot = 0;
    while (slot < kSlots && deviceSeconds[slot] > 0) ++slot;
    if (slot == kSlots) {
        m_link.CloseComPort();
        m_messages.show(m_texts(text_id::kNoFreeSlot), "", MsgIcon::None);
        return false;
    }
    AudioBuffer audio;
    if (LoadMessageAudio(source, name, audio, m_messages, m_texts) <= 0) {
        m_link.CloseComPort();
        return false;
    }
    padToBlocks(audio);
    std::uint32_t start = kMessageStart;
    if (slot > 0) {
        if (!m_link.ReadDeviceBlock(static_cast<std::uint32_t>((slot - 1) * 8), 8)) {
            m_messages.show(fixed_texts::kHeaderNotRead, "", MsgIcon::None);
            m_link.CloseComPort();
            return false;
        }
        start = DirectoryEntry::parse(m_link.blockData(8)).endField + kMessageStart;
    }
    if (start > kMemoryEnd || kMemoryEnd - start < audio.size()) {
        m_link.CloseComPort();
        m_messages.show(m_texts(text_id::kLowMemory), "", MsgIcon::None);
        return false;
    }
    if (!ask(text_id::kWriteMessage)) {
        m_link.CloseComPort();
        return false;
    }
    m_audio = std::move(audio);
    m_view.showProgress(static_cast<int>(m_audio.size() / kBlockSize));
    const bool ok = WriteDeviceMessage(slot, start, static_cast<std::uint32_t>(m_audio.size()));
    m_link.clock().sleep(kRereadPauseMs);
    finish();
    return ok;
}

bool DeviceTransfer::removeOnDevice(const DevicePort& port, bool all,
                                    const std::array<int, kSlots>& deviceSeconds) {
    if (!DeviceConected(port)) return false;
    if (!ask(all ? text_id::kClearMemory : text_id::kRemoveLast)) {
        m_link.CloseComPort();
        return false;
    }
    m_view.setBusy(true);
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
    m_view.setBusy(true);
    if (row >= 0 && row < kSlots) {
        if (deviceSeconds[row] > 0) m_link.shortFrame(static_cast<std::uint8_t>(row + 1));
        finish();
        return;
    }
    auto& clock = m_link.clock();
    auto lastAccepted = clock.now();
    for (int n = 1; n <= kSlots; ++n) {
        if (row == kSlots && deviceSeconds[n - 1] <= 0) continue;
        bool accepted = false;
        while (!accepted) {
            const auto answer = m_link.shortFrame(static_cast<std::uint8_t>(n));
            if (!m_view.pump()) {
                m_ending = true;
                finish();
                return;
            }
            if (clock.now() - lastAccepted > kPlayLimitMs) break;
            accepted = answer == n;
        }
        if (!accepted) break;
        m_view.selectDeviceRow(n - 1);
        lastAccepted = clock.now();
    }
    waitForDevice(port);
    finish();
}

// Until the device answers again (it is silent while it plays), at most 32 s; then it is probed anew.
void DeviceTransfer::waitForDevice(const DevicePort& port) {
    auto& clock = m_link.clock();
    const auto start = clock.now();
    while (clock.now() - start <= kPlayLimitMs) {
        if (m_link.ReadDeviceBlock(0, 8)) return;
        if (!m_view.pump()) {
            m_ending = true;
            return;
        }
    }
    DeviceConected(port);
}

bool DeviceTransfer::saveDeviceMessage(int slot, const std::filesystem::path& file) {
    const long length = ReadDeviceMessage(slot);
    const bool cancelled = m_cancel;
    finish();
    if (length <= 0 || cancelled) return false;
    const auto bytes = deviceMessageFile(std::span(m_audio).first(static_cast<std::size_t>(length)));
    if (writeWholeFile(file, bytes)) return true;
    m_messages.show(m_texts(text_id::kCannotWrite), "", MsgIcon::None);
    return false;
}

bool DeviceTransfer::prepareBankSave(const DevicePort& port, const MessageRows& rows) {
    bool fromDevice = false;
    for (const auto& row : rows) fromDevice = fromDevice || deviceSlotOf(row.source) >= 0;
    if (!fromDevice || DeviceConected(port)) return true;
    m_messages.show(m_texts(text_id::kNoLink), "", MsgIcon::None);
    return false;
}

std::optional<MessageRows> DeviceTransfer::saveBank(const MessageRows& rows,
                                                    const std::filesystem::path& file) {
    int deviceSeconds = 0;
    for (const auto& row : rows) {
        if (deviceSlotOf(row.source) >= 0) deviceSeconds += row.seconds;
    }
    m_cancel = false;
    m_view.setBusy(true);
    m_view.showProgress(static_cast<int>(deviceSeconds * kSampleRate / kReadBlock + 1));
    std::vector<BankEntry> places;
    for (std::size_t i = 0; i < rows.size() && !m_cancel; ++i) {
        BankEntry place;
        const int slot = deviceSlotOf(rows[i].source);
        if (slot >= 0) {
            const long length = ReadDeviceMessage(slot);
            if (length > 0) place.audio.assign(m_audio.begin(), m_audio.begin() + length);
            place.name = m_texts(text_id::kMessage) + std::to_string(i + 1);
        } else if (!rows[i].empty() &&
                   LoadMessageAudio(rows[i].source, rows[i].caption, m_audio, m_messages, m_texts) > 0) {
            place.audio = m_audio;
            place.name = std::filesystem::path(rows[i].source).filename().string();
            if (isBankFile(rows[i].source)) place.name = rows[i].caption;
        }
        if (place.audio.empty()) place.name.clear();
        for (const auto& earlier : places) {
            // The readers find a place by its name, so the names of one bank differ.
            if (!place.name.empty() && earlier.name == place.name)
                place.name += " (" + std::to_string(i + 1) + ")";
        }
        places.push_back(std::move(place));
        if (m_ending) break;
    }
    finish();
    if (!writeWholeFile(file, makeBankFile(places))) {
        m_messages.show(m_texts(text_id::kCannotWrite), "", MsgIcon::None);
        return std::nullopt;
    }
    MessageRows out;
    for (std::size_t i = 0; i < places.size() && i < out.size(); ++i) {
        if (places[i].audio.empty()) continue;
        out[i] = {places[i].name, file.string(), static_cast<int>(places[i].audio.size() / kSampleRate)};
    }
    return out;
}

}  // namespace vessari::voice
