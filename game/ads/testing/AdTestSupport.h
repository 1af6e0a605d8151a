#pragma once
// What the ads layer's tests share: a larkserver of the test's own with the
// shipped online settings (the same key on both sides), the settings read
// as the program reads them, a URL loader trusting the server, pumping, the
// queries the server kept, and device values of a fixed install id.

#include <gtest/gtest.h>
#include <json/value.h>

#include <cctype>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "game/ads/controller/AdQuery.h"
#include "master_libs/Kesto/testing/StepUntil.h"
#include "platform/device/DeviceInfo.h"
#include "platform/web/OnlineSettings.h"
#include "platform/web/UrlLoader.h"
#include "server/testing/ServerFixture.h"
#include "webtools/Des.h"

namespace adtest {

inline constexpr const char* kInstallId = "0123456789abcdef0123456789abcdef";

inline game::ads::AdDeviceValues Device() {
    game::ads::AdDeviceValues device;
    platform::InstallIdAddress(kInstallId, device.macUpper);
    device.macLower = device.macUpper;
    for (char& c : device.macLower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    device.advertisingId = game::ads::kZeroUuid;
    device.vendorId = platform::InstallIdUuid(kInstallId);
    device.model = "x86_64";
    device.firmware = "6.1.0-test";
    device.country = "DE";
    return device;
}

// The value of `key` in a decoded query the server kept; "<absent>" without one.
inline std::string QueryValue(const Json::Value& query, const std::string& key) {
    for (const Json::Value& pair : query["pairs"])
        if (pair[0].asString() == key) return pair[1].asString();
    return "<absent>";
}

// Whether a line holds `text`.
inline bool AnyHolds(const std::vector<std::string>& lines, const std::string& text) {
    for (const std::string& line : lines)
        if (line.find(text) != std::string::npos) return true;
    return false;
}

class ServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(server.start()) << server.lastError();
        std::vector<std::string> log;
        online = platform::LoadOnlineSettings(LARK_ONLINE_SETTINGS, server.servicesUrl(), log);
        ASSERT_TRUE(log.empty()) << log.front();
        ASSERT_EQ(online.adServerKey.size(), 8u);
        platform::UrlLoaderSettings settings;
        settings.caFile = server.caFile();
        loader = std::make_unique<platform::UrlLoader>(settings);
    }
    void TearDown() override {
        loader.reset();
        EXPECT_TRUE(server.stop()) << server.lastError();
    }
    bool Pump(const std::function<bool()>& done) {
        return kesto_test::StepUntil([this] { loader->Pump(); }, done);
    }
    // The decoded queries the server kept (GET /adserver/queries).
    Json::Value Queries(const std::string& filter = "") {
        Json::Value reply;
        EXPECT_TRUE(server.control("GET", "/adserver/queries" + filter, Json::Value(), &reply))
            << server.lastError();
        return reply["queries"];
    }
    bool SetAnswer(const std::string& script, const std::string& text) {
        Json::Value body(Json::objectValue);
        body["entries"][script] = text;
        return server.control("PUT", "/adserver/answers", body);
    }

    larkserver_test::ServerFixture server;
    platform::OnlineSettings online;
    std::unique_ptr<platform::UrlLoader> loader;
};

// Restores the cipher when it ends; while it lives the cipher cannot be had.
struct CipherMissing {
    CipherMissing() { ovwebtools::ReloadDesProviderForTests("/nonexistent-provider-folder"); }
    ~CipherMissing() { ovwebtools::ReloadDesProviderForTests(""); }
};

}  // namespace adtest
