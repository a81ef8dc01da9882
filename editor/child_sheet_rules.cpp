// Captions, common items, the period rule and the marks of the child device sheet.
#include "editor/child_sheet_rules.h"

#include <cstdio>
#include <cstring>

#include "core/model/device_names.h"
#include "core/programming/device_settings_sync.h"

namespace vessari {
namespace {

// Maps a child device's type and subtype to its sheet caption and to the items of its
// control-period and supervision combos. It also converts between those combo indexes and the
// stored bits: the control period lives in bits 2-3 of RadioSettings[0], and the supervision
// period and its on/off flag live in DeviceWord. PeriodsAccepted checks a pair of indexes before
// StorePeriods writes them back, and the Value functions read them out again for the combos.
// MarkChildSheetChanges runs after editing and compares the record, its extension block and the
// whole model with the snapshots to set the programming marks and clear Saved.
constexpr int kKeyfob = 4;
constexpr int kSupervisionOff = 4;
constexpr int kKeyfobOff = 3;
constexpr std::size_t kActuatingBlockMarkedBytes = 30;  // its last two bytes are the key mask

// The personal device stores its control period index plus 1.
bool isMorrit(int type, int subtype) {
    // Only type 13 with subtype 3 counts; every other type 13 subtype keeps the plain index.
    return type == 13 && subtype == 3;
}
// The period field of R0 for the period combo's index.
int storedControlPeriod(int type, int subtype, int c) {
    // Example: index 2 ("1 min") of the Morrit-R gives 3, while the same index of any other type
    // gives 2.
    return isMorrit(type, subtype) ? c + 1 : c;
}

std::string format(const char* pattern, int a, int b) {
    // Text longer than 255 characters is cut by snprintf, and the buffer always ends in a
    // terminator.
    char text[256];
    std::snprintf(text, sizeof text, pattern, a, b);
    return text;
}

std::string formatNamed(const char* pattern, const char* name, int a, int b) {
    char text[256];
    std::snprintf(text, sizeof text, pattern, name, a, b);
    return text;
}

const char* detectorName(int type, int subtype) {
    if (type == 1) return subtype == 1 ? "Tamrel-5R" : subtype == 3 ? "Tamrel-ZR /-ZNR" : "Tamrel-R";
    constexpr const char* kFire[4] = {"Pelmis-R", "Pelmis-KHR", "Pelmis-KR", "Pelmis-HR"};
    // Reached for type 2; masking with 3 keeps the index inside the four names, so subtype 2 gives
    // "Pelmis-KR" and any subtype is read by its low two bits.
    return kFire[subtype & 3];
}

}  // namespace

std::optional<std::string> ChildSheetCaption(int type, int subtype, int slot, int n) {
    // Shared pattern: the device name goes in %s, then the address and the expander number.
    constexpr const char* kDetector = "Properties of detector %s (address %d) Ostra %d";
    switch (type) {
        case 1:
            return formatNamed(kDetector, detectorName(type, subtype), slot, n);
        case 2:
            // Subtypes 0-3 are the names detectorName gives for type 2; subtypes from 6 up get no
            // sheet.
            if (subtype <= 3) return formatNamed(kDetector, detectorName(type, subtype), slot, n);
            if (subtype == 4) return format("Properties of detector Zelton-R (address %d) Ostra %d", slot, n);
            if (subtype == 5) return formatNamed(kDetector, "Drevik-R", slot, n);
            return std::nullopt;
        case 3:
            switch (subtype) {
                case 0:
                    return format("Properties of the detector TUMX (address %d) Ostra %d", slot, n);
                case 1:
                    return format("Properties of the detector Husta-R (address %d) Ostra %d", slot, n);
                case 2:
                    return format("Properties of the detector Fenmor-R (address %d) Ostra %d", slot, n);
                case 3:
                    return formatNamed(kDetector, DeviceShortName(3, 3), slot, n);
                case 4:
                    return format("Properties of ZOKT-R (address %d) Ostra %d", slot, n);
                default:
                    return std::nullopt;
            }
        case 4:
            // Every subtype other than 1 gets the keyfob caption, and neither text carries the
            // word Ostra.
            return subtype == 1 ? format("Properties of Nolba-R (address %d) %d", slot, n)
                                : format("Properties of the keyfob GYT (address %d) %d", slot, n);
        case 5:
            return format("Properties of the manual call point MQ-R (address %d) Ostra %d", slot, n);
        case 6:
            return format("Properties of the output module YT-R (address %d) Ostra %d", slot, n);
        case 7:
            return format("Properties of the detector Lisvar-R (address %d) Ostra %d", slot, n);
        case 9:
            return format("Properties of the keypad KMD-R (address %d) Ostra %d", slot, n);
        case 11:
            switch (subtype) {
                case 0:
                case 5:
                    return format("Properties of the output module YT-R2 (address %d) Ostra%d", slot, n);
                case 1:
                    return format("Properties of sounder Kobrel-R (address %d) Ostra %d", slot, n);
                case 3:
                    return format("Properties of voice sounder Kobrel-R v.2 (address %d) Ostra %d", slot, n);
                case 4:
                    return format("Properties of detector/annunciator Pelmis-KVR (address %d) Ostra %d", slot,
                                  n);
                default:
                    return std::nullopt;
            }
        case 13:
            if (subtype == 3)
                return format("Morrit-R properties (personal alert/call), address %d Ostra %d", slot, n);
            if (subtype == 4)
                return format("Properties of light alarm Vintor-R (address %d) Ostra %d", slot, n);
            // Any type 13 subtype other than 3 and 4 falls through to this caption, so type 13
            // never yields nothing.
            return format("Properties of voice sounder Calvine-R (address %d) Ostra %d", slot, n);
        case 14:
            return format("Properties of ZEF-R control panel (address %d) Ostra %d", slot, n);
        // Unlisted types such as 8, 10 and 12 have no sheet.
        default:
            return std::nullopt;
    }
}

std::vector<std::string> ControlPeriodItems(int type, int subtype) {
    // The keyfob's fourth item, index 3 (kKeyfobOff), switches control signals off.
    if (type == kKeyfob) return {"12 sec", "32 sec", "1 min", "off"};
    if (isMorrit(type, subtype)) return {"12 sec", "32 sec", "1 min"};
    // Type 13 here no longer includes the Morrit-R, which returned above; these lists start at 7
    // sec, so the same index means a shorter period than in the default list.
    if ((type == 11 && subtype != 4) || type == 13) return {"7 sec", "12 sec", "32 sec", "1 min"};
    return {"12 sec", "32 sec", "1 min", "2 min"};
}

std::vector<std::string> SupervisionItems(int type) {
    if (type == kKeyfob) return {"1.5 min", "3 min", "9 min", "off"};
    if (type == 7) return {"1.5 мин", "3 мин", "9 мин", "15 мин", "выкл."};
    return {"1.5 min", "3 min", "9 min", "15 min", "off"};
}

int SupervisionValue(int type, std::uint32_t deviceWord) {
    const auto period = static_cast<int>(DeviceWordBits::SupervisionPeriod::get(deviceWord));
    // A keyfob's "off" is period 3 itself (StorePeriods writes it so), so its period is returned
    // even with the flag clear; for other types a clear flag shows item 4, whatever period bits
    // remain.
    if (type == kKeyfob || DeviceWordBits::Supervision::test(deviceWord)) return period;
    return kSupervisionOff;
}

int ControlPeriodValue(int type, int subtype, const ChildDeviceRecord& d) {
    // Bits 2-3 of the first radio byte, so 0-3.
    const int raw = (d.RadioSettings[0] >> 2) & 3;
    // Example: a stored 3 shows index 2 ("1 min"); a stored 0 shows the first item instead of
    // becoming -1.
    if (isMorrit(type, subtype)) return raw == 0 ? 0 : raw - 1;
    return raw;
}

bool PeriodsAccepted(int type, int subtype, int c, int u) {
    const int stored = storedControlPeriod(type, subtype, c);
    // Worked: c = 2 (stored 2) with u = 1 passes since 2 >= 2, while u = 0 fails. The "off"
    // supervision (4, or 3 on the keyfob) passes any period. A keyfob whose control signals are
    // off (c = 3) also needs its supervision off.
    return u + 1 >= stored && !(type == kKeyfob && c == kKeyfobOff && u != kKeyfobOff);
}

void StorePeriods(int type, int subtype, ChildDeviceRecord& d, int c, int u) {
    const int raw = storedControlPeriod(type, subtype, c);
    // Clears bits 2-3 (0x0C) before ORing the new value in, leaving the other bits of the byte as
    // they were; a value above 3 is cut to its low two bits.
    d.RadioSettings[0] = static_cast<std::uint8_t>((d.RadioSettings[0] & ~0x0Cu) | (raw & 3) << 2);
    std::uint32_t& w = d.DeviceWord;
    // Keyfob: its "off" (3) is kept as period 3 with the flag clear, which SupervisionValue reads
    // back as 3.
    if (type == kKeyfob) {
        DeviceWordBits::SupervisionPeriod::assign(w, static_cast<std::uint32_t>(u & 3));
        DeviceWordBits::Supervision::assign(w, u == kKeyfobOff ? 0 : 1);
    } else if (u == kSupervisionOff) {
        DeviceWordBits::Supervision::assign(w, 0);
        DeviceWordBits::SupervisionPeriod::assign(w, 3);
    } else {
        DeviceWordBits::SupervisionPeriod::assign(w, static_cast<std::uint32_t>(u & 3));
        DeviceWordBits::Supervision::assign(w, 1);
    }
}

void MarkChildSheetChanges(SystemModel& m, const SystemModel& modelBefore, ChildDeviceRecord& record,
                           const DeviceExtBlock& block, const ChildSheetSnapshot& before, int type,
                           int subtype) {
    // Sets the record's NotProgrammed bit and clears Saved; calling it more than once sets the
    // same marks.
    const auto markChanged = [&] {
        DeviceWordBits::NotProgrammed::assign(record.DeviceWord, 1);
        setSaved(m, false);
    };
    if (std::memcmp(record.RadioSettings, before.record.RadioSettings, sizeof record.RadioSettings) != 0) {
        markChanged();
        // Only the first three radio bytes go to SettingCommandsFor, which decides whether remote
        // commands can carry the change.
        const RadioBytes now{record.RadioSettings[0], record.RadioSettings[1], record.RadioSettings[2]};
        const RadioBytes old{before.record.RadioSettings[0], before.record.RadioSettings[1],
                             before.record.RadioSettings[2]};
        // RadioPending is only ever set here, never cleared.
        if (SettingCommandsFor(now, old, type, subtype).uncarried)
            DeviceWordBits::RadioPending::assign(record.DeviceWord, 1);
    }
    // Compares the whole record, DeviceWord included; after a radio change the record differs
    // anyway, so this only repeats the marks.
    if (std::memcmp(&record, &before.record, sizeof record) != 0) markChanged();
    // For type 14 only the first 30 bytes of the block count, so changes beyond them do not mark
    // the record.
    const std::size_t compared = type == 14 ? kActuatingBlockMarkedBytes : sizeof block.Bytes;
    if (std::memcmp(block.Bytes, before.block.Bytes, compared) != 0) markChanged();
    // Any other change of the model only clears Saved, without marking the record as not
    // programmed.
    if (std::memcmp(&m, &modelBefore, sizeof m) != 0) setSaved(m, false);
}

}  // namespace vessari
