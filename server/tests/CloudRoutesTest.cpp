// The storage and messaging routes in this process, over a data file of the
// test's own: who may write and read an owner's keys, the size limits, the
// conditions, and the requests both services refuse.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "server/core/ByteServing.h"
#include "server/core/Codec.h"
#include "server/routes/Auth.h"
#include "server/routes/Routes.h"
#include "server/tests/RouteTestSupport.h"

namespace {

using namespace larkserver;

class CloudRoutes : public larkserver_test::RouteTest {
protected:
    void SetUp() override {
        std::vector<SchemaStep> steps = AuthSchema();
        for (const auto& part : {StorageSchema(), MessagingSchema()})
            steps.insert(steps.end(), part.begin(), part.end());
        Open(steps, {AddAuthRoutes, AddStorageRoutes, AddMessagingRoutes});
        for (const char* credential : {"corvale:ann", "corvale:bob"})
            ASSERT_EQ(
                Send("PUT", std::string("/accounts/") + credential, R"({"password":"pw"})", Listener::Control)
                    .status,
                200);
        ann = Token("corvale:ann", "pw", "storage message");
        bob = Token("corvale:bob", "pw", "storage message");
        ASSERT_EQ(ann.size(), 64u);
        ASSERT_EQ(bob.size(), 64u);
    }
    // A column of the stored key (the column name is the test's own).
    std::string Stored(const std::string& key, const char* column) {
        std::vector<SqlRow> rows;
        std::string error;
        EXPECT_TRUE(store.Run(std::string("SELECT ") + column + " FROM storage_data WHERE key = ?1", {key},
                              &rows, error))
            << error;
        return rows.empty() ? "(none)" : SqlText(rows[0][0]);
    }

    std::string ann, bob;
};

TEST_F(CloudRoutes, OwnersWriteTheirKeysOthersOnlyPublicWriteOnes) {
    const std::string big(4u << 20, 'a');
    struct Case {
        const char* name;
        std::string token;
        std::string target;
        std::string fields;
        Fields headers;
        int status;
        std::string data, visibility;  // stored afterwards under "k"
    };
    const Case cases[] = {
        {"a new key, private unless told", ann, "/data/me/k", "&data=one", {}, 200, "one", "private"},
        {"another account, private key", bob, "/data/corvale:ann/k", "&data=bob", {}, 403, "one", "private"},
        {"another account, a new key", bob, "/data/corvale:ann/new", "&data=bob", {}, 403, "one", "private"},
        {"no such owner", bob, "/data/corvale:cid/k", "&data=bob", {}, 404, "one", "private"},
        {"made writable",
         ann,
         "/data/me/k",
         "&data=two&visibility=public_write",
         {},
         200,
         "two",
         "public_write"},
        {"another account writes", bob, "/data/corvale%3Aann/k", "&data=bob", {}, 200, "bob", "public_write"},
        {"but keeps its visibility",
         bob,
         "/data/corvale:ann/k",
         "&data=x&visibility=private",
         {},
         403,
         "bob",
         "public_write"},
        {"unknown visibility",
         ann,
         "/data/me/k",
         "&data=x&visibility=secret",
         {},
         400,
         "bob",
         "public_write"},
        {"4 MiB", ann, "/data/me/k", "&data=" + big, {}, 200, big, "public_write"},
        {"a byte more", ann, "/data/me/k", "&data=b" + big, {}, 413, big, "public_write"},
        {"a stale tag", ann, "/data/me/k", "&data=x", {{"If-Match", "\"00\""}}, 412, big, "public_write"},
        {"any tag of a missing key",
         ann,
         "/data/me/gone",
         "&data=x",
         {{"If-Match", "*"}},
         412,
         big,
         "public_write"},
        {"the current tag",
         ann,
         "/data/me/k",
         "&data=three",
         {{"If-Match", MakeETag(big)}},
         200,
         "three",
         "public_write"},
        {"an empty key", ann, "/data/me", "&data=x", {}, 400, "three", "public_write"},
        {"no token", "", "/data/me/k", "&data=x", {}, 401, "three", "public_write"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Answer answer =
            Send("POST", c.target, "access_token=" + c.token + c.fields, Listener::Https, c.headers);
        EXPECT_EQ(answer.status, c.status) << answer.body;
        EXPECT_EQ(Stored("k", "data"), c.data);
        EXPECT_EQ(Stored("k", "visibility"), c.visibility);
        EXPECT_EQ(Stored("k", "etag"), MakeETag(c.data));
    }
    EXPECT_EQ(Stored("gone", "data"), "(none)");

    // Reads: the bytes with their tag; the empty key's deletion finds nothing.
    const Answer read = Send("GET", "/data/corvale:ann/k?access_token=" + bob);
    EXPECT_EQ(read.status, 200);
    EXPECT_EQ(read.body, "three");
    ASSERT_NE(read.Header("ETag"), nullptr);
    EXPECT_EQ(*read.Header("ETag"), MakeETag("three"));
    EXPECT_EQ(Send("POST", "/data/me/delete", "access_token=" + ann).status, 404);
    EXPECT_EQ(Send("POST", "/data/me/k/delete", "access_token=" + bob).status, 404) << "bob's own keys only";
    EXPECT_EQ(Send("POST", "/data/me/k/delete", "access_token=" + ann).status, 200);
    EXPECT_EQ(Stored("k", "data"), "(none)");
    const std::string social = Token("corvale:ann", "pw", "social");
    EXPECT_EQ(Send("GET", "/data/me/k?access_token=" + social).status, 403) << "a token without the scope";
}

TEST_F(CloudRoutes, MessagingRefusesWhatItCannotKeep) {
    const auto message = [](const std::string& body) {
        Json::Value json(Json::objectValue);
        json["body"] = body;
        return UrlEncode(WriteJson(json));
    };
    struct Case {
        const char* name;
        std::string method, target, form;
        Listener listener;
        int status;
    };
    const std::string token = "access_token=" + bob;
    const Case cases[] = {
        {"64 KiB", "POST", "/messages/inbox/corvale:ann",
         token + "&message=" + message(std::string(64u << 10, 'm')), Listener::Https, 200},
        {"a byte more", "POST", "/messages/inbox/corvale:ann",
         token + "&message=" + message(std::string((64u << 10) + 1, 'm')), Listener::Https, 413},
        {"no such transport", "POST", "/messages/mail/corvale:ann", token + "&message=" + message("m"),
         Listener::Https, 404},
        {"no such recipient", "POST", "/messages/inbox/corvale:cid", token + "&message=" + message("m"),
         Listener::Https, 404},
        {"no message", "POST", "/messages/inbox/corvale:ann", token, Listener::Https, 400},
        {"a number for a text", "POST", "/messages/inbox/corvale:ann",
         token + "&message=%7B%22body%22%3A1%7D", Listener::Https, 400},
        {"a parameter that is no text", "POST", "/messages/inbox/corvale:ann",
         token + "&message=%7B%22params%22%3A%7B%22n%22%3A1%7D%7D", Listener::Https, 400},
        {"a delay that is no count", "POST", "/messages/inbox/corvale:ann",
         token + "&message=" + message("m") + "&delay=-5", Listener::Https, 400},
        {"customer care by a player", "POST", "/messages/secured/corvale:ann",
         token + "&message=" + message("m"), Listener::Https, 403},
        {"a fetch of no transport", "GET", "/messages/mail/me?" + token, "", Listener::Https, 404},
        {"an endpoint of no transport", "POST", "/users/me/endpoints/mail", token + "&endpoint=e",
         Listener::Https, 404},
        {"no endpoint", "POST", "/users/me/endpoints/apns", token, Listener::Https, 400},
        {"a token without the scope", "GET",
         "/messages/inbox/me?access_token=" + Token("corvale:bob", "pw", "storage"), "", Listener::Https,
         403},
        {"control: not JSON", "POST", "/messages/secured/corvale:ann", "body", Listener::Control, 400},
        {"control: a negative delay", "POST", "/messages/secured/corvale:ann", R"({"body":"b","delay":-1})",
         Listener::Control, 400},
        {"control: 64 KiB and more", "POST", "/messages/secured/corvale:ann", WriteJson([] {
             Json::Value json(Json::objectValue);
             json["body"] = std::string((64u << 10) + 1, 'c');
             return json;
         }()),
         Listener::Control, 413},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Answer answer = Send(c.method, c.target, c.form, c.listener);
        EXPECT_EQ(answer.status, c.status) << answer.body;
    }
    const auto kept = Rows("SELECT sender, length(body) FROM messaging_messages");
    ASSERT_EQ(kept.size(), 1u) << "only the first";
    EXPECT_EQ(SqlText(kept[0][0]), "corvale:bob");
    EXPECT_EQ(SqlText(kept[0][1]), std::to_string(64u << 10));
}

// A fetch without "delete" keeps the messages; a delete by id removes only
// the caller's of that transport; an older client's deleting fetch still works.
TEST_F(CloudRoutes, MessagesGoByTheirIdsOnceKept) {
    const auto send = [&](const std::string& transport, const std::string& to) {
        Json::Value json(Json::objectValue);
        json["body"] = "b";
        const Answer answer =
            Send("POST", "/messages/" + transport + "/" + to, WriteJson(json), Listener::Control);
        EXPECT_EQ(answer.status, 200) << answer.body;
        Json::Value reply;
        std::string error;
        EXPECT_TRUE(ReadJson(answer.body, reply, error)) << error;
        return reply["id"].asString();
    };
    const std::string first = send("inbox", "corvale:ann");
    const std::string second = send("inbox", "corvale:ann");
    const std::string bobs = send("inbox", "corvale:bob");
    const std::string secured = send("secured", "corvale:ann");
    const auto fetched = [&](const std::string& query) {
        const Answer answer =
            Send("GET", "/messages/inbox/me?access_token=" + ann + query, "", Listener::Https);
        EXPECT_EQ(answer.status, 200);
        Json::Value list;
        std::string error;
        EXPECT_TRUE(ReadJson(answer.body, list, error)) << error;
        std::vector<std::string> ids;
        for (const Json::Value& item : list) ids.push_back(item["id"].asString());
        return ids;
    };
    EXPECT_EQ(fetched(""), (std::vector<std::string>{first, second}));
    EXPECT_EQ(fetched(""), (std::vector<std::string>{first, second})) << "a plain fetch keeps them";

    struct Case {
        const char* name;
        std::string ids;
        int status;
    };
    const Case refused[] = {{"no ids", "", 400},
                            {"a word", first + ",x", 400},
                            {"an empty id", first + ",", 400},
                            {"a sign", "-" + first, 400},
                            {"too many",
                             [] {
                                 std::string many = "1";
                                 for (int i = 0; i < 500; ++i) many += ",1";
                                 return many;
                             }(),
                             400}};
    for (const Case& c : refused) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Send("POST", "/messages/inbox/me/delete", "access_token=" + ann + "&ids=" + c.ids,
                       Listener::Https)
                      .status,
                  c.status);
    }
    // Bob's message and Ann's customer care are not hers to delete here.
    const Answer deleted =
        Send("POST", "/messages/inbox/me/delete",
             "access_token=" + ann + "&ids=" + first + "," + bobs + "," + secured, Listener::Https);
    EXPECT_EQ(deleted.status, 200);
    Json::Value reply;
    std::string error;
    ASSERT_TRUE(ReadJson(deleted.body, reply, error)) << error;
    EXPECT_EQ(reply["deleted"].asInt(), 1) << deleted.body;
    EXPECT_EQ(fetched(""), std::vector<std::string>{second});
    EXPECT_EQ(Rows("SELECT id FROM messaging_messages").size(), 3u);
    EXPECT_EQ(
        Send("POST", "/messages/mail/me/delete", "access_token=" + ann + "&ids=1", Listener::Https).status,
        404);
    EXPECT_EQ(fetched("&delete=1"), std::vector<std::string>{second});
    EXPECT_TRUE(fetched("").empty());
}

}  // namespace
