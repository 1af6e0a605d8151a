// larkserver's data against a server of the test's own: retried inbox sends
// kept once, look-alike customer-care names refused, its folder kept private,
// and a data file it cannot write refused at start and answered 503 later.
#include <gtest/gtest.h>
#include <httplib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "server/core/Codec.h"
#include "server/testing/ServerFixture.h"

namespace {

using larkserver_test::ServerFixture;

std::unique_ptr<httplib::Client> Secure(const ServerFixture& server) {
    auto client = std::make_unique<httplib::Client>(server.servicesUrl());
    client->set_ca_cert_path(server.caFile());
    client->enable_server_certificate_verification(true);
    client->set_read_timeout(10, 0);
    return client;
}

std::string TokenOf(const ServerFixture& server, const std::string& credential, const std::string& scope) {
    const httplib::Result answer = Secure(server)->Post(
        "/authorize",
        "client_id=game&username=" + larkserver::UrlEncode(credential) +
            "&password=pw&grant_type=password&scope=" + larkserver::UrlEncode(scope) + "&access_token_only=1",
        "application/x-www-form-urlencoded");
    return answer && answer->status == 200 ? answer->body : std::string();
}

httplib::Result SendGift(const ServerFixture& server, const std::string& token, const std::string& to,
                         const std::string& fromName, const std::string& body, const std::string& id) {
    Json::Value message(Json::objectValue);
    message["from_name"] = fromName;
    message["body"] = body;
    std::string form =
        "access_token=" + token + "&message=" + larkserver::UrlEncode(larkserver::WriteJson(message));
    if (!id.empty()) form += "&message_id=" + larkserver::UrlEncode(id);
    return Secure(server)->Post("/messages/inbox/" + to, form, "application/x-www-form-urlencoded");
}

// Whether this process may set a file immutable (root on a file system that has the flag).
bool Immutable(const std::string& path, bool on) {
    return std::system(("chattr " + std::string(on ? "+i " : "-i ") + path + " 2>/dev/null").c_str()) == 0;
}

mode_t ModeOf(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
}

TEST(ServerData, ARetriedSendIsKeptOnceAndAnsweredAsTheFirst) {
    ServerFixture server;
    ASSERT_TRUE(server.start()) << server.lastError();
    const std::string ann = TokenOf(server, "iphone:ann", "message");
    const std::string bob = TokenOf(server, "iphone:bob", "message");
    ASSERT_FALSE(ann.empty());
    ASSERT_FALSE(bob.empty());
    ASSERT_FALSE(TokenOf(server, "iphone:cid", "message").empty());  // the recipient's account
    struct Case {
        const char* name;
        const std::string* token;
        std::string body, id;
        int status;
        std::string answer;
    };
    const Case cases[] = {
        {"a first send", &ann, "an owl", "gift-1", 200, "{}"},
        {"its retry", &ann, "an owl", "gift-1", 200, "{}"},
        {"its retry again", &ann, "an owl", "gift-1", 200, "{}"},
        {"another message under the same id", &ann, "a cat", "gift-1", 409, ""},
        {"another id", &ann, "an owl", "gift-2", 200, "{}"},
        {"the same id from another sender", &bob, "an owl", "gift-1", 200, "{}"},
        {"no id (an older client)", &ann, "a fox", "", 200, "{}"},
        {"no id again: a second message", &ann, "a fox", "", 200, "{}"},
        {"an id of 129 bytes", &ann, "a fox", std::string(129, 'i'), 400, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const httplib::Result answer = SendGift(server, *c.token, "iphone:cid", "", c.body, c.id);
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->status, c.status) << answer->body;
        if (!c.answer.empty()) {
            EXPECT_EQ(answer->body, c.answer);
        }
    }
    const auto kept = server.sql(
        "SELECT sender, body, count(*) FROM messaging_messages GROUP BY sender, body ORDER BY sender, body");
    const std::vector<std::vector<std::string>> expected = {
        {"iphone:ann", "a fox", "2"}, {"iphone:ann", "an owl", "2"}, {"iphone:bob", "an owl", "1"}};
    EXPECT_EQ(kept, expected) << server.lastError();

    // A retry after the message was fetched and deleted still finds its first.
    const httplib::Result fetched = Secure(server)->Get("/messages/inbox/me?delete=1&access_token=" +
                                                        TokenOf(server, "iphone:cid", "message"));
    ASSERT_TRUE(fetched && fetched->status == 200);
    const httplib::Result late = SendGift(server, ann, "iphone:cid", "", "an owl", "gift-1");
    ASSERT_TRUE(late);
    EXPECT_EQ(late->status, 200);
    EXPECT_TRUE(server.sql("SELECT 1 FROM messaging_messages").empty()) << server.lastError();
    EXPECT_TRUE(server.stop()) << server.lastError();
}

TEST(ServerData, NamesThatReadAsCustomerCareAreRefused) {
    ServerFixture server;
    ASSERT_TRUE(server.start()) << server.lastError();
    const std::string ann = TokenOf(server, "iphone:ann", "message");
    ASSERT_FALSE(TokenOf(server, "iphone:cid", "message").empty());
    struct Case {
        const char* name;
        std::string fromName;
        int status;
    };
    const Case cases[] = {
        {"the name itself", "Customer care", 403},
        {"other case and spaces", "  customer   CARE ", 403},
        {"no space", "CustomerCare", 403},
        {"a Cyrillic o", "Cust\xd0\xbemer care", 403},
        {"a Cyrillic e", "Custom\xd0\xb5r care", 403},
        {"Cyrillic a, e, o and c together", "\xd0\xa1ust\xd0\xbem\xd0\xb5r \xd1\x81\xd0\xb0re", 403},
        {"full-width letters", "\xef\xbc\xa3\xef\xbd\x95\xef\xbd\x93\xef\xbd\x94omer care", 403},
        {"a Greek omicron", "Cust\xce\xbfmer care", 403},
        {"a zero for the o", "Cust0mer care", 403},
        {"a zero-width space inside", "Custo\xe2\x80\x8bmer care", 403},
        {"an accent on the u", "Cu\xcc\x81stomer care", 403},
        {"a player's name", "Mossy", 200},
        {"another care name", "Pet care", 200},
        {"a longer name", "Customer career", 200},
        {"a Cyrillic name", "\xd0\x9c\xd0\xb0\xd1\x88\xd0\xb0", 200},
        {"no name", "", 200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const httplib::Result answer = SendGift(server, ann, "iphone:cid", c.fromName, "hello", "");
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->status, c.status) << answer->body;
    }
    EXPECT_TRUE(server.stop()) << server.lastError();
}

TEST(ServerData, TheDataFolderIsTheServersAlone) {
    ServerFixture server;
    ASSERT_TRUE(server.start()) << server.lastError();
    ASSERT_TRUE(server.stop()) << server.lastError();
    const std::string folder = server.dataDir();
    // Opened up meanwhile: the next start closes it again.
    ASSERT_EQ(chmod(folder.c_str(), 0755), 0);
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        ASSERT_EQ(chmod(entry.path().c_str(), 0644), 0) << entry.path();
    larkserver_test::StartOptions again;
    again.dataDir = folder;
    ASSERT_TRUE(server.start(again)) << server.lastError();
    EXPECT_EQ(ModeOf(folder), 0700u);
    std::size_t files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (!entry.is_regular_file()) continue;
        ++files;
        EXPECT_EQ(ModeOf(entry.path().string()), 0600u) << entry.path();
    }
    EXPECT_GE(files, 4u) << "the data file, the control secret, the store key, its log";
    ASSERT_TRUE(server.stop()) << server.lastError();

    if (geteuid() != 0) GTEST_SKIP() << "giving the folder to another user needs root";
    ASSERT_EQ(chown(folder.c_str(), 65534, 65534), 0);
    ServerFixture refused;
    EXPECT_FALSE(refused.start(again));
    EXPECT_NE(refused.errorOutput().find("the data folder " + folder + " belongs to user 65534"),
              std::string::npos)
        << refused.errorOutput();
    ASSERT_EQ(chown(folder.c_str(), geteuid(), getegid()), 0);
}

TEST(ServerData, AnUnwritableDataFileIsRefusedAtStartAndAnswered503Later) {
    ServerFixture server;
    ASSERT_TRUE(server.start()) << server.lastError();
    const std::string token = TokenOf(server, "iphone:ann", "storage");
    ASSERT_FALSE(token.empty());
    ASSERT_TRUE(server.stop()) << server.lastError();
    const std::string data = server.databaseFile();
    if (!Immutable(data, true)) GTEST_SKIP() << "no immutable files here (needs root and chattr)";
    larkserver_test::StartOptions again;
    again.dataDir = server.dataDir();
    ServerFixture refused;
    const bool started = refused.start(again);
    Immutable(data, false);
    EXPECT_FALSE(started);
    EXPECT_NE(refused.errorOutput().find("cannot write the data file " + data), std::string::npos)
        << refused.errorOutput();

    // Writable at start, then no longer: writes are answered 503 in our words.
    ASSERT_TRUE(server.start(again)) << server.lastError();
    auto client = Secure(server);
    const httplib::Result before = client->Post("/data/me/k", "access_token=" + token + "&data=one",
                                                "application/x-www-form-urlencoded");
    ASSERT_TRUE(before && before->status == 200);
    const std::string log = data + "-wal";
    ASSERT_TRUE(std::filesystem::exists(log));
    ASSERT_TRUE(Immutable(log, true));
    ASSERT_TRUE(Immutable(data, true));
    const httplib::Result write = client->Post("/data/me/k", "access_token=" + token + "&data=two",
                                               "application/x-www-form-urlencoded");
    const httplib::Result login = client->Post(
        "/authorize", "client_id=game&username=iphone%3Anew&password=pw&grant_type=password&scope=storage",
        "application/x-www-form-urlencoded");
    Immutable(log, false);
    Immutable(data, false);
    for (const httplib::Result* answer : {&write, &login}) {
        ASSERT_TRUE(*answer);
        EXPECT_EQ((*answer)->status, 503) << (*answer)->body;
        EXPECT_EQ((*answer)->body, "the server cannot keep its data now; try again later");
    }
    // Writable again: writes are kept again.
    const httplib::Result after = client->Post("/data/me/k", "access_token=" + token + "&data=three",
                                               "application/x-www-form-urlencoded");
    ASSERT_TRUE(after);
    EXPECT_EQ(after->status, 200) << after->body;
    server.stop();
}

}  // namespace
