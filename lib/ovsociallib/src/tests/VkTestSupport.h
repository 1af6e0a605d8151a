#pragma once
// What the VK tests share: a device (a social client reading a configuration
// that names VK with its application id, which reaches the adapter through
// the loader's setter; the VK adapter over the test's settings; the web
// request manager on the clock the test moves), the pump that runs one
// request to its end, and the log it captured. VkNetworkTest adds a
// larkserver seeded with VK accounts (ann with a picture, "Terror Ann", cy),
// the browser signed in as ann for the application, and the VK requests it
// recorded; every test ends checking that no log line held a token.

#include <gtest/gtest.h>
#include <json/reader.h>
#include <json/value.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "lib/ovsociallib/src/ClientSNSInterface.h"
#include "lib/ovsociallib/src/adapters/vk/VKOVSocialLib.h"
#include "lib/ovsociallib/src/adapters/vk/VkSNSWrapper.h"
#include "lib/ovsociallib/src/ovlive/OVWTManager.h"
#include "server/testing/ServerFixture.h"
#include "webtools/Log.h"

namespace sociallib_test {

constexpr const char* kVkAppId = "5601";
constexpr const char* kVkToken = "c0ffee-token-of-ann";
constexpr const char* kAnn = "11";
constexpr const char* kTerror = "12";
constexpr const char* kCy = "13";

// Every line the web tools' log (and the social library's, which goes there) printed.
class VkLog {
public:
    VkLog() {
        ovwebtools::SetLogSink([this](int, const std::string& text) {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_lines.push_back(text);
        });
    }
    ~VkLog() { ovwebtools::SetLogSink(nullptr); }
    VkLog(const VkLog&) = delete;
    VkLog& operator=(const VkLog&) = delete;
    std::vector<std::string> Lines() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_lines;
    }
    int Count(const std::string& part) {
        int count = 0;
        for (const std::string& line : Lines()) count += line.find(part) != std::string::npos ? 1 : 0;
        return count;
    }

private:
    std::mutex m_mutex;
    std::vector<std::string> m_lines;
};

class VkDevice {
public:
    // `serverUrl` and `caFile`: the server the VK API is on (empty: none);
    // `download` (unset: the real download) fetches pictures; `adjust` changes
    // the adapter's settings before it is made. The wall clock is `wallMs`.
    VkDevice(const std::string& serverUrl, const std::string& caFile, const std::string& config,
             sociallib::VKSettings::Downloader download = {},
             const std::function<void(sociallib::VKSettings&)>& adjust = {}) {
        settings.download = std::move(download);
        settings.nowMs = [this] { return wallMs.load(); };
        sociallib::OVWTManager::Settings managerSettings;
        managerSettings.monotonicMs = [this] { return nowMs.load(); };
        managerSettings.caFile = caFile;
        manager = std::make_unique<sociallib::OVWTManager>(managerSettings);
        settings.serverUrl = serverUrl;
        settings.downloadLimits.caFile = caFile;
        if (adjust) adjust(settings);
        sociallib::ClientSNSInterface::Settings client;
        client.readFile = [config](const char*) { return config; };
        client.setters.vkAppId = [this](const std::string& id) { settings.appId = id; };
        client.makeAdapter = [this](int id) -> std::unique_ptr<sociallib::SNSWrapperBase> {
            if (id != sociallib::CLIENT_SNS_VK) return nullptr;
            auto made = std::make_unique<sociallib::VkSNSWrapper>(settings);
            adapter = made.get();
            return made;
        };
        client.manager = manager.get();
        client.monotonicMs = [this] { return nowMs.load(); };
        social = std::make_unique<sociallib::ClientSNSInterface>(std::move(client));
    }
    // The manager goes first: what it still holds hears "606" while the adapter lives.
    ~VkDevice() { manager.reset(); }

    sociallib::VKOVSocialLib& Glue() { return adapter->Glue(); }
    // What the login screen leaves behind: the user, the token, logged in.
    void SignIn(const std::string& userId = kAnn) {
        Glue().SetUserId(userId);
        Glue().SetAccessToken(kVkToken);
        Glue().SetLoggedIn(true);
    }
    bool Init() {
        social->initSNS(sociallib::CLIENT_SNS_VK);
        return Finish().m_state == sociallib::SNS_REQUEST_STATE_SUCCESS;
    }
    // Queues a VK request of `type` served by `operation`, with its parameters written by `params`.
    void Push(int type, sociallib::SNSOperation operation,
              const std::function<void(sociallib::SNSRequestState&)>& params = {}) {
        auto request = std::make_unique<sociallib::SNSRequestState>(sociallib::CLIENT_SNS_VK, operation, type,
                                                                    sociallib::SNS_RESPONSE_NONE,
                                                                    sociallib::SNS_REQUEST_STATE_INACTIVE);
        if (params) params(*request);
        social->pushRequest(std::move(request));
    }
    // Runs updates (2 ms apart, 20 s at most) until `done`.
    bool UpdateUntil(const std::function<bool()>& done) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!done()) {
            if (std::chrono::steady_clock::now() > until) return false;
            if (social->update()) return done();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }
    // Runs the front request to its end and hands it back, removed from the queue.
    sociallib::SNSRequestState Finish() {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!social->update()) {
            if (std::chrono::steady_clock::now() > until) {
                ADD_FAILURE() << "the request did not finish";
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        sociallib::SNSRequestState done = *social->getCurrentActiveRequestState();
        social->removeCurrentRequestIfDone();
        return done;
    }
    sociallib::SNSRequestState Run(int type, sociallib::SNSOperation operation,
                                   const std::function<void(sociallib::SNSRequestState&)>& params = {}) {
        Push(type, operation, params);
        return Finish();
    }

    std::atomic<std::int64_t> nowMs{10000};
    std::atomic<std::int64_t> wallMs{1700000000000};
    sociallib::VKSettings settings;
    std::unique_ptr<sociallib::ClientSNSInterface> social;
    std::unique_ptr<sociallib::OVWTManager> manager;
    sociallib::VkSNSWrapper* adapter = nullptr;
};

inline std::string VkConfig(const std::string& appId) {
    return R"({"snsConfig":{"iPhone":{"VK":{"appID":")" + appId + R"("}}}})";
}

// A scripted answer and how it ends the request it answers.
struct VkAnswerCase {
    const char* name;
    int status;
    std::string body;
    int state;
    std::string text;
};

// A request as the server logged it: method, path, TLS, and its query fields in order.
struct VkSent {
    std::string path;
    larkserver_test::Fields fields;
    bool tls = false;
    std::string target;
};

class VkNetworkTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(server.start()) << server.lastError();
        Json::Value seed;
        const std::string text = std::string(R"({
            "accounts": [{"id": "11", "handle": "ann", "name": "Ann Lee", "gender": "female", "country": 1},
                         {"id": "12", "handle": "terror", "name": "Terror Ann", "gender": "male"},
                         {"id": "13", "handle": "cy", "name": "Cy"}],
            "sign_ins": [{"app": ")") +
                                 kVkAppId + R"(", "account": "11"}]})";
        Json::CharReaderBuilder builder;
        std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
        std::string error;
        ASSERT_TRUE(reader->parse(text.data(), text.data() + text.size(), &seed, &error)) << error;
        ASSERT_TRUE(server.control("POST", "/simnet/vk/seed", seed)) << server.lastError();
        ASSERT_TRUE(server.putPicture("vk", kAnn, "JPEG ann"));
        device = std::make_unique<VkDevice>(server.servicesUrl(), server.caFile(), VkConfig(kVkAppId));
        ASSERT_NE(device->adapter, nullptr);
    }
    void TearDown() override {
        device.reset();
        for (const std::string& line : log.Lines()) {
            EXPECT_EQ(line.find(kVkToken), std::string::npos) << "a log line holds the token: " << line;
            const std::size_t key = line.find("access_token=");
            if (key != std::string::npos) {
                EXPECT_EQ(line.compare(key, 16, "access_token=***"), 0)
                    << "a log line holds a token: " << line;
            }
        }
        EXPECT_TRUE(server.stop()) << server.errorOutput();
    }

    // The VK requests the server logged after `since`.
    std::vector<VkSent> Sent(uint64_t since) {
        std::vector<VkSent> sent;
        for (const larkserver_test::LoggedRequest& logged : server.requests(since))
            if (logged.path.rfind("/vk/", 0) == 0)
                sent.push_back({logged.path, logged.queryFields, logged.tls, logged.target});
        return sent;
    }
    // A scripted answer to the next request of `path` (held until released, with `hold`).
    bool Script(int status, const std::string& body, bool hold = false,
                const std::string& path = "/vk/method/getProfiles") {
        Json::Value script(Json::objectValue);
        script["path"] = path;
        script["times"] = 1;
        if (hold) {
            script["hold"] = true;
        } else {
            script["status"] = status;
            script["body"] = body;
        }
        return server.addScript(script) > 0;
    }

    VkLog log;
    larkserver_test::ServerFixture server;
    std::unique_ptr<VkDevice> device;
};

}  // namespace sociallib_test
