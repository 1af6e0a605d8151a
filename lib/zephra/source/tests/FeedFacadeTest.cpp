// The feeds service against larkservers of the test's own: what its manager
// sends, the date paths of both styles, the checks before anything is sent,
// and the promotions with the player's credential and the device's
// description.

#include <gtest/gtest.h>
#include <json/reader.h>
#include <json/value.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "lib/zephra/source/Ferrow.h"
#include "lib/zephra/source/Zephra.h"
#include "lib/zephra/source/ZephraImplementation/Zephra_Corvale.h"
#include "lib/zephra/source/ZephraImplementation/Zephra_Ferrow.h"
#include "lib/zephra/source/ZephraRequest.h"
#include "lib/zephra/source/tests/FacadeTestSupport.h"
#include "webtools/Codecs.h"

namespace {

using zephra::Zephra;
using zephra::ZephraRequest;
using zephra_test::Body;
using zephra_test::Bytes;
using zephra_test::Callbacks;

constexpr const char* kMay = "<feed><entry>May 17</entry></feed>";
constexpr const char* kJanuary = "<feed><entry>January 2</entry></feed>";

// The "id" of each promotion of a promotions answer, joined by spaces.
std::string Ids(const std::string& answer) {
    Json::Value list;
    std::istringstream in(answer);
    Json::CharReaderBuilder builder;
    std::string error;
    if (!Json::parseFromStream(builder, in, &list, &error) || !list.isArray()) return "not a list: " + answer;
    std::string ids;
    for (const Json::Value& promotion : list) ids += (ids.empty() ? "" : " ") + promotion["id"].asString();
    return ids;
}

std::string Encoded(const std::string& text) {
    std::string out;
    ovwebtools::UrlEncode(text, out);
    return out;
}

class FeedTest : public zephra_test::InitializedFacadeTest {
protected:
    void SetUp() override {
        InitializedFacadeTest::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(server.putFeed("2013/05/17", "en", kMay)) << server.lastError();
        ASSERT_TRUE(server.putFeed("2014/01/02", "en", kJanuary)) << server.lastError();
        ASSERT_TRUE(server.putFeed("2015/03/04", "fr", "<feed>mars</feed>")) << server.lastError();
        Json::Value promotions;
        std::istringstream in(
            R"({"promotions": [{"id": "spring"}, {"id": "printemps", "lang": "fr"}, {"id": "always", "lang": "en"}]})");
        ASSERT_TRUE(Json::parseFromStream(Json::CharReaderBuilder(), in, &promotions, nullptr));
        ASSERT_TRUE(server.control("PUT", "/promos/larkhollow", promotions)) << server.lastError();
    }
    zephra::Zephra_Ferrow& Feeds() { return client->GetZephraFerrow(); }
    // The targets of what was sent after `since`, the authorizations apart.
    std::vector<std::string> Sent(uint64_t since) {
        std::vector<std::string> targets;
        for (const auto& request : server.requests(since))
            if (request.path != "/authorize") targets.push_back(request.target);
        return targets;
    }
};

TEST_F(FeedTest, TheManagerSendsTheFeedAndPromotionFields) {
    ASSERT_EQ(client->Authorize("feeds promos", 16, false, nullptr, nullptr), 0);
    const std::string token = client->GetCorvaleToken(16);
    ASSERT_EQ(Feeds().StartService(), 0);
    zephra::Ferrow* manager = Feeds().GetFerrow();
    ASSERT_NE(manager, nullptr);
    const auto feed = [manager](std::string accessToken, std::string date, unsigned offset, unsigned limit,
                                unsigned game) {
        return [=](std::string& out) {
            char* bytes = nullptr;
            std::int32_t length = 0;
            const int status =
                manager->GetFeeds(&bytes, &length, accessToken, date, offset, limit, "en", game);
            out = Body(bytes, length);
            return status;
        };
    };
    struct Case {
        const char* name;
        std::function<int(std::string&)> call;
        int status;
        std::string out;
        std::string target;
    };
    const Case cases[] = {
        {"a date, its slashes kept", feed(token, "2013/05/17", 0, 20, 1234), 0, kMay,
         "/feeds/2013/05/17?access_token=" + token + "&lang=en&limit=20&ogi=1234"},
        {"no date: the latest", feed(token, "", 5, 0, 0), 0, kJanuary,
         "/feeds?access_token=" + token + "&lang=en&offset=5"},
        {"no token", feed("", "", 0, 0, 0), 401, "401", "/feeds?&lang=en"},
        {"promotions, no endpoint, no limit",
         [&](std::string& out) {
             char* bytes = nullptr;
             std::int32_t length = 0;
             const int status =
                 manager->GetPromos("facebook:42", "", &bytes, &length, "larkhollow", token, 0, "en");
             out = Ids(Body(bytes, length));
             return status;
         },
         0, "spring always",
         "/promos?access_token=" + token + "&client_id=larkhollow&credential=facebook%3A42&lang=en"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const uint64_t since = server.lastSeq();
        std::string out;
        EXPECT_EQ(c.call(out), c.status);
        EXPECT_EQ(out, c.out);
        EXPECT_EQ(Sent(since), std::vector<std::string>{c.target});
    }
}

TEST_F(FeedTest, TheFacadeInBothStyles) {
    // The player of type 0 ("facebook"), user 42.
    ASSERT_TRUE(SeedAccount("facebook:42", "forty-two"));
    ASSERT_EQ(client->GetZephraCorvale().Login(0, "42", "forty-two", false, nullptr, nullptr), 0);
    ASSERT_EQ(client->Authorize("feeds", 16, false, nullptr, nullptr), 0);
    ASSERT_EQ(client->Authorize("promos", 0, false, nullptr, nullptr), 0);
    const std::string device = client->GetCorvaleToken(16);
    const std::string player = client->GetCorvaleToken(0);
    const std::string endpoint = client->GetDeviceTexts()[zephra::kDeviceDescription];
    ASSERT_FALSE(endpoint.empty());
    const std::string promos = "/promos?access_token=" + player +
                               "&client_id=larkhollow&credential=facebook%3A42&endpoint=" + Encoded(endpoint);
    const Json::Value null;
    char* bytes = nullptr;
    std::int32_t length = 0;
    const auto parameters = [](ZephraRequest& request,
                               std::initializer_list<std::pair<const char*, Json::Value>> values) {
        for (const auto& [name, value] : values) request[name] = value;
    };
    struct Case {
        const char* name;
        std::function<int(ZephraRequest&)> run;
        int result;
        std::vector<std::string> sent;
        std::function<void(const ZephraRequest&)> check;
    };
    const Case cases[] = {
        {"no account type, no token of its own",
         [&](ZephraRequest& r) {
             parameters(r, {{"lang", "en"}});
             return Feeds().GetFeeds(&r);
         },
         -22,
         {"/locate?service=feeds"},
         [&](const ZephraRequest& r) { EXPECT_EQ(r.GetResponseCode(), -22); }},
        {"a date",
         [&](ZephraRequest& r) {
             parameters(
                 r, {{"year", "2013"}, {"month", "05"}, {"day", "17"}, {"lang", "en"}, {"accountType", 16}});
             return Feeds().GetFeeds(&r);
         },
         0,
         {"/feeds/2013/05/17?access_token=" + device + "&lang=en"},
         [&](const ZephraRequest& r) { EXPECT_EQ(Bytes(r), kMay); }},
        {"the month alone",
         [&](ZephraRequest& r) {
             parameters(r, {{"month", "05"}, {"accountType", 16}});
             return Feeds().GetFeeds(&r);
         },
         404,
         {"/feeds/05?access_token=" + device},
         nullptr},
        {"year and day",
         [&](ZephraRequest& r) {
             parameters(r, {{"year", "2013"}, {"day", "17"}, {"accountType", 16}});
             return Feeds().GetFeeds(&r);
         },
         404,
         {"/feeds/2013/17?access_token=" + device},
         nullptr},
        {"argument style, no year, queued",
         [&](ZephraRequest&) {
             return zephra_test::RunTask(calls, [&](zephra::OperationCallback done, void* data) {
                 return Feeds().GetFeeds(16, &bytes, &length, "", "05", "", 0, 0, "", 0, true, done, data);
             });
         },
         404,
         {"/feeds//05?access_token=" + device},
         [&](const ZephraRequest&) { EXPECT_EQ(Body(bytes, length), "404"); }},
        {"as the game's online layer asks, queued",
         [&](ZephraRequest& r) {
             parameters(r, {{"accountType", 16},
                            {"year", null},
                            {"month", null},
                            {"day", null},
                            {"offset", null},
                            {"limit", null},
                            {"lang", "en"},
                            {"OGI", 77u}});
             return zephra_test::RunQueued(r,
                                           [&](ZephraRequest* queued) { return Feeds().GetFeeds(queued); });
         },
         0,
         {"/feeds?access_token=" + device + "&lang=en&ogi=77"},
         [&](const ZephraRequest& r) { EXPECT_EQ(Bytes(r), kJanuary) << "the latest"; }},
        {"argument style, every field",
         [&](ZephraRequest&) {
             return Feeds().GetFeeds(16, &bytes, &length, "2013", "05", "17", 3, 20, "en", 9, false, nullptr,
                                     nullptr);
         },
         0,
         {"/feeds/2013/05/17?access_token=" + device + "&lang=en&offset=3&limit=20&ogi=9"},
         [&](const ZephraRequest&) { EXPECT_EQ(Body(bytes, length), kMay); }},
        {"a signed offset",
         [&](ZephraRequest& r) {
             parameters(r, {{"offset", 5}, {"accountType", 16}});
             return Feeds().GetFeeds(&r);
         },
         -22,
         {},
         nullptr},
        {"argument style, a type not logged in, queued",
         [&](ZephraRequest&) {
             return zephra_test::RunTask(calls, [&](zephra::OperationCallback done, void* data) {
                 return Feeds().GetFeeds(1, &bytes, &length, "2013", "", "", 0, 0, "en", 0, true, done, data);
             });
         },
         -19,
         {},
         nullptr},
        {"promotions of a type not logged in, queued",
         [&](ZephraRequest&) {
             return zephra_test::RunTask(calls, [&](zephra::OperationCallback done, void* data) {
                 return Feeds().GamePromosRequest(1, &bytes, &length, "en", 0, true, done, data);
             });
         },
         -19,
         {},
         nullptr},
        {"promotions without an account type",
         [&](ZephraRequest& r) {
             parameters(r, {{"lang", "en"}});
             return Feeds().GamePromosRequest(&r);
         },
         -22,
         {},
         nullptr},
        {"the player's promotions",
         [&](ZephraRequest& r) {
             parameters(r, {{"accountType", 0}, {"lang", "en"}, {"limit", 1u}});
             return Feeds().GamePromosRequest(&r);
         },
         0,
         {promos + "&lang=en&limit=1"},
         [&](const ZephraRequest& r) {
             EXPECT_EQ(Ids(Bytes(r)), "spring");
             const auto sent = RequestsTo("/promos", 0);
             ASSERT_FALSE(sent.empty());
             EXPECT_EQ(sent.back().queryField("credential"), "facebook:42");
             EXPECT_EQ(sent.back().queryField("endpoint"), endpoint);
         }},
        {"the player's promotions, queued",
         [&](ZephraRequest&) {
             return zephra_test::RunTask(calls, [&](zephra::OperationCallback done, void* data) {
                 return Feeds().GamePromosRequest(0, &bytes, &length, "fr", 0, true, done, data);
             });
         },
         0,
         {promos + "&lang=fr"},
         [&](const ZephraRequest&) { EXPECT_EQ(Ids(Body(bytes, length)), "spring printemps"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const uint64_t since = server.lastSeq();
        ZephraRequest request;
        EXPECT_EQ(c.run(request), c.result);
        EXPECT_EQ(Sent(since), c.sent);
        if (c.check) c.check(request);
    }
}

TEST(FeedDatePaths, BothStylesJoinTheirParts) {
    struct Case {
        const char* year;
        const char* month;
        const char* day;
        const char* request;   // null parts absent
        const char* argument;  // null parts empty
    };
    const Case cases[] = {
        {"2013", "05", "17", "2013/05/17", "2013/05/17"},
        {nullptr, "05", nullptr, "05", "/05"},
        {"2013", nullptr, "17", "2013/17", "2013/17"},
        {nullptr, nullptr, "17", "17", "/17"},
        {nullptr, nullptr, nullptr, "", ""},
        {"", "05", "", "05/", "/05"},
    };
    for (const Case& c : cases) {
        ZephraRequest request;
        if (c.year != nullptr) request["year"] = c.year;
        if (c.month != nullptr) request["month"] = c.month;
        if (c.day != nullptr) request["day"] = c.day;
        EXPECT_EQ(zephra::Zephra_Ferrow::RequestDatePath(&request), c.request);
        EXPECT_EQ(zephra::Zephra_Ferrow::ArgumentDatePath(c.year ? c.year : "", c.month ? c.month : "",
                                                          c.day ? c.day : ""),
                  c.argument);
    }
}

}  // namespace
