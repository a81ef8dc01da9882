// Opening and saving system files: results, messages, and what stays untouched on failure.
#include <gtest/gtest.h>

#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "core/files/sts_archive.h"
#include "core/files/system_files.h"
#include "platform/virtual_clock.h"
#include "tests/support/fifo_trap.h"
#include "tests/support/file_contents.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/scripted_messages.h"
#include "tests/support/temp_dir.h"

namespace vessari {
namespace {

// Every model comparison in these tests runs over the whole object, padding included.
constexpr std::size_t kModelSize = sizeof(SystemModel);

// Truncates the file first, so each case written in a loop starts from only its own bytes. The
// stream is closed at the end of the statement, before anything opens the file.
void writeFile(const std::filesystem::path& p, const std::vector<std::uint8_t>& bytes) {
    std::ofstream(p, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Members are built in declaration order. state needs clock and messages, settingsFile needs
// state.settings and messages, and files needs state and settingsFile, so moving a declaration up
// would hand a constructor a member not yet built.
class SystemFilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetProgramSettings(state.settings);
        // The settings file is written into the temporary directory. This is why directory counts
        // expect two entries, the system file and the settings.
        settingsFile.setDirectory(dir.dir());
        state.random.Init(5);
        state.newSystem();
    }
    // Raw bytes of the current model, so any changed byte counts as a change, including the saved
    // mark and padding.
    std::vector<std::uint8_t> modelBytes() const {
        const auto* b = reinterpret_cast<const std::uint8_t*>(&state.model());
        return {b, b + kModelSize};
    }
    std::string path(const char* name) const { return (dir.path() / name).string(); }

    VirtualClock clock;
    test::ScriptedMessages messages;
    AppState state{clock, messages};
    test::TempDir dir;
    SettingsFile settingsFile{state.settings, messages};
    SystemFiles files{state, settingsFile};
};

// A successful save returns 0 and updates everything: the saved mark, the title, systemFile,
// LastSystemPath and bit 0 of the settings Flags, and it clears untouchedNew. Opening under Dialog
// returns 1 and brings the same bytes back with no message.
TEST_F(SystemFilesTest, SaveThenOpenRoundTripsAndRecordsTheFile) {
    state.model().SystemCode = 0x42;
    const auto saved = path("plant.sts");
    ASSERT_EQ(files.savePath(saved), 0);
    EXPECT_TRUE(isSaved(state.model()));
    EXPECT_EQ(state.titleBuffer, saved);
    EXPECT_EQ(state.systemFile, saved);
    EXPECT_FALSE(state.untouchedNew);
    EXPECT_STREQ(state.settings.LastSystemPath, saved.c_str());
    EXPECT_EQ(state.settings.Flags & 1u, 1u);
    const auto file = test::readFileBytes(saved);
    ASSERT_GE(file.size(), 12u);
    // Byte 3 is the mode. Store writes 1 when no key scrambles the payload and 3 when one does.
    EXPECT_EQ(file[3], 1);
    // Nothing but the saved file is left in the directory (no temporary file), besides the settings.
    int entries = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir.path())) ++entries;
    EXPECT_EQ(entries, 2);

    const auto before = modelBytes();
    // A new system replaces the model first, so the equality below can only come from the file.
    state.newSystem();
    ASSERT_EQ(files.openPath(saved, OpenVariant::Dialog), 1);
    EXPECT_EQ(modelBytes(), before);
    EXPECT_TRUE(messages.shown().empty());
}

// Each damaged file makes openPath return kOpenAborted and show exactly one message. The model,
// the title, systemFile and LastSystemPath all stay as the earlier good save left them. The length
// and mode-3 cases use their own wording and show no icon.
TEST_F(SystemFilesTest, DamagedFilesShowTheirMessageAndChangeNothing) {
    const auto good = StsArchive::Store(modelBytes(), "");
    auto flipped = good;
    flipped[200] ^= 0x40;
    auto tooLong = good;
    // With byte 6 set to 0x20, the announced length is at least 0x200000, that is 2,097,152 bytes,
    // above the container limit.
    tooLong[6] = 0x20;
    auto scrambled = flipped;
    scrambled[3] = 3;
    struct Case {
        const char* name;
        std::vector<std::uint8_t> image;
        const char* text;
        MsgIcon icon;
    };
    const Case cases[] = {
        {"flipped", flipped, "Невозможно открыть файл !\nФайл повреждён или имеет неизвестный формат.",
         MsgIcon::Error},
        {"short",
         {'s', 't', 's', 1, 0, 0},
         "Невозможно открыть файл !\nФайл повреждён или имеет неизвестный формат.",
         MsgIcon::Error},
        {"too long", tooLong, "Невозможно открыть файл.\nОшибка в файле.", MsgIcon::None},
        {"mode 3", scrambled, "Невозможно открыть файл !\n\nФайл повреждён или имеет неизвестный формат.",
         MsgIcon::None},
    };
    // A good save comes first, so the file name, title and last path are known values that the
    // failed opens must leave alone.
    ASSERT_EQ(files.savePath(path("good.sts")), 0);
    const auto before = modelBytes();
    const std::string title = state.titleBuffer;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        messages.clear();
        writeFile(dir.path() / "bad.sts", c.image);
        EXPECT_EQ(files.openPath(path("bad.sts"), OpenVariant::Dialog), kOpenAborted);
        ASSERT_EQ(messages.shown().size(), 1u);
        EXPECT_EQ(messages.shown()[0].text, c.text);
        EXPECT_EQ(messages.shown()[0].icon, c.icon);
        EXPECT_EQ(modelBytes(), before);
        EXPECT_EQ(state.titleBuffer, title);
        EXPECT_EQ(state.systemFile, path("good.sts"));
        EXPECT_STREQ(state.settings.LastSystemPath, path("good.sts").c_str());
    }
}

// A raw image of the full model size opens silently. A shorter one opens with the version warning;
// its bytes fill the model's start and the rest comes from the chosen variant.
TEST_F(SystemFilesTest, RawFiles) {
    auto raw = modelBytes();
    writeFile(dir.path() / "full.sts", raw);
    EXPECT_EQ(files.openPath(path("full.sts"), OpenVariant::Dialog), 1);
    EXPECT_TRUE(messages.shown().empty());

    // 100,000 bytes: the version warning; behind them new-system values (dialog) or zeros (last system).
    raw.resize(100000);
    writeFile(dir.path() / "short.sts", raw);
    // Under Dialog the open returns 1, and the part behind the file's 100,000 bytes holds
    // new-system values.
    EXPECT_EQ(files.openPath(path("short.sts"), OpenVariant::Dialog), 1);
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(messages.shown()[0].text, "Attention, system settings file:\n''" + path("short.sts") +
                                            "''\nwas created by another program version!");
    EXPECT_EQ(messages.shown()[0].caption, "System configuration file versions mismatch");
    EXPECT_EQ(messages.shown()[0].icon, MsgIcon::Warning);
    // Routers[0] lies past the first 100,000 bytes, so its flags show what filled the rest:
    // 0x10004 from the new system here, 0 under LastSystem below.
    EXPECT_EQ(state.model().Routers[0].RouterFlags, 0x10004u);

    // Under LastSystem the same file returns 0, and the bytes past the file are zeros.
    EXPECT_EQ(files.openPath(path("short.sts"), OpenVariant::LastSystem), 0);
    EXPECT_EQ(state.model().Routers[0].RouterFlags, 0u);
    EXPECT_EQ(state.model().FormatTag, '0');
}

// A 1,000-byte payload inside a container also gets the version warning and fills only the model's
// start.
TEST_F(SystemFilesTest, ContainerWithAShortPayloadWarnsAndFillsPartly) {
    auto payload = modelBytes();
    payload.resize(1000);
    payload[1] = 0x77;
    writeFile(dir.path() / "part.sts", StsArchive::Store(payload, ""));
    EXPECT_EQ(files.openPath(path("part.sts"), OpenVariant::Dialog), 1);
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(messages.shown()[0].caption, "System configuration file versions mismatch");
    // The 0x77 written at payload byte 1 must show up in Reserved1[0], so the test relies on
    // Reserved1 starting at offset 1 of the model.
    EXPECT_EQ(state.model().Reserved1[0], 0x77);
}

TEST_F(SystemFilesTest, SizeLimitAndUnreadableFiles) {
    const auto before = modelBytes();
    // Exactly 1,048,576 bytes is accepted even though that is more than the model's size. One byte
    // more is refused.
    writeFile(dir.path() / "limit.sts", std::vector<std::uint8_t>(1048576, 0));
    EXPECT_EQ(files.openPath(path("limit.sts"), OpenVariant::Dialog), 1);  // accepted, with the warning
    writeFile(dir.path() / "big.sts", std::vector<std::uint8_t>(1048577, 0));
    messages.clear();
    // A new system is made before the refused open, so the comparison proves the oversized file
    // changed nothing.
    state.newSystem();
    const auto fresh = modelBytes();
    EXPECT_EQ(files.openPath(path("big.sts"), OpenVariant::Dialog), 0);
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(messages.shown()[0].text, "Can't open file: ''" + path("big.sts") + "''\nFile is too big.");
    EXPECT_EQ(messages.shown()[0].caption, "Opening error");
    EXPECT_EQ(modelBytes(), fresh);

    messages.clear();
    // A missing file under LastSystem returns 2 and reports the error number. It also resets the
    // title to "New..." and marks the system as an untouched new one.
    EXPECT_EQ(files.openPath(path("missing.sts"), OpenVariant::LastSystem), 2);
    EXPECT_EQ(messages.shown()[0].text, "Can't open file: ''" + path("missing.sts") + "''\nError number: 2");
    EXPECT_EQ(messages.shown()[0].icon, MsgIcon::Error);
    EXPECT_EQ(state.titleBuffer, "New...");
    EXPECT_TRUE(state.untouchedNew);
    (void)before;
}

// Files that give an empty payload still show the version warning, replace the model and record
// their path. Only an empty file under LastSystem gives an all-zero model; the others give
// new-system values. Dialog returns 1 and LastSystem returns 0.
TEST_F(SystemFilesTest, EmptyPayloadsCopyNothingAndWarn) {
    struct Case {
        const char* name;
        std::vector<std::uint8_t> image;
        OpenVariant variant;
        int result;
        bool zeros;  // the model is all zeros rather than a new system
    };
    // A container announcing 0 bytes over a stream that holds "ABCDEF".
    const std::vector<std::uint8_t> noLength = {'s',  't',  's',  0x01, 0x00, 0x00, 0x00, 0x00, 0x28, 0x05,
                                                0x0F, 0x2D, 0x78, 0x01, 0x01, 0x06, 0x00, 0xF9, 0xFF, 0x41,
                                                0x42, 0x43, 0x44, 0x45, 0x46, 0x05, 0x7E, 0x01, 0x96};
    const Case cases[] = {
        {"empty file, dialog", {}, OpenVariant::Dialog, 1, false},
        {"empty file, last system", {}, OpenVariant::LastSystem, 0, true},
        {"container of length 0, dialog", noLength, OpenVariant::Dialog, 1, false},
        {"container of length 0, last system", noLength, OpenVariant::LastSystem, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        messages.clear();
        // SystemCode is set to 0x99 before each open, so the check below proves the model was
        // replaced in every case.
        state.model().SystemCode = 0x99;
        writeFile(dir.path() / "empty.sts", c.image);
        EXPECT_EQ(files.openPath(path("empty.sts"), c.variant), c.result);
        EXPECT_EQ(messages.texts(),
                  std::vector<std::string>{"Attention, system settings file:\n''" + path("empty.sts") +
                                           "''\nwas created by another program version!"});
        // FormatTag tells the two fillings apart: '0' for the new-system values and 0 for the
        // zeroed model.
        EXPECT_EQ(state.model().FormatTag, c.zeros ? 0 : '0');
        EXPECT_NE(state.model().SystemCode, 0x99);
        EXPECT_STREQ(state.settings.LastSystemPath, path("empty.sts").c_str());
    }
}

// A FIFO and /dev/null are refused under both variants. Each gets return 2, one EINVAL message,
// and the title reset. The FIFO open must not block while waiting for a writer.
TEST_F(SystemFilesTest, AFifoOrADeviceIsRefusedWithoutWaitingForAWriter) {
    test::FifoTrap fifo(dir.path() / "pipe.sts");
    for (const std::string& target : {fifo.path().string(), std::string("/dev/null")}) {
        for (const auto variant : {OpenVariant::Dialog, OpenVariant::LastSystem}) {
            SCOPED_TRACE(target);
            messages.clear();
            EXPECT_EQ(files.openPath(target, variant), 2);
            EXPECT_FALSE(fifo.blocked());
            ASSERT_EQ(messages.shown().size(), 1u);
            EXPECT_EQ(messages.shown()[0].text,
                      "Can't open file: ''" + target + "''\nError number: " + std::to_string(EINVAL));
            EXPECT_EQ(messages.shown()[0].caption, "Opening error");
            EXPECT_EQ(state.titleBuffer, "New...");
        }
    }
}

// The container announces only 100,000 bytes of a 492,120-byte stream, so only that part is copied
// and the rest stays the new system's.
TEST_F(SystemFilesTest, AHeaderShorterThanItsStreamOpensPartlyWithTheWarning) {
    auto fromFile = modelBytes();
    std::fill(fromFile.begin(), fromFile.end(), 0x5C);
    auto image = StsArchive::Store(fromFile, "");
    // Only bytes 4 to 7 are rewritten. The checksum covers just the stream, so the image still
    // passes it.
    image[4] = 0xA0, image[5] = 0x86, image[6] = 0x01, image[7] = 0x00;  // 100,000 of the stream's 492,120
    writeFile(dir.path() / "short.sts", image);
    state.newSystem();
    const auto fresh = modelBytes();
    EXPECT_EQ(files.openPath(path("short.sts"), OpenVariant::Dialog), 1);
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(messages.shown()[0].caption, "System configuration file versions mismatch");
    auto model = modelBytes();
    // The payload as the file holds it, but for the saved mark that opening sets.
    std::memset(model.data() + offsetof(SystemModel, ModelFlags), 0x5C, sizeof(std::uint32_t));
    EXPECT_EQ(std::vector<std::uint8_t>(model.begin(), model.begin() + 100000),
              std::vector<std::uint8_t>(100000, 0x5C));
    // Byte 100,000 is the first byte past the announced length, and it must still hold the fresh
    // new system's value.
    EXPECT_EQ(model[100000], fresh[100000]);
    EXPECT_EQ(state.model().Routers[0].RouterFlags, 0x10004u);  // beyond the payload: the new system
}

// A name as long as a file system takes is saved and opens again.
TEST_F(SystemFilesTest, ASystemUnderTheLongestNameIsSavedAndOpened) {
    // 251 characters plus ".sts" make a 255-character name.
    const auto target = path(std::string(251, 'p').append(".sts").c_str());
    state.model().SystemCode = 0x5A;
    ASSERT_EQ(files.savePath(target), 0);
    EXPECT_TRUE(messages.shown().empty());
    state.model().SystemCode = 0;
    EXPECT_EQ(files.openPath(target, OpenVariant::Dialog), 1);
    EXPECT_EQ(state.model().SystemCode, 0x5A);
}

// Saving into a directory that does not exist returns 3 and shows the system error text. It leaves
// the saved mark and bit 0 of the settings Flags clear.
TEST_F(SystemFilesTest, CreateFailureIsReportedAndChangesNothing) {
    // The mark is cleared first, so the check below proves a failed save does not set it.
    setSaved(state.model(), false);
    EXPECT_EQ(files.savePath((dir.path() / "no-such-dir" / "x.sts").string()), 3);
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(messages.shown()[0].text, "No such file or directory");
    EXPECT_EQ(messages.shown()[0].caption, "System error");
    EXPECT_FALSE(isSaved(state.model()));
    EXPECT_EQ(state.settings.Flags & 1u, 0u);
}

TEST_F(SystemFilesTest, FailedWriteKeepsTheOldFileAndTheSavedMark) {
    const auto target = path("plant.sts");
    ASSERT_EQ(files.savePath(target), 0);
    const auto oldFile = test::readFileBytes(target);
    // The model is changed and the mark cleared, so a save that went through would alter both the
    // file and the mark.
    state.model().SystemCode ^= 0xFF;
    setSaved(state.model(), false);

    int result = -1;
    // The save runs inside test::withFileSizeLimit with 100. It must return 2 and leave the
    // earlier file byte for byte.
    ASSERT_TRUE(test::withFileSizeLimit(100, [&] { result = files.savePath(target); }));

    EXPECT_EQ(result, 2);
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(messages.shown()[0].caption, "System error");
    EXPECT_EQ(test::readFileBytes(target), oldFile);
    EXPECT_FALSE(isSaved(state.model()));
    int entries = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir.path())) ++entries;
    EXPECT_EQ(entries, 2);  // no temporary file left behind
}

}  // namespace
}  // namespace vessari
