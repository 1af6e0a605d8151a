// Every row of the Facebook platform class's request table, run through the
// adapter against a larkserver the test starts: the exact Graph paths, FQL
// texts and parameter dictionaries the server saw (the token where the row
// says so), and the answers the parsers made of the simulated network's
// replies.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "lib/ovsociallib/src/tests/FacebookTestSupport.h"

namespace sociallib_test {
namespace {

using namespace sociallib;

// A marker that rows put where the session's token belongs. The token exists only after SetUp has
// signed in, so RunRows swaps it in just before comparing.
constexpr const char* kToken = "<session token>";
// Ends in a slash because rows append a path such as "me" to it; the requests that ask for several
// ids go to this path as it stands.
const std::string kFacebookRequestsGraph = "/simnet/facebook/graph/";
const std::string kFql = "/simnet/facebook/method/fql.query";
// Ends inside the WHERE clause, so a row can go on with " AND is_app_user = 1" and an order. The
// expected queries are compared letter for letter, spaces included.
const std::string kFriendsOf =
    "SELECT uid FROM user WHERE uid IN (SELECT uid2 FROM friend WHERE uid1 = me())";
// The same friends with five columns, which come back as the user fields. Rows append a filter or
// a LIMIT, and these queries carry no ORDER BY.
const std::string kDataOf =
    "SELECT uid,name,sex,profile_update_time,pic FROM user WHERE uid IN (SELECT uid2 FROM friend WHERE uid1 "
    "= me())";
// The request an operation sends first when it is gated by a permission; gated rows list it ahead
// of their own request. It is built from the graph path above, and globals of one file are set up
// from top to bottom, so it must stay below that line.
const Sent kFacebookRequestsPermissionCheck{"GET", kFacebookRequestsGraph + "me/permissions", {}};

// Gives key(name) for each user, in key order rather than the order of the reply, with nothing
// between two users.
std::string Keys(const SNSRequestState& r) {
    std::string keys;
    for (const auto& [key, user] : r.m_userData) keys += key + "(" + user.getValue("name") + ")";
    return keys;
}

// Gives key=value; pairs in key order, used for user names and for the application's entries
// alike.
std::string Names(const SNSRequestState& r) {
    std::string names;
    for (const auto& [key, value] : r.m_userNames) names += key + "=" + value + ";";
    return names;
}

// Gives id:name:score:application name; for each row in the order received, so it also shows how
// the server ranked them. The application id is left out.
std::string Scores(const SNSRequestState& r) {
    std::string rows;
    for (const SNSLeaderboardRowData& row : r.m_leaderboardRows)
        rows += row.m_userId + ":" + row.m_userName + ":" + std::to_string(row.m_score) + ":" +
                row.m_appName + ";";
    return rows;
}

// Writes the seven texts of a wall post. The count is fixed, so the list must have exactly seven,
// in this order: message, link, name, picture, description, action name, caption. A text that is
// not wanted is passed empty, not left out.
void Post(SNSRequestState& r, const std::vector<std::string>& texts) {
    r.writeParamCount(7);
    for (const std::string& text : texts) r.writeStringParam(text);
}

// One operation with its input, the requests it must cause and a look at its answer. The type and
// the operation are handed over separately, so a row has to name a pair that belongs together.
struct Row {
    const char* name;
    int type;
    SNSOperation operation;
    // Writes the parameters as the operation reads them: first their count, then the values in
    // order. Left empty for operations that take none.
    std::function<void(SNSRequestState&)> params;
    std::vector<Sent> sent;  // kToken stands for the session's token
    // May be empty; then the success state and the requests sent are all that is checked.
    std::function<void(const SNSRequestState&)> check;
};

class FacebookRequests : public ::testing::Test {
protected:
    // The server must run before a device is made on it. A failed ASSERT here keeps the test body
    // from running, so tests can use alice without testing the pointer.
    void SetUp() override {
        ASSERT_TRUE(network.Start()) << network.server.lastError();
        alice = std::make_unique<FacebookDevice>(network, "alice");
        ASSERT_TRUE(alice->SignIn());
        // Without this wait the check could arrive after RunRows has noted its starting point and
        // would then show up among the first row's requests.
        alice->Settle();  // the login's last permission check lands
    }
    // The device goes first, while the server it talks to is still up; the server is then stopped,
    // and its own error output explains a bad end.
    void TearDown() override {
        alice.reset();
        EXPECT_TRUE(network.server.stop()) << network.server.errorOutput();
    }

    // Runs the rows in order in one session against one server, so a row sees what earlier ones
    // changed: a score set in one row is listed in a later one and gone after a third. Moving a
    // row can change what others must expect.
    void RunRows(const std::vector<Row>& rows) {
        const std::string token = alice->adapter->getAccessToken();
        ASSERT_FALSE(token.empty());
        for (const Row& row : rows) {
            SCOPED_TRACE(row.name);
            // Taken before the operation starts, so that the comparison covers this row's requests
            // and none of the earlier ones.
            const uint64_t since = network.server.lastSeq();
            const SNSRequestState done = alice->Run(row.type, row.operation, row.params);
            EXPECT_EQ(done.m_state, SNS_REQUEST_STATE_SUCCESS) << done.m_resultString;
            // The rows are const, so the token is put into a copy.
            std::vector<Sent> expected = row.sent;
            for (Sent& sent : expected)
                for (auto& [name, value] : sent.fields)
                    if (value == kToken) value = token;
            // Compares the whole list, so an additional request, a lost one or a changed order
            // fails the row. A row with an empty list thereby proves that the operation sent
            // nothing.
            EXPECT_EQ(network.Since(since), expected);
            if (row.check) row.check(done);
        }
    }

    // Declared before the device so that it is destroyed after it, which matters when SetUp fails
    // halfway.
    FacebookNetwork network;
    std::unique_ptr<FacebookDevice> alice;
};

TEST_F(FacebookRequests, UsersFriendsAndPermissions) {
    RunRows({
        {"current user: its id",
         SNS_REQUEST_TYPE_UID,
         &SNSWrapperBase::getUid,
         {},
         {{"GET", kFacebookRequestsGraph + "me", {}}},
         [](const SNSRequestState& r) { EXPECT_EQ(r.m_resultString, kAlice); }},
        {"current user: its name",
         SNS_REQUEST_TYPE_NAME,
         &SNSWrapperBase::getName,
         {},
         {{"GET", kFacebookRequestsGraph + "me", {}}},
         [](const SNSRequestState& r) { EXPECT_EQ(r.m_resultString, "Alice"); }},
        {"friends who play",
         SNS_REQUEST_TYPE_FRIENDS,
         &SNSWrapperBase::getFriends,
         [](SNSRequestState& r) {
             // The first value picks the friends: 0 those who play, 1 those who do not, 2 all of
             // them. The second is a list of ids to narrow the search; empty means no narrowing.
             r.writeParamCount(2);
             r.writeIntParam(0);
             r.writeStringArrayParam({});
         },
         {{"GET", kFql, {{"query", kFriendsOf + " AND is_app_user = 1 ORDER BY name"}}}},
         [](const SNSRequestState& r) { EXPECT_EQ(List(r.m_resultList), std::string(kBob) + "," + kCarol); }},
        {"friends who do not play",
         SNS_REQUEST_TYPE_FRIENDS,
         &SNSWrapperBase::getFriends,
         [](SNSRequestState& r) {
             r.writeParamCount(2);
             r.writeIntParam(1);
             r.writeStringArrayParam({});
         },
         {{"GET", kFql, {{"query", kFriendsOf + " AND is_app_user = 0 ORDER BY name"}}}},
         [](const SNSRequestState& r) { EXPECT_EQ(List(r.m_resultList), kDave); }},
        {"all friends: the package's friends request",
         SNS_REQUEST_TYPE_FRIENDS,
         &SNSWrapperBase::getFriends,
         [](SNSRequestState& r) {
             // With filter 2 and no ids there is nothing to select by, so the request goes to the
             // plain friends path and not to a query.
             r.writeParamCount(2);
             r.writeIntParam(2);
             r.writeStringArrayParam({});
         },
         {{"GET", kFacebookRequestsGraph + "me/friends", {}}},
         [](const SNSRequestState& r) {
             EXPECT_EQ(List(r.m_resultList), std::string(kBob) + "," + kCarol + "," + kDave);
         }},
        {"friends by ids",
         SNS_REQUEST_TYPE_FRIENDS,
         &SNSWrapperBase::getFriends,
         [](SNSRequestState& r) {
             // Both are friends, but Dave does not play. Filter 0 still applies to the named ids,
             // so Bob alone comes back.
             r.writeParamCount(2);
             r.writeIntParam(0);
             r.writeStringArrayParam({kBob, kDave});
         },
         {{"GET",
           kFql,
           {{"query",
             "SELECT uid,name FROM user WHERE uid IN (SELECT uid2 FROM friend WHERE uid1 = me() AND uid2 IN "
             "(" +
                 std::string(kBob) + "," + kDave + ")) AND is_app_user = 1 ORDER BY name"}}}},
         [](const SNSRequestState& r) { EXPECT_EQ(List(r.m_resultList), kBob); }},
        {"friends by ids, every filter else",
         SNS_REQUEST_TYPE_FRIENDS,
         &SNSWrapperBase::getFriends,
         [](SNSRequestState& r) {
             // With ids given, filter 2 stays a query and just loses its is_app_user part. Neither
             // id is a friend, and an empty answer still counts as success.
             r.writeParamCount(2);
             r.writeIntParam(2);
             r.writeStringArrayParam({"1", "2"});
         },
         {{"GET",
           kFql,
           {{"query",
             "SELECT uid,name FROM user WHERE uid IN (SELECT uid2 FROM friend WHERE uid1 = me() AND uid2 IN "
             "(1,2)) "
             "ORDER BY name"}}}},
         [](const SNSRequestState& r) { EXPECT_TRUE(r.m_resultList.empty()); }},
        {"friends data, page 2 of 50",
         SNS_REQUEST_TYPE_FRIENDS_DATA,
         &SNSWrapperBase::getFriendsData,
         [](SNSRequestState& r) {
             // The values are filter, page and page size. Pages count from 0, so the offset is
             // page times size: 2 * 50 = 100, far past the three friends, and the answer is empty.
             r.writeParamCount(3);
             r.writeIntParam(2);
             r.writeIntParam(2);
             r.writeIntParam(50);
         },
         {{"GET", kFql, {{"query", kDataOf + " LIMIT 50 OFFSET 100"}}}},
         [](const SNSRequestState& r) { EXPECT_TRUE(r.m_userData.empty()); }},
        {"friends data, page 1 of 2",
         SNS_REQUEST_TYPE_FRIENDS_DATA,
         &SNSWrapperBase::getFriendsData,
         [](SNSRequestState& r) {
             // Page 1 of size 2 skips 1 * 2 = 2 friends. The query asks for no order, so who is
             // left depends on the server listing friends by id.
             r.writeParamCount(3);
             r.writeIntParam(2);
             r.writeIntParam(1);
             r.writeIntParam(2);
         },
         {{"GET", kFql, {{"query", kDataOf + " LIMIT 2 OFFSET 2"}}}},
         [](const SNSRequestState& r) {
             EXPECT_EQ(Keys(r), std::string(kCarol) + "(Carol)") << "in id order";
         }},
        {"friends data who play, page size 0: no limit",
         SNS_REQUEST_TYPE_FRIENDS_DATA,
         &SNSWrapperBase::getFriendsData,
         [](SNSRequestState& r) {
             // A page size of 0 drops LIMIT and OFFSET together, so the page number 7 has no
             // effect.
             r.writeParamCount(3);
             r.writeIntParam(0);
             r.writeIntParam(7);
             r.writeIntParam(0);
         },
         {{"GET", kFql, {{"query", kDataOf + " AND is_app_user = 1"}}}},
         [this](const SNSRequestState& r) {
             EXPECT_EQ(Keys(r), std::string(kBob) + "(Bob)" + kCarol + "(Carol)");
             // The reply's columns arrive under other names: sex as gender, profile_update_time as
             // imageChangeTimeStr, turned from a number into text, and pic as picture.
             const SNSUserData& bob = r.m_userData.at(kBob);
             EXPECT_EQ(bob.getValue("gender"), "male");
             EXPECT_EQ(bob.getValue("imageChangeTimeStr"), "1700000000");
             EXPECT_EQ(bob.getValue("picture"),
                       network.server.servicesUrl() + "/simnet/facebook/picture/" + kBob);
         }},
        {"permission test: granted",
         SNS_REQUEST_TYPE_HAS_PERMISSION,
         &SNSWrapperBase::hasPermission,
         [](SNSRequestState& r) {
             r.writeParamCount(1);
             r.writeStringParam("email");
         },
         {kFacebookRequestsPermissionCheck},
         [](const SNSRequestState& r) {
             EXPECT_TRUE(r.m_flag);
             EXPECT_EQ(r.m_resultString, "");
         }},
        {"permission test: missing",
         SNS_REQUEST_TYPE_HAS_PERMISSION,
         &SNSWrapperBase::hasPermission,
         [](SNSRequestState& r) {
             r.writeParamCount(1);
             r.writeStringParam("user_likes");
         },
         {kFacebookRequestsPermissionCheck},
         [](const SNSRequestState& r) {
             // A permission that was not granted is an answer, not an error: the request succeeds,
             // the flag is false and the text names the permission. When it is granted the text
             // stays empty.
             EXPECT_FALSE(r.m_flag);
             EXPECT_EQ(r.m_resultString, "user does not have user_likes permission");
         }},
        {"new read permissions",
         SNS_REQUEST_TYPE_REQUEST_PERMISSIONS,
         &SNSWrapperBase::requestPermissions,
         [](SNSRequestState& r) {
             // The names may be written with spaces after the commas; they are sent without them.
             // The second value is 1 for read permissions.
             r.writeParamCount(2);
             r.writeStringParam("user_likes, user_photos");
             r.writeIntParam(1);
         },
         {{"POST", "/simnet/facebook/session/permissions", {{"permissions", "user_likes,user_photos"}}}},
         {}},
        {"new publish permissions",
         SNS_REQUEST_TYPE_REQUEST_PERMISSIONS,
         &SNSWrapperBase::requestPermissions,
         [](SNSRequestState& r) {
             // With 0 the permissions are for publishing, and the request then carries an audience
             // as well.
             r.writeParamCount(2);
             r.writeStringParam("publish_stream");
             r.writeIntParam(0);
         },
         {{"POST",
           "/simnet/facebook/session/permissions",
           {{"permissions", "publish_stream"}, {"audience", "friends"}}}},
         {}},
        {"user data",
         SNS_REQUEST_TYPE_USER_DATA,
         &SNSWrapperBase::getUserData,
         [](SNSRequestState& r) {
             // Several ids go out as one request, joined by commas, and the answer is keyed by id.
             r.writeParamCount(1);
             r.writeStringArrayParam({kBob, kCarol});
         },
         {{"GET",
           kFacebookRequestsGraph,
           {{"ids", std::string(kBob) + "," + kCarol}, {"fields", "id,name,picture,updated_time,gender"}}}},
         [this](const SNSRequestState& r) {
             EXPECT_EQ(Keys(r), std::string(kBob) + "(Bob)" + kCarol + "(Carol)");
             EXPECT_EQ(r.m_userData.at(kCarol).getValue("picture"),
                       network.server.servicesUrl() + "/simnet/facebook/picture/" + kCarol);
         }},
        {"user names",
         SNS_REQUEST_TYPE_USER_NAMES,
         &SNSWrapperBase::getUserNames,
         [](SNSRequestState& r) {
             // Erin is not among the friends listed above, so this also shows that names can be
             // asked for users who are not friends.
             r.writeParamCount(1);
             r.writeStringArrayParam({kDave, kErin});
         },
         {{"GET",
           kFacebookRequestsGraph,
           {{"ids", std::string(kDave) + "," + kErin}, {"fields", "id,name"}}}},
         [](const SNSRequestState& r) {
             EXPECT_EQ(Names(r), std::string(kDave) + "=Dave;" + kErin + "=Erin;");
         }},
    });
}

TEST_F(FacebookRequests, PicturesApplicationAndPosts) {
    // In the order Post describes: "Visit" is the action's name and the last text, the caption, is
    // empty. The dialog request then carries a default caption and an action made of that name and
    // the post's link.
    const std::vector<std::string> withAction = {
        "Hello", "https://lark.example/town", "My town", "https://lark.example/p.png", "A town", "Visit", ""};
    RunRows({
        {"avatar: the picture downloaded from its address",
         SNS_REQUEST_TYPE_AVATAR,
         &SNSWrapperBase::getAvatar,
         {},
         {{"GET", kFacebookRequestsGraph + "me", {{"fields", "picture"}}},
          {"GET", "/simnet/facebook/picture/" + std::string(kAlice), {}}},
         [](const SNSRequestState& r) {
             // The operation first asks for the address and then fetches it; the answer must hold
             // the picture's bytes and not the address.
             EXPECT_EQ(std::string(reinterpret_cast<const char*>(r.m_resultData.getBuffer()),
                                   r.m_resultData.getSize()),
                       "\x89PNG alice");
         }},
        {"application",
         SNS_REQUEST_TYPE_APP,
         &SNSWrapperBase::getApp,
         {},
         {{"GET", kFacebookRequestsGraph + kApp, {}}},
         [](const SNSRequestState& r) {
             // Numbers among the application's entries are kept as text, and the entries come in
             // name order.
             EXPECT_EQ(Names(r), "daily_active_users=10;id=" + std::string(kApp) +
                                     ";name=Larkhollow;namespace=larkhollow;");
         }},
        {"like",
         SNS_REQUEST_TYPE_LIKE_OBJECT,
         &SNSWrapperBase::likeObject,
         [](SNSRequestState& r) {
             r.writeParamCount(1);
             r.writeStringParam("420000000001");
         },
         {{"POST", kFacebookRequestsGraph + "420000000001/likes", {{"access_token", kToken}}}},
         {}},
        {"feed dialog with an action",
         SNS_REQUEST_TYPE_POST_TO_WALL,
         &SNSWrapperBase::postMessageToWall,
         [&](SNSRequestState& r) { Post(r, withAction); },
         {{"POST",
           "/simnet/facebook/dialog/feed",
           {{"app_id", kApp},
            {"link", "https://lark.example/town"},
            {"name", "My town"},
            {"picture", "https://lark.example/p.png"},
            {"caption", "by Orvelle"},
            {"description", "A town"},
            {"message", "Hello"},
            {"actions", R"({"name":"Visit","link":"https://lark.example/town"})"}}}},
         [](const SNSRequestState& r) { EXPECT_TRUE(r.m_dialogShown); }},
        {"feed post: the gate, then the post, which stops before actions",
         SNS_REQUEST_TYPE_POST_TO_WALL_WITHOUT_DIALOG,
         &SNSWrapperBase::postMessageToWallWithoutDialog,
         [](SNSRequestState& r) {
             // Here the action name is empty and the caption is given, so "Cap" is sent in place
             // of the default one.
             Post(r, {"Hi", "https://l/", "N", "https://l/p", "D", "", "Cap"});
         },
         {kFacebookRequestsPermissionCheck,
          {"POST",
           kFacebookRequestsGraph + "feed",
           {{"app_id", kApp},
            {"link", "https://l/"},
            {"name", "N"},
            {"picture", "https://l/p"},
            {"caption", "Cap"},
            {"description", "D"},
            {"message", "Hi"}}}},
         {}},
        {"photo",
         SNS_REQUEST_TYPE_POST_PHOTO_TO_WALL_WITHOUT_DIALOG,
         &SNSWrapperBase::postPhotoToWallWithoutDialog,
         [](SNSRequestState& r) {
             // The message is a parameter, but the picture travels in m_resultString, which serves
             // as input here and must be filled before the operation runs. Its zero byte makes the
             // length necessary: 4 + 1 + 5 = 10 bytes, all of which must reach the server.
             r.writeParamCount(1);
             r.writeStringParam("Look");
             r.m_resultString = std::string("JPEG\0bytes", 10);
         },
         {{"POST",
           kFacebookRequestsGraph + "me/photos",
           {{"picture", std::string("JPEG\0bytes", 10)}, {"message", "Look"}}}},
         {}},
        {"open-graph action",
         SNS_REQUEST_TYPE_POST_OPEN_GRAPH_ACTION,
         &SNSWrapperBase::postOpenGraphAction,
         [](SNSRequestState& r) {
             // The order is namespace, action, object address, object type. The first two form the
             // path me/larkhollow:plant, and the type becomes the name of the field that holds the
             // address.
             r.writeParamCount(4);
             for (const char* text : {"larkhollow", "plant", "https://lark.example/tree", "tree"})
                 r.writeStringParam(text);
         },
         {kFacebookRequestsPermissionCheck,
          {"POST", kFacebookRequestsGraph + "me/larkhollow:plant", {{"tree", "https://lark.example/tree"}}}},
         {}},
        {"requests dialog",
         SNS_REQUEST_TYPE_GAME_REQUEST,
         &SNSWrapperBase::sendGameRequestToFriends,
         [](SNSRequestState& r) {
             // Recipients, message and a third text that does not appear in the request. The
             // answer lists the recipients.
             r.writeParamCount(3);
             r.writeStringArrayParam({kBob, kCarol});
             r.writeStringParam("Come and see");
             r.writeStringParam("unused");
         },
         {{"POST",
           "/simnet/facebook/dialog/apprequests",
           {{"message", "Come and see"}, {"to", std::string(kBob) + "," + kCarol}}}},
         [](const SNSRequestState& r) { EXPECT_EQ(List(r.m_resultList), std::string(kBob) + "," + kCarol); }},
        {"application id: at once",
         SNS_REQUEST_TYPE_APP_ID,
         &SNSWrapperBase::getAppId,
         {},
         {},
         [](const SNSRequestState& r) { EXPECT_EQ(r.m_resultString, kApp); }},
    });
    // What the server kept after all rows. The posts are in row order: 0 the feed dialog, 1 the
    // feed post, 2 the photo, 3 the open-graph action; the like and the game request are kept in
    // lists of their own.
    const Json::Value store = network.Store();
    ASSERT_EQ(store["posts"].size(), 4u);
    EXPECT_EQ(store["posts"][0]["fields"]["caption"].asString(), "by Orvelle");
    // The size the server counted for the photo, which shows that the bytes after the zero
    // arrived.
    EXPECT_EQ(store["posts"][2]["fields"]["picture_bytes"].asInt(), 10);
    EXPECT_EQ(store["posts"][3]["target"].asString(), "larkhollow:plant");
    ASSERT_EQ(store["requests"].size(), 1u);
    EXPECT_EQ(store["requests"][0]["recipients"].size(), 2u);
    EXPECT_EQ(store["likes"][0]["object"].asString(), "420000000001");
}

TEST_F(FacebookRequests, ScoresAndAchievements) {
    // Makes the writer for operations that take one text. It keeps the pointer and not a copy, so
    // the text must live until the row has run; that holds for literals and for the string
    // declared below, ahead of the rows.
    const auto text = [](const char* value) {
        return [value](SNSRequestState& r) {
            r.writeParamCount(1);
            r.writeStringParam(value);
        };
    };
    const std::string first = "https://lark.example/a/first";
    RunRows({
        {"user scores: the session's user for an empty id",
         SNS_REQUEST_TYPE_USER_SCORE,
         &SNSWrapperBase::getUserScore,
         text(""),
         {{"GET", kFacebookRequestsGraph + "me/scores", {{"access_token", kToken}}}},
         [](const SNSRequestState& r) { EXPECT_EQ(Scores(r), ""); }},
        {"user scores of a friend",
         SNS_REQUEST_TYPE_USER_SCORE,
         &SNSWrapperBase::getUserScore,
         text(kBob),
         {{"GET", kFacebookRequestsGraph + kBob + "/scores", {{"access_token", kToken}}}},
         [](const SNSRequestState& r) { EXPECT_EQ(Scores(r), std::string(kBob) + ":Bob:900:Larkhollow;"); }},
        {"score update: the gate, then the score",
         SNS_REQUEST_TYPE_UPDATE_USER_SCORE,
         &SNSWrapperBase::updateUserScore,
         [](SNSRequestState& r) {
             // Given as a number but sent as the text "4200". The application scores in the next
             // row depend on this one having run.
             r.writeParamCount(1);
             r.writeIntParam(4200);
         },
         {kFacebookRequestsPermissionCheck,
          {"POST", kFacebookRequestsGraph + "me/scores", {{"access_token", kToken}, {"score", "4200"}}}},
         {}},
        {"application scores: this application's for an empty id",
         SNS_REQUEST_TYPE_APP_SCORES,
         &SNSWrapperBase::getAppScores,
         text(""),
         {{"GET", kFacebookRequestsGraph + kApp + "/scores", {{"access_token", kToken}}}},
         [](const SNSRequestState& r) {
             // Alice is listed because of the update just before, and her 4200 comes ahead of
             // Bob's 900.
             EXPECT_EQ(Scores(r),
                       std::string(kAlice) + ":Alice:4200:Larkhollow;" + kBob + ":Bob:900:Larkhollow;")
                 << "the player and friends, not the stranger";
         }},
        {"score deletion",
         SNS_REQUEST_TYPE_DELETE_USER_SCORE,
         &SNSWrapperBase::deleteUserScore,
         {},
         {kFacebookRequestsPermissionCheck,
          {"DELETE", kFacebookRequestsGraph + "me/scores", {{"access_token", kToken}}}},
         {}},
        {"achievement grant",
         SNS_REQUEST_TYPE_GOT_ACHIEVEMENT,
         &SNSWrapperBase::gotAchievement,
         text(first.c_str()),
         {kFacebookRequestsPermissionCheck,
          {"POST",
           kFacebookRequestsGraph + "me/achievements",
           {{"access_token", kToken}, {"achievement", first}}}},
         {}},
        {"user achievements: me for an empty id",
         SNS_REQUEST_TYPE_GET_USER_ACHIEVEMENTS,
         &SNSWrapperBase::getUserAchievements,
         text(""),
         {{"GET", kFacebookRequestsGraph + "me/achievements", {{"access_token", kToken}}}},
         [&](const SNSRequestState& r) {
             // Guards the indexing below, though a failure here leaves just this check and the
             // remaining rows still run. Positions 0, 2, 7 and 8 are the title, the user's id, the
             // achievement's id and its address.
             ASSERT_EQ(r.m_achievements.size(), 1u);
             EXPECT_EQ(r.m_achievements[0].m_texts[0], "First harvest");
             EXPECT_EQ(r.m_achievements[0].m_texts[2], kAlice);
             EXPECT_EQ(r.m_achievements[0].m_texts[7], "5001");
             EXPECT_EQ(r.m_achievements[0].m_texts[8], first);
         }},
        {"achievement reset",
         SNS_REQUEST_TYPE_RESET_ACHIEVEMENT,
         &SNSWrapperBase::resetAchievement,
         text(first.c_str()),
         {kFacebookRequestsPermissionCheck,
          {"DELETE",
           kFacebookRequestsGraph + "me/achievements",
           {{"access_token", kToken}, {"achievement", first}}}},
         {}},
    });
    // The rows put things in and took them out again, so the final store proves the deletions,
    // which the answers alone would not show. The two scores left are Bob's and that of the
    // stranger whom the application scores did not list.
    const Json::Value store = network.Store();
    EXPECT_EQ(store["scores"].size(), 2u) << "alice's score was deleted again";
    EXPECT_EQ(store["achievements"].size(), 0u) << "granted, then reset";
}

// Written without RunRows, which expects success, whereas this id names no user and must end in an
// error.
TEST_F(FacebookRequests, PathSegmentsFromOutsideAreEncoded) {
    const uint64_t since = network.server.lastSeq();
    const SNSRequestState done =
        alice->Run(SNS_REQUEST_TYPE_USER_SCORE, &SNSWrapperBase::getUserScore, [](SNSRequestState& r) {
            r.writeParamCount(1);
            // An id with characters that have a meaning in an address. Sent as they are, they
            // would lead to another path and add a query; as one segment "/" becomes %2F, "?"
            // becomes %3F and "=" becomes %3D, while the dots stay.
            r.writeStringParam("../me/feed?x=1");
        });
    EXPECT_EQ(done.m_state, SNS_REQUEST_STATE_ERROR) << "no such user";
    const std::vector<larkserver_test::LoggedRequest> logged = network.server.requests(since);
    // One request and no second try, and a guard for reading the first entry.
    ASSERT_EQ(logged.size(), 1u);
    // Looks at the target as it came over the wire, before decoding. The "?" of the id is encoded,
    // so the first plain one starts the real query, and cutting there leaves the path; with no
    // query at all the whole target is compared.
    EXPECT_EQ(logged[0].target.substr(0, logged[0].target.find('?')),
              "/simnet/facebook/graph/..%2Fme%2Ffeed%3Fx%3D1/scores");
}

}  // namespace
}  // namespace sociallib_test
