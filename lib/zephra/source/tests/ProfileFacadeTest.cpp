// The storage facade's profile operations against a larkserver of the
// test's own: the scope each asks at /authorize, what each sends, what both
// styles keep of the answers (scripted where the server would answer
// nothing odd), queued argument-style calls, and the user profile object
// the facade holds.

#include <gtest/gtest.h>
#include <json/value.h>
#include <json/writer.h>

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "lib/zephra/source/BaseJSONServiceResponse.h"
#include "lib/zephra/source/JsonAnswer.h"
#include "lib/zephra/source/UserProfile.h"
#include "lib/zephra/source/Zephra.h"
#include "lib/zephra/source/ZephraImplementation/Zephra_Bramholt.h"
#include "lib/zephra/source/ZephraImplementation/Zephra_Corvale.h"
#include "lib/zephra/source/ZephraRequest.h"
#include "lib/zephra/source/tests/FacadeTestSupport.h"
#include "webtools/Codecs.h"

namespace {

using zephra::BaseJSONServiceResponse;
using zephra::ZephraRequest;
using zephra_test::Callbacks;
using List = std::vector<BaseJSONServiceResponse>;

std::string Encoded(const std::string& text) {
    std::string out;
    ovwebtools::UrlEncode(text, out);
    return out;
}

std::string Compact(const Json::Value& value) {
    Json::StreamWriterBuilder writer;
    writer["indentation"] = "";
    return Json::writeString(writer, value);
}

class ProfileFacade : public zephra_test::InitializedFacadeTest {
protected:
    void SetUp() override {
        InitializedFacadeTest::SetUp();
        if (HasFatalFailure()) return;
        // The matchers are the operator's: the device's account is seeded as one.
        ASSERT_TRUE(server.grantScopes(std::string("iphone:") + kDeviceUser, {"storage_admin"}))
            << server.lastError();
    }
    zephra::Zephra_Bramholt& Storage() { return client->GetZephraBramholt(); }
    // The stored profile of the device's account, or "".
    std::string StoredProfile() {
        const auto rows = server.sql(
            "SELECT profile FROM storage_profiles JOIN auth_credentials USING (account) WHERE credential = "
            "?1",
            {"iphone:" + std::string(kDeviceUser)});
        return rows.empty() ? std::string() : rows[0][0];
    }
};

TEST_F(ProfileFacade, EachOperationAsksItsScopeAndSendsItsFields) {
    using Parameters = std::vector<std::pair<const char*, Json::Value>>;
    const auto request = [this](int code, Parameters parameters) {
        return [this, code, parameters] {
            ZephraRequest r;
            r["accountType"] = 16;
            for (const auto& [name, value] : parameters) r[name] = value;
            switch (code) {
                case 1007:
                    return Storage().SetProfile(&r);
                case 1010:
                    return Storage().CreateMatcher(&r);
                case 1011:
                    return Storage().GetMatches(&r);
                case 1013:
                    return Storage().GetMatchers(&r);
                default:
                    return Storage().SetProfileVisibility(&r);
            }
        };
    };
    Json::Value profile(Json::objectValue);
    profile["level"] = 5;
    profile["name"] = "Mossy";
    const std::string styled = "{\n\t\"level\" : 5,\n\t\"name\" : \"Mossy\"\n}\n";
    ASSERT_EQ(zephra::StyledJsonText(profile), styled);
    Json::Value visibility(Json::objectValue);
    visibility["visibility"] = "public";
    List list;
    struct Case {
        const char* name;
        std::function<int()> call;
        int result;
        std::string scope;   // asked at /authorize; empty: nothing sent at all
        std::string method;  // of the profile request
        std::string target;  // its path
        std::string fields;  // after the token
    };
    const Case cases[] = {
        {"a write without visibility", request(1007, {{"object", R"({"a":1})"}, {"credential", "me"}}), 0,
         "storage", "POST", "/profiles/me/myprofile", "&object=%7B%22a%22%3A1%7D"},
        {"a private write",
         request(1007,
                 {{"object", R"({"a":1})"}, {"credential", "me"}, {"visibility", 0}, {"operation", "merge"}}),
         0, "storage storage_restricted", "POST", "/profiles/me/myprofile",
         "&visibility=private&object=%7B%22a%22%3A1%7D&operation=merge"},
        {"a write with an unsigned visibility",
         request(1007, {{"object", "{}"}, {"credential", "me"}, {"visibility", 0u}}), -22, "", "", "", ""},
        {"a write with visibility 4",
         request(1007, {{"object", "{}"}, {"credential", "me"}, {"visibility", 4}}), -22, "", "", "", ""},
        {"arguments: the styled object",
         [&] { return Storage().SetProfile(16, profile, 1, "me", "", "", false, nullptr, nullptr); }, 0,
         "storage", "POST", "/profiles/me/myprofile", "&visibility=public&object=" + Encoded(styled)},
        {"arguments: a member by selector",
         [&] {
             return Storage().SetProfile(16, Json::Value(9), 3, "me", "level", "", false, nullptr, nullptr);
         },
         0, "storage", "POST", "/profiles/me/myprofile/level", "&object=9%0A"},
        {"arguments: visibility 4",
         [&] { return Storage().SetProfile(16, profile, 4, "me", "", "", true, nullptr, nullptr); }, -22, "",
         "", "", ""},
        {"arguments: the visibility document",
         [&] { return Storage().SetProfileVisibility(16, visibility, false, nullptr, nullptr); }, 0,
         "storage", "POST", "/profiles/me/myprofile/visibility",
         "&visibility=" + Encoded(zephra::StyledJsonText(visibility))},
        {"a matcher", request(1010, {{"name", "m1"}, {"condition", R"({"level":9})"}}), 0, "storage_admin",
         "POST", "/profiles/matchers/m1", "&condition=" + Encoded(R"({"level":9})")},
        {"matches with a signed limit", request(1011, {{"name", "m1"}, {"limit", 5}, {"include_fields", ""}}),
         -22, "", "", "", ""},
        {"matches with limit 0", request(1011, {{"name", "m1"}, {"limit", 0u}, {"include_fields", ""}}), 0,
         "storage", "GET", "/profiles/matchers/m1/matches", ""},
        {"the matchers", request(1013, {}), 0, "storage_admin", "GET", "/profiles/matchers", ""},
        {"arguments: a matcher without a name",
         [&] { return Storage().CreateMatcher(16, "", "{}", true, nullptr, nullptr); }, -22, "", "", "", ""},
        {"arguments: a deletion without a name",
         [&] { return Storage().DeleteMatcher(16, "", false, nullptr, nullptr); }, -22, "", "", "", ""},
        {"arguments: matches without a name",
         [&] { return Storage().GetMatches(16, &list, "", "", 0, nullptr, false, nullptr, nullptr); }, 404,
         "storage", "GET", "/matches", ""},
        {"arguments: a deletion", [&] { return Storage().DeleteMatcher(16, "m1", false, nullptr, nullptr); },
         0, "storage_admin", "POST", "/profiles/matcher/m1/delete", ""},
        {"arguments: a read without a list",
         [&] { return Storage().GetProfile(16, nullptr, "me", "", "", false, nullptr, nullptr); }, -22, "",
         "", "", ""},
        {"arguments: type 0 is not logged in",
         [&] { return Storage().DeleteProfile(0, true, &Callbacks::Record, &calls); }, -19, "", "", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        client->Logout(16);  // every case asks its scope afresh
        const uint64_t since = server.lastSeq();
        EXPECT_EQ(c.call(), c.result);
        if (c.scope.empty()) {
            EXPECT_TRUE(server.requests(since).empty()) << "nothing at all, no authorization";
            continue;
        }
        ExpectOneRequest(since, c.scope, c.method, c.target, c.fields);
    }
    EXPECT_TRUE(calls.Calls().empty()) << "a refused call never calls back";
    // The styled writes reached the server as the values they were.
    EXPECT_EQ(StoredProfile(), R"({"level":9,"name":"Mossy"})");
}

TEST_F(ProfileFacade, BothStylesKeepTheAnswersTheirOwnWay) {
    const std::string three = R"([{"a":1},{"b":2},{"c":3}])";
    const auto script = [this](const std::string& path, const std::string& body) {
        Json::Value json(Json::objectValue);
        json["path"] = path;
        json["method"] = "GET";
        json["status"] = 200;
        json["body"] = body;
        json["times"] = 1;
        ASSERT_GT(server.addScript(json), 0) << server.lastError();
    };
    const auto requestList = [this](int code, std::vector<std::pair<const char*, Json::Value>> parameters,
                                    List& list) {
        ZephraRequest r;
        r["accountType"] = 16;
        for (const auto& [name, value] : parameters) r[name] = value;
        const int result = code == 1016   ? Storage().GetProfiles(&r)
                           : code == 1011 ? Storage().GetMatches(&r)
                                          : Storage().GetProfile(&r);
        EXPECT_EQ(r.GetResponseCode(), result);
        EXPECT_EQ(r.GetResponseList(list), 0);
        return result;
    };
    const BaseJSONServiceResponse earlier(Json::Value("earlier"), 7);
    struct Case {
        const char* name;
        const char* path;  // scripted
        std::string body;
        std::function<int(List&)> call;
        int result;
        std::vector<std::string> items;  // compact JSON of each item after `earlier`
    };
    const auto profiles = [&](List& list) {
        return requestList(1016, {{"credentials", "facebook:1"}, {"include_fields", ""}}, list);
    };
    const Case cases[] = {
        {"request style: three profiles",
         "/profiles",
         three,
         profiles,
         0,
         {R"({"a":1})", R"({"b":2})", R"({"c":3})"}},
        {"request style: a list that is no JSON", "/profiles", "not json", profiles, -12, {}},
        {"request style: matches that are no JSON",
         "/profiles/matchers/m/matches",
         "[1,",
         [&](List& list) {
             return requestList(1011, {{"name", "m"}, {"limit", 2u}, {"include_fields", "a"}}, list);
         },
         -12,
         {}},
        {"request style: a profile read of an array",
         "/profiles/me/myprofile",
         three,
         [&](List& list) {
             return requestList(1008, {{"credential", "me"}, {"include_fields", ""}}, list);
         },
         0,
         {R"({"a":1})", R"({"b":2})", R"({"c":3})"}},
        {"arguments: a profile read of an array",
         "/profiles/me/myprofile",
         three,
         [&](List& list) { return Storage().GetProfile(16, &list, "me", "", "", false, nullptr, nullptr); },
         0,
         {three}},
        {"arguments: a profile read that is no JSON",
         "/profiles/me/myprofile",
         "not json",
         [&](List& list) { return Storage().GetProfile(16, &list, "me", "", "", false, nullptr, nullptr); },
         -12,
         {}},
        {"arguments: a list that is no JSON",
         "/profiles",
         "not json",
         [&](List& list) {
             return Storage().GetProfiles(16, &list, "facebook:1", "", false, nullptr, nullptr);
         },
         0,
         {}},
        {"arguments: three profiles",
         "/profiles",
         three,
         [&](List& list) {
             return Storage().GetProfiles(16, &list, "facebook:1", "", false, nullptr, nullptr);
         },
         0,
         {R"({"a":1})", R"({"b":2})", R"({"c":3})"}},
        {"arguments: matches that are no JSON",
         "/profiles/matchers/m/matches",
         "[1,",
         [&](List& list) {
             return Storage().GetMatches(16, &list, "m", "", 0, nullptr, false, nullptr, nullptr);
         },
         0,
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        script(c.path, c.body);
        List list = {earlier};
        const bool requestStyle = std::string(c.name).rfind("request", 0) == 0;
        EXPECT_EQ(c.call(list), c.result);
        std::vector<std::string> items;
        for (const BaseJSONServiceResponse& item : list) {
            if (&item == &list.front() && !requestStyle) {
                // The argument style appends: what was there stays first.
                EXPECT_EQ(item.GetType(), 7);
                continue;
            }
            EXPECT_EQ(item.GetType(), 20);
            items.push_back(Compact(item.GetJSONMessage()));
        }
        EXPECT_EQ(items, c.items);
    }

    // The visibility, read back in both styles: type 21.
    ASSERT_EQ(
        Storage().SetProfile(16, Json::Value(Json::objectValue), 1, "me", "", "", false, nullptr, nullptr),
        0);
    List read;
    ASSERT_EQ(Storage().GetProfileVisibility(16, &read, false, nullptr, nullptr), 0);
    ZephraRequest request;
    request["accountType"] = 16;
    ASSERT_EQ(Storage().GetProfileVisibility(&request), 0);
    List stored;
    ASSERT_EQ(request.GetResponseList(stored), 0);
    for (const List& answer : {read, stored}) {
        ASSERT_EQ(answer.size(), 1u);
        EXPECT_EQ(answer[0].GetType(), 21);
        EXPECT_EQ(answer[0].GetJSONMessage()["visibility"].asString(), "public");
    }
}

// What a callback saw of the caller's list when it came.
struct ListAtCallback {
    static void Record(int operationCode, const std::string& response, int result, void* data) {
        auto* self = static_cast<ListAtCallback*>(data);
        std::lock_guard<std::mutex> lock(self->m_lock);
        self->seen.push_back({operationCode, response, result, self->list.size()});
    }
    struct Seen {
        int operationCode;
        std::string response;
        int result;
        std::size_t items;
    };
    std::vector<Seen> Calls() {
        std::lock_guard<std::mutex> lock(m_lock);
        return seen;
    }
    List list;
    std::vector<Seen> seen;
    std::mutex m_lock;
};

TEST_F(ProfileFacade, QueuedCallsFillTheCallersListBeforeCallingBack) {
    ZephraRequest matcher;
    matcher["accountType"] = 16;
    matcher["name"] = "m1";
    matcher["condition"] = R"({"level":9})";
    ASSERT_EQ(Storage().CreateMatcher(&matcher), 0);
    ASSERT_EQ(Storage().SetProfile(16, Json::Value(Json::objectValue), 1, "me", "", "", true,
                                   &Callbacks::Record, &calls),
              0);
    ASSERT_TRUE(zephra_test::WaitFor([&] { return calls.Count() == 1; }));
    EXPECT_EQ(calls.Calls()[0].operationCode, 1007);
    EXPECT_EQ(calls.Calls()[0].result, 0);

    // The matcher list travels as a request-style copy.
    ListAtCallback matchers, profile, matches;
    ASSERT_EQ(Storage().GetMatchers(16, &matchers.list, true, &ListAtCallback::Record, &matchers), 0);
    ASSERT_EQ(Storage().GetProfile(16, &profile.list, "me", "", "", true, &ListAtCallback::Record, &profile),
              0);
    ASSERT_GT(
        server.addScript(R"({"path": "/profiles/matchers/m1/matches", "status": 200, "body": "[{}, {}]"})"),
        0);
    const std::map<std::string, std::string> extra = {{"country", "DE"}, {"tag", ""}};
    ASSERT_EQ(Storage().GetMatches(16, &matches.list, "m1", "level", 3, &extra, true, &ListAtCallback::Record,
                                   &matches),
              0);
    ASSERT_TRUE(zephra_test::WaitFor([&] {
        return matchers.Calls().size() == 1 && profile.Calls().size() == 1 && matches.Calls().size() == 1;
    }));
    const struct {
        ListAtCallback* at;
        int operationCode;
        std::size_t items;
    } expected[] = {{&matchers, 1013, 1}, {&profile, 1008, 1}, {&matches, 1011, 2}};
    for (const auto& e : expected) {
        SCOPED_TRACE(e.operationCode);
        const auto seen = e.at->Calls();
        EXPECT_EQ(seen[0].operationCode, e.operationCode);
        EXPECT_EQ(seen[0].response, "");
        EXPECT_EQ(seen[0].result, 0);
        EXPECT_EQ(seen[0].items, e.items) << "filled before the callback";
    }
    EXPECT_EQ(matchers.list[0].GetJSONMessage()["name"].asString(), "m1");
    EXPECT_EQ(profile.list[0].GetJSONMessage(), Json::Value(Json::objectValue));
    const auto sent = RequestsTo("/profiles/matchers/m1/matches", 0);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].query, "access_token=" + sent[0].queryField("access_token") +
                                 "&limit=3&include_fields=level&country=DE&tag");
}

TEST_F(ProfileFacade, TheProfileObjectIsNewAfterItWasDestroyed) {
    zephra::UserProfile* profile = Storage().GetUserProfile();
    ASSERT_NE(profile, nullptr);
    EXPECT_EQ(Storage().GetUserProfile(), profile) << "one per client";
    ASSERT_EQ(profile->Initialize(16, false, nullptr, nullptr), 0);
    EXPECT_TRUE(profile->IsInitialized());
    EXPECT_EQ(Storage().FreeUserProfile(), 1);
    zephra::UserProfile* fresh = Storage().GetUserProfile();
    EXPECT_FALSE(fresh->IsInitialized());
    EXPECT_EQ(fresh->GetCachedProfileText(), "");
    EXPECT_EQ(fresh->GetDefaultProfileText(), "");
    Json::Value read;
    EXPECT_EQ(fresh->GetProfile(read), -28);

    // The process's client: GetInstance and DestroyInstance reach its profile.
    zephra::UserProfile::FreeInstance();  // no client yet: none is made
    EXPECT_EQ(zephra::Zephra::GetExistingInstance(), nullptr);
    struct ProcessClient {
        ~ProcessClient() {
            zephra::Zephra::DestroyInstance();
            zephra::Zephra::SetInstanceSettings({});
        }
    } processClient;
    zephra::Zephra::SetInstanceSettings(Settings());
    ASSERT_EQ(zephra::Zephra::GetInstance()->Init("larkhollow"), 0);
    zephra::UserProfile* shared = zephra::UserProfile::GetInstance();
    EXPECT_EQ(shared, zephra::Zephra::GetInstance()->GetZephraBramholt().GetUserProfile());
    EXPECT_EQ(shared->Initialize(16, false, nullptr, nullptr), 0);
    EXPECT_EQ(zephra::UserProfile::DestroyInstance(), 1);
    EXPECT_FALSE(zephra::UserProfile::GetInstance()->IsInitialized());
}

}  // namespace
