// The triggering pages' tables and the operational time limitation's coding.
#include "editor/pages/trigger_pages.h"

#include <array>
#include <cstddef>

#include "editor/pages/device_page_words.h"
#include "editor/trigger_codings.h"

namespace vessari {
namespace {

// Russian delay texts for the Kobrel page: eight items, one per value of the 3-bit delay field.
const char* const kRussianDelays[] = {"Выкл",   "3 сек", "5 сек", "10 сек",
                                      "30 сек", "1 мин", "2 мин", "4 мин"};
// Russian time-limit texts: item 0 means no limitation, followed by four limits.
const char* const kRussianTimeLimits[] = {"Нет", "8 мин", "4 мин", "2 мин", "1 мин"};

// Alarms, fires, faults, tampers, disarmings and duresses (options bits 6 down to 1), then the page's own
// rows.
template <std::size_t N>
constexpr std::array<Binding, 6 + N> withEventClasses(const std::array<Binding, N>& own) {
    // The six event-class checks come first on every trigger page, each over one options bit from
    // 6 down to 1.
    std::array<Binding, 6 + N> rows{
        bitCheck(kTriggerAlarmsId, "Alarms", deviceOptions, 6),
        bitCheck(1014, "Fires", deviceOptions, 5),
        bitCheck(1015, "Faults", deviceOptions, 4),
        bitCheck(1016, "Tampers", deviceOptions, 3),
        bitCheck(1017, "Disarmings", deviceOptions, 2),
        bitCheck(1018, "Duresses", deviceOptions, 1),
    };
    // The page's own rows follow the checks in the order given. With N = 0, only the six checks
    // remain.
    for (std::size_t i = 0; i < N; ++i) rows[6 + i] = own[i];
    return rows;
}

// The delay is the 3-bit field at bits 0-2 of the word that radioByte2 gives.
constexpr Binding delayCombo(std::span<const char* const> items) {
    return {.id = kTriggerDelayId,
            .kind = BindKind::Combo,
            .text = "Delay",
            .word = radioByte2,
            .lo = 0,
            .width = 3,
            .items = items};
}

// The time limitation spans R1 bit 5 and R2 bits 4-5: the page holds its index, loaded and stored by rules.
constexpr Binding timeLimitCombo(std::span<const char* const> items) {
    // This combo has no word: loadTimeLimit sets its value and storeTimeLimit writes it back.
    return {.id = kTriggerTimeLimitId,
            .kind = BindKind::Combo,
            .text = "Operational time limitation",
            .items = items};
}

// Passes both settings bytes, because the index is spread over bits in two bytes.
void loadTimeLimit(PageBinder& b) {
    const ChildDeviceRecord& d = pageDevice(b.context());
    b.set(kTriggerTimeLimitId, MaskTimeLimitIndex(d.RadioSettings[1], d.RadioSettings[2]));
}

// Writes the combo's selection back into the same two bytes loadTimeLimit read.
void storeTimeLimit(const PageBinder& b, const PageContext& target) {
    ChildDeviceRecord& d = pageDevice(target);
    StoreMaskTimeLimit(b.value(kTriggerTimeLimitId), d.RadioSettings[1], d.RadioSettings[2]);
}

// Only this page adds a type combo: the 2-bit field at bits 2-3 of the word that radioByte1 gives.
const auto kYtRTriggerRows = withEventClasses(std::array{
    delayCombo(kOutputDelayItems),
    timeLimitCombo(kTimeLimitItems),
    Binding{.id = kTriggerRelayTypeId,
            .kind = BindKind::Combo,
            .text = "Type",
            .word = radioByte1,
            .lo = 2,
            .width = 2,
            .items = kRelayTypeItems},
});
// The same delay and time-limit rows as above, without the type combo.
const auto kYtR2TriggerRows =
    withEventClasses(std::array{delayCombo(kOutputDelayItems), timeLimitCombo(kTimeLimitItems)});
// The same two rows, with the Russian item lists.
const auto kKobrelTriggerRows =
    withEventClasses(std::array{delayCombo(kRussianDelays), timeLimitCombo(kRussianTimeLimits)});
// Only the six event-class checks.
const auto kMessageTriggerRows = withEventClasses(std::array<Binding, 0>{});

}  // namespace

// All three paired pages load and store the time limitation through the same two rules.
const PageSpec kYtRTriggerPage{.rows = kYtRTriggerRows, .init = loadTimeLimit, .onStore = storeTimeLimit};
const PageSpec kYtR2TriggerPage{.rows = kYtR2TriggerRows, .init = loadTimeLimit, .onStore = storeTimeLimit};
const PageSpec kKobrelTriggerPage{
    .rows = kKobrelTriggerRows, .init = loadTimeLimit, .onStore = storeTimeLimit};
// This page has no time-limit combo, so it needs no init or store rule.
const PageSpec kMessageTriggerPage{.rows = kMessageTriggerRows};

}  // namespace vessari
