// Twitter through the client interface against a larkserver each test
// starts: the automatic login, the sign-in screen, the queries and posts, the
// key store's cached sign-in; every test ends checking that no log line held
// a token the client sent.
#include <gtest/gtest.h>
#include <json/reader.h>

#include <chrono>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "lib/ovsociallib/src/ClientSNSInterface.h"
#include "lib/ovsociallib/src/adapters/twitter/TwitterSNSWrapper.h"
#include "lib/ovsociallib/src/vonder/Vonder.h"
#include "master_libs/Kesto/testing/TempDir.h"
#include "platform/keystore/SecureItemStore.h"
#include "platform/social/SimNetTransport.h"
#include "server/testing/ServerFixture.h"
#include "webtools/Log.h"

namespace {

using namespace sociallib;
using platform::TwitterSignInDecision;

constexpr const char* kConfig =
    R"({"snsConfig":{"iPhone":{"Twitter":{"apiKey":"","consumerKey":"ck-test","consumerSecret":"cs-test"}}}})";
constexpr const char* kPicture = "PNG of ann";

Json::Value Parse(const std::string& text) {
    Json::Value value;
    Json::CharReaderBuilder builder;
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    std::string error;
    reader->parse(text.data(), text.data() + text.size(), &value, &error);
    return value;
}

class TwitterTest : public ::testing::Test {
protected:
    void SetUp() override {
        ovwebtools::SetLogSink([this](int, const std::string& text) {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_lines.push_back(text);
        });
        vonder_setNetworkProbe([this] { return online; });
        ASSERT_TRUE(server.start()) << server.lastError();
        ASSERT_TRUE(server.control("POST", "/simnet/twitter/seed", Parse(R"({
            "accounts": [{"id": "21", "handle": "ann", "name": "Ann Lee"},
                         {"id": "22", "handle": "bo", "name": "Bo"},
                         {"id": "23", "handle": "cy", "name": "Cy"}],
            "friendships": [["21", "22"], ["21", "23"]]})")))
            << server.lastError();
        ASSERT_TRUE(server.putPicture("twitter", "21", kPicture));
        keyStore = folder / "secure-items";
    }
    void TearDown() override {
        social.reset();
        std::vector<std::string> tokens;
        for (const larkserver_test::LoggedRequest& logged : server.requests()) {
            const std::string bearer = logged.header("Authorization");
            if (bearer.size() > 7) tokens.push_back(bearer.substr(7));
        }
        std::lock_guard<std::mutex> lock(m_mutex);
        for (const std::string& line : m_lines) {
            for (const std::string& token : tokens)
                EXPECT_EQ(line.find(token), std::string::npos) << "a log line holds a token: " << line;
            EXPECT_EQ(line.find("oauth_token"), std::string::npos) << line;
        }
        ovwebtools::SetLogSink(nullptr);
        vonder_setNetworkProbe(nullptr);
        EXPECT_TRUE(server.stop()) << server.errorOutput();
    }

    // A device naming Twitter; its adapter keeps the sign-in in the test's key store.
    void Make() {
        social.reset();
        ClientSNSInterface::Settings settings;
        settings.readFile = [](const char*) { return std::string(kConfig); };
        settings.setters.twitterApiKey = &twitterSetApiKey;
        settings.setters.twitterConsumerKey = &twitterSetConsumerKey;
        settings.setters.twitterConsumerSecret = &twitterSetConsumerSecret;
        settings.makeAdapter = [this](int network) -> std::unique_ptr<SNSWrapperBase> {
            if (network != CLIENT_SNS_TWITTER) return nullptr;
            TwitterSettings twitter;
            twitter.server.serverUrl = server.servicesUrl();
            twitter.server.caFile = server.caFile();
            twitter.server.parse = [this](const std::string& body, Json::Value& value) {
                std::lock_guard<std::mutex> lock(readersLock);
                readers.insert(std::this_thread::get_id());
                return platform::ParseAnswerJson(body, value);
            };
            twitter.keyStorePath = keyStore;
            twitter.presenter = [this] {
                ++screens;
                return decision;
            };
            auto made = std::make_unique<TwitterSNSWrapper>(twitter);
            adapter = made.get();
            return made;
        };
        social = std::make_unique<ClientSNSInterface>(std::move(settings));
        ASSERT_NE(adapter, nullptr);
    }
    // Updates until `done` (20 s at most).
    bool UpdateUntil(const std::function<bool()>& done) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!done()) {
            if (std::chrono::steady_clock::now() > until) return false;
            social->update();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }
    // INIT, then the automatic login to its end.
    void Init() {
        Make();
        social->initSNS(CLIENT_SNS_TWITTER);
        EXPECT_EQ(Finish().m_state, SNS_REQUEST_STATE_SUCCESS);
        ASSERT_TRUE(UpdateUntil([this] { return social->isSNSInitialized(CLIENT_SNS_TWITTER); }));
    }
    SNSRequestState Finish() {
        SNSRequestState* front = nullptr;
        EXPECT_TRUE(UpdateUntil([&] {
            front = social->getCurrentActiveRequestState();
            return front != nullptr && front->isFinished();
        })) << "the request did not finish";
        SNSRequestState done = front != nullptr ? *front : SNSRequestState(0, nullptr, 0, 0, 0);
        social->removeCurrentRequestIfDone();
        return done;
    }
    // Signs in as ann through the screen.
    void SignIn() {
        Init();
        decision = {TwitterSignInDecision::kAuthenticate, "ann"};
        social->login(CLIENT_SNS_TWITTER);
        ASSERT_EQ(Finish().m_state, SNS_REQUEST_STATE_SUCCESS);
        ASSERT_TRUE(adapter->isLoggedIn());
    }
    std::string Cached() {
        platform::SecureItem item;
        return platform::SecureItemStore(keyStore).Find({kTwitterKeyService, "", kTwitterOAuthKey}, item) ==
                       platform::SecureItemStore::kOk
                   ? item.data
                   : std::string();
    }
    std::vector<std::string> Paths(uint64_t since) {
        std::vector<std::string> paths;
        for (const larkserver_test::LoggedRequest& logged : server.requests(since))
            paths.push_back(logged.method + " " + logged.path);
        return paths;
    }
    int Logged(const std::string& part) {
        std::lock_guard<std::mutex> lock(m_mutex);
        int count = 0;
        for (const std::string& line : m_lines) count += line.find(part) != std::string::npos ? 1 : 0;
        return count;
    }
    bool Script(const std::string& path, const std::string& body) {
        Json::Value script(Json::objectValue);
        script["path"] = path;
        script["times"] = 1;
        script["status"] = 200;
        script["body"] = body;
        return server.addScript(script) > 0;
    }

    bool online = true;
    TwitterSignInDecision decision;
    int screens = 0;
    kesto_test::TempDir folder;
    std::string keyStore;
    larkserver_test::ServerFixture server;
    std::unique_ptr<ClientSNSInterface> social;
    TwitterSNSWrapper* adapter = nullptr;
    std::mutex readersLock;
    std::set<std::thread::id> readers;  // where the answers were read

private:
    std::mutex m_mutex;
    std::vector<std::string> m_lines;
};

TEST_F(TwitterTest, AutomaticLoginEndsInEachOfItsWays) {
    // A valid sign-in cached by an earlier run, and one the server revoked since.
    SignIn();
    const std::string valid = Cached();
    ASSERT_FALSE(valid.empty());
    screens = 0;
    struct Case {
        const char* name;
        bool online;
        std::string cached;
        bool revoke;
        const char* logged;
        bool loggedIn;
        std::vector<std::string> sent;
    };
    const std::string verify = "GET /simnet/twitter/account/verify_credentials";
    const Case cases[] = {
        {"offline", false, valid, false, "auto login failed (no internet connection).", false, {}},
        {"no token",
         true,
         "",
         false,
         "auto login failed (no token stored user needs to authorize).",
         false,
         {}},
        {"valid", true, valid, false, "auto login succeeded.", true, {verify}},
        {"revoked", true, valid, true, "auto login failed (verify token failed).", false, {verify}},
    };
    for (const Case& c : cases) {
        platform::SecureItemStore(keyStore).Delete({kTwitterKeyService, "", kTwitterOAuthKey});
        if (!c.cached.empty()) {
            platform::SecureItem item;
            item.data = c.cached;
            ASSERT_EQ(
                platform::SecureItemStore(keyStore).Add({kTwitterKeyService, "", kTwitterOAuthKey}, item), 0);
        }
        if (c.revoke) {
            ASSERT_TRUE(server.control("POST", "/simnet/twitter/revoke", Parse(R"({"account":"21"})")));
        }
        online = c.online;
        const uint64_t since = server.lastSeq();
        const int before = Logged(c.logged);
        Init();
        EXPECT_TRUE(social->isSNSInitialized(CLIENT_SNS_TWITTER)) << c.name;
        EXPECT_EQ(adapter->isLoggedIn(), c.loggedIn) << c.name;
        EXPECT_EQ(Logged(c.logged), before + 1) << c.name;
        EXPECT_EQ(Paths(since), c.sent) << c.name;
        EXPECT_EQ(screens, 0) << c.name;
        // A rejected sign-in is no longer cached.
        EXPECT_EQ(Cached().empty(), c.cached.empty() || c.revoke) << c.name;
    }
    // After the rejection the next login shows the sign-in screen.
    decision = {TwitterSignInDecision::kCancel, ""};
    social->login(CLIENT_SNS_TWITTER);
    EXPECT_EQ(Finish().m_resultString, "Twitter iOS SNS Error: Authentication canceled!");
    EXPECT_EQ(screens, 1);
}

TEST_F(TwitterTest, ARejectedTokenAtLoginAsksToSignInAgain) {
    SignIn();
    ASSERT_TRUE(server.control("POST", "/simnet/twitter/revoke", Parse(R"({"account":"21"})")));
    decision = {TwitterSignInDecision::kAuthenticate, "ann"};
    const uint64_t since = server.lastSeq();
    social->login(CLIENT_SNS_TWITTER);
    EXPECT_EQ(Finish().m_state, SNS_REQUEST_STATE_SUCCESS);
    EXPECT_EQ(screens, 2);
    EXPECT_EQ(Paths(since), (std::vector<std::string>{"GET /simnet/twitter/account/verify_credentials",
                                                      "POST /simnet/twitter/oauth/request_token",
                                                      "POST /simnet/twitter/oauth/access_token"}));
}

TEST_F(TwitterTest, AValidCachedTokenLogsInWithoutAScreen) {
    SignIn();
    Init();
    ASSERT_TRUE(adapter->isLoggedIn());
    const uint64_t since = server.lastSeq();
    social->login(CLIENT_SNS_TWITTER);
    EXPECT_EQ(Finish().m_state, SNS_REQUEST_STATE_SUCCESS);
    EXPECT_EQ(screens, 1);  // the first sign-in's only
    EXPECT_FALSE(adapter->Platform()->isShown());
    const std::vector<larkserver_test::LoggedRequest> sent = server.requests(since);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].path, "/simnet/twitter/account/verify_credentials");
    EXPECT_TRUE(sent[0].tls);
}

TEST_F(TwitterTest, TheSignInScreenEndsTheLogin) {
    struct Case {
        TwitterSignInDecision decision;
        int state;
        const char* text;
        std::vector<std::string> sent;
    };
    const Case cases[] = {
        {{TwitterSignInDecision::kAuthenticate, "ann"},
         SNS_REQUEST_STATE_SUCCESS,
         "",
         {"POST /simnet/twitter/oauth/request_token", "POST /simnet/twitter/oauth/access_token"}},
        {{TwitterSignInDecision::kFail, ""},
         SNS_REQUEST_STATE_ERROR,
         "Twitter iOS SNS Error: Authentication failed!",
         {}},
        {{TwitterSignInDecision::kCancel, ""},
         SNS_REQUEST_STATE_ERROR,
         "Twitter iOS SNS Error: Authentication canceled!",
         {}},
    };
    for (const Case& c : cases) {
        platform::SecureItemStore(keyStore).Delete({kTwitterKeyService, "", kTwitterOAuthKey});
        Init();
        decision = c.decision;
        const uint64_t since = server.lastSeq();
        social->login(CLIENT_SNS_TWITTER);
        const SNSRequestState done = Finish();
        EXPECT_EQ(done.m_state, c.state) << c.text;
        EXPECT_EQ(done.m_resultString, c.text);
        EXPECT_TRUE(done.m_dialogShown);
        EXPECT_EQ(adapter->isLoggedIn(), c.state == SNS_REQUEST_STATE_SUCCESS);
        EXPECT_FALSE(adapter->Platform()->isShown());
        EXPECT_EQ(Paths(since), c.sent) << c.text;
        EXPECT_EQ(platform::CachedOAuthField(Cached(), "screen_name"),
                  c.state == SNS_REQUEST_STATE_SUCCESS ? "ann" : "");
    }
    // Without a network no screen is shown.
    platform::SecureItemStore(keyStore).Delete({kTwitterKeyService, "", kTwitterOAuthKey});
    Init();
    online = false;
    const int shown = screens;
    social->login(CLIENT_SNS_TWITTER);
    EXPECT_EQ(Finish().m_resultString, "Twitter iOS SNS Error: No internet connection detected!");
    EXPECT_EQ(screens, shown);
}

TEST_F(TwitterTest, FriendIdsComeFromIds) {
    SignIn();
    const uint64_t since = server.lastSeq();
    social->getFriends(CLIENT_SNS_TWITTER, 2, {});
    const SNSRequestState friends = Finish();
    EXPECT_EQ(friends.m_state, SNS_REQUEST_STATE_SUCCESS);
    EXPECT_EQ(friends.m_resultList, (std::vector<std::string>{"22", "23"}));
    const std::vector<larkserver_test::LoggedRequest> sent = server.requests(since);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].queryField("screen_name"), "ann");
    EXPECT_EQ(sent[0].queryField("cursor"), "-1");

    ASSERT_TRUE(Script("/simnet/twitter/friends/ids", R"({"next_cursor":0})"));
    social->getFriends(CLIENT_SNS_TWITTER, 2, {});
    const SNSRequestState none = Finish();
    EXPECT_EQ(none.m_state, SNS_REQUEST_STATE_SUCCESS);
    EXPECT_TRUE(none.m_resultList.empty());

    social->getFriends(CLIENT_SNS_TWITTER, 0, {});
    const SNSRequestState refused = Finish();
    EXPECT_EQ(refused.m_state, SNS_REQUEST_STATE_ERROR);
    EXPECT_NE(refused.m_resultString.find("as being supported"), std::string::npos);
}

TEST_F(TwitterTest, AnswersAreReadOffTheUpdatingThread) {
    SignIn();
    social->getFriends(CLIENT_SNS_TWITTER, 2, {});
    const SNSRequestState friends = Finish();
    EXPECT_EQ(friends.m_resultList, (std::vector<std::string>{"22", "23"}));
    std::lock_guard<std::mutex> lock(readersLock);
    EXPECT_FALSE(readers.empty());
    EXPECT_EQ(readers.count(std::this_thread::get_id()), 0u) << "an update read an answer";
}

TEST_F(TwitterTest, UserDataWithAndWithoutPictures) {
    SignIn();
    for (const bool pictures : {false, true}) {
        social->getUserData(CLIENT_SNS_TWITTER, {"21", "22", "99"}, pictures);
        const SNSRequestState done = Finish();
        EXPECT_EQ(done.m_state, SNS_REQUEST_STATE_SUCCESS);
        ASSERT_EQ(done.m_userData.size(), 2u);
        const SNSUserData& ann = done.m_userData.at("21");
        EXPECT_EQ(ann.getValue("name"), "Ann Lee");
        EXPECT_EQ(ann.getValue("picture").rfind(server.servicesUrl() + "/simnet/twitter/pictures/21", 0), 0u);
        EXPECT_EQ(ann.hasData(), pictures);
        const std::string bytes(reinterpret_cast<const char*>(ann.data().getBuffer()), ann.data().getSize());
        EXPECT_EQ(bytes, pictures ? kPicture : "");
        EXPECT_EQ(done.m_userData.at("22").data().getSize(), 0u);
    }
}

TEST_F(TwitterTest, NamesAndTheFirstUser) {
    SignIn();
    social->getUserNames(CLIENT_SNS_TWITTER, {"22", "23"});
    EXPECT_EQ(Finish().m_userNames, (std::map<std::string, std::string>{{"22", "Bo"}, {"23", "Cy"}}));
    social->getName(CLIENT_SNS_TWITTER);
    EXPECT_EQ(Finish().m_resultString, "Ann Lee");
    social->getUid(CLIENT_SNS_TWITTER);
    EXPECT_EQ(Finish().m_resultString, "21");
    ASSERT_TRUE(Script("/simnet/twitter/users/lookup", "[]"));
    social->getName(CLIENT_SNS_TWITTER);
    const SNSRequestState empty = Finish();
    EXPECT_EQ(empty.m_state, SNS_REQUEST_STATE_ERROR);
    EXPECT_EQ(empty.m_resultString, "Twitter iOS SNS Error: userInfoReceived contained no data!");

    std::vector<std::string> hundred(100, "22");
    social->getUserNames(CLIENT_SNS_TWITTER, hundred);
    EXPECT_EQ(Finish().m_state, SNS_REQUEST_STATE_SUCCESS);
    hundred.push_back("23");
    social->getUserNames(CLIENT_SNS_TWITTER, hundred);
    EXPECT_EQ(Finish().m_resultString, TwitterSNSWrapper::kUserNamesCapText);
}

TEST_F(TwitterTest, PostsSendTheMessageAndTheLinksSuffix) {
    SignIn();
    struct Case {
        std::string message, link;
        int state;
        std::string status;  // what the server keeps; empty: nothing sent
    };
    const Case cases[] = {
        {"Visit my town", "https://example.org/app", SNS_REQUEST_STATE_SUCCESS,
         "Visit my town #Orvelle. App Store: https://example.org/app"},
        {"\xC3\x89t\xC3\xA9 town", "", SNS_REQUEST_STATE_SUCCESS, "\xC3\x89t\xC3\xA9 town"},
        {"", "https://example.org/app", SNS_REQUEST_STATE_ERROR, ""},
    };
    for (const Case& c : cases) {
        const uint64_t since = server.lastSeq();
        ClientSNSInterface::WallPost post;
        post.message = c.message;
        post.link = c.link;
        social->postMessageToWallWithoutDialog(CLIENT_SNS_TWITTER, post);
        const SNSRequestState done = Finish();
        EXPECT_EQ(done.m_state, c.state) << c.message;
        const std::vector<larkserver_test::LoggedRequest> sent = server.requests(since);
        if (c.status.empty()) {
            EXPECT_EQ(done.m_resultString, "Twitter iOS SNS Error: No message for publish message!");
            EXPECT_TRUE(sent.empty());
        } else {
            ASSERT_EQ(sent.size(), 1u);
            EXPECT_EQ(sent[0].formField("status"), c.status);
        }
    }
    const std::vector<std::vector<std::string>> kept = server.sql(
        "SELECT fields FROM simnet_posts WHERE network = 'twitter' AND kind = 'status' ORDER BY id");
    ASSERT_EQ(kept.size(), 2u);
    EXPECT_EQ(Parse(kept[0][0])["status"].asString(), cases[0].status);
}

TEST_F(TwitterTest, LogoutForgetsTheSignIn) {
    SignIn();
    ASSERT_FALSE(Cached().empty());
    social->logout(CLIENT_SNS_TWITTER);
    EXPECT_EQ(Finish().m_state, SNS_REQUEST_STATE_SUCCESS);
    EXPECT_FALSE(adapter->isLoggedIn());
    EXPECT_EQ(adapter->Platform()->FriendCursor(), "-1");
    EXPECT_TRUE(Cached().empty());
    // Nothing is sent without a sign-in, and the request does not wait for an answer.
    const uint64_t since = server.lastSeq();
    social->getFriends(CLIENT_SNS_TWITTER, 2, {});
    EXPECT_EQ(Finish().m_state, SNS_REQUEST_STATE_ERROR);
    EXPECT_TRUE(server.requests(since).empty());
}

TEST(TwitterReaders, FriendIdsAndUsers) {
    EXPECT_EQ(ReadTwitterFriendIds(R"({"ids":[22,"x",12345678901234567],"next_cursor":0})"),
              (std::vector<std::string>{"22", "x", "12345678901234567"}));
    for (const char* none : {"", "{", R"({"ids":{}})", "[1]"})
        EXPECT_TRUE(ReadTwitterFriendIds(none).empty());
    const std::vector<TwitterLocalFriendInfo> users =
        ReadTwitterUsers({Parse(R"({"id":21,"name":"Ann","profile_image_url":"https://p/21","x":1})"),
                          Parse(R"({"id":[1],"name":null})")});
    ASSERT_EQ(users.size(), 2u);
    EXPECT_EQ(users[0].id, "21");
    EXPECT_EQ(users[0].imageUrl, "https://p/21");
    EXPECT_EQ(users[1].id, "");
    EXPECT_EQ(users[1].name, "");
}

}  // namespace
