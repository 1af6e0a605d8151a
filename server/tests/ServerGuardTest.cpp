// larkserver attacked as another player and as another local process would:
// the control interface's secret, the request log's bounds, the scopes an
// account may hold, slow clients, and what refused requests leave behind.
// Each test starts its own server with the fixture.
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <functional>
#include <future>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "server/core/Codec.h"
#include "server/testing/ServerFixture.h"

namespace {

using larkserver_test::ServerFixture;

std::unique_ptr<httplib::Client> Secure(const ServerFixture& server) {
    auto client = std::make_unique<httplib::Client>(server.servicesUrl());
    client->set_ca_cert_path(server.caFile());
    client->enable_server_certificate_verification(true);
    return client;
}

Json::Value ReadJsonText(const std::string& text) {
    Json::Value value;
    std::string error;
    larkserver::ReadJson(text, value, error);
    return value;
}

TEST(ServerGuards, TheControlInterfaceWantsTheSecretAndMasksTheLogUnlessAsked) {
    ServerFixture server;
    ASSERT_TRUE(server.start()) << server.lastError();
    const Json::Value ports = ReadJsonText(server.portsLine());
    const std::string secretFile = ports["control_secret"].asString();
    EXPECT_EQ(secretFile, server.dataDir() + "/control-secret");
    struct stat info {};
    ASSERT_EQ(stat(secretFile.c_str(), &info), 0) << secretFile;
    EXPECT_EQ(info.st_mode & 0777, 0600u) << "readable by its owner only";
    EXPECT_GE(server.controlSecret().size(), 32u);

    // Another local process, without the secret or with a wrong one, gets 401 and changes nothing.
    struct Attempt {
        const char* method;
        const char* path;
        const char* body;
    };
    const Attempt attempts[] = {
        {"GET", "/status", ""},
        {"GET", "/log?unmasked=1", ""},
        {"PUT", "/accounts/iphone:victim", R"({"password":"taken"})"},
        {"PUT", "/bootstrap", R"({"members":{"quorrel":"https://evil:1"}})"},
        {"POST", "/messages/secured/iphone:victim", R"({"body":"credit","params":{"gems":"999"}})"},
        {"PUT", "/blobs/planted", "bytes"},
    };
    for (const std::string& authorization :
         {std::string(), std::string("Bearer wrong"), "Bearer " + server.controlSecret() + "x"}) {
        httplib::Client stranger("127.0.0.1", server.controlPort());
        httplib::Headers headers;
        if (!authorization.empty()) headers.emplace("Authorization", authorization);
        for (const Attempt& attempt : attempts) {
            const std::string method = attempt.method;
            const httplib::Result answer =
                method == "GET"   ? stranger.Get(attempt.path, headers)
                : method == "PUT" ? stranger.Put(attempt.path, headers, attempt.body, "application/json")
                                  : stranger.Post(attempt.path, headers, attempt.body, "application/json");
            ASSERT_TRUE(answer) << attempt.path;
            EXPECT_EQ(answer->status, 401)
                << method << " " << attempt.path << " with '" << authorization << "'";
            EXPECT_EQ(answer->body.find("password"), std::string::npos) << answer->body;
        }
    }
    EXPECT_TRUE(server.sql("SELECT 1 FROM auth_credentials WHERE credential = 'iphone:victim'").empty());
    EXPECT_TRUE(server.sql("SELECT 1 FROM messaging_messages").empty());
    EXPECT_EQ(Secure(server)->Get("/blobs/planted")->status, 404);
    EXPECT_EQ(httplib::Client(server.bootstrapUrl()).Get("/config/g")->body.find("evil"), std::string::npos);

    // With the secret: the log masks the secrets of what was sent, unless asked for them.
    const uint64_t since = server.lastSeq();
    ASSERT_TRUE(Secure(server)->Post(
        "/authorize?access_token=query-secret",
        "client_id=game&username=iphone%3Adevice&password=form-secret&grant_type=password&scope=storage",
        "application/x-www-form-urlencoded"));
    ASSERT_EQ(server.waitRequests(1, since).size(), 1u) << server.lastError();
    httplib::Client owner("127.0.0.1", server.controlPort());
    owner.set_bearer_token_auth(server.controlSecret());
    const std::string query = "/log?since=" + std::to_string(since);
    const httplib::Result masked = owner.Get(query);
    ASSERT_TRUE(masked);
    ASSERT_EQ(masked->status, 200) << masked->body;
    EXPECT_EQ(masked->body.find("form-secret"), std::string::npos) << masked->body;
    EXPECT_EQ(masked->body.find("query-secret"), std::string::npos) << masked->body;
    const Json::Value entries = ReadJsonText(masked->body)["entries"];
    ASSERT_EQ(entries.size(), 1u) << masked->body;
    EXPECT_NE(entries[0]["body"].asString().find("password=***"), std::string::npos) << masked->body;
    EXPECT_NE(entries[0]["body"].asString().find("username=iphone%3Adevice"), std::string::npos);
    const httplib::Result asSent = owner.Get(query + "&unmasked=1");
    ASSERT_TRUE(asSent);
    EXPECT_NE(asSent->body.find("form-secret"), std::string::npos);
    EXPECT_NE(asSent->body.find("query-secret"), std::string::npos);

    // The control client's own requests are logged with the secret masked.
    const httplib::Result control = owner.Get("/log?listener=control");
    ASSERT_TRUE(control);
    EXPECT_EQ(control->body.find(server.controlSecret()), std::string::npos);
    EXPECT_NE(control->body.find(R"(["Authorization","***"])"), std::string::npos);

    // A restart makes a new secret, which the fixture reads again.
    const std::string first = server.controlSecret();
    ASSERT_TRUE(server.restart()) << server.lastError();
    EXPECT_NE(server.controlSecret(), first);
    EXPECT_GE(server.clockNow(), 0) << server.lastError();
    EXPECT_TRUE(server.stop()) << server.lastError();
}

using Clock = std::chrono::steady_clock;

int64_t MillisSince(Clock::time_point start) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

// Whether the server closed the connection within `millis` (what it sends before is read and dropped).
bool ClosedWithin(int s, int64_t millis) {
    const auto start = Clock::now();
    for (int64_t left = millis; left >= 0; left = millis - MillisSince(start)) {
        pollfd watch{s, POLLIN | POLLRDHUP, 0};
        if (poll(&watch, 1, static_cast<int>(left)) <= 0) return false;
        char buffer[512];
        if (recv(s, buffer, sizeof buffer, 0) <= 0) return true;
    }
    return false;
}

// How many of `sockets` the server closes within `millis` (0: those closed
// now), waited for together.
int ClosedWithin(const std::vector<int>& sockets, int64_t millis) {
    std::vector<bool> closed(sockets.size(), false);
    int count = 0;
    const auto start = Clock::now();
    for (int64_t left = millis; count < static_cast<int>(sockets.size());
         left = std::max<int64_t>(0, millis - MillisSince(start))) {
        std::vector<pollfd> watch;
        std::vector<std::size_t> which;
        for (std::size_t i = 0; i < sockets.size(); ++i) {
            if (closed[i]) continue;
            watch.push_back({sockets[i], POLLIN | POLLRDHUP, 0});
            which.push_back(i);
        }
        if (poll(watch.data(), watch.size(), static_cast<int>(left)) <= 0) break;
        for (std::size_t k = 0; k < watch.size(); ++k) {
            char buffer[512];
            if (watch[k].revents != 0 && recv(sockets[which[k]], buffer, sizeof buffer, MSG_DONTWAIT) <= 0) {
                closed[which[k]] = true;
                ++count;
            }
        }
    }
    return count;
}

// A device account's token for `scope` (made at its first authorization).
std::string DeviceToken(const ServerFixture& server, const std::string& device, const std::string& scope) {
    const httplib::Result answer =
        Secure(server)->Post("/authorize",
                             "client_id=game&username=" + larkserver::UrlEncode(device) +
                                 "&password=device-secret&grant_type=password&access_token_only=1&scope=" +
                                 larkserver::UrlEncode(scope),
                             "application/x-www-form-urlencoded");
    return answer && answer->status == 200 ? answer->body : std::string();
}

TEST(ServerGuards, TheLogKeepsAPrefixOfEachBodyAndAtMostItsBytes) {
    ServerFixture server;
    ASSERT_TRUE(server.start()) << server.lastError();
    constexpr std::size_t kMiB = 1u << 20;
    httplib::Client plain(server.bootstrapUrl());
    // Large bodies want a valid token.
    const std::string token = DeviceToken(server, "iphone:writer", "storage");
    ASSERT_FALSE(token.empty());
    const std::string nowhere = "/nowhere?access_token=" + token;

    // A large body to a path no route has: the log keeps its first MiB and its size.
    uint64_t since = server.lastSeq();
    const httplib::Result unrouted =
        plain.Post(nowhere, std::string(8 * kMiB, 'x'), "application/octet-stream");
    ASSERT_TRUE(unrouted);
    EXPECT_EQ(unrouted->status, 404);
    auto logged = server.waitRequests(1, since);
    ASSERT_EQ(logged.size(), 1u) << server.lastError();
    EXPECT_EQ(logged[0].body.size(), kMiB);
    EXPECT_EQ(logged[0].bodySize, 8 * kMiB);

    // A form cut in a field keeps the fields before it; the route still reads the whole body.
    const std::string data(3 * kMiB, 'd');
    since = server.lastSeq();
    const httplib::Result written = Secure(server)->Post(
        "/data/me/save", "access_token=" + token + "&data=" + data + "&visibility=private",
        "application/x-www-form-urlencoded");
    ASSERT_TRUE(written);
    EXPECT_EQ(written->status, 200) << written->body;
    logged = server.waitRequests(1, since);
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_EQ(logged[0].body.size(), kMiB);
    EXPECT_GT(logged[0].bodySize, 3 * kMiB);
    EXPECT_EQ(logged[0].formField("access_token"), token);
    EXPECT_TRUE(logged[0].formField("data").empty()) << "a cut field is left out, not shown cut";
    EXPECT_EQ(Secure(server)->Get("/data/me/save?access_token=" + token)->body.size(), data.size());

    // The log holds at most 64 MiB: older entries are dropped and counted.
    EXPECT_EQ(server.dropped(), 0u);
    for (int i = 0; i < 70; ++i)
        ASSERT_TRUE(plain.Post(nowhere, std::string(kMiB, 'y'), "application/octet-stream")) << i;
    EXPECT_GE(server.dropped(), 6u) << "70 MiB of bodies do not all fit";
    EXPECT_TRUE(server.stop()) << server.lastError();
}

// Every scope a client might ask for, the operator's among them.
constexpr const char* kGreedy =
    "storage social message storage_admin social_connection_override asset_upload customer_care";

// A request with a token: the token goes in the query of a GET, in the form of a POST.
httplib::Result WithToken(const ServerFixture& server, const std::string& method, const std::string& path,
                          const std::string& token, const std::string& form = "") {
    const std::string field = "access_token=" + token;
    if (method == "GET")
        return Secure(server)->Get(path + (path.find('?') == std::string::npos ? "?" : "&") + field);
    return Secure(server)->Post(path, field + (form.empty() ? "" : "&" + form),
                                "application/x-www-form-urlencoded");
}

TEST(ServerGuards, AnAccountHoldsOnlyItsScopesAndNeverAnotherPlayersData) {
    ServerFixture server;
    ASSERT_TRUE(server.start()) << server.lastError();
    // A new account asking for everything is granted the players' scopes only, and told so.
    const httplib::Result granted = Secure(server)->Post(
        "/authorize",
        "client_id=game&username=iphone%3Aann&password=device-secret&grant_type=password&scope=" +
            larkserver::UrlEncode(kGreedy),
        "application/x-www-form-urlencoded");
    ASSERT_TRUE(granted);
    ASSERT_EQ(granted->status, 200) << granted->body;
    EXPECT_EQ(ReadJsonText(granted->body)["scope"].asString(), "message social storage");
    const std::string ann = ReadJsonText(granted->body)["access_token"].asString();
    const std::string bob = DeviceToken(server, "iphone:bob", kGreedy);
    // The operator's scopes go to the credentials seeded with them, before their first authorization too.
    Json::Value seeded(Json::objectValue);
    for (const char* scope : {"storage_admin", "social_connection_override", "asset_upload"})
        seeded["scopes"].append(scope);
    EXPECT_TRUE(server.control("PUT", "/accounts/iphone:operator/scopes", seeded)) << server.lastError();
    Json::Value unknown(Json::objectValue);
    unknown["scopes"].append("root");
    EXPECT_FALSE(server.control("PUT", "/accounts/iphone:operator/scopes", unknown));
    const std::string op = DeviceToken(server, "iphone:operator", kGreedy);
    ASSERT_FALSE(ann.empty() || bob.empty() || op.empty());
    // A refresh keeps no more than the credential may hold.
    const std::string refreshed =
        ReadJsonText(Secure(server)
                         ->Post("/authorize",
                                "grant_type=refresh_token&refresh_token=" +
                                    ReadJsonText(granted->body)["refresh_token"].asString(),
                                "application/x-www-form-urlencoded")
                         ->body)["scope"]
            .asString();
    EXPECT_EQ(refreshed, "message social storage");

    // Bob's things, and a matcher of the operator's.
    for (const auto& [path, form] : std::vector<std::pair<std::string, std::string>>{
             {"/data/me/secret", "data=bobs"},
             {"/data/me/open", "data=open&visibility=public"},
             {"/profiles/me/myprofile", "object=%7B%22level%22%3A1%7D&visibility=private"}}) {
        const httplib::Result made = WithToken(server, "POST", path, bob, form);
        ASSERT_TRUE(made);
        ASSERT_EQ(made->status, 200) << path << " " << made->body;
    }
    EXPECT_EQ(WithToken(server, "POST", "/profiles/matchers/level", op, "condition=%7B%7D")->status, 200);

    struct Case {
        const char* name;
        const std::string* token;
        const char* method;
        const char* path;
        const char* form;
        int status;
    };
    const Case cases[] = {
        // The operator's routes refuse a player who asked for their scopes.
        {"a player makes a matcher", &ann, "POST", "/profiles/matchers/mine", "condition=%7B%7D", 403},
        {"a player deletes the operator's matcher", &ann, "POST", "/profiles/matcher/level/delete", "", 403},
        {"a player lists the matchers", &ann, "GET", "/profiles/matchers", "", 403},
        {"a player shares an asset", &ann, "POST", "/assets/game/planted", "data=x", 403},
        {"a player makes coupons", &ann, "POST", "/coupons/game", "data=x", 403},
        // Another player's data.
        {"reading another's private data", &ann, "GET", "/data/iphone:bob/secret", "", 403},
        {"writing another's private data", &ann, "POST", "/data/iphone:bob/secret", "data=mine", 403},
        {"writing another's public data", &ann, "POST", "/data/iphone:bob/open", "data=mine", 403},
        {"reading another's private profile", &ann, "GET", "/profiles/iphone:bob/myprofile", "", 403},
        {"writing another's profile", &ann, "POST", "/profiles/iphone:bob/myprofile", "object=%7B%7D", 403},
        {"making another's key", &ann, "POST", "/data/iphone:bob/new", "data=mine", 403},
        {"reading another's public data", &ann, "GET", "/data/iphone:bob/open", "", 200},
        // The operator's seeded scopes work.
        {"the operator makes a matcher", &op, "POST", "/profiles/matchers/second", "condition=%7B%7D", 200},
        {"the operator shares an asset", &op, "POST", "/assets/game/shared", "data=x", 200},
    };
    for (const Case& c : cases) {
        const httplib::Result answer = WithToken(server, c.method, c.path, *c.token, c.form);
        ASSERT_TRUE(answer) << c.name;
        EXPECT_EQ(answer->status, c.status) << c.name << ": " << answer->body;
    }
    EXPECT_EQ(WithToken(server, "GET", "/data/iphone:bob/secret", bob)->body, "bobs") << "unchanged";
    EXPECT_EQ(server.sql("SELECT 1 FROM storage_matchers WHERE name = 'level'").size(), 1u);

    // A player asking to connect without approval sends a request; the operator connects at once.
    for (const std::string* token : {&ann, &op}) {
        const httplib::Result asked = WithToken(server, "POST", "/accounts/me/connections/friend", *token,
                                                "target_credential=iphone%3Abob&required_approval=yes");
        ASSERT_TRUE(asked);
        EXPECT_EQ(asked->status, 200) << asked->body;
    }
    const std::string friends = WithToken(server, "GET", "/accounts/me/connections/friend", bob)->body;
    EXPECT_EQ(friends.find("iphone:ann"), std::string::npos) << friends;
    EXPECT_NE(friends.find("iphone:operator"), std::string::npos) << friends;
    EXPECT_TRUE(server.stop()) << server.lastError();
}

TEST(ServerGuards, OnlyCustomerCareSendsUnderItsName) {
    ServerFixture server;
    ASSERT_TRUE(server.start()) << server.lastError();
    const std::string player = DeviceToken(server, "iphone:player", "message customer_care");
    const std::string friendly = DeviceToken(server, "iphone:friend", "message");
    ASSERT_FALSE(player.empty() || friendly.empty());

    const auto send = [&server](const std::string& token, const std::string& message) {
        const httplib::Result sent = WithToken(server, "POST", "/messages/inbox/iphone:friend", token,
                                               "message=" + larkserver::UrlEncode(message));
        return sent ? sent->status : -1;
    };
    for (const char* name : {"Customer care", "customer care", "CUSTOMER-CARE", " Customer  care! "})
        EXPECT_EQ(send(player, std::string(R"({"from_name":")") + name +
                                   R"(","body":"a gift","params":{"gems":"500"}})"),
                  403)
            << name;
    EXPECT_EQ(send(player, R"({"from_name":"Ann","body":"hi","params":{"gems":"1"}})"), 200);
    // Customer care's messages carry its name whatever they say.
    Json::Value care(Json::objectValue);
    care["scopes"].append("customer_care");
    EXPECT_TRUE(server.control("PUT", "/accounts/iphone:care/scopes", care)) << server.lastError();
    const std::string desk = DeviceToken(server, "iphone:care", "message customer_care");
    EXPECT_EQ(send(desk, R"({"from_name":"Ann","body":"sorry","params":{"gems":"500"}})"), 200);

    const Json::Value inbox = ReadJsonText(WithToken(server, "GET", "/messages/inbox/me", friendly)->body);
    ASSERT_EQ(inbox.size(), 2u) << larkserver::WriteJson(inbox);
    EXPECT_EQ(inbox[0]["from"].asString(), "iphone:player");
    EXPECT_EQ(inbox[0]["from_name"].asString(), "Ann");
    EXPECT_EQ(inbox[1]["from"].asString(), "iphone:care");
    EXPECT_EQ(inbox[1]["from_name"].asString(), "Customer care");
    EXPECT_TRUE(server.stop()) << server.lastError();
}

TEST(ServerGuards, RefusedPurchaseExchangesKeepNothing) {
    ServerFixture server;
    ASSERT_TRUE(server.start()) << server.lastError();
    const std::string token = DeviceToken(server, "iphone:buyer", "storage");
    ASSERT_FALSE(token.empty());
    int nonce = 0;
    const auto exchange = [&server, &nonce](const std::string& with, const std::string& nonceText = "") {
        httplib::Headers headers = {
            {"X-App", "game"},
            {"X-App-Version", "1.0"},
            {"X-App-Nounce", nonceText.empty() ? "nonce-" + std::to_string(++nonce) : nonceText}};
        const httplib::Result answer =
            Secure(server)->Post("/partners/inapp_crm/", headers, "action=check_limit&token=" + with,
                                 "application/x-www-form-urlencoded");
        return answer ? answer->status : -1;
    };
    const auto nonces = [&server] { return server.sql("SELECT nonce FROM ecomm_nonces").size(); };

    for (int i = 0; i < 50; ++i) ASSERT_EQ(exchange(i % 2 == 0 ? "" : "unknown-token"), 401);
    EXPECT_EQ(nonces(), 0u) << "no token, no row";
    EXPECT_EQ(exchange(token, std::string(129, 'n')), 400) << "a nonce longer than any client sends";
    EXPECT_EQ(nonces(), 0u);

    EXPECT_EQ(exchange(token, "once"), 200);
    EXPECT_EQ(exchange(token, "once"), 409) << "a nonce works once";
    EXPECT_EQ(exchange(token), 200);
    EXPECT_EQ(nonces(), 2u);
    // A day later the nonces kept for that day go; a day's nonce is still refused until then.
    // (A token lives 8 hours: a new one each time.)
    ASSERT_TRUE(server.shiftClock(24 * 3600 * 1000 - 1000));
    EXPECT_EQ(exchange(DeviceToken(server, "iphone:buyer", "storage"), "once"), 409);
    ASSERT_TRUE(server.shiftClock(2000));
    EXPECT_EQ(exchange(DeviceToken(server, "iphone:buyer", "storage")), 200);
    EXPECT_EQ(nonces(), 1u) << "only the newest is kept";
    EXPECT_TRUE(server.stop()) << server.lastError();
}

TEST(ServerGuards, SlowClientsHoldAHandlerNoLongerThanADeadline) {
    ServerFixture server;
    ASSERT_TRUE(server.start()) << server.lastError();

    // The two slow clients connect, and send what comes at once, before the
    // crowd below: queued behind it for the accept, their deadlines (counted
    // from the accept and from the head) would start seconds after their
    // clocks here on a busy machine.
    // A head sent a byte at a time, each well within the time a read may
    // take: the head as a whole is due 10 s after the accept.
    const int trickling = ServerFixture::connectFrom("127.0.0.1", server.httpPort());
    const auto trickleStart = Clock::now();
    const std::string trickleHead = "GET /locate/auth HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Slow: ";
    const bool trickleOpen = trickling >= 0 && send(trickling, trickleHead.data(), trickleHead.size(),
                                                    MSG_NOSIGNAL) == static_cast<ssize_t>(trickleHead.size());
    auto trickle =
        std::async(std::launch::async, [s = trickling, start = trickleStart, open = trickleOpen]() mutable {
            if (s < 0) return int64_t{-1};
            while (open && MillisSince(start) < 16000)
                open = send(s, "a", 1, MSG_NOSIGNAL) == 1 && !ClosedWithin(s, 400);
            close(s);
            return MillisSince(start);
        });
    // A body sent a byte at a time: due 10 s after its head.
    const int bodying = ServerFixture::connectFrom("127.0.0.1", server.httpPort());
    const auto bodyStart = Clock::now();
    const std::string bodyHead = "POST /nowhere HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 1000\r\n\r\n";
    const bool bodyOpen = bodying >= 0 && send(bodying, bodyHead.data(), bodyHead.size(), MSG_NOSIGNAL) ==
                                              static_cast<ssize_t>(bodyHead.size());
    auto slowBody =
        std::async(std::launch::async, [s = bodying, start = bodyStart, open = bodyOpen]() mutable {
            if (s < 0) return int64_t{-1};
            while (open && MillisSince(start) < 16000)
                open = send(s, "a", 1, MSG_NOSIGNAL) == 1 && !ClosedWithin(s, 400);
            close(s);
            return MillisSince(start);
        });
    // TLS connections that never say hello: dropped 5 s after the accept.
    std::vector<int> hushed;
    for (int i = 0; i < 8; ++i) hushed.push_back(ServerFixture::connectFrom("127.0.0.1", server.httpsPort()));
    auto silent = std::async(std::launch::async, [sockets = hushed] {
        const int closed = ClosedWithin(sockets, 8000);
        for (const int s : sockets) close(s);
        return closed;
    });

    // One address holds at most 256 connections: those beyond are closed at
    // once, and a client from another address is answered meanwhile.
    std::vector<int> crowd;
    for (int i = 0; i < 300; ++i) {
        const int s = ServerFixture::connectFrom("127.0.0.2", server.httpPort());
        ASSERT_GE(s, 0) << "connection " << i;
        crowd.push_back(s);
    }
    // Refused as they are accepted (which takes a moment: each kept one gets
    // its handler first), while the kept ones still wait for their request.
    EXPECT_EQ(ClosedWithin(std::vector<int>(crowd.begin() + 256, crowd.end()), 4000), 44);
    EXPECT_EQ(ClosedWithin(std::vector<int>(crowd.begin(), crowd.begin() + 256), 0), 0);
    const auto asked = Clock::now();
    const httplib::Result answer = Secure(server)->Get("/locate/auth");
    ASSERT_TRUE(answer) << httplib::to_string(answer.error());
    EXPECT_EQ(answer->status, 200);
    EXPECT_LT(MillisSince(asked), 2000);
    for (const int s : crowd) close(s);

    const int64_t trickled = trickle.get();
    EXPECT_GE(trickled, 9000) << "the deadline is the whole head's";
    EXPECT_LT(trickled, 13000) << "a head trickling in is dropped at its deadline";
    const int64_t slowBodied = slowBody.get();
    EXPECT_GE(slowBodied, 9000) << "the deadline is the whole body's";
    EXPECT_LT(slowBodied, 13000) << "a body trickling in is dropped at its deadline";
    EXPECT_EQ(silent.get(), 8) << "handshakes not begun are dropped within 8 s";
    EXPECT_TRUE(server.stop()) << server.lastError();
}

// Sends as much of `bytes` as the socket takes now; false when it failed.
bool SendSome(int s, const std::string& bytes) {
    return send(s, bytes.data(), bytes.size(), MSG_NOSIGNAL | MSG_DONTWAIT) > 0;
}

bool SendAll(int s, const std::string& bytes) {
    for (std::size_t sent = 0; sent < bytes.size();) {
        const ssize_t n = send(s, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) return false;
        sent += static_cast<std::size_t>(n);
    }
    return true;
}

// Whether the server was reading `s`: `head`, then `bytes` of a body, all
// sent before `deadline` (a server that neither reads nor refuses holds
// the sends back until then).
bool SendBefore(int s, const std::string& head, std::size_t bytes, Clock::time_point deadline) {
    if (!SendAll(s, head)) return false;
    const std::string block(1u << 20, 'b');
    for (std::size_t sent = 0; sent < bytes;) {
        const int64_t left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        pollfd watch{s, POLLOUT, 0};
        if (left <= 0 || poll(&watch, 1, static_cast<int>(left)) <= 0 || (watch.revents & POLLOUT) == 0)
            return false;
        const ssize_t n =
            send(s, block.data(), std::min(block.size(), bytes - sent), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) continue;
        if (n <= 0) return false;
        sent += static_cast<std::size_t>(n);
    }
    return true;
}

// What the server sent on `s` within `millis`: until it closed the
// connection, or until `enough` holds for the text so far.
struct Heard {
    std::string text;
    bool closed = false;
};
Heard Listen(int s, int64_t millis, const std::function<bool(const std::string&)>& enough = {}) {
    Heard heard;
    const auto start = Clock::now();
    for (int64_t left = millis; left >= 0 && !(enough && enough(heard.text));
         left = millis - MillisSince(start)) {
        pollfd watch{s, POLLIN | POLLRDHUP, 0};
        if (poll(&watch, 1, static_cast<int>(left)) <= 0) break;
        char buffer[4096];
        const ssize_t n = recv(s, buffer, sizeof buffer, 0);
        if (n <= 0) {
            heard.closed = true;
            break;
        }
        heard.text.append(buffer, static_cast<std::size_t>(n));
    }
    return heard;
}

// Whether `text` holds one whole answer (its head and the body its Content-Length gives).
bool WholeAnswer(const std::string& text) {
    const std::size_t end = text.find("\r\n\r\n");
    if (end == std::string::npos) return false;
    std::string head = text.substr(0, end);
    std::transform(head.begin(), head.end(), head.begin(), [](unsigned char c) { return std::tolower(c); });
    const std::size_t length = head.find("content-length: ");
    const std::size_t size = length == std::string::npos ? 0 : std::stoul(head.substr(length + 16));
    return text.size() >= end + 4 + size;
}

TEST(ServerGuards, BodiesWithoutAValidTokenStaySmallAndAllTogetherWithinABudget) {
    ServerFixture server;
    ASSERT_TRUE(server.start()) << server.lastError();
    const std::string token = DeviceToken(server, "iphone:uploader", "storage");
    ASSERT_FALSE(token.empty());
    constexpr std::size_t kKiB = 1u << 10;
    const std::string big = std::to_string(60u << 20);
    const auto chunk = [](std::size_t size) {
        char length[16];
        std::snprintf(length, sizeof length, "%zx\r\n", size);
        return length + std::string(size, 'c') + "\r\n";
    };
    std::string chunks;
    for (int i = 0; i < 8; ++i) chunks += chunk(32 * kKiB);
    struct Case {
        const char* name;
        std::string request;  // the head and the first bytes of the body
        const char* status;
        bool closed;
    };
    const Case cases[] = {
        {"60 MiB to a path no route has",
         "POST /nowhere HTTP/1.1\r\nContent-Type: application/octet-stream\r\nContent-Length: " + big +
             "\r\n\r\n" + std::string(256 * kKiB, 'x'),
         "HTTP/1.1 413", true},
        {"a form of 60 MiB whose first fields hold no token",
         "POST /data/me/save HTTP/1.1\r\nContent-Type: "
         "application/x-www-form-urlencoded\r\nContent-Length: " +
             big + "\r\n\r\nvisibility=private&data=" + std::string(256 * kKiB, 'd'),
         "HTTP/1.1 413", true},
        {"a form of 60 MiB with an unknown token",
         "POST /data/me/save HTTP/1.1\r\nContent-Type: "
         "application/x-www-form-urlencoded\r\nContent-Length: " +
             big + "\r\n\r\naccess_token=" + std::string(64, '0') + "&data=" + std::string(256 * kKiB, 'd'),
         "HTTP/1.1 413", true},
        {"60 MiB with an unknown token in the query",
         "POST /nowhere?access_token=unknown HTTP/1.1\r\nContent-Length: " + big + "\r\n\r\n" +
             std::string(256 * kKiB, 'x'),
         "HTTP/1.1 413", true},
        {"256 KiB in chunks without a token",
         "POST /nowhere HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n" + chunks, "HTTP/1.1 413", true},
        {"a small body without a token, answered as ever",
         "POST /nowhere HTTP/1.1\r\nContent-Length: 100\r\n\r\n" + std::string(100, 's'), "HTTP/1.1 404",
         false},
        // (not JSON: its route's own refusal)
        {"a tracking package of 200 KiB, whose route checks no token and takes up to a MiB",
         "POST / HTTP/1.1\r\nContent-Length: " + std::to_string(200 * kKiB) + "\r\n\r\n" +
             std::string(200 * kKiB, 'p'),
         "HTTP/1.1 400", false},
    };
    // Four of each at once.
    std::vector<int> sockets;
    for (int copy = 0; copy < 4; ++copy) {
        for (const Case& c : cases) {
            sockets.push_back(ServerFixture::connectFrom("127.0.0.1", server.httpPort()));
            ASSERT_GE(sockets.back(), 0);
            // What the server reads whole is sent whole.
            EXPECT_TRUE(c.closed ? SendSome(sockets.back(), c.request) : SendAll(sockets.back(), c.request))
                << c.name;
        }
    }
    for (std::size_t i = 0; i < sockets.size(); ++i) {
        const Case& c = cases[i % std::size(cases)];
        // A refusal ends the connection; an answer leaves it open.
        const Heard heard = Listen(sockets[i], 20000,
                                   [&c](const std::string& text) { return !c.closed && WholeAnswer(text); });
        EXPECT_EQ(heard.text.substr(0, 12), c.status) << c.name << ": " << heard.text;
        EXPECT_EQ(heard.closed, c.closed) << c.name;
        close(sockets[i]);
    }

    // With a valid token a body may be large, up to what all bodies being
    // read may hold together (128 MiB): a third of 48 MiB waits its turn.
    constexpr std::size_t kLarge = 48u << 20;
    const std::string head =
        "POST /nowhere?access_token=" + token +
        " HTTP/1.1\r\nContent-Type: application/octet-stream\r\nContent-Length: " + std::to_string(kLarge) +
        "\r\n\r\n";
    // Each holder has its room before the next request comes: the server
    // takes a body's room before it reads a byte of it, and all but its last
    // byte cannot be sent unless it is being read (more than the socket
    // buffers of both ends hold). Requests that arrive together take the
    // room in whatever order their handlers reach it.
    const auto deadline = Clock::now() + std::chrono::seconds(20);
    std::vector<int> holders;
    for (int i = 0; i < 2; ++i) {
        holders.push_back(ServerFixture::connectFrom("127.0.0.1", server.httpPort()));
        ASSERT_GE(holders.back(), 0);
        ASSERT_TRUE(SendBefore(holders.back(), head, kLarge - 1, deadline))
            << "holder " << i << " was not read";
    }
    // The third is refused at once, its body unread.
    const int third = ServerFixture::connectFrom("127.0.0.1", server.httpPort());
    ASSERT_GE(third, 0);
    ASSERT_TRUE(SendSome(third, head));
    const Heard refused = Listen(third, 20000);
    close(third);
    EXPECT_TRUE(refused.closed);
    EXPECT_EQ(refused.text.substr(0, 12), "HTTP/1.1 503") << refused.text;
    EXPECT_NE(refused.text.find("Retry-After: 1"), std::string::npos) << refused.text;
    // The holders were read all along: their last bytes finish them.
    for (const int s : holders) {
        EXPECT_TRUE(SendAll(s, "b"));
        const Heard answered = Listen(s, 20000, WholeAnswer);
        EXPECT_EQ(answered.text.substr(0, 12), "HTTP/1.1 404") << answered.text;
        close(s);
    }
    // Once they are gone, it is read whole.
    httplib::Client plain(server.bootstrapUrl());
    int later = -1;
    const auto laterDeadline = Clock::now() + std::chrono::seconds(20);
    while (Clock::now() < laterDeadline && (later == -1 || later == 503)) {
        const httplib::Result answer = plain.Post("/nowhere?access_token=" + token, std::string(kLarge, 'x'),
                                                  "application/octet-stream");
        later = answer ? answer->status : -1;
    }
    EXPECT_EQ(later, 404);
    EXPECT_TRUE(server.stop()) << server.lastError();
}

TEST(ServerGuards, ARefusedControlRequestEndsItsConnection) {
    ServerFixture server;
    ASSERT_TRUE(server.start()) << server.lastError();
    // Its body is a request that carries the secret: never read as one.
    const std::string inner =
        "DELETE /log HTTP/1.1\r\nAuthorization: Bearer " + server.controlSecret() + "\r\n\r\n";
    for (const char* method : {"POST", "PUT", "GET"}) {
        const int s = ServerFixture::connectFrom("127.0.0.1", server.controlPort());
        ASSERT_GE(s, 0);
        const std::string head =
            std::string(method) + " /scripts HTTP/1.1\r\nAuthorization: Bearer wrong\r\n" +
            "Content-Type: application/json\r\nContent-Length: " + std::to_string(inner.size()) + "\r\n\r\n";
        ASSERT_TRUE(SendSome(s, head));
        const Heard answer = Listen(s, 10000, WholeAnswer);
        EXPECT_EQ(answer.text.substr(0, 12), "HTTP/1.1 401") << method << ": " << answer.text;
        // The body comes after the answer, as a next request would.
        SendSome(s, inner);
        const Heard after = Listen(s, 10000);
        EXPECT_TRUE(after.closed) << method;
        EXPECT_EQ(after.text.find("HTTP/1.1"), std::string::npos) << method << ": " << after.text;
        close(s);
    }
    // The bodies' request would have emptied the log.
    int refused = 0;
    for (const auto& logged : server.requests(0, "all")) {
        EXPECT_NE(logged.method, "DELETE") << logged.target;
        refused += logged.path == "/scripts" ? 1 : 0;
    }
    EXPECT_EQ(refused, 3);
    EXPECT_TRUE(server.stop()) << server.lastError();
}

TEST(ServerGuards, ConnectionsWaitingForARequestNeverCrowdOutAnAnsweredOne) {
    ServerFixture server;
    ASSERT_TRUE(server.start()) << server.lastError();
    // Connections that hold a handler without a whole request, as slow or
    // idle clients do, from three addresses: more than the 512 such
    // connections the server keeps at once.
    struct Holder {
        const char* name;
        std::string sent;
    };
    const Holder holders[] = {
        {"slow head", "GET /locate/auth HTTP/1.1\r\nX-Slow: "},
        {"idle", ""},
        {"slow body", "POST /nowhere HTTP/1.1\r\nContent-Length: 1000\r\n\r\nfirst"},
    };
    constexpr int kEach = 200;
    std::vector<int> crowd;
    for (const char* address : {"127.0.0.3", "127.0.0.4", "127.0.0.5"}) {
        for (int i = 0; i < kEach; ++i) {
            const Holder& holder = holders[i % std::size(holders)];
            crowd.push_back(ServerFixture::connectFrom(address, server.httpPort()));
            ASSERT_GE(crowd.back(), 0) << holder.name << " " << i;
            if (!holder.sent.empty()) {
                EXPECT_TRUE(SendSome(crowd.back(), holder.sent)) << holder.name;
            }
        }
    }
    // The legitimate client's address holds a few idle ones too: those stay.
    std::vector<int> own;
    for (int i = 0; i < 20; ++i) {
        own.push_back(ServerFixture::connectFrom("127.0.0.1", server.httpPort()));
        ASSERT_GE(own.back(), 0);
    }
    // Served within its deadline meanwhile.
    auto client = Secure(server);
    client->set_connection_timeout(5, 0);
    client->set_read_timeout(5, 0);
    const httplib::Result answer = client->Get("/locate/auth");
    ASSERT_TRUE(answer) << httplib::to_string(answer.error());
    EXPECT_EQ(answer->status, 200);
    // The oldest of the crowd are dropped at once, long before any deadline of theirs (10 s).
    const int dropped = ClosedWithin(crowd, 5000);
    EXPECT_GE(dropped, 3 * kEach + 20 - 512) << "at most 512 waiting connections are kept";
    EXPECT_LE(dropped, 3 * kEach - 400) << "most of them are kept";
    EXPECT_EQ(ClosedWithin(own, 0), 0) << "an address holding few of them keeps them";
    for (const int s : crowd) close(s);
    for (const int s : own) close(s);
    EXPECT_TRUE(server.stop()) << server.lastError();
}

}  // namespace
