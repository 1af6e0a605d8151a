// The GameAPI adapter: every request fails at once, as not supported or as
// not logged in (reading no parameter), and its becoming-active hook fails a
// Facebook login still open, reached through the client interface's hook.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "lib/ovsociallib/src/ClientSNSInterface.h"
#include "lib/ovsociallib/src/adapters/gameapi/GameAPISNSWrapper.h"

namespace sociallib_test {
namespace {

using namespace sociallib;

// Each row hands a fresh request straight to the adapter through a member function pointer, with
// no client interface or queue between them. Whatever state, response type and text the request
// ends with is therefore what the operation itself wrote before returning.
TEST(GameAPIAdapter, EveryRequestFailsAtOnceAndTheLoginCheckedOnesReadNothing) {
    struct Case {
        int type;
        SNSOperation operation;
        // Picks which of the two error texts a row expects, and whether the read position is
        // checked as well.
        bool loginChecked;
    };
    const Case cases[] = {
        {SNS_REQUEST_TYPE_NAME, &SNSWrapperBase::getName, false},
        {SNS_REQUEST_TYPE_AVATAR, &SNSWrapperBase::getAvatar, false},
        {SNS_REQUEST_TYPE_APP_ID, &SNSWrapperBase::getAppId, false},
        {SNS_REQUEST_TYPE_INIT, &SNSWrapperBase::init, false},
        {SNS_REQUEST_TYPE_LOGIN, &SNSWrapperBase::login, false},
        {SNS_REQUEST_TYPE_GOT_ACHIEVEMENT, &SNSWrapperBase::gotAchievement, true},
        {SNS_REQUEST_TYPE_POST_LEADERBOARD_SCORE, &SNSWrapperBase::postLeaderboardScore, true},
        {SNS_REQUEST_TYPE_SHOW_ACHIVEMENTS, &SNSWrapperBase::showAchievements, true},
        {SNS_REQUEST_TYPE_INCREMENT_ACHIEVEMENT, &SNSWrapperBase::incrementAchievement, true},
        {SNS_REQUEST_TYPE_RESET_ACHIEVEMENTS, &SNSWrapperBase::resetAchievements, true},
        {SNS_REQUEST_TYPE_SHOW_LEADEARBOARD_BY_ID, &SNSWrapperBase::showLeaderboardByID, true},
    };
    // One adapter serves all the rows and nothing logs it in, so the login-checked operations must
    // still be refused however many calls came before.
    GameAPISNSWrapper adapter;
    EXPECT_FALSE(adapter.isLoggedIn());
    EXPECT_EQ(adapter.getAccessToken(), "");
    EXPECT_EQ(adapter.getAppSecret(), "");
    for (const Case& c : cases) {
        SNSRequestState request(CLIENT_SNS_GAME_API, c.operation, c.type, SNS_RESPONSE_NONE,
                                SNS_REQUEST_STATE_PROCESSING);
        request.writeParamCount(2);
        request.writeStringParam("achievement.one");
        request.writeIntParam(3);
        // Writing moves the position past the parameters. Going back to the start puts it where an
        // operation would begin to read, so that a later position of 0 means nothing was read.
        request.m_params.seek(0, 0);
        (adapter.*c.operation)(request);
        const std::string kind = RequestTypeDisplayText(c.type);
        EXPECT_EQ(request.m_state, SNS_REQUEST_STATE_ERROR) << kind;
        EXPECT_EQ(request.m_responseType, SNS_RESPONSE_STRING) << kind;
        EXPECT_EQ(
            request.m_resultString,
            c.loginChecked
                ? "ERROR: User is not logged into CLIENT_SNS_GAME_API SNS so they can't make request : " +
                      kind + "!\n"
                : "ERROR: CLIENT_SNS_GAME_API does not support request or it hasn't been implemented yet: " +
                      kind + "!\n");
        // Only the login-checked rows are held to this. For the others the test says nothing about
        // whether parameters are read.
        if (c.loginChecked) {
            EXPECT_EQ(request.m_params.tell(), 0u) << kind << ": the parameters stay unread";
        }
    }
}

// A client interface whose Facebook slot holds a GameAPI adapter, so that
// the interface's becoming-active hook reaches checkLoginBypass.
TEST(GameAPIAdapter, CheckLoginBypassFailsOnlyAnOpenFacebookLogin) {
    struct Case {
        const char* name;
        int network;
        int type;
        // The state the request is pushed with, which is also the state expected afterwards when
        // the row is not to fail.
        int state;
        bool failed;
    };
    // The first row is the one that must fail. Each later row changes one thing about it: the
    // state, then the request type, then the network. A hook that dropped any one of the three
    // conditions would therefore fail exactly one row.
    const Case cases[] = {
        {"processing Facebook login", CLIENT_SNS_FACEBOOK, SNS_REQUEST_TYPE_LOGIN,
         SNS_REQUEST_STATE_PROCESSING, true},
        {"finished Facebook login", CLIENT_SNS_FACEBOOK, SNS_REQUEST_TYPE_LOGIN, SNS_REQUEST_STATE_SUCCESS,
         false},
        {"Facebook name", CLIENT_SNS_FACEBOOK, SNS_REQUEST_TYPE_NAME, SNS_REQUEST_STATE_PROCESSING, false},
        {"Kakao login", CLIENT_SNS_KAKAO, SNS_REQUEST_TYPE_LOGIN, SNS_REQUEST_STATE_PROCESSING, false},
    };
    for (const Case& c : cases) {
        ClientSNSInterface::Settings settings;
        // Answers any path with the same text, so no file is needed on disk. Both networks have a
        // section, although only Facebook is given an adapter below.
        settings.readFile = [](const char*) {
            return std::string(R"({"snsConfig":{"iPhone":{"Facebook":{},"Kakao":{}}}})");
        };
        settings.makeAdapter = [](int network) -> std::unique_ptr<SNSWrapperBase> {
            if (network == CLIENT_SNS_FACEBOOK) return std::make_unique<GameAPISNSWrapper>();
            return nullptr;
        };
        ClientSNSInterface social(settings);
        // The request carries noOperation, so a changed state or text afterwards points to the
        // hook and not to work done by the request itself.
        social.pushRequest(std::make_unique<SNSRequestState>(c.network, &SNSWrapperBase::noOperation, c.type,
                                                             SNS_RESPONSE_NONE, c.state));
        // The list is the same in all four rows, also where no request fails. It names the network
        // whose adapter was reached, and must not be read as a list of failed logins.
        EXPECT_EQ(social.onApplicationBecameActive(), std::vector<int>{CLIENT_SNS_FACEBOOK}) << c.name;
        // Read after the hook has run: a request that was just failed is still the active one, so
        // its error can be inspected here.
        const SNSRequestState& active = *social.getCurrentActiveRequestState();
        EXPECT_EQ(active.m_state, c.failed ? SNS_REQUEST_STATE_ERROR : c.state) << c.name;
        EXPECT_EQ(active.m_resultString,
                  c.failed ? "Facebook iOS SNS ERROR: User bypassed login with multi-tasking.\n" : "")
            << c.name;
    }
}

}  // namespace
}  // namespace sociallib_test
