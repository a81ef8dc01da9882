// The system sheet's General page: table and rules.
#include "editor/pages/system_general_page.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "editor/general_page_values.h"

namespace vessari {
namespace {

constexpr const char* kLongRangeQuestion =
    "ATTENTION! \n \nBefore switching into this mode, please learn about the following\nremarks: \n "
    "\n\r\nLong "
    "range mode is supported only by two-antenna\nexpanders, as well as wireless detectors with the firmware "
    "version \nnot earlier than the second. \n \n2. Switching the long-range mode on entails degradation\n"
    "following consumer features: \n   - Supervision periods will be selected \n     from the following "
    "range: "
    "48 sec, 2 min, 4 min, 8 min \n     (for standard mode, correspondingly: 12 sec, 32 sec, 1 min, 2 min).\n"
    "Therefore control of detectors will be held \n     during much longer time. \n \n   - Child devices "
    "supervision period will be selected from the following range:\n     6 min, 12 min, 36 min, 1 h \n     "
    "(for standard mode, correspondingly: 1.5 min, 3 min, 9 min, 15 min).\n \n   - Message transmission "
    "about "
    "switching detectors from active status\n     to normal will be switched only after the expiry of 48 sec "
    "\n"
    "\t (for standard mode - 12 sec). \n \nAre you sure you want to use the long-range mode?";

constexpr int kLevelOff = 255;
constexpr int kLevelDefault = 55;

const char* const kBands[] = {"434 MHz", "868 MHz"};
const char* const kChannelTexts[] = {"1", "2", "3", "4", "5", "6", "7"};
const char* const kLevels[] = {"30", "35", "40", "45", "50", "55"};
const char* const kDurations[] = {"1", "2", "5", "10", "30", "60"};

// Two lowercase hex digits, so 0x0A gives "0a". The buffer of 4 holds them plus the terminator.
std::string hexByte(std::uint8_t value) {
    char text[4];
    std::snprintf(text, sizeof text, "%02x", static_cast<unsigned>(value));
    return text;
}

int channelCode(const SystemModel& m) {
    // The channel code as stored, 1-6 for 434 MHz and 8-14 for 868 MHz, and also any other value
    // the field holds.
    return static_cast<int>(SystemFlagsBits::ChannelCode::get(m.SystemFlags));
}

// Shows the channel list of `code`'s band with its channel selected (nothing for a code without one).
void showChannel(PageBinder& b, int code) {
    // Codes up to 6 select 434 MHz channel code - 1, and higher codes select 868 MHz channel code
    // - 8. Code 9 shows 868 MHz channel 2. Codes 0 and 7 fall outside both lists, so the channel
    // list shows no selection.
    const int band = code > kChannels434 ? 1 : 0;
    const int index = band ? code - 8 : code - 1;
    b.set(kBandId, band);
    if (index >= 0 && index < (band ? kChannels868 : kChannels434)) {
        b.set(kChannelId, index);
    } else {
        b.show(kChannelId, PageBinder::kNoValue);
    }
}

// Enables the level and duration rows from the page's current check, not from the model.
bool identificationOn(const PageBinder& b) {
    return b.value(kIdentificationId) == 1;
}
// Hides the long-range frame and check when the model uses dynamic routing.
bool staticRouting(const PageBinder& b) {
    return !isDynamicRouting(*b.context().model);
}

// `band` is the new band and `index` the selection under the old one. ChannelCodeOnBand maps the
// selection across bands, and showChannel redisplays it. Without a selection the list stays empty.
bool onBandClicked(PageBinder& b, int id) {
    const int band = b.value(id);
    const int index = b.value(kChannelId);
    if (index == PageBinder::kNoValue) {
        b.show(kChannelId, PageBinder::kNoValue);
        return true;
    }
    showChannel(b, ChannelCodeOnBand(band, index));
    return true;
}

// Switching the mode off needs no question. Switching it on is refused when there is no message
// service or the answer is No.
bool onLongRangeClicked(PageBinder& b, int id) {
    if (b.value(id) != 1) return true;
    MessageService* messages = b.context().messages;
    return messages && ConfirmLongRange(*messages);
}

// The jamming level 255 means identification is off.
void initGeneral(PageBinder& b) {
    const SystemModel& m = *b.context().model;
    b.userSetText(kSystemCodeId, hexByte(m.SystemCode));
    b.userSetText(kSystemCodeLowId, hexByte(m.SystemCodeLow));
    showChannel(b, channelCode(m));
    b.set(kIdentificationId, m.JammingLevel != kLevelOff ? 1 : 0);
    const std::string level = std::to_string(m.JammingLevel);
    // The level list first shows no selection. It selects an item only when the level's decimal
    // text equals one of the list's texts, so 55 selects item 5 while 42 selects none.
    b.show(kLevelId, PageBinder::kNoValue);
    for (int i = 0; i < static_cast<int>(std::size(kLevels)); ++i) {
        if (level == kLevels[i]) b.set(kLevelId, i);
    }
    b.set(kDurationId, m.JammingDuration);
    // Dynamic routing has no long-range mode: the check is cleared and hidden.
    b.set(kLongRangeId, staticRouting(b) && SystemOptionsBits::LongRange::test(m.SystemOptions) ? 1 : 0);
}

// The level the page stores: the list's text, or the model's own when the list shows none of its items;
// anything outside 1..54 becomes 55.
int storedLevel(const PageBinder& b, const SystemModel& m) {
    // A level taken from the list is 30-55, and only 55 reaches the default branch, which again
    // stores 55.
    const int index = b.value(kLevelId);
    const int level = index >= 0 ? std::atoi(kLevels[index]) : m.JammingLevel;
    return level > 54 || level <= 0 ? kLevelDefault : level;
}

// The channel code is index + 1 on 434 MHz and index + 8 on 868 MHz, the inverse of showChannel. A
// list without a selection leaves the stored code unchanged.
void storeSystemGeneral(const PageBinder& b, const PageContext& target) {
    SystemModel& m = *target.model;
    const int index = b.value(kChannelId);
    if (index != PageBinder::kNoValue)
        SystemFlagsBits::ChannelCode::assign(m.SystemFlags,
                                             static_cast<std::uint32_t>(index + (b.value(kBandId) ? 8 : 1)));
    SystemOptionsBits::LongRange::assign(m.SystemOptions, b.value(kLongRangeId) == 1 ? 1 : 0);
    // Only the first two characters of the system code text are parsed into the byte.
    m.SystemCode =
        static_cast<std::uint8_t>(ParseCodeText(std::string_view(b.text(kSystemCodeId)).substr(0, 2)));
    // With identification off, the level becomes 255 and the duration is left as it was.
    if (!identificationOn(b)) {
        m.JammingLevel = kLevelOff;
        return;
    }
    m.JammingLevel = static_cast<std::uint8_t>(storedLevel(b, m));
    // A stored duration the box could not show stays.
    if (b.value(kDurationId) != PageBinder::kNoValue)
        m.JammingDuration = static_cast<std::uint8_t>(b.value(kDurationId));
}

// The channel list always holds seven items. showChannel selects only within the band's count, so
// 434 MHz selects at most index 5.
const Binding kSystemGeneralRows[] = {
    {.id = kSystemCodeId, .kind = BindKind::Text, .text = "System code", .length = 2},
    {.id = kSystemCodeLowId, .kind = BindKind::Text, .length = 2, .column = 2},
    {.kind = BindKind::Group, .text = "Operating frequency", .span = 3},
    {.id = kBandId,
     .kind = BindKind::RadioPair,
     .items = kBands,
     .id2 = kBand868Id,
     .onChange = onBandClicked},
    {.id = kChannelId, .kind = BindKind::Combo, .text = "Channel number", .items = kChannelTexts},
    {.kind = BindKind::EndGroup},
    {.kind = BindKind::Group, .text = "External jamming criteria", .span = 3},
    {.id = kIdentificationId, .kind = BindKind::Check, .text = "Activate identification", .span = 2},
    {.id = kLevelId,
     .kind = BindKind::Combo,
     .text = "Level, un. RSSI",
     .items = kLevels,
     .enabled = identificationOn},
    {.id = kDurationId,
     .kind = BindKind::Edit,
     .text = "Duration, sec",
     .items = kDurations,
     .min = 0,
     .max = 255,
     .enabled = identificationOn},
    {.kind = BindKind::EndGroup},
    {.id = kLongRangeFrameId, .kind = BindKind::Group, .span = 3, .visible = staticRouting},
    {.id = kLongRangeId,
     .kind = BindKind::Check,
     .text = "Long-range mode",
     .visible = staticRouting,
     .onChange = onLongRangeClicked},
    {.kind = BindKind::EndGroup},
};

}  // namespace

// initGeneral runs on display and storeSystemGeneral on the sheet's OK.
const PageSpec kSystemGeneralPage{
    .rows = kSystemGeneralRows, .init = initGeneral, .onStore = storeSystemGeneral};

int ChannelCodeOnBand(int band, int index) {
    // Example: on 434 MHz, index 6 becomes code 6.
    if (band == 0) return index + 1 > kChannels434 ? kChannels434 : index + 1;
    // Example: on 868 MHz, index 1 gives code 9, while index 4 gives code 10, which is 868 MHz
    // channel 3.
    return index < 3 ? index + 8 : 10;
}

// Only expander 0 decides the page. If it is absent, the sheet gets no signal-line page.
SignalLinePage SignalLinePageOf(const SystemModel& m) {
    if (!isExpanderPresent(m, 0)) return SignalLinePage::None;
    switch (ExpanderHeaderBits::ExpanderType::get(m.Expanders[0].ExpanderHeader)) {
        case 1:
            return SignalLinePage::Lumeri2K;
        case 2:
            return SignalLinePage::Lumeri240;
        case 0:
            // A type-0 node gets the Sorvel page only with a subtype below 16.
            return m.ExpanderSubtype[0] < 16 ? SignalLinePage::Sorvel512 : SignalLinePage::None;
        default:
            return SignalLinePage::None;
    }
}

// Only Yes returns true. Any other answer returns false.
bool ConfirmLongRange(MessageService& messages) {
    return messages.show(kLongRangeQuestion, "Confirmation request.", MsgIcon::Question, MsgButtons::YesNo) ==
           MsgAnswer::Yes;
}

}  // namespace vessari
