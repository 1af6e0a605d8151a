// The server's pieces on their own: decoding, patterns, byte ranges, script
// reading, masking, the log's bounds, the command line, the connection table,
// the data store's one writer under many callers.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <thread>
#include <vector>

#include "master_libs/Kesto/testing/TempDir.h"
#include "server/core/ByteServing.h"
#include "server/core/Clock.h"
#include "server/core/Codec.h"
#include "server/core/Connections.h"
#include "server/core/DataStore.h"
#include "server/core/RequestLog.h"
#include "server/core/Router.h"
#include "server/core/Scripts.h"
#include "server/core/ServerOptions.h"
#include "server/routes/Routes.h"

namespace {

using namespace larkserver;

TEST(ServerCodec, DecodesQueriesAndForms) {
    EXPECT_EQ(UrlDecode("a%20b+c%2Fd%zz%4", true), "a b c/d%zz%4") << "malformed escapes stay as they are";
    EXPECT_EQ(UrlDecode("a+b", false), "a+b");
    EXPECT_EQ(UrlDecode("%00%ff", true), std::string("\0\xff", 2));
    const Fields fields = ParseFields("a=1&&b=x%3Dy&c&=v&d=");
    const Fields expected = {{"a", "1"}, {"b", "x=y"}, {"c", ""}, {"", "v"}, {"d", ""}};
    EXPECT_EQ(fields, expected);
    EXPECT_EQ(UrlEncode(std::string("a b/\xff~", 6)), "a%20b%2F%FF~");
    EXPECT_EQ(ParseFields(UrlEncode("k&=") + "=" + UrlEncode(std::string("\0v", 2)))[0].second,
              std::string("\0v", 2));
}

TEST(ServerCodec, TargetSegmentsAreDecodedOneByOne) {
    EXPECT_EQ(TargetSegments("/iphone:AB%2Fc%3D/authenticate?password=a%2Fb"),
              (std::vector<std::string>{"iphone:AB/c=", "authenticate"}));
    EXPECT_EQ(TargetSegments("/config/larkhollow%20test"),
              (std::vector<std::string>{"config", "larkhollow test"}));
    EXPECT_EQ(TargetSegments("/a//b/"), (std::vector<std::string>{"a", "", "b", ""}));
    // Absolute form, as older clients send it.
    EXPECT_EQ(TargetSegments("http://127.0.0.1:20001/ope/ovlive?b=x"),
              (std::vector<std::string>{"ope", "ovlive"}));
    EXPECT_EQ(OriginForm("HTTPS://h/a?q"), "/a?q");
    EXPECT_EQ(OriginForm("http://h?q"), "/?q");
    EXPECT_EQ(OriginForm("http://h"), "/");
    EXPECT_EQ(OriginForm("/http://h"), "/http://h");
}

TEST(ServerCodec, LegacyCommunityPeers) {
    const struct {
        const char* address;
        bool loopback;
    } cases[] = {{"127.0.0.1", true},   {"127.9.8.7", true},        {"::1", true}, {"::ffff:127.0.0.1", true},
                 {"10.0.0.1", false},   {"::ffff:10.0.0.1", false}, {"", false},   {"localhost", false},
                 {"2001:db8::1", false}};
    for (const auto& c : cases) EXPECT_EQ(IsLoopbackPeer(c.address), c.loopback) << c.address;
}

TEST(ServerCodec, GlobPatterns) {
    const struct {
        const char* pattern;
        const char* text;
        bool matches;
    } cases[] = {
        {"/locate", "/locate", true},
        {"/locate", "/locate/auth", false},
        {"/locate*", "/locate/auth", true},
        {"/a/*/c", "/a/b/c", true},
        {"/a/*/c", "/a/b/d", false},
        {"*", "", true},
        {"*x*y", "axbxy", true},
        {"*x*y", "axbx", false},
        {"/a**", "/a", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GlobMatch(c.pattern, c.text), c.matches) << c.pattern << " " << c.text;
}

TEST(ServerCodec, JsonIsStrictAndKeepsBytes) {
    Json::Value value;
    std::string error;
    EXPECT_FALSE(ReadJson("// note\n{}", value, error));
    EXPECT_FALSE(ReadJson("42", value, error));
    EXPECT_FALSE(ReadJson(std::string(200, '[') + std::string(200, ']'), value, error))
        << "nesting is bounded";
    Json::Value bytes(std::string("\0\xff\x80z", 4));
    ASSERT_TRUE(ReadJson("[" + WriteJson(bytes) + "]", value, error)) << error;
    EXPECT_EQ(value[0].asString(), std::string("\0\xff\x80z", 4));
}

TEST(ServerClock, DatesInHttpForm) {
    EXPECT_EQ(HttpDate(784111777000LL), "Sun, 06 Nov 1994 08:49:37 GMT");
    EXPECT_EQ(HttpDate(0), "Thu, 01 Jan 1970 00:00:00 GMT");
    ServerClock clock;
    clock.Set(1000);
    EXPECT_NEAR(static_cast<double>(clock.NowMillis()), 1000.0, 5000.0);
    clock.Shift(86400000);
    EXPECT_NEAR(static_cast<double>(clock.NowMillis()), 86401000.0, 5000.0);
}

// Ranges the HTTP library passes on to the routes are tested over the wire;
// these are the ones it refuses itself before any route sees them.
TEST(ServerBytes, IgnoresRangesItCannotRead) {
    const LoggedRequest logged;
    for (const char* range :
         {"bytes=abc", "items=0-1", "bytes=5-2", "bytes=", "bytes=1-2-3", "bytes=99999999999999999999-"}) {
        LoggedRequest request = logged;
        request.headers = {{"Range", range}};
        Answer answer;
        ServeBytes(RouteRequest{request, {}, "127.0.0.1"}, "0123456789", "text/plain", "\"e\"", answer);
        EXPECT_EQ(answer.status, 200) << range;
        EXPECT_EQ(answer.body, "0123456789") << range;
    }
    LoggedRequest empty;
    empty.headers = {{"Range", "bytes=0-"}};
    Answer answer;
    ServeBytes(RouteRequest{empty, {}, "h"}, "", "text/plain", MakeETag(""), answer);
    EXPECT_EQ(answer.status, 416) << "nothing to give";
    empty.headers = {{"If-None-Match", "W/\"a\", " + MakeETag("x")}};
    ServeBytes(RouteRequest{empty, {}, "h"}, "x", "text/plain", MakeETag("x"), answer);
    EXPECT_EQ(answer.status, 304);
    EXPECT_NE(MakeETag("x"), MakeETag("y"));
}

TEST(ServerScripts, ReadsEveryMemberAndRefusesMistakes) {
    Json::Value json;
    std::string error;
    ASSERT_TRUE(
        ReadJson(R"({"listener": "http", "method": "POST", "path": "/a*", "match": {"k": "v"}, "times": 2,
        "status": 201, "headers": {"X": "y"}, "body": "b", "delay_ms": 5, "hold": true, "cut_after": 1,
        "bytes_per_second": 9})",
                 json, error));
    Script script;
    ASSERT_TRUE(ReadScript(json, script, error)) << error;
    EXPECT_EQ(script.listenerMask, 1u << static_cast<unsigned>(Listener::Http));
    EXPECT_EQ(script.method, "POST");
    EXPECT_EQ(script.match, (Fields{{"k", "v"}}));
    EXPECT_EQ(script.times, 2);
    EXPECT_TRUE(script.answers);
    EXPECT_EQ(script.status, 201);
    EXPECT_EQ(script.cutAfter, 1);
    EXPECT_EQ(script.bytesPerSecond, 9);
    Script again;
    Json::Value written = ScriptToJson(script);
    written.removeMember("id");
    written.removeMember("used");
    ASSERT_TRUE(ReadScript(written, again, error)) << error;
    EXPECT_EQ(ScriptToJson(again), ScriptToJson(script));

    for (const char* bad :
         {R"({})", R"({"path": "x"})", R"({"path": "/x", "listener": "control"})",
          R"({"path": "/x", "status": 99})", R"({"path": "/x", "body": "b"})",
          R"({"path": "/x", "delay_ms": -1})", R"({"path": "/x", "times": 1.5})",
          R"({"path": "/x", "hold": 1})", R"({"path": "/x", "match": {"k": 1}})",
          R"({"path": "/x", "times": 18446744073709551615})", R"({"path": "/x", "bogus": 1})"}) {
        ASSERT_TRUE(ReadJson(bad, json, error)) << bad;
        EXPECT_FALSE(ReadScript(json, script, error)) << bad;
        EXPECT_FALSE(error.empty());
    }
}

TEST(ServerScripts, OldestMatchingScriptAnswersUntilUsedUp) {
    ScriptBook book;
    Script once, always;
    once.listenerMask = always.listenerMask = 1u << static_cast<unsigned>(Listener::Https);
    once.path = "/a";
    once.times = 1;
    once.match = {{"k", "v"}};
    always.path = "/*";
    const int first = book.Add(once);
    const int second = book.Add(always);
    LoggedRequest request;
    request.listener = Listener::Https;
    request.path = "/a";
    request.formFields = {{"k", "v"}};
    EXPECT_EQ(book.Take(request)->id, first);
    EXPECT_EQ(book.Take(request)->id, second);
    request.listener = Listener::Http;
    EXPECT_FALSE(book.Take(request)) << "not its listener";
    EXPECT_EQ(book.List()[0].used, 1);
    EXPECT_TRUE(book.Remove(second));
    EXPECT_FALSE(book.Remove(second));
}

TEST(ServerLog, KeepsTheNewestAndCountsTheDropped) {
    RequestLog log(3);
    for (int i = 0; i < 5; ++i) {
        auto request = std::make_shared<LoggedRequest>();
        request->listener = i == 4 ? Listener::Control : Listener::Https;
        log.Add(request);
    }
    uint64_t last = 0;
    const auto kept = log.Since(0, 1u << static_cast<unsigned>(Listener::Https), 0, 0, last);
    ASSERT_EQ(kept.size(), 2u);
    EXPECT_EQ(kept[0]->seq, 3u);
    EXPECT_EQ(last, 5u);
    EXPECT_EQ(log.Dropped(), 2u);
    EXPECT_EQ(log.Since(3, ~0u, 0, 0, last).size(), 2u);
}

TEST(ServerLog, MasksSecretsInTheFileLine) {
    LoggedRequest request;
    request.path = "/p";
    request.query = "token=q1&a=1&b=encoded7";
    request.queryFields = ParseFields(request.query);
    request.target = "/p?" + request.query;
    request.headers = {{"authorization", "Basic c2VjcmV0"},
                       {"Content-Type", "application/x-www-form-urlencoded"}};
    request.body = "password=p1&c=%26";
    request.formFields = ParseFields(request.body);
    const std::string line = MaskedLogLine(request);
    for (const char* secret : {"q1", "c2VjcmV0", "p1", "encoded7"})
        EXPECT_EQ(line.find(secret), std::string::npos) << line;
    EXPECT_NE(line.find("\"body\":\"password=***&c=%26\""), std::string::npos) << line;
    EXPECT_NE(line.find("\"target\":\"/p?token=***&a=1&b=***\""), std::string::npos) << line;
}

TEST(ServerOptions, ReadsTheCommandLine) {
    ServerOptions options;
    std::string error;
    const char* all[] = {"larkserver", "--data",         "/d",    "--port",     "0",       "--https-port",
                         "8443",       "--control-port", "9",     "--bind",     "0.0.0.0", "--cert",
                         "c.pem",      "--key",          "k.pem", "--log-file", "l.log",   "--store-key",
                         "s.key"};
    ASSERT_TRUE(ParseServerOptions(19, all, options, error)) << error;
    EXPECT_EQ(options.dataDir, "/d");
    EXPECT_EQ(options.httpPort, 0);
    EXPECT_EQ(options.httpsPort, 8443);
    EXPECT_EQ(options.controlPort, 9);
    EXPECT_EQ(options.bindAddress, "0.0.0.0");
    EXPECT_EQ(options.logFile, "l.log");
    EXPECT_EQ(options.storeKeyFile, "s.key");
    ServerOptions defaults;
    const char* least[] = {"larkserver", "--data", "/d"};
    ASSERT_TRUE(ParseServerOptions(3, least, defaults, error));
    EXPECT_EQ(defaults.httpPort, 20001);
    EXPECT_EQ(defaults.httpsPort, 20443);
    EXPECT_EQ(defaults.controlPort, 0);
    EXPECT_EQ(defaults.bindAddress, "127.0.0.1");
    EXPECT_EQ(defaults.storeKeyFile, "");

    const struct {
        std::vector<const char*> args;
        const char* error;
    } bad[] = {
        {{"larkserver"}, "--data DIR is required"},
        {{"larkserver", "--data", "/d", "--port", "65536"},
         "--port needs a port from 0 (any free one) to 65535"},
        {{"larkserver", "--data", "/d", "--cert", "c"}, "--cert and --key go together"},
        {{"larkserver", "--data"}, "--data needs a value"},
        {{"larkserver", "--data", "/d", "--store-key"}, "--store-key needs a value"},
        {{"larkserver", "--data", "/d", "--tls"}, "unknown flag --tls"},
    };
    for (const auto& c : bad) {
        ServerOptions o;
        EXPECT_FALSE(ParseServerOptions(static_cast<int>(c.args.size()), c.args.data(), o, error));
        EXPECT_EQ(error, c.error);
    }
}

// A connected pair of sockets: [0] the server's end, [1] the client's.
struct SocketPair {
    int fd[2] = {-1, -1};
    SocketPair() { EXPECT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fd), 0); }
    ~SocketPair() {
        for (const int f : fd)
            if (f >= 0) ::close(f);
    }
    // What the client's end reads now: the bytes, "EOF" when the other side
    // shut down, "" when nothing is there yet.
    std::string ClientReads() const {
        char buffer[16];
        const ssize_t got = recv(fd[1], buffer, sizeof buffer, MSG_DONTWAIT);
        if (got == 0) return "EOF";
        return got > 0 ? std::string(buffer, static_cast<std::size_t>(got)) : std::string();
    }
};

TEST(ServerConnections, ActOnlyOnConnectionsStillInTheTable) {
    ConnectionTable table;
    SocketPair first;
    ASSERT_TRUE(table.Add(1, first.fd[0], "127.0.0.1", false, 0));
    EXPECT_FALSE(table.PeerGone(1));
    // The library closes its descriptor before the connection leaves the
    // table, and the system may give that number to the next socket at once:
    // a drop must still reach the first connection, never the new socket.
    ::close(first.fd[0]);
    first.fd[0] = -1;
    SocketPair second;
    EXPECT_TRUE(table.Drop(1));
    EXPECT_EQ(first.ClientReads(), "EOF");
    EXPECT_TRUE(table.PeerGone(1));
    ASSERT_EQ(write(second.fd[0], "ok", 2), 2) << "the new socket is untouched";
    EXPECT_EQ(second.ClientReads(), "ok");

    table.Remove(1);
    EXPECT_EQ(table.Open(), 0u);
    EXPECT_FALSE(table.Drop(1)) << "a removed connection is never acted on";
    EXPECT_TRUE(table.PeerGone(1));
    // A socket opened after the removal may take the freed number: the old
    // id still reaches nothing, and the new socket works.
    SocketPair third;
    EXPECT_FALSE(table.Drop(1));
    ASSERT_EQ(write(third.fd[0], "ok", 2), 2);
    EXPECT_EQ(third.ClientReads(), "ok");
}

TEST(ServerConnections, PeerGoneAndDropAllSeeEachConnection) {
    ConnectionTable table;
    SocketPair a, b, c;
    ASSERT_TRUE(table.Add(1, a.fd[0], "127.0.0.1", false, 0));
    ASSERT_TRUE(table.Add(2, b.fd[0], "127.0.0.1", false, 0));
    EXPECT_EQ(table.Open(), 2u);
    // The client of b gives up.
    ::close(b.fd[1]);
    b.fd[1] = -1;
    EXPECT_FALSE(table.PeerGone(1));
    EXPECT_TRUE(table.PeerGone(2));
    table.DropAll();
    EXPECT_EQ(a.ClientReads(), "EOF");
    // c was never registered: untouched.
    ASSERT_EQ(write(c.fd[0], "ok", 2), 2);
    EXPECT_EQ(c.ClientReads(), "ok");
}

TEST(ServerConnections, EachWaitHasItsDeadlineAndEachAddressItsShare) {
    ConnectionTable table({/*perAddress=*/2, /*handshakeMillis=*/100, /*headMillis=*/1000});
    SocketPair tls, plain, busy, third, other;
    ASSERT_TRUE(table.Add(1, tls.fd[0], "10.0.0.1", true, 0));
    ASSERT_TRUE(table.Add(2, plain.fd[0], "10.0.0.1", false, 0));
    EXPECT_FALSE(table.Add(3, third.fd[0], "10.0.0.1", false, 0)) << "the address has its two";
    ASSERT_TRUE(table.Add(4, busy.fd[0], "10.0.0.2", false, 0));
    ASSERT_TRUE(table.Add(5, other.fd[0], "10.0.0.2", true, 0));
    table.HeadRead(4);
    table.HandshakeDone(5);

    EXPECT_EQ(table.DropLate(99), 0u);
    EXPECT_EQ(table.DropLate(100), 1u) << "the handshake not done";
    EXPECT_EQ(tls.ClientReads(), "EOF");
    EXPECT_EQ(table.DropLate(999), 0u) << "heads are due 1 s after the accept";
    EXPECT_EQ(table.DropLate(1000), 2u) << "the plain connection's head and the handshaken one's";
    EXPECT_EQ(table.DropLate(5000), 0u)
        << "a busy connection waits for its answer, and none is dropped twice";
    table.Answered(4, 5000);
    EXPECT_EQ(table.DropLate(5999), 0u);
    EXPECT_EQ(table.DropLate(6000), 1u) << "the next head is due 1 s after the answer";
    EXPECT_EQ(busy.ClientReads(), "EOF");

    table.Remove(1);
    EXPECT_TRUE(table.Add(3, third.fd[0], "10.0.0.1", false, 0)) << "a share is freed as its connection goes";
}

// Many threads' writes at once go through the one writer in shared batches:
// each caller is answered for its own job, a job that fails is rolled back
// alone, and every acknowledged write is kept.
TEST(ServerStore, ManyCallersAtOnceEachGetTheirOwnAnswer) {
    kesto_test::TempDir folder;
    DataStore store;
    std::string error;
    ASSERT_TRUE(store.Open(folder.Path() + "/data.sqlite",
                           {{1, "rows", "CREATE TABLE rows(k INTEGER PRIMARY KEY, caller INTEGER NOT NULL)"}},
                           error))
        << error;
    enum class Kind { Kept, GivenUp, Refused };  // refused: a statement error (a repeated key)
    constexpr int kCallers = 24;
    constexpr int kEach = 40;
    const auto kindOf = [](int i) {
        return i % 5 == 3 ? Kind::GivenUp : i % 7 == 6 ? Kind::Refused : Kind::Kept;
    };
    std::atomic<int> wrong{0};
    std::vector<std::thread> callers;
    for (int c = 0; c < kCallers; ++c) {
        callers.emplace_back([&, c] {
            for (int i = 0; i < kEach; ++i) {
                const int64_t key = c * 1000 + i;
                const Kind kind = kindOf(i);
                std::string failure;
                const bool ok = store.Transaction(
                    [&](std::string& why) {
                        if (!store.Run("INSERT INTO rows(k, caller) VALUES (?1, ?2)", {key, int64_t{c}},
                                       nullptr, why))
                            return false;
                        if (kind == Kind::Refused)
                            return store.Run("INSERT INTO rows(k, caller) VALUES (?1, ?2)", {key, int64_t{c}},
                                             nullptr, why);
                        if (kind == Kind::GivenUp) why = "given up " + std::to_string(key);
                        return kind == Kind::Kept;
                    },
                    failure);
                const bool right = kind == Kind::Kept ? ok && failure.empty()
                                   : kind == Kind::GivenUp
                                       ? !ok && failure == "given up " + std::to_string(key)
                                       : !ok && failure.find("UNIQUE") != std::string::npos;
                if (!right) ++wrong;
            }
        });
    }
    for (std::thread& caller : callers) caller.join();
    EXPECT_EQ(wrong.load(), 0) << "callers answered for another's job, or wrongly";

    std::vector<SqlRow> rows;
    ASSERT_TRUE(store.Run("SELECT k, caller FROM rows ORDER BY k", {}, &rows, error)) << error;
    std::vector<SqlRow> expected;
    for (int c = 0; c < kCallers; ++c)
        for (int i = 0; i < kEach; ++i)
            if (kindOf(i) == Kind::Kept) expected.push_back({int64_t{c * 1000 + i}, int64_t{c}});
    EXPECT_EQ(rows, expected) << "a kept write lost, or a failed one left behind";
}

}  // namespace
