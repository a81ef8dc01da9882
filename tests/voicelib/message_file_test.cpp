// Message, WAVE and bank files against their documented bytes.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include "tests/support/scripted_messages.h"
#include "tests/support/temp_dir.h"
#include "tests/voicelib/voice_bytes.h"
#include "voicelib/bank_file.h"
#include "voicelib/message_composer.h"
#include "voicelib/message_file.h"
#include "voicelib/message_loader.h"

namespace vessari {
namespace {

using test::Bytes;
using voice::kScrambleByte;

// The wrong-format texts for base 0 and base 500.
constexpr char kWrongFormatRu[] = "Неправильный формат файла";
constexpr char kWrongFormatEn[] = "Wrong file format";

// XOR undoes itself, so the same helper both scrambles and unscrambles.
Bytes scrambled(Bytes b) {
    for (auto& x : b) x ^= kScrambleByte;
    return b;
}

TEST(MakeWaveHeader, PutsThePlayableHeaderInFrontOfTheAudio) {
    voice::AudioBuffer buffer = {1, 2, 3, 4, 5};
    voice::MakeWaveHeader(buffer, 5);
    // Standard 44-byte WAVE header. 49 is the file size less 8 (44 + 5 - 8). 0x3E80 = 16000 is
    // used as both sample rate and byte rate; the format is mono with 8 bits per sample, and the
    // data chunk holds 5 bytes.
    const Bytes expected = {'R', 'I', 'F',  'F',  49, 0, 0, 0, 'W', 'A', 'V', 'E',  'f',
                            'm', 't', ' ',  16,   0,  0, 0, 1, 0,   1,   0,   0x80, 0x3E,
                            0,   0,   0x80, 0x3E, 0,  0, 1, 0, 8,   0,   'd', 'a',  't',
                            'a', 5,   0,    0,    0,  1, 2, 3, 4,   5};
    EXPECT_EQ(buffer, expected);
}

class LoadMessageAudioTest : public ::testing::Test {
protected:
    // base picks the language of the texts, and name picks a place when the file is a bank.
    long load(const std::filesystem::path& file, const std::string& name = "", int base = 0) {
        return voice::LoadMessageAudio(file, name, buffer, messages, voice::VoiceTexts(base));
    }
    std::filesystem::path file(const std::string& name, const Bytes& bytes) {
        const auto path = dir.path() / name;
        test::writeBytes(path, bytes);
        return path;
    }

    test::TempDir dir;
    test::ScriptedMessages messages;
    voice::AudioBuffer buffer;
};

// Whole seconds rounded up to 256-byte blocks: 16000 and 100 become 16128 (63 * 256), and 20000
// becomes two seconds, 32000, which is already 125 blocks.
TEST_F(LoadMessageAudioTest, WaveAudioIsPaddedWithSilenceToWholeSecondsAndBlocks) {
    const struct {
        std::size_t audio;
        long length;
    } cases[] = {{16000, 16128}, {20000, 32000}, {100, 16128}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.audio);
        const auto audio = test::ramp(c.audio);
        ASSERT_EQ(load(file("a.wav", test::concat(test::riffHeader("WAVE", c.audio), audio))), c.length);
        ASSERT_EQ(buffer.size(), static_cast<std::size_t>(c.length));
        EXPECT_TRUE(std::equal(audio.begin(), audio.end(), buffer.begin()));
        EXPECT_TRUE(std::all_of(buffer.begin() + c.audio, buffer.end(), [](auto b) { return b == 0x80; }));
    }
    EXPECT_TRUE(messages.texts().empty());
}

TEST_F(LoadMessageAudioTest, MessageAudioIsUnscrambled) {
    const auto audio = test::ramp(1000, 9);
    // 1000 bytes are also padded to 16128; padding is added after unscrambling, so it is plain
    // 0x80.
    ASSERT_EQ(load(file("m.mes", test::concat(test::riffHeader("MESS", 1000), scrambled(audio)))), 16128);
    EXPECT_TRUE(std::equal(audio.begin(), audio.end(), buffer.begin()));
    EXPECT_EQ(buffer[1000], 0x80);
}

TEST_F(LoadMessageAudioTest, RefusesOtherFormatsWithTheMessage) {
    const struct {
        const char* what;
        Bytes bytes;
    } cases[] = {
        {"byte rate 8000", test::concat(test::riffHeader("WAVE", 100, 8000), test::ramp(100))},
        {"form AVI ", test::concat(test::riffHeader("AVI ", 100), test::ramp(100))},
        {"no RIFF", Bytes(200, 'x')},
        {"short", {'R', 'I', 'F', 'F'}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        messages.clear();
        // The sentinel {7} shows that a refused file leaves the buffer untouched.
        buffer = {7};
        EXPECT_EQ(load(file("x.wav", c.bytes)), -1);
        EXPECT_EQ(messages.texts(), std::vector<std::string>{kWrongFormatRu});
        EXPECT_EQ(messages.shown()[0].caption, "");
        EXPECT_EQ(buffer, voice::AudioBuffer{7});
    }
    messages.clear();
    // Ten bytes are too short for a header; base 500 gives the English text.
    EXPECT_EQ(load(file("x.wav", Bytes(10)), "", 500), -1);
    EXPECT_EQ(messages.texts(), std::vector<std::string>{kWrongFormatEn});
}

TEST_F(LoadMessageAudioTest, AMissingFileIsMinusOneWithoutAMessage) {
    EXPECT_EQ(load(dir.path() / "none.mes"), -1);
    // a FIFO under a message file's name is not waited on
    ASSERT_EQ(::mkfifo((dir.path() / "fifo.mes").c_str(), 0600), 0);
    EXPECT_EQ(load(dir.path() / "fifo.mes"), -1);
    EXPECT_EQ(load(dir.path() / "none.bnk", "a"), -1);
    EXPECT_TRUE(messages.texts().empty());
}

TEST_F(LoadMessageAudioTest, ABankGivesThePlaceOfTheName) {
    const auto a = test::ramp(512, 1), b = test::ramp(16000, 2), c = test::ramp(256, 3);
    // The upper-case .BNK extension is still read as a bank.
    const auto bank = file("x.BNK", test::bankBytes({{"a.mes", a}, {"b.mes", b}, {"c.wav", c}}));
    // A place is returned at its stored length, without the whole-second padding applied to single
    // files.
    ASSERT_EQ(load(bank, "b.mes"), 16000);
    EXPECT_EQ(buffer, b);
    ASSERT_EQ(load(bank, "c.wav"), 256);
    EXPECT_EQ(buffer, c);
    EXPECT_TRUE(messages.texts().empty());
    // A name that no place carries is a format error.
    EXPECT_EQ(load(bank, "d.mes"), -1);
    EXPECT_EQ(messages.texts(), std::vector<std::string>{kWrongFormatRu});
}

TEST_F(LoadMessageAudioTest, ABankWithoutItsMarkOrWithPlacesOutsideTheFileIsRefused) {
    auto unmarked = test::bankBytes({{"a.mes", test::ramp(256)}});
    // Replacing the 'B' of the mark makes the file unmarked.
    unmarked[0] = 'X';
    EXPECT_EQ(load(file("u.bnk", unmarked), "a.mes", 500), -1);
    EXPECT_EQ(messages.texts(), std::vector<std::string>{kWrongFormatRu});  // the same in both languages
    const struct {
        const char* what;
        std::vector<std::int32_t> sizes;
    } cases[] = {{"negative", {256, -256, 0}}, {"past the end", {256, 0, 257}}, {"huge", {0x7FFFFFFF, 0, 0}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        messages.clear();
        const auto bank =
            file("d.bnk",
                 test::bankBytes({{"a.mes", test::ramp(256)}, {"b", {}}, {"c", test::ramp(256)}}, c.sizes));
        EXPECT_EQ(load(bank, "a.mes"), -1);
        EXPECT_EQ(messages.texts(), std::vector<std::string>{kWrongFormatRu});
    }
}

TEST(BankFile, WriterPutsSizesNamesAndAudioAtTheirOffsets) {
    const voice::BankEntry places[] = {{"one.mes", test::ramp(512, 1)}, {"Сообщение2", test::ramp(256, 2)}};
    const auto bank = voice::makeBankFile(places);
    // 788 = 20 + 3 * 256 bytes of header, followed by 512 + 256 bytes of audio.
    ASSERT_EQ(bank.size(), 788u + 768u);
    EXPECT_EQ(Bytes(bank.begin(), bank.begin() + 8), (Bytes{'B', 'A', 'N', 'K', 0, 0, 0, 0}));
    // Places' sizes are 32-bit values at 8, 12 and 16; a missing third place has size 0.
    EXPECT_EQ(test::get32(bank, 8), 512u);
    EXPECT_EQ(test::get32(bank, 12), 256u);
    EXPECT_EQ(test::get32(bank, 16), 0u);
    // Each name field starts with its length byte, here 7 for "one.mes".
    EXPECT_EQ(Bytes(bank.begin() + 20, bank.begin() + 28), (Bytes{7, 'o', 'n', 'e', '.', 'm', 'e', 's'}));
    // Names are stored in Windows-1251.
    EXPECT_EQ(Bytes(bank.begin() + 276, bank.begin() + 287),
              (Bytes{10, 0xD1, 0xEE, 0xEE, 0xE1, 0xF9, 0xE5, 0xED, 0xE8, 0xE5, '2'}));
    // The absent third place's name field has length 0.
    EXPECT_EQ(bank[532], 0);
    EXPECT_TRUE(std::equal(places[0].audio.begin(), places[0].audio.end(), bank.begin() + 788));
    // Audio follows the header in place order, with no padding between places.
    EXPECT_TRUE(std::equal(places[1].audio.begin(), places[1].audio.end(), bank.begin() + 788 + 512));
}

// A name told apart by its number still fits the 255 bytes of a place: the part before the extension
// gives way, whole characters at a time (a Cyrillic letter is two bytes of UTF-8 but one in a place).
TEST(BankFile, ANumberedNameIsShortenedToFitAPlace) {
    std::string cyrillic;
    for (int i = 0; i < 251; ++i) cyrillic += "Я";
    std::string cyrillicShort;
    for (int i = 0; i < 247; ++i) cyrillicShort += "Я";
    const std::string bs(253, 'b');
    const struct {
        const char* what;
        std::string name;
        int number;
        std::string numbered;
    } cases[] = {
        {"short", "a.wav", 2, "a.wav (2)"},
        {"252 characters", std::string(248, 'a') + ".wav", 2, std::string(247, 'a') + ".wav (2)"},
        {"251 at most", std::string(247, 'a') + ".wav", 2, std::string(247, 'a') + ".wav (2)"},
        {"Cyrillic", cyrillic + ".wav", 3, cyrillicShort + ".wav (3)"},
        {"no extension, two digits", std::string(255, 'a'), 12, std::string(250, 'a') + " (12)"},
        {"an extension longer than the room", "a." + bs, 2, "a." + bs.substr(0, 249) + " (2)"},
        {"only an extension", ".wav", 2, ".wav (2)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // " (n)" is appended and the part before the extension is shortened until the whole name
        // fits 255 bytes. 248 a's + ".wav (2)" would be 256, so one a goes; 247 gives exactly 255.
        // The 251 Cyrillic letters count one byte each and fall to 247.
        const auto numbered = voice::numberedBankName(c.name, c.number);
        EXPECT_EQ(numbered, c.numbered);
        // Every numbered name must pass the same storability check the bank writer applies.
        EXPECT_TRUE(voice::bankNameStorable(numbered));
    }
}

TEST(MessageComposer, JoinsPhrasesLessTheirTailsWithScrambledPauses) {
    const Bytes first = test::concat(test::riffHeader("MESS", 16100), scrambled(test::ramp(16100, 1)));
    const Bytes second = test::concat(test::riffHeader("MESS", 16100), scrambled(test::ramp(16100, 2)));
    ASSERT_EQ(first.size(), 16144u);
    // Each phrase loses its last 100 bytes, leaving 16000. Pause 2 inserts 3200 scrambled silence
    // bytes between the two phrases, so audio totals 35200 and the file 35244.
    const auto message = voice::composeMessageFile({first, second}, 2);
    ASSERT_TRUE(message);
    ASSERT_EQ(message->size(), 35244u);
    EXPECT_EQ(test::get32(*message, 4), 35244u);
    EXPECT_EQ(test::get32(*message, 40), 35200u);
    EXPECT_EQ(Bytes(message->begin() + 8, message->begin() + 12), (Bytes{'M', 'E', 'S', 'S'}));
    EXPECT_TRUE(std::equal(first.begin() + 44, first.end() - 100, message->begin() + 44));
    EXPECT_TRUE(std::all_of(message->begin() + 16044, message->begin() + 19244,
                            [](auto b) { return b == (0x80 ^ kScrambleByte); }));
    EXPECT_TRUE(std::equal(second.begin() + 44, second.end() - 100, message->begin() + 19244));
}

TEST(MessageComposer, APhraseShorterThanItsTailAddsNoAudio) {
    const Bytes tiny = test::concat(test::riffHeader("MESS", 60), test::ramp(60));
    const Bytes normal = test::concat(test::riffHeader("MESS", 300), test::ramp(300));
    // The 60-byte phrases are shorter than the 100-byte tail and add nothing. The 300-byte one
    // keeps 200, and pause 0 adds no silence.
    const auto message = voice::composeMessageFile({tiny, normal, tiny}, 0);
    ASSERT_TRUE(message);
    EXPECT_EQ(message->size(), 44u + 200u);
    EXPECT_EQ(test::get32(*message, 4), 244u);
    // No phrases give no message at all.
    EXPECT_FALSE(voice::composeMessageFile({}, 2));
}

TEST(MessageComposer, PlayableMessageIsUnscrambledWaveWithRealSilence) {
    const auto audio = test::ramp(300, 4);
    const Bytes phrase = test::concat(test::riffHeader("MESS", 300), scrambled(audio));
    const auto playable = voice::composePlayable({phrase, phrase}, 1);
    ASSERT_TRUE(playable);
    // The playable form is unscrambled, with a pause of 1 giving 1600 bytes of plain 0x80: 200 +
    // 1600 + 200 = 2000 bytes of audio.
    ASSERT_EQ(playable->size(), 44u + 200u + 1600u + 200u);
    EXPECT_EQ(*playable, test::concat(test::concat(test::concat(test::riffHeader("WAVE", 2000),
                                                                Bytes(audio.begin(), audio.begin() + 200)),
                                                   Bytes(1600, 0x80)),
                                      Bytes(audio.begin(), audio.begin() + 200)));
}

TEST(MessageComposer, ReadsOnlyAcceptedMessPhrases) {
    test::TempDir dir;
    const Bytes mess = test::concat(test::riffHeader("MESS", 300), test::ramp(300));
    test::writeBytes(dir.path() / "a.mes", mess);
    test::writeBytes(dir.path() / "w.mes", test::concat(test::riffHeader("WAVE", 300), test::ramp(300)));
    // The WAVE file and the missing file are skipped; the repeated a.mes is kept each time, in
    // order.
    const auto phrases = voice::readMessPhrases(
        {dir.path() / "a.mes", dir.path() / "w.mes", dir.path() / "none.mes", dir.path() / "a.mes"});
    EXPECT_EQ(phrases, (std::vector<Bytes>{mess, mess}));
}

TEST(MessageComposer, LibraryWavePhrasesBecomeScrambledMessages) {
    test::TempDir dir;
    const auto audio = test::ramp(500, 5);
    const auto plain = dir.path() / "hello.mes";
    test::writeBytes(plain, test::concat(test::riffHeader("WAVE", 500), audio));
    // The file is rewritten in place: a MESS form with scrambled audio.
    ASSERT_TRUE(voice::convertPhraseFile(plain));
    EXPECT_EQ(test::readBytes(plain), test::concat(test::riffHeader("MESS", 500), scrambled(audio)));

    const auto dat2 = dir.path() / "raw.mes";
    test::writeBytes(dat2, test::concat(test::riffHeader("WAVE", 500, 16000, "DAT2"), audio));
    // The "DAT2" file is relabelled MESS but its audio is left unscrambled.
    ASSERT_TRUE(voice::convertPhraseFile(dat2));
    EXPECT_EQ(test::readBytes(dat2), test::concat(test::riffHeader("MESS", 500, 16000, "DAT2"), audio));

    const auto slow = dir.path() / "slow.mes";
    const auto slowBytes = test::concat(test::riffHeader("WAVE", 500, 8000), audio);
    test::writeBytes(slow, slowBytes);
    // A byte rate of 8000 is refused and the file keeps its bytes.
    EXPECT_FALSE(voice::convertPhraseFile(slow));
    EXPECT_EQ(test::readBytes(slow), slowBytes);
}

TEST(MessageComposer, DeviceMessageFileHasAFreshMessHeaderAndScrambledAudio) {
    const auto audio = test::ramp(16128, 6);
    // The device's audio is wrapped as given, with no extra padding, behind a new MESS header.
    EXPECT_EQ(voice::deviceMessageFile(audio),
              test::concat(test::riffHeader("MESS", 16128), scrambled(audio)));
}

}  // namespace
}  // namespace vessari
