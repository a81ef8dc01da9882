// Mirrant's one setting: where it lives and what a missing or malformed value gives.
#include <gtest/gtest.h>

#include <QStandardPaths>

#include <filesystem>

#include "platform/qt/user_settings.h"
#include "tests/support/scripted_messages.h"
#include "utilities/cloner/ui/clone_key_setting.h"

namespace vessari {
namespace {

class CloneKeySettingTest : public ::testing::Test {
protected:
    // Each test starts from empty Mirrant settings, so a key stored by one test cannot reach the
    // next.
    void SetUp() override { openUserSettings("Mirrant")->clear(); }
    void store(const QString& value) {
        auto settings = openUserSettings("Mirrant");
        settings->setValue(kCloneKeySetting, value);
        // sync() writes the value out, so the next openUserSettings sees it and the file exists on
        // disk.
        settings->sync();
    }
};

TEST_F(CloneKeySettingTest, LivesInMirrantsIniFileOfTheUserConfiguration) {
    store("x");
    const std::filesystem::path expected =
        std::filesystem::path(qgetenv("XDG_CONFIG_HOME").toStdString()) / "NORVANE-TELLIX" / "Mirrant.ini";
    // The expected path is built from XDG_CONFIG_HOME, so the test relies on the test environment
    // setting it.
    EXPECT_EQ(openUserSettings("Mirrant")->fileName().toStdString(), expected.string());
    EXPECT_TRUE(std::filesystem::exists(expected));
}

TEST_F(CloneKeySettingTest, AStoredKeyIsUsedAndNoneGivesTheBuiltInOne) {
    test::ScriptedMessages messages;
    EXPECT_EQ(readCloneKeySetting(*openUserSettings("Mirrant"), messages), defaultCloneKey());
    // A value of only blanks counts as no value and gives the default key without a message.
    store("  ");
    EXPECT_EQ(readCloneKeySetting(*openUserSettings("Mirrant"), messages), defaultCloneKey());

    CloneKey own = defaultCloneKey();
    // Changing the key words and one start-table word shows that the whole 120-digit text is read
    // back, not just part of it.
    own.key = {1, 2, 3, 4};
    own.startTable[25] = 0xBEEF;
    store(QString::fromStdString(formatCloneKey(own)));
    EXPECT_EQ(readCloneKeySetting(*openUserSettings("Mirrant"), messages), own);
    EXPECT_TRUE(messages.texts().empty());
}

TEST_F(CloneKeySettingTest, AValueNotOfTheKeysFormIsReportedAndGivesNoKey) {
    const std::string text = formatCloneKey(defaultCloneKey());
    // The three values are 4 digits, 119 digits, and 120 characters ending in a non-hex G.
    for (const std::string& value : {std::string("0123"), text.substr(1), text.substr(0, 119) + "G"}) {
        store(QString::fromStdString(value));
        test::ScriptedMessages messages;
        EXPECT_EQ(readCloneKeySetting(*openUserSettings("Mirrant"), messages), std::nullopt) << value;
        // Each bad value must raise exactly one error message and give no key at all, not the
        // default.
        ASSERT_EQ(messages.shown().size(), 1u);
        EXPECT_EQ(messages.shown()[0].text,
                  "Параметр CloneCipher в файле " + openUserSettings("Mirrant")->fileName().toStdString() +
                      " неверен: нужны 120 шестнадцатеричных цифр. Исправьте или удалите его и запустите "
                      "утилиту снова.");
        EXPECT_EQ(messages.shown()[0].caption, "Утилита клонирования \"Mirrant\"");
        EXPECT_EQ(messages.shown()[0].icon, MsgIcon::Error);
    }
}

}  // namespace
}  // namespace vessari
