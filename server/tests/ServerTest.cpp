// larkserver as a test sees it: the program started by the fixture, spoken to
// over loopback with the HTTP library's client.
#include <arpa/inet.h>
#include <dirent.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <ctime>
#include <fstream>
#include <future>
#include <set>
#include <thread>

#include "master_libs/Kesto/testing/TempDir.h"
#include "server/core/Codec.h"
#include "server/testing/ServerFixture.h"

namespace {

using larkserver_test::ServerFixture;
using Clock = std::chrono::steady_clock;

int64_t MillisSince(Clock::time_point start) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

// Every call makes a new client, and with it a new connection. An empty `ca` selects the fixture's
// own certificate file. Since verification is on, a certificate that does not fit shows as an
// empty result, not as an HTTP status.
std::unique_ptr<httplib::Client> Secure(const ServerFixture& server, const std::string& ca = "") {
    auto client = std::make_unique<httplib::Client>(server.servicesUrl());
    client->set_ca_cert_path(ca.empty() ? server.caFile() : ca);
    client->enable_server_certificate_verification(true);
    return client;
}

// Seconds since the epoch of an HTTP date, or -1.
int64_t ParseHttpDate(const std::string& text) {
    // Zeroed first, because strptime writes only the fields its format names.
    struct tm parts {};
    // strptime returns the first character it did not consume, so the check below refuses text
    // after "GMT" as well as text that does not match at all.
    const char* end = strptime(text.c_str(), "%a, %d %b %Y %H:%M:%S GMT", &parts);
    if (end == nullptr || *end != 0) return -1;
    // timegm reads the fields as UTC, where mktime would apply the machine's time zone. "Sun, 06
    // Nov 1994 08:49:37 GMT" gives 784111777.
    return timegm(&parts);
}

// The larkserver processes this test process started and has not reaped.
std::vector<pid_t> OwnServers() {
    // Walks /proc and keeps a process only if it passes three filters: a numeric folder name, this
    // process as parent, and the server's program file as executable. The parent check keeps
    // servers of test processes running in parallel out of the result.
    std::vector<pid_t> found;
    DIR* proc = opendir("/proc");
    if (proc == nullptr) return found;
    while (const dirent* entry = readdir(proc)) {
        // atoi gives 0 for entries such as "self" or "meminfo", which the next line skips.
        const pid_t pid = static_cast<pid_t>(std::atoi(entry->d_name));
        if (pid <= 0) continue;
        // A process can end between readdir and this open. The line then stays empty, no ')' is
        // found and the entry is skipped.
        std::ifstream stat(std::string("/proc/") + entry->d_name + "/stat");
        std::string line;
        std::getline(stat, line);
        // The second field is the command name in parentheses, which may itself hold spaces and
        // ')'. Searching from the end finds the real close: in "42 (a) b) S 7" the scan goes on at
        // " S 7", giving state S and parent 7.
        const std::size_t close = line.rfind(')');
        if (close == std::string::npos) continue;
        char state = 0;
        int parent = 0;
        if (std::sscanf(line.c_str() + close + 1, " %c %d", &state, &parent) != 2 || parent != getpid())
            continue;
        char exe[4096];
        // readlink writes no terminating zero, so the string below is built from the returned
        // length. A failure returns -1 and fails the n > 0 test.
        const ssize_t n =
            readlink((std::string("/proc/") + entry->d_name + "/exe").c_str(), exe, sizeof exe - 1);
        if (n > 0 && std::string(exe, n) == ServerFixture::serverPath()) found.push_back(pid);
    }
    closedir(proc);
    return found;
}

// Whatever a test did, it leaves no server behind.
class NoServerLeft : public ::testing::Environment {
public:
    // Runs once after the last test of the program, so a server that any of them left running
    // fails the whole run.
    void TearDown() override { EXPECT_TRUE(OwnServers().empty()) << "a larkserver outlived its test"; }
};
// The variable exists so that the call runs during static initialisation, before the tests start.
// GoogleTest owns the environment and deletes it, so nothing here may.
const auto* const kNoServerLeft = ::testing::AddGlobalTestEnvironment(new NoServerLeft);

TEST(LarkServer, TwoServersAtOnceGetTheirOwnPortsAndBothAnswer) {
    ServerFixture first, second;
    ASSERT_TRUE(first.start()) << first.lastError();
    ASSERT_TRUE(second.start()) << second.lastError();
    // A set drops duplicates, so a size of 6 shows that no port is shared, neither within one
    // server nor between the two.
    const std::set<int> ports = {first.httpPort(),  first.httpsPort(),  first.controlPort(),
                                 second.httpPort(), second.httpsPort(), second.controlPort()};
    EXPECT_EQ(ports.size(), 6u);
    // The line is compared as a whole text, so the order of its members and the absence of spaces
    // are part of what is checked.
    for (ServerFixture* server : {&first, &second}) {
        // The ports line is the first thing the server prints.
        EXPECT_EQ(server->portsLine(), "{\"http\":" + std::to_string(server->httpPort()) +
                                           ",\"https\":" + std::to_string(server->httpsPort()) +
                                           ",\"control\":" + std::to_string(server->controlPort()) +
                                           ",\"ca\":\"" + server->caFile() + "\",\"control_secret\":\"" +
                                           server->dataDir() + "/control-secret\"}");
        httplib::Client plain(server->bootstrapUrl());
        const auto answer = plain.Get("/config/game");
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->status, 200);
        EXPECT_NE(answer->body.find(server->servicesUrl()), std::string::npos) << answer->body;
    }
    EXPECT_TRUE(first.stop()) << first.lastError();
    EXPECT_TRUE(second.stop()) << second.lastError();
    // Asked again here, although the environment checks at the end, so that a server left over by
    // stop() is reported in the test that started it.
    EXPECT_TRUE(OwnServers().empty());
}

TEST(LarkServer, BootstrapAndLocatorNameTheServicesListener) {
    ServerFixture server;
    ASSERT_TRUE(server.start()) << server.lastError();
    httplib::Client plain(server.bootstrapUrl());
    auto secure = Secure(server);
    // The same question goes to both listeners, and both must name the services address. The %3A
    // in the path is an encoded colon, so the name asked for is "1234:game".
    for (httplib::Client* client : {&plain, secure.get()}) {
        const auto answer = client->Get("/config/1234%3Agame");
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->status, 200);
        Json::Value config;
        std::string error;
        ASSERT_TRUE(larkserver::ReadJson(answer->body, config, error)) << answer->body;
        EXPECT_EQ(config["quorrel"].asString(), server.servicesUrl());
        EXPECT_EQ(config["crm_iap"].asString(), server.servicesUrl() + "/partners/inapp_crm/");
        EXPECT_EQ(config.size(), 2u) << "no other member by default: clients take the locate path";
    }

    // The whole body is the address, without a line end.
    for (const char* path : {"/locate?service=auth", "/locate/config",
                             "/locate?service=lobby&client_id=1%3Ag&credential=iphone%3Ax"}) {
        // The key may come as a query field or as the last path segment, and further query fields
        // do not change the answer.
        const auto answer = secure->Get(path);
        ASSERT_TRUE(answer) << path;
        EXPECT_EQ(answer->status, 200) << path;
        EXPECT_EQ(answer->body, server.servicesAddress()) << path;
    }
    // A key the locator does not know is a 404 in both spellings. The same key is used again
    // below, once it has been given an address.
    const auto unknown = secure->Get("/locate?service=weather");
    ASSERT_TRUE(unknown);
    EXPECT_EQ(unknown->status, 404);
    EXPECT_EQ(secure->Get("/locate/weather")->status, 404);

    // The move takes effect in the running server: the next request already sees the new address,
    // with no restart between.
    ASSERT_TRUE(server.moveService("storage", "127.0.0.1:7")) << server.lastError();
    EXPECT_EQ(secure->Get("/locate?service=storage")->body, "127.0.0.1:7");
    EXPECT_EQ(secure->Get("/locate/auth")->body, server.servicesAddress()) << "only the moved key moves";
    ASSERT_TRUE(server.moveService("weather", "127.0.0.1:8"));
    EXPECT_EQ(secure->Get("/locate/weather")->body, "127.0.0.1:8") << "a moved key becomes known";
    // After the reset the key has the services address again, so an override is laid over the
    // default and does not replace it for good.
    ASSERT_TRUE(server.resetLocator());
    EXPECT_EQ(secure->Get("/locate?service=storage")->body, server.servicesAddress());

    // Members set here are added to the default ones: "quorrel" is still expected below. "ttl" is
    // set as a number and read with asInt, so it has to come back as a number too.
    Json::Value members(Json::objectValue);
    members["auth"] = "127.0.0.1:9";
    members["ttl"] = 30;
    ASSERT_TRUE(server.setBootstrap(members));
    Json::Value config;
    std::string error;
    ASSERT_TRUE(larkserver::ReadJson(plain.Get("/config/game")->body, config, error));
    EXPECT_EQ(config["auth"].asString(), "127.0.0.1:9");
    EXPECT_EQ(config["ttl"].asInt(), 30);
    EXPECT_EQ(config["quorrel"].asString(), server.servicesUrl());
    EXPECT_TRUE(server.stop()) << server.lastError();
}

TEST(LarkServer, EveryAnswerIsDatedByTheServersClock) {
    ServerFixture server;
    ASSERT_TRUE(server.start()) << server.lastError();
    auto secure = Secure(server);
    httplib::Client plain(server.bootstrapUrl());
    // Taken once before the requests. The 60 s tolerance below covers the time the requests take
    // and the whole seconds of an HTTP date.
    const int64_t wall = static_cast<int64_t>(std::time(nullptr));
    // One answer from a route, one for a path without a route and one from the plain listener. The
    // results are bound by reference because httplib::Result cannot be copied; the list keeps them
    // alive for the whole loop.
    for (const auto& answer :
         {secure->Get("/locate/auth"), secure->Get("/no/route"), plain.Get("/config/x")}) {
        ASSERT_TRUE(answer);
        const int64_t date = ParseHttpDate(answer->get_header_value("Date"));
        // A missing or malformed date parses to -1, which is far more than 60 s away and so fails
        // here too.
        EXPECT_LE(std::llabs(date - wall), 60) << answer->get_header_value("Date");
    }
    // The shift is in milliseconds: 86400 * 1000 is one day, while the parsed date is in seconds,
    // hence wall + 86400 below.
    ASSERT_TRUE(server.shiftClock(86400 * 1000LL)) << server.lastError();
    EXPECT_NEAR(ParseHttpDate(secure->Get("/locate/auth")->get_header_value("Date")), wall + 86400, 60);
    ASSERT_TRUE(server.setClock(784111777000LL));
    // The first 22 characters end at the minute. The time set is 08:49:37, so 22 seconds may pass
    // before the compared text would change.
    EXPECT_EQ(secure->Get("/locate/auth")->get_header_value("Date").substr(0, 22), "Sun, 06 Nov 1994 08:49");
    EXPECT_NEAR(server.clockNow(), 784111777000LL, 60000);
    EXPECT_TRUE(server.stop()) << server.lastError();
}

// One row is a script, the request sent against it and what the client must see. Status and body
// are checked separately: the row that cuts the body expects a failed transfer (-1) and still the
// four bytes "0123" that came before the cut.
struct ScriptCase {
    const char* name;
    const char* script;
    const char* path;
    int status;             // -1: the transfer fails
    const char* body;       // what the client received
    const char* header;     // "Name: value" the answer carries, or ""
    int64_t atLeastMillis;  // the answer takes at least this long
    int thenStatus;         // a second request's status, or 0 for none
};

TEST(LarkServer, ScriptsAnswerOrFaultBeforeTheRoutes) {
    // The rows are filled by position, so a new field in the struct has to be added to each of
    // them. In the slow row 20 bytes at 50 bytes per second take about 400 ms; the bound of 350
    // leaves some slack.
    const ScriptCase cases[] = {
        {"replaces status, headers and body",
         R"({"path": "/locate", "status": 503, "headers": {"Retry-After": "7"}, "body": "busy"})",
         "/locate?service=auth", 503, "busy", "Retry-After: 7", 0, 0},
        {"falls back to the route when used up", R"({"path": "/locate/*", "status": 500, "times": 1})",
         "/locate/auth", 500, "", "", 0, 200},
        {"matches query fields",
         R"({"path": "/locate", "match": {"service": "auth"}, "status": 418, "body": "m"})",
         "/locate?service=auth", 418, "m", "", 0, 0},
        {"delays the route's answer", R"({"path": "/locate/auth", "delay_ms": 300})", "/locate/auth", 200,
         "@", "", 300, 0},
        {"closes without answering", R"({"path": "/locate/auth", "close": true, "times": 1})", "/locate/auth",
         -1, "", "", 0, 200},
        {"cuts after N body bytes",
         R"({"path": "/cut", "status": 200, "body": "0123456789", "cut_after": 4})", "/cut", -1, "0123", "",
         0, 0},
        {"sends the body slowly",
         R"({"path": "/slow", "status": 200, "body": "abcdefghijklmnopqrst", "bytes_per_second": 50})",
         "/slow", 200, "abcdefghijklmnopqrst", "", 350, 0},
        {"answers a path no route serves",
         R"({"method": "POST", "path": "/v1/*/thing", "status": 201, "body": "{}"})", "/v1/abc/thing", 201,
         "{}", "", 0, 0},
    };
    ServerFixture server;
    ASSERT_TRUE(server.start()) << server.lastError();
    for (const ScriptCase& c : cases) {
        SCOPED_TRACE(c.name);
        // All rows share one server, and a script without "times" stays in force. Without this
        // call the first row's script for /locate could still answer the third row's request.
        ASSERT_TRUE(server.clearScripts());
        ASSERT_GT(server.addScript(c.script), 0) << server.lastError();
        // A new client for each row, so a connection that a script closed or cut is not carried
        // over to the next one.
        auto client = Secure(server);
        std::string received;
        // Collects the bytes as they arrive. When a transfer fails the result holds no response,
        // so this is the only place where the part received before a cut can be seen. Returning
        // false would cancel the transfer.
        const auto receive = [&](const char* data, size_t size) {
            received.append(data, size);
            return true;
        };
        const auto start = Clock::now();
        // The method is picked by searching the script's text for "POST", so a GET row must not
        // contain that word anywhere, its body included.
        const bool post = std::string(c.script).find("POST") != std::string::npos;
        const auto answer = post ? client->Post(c.path, "x", "text/plain") : client->Get(c.path, receive);
        // The Post call is made without a receiver, so its body is copied over for the common
        // comparison below.
        if (post && answer) received = answer->body;
        if (c.status < 0) {
            EXPECT_FALSE(answer);
        } else {
            ASSERT_TRUE(answer) << httplib::to_string(answer.error());
            EXPECT_EQ(answer->status, c.status);
            if (*c.header != 0) {
                const std::string header = c.header;
                // Splits the expected "Name: value". In "Retry-After: 7" the colon is at index 11,
                // so the name is the first 11 characters and the value starts at 13.
                const std::size_t colon = header.find(": ");
                EXPECT_EQ(answer->get_header_value(header.substr(0, colon)), header.substr(colon + 2));
            }
            EXPECT_FALSE(answer->get_header_value("Date").empty()) << "a scripted answer is dated too";
        }
        // "@" stands for the route's own answer.
        EXPECT_EQ(received, std::string(c.body) == "@" ? server.servicesAddress() : std::string(c.body));
        // Only a lower bound is checked, since a busy machine may make any answer slower.
        EXPECT_GE(MillisSince(start), c.atLeastMillis);
        if (c.thenStatus != 0) {
            // The script had "times": 1 and is used up by now, so this request reaches the route
            // behind it.
            const auto then = Secure(server)->Get(c.path);
            ASSERT_TRUE(then);
            EXPECT_EQ(then->status, c.thenStatus);
        }
    }
    EXPECT_TRUE(server.stop()) << server.lastError();
}

TEST(LarkServer, HeldAnswersWaitForReleaseAndStarveNoOther) {
    ServerFixture server;
    ASSERT_TRUE(server.start()) << server.lastError();
    ASSERT_GT(server.addScript(R"({"path": "/locate/auth", "hold": true})"), 0) << server.lastError();
    // More held answers than a small thread pool would have threads.
    constexpr int kHeld = 66;
    // The future of a std::async task waits for its task when destroyed. These are declared after
    // the server and so are destroyed before it, which keeps the tasks from using a dead fixture
    // even when an ASSERT leaves the test early.
    std::vector<std::future<int>> held;
    for (int i = 0; i < kHeld; ++i) {
        // The explicit launch policy is needed: a deferred task would not start until get(), and
        // waitHeld below would wait for requests never sent.
        held.push_back(std::async(std::launch::async, [&server] {
            auto client = Secure(server);
            // The read timeout has to outlast the hold, because a client that times out gives up
            // its held answer and the counts below would no longer fit.
            client->set_read_timeout(30, 0);
            const auto answer = client->Get("/locate/auth");
            // A failed transfer becomes -1, so it cannot be mistaken for a status when the futures
            // are read.
            return answer ? answer->status : -1;
        }));
    }
    // The other request proves something only once all 66 answers are held at the same time, so
    // the test waits for that count before sending it.
    ASSERT_TRUE(server.waitHeld(kHeld, 60000)) << server.lastError();
    const auto other = Secure(server)->Get("/locate/config");
    ASSERT_TRUE(other) << "a held answer blocks no other request";
    EXPECT_EQ(other->status, 200);
    EXPECT_EQ(held[0].wait_for(std::chrono::milliseconds(50)), std::future_status::timeout) << "still held";

    // release() returns how many answers it let go. Given 1 it frees one and leaves 65; without an
    // argument it frees those 65.
    EXPECT_EQ(server.release(1), 1);
    EXPECT_EQ(server.held(), kHeld - 1);
    EXPECT_EQ(server.release(), kHeld - 1);
    // The script sets no status, so a released request gets the route's ordinary 200.
    for (auto& answer : held) EXPECT_EQ(answer.get(), 200);
    EXPECT_EQ(server.held(), 0);

    // A client that gives up ends its hold.
    {
        auto client = Secure(server);
        // 0 s and 300000 µs, that is 0.3 s. The hold script is still in force, so this request is
        // held again and can only end by the timeout.
        client->set_read_timeout(0, 300000);
        EXPECT_FALSE(client->Get("/locate/auth"));
    }
    // The server learns of the closed connection a little after the client has gone, so the count
    // is polled for up to 5 s instead of being read once.
    const auto start = Clock::now();
    while (server.held() != 0 && MillisSince(start) < 5000)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(server.held(), 0);
    EXPECT_TRUE(server.stop()) << server.lastError();
}

TEST(LarkServer, StopsOnSigtermWhileAnAnswerIsHeld) {
    ServerFixture server;
    ASSERT_TRUE(server.start()) << server.lastError();
    ASSERT_GT(server.addScript(R"({"path": "/locate/auth", "hold": true})"), 0);
    // Started in its own thread, since the request does not return while it is held. The 30 s read
    // timeout is far longer than the stop may take, so the client does not give up first.
    auto pending = std::async(std::launch::async, [&server] {
        auto client = Secure(server);
        client->set_read_timeout(30, 0);
        return static_cast<bool>(client->Get("/locate/auth"));
    });
    // An idle kept-alive connection must not hold the stop either.
    auto idle = Secure(server);
    idle->set_keep_alive(true);
    // The request opens the connection, which then stays open without traffic because `idle` lives
    // until the end of the test.
    ASSERT_TRUE(idle->Get("/locate/config"));
    ASSERT_TRUE(server.waitHeld(1)) << server.lastError();
    // stop() is true only for exit code 0 within its 5 s of SIGTERM.
    EXPECT_TRUE(server.stop()) << server.lastError();
    EXPECT_FALSE(pending.get()) << "the held answer is dropped";
}

TEST(LarkServer, LogsEachRequestAsItArrived) {
    ServerFixture server;
    ASSERT_TRUE(server.start()) << server.lastError();
    // A mark in the log's numbering. Waiting for requests after it leaves out whatever was logged
    // before, so the count of one below is exact.
    const uint64_t since = server.lastSeq();
    auto client = Secure(server);
    // Each field tries one decoding rule: %26 and %3D are a '&' and a '=' inside a value, '+' is a
    // space, "bin" holds the bytes 00 FF 0A, "empty" has no value and "flag" not even a '='.
    const std::string body = "name=a%26b%3Dc+d&bin=%00%FF%0A&empty=&flag";
    client->set_url_encode(false);  // the target goes out exactly as written
    httplib::Headers headers = {{"X-Trace", "t-1"}};
    ASSERT_TRUE(
        client->Post("/v1/thing?x=%2F%20y&y=1+2", headers, body, "application/x-www-form-urlencoded"));

    const auto logged = server.waitRequests(1, since);
    ASSERT_EQ(logged.size(), 1u) << server.lastError();
    const auto& request = logged[0];
    EXPECT_GT(request.seq, since);
    EXPECT_EQ(request.listener, "https");
    EXPECT_TRUE(request.tls);
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.path, "/v1/thing");
    // The query is kept as sent, escapes included, while queryField below decodes it: "%2F%20y"
    // becomes "/ y" and "1+2" becomes "1 2".
    EXPECT_EQ(request.query, "x=%2F%20y&y=1+2");
    EXPECT_EQ(request.queryField("x"), "/ y");
    EXPECT_EQ(request.queryField("y"), "1 2");
    EXPECT_EQ(request.body, body);
    EXPECT_EQ(request.formField("name"), "a&b=c d");
    // The explicit length is needed: the text starts with a zero byte, and without the 3 the
    // string would be empty.
    EXPECT_EQ(request.formField("bin"), std::string("\0\xff\n", 3));
    // Fatal on a wrong count, because the next line reads index 3.
    ASSERT_EQ(request.formFields.size(), 4u);
    EXPECT_EQ(request.formFields[3], (std::pair<std::string, std::string>("flag", "")));
    // Sent as "X-Trace" and found as "x-trace": the lookup ignores case.
    EXPECT_EQ(request.header("x-trace"), "t-1");
    EXPECT_EQ(request.header("REMOTE_ADDR"), "") << "only what the client sent";
    EXPECT_GT(request.arrivalMillis, 0);

    // A form body far longer than the HTTP library's own form limit (8 KiB)
    // reaches the routes whole (without a token the server's own is 64 KiB).
    const std::string large = "data=" + std::string(60000, 'a') + "&more=1";
    const uint64_t beforeLarge = server.lastSeq();
    const httplib::Result answered = client->Post("/v1/large", large, "application/x-www-form-urlencoded");
    ASSERT_TRUE(answered);
    EXPECT_EQ(answered->status, 404) << "the routes' answer";
    const auto largeLogged = server.waitRequests(1, beforeLarge);
    ASSERT_EQ(largeLogged.size(), 1u);
    // 5 + 60000 + 7 = 60012 bytes, which lies between the two limits named above. The field "more"
    // stands behind the long value, so finding it shows that the end of the body arrived as well.
    EXPECT_EQ(largeLogged[0].body.size(), large.size());
    EXPECT_EQ(largeLogged[0].formField("more"), "1");

    // A wait returns once the Nth request arrived.
    const uint64_t before = server.lastSeq();
    // The mark is taken before the thread starts and copied into it. It therefore does not matter
    // whether the requests below arrive before or after the wait begins; they are counted either
    // way.
    auto waiting =
        std::async(std::launch::async, [&server, before] { return server.waitRequests(3, before, 20000); });
    httplib::Client plain(server.bootstrapUrl());
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(plain.Get("/config/n" + std::to_string(i)));
    const auto three = waiting.get();
    ASSERT_EQ(three.size(), 3u);
    // One client sends the three requests one after another, so their order in the log is fixed.
    EXPECT_EQ(three[2].path, "/config/n2");
    EXPECT_EQ(three[0].listener, "http");

    // Two requests on one kept-alive connection share its id; another connection gets another.
    const uint64_t mark = server.lastSeq();
    auto kept = Secure(server);
    kept->set_keep_alive(true);
    ASSERT_TRUE(kept->Get("/locate/auth"));
    ASSERT_TRUE(kept->Get("/locate/config"));
    // The temporary client opens a connection of its own, so the third entry must differ from the
    // two made through `kept`.
    ASSERT_TRUE(Secure(server)->Get("/locate/auth"));
    const auto three2 = server.waitRequests(3, mark);
    ASSERT_EQ(three2.size(), 3u);
    EXPECT_EQ(three2[0].connection, three2[1].connection);
    EXPECT_NE(three2[1].connection, three2[2].connection);

    ASSERT_TRUE(server.clearLog());
    EXPECT_TRUE(server.requests().empty());
    EXPECT_TRUE(server.stop()) << server.lastError();
}

TEST(LarkServer, LogFileMasksSecrets) {
    ServerFixture server;
    larkserver_test::StartOptions options;
    options.logFile = true;
    ASSERT_TRUE(server.start(options)) << server.lastError();
    auto client = Secure(server);
    httplib::Headers auth = {{"Authorization", "Bearer secret-header"}};
    // Every request pairs values that must be masked with a "keep" value that must stay, so a log
    // that simply dropped everything would fail too.
    ASSERT_TRUE(client->Get("/locate/auth?access_token=secret-query&keep=visible-query", auth));
    ASSERT_TRUE(client->Post("/form", "password=secret-form&token=secret-token&keep=visible-form",
                             "application/x-www-form-urlencoded"));
    ASSERT_TRUE(client->Post(
        "/json",
        R"({"receipt":"secret-receipt","inner":[{"rdata":"secret-rdata"}],"refresh_token":"secret-refresh","keep":"visible-json"})",
        "application/json"));
    // A body that is neither form nor JSON has no names to mask by. The log gives its size
    // instead: "secret-raw-body" has 15 bytes, the "(15 bytes)" looked for below.
    ASSERT_TRUE(client->Post("/raw", "secret-raw-body", "application/octet-stream"));
    ASSERT_EQ(server.waitRequests(4).size(), 4u);
    // The server is stopped before its log is read, so no line can still be on its way to the
    // file.
    ASSERT_TRUE(server.stop()) << server.lastError();

    const std::string log = kesto_test::TempDir::Slurp(server.logFile());
    // Every value to be hidden contains "secret", so one search covers them all. It also means
    // that nothing else in the file may contain the word, a path such as that of the control
    // secret included.
    EXPECT_EQ(log.find("secret"), std::string::npos) << log;
    for (const char* visible : {"visible-query", "visible-form", "visible-json", "(15 bytes)"})
        EXPECT_NE(log.find(visible), std::string::npos) << visible;
    // The JSON body is a text inside the line's JSON: its quotes are escaped.
    for (const char* masked :
         {"access_token=***", "password=***", "token=***", R"(\"receipt\":\"***\")", R"(\"rdata\":\"***\")",
          R"(\"refresh_token\":\"***\")", R"(["Authorization","***"])"})
        EXPECT_NE(log.find(masked), std::string::npos) << masked;
}

// One request with its headers and the expected answer. An empty contentRange means that the
// header is absent, since get_header_value returns "" for a missing header.
struct RangeCase {
    const char* name;
    httplib::Headers headers;
    int status;
    const char* body;
    const char* contentRange;
};

// Blobs and files are two stores served by the same routes.
TEST(LarkServer, ServesBytesWithRangesAndETags) {
    ServerFixture server;
    ASSERT_TRUE(server.start()) << server.lastError();
    // The same name and bytes go into both stores, so one table of cases fits both. The file
    // stored last is in one store only and shows below that they are separate.
    ASSERT_TRUE(server.putBlob("digits", "0123456789", "text/plain")) << server.lastError();
    ASSERT_TRUE(server.putFile("digits", "0123456789", "text/plain")) << server.lastError();
    ASSERT_TRUE(server.putFile("only-a-file", "abc")) << server.lastError();
    auto client = Secure(server);
    for (const std::string store : {"/blobs/", "/files/"}) {
        SCOPED_TRACE(store);
        const auto whole = client->Get(store + "digits");
        ASSERT_TRUE(whole);
        const std::string etag = whole->get_header_value("ETag");
        // Without this check a server that sends no ETag would pass the comparisons below, with ""
        // equal to "".
        ASSERT_FALSE(etag.empty());
        EXPECT_EQ(whole->get_header_value("Accept-Ranges"), "bytes");

        // Built inside the loop because one case sends back the ETag just read. The content has 10
        // bytes, indexes 0 to 9: "7-20" is clipped to 7-9, "-3" means the last three and so 7-9
        // too, and "10-" starts behind the last byte and gets 416. A malformed header or several
        // ranges are ignored and give the whole content.
        const RangeCase cases[] = {
            {"inside", {{"Range", "bytes=2-5"}}, 206, "2345", "bytes 2-5/10"},
            {"past the end is clipped", {{"Range", "bytes=7-20"}}, 206, "789", "bytes 7-9/10"},
            {"open end", {{"Range", "bytes=6-"}}, 206, "6789", "bytes 6-9/10"},
            {"last bytes", {{"Range", "bytes=-3"}}, 206, "789", "bytes 7-9/10"},
            {"beyond the end", {{"Range", "bytes=10-"}}, 416, "", "bytes */10"},
            {"malformed", {{"Range", "bytes=-"}}, 200, "0123456789", ""},
            {"several ranges", {{"Range", "bytes=0-1,4-5"}}, 200, "0123456789", ""},
            {"If-None-Match", {{"If-None-Match", etag}}, 304, "", ""},
            {"If-None-Match of another", {{"If-None-Match", "\"other\""}}, 200, "0123456789", ""},
        };
        for (const RangeCase& c : cases) {
            SCOPED_TRACE(c.name);
            const auto answer = client->Get(store + "digits", c.headers);
            ASSERT_TRUE(answer);
            EXPECT_EQ(answer->status, c.status);
            EXPECT_EQ(answer->body, c.body);
            EXPECT_EQ(answer->get_header_value("Content-Range"), c.contentRange);
            // The tag is expected on each kind of answer, the 304 and the 416 included.
            EXPECT_EQ(answer->get_header_value("ETag"), etag);
        }
        const auto head = client->Head(store + "digits");
        ASSERT_TRUE(head);
        EXPECT_EQ(head->status, 200);
        // HEAD gives the length that a GET would send, although its own body is empty.
        EXPECT_EQ(head->get_header_value("Content-Length"), "10");
        EXPECT_EQ(head->get_header_value("Content-Type"), "text/plain");
        EXPECT_TRUE(head->body.empty());
        EXPECT_EQ(client->Get(store + "none")->status, 404);
    }
    EXPECT_EQ(client->Get("/files/only-a-file")->body, "abc");
    EXPECT_EQ(client->Get("/blobs/only-a-file")->status, 404) << "each store keeps its own names";
    // A game's content file never stored lists no packs; a stored one is served.
    const auto header = client->Get("/files/content-2000-1.0.0.dat", {{"Range", "bytes=0-3"}});
    ASSERT_TRUE(header);
    EXPECT_EQ(header->status, 206);
    // The answer for a list that was not stored is four zero bytes. The range 0-3 covers all of it
    // and is still answered with 206, as the total of 4 in Content-Range shows.
    EXPECT_EQ(header->body, std::string(4, '\0'));
    EXPECT_EQ(header->get_header_value("Content-Range"), "bytes 0-3/4");
    EXPECT_EQ(client->Get("/blobs/content-2000-1.0.0.dat")->status, 404) << "files only";
    EXPECT_EQ(client->Get("/files/content-2000-1.0.0.bin")->status, 404);
    // A stored file takes the place of the built-in answer under the same name.
    ASSERT_TRUE(server.putFile("content-2000-1.0.0.dat", "LIST"));
    EXPECT_EQ(client->Get("/files/content-2000-1.0.0.dat")->body, "LIST");
    EXPECT_TRUE(server.stop()) << server.lastError();
}

TEST(LarkServer, TlsVerifiesAgainstTheFixturesCertificateOnly) {
    ServerFixture server;
    ASSERT_TRUE(server.start()) << server.lastError();
    const auto trusted = Secure(server)->Get("/locate/auth");
    ASSERT_TRUE(trusted) << httplib::to_string(trusted.error());
    EXPECT_EQ(trusted->status, 200);
    auto localhost =
        std::make_unique<httplib::Client>("https://localhost:" + std::to_string(server.httpsPort()));
    // Set up by hand, since Secure() uses the fixture's own address and this client has to be
    // checked against the name "localhost".
    localhost->set_ca_cert_path(server.caFile());
    EXPECT_TRUE(localhost->Get("/locate/auth")) << "the certificate names localhost too";

    const auto untrusted = Secure(server, server.otherCaFile())->Get("/locate/auth");
    ASSERT_FALSE(untrusted);
    // The kind of error matters: a refused connection would also give an empty result, but would
    // prove nothing about the certificate.
    EXPECT_EQ(untrusted.error(), httplib::Error::SSLServerVerification);
    EXPECT_TRUE(server.stop()) << server.lastError();
}

TEST(LarkServer, DataSurviveARestartOnTheSameFolder) {
    ServerFixture server;
    ASSERT_TRUE(server.start()) << server.lastError();
    ASSERT_TRUE(server.moveService("auth", "127.0.0.1:4242"));
    Json::Value members(Json::objectValue);
    members["motd"] = "hello";
    ASSERT_TRUE(server.setBootstrap(members));
    ASSERT_TRUE(server.putBlob("kept", "bytes"));
    ASSERT_TRUE(server.restart()) << server.lastError();

    // The clients are made anew from the fixture after the restart, so they use the ports the
    // server has now.
    EXPECT_EQ(Secure(server)->Get("/locate/auth")->body, "127.0.0.1:4242");
    EXPECT_NE(httplib::Client(server.bootstrapUrl()).Get("/config/g")->body.find("\"motd\":\"hello\""),
              std::string::npos);
    EXPECT_EQ(Secure(server)->Get("/blobs/kept")->body, "bytes");
    // Reads the row from the database itself, with ?1 bound to "auth", so the address is shown to
    // be stored and not only remembered by the running server.
    const auto rows = server.sql("SELECT address FROM locator_entries WHERE key = ?1", {"auth"});
    ASSERT_EQ(rows.size(), 1u) << server.lastError();
    EXPECT_EQ(rows[0][0], "127.0.0.1:4242");
    // A successful DELETE would return no rows either, so the empty result alone says nothing.
    // SQLite's "readonly" message in the next line shows that the statement was refused.
    EXPECT_TRUE(server.sql("DELETE FROM locator_entries").empty());
    EXPECT_NE(server.lastError().find("readonly"), std::string::npos) << server.lastError();
    EXPECT_TRUE(server.stop()) << server.lastError();
}

TEST(LarkServer, ControlInterfaceRefusesBadScripts) {
    ServerFixture server;
    ASSERT_TRUE(server.start()) << server.lastError();
    // In turn: a misspelt member, a missing path, a count of zero, a close together with a status,
    // and a value that is not an object. Each must be refused as a whole.
    for (const char* bad :
         {R"({"path": "/x", "stauts": 200})", R"({"status": 200})", R"({"path": "/x", "times": 0})",
          R"({"path": "/x", "close": true, "status": 200})", R"([1])"}) {
        EXPECT_EQ(server.addScript(bad), -1) << bad;
        EXPECT_NE(server.lastError().find("400"), std::string::npos) << server.lastError();
    }
    const int id = server.addScript(R"({"path": "/x", "status": 204})");
    ASSERT_GT(id, 0);
    // Exactly one script is listed, so none of the refused ones was kept.
    ASSERT_EQ(server.scripts().size(), 1u);
    EXPECT_EQ(server.scripts()[0]["status"].asInt(), 204);
    EXPECT_TRUE(server.removeScript(id));
    // The id is gone after the first removal, and removing it again reports false.
    EXPECT_FALSE(server.removeScript(id));
    EXPECT_EQ(server.scripts().size(), 0u);
    EXPECT_TRUE(server.stop()) << server.lastError();
}

// A closed port refuses connections and stays out of reach of another
// server (a parallel test's) for as long as the test runs.
TEST(ServerFixtureClosedPort, RefusesAndCannotBeTakenWhileTheTestRuns) {
    const int port = ServerFixture::closedPort();
    ASSERT_GT(port, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const auto* at = reinterpret_cast<const sockaddr*>(&address);
    const int client = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(client, 0);
    // A port that is bound but not listened on gives both results this test wants: connect is
    // refused here, and the bind below fails because the address is taken.
    EXPECT_NE(connect(client, at, sizeof address), 0);
    // errno is read directly after connect, since another system call, such as the close below,
    // might overwrite it.
    EXPECT_EQ(errno, ECONNREFUSED);
    close(client);
    const int other = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(other, 0);
    EXPECT_NE(bind(other, at, sizeof address), 0) << "another server took port " << port;
    close(other);
    // The first port is still held, so a second call cannot return it again.
    EXPECT_NE(ServerFixture::closedPort(), port) << "each call holds a port of its own";
}

}  // namespace
