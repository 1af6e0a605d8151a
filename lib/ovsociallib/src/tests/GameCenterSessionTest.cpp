// Game Center authentication and the access token against larkserver's
// simulated game kit: what the first answer leaves in the queue, the
// requests the platform class queues when the player changes, the failures,
// and where the token comes from.
#include <regex>

#include "lib/ovsociallib/src/tests/GameCenterTestSupport.h"

namespace gamecenter_test {
namespace {

// Each test gets its own larkserver, seeded with the three accounts by Start(). The ASSERT in
// SetUp() keeps a test body from running without one. Devices are locals of the test bodies, so
// they are gone before TearDown() stops the server.
class GameCenterSession : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(network.Start()) << network.server.lastError(); }
    void TearDown() override { EXPECT_TRUE(network.server.stop()) << network.server.errorOutput(); }
    GameKitNetwork network;
};

struct FirstAnswerCase {
    const char* version;
    const char* account;
    int loginState;         // the LOGIN's state once it ended
    const char* loginText;  // in its result text
    bool token;             // whether a token came from the matches
};

// The rows share one server but each makes its own device with a new key store, so no row finds an
// item that another row kept.
TEST_F(GameCenterSession, TheFirstAnswerFinishesInitAndLeavesALoginRightBehindIt) {
    const FirstAnswerCase cases[] = {
        {"6.1", "ann", SNS_REQUEST_STATE_SUCCESS, "", true},
        {"5.1", "ann", SNS_REQUEST_STATE_SUCCESS, "", true},
        {"4.3", "ann", SNS_REQUEST_STATE_SUCCESS, "", false},  // no token below 5.0
        {"6.1", "", SNS_REQUEST_STATE_ERROR, "You weren't previously logged in", false},
        {"5.1", "", SNS_REQUEST_STATE_ERROR, "You weren't previously logged in", false},
    };
    for (const FirstAnswerCase& c : cases) {
        SCOPED_TRACE(std::string(c.version) + " '" + c.account + "'");
        GameKitDevice device(network, {c.account, c.version});
        // SignIn() is not used here because it removes the INIT and runs the LOGIN as well, and
        // this test has to see the queue while both are still in it.
        device.social->initSNS(CLIENT_SNS_GAME_CENTER);
        ASSERT_TRUE(
            device.Until([&] { return device.social->getCurrentActiveRequestState()->isFinished(); }));
        const std::vector<const SNSRequestState*> queue = device.social->queuedRequests();
        ASSERT_EQ(queue.size(), 2u);
        EXPECT_EQ(queue[0]->m_requestType, SNS_REQUEST_TYPE_INIT);
        EXPECT_EQ(queue[0]->m_state, SNS_REQUEST_STATE_SUCCESS);
        EXPECT_EQ(queue[1]->m_requestType, SNS_REQUEST_TYPE_LOGIN);
        // A LOGIN that will succeed may still be running at this point or may have ended already,
        // so both states pass. One that will fail must carry its error while it is still second in
        // the queue.
        if (c.loginState == SNS_REQUEST_STATE_SUCCESS) {
            EXPECT_TRUE(queue[1]->m_state == SNS_REQUEST_STATE_PROCESSING ||
                        queue[1]->m_state == c.loginState);
        } else {
            EXPECT_EQ(queue[1]->m_state, SNS_REQUEST_STATE_ERROR) << "failed before it came to the front";
        }
        // Finish() looks only at the front request, so the ended INIT has to go before the LOGIN
        // can be waited for.
        device.social->removeCurrentRequestIfDone();
        const SNSRequestState login = device.Finish();
        EXPECT_EQ(login.m_state, c.loginState);
        // Searching for an empty text finds it at position 0, so the successful rows accept
        // whatever result text came.
        EXPECT_NE(login.m_resultString.find(c.loginText), std::string::npos) << login.m_resultString;
        EXPECT_TRUE(device.social->isSNSInitialized(CLIENT_SNS_GAME_CENTER));
        const std::string token = device.adapter->getAccessToken();
        // A new token is the player id, an underscore and 32 lowercase hex digits, 48 characters
        // for ann. Rows without a token only require that this form does not match.
        EXPECT_EQ(std::regex_match(token, std::regex(std::string(kAnn) + "_[0-9a-f]{32}")), c.token) << token;
        // Being logged in depends on the player alone: the 4.3 row is logged in although it has no
        // token.
        EXPECT_EQ(device.adapter->isLoggedIn(), c.account[0] != '\0');
    }
    EXPECT_EQ(network.Store()["matches"].size(), 0u) << "a token made without matches makes no match";
}

TEST_F(GameCenterSession, APlayerChangeOutsideALoginQueuesALoginAndAPlayerGoneAFinishedLogout) {
    GameKitDevice device(network);
    ASSERT_EQ(device.SignIn().m_state, SNS_REQUEST_STATE_SUCCESS);
    const std::string annToken = device.adapter->getAccessToken();
    ASSERT_FALSE(annToken.empty());

    // SignIn() has taken its requests out of the queue, so what appears next comes from the player
    // change.
    device.kit->SwitchPlayer("ben");
    ASSERT_TRUE(device.Until([&] { return device.social->queueSize() > 0; }));
    EXPECT_EQ(device.QueuedTypes(), std::vector<int>{SNS_REQUEST_TYPE_LOGIN});
    const SNSRequestState login = device.Finish();
    EXPECT_EQ(login.m_state, SNS_REQUEST_STATE_SUCCESS);
    // rfind with start 0 can match only at the beginning, so this checks that the token starts
    // with ben's id and not with ann's.
    EXPECT_EQ(device.adapter->getAccessToken().rfind(std::string(kBen) + "_", 0), 0u);

    // The LOGOUT arrives already ended. It is read straight from the queue, without Finish(), to
    // show that no further update was needed to complete it.
    device.kit->SignOut();
    ASSERT_TRUE(device.Until([&] { return device.social->queueSize() > 0; }));
    const std::vector<const SNSRequestState*> queue = device.social->queuedRequests();
    ASSERT_EQ(queue.size(), 1u);
    EXPECT_EQ(queue[0]->m_requestType, SNS_REQUEST_TYPE_LOGOUT);
    EXPECT_EQ(queue[0]->m_state, SNS_REQUEST_STATE_SUCCESS);
    EXPECT_EQ(device.adapter->getAccessToken(), "");
    EXPECT_TRUE(device.adapter->Platform().achievementsDictionary().empty());
    // With the ended LOGOUT removed, a second one would show as a queue that is no longer empty.
    // Settle() is used because nothing is expected to arrive that Until() could wait for.
    device.social->removeCurrentRequestIfDone();
    device.kit->SignOut();
    device.Settle();
    EXPECT_EQ(device.social->queueSize(), 0u) << "a second sign-out changes nothing";
}

TEST_F(GameCenterSession, ALoginWithAPlayerNotAuthenticatedFails) {
    GameKitDevice device(network, {""});
    ASSERT_EQ(device.SignIn().m_state, SNS_REQUEST_STATE_ERROR);
    // The LOGIN behind the INIT failed without authenticating again. This one asks anew, which is
    // why its text differs and why two views were shown in all: one for the INIT, one for this
    // login.
    device.social->login(CLIENT_SNS_GAME_CENTER);
    const SNSRequestState login = device.Finish();
    EXPECT_EQ(login.m_state, SNS_REQUEST_STATE_ERROR);
    EXPECT_EQ(login.m_resultString,
              "GameCenterOVSocialLib:onAuthenticateHandler: ERROR: Player wasn't authenticated!");
    EXPECT_EQ(device.shown.size(), 2u) << "each authentication showed the sign-in view";
    EXPECT_EQ(device.dismissed, 2);
}

TEST_F(GameCenterSession, NoLocalPlayerFailsTheRequestThatStartedTheAuthentication) {
    GameKitDevice device(network, {"ann", "6.1", false});
    // Finish() removes the ended INIT, so the LOGIN of the second round starts from the front of
    // the queue. Comparing the type shows that the error landed on the request that was made.
    for (const int type : {SNS_REQUEST_TYPE_INIT, SNS_REQUEST_TYPE_LOGIN}) {
        if (type == SNS_REQUEST_TYPE_INIT) device.social->initSNS(CLIENT_SNS_GAME_CENTER);
        if (type == SNS_REQUEST_TYPE_LOGIN) device.social->login(CLIENT_SNS_GAME_CENTER);
        const SNSRequestState done = device.Finish();
        EXPECT_EQ(done.m_requestType, type);
        EXPECT_EQ(done.m_state, SNS_REQUEST_STATE_ERROR);
        EXPECT_EQ(done.m_resultString, GameCenterOVSocialLib::kNoLocalPlayerText);
    }
}

struct TokenCase {
    const char* name;
    std::string stored;  // the match-data item
    bool knownMatch;     // the match item names the seeded match
    std::string seeded;  // the seeded match's data
    std::string version;
    std::string expected;  // "new": a new token; else the token
};

// The stored item is read first: text after the marker is the token wherever the marker stands, so
// "x", marker, "abc" gives "abc", while a lone marker or a text without one is taken whole.
// Without an item the known match is used, then a search of the matches. Below 5.0 the matches
// give nothing.
TEST_F(GameCenterSession, TheTokenComesFromTheKeyStoreOrTheMatches) {
    const std::string marker = kMarker;
    const TokenCase cases[] = {
        {"marker and text", marker + "abc", false, "", "6.1", "abc"},
        {"the marker alone", marker, false, "", "6.1", marker},
        {"no marker", "plain-token", false, "", "6.1", "plain-token"},
        {"marker inside", "x" + marker + "abc", false, "", "6.1", "abc"},
        {"a known empty match", "", true, "", "6.1", "new"},
        {"a known match without the marker", "", true, "raw", "6.1", "raw"},
        {"the matches searched", "", false, marker + "found", "6.1", "found"},
        {"below 5.0", "", true, marker + "found", "4.3", ""},
    };
    for (const TokenCase& c : cases) {
        SCOPED_TRACE(c.name);
        GameKitNetwork fresh;  // a store of its own per case
        ASSERT_TRUE(fresh.Start());
        Json::Value seed = Parse(R"({"matches": [{"participants": ["100000000000001", ""]}]})");
        // A row with no seeded text leaves the field out altogether, so its match carries no data.
        if (!c.seeded.empty()) seed["matches"][0]["data"] = c.seeded;
        ASSERT_TRUE(fresh.server.control("POST", "/simnet/gamecenter/kit/seed", seed));
        // The seed names no id, so the one the server gave is read back for the key store item.
        const std::string matchId = fresh.Store()["matches"][0]["id"].asString();
        GameKitDevice device(fresh, {"ann", c.version});
        // Both items must be in the key store before SignIn(), since the login is what looks for
        // the token. Their names end in the player's id.
        if (!c.stored.empty()) device.Keep(std::string("GameCenterMatchData_") + kAnn, c.stored);
        if (c.knownMatch) device.Keep(std::string("GameCenterMatch_") + kAnn, matchId);
        EXPECT_EQ(device.SignIn().m_state, SNS_REQUEST_STATE_SUCCESS);
        const std::string token = device.adapter->getAccessToken();
        if (c.expected == "new") {
            EXPECT_TRUE(std::regex_match(token, std::regex(std::string(kAnn) + "_[0-9a-f]{32}"))) << token;
            // A new token is also written into the known match behind the marker, the same form
            // that the "matches searched" row reads back.
            EXPECT_EQ(fresh.Store()["matches"][0]["data"].asString(), marker + token);
        } else {
            EXPECT_EQ(token, c.expected);
        }
    }
}

}  // namespace
}  // namespace gamecenter_test

namespace gamecenter_test {
namespace {

TEST(GameCenterAvailability, TheNetworkIsSupportedFromSystem41WithTheTablesAdapter) {
    // The limit lies between 4.0 and 4.1; the three-part 4.1.2 shows that a longer version is
    // still compared correctly.
    for (const auto& [version, available] : std::vector<std::pair<const char*, bool>>{
             {"4.0", false}, {"4.1", true}, {"4.1.2", true}, {"6.1", true}}) {
        platform::GameKitSettings settings;
        settings.systemVersion = version;
        auto kit = std::make_shared<platform::GameKit>(settings);
        // isGameCenterAvailable() without an argument asks the kit set here, so it must be set
        // before the client interface is made. No makeAdapter is given, so the adapter comes from
        // the interface's own choice.
        SetGameKit(kit);
        ClientSNSInterface::Settings client;
        client.readFile = [](const char*) {
            return std::string(R"({"snsConfig":{"iPhone":{"GameCenter":{}}}})");
        };
        client.device.gameCenterAvailable = [] { return isGameCenterAvailable(); };
        ClientSNSInterface social(std::move(client));
        EXPECT_EQ(social.isSNSSupported(CLIENT_SNS_GAME_CENTER), available) << version;
        EXPECT_EQ(social.hasAdapter(CLIENT_SNS_GAME_CENTER), available) << version;
        // The kit is shared beyond this row, so it is cleared for the next one and for the check
        // after the loop.
        SetGameKit(nullptr);
    }
    EXPECT_FALSE(isGameCenterAvailable()) << "no kit set";
}

}  // namespace
}  // namespace gamecenter_test
