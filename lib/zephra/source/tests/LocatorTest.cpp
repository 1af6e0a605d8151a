// The locator's manager against a larkserver of the test's own: the
// bootstrap answer, locating services, the account form, the server time.

#include <gtest/gtest.h>
#include <json/value.h>

#include <cstdlib>
#include <ctime>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "lib/zephra/source/Quorrel.h"
#include "lib/zephra/source/tests/ServiceTestSupport.h"
#include "server/testing/ServerFixture.h"
#include "webtools/ErrorCodes.h"

namespace {

using zephra::Quorrel;

// Records the operation code of every completed request.
class RecordingQuorrel : public Quorrel {
public:
    using Quorrel::Quorrel;
    void OnResponse(int status, const std::string& body, const zephra::ServiceRequest& request) override {
        {
            std::lock_guard<std::mutex> lock(m_lock);
            m_codes.push_back(request.operationCode);
        }
        Quorrel::OnResponse(status, body, request);
    }
    std::vector<int> Codes() {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_codes;
    }

private:
    std::mutex m_lock;
    std::vector<int> m_codes;
};

class LocatorTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(server.start()) << server.lastError();
        environment = zephra_test::MakeEnvironment(server.caFile());
    }
    void TearDown() override {
        ticker.reset();
        quorrel.reset();
        environment.web.Shutdown();
    }
    void Make(const std::string& serverAddress) {
        quorrel = std::make_unique<RecordingQuorrel>("larkhollow test", serverAddress, environment,
                                                     [](int type, std::string& text) {
                                                         if (type != 16) return -19;
                                                         text = "iphone:AAEC/w==";
                                                         return 0;
                                                     });
        ticker = std::make_unique<zephra_test::Ticker>([this] {
            environment.web.Update();
            quorrel->Update();
        });
    }

    larkserver_test::ServerFixture server;
    zephra::ServiceEnvironment environment;
    std::unique_ptr<RecordingQuorrel> quorrel;
    std::unique_ptr<zephra_test::Ticker> ticker;
};

TEST_F(LocatorTest, LocatesFromTheBootstrapAnswerOrTheLocator) {
    struct Step {
        const char* key;
        int status;
        // "" for none; "S" the server's services address; "*" any (the
        // bootstrap request answers its whole body).
        std::string address;
        int code;           // the operation code of the request made, -1 for none
        const char* query;  // the request's query, when one is made
    };
    struct Case {
        const char* name;
        const char* bootstrapScript;  // null: the route answers
        std::vector<Step> steps;
    };
    const std::string locator = "LOCATOR";
    const Case cases[] = {
        {"before the bootstrap", nullptr, {{"storage", -4, "", -1, ""}, {"", -3, "", -1, ""}}},
        {"the locator itself, before and after",
         nullptr,
         {{"quorrel", 0, "*", 3005, ""},
          {"quorrel", 0, locator, -1, ""},
          {"auth", 0, "127.0.0.1:1", -1, ""}}},
        {"services through the locator",
         nullptr,
         {{"quorrel", 0, "*", 3005, ""},
          {"storage", 0, "S", 3007, "service=storage"},
          {"lobby", 0, "S", 3013, "service=lobby"},
          {"matchmaker", 0, "S", 3013, "service=matchmaker"},
          {"nowhere", 404, "", 0, "service=nowhere"}}},
        {"a bootstrap answer that is not JSON",
         R"({"path": "/config/*", "status": 200, "body": "<html>not json</html>"})",
         {{"quorrel", 0, "<html>not json</html>", 3005, ""},
          {"storage", -4, "", -1, ""},
          {"auth", -4, "", -1, ""}}},
        {"a locator over http on a host that is not loopback",
         R"({"path": "/config/*", "status": 200, "body": "{\"quorrel\": \"http://services.example.com:8080\"}"})",
         {{"quorrel", 0, "*", 3005, ""}, {"storage", -4, "", -1, ""}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(server.clearScripts());
        Json::Value members(Json::objectValue);
        members["auth"] = "127.0.0.1:1";
        ASSERT_TRUE(server.setBootstrap(members));
        if (c.bootstrapScript != nullptr) {
            ASSERT_GT(server.addScript(c.bootstrapScript), 0);
        }
        Make(server.bootstrapUrl());
        for (const Step& step : c.steps) {
            SCOPED_TRACE(step.key);
            const uint64_t since = server.lastSeq();
            const std::size_t codesBefore = quorrel->Codes().size();
            std::string address = "untouched";
            EXPECT_EQ(quorrel->GetServiceUrl(step.key, address), step.status);
            std::string expected = step.address == "S"       ? server.servicesAddress()
                                   : step.address == locator ? server.servicesUrl()
                                                             : step.address;
            if (step.address != "*") {
                EXPECT_EQ(address, step.status == 0 ? expected : "untouched");
            }
            const auto seen = server.requests(since);
            const auto codes = quorrel->Codes();
            if (step.code < 0) {
                EXPECT_TRUE(seen.empty());
                EXPECT_EQ(codes.size(), codesBefore);
                continue;
            }
            ASSERT_EQ(seen.size(), 1u);
            ASSERT_EQ(codes.size(), codesBefore + 1);
            EXPECT_EQ(codes.back(), step.code);
            if (step.code == 3005) {
                EXPECT_EQ(seen[0].listener, "http");
                EXPECT_EQ(seen[0].target, "/config/larkhollow%20test");
            } else {
                EXPECT_EQ(seen[0].listener, "https");
                EXPECT_EQ(seen[0].path, "/locate");
                EXPECT_EQ(seen[0].query, step.query);
            }
        }
        ticker.reset();
        quorrel.reset();
    }
}

// A JSON text of `bytes` bytes: an object naming `locator` when given,
// else an array, padded with a long text.
std::string AnswerOfSize(std::size_t bytes, const std::string& locator) {
    const std::string head = locator.empty() ? "[\"" : "{\"quorrel\":\"" + locator + "\",\"pad\":\"";
    const std::string tail = locator.empty() ? "\"]" : "\"}";
    return head + std::string(bytes - head.size() - tail.size(), 'x') + tail;
}

TEST_F(LocatorTest, AnAnswerOverTheLocatorsCapEndsBeforeItIsRead) {
    const std::size_t cap = zephra::BaseServiceManager::kLocatorAnswerLimit;
    const auto scripted = [this](const char* path, const std::string& body) {
        Json::Value script;
        script["path"] = path;
        script["times"] = 1;
        script["status"] = 200;
        script["body"] = body;
        return server.addScript(script) > 0;
    };
    Make(server.bootstrapUrl());
    std::string address = "untouched";
    // A bootstrap answer one byte over the cap: no address read from it.
    ASSERT_TRUE(scripted("/config/*", AnswerOfSize(cap + 1, "")));
    EXPECT_EQ(quorrel->GetServiceUrl("quorrel", address), static_cast<int>(ovwebtools::kErrorBodyTooLarge));
    EXPECT_EQ(quorrel->GetLocatorAddress(), "");
    EXPECT_EQ(quorrel->GetServiceUrl("storage", address), -4);
    // At the cap it is read whole.
    ASSERT_TRUE(scripted("/config/*", AnswerOfSize(cap, server.servicesUrl())));
    EXPECT_EQ(quorrel->GetServiceUrl("quorrel", address), 0);
    EXPECT_EQ(quorrel->GetLocatorAddress(), server.servicesUrl());
    // A locate answer over the cap.
    address = "untouched";
    ASSERT_TRUE(scripted("/locate", std::string(cap + 1, 'h')));
    EXPECT_EQ(quorrel->GetServiceUrl("storage", address), static_cast<int>(ovwebtools::kErrorBodyTooLarge));
    EXPECT_EQ(address, "untouched");
}

TEST_F(LocatorTest, AccountFormSendsClientAndCredential) {
    Make(server.bootstrapUrl());
    std::string address;
    ASSERT_EQ(quorrel->GetServiceUrl("quorrel", address), 0);
    const uint64_t since = server.lastSeq();
    EXPECT_EQ(quorrel->GetServiceUrlForAccount(16, "storage", address), 0);
    EXPECT_EQ(address, server.servicesAddress());
    // A credential type without a login is not asked for.
    EXPECT_EQ(quorrel->GetServiceUrlForAccount(0, "storage", address), -4);
    const auto seen = server.requests(since);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].query,
              "service=storage&client_id=larkhollow%20test&credential=iphone%3AAAEC%2Fw%3D%3D");
    EXPECT_EQ(seen[0].queryField("credential"), "iphone:AAEC/w==");
}

TEST_F(LocatorTest, ServerTimeComesFromTheLocatorsDateInAnyTimeZone) {
    // A zone far from UTC, without daylight saving: a local-time conversion
    // of the answer's date would be off by hours.
    const char* const saved = std::getenv("TZ");
    const std::string savedZone = saved != nullptr ? saved : "";
    setenv("TZ", "LHT-09:30", 1);
    tzset();
    Make(server.bootstrapUrl());
    std::int64_t time = 12345;
    EXPECT_EQ(quorrel->GetServerTime(time), -4);
    EXPECT_EQ(time, 12345);
    std::string address;
    ASSERT_EQ(quorrel->GetServiceUrl("quorrel", address), 0);
    ASSERT_TRUE(server.shiftClock(-3LL * 86400 * 1000 - 7200 * 1000));
    const uint64_t since = server.lastSeq();
    // The server's clock read on both sides of the call bounds its date.
    const std::int64_t asked = server.clockNow() / 1000;
    EXPECT_EQ(quorrel->GetServerTime(time), 0);
    const std::int64_t answered = server.clockNow() / 1000;
    EXPECT_GE(time, asked);
    EXPECT_LE(time, answered);
    const auto seen = server.requests(since);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].path, "/locate");
    EXPECT_EQ(seen[0].query, "service=auth");
    EXPECT_EQ(quorrel->Codes().back(), 3001);

    // A failed request gives -1.
    ASSERT_GT(server.addScript(R"({"path": "/locate", "status": 503, "times": 1})"), 0);
    EXPECT_EQ(quorrel->GetServerTime(time), 503);
    EXPECT_EQ(time, -1);
    if (saved != nullptr) {
        setenv("TZ", savedZone.c_str(), 1);
    } else {
        unsetenv("TZ");
    }
    tzset();
}

TEST(ParseHttpDateTest, ReadsHttpDatesAsUtc) {
    const std::pair<const char*, std::int64_t> cases[] = {
        {"Sun, 06 Nov 1994 08:49:37 GMT", 784111777},
        {"Thu, 01 Jan 1970 00:00:00 GMT", 0},
        {"Fri, 18 Dec 2026 12:25:00 GMT", 1797596700},
        {"", -1},
        {"yesterday", -1},
        {"Sun, 06 Nov", -1},
    };
    for (const auto& [text, seconds] : cases) EXPECT_EQ(Quorrel::ParseHttpDate(text), seconds) << text;
}

TEST(LocateCodeTest, KeysMapToTheirCodes) {
    const std::pair<const char*, int> cases[] = {
        {"auth", 3006},   {"storage", 3007}, {"message", 3008},    {"feeds", 3009},    {"leaderboard", 3010},
        {"social", 3011}, {"asset", 3012},   {"matchmaker", 3013}, {"lobby", 3013},    {"lottery", 3014},
        {"voice", 3015},  {"config", 3016},  {"alert", 3017},      {"schedule", 3018}, {"quorrel", 0},
        {"Storage", 0},   {"", 0},
    };
    for (const auto& [key, code] : cases) EXPECT_EQ(Quorrel::GetLocateCode(key), code) << key;
}

}  // namespace
