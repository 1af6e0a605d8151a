// Game Center requests through the queue and the adapter against larkserver's
// simulated game kit: achievements, leaderboards and scores, friends and
// players, avatars, and the adapter's own checks.
#include <stb_image.h>

#include "lib/ovsociallib/src/tests/GameCenterTestSupport.h"

namespace gamecenter_test {
namespace {

// Each test gets its own network, started before the body and stopped after it. Devices are local
// to the test bodies, so they are gone before the server stops.
class GameCenterRequests : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(network.Start()) << network.server.lastError(); }
    void TearDown() override { EXPECT_TRUE(network.server.stop()) << network.server.errorOutput(); }

    // Ann's device, signed in.
    std::unique_ptr<GameKitDevice> SignedIn(const std::string& version = "6.1") {
        auto device = std::make_unique<GameKitDevice>(network, DeviceOptions{"ann", version});
        EXPECT_EQ(device->SignIn().m_state, SNS_REQUEST_STATE_SUCCESS);
        return device;
    }
    static std::function<void(SNSRequestState&)> Texts(const std::vector<std::string>& texts,
                                                       int number = -1) {
        // Captures by value, because the returned function runs after the arguments are gone. The
        // count written first has to match what follows: Texts({"a.ninety"}, 25) writes 2, the
        // text, then 25. A negative number means there is no integer parameter, so this helper
        // can't pass one.
        return [texts, number](SNSRequestState& request) {
            request.writeParamCount(static_cast<int>(texts.size()) + (number >= 0 ? 1 : 0));
            for (const std::string& text : texts) request.writeStringParam(text);
            if (number >= 0) request.writeIntParam(number);
        };
    }
    // Reads the server's store and not the adapter's cache, so it shows what was really reported.
    // -1 stands for no entry, which keeps it apart from an entry at 0 percent.
    double Percent(const std::string& id) {
        const Json::Value store = network.Store();
        for (const Json::Value& entry : store["achievements"])
            if (entry["account"].asString() == kAnn && entry["id"].asString() == id)
                return entry["percent"].asDouble();
        return -1;
    }

    GameKitNetwork network;
};

TEST_F(GameCenterRequests, AchievementsGrantIncrementClampedAndReset) {
    ASSERT_TRUE(network.Seed(
        R"({"achievements": [{"account": "100000000000001", "id": "a.ninety", "percent": 90}]})"));
    auto device = SignedIn();
    // The increment below builds on the cached percentage, so the seeded 90 must have reached the
    // adapter before it is asked to add 25.
    ASSERT_TRUE(device->Until(
        [&] { return device->adapter->Platform().achievementsDictionary().count("a.ninety"); }));

    EXPECT_EQ(device->Run(SNS_REQUEST_TYPE_GOT_ACHIEVEMENT, &SNSWrapperBase::gotAchievement, Texts({"a.new"}))
                  .m_state,
              SNS_REQUEST_STATE_SUCCESS);
    EXPECT_EQ(Percent("a.new"), 100) << "never loaded: granted at 100";
    EXPECT_EQ(device
                  ->Run(SNS_REQUEST_TYPE_INCREMENT_ACHIEVEMENT, &SNSWrapperBase::incrementAchievement,
                        Texts({"a.ninety"}, 25))
                  .m_state,
              SNS_REQUEST_STATE_SUCCESS);
    EXPECT_EQ(Percent("a.ninety"), 100) << "90 plus 25 is complete, not 115";
    const SNSRequestState none =
        device->Run(SNS_REQUEST_TYPE_GOT_ACHIEVEMENT, &SNSWrapperBase::gotAchievement, Texts({""}));
    EXPECT_EQ(none.m_resultString, "Game Center error: user couldn't find/create this achievement");

    EXPECT_EQ(device->Run(SNS_REQUEST_TYPE_RESET_ACHIEVEMENTS, &SNSWrapperBase::resetAchievements).m_state,
              SNS_REQUEST_STATE_SUCCESS);
    // A reset has to clear both sides. A cache left filled would let later increments start from
    // percentages the server no longer has.
    EXPECT_TRUE(device->adapter->Platform().achievementsDictionary().empty());
    EXPECT_EQ(network.Store()["achievements"].size(), 0u);
    const uint64_t since = network.server.lastSeq();
    EXPECT_EQ(device->Run(SNS_REQUEST_TYPE_RESET_ACHIEVEMENTS, &SNSWrapperBase::resetAchievements).m_state,
              SNS_REQUEST_STATE_SUCCESS);
    EXPECT_EQ(network.Since(since), std::vector<std::string>{"DELETE /simnet/gamecenter/achievements"})
        << "an empty cache still resets";
}

TEST_F(GameCenterRequests, ChallengeablePlayersAreFriendsBelowTheOwnScore) {
    ASSERT_TRUE(network.Seed(R"({"scores": [{"category": "board", "account": "100000000000001", "value": 50},
        {"category": "board", "account": "100000000000002", "value": 30},
        {"category": "board", "account": "100000000000003", "value": 50}]})"));
    auto device = SignedIn();
    // Ann has 50, Ben 30 and Cy 50. Only a friend strictly below the own score can be challenged,
    // which leaves Ben.
    const SNSRequestState select =
        device->Run(SNS_REQUEST_TYPE_SELECT_LEADERBOARD_CHALLENGEABLE_PLAYERS,
                    &SNSWrapperBase::selectLeaderboardChallengeablePlayers, Texts({"board"}));
    EXPECT_EQ(select.m_state, SNS_REQUEST_STATE_SUCCESS);
    EXPECT_EQ(select.m_resultList, std::vector<std::string>{kBen})
        << "equal scores and the own entry left out";

    const SNSRequestState issued =
        device->Run(SNS_REQUEST_TYPE_ISSUE_LEADERBOARD_CHALLENGE, &SNSWrapperBase::issueLeaderboardChallenge,
                    [](SNSRequestState& request) {
                        request.writeParamCount(3);
                        request.writeStringParam("board");
                        // Cy is named although the selection above left him out. Issuing sends the
                        // list as given and does not filter it by score again.
                        request.writeStringArrayParam({kBen, kCy});
                        request.writeStringParam("beat this");
                    });
    EXPECT_EQ(issued.m_state, SNS_REQUEST_STATE_SUCCESS);
    // The store is read only once the device has settled, as the finished request alone is not
    // taken to mean that the challenge has arrived.
    device->Settle();
    const Json::Value challenges = network.Store()["challenges"];
    ASSERT_EQ(challenges.size(), 1u);
    // One challenge is stored for both players, with their ids joined by a comma, and not one for
    // each player.
    EXPECT_EQ(challenges[0]["players"].asString(), std::string(kBen) + "," + kCy);
    // The request passes no score, so the 50 must have been looked up on the way.
    EXPECT_EQ(challenges[0]["value"].asInt(), 50) << "the challenge carries the own score";
}

TEST_F(GameCenterRequests, LeaderboardListsInTheNewAndOlderForms) {
    ASSERT_TRUE(network.Seed(R"({"leaderboards": [{"category": "gold", "title": "Gold", "group": "grp.a"},
        {"category": "pets", "title": "Pets", "group": ""}]})"));
    // Both systems must give the same categories and titles in the same order. Only the group
    // differs between them.
    for (const char* version : {"6.1", "5.1"}) {
        SCOPED_TRACE(version);
        auto device = SignedIn(version);
        const SNSRequestState list =
            device->Run(SNS_REQUEST_TYPE_GET_LEADERBOARDS, &SNSWrapperBase::getLeaderboards);
        ASSERT_EQ(list.m_leaderboards.size(), 2u);
        EXPECT_EQ(list.m_leaderboards[0].m_category, "gold");
        EXPECT_EQ(list.m_leaderboards[0].m_title, "Gold");
        // The older form carries no group, so the field stays empty on 5.1 although the store has
        // grp.a for this board.
        EXPECT_EQ(list.m_leaderboards[0].m_groupIdentifier, std::string(version) == "6.1" ? "grp.a" : "");
        EXPECT_EQ(list.m_leaderboards[1].m_title, "Pets");
    }
}

TEST_F(GameCenterRequests, TheOwnScoreQueryFailures) {
    struct Case {
        const char* name;
        DeviceOptions options;
        const char* script;  // for the scores route
        std::string text;
    };
    const std::string prefix = "GameCenter error from loadScoresWithCompletionHandler: ";
    // The rows follow the query step by step: no player to ask for, no query made, a query that
    // fails, and a query that succeeds without a score. The last two share a prefix because both
    // end in the query's completion handler.
    const Case cases[] = {
        {"no local player", {"ann", "6.1", false}, nullptr, "GameCenter error: localPlayer is null"},
        {"no player id", {""}, nullptr, "GameCenter error: couldn't create the query to get user's score"},
        {"the query fails",
         {"ann"},
         R"({"error": {"code": 3, "description": "scores unreachable"}})",
         prefix + "scores unreachable"},
        {"no score", {"ann"}, nullptr, prefix + "couldn't get the user's score"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameKitDevice device(network, c.options);
        // The outcome is left unchecked, since the first two rows are about devices without a
        // usable player.
        device.SignIn();
        // The script of the failing query has no limit on its uses. Left in place, it would also
        // answer the next row, which needs a query that succeeds without finding a score.
        network.server.clearScripts();
        if (c.script != nullptr) {
            Json::Value script(Json::objectValue);
            script["method"] = "GET";
            script["path"] = "/simnet/gamecenter/scores";
            script["status"] = 500;
            script["body"] = c.script;
            ASSERT_GT(network.server.addScript(script), 0);
        }
        // The platform class directly: the adapter would refuse before asking.
        device.social->pushRequest(
            std::make_unique<SNSRequestState>(CLIENT_SNS_GAME_CENTER, &SNSWrapperBase::reservedOperation1,
                                              SNS_REQUEST_TYPE_SELECT_LEADERBOARD_CHALLENGEABLE_PLAYERS,
                                              SNS_RESPONSE_NONE, SNS_REQUEST_STATE_PROCESSING));
        // This call bypasses the queue, so the request pushed above is there to receive the
        // outcome, and Finish() then returns it.
        device.adapter->Platform().findLeaderboardChallengeablePlayers("board");
        const SNSRequestState done = device.Finish();
        EXPECT_EQ(done.m_resultString, c.text);
        // Only the text is set here, in contrast to the adapter's own refusals, which carry
        // response type 1.
        EXPECT_EQ(done.m_responseType, SNS_RESPONSE_NONE) << "the response type stays";
    }
}

TEST_F(GameCenterRequests, AScoreReportSetsTheDefaultLeaderboardOnlyWithTheFlag) {
    auto device = SignedIn();
    // Writes the four parameters in the order the operation reads them: board, score, default
    // flag, context.
    const auto report = [&](const char* board, int score, bool flag, int context) {
        return device->Run(SNS_REQUEST_TYPE_POST_LEADERBOARD_SCORE, &SNSWrapperBase::postLeaderboardScore,
                           [=](SNSRequestState& request) {
                               request.writeParamCount(4);
                               request.writeStringParam(board);
                               request.writeIntParam(score);
                               request.writeBoolParam(flag);
                               request.writeIntParam(context);
                           });
    };
    // Negative values are used on purpose: only they show how a 32-bit number is widened to 64
    // bits.
    EXPECT_EQ(report("gold", -5, true, -1).m_state, SNS_REQUEST_STATE_SUCCESS);
    EXPECT_EQ(report("pets", 7, false, 3).m_state, SNS_REQUEST_STATE_SUCCESS);
    const Json::Value store = network.Store();
    // The later report for pets has the flag off, so it neither adds a second default nor replaces
    // gold.
    ASSERT_EQ(store["defaults"].size(), 1u);
    EXPECT_EQ(store["defaults"][0]["category"].asString(), "gold");
    EXPECT_EQ(store["scores"][0]["value"].asInt64(), -5) << "the score widened with its sign";
    // As 32 bits, -1 is 0xFFFFFFFF. Filled up with zeros it becomes 4294967295, where widening
    // with the sign would have kept -1.
    EXPECT_EQ(store["scores"][0]["context"].asInt64(), 4294967295) << "the context widened with zeros";
}

// A script answering the players or friends route with `body`.
void GameCenterRequestsAnswer(larkserver_test::ServerFixture& server, const char* path,
                              const std::string& body) {
    Json::Value script(Json::objectValue);
    script["path"] = path;
    script["status"] = 200;
    script["body"] = body;
    // The script answers one request and is then used up, so later requests to the route get the
    // simulator's own answer or the next script.
    script["times"] = 1;
    ASSERT_GT(server.addScript(script), 0);
}

TEST_F(GameCenterRequests, FriendsAndPlayers) {
    auto device = SignedIn();
    // The id list is written even though it is empty, because the parameter count promises two
    // parameters.
    const auto friends = [](int filter) {
        return [filter](SNSRequestState& request) {
            request.writeParamCount(2);
            request.writeIntParam(filter);
            request.writeStringArrayParam({});
        };
    };
    SNSRequestState got = device->Run(SNS_REQUEST_TYPE_FRIENDS, &SNSWrapperBase::getFriends, friends(2));
    EXPECT_EQ(got.m_resultList, (std::vector<std::string>{kBen, kCy}));
    // Of the filters tried here only 2 gives friends. The other two must fail with an empty list,
    // and not hand back the full one.
    for (const int filter : {0, 1}) {
        got = device->Run(SNS_REQUEST_TYPE_FRIENDS, &SNSWrapperBase::getFriends, friends(filter));
        EXPECT_EQ(got.m_state, SNS_REQUEST_STATE_ERROR) << "filter " << filter;
        EXPECT_TRUE(got.m_resultList.empty());
    }

    // The answer holds both ids and an error. The ids win: the request succeeds with the partial
    // list, and the error's description is passed on as the result text.
    GameCenterRequestsAnswer(
        network.server, "/simnet/gamecenter/friends",
        R"({"ids": ["100000000000002"], "error": {"code": 3, "description": "cut short"}})");
    got = device->Run(SNS_REQUEST_TYPE_FRIENDS, &SNSWrapperBase::getFriends, friends(2));
    EXPECT_EQ(got.m_state, SNS_REQUEST_STATE_SUCCESS);
    EXPECT_EQ(got.m_resultList, std::vector<std::string>{kBen});
    EXPECT_EQ(got.m_resultString, "cut short");
    EXPECT_EQ(got.m_responseType, 1);

    GameCenterRequestsAnswer(network.server, "/simnet/gamecenter/players",
                             R"({"players": [{"id": "100000000000002", "alias": "Ben", "is_friend": true},
                           {"id": "100000000000002", "alias": "Second", "is_friend": false}]})");
    got = device->Run(SNS_REQUEST_TYPE_USER_DATA, &SNSWrapperBase::getUserData, [](SNSRequestState& request) {
        request.writeParamCount(1);
        // Ben is asked for twice and answered twice with different aliases. The data is keyed by
        // id, so one entry is left.
        request.writeStringArrayParam({kBen, kBen});
    });
    ASSERT_EQ(got.m_userData.size(), 1u);
    EXPECT_EQ(got.m_userData.at(kBen).getValue("name"), "Ben") << "the first record wins";
    // The answer's boolean is handed on as text.
    EXPECT_EQ(got.m_userData.at(kBen).getValue("isFriend"), "true");

    // A player with an empty alias gives no name. As it is the only one in the answer, no names
    // are left and the whole request fails.
    GameCenterRequestsAnswer(network.server, "/simnet/gamecenter/players",
                             R"({"players": [{"id": "100000000000002", "alias": ""}]})");
    got =
        device->Run(SNS_REQUEST_TYPE_USER_NAMES, &SNSWrapperBase::getUserNames, [](SNSRequestState& request) {
            request.writeParamCount(1);
            request.writeStringArrayParam({kBen});
        });
    EXPECT_EQ(got.m_state, SNS_REQUEST_STATE_ERROR);
    EXPECT_EQ(got.m_resultString, "Error: no player connected");
    EXPECT_TRUE(got.m_userNames.empty());
}

// Turns an encoded picture into plain RGBA bytes, so that tests compare pixels. Encoded files can
// differ in their bytes and still show the same picture.
std::vector<unsigned char> Decoded(const CDynamicMemoryStream& stream) {
    const std::string bytes(reinterpret_cast<const char*>(stream.getBuffer()), stream.getSize());
    int width = 0, height = 0, channels = 0;
    // The final 4 forces four channels whatever the file holds, and the file's own number only
    // goes to channels. The size computed below therefore has to use 4 and not channels.
    unsigned char* pixels =
        stbi_load_from_memory(reinterpret_cast<const unsigned char*>(bytes.data()),
                              static_cast<int>(bytes.size()), &width, &height, &channels, 4);
    // Data that can't be decoded gives an empty vector, which then differs from the seeded picture
    // and fails the comparison.
    if (pixels == nullptr) return {};
    std::vector<unsigned char> out(pixels, pixels + width * height * 4);
    // The pixels were allocated by stb_image and must be released through it, after they have been
    // copied.
    stbi_image_free(pixels);
    return out;
}

TEST_F(GameCenterRequests, AvatarsComeBackAsPngOfTheSeededPictures) {
    auto device = SignedIn();
    SNSRequestState own =
        device->Run(SNS_REQUEST_TYPE_AVATAR, &SNSWrapperBase::getAvatar, [](SNSRequestState& r) {
            r.writeParamCount(1);
            r.writeIntParam(1);
        });
    ASSERT_EQ(own.m_state, SNS_REQUEST_STATE_SUCCESS) << own.m_resultString;
    EXPECT_EQ(Decoded(own.m_resultData), network.annPhoto.rgba);

    const auto userAvatar = [&](const std::string& id) {
        return device->Run(SNS_REQUEST_TYPE_USER_AVATAR, &SNSWrapperBase::getUserAvatar, Texts({id}));
    };
    // Order matters here: an avatar is refused until a user-data answer has returned that player,
    // so this call has to come before the user-data request below.
    SNSRequestState other = userAvatar(kBen);
    EXPECT_EQ(other.m_resultString, GameCenterSNSWrapper::kUserDataFirstText)
        << "never returned by a user-data answer";
    // Makes both Ben and Cy known to the adapter, which the avatar requests that follow depend on.
    device->Run(SNS_REQUEST_TYPE_USER_DATA, &SNSWrapperBase::getUserData, [](SNSRequestState& request) {
        request.writeParamCount(1);
        request.writeStringArrayParam({kBen, kCy});
    });
    other = userAvatar(kBen);
    ASSERT_EQ(other.m_state, SNS_REQUEST_STATE_SUCCESS) << other.m_resultString;
    EXPECT_EQ(Decoded(other.m_resultData), network.benPhoto.rgba);
    other = userAvatar(kCy);
    EXPECT_EQ(other.m_resultString, "The player has no photo.");
    // These bytes are no image, so the server now has something to send but no photo comes out of
    // it. That must give a text different from the one for a player without a photo.
    ASSERT_TRUE(network.server.putPicture("gamecenter", kCy, "no picture's bytes"));
    other = userAvatar(kCy);
    EXPECT_EQ(other.m_resultString, GameCenterOVSocialLib::kNoPhotoText) << "neither photo nor error";
}

TEST_F(GameCenterRequests, TheAdapterRefusesWithoutAuthenticationAndJoinsIdLists) {
    GameKitDevice device(network, {""});
    device.SignIn();
    // The three operations stand for quite different requests: the user id, leaderboards and
    // matches. All of them must end in the same refusal, whatever they would have asked for.
    for (const auto& [type, operation] : std::vector<std::pair<int, SNSOperation>>{
             {SNS_REQUEST_TYPE_UID, &SNSWrapperBase::getUid},
             {SNS_REQUEST_TYPE_GET_LEADERBOARDS, &SNSWrapperBase::getLeaderboards},
             {SNS_REQUEST_TYPE_NUMBER_OF_MATCHES, &SNSWrapperBase::getNumberOfMatches}}) {
        const SNSRequestState refused = device.Run(type, operation);
        EXPECT_EQ(refused.m_resultString, GameCenterSNSWrapper::kNotAuthenticatedText);
        // Pins the length of the text as well, since comparing with the constant alone would pass
        // after any edit to it.
        EXPECT_EQ(refused.m_resultString.size(), 57u);
        EXPECT_EQ(refused.m_responseType, 1);
    }
    struct Join {
        std::vector<std::string> ids;
        std::string joined;
        std::vector<std::string> split;
    };
    // Joining puts in commas without escaping, so splitting does not always give back the same
    // list. The ids "a,b" and "c" go in as two and come out as three, and an empty list comes back
    // as one empty id.
    for (const Join& c : std::vector<Join>{{{"a", "b"}, "a,b", {"a", "b"}},
                                           {{"a,b", "c"}, "a,b,c", {"a", "b", "c"}},
                                           {{}, "", {""}},
                                           {{"", "x"}, ",x", {"", "x"}}}) {
        EXPECT_EQ(GameCenterSNSWrapper::JoinPlayers(c.ids), c.joined);
        EXPECT_EQ(GameCenterOVSocialLib::SplitPlayers(c.joined), c.split) << c.joined;
    }
}

}  // namespace
}  // namespace gamecenter_test

namespace gamecenter_test {
namespace {

TEST_F(GameCenterRequests, ViewsOfEachSystemAndNoneWithoutAGameView) {
    using View = platform::GameKitViewController;
    // The expected views in order, achievements first and then the leaderboard. On 6.1 one Game
    // Center view serves both, while 5.1 has a view of its own for each.
    for (const auto& [version, kinds] : std::vector<std::pair<std::string, std::vector<View::Kind>>>{
             {"6.1", {View::kGameCenter, View::kGameCenter}},
             {"5.1", {View::kAchievements, View::kLeaderboard}}}) {
        SCOPED_TRACE(version);
        auto device = SignedIn(version);
        // Drops whatever was shown during sign-in, so that the list holds just the views of the
        // two requests below.
        device->shown.clear();
        EXPECT_EQ(device->Run(SNS_REQUEST_TYPE_SHOW_ACHIVEMENTS, &SNSWrapperBase::showAchievements).m_state,
                  SNS_REQUEST_STATE_SUCCESS);
        EXPECT_EQ(device
                      ->Run(SNS_REQUEST_TYPE_SHOW_LEADEARBOARD_BY_ID, &SNSWrapperBase::showLeaderboardByID,
                            Texts({"gold"}))
                      .m_state,
                  SNS_REQUEST_STATE_SUCCESS);
        EXPECT_EQ(device->shown, kinds);
        // Without a game view there is nothing to present on. The request still succeeds, and the
        // list of shown views has to stay as it was.
        device->adapter->Platform().setGameViewControoler(nullptr);
        EXPECT_EQ(device->Run(SNS_REQUEST_TYPE_SHOW_ACHIVEMENTS, &SNSWrapperBase::showAchievements).m_state,
                  SNS_REQUEST_STATE_SUCCESS);
        EXPECT_EQ(device->shown, kinds) << "no game view: nothing shown";
    }
}

}  // namespace
}  // namespace gamecenter_test
