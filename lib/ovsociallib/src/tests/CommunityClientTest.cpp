// The community network end to end: social requests through the program's
// queue, the community adapter, the client and its components, against a
// seeded larkserver the test starts. Each request ends with its answer
// members, and the server kept the request texts it should have got.

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "lib/ovsociallib/src/ovlive/OVLiveSNSWrapper.h"
#include "lib/ovsociallib/src/ovlive/OVWTServerConfig.h"
#include "lib/ovsociallib/src/tests/CommunityClientSupport.h"

namespace sociallib_test {
namespace {

using namespace sociallib;
using Texts = std::vector<std::string>;

// Pushes social requests through the queue and compares the finished request with the texts the
// server kept and, in places, with its database rows. A test queues a request through Sns() or
// hands one to Serve(); Finish() steps update() until it is done and returns a copy. NewTexts()
// consumes what it returns, so its calls must stay in step with the requests, and a leftover text
// would fail the next comparison. Tests other than the first start with InitAndLogIn(), which
// drops its own texts. AnswerOnce() and Hold() script the server's next reply and must come before
// the request they answer.
class CommunityClient : public CommunityClientFixture {};

// Runs in one fixed order, because later steps rest on earlier ones: configuration, login,
// requests answered locally, a second INIT, logout, and a logout with no session.
TEST_F(CommunityClient, ConfigurationLoginLogoutAndTheAnswersGivenAtOnce) {
    social->InitNetwork(CLIENT_SNS_OVLIVE);
    const SNSRequestState init = Finish();
    EXPECT_EQ(init.m_state, SNS_REQUEST_STATE_SUCCESS) << init.m_resultString;
    EXPECT_TRUE(Sns().isSNSInitialized(CLIENT_SNS_OVLIVE));
    EXPECT_TRUE(Community().isConfigured());
    // The session state is 0 while configured but not logged in; it becomes 2 after the login
    // below, and the last test sees 4 after closeSession.
    EXPECT_EQ(Community().getCurrentSessionState(), 0);
    // A text is a run of name|value pairs starting with the function number f. The 7 and the 1.0.0
    // match OGI and GameVer in the oconf.bar that the fixture supplies.
    EXPECT_EQ(NewTexts(), Texts{"f|1|i|7|v|1.0.0|"});
    std::string latest;
    EXPECT_TRUE(social->GetLatestVersion(latest));
    EXPECT_EQ(latest, "1.0.0") << "the server's entry";

    // Declared before the login is queued, so that what is logged while the login is built and
    // sent is captured too.
    CapturedLog log;
    Community().setUserName("ann");
    Community().setPassword("pw-ann");
    Sns().login(CLIENT_SNS_OVLIVE);
    const SNSRequestState login = Finish();
    // Without this check an empty log would let the loop below pass without having looked at
    // anything.
    ASSERT_FALSE(log.lines.empty());
    for (const std::string& line : log.lines) EXPECT_EQ(line.find("pw-ann"), std::string::npos) << line;
    EXPECT_EQ(login.m_state, SNS_REQUEST_STATE_SUCCESS) << login.m_resultString;
    EXPECT_STREQ(Community().getLoggedInUserName(), "ann");
    EXPECT_EQ(Community().getCurrentSessionState(), 2);
    EXPECT_TRUE(Community().isLoggedIn());
    // The kept text has *** where the password would be, so this comparison does not check which
    // password was sent.
    EXPECT_EQ(NewTexts(), Texts{"f|15|i|7|u|ann|p|***|o|1|un|1|n|1|l|EN|ovlive|1|ver|1.0.0|"});

    // The user number, the names of ids: answered without a request.
    Sns().getUid(CLIENT_SNS_OVLIVE);
    const SNSRequestState uid = Finish();
    EXPECT_EQ(uid.m_state, SNS_REQUEST_STATE_SUCCESS);
    // The number arrives as text in m_resultString. It is ann's, and the avatar request in a later
    // test sends the same one as un|100001.
    EXPECT_EQ(uid.m_resultString, "100001");
    Sns().getUserNames(CLIENT_SNS_OVLIVE, {"100002", "cat"});
    const SNSRequestState names = Finish();
    EXPECT_EQ(names.m_state, SNS_REQUEST_STATE_SUCCESS);
    // An id is mapped to itself and not looked up: 100002 is bob's number, yet the name given for
    // it is "100002".
    EXPECT_EQ(names.m_userNames, (std::map<std::string, std::string>{{"100002", "100002"}, {"cat", "cat"}}));
    // One empty comparison covers both requests above, since nothing has been taken from the
    // server's texts since the login.
    EXPECT_EQ(NewTexts(), Texts{});

    // An INIT once configured succeeds at once.
    social->InitNetwork(CLIENT_SNS_OVLIVE);
    // This INIT runs while ann is logged in and leaves her session alone, as the logout that
    // follows still succeeds.
    EXPECT_EQ(Finish().m_state, SNS_REQUEST_STATE_SUCCESS);
    EXPECT_EQ(NewTexts(), Texts{});

    Sns().logout(CLIENT_SNS_OVLIVE);
    const SNSRequestState logout = Finish();
    EXPECT_EQ(logout.m_state, SNS_REQUEST_STATE_SUCCESS) << logout.m_resultString;
    EXPECT_FALSE(Community().isLoggedIn());
    EXPECT_EQ(NewTexts(), Texts{"f|17|i|7|u|ann|"});
    // Looks at the server's own table, because isLoggedIn() tells only what the client believes.
    EXPECT_EQ(server.server.sql("SELECT count(*) FROM community_sessions"),
              (std::vector<std::vector<std::string>>{{"0"}}));

    Sns().logout(CLIENT_SNS_OVLIVE);
    const SNSRequestState again = Finish();
    EXPECT_EQ(again.m_state, SNS_REQUEST_STATE_ERROR);
    EXPECT_EQ(again.m_resultString, OVLiveOVSocialLib::kNotLoggedInText);
    // The refusal comes from the client itself: the second logout leaves no text on the server.
    EXPECT_EQ(NewTexts(), Texts{});
}

// A friend record of a scripted list: number, name, country, counts, a
// number, state, game, a number, language, picture, time, flag.
std::string Record(const std::string& number, const std::string& name, int flag) {
    // Record("1", "bob", 1) gives "1^bob^XX^0,0,0^0^1^7^0^en^^^1", twelve fields. The empty
    // picture and time must keep their separators, or the flag would move out of the last place.
    return number + "^" + name + "^XX^0,0,0^0^1^7^0^en^^^" + std::to_string(flag);
}

// Covers two results drawn from the same function 61: getFriends fills m_resultList with names,
// while getFriendsData fills m_userData with a record under the friend's name.
TEST_F(CommunityClient, FriendsByFilterAndFriendsDataByPage) {
    ASSERT_NO_FATAL_FAILURE(InitAndLogIn());
    // The server's lists: hp 1 asks for the friends who play (bob), hp 0 for all.
    const struct {
        int filter;
        Texts names;
        const char* text;
    } served[] = {
        {0, {"bob"}, "f|61|i|7|u|ann|s|0|c|0|hp|1|avt|1|"},
        {2, {"bob", "cat"}, "f|61|i|7|u|ann|s|0|c|0|hp|0|avt|1|"},
    };
    // Here the server does the selecting, through hp. The scripted replies further down ignore hp,
    // and so show the client's own filtering by flag.
    for (const auto& s : served) {
        Sns().getFriends(CLIENT_SNS_OVLIVE, s.filter, {});
        const SNSRequestState friends = Finish();
        EXPECT_EQ(friends.m_state, SNS_REQUEST_STATE_SUCCESS) << friends.m_resultString;
        EXPECT_EQ(friends.m_resultList, s.names) << s.filter;
        EXPECT_EQ(NewTexts(), Texts{s.text}) << s.filter;
    }

    // A list with mixed flags, in no order: names come back in byte order.
    const std::string mixed = "f|61|r|s|l|5|5|" + Record("1", "bob", 1) + "|" + Record("2", "Zed", 0) + "|" +
                              Record("3", "amy", 1) + "|" + Record("4", "Cat", 1) + "|" +
                              Record("5", "dan", 0) + "|";
    // Filter 0 keeps flag 1, filter 1 keeps flag 0 and filter 2 keeps both. Byte order puts
    // capitals first, so filter 2 gives Cat, Zed, amy, bob, dan.
    const struct {
        int filter;
        Texts names;
    } filtered[] = {
        {0, {"Cat", "amy", "bob"}},
        {1, {"Zed", "dan"}},
        {2, {"Cat", "Zed", "amy", "bob", "dan"}},
    };
    for (const auto& f : filtered) {
        // A script answers a single request, so it has to be set again on every pass.
        ASSERT_TRUE(AnswerOnce(61, mixed));
        Sns().getFriends(CLIENT_SNS_OVLIVE, f.filter, {});
        const SNSRequestState friends = Finish();
        EXPECT_EQ(friends.m_state, SNS_REQUEST_STATE_SUCCESS) << friends.m_resultString;
        EXPECT_EQ(friends.m_resultList, f.names) << f.filter;
        // All five records stay in the client's list whatever the filter; just the request's
        // result is narrowed. The assertion also guards the indexed read below, where index 1 is
        // the second record, Zed.
        ASSERT_EQ(Community().getFriendList().Count(), 5);
        EXPECT_EQ(Community().getFriendList().Name(1), "Zed") << "the client's list keeps the reply's order";
    }
    // Drops the texts of the three scripted lists, which would otherwise be counted with the first
    // page's text.
    NewTexts();

    // Friends' data by page: offset = page x size.
    const struct {
        // The offset goes out as s and the size as c. Page 1 of size 2 gives s|2, past ann's two
        // friends, and that is a success with no entries, not an error.
        int page, size;
        const char* text;
        Texts names;
    } pages[] = {
        {0, 1, "f|61|i|7|u|ann|s|0|c|1|hp|0|avt|1|", {"bob"}},
        {1, 1, "f|61|i|7|u|ann|s|1|c|1|hp|0|avt|1|", {"cat"}},
        {1, 2, "f|61|i|7|u|ann|s|2|c|2|hp|0|avt|1|", {}},
    };
    for (const auto& p : pages) {
        auto request = Request(SNS_REQUEST_TYPE_FRIENDS_DATA, &SNSWrapperBase::getFriendsData);
        // The count is written first, then the parameters in the order filter, page, size. Filter
        // 2 is what makes the texts carry hp|0.
        request->writeParamCount(3);
        request->writeIntParam(2);
        request->writeIntParam(p.page);
        request->writeIntParam(p.size);
        const SNSRequestState data = Serve(std::move(request));
        EXPECT_EQ(data.m_state, SNS_REQUEST_STATE_SUCCESS) << data.m_resultString;
        EXPECT_EQ(NewTexts(), Texts{p.text});
        Texts names;
        for (const auto& entry : data.m_userData) names.push_back(entry.first);
        EXPECT_EQ(names, p.names) << p.page << " of " << p.size;
    }
    // Filter 0, page 0, size 5: room for both friends, so a missing cat is due to the filter and
    // not to the page.
    auto request = Request(SNS_REQUEST_TYPE_FRIENDS_DATA, &SNSWrapperBase::getFriendsData);
    request->writeParamCount(3);
    request->writeIntParam(0);
    request->writeIntParam(0);
    request->writeIntParam(5);
    const SNSRequestState playing = Serve(std::move(request));
    ASSERT_EQ(playing.m_userData.count("bob"), 1u);
    // Compares the complete set of fields, so a field too many fails as well as a wrong value.
    EXPECT_EQ(playing.m_userData.at("bob").fields(),
              (SNSUserData::Fields{{"country", "FR"},
                                   {"currentGame", "7"},
                                   {"imageChangeTimeStr", "1800"},
                                   {"language", "fr"},
                                   {"name", "bob"},
                                   {"picture", server.configBase() + "/community_avatars/av-bob"},
                                   {"state", "2"},
                                   {"userNumber", "100002"}}));
    EXPECT_EQ(playing.m_userData.size(), 1u) << "filter 0: the friends who play";
}

// User data takes function 81 and then 70; asking for the picture adds 101, which names the avatar
// to fetch.
TEST_F(CommunityClient, UserDataWithAndWithoutPictureAndTheOwnAvatar) {
    ASSERT_NO_FATAL_FAILURE(InitAndLogIn());
    Sns().getUserData(CLIENT_SNS_OVLIVE, {"bob"}, false);
    const SNSRequestState plain = Finish();
    EXPECT_EQ(plain.m_state, SNS_REQUEST_STATE_SUCCESS) << plain.m_resultString;
    EXPECT_EQ(NewTexts(), (Texts{"f|81|i|7|u|ann|n|bob|", "f|70|i|7|u|ann|n|bob|"})) << "no 101";
    ASSERT_EQ(plain.m_userData.count("bob"), 1u);
    // Refers into the copy that Finish() returned, so it stays valid although the request has
    // already left the queue.
    const SNSUserData& bob = plain.m_userData.at("bob");
    // Without the picture flag there are no image bytes, yet the fields below still hold the
    // picture's address.
    EXPECT_FALSE(bob.hasData());
    EXPECT_EQ(bob.fields(),
              (SNSUserData::Fields{{"country", "FR"},
                                   {"gender", "m"},
                                   {"id", "bob"},
                                   {"imageChangeTimeStr", "1800"},
                                   {"name", "bob"},
                                   {"picture", server.configBase() + "/community_avatars/av-bob"},
                                   {"reputation", "0.000000"},
                                   {"totalTrophy", "0"},
                                   {"username", "bob"}}))
        << "no e-mail for another user";

    Sns().getUserData(CLIENT_SNS_OVLIVE, {"ann"}, true);
    const SNSRequestState pictured = Finish();
    EXPECT_EQ(pictured.m_state, SNS_REQUEST_STATE_SUCCESS) << pictured.m_resultString;
    EXPECT_EQ(NewTexts(),
              (Texts{"f|81|i|7|u|ann|n|ann|", "f|70|i|7|u|ann|n|ann|", "f|101|i|7|u|ann|d|av-ann|"}));
    ASSERT_EQ(pictured.m_userData.count("ann"), 1u);
    const SNSUserData& ann = pictured.m_userData.at("ann");
    ASSERT_TRUE(ann.hasData());
    // The seed carries the image as Base64, so equal bytes show that the client's result is the
    // decoded image, not the transferred text.
    EXPECT_EQ(Bytes(ann.data()), SeededPng());
    EXPECT_EQ(ann.getValue("email"), "ann@example.org");
    EXPECT_EQ(ann.getValue("gender"), "f");
    EXPECT_EQ(ann.getValue("first_name"), "Ann");
    // The reputation is text with six decimals, so 42 reads "42.000000"; totalTrophy is a plain
    // whole number.
    EXPECT_EQ(ann.getValue("reputation"), "42.000000");
    EXPECT_EQ(ann.getValue("totalTrophy"), "10");

    const SNSRequestState avatar = Serve(Request(SNS_REQUEST_TYPE_AVATAR, &SNSWrapperBase::getAvatar));
    EXPECT_EQ(avatar.m_state, SNS_REQUEST_STATE_SUCCESS) << avatar.m_resultString;
    // The avatar request asks for the record by user number, un|100001, where the user data
    // request asked by name, n|ann. The record comes first and the data, 101, second.
    EXPECT_EQ(NewTexts(), (Texts{"f|70|i|7|u|ann|un|100001|", "f|101|i|7|u|ann|d|av-ann|"}));
    EXPECT_EQ(Bytes(avatar.m_resultData), SeededPng());
    // A deadline of 0 means that no avatar record is being waited for.
    EXPECT_EQ(Community().getAvatarDeadline(), 0u);
}

// Time here is the fixture's nowMs, which stands still unless the test adds to it, so the limits
// can be tested to the millisecond.
TEST_F(CommunityClient, TheAvatarWaitsFifteenSecondsForItsRecordNotForItsData) {
    ASSERT_NO_FATAL_FAILURE(InitAndLogIn());
    // The record's answer clears the deadline: the data may take longer.
    ASSERT_TRUE(Hold(101, "f|101|r|s|P" + ovwebtools::Base64EncodeText("pic") + "|"));
    Sns().pushRequest(Request(SNS_REQUEST_TYPE_AVATAR, &SNSWrapperBase::getAvatar));
    // One held reply means that request 101 has reached the server, and so that the record's reply
    // 70 was already handled.
    ASSERT_TRUE(StepUntil([&] { Sns().update(); }, [&] { return server.server.held() == 1; }));
    EXPECT_EQ(Community().getAvatarDeadline(), 0u) << "cleared by reply 70";
    // 20000 ms is beyond the 15000 ms allowed for the record, so a deadline still in force would
    // end the request during the updates below.
    nowMs += 20000;
    for (int i = 0; i < 5; ++i) EXPECT_FALSE(Sns().update());
    ASSERT_EQ(server.server.release(), 1);
    const SNSRequestState slow = Finish();
    EXPECT_EQ(slow.m_state, SNS_REQUEST_STATE_SUCCESS) << slow.m_resultString;
    EXPECT_EQ(Bytes(slow.m_resultData), (std::vector<std::uint8_t>{'p', 'i', 'c'}));

    // No record within 15 s: the request fails, its response type untouched.
    ASSERT_TRUE(Hold(70, "f|70|r|s|"));
    Sns().pushRequest(Request(SNS_REQUEST_TYPE_AVATAR, &SNSWrapperBase::getAvatar));
    ASSERT_TRUE(StepUntil([&] { Sns().update(); }, [&] { return server.server.held() == 1; }));
    // The deadline is a point in time, not a duration. The clock began at 5000 and moved by 20000,
    // so it is 25000 + 15000 = 40000.
    EXPECT_EQ(Community().getAvatarDeadline(), static_cast<std::uint64_t>(nowMs.load()) + 15000);
    // At 39999 the request still waits; the one millisecond added next reaches 40000, and reaching
    // the deadline is enough to fail.
    nowMs += 14999;
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(Sns().update());
    nowMs += 1;
    const SNSRequestState timedOut = Finish();
    EXPECT_EQ(timedOut.m_state, SNS_REQUEST_STATE_ERROR);
    EXPECT_EQ(timedOut.m_resultString, OVLiveOVSocialLib::kAvatarTimedOutText);
    EXPECT_EQ(timedOut.m_responseType, SNS_RESPONSE_NONE);
    // A timeout clears the deadline just as an answer does, so none is left over for a later
    // request.
    EXPECT_EQ(Community().getAvatarDeadline(), 0u);
}

// The steps build on one another: the posted score changes the list, and the list fetched after it
// supplies the rank and the best score.
TEST_F(CommunityClient, LeaderboardRowsScoresAndThePlayersRank) {
    ASSERT_NO_FATAL_FAILURE(InitAndLogIn());
    // Writes six parameters to match the count given first. In the text, count becomes p, first
    // becomes x and leaderboard becomes l.
    const auto rows = [](const char* leaderboard, int first, int count) {
        auto request = Request(SNS_REQUEST_TYPE_GET_LEADERBOARD_ROWS, &SNSWrapperBase::getLeaderboardRows);
        request->writeParamCount(6);
        request->writeStringParam(leaderboard);
        request->writeIntParam(first);
        request->writeIntParam(count);
        request->writeIntParam(1);
        request->writeIntParam(0);
        request->writeBoolParam(false);
        return request;
    };
    const auto score = [](const char* leaderboard, int value) {
        auto request =
            Request(SNS_REQUEST_TYPE_POST_LEADERBOARD_SCORE, &SNSWrapperBase::postLeaderboardScore);
        request->writeParamCount(2);
        request->writeStringParam(leaderboard);
        request->writeIntParam(value);
        return request;
    };
    // Folds a row into one string, so a mismatch shows the whole row; the quotes make an empty
    // m_text5 visible.
    const auto Row = [](const SNSLeaderboardRowData& row) {
        return row.m_userId + "/" + row.m_userName + " " + std::to_string(row.m_score) + " #" +
               std::to_string(row.m_rank) + " '" + row.m_text5 + "'";
    };

    // A negative first row asks from 0.
    const SNSRequestState board = Serve(rows("1", -5, 10));
    EXPECT_EQ(board.m_state, SNS_REQUEST_STATE_SUCCESS) << board.m_resultString;
    EXPECT_EQ(NewTexts(), Texts{"f|111|i|7|u|ann|p|10|t|1|x|0|c|0|l|1|"});
    // Ten rows were asked for and two exist. The size is asserted because the lines below index
    // into the rows.
    ASSERT_EQ(board.m_leaderboardRows.size(), 2u);
    EXPECT_EQ(Row(board.m_leaderboardRows[0]), "cat/cat 1200 #1 ''");
    EXPECT_EQ(Row(board.m_leaderboardRows[1]), "bob/bob 1100 #2 ''");

    const SNSRequestState posted = Serve(score("1", 1500));
    EXPECT_EQ(posted.m_state, SNS_REQUEST_STATE_SUCCESS) << posted.m_resultString;
    EXPECT_EQ(NewTexts(), Texts{"f|110|i|7|u|ann|l|1|t|1|s|1500|"});

    // Ann's 1500 beats cat's 1200, so she takes first place; with two rows asked for, bob no
    // longer fits. This fetch must precede the rank and score requests, which read the list it
    // leaves behind.
    const SNSRequestState ranked = Serve(rows("1", 0, 2));
    EXPECT_EQ(NewTexts(), Texts{"f|111|i|7|u|ann|p|2|t|1|x|0|c|0|l|1|"});
    ASSERT_EQ(ranked.m_leaderboardRows.size(), 2u);
    EXPECT_EQ(Row(ranked.m_leaderboardRows[0]), "ann/ann 1500 #1 ''");
    const SNSRequestState rank = Serve(Request(SNS_REQUEST_TYPE_GET_USER_LEADERBOARD_RANK,
                                               &SNSWrapperBase::getCurrentPlayerLeaderboardRank));
    EXPECT_EQ(rank.m_state, SNS_REQUEST_STATE_SUCCESS);
    EXPECT_EQ(rank.m_resultInt, 1);
    const SNSRequestState best = Serve(Request(SNS_REQUEST_TYPE_GET_USER_LEADERBOARD_SCORE,
                                               &SNSWrapperBase::getCurrentPlayerLeaderboardScore));
    EXPECT_EQ(best.m_state, SNS_REQUEST_STATE_SUCCESS);
    EXPECT_EQ(best.m_resultInt, 1500);
    EXPECT_EQ(NewTexts(), Texts{}) << "rank and score are answered from the last list";

    // A reply in the first score form (0) finishes nothing: the queue's watchdog does.
    ASSERT_TRUE(AnswerOnce(110, "f|0|r|s|s|1600|r|1|"));
    Sns().pushRequest(score("1", 1600));
    // The last function id turning 0 shows that the scripted reply has arrived, so the updates
    // below test its effect and not its absence.
    ASSERT_TRUE(StepUntil([&] { Sns().update(); }, [&] { return Community().getLastFunctionId() == 0; }));
    for (int i = 0; i < 5; ++i) EXPECT_FALSE(Sns().update());
    EXPECT_EQ(Sns().getCurrentActiveRequestState()->m_state, SNS_REQUEST_STATE_PROCESSING);
    // Moves the clock far enough for the queue's own timeout. The text expected below is
    // ClientSNSInterface's, unlike the avatar's timeout, which has a text of its own.
    nowMs += 300000;
    const SNSRequestState stuck = Finish();
    EXPECT_EQ(stuck.m_resultString, ClientSNSInterface::kTimedOutText);
}

// A sent message is checked three times: by the request's result, by its text and by the row
// stored in the database.
TEST_F(CommunityClient, MessagesGameRequestsAndTrophies) {
    ASSERT_NO_FATAL_FAILURE(InitAndLogIn());
    const struct {
        const char* what;
        // Queuing is wrapped in a function so that it happens inside the loop, one case at a time,
        // with Finish() run before the next.
        std::function<void()> queue;
        int state;
        const char* text;  // "" when nothing is sent
    } cases[] = {
        {"online message", [&] { Sns().sendMessageTo(CLIENT_SNS_OVLIVE, "Hello", {"bob"}, "Hi", false, 1); },
         SNS_REQUEST_STATE_SUCCESS, "f|77|i|7|u|ann|t|8|l|Hi|o|Hello|n|bob|"},
        {"encoded message", [&] { Sns().sendMessageTo(CLIENT_SNS_OVLIVE, "Hello", {"bob"}, "Hi", false, 0); },
         SNS_REQUEST_STATE_SUCCESS, "f|77|i|7|u|ann|t|2|l|SGk=|o|SGVsbG8=|n|bob|"},
        {"game request",
         [&] { Sns().sendGameRequestToFriends(CLIENT_SNS_OVLIVE, {"cat"}, "Come and play", "Invite"); },
         SNS_REQUEST_STATE_SUCCESS, "f|77|i|7|u|ann|t|8|l|Invite|o|Come and play|n|cat|"},
        {"game request to two",
         [&] {
             // Two recipients are refused before anything is sent, hence the empty text and
             // kOneUserText.
             Sns().sendGameRequestToFriends(CLIENT_SNS_OVLIVE, {"bob", "cat"}, "Come", "Invite");
         },
         SNS_REQUEST_STATE_ERROR, ""},
    };
    for (const auto& c : cases) {
        c.queue();
        const SNSRequestState done = Finish();
        EXPECT_EQ(done.m_state, c.state) << c.what << ": " << done.m_resultString;
        // An empty text has to become an empty list: Texts{""} would hold one empty string and not
        // equal "nothing sent".
        EXPECT_EQ(NewTexts(), std::string(c.text).empty() ? Texts{} : Texts{c.text}) << c.what;
        if (c.state == SNS_REQUEST_STATE_ERROR) {
            EXPECT_EQ(done.m_resultString, OVLiveSNSWrapper::kOneUserText);
        }
    }
    // Three rows for four cases: the refused request stored nothing. The encoded subject is stored
    // as it was sent, "SGk=" for "Hi".
    EXPECT_EQ(server.server.sql("SELECT r.name, m.kind, m.subject FROM community_messages m"
                                " JOIN community_users r ON r.id = m.recipient ORDER BY m.id"),
              (std::vector<std::vector<std::string>>{
                  {"bob", "8", "Hi"}, {"bob", "2", "SGk="}, {"cat", "8", "Invite"}}));

    // The trophy request finishes on the award's answer, not before.
    const auto trophy = [] {
        auto request = Request(SNS_REQUEST_TYPE_GOT_ACHIEVEMENT, &SNSWrapperBase::gotAchievement);
        request->writeParamCount(1);
        request->writeIntParam(5);
        return request;
    };
    ASSERT_TRUE(Hold(85, "f|85|r|s|"));
    Sns().pushRequest(trophy());
    ASSERT_TRUE(StepUntil([&] { Sns().update(); }, [&] { return server.server.held() == 1; }));
    // The server has the request but holds its answer, so an update that finished now would be
    // reporting success too early.
    for (int i = 0; i < 5; ++i) EXPECT_FALSE(Sns().update()) << "waits for 85";
    ASSERT_EQ(server.server.release(), 1);
    EXPECT_EQ(Finish().m_state, SNS_REQUEST_STATE_SUCCESS);
    EXPECT_EQ(NewTexts(), Texts{"f|85|i|7|u|ann|t|5|"});
    // A failed award fails it.
    ASSERT_TRUE(AnswerOnce(85, "f|85|r|e|49|"));
    // The 49 after r|e in the scripted reply reaches the caller twice, as the message text and as
    // m_resultInt.
    const SNSRequestState refused = Serve(trophy());
    EXPECT_EQ(refused.m_state, SNS_REQUEST_STATE_ERROR);
    EXPECT_EQ(refused.m_resultString, "OVLiveOVSocialLib:ERROR: Invalid username or password.");
    EXPECT_EQ(refused.m_resultInt, 49);
    NewTexts();

    // Logged out, nothing is sent and the request fails.
    Sns().logout(CLIENT_SNS_OVLIVE);
    // The logout has to finish before the next trophy is queued, since it is the missing session
    // that must make it fail.
    ASSERT_EQ(Finish().m_state, SNS_REQUEST_STATE_SUCCESS);
    NewTexts();
    const SNSRequestState loggedOut = Serve(trophy());
    EXPECT_EQ(loggedOut.m_state, SNS_REQUEST_STATE_ERROR);
    EXPECT_EQ(loggedOut.m_resultString, OVLiveOVSocialLib::kNotLoggedInText);
    EXPECT_EQ(NewTexts(), Texts{});
}

TEST_F(CommunityClient, TheOtherRequestsAndTheOperationsNoRequestMakes) {
    ASSERT_NO_FATAL_FAILURE(InitAndLogIn());
    // The count must include the extra bool that a country request ends with: two strings and the
    // bool make 3.
    const auto withStrings = [](int type, SNSOperation operation, const std::vector<std::string>& values) {
        auto request = Request(type, operation);
        request->writeParamCount(static_cast<int>(values.size()) +
                                 (type == SNS_REQUEST_TYPE_GET_COUNTRY ? 1 : 0));
        for (const std::string& value : values) request->writeStringParam(value);
        if (type == SNS_REQUEST_TYPE_GET_COUNTRY) request->writeBoolParam(false);
        return request;
    };
    const SNSRequestState country =
        Serve(withStrings(SNS_REQUEST_TYPE_GET_COUNTRY, &SNSWrapperBase::getCountry, {"bob", "bob"}));
    EXPECT_EQ(country.m_state, SNS_REQUEST_STATE_SUCCESS) << country.m_resultString;
    EXPECT_EQ(country.m_userNames, (std::map<std::string, std::string>{{"bob", "FR"}}));
    const SNSRequestState added =
        Serve(withStrings(SNS_REQUEST_TYPE_ADD_FRIEND, &SNSWrapperBase::addFriend, {"cat"}));
    EXPECT_EQ(added.m_state, SNS_REQUEST_STATE_SUCCESS) << added.m_resultString;
    // The server does not know dan. The request is still sent, as its text below shows, and the
    // error 67 comes from the reply.
    const SNSRequestState unknown =
        Serve(withStrings(SNS_REQUEST_TYPE_ADD_FRIEND, &SNSWrapperBase::addFriend, {"dan"}));
    EXPECT_EQ(unknown.m_state, SNS_REQUEST_STATE_ERROR);
    EXPECT_EQ(unknown.m_resultString, "OVLiveOVSocialLib:ERROR: Username doesn't exist.");
    EXPECT_EQ(unknown.m_resultInt, 67);
    const SNSRequestState password =
        Serve(Request(SNS_REQUEST_TYPE_RETREIVE_PASSWORD, &SNSWrapperBase::retrievePassword));
    EXPECT_EQ(password.m_state, SNS_REQUEST_STATE_SUCCESS) << password.m_resultString;
    // Of the seven strings passed, the fifth, "On the wall", is the one that goes out as m and is
    // stored.
    Sns().postMessageToWallWithoutDialog(CLIENT_SNS_OVLIVE,
                                         {"message", "link", "name", "picture", "On the wall", "", ""});
    const SNSRequestState wall = Finish();
    EXPECT_EQ(wall.m_state, SNS_REQUEST_STATE_SUCCESS) << wall.m_resultString;
    // Texts of the five requests since the login, in sending order. The country request carries
    // bob as u, although ann is logged in.
    EXPECT_EQ(NewTexts(),
              (Texts{"f|53|i|7|u|bob|n|bob|nf|0|", "f|59|i|7|u|ann|n|cat|", "f|59|i|7|u|ann|n|dan|",
                     "f|52|i|7|u|ann|", "f|128|i|7|u|ann|m|On the wall|"}));
    EXPECT_EQ(server.server.sql("SELECT message FROM community_wall"),
              (std::vector<std::vector<std::string>>{{"On the wall"}}));

    // The client's operations that no request makes: what each sends.
    const struct {
        // The order of the table matters: closeSession ends ann's session, so it must stay last.
        std::function<int()> send;
        const char* text;
    } operations[] = {
        {[&] { return Community().getAPNSInfo(); }, "f|83|i|7|u|ann|t|0|"},
        {[&] { return Community().setUserState(3); }, "f|97|i|7|u|ann|a|3|"},
        {[&] { return Community().sendInvitation("bob"); },
         "f|77|i|7|u|ann|t|8|l|Larkhollow|o|ann has invited you to play.|n|bob|"},
        {[&] { return Community().closeSession(true); }, "f|17|i|7|u|ann|"},
    };
    for (const auto& o : operations) {
        o.send();
        // These calls go to the client directly and leave no request in the queue, so Finish()
        // cannot be used. update() is still stepped, here until the manager is no longer busy.
        ASSERT_TRUE(StepUntil([&] { Sns().update(); }, [&] { return !social->CommunityManager().IsBusy(); }));
        EXPECT_EQ(NewTexts(), Texts{o.text});
    }
    EXPECT_EQ(Community().getCurrentSessionState(), 4);
    EXPECT_FALSE(Community().isLoggedIn());
    // Registering needs no session: it runs after the close and takes the new name from
    // setUserName. Details that were not set go out as empty values, such as e|| and mac||.
    Community().setUserName("eve");
    Community().setPassword("pw-eve");
    Community().registerUser();
    ASSERT_TRUE(StepUntil([&] { Sns().update(); }, [&] { return !social->CommunityManager().IsBusy(); }));
    EXPECT_EQ(NewTexts(), Texts{"f|11|i|7|u|eve|p|***|e||c||ef|0|o|1|d||mac||ver|1.0.0|ovlive|1|"});
}

}  // namespace
}  // namespace sociallib_test
