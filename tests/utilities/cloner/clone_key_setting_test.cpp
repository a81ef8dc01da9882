// Mirrant's one setting: where it lives and what a missing or malformed value gives.
#include <gtest/gtest.h>

#include <QStandardPaths>

#include <filesystem>

#include "platform/qt/user_settings.h"
#include "utilities/cloner/ui/clone_key_setting.h"

namespace vessari {
namespace {

class CloneKeySettingTest : public ::testing::Test {
protected:
    void SetUp() override { openUserSettings("Mirrant")->clear(); }
    void store(const QString& value) {
        auto settings = openUserSettings("Mirrant");
        settings->setValue(kCloneKeySetting, value);
        settings->sync();
    }
};

TEST_F(CloneKeySettingTest, LivesInMirrantsIniFileOfTheUserConfiguration) {
    store("x");
    const std::filesystem::path expected =
        std::filesystem::path(qgetenv("XDG_CONFIG_HOME").toStdString()) / "NORVANE-TELLIX" / "Mirrant.ini";
    EXPECT_EQ(openUserSettings("Mirrant")->fileName().toStdString(), expected.string());
    EXPECT_TRUE(std::filesystem::exists(expected));
}

TEST_F(CloneKeySettingTest, AStoredKeyIsUsedAndAnythingElseGivesTheBuiltInOne) {
    EXPECT_EQ(readCloneKeySetting(*openUserSettings("Mirrant")), defaultCloneKey());

    CloneKey own = defaultCloneKey();
    own.key = {1, 2, 3, 4};
    own.startTable[25] = 0xBEEF;
    store(QString::fromStdString(formatCloneKey(own)));
    EXPECT_EQ(readCloneKeySetting(*openUserSettings("Mirrant")), own);

    store("0123");
    EXPECT_EQ(readCloneKeySetting(*openUserSettings("Mirrant")), defaultCloneKey());
}

}  // namespace
}  // namespace vessari
