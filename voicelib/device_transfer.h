// The voice device page's work on the device: probing it, reading its directory and messages,
// writing messages and banks, clearing slots and playing on the device's loudspeaker.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/message_service.h"
#include "voicelib/device_directory.h"
#include "voicelib/message_file.h"
#include "voicelib/transfer_view.h"
#include "voicelib/voice_link.h"
#include "voicelib/voice_texts.h"

namespace vessari::voice {

struct DevicePort {
    std::string path;  // what the port opens
    std::string name;  // how messages name it
};

// One message place of the computer list: a file, a bank place, or a device slot ("Calvine1").
struct MessageRow {
    std::string caption;
    std::string source;  // empty for an empty row
    int seconds = 0;
    int place = -1;  // of a bank file: the place that holds the row's audio
    bool empty() const { return source.empty(); }
};
using MessageRows = std::array<MessageRow, kSlots>;

// A row's audio into `buffer`, as LoadMessageAudio gives it: a bank row's from its own place, since two
// places of a bank from elsewhere may share a name (or have none).
long loadRowAudio(const MessageRow& row, AudioBuffer& buffer, MessageService& messages,
                  const VoiceTexts& texts);

// What a port or bank change found.
struct DeviceInfo {
    bool connected = false;
    bool bankDevice = false;
    int bank = -1;                         // selected bank of a bank device
    std::optional<DeviceVersion> version;  // of a bank device
    std::optional<Directory> directory;    // none when it could not be read
};

// How a write into the device ended: not begun (declined, refused, no device), or begun, after which
// the device list is read again whatever came of it.
enum class WriteEnd { NotStarted, Complete, Incomplete };

// The source naming device slot `slot` (0 to 2): Calvine1 to Calvine3.
std::string deviceSource(int slot);
// The slot a source names, or -1 for a file.
int deviceSlotOf(const std::string& source);

class DeviceTransfer {
public:
    static constexpr std::uint32_t kReadBlock = 250;
    static constexpr std::uint32_t kPlayLimitMs = 32000;

    DeviceTransfer(VoiceLink& link, MessageService& messages, const VoiceTexts& texts, TransferView& view);

    void cancel() { m_cancel = true; }
    AudioBuffer& audio() { return m_audio; }
    VoiceLink& link() { return m_link; }

    // Opens the port and reads the directory's first entry, twice if need be; false (the port closed)
    // when no port is chosen, it does not open or the device does not answer.
    bool DeviceConected(const DevicePort& port);
    // The message of a slot into the audio buffer: its length, 0 for an empty slot or a failed block,
    // -1 when the entry was not read or the program is ending.
    long ReadDeviceMessage(int slot);
    // The first `length` bytes of the audio buffer as the message of `slot` at `start`.
    bool WriteDeviceMessage(int slot, std::uint32_t start, std::uint32_t length);

    // A port or bank change: probes the device, its banks, version and directory; closes the port.
    // `bankIndex` is the bank box's choice while the box is shown, else -1.
    DeviceInfo readDevice(const DevicePort& port, int bankIndex);

    // ">>>": the computer rows into slots 0 to 2 from address 1024.
    WriteEnd writeComputerRows(const DevicePort& port, const MessageRows& rows);
    // A bank file dropped on the device list.
    WriteEnd writeBank(const DevicePort& port, const std::filesystem::path& bank);
    // A message file or computer row dropped on the device list: into the first free slot.
    WriteEnd writeSingle(const DevicePort& port, const MessageRow& message,
                         const std::array<int, kSlots>& deviceSeconds);
    // The remove button on the device list: every slot (total row) or the last one holding a message.
    bool removeOnDevice(const DevicePort& port, bool all, const std::array<int, kSlots>& deviceSeconds);
    // A double click on a device row (0 to 2) or the total row (3), or the play-all button (-1).
    void playOnDevice(const DevicePort& port, int row, const std::array<int, kSlots>& deviceSeconds);
    // A device slot saved as a message file; the port is open already. False when nothing was saved.
    bool saveDeviceMessage(int slot, const std::filesystem::path& file);
    // Before the bank's save dialog: every row's name must be one a bank place keeps as it is, and rows
    // taken from the device need the device; false (with its message) otherwise. The port stays open
    // for saveBank.
    bool prepareBankSave(const DevicePort& port, const MessageRows& rows);
    // The three computer rows as a bank file; the rows the bank now holds, with the names as stored,
    // none when it was not written. A device message not read whole (cancelled, failed), or a name a
    // place cannot keep, leaves the bank unwritten.
    std::optional<MessageRows> saveBank(const MessageRows& rows, const std::filesystem::path& file);
    bool ending() const { return m_ending; }
    // Whether the last probe found the device.
    bool connected() const { return m_connected; }

private:
    // How far one message got: its directory entry not written, named but its audio incomplete
    // (failed, cancelled, the program ending), or whole.
    enum class MessageWrite { NotNamed, Partial, Whole };
    enum class MessageRead { Whole, Empty, Failed, Cancelled, Ending };

    bool openPort(const DevicePort& port);
    void setBusy(bool busy);  // the page's busy state, as the transfer set it
    void clearCancel();
    void finish();  // idle, progress hidden, port closed
    // The failure's message, unless the transfer was given up by Cancel or the program's end.
    void showFailure(const std::string& text);
    // The bar from 0 to `barMaximum` and the time estimate over `steps` blocks of the whole transfer.
    void startProgress(int barMaximum, int steps);
    void stepDone();
    bool ask(int textId);
    MessageWrite writeMessage(int slot, std::uint32_t start, std::uint32_t length);
    std::vector<AudioBuffer> loadRows(const MessageRows& rows);
    // The names the rows' places get, each different; none (with its message) when a row's name
    // cannot be stored as it is.
    std::optional<std::array<std::string, kSlots>> bankNames(const MessageRows& rows);
    // Blocks to read for the rows taken from the device, from its directory (estimated from the rows'
    // seconds when it does not answer).
    int deviceBlocks(const MessageRows& rows);
    bool fitsMemory(const std::vector<AudioBuffer>& audios);
    WriteEnd writeAudios(const std::vector<AudioBuffer>& audios, bool compact, bool emptyBehind);
    void emptySlots(int writtenMask, std::uint32_t start);
    bool playInTurn(int row, const std::array<int, kSlots>& deviceSeconds);
    void waitForDevice(const DevicePort& port);

    VoiceLink& m_link;
    MessageService& m_messages;
    const VoiceTexts& m_texts;
    TransferView& m_view;
    AudioBuffer m_audio;
    std::atomic<bool> m_cancel{false};
    bool m_cancelTaken = false;  // Cancel has stopped this transfer: it gives up no more waits
    bool m_busy = false;
    bool m_ending = false;
    bool m_connected = false;
    MessageRead m_lastRead = MessageRead::Empty;
    std::uint64_t m_started = 0;  // of the whole transfer
    int m_steps = 0;              // blocks of the whole transfer
    int m_stepsDone = 0;
};

}  // namespace vessari::voice
