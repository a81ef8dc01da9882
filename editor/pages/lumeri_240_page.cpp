// The Lumeri-240 table: rows, fills and the duplicate check.
#include "editor/pages/lumeri_240_page.h"

#include <cstdio>

#include "core/model/device_names.h"

namespace vessari {
namespace {

// Only slots 1-32 of expanders 0-7 can be named by an entry; kDeviceMark is the bit that tells a
// device entry from an expander entry.
constexpr int kSlotsShown = 32;
constexpr int kExpandersShown = 8;
constexpr std::uint16_t kDeviceMark = 8;

// Device types a signal line shows.
bool shownType(int type) {
    switch (type) {
        case 2:
        case 3:
        case 4:
        case 5:
        case 6:
        case 11:
        case 13:
            return true;
        default:
            return false;
    }
}

bool shownDevice(const SystemModel& m, int x, int slot) {
    const ChildDeviceRecord& d = m.Expanders[x].Devices[slot];
    return isDevicePresent(d) && shownType(deviceType(d));
}

std::string deviceText(const SystemModel& m, int x, int slot) {
    return std::to_string(slot) + " " +
           DeviceShortName(deviceType(m.Expanders[x].Devices[slot]), m.DeviceSubtypes[x][slot]);
}

bool onBaseTyped(PageBinder& b, int id) {
    SystemModel& m = *b.context().model;
    // The base is written straight into the model, not into a copy, and reduced modulo 241 so it
    // stays in 0-240.
    m.Lumeri240Table[kLumeri240BaseEntry] = static_cast<std::uint16_t>(b.value(id) % 241);
    return true;
}

void initBase(PageBinder& b) {
    b.set(kLumeri240BaseId, Lumeri240Base(*b.context().model));
}

const Binding kLumeri240Rows[] = {
    {.id = kLumeri240BaseId,
     .kind = BindKind::Edit,
     .text = "Basic address in the SL",
     .min = 0,
     .max = 255,
     .onChange = onBaseTyped},
};

}  // namespace

const PageSpec kLumeri240Page{.rows = kLumeri240Rows, .init = initBase};

int Lumeri240Base(const SystemModel& m) {
    // Only the low byte of the base entry counts.
    return m.Lumeri240Table[kLumeri240BaseEntry] & 0xFF;
}

std::vector<Lumeri240Row> FillRows(const SystemModel& m) {
    const int base = Lumeri240Base(m);
    std::vector<Lumeri240Row> rows;
    // The table shows 241 - base rows, with row i at address base + i - 1: base 1 gives 240 rows
    // for addresses 1-240, and base 200 gives 41 rows for 200-240.
    for (int i = 1; i <= 241 - base; ++i) {
        const std::uint16_t entry = m.Lumeri240Table[i];
        Lumeri240Row row{i, std::to_string(base + i - 1), "-", "-"};
        if (entry != kLumeri240Empty) {
            // Decoding reverses Lumeri240Entry. For example, 0x4408 is expander 2, slot bits 4
            // plus 1 gives slot 5, and its nonzero 0xF8 bits mark a device; an entry without those
            // bits names the expander itself.
            const int x = entry >> 13;
            row.expander = std::to_string(x);
            const int slot = ((entry >> 8) & 0x1F) + 1;
            row.device = (entry & 0xF8) ? deviceText(m, x, slot) : "Ostra";
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

void ClearLumeri240Table(SystemModel& m) {
    for (auto& entry : m.Lumeri240Table) entry = kLumeri240Empty;
    // The loop also overwrites the base entry, so the base of 1 must be set after it.
    m.Lumeri240Table[kLumeri240BaseEntry] = 1;
}

void FillAddressTable(SystemModel& m, bool representExpanders) {
    ClearLumeri240Table(m);
    int next = 1;
    const auto put = [&m, &next](std::uint16_t entry) {
        // Once next passes kLumeri240Entries, the put fails and the fill stops, leaving later
        // expanders and devices out.
        if (next > kLumeri240Entries) return false;
        m.Lumeri240Table[next++] = entry;
        return true;
    };
    for (int x = 0; x < kExpandersShown; ++x) {
        if (!isExpanderPresent(m, x)) continue;
        // The expander's own entry is always added for expander 0, and for the others only when
        // representExpanders is set.
        if ((representExpanders || x == 0) && !put(Lumeri240Entry(x, 0))) return;
        for (int slot = 1; slot <= kSlotsShown; ++slot) {
            if (shownDevice(m, x, slot) && !put(Lumeri240Entry(x, slot))) return;
        }
    }
}

std::vector<Lumeri240Item> Lumeri240ExpanderItems(const SystemModel& m) {
    // "No" with -1 comes first; Lumeri240DeviceItems returns an empty list for it.
    std::vector<Lumeri240Item> items{{"No", -1}};
    for (int x = 0; x < kExpandersShown; ++x) {
        if (isExpanderPresent(m, x)) items.push_back({std::to_string(x), x});
    }
    return items;
}

std::vector<Lumeri240Item> Lumeri240DeviceItems(const SystemModel& m, int expander) {
    if (expander < 0 || expander >= kExpandersShown) return {};
    // Slot 0 stands for the expander itself, which Lumeri240Entry encodes without the device mark.
    std::vector<Lumeri240Item> items{{"Ostra", 0}};
    for (int slot = 1; slot <= kSlotsShown; ++slot) {
        if (shownDevice(m, expander, slot)) items.push_back({deviceText(m, expander, slot), slot});
    }
    return items;
}

std::uint16_t Lumeri240Entry(int expander, int slot) {
    if (expander < 0 || expander >= kExpandersShown) return kLumeri240Empty;
    const auto own = static_cast<std::uint16_t>(expander << 13);
    // Slots outside 1-32, including 0, give the expander-only entry.
    if (slot <= 0 || slot > kSlotsShown) return own;
    return static_cast<std::uint16_t>(own | (slot - 1) << 8 | kDeviceMark);
}

std::string CheckLumeri240Entry(const SystemModel& m, int index, std::uint16_t entry) {
    // An empty entry never clashes. Otherwise the first other index holding the same entry is
    // reported, and an empty string means no duplicate.
    if (entry == kLumeri240Empty) return {};
    for (int j = 1; j <= kLumeri240Entries; ++j) {
        if (j == index || m.Lumeri240Table[j] != entry) continue;
        char text[96];
        std::snprintf(text, sizeof text,
                      "Selected device is being displayed\nin the signal line at address %d!", j);
        return text;
    }
    return {};
}

}  // namespace vessari
