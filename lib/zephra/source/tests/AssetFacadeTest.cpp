// The assets service against larkservers of the test's own: what its
// manager sends for each call, the facade in both styles, and uploads,
// downloads and coupons as the server keeps them.

#include <gtest/gtest.h>
#include <json/value.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "lib/zephra/source/Galdon.h"
#include "lib/zephra/source/Zephra.h"
#include "lib/zephra/source/ZephraImplementation/Zephra_Galdon.h"
#include "lib/zephra/source/ZephraRequest.h"
#include "lib/zephra/source/tests/FacadeTestSupport.h"
#include "webtools/Codecs.h"

namespace {

using larkserver_test::LoggedRequest;
using zephra::BaseJSONServiceResponse;
using zephra::Zephra;
using zephra::Zephra_Galdon;
using zephra::ZephraRequest;
using zephra_test::Body;
using zephra_test::Bytes;
using zephra_test::Callbacks;
using zephra_test::Text;

// Equal bytes; a difference is told by sizes and offset, not by the bytes.
::testing::AssertionResult Same(const std::string& got, const std::string& want) {
    if (got == want) return ::testing::AssertionSuccess();
    std::size_t at = 0;
    while (at < got.size() && at < want.size() && got[at] == want[at]) ++at;
    return ::testing::AssertionFailure() << got.size() << " bytes, not " << want.size() << ", from byte "
                                         << at << (got.size() < 40 ? ": " + got : std::string());
}

std::string Md5(const std::string& bytes) {
    char digest[33] = {};
    ovwebtools::Md5HexDigest(bytes.data(), bytes.size(), digest);
    return digest;
}

// `size` bytes of every value, zeros included.
std::string Pattern(std::size_t size, int step) {
    std::string bytes;
    for (std::size_t i = 0; i < size; ++i) bytes += static_cast<char>(i * step + i / 256);
    return bytes;
}

class AssetTest : public zephra_test::InitializedFacadeTest {
protected:
    void SetUp() override {
        InitializedFacadeTest::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(server.putAsset("larkhollow", "song", song)) << server.lastError();
        // Uploads and coupons are the operator's: the device's account is seeded as one.
        ASSERT_TRUE(server.grantScopes(std::string("iphone:") + kDeviceUser, {"asset_upload"}))
            << server.lastError();
    }
    zephra::Zephra_Galdon& Assets() { return client->GetZephraGaldon(); }
    // The device's token for uploads and coupons.
    std::string UploadToken() {
        EXPECT_EQ(client->Authorize("asset_upload", 16, false, nullptr, nullptr), 0);
        return client->GetCorvaleToken(16);
    }
    // What was sent after `since`, but for the locator's and the authorization's requests.
    std::vector<LoggedRequest> Sent(uint64_t since) {
        std::vector<LoggedRequest> sent;
        for (auto& request : server.requests(since))
            if (request.path != "/locate" && request.path != "/authorize") sent.push_back(std::move(request));
        return sent;
    }

    const std::string song = Pattern(1000, 7);
    const std::string songPath = "/assets/larkhollow/song";
};

TEST_F(AssetTest, TheManagerSendsWhatEachCallAsks) {
    const std::string token = UploadToken();
    ASSERT_EQ(Assets().StartService(), 0);
    zephra::Galdon* manager = Assets().GetGaldon();
    ASSERT_NE(manager, nullptr);
    std::string etag;
    ASSERT_EQ(manager->GetAssetETag("song", etag), 0);
    ASSERT_FALSE(etag.empty());
    ASSERT_GT(server.addScript(R"({"method": "HEAD", "path": "/assets/larkhollow/second-form", "status": 200,
                                  "headers": {"Etag": "\"v2\""}})"),
              0);
    ASSERT_GT(server.addScript(R"({"method": "HEAD", "path": "/assets/larkhollow/untagged", "status": 200})"),
              0);

    const auto download = [manager](int from, int to, std::string tag) {
        return [manager, from, to, tag](std::string& out) {
            char* bytes = nullptr;
            std::int32_t length = -1;
            const int status = manager->GetAsset("song", &bytes, &length, from, to, tag);
            out = Body(bytes, length);
            return status;
        };
    };
    const auto tagOf = [manager](const char* name) {
        return [manager, name](std::string& out) { return manager->GetAssetETag(name, out); };
    };
    struct Case {
        const char* name;
        std::function<int(std::string&)> call;
        int status;
        std::string out;
        const char* method;
        std::string target;
        std::string range;        // empty: none sent
        std::string ifNoneMatch;  // empty: none sent
        std::string form;         // the body of a POST
    };
    const Case cases[] = {
        {"no offsets", download(-1, -1, ""), 0, song, "GET", songPath, "bytes=-", "", ""},
        {"from 100", download(100, -1, ""), 206, song.substr(100), "GET", songPath, "bytes=100-", "", ""},
        {"the last 500", download(-1, 500, ""), 206, song.substr(500), "GET", songPath, "bytes=-500", "", ""},
        {"to below from", download(100, 50, ""), 206, song.substr(100), "GET", songPath, "bytes=100-", "",
         ""},
        {"one byte", download(100, 100, ""), 206, song.substr(100, 1), "GET", songPath, "bytes=100-100", "",
         ""},
        {"the tag unchanged", download(-1, -1, etag), 304, "(null)", "GET", songPath, "bytes=-", etag, ""},
        {"an upload for this client only",
         [&](std::string&) {
             return manager->UploadAsset(token, "a b/c", std::string("x y&z\0", 6), false, true);
         },
         0, "", "POST", "/assets/larkhollow/a%20b%2Fc", "", "",
         "access_token=" + token + "&data=x%20y%26z%00&only_this_client=true"},
        {"an upload without a token",
         [&](std::string&) { return manager->UploadAsset("", "n", "d", false, false); }, 401, "", "POST",
         "/assets/larkhollow/n", "", "", "&data=d"},
        {"ten coupons, no uses",
         [&](std::string& out) {
             std::string codes;
             const int status = manager->CreateCoupons(token, "gift", 8, 10, 0, codes);
             std::vector<std::string> read;
             out =
                 Zephra_Galdon::ReadCouponCodes(codes, read) ? std::to_string(read.size()) + " codes" : codes;
             return status;
         },
         0, "10 codes", "POST", "/coupons/larkhollow", "", "",
         "access_token=" + token + "&data=gift&num=10&length=8"},
        {"the address", [&](std::string& out) { return manager->GetAssetUrl("a b/c", out); }, 0,
         server.servicesUrl() + "/assets/larkhollow/a%20b%2Fc", "GET", "/assets/larkhollow/a%20b%2Fc/url", "",
         "", ""},
        {"the size",
         [&](std::string& out) {
             char* bytes = nullptr;
             std::int32_t length = 0;
             const int status = manager->GetAssetMetadata("song", "size", &bytes, &length);
             out = Body(bytes, length);
             return status;
         },
         0, R"({"size":1000})", "GET", songPath + "/metadata/size", "", "", ""},
        {"the tag", tagOf("song"), 0, etag, "HEAD", songPath, "", "", ""},
        {"only the second form of its name", tagOf("second-form"), 0, "\"v2\"", "HEAD",
         "/assets/larkhollow/second-form", "", "", ""},
        {"no tag at all", tagOf("untagged"), 0, "", "HEAD", "/assets/larkhollow/untagged", "", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const uint64_t since = server.lastSeq();
        std::string out;
        EXPECT_EQ(c.call(out), c.status);
        EXPECT_TRUE(Same(out, c.out));
        const auto sent = Sent(since);
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].method, c.method);
        EXPECT_EQ(sent[0].target, c.target);
        EXPECT_EQ(sent[0].header("Range"), c.range);
        EXPECT_EQ(sent[0].header("If-None-Match"), c.ifNoneMatch);
        EXPECT_EQ(sent[0].body, c.form);
    }
    // The upload is the client's own, its bytes as sent.
    EXPECT_EQ(server.sql("SELECT client, only_this_client, hex(bytes) FROM assets WHERE name = 'a b/c'"),
              (std::vector<std::vector<std::string>>{{"larkhollow", "1", "782079267A00"}}));

    // Without a client id its prefix goes too.
    client->SetServiceManager(
        6, std::make_unique<zephra::Galdon>(server.servicesAddress(), "", client->GetEnvironment()));
    manager = Assets().GetGaldon();
    const uint64_t since = server.lastSeq();
    char* bytes = nullptr;
    std::int32_t length = 0;
    EXPECT_EQ(manager->GetCoupon("ABCD", &bytes, &length), 404);
    EXPECT_EQ(Body(bytes, length), "404");
    EXPECT_EQ(manager->GetAsset("song", &bytes, &length, -1, -1, ""), 404);
    EXPECT_EQ(Body(bytes, length), "404");
    const auto sent = Sent(since);
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].target, "/ABCD");
    EXPECT_EQ(sent[1].target, "/song");
}

TEST_F(AssetTest, MetadataCallsAreTaggedByTheirKey) {
    ASSERT_EQ(Assets().StartService(), 0);
    zephra::Galdon* manager = Assets().GetGaldon();
    ASSERT_NE(manager, nullptr);
    const auto ask = [manager](const char* key) {
        return std::async(std::launch::async, [manager, key] {
            char* bytes = nullptr;
            std::int32_t length = 0;
            const int status = manager->GetAssetMetadata("song", key, &bytes, &length);
            return std::make_pair(status, Body(bytes, length));
        });
    };
    // Each held in turn: the other key's code leaves it, its own cancels it.
    struct Case {
        const char* key;
        int own, other;
        const char* answer;
    };
    const Case cases[] = {{"hash", 4504, 4505, nullptr}, {"size", 4505, 4504, R"({"size":1000})"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        const std::string script = R"({"path": "/assets/larkhollow/song/metadata/)" + std::string(c.key) +
                                   R"(", "hold": true, "times": 2})";
        ASSERT_GT(server.addScript(script), 0);
        auto kept = ask(c.key);
        ASSERT_TRUE(server.waitHeld(1));
        EXPECT_EQ(manager->CancelRequest(c.other), 0);
        EXPECT_EQ(server.release(), 1);
        const auto answered = kept.get();
        EXPECT_EQ(answered.first, 0);
        const std::string answer =
            c.answer != nullptr ? std::string(c.answer) : R"({"hash":")" + Md5(song) + R"("})";
        EXPECT_EQ(answered.second, answer);

        auto cancelled = ask(c.key);
        ASSERT_TRUE(server.waitHeld(1));
        EXPECT_EQ(manager->CancelRequest(c.own), 0);
        EXPECT_EQ(cancelled.get(), std::make_pair(606, std::string("606")));
        server.release();
    }
}

TEST_F(AssetTest, TheFacadeInBothStyles) {
    const std::string token = UploadToken();
    // The outputs of the argument-style rows, alive until their callbacks ran.
    char* heldBytes = nullptr;
    char* nextBytes = nullptr;
    std::int32_t heldLength = 0, nextLength = 0;
    std::string etag, codes, tag301, tag307;
    const std::string otherTag = "\"other\"";
    std::vector<BaseJSONServiceResponse> items(1);
    const auto parameters = [](ZephraRequest& request,
                               std::initializer_list<std::pair<const char*, Json::Value>> values) {
        for (const auto& [name, value] : values) request[name] = value;
    };
    struct Case {
        const char* name;
        const char* script;  // answers or holds this row's request
        std::function<int(ZephraRequest&)> run;
        int result;
        int sent;  // requests to the assets service; -1 unchecked
        const char* method;
        std::string target;
        std::string range;
        const std::string* ifNoneMatch;  // null: none sent
        std::string form;
        std::function<void(const ZephraRequest&)> check;
    };
    const Case cases[] = {
        {"cancel-all before the manager",
         R"({"path": "/locate", "match": {"service": "asset"}, "hold": true, "times": 1})",
         [&](ZephraRequest&) {
             EXPECT_EQ(
                 Assets().GetAsset("song", &heldBytes, &heldLength, -1, -1, true, &Callbacks::Record, &calls),
                 0);
             EXPECT_TRUE(server.waitHeld(1));
             EXPECT_EQ(
                 Assets().GetAsset("song", &nextBytes, &nextLength, -1, -1, true, &Callbacks::Record, &calls),
                 0);
             const int result = Assets().CancelAllRequests(1);
             EXPECT_TRUE(zephra_test::WaitFor([&] { return calls.Count() == 2; }));
             server.release();
             return result;
         },
         0, -1, "", "", "", nullptr, "",
         [&](const ZephraRequest&) {
             ASSERT_EQ(calls.Count(), 2u);
             EXPECT_EQ(calls.Calls()[0].result, -1) << "its locate was cancelled";
             EXPECT_EQ(Body(heldBytes, heldLength), "(null)");
             EXPECT_EQ(calls.Calls()[1].result, 0) << "the pool's queue was left alone";
             EXPECT_TRUE(Same(Body(nextBytes, nextLength), song));
             EXPECT_NE(Assets().GetGaldon(), nullptr);
         }},
        {"request style, no offsets", nullptr,
         [&](ZephraRequest& r) {
             parameters(r, {{"asset_name", "song"}});
             return Assets().GetAsset(&r);
         },
         0, 1, "GET", songPath, "bytes=-", nullptr, "",
         [&](const ZephraRequest& r) { EXPECT_TRUE(Same(Bytes(r), song)); }},
        {"request style, from 100", nullptr,
         [&](ZephraRequest& r) {
             parameters(r, {{"asset_name", "song"}, {"from_offset", 100}});
             return Assets().GetAsset(&r);
         },
         206, 1, "GET", songPath, "bytes=100-", nullptr, "",
         [&](const ZephraRequest& r) { EXPECT_TRUE(Same(Bytes(r), song.substr(100))); }},
        {"the task's names are not the request style's", nullptr,
         [&](ZephraRequest& r) {
             parameters(r, {{"asset_name", "song"}, {"fromOffset", 2}, {"toOffset", 5}});
             return Assets().GetAsset(&r);
         },
         0, 1, "GET", songPath, "bytes=-", nullptr, "", nullptr},
        {"the conditional download reads them", nullptr,
         [&](ZephraRequest& r) {
             parameters(r,
                        {{"asset_name", "song"}, {"Etag", "\"other\""}, {"fromOffset", 2}, {"toOffset", 5}});
             return Assets().GetAssetCheckEtag(&r);
         },
         206, 1, "GET", songPath, "bytes=2-5", &otherTag, "",
         [&](const ZephraRequest& r) { EXPECT_TRUE(Same(Bytes(r), song.substr(2, 4))); }},
        {"argument style, the tag", nullptr,
         [&](ZephraRequest&) { return Assets().GetAssetETag("song", &etag, false, nullptr, nullptr); }, 0, 1,
         "HEAD", songPath, "", nullptr, "", [&](const ZephraRequest&) { EXPECT_FALSE(etag.empty()); }},
        {"the tag still matches", nullptr,
         [&](ZephraRequest& r) {
             parameters(r, {{"asset_name", "song"}, {"Etag", etag}});
             return Assets().GetAssetCheckEtag(&r);
         },
         304, 1, "GET", songPath, "bytes=-", &etag, "",
         [&](const ZephraRequest& r) { EXPECT_EQ(Bytes(r), "(null)") << "an empty byte response"; }},
        {"an upload's defaults", nullptr,
         [&](ZephraRequest& r) {
             parameters(r, {{"asset_name", "up"}, {"data", "d"}, {"accountType", 16}});
             return Assets().UploadAsset(&r);
         },
         0, 1, "POST", "/assets/larkhollow/up", "", nullptr,
         "access_token=" + token + "&data=d&only_this_client=true", nullptr},
        {"coupons, a signed length", nullptr,
         [&](ZephraRequest& r) {
             parameters(r, {{"data", "x"}, {"length", 8}, {"num", 2u}, {"accountType", 16}});
             return Assets().CreateCoupons(&r);
         },
         -22, 0, "", "", "", nullptr, "",
         [&](const ZephraRequest& r) {
             EXPECT_EQ(r.GetResponseCode(), -22);
             EXPECT_FALSE(r.IsValid());
         }},
        {"coupons without uses", nullptr,
         [&](ZephraRequest& r) {
             parameters(r, {{"data", "x"}, {"length", 8u}, {"num", 2u}, {"accountType", 16}});
             return Assets().CreateCoupons(&r);
         },
         0, 1, "POST", "/coupons/larkhollow", "", nullptr,
         "access_token=" + token + "&data=x&num=2&length=8&uses=1",
         [&](const ZephraRequest& r) {
             std::vector<std::string> read;
             EXPECT_TRUE(Zephra_Galdon::ReadCouponCodes(Text(r), read));
             EXPECT_EQ(read.size(), 2u);
         }},
        {"argument style coupons, uses 0", nullptr,
         [&](ZephraRequest&) {
             return Assets().CreateCoupons(16, "x", &codes, 8, 2, 0, false, nullptr, nullptr);
         },
         0, 1, "POST", "/coupons/larkhollow", "", nullptr, "access_token=" + token + "&data=x&num=2&length=8",
         nullptr},
        {"argument style upload, not logged in, queued", nullptr,
         [&](ZephraRequest&) {
             return zephra_test::RunTask(calls, [&](zephra::OperationCallback done, void* data) {
                 return Assets().UploadAsset(0, "up", "d", 1, false, true, true, done, data);
             });
         },
         -19, 0, "", "", "", nullptr, "", nullptr},
        {"argument style hash, not JSON",
         R"({"path": "/assets/larkhollow/song/metadata/hash", "status": 200, "body": "<html>", "times": 1})",
         [&](ZephraRequest&) { return Assets().GetAssetHash("song", &items, false, nullptr, nullptr); }, 0, 1,
         "GET", songPath + "/metadata/hash", "", nullptr, "",
         [&](const ZephraRequest&) {
             ASSERT_EQ(items.size(), 1u) << "left as it was";
             EXPECT_TRUE(items[0].GetJSONMessage().isNull());
         }},
        {"request style hash, not JSON",
         R"({"path": "/assets/larkhollow/song/metadata/hash", "status": 200, "body": "<html>", "times": 1})",
         [&](ZephraRequest& r) {
             parameters(r, {{"asset_name", "song"}});
             return Assets().GetAssetHash(&r);
         },
         -12, 1, "GET", songPath + "/metadata/hash", "", nullptr, "",
         [&](const ZephraRequest& r) {
             std::vector<BaseJSONServiceResponse> list(3);
             EXPECT_EQ(r.GetResponseList(list), 0);
             EXPECT_TRUE(list.empty());
         }},
        {"request style hash", nullptr,
         [&](ZephraRequest& r) {
             parameters(r, {{"asset_name", "song"}});
             return Assets().GetAssetHash(&r);
         },
         0, 1, "GET", songPath + "/metadata/hash", "", nullptr, "",
         [&](const ZephraRequest& r) {
             std::vector<BaseJSONServiceResponse> list;
             EXPECT_EQ(r.GetResponseList(list), 0);
             ASSERT_EQ(list.size(), 1u);
             EXPECT_EQ(list[0].GetType(), 24);
             std::string hash;
             EXPECT_TRUE(Zephra_Galdon::ReadAssetHash(list, hash));
             EXPECT_EQ(hash, Md5(song));
         }},
        {"a 302 to the tag request",
         R"({"method": "HEAD", "path": "/assets/larkhollow/moved", "status": 302, "headers": {"ETag": "\"r302\"", "Location": "/assets/larkhollow/song"}, "times": 1})",
         [&](ZephraRequest& r) {
             parameters(r, {{"asset_name", "moved"}});
             return Assets().GetAssetETag(&r);
         },
         0, 1, "HEAD", "/assets/larkhollow/moved", "", nullptr, "",
         [&](const ZephraRequest& r) { EXPECT_EQ(Text(r), "\"r302\""); }},
        {"a 301",
         R"({"method": "HEAD", "path": "/assets/larkhollow/moved", "status": 301, "headers": {"ETag": "\"r301\"", "Location": "/assets/larkhollow/song"}, "times": 1})",
         [&](ZephraRequest&) { return Assets().GetAssetETag("moved", &tag301, false, nullptr, nullptr); },
         301, 1, "HEAD", "/assets/larkhollow/moved", "", nullptr, "",
         [&](const ZephraRequest&) { EXPECT_EQ(tag301, "\"r301\""); }},
        {"a 307",
         R"({"method": "HEAD", "path": "/assets/larkhollow/moved", "status": 307, "headers": {"ETag": "\"r307\"", "Location": "/assets/larkhollow/song"}, "times": 1})",
         [&](ZephraRequest&) { return Assets().GetAssetETag("moved", &tag307, false, nullptr, nullptr); },
         307, 1, "HEAD", "/assets/larkhollow/moved", "", nullptr, "",
         [&](const ZephraRequest&) { EXPECT_EQ(tag307, "\"r307\""); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.script != nullptr) {
            ASSERT_GT(server.addScript(c.script), 0) << server.lastError();
        }
        const uint64_t since = server.lastSeq();
        ZephraRequest request;
        EXPECT_EQ(c.run(request), c.result);
        const auto sent = Sent(since);
        if (c.sent >= 0) {
            ASSERT_EQ(sent.size(), static_cast<std::size_t>(c.sent));
        }
        if (c.sent == 1) {
            EXPECT_EQ(sent[0].method, c.method);
            EXPECT_EQ(sent[0].target, c.target);
            EXPECT_EQ(sent[0].header("Range"), c.range);
            EXPECT_EQ(sent[0].header("If-None-Match"), c.ifNoneMatch != nullptr ? *c.ifNoneMatch : "");
            EXPECT_EQ(sent[0].body, c.form);
        }
        if (c.check) c.check(request);
    }
}

TEST_F(AssetTest, UploadsComeBackWholeAndBySlice) {
    // A token without the scope "asset_upload" is refused.
    ASSERT_EQ(client->Authorize("storage", 16, false, nullptr, nullptr), 0);
    ZephraRequest refused;
    refused.SetAccessToken(client->GetCorvaleToken(16));
    refused["asset_name"] = "level pack/1";
    refused["data"] = "x";
    EXPECT_EQ(Assets().UploadAsset(&refused), 403);
    EXPECT_EQ(refused.GetResponseCode(), 403);
    EXPECT_EQ(server.sql("SELECT COUNT(*) FROM assets WHERE name = 'level pack/1'"),
              (std::vector<std::vector<std::string>>{{"0"}}));

    // Queued, shared with every client.
    const std::string pack = Pattern(64 * 1024, 13);
    const std::string name = "level pack/1";
    EXPECT_EQ(zephra_test::RunTask(calls,
                                   [&](zephra::OperationCallback done, void* data) {
                                       return Assets().UploadAsset(16, name, pack.data(),
                                                                   static_cast<unsigned>(pack.size()), false,
                                                                   false, true, done, data);
                                   }),
              0);
    EXPECT_EQ(server.sql("SELECT client, only_this_client, account > 0 FROM assets WHERE name = ?1", {name}),
              (std::vector<std::vector<std::string>>{{"larkhollow", "0", "1"}}));

    char* bytes = nullptr;
    std::int32_t length = 0;
    EXPECT_EQ(Assets().GetAsset(name, &bytes, &length, -1, -1, false, nullptr, nullptr), 0);
    EXPECT_TRUE(Same(Body(bytes, length), pack));
    EXPECT_EQ(Assets().GetAsset(name, &bytes, &length, 1000, 1999, false, nullptr, nullptr), 206);
    EXPECT_TRUE(Same(Body(bytes, length), pack.substr(1000, 1000)));
    // Queued in both styles.
    ZephraRequest tail;
    tail["asset_name"] = name;
    tail["from_offset"] = 60000;
    EXPECT_EQ(zephra_test::RunQueued(tail, [&](ZephraRequest* r) { return Assets().GetAsset(r); }), 206);
    EXPECT_TRUE(Same(Bytes(tail), pack.substr(60000)));
    EXPECT_EQ(zephra_test::RunTask(calls,
                                   [&](zephra::OperationCallback done, void* data) {
                                       return Assets().GetAsset(name, &bytes, &length, 65530, -1, true, done,
                                                                data);
                                   }),
              206);
    EXPECT_TRUE(Same(Body(bytes, length), pack.substr(65530)));

    // Its hash, size, address and tag.
    std::vector<BaseJSONServiceResponse> hash, size;
    EXPECT_EQ(Assets().GetAssetHash(name, &hash, false, nullptr, nullptr), 0);
    EXPECT_EQ(zephra_test::RunTask(calls,
                                   [&](zephra::OperationCallback done, void* data) {
                                       return Assets().GetAssetSize(name, &size, true, done, data);
                                   }),
              0);
    std::string hashText;
    std::uint64_t sizeValue = 0;
    EXPECT_TRUE(Zephra_Galdon::ReadAssetHash(hash, hashText));
    EXPECT_EQ(hashText, Md5(pack));
    EXPECT_TRUE(Zephra_Galdon::ReadAssetSize(size, sizeValue));
    EXPECT_EQ(sizeValue, pack.size());
    std::string address, etag;
    EXPECT_EQ(Assets().GetAssetUrl(name, &address, false, nullptr, nullptr), 0);
    EXPECT_EQ(address, server.servicesUrl() + "/assets/larkhollow/level%20pack%2F1");
    EXPECT_EQ(Assets().GetAssetETag(name, &etag, false, nullptr, nullptr), 0);
    ZephraRequest unchanged;
    unchanged["asset_name"] = name;
    unchanged["Etag"] = etag;
    EXPECT_EQ(Assets().GetAssetCheckEtag(&unchanged), 304);

    // Uploaded again: refused unless it overrides; then the new bytes come back.
    EXPECT_EQ(Assets().UploadAsset(16, name, "new", 3, false, false, false, nullptr, nullptr), 409);
    ZephraRequest replacing;
    replacing["asset_name"] = name;
    replacing["data"] = "new bytes";
    replacing["override"] = true;
    replacing["accountType"] = 16;
    EXPECT_EQ(Assets().UploadAsset(&replacing), 0);
    EXPECT_EQ(Assets().GetAsset(name, &bytes, &length, -1, -1, false, nullptr, nullptr), 0);
    EXPECT_EQ(Body(bytes, length), "new bytes");
    EXPECT_EQ(server.sql("SELECT only_this_client FROM assets WHERE name = ?1", {name}),
              (std::vector<std::vector<std::string>>{{"1"}}))
        << "replaced for this client only (the request style's default)";
    // An empty asset: no data field, nothing to download.
    EXPECT_EQ(Assets().UploadAsset(16, "empty", nullptr, 0, false, false, false, nullptr, nullptr), 0);
    EXPECT_EQ(Assets().GetAsset("empty", &bytes, &length, -1, -1, false, nullptr, nullptr), 0);
    EXPECT_EQ(Body(bytes, length), "(null)");

    // Another game sees what was shared only; its own asset of a name comes first.
    EXPECT_EQ(Assets().UploadAsset(16, "shared", "ours", 4, false, false, false, nullptr, nullptr), 0);
    Zephra other(Settings());
    ASSERT_EQ(other.Init("othergame"), 0);
    ASSERT_TRUE(server.putAsset("othergame", "song", "their song"));
    const auto fetch = [&](const char* asset) {
        char* got = nullptr;
        std::int32_t gotLength = 0;
        const int status =
            other.GetZephraGaldon().GetAsset(asset, &got, &gotLength, -1, -1, false, nullptr, nullptr);
        return std::to_string(status) + " " + Body(got, gotLength);
    };
    EXPECT_EQ(fetch("shared"), "0 ours");
    EXPECT_EQ(fetch("song"), "0 their song");
    EXPECT_EQ(fetch("level pack/1"), "404 404") << "replaced as this client's own";
}

TEST_F(AssetTest, CouponsAreRedeemedUntilUsedUp) {
    zephra_test::LogCapture log;
    ZephraRequest batch;
    batch["data"] = "500 gems";
    batch["length"] = 6u;
    batch["num"] = 3u;
    batch["uses"] = 2u;
    batch["accountType"] = 16;
    EXPECT_EQ(zephra_test::RunQueued(batch, [&](ZephraRequest* r) { return Assets().CreateCoupons(r); }), 0);
    std::vector<std::string> codes;
    ASSERT_TRUE(Zephra_Galdon::ReadCouponCodes(Text(batch), codes));
    ASSERT_EQ(codes.size(), 3u);
    for (const std::string& code : codes) {
        SCOPED_TRACE(code);
        EXPECT_EQ(code.size(), 6u);
        for (int use = 0; use < 3; ++use) {
            ZephraRequest redeem;
            redeem["coupon_code"] = code;
            EXPECT_EQ(Assets().GetCoupon(&redeem), use < 2 ? 0 : 404);
            EXPECT_EQ(Bytes(redeem), use < 2 ? "500 gems" : "404");
        }
    }
    EXPECT_EQ(server.sql("SELECT COUNT(*), SUM(uses), SUM(uses_left) FROM coupons"),
              (std::vector<std::vector<std::string>>{{"3", "6", "0"}}));
    // The codes travel in the path, but never into the client's log.
    std::size_t lookups = 0;
    for (const std::string& line : log.Lines()) {
        for (const std::string& code : codes) EXPECT_EQ(line.find(code), std::string::npos) << line;
        if (line.find("request 4507: GET " + server.servicesUrl() + "/coupons/larkhollow/***") !=
            std::string::npos)
            ++lookups;
    }
    EXPECT_EQ(lookups, 9u);

    // No length or uses sent: the server's (8 letters, one use); queued in the argument style.
    std::string made;
    EXPECT_EQ(zephra_test::RunTask(calls,
                                   [&](zephra::OperationCallback done, void* data) {
                                       return Assets().CreateCoupons(16, "a hat", &made, 0, 1, 0, true, done,
                                                                     data);
                                   }),
              0);
    ASSERT_TRUE(Zephra_Galdon::ReadCouponCodes(made, codes));
    ASSERT_EQ(codes.size(), 1u);
    EXPECT_EQ(codes[0].size(), 8u);
    char* bytes = nullptr;
    std::int32_t length = 0;
    EXPECT_EQ(zephra_test::RunTask(calls,
                                   [&](zephra::OperationCallback done, void* data) {
                                       return Assets().GetCoupon(codes[0], &bytes, &length, true, done, data);
                                   }),
              0);
    EXPECT_EQ(Body(bytes, length), "a hat");
    EXPECT_EQ(Assets().GetCoupon(codes[0], &bytes, &length, false, nullptr, nullptr), 404);
    EXPECT_EQ(Body(bytes, length), "404");
    EXPECT_EQ(Assets().GetCoupon("NOSUCHCODE", &bytes, &length, false, nullptr, nullptr), 404);
    EXPECT_EQ(Body(bytes, length), "404");
    // A batch the server cannot make.
    EXPECT_EQ(Assets().CreateCoupons(16, "x", &made, 2, 1, 0, false, nullptr, nullptr), 400);
}

TEST(AssetAnswers, ReadersTakeOnlyTheirFormat) {
    const auto items = [](const char* json) {
        std::vector<BaseJSONServiceResponse> list;
        zephra::BaseServiceManager::ParseMessages(json, std::strlen(json), list, 24);
        return list;
    };
    struct Case {
        const char* answer;
        bool hash, size;
    };
    const Case cases[] = {
        {R"({"hash": "0123456789ABCDEF0123456789abcdef", "size": 12})", true, true},
        {R"([{"hash": "0123456789ABCDEF0123456789ABCDEF", "size": 0}, {"hash": 1}])", true, true},
        {R"({"hash": "0123456789ABCDEF0123456789ABCDE", "size": -1})", false, false},
        {R"({"hash": "0123456789ABCDEF0123456789ABCDEG", "size": 1.5})", false, false},
        {R"({"hash": 5, "size": "12"})", false, false},
        {R"(["0123456789ABCDEF0123456789ABCDEF", 12])", false, false},
        {R"([])", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        std::string hash = "untouched";
        std::uint64_t size = 77;
        EXPECT_EQ(Zephra_Galdon::ReadAssetHash(items(c.answer), hash), c.hash);
        EXPECT_EQ(Zephra_Galdon::ReadAssetSize(items(c.answer), size), c.size);
        EXPECT_TRUE(c.hash || hash == "untouched");
        EXPECT_TRUE(c.size || size == 77u);
    }
    struct Codes {
        const char* answer;
        bool read;
        std::vector<std::string> codes;
    };
    const Codes batches[] = {
        {"AB12\nCD34\n", true, {"AB12", "CD34"}},
        {"AB12\r\nCD-34", true, {"AB12", "CD-34"}},
        {"", true, {}},
        {"AB12\n\nCD34\n", false, {}},
        {"AB 12\n", false, {}},
        {"<html>\n", false, {}},
    };
    for (const Codes& c : batches) {
        SCOPED_TRACE(c.answer);
        std::vector<std::string> codes = {"untouched"};
        EXPECT_EQ(Zephra_Galdon::ReadCouponCodes(c.answer, codes), c.read);
        EXPECT_EQ(codes, c.read ? c.codes : std::vector<std::string>{"untouched"});
    }
}

}  // namespace
