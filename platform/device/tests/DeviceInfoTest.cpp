#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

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

// The device's region set as the phone's settings set it: the locale the
// device reports is in that country, whichever variable holds it; the
// preferred languages stay.
TEST(DeviceInfo, TheRegionSetIsTheLocalesCountryAndTheLanguagesStay) {
    EXPECT_EQ(platform::LocaleWithCountry("de_DE.UTF-8", "AT"), "de_AT.UTF-8");
    EXPECT_EQ(platform::LocaleWithCountry("sr_RS@latin", "ME"), "sr_ME@latin");
    EXPECT_EQ(platform::LocaleWithCountry("fr", "CA"), "fr_CA");
    EXPECT_EQ(platform::LocaleWithCountry("C", "GB"), "en_GB.UTF-8");
    EXPECT_EQ(platform::LocaleWithCountry("", "GB"), "en_GB.UTF-8");
    const struct {
        const char* variable;
        const char* locale;
        const char* language;
    } cases[] = {{"LANG", "pt_PT.UTF-8", "pt-PT"}, {"LC_ALL", "zh_TW.UTF-8", "zh-Hant"}, {nullptr, "", "en"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.locale);
        for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG", "LANGUAGE"}) ::unsetenv(name);
        if (c.variable != nullptr) ::setenv(c.variable, c.locale, 1);
        platform::SetDeviceRegion("GB");
        platform::LinuxDeviceInfo device;
        EXPECT_EQ(platform::LocaleCountry(device.GetLocaleName()), "GB");
        const std::string languages = device.GetLanguageList();
        EXPECT_EQ(platform::PreferredLanguageCode(languages.substr(0, languages.find(':'))), c.language);
    }
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG", "LANGUAGE"}) ::unsetenv(name);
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

TEST(DeviceInfo, InstallIdGivesOneAddressAndOneUuid) {
    struct Case {
        const char* id;
        const char* address;  // empty: refused
        const char* uuid;
    };
    const Case cases[] = {
        // The first byte is marked locally administered (bit 1) and single-station (bit 0 clear).
        {"00112233445566778899aabbccddeeff", "02:11:22:33:44:55", "00112233-4455-6677-8899-AABBCCDDEEFF"},
        {"ffeeddccbbaa99887766554433221100", "FE:EE:DD:CC:BB:AA", "FFEEDDCC-BBAA-9988-7766-554433221100"},
        {"0300000000000000000000000000000a", "02:00:00:00:00:00", "03000000-0000-0000-0000-00000000000A"},
        {"A1B2C3D4E5F60718293A4B5C6D7E8F90", "A2:B2:C3:D4:E5:F6", "A1B2C3D4-E5F6-0718-293A-4B5C6D7E8F90"},
        {"00112233445566778899aabbccddeef", "", ""},
        {"00112233445566778899aabbccddeeff0", "", ""},
        {"00112233445566778899aabbccddeefg", "", ""},
        {"0011-233445566778899aabbccddeeff", "", ""},
        {"", "", ""},
    };
    for (const Case& c : cases) {
        std::string address = "stale";
        EXPECT_EQ(platform::InstallIdAddress(c.id, address), c.address[0] != '\0') << c.id;
        EXPECT_EQ(address, c.address) << c.id;
        EXPECT_EQ(platform::InstallIdUuid(c.id), c.uuid) << c.id;
    }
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
