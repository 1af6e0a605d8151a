#pragma once
// What the community tests share: a larkserver with the community routes'
// control calls, a recording community client, the captured log, and the
// pump that runs a manager's updates until something happened.

#include <gtest/gtest.h>
#include <json/reader.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "lib/ovsociallib/src/ovlive/Community.h"
#include "lib/ovsociallib/src/ovlive/OVWTManager.h"
#include "lib/ovsociallib/src/vonder/Vonder.h"
#include "master_libs/Kesto/testing/StepUntil.h"
#include "server/testing/ServerFixture.h"

namespace sociallib_test {

// Three users: ann and bob play game 7, cat plays game 9; ann is friends
// with both; bob and cat have scores on leaderboard 1. No avatars: each test
// adds its own pictures (AddAvatars).
inline Json::Value CommunityUsersSeed() {
    const std::string seed = R"({
      "users": [
        {"name": "ann", "password": "pw-ann", "email": "ann@example.org", "country": "DE", "first_name": "Ann",
         "last_name": "Lee", "female": true, "birthday": "1990-01-02", "reputation": 42, "trophies": 10,
         "avatar_id": "av-ann", "image_time": "1700", "current_game": "7"},
        {"name": "bob", "password": "pw-bob", "email": "bob@example.org", "country": "FR", "avatar_id": "av-bob",
         "image_time": "1800", "current_game": "7", "language": "fr", "state": 2},
        {"name": "cat", "password": "pw-cat", "country": "IT", "current_game": "9"}
      ],
      "friends": [["ann", "bob"], ["ann", "cat"]],
      "scores": [{"user": "bob", "leaderboard": 1, "t": 1, "score": 1100},
                 {"user": "cat", "leaderboard": 1, "t": 1, "score": 1200}]
    })";
    Json::Value root;
    std::string error;
    const std::unique_ptr<Json::CharReader> reader(Json::CharReaderBuilder().newCharReader());
    reader->parse(seed.data(), seed.data() + seed.size(), &root, &error);
    return root;
}

// The seed's avatars: ann's picture, then bob's, each in Base64.
inline void AddAvatars(Json::Value& seed, const std::string& ann, const std::string& bob) {
    seed["avatars"] = Json::Value(Json::arrayValue);
    for (const auto& [id, picture] : {std::pair{"av-ann", ann}, std::pair{"av-bob", bob}}) {
        Json::Value avatar(Json::objectValue);
        avatar["id"] = id;
        avatar["picture"] = picture;
        seed["avatars"].append(avatar);
    }
}

// A test's own larkserver and its community routes.
class CommunityServer {
public:
    bool start() { return server.start(); }
    std::string configBase() const { return server.servicesUrl(); }
    std::string communityUrl() const { return server.servicesUrl() + "/ope/community"; }

    // A per-function answer: its reply, or no answer, or a closed connection.
    bool script(int function, const std::string& reply, bool noAnswer = false, bool close = false) {
        Json::Value body(Json::objectValue);
        body["function"] = function;
        if (!noAnswer && !close) body["reply"] = reply;
        if (noAnswer) body["no_answer"] = true;
        if (close) body["close"] = true;
        return server.control("POST", "/community/scripts", body);
    }
    // Sets (a text) or removes (null) configuration entries.
    bool setConfig(const Json::Value& entries) {
        Json::Value body(Json::objectValue);
        body["entries"] = entries;
        return server.control("PUT", "/community/config", body);
    }
    // The request texts the community routes kept, in arrival order.
    std::vector<std::string> texts() {
        Json::Value reply;
        std::vector<std::string> out;
        if (!server.control("GET", "/community/requests", Json::Value(), &reply)) return out;
        for (const Json::Value& entry : reply["requests"]) out.push_back(entry["text"].asString());
        return out;
    }

    larkserver_test::ServerFixture server;
};

// Every outcome the community client heard, in order, as "success 1 <payload>",
// "failure 1 40", "server error 61 500", "network error", "sending".
class RecordingClient : public sociallib::ICommunityClient {
public:
    void OnSendStarted() override { sends++; }
    void OnRequestSuccess(int functionId, const std::string& payload) override {
        events.push_back("success " + std::to_string(functionId) + " " + payload);
    }
    void OnRequestFailure(int functionId, int errorId) override {
        events.push_back("failure " + std::to_string(functionId) + " " + std::to_string(errorId));
    }
    void OnServerError(int functionId, int httpStatus) override {
        events.push_back("server error " + std::to_string(functionId) + " " + std::to_string(httpStatus));
    }
    void OnNetworkError() override { events.push_back("network error"); }

    int sends = 0;
    std::vector<std::string> events;
};

using kesto_test::StepUntil;

// Runs the manager's updates until `done`.
inline bool UpdateUntil(sociallib::OVWTManager& manager, const std::function<bool()>& done) {
    return StepUntil([&manager] { manager.Update(); }, done);
}

// What the community code logs while it lives (vonder_log's lines).
class CapturedLog {
public:
    CapturedLog() {
        vonder_setLogSink([this](const std::string& line) { lines.push_back(line); });
    }
    ~CapturedLog() { vonder_setLogSink(nullptr); }
    CapturedLog(const CapturedLog&) = delete;
    CapturedLog& operator=(const CapturedLog&) = delete;
    bool Has(const std::string& part) const {
        for (const std::string& line : lines)
            if (line.find(part) != std::string::npos) return true;
        return false;
    }
    std::vector<std::string> lines;
};

// A test's server, and a request manager on an injected clock that trusts
// the server's certificate, with what components need around it. The
// manager goes first at the end, so components still waiting hear "606".
//
// A test's own setting-up goes in SetUpWithServer, which runs only once the
// server has started and the manager is there: a server that did not start
// fails the test with its reason, and nothing goes on to a missing manager.
class CommunityFixture : public ::testing::Test {
protected:
    void SetUp() final {
        ASSERT_TRUE(server.start()) << server.server.lastError();
        sociallib::OVWTManager::Settings settings;
        settings.monotonicMs = [this] { return nowMs.load(); };
        settings.caFile = server.server.caFile();
        manager = std::make_unique<sociallib::OVWTManager>(settings);
        context = std::make_unique<sociallib::CommunityContext>(
            sociallib::CommunityContext{*manager, client, config, communitySettings});
        SetUpWithServer();
    }
    virtual void SetUpWithServer() {}
    void TearDown() override {
        manager.reset();
        EXPECT_TRUE(server.server.stop()) << server.server.errorOutput();
    }
    // Every component made afterwards sends to the community route, version
    // "3", game 7.
    void UseCommunityRoute() {
        config.table["VonderURL"] = server.communityUrl();
        config.table["VonderPHPVerNo"] = "3";
        config.gameId = 7;
    }

    CommunityServer server;
    RecordingClient client;
    sociallib::CommunityConfig config;
    sociallib::CommunitySettings communitySettings;
    std::atomic<std::int64_t> nowMs{5000};
    std::unique_ptr<sociallib::OVWTManager> manager;
    std::unique_ptr<sociallib::CommunityContext> context;
};

}  // namespace sociallib_test
