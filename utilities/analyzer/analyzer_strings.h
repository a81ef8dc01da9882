// Wavrek's texts and the ids its window and worker fetch them by (plus the language base).
#pragma once

#include "utilities/common/string_table.h"

namespace vessari {

const StringTable& wavrekStrings();

namespace wavrek_text {
constexpr int kCaption = 1;
constexpr int kShowGroup = 2;
constexpr int kConnectionGroup = 3;
constexpr int kPeriodGroup = 4;
constexpr int kViewLog = 5;
constexpr int kSaveLog = 6;
constexpr int kPortLabel = 8;
constexpr int kPasswordLabel = 9;
constexpr int kDefaultPassword = 10;
constexpr int kActivate = 11;
constexpr int kChannel = 12;
constexpr int k434 = 13;
constexpr int k868 = 14;
constexpr int kNoRespond = 15;
constexpr int kPortBusy = 16;
constexpr int kCannotReadChannel = 17;
constexpr int kChannelSelection = 18;
constexpr int kLinkConnection = 19;
constexpr int kWrongPassword = 20;
constexpr int kLogOpenError = 21;
constexpr int kLogCloseError = 22;
constexpr int kLevelTitle = 23;
constexpr int kTimeTitle = 24;
constexpr int kPollingHint = 25;
constexpr int kDefaultCodeHint = 26;
constexpr int kCodeHint = 27;
constexpr int kZoomHint = 28;
constexpr int kUnzoomHint = 29;
constexpr int kPortHint = 30;
constexpr int kLogHint = 31;
constexpr int kPeriodHint = 33;
constexpr int kChannelsHint = 34;
constexpr int kDeviceBusy = 35;
constexpr int kRssiReadError = 36;
constexpr int kZoomUp = 37;
constexpr int kZoomDown = 38;
constexpr int kHistoryTitle = 39;
constexpr int kShowRssi = 40;
constexpr int kClearLog = 42;
constexpr int kClearQuestion = 43;
constexpr int kNoChannels = 44;
constexpr int kEnterPassword = 45;
constexpr int kUnitsGroup = 46;
constexpr int kDbm = 47;
constexpr int kRssiUnits = 48;
constexpr int kSamples = 49;
constexpr int kUnzoomLastHint = 50;
// Our own: the code of an accepted login did not reach the secret store, and why (the note's tip).
constexpr int kCodeNotSaved = 51;
constexpr int kKeyringNoAnswer = 52;
constexpr int kKeyringLocked = 53;
constexpr int kKeyringAbsent = 54;
constexpr int kKeyringOther = 55;
}  // namespace wavrek_text

}  // namespace vessari
