// The query encoding and the device values by themselves: cipher and Base64
// lengths, the digest's case, the install id's address texts, the language
// codes, the install-date reader, the UTF-8 check and the free-cash answer.
#include <gtest/gtest.h>

#include <string>

#include "game/ads/controller/AdQuery.h"
#include "game/ads/controller/FreeCashQuery.h"
#include "game/ads/promotion/CrossPromotionTracker.h"
#include "platform/device/DeviceInfo.h"
#include "webtools/Codecs.h"
#include "webtools/Des.h"
#include "webtools/ErrorCodes.h"

namespace {

using namespace game::ads;

const char* const kKey = "Kx7mPq2w";

class FixedDevice : public platform::DeviceInfo {
public:
    explicit FixedDevice(std::string locale) : m_locale(std::move(locale)) {}
    bool GetFreeBytes(const std::string&, std::uint64_t&) override { return false; }
    bool IsNetworkReachable() override { return true; }
    std::string GetMachineModel() override { return "x86_64"; }
    std::string GetSystemVersion() override { return "6.1.0-18-amd64"; }
    std::string GetLocaleName() override { return m_locale; }
    std::string GetLanguageList() override { return ""; }
    bool OpenUrl(const std::string&) override { return false; }

private:
    std::string m_locale;
};

TEST(AdQuery, CipherAndBase64LengthsFollowTheBlockPadding) {
    // Every length 8k .. 8k + 7 gives 8k + 8 cipher bytes, and 4 characters a started group of 3.
    for (std::size_t length = 0; length <= 40; ++length) {
        const std::string plain(length, 'q');
        std::string address;
        ASSERT_TRUE(MakeScriptAddress("https://h", "s.php", plain, kKey, address)) << length;
        const std::string prefix = "https://h/redir/s.php?data=";
        ASSERT_EQ(address.compare(0, prefix.size(), prefix), 0);
        ASSERT_EQ(address.substr(address.size() - 6), "&enc=2");
        const std::string data = address.substr(prefix.size(), address.size() - prefix.size() - 6);
        const std::size_t cipherBytes = (length / 8) * 8 + 8;
        EXPECT_EQ(data.size(), (cipherBytes + 2) / 3 * 4) << length;
        const std::vector<std::uint8_t> cipher = ovwebtools::Base64DecodeBytes(data, 0);
        EXPECT_EQ(cipher.size(), cipherBytes) << length;
        std::string back;
        ASSERT_EQ(ovwebtools::DesEcbDecrypt(kKey, std::string(cipher.begin(), cipher.end()), back),
                  ovwebtools::kOk);
        EXPECT_EQ(back, plain);
        if (length == 0) {
            EXPECT_EQ(data.size(), 12u);
            EXPECT_EQ(data.back(), '=');
        }
        if (length == 8) {
            EXPECT_EQ(data.size(), 24u);
        }
    }
    std::string address = "stale";
    EXPECT_FALSE(MakeScriptAddress("https://h", "s.php", "a=1", "", address)) << "no key, no address";
    EXPECT_TRUE(address.empty());
}

TEST(AdQuery, DigestsAreLowerCase) {
    EXPECT_EQ(Md5Lower(""), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(Md5Lower("02:ab:cd:ef:01:23"), ovwebtools::Md5LowerHex("02:ab:cd:ef:01:23"));
    for (const char c : Md5Lower("anything")) EXPECT_TRUE((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'));
}

TEST(AdQuery, DeviceValuesComeFromTheInstallIdAndTheDevice) {
    const std::string id = "fedcba9876543210fedcba9876543210";
    FixedDevice german("de_DE.UTF-8");
    const AdDeviceValues values = MakeAdDeviceValues(id, german);
    std::string address;
    ASSERT_TRUE(platform::InstallIdAddress(id, address));
    EXPECT_EQ(values.macUpper, address) << "the shell's address of the install id";
    std::string lower = address;
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    EXPECT_EQ(values.macLower, lower);
    EXPECT_NE(values.macUpper, values.macLower);
    EXPECT_EQ(values.advertisingId, "00000000-0000-0000-0000-000000000000");
    EXPECT_EQ(values.vendorId, platform::InstallIdUuid(id));
    EXPECT_EQ(values.model, "x86_64");
    EXPECT_EQ(values.firmware, "6.1.0-18-amd64");
    EXPECT_EQ(values.country, "DE");
    for (const char* none : {"C", "POSIX", "", "en"}) {
        FixedDevice device(none);
        EXPECT_EQ(MakeAdDeviceValues(id, device).country, "XX") << none;
    }
    FixedDevice device("C");
    const AdDeviceValues broken = MakeAdDeviceValues("not-an-id", device);
    EXPECT_EQ(broken.macUpper, "00:00:00:00:00:00");
    EXPECT_EQ(broken.vendorId, kZeroUuid);
}

TEST(AdQuery, LanguageCodes) {
    struct Case {
        int index;
        const char* ad;
        const char* tracking;
    };
    const Case cases[] = {{0, "EN", "EN"},  {1, "FR", "FR"},  {4, "SP", "SP"},  {9, "RU", "RU"},
                          {10, "EN", "TR"}, {11, "EN", "AR"}, {12, "EN", "TH"}, {13, "EN", "EN"},
                          {-1, "EN", "EN"}, {99, "EN", "EN"}};
    for (const Case& c : cases) {
        EXPECT_STREQ(AdLanguageCode(c.index), c.ad) << c.index;
        EXPECT_STREQ(TrackingLanguageCode(c.index), c.tracking) << c.index;
    }
}

TEST(AdQuery, TheInstallDateIsTheFilesFirstWordOfDateCharacters) {
    struct Case {
        const char* text;
        const char* date;  // null: refused
    };
    const Case cases[] = {
        {"2026-12-30_19:44:49", "2026-12-30_19:44:49"},
        {"  2026-12-30_19:44:49\nextra words", "2026-12-30_19:44:49"},
        {"2026", "2026"},
        {"", nullptr},
        {"   \n", nullptr},
        {"2026-12-30 19:44", "2026-12-30"},
        {"2026/12/30", nullptr},
        {"date=2026", nullptr},
        {"12345678901234567890123456789012", "12345678901234567890123456789012"},
        {"123456789012345678901234567890123", nullptr},
        {"2026\xff", nullptr},
    };
    for (const Case& c : cases) {
        std::string date;
        EXPECT_EQ(ReadInstallDate(c.text, date), c.date != nullptr) << c.text;
        EXPECT_EQ(date, c.date != nullptr ? c.date : "") << c.text;
    }
    EXPECT_EQ(FormatTrackingDate(0).size(), 19u);
}

TEST(AdQuery, TheFreeCashAnswerNamesANetworkInUtf8Text) {
    struct Case {
        std::string body;
        bool visible;
    };
    const Case cases[] = {
        {"TAPVIDEO,ADCOLONY", true},
        {"ORVELLE", false},
        {"OV_VIDEOSWALL", false},
        {"flurry", false},
        {"xxFLURRYxx", true},
        {"BURSTLY", true},
        {"", false},
        {"FLURRY\xff", false},
        {"FLURRY \xc3\xa9", true},
        {"FLURRY \xc0\xaf", false},          // overlong
        {"FLURRY \xed\xa0\x80", false},      // a surrogate
        {"FLURRY \xf4\x90\x80\x80", false},  // past U+10FFFF
        {"FLURRY \xe2\x82", false},          // cut short
        {std::string("FLURRY\0", 7), true},
    };
    for (const Case& c : cases) EXPECT_EQ(AnswerNamesFreeCashNetwork(c.body), c.visible) << c.body;
}

}  // namespace
