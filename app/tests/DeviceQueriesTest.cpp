#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <regex>

#include "app/DeviceQueries.h"
#include "app/testing/ShellFakes.h"
#include "master_libs/Kesto/core/Memory.h"

namespace shell_test {
namespace {

using DeviceQueriesTest = ShellFixture;

TEST_F(DeviceQueriesTest, FreeStorageComparesWithTheUserFoldersFileSystem) {
    device.freeBytes = 41943040;
    EXPECT_TRUE(app::HasFreeStorage(41943040));
    EXPECT_FALSE(app::HasFreeStorage(41943041));
    EXPECT_EQ(app::GetFreeStorage(), 41943040u);
    EXPECT_EQ(device.askedPath, folders.documents + "/");
    // A device that cannot tell lets the game run.
    device.freeKnown = false;
    EXPECT_TRUE(app::HasFreeStorage(0xFFFFFFFFu));
    EXPECT_EQ(app::GetFreeStorage(), 0u);
}

TEST_F(DeviceQueriesTest, Md5HexOfTheTextUpToItsFirstZero) {
    std::string hex = "unchanged";
    EXPECT_FALSE(app::Md5Hex("", hex));
    EXPECT_EQ(hex, "unchanged");
    EXPECT_FALSE(app::Md5Hex(std::string("\0abc", 4), hex));
    ASSERT_TRUE(app::Md5Hex("abc", hex));
    EXPECT_EQ(hex, "900150983cd24fb0d6963f7d28e17f72");
    ASSERT_TRUE(app::Md5Hex(std::string("abc\0def", 7), hex));
    EXPECT_EQ(hex, "900150983cd24fb0d6963f7d28e17f72");
}

TEST_F(DeviceQueriesTest, CurrencySignsTheFontsLackBecomeCodes) {
    const struct {
        const char* price;
        const char* shown;
    } cases[] = {
        {"\xE2\x82\xB9 50", "INR 50"},
        {"\xE2\x82\xAA"
         "12 / \xE2\x82\xB9"
         "3",
         "ILS12 / INR3"},
        {"$4.99", "$4.99"},
        {"", ""},
    };
    for (const auto& c : cases) {
        std::string out = "old";
        app::ReplaceUnsupportedCurrencySymbols(out, c.price);
        EXPECT_EQ(out, c.shown) << c.price;
    }
}

TEST_F(DeviceQueriesTest, FilesResolveToTheDocumentsOrTheShippedData) {
    Launch();
    std::ofstream(folders.resources + "/common.btamsa") << "data";
    EXPECT_EQ(app::ResolveFilePath("saves/town.dat", 1), folders.documents + "/saves/town.dat");
    EXPECT_EQ(app::ResolveFilePath("common.btamsa", 0),
              std::filesystem::canonical(folders.resources).string() + "/common.btamsa");
    EXPECT_EQ(app::ResolveFilePath("missing.xml", 0), "missing.xml");
    EXPECT_EQ(app::ResolveFilePath("/etc/hostname", 0), "/etc/hostname");
}

TEST_F(DeviceQueriesTest, ReadFileToBufferEndsWithAZeroByte) {
    Launch();
    std::ofstream(folders.resources + "/empty.txt").close();
    std::ofstream(folders.resources + "/words.txt") << "lark";
    std::size_t size = 99;
    std::uint8_t* empty = app::ReadFileToBuffer("empty.txt", &size);
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(size, 0u);
    EXPECT_EQ(empty[0], 0);
    kesto::Free(empty);
    std::uint8_t* words = app::ReadFileToBuffer("words.txt");
    ASSERT_NE(words, nullptr);
    EXPECT_STREQ(reinterpret_cast<char*>(words), "lark");
    kesto::Free(words);
    EXPECT_EQ(app::ReadFileToBuffer("nothing.txt"), nullptr);
}

TEST_F(DeviceQueriesTest, IdentifiersComeFromTheInstallIdNeverFromHardware) {
    Launch();
    std::string mac;
    ASSERT_TRUE(app::GetMacAddress(mac));
    EXPECT_TRUE(std::regex_match(mac, std::regex("([0-9A-F]{2}:){5}[0-9A-F]{2}"))) << mac;
    const unsigned first = static_cast<unsigned>(std::stoul(mac.substr(0, 2), nullptr, 16));
    EXPECT_EQ(first & 0x03u, 0x02u) << "locally administered, single station";
    EXPECT_EQ(app::GetMacAddressCString(), mac) << "stable";

    std::ifstream kept(folders.documents + "/installid");
    std::string id;
    ASSERT_TRUE(std::getline(kept, id));
    std::string expected;
    for (int i = 0; i < 6; ++i) {
        unsigned byte =
            static_cast<unsigned>(std::stoul(id.substr(static_cast<std::size_t>(i) * 2, 2), nullptr, 16));
        if (i == 0) byte = (byte & 0xFCu) | 0x02u;
        char pair[4];
        std::snprintf(pair, sizeof(pair), i < 5 ? "%02X:" : "%02X", byte);
        expected += pair;
    }
    EXPECT_EQ(mac, expected);

    std::string hashed;
    ASSERT_TRUE(app::Md5Hex(mac, hashed));
    EXPECT_EQ(app::GetHashedMacAddress(), hashed);

    std::string vendor, advertising;
    app::GetVendorIdentifier(vendor);
    EXPECT_TRUE(
        std::regex_match(vendor, std::regex("[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}")))
        << vendor;
    app::GetAdvertisingIdentifier(advertising);
    EXPECT_EQ(advertising, "00000000-0000-0000-0000-000000000000");
}

TEST_F(DeviceQueriesTest, WithoutAUserFolderThereIsNoIdentity) {
    kesto::System::SetShell(nullptr);
    std::string mac = "x";
    EXPECT_FALSE(app::GetMacAddress(mac));
    EXPECT_EQ(mac, "");
    std::string vendor;
    app::GetVendorIdentifier(vendor);
    EXPECT_EQ(vendor, "00000000-0000-0000-0000-000000000000");
}

TEST_F(DeviceQueriesTest, LocaleGivesLanguageCountryAndPreferredLanguage) {
    const struct {
        const char* locale;
        const char* languages;
        const char* language;
        const char* country;
        const char* preferred;
    } cases[] = {
        {"de_DE.UTF-8", "de_DE.UTF-8", "de", "DE", "de"},
        {"zh_CN.UTF-8", "zh_CN:en", "zh", "CN", "zh-Hans"},
        {"pt_BR.UTF-8", "pt_BR", "pt", "BR", "pt"},
        {"C", "C", "en", "US", "en"},
        {"", "", "en", "US", "en"},
    };
    for (const auto& c : cases) {
        device.locale = c.locale;
        device.languages = c.languages;
        std::string language, country;
        app::GetLanguageCode(language);
        app::GetCountryCode(country);
        char preferred[16];
        app::GetPreferredLanguage(preferred, sizeof(preferred));
        EXPECT_EQ(language, c.language) << c.locale;
        EXPECT_EQ(country, c.country) << c.locale;
        EXPECT_STREQ(preferred, c.preferred) << c.locale;
    }
    // A small buffer gets as much as fits, zero-terminated.
    device.languages = "zh_TW";
    char small[4];
    app::GetPreferredLanguage(small, sizeof(small));
    EXPECT_STREQ(small, "zh-");
}

TEST_F(DeviceQueriesTest, OpenURLHandsTheLinkToTheDevice) {
    app::OpenURL("https://example.invalid/page?a=1");
    EXPECT_EQ(device.opened, std::vector<std::string>{"https://example.invalid/page?a=1"});
}

}  // namespace
}  // namespace shell_test
