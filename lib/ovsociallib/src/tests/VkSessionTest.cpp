// The VK login component and the adapter against a larkserver the test
// starts: the authorize request (HTTPS, the configured application id) and
// each kind of login answer, the logout and its answers; the adapter's
// requests that finish at once (user id, application id, the refused and
// unsupported kinds, the friends type) without reaching the server.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lib/ovsociallib/src/adapters/vk/VKLogin.h"
#include "lib/ovsociallib/src/tests/VkTestSupport.h"

namespace sociallib_test {
namespace {

using namespace sociallib;
using larkserver_test::Fields;

// Fixture for the session tests: a running server with ann signed in to its browser, plus a device
// whose VK adapter has finished its init request. StartLogin only gets a login under way, so a
// test must pump it with Finish, while Logout queues, pumps and removes its request in one call.
class VkSession : public VkNetworkTest {
protected:
    void SetUp() override {
        // The base part comes first because it starts the server and builds the device that Init
        // then pumps.
        VkNetworkTest::SetUp();
        ASSERT_TRUE(device->Init());
    }
    // Serves both as the redirect_uri the authorize request must carry and as the start of the
    // scripted redirects, so the two cannot drift apart.
    std::string Blank() const { return server.servicesUrl() + "/vk/blank.html"; }
    // A VK LOGIN made active with nothing to do (the login screen's part), then the component's send.
    void StartLogin() {
        // The queued operation does nothing, so the request stays active after the one update and
        // waits for the component's answer. SNSWrapperBase::login would not do here: it ends at
        // once with kNoLoginScreenText, as the table in the adapter test shows.
        device->Push(SNS_REQUEST_TYPE_LOGIN, &SNSWrapperBase::noOperation);
        device->social->update();
        ASSERT_EQ(device->Glue().HandleEventLogin(), 1);
    }
    SNSRequestState Logout() { return device->Run(SNS_REQUEST_TYPE_LOGOUT, &SNSWrapperBase::logout); }
};

TEST_F(VkSession, TheAuthorizeRequestCarriesTheConfiguredIdOverHttpsAndASignedInBrowserLogsIn) {
    // Sent returns only what was logged after this number and only paths under /vk/, so the
    // seeding done in SetUp, which goes to /simnet/, is not counted.
    const uint64_t since = server.lastSeq();
    StartLogin();
    const SNSRequestState login = device->Finish();
    EXPECT_EQ(login.m_state, SNS_REQUEST_STATE_SUCCESS) << login.m_resultString;
    EXPECT_TRUE(device->Glue().IsLoggedIn());
    const std::vector<VkSent> sent = Sent(since);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].path, "/vk/oauth/authorize");
    EXPECT_TRUE(sent[0].tls);
    EXPECT_EQ(sent[0].fields, (Fields{{"client_id", kVkAppId},
                                      {"scope", "friends,wall,photos"},
                                      {"redirect_uri", Blank()},
                                      {"display", "touch"},
                                      {"response_type", "token"}}));
}

// A login succeeds only when access_token, expires_in and user_id all stand in the fragment of the
// redirect page. The same keys after "?" instead of "#" fail, and so does a fragment that lacks
// user_id.
TEST_F(VkSession, EachKindOfLoginAnswerEndsTheLoginAsItsRowSays) {
    // The failure text quotes the address that was reached, with the token masked: both "abc" and
    // "abc4d" come out as "***", so not even the token's length shows. The empty answer has a text
    // of its own, without an address.
    const std::string reason = "VKOVSocialLib::OnRequestFailure\n Reason:";
    const VkAnswerCase cases[] = {
        // The key test comes before the redirect test.
        {"the redirect with the three keys", 302, Blank() + "#access_token=abc&expires_in=86400&user_id=11",
         SNS_REQUEST_STATE_SUCCESS, ""},
        {"the keys in the redirect's query", 302, Blank() + "?access_token=abc&expires_in=1&user_id=11",
         SNS_REQUEST_STATE_ERROR, reason + Blank() + "?access_token=***&expires_in=1&user_id=11"},
        {"the redirect without user_id", 302, Blank() + "#access_token=abc4d&expires_in=86400",
         SNS_REQUEST_STATE_ERROR, reason + Blank() + "#access_token=***&expires_in=86400"},
        {"the redirect with an error", 302, Blank() + "#error=access_denied", SNS_REQUEST_STATE_ERROR,
         reason + Blank() + "#error=access_denied"},
        {"empty", 200, "", SNS_REQUEST_STATE_ERROR, "VKSocialLib::OnNetworkError"},
    };
    for (const VkAnswerCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The first row leaves the flag true; without this reset a failing row would read that old
        // value in its last check.
        device->Glue().SetLoggedIn(false);
        // The script serves one request only, so each row sets its own just before its login.
        ASSERT_TRUE(Script(c.status, c.body, false, "/vk/oauth/authorize"));
        StartLogin();
        const SNSRequestState login = device->Finish();
        EXPECT_EQ(login.m_state, c.state);
        if (c.state == SNS_REQUEST_STATE_ERROR) {
            EXPECT_EQ(login.m_resultString, c.text);
        }
        EXPECT_EQ(device->Glue().IsLoggedIn(), c.state == SNS_REQUEST_STATE_SUCCESS);
    }
}

TEST_F(VkSession, ASignInPageOrACancelEndsNothingAndTheWatchdogFailsTheLogin) {
    // The token's words only count in the redirect page's fragment.
    for (const char* body : {"", "606", "https://elsewhere.example/#user_id=11&expires_in=1&access_token=abc",
                             "<html><script>var keys = 'access_token expires_in user_id';</script></html>"}) {
        // The entry without characters is a marker and is never scripted: it selects the branch
        // that signs the browser out, after which the server itself answers the authorize request.
        SCOPED_TRACE(*body == '\0' ? "the sign-in page" : body);
        if (*body == '\0') {
            // No request active: only the browser signs out.
            ASSERT_EQ(device->Glue().HandleEventLogout(), 1);
            // The logout has to be over before the sequence number is read below, or it would be
            // counted next to the single authorize request expected.
            ASSERT_TRUE(device->UpdateUntil([this] { return !device->manager->IsBusy(); }));
        } else {
            // These come back as plain 200 pages, not redirects. "606" fails a logout in the next
            // test, yet here it leaves the login pending.
            ASSERT_TRUE(Script(200, body, false, "/vk/oauth/authorize"));
        }
        const uint64_t since = server.lastSeq();
        StartLogin();
        ASSERT_TRUE(device->UpdateUntil(
            [this] { return !device->manager->IsBusy() && device->manager->PendingCount() == 0; }));
        // The answer is already in, so these extra updates give a late completion its chance to
        // show; each must still report the request as unfinished.
        for (int i = 0; i < 5; ++i) EXPECT_FALSE(device->social->update());
        ASSERT_EQ(Sent(since).size(), 1u) << "the answer arrived";
        EXPECT_EQ(device->social->getCurrentActiveRequestState()->m_state, SNS_REQUEST_STATE_PROCESSING);
        // Moves the test's clock, on the first pass from 10000 to 310000 ms, so the time-out comes
        // without real waiting. The 20 s limit inside Finish runs on the real clock and is not
        // touched.
        device->nowMs += 300000;
        const SNSRequestState login = device->Finish();
        EXPECT_EQ(login.m_state, SNS_REQUEST_STATE_ERROR);
        EXPECT_EQ(login.m_resultString, ClientSNSInterface::kTimedOutText);
        EXPECT_FALSE(device->Glue().IsLoggedIn());
    }
}

TEST_F(VkSession, OnlyACancelledLogoutFails) {
    struct Case {
        const char* name;
        int status;  // 0: the server's own answer
        std::string body;
        int state;
    };
    const Case cases[] = {
        {"the server's page", 0, "", SNS_REQUEST_STATE_SUCCESS},
        {"606", 200, "606", SNS_REQUEST_STATE_ERROR},
        {"empty", 200, "", SNS_REQUEST_STATE_SUCCESS},
        {"an error object", 200, R"({"error":{"error_code":5}})", SNS_REQUEST_STATE_SUCCESS},
        {"a failed status", 500, "", SNS_REQUEST_STATE_SUCCESS},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A successful logout clears the flag, so it is set again for each row; only then does the
        // check below tell a cancelled logout, which keeps it, from the rest.
        device->Glue().SetLoggedIn(true);
        if (c.status != 0) {
            ASSERT_TRUE(Script(c.status, c.body, false, "/vk/oauth/logout"));
        }
        const uint64_t since = server.lastSeq();
        const SNSRequestState logout = Logout();
        EXPECT_EQ(logout.m_state, c.state);
        EXPECT_EQ(device->Glue().IsLoggedIn(), c.state == SNS_REQUEST_STATE_ERROR);
        if (c.state == SNS_REQUEST_STATE_ERROR) {
            EXPECT_EQ(logout.m_resultString, "VKOVSocialLib::OnRequestFailure\n Reason:606");
        }
        const std::vector<VkSent> sent = Sent(since);
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].path, "/vk/oauth/logout");
        EXPECT_EQ(sent[0].fields, (Fields{{"client_id", kVkAppId}}));
    }
    // Comes last because the id stays changed on this device. The previous row left the user
    // logged out, so this also shows that a logout without a login still succeeds. The raw target
    // is compared to show that the parameter is sent even without a value.
    device->Glue().SetAppId("");
    const uint64_t since = server.lastSeq();
    EXPECT_EQ(Logout().m_state, SNS_REQUEST_STATE_SUCCESS);
    const std::vector<VkSent> sent = Sent(since);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].target, "/vk/oauth/logout?client_id=");
}

TEST_F(VkSession, TheAdapterFinishesItsImmediateAndRefusedKindsWithoutAVkCall) {
    struct Case {
        int type;
        SNSOperation operation;
        bool loggedIn;
        int state;
        std::string text;
        // Read only by the FRIENDS rows; the last one sets 5, a value the adapter rejects.
        int friendsType = 0;
    };
    const std::string notLoggedIn =
        "ERROR: User is not logged into CLIENT_SNS_VK SNS so they can't make request : ";
    const std::string unsupported =
        "ERROR: CLIENT_SNS_VK does not support request or it hasn't been implemented yet: ";
    const std::string failure = "VKOVSocialLib::OnRequestFailure\n Reason:";
    const Case cases[] = {
        {SNS_REQUEST_TYPE_UID, &SNSWrapperBase::getUid, false, SNS_REQUEST_STATE_ERROR,
         notLoggedIn + "SNS_REQUEST_TYPE_UID!\n"},
        {SNS_REQUEST_TYPE_NAME, &SNSWrapperBase::getName, false, SNS_REQUEST_STATE_ERROR,
         notLoggedIn + "SNS_REQUEST_TYPE_NAME!\n"},
        {SNS_REQUEST_TYPE_USER_DATA, &SNSWrapperBase::getUserData, false, SNS_REQUEST_STATE_ERROR,
         notLoggedIn + "SNS_REQUEST_TYPE_USER_DATA!\n"},
        {SNS_REQUEST_TYPE_AVATAR, &SNSWrapperBase::getAvatar, false, SNS_REQUEST_STATE_ERROR,
         notLoggedIn + "SNS_REQUEST_TYPE_AVATAR!\n"},
        {SNS_REQUEST_TYPE_FRIENDS, &SNSWrapperBase::getFriends, false, SNS_REQUEST_STATE_ERROR,
         notLoggedIn + "SNS_REQUEST_TYPE_FRIENDS!\n"},
        {SNS_REQUEST_TYPE_APP_ID, &SNSWrapperBase::getAppId, false, SNS_REQUEST_STATE_SUCCESS, kVkAppId},
        {SNS_REQUEST_TYPE_UID, &SNSWrapperBase::getUid, true, SNS_REQUEST_STATE_SUCCESS, kAnn},
        {SNS_REQUEST_TYPE_GET_COUNTRY, &SNSWrapperBase::getCountry, true, SNS_REQUEST_STATE_ERROR,
         unsupported + "SNS_REQUEST_TYPE_GET_COUNTRY!\n"},
        {SNS_REQUEST_TYPE_POST_TO_WALL, &SNSWrapperBase::postMessageToWall, true, SNS_REQUEST_STATE_ERROR,
         unsupported + "SNS_REQUEST_TYPE_POST_TO_WALL!\n"},
        {SNS_REQUEST_TYPE_POST_TO_FRIENDS_WALL, &SNSWrapperBase::postMessageToFriendsWall, true,
         SNS_REQUEST_STATE_ERROR, unsupported + "SNS_REQUEST_TYPE_POST_TO_FRIENDS_WALL!\n"},
        {SNS_REQUEST_TYPE_LOGIN, &SNSWrapperBase::login, false, SNS_REQUEST_STATE_ERROR,
         VkSNSWrapper::kNoLoginScreenText},
        {SNS_REQUEST_TYPE_FRIENDS, &SNSWrapperBase::getFriends, true, SNS_REQUEST_STATE_ERROR,
         failure + "friendsType parameter is wrong", 5},
    };
    const uint64_t since = server.lastSeq();
    // Sets the user id and token directly, without a request. The rows then switch only the
    // logged-in flag, which is why the UID row that is logged in answers with ann's id.
    device->SignIn();
    for (const Case& c : cases) {
        SCOPED_TRACE(RequestTypeDisplayText(c.type) + (c.loggedIn ? " logged in" : ""));
        device->Glue().SetLoggedIn(c.loggedIn);
        const SNSRequestState done = device->Run(c.type, c.operation, [&c](SNSRequestState& request) {
            // Only the friends request takes parameters here: a count of 2, then the type, then
            // the id list, written in that order.
            if (c.type != SNS_REQUEST_TYPE_FRIENDS) return;
            request.writeParamCount(2);
            request.writeIntParam(c.friendsType);
            request.writeStringArrayParam({});
        });
        EXPECT_EQ(done.m_state, c.state);
        EXPECT_EQ(done.m_resultString, c.text);
        // The rejected type is handed back in the result, 5 in this case. The logged-out FRIENDS
        // row is left out because it is refused for the missing login.
        if (c.type == SNS_REQUEST_TYPE_FRIENDS && c.loggedIn) {
            EXPECT_EQ(done.m_resultInt, c.friendsType);
        }
    }
    EXPECT_TRUE(Sent(since).empty()) << "none of them reached the server";
    // Neither the refusals nor switching the flag off and on has dropped the token.
    EXPECT_EQ(device->adapter->getAccessToken(), kVkToken);
}

// Needs no server, so it uses a bare VkDevice with no address. The id travels from the
// configuration through the vkAppId setter into the adapter's settings.
TEST(VkConfiguration, TheApplicationIdIsTheConfiguredOneOrEmpty) {
    for (const std::string& config :
         {VkConfig("123456"), std::string(R"({"snsConfig":{"iPhone":{"VK":{}}}})")}) {
        SCOPED_TRACE(config);
        VkDevice device("", "", config);
        ASSERT_NE(device.adapter, nullptr);
        ASSERT_TRUE(device.Init());
        const SNSRequestState appId = device.Run(SNS_REQUEST_TYPE_APP_ID, &SNSWrapperBase::getAppId);
        EXPECT_EQ(appId.m_state, SNS_REQUEST_STATE_SUCCESS);
        // The expected id is worked out from the configuration text: the first one contains
        // 123456, while the second has a VK entry without appID, which must still load and give an
        // empty id.
        EXPECT_EQ(appId.m_resultString, config.find("123456") != std::string::npos ? "123456" : "");
    }
}

}  // namespace
}  // namespace sociallib_test
