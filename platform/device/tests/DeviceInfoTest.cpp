#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "master_libs/Kesto/testing/TempDir.h"
#include "platform/device/DeviceInfo.h"

namespace {

using kesto_test::TempDir;

TEST(DeviceInfo, LocaleNamesSplitIntoLanguageCountryAndPreferredCode) {
    const struct {
        const char* locale;
        const char* language;
        const char* country;
        const char* preferred;
    } cases[] = {
        {"de_DE.UTF-8", "de", "DE", "de"},
        {"en_US", "en", "US", "en"},
        {"pt_BR.UTF-8", "pt", "BR", "pt"},
        {"pt_PT.UTF-8", "pt", "PT", "pt-PT"},
        {"zh_CN.UTF-8", "zh", "CN", "zh-Hans"},
        {"zh_TW.UTF-8", "zh", "TW", "zh-Hant"},
        {"ja_JP.eucJP", "ja", "JP", "ja"},
        {"sr_RS@latin", "sr", "RS", "sr"},
        {"fr", "fr", "", "fr"},
        {"C", "", "", ""},
        {"POSIX", "", "", ""},
        {"C.UTF-8", "", "", ""},
        {"", "", "", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(platform::LocaleLanguage(c.locale), c.language) << c.locale;
        EXPECT_EQ(platform::LocaleCountry(c.locale), c.country) << c.locale;
        EXPECT_EQ(platform::PreferredLanguageCode(c.locale), c.preferred) << c.locale;
    }
}

TEST(DeviceInfo, InstallIdIsMadeOnceAndKept) {
    TempDir folder;
    const std::string file = folder / "installid";
    std::string first, second;
    ASSERT_TRUE(platform::LoadOrCreateInstallId(file, first));
    EXPECT_EQ(first.size(), 32u);
    EXPECT_EQ(first.find_first_not_of("0123456789abcdef"), std::string::npos);
    ASSERT_TRUE(platform::LoadOrCreateInstallId(file, second));
    EXPECT_EQ(first, second);
    EXPECT_FALSE(std::filesystem::exists(file + ".tmp"));

    // A damaged file is replaced by a new identity.
    { std::ofstream(file, std::ios::trunc) << "not an id\n"; }
    std::string third;
    ASSERT_TRUE(platform::LoadOrCreateInstallId(file, third));
    EXPECT_NE(third, first);
    EXPECT_EQ(third.size(), 32u);

    // Another installation gets another identity.
    std::string other;
    ASSERT_TRUE(platform::LoadOrCreateInstallId(folder / "other", other));
    EXPECT_NE(other, third);
}

TEST(DeviceInfo, InstallIdFailsWhereNothingCanBeWritten) {
    std::string id = "unchanged";
    EXPECT_FALSE(platform::LoadOrCreateInstallId("/nonexistent/folder/installid", id));
    EXPECT_EQ(id, "unchanged");
}

TEST(DeviceInfo, LinuxAnswersFromTheMachine) {
    platform::LinuxDeviceInfo device;
    TempDir folder;
    std::uint64_t bytes = 0;
    EXPECT_TRUE(device.GetFreeBytes(folder.Path(), bytes));
    EXPECT_GT(bytes, 0u);
    EXPECT_FALSE(device.GetFreeBytes("/nonexistent/folder", bytes));
    EXPECT_FALSE(device.GetMachineModel().empty());
    EXPECT_FALSE(device.GetSystemVersion().empty());

    setenv("LC_ALL", "fr_FR.UTF-8", 1);
    EXPECT_EQ(device.GetLocaleName(), "fr_FR.UTF-8");
    setenv("LANGUAGE", "de_DE:en", 1);
    EXPECT_EQ(device.GetLanguageList(), "de_DE:en");
    unsetenv("LANGUAGE");
    EXPECT_EQ(device.GetLanguageList(), "fr_FR.UTF-8");
    unsetenv("LC_ALL");
}

TEST(DeviceInfo, OpenUrlRefusesTextsThatAreNoLinks) {
    platform::LinuxDeviceInfo device;
    for (const char* text : {"", "--help", "-x http://a", "no scheme here", "7://x"}) {
        EXPECT_FALSE(device.OpenUrl(text)) << text;
    }
}

}  // namespace
