// The Facebook response parsers over one table of JSON fixtures: what each
// keeps, skips and fails on; and the dialog query reader.

#include <gtest/gtest.h>
#include <json/reader.h>
#include <json/value.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "lib/ovsociallib/src/SNSRequestState.h"
#include "lib/ovsociallib/src/adapters/facebook/FacebookParsers.h"
#include "webtools/Log.h"

namespace sociallib {
namespace {

using namespace facebook;

// Reads a fixture's text into a tree. A broken fixture is reported with its text and the reader's
// errors through EXPECT rather than ASSERT, because a function that returns a value cannot use
// ASSERT; the caller then goes on with whatever was read.
Json::Value Parse(const std::string& text) {
    Json::Value value;
    Json::CharReaderBuilder builder;
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    std::string errors;
    EXPECT_TRUE(reader->parse(text.data(), text.data() + text.size(), &value, &errors)) << text << errors;
    return value;
}

// Gives a request that is already PROCESSING, the state a parser must leave alone on success and
// turn to ERROR on failure. Starting from any other state would make the state checks in the table
// meaningless.
SNSRequestState Fresh() {
    return SNSRequestState(CLIENT_SNS_FACEBOOK, nullptr, SNS_REQUEST_TYPE_NONE, SNS_RESPONSE_NONE,
                           SNS_REQUEST_STATE_PROCESSING);
}

// The request's answer as one text, for the table to compare.
std::string Friends(const SNSRequestState& r) {
    // The ids keep the order of the list and each ends in a semicolon, so an empty list gives an
    // empty text and one id "2" gives "2;".
    std::string out;
    for (const std::string& id : r.m_resultList) out += id + ";";
    return out;
}

// Writes each user as key{field=value,...}. An empty field still shows, an absent one does not: a
// user without sex prints "gender=," but one without an update time has no imageChangeTimeStr at
// all. The expected texts rely on fields coming out in name order, gender before name, whatever
// order the reply had.
std::string FacebookParsersUserData(const SNSRequestState& r) {
    std::string out;
    for (const auto& [key, user] : r.m_userData) {
        out += key + "{";
        for (const auto& [field, value] : user.fields()) out += field + "=" + value + ",";
        out += "}";
    }
    return out;
}

// Joins by std::string, so a zero byte inside a name survives into the text instead of ending it.
// The shorter name "a" comes before "a", zero, "b".
std::string Names(const SNSRequestState& r) {
    std::string out;
    for (const auto& [key, value] : r.m_userNames) out += key + "=" + value + ";";
    return out;
}

// Puts the five values of a row in the order user id, user name, score, application id,
// application name, as in "2/Bob/120/77/Larkhollow;".
std::string Rows(const SNSRequestState& r) {
    std::string out;
    for (const SNSLeaderboardRowData& row : r.m_leaderboardRows)
        out += row.m_userId + "/" + row.m_userName + "/" + std::to_string(row.m_score) + "/" + row.m_appId +
               "/" + row.m_appName + ";";
    return out;
}

// Shows the ten texts by position, then likes and comments. The table fixes the positions: 0
// title, 1 item id, 2 and 3 the user's id and name, 4 publish time, 5 and 6 the application's id
// and name, 7 achievement id, 8 url, 9 type. Code that reads m_texts by index depends on this
// order.
std::string Achievements(const SNSRequestState& r) {
    std::string out;
    for (const SNSAchievementData& a : r.m_achievements) {
        for (const std::string& text : a.m_texts) out += text + "|";
        out += std::to_string(a.m_likes) + "|" + std::to_string(a.m_comments) + ";";
    }
    return out;
}

// The one complete score item; the scores row follows it with broken ones, so exactly this one
// must be left in the answer.
const char* const kScoreItem =
    R"({"score": 120, "user": {"name": "Bob", "id": "2"}, "application": {"name": "Larkhollow", "id": "77"}})";
// Not valid JSON until WithAchievement has put a member in place of the bare word ACHIEVEMENT.
const char* const kAchievement =
    R"({"id": "9", "from": {"id": "1", "name": "Ann"}, "publish_time": "2026-01-02T03:04:05+0000",
        "application": {"id": "77", "name": "Larkhollow"}, ACHIEVEMENT,
        "likes": {"count": 3}, "comments": {"count": 1}})";

// The argument must be a whole member, name and value, without a comma, since the template already
// has the commas around it. The search heeds case, so it finds the capital word, whose length is
// 11, and none of the lower-case names. If the word left the template, find would give npos and
// replace would throw.
std::string WithAchievement(const std::string& where) {
    std::string item = kAchievement;
    item.replace(item.find("ACHIEVEMENT"), 11, where);
    return item;
}

// One row: a reply, the parser to run on it and what must come out. The parser takes a pointer so
// that a row can tell "no reply" (null) from a reply that is an empty value.
struct Case {
    const char* name;
    std::function<bool(const Json::Value*, SNSRequestState&)> parse;
    std::string reply;  // empty: no reply
    bool ok;
    // May be null. A failing row needs none, as its error text is compared instead, and a passing
    // row without one checks just the result and the state; the plain true of a score change is
    // such a row.
    std::function<std::string(const SNSRequestState&)> answer;
    std::string expected;  // the answer, or the error text when not ok
};

TEST(FacebookParsers, OneTableOfReplies) {
    // The members without their braces, so the table can wrap the same text both directly under
    // "achievement" and under "data.achievement" and expect equal answers.
    const std::string achievementType =
        R"("id": "a1", "url": "https://x/a1", "type": "game.achievement", "title": "First")";
    // The order of the rows matters, because the log lines of all of them are compared in one list
    // at the end. Where an expected text holds a zero byte it is built with its length: "a=y;",
    // then "a", zero, "b=x;" make 10 bytes, and without the 10 the text would end at the zero.
    const std::vector<Case> cases = {
        {"friends: 15- and 17-digit uids digit for digit, id as text, name-only skipped",
         ParseFriendsResponse,
         R"([{"uid": 123456789012345}, {"uid": 12345678901234567}, {"id": "98765432109876543"}, {"name": "x"},
             {"uid": "12ab"}, {"uid": -4}, 7])",
         true, Friends, "123456789012345;12345678901234567;98765432109876543;"},
        {"friends: the data list of the package's friends request", ParseFriendsResponse,
         R"({"data": [{"name": "Bob", "id": "2"}]})", true, Friends, "2;"},
        {"friends: no reply, an object without data", ParseFriendsResponse, "", true, Friends, ""},
        {"friends: an object without data", ParseFriendsResponse, R"({"x": 1})", true, Friends, ""},
        {"friends data: pic as an object, no sex, no update time; duplicate uid keeps the first",
         ParseFriendsDataResponse,
         R"([{"uid": 12345678901234567, "name": "Ann", "pic": {"data": {"url": "https://p/1"}}},
             {"uid": 12345678901234567, "name": "Later"},
             {"uid": 2, "name": "Bob", "sex": "male", "profile_update_time": 1700000000, "pic": "https://p/2"},
             {"uid": "3", "name": "text uid"}, {"name": "no uid"}])",
         true, FacebookParsersUserData,
         "12345678901234567{gender=,name=Ann,picture=https://p/1,}"
         "2{gender=male,imageChangeTimeStr=1700000000,name=Bob,picture=https://p/2,}"},
        {"friends data: not a list", ParseFriendsDataResponse, R"({"data": []})", false, nullptr,
         kErrorParsingDataField},
        {"user data: a numeric id is skipped", ParseUserData,
         R"({"1": {"id": "1", "name": "Ann", "gender": "female", "picture": {"data": {"url": "https://p/1"}},
                   "updated_time": "t"},
             "2": {"id": 2, "name": "Bob"}, "3": {"id": "3", "name": "Cy"}})",
         true, FacebookParsersUserData,
         "1{gender=female,id=1,name=Ann,picture=https://p/1,}3{gender=,id=3,name=Cy,}"},
        {"user data: not an object", ParseUserData, "[1]", false, nullptr, kErrorOnParsing},
        {"user data: no reply", ParseUserData, "", false, nullptr, kErrorOnParsing},
        {"user names: entries with both texts", ParseUserNamesResponse,
         R"({"1": {"id": "1", "name": "Ann"}, "2": {"id": "2"}, "3": "x"})", true, Names, "1=Ann;"},
        {"user names: a list answers nothing", ParseUserNamesResponse, "[1]", true, Names, ""},
        {"application: three entries, the array skipped", ParseAppResponse,
         R"({"id": "77", "name": "Larkhollow", "daily_active_users": 10, "categories": ["a"], "x": {"y": 1}})",
         true, Names, "daily_active_users=10;id=77;name=Larkhollow;"},
        {"application and user names: member names holding a zero byte", ParseAppResponse,
         R"({"a\u0000b": "x", "a": "y"})", true, Names, std::string("a=y;a\0b=x;", 10)},
        {"user names: a key holding a zero byte", ParseUserNamesResponse,
         R"({"1\u0000": {"id": "1", "name": "Ann"}})", true, Names, "1=Ann;"},
        {"scores: items with missing members skipped", ParseScoreResponse,
         std::string(R"({"data": [)") + kScoreItem +
             R"(, {"score": 5, "application": {"name": "L", "id": "7"}},
             {"score": "high", "user": {"name": "C", "id": "3"}, "application": {"name": "L", "id": "7"}},
             {"score": 4, "user": {"name": "D", "id": 4}, "application": {"name": "L", "id": "7"}}, 1]})",
         true, Rows, "2/Bob/120/77/Larkhollow;"},
        {"scores: no data list", ParseScoreResponse, R"({"data": {}})", false, nullptr, kErrorNoDataField},
        {"scores: not an object", ParseScoreResponse, "[]", false, nullptr, kErrorOnParsing},
        {"score change: the plain true", ParseChangeScoreResponse, R"({"FACEBOOK_NON_JSON_RESULT": true})",
         true, nullptr, ""},
        {"score change: a JSON object", ParseChangeScoreResponse, R"({"success": true})", false, nullptr,
         kErrorNotFinished},
        {"score change: the plain false", ParseChangeScoreResponse, R"({"FACEBOOK_NON_JSON_RESULT": false})",
         false, nullptr, kErrorNotFinished},
        {"achievements: under achievement and under data.achievement; a broken item skipped",
         ParseGetUserAchievements,
         "{\"data\": [" + WithAchievement("\"achievement\": {" + achievementType + "}") + ", " +
             WithAchievement("\"data\": {\"achievement\": {" + achievementType + "}}") + ", " +
             WithAchievement("\"achievement\": {\"id\": \"a2\"}") + "]}",
         true, Achievements,
         "First|9|1|Ann|2026-01-02T03:04:05+0000|77|Larkhollow|a1|https://x/a1|game.achievement|3|1;"
         "First|9|1|Ann|2026-01-02T03:04:05+0000|77|Larkhollow|a1|https://x/a1|game.achievement|3|1;"},
        {"achievements: no data list", ParseGetUserAchievements, R"({"x": 1})", false, nullptr,
         kErrorNoDataField},
    };
    std::vector<std::string> printed;
    // Collects the lines logged by all rows. The sink refers to a local list, so it must be taken
    // out again before this test returns.
    ovwebtools::SetLogSink([&printed](int, const std::string& text) { printed.push_back(text); });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SNSRequestState request = Fresh();
        // Leftovers from an earlier use of the request. A parser that added to the old results
        // instead of replacing them would show "stale;" in the friends rows or an extra blank row
        // in the scores.
        request.m_resultList = {"stale"};
        request.m_leaderboardRows.resize(1);
        // The tree must outlive the call, since the parser gets its address; for an empty text the
        // address is not used and null goes in.
        const Json::Value reply = c.reply.empty() ? Json::Value() : Parse(c.reply);
        const bool ok = c.parse(c.reply.empty() ? nullptr : &reply, request);
        EXPECT_EQ(ok, c.ok);
        if (c.ok) {
            // A parser that succeeds reports it by its return value alone and leaves the state as
            // Fresh made it.
            EXPECT_EQ(request.m_state, SNS_REQUEST_STATE_PROCESSING) << "the caller sets the success";
            if (c.answer) {
                EXPECT_EQ(c.answer(request), c.expected);
            }
        } else {
            // A failure is told in three places besides the return value: the ERROR state, the
            // string response type and the error text in m_resultString.
            EXPECT_EQ(request.m_state, SNS_REQUEST_STATE_ERROR);
            EXPECT_EQ(request.m_responseType, SNS_RESPONSE_STRING);
            EXPECT_EQ(request.m_resultString, c.expected);
        }
    }
    ovwebtools::SetLogSink(nullptr);
    // Four lines for the whole table, in row order. The second score item has no user, the third
    // has "high" as its score, the fourth has the number 4 as the user's id; the last item, a bare
    // 1, is dropped without a line. The fourth line is for the achievement "a2", which has no url.
    // Skipped friends and users, and replies that fail as a whole, log nothing here.
    EXPECT_EQ(
        printed,
        (std::vector<std::string>{
            "One item doesn't have the user field or this field isn't an objectValue in getScore in data "
            "array!",
            "One item doesn't have the score field or this field isn't an intValue in getScore in data "
            "array!",
            "One user field doesn't have the id field or this field isn't a stringValue in getScore in data "
            "array!",
            "One item doesn't have the achievement url field or this field isn't a string in "
            "getUserAchievements in data array!"}))
        << "which value each skipped item lacked";
}

TEST(FacebookParsers, TheAvatarIsTheDownloadedPicture) {
    std::vector<std::string> asked;
    // Stands in for the network: it notes each address and fills the stream for one of them. For
    // any other address the stream stays empty, which the parser must take as a failed download.
    const Downloader download = [&asked](CDynamicMemoryStream& stream, const std::string& url) {
        asked.push_back(url);
        if (url == "https://p/ok") stream.write("PNG", 3);
    };
    // The picture may be the address itself or an object holding it under data.url; both must lead
    // to the same download.
    for (const char* reply :
         {R"({"picture": "https://p/ok"})", R"({"picture": {"data": {"url": "https://p/ok"}}})"}) {
        SNSRequestState request = Fresh();
        const Json::Value tree = Parse(reply);
        EXPECT_TRUE(ParseAvatarResponse(&tree, request, download)) << reply;
        // The result is raw bytes with a size, so the text is built from both rather than read up
        // to a zero.
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(request.m_resultData.getBuffer()),
                              request.m_resultData.getSize()),
                  "PNG");
    }
    SNSRequestState failed = Fresh();
    const Json::Value stalled = Parse(R"({"picture": "https://p/stalled"})");
    EXPECT_FALSE(ParseAvatarResponse(&stalled, failed, download));
    EXPECT_EQ(failed.m_resultString, kErrorPictureNotDownloaded);
    // Without an address the error is the parsing one, not the download one, and the downloader is
    // not called: the list of asked addresses below has three entries, none from this reply.
    SNSRequestState none = Fresh();
    const Json::Value noUrl = Parse(R"({"picture": {"data": {}}})");
    EXPECT_FALSE(ParseAvatarResponse(&noUrl, none, download));
    EXPECT_EQ(none.m_resultString, kErrorOnParsing);
    EXPECT_EQ(asked, (std::vector<std::string>{"https://p/ok", "https://p/ok", "https://p/stalled"}));
}

TEST(FacebookParsers, DialogQueriesAndIdLists) {
    // Holds one piece for each rule: an escaped to[0] and to[1] that become a list, a repeated x,
    // a broken escape, a piece without "=", and a two-byte UTF-8 letter.
    const std::string query = "request=123&to%5B0%5D=5&to%5B1%5D=7&x=a%20b&x=last&bad=%zz&bare&u=%C3%A9";
    const Json::Value params = ParseURLParams(&query);
    EXPECT_EQ(params["request"].asString(), "123");
    ASSERT_EQ(params["to"].size(), 2u);
    EXPECT_EQ(params["to"][0].asString(), "5");
    EXPECT_EQ(params["to"][1].asString(), "7");
    EXPECT_EQ(params["x"].asString(), "last") << "a later duplicate wins";
    EXPECT_FALSE(params.isMember("bad")) << "a broken escape drops the piece";
    EXPECT_FALSE(params.isMember("bare"));
    EXPECT_EQ(params["u"].asString(), "\xC3\xA9");
    // The escape itself is well formed, but the byte FF cannot occur in UTF-8, so the piece is
    // dropped like a broken one.
    const std::string notUtf8 = "k=%FF";
    EXPECT_FALSE(ParseURLParams(&notUtf8).isMember("k"));
    // Even with no query the result has an empty "to" list, so a caller can walk it without
    // testing for it first.
    const Json::Value none = ParseURLParams(nullptr);
    EXPECT_TRUE(none["to"].isArray());
    EXPECT_EQ(none["to"].size(), 0u);

    // A list is runs of digits with single commas between them, and the empty text counts as one.
    // Spaces, letters, brackets and a comma at either end or doubled are refused, so an accepted
    // list cannot add words to a query it is put into.
    for (const char* good : {"", "1", "12,34", "12345678901234567,5"}) EXPECT_TRUE(IsIdList(good)) << good;
    for (const char* bad : {"1 OR 1=1", "1,", ",1", "1,,2", "a", "1) OR (1", " 1"})
        EXPECT_FALSE(IsIdList(bad)) << bad;
}

}  // namespace
}  // namespace sociallib
