#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "lib/zephra/source/DeviceStores.h"
#include "lib/zephra/source/OrvelleID.h"
#include "master_libs/Kesto/testing/TempDir.h"
#include "platform/keystore/PreferenceStore.h"
#include "platform/keystore/SecureItemStore.h"
#include "webtools/Codecs.h"

namespace {

const char kDeviceIdentityBundle[] = "org.larkhollow.test";
// 5A3C91E72B8D46F397E21C584F6BA0D2 as the cipher reads it: four little-endian words.
const std::uint32_t kDefaultKey[4] = {0xE7913C5Au, 0xF3468D2Bu, 0x581CE297u, 0xD2A06B4Fu};
const std::uint32_t kOtherKey[4] = {1, 2, 3, 4};

std::string Bytes(std::uint8_t first) {
    std::string bytes;
    for (int i = 0; i < 16; ++i) bytes.push_back(static_cast<char>(first + i * 7));
    return bytes;
}

std::string Plist(const std::string& bytes) {
    static const char kHex[] = "0123456789abcdef";
    std::string text = "<";
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (i > 0 && i % 4 == 0) text.push_back(' ');
        text.push_back(kHex[static_cast<unsigned char>(bytes[i]) >> 4]);
        text.push_back(kHex[static_cast<unsigned char>(bytes[i]) & 15]);
    }
    return text + ">";
}

// The stored text of `bytes` under `key`, made here with the codecs alone.
std::string Encipher(std::string bytes, const std::uint32_t key[4]) {
    if (bytes.size() < 8) bytes.resize(8, ' ');
    std::vector<std::uint8_t> out(ovwebtools::XxteaPaddedSize(bytes.size()));
    if (ovwebtools::XxteaEncrypt(bytes.data(), bytes.size(), out.data(), out.size(), key) == 0) return "";
    std::string text;
    ovwebtools::Base64Encode(out.data(), out.size(), text, 0);
    return text;
}

std::string Decipher(const std::string& text, const std::uint32_t key[4]) {
    const std::vector<std::uint8_t> in = ovwebtools::Base64DecodeBytes(text, 0);
    std::string out(in.size(), '\0');
    if (ovwebtools::XxteaDecrypt(in.data(), in.size(), out.data(), out.size(), key) == 0) return "";
    return out;
}

std::string Upper(std::string text) {
    for (char& ch : text) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    return text;
}

std::string Identifier(const zephra::OVUID& ovuid) {
    return std::string(ovuid.identifier.begin(), ovuid.identifier.end());
}

bool IsFreshPassword(const std::string& password) {
    if (password.size() != 16) return false;
    for (char c : password) {
        if (!std::isalnum(static_cast<unsigned char>(c))) return false;
    }
    return true;
}

class DeviceIdentityTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(folder.Path().empty());
        zephra::SetDeviceStoreFolder(folder.Path(), kDeviceIdentityBundle);
        OrvelleID::ResetDeviceOVUIDCache();
    }
    void TearDown() override {
        zephra::SetDeviceStoreFolder("");
        OrvelleID::ResetDeviceOVUIDCache();
        OrvelleID::SetIdentityKey(OrvelleID::DefaultIdentityKey());
    }

    platform::PreferenceStore Defaults() const { return platform::PreferenceStore(folder / "preferences"); }
    platform::SecureItemStore Keychain() const { return platform::SecureItemStore(folder / "secure-items"); }
    void PutDefaults(const std::string& key, const std::string& text) const {
        if (text.empty()) return;
        ASSERT_TRUE(Defaults().Set(key, platform::PreferenceValue::Text(text)));
    }
    // The new locations' items keep their text as the account; the old one as its data.
    void PutKeychain(const std::string& identifier, const std::string& account,
                     const std::string& data) const {
        if (account.empty() && data.empty()) return;
        ASSERT_EQ(Keychain().Add({kDeviceIdentityBundle, "", identifier}, {account, "", "", data}), 0);
    }
    std::string KeychainAccount(const std::string& identifier) const {
        platform::SecureItem item;
        return Keychain().Find({kDeviceIdentityBundle, "", identifier}, item) == 0 ? item.account : "";
    }
    std::string KeychainData(const std::string& identifier) const {
        platform::SecureItem item;
        return Keychain().Find({kDeviceIdentityBundle, "", identifier}, item) == 0 ? item.data : "";
    }

    kesto_test::TempDir folder;
};

struct StoreContents {
    std::string oldDefaults;  // "ORVELLE_OVUID"
    std::string oldKeychain;  // the bundle's item, as data
    std::string keychainName, keychainPassword, defaultsName, defaultsPassword;
};

struct IdentityCase {
    const char* name;
    StoreContents stores;
    // Expected: the identifier (empty: a new one) and the password (empty: a fresh 16-character one).
    std::string identifier;
    std::string password;
    bool oldLocationsKept;
};

TEST_F(DeviceIdentityTest, RetrievalFindsMovesOrMakesTheIdentity) {
    const std::string a = Bytes(1), b = Bytes(100), c = Bytes(200);
    const std::string cName = Encipher(c, kDefaultKey), aName = Encipher(a, kDefaultKey);
    const std::string cPassword = Encipher("Pass1234word5678", kDefaultKey);
    const IdentityCase cases[] = {
        {"empty stores", {}, "", "", false},
        {"old identity in the user defaults only", {Plist(a), "", "", "", "", ""}, a, "", false},
        {"old keychain value against a different user-defaults value",
         {Plist(b), Plist(a), "", "", "", ""},
         a,
         "",
         false},
        {"old keychain value only, upper-case and spread",
         {"", " " + Upper(Plist(a)) + "\n", "", "", "", ""},
         a,
         "",
         false},
        {"new locations complete in the user defaults only",
         {"", "", "", "", cName, cPassword},
         c,
         "Pass1234word5678",
         false},
        {"new locations complete in the keychain only",
         {"", "", cName, cPassword, "", ""},
         c,
         "Pass1234word5678",
         false},
        {"the keychain's pair before the user defaults'",
         {"", "", cName, cPassword, aName, Encipher("other", kDefaultKey)},
         c,
         "Pass1234word5678",
         false},
        {"a four-letter password cut at its padding",
         {"", "", "", "", cName, Encipher("abcd    ", kDefaultKey)},
         c,
         "abcd",
         false},
        {"an old value of fewer than 16 bytes", {"<00112233 44556677>", "", "", "", "", ""}, "", "", true},
        {"an old value that is no data", {"ORVELLE", "", "", "", "", ""}, "", "", true},
        {"a new user name that does not decipher", {"", "", "", "", "abc", cPassword}, "", "", false},
        {"a new user name of 20 bytes",
         {"", "", "", "", Encipher(c + "more", kDefaultKey), cPassword},
         "",
         "",
         false},
        {"a user name without a password", {"", "", cName, "", "", ""}, "", "", false},
    };
    for (const IdentityCase& test : cases) {
        SCOPED_TRACE(test.name);
        OrvelleID::ResetDeviceOVUIDCache();
        for (const char* file : {"preferences", "secure-items"}) folder.Remove(file);
        const StoreContents& s = test.stores;
        PutDefaults("ORVELLE_OVUID", s.oldDefaults);
        PutKeychain(kDeviceIdentityBundle, "", s.oldKeychain);
        PutKeychain("OV_OVUN", s.keychainName, "");
        PutKeychain("OV_PS", s.keychainPassword, "");
        PutDefaults("OV_OVUN", s.defaultsName);
        PutDefaults("OV_PS", s.defaultsPassword);

        const std::optional<zephra::OVUID> ovuid = OrvelleID::RetrieveDeviceOVUID();
        ASSERT_TRUE(ovuid.has_value());
        if (test.identifier.empty()) {
            for (const std::string& known : {a, b, c}) EXPECT_NE(Identifier(*ovuid), known);
        } else {
            EXPECT_EQ(Identifier(*ovuid), test.identifier);
        }
        if (test.password.empty()) {
            EXPECT_TRUE(IsFreshPassword(ovuid->password)) << ovuid->password;
        } else {
            EXPECT_EQ(ovuid->password, test.password);
        }

        // Both new locations hold the identity, enciphered under the default key.
        std::string padded = ovuid->password;
        if (padded.size() < 8) padded.resize(8, ' ');
        for (const auto& [where, name, password] :
             {std::tuple{"user defaults", Defaults().GetText("OV_OVUN"), Defaults().GetText("OV_PS")},
              std::tuple{"keychain", KeychainAccount("OV_OVUN"), KeychainAccount("OV_PS")}}) {
            EXPECT_EQ(name.size(), 24u) << where;
            EXPECT_EQ(Decipher(name, kDefaultKey), Identifier(*ovuid)) << where;
            std::string read = Decipher(password, kDefaultKey);
            read.resize(padded.size());
            EXPECT_EQ(read, padded) << where;
        }
        EXPECT_EQ(KeychainAccount("OV_OVUN"), Defaults().GetText("OV_OVUN")) << "copied unchanged";
        EXPECT_EQ(KeychainAccount("OV_PS"), Defaults().GetText("OV_PS")) << "copied unchanged";

        if (test.oldLocationsKept) {
            EXPECT_EQ(Defaults().GetText("ORVELLE_OVUID"), s.oldDefaults);
            EXPECT_EQ(KeychainData(kDeviceIdentityBundle), s.oldKeychain);
        } else {
            EXPECT_EQ(Defaults().GetText("ORVELLE_OVUID"), "");
            platform::SecureItem item;
            EXPECT_EQ(Keychain().Find({kDeviceIdentityBundle, "", kDeviceIdentityBundle}, item),
                      platform::SecureItemStore::kItemNotFound);
        }
    }
}

TEST_F(DeviceIdentityTest, TheSecondRetrievalIsServedFromTheCache) {
    const std::optional<zephra::OVUID> first = OrvelleID::RetrieveDeviceOVUID();
    ASSERT_TRUE(first.has_value());
    ASSERT_TRUE(std::filesystem::exists(folder / "preferences"));
    for (const char* file : {"preferences", "secure-items"}) ASSERT_TRUE(folder.Remove(file));
    PutDefaults("OV_OVUN", Encipher(Bytes(3), kDefaultKey));
    PutDefaults("OV_PS", Encipher("another1", kDefaultKey));

    const std::optional<zephra::OVUID> second = OrvelleID::RetrieveDeviceOVUID();
    ASSERT_TRUE(second.has_value());
    EXPECT_EQ(Identifier(*second), Identifier(*first));
    EXPECT_EQ(second->password, first->password);
    EXPECT_FALSE(std::filesystem::exists(folder / "secure-items")) << "the stores were not touched";
    EXPECT_EQ(Defaults().GetText("OV_PS"), Encipher("another1", kDefaultKey));
}

TEST_F(DeviceIdentityTest, UnderAnotherKeyTheStoredTextsAreAbsent) {
    const std::optional<zephra::OVUID> first = OrvelleID::RetrieveDeviceOVUID();
    ASSERT_TRUE(first.has_value());
    OrvelleID::ResetDeviceOVUIDCache();
    OrvelleID::IdentityKey other{};
    for (int i = 0; i < 16; ++i) other[i] = static_cast<std::uint8_t>(i % 4 == 0 ? i / 4 + 1 : 0);
    OrvelleID::SetIdentityKey(other);

    const std::optional<zephra::OVUID> second = OrvelleID::RetrieveDeviceOVUID();
    ASSERT_TRUE(second.has_value());
    EXPECT_NE(Identifier(*second), Identifier(*first));
    EXPECT_TRUE(IsFreshPassword(second->password));
    // The new identity is kept under the key in force.
    EXPECT_EQ(Decipher(Defaults().GetText("OV_OVUN"), kOtherKey), Identifier(*second));
    EXPECT_EQ(Decipher(KeychainAccount("OV_PS"), kOtherKey), second->password);
}

TEST_F(DeviceIdentityTest, IdentitiesMadeOneAfterTheOtherDiffer) {
    const std::optional<zephra::OVUID> one = OrvelleID::CreateNewOvuid();
    const std::optional<zephra::OVUID> two = OrvelleID::CreateNewOvuid();
    ASSERT_TRUE(one.has_value() && two.has_value());
    EXPECT_NE(Identifier(*one), Identifier(*two));
    const std::string first = OrvelleID::CreateRandomPassword(), second = OrvelleID::CreateRandomPassword();
    EXPECT_TRUE(IsFreshPassword(first)) << first;
    EXPECT_NE(first, second);

    const std::optional<zephra::OVUID> stored = OrvelleID::RetrieveDeviceOVUID();
    OrvelleID::ResetDeviceOVUIDCache();
    for (const char* file : {"preferences", "secure-items"}) ASSERT_TRUE(folder.Remove(file));
    const std::optional<zephra::OVUID> again = OrvelleID::RetrieveDeviceOVUID();
    ASSERT_TRUE(stored.has_value() && again.has_value());
    EXPECT_NE(Identifier(*stored), Identifier(*again));
    EXPECT_NE(stored->password, again->password);
}

TEST_F(DeviceIdentityTest, RetrievalsAtTheSameTimeAgreeOnOneIdentity) {
    std::vector<std::optional<zephra::OVUID>> seen(4);
    std::vector<std::thread> threads;
    for (auto& slot : seen) threads.emplace_back([&slot] { slot = OrvelleID::RetrieveDeviceOVUID(); });
    for (std::thread& thread : threads) thread.join();
    for (const auto& ovuid : seen) {
        ASSERT_TRUE(ovuid.has_value());
        EXPECT_EQ(Identifier(*ovuid), Identifier(*seen[0]));
        EXPECT_EQ(ovuid->password, seen[0]->password);
    }
    EXPECT_EQ(Decipher(Defaults().GetText("OV_OVUN"), kDefaultKey), Identifier(*seen[0])) << "the one kept";
}

TEST(DeviceIdentityTexts, StoredTextsAndPropertyListData) {
    const std::string bytes = Bytes(9);
    const std::string stored = OrvelleID::EncryptAndEncode(bytes.data(), bytes.size());
    EXPECT_EQ(stored, Encipher(bytes, kDefaultKey));
    EXPECT_EQ(OrvelleID::DecodeAndDecrypt(stored), bytes);
    EXPECT_EQ(OrvelleID::EncryptAndEncode("1234567", 7), "") << "shorter than 8 bytes";
    for (const char* refused : {"", "QUJD", "QUJDRA==", "QUJDREVG", "!!!!"}) {
        EXPECT_FALSE(OrvelleID::DecodeAndDecrypt(refused).has_value()) << refused;
    }

    const std::uint8_t data[] = {0x00, 0x1f, 0xa0, 0xff, 0x10, 0x20};
    EXPECT_EQ(OrvelleID::PropertyListDataText(data, sizeof(data)), "<001fa0ff 1020>");
    EXPECT_EQ(OrvelleID::PropertyListDataText(data, 4), "<001fa0ff>");
    const std::pair<const char*, std::string> parses[] = {
        {"<001fa0ff 1020>", std::string("\x00\x1f\xa0\xff\x10\x20", 6)},
        {"  <001FA0FF\n1020>\t", std::string("\x00\x1f\xa0\xff\x10\x20", 6)},
        {"<00 1f a0>", std::string("\x00\x1f\xa0", 3)},
        {"<>", ""},
    };
    for (const auto& [text, expected] : parses) {
        std::string read;
        EXPECT_TRUE(OrvelleID::ParsePropertyListData(text, read)) << text;
        EXPECT_EQ(read, expected) << text;
    }
    for (const char* refused :
         {"", "<", ">", "<0>", "<0 0>", "<0g>", "001f", "<001f>x", "x<001f>", "\"text\""}) {
        std::string read = "stale";
        EXPECT_FALSE(OrvelleID::ParsePropertyListData(refused, read)) << refused;
        EXPECT_EQ(read, "") << refused;
    }
}

}  // namespace
