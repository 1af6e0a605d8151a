// The Facebook session against a larkserver the test starts: both login
// branches, refused and cancelled logins, the kept session, logout, the
// publish gate, the web dialogs, what is refused before anything is sent,
// the avatar's download time-out, two devices over one server, and the
// adapter in the library's table.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "lib/ovsociallib/src/adapters/facebook/FacebookParsers.h"
#include "lib/ovsociallib/src/tests/FacebookTestSupport.h"
#include "platform/keystore/SecureItemStore.h"
#include "webtools/Log.h"

namespace sociallib_test {
namespace {

using namespace sociallib;
using platform::FacebookDialogDecision;
using platform::FacebookLoginDecision;
using platform::FacebookPermissionDecision;

// Later constants in this file are built from this string. Objects at namespace scope are
// initialised in the order they are defined within one file, so it has to stay above them.
const std::string kFacebookSessionGraph = "/simnet/facebook/graph/";
// Sent compares fields exactly, so the empty field list is itself an assertion: the check carries
// nothing in its query, not even an access token.
const Sent kFacebookSessionPermissionCheck{"GET", kFacebookSessionGraph + "me/permissions", {}};
const Sent kInstallReport{
    "POST", kFacebookSessionGraph + kApp + "/activities", {{"event", "MOBILE_APP_INSTALL"}}};

// Lets a test pin the first n requests when the number that follows can vary. A list shorter than
// n comes back unchanged, so a missing request still shows up as a mismatch in the comparison.
std::vector<Sent> Head(std::vector<Sent> all, std::size_t n) {
    if (all.size() > n) all.resize(n);
    return all;
}

// The parameter count goes in first, then the filter, then the ids. Filter 0 with no ids gives the
// player's friends who use the application: for alice that is bob and carol, but not dave.
SNSRequestState FriendsOf(FacebookDevice& device, int filter, const std::vector<std::string>& ids) {
    return device.Run(SNS_REQUEST_TYPE_FRIENDS, &SNSWrapperBase::getFriends, [&](SNSRequestState& r) {
        r.writeParamCount(2);
        r.writeIntParam(filter);
        r.writeStringArrayParam(ids);
    });
}

// Goes through the publish gate, so one call may first put a permission question to the presenter
// and take an entry from device.grants.
SNSRequestState UpdateScore(FacebookDevice& device, int score) {
    return device.Run(SNS_REQUEST_TYPE_UPDATE_USER_SCORE, &SNSWrapperBase::updateUserScore,
                      [&](SNSRequestState& r) {
                          r.writeParamCount(1);
                          r.writeIntParam(score);
                      });
}

SNSRequestState GameRequest(FacebookDevice& device) {
    return device.Run(SNS_REQUEST_TYPE_GAME_REQUEST, &SNSWrapperBase::sendGameRequestToFriends,
                      [](SNSRequestState& r) {
                          r.writeParamCount(3);
                          r.writeStringArrayParam({kBob});
                          r.writeStringParam("Come");
                          r.writeStringParam("");
                      });
}

// Writes seven strings whose order matters: the second to fifth come out as link, name, picture
// and description in the request DialogResults expects. The first, "Hi", is not sent when
// actionName is empty.
SNSRequestState FeedDialog(FacebookDevice& device, const std::string& actionName) {
    return device.Run(SNS_REQUEST_TYPE_POST_TO_WALL, &SNSWrapperBase::postMessageToWall,
                      [&](SNSRequestState& r) {
                          r.writeParamCount(7);
                          for (const std::string& text :
                               {std::string("Hi"), std::string("https://l/"), std::string("N"),
                                std::string("https://l/p"), std::string("D"), actionName, std::string()})
                              r.writeStringParam(text);
                      });
}

// Google Test builds a new fixture object for each test, so each one starts its own network with
// fresh seed data. Scores, tokens and stored requests do not carry over from one test to the next.
class FacebookSession : public ::testing::Test {
protected:
    // A fatal failure here makes Google Test skip the test body, so the bodies can rely on a
    // running, seeded server.
    void SetUp() override { ASSERT_TRUE(network.Start()) << network.server.lastError(); }
    void TearDown() override { EXPECT_TRUE(network.server.stop()) << network.server.errorOutput(); }

    FacebookNetwork network;
};

TEST_F(FacebookSession, WithTheShareDialogReadPermissionsThenTheirCheckThenPublish) {
    FacebookDevice device(network, "alice");
    // Taken before Init, unlike in most of the other tests, so that the installation report falls
    // inside the compared range.
    const uint64_t since = network.server.lastSeq();
    ASSERT_TRUE(device.Init());
    const SNSRequestState login = device.Login();
    EXPECT_EQ(login.m_state, SNS_REQUEST_STATE_SUCCESS) << login.m_resultString;
    EXPECT_TRUE(login.m_dialogShown);
    device.Settle();
    const std::vector<Sent> sent = network.Since(since);
    // Order is the point here: the read permissions are asked for at login, the server is then
    // asked what was granted, and the publish permission follows as a separate request.
    EXPECT_EQ(
        Head(sent, 4),
        (std::vector<Sent>{kInstallReport,
                           {"POST",
                            "/simnet/facebook/session",
                            {{"account", "alice"}, {"app_id", kApp}, {"permissions", "email,user_birthday"}}},
                           kFacebookSessionPermissionCheck,
                           {"POST",
                            "/simnet/facebook/session/permissions",
                            {{"permissions", "publish_actions"}, {"audience", "friends"}}}}));
    // How many further checks arrive is not fixed, so the tail is tested by kind and not by count.
    // Anything other than a permission check after the fourth request fails.
    for (std::size_t i = 4; i < sent.size(); ++i)
        EXPECT_EQ(sent[i], kFacebookSessionPermissionCheck) << "the extended token's check";
    EXPECT_EQ(device.shown,
              (std::vector<std::string>{"login email,user_birthday", "publish publish_actions"}));

    // The session is the server's, kept owner-only in the key store.
    const std::string token = device.adapter->getAccessToken();
    ASSERT_EQ(token.size(), 32u) << "128 random bits";
    EXPECT_EQ(device.adapter->getAppSecret(), token);
    // An empty answer alone could also mean that no token was stored. The next query rules that
    // out by finding exactly one row, which belongs to alice.
    EXPECT_TRUE(network.server.sql("SELECT account FROM simnet_tokens WHERE token = ?1", {token}).empty())
        << "the server keeps only the token's hash";
    EXPECT_EQ(network.server.sql("SELECT account FROM simnet_tokens"),
              (std::vector<std::vector<std::string>>{{kAlice}}));
    struct stat kept {};
    ASSERT_EQ(stat((device.keys / "secure-items").c_str(), &kept), 0);
    // The mask drops the file type bits and leaves the nine permission bits; 0600 is read and
    // write for the owner and nothing for group or others.
    EXPECT_EQ(kept.st_mode & 0777, 0600u);
    platform::SecureItem item;
    // Opens the file through a second store object, so the item is read back from disk and not
    // from the device's memory. The application id is part of the item's name, which keeps
    // sessions of different applications apart.
    ASSERT_EQ(platform::SecureItemStore(device.keys / "secure-items")
                  .Find({"org.larkhollow.game", "", std::string("FacebookSession.") + kApp}, item),
              platform::SecureItemStore::kOk);
    // Searching for the token inside the data leaves the layout of the stored session open, so a
    // change of format does not break this test.
    EXPECT_NE(item.data.find(token), std::string::npos);
    EXPECT_EQ(item.account, kAlice);
}

TEST_F(FacebookSession, WithoutTheShareDialogOneCombinedRequest) {
    // The name "newcomer" is not in the seed, and false turns the share dialog off, which selects
    // the other login branch.
    FacebookDevice device(network, "newcomer", false);
    ASSERT_TRUE(device.Init());
    // Taken after Init, which has already waited for the installation report, so the exact
    // comparison below holds the login alone. Publish and read permissions travel in one request,
    // and no permission check follows it.
    const uint64_t since = network.server.lastSeq();
    EXPECT_EQ(device.Login().m_state, SNS_REQUEST_STATE_SUCCESS);
    device.Settle();
    EXPECT_EQ(network.Since(since),
              (std::vector<Sent>{{"POST",
                                  "/simnet/facebook/session",
                                  {{"account", "newcomer"},
                                   {"app_id", kApp},
                                   {"permissions", "publish_actions,email,user_birthday"}}}}));
    const Json::Value store = network.Store();
    // The new account is looked up as the last entry, which relies on the server appending to its
    // list after the five seeded accounts.
    const Json::Value& made = store["accounts"][store["accounts"].size() - 1];
    EXPECT_EQ(made["handle"].asString(), "newcomer") << "made on first sign-in";
    EXPECT_TRUE(made["uses_app"].asBool());
}

// Each scripted decision is used up by one login, so every push_back must stand directly before
// the Login it is meant for. The three outcomes all end in the error state and differ in the
// result string, the cancel flag and m_name.
TEST_F(FacebookSession, RefusedCancelledAndFailedLogins) {
    FacebookDevice device(network, "alice");
    ASSERT_TRUE(device.Init());
    const uint64_t since = network.server.lastSeq();
    device.logins.push_back({FacebookLoginDecision::kRefuse, "", {}});
    const SNSRequestState refused = device.Login();
    EXPECT_EQ(refused.m_state, SNS_REQUEST_STATE_ERROR);
    EXPECT_EQ(refused.m_resultString, "Login error\n");
    EXPECT_FALSE(refused.m_cancelledByUser);

    device.logins.push_back({FacebookLoginDecision::kCancel, "", {}});
    // A cancelled login ends in the same state as a refused one. Callers can tell them apart by
    // m_cancelledByUser, and the empty m_name leaves them no message to display.
    const SNSRequestState cancelled = device.Login();
    EXPECT_EQ(cancelled.m_state, SNS_REQUEST_STATE_ERROR);
    EXPECT_TRUE(cancelled.m_cancelledByUser);
    EXPECT_EQ(cancelled.m_name, "") << "nothing to tell the user";

    platform::FacebookError error;
    error.code = 1;
    error.description = "The login failed.";
    error.userInfo["error_msg"] = "server busy";
    error.userMessage = "Please try again later.";
    device.logins.push_back({FacebookLoginDecision::kFail, "", error});
    const SNSRequestState failed = device.Login();
    // The technical text joins the description and the "error_msg" entry with a space: "The login
    // failed." and "server busy" give "The login failed. server busy". The text meant for the
    // player travels separately in m_name.
    EXPECT_EQ(failed.m_resultString, "The login failed. server busy");
    EXPECT_EQ(failed.m_name, "Please try again later.");
    EXPECT_FALSE(failed.m_cancelledByUser);
    // The presenter's decision ends the login on the device in these three cases, so no session
    // request may reach the server.
    EXPECT_TRUE(network.Since(since).empty());
    EXPECT_FALSE(device.adapter->isLoggedIn());
}

TEST_F(FacebookSession, AKeptSessionOpensSilentlyAndLogoutForgetsIt) {
    // Declared outside the inner block so that the directory outlives the first device and the
    // second one finds the same store file in it.
    kesto_test::TempDir keys;
    {
        // The inner block destroys this device before the next one opens the store, as when a
        // program ends and is started again.
        FacebookDevice first(network, "bob", false, keys / "secure-items");
        ASSERT_TRUE(first.SignIn());
    }
    FacebookDevice again(network, "bob", false, keys / "secure-items");
    const uint64_t since = network.server.lastSeq();
    // Init alone opens the kept session; Login is not called. The exact comparison below also
    // shows that opening it sends nothing beyond the installation report.
    ASSERT_TRUE(again.Init());
    again.Settle();
    EXPECT_TRUE(again.adapter->isLoggedIn());
    EXPECT_TRUE(again.shown.empty()) << "no login screen";
    EXPECT_EQ(network.Since(since), (std::vector<Sent>{kInstallReport}));
    // Being logged in on the device says nothing about the server, so this call checks that the
    // kept token is still accepted there. Bob's one seeded friendship is with alice.
    EXPECT_EQ(List(FriendsOf(again, 0, {}).m_resultList), kAlice);

    const SNSRequestState logout = again.Run(SNS_REQUEST_TYPE_LOGOUT, &SNSWrapperBase::logout);
    EXPECT_EQ(logout.m_state, SNS_REQUEST_STATE_SUCCESS);
    EXPECT_FALSE(again.adapter->isLoggedIn());
    EXPECT_EQ(again.adapter->getAccessToken(), "");
    platform::SecureItem item;
    // Logout has to remove the stored item as well as the session in memory; otherwise the next
    // Init would sign the player in again without asking.
    EXPECT_EQ(platform::SecureItemStore(keys / "secure-items")
                  .Find({"org.larkhollow.game", "", std::string("FacebookSession.") + kApp}, item),
              platform::SecureItemStore::kItemNotFound);
    // With the session gone the request ends with the client's own login message, which names the
    // network and the request type.
    const SNSRequestState guarded = FriendsOf(again, 0, {});
    EXPECT_EQ(guarded.m_resultString,
              "ERROR: User is not logged into CLIENT_SNS_FACEBOOK SNS so they can't make request : "
              "SNS_REQUEST_TYPE_FRIENDS!\n");
}

TEST_F(FacebookSession, LogoutWithoutASessionFinishes) {
    FacebookDevice device(network, "alice");
    ASSERT_TRUE(device.Init());
    // Five seconds in place of the usual twenty: with no session to close there is nothing to wait
    // for, and a logout that never ends is reported sooner by Finish.
    const SNSRequestState logout = device.Run(SNS_REQUEST_TYPE_LOGOUT, &SNSWrapperBase::logout, {}, 5);
    EXPECT_EQ(logout.m_state, SNS_REQUEST_STATE_SUCCESS);
}

// The gate checks the granted permissions, asks the player if publishing is missing, and checks
// again before the score may go out. The grants queue steers the question: one entry for the
// login, then one for each score that is to be turned down.
TEST_F(FacebookSession, ThePublishGate) {
    FacebookDevice device(network, "alice");
    // Publishing refused at login: the login still succeeds.
    device.grants.push_back({FacebookPermissionDecision::kRefuse, {}});
    ASSERT_TRUE(device.SignIn());
    device.Settle();

    uint64_t since = network.server.lastSeq();
    // The entry pushed before SignIn was used up by the login's own publish question, so this
    // second one answers the question that UpdateScore raises.
    device.grants.push_back({FacebookPermissionDecision::kRefuse, {}});
    const SNSRequestState twice = UpdateScore(device, 10);
    EXPECT_EQ(twice.m_state, SNS_REQUEST_STATE_ERROR);
    EXPECT_EQ(twice.m_resultString, "User didn't approve publish_actions");
    // Two checks with no permission request between them: one before the question and one after
    // it. A refusal stays between the presenter and the device, so the server sees no POST.
    EXPECT_EQ(network.Since(since),
              (std::vector<Sent>{kFacebookSessionPermissionCheck, kFacebookSessionPermissionCheck}))
        << "no score sent";

    platform::FacebookError error;
    error.description = "The dialog failed.";
    device.grants.push_back({FacebookPermissionDecision::kFail, error});
    // A failure is worded differently from a refusal: the error's description is appended to a
    // fixed sentence, so the cause reaches the caller.
    EXPECT_EQ(UpdateScore(device, 10).m_resultString,
              "Facebook error: User did not accept publish permission, so the request couldn't be done. The "
              "error from request new publish permissions: The dialog failed.");

    // Granted when asked: the score goes out and the plain true ends it.
    since = network.server.lastSeq();
    // The grants queue is empty by now, so the presenter falls back to granting. Compared with the
    // refused case, the trace gains the permissions POST between the two checks and ends with the
    // score.
    const SNSRequestState granted = UpdateScore(device, 77);
    EXPECT_EQ(granted.m_state, SNS_REQUEST_STATE_SUCCESS) << granted.m_resultString;
    const std::string token = device.adapter->getAccessToken();
    EXPECT_EQ(
        network.Since(since),
        (std::vector<Sent>{
            kFacebookSessionPermissionCheck,
            {"POST",
             "/simnet/facebook/session/permissions",
             {{"permissions", "publish_actions"}, {"audience", "friends"}}},
            kFacebookSessionPermissionCheck,
            {"POST", kFacebookSessionGraph + "me/scores", {{"access_token", token}, {"score", "77"}}}}));

    // Makes the server answer the next score with a JSON object instead of a plain true. "times":
    // 1 limits the script to one reply, and a negative result from addScript would mean that it
    // was not installed.
    ASSERT_GE(network.server.addScript(
                  R"({"method": "POST", "path": "/simnet/facebook/graph/me/scores", "status": 200,
                      "headers": {"Content-Type": "application/json"}, "body": "{\"success\":true}", "times": 1})"),
              0);
    // The status is 200 and the body reports success, yet the request must end in error: the shape
    // of the body decides, not the status.
    const SNSRequestState object = UpdateScore(device, 78);
    EXPECT_EQ(object.m_state, SNS_REQUEST_STATE_ERROR);
    EXPECT_EQ(object.m_resultString, facebook::kErrorNotFinished);
}

TEST_F(FacebookSession, DialogResults) {
    FacebookDevice device(network, "alice");
    ASSERT_TRUE(device.SignIn());
    device.Settle();
    uint64_t since = network.server.lastSeq();
    // The result address is percent-encoded: to%5B0%5D=5 and to%5B1%5D=7 decode to to[0]=5 and
    // to[1]=7, which gives the list "5", "7". The request id 123 has to be present but is not part
    // of that list.
    device.dialogs.push_back(
        {FacebookDialogDecision::kSend, "fbconnect://success?request=123&to%5B0%5D=5&to%5B1%5D=7", {}});
    const SNSRequestState sent = GameRequest(device);
    EXPECT_EQ(sent.m_state, SNS_REQUEST_STATE_SUCCESS);
    EXPECT_EQ(sent.m_resultList, (std::vector<std::string>{"5", "7"}));

    // A dialog can be cancelled from within, which comes back as a result without a query, and
    // this must count as the player's cancellation. Closing the window, further down, is a
    // separate decision with a different message.
    device.dialogs.push_back({FacebookDialogDecision::kCancelInside, "", {}});
    const SNSRequestState noQuery = GameRequest(device);
    EXPECT_EQ(noQuery.m_resultString, "Facebook iOS SNS ERROR: User canceled the post dialog.\n");
    EXPECT_TRUE(noQuery.m_cancelledByUser);

    // Recipients without a request id do not make a sent request, so this too ends as cancelled
    // although the decision was kSend.
    device.dialogs.push_back({FacebookDialogDecision::kSend, "fbconnect://success?to%5B0%5D=5", {}});
    const SNSRequestState noRequest = GameRequest(device);
    EXPECT_EQ(noRequest.m_resultString, "Facebook iOS SNS ERROR: User canceled the post dialog.\n");
    EXPECT_TRUE(noRequest.m_cancelledByUser);

    device.dialogs.push_back({FacebookDialogDecision::kClose, "", {}});
    EXPECT_EQ(GameRequest(device).m_resultString,
              "Facebook iOS SNS ERROR: User canceled the send game request dialog.\n");
    device.dialogs.push_back({FacebookDialogDecision::kClose, "", {}});
    EXPECT_EQ(FeedDialog(device, "Visit").m_resultString,
              "Facebook iOS SNS ERROR: User canceled the feed dialog.\n");
    EXPECT_TRUE(network.Since(since).empty()) << "the presenter decided each without the server";

    since = network.server.lastSeq();
    // No decision is scripted here, so the presenter answers kSend without a result address and
    // the dialog goes to the server. The caption in the expected fields is not among the strings
    // FeedDialog writes; the code under test supplies it.
    EXPECT_EQ(FeedDialog(device, "").m_state, SNS_REQUEST_STATE_SUCCESS);
    EXPECT_EQ(network.Since(since), (std::vector<Sent>{{"POST",
                                                        "/simnet/facebook/dialog/feed",
                                                        {{"app_id", kApp},
                                                         {"link", "https://l/"},
                                                         {"name", "N"},
                                                         {"picture", "https://l/p"},
                                                         {"caption", "by Orvelle"},
                                                         {"description", "D"}}}}))
        << "an empty action name: neither message nor actions";
    const SNSRequestState toBob = GameRequest(device);
    EXPECT_EQ(toBob.m_resultList, (std::vector<std::string>{kBob}));
    const Json::Value store = network.Store();
    // Exactly one stored request also confirms that the scripted game requests earlier in this
    // test left nothing on the server.
    ASSERT_EQ(store["requests"].size(), 1u);
    EXPECT_EQ(store["requests"][0]["recipients"][0].asString(), kBob);
    EXPECT_EQ(store["requests"][0]["message"].asString(), "Come");
}

TEST_F(FacebookSession, BadIdListsAndFiltersSendNothing) {
    FacebookDevice device(network, "alice");
    ASSERT_TRUE(device.SignIn());
    device.Settle();
    const uint64_t since = network.server.lastSeq();
    // An id that is not a plain number must end the request on the device, before it can become
    // part of a query.
    const SNSRequestState injected = FriendsOf(device, 0, {"1 OR 1=1"});
    EXPECT_EQ(injected.m_state, SNS_REQUEST_STATE_ERROR);
    EXPECT_EQ(injected.m_resultString, "Facebook iOS SNS ERROR: Invalid user id.\n");
    // Both operations take one list of ids. A valid id comes first in it, so the test shows that
    // one bad entry refuses the whole list and is not merely dropped.
    for (const auto& [type, operation] :
         {std::pair{SNS_REQUEST_TYPE_USER_DATA, &SNSWrapperBase::getUserData},
          std::pair{SNS_REQUEST_TYPE_USER_NAMES, &SNSWrapperBase::getUserNames}}) {
        const SNSRequestState done = device.Run(type, operation, [](SNSRequestState& r) {
            r.writeParamCount(1);
            r.writeStringArrayParam({kBob, "1) OR (1"});
        });
        EXPECT_EQ(done.m_resultString, "Facebook iOS SNS ERROR: Invalid user id.\n");
    }
    EXPECT_EQ(FriendsOf(device, 5, {}).m_resultString, "Facebook iOS SNS ERROR: Unknown friend filter.\n");
    // Gives a request sent by mistake time to arrive; without the wait the log could look empty
    // just because it was read too early.
    device.Settle();
    EXPECT_TRUE(network.Since(since).empty());
}

TEST_F(FacebookSession, AStalledAvatarEndsAtTheDownloadTimeOut) {
    FacebookDevice device(network, "alice");
    ASSERT_TRUE(device.SignIn());
    device.Settle();
    // Pins the default that the rest of the test depends on: the device leaves this limit
    // unchanged, and the 40 seconds allowed below must stay well above these 15.
    EXPECT_EQ(DownloadLimits().totalTimeoutMs, 15000);
    // Holds the reply to picture requests open, so the download can end only through the client's
    // own limit. The test therefore takes about fifteen seconds.
    ASSERT_GE(network.server.addScript(R"({"path": "/simnet/facebook/picture/*", "hold": true})"), 0);
    const uint64_t since = network.server.lastSeq();
    const SNSRequestState avatar = device.Run(SNS_REQUEST_TYPE_AVATAR, &SNSWrapperBase::getAvatar, {}, 40);
    EXPECT_EQ(avatar.m_state, SNS_REQUEST_STATE_ERROR);
    EXPECT_EQ(avatar.m_resultString, facebook::kErrorPictureNotDownloaded);
    // A failed download must leave no partial picture behind for the caller to use.
    EXPECT_EQ(avatar.m_resultData.getSize(), 0u);
    EXPECT_EQ(Head(network.Since(since), 2),
              (std::vector<Sent>{{"GET", kFacebookSessionGraph + "me", {{"fields", "picture"}}},
                                 {"GET", "/simnet/facebook/picture/" + std::string(kAlice), {}}}))
        << "the picture was asked for (and held until the client gave up)";
}

// Each device has its own key store and token, so what bob sees of alice's score can have come
// only through the server.
TEST_F(FacebookSession, TwoDevicesShareTheServersState) {
    FacebookDevice alice(network, "alice");
    FacebookDevice bob(network, "bob");
    ASSERT_TRUE(alice.SignIn());
    ASSERT_TRUE(bob.SignIn());
    EXPECT_NE(alice.adapter->getAccessToken(), bob.adapter->getAccessToken());
    // Dave is alice's friend too, but is seeded without "uses_app" and so is missing from the
    // list.
    EXPECT_EQ(List(FriendsOf(alice, 0, {}).m_resultList), std::string(kBob) + "," + kCarol);
    EXPECT_EQ(List(FriendsOf(bob, 0, {}).m_resultList), kAlice);
    EXPECT_EQ(UpdateScore(alice, 5000).m_state, SNS_REQUEST_STATE_SUCCESS);
    const SNSRequestState scores =
        bob.Run(SNS_REQUEST_TYPE_APP_SCORES, &SNSWrapperBase::getAppScores, [](SNSRequestState& r) {
            r.writeParamCount(1);
            r.writeStringParam("");
        });
    // Two rows: alice with the 5000 just sent and bob with his seeded 900. Erin has a seeded score
    // of 10 but is not bob's friend, so she has no row. The higher score comes first.
    ASSERT_EQ(scores.m_leaderboardRows.size(), 2u);
    EXPECT_EQ(scores.m_leaderboardRows[0].m_userId, kAlice);
    EXPECT_EQ(scores.m_leaderboardRows[0].m_score, 5000);
}

TEST_F(FacebookSession, TheLibrarysTableMakesTheAdapterOverTheProgramsPackage) {
    platform::FacebookPackageSettings settings;
    settings.serverUrl = network.server.servicesUrl();
    settings.caFile = network.server.caFile();
    // Differs from the default application id, so the answer to the APP_ID request below can come
    // only from these settings.
    settings.appId = "555000111";
    SetFacebookPackage(std::make_shared<platform::FacebookPackage>(settings));
    {
        // Sets no makeAdapter, unlike FacebookDevice, so the client has to find the adapter in the
        // library's own table, which takes the package set just above.
        ClientSNSInterface::Settings made;
        made.readFile = [](const char*) {
            return std::string(R"({"snsConfig":{"iPhone":{"Facebook":{}}}})");
        };
        ClientSNSInterface social(made);
        EXPECT_TRUE(social.hasAdapter(CLIENT_SNS_FACEBOOK));
        social.initSNS(CLIENT_SNS_FACEBOOK);
        for (int i = 0; i < 3; ++i) social.update();
        EXPECT_TRUE(social.isSNSInitialized(CLIENT_SNS_FACEBOOK)) << "INIT finishes at once";
        social.removeCurrentRequestIfDone();
        // Stands in for FacebookDevice::Run, as there is no device here. Three updates are enough
        // because the requests below are answered without waiting for the network.
        const auto run = [&social](int type, SNSOperation operation) {
            social.pushRequest(std::make_unique<SNSRequestState>(
                CLIENT_SNS_FACEBOOK, operation, type, SNS_RESPONSE_NONE, SNS_REQUEST_STATE_INACTIVE));
            for (int i = 0; i < 3 && !social.update(); ++i) {
            }
            // Copied by value before the next line takes the finished request off the queue; a
            // pointer or reference would not outlive that.
            SNSRequestState done = *social.getCurrentActiveRequestState();
            social.removeCurrentRequestIfDone();
            return done;
        };
        EXPECT_EQ(run(SNS_REQUEST_TYPE_APP_ID, &SNSWrapperBase::getAppId).m_resultString, "555000111");
        // The application id was available without a session, but the user id is not, so the login
        // guard answers in place of the adapter.
        EXPECT_EQ(run(SNS_REQUEST_TYPE_UID, &SNSWrapperBase::getUid).m_resultString,
                  "ERROR: User is not logged into CLIENT_SNS_FACEBOOK SNS so they can't make request : "
                  "SNS_REQUEST_TYPE_UID!\n");
        EXPECT_EQ(run(SNS_REQUEST_TYPE_LIKE, &SNSWrapperBase::likeApplication).m_resultString,
                  "ERROR: CLIENT_SNS_FACEBOOK does not support request or it hasn't been implemented yet: "
                  "SNS_REQUEST_TYPE_LIKE!\n");
        EXPECT_EQ(
            run(SNS_REQUEST_TYPE_POST_TO_FRIENDS_WALL, &SNSWrapperBase::postMessageToFriendsWall).m_state,
            SNS_REQUEST_STATE_ERROR);
    }
    // The package is set for the whole program, so it is cleared for the tests that follow. This
    // comes after the inner block, when the client that used it is already gone.
    SetFacebookPackage(nullptr);
}

}  // namespace
}  // namespace sociallib_test
