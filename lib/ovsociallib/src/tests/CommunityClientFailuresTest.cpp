// How the community network fails: one table of cases, each on a fresh
// social library over the test's seeded larkserver (error texts and codes,
// failures before and after the configuration, time-outs that touch no
// request, the adapter's refusals, kept credentials); then the friend list
// the client packs.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "lib/ovsociallib/src/ovlive/OVLiveSNSWrapper.h"
#include "lib/ovsociallib/src/ovlive/OVWTManager.h"
#include "lib/ovsociallib/src/tests/CommunityClientSupport.h"

namespace sociallib_test {
namespace {

using namespace sociallib;

// Helpers for the rows below. Waiting plants a request for the callbacks to end; Leaderboard and
// Friends build requests with their parameters written by hand, so that a row can hand the adapter
// values it must refuse.
class CommunityClientFailures : public CommunityClientFixture {
protected:
    // An active request of the community network that nothing serves.
    SNSRequestState& Waiting(int type) {
        // Begins in the processing state with an operation that does nothing, so only a callback
        // of the community client can end it.
        auto request =
            std::make_unique<SNSRequestState>(CLIENT_SNS_OVLIVE, &SNSWrapperBase::noOperation, type,
                                              SNS_RESPONSE_NONE, SNS_REQUEST_STATE_PROCESSING);
        // The reference is taken before the pointer moves into the queue. It stays valid until the
        // request is removed, so a row must not read it after removeCurrentRequestIfDone.
        SNSRequestState& waiting = *request;
        Sns().pushRequest(std::move(request));
        return waiting;
    }
    // Calls the success callback directly, with an empty answer. That is enough for the client to
    // count as configured, but nobody is logged in afterwards.
    void Configure() { Community().OnRequestSuccess(1, std::string()); }
    // The id is written as text, which is what makes a value like "abc" possible. The count of 6
    // covers the id, four numbers and one flag, and has to change along with them.
    std::unique_ptr<SNSRequestState> Leaderboard(const char* id) {
        auto request = Request(SNS_REQUEST_TYPE_GET_LEADERBOARD_ROWS, &SNSWrapperBase::getLeaderboardRows);
        request->writeParamCount(6);
        request->writeStringParam(id);
        for (const int value : {0, 10, 1, 0}) request->writeIntParam(value);
        request->writeBoolParam(false);
        return request;
    }
    std::unique_ptr<SNSRequestState> Friends(int filter) {
        auto request = Request(SNS_REQUEST_TYPE_FRIENDS, &SNSWrapperBase::getFriends);
        request->writeParamCount(1);
        request->writeIntParam(filter);
        return request;
    }
};

// Runs every row of the table on a fresh social library. An ASSERT inside a row leaves only that
// row's function, so the remaining rows still run; the fixture's server and clock carry over from
// row to row, which is why some rows put things back at their end.
TEST_F(CommunityClientFailures, EachFailureEndsItsRequestAsSpecified) {
    const std::string prefix = OVLiveOVSocialLib::kErrorPrefix;
    const struct {
        const char* what;
        std::function<void()> run;
    } cases[] = {
        {"error ids and their texts",
         [&] {
             Configure();
             // Known ids map to fixed texts; an id without one, such as 12345, gets a general text
             // with the number in it.
             const struct {
                 int id;
                 const char* text;
             } ids[] = {{27, "No response from server."},
                        {41, "Timeout."},
                        {46, "No username."},
                        {47, "No password."},
                        {49, "Invalid username or password."},
                        {67, "Username doesn't exist."},
                        {16398, "Too many players."},
                        {16464, "Same account login."},
                        {-2, "Connection failed."},
                        {12345, "No error string avaliable, lookup by error code: 12345"}};
             for (const auto& e : ids) {
                 // Each id gets its own request, and the text, the number and the client's last
                 // error are all compared, since callers can read the failure from any of them.
                 SNSRequestState& request = Waiting(SNS_REQUEST_TYPE_SEND_MESSAGE_TO);
                 Community().OnRequestFailure(77, e.id);
                 EXPECT_EQ(request.m_state, SNS_REQUEST_STATE_ERROR) << e.id;
                 EXPECT_EQ(request.m_responseType, 1) << e.id;
                 EXPECT_EQ(request.m_resultString, prefix + e.text) << e.id;
                 EXPECT_EQ(request.m_resultInt, e.id);
                 EXPECT_EQ(Community().getErrorID(), e.id);
                 // Left in place, the ended request would still be at the front when the next id
                 // is tried.
                 Sns().removeCurrentRequestIfDone();
             }
         }},
        {"a network error before the configuration queues one failed INIT, after it nothing",
         [&] {
             // No INIT was asked for, so the client adds one itself, already in the error state,
             // to have something that carries the failure to the game.
             Community().OnNetworkError();
             const auto queued = Sns().queuedRequests();
             ASSERT_EQ(queued.size(), 1u);
             EXPECT_EQ(queued[0]->m_snsType, CLIENT_SNS_OVLIVE);
             EXPECT_EQ(queued[0]->m_requestType, SNS_REQUEST_TYPE_INIT);
             EXPECT_EQ(queued[0]->m_state, SNS_REQUEST_STATE_ERROR);
             EXPECT_EQ(queued[0]->m_resultString,
                       std::string(OVLiveOVSocialLib::kConfigFailedPrefix) + "Connection failed.");
             Sns().removeCurrentRequestIfDone();
             // Once configured, the same error only changes the last error id to -2. The queued
             // INIT was removed above, so a size of 0 really means that nothing new was added.
             Configure();
             Community().OnNetworkError();
             EXPECT_EQ(Sns().queueSize(), 0u);
             EXPECT_EQ(Community().getErrorID(), -2);
         }},
        {"time-outs and failures of the keep-alive and the device report touch no request",
         [&] {
             Configure();
             SNSRequestState& request = Waiting(SNS_REQUEST_TYPE_SEND_MESSAGE_TO);
             // Both functions run in the background, beside whatever the game has asked for. Their
             // failures set the last error, 41 for a time-out and then 49, but the request at the
             // front must go on processing with an empty text.
             for (const int function : {16, 115}) {
                 Community().OnRequestTimeout(function);
                 EXPECT_EQ(Community().getErrorID(), 41) << function;
                 Community().OnRequestFailure(function, 49);
                 EXPECT_EQ(Community().getErrorID(), 49) << function;
                 EXPECT_EQ(request.m_state, SNS_REQUEST_STATE_PROCESSING) << function;
                 EXPECT_EQ(request.m_resultString, "") << function;
             }
             // The same request, but now a function outside that pair times out: this time the
             // request ends, with the text and with 41 as its number.
             Community().OnRequestTimeout(77);
             EXPECT_EQ(request.m_state, SNS_REQUEST_STATE_ERROR);
             EXPECT_EQ(request.m_resultString, prefix + "Timeout.");
             EXPECT_EQ(request.m_resultInt, 41);
             Sns().removeCurrentRequestIfDone();
         }},
        {"not configured",
         [&] {
             const SNSRequestState friends = Serve(Friends(2));
             EXPECT_EQ(friends.m_resultString, OVLiveSNSWrapper::kNotConfiguredText);
             EXPECT_EQ(NewTexts(), std::vector<std::string>{}) << "the client is not called";
         }},
        {"not logged in, before the number of users",
         [&] {
             // Configured but not logged in, two users break two rules at once. Getting the login
             // text for one user and for two shows that the login is checked first.
             Configure();
             for (const std::vector<std::string>& users :
                  {std::vector<std::string>{"bob"}, std::vector<std::string>{"bob", "cat"}}) {
                 Sns().getUserData(CLIENT_SNS_OVLIVE, users, false);
                 const SNSRequestState data = Finish();
                 EXPECT_EQ(data.m_state, SNS_REQUEST_STATE_ERROR);
                 EXPECT_EQ(data.m_resultString, OVLiveSNSWrapper::kNotLoggedInText) << users.size();
             }
         }},
        {"more than one user",
         [&] {
             // Now logged in, the same two users are refused for their number, and the refusal
             // comes before anything is sent.
             ASSERT_NO_FATAL_FAILURE(InitAndLogIn());
             Sns().getUserData(CLIENT_SNS_OVLIVE, {"bob", "cat"}, false);
             EXPECT_EQ(Finish().m_resultString, OVLiveSNSWrapper::kOneUserText);
             EXPECT_EQ(NewTexts(), std::vector<std::string>{});
         }},
        {"a leaderboard id that is no number; \"0\" is one",
         [&] {
             // The conversion is checked before the configuration, so "abc" gives this text on
             // both sides of Configure. "0" has to pass: a check that takes a result of 0 for a
             // failed conversion would refuse it as well.
             const std::string notANumber =
                 "ERROR: CLIENT_SNS_OVLIVE SNS parameter conversion from string to Int failed for request : "
                 "SNS_REQUEST_TYPE_GET_LEADERBOARD_ROWS!\n";
             EXPECT_EQ(Serve(Leaderboard("abc")).m_resultString, notANumber)
                 << "before the configuration check";
             Configure();
             EXPECT_EQ(Serve(Leaderboard("abc")).m_resultString, notANumber);
             // Accepted: it reaches the client, which has no login.
             const SNSRequestState zero = Serve(Leaderboard("0"));
             // This is the client's own login text, not the adapter's, which shows that the
             // request got past the adapter.
             EXPECT_EQ(zero.m_resultString, OVLiveOVSocialLib::kNotLoggedInText);
         }},
        {"rank and score before any leaderboard",
         [&] {
             // Configured without a login: the missing leaderboard is what gets reported, and the
             // text names the method that needed it.
             Configure();
             const SNSRequestState rank = Serve(Request(SNS_REQUEST_TYPE_GET_USER_LEADERBOARD_RANK,
                                                        &SNSWrapperBase::getCurrentPlayerLeaderboardRank));
             EXPECT_EQ(rank.m_resultString,
                       prefix + "getCurrentPlayerLeaderboardRank need to load a leaderboard first.");
             const SNSRequestState score = Serve(Request(SNS_REQUEST_TYPE_GET_USER_LEADERBOARD_SCORE,
                                                         &SNSWrapperBase::getCurrentPlayerLeaderboardScore));
             EXPECT_EQ(score.m_resultString,
                       prefix + "getCurrentPlayerLeaderboardScore need to load a leaderboard first.");
         }},
        {"an unknown friends filter; an INIT once configured",
         [&] {
             // The filter 7 is refused by the adapter even with a login. The INIT that follows
             // succeeds at once because the configuration is there already, and the empty list at
             // the end covers both: neither sent anything.
             ASSERT_NO_FATAL_FAILURE(InitAndLogIn());
             const SNSRequestState friends = Serve(Friends(7));
             EXPECT_EQ(friends.m_state, SNS_REQUEST_STATE_ERROR);
             EXPECT_EQ(friends.m_resultString, OVLiveSNSWrapper::kUnknownFilterText);
             social->InitNetwork(CLIENT_SNS_OVLIVE);
             EXPECT_EQ(Finish().m_state, SNS_REQUEST_STATE_SUCCESS);
             EXPECT_EQ(NewTexts(), std::vector<std::string>{});
         }},
        {"credentials keep 127 bytes",
         [&] {
             // Of 200 bytes the first 127 are kept and the rest is cut without an error.
             Community().setUserName(std::string(200, 'u'));
             Community().setPassword(std::string(200, 'p'));
             EXPECT_EQ(std::string(Community().getUserName()), std::string(127, 'u'));
             EXPECT_EQ(std::string(Community().getPassword()), std::string(127, 'p'));
             // An empty password replaces the long one completely; nothing of the earlier text
             // stays readable.
             Community().setPassword("");
             EXPECT_STREQ(Community().getPassword(), "");
         }},
        {"avatar data outside the Base64 alphabet",
         [&] {
             ASSERT_NO_FATAL_FAILURE(InitAndLogIn());
             // The "?" is not a Base64 character, and one such character spoils the whole picture:
             // the request fails and its data stays empty instead of holding the part before it.
             ASSERT_TRUE(AnswerOnce(101, "f|101|r|s|Piv?BOR|"));
             const SNSRequestState avatar =
                 Serve(Request(SNS_REQUEST_TYPE_AVATAR, &SNSWrapperBase::getAvatar));
             EXPECT_EQ(avatar.m_state, SNS_REQUEST_STATE_ERROR);
             EXPECT_EQ(avatar.m_resultString, "OVLiveOVSocialLib:ERROR: The avatar data is not Base64.");
             EXPECT_EQ(avatar.m_resultData.getSize(), 0u);
         }},
        {"a configuration refused by the server fails the waiting INIT once",
         [&] {
             Json::Value entries(Json::objectValue);
             // A null value for the type makes the server refuse the configuration with code 40,
             // for which the client has no text of its own.
             entries["type"] = Json::Value();
             ASSERT_TRUE(server.setConfig(entries));
             social->InitNetwork(CLIENT_SNS_OVLIVE);
             const SNSRequestState init = Finish();
             EXPECT_EQ(init.m_state, SNS_REQUEST_STATE_ERROR);
             EXPECT_EQ(init.m_resultString, std::string(OVLiveOVSocialLib::kConfigFailedPrefix) +
                                                "No error string avaliable, lookup by error code: 40");
             // With an INIT waiting, the failure goes to that one. The client adds a failed INIT
             // of its own only when none is there, as in the network error row.
             EXPECT_EQ(Sns().queueSize(), 0u) << "no second failed INIT";
             EXPECT_FALSE(Sns().isSNSInitialized(CLIENT_SNS_OVLIVE));
             // Puts the type back, for the second INIT and for later rows, which use the same
             // server. The refusal is not remembered: the client asks again and succeeds.
             entries["type"] = "1";
             ASSERT_TRUE(server.setConfig(entries));
             social->InitNetwork(CLIENT_SNS_OVLIVE);
             EXPECT_EQ(Finish().m_state, SNS_REQUEST_STATE_SUCCESS) << "asked again";
         }},
        {"a configuration that does not come in time: the saved one, else a failed INIT",
         [&] {
             // The INIT while the server holds the configuration past the manager's time-out.
             const auto late = [&] {
                 // The script holds a single request. The clock jumps only after the server
                 // reports it as held, so the time-out strikes a request that is under way and not
                 // one still to be sent.
                 EXPECT_GE(server.server.addScript(
                               R"({"path": "/ope/ServerConfig.php", "hold": true, "times": 1})"),
                           0);
                 social->InitNetwork(CLIENT_SNS_OVLIVE);
                 EXPECT_TRUE(StepUntil([&] { Sns().update(); }, [&] { return server.server.held() == 1; }));
                 nowMs += OVWTManager::kTimeoutMs;
                 const SNSRequestState init = Finish();
                 // The client has given up on the held answer, and the server may
                 // already have dropped it: what is left is let go.
                 server.server.release();
                 return init;
             };
             // A saved file would stand in for the late answer and turn the expected failure into
             // a success. The library is built again because the loop made the current one while
             // the file could still be there.
             std::filesystem::remove(dir / "serverConfig.sav");  // what the rows before saved
             MakeSocial();
             EXPECT_EQ(late().m_resultString,
                       std::string(OVLiveOVSocialLib::kConfigFailedPrefix) + "Timeout.");
             EXPECT_EQ(Sns().queueSize(), 0u);
             // A complete configuration an earlier run saved stands in.
             ASSERT_FALSE(dir.Put("serverConfig.sav", "type: 1\r\nmin: 9.0.0\r\nVonderURL: " +
                                                          server.communityUrl() + "\r\nVonderPHPVerNo: 1\r\n")
                              .empty());
             // The same late answer on the same library now succeeds, as the saved file fills in.
             // The minimum version 9.0.0 read back below is the one just written to it.
             EXPECT_EQ(late().m_state, SNS_REQUEST_STATE_SUCCESS);
             EXPECT_TRUE(Community().isConfigured());
             std::string minimum;
             EXPECT_TRUE(social->GetMinimumVersion(minimum));
             EXPECT_EQ(minimum, "9.0.0");
             // Removed again, so that later rows do not start from this saved configuration.
             std::filesystem::remove(dir / "serverConfig.sav");
         }},
        {"an HTTP error, an answer that is no reply and no answer each say which they were",
         [&] {
             // Three kinds of failure, told apart by code: -4 when the HTTP status is an error,
             // with the status in the text; -3 when the status is 200 but the body cannot be read
             // as a reply; -2 when no answer comes. For 503 the body "busy" plays no part.
             ASSERT_NO_FATAL_FAILURE(InitAndLogIn());
             const struct {
                 const char* script;
                 const char* text;
                 int code;
             } rows[] = {
                 {R"({"path": "/ope/community", "status": 500, "times": 1})", "Server error (HTTP 500).", -4},
                 {R"({"path": "/ope/community", "status": 503, "body": "busy", "times": 1})",
                  "Server error (HTTP 503).", -4},
                 {R"({"path": "/ope/community", "status": 200, "body": "<html>busy</html>", "times": 1})",
                  "Unreadable answer from server.", -3},
                 // Closed twice: the transport tries once more on a fresh connection.
                 {R"({"path": "/ope/community", "close": true, "times": 2})", "Connection failed.", -2},
             };
             for (const auto& row : rows) {
                 ASSERT_GE(server.server.addScript(row.script), 0) << server.server.lastError();
                 const SNSRequestState friends = Serve(Friends(2));
                 EXPECT_EQ(friends.m_state, SNS_REQUEST_STATE_ERROR) << row.text;
                 EXPECT_EQ(friends.m_resultString, prefix + row.text);
                 EXPECT_EQ(friends.m_resultInt, row.code) << row.text;
             }
             // Clears whatever is left of the scripts so that the server answers normally. The
             // request then succeeds without a new login: none of the failures above ended the
             // session.
             ASSERT_TRUE(server.server.clearScripts());
             EXPECT_EQ(Serve(Friends(2)).m_state, SNS_REQUEST_STATE_SUCCESS) << "the next one is answered";
         }},
        {"without a server the INIT fails at once",
         [&] {
             // The flag matters only while MakeSocial runs. It is set back straight away, so the
             // libraries made for later rows have their server again.
             withServer = false;
             MakeSocial();
             withServer = true;
             social->InitNetwork(CLIENT_SNS_OVLIVE);
             const SNSRequestState init = Finish();
             // The text carries the plain error prefix, not the one for a failed configuration,
             // and the end comes without moving the clock.
             EXPECT_EQ(init.m_resultString, prefix + "Connection failed.");
             EXPECT_EQ(init.m_resultInt, -2);
             EXPECT_EQ(Sns().queueSize(), 0u);
             EXPECT_EQ(NewTexts(), std::vector<std::string>{});
         }},
    };
    // A failure is traced to its row by name. Each row has to leave the queue empty: a request
    // left over means that a failure was reported twice or never read.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        MakeSocial();
        c.run();
        EXPECT_EQ(Sns().queueSize(), 0u) << "every request ended and was read";
    }
}

// Fills a list past the number of names that are packed, then reads the bytes back. Each name is
// packed as two length bytes, high byte first, followed by its characters without a terminator.
TEST(CommunityFriendList, PacksTheFirstTwentyNamesWithTheirLengths) {
    _OVLIVEOVSOCIALLIB_FRIEND_LIST list;
    list.Reset(25);
    std::size_t expected = 0;
    for (int i = 0; i < 25; ++i) {
        const std::string name = "friend" + std::to_string(i);
        ASSERT_NE(list.SetFriendName(name.c_str()), nullptr) << i;
        // Only the first 20 names count: ten of 7 characters and ten of 8 make 150, and two length
        // bytes for each bring it to 190.
        if (i < 20) expected += name.size() + 2;
    }
    EXPECT_EQ(list.SetFriendName("one more"), nullptr) << "full";
    list.PackFriendList();
    // Packing does not shorten the list: it still counts 25 names although 20 were packed.
    EXPECT_EQ(list.Count(), 25);
    ASSERT_EQ(list.PackedLength(), static_cast<int>(expected));
    // Read back: 20 names, in order.
    std::vector<std::string> names;
    for (int at = 0; at < list.PackedLength();) {
        // Joins the two length bytes. "friend0" starts with 0 and 7, so its text is the 7 bytes
        // from offset 2 and the next name begins at offset 9.
        const int length = list.Packed()[at] << 8 | list.Packed()[at + 1];
        names.emplace_back(reinterpret_cast<const char*>(list.Packed() + at + 2),
                           static_cast<std::size_t>(length));
        at += length + 2;
    }
    ASSERT_EQ(names.size(), 20u);
    EXPECT_EQ(names.front(), "friend0");
    EXPECT_EQ(names.back(), "friend19");

    // Reset also starts a used list over: the length of 302 below holds one name and nothing of
    // the earlier 25.
    list.Reset(2);
    EXPECT_EQ(list.SetFriendName(nullptr), nullptr);
    ASSERT_NE(list.SetFriendName(std::string(300, 'n').c_str()), nullptr);
    list.PackFriendList();
    ASSERT_EQ(list.PackedLength(), 302);
    // 300 does not fit in one byte: it is split into 1 and 44, as 1 * 256 + 44 = 300. With the two
    // length bytes the last character is at index 301.
    EXPECT_EQ(list.Packed()[0], 1);
    EXPECT_EQ(list.Packed()[1], 44);
    EXPECT_EQ(list.Packed()[301], 'n');

    // Room for three names but none set: empty places add no length bytes, and the bytes packed
    // before are gone, so the pointer is null.
    list.Reset(3);
    list.PackFriendList();
    EXPECT_EQ(list.PackedLength(), 0);
    EXPECT_EQ(list.Packed(), nullptr);
}

}  // namespace
}  // namespace sociallib_test
