// The phrase library's folders, tree and examples, and the composed message's times.
#include <gtest/gtest.h>

#include "tests/support/temp_dir.h"
#include "tests/voicelib/voice_bytes.h"
#include "voicelib/message_file.h"
#include "voicelib/message_timing.h"
#include "voicelib/phrase_library.h"
#include "voicelib/voice_texts.h"

namespace vessari {
namespace {

namespace fs = std::filesystem;
using test::Bytes;

// Checks the phrase library against files written into temporary folders: where the library root
// is found and which speaker folders count, how a tab-indented phrase list becomes a tree, how a
// speaker folder's phrase files are checked and converted on loading, how example lines find their
// phrases, and how a composed message's length, texts and sounding row are worked out. writeText
// writes a string as raw bytes, and writeMess writes a "MESS" RIFF header over that many seconds
// of plain ramp audio.
void writeText(const fs::path& file, const std::string& text) {
    test::writeBytes(file, Bytes(text.begin(), text.end()));
}

// A message file of `seconds` of a tone.
void writeMess(const fs::path& file, double seconds) {
    // Sixteen thousand bytes make a second, and the cast drops any fraction: 0.5 s gives 8000
    // bytes of ramp, 1.0 s gives 16000.
    const auto audio = static_cast<std::uint32_t>(seconds * 16000);
    test::writeBytes(file, test::concat(test::riffHeader("MESS", audio), test::ramp(audio)));
}

TEST(PhraseLibrary, RootAndSpeakers) {
    test::TempDir dir;
    // With no Lib folder the root is VoiceLib, and asking for it creates that folder; once a Lib
    // folder exists it is chosen instead.
    EXPECT_EQ(voice::libraryRoot(dir.path()), dir.path() / "VoiceLib");
    EXPECT_TRUE(fs::is_directory(dir.path() / "VoiceLib"));
    fs::create_directories(dir.path() / "VoiceLib" / "Dic2");
    fs::create_directories(dir.path() / "VoiceLib" / "Dic10");
    // Of the two Dic folders only Dic2 is reported as a speaker.
    EXPECT_EQ(voice::speakerNumbers(dir.path() / "VoiceLib"), std::vector<int>{2});
    fs::create_directories(dir.path() / "Lib");
    EXPECT_EQ(voice::libraryRoot(dir.path()), dir.path() / "Lib");
}

TEST(PhraseLibrary, TreeOfHeadingsAndPhrases) {
    // Each leading tab is one level deeper, and a "name#text" line is a phrase whose file is the
    // name plus ".mes" in the given folder; a line indented more than one level below the line
    // above still becomes that line's child.
    const auto tree = voice::parsePhraseTree(
        "Alarms\r\n\tfire#Fire!\r\n\t\t\tdeep#Deep\r\n\tSub\r\n\t\tgas#Gas\r\nOther\r\n\tbad/../"
        "x#Escape\r\n\t..#Up\r\n",
        "/lib/Dic1");
    ASSERT_EQ(tree.size(), 2u);
    EXPECT_EQ(tree[0].text, "Alarms");
    EXPECT_FALSE(tree[0].phrase);
    ASSERT_EQ(tree[0].children.size(), 2u);
    EXPECT_EQ(tree[0].children[0].text, "Fire!");
    EXPECT_EQ(tree[0].children[0].file, fs::path("/lib/Dic1/fire.mes"));
    EXPECT_EQ(tree[0].children[0].children.at(0).text, "Deep");  // too deep: still fire's child
    EXPECT_EQ(tree[0].children[1].children.at(0).file, fs::path("/lib/Dic1/gas.mes"));
    ASSERT_EQ(tree[1].children.size(), 2u);
    // Names that step up with ".." stay phrases but get an empty file path, so they point at no
    // file outside the speaker folder.
    for (const auto& escape : tree[1].children) {
        EXPECT_TRUE(escape.phrase);
        EXPECT_TRUE(escape.file.empty()) << escape.text;
    }
}

TEST(PhraseLibrary, TextIsUtf8OrWindows1251) {
    // Bytes that are not valid UTF-8 are read as Windows-1251 and converted; text that is already
    // valid UTF-8 comes back unchanged.
    EXPECT_EQ(voice::libraryText("\xCF\xEE\xE6\xE0\xF0"), "Пожар");
    EXPECT_EQ(voice::libraryText("Пожар"), "Пожар");
}

TEST(PhraseLibrary, AWaveNamedPhraseBecomesAScrambledMessage) {
    test::TempDir dir;
    // loadSpeaker turns hello.wav into hello.mes, with a MESS header and every audio byte XORed
    // with kScrambleByte, deletes the .wav and counts the phrase as valid.
    const auto audio = test::ramp(800, 3);
    test::writeBytes(dir.path() / "hello.wav", test::concat(test::riffHeader("WAVE", 800), audio));
    writeMess(dir.path() / "bye.mes", 0.5);
    // A .mes file holding a WAVE header built with 8000 as its third argument is loaded as
    // invalid, as is a phrase with no file at all; neither is dropped from the tree.
    test::writeBytes(dir.path() / "slow.mes", test::concat(test::riffHeader("WAVE", 800, 8000), audio));
    writeText(dir.path() / "strings.dat", "hello#Hello!\nbye#Bye\nslow#Slow\nnone#None\n");
    const auto tree = voice::loadSpeaker(dir.path());
    ASSERT_EQ(tree.size(), 4u);
    EXPECT_EQ(tree[0].text, "Hello!");
    EXPECT_TRUE(tree[0].valid);
    EXPECT_FALSE(fs::exists(dir.path() / "hello.wav"));
    auto scrambled = audio;
    for (auto& b : scrambled) b ^= voice::kScrambleByte;
    EXPECT_EQ(test::readBytes(dir.path() / "hello.mes"),
              test::concat(test::riffHeader("MESS", 800), scrambled));
    EXPECT_TRUE(tree[1].valid);
    EXPECT_FALSE(tree[2].valid);
    EXPECT_FALSE(tree[3].valid);
}

TEST(PhraseLibrary, ExamplesFindTheirPhrasesWithoutRegardToCase) {
    test::TempDir dir;
    writeText(dir.path() / "strings.dat", "Fire\n\tfire#Fire!\n\tleave#Leave the building\n");
    // Matching ignores case, a line naming an unknown phrase is left out, and each example keeps
    // its line number in the file, so the third line stays 2; the text is every phrase's text
    // followed by a space.
    writeText(dir.path() / "examples.dat", "FIRE,leave\nnothing,here\nleave,gone,fire\n");
    const auto tree = voice::loadSpeaker(dir.path());
    const auto examples = voice::loadExamples(dir.path(), tree);
    ASSERT_EQ(examples.size(), 2u);
    EXPECT_EQ(examples[0].text, "Fire! Leave the building ");
    EXPECT_EQ(examples[0].line, 0);
    EXPECT_EQ(examples[1].text, "Leave the building Fire! ");
    EXPECT_EQ(examples[1].line, 2);
    EXPECT_EQ(examples[1].files, (std::vector<fs::path>{dir.path() / "leave.mes", dir.path() / "fire.mes"}));
    // A folder without examples.dat gives no examples.
    EXPECT_TRUE(voice::loadExamples(dir.path() / "none", tree).empty());
}

TEST(MessageTiming, ThreePhrasesOfASecondWithPausesOfFourTenths) {
    test::TempDir dir;
    std::vector<fs::path> files;
    for (const char* name : {"a.mes", "b.mes", "c.mes"}) {
        writeMess(dir.path() / name, 1.0);
        files.push_back(dir.path() / name);
    }
    files.insert(files.begin() + 1, dir.path() / "missing.mes");
    // The missing file adds neither length nor pause: three 1.0 s phrases with pauses of 4 (0.4 s)
    // give 3 + 2 × 0.4 = 3.8 s, and its row's duration is 0 ms.
    const double total = voice::messageSeconds(files, 4);
    EXPECT_DOUBLE_EQ(total, 3.8);
    EXPECT_EQ(voice::formatNumber(voice::voiceText(0, voice::text_id::kMessageLength), total),
              " Сообщение 3.8 сек. ");
    // Base 0 gives the Russian texts and base 500 the English ones; the number is written with one
    // decimal, so 33 shows as 33.0.
    EXPECT_EQ(voice::formatNumber(voice::voiceText(500, voice::text_id::kMessageLength), 33.0),
              " Message 33.0 sec. ");
    EXPECT_EQ(voice::formatNumber(voice::voiceText(0, voice::text_id::kPause), 0.4), "Пауза 0.4 сек.");
    EXPECT_EQ(voice::rowDurationsMs(files), (std::vector<long>{1000, 0, 1000, 1000}));
}

TEST(VoiceTexts, TheLanguageDialogsTextsAndOtherBases) {
    const auto& strings = voice::calvineStrings();
    EXPECT_EQ(strings.text(0, 0), "Язык программы - Русский");
    EXPECT_EQ(strings.text(500, 0), "Program Language - English");
    EXPECT_EQ(strings.text(0, 41), "Больше не показывать это сообщение");
    EXPECT_EQ(strings.text(500, 41), "Not to show this message again");
    // a stored base of another value is taken as it is; missing texts come out empty
    EXPECT_EQ(voice::VoiceTexts(7)(5), voice::voiceText(0, 12));
    // Base 300 with index 12 finds no text and gives an empty string, while base 7 with index 5
    // above reads the same text as base 0 with index 12.
    EXPECT_EQ(voice::VoiceTexts(300)(12), "");
}

TEST(MessageTiming, TheSoundingRow) {
    const std::vector<long> durations = {1000, 500, 2000};
    const struct {
        long elapsed;
        int row;
    } cases[] = {{0, 0}, {1199, 0}, {1200, 1}, {1899, 1}, {4099, 2}, {4100, -1}};
    // A pause of 2 (200 ms) follows every row, the last included: row 0 sounds from 0 to 1200 ms,
    // row 1 from 1200 to 1900, row 2 from 1900 to 4100, and from 4100 no row sounds (-1).
    for (const auto& c : cases) EXPECT_EQ(voice::soundingRow(durations, 2, c.elapsed), c.row) << c.elapsed;
}

}  // namespace
}  // namespace vessari
