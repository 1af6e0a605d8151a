// The storage service against larkservers of the test's own: the manager's
// requests as the server logged them, the facade's checks and owners in
// both styles, and queued writes and reads between two accounts with what
// the server stored.

#include <gtest/gtest.h>
#include <json/value.h>

#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "lib/zephra/source/Bramholt.h"
#include "lib/zephra/source/Zephra.h"
#include "lib/zephra/source/ZephraImplementation/Zephra_Bramholt.h"
#include "lib/zephra/source/ZephraImplementation/Zephra_Corvale.h"
#include "lib/zephra/source/ZephraRequest.h"
#include "lib/zephra/source/tests/FacadeTestSupport.h"

namespace {

using zephra::Bramholt;
using zephra::ZephraRequest;
using zephra_test::Callbacks;
using zephra_test::RunQueued;

// A body handed back by a read, freed with the test.
struct Body {
    ~Body() { Reset(); }
    void Reset() {
        std::free(bytes);
        bytes = nullptr;
        length = -1;
    }
    std::string Text() const { return bytes != nullptr ? std::string(bytes, length) : std::string(); }
    char* bytes = nullptr;
    int length = -1;
};

class StorageWire : public zephra_test::FacadeTest {
protected:
    void SetUp() override {
        FacadeTest::SetUp();
        environment = zephra_test::MakeEnvironment(server.caFile());
        manager = std::make_unique<Bramholt>(server.servicesAddress(), "larkhollow", environment);
        ticker = std::make_unique<zephra_test::Ticker>([this] {
            environment.web.Update();
            manager->Update();
        });
    }
    void TearDown() override {
        ticker.reset();
        manager.reset();
        environment.web.Shutdown();
        FacadeTest::TearDown();
    }

    zephra::ServiceEnvironment environment;
    std::unique_ptr<Bramholt> manager;
    std::unique_ptr<zephra_test::Ticker> ticker;
};

TEST_F(StorageWire, EachCallSendsItsPathFieldsAndHeaders) {
    const std::string token = "T0k+n";
    const std::string sent = "access_token=T0k%2Bn";
    ASSERT_GT(server.addScript(R"({"path": "/data/me/tagged", "method": "GET", "status": 304})"), 0);
    ASSERT_GT(server.addScript(R"({"path": "/data/me/gone", "status": 404, "body": "gone for good"})"), 0);
    ASSERT_GT(server.addScript(R"({"path": "*", "status": 200, "body": "ok"})"), 0);
    const std::map<std::string, std::string> extra = {{"tag", ""}, {"level", "5"}};
    using Call = std::function<int(Body&)>;
    struct Case {
        const char* name;
        Call call;
        const char* method;  // empty: nothing is sent
        std::string target;
        std::string form;
        std::string header;  // "Name: value", or "" for neither entity-tag header
        int result;
        std::string answer;
    };
    Bramholt& m = *manager;
    const Case cases[] = {
        {"write, public", [&](Body&) { return m.SetData(token, "save1", "abc", "me", 1); }, "POST",
         "/data/me/save1", sent + "&data=abc&visibility=public", "", 0, ""},
        {"write, no visibility", [&](Body&) { return m.SetData(token, "save1", "abc", "me", 3); }, "POST",
         "/data/me/save1", sent + "&data=abc", "", 0, ""},
        {"write, empty data", [&](Body&) { return m.SetData(token, "save1", "", "me", 0); }, "POST",
         "/data/me/save1", sent + "&visibility=private", "", 0, ""},
        {"write for type 0, user 1234",
         [&](Body&) { return m.SetData(token, "save1", "a b&c", "facebook:1234", 2); }, "POST",
         "/data/facebook%3A1234/save1", sent + "&data=a%20b%26c&visibility=public_write", "", 0, ""},
        {"write with a tag",
         [&](Body&) { return m.SetDataWithETag(token, "save1", "\"e1\"", "abc", "me", 3); }, "POST",
         "/data/me/save1", sent + "&data=abc", "If-Match: \"e1\"", 0, ""},
        {"visibility 4", [&](Body&) { return m.SetData(token, "save1", "abc", "me", 4); }, "", "", "", "",
         -22, ""},
        {"visibility -1", [&](Body&) { return m.SetProfile(token, "{}", -1, "me", "", ""); }, "", "", "", "",
         -22, ""},
        {"read, empty key", [&](Body& b) { return m.GetData(token, "", &b.bytes, &b.length, "me"); }, "GET",
         "/data/me?" + sent, "", "", 0, "ok"},
        {"read without a body pointer",
         [&](Body& b) { return m.GetData(token, "k", nullptr, &b.length, "me"); }, "", "", "", "", -22, ""},
        {"delete, empty key", [&](Body&) { return m.DeleteData(token, ""); }, "POST", "/data/me/delete", sent,
         "", 0, ""},
        {"delete", [&](Body&) { return m.DeleteData(token, "save1"); }, "POST", "/data/me/save1/delete", sent,
         "", 0, ""},
        {"tagged read, unchanged",
         [&](Body& b) { return m.GetDataWithETag(token, "tagged", "\"e1\"", &b.bytes, &b.length, "me"); },
         "GET", "/data/me/tagged?" + sent, "", "If-None-Match: \"e1\"", 304, ""},
        {"tagged read, no tag",
         [&](Body& b) { return m.GetDataWithETag(token, "save1", "", &b.bytes, &b.length, "me"); }, "GET",
         "/data/me/save1?" + sent, "", "", 0, "ok"},
        {"read answered 404", [&](Body& b) { return m.GetData(token, "gone", &b.bytes, &b.length, "me"); },
         "GET", "/data/me/gone?" + sent, "", "", 404, "404"},
        {"profile, no selector", [&](Body&) { return m.SetProfile(token, R"({"a":1})", 3, "me", "", ""); },
         "POST", "/profiles/me/myprofile", sent + "&object=%7B%22a%22%3A1%7D", "", 0, ""},
        {"profile, a selector", [&](Body&) { return m.SetProfile(token, "5", 1, "me", "name", "merge"); },
         "POST", "/profiles/me/myprofile/name", sent + "&visibility=public&object=5&operation=merge", "", 0,
         ""},
        {"profile read",
         [&](Body& b) { return m.GetProfile(token, "facebook:1234", &b.bytes, &b.length, "name", "a,b"); },
         "GET", "/profiles/facebook%3A1234/myprofile/name?" + sent + "&include_fields=a%2Cb", "", "", 0,
         "ok"},
        {"profile deletion", [&](Body&) { return m.DeleteProfile(token); }, "POST",
         "/profiles/me/myprofile/delete", sent, "", 0, ""},
        {"profile visibility", [&](Body&) { return m.SetProfileVisibility(token, "public"); }, "POST",
         "/profiles/me/myprofile/visibility", sent + "&visibility=public", "", 0, ""},
        {"profile visibility read",
         [&](Body& b) { return m.GetProfileVisibility(token, &b.bytes, &b.length); }, "GET",
         "/profiles/me/myprofile/visibility?" + sent, "", "", 0, "ok"},
        {"profiles",
         [&](Body& b) { return m.GetProfiles(token, &b.bytes, &b.length, "facebook:1,facebook:2", ""); },
         "GET", "/profiles?" + sent + "&credentials=facebook%3A1%2Cfacebook%3A2", "", "", 0, "ok"},
        {"matcher", [&](Body&) { return m.CreateMatcher(token, "m1", "level>3"); }, "POST",
         "/profiles/matchers/m1", sent + "&condition=level%3E3", "", 0, ""},
        {"matches, limit 0",
         [&](Body& b) { return m.GetMatches(token, "m1", &b.bytes, &b.length, 0, "", nullptr); }, "GET",
         "/profiles/matchers/m1/matches?" + sent, "", "", 0, "ok"},
        {"matches, limit 25 and extra fields",
         [&](Body& b) { return m.GetMatches(token, "m1", &b.bytes, &b.length, 25, "name", &extra); }, "GET",
         "/profiles/matchers/m1/matches?" + sent + "&limit=25&include_fields=name&level=5&tag", "", "", 0,
         "ok"},
        {"matcher deletion", [&](Body&) { return m.DeleteMatcher(token, "m1"); }, "POST",
         "/profiles/matcher/m1/delete", sent, "", 0, ""},
        {"matchers", [&](Body& b) { return m.GetMatchers(token, &b.bytes, &b.length); }, "GET",
         "/profiles/matchers?" + sent, "", "", 0, "ok"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const uint64_t since = server.lastSeq();
        Body body;
        EXPECT_EQ(c.call(body), c.result);
        const auto seen = server.requests(since);
        if (std::string(c.method).empty()) {
            EXPECT_TRUE(seen.empty()) << seen.front().target;
            continue;
        }
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_EQ(seen[0].method, c.method);
        EXPECT_EQ(seen[0].target, c.target);
        EXPECT_EQ(seen[0].body, c.form);
        const std::string tagHeaders = seen[0].header("If-Match") + seen[0].header("If-None-Match");
        if (c.header.empty()) {
            EXPECT_EQ(tagHeaders, "");
        } else {
            const std::string name = c.header.substr(0, c.header.find(':'));
            EXPECT_EQ(name + ": " + seen[0].header(name), c.header);
        }
        if (std::string(c.method) == "GET") {
            EXPECT_EQ(body.Text(), c.answer);
            EXPECT_EQ(body.length, static_cast<int>(c.answer.size()));
            // An empty body is handed back as null.
            EXPECT_EQ(body.bytes == nullptr, c.answer.empty());
        }
    }
}

class StorageFacade : public zephra_test::InitializedFacadeTest {
protected:
    zephra::Zephra_Bramholt& Storage() { return client->GetZephraBramholt(); }
    // Logs type 0 in as user `user` (an account the server seeds).
    void LogIn(const std::string& user) {
        ASSERT_TRUE(SeedAccount("facebook:" + user, "pw " + user));
        ASSERT_EQ(client->GetZephraCorvale().Login(0, user, "pw " + user, false, nullptr, nullptr), 0);
    }
    // The stored rows of a key: data, visibility, ETag.
    std::vector<std::vector<std::string>> Stored(const std::string& credential, const std::string& key) {
        return server.sql(
            "SELECT data, visibility, etag FROM storage_data JOIN auth_credentials USING (account) WHERE "
            "credential = ?1 AND key = ?2",
            {credential, key});
    }
};

TEST_F(StorageFacade, ChecksAndOwnersOfBothStyles) {
    enum Style { kRequest, kArguments };
    using Parameters = std::vector<std::pair<const char*, Json::Value>>;
    struct Case {
        const char* name;
        std::function<int()> call;
        int result;          // -22 and -19: nothing sent
        std::string target;  // the storage request as sent
        std::string form;    // fields after the token
    };
    const auto request = [this](int code, Parameters parameters) {
        return [this, code, parameters] {
            ZephraRequest r;
            for (const auto& [name, value] : parameters) r[name] = value;
            switch (code) {
                case 1001:
                    return Storage().SetData(&r);
                case 1002:
                    return Storage().GetData(&r);
                default:
                    return Storage().GetDataWithETag(&r);
            }
        };
    };
    Body body;
    const Parameters write = {{"accountType", 16}, {"key", "k"}, {"data", "abc"}, {"credential", "me"}};
    Parameters unsignedWrite = write, signedWrite = write, emptyData = write, outside = write;
    unsignedWrite.emplace_back("visibility", 1u);
    signedWrite.emplace_back("visibility", 1);
    emptyData[2].second = "";
    emptyData.emplace_back("visibility", 0);
    outside.emplace_back("visibility", 7);
    const Case cases[] = {
        {"unsigned visibility", request(1001, unsignedWrite), -22, "", ""},
        {"signed visibility", request(1001, signedWrite), 0, "/data/me/k", "&data=abc&visibility=public"},
        {"empty data", request(1001, emptyData), 0, "/data/me/k", "&visibility=private"},
        {"visibility outside the table", request(1001, outside), -22, "", ""},
        {"read without accountType", request(1002, {{"key", "k"}, {"credential", "me"}}), -22, "", ""},
        {"arguments: user me",
         [&] { return Storage().SetData("k", "abc", 16, 0, "me", 0, false, nullptr, nullptr); }, 0,
         "/data/me/k", "&data=abc&visibility=private"},
        {"arguments: no user",
         [&] { return Storage().SetData("k", "abc", 16, 5, "", 3, false, nullptr, nullptr); }, 0,
         "/data/me/k", "&data=abc"},
        {"arguments: type 0, user 42",
         [&] { return Storage().SetData("k", "abc", 16, 0, "42", 1, false, nullptr, nullptr); }, 404,
         "/data/facebook%3A42/k", "&data=abc&visibility=public"},
        {"arguments: empty key",
         [&] { return Storage().SetData("", "abc", 16, 0, "me", 1, false, nullptr, nullptr); }, -22, "", ""},
        {"arguments: empty data",
         [&] { return Storage().SetDataWithETag("k", "t", "", 16, 0, "me", 1, false, nullptr, nullptr); },
         -22, "", ""},
        {"arguments: visibility 4",
         [&] { return Storage().SetData("k", "abc", 16, 0, "me", 4, true, nullptr, nullptr); }, -22, "", ""},
        {"arguments: tagged read of an empty key",
         [&] {
             return Storage().GetDataWithETag("", "", &body.bytes, &body.length, 16, 0, "me", false, nullptr,
                                              nullptr);
         },
         404, "/data/me", ""},
        {"arguments: read without a length",
         [&] {
             return Storage().GetUserData("k", &body.bytes, nullptr, 16, 0, "me", false, nullptr, nullptr);
         },
         -22, "", ""},
        {"arguments: read with an empty token",
         [&] { return Storage().GetData("k", "", &body.bytes, &body.length, false, nullptr, nullptr); }, 401,
         "/data/me/k", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const uint64_t since = server.lastSeq();
        body.Reset();
        EXPECT_EQ(c.call(), c.result);
        std::vector<larkserver_test::LoggedRequest> sent;
        for (auto& logged : server.requests(since))
            if (logged.path.rfind("/data", 0) == 0) sent.push_back(logged);
        if (c.target.empty()) {
            EXPECT_TRUE(server.requests(since).empty()) << "nothing at all, no locate, no authorization";
            continue;
        }
        ASSERT_EQ(sent.size(), 1u);
        const std::string fields = sent[0].method == "POST" ? sent[0].body : sent[0].query;
        EXPECT_EQ(sent[0].target.substr(0, sent[0].target.find('?')), c.target);
        const std::string token =
            sent[0].method == "POST" ? sent[0].formField("access_token") : sent[0].queryField("access_token");
        EXPECT_EQ(fields, (token.empty() ? "" : "access_token=" + token) + c.form);
        EXPECT_EQ(token.empty(), c.result == 401) << "only the caller's empty token is left out";
    }

    // A type not logged in: -19 at once, also queued, for every operation but the plain read.
    const uint64_t since = server.lastSeq();
    const std::vector<std::function<int()>> refused = {
        [&] { return Storage().SetData("k", "abc", 0, 0, "me", 1, true, &Callbacks::Record, &calls); },
        [&] {
            return Storage().GetUserData("k", &body.bytes, &body.length, 0, 0, "me", true, &Callbacks::Record,
                                         &calls);
        },
        [&] { return Storage().DeleteData("k", 0, true, &Callbacks::Record, &calls); },
        [&] {
            return Storage().SetDataWithETag("k", "t", "abc", 0, 0, "me", 1, true, &Callbacks::Record,
                                             &calls);
        },
        [&] {
            return Storage().GetDataWithETag("k", "t", &body.bytes, &body.length, 0, 0, "me", true,
                                             &Callbacks::Record, &calls);
        },
    };
    body.Reset();
    for (const auto& call : refused) EXPECT_EQ(call(), -19);
    ASSERT_EQ(Storage().GetData("k", "", &body.bytes, &body.length, true, &Callbacks::Record, &calls), 0);
    ASSERT_TRUE(zephra_test::WaitFor([&] { return calls.Count() == 1; }));
    EXPECT_EQ(calls.Calls()[0].operationCode, 1002) << "only the plain read was queued";
    EXPECT_EQ(calls.Calls()[0].result, 401);
    EXPECT_EQ(server.requests(since).size(), 1u);
}

TEST_F(StorageFacade, RequestStyleReadsKeepWhatTheServerAnswered) {
    ZephraRequest write;
    write["accountType"] = 16;
    write["key"] = "town";
    write["data"] = "v1";
    write["credential"] = "me";
    write["visibility"] = 1;
    ASSERT_EQ(Storage().SetData(&write), 0);
    const std::string etag = Stored("iphone:" + std::string(kDeviceUser), "town").at(0).at(2);

    struct Case {
        const char* name;
        const char* key;
        const char* tag;  // null: the plain read
        int result;
        int state;
        std::string response;
    };
    const Case cases[] = {
        {"tag still matches", "town", etag.c_str(), 304, ZephraRequest::kResponseBytes, ""},
        {"another tag", "town", "\"0000\"", 0, ZephraRequest::kResponseBytes, "v1"},
        {"plain read", "town", nullptr, 0, ZephraRequest::kResponseText, "v1"},
        {"missing key", "nothing", nullptr, 404, ZephraRequest::kResponseText, "404"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ZephraRequest read;
        read["accountType"] = 16;
        read["key"] = c.key;
        read["credential"] = "me";
        if (c.tag != nullptr) read["e-tag"] = c.tag;
        const uint64_t since = server.lastSeq();
        EXPECT_EQ(c.tag != nullptr ? Storage().GetDataWithETag(&read) : Storage().GetData(&read), c.result);
        EXPECT_EQ(read.GetResponseCode(), c.result);
        EXPECT_EQ(read.GetResponseState(), c.state);
        std::string text = "untouched";
        EXPECT_EQ(read.GetResponseText(text), 0);
        EXPECT_EQ(text, c.response);
        const auto seen = RequestsTo(std::string("/data/me/") + c.key, since);
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_EQ(seen[0].header("If-None-Match"), c.tag != nullptr ? c.tag : "");
    }
}

TEST_F(StorageFacade, CancelAllBeforeAnyStorageOperationCancelsOnlyItsLocate) {
    EXPECT_EQ(Storage().CancelAllRequests(1), 0);
    ASSERT_GT(
        server.addScript(R"({"path": "/locate", "match": {"service": "storage"}, "hold": true, "times": 1})"),
        0);
    // The first locates and is held; the second waits in the pool behind it.
    ASSERT_EQ(Storage().DeleteData("k", 16, true, &Callbacks::Record, &calls), 0);
    ASSERT_TRUE(server.waitHeld(1));
    ASSERT_EQ(Storage().DeleteData("k", 16, true, &Callbacks::Record, &calls), 0);
    EXPECT_EQ(Storage().CancelAllRequests(1), 0);
    ASSERT_TRUE(zephra_test::WaitFor([&] { return calls.Count() == 2; }));
    EXPECT_EQ(calls.Calls()[0].result, -1) << "its locate was cancelled";
    EXPECT_EQ(calls.Calls()[1].result, 404) << "the pool's queue was left alone: no such key";
    EXPECT_NE(Storage().GetBramholt(), nullptr);
    EXPECT_EQ(RequestsTo("/data/me/k/delete", 0).size(), 1u);
    server.release();
}

TEST_F(StorageFacade, QueuedWritesAndReadsBetweenTwoAccounts) {
    LogIn("1234");
    // A save far beyond the 8 KiB the server's HTTP library takes in a form it reads itself.
    std::string bytes;
    for (int i = 0; i < 100 * 1024; ++i) bytes += static_cast<char>(i * 7 % 256);
    const auto write = [&](int type, const char* key, const std::string& data, int visibility) {
        ZephraRequest request;
        request["accountType"] = type;
        request["key"] = key;
        request["data"] = data;
        request["credential"] = "me";
        request["visibility"] = visibility;
        return RunQueued(request, [&](ZephraRequest* r) { return Storage().SetData(r); });
    };
    const auto read = [&](int type, const char* key, const std::string& owner, std::string& text) {
        ZephraRequest request;
        request["accountType"] = type;
        request["key"] = key;
        request["credential"] = owner;
        const int result = RunQueued(request, [&](ZephraRequest* r) { return Storage().GetData(r); });
        text.clear();
        request.GetResponseText(text);
        return result;
    };
    // The device's own save, every byte value, back as it went.
    ASSERT_EQ(write(16, "town", bytes, 1), 0);
    std::string text;
    ASSERT_EQ(read(16, "town", "me", text), 0);
    EXPECT_EQ(text, bytes);

    // The second account's public town is read by the device; its private data is not.
    ASSERT_EQ(write(0, "town", "B's town", 1), 0);
    ASSERT_EQ(write(0, "diary", "B's diary", 0), 0);
    EXPECT_EQ(read(16, "town", "facebook:1234", text), 0);
    EXPECT_EQ(text, "B's town");
    EXPECT_EQ(read(16, "diary", "facebook:1234", text), 403);
    EXPECT_EQ(text, "403");
    EXPECT_EQ(read(16, "diary", "facebook:999", text), 404) << "no such owner";
    const auto stored = Stored("facebook:1234", "town");
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0][0], "B's town");
    EXPECT_EQ(stored[0][1], "public");
    EXPECT_EQ(Stored("iphone:" + std::string(kDeviceUser), "town").at(0).at(0), bytes);

    // A stale "If-Match" is refused and changes nothing; the stored ETag passes.
    const std::string etag = stored[0][2];
    for (const std::string& tag : {std::string("\"0000000000000000\""), etag}) {
        ZephraRequest request;
        request["accountType"] = 0;
        request["key"] = "town";
        request["data"] = "B's new town";
        request["credential"] = "me";
        request["e-tag"] = tag;
        request["visibility"] = 3;
        const int result = RunQueued(request, [&](ZephraRequest* r) { return Storage().SetDataWithETag(r); });
        EXPECT_EQ(result, tag == etag ? 0 : 412) << tag;
        EXPECT_EQ(Stored("facebook:1234", "town").at(0).at(0), tag == etag ? "B's new town" : "B's town");
    }
    EXPECT_EQ(Stored("facebook:1234", "town").at(0).at(1), "public") << "visibility 3 keeps it";

    // The argument style, queued: the device reads B's town into its own variables.
    Body body;
    ASSERT_EQ(Storage().GetUserData("town", &body.bytes, &body.length, 16, 0, "1234", true,
                                    &Callbacks::Record, &calls),
              0);
    ASSERT_TRUE(zephra_test::WaitFor([&] { return calls.Count() == 1; }));
    EXPECT_EQ(calls.Calls()[0].operationCode, 1003);
    EXPECT_EQ(calls.Calls()[0].result, 0);
    EXPECT_EQ(body.Text(), "B's new town");
    ASSERT_EQ(Storage().DeleteData("town", 0, true, &Callbacks::Record, &calls), 0);
    ASSERT_TRUE(zephra_test::WaitFor([&] { return calls.Count() == 2; }));
    EXPECT_EQ(calls.Calls()[1].result, 0);
    EXPECT_TRUE(Stored("facebook:1234", "town").empty());
}

}  // namespace
