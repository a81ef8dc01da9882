// Child devices: registering one by search mode and writing its settings, removing it, reading it back, and
// carrying a change of its radio settings to it with remote commands.
#include <array>
#include <cstdio>
#include <optional>
#include <string>

#include "core/model/device_names.h"
#include "core/model/model_defaults.h"
#include "core/programming/cprogram_dialog.h"
#include "core/programming/expander_image_decoder.h"
#include "core/programming/message_text.h"
#include "core/programming/settings_memory.h"

namespace vessari {
namespace {

// Waits in milliseconds: before the first poll of a search, between polls, before leaving search
// mode, and before each radio write of a remote operation.
constexpr std::uint32_t kSearchStartMs = 100;
constexpr std::uint32_t kSearchPollMs = 50;
constexpr std::uint32_t kSearchEndMs = 100;
constexpr std::uint32_t kRemoteStepMs = 500;
// RAM addresses on the expander on the line where a finished search leaves the answering device's
// four identifier bytes and, in bits 5-7 of one byte, its subtype.
constexpr std::uint16_t kRamFoundIdentifier = 0x0034;
constexpr std::uint16_t kRamFoundSubtype = 0x061F;
// Bits of the search state byte polled at kRamRegistrationArea: 0x80 means a device answered and
// its type is in the low five bits; 0x20 leads to the long-range question.
constexpr std::uint8_t kDeviceAnswered = 0x80;
constexpr std::uint8_t kNoLongRange = 0x20;
// Event codes that become byte 0 of the change notice sent by finish().
constexpr std::uint8_t kDeviceProgrammedEvent = 0x44;
constexpr std::uint8_t kDeviceRemovedEvent = 0x45;
// Number of radio packets of kRadioPacketBytes each used to read or write one extended block
// remotely.
constexpr int kExtBlockPackets = 4;

using Entry = std::array<std::uint8_t, kDeviceEntrySize>;
using Identifier = std::array<std::uint8_t, 4>;

// Shown when the type stored in the expander differs from the model's; program() then switches to
// a search.
constexpr const char* kUnsynchronisedText =
    "Attention, detector was removed from Ostra,\r\nthat is why its reinitiation required!";
// Asked after a search whose last state byte had bit 0x20; Yes restarts the whole search, No goes
// on with the answer as found.
constexpr const char* kLongRangeText =
    "Programmable device doesn't support the long-range mode.\nFor use of long-range mode \neqipment must "
    "have "
    "the firmware version 2 and later. \nContinue devices search ?";
constexpr const char* kExitSearchText = "Exit the devices searching mode ";
// The %s receives the list built by distribute(), such as "Ostra2, Ostra5, ".
constexpr const char* kNoLinkProgramText =
    "Attention, there is no link with the expander/ers: %s\nShall parameters be sent anyway?";
constexpr const char* kNoLinkRemoveText =
    "Attention, there is no link with the expander/ers: %s\nShall it be deleted anyway?";

// The pattern must take exactly one int; output longer than 255 characters is truncated by
// snprintf.
std::string formatInt(const char* pattern, int value) {
    char text[256];
    std::snprintf(text, sizeof text, pattern, value);
    return text;
}

std::string formatText(const char* pattern, const std::string& value) {
    return FormatMessageText(pattern, value.c_str());
}

// Entries sit kDeviceEntrySize bytes apart from kRomDeviceEntries, so slot 3 is at
// kRomDeviceEntries + 3 * kDeviceEntrySize; radio bytes follow the same scheme with
// kRadioBytesSize.
std::uint16_t entryAddress(int slot) {
    return static_cast<std::uint16_t>(kRomDeviceEntries + kDeviceEntrySize * slot);
}
std::uint16_t radioAddress(int slot) {
    return static_cast<std::uint16_t>(kRomRadioBytes + kRadioBytesSize * slot);
}
// k is masked to its low five bits, so only 32 block positions are reachable: k = 33 lands on
// block 1.
std::uint16_t romExtBlockAddress(int k) {
    return static_cast<std::uint16_t>(kRomExtBlocks + kExtBlockSize * (k & 0x1F));
}

// Counts present expanders; distributes() needs more than one.
int presentExpanders(const SystemModel& m) {
    int count = 0;
    for (int k = 0; k < kExpanderCount; ++k) count += isExpanderPresent(m, k) ? 1 : 0;
    return count;
}

// Reads the address from the expander header only, so i must be an expander index, never a router.
std::uint16_t nodeAddressOf(const SystemModel& m, int i) {
    return static_cast<std::uint16_t>(ExpanderHeaderBits::Address::get(m.Expanders[i].ExpanderHeader));
}

// Global devices keep their radio identifier in the model only in slots 48..63.
Identifier globalIdentifier(const SystemModel& m, int slot) {
    // Slots outside the global range return four zero bytes; slot kFirstGlobalSlot + 2 copies row
    // 2 of GlobalDeviceData.
    Identifier out{};
    if (slot < kFirstGlobalSlot || slot >= kDeviceSlots) return out;
    std::copy(std::begin(m.GlobalDeviceData[slot - kFirstGlobalSlot]),
              std::end(m.GlobalDeviceData[slot - kFirstGlobalSlot]), out.begin());
    return out;
}

// Bytes 0-3 of a device's entry in its expander's settings memory.
Entry entryOf(const SystemModel& m, int i, int slot, bool withSubtype) {
    // Byte 0 holds the type with, when asked, the subtype in bits 5-7 (type 4, subtype 2 gives
    // 0x44); byte 1 holds the partition, the supervision period from bit 5 and the supervision
    // flag in bit 7. Bytes 4 onward stay zero until putIdentifier fills them.
    const ChildDeviceRecord& d = m.Expanders[i].Devices[slot];
    const std::uint32_t w = d.DeviceWord;
    const auto type = static_cast<unsigned>(deviceType(d));
    Entry e{};
    e[0] = static_cast<std::uint8_t>(type | (withSubtype ? (m.DeviceSubtypes[i][slot] & 7u) << 5 : 0u));
    e[1] = static_cast<std::uint8_t>(DeviceWordBits::Partition::get(w) |
                                     DeviceWordBits::SupervisionPeriod::get(w) << 5 |
                                     DeviceWordBits::Supervision::get(w) << 7);
    e[2] = d.DeviceOptions;
    e[3] = d.DeviceBlockByte;
    return e;
}

void putIdentifier(Entry& e, const Identifier& id) {
    // Fills entry bytes 4-7; an entry is then sent with 8 bytes instead of 4.
    std::copy(id.begin(), id.end(), e.begin() + 4);
}

RadioBytes radioBytesOf(const ChildDeviceRecord& d) {
    return {d.RadioSettings[0], d.RadioSettings[1], d.RadioSettings[2]};
}

// What a search found: the type that answered (none when the search ended without one), its subtype and
// radio identifier; or that the search starts again, or failed with a result.
struct SearchOutcome {
    // again asks program() to reconnect and search once more; result is meaningful only when again
    // is false.
    bool again = false;
    int result = kRunOk;
    // Empty when waiting ended by Cancel with no device answering.
    std::optional<int> type;
    int subtype = 0;
    Identifier identifier{};
};

// One operation on device slot m_nParam of expander m_nExpander.
class DeviceOperation {
public:
    // The expander and slot are captured once here; later changes to m_nExpander or m_nParam do
    // not reach this operation.
    explicit DeviceOperation(CProgramDialog& d) : m_d(d), m_i(d.m_nExpander), m_slot(d.m_nParam) {}

    // Slot 0 is refused as well as any slot at or past kDeviceSlots, and a dialog without a model.
    bool valid() const {
        return m_d.m_pModel && m_i >= 0 && m_i < kExpanderCount && m_slot >= 1 && m_slot < kDeviceSlots;
    }
    bool remote() const { return m_remote; }

    // Connects, checks that the node on the line is expander i or the CN (then the operation is remote and
    // the CN must know i). 0, 1 when the connection failed, 2 when a check failed, 10 when the CN does not
    // know the expander.
    int open() {
        // The first check uses the basic flags only to learn which node n is on the line.
        if (m_d.ConnectWithOwnOrCnCode(m_id) != kRunOk) return kRunConnectFailed;
        std::uint16_t code = 0;
        int n = 0;
        if (m_d.CheckConnectedExpander(kCheckNotCleared | kCheckSystem, code, n) != kRunOk)
            return closed(kRunExchangeFailed);
        // The operation is remote only when the target is not the CN and the CN is on the line:
        // target 3 with n = 0 is remote, target 3 with n = 3 is direct, and target 0 is never
        // remote.
        m_remote = m_i != 0 && n == 0;
        const int flags =
            kCheckNotCleared | kCheckSystem | (m_remote ? kCheckIsCoordinator : kCheckIsRequested);
        // The second check adds the coordinator test for a remote operation or the requested-node
        // test for a direct one.
        if (m_d.CheckConnectedExpander(flags, code, n) != kRunOk) return closed(kRunExchangeFailed);
        // SyncDeviceSettings reads this flag to send its remote commands the same way.
        m_d.m_bRemoteDevice = m_remote;
        m_d.StoreConnectedIdentity(m_id, n, code);
        if (m_remote && m_d.CheckKnownToCoordinator(m_i) != kRunOk) return closed(kRunStopped);
        return kRunOk;
    }

    // ------------------------------------------------ programming
    int program() {
        // A device whose radio settings are still pending is registered by search; otherwise the
        // stored entry is checked first.
        bool search = DeviceWordBits::RadioPending::test(device().DeviceWord);
        SearchOutcome found;
        // Each pass reconnects through open(); the loop repeats after a search that asks to start
        // again, and after a stored type that differs from the model's.
        for (;;) {
            if (const int result = open(); result != kRunOk) return result;
            if (search) {
                found = runSearch();
                if (found.again) continue;
                if (found.result != kRunOk) return found.result;
                // An empty type (Cancel without an answer) or a type the user accepted to stop on
                // both end here with the connection failure result.
                if (found.type != type()) return closed(kRunConnectFailed);
                break;
            }
            std::array<std::uint8_t, 1> stored{};
            // Only byte 0 of the stored entry is read; its low five bits are compared with the
            // model's type.
            if (read(entryAddress(m_slot), stored) != kRunOk) return kRunExchangeFailed;
            if ((stored[0] & 0x1F) == type()) break;
            m_d.messages().show(kUnsynchronisedText, "Setting unsynchronization!", MsgIcon::Warning);
            search = true;
        }

        // The device's settings as the expander holds them, before anything of ours is written there.
        RadioBytes old{};
        // The old radio bytes are read before writing so SyncDeviceSettings can compare them with
        // the model's; after a search they stay zero and are unused.
        if (!search && read(radioAddress(m_slot), old) != kRunOk) return kRunExchangeFailed;
        // Null when no search ran. A pointer, as GCC 12 takes an empty optional's unset bytes for read ones.
        const Identifier* identifier = search ? &found.identifier : nullptr;
        const int written = m_remote ? writeRemotely(identifier) : writeDirectly(identifier);
        if (written != kRunOk) return written;

        // With no search the device is already registered, so changed radio settings go to it as
        // remote commands before the new bytes are stored in the expander.
        if (!search) {
            if (m_d.SyncDeviceSettings(radioBytesOf(device()), old, type(), subtype(), false) != 0)
                return closed(kRunConnectFailed);
            if (write(radioAddress(m_slot), radioBytesOf(device())) != kRunOk) return kRunExchangeFailed;
        }
        return finish(kDeviceProgrammedEvent);
    }

    // ------------------------------------------------ removal
    int remove() {
        // Removal needs no search: it connects, blanks the slot directly or through the CN, and
        // sends the removal notice.
        if (const int result = open(); result != kRunOk) return result;
        const int written = m_remote ? removeRemotely() : removeDirectly();
        if (written != kRunOk) return written;
        return finish(kDeviceRemovedEvent);
    }

    // ------------------------------------------------ reading
    int readBack() {
        if (const int result = open(); result != kRunOk) return result;
        // Reads the entry and the radio bytes, then, for control units only, the extended block
        // named by entry byte 3.
        m_d.SetStatus("Properties reading of device 1");
        m_d.ShowProgress(0);
        m_d.StepPause();
        Entry entry{};
        if (read(entryAddress(m_slot), entry) != kRunOk) return kRunExchangeFailed;
        m_d.ShowProgress(50);
        m_d.SetStatus("Properties reading of device 2");
        m_d.ShowProgress(50);
        m_d.StepPause();
        RadioBytes radio{};
        if (read(radioAddress(m_slot), radio) != kRunOk) return kRunExchangeFailed;

        // The block index comes from the expander's stored entry, not from the model.
        const int k = entry[3] & 0x1F;
        std::array<std::uint8_t, kExtBlockSize> block{};
        bool blockRead = false;
        if (IsControlUnitType(entry[0] & 0x1F)) {
            m_d.SetStatus("Add. parameters reading");
            m_d.StepPause();
            // A direct read takes the whole block at once; a remote one splits it into packets and
            // skips global slots, whose block then stays as the model has it.
            if (!m_remote) {
                if (read(romExtBlockAddress(k), block) != kRunOk) return kRunExchangeFailed;
                blockRead = true;
            } else if (m_slot < kFirstGlobalSlot) {
                // The radio carries eight bytes at a time.
                for (int n = 0; n < kExtBlockPackets; ++n) {
                    // Progress steps 50, 62, 74 and 86 for the four packets.
                    m_d.ShowProgress(50 + 12 * n);
                    const auto part = std::span(block).subspan(kRadioPacketBytes * n, kRadioPacketBytes);
                    if (read(static_cast<std::uint16_t>(romExtBlockAddress(k) + kRadioPacketBytes * n),
                             part) != kRunOk)
                        return kRunExchangeFailed;
                }
                blockRead = true;
            }
        }
        m_d.ShowProgress(100);
        // DecodeDeviceRecord also receives the block and its index; without a block only the entry
        // and radio bytes are decoded.
        if (blockRead)
            DecodeDeviceRecord(model(), m_i, m_slot, entry, radio, k, block);
        else
            DecodeDeviceEntry(model(), m_i, m_slot, entry, radio);  // the model keeps its block and keys
        return m_d.FinishProgramming();
    }

private:
    SystemModel& model() { return m_d.model(); }
    ChildDeviceRecord& device() { return model().Expanders[m_i].Devices[m_slot]; }
    int type() { return deviceType(device()); }
    int subtype() { return model().DeviceSubtypes[m_i][m_slot] & 7; }
    bool controlUnit() { return IsControlUnitType(type()); }
    std::uint16_t nodeAddress() { return nodeAddressOf(model(), m_i); }

    int closed(int result) {
        m_d.port().Close();
        return result;
    }

    // A write into expander i's settings memory, over the line or through the CN. 0, or 2 (port closed).
    int write(std::uint16_t address, std::span<const std::uint8_t> bytes) {
        // A remote write goes through the CN as a radio packet to expander i at remoteRomOffset of
        // the address; any nonzero result closes the port.
        const int result = m_remote ? m_d.SendRadioPacket(nodeAddress(), remoteRomOffset(address), false,
                                                          static_cast<int>(bytes.size()), bytes)
                                    : WriteRom(m_d.port(), address, bytes);
        return result == 0 ? kRunOk : closed(kRunExchangeFailed);
    }

    // Reads mirror write(): radio answer through the CN when remote, settings memory over the line
    // otherwise.
    int read(std::uint16_t address, std::span<std::uint8_t> out) {
        const int result = m_remote ? m_d.RequestRadioAnswer(nodeAddress(), remoteRomOffset(address), false,
                                                             static_cast<int>(out.size()), out)
                                    : ReadRom(m_d.port(), address, out);
        return result == 0 ? kRunOk : closed(kRunExchangeFailed);
    }

    // RAM of the expander on the line, which runs the search also for a device of another expander.
    int writeRam(std::uint16_t address, std::span<const std::uint8_t> bytes) {
        return WriteRam(m_d.port(), address, bytes) == kLinkOk ? kRunOk : closed(kRunExchangeFailed);
    }
    int readRam(std::uint16_t address, std::span<std::uint8_t> out) {
        return ReadRam(m_d.port(), address, out) == kLinkOk ? kRunOk : closed(kRunExchangeFailed);
    }

    int finish(std::uint8_t event) {
        // Notice layout: event, 0x80, slot, 0, expander index in the high nibble; programming slot
        // 5 of expander 3 gives {0x44, 0x80, 5, 0, 0x30}.
        const std::array<std::uint8_t, 5> notice{event, 0x80, static_cast<std::uint8_t>(m_slot), 0x00,
                                                 static_cast<std::uint8_t>(m_i << 4)};
        // Sent with the identity stored by open(), that is, of the node on the line.
        if (m_d.SendChangeNotice(notice, m_id.identity) != kRunOk) return kRunExchangeFailed;
        return m_d.FinishProgramming();
    }

    // ------------------------------------------------ search mode
    // The device being registered: its owner's address and its slot.
    int writeRegistration() {
        const std::uint16_t address = nodeAddress();
        // The address's high bits go in byte 0 and its two low bits in bits 6-7 of byte 1, with
        // the slot below them: address 13, slot 5 gives {3, 0x45}.
        const std::array<std::uint8_t, 2> bytes{static_cast<std::uint8_t>(address >> 2),
                                                static_cast<std::uint8_t>((address & 3) << 6 | m_slot)};
        return writeRam(kRamRegistration, bytes);
    }

    // The type and settings the expander gives the device that answers.
    int writeSearchSettings() {
        std::uint8_t* r = device().RadioSettings;
        // Bits 4-5 of radio byte 0 are set in the model itself, so they remain set after the
        // search.
        r[0] = static_cast<std::uint8_t>(r[0] | 0x30);
        const std::array<std::uint8_t, 4> bytes{static_cast<std::uint8_t>(type()), r[0], r[1], r[2]};
        // The expander receives the expected type and the three radio bytes in one write.
        return writeRam(kRamRegistrationArea, bytes);
    }

    int prepareSearch() {
        std::uint8_t* r = device().RadioSettings;
        // Radio byte 2 gets bit 7 for identity kinds 4 to 6 of the node on the line; otherwise
        // bits 6-7 are cleared.
        const int kind = identityKind(m_id.identity);
        if (kind >= 4 && kind <= 6)
            r[2] = static_cast<std::uint8_t>(r[2] | 0x80);
        else
            r[2] = static_cast<std::uint8_t>(r[2] & ~0xC0);
        const std::uint8_t owner = model().ExpanderIdentity[m_i];
        // A failed version check of the owning expander against this device ends the search before
        // anything is written.
        if (!m_d.CheckDeviceVersion(owner, type(), subtype())) return closed(kRunConnectFailed);
        if (firmwareVersion(owner) < 10 && type() == 13 && subtype() == 3)
            r[1] = static_cast<std::uint8_t>(r[1] & ~0x10);

        m_d.SetStatus("Expander preparation");
        m_d.ShowProgress(0);
        m_d.StepPause();
        // Registration and search settings are written both before and after SearchStart; each
        // write failure closes the port.
        if (writeRegistration() != kRunOk) return kRunExchangeFailed;
        m_d.ShowProgress(50);
        m_d.StepPause();
        if (writeSearchSettings() != kRunOk) return kRunExchangeFailed;
        m_d.ShowProgress(100);

        m_d.SetStatus("Switching into device searching mode");
        m_d.ShowProgress(0);
        m_d.StepPause();
        if (SearchStart(m_d.port()) != kLinkOk) return closed(kRunExchangeFailed);
        m_d.ShowProgress(100);
        m_d.StepPause();
        if (writeRegistration() != kRunOk) return kRunExchangeFailed;
        m_d.ShowProgress(50);
        m_d.StepPause();
        if (writeSearchSettings() != kRunOk) return kRunExchangeFailed;
        m_d.ShowProgress(100);
        return kRunOk;
    }

    // Watches for a device to answer until one does or the user gives up with Cancel.
    int waitForAnswer(SearchOutcome& out, std::uint8_t& last) {
        // Polls the search state until m_bCancel is set, either by the user or by this loop once a
        // device answers; last keeps the final state byte read.
        m_d.SetStatus("Available devices search.\nActivate a radio transmission ...");
        m_d.ShowProgress(0);
        m_d.Wait(kSearchStartMs);
        int bar = 0;
        while (!m_d.m_bCancel) {
            std::array<std::uint8_t, 1> state{};
            if (readRam(kRamRegistrationArea, state) != kRunOk) return kRunExchangeFailed;
            last = state[0];
            if (last & kDeviceAnswered) {
                out.type = last & 0x1F;
                m_d.m_bCancel = true;
            }
            // The bar runs 0 to 100 and wraps to 0, as the wait has no known length.
            bar = bar >= 100 ? 0 : bar + 1;
            m_d.SetProgressBar(bar);
            m_d.Wait(kSearchPollMs);
            // Pumping messages lets a Cancel press set m_bCancel between polls.
            m_d.PumpDialogMessages();
        }
        return kRunOk;
    }

    bool ask(const std::string& text, const char* caption, MsgIcon icon,
             std::optional<MsgAnswer> byDefault = std::nullopt) {
        // True only for Yes; the default button is passed on when given.
        return m_d.messages().show(text, caption, icon, MsgButtons::YesNo, byDefault) == MsgAnswer::Yes;
    }

    SearchOutcome runSearch() {
        SearchOutcome out;
        if ((out.result = prepareSearch()) != kRunOk) return out;
        std::uint8_t last = 0;
        if ((out.result = waitForAnswer(out, last)) != kRunOk) return out;
        // Bit 0x20 is tested even after a Cancel without an answer, since last holds whatever the
        // final poll read.
        if ((last & kNoLongRange) && ask(kLongRangeText, "Software version error", MsgIcon::Information)) {
            out.again = true;
            return out;
        }
        m_d.ShowProgress(100);
        // The subtype is read only when a device answered and the node on the line reports
        // firmware above 1; otherwise it stays 0.
        if (out.type && firmwareVersion(m_id.identity) > 1) {
            std::array<std::uint8_t, 1> sub{};
            if ((out.result = readRam(kRamFoundSubtype, sub)) != kRunOk) return out;
            out.subtype = sub[0] >> 5;
        }
        // Answering No keeps the other type: leaveSearch still runs, and program() then returns
        // the connection failure.
        if (out.type && *out.type != type()) {
            char text[512];
            std::snprintf(text, sizeof text,
                          "Found device:\t''%s''\n\t\t\t(or similar to it by parameters)\n\nInstead of "
                          "expected:\t''%s''. \n\n Continue searching?",
                          DeviceLongName(*out.type, 0), DeviceLongName(type(), subtype()));
            if (ask(text, "Device type error", MsgIcon::Question)) {
                out.again = true;
                return out;
            }
        }
        // A device of another type that was not taken leaves the model as it was.
        if (out.type == type()) model().DeviceSubtypes[m_i][m_slot] = static_cast<std::uint8_t>(out.subtype);
        // The identifier is read even when no device answered; it then holds whatever the expander
        // left there.
        out.result = leaveSearch(out.identifier);
        return out;
    }

    int leaveSearch(Identifier& identifier) {
        m_d.SetStatus(kExitSearchText);
        m_d.ShowProgress(0);
        m_d.StepPause();
        // The identifier must be read before SearchEnd takes the expander out of search mode.
        if (readRam(kRamFoundIdentifier, identifier) != kRunOk) return kRunExchangeFailed;
        m_d.ShowProgress(50);
        m_d.SetStatus(kExitSearchText);
        m_d.ShowProgress(0);
        m_d.StepPause();
        m_d.Wait(kSearchEndMs);
        if (SearchEnd(m_d.port()) != kLinkOk) return closed(kRunExchangeFailed);
        m_d.ShowProgress(50);
        return kRunOk;
    }

    // ------------------------------------------------ writing
    int writeDirectly(const Identifier* identifier) {
        SystemModel& m = model();
        m_d.SetStatus("Programming completion");
        m_d.ShowProgress(50);
        const std::uint8_t owner = m.ExpanderIdentity[m_i];
        // Subtype bits are left out of byte 0 only for owner firmware 2 with type 2.
        const bool withSubtype = !(firmwareVersion(owner) == 2 && type() == 2);
        Entry entry = entryOf(m, m_i, m_slot, withSubtype);
        if (identifier) putIdentifier(entry, *identifier);
        m_d.StepPause();
        // Without a search only bytes 0-3 are written, so the identifier already stored in the
        // expander stays.
        if (write(entryAddress(m_slot), std::span(entry).first(identifier ? 8 : 4)) != kRunOk)
            return kRunExchangeFailed;
        if (identifier) {
            m_d.StepPause();
            // After a search the radio bytes are stored here; without one program() stores them
            // after the remote sync.
            if (write(radioAddress(m_slot), radioBytesOf(device())) != kRunOk) return kRunExchangeFailed;
        }
        if (controlUnit()) {
            m_d.StepPause();
            const auto k = DeviceBlockByteBits::ExtBlock::get(device().DeviceBlockByte);
            // The whole extended block named by the model's block byte is written from the model.
            if (write(romExtBlockAddress(static_cast<int>(k)), m.Expanders[m_i].ExtBlocks[k].Bytes) != kRunOk)
                return kRunExchangeFailed;
        }
        const bool global = (device().DeviceOptions & kDeviceOptionGlobal) != 0;
        // Only the CN's global slots keep the identifier in the model, for later copies to other
        // expanders.
        if (identifier && m_i == 0 && global && m_slot >= kFirstGlobalSlot)
            std::copy(identifier->begin(), identifier->end(), m.GlobalDeviceData[m_slot - kFirstGlobalSlot]);
        m_d.ShowProgress(100);
        if (!distributes()) return kRunOk;

        // Subtypes are copied from expander 0 to every expander before asking, so they change even
        // when the user declines.
        for (int x = 0; x < kExpanderCount; ++x) m.DeviceSubtypes[x][m_slot] = m.DeviceSubtypes[0][m_slot];
        if (!ask("Device is global,\nsend its parameters to all expanders of the network?", "Request",
                 MsgIcon::Question))
            return kRunOk;
        Entry copy = entryOf(m, 0, m_slot, true);
        // Keeps only the block index bits of byte 3 in the copy sent to the other expanders.
        copy[3] = static_cast<std::uint8_t>(copy[3] & 0x1F);
        putIdentifier(copy, identifier ? *identifier : globalIdentifier(m, m_slot));
        // Each expander that took the copy gets its slot marked stored, with pending and
        // not-programmed cleared.
        return distribute(copy, kNoLinkProgramText, [&](int k) {
            auto& word = m.Expanders[k].Devices[m_slot].DeviceWord;
            DeviceWordBits::Stored::assign(word, 1);
            DeviceWordBits::RadioPending::assign(word, 0);
            DeviceWordBits::NotProgrammed::assign(word, 0);
        });
    }

    int writeRemotely(const Identifier* identifier) {
        SystemModel& m = model();
        m_d.SetStatus("Information remote transmission: 0%");
        Entry entry = entryOf(m, m_i, m_slot, true);
        const bool global = IsGlobalControlUnit(m_slot, m_i, m);
        if (identifier) putIdentifier(entry, *identifier);
        // A global control unit without a search still sends its stored identifier, so all 8 bytes
        // go out.
        if (!identifier && global) putIdentifier(entry, globalIdentifier(m, m_slot));
        if (write(entryAddress(m_slot), std::span(entry).first(identifier || global ? 8 : 4)) != kRunOk)
            return kRunExchangeFailed;
        const int kind = identityKind(m_id.identity);
        // Radio bytes are sent remotely only when the node on the line is of identity kind 4 to 6.
        if (kind >= 4 && kind <= 6) {
            m_d.Wait(kRemoteStepMs);
            if (write(radioAddress(m_slot), radioBytesOf(device())) != kRunOk) return kRunExchangeFailed;
            m_d.SetStatus("Information remote transmission: 10%");
        }
        // The block of a global slot is never sent remotely.
        if (controlUnit() && m_slot < kFirstGlobalSlot) {
            const auto k = DeviceBlockByteBits::ExtBlock::get(device().DeviceBlockByte);
            const auto block = std::span(m.Expanders[m_i].ExtBlocks[k].Bytes);
            if (const int r =
                    sendBlockPackets(static_cast<int>(k), block, "Information remote transmission: %d%%");
                r != kRunOk)
                return r;
        }
        m_d.SetStatus("Information remote transmission: 100%");
        m_d.ShowProgress(100);
        return kRunOk;
    }

    int sendBlockPackets(int k, std::span<const std::uint8_t> block, const char* statusPattern) {
        for (int n = 0; n < kExtBlockPackets; ++n) {
            // Status shows 20, 40, 60 and 80 percent; each packet waits kRemoteStepMs first.
            m_d.SetStatus(formatInt(statusPattern, 20 * (n + 1)));
            m_d.Wait(kRemoteStepMs);
            const auto address = static_cast<std::uint16_t>(romExtBlockAddress(k) + kRadioPacketBytes * n);
            if (write(address, block.subspan(kRadioPacketBytes * n, kRadioPacketBytes)) != kRunOk)
                return kRunExchangeFailed;
        }
        return kRunOk;
    }

    // ------------------------------------------------ removal
    int removeDirectly() {
        SystemModel& m = model();
        m_d.SetStatus("Device removal");
        m_d.ShowProgress(0);
        m_d.StepPause();
        // Brace initialisation sets byte 0 to 0xFF and every other byte of the entry to zero.
        const Entry blank{0xFF};
        if (write(entryAddress(m_slot), blank) != kRunOk) return kRunExchangeFailed;
        m_d.ShowProgress(75);
        m_d.SetStatus("Programming completion");
        m_d.ShowProgress(50);
        m_d.StepPause();
        const RadioBytes noRadio{0xFF, 0xFF, 0xFF};
        if (write(radioAddress(m_slot), noRadio) != kRunOk) return kRunExchangeFailed;
        if (controlUnit()) {
            m_d.SetStatus("Device removal");
            m_d.StepPause();
            // The extended block is overwritten with zeros, only for control units.
            const std::array<std::uint8_t, kExtBlockSize> zeros{};
            const auto k = DeviceBlockByteBits::ExtBlock::get(device().DeviceBlockByte);
            if (write(romExtBlockAddress(static_cast<int>(k)), zeros) != kRunOk) return kRunExchangeFailed;
            // Default No; removing from all expanders also resets the slot in the model for each
            // one reached.
            if (distributes() && ask("Device is global,\nremove it from network all expanders?", "Request",
                                     MsgIcon::Question, MsgAnswer::No)) {
                const int result =
                    distribute(blank, kNoLinkRemoveText, [&](int x) { InitChildDeviceRecord(m, x, m_slot); });
                if (result != kRunOk) return result;
            }
        }
        m_d.ShowProgress(100);
        return kRunOk;
    }

    int removeRemotely() {
        m_d.SetStatus("Deleted information transmission: 0%");
        const Entry blank{0xFF};
        if (write(entryAddress(m_slot), blank) != kRunOk) return kRunExchangeFailed;
        m_d.Wait(kRemoteStepMs);
        const RadioBytes noRadio{0xFF, 0xFF, 0xFF};
        if (write(radioAddress(m_slot), noRadio) != kRunOk) return kRunExchangeFailed;
        m_d.SetStatus("Information remote transmission: 10%");
        // Remotely the block is cleared only for type 4 devices without the global option.
        if (type() == 4 && (device().DeviceOptions & kDeviceOptionGlobal) == 0) {
            const std::array<std::uint8_t, kExtBlockSize> zeros{};
            const auto k = DeviceBlockByteBits::ExtBlock::get(device().DeviceBlockByte);
            if (const int r =
                    sendBlockPackets(static_cast<int>(k), zeros, "Deleted information transmission: %d%%");
                r != kRunOk)
                return r;
        }
        m_d.SetStatus("Deleted information transmission: 100%");
        m_d.ShowProgress(100);
        return kRunOk;
    }

    // ------------------------------------------------ global devices
    bool distributes() {
        // True only when the target is the CN, the slot holds a global control unit and more than
        // one expander is present.
        return IsGlobalControlUnit(m_slot, m_i, model()) && m_i == 0 && presentExpanders(model()) > 1;
    }

    // Sends the 8 entry bytes to every other present expander through the CN; the user decides per
    // expander whether a failed transmission is repeated, skipped or ends everything.
    template <class OnSent>
    int distribute(const Entry& bytes, const char* noLinkText, OnSent onSent) {
        SystemModel& m = model();
        m_d.SetStatus("Identification of accessible expanders list");
        m_d.ShowProgress(0);
        m_d.StepPause();
        std::array<std::uint8_t, 2> mask{};
        // Two bytes, low byte first, where bit k set means expander k is heard: {0x06, 0} means
        // expanders 1 and 2.
        if (readRam(kRamLinkMask, mask) != kRunOk) return kRunExchangeFailed;
        const unsigned heard = mask[0] | mask[1] << 8;
        std::string unheard;
        for (int k = 1; k < kExpanderCount; ++k) {
            if (isExpanderPresent(m, k) && !((heard >> k) & 1u)) unheard += formatInt("Ostra%d, ", k);
        }
        // Compares the pointer, not the text: only the removal prompt gets No as default.
        const auto byDefault = noLinkText == kNoLinkRemoveText ? std::optional(MsgAnswer::No) : std::nullopt;
        // Declining when some expander is unheard sends nothing and closes the port.
        if (!unheard.empty() &&
            m_d.messages().show(formatText(noLinkText, unheard), "Confirmation request.", MsgIcon::Question,
                                MsgButtons::YesNo, byDefault) != MsgAnswer::Yes)
            return closed(kRunExchangeFailed);
        m_d.SetStatus("Parameters transmission to expanders");
        m_d.ShowProgress(0);
        // Starts at 1, as the CN already holds the entry; absent expanders are skipped.
        for (int k = 1; k < kExpanderCount; ++k) {
            if (!isExpanderPresent(m, k)) continue;
            for (;;) {
                ConnectionInfo id;
                // Reconnects with the CN's code before every attempt, including repeats.
                if (m_d.ConnectExpander(true, id) != kRunOk) return kRunConnectFailed;
                m_d.SetStatus(formatInt("Parameters transmission to expander %d ...", k));
                m_d.ShowProgress(0);
                // The offset is the slot's position in the entry table, kDeviceEntrySize bytes per
                // slot, and all kDeviceEntrySize bytes are sent.
                if (m_d.SendRadioPacket(nodeAddressOf(m, k),
                                        static_cast<std::uint16_t>(kDeviceEntrySize * m_slot), false,
                                        kDeviceEntrySize, bytes) == 0) {
                    onSent(k);
                    m_d.ShowProgress(100);
                    break;
                }
                // The user ended the transmission, in a wait of the link or in the reception: nothing to ask.
                if (m_d.LinkCancelled() || m_d.RadioCancelled()) return closed(kRunStopped);
                const MsgAnswer answer = m_d.messages().show("Repeat transmission attempt?", "Request",
                                                             MsgIcon::Question, MsgButtons::YesNoCancel);
                // No skips this expander and goes to the next; Cancel or a closed box ends the
                // whole distribution.
                if (answer == MsgAnswer::No) break;
                if (answer != MsgAnswer::Yes) return closed(kRunExchangeFailed);
            }
        }
        return kRunOk;
    }

    CProgramDialog& m_d;
    // Target expander and slot, fixed for the operation's life.
    const int m_i;
    const int m_slot;
    // Set by open(); decides for every read and write whether the radio path is used.
    bool m_remote = false;
    // Filled by the connection in open() and used for the identity checks and the change notice.
    ConnectionInfo m_id;
};

// Every device runner: a request naming no device stops at once; the port is closed whatever the outcome.
int runDeviceOperation(CProgramDialog& d, int (DeviceOperation::*step)()) {
    DeviceOperation op(d);
    if (!op.valid()) return kRunStopped;
    // Cleared before each step so SyncDeviceSettings sees direct mode unless open() finds the CN
    // on the line.
    d.m_bRemoteDevice = false;
    const int result = (op.*step)();
    // Closing again after a step that already closed the port is part of every outcome here.
    d.port().Close();
    return result;
}

}  // namespace

int CProgramDialog::ProgramRadioDevice() {
    return runDeviceOperation(*this, &DeviceOperation::program);
}

int CProgramDialog::RemoveRadioDevice() {
    return runDeviceOperation(*this, &DeviceOperation::remove);
}

int CProgramDialog::ReadRadioDeviceProperties() {
    return runDeviceOperation(*this, &DeviceOperation::readBack);
}

int CProgramDialog::SyncDeviceSettings(const RadioBytes& newBytes, const RadioBytes& oldBytes, int type,
                                       int subtype, bool checkOnly) {
    // The command plan comes from comparing new and old radio bytes for this type and subtype.
    const DeviceSettingCommands plan = SettingCommandsFor(newBytes, oldBytes, type, subtype);
    // With checkOnly nothing is sent and only the plan's uncarried flag is reported.
    if (!checkOnly) {
        // The control period is taken from the old bytes, bits 2-3 of byte 0, not the new ones.
        const int period = (oldBytes[0] >> 2) & 3;
        for (const std::uint8_t command : plan.commands) {
            // The first command that fails stops the loop; the remaining commands are not sent and
            // 1 is returned.
            if (SendRemoteCommand(command, m_bRemoteDevice, period) != 0) return 1;
        }
    }
    // kSettingsUncarried when some change cannot be carried by commands, otherwise 0.
    return plan.uncarried ? kSettingsUncarried : 0;
}

}  // namespace vessari
