// CalvineRLib's string table: the Russian text at an id, the English one at id + 500.
#pragma once

#include <string>

#include "utilities/common/string_table.h"

namespace vessari::voice {

// The whole table, as the language dialog takes it.
const StringTable& calvineStrings();

// The text at base + id; empty where the table has none.
std::string voiceText(int base, int id);

// The texts of one run, fetched by the language base chosen at start (0 or 500).
class VoiceTexts {
public:
    explicit VoiceTexts(int base = 0) : m_base(base) {}
    int base() const { return m_base; }
    std::string operator()(int id) const { return voiceText(m_base, id); }

private:
    int m_base;
};

// Texts the same in both languages.
namespace fixed_texts {
inline constexpr char kWrongBankFormat[] = "Неправильный формат файла";
inline constexpr char kHeaderNotRead[] = "Непрочли заголовок";
inline constexpr char kBlockReadError[] = "Ошибка чтения блока";
inline constexpr char kHeaderWriteError[] = "Ошибка записи заголовка";
inline constexpr char kBlockWriteError[] = "Ошибка записи блока";
inline constexpr char kNotOpen[] = "Not open ";
inline constexpr char kDeviceWord[] = "Calvine";  // source of a device message: Calvine1 to Calvine3
}  // namespace fixed_texts

// Ids the program uses by name.
namespace text_id {
inline constexpr int kCaption = 1;
inline constexpr int kExamplesButton = 2;
inline constexpr int kExamplesCaption = 3;
inline constexpr int kChoose = 4;
inline constexpr int kClose = 5;
inline constexpr int kPhraseList = 6;
inline constexpr int kSpeaker = 7;
inline constexpr int kPause = 8;
inline constexpr int kMessageLength = 9;
inline constexpr int kMessageFilter = 11;
inline constexpr int kMessage = 12;
inline constexpr int kTotal = 13;
inline constexpr int kDuration = 14;
inline constexpr int kSingleDevice = 16;
inline constexpr int kWriteMessages = 17;
inline constexpr int kWriteMessage = 18;
inline constexpr int kConstruction = 19;
inline constexpr int kProgramming = 20;
inline constexpr int kBankFilter = 21;
inline constexpr int kBankDevice = 22;
inline constexpr int kFirstBank = 23;
inline constexpr int kClearMemory = 26;
inline constexpr int kRemoveLast = 27;
inline constexpr int kTimeLeft = 28;
inline constexpr int kPlayHint = 29;
inline constexpr int kStopHint = 30;
inline constexpr int kSaveHint = 31;
inline constexpr int kDeleteHint = 32;
inline constexpr int kUpHint = 33;
inline constexpr int kProgramDirHint = 34;
inline constexpr int kDesktopHint = 35;
inline constexpr int kBankSaveHint = 36;
inline constexpr int kWriteAllHint = 37;
inline constexpr int kCopyDeviceHint = 38;
inline constexpr int kPortLabel = 39;
inline constexpr int kNoCatalog = 40;
inline constexpr int kDoNotShowAgain = 41;
inline constexpr int kExplorer = 42;
inline constexpr int kWrongFormat = 43;
inline constexpr int kOver32 = 44;
inline constexpr int kTotalFree = 45;
inline constexpr int kSeconds = 46;
inline constexpr int kNoFreeSlot = 47;
inline constexpr int kLowMemory = 48;
inline constexpr int kCannotWrite = 49;
inline constexpr int kConstructionHint = 50;
inline constexpr int kProgrammingHint = 60;
inline constexpr int kBack = 80;
inline constexpr int kForward = 81;
inline constexpr int kBankLabel = 82;
inline constexpr int kComputer = 83;
inline constexpr int kNotConnected = 84;
inline constexpr int kCancel = 85;
inline constexpr int kNoLink = 86;
inline constexpr int kDeviceMemory = 87;
inline constexpr int kVersion = 88;
inline constexpr int kDeleteFile = 89;
inline constexpr int kDeleteCaption = 90;
inline constexpr int kHelpHint = 91;
inline constexpr int kReminder = 92;
inline constexpr int kNotReadWhole = 93;  // a bank save stopped at a device message
inline constexpr int kReplaceFile = 94;   // the saved name differs from the typed one and exists
inline constexpr int kNameNotStorable = 95;  // a bank place cannot keep a row's name
inline constexpr int kNameTooLong = 96;
inline constexpr int kPlaceNotRead = 97;  // a bank place for the device could not be read
}  // namespace text_id

}  // namespace vessari::voice
