#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

#include "lib/zephra/source/DeviceDescription.h"
#include "lib/zephra/source/DeviceStores.h"
#include "lib/zephra/source/tests/DeviceTestSupport.h"
#include "master_libs/Kesto/testing/TempDir.h"
#include "platform/device/DeviceInfo.h"
#include "platform/keystore/SecureItemStore.h"
#include "webtools/Codecs.h"

namespace {

const char kDeviceDescriptionBundle[] = "org.larkhollow.test";
const char kInstallId[] = "00112233445566778899aabbccddeeff";

// The machine's locale and languages under a fixed model.
class TestDevice : public platform::LinuxDeviceInfo {
public:
    std::string GetMachineModel() override { return "TestModel"; }
};

// Sets or unsets one environment variable for the life of the object.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : m_name(name) {
        if (const char* old = std::getenv(name)) m_old = old;
        if (value != nullptr) {
            ::setenv(name, value, 1);
        } else {
            ::unsetenv(name);
        }
    }
    ~ScopedEnv() {
        if (m_old) {
            ::setenv(m_name, m_old->c_str(), 1);
        } else {
            ::unsetenv(m_name);
        }
    }

private:
    const char* m_name;
    std::optional<std::string> m_old;
};

bool IsUuid(const std::string& text) {
    if (text.size() != 36) return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        const char c = text[i];
        if (dash ? c != '-' : !((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'))) return false;
    }
    return true;
}

class DeviceDescriptionTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(folder.Path().empty());
        zephra::SetDeviceStoreFolder(folder.Path(), kDeviceDescriptionBundle);
    }
    void TearDown() override {
        zephra::SetDeviceProvider({});
        zephra::SetDeviceStoreFolder("");
    }
    void UseInstallId(const char* id) {
        zephra::DeviceProvider provider;
        provider.device = std::make_shared<TestDevice>();
        if (id != nullptr) {
            provider.installId = [id](std::string& out) {
                out = id;
                return true;
            };
        }
        zephra::SetDeviceProvider(provider);
    }

    kesto_test::TempDir folder;
    ScopedEnv all{"LC_ALL", nullptr};
    ScopedEnv messages{"LC_MESSAGES", nullptr};
    ScopedEnv language{"LANGUAGE", nullptr};
};

TEST_F(DeviceDescriptionTest, TheSixTextsFollowTheLocale) {
    UseInstallId(kInstallId);
    // MD5 of "02:11:22:33:44:55", the address the install id makes.
    const std::string id = "5e7e452561acd4ade4111d4ee8f4ec56";
    const std::string description = "md5mac=" + id + " idfv=00112233-4455-6677-8899-AABBCCDDEEFF ";
    const std::pair<const char*, zephra::DeviceTexts> cases[] = {
        {"de_DE.UTF-8", {"TestModel", "N/A", "DE", "de", description, id}},
        {"pt_BR.UTF-8", {"TestModel", "N/A", "BR", "pt", description, id}},
        {"C", {"TestModel", "N/A", "XX", "en", description, id}},
        {nullptr, {"TestModel", "N/A", "XX", "en", description, id}},
    };
    for (const auto& [lang, expected] : cases) {
        ScopedEnv env("LANG", lang);
        zephra::DeviceTexts texts;
        texts.fill("stale");
        zephra::GetDeviceInfo(texts);
        EXPECT_EQ(texts, expected) << (lang != nullptr ? lang : "unset");
    }
    EXPECT_EQ(zephra::GetAdvertisingIdentifier(), "");
    EXPECT_EQ(zephra::GetVendorIdentifier(), "00112233-4455-6677-8899-AABBCCDDEEFF");
}

TEST_F(DeviceDescriptionTest, TheDeviceIdIsTheMd5OfTheShellsAddress) {
    for (const char* installId : {kInstallId, "fedcba98765432100123456789abcdef"}) {
        UseInstallId(installId);
        std::string address;
        ASSERT_TRUE(platform::InstallIdAddress(installId, address));
        char digest[33];
        ASSERT_EQ(ovwebtools::Md5HexDigest(address.data(), address.size(), digest), 1);
        std::string lower = digest;
        for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        zephra::DeviceTexts texts;
        zephra::GetDeviceInfo(texts);
        EXPECT_EQ(texts[zephra::kDeviceId], lower) << installId;
        EXPECT_EQ(texts[zephra::kDeviceDescription].rfind("md5mac=" + lower + " idfv=", 0), 0u) << installId;
    }
    EXPECT_FALSE(std::filesystem::exists(folder / "secure-items")) << "no fallback id was kept";
}

TEST_F(DeviceDescriptionTest, WithoutInstallIdAKeptUuidIsTheDeviceId) {
    UseInstallId(nullptr);
    zephra::DeviceTexts texts;
    zephra::GetDeviceInfo(texts);
    const std::string id = texts[zephra::kDeviceId];
    EXPECT_TRUE(IsUuid(id)) << id;
    EXPECT_EQ(texts[zephra::kDeviceDescription], "md5mac=" + id + " ") << "no vendor or advertising id";
    EXPECT_EQ(zephra::GetVendorIdentifier(), "");
    platform::SecureItem item;
    ASSERT_EQ(platform::SecureItemStore(folder / "secure-items")
                  .Find({kDeviceDescriptionBundle, "", "ORVELLE_OVDID"}, item),
              0);
    EXPECT_EQ(item.account, id);

    zephra::GetDeviceInfo(texts);
    EXPECT_EQ(texts[zephra::kDeviceId], id) << "made once";

    // A second process finds the same id.
    const std::optional<std::string> seen = zephra_test::TextFromChild([] {
        zephra::DeviceTexts childTexts;
        zephra::GetDeviceInfo(childTexts);
        return childTexts[zephra::kDeviceId];
    });
    ASSERT_TRUE(seen.has_value());
    EXPECT_EQ(*seen, id);
}

}  // namespace
