#pragma once
// What the Sina Weibo and Renren tests share: a device (a social client
// reading a configuration that names one network with its keys, which reach
// the platform class through the loader's setters; that network's adapter
// over the test's settings), the pump that runs one request to its end, and
// a larkserver seeded with the network's accounts (ann 11 with a picture,
// bo 12, cy 13, friends of ann) whose requests the tests read. Every test
// ends checking that no log line held a token or the secret.
#include <gtest/gtest.h>
#include <json/reader.h>
#include <json/value.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "lib/ovsociallib/src/ClientSNSInterface.h"
#include "lib/ovsociallib/src/tests/VkTestSupport.h"
#include "master_libs/Kesto/testing/TempDir.h"
#include "server/testing/ServerFixture.h"

namespace sociallib_test {

constexpr const char* kPicture = "PNG of ann";

template <typename Adapter, typename Settings>
class NetDevice {
public:
    // `tweak` changes the client interface's settings last (its clock, its time-out).
    NetDevice(int network, const std::string& config, Settings adapterSettings,
              const std::function<void(sociallib::PlatformSetters&)>& setters,
              const std::function<void(sociallib::ClientSNSInterface::Settings&)>& tweak = {})
        : settings(std::move(adapterSettings)) {
        sociallib::ClientSNSInterface::Settings client;
        client.readFile = [config](const char*) { return config; };
        setters(client.setters);
        if (tweak) tweak(client);
        client.makeAdapter = [this, network](int id) -> std::unique_ptr<sociallib::SNSWrapperBase> {
            if (id != network) return nullptr;
            auto made = std::make_unique<Adapter>(settings);
            adapter = made.get();
            return made;
        };
        social = std::make_unique<sociallib::ClientSNSInterface>(std::move(client));
        m_network = network;
    }
    bool Init() {
        social->initSNS(m_network);
        return Finish().m_state == sociallib::SNS_REQUEST_STATE_SUCCESS;
    }
    void Push(int type, sociallib::SNSOperation operation,
              const std::function<void(sociallib::SNSRequestState&)>& params = {}) {
        auto request = std::make_unique<sociallib::SNSRequestState>(
            m_network, operation, type, sociallib::SNS_RESPONSE_NONE, sociallib::SNS_REQUEST_STATE_INACTIVE);
        if (params) params(*request);
        social->pushRequest(std::move(request));
    }
    // Runs updates (2 ms apart, 20 s at most) until `done`.
    bool UpdateUntil(const std::function<bool()>& done) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!done()) {
            if (std::chrono::steady_clock::now() > until) return false;
            social->update();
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

    Settings settings;
    std::unique_ptr<sociallib::ClientSNSInterface> social;
    Adapter* adapter = nullptr;

private:
    int m_network = 0;
};

// A request as the server logged it: method, path and its fields (query or form) in order.
struct NetSent {
    std::string method;
    std::string path;
    larkserver_test::Fields fields;
};

inline void WriteIds(sociallib::SNSRequestState& request, const std::vector<std::string>& ids) {
    request.writeParamCount(1);
    request.writeStringArrayParam(ids);
}

inline void WriteInts(sociallib::SNSRequestState& request, const std::vector<int>& values) {
    request.writeParamCount(static_cast<int>(values.size()));
    for (const int value : values) request.writeIntParam(value);
}

// Message, link, name, picture, description and the two more the builder writes.
inline void WritePost(sociallib::SNSRequestState& request, const std::vector<std::string>& texts) {
    request.writeParamCount(7);
    for (std::size_t i = 0; i < 7; ++i) request.writeStringParam(i < texts.size() ? texts[i] : std::string());
}

class NetServerTest : public ::testing::Test {
protected:
    // Seeds `network` (with `extra` accounts as JSON members) and gives ann her picture.
    void StartServer(const std::string& network, const std::string& extraAccounts = "") {
        ASSERT_TRUE(server.start()) << server.lastError();
        const std::string text =
            R"({"accounts": [{"id": "11", "handle": "ann", "name": "Ann Lee", "gender": "female"},
            {"id": "12", "handle": "bo", "name": "Bo", "gender": "male"}, {"id": "13", "handle": "cy", "name": "Cy"})" +
            extraAccounts + R"(], "friendships": [["11", "12"], ["11", "13"]]})";
        Json::Value seed;
        Json::CharReaderBuilder builder;
        std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
        std::string error;
        ASSERT_TRUE(reader->parse(text.data(), text.data() + text.size(), &seed, &error)) << error;
        ASSERT_TRUE(server.control("POST", "/simnet/" + network + "/seed", seed)) << server.lastError();
        ASSERT_TRUE(server.putPicture(network, "11", kPicture));
        m_prefix = "/simnet/" + network + "/";
    }
    // Each of `secrets` (tokens, the application secret) is in no log line.
    void ExpectLogHoldsNone(const std::vector<std::string>& secrets) {
        for (const std::string& line : log.Lines())
            for (const std::string& secret : secrets) {
                if (!secret.empty()) {
                    EXPECT_EQ(line.find(secret), std::string::npos) << "a log line: " << line;
                }
            }
    }
    void TearDown() override { EXPECT_TRUE(server.stop()) << server.errorOutput(); }

    // The network's requests the server logged after `since`.
    std::vector<NetSent> Sent(uint64_t since) {
        std::vector<NetSent> sent;
        for (const larkserver_test::LoggedRequest& logged : server.requests(since))
            if (logged.path.rfind(m_prefix, 0) == 0)
                sent.push_back({logged.method, logged.path,
                                logged.method == "POST" ? logged.formFields : logged.queryFields});
        return sent;
    }
    // A scripted answer to the next request of `path`.
    bool Script(const std::string& path, int status, const std::string& body) {
        Json::Value script(Json::objectValue);
        script["path"] = path;
        script["times"] = 1;
        script["status"] = status;
        script["body"] = body;
        return server.addScript(script) > 0;
    }
    // The network's posts in the store.
    Json::Value Posts(const std::string& network) {
        Json::Value store;
        EXPECT_TRUE(server.control("GET", "/simnet/" + network + "/store", Json::Value(), &store));
        return store["posts"];
    }

    VkLog log;
    larkserver_test::ServerFixture server;
    kesto_test::TempDir dir;

private:
    std::string m_prefix;
};

}  // namespace sociallib_test
