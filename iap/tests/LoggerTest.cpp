// The trace's lines and records, its clock, and the redaction of what the
// library writes to the web tools' log.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "iap/Logger.h"
#include "iap/Redact.h"
#include "iap/TransactionInfo.h"
#include "iap/tests/TestSupport.h"

namespace {

using iap::Logger;

// The process's trace with its counter at 0 and a fixed clock, restored after.
class LoggerTest : public ::testing::Test {
protected:
    void SetUp() override {
        Logger::GetInstance().ResetRequestCounter();
        Logger::GetInstance().SetClock([this] { return now; });
    }
    void TearDown() override {
        Logger::GetInstance().SetClock(nullptr);
        Logger::GetInstance().ResetRequestCounter();
    }

    std::int64_t now = 1'700'000'000'123;
};

TEST_F(LoggerTest, RequestAndReplyRecords) {
    Logger& logger = Logger::GetInstance();
    std::string record = "stale";
    logger.FormatRequest(record, "https://partner.test/list", "action=get&shop=ios", "POST", "X-Tag: 1",
                         "get_contentlist");
    EXPECT_EQ(record,
              R"({"headers":"X-Tag: 1","methodType":"POST","payload":"action=get&shop=ios","requestID":1,)"
              R"("requestType":"get_contentlist","url":"https://partner.test/list"})"
              "\n");
    logger.FormatResponse(record, R"({"items":[]})", "get_contentlist");
    EXPECT_EQ(record, R"({"raw_response":"{\"items\":[]}","requestID":1,"response_type":"get_contentlist"})"
                      "\n");
    logger.FormatRequest(record, "", "", "", "", "");
    EXPECT_EQ(record, "{\"requestID\":2}\n") << "empty texts are left out";
    logger.FormatResponse(record, "", "");
    EXPECT_EQ(record, R"({"raw_response":"","requestID":2,"response_type":""})"
                      "\n");
}

TEST_F(LoggerTest, AppendParameterNeedsNameAndValue) {
    std::string payload;
    Logger::AppendParameter(payload, "action=", "");
    EXPECT_EQ(payload, "");
    Logger::AppendParameter(payload, "action=", "buy");
    Logger::AppendParameter(payload, "", "ignored");
    Logger::AppendParameter(payload, "&shop=", "ios");
    EXPECT_EQ(payload, "action=buy&shop=ios");
}

TEST_F(LoggerTest, TraceLines) {
    struct LineCase {
        int kind;
        const char* message;
        const char* line;
    };
    const LineCase cases[] = {
        {Logger::kKindError, "[Store Init] Cannot initialize the Service [%s] in Controller",
         R"("Details":"[Store Init] Cannot initialize the Service [device] in Controller")"},
        {Logger::kKindInfo, "plain text", R"("Details":"plain text")"},
        {Logger::kKindInfo, "", R"("Details":"")"},
        {Logger::kKindRequest, "{\"requestID\":1}\n", R"("Data":{"requestID":1} )"},
        {Logger::kKindReply, "{\"a\":\"%s\"}", R"("Data":{"a":"%s"})"},
    };
    for (const LineCase& c : cases) {
        SCOPED_TRACE(c.message);
        EXPECT_EQ(Logger::FormatLine(c.kind, c.message, "device"), c.line);
    }
    const std::string longText(400, 'x');
    const std::string cut = Logger::FormatLine(Logger::kKindInfo, "%s", longText.c_str());
    EXPECT_EQ(cut, "\"Details\":\"" + std::string(255, 'x') + "\"") << "expanded into 256 bytes";
}

TEST_F(LoggerTest, LogWritesNothingAnywhere) {
    iap_test::LogCapture sink;
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    Logger::GetInstance().Log(Logger::kLevelError, Logger::kKindError, "failure %s", "text");
    Logger::GetInstance().Log(Logger::kLevelRecord, Logger::kKindRequest, "{\"receipt\":\"secret\"}\n");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_TRUE(sink.Lines().empty());
}

TEST_F(LoggerTest, ClockStampAndAge) {
    EXPECT_EQ(Logger::GetInstance().GetTimeMs(), now);
    iap::TransactionInfo record;
    record.Stamp();
    EXPECT_EQ(record.timestamp, "1700000000");
    now += 86'400'000LL * 3 + 5'876;  // three days and 5.999 s after the stamp's .123
    EXPECT_EQ(record.Age(), 3 * 86'400 + 5);
    for (const char* bad : {"", "17x", "-", " 5"}) {
        record.timestamp = bad;
        EXPECT_EQ(record.Age(), 0) << "unreadable timestamp \"" << bad << "\"";
    }

    Logger::GetInstance().SetClock(nullptr);
    const std::int64_t wall = Logger::GetInstance().GetTimeMs();
    EXPECT_GT(wall, 1'600'000'000'000LL) << "the wall clock in milliseconds";
}

TEST(Redact, SecretsBecomeStars) {
    const std::pair<const char*, const char*> cases[] = {
        {R"({"access_token":"abc","locale":"fr","password":"p w"})",
         R"({"access_token":"***","locale":"fr","password":"***"})"},
        {R"({"receipt" : "ey\"J9" , "token":12345,"rdata":{"a":[1,2]}})",
         R"({"receipt" : "***" , "token":"***","rdata":"***"})"},
        {R"({"transaction_receipt":"MIIT","tokens":"kept","my_token":"kept"})",
         R"({"transaction_receipt":"***","tokens":"kept","my_token":"kept"})"},
        {R"({"data":"{\"receipt\":\"MIIT\",\"item\":\"gems\"}"})",
         R"({"data":"{\"receipt\":\"***\",\"item\":\"gems\"}"})"},
        {"action=buy&token=abc&password=x%20y", "action=buy&token=***&password=***"},
        {"token=abc", "token=***"},
        {R"({"syndra_credential":"c1","client_id":"k"})", R"({"syndra_credential":"***","client_id":"k"})"},
        {"fcid=k&syndra_credentials=c1", "fcid=k&syndra_credentials=***"},
        {"mytoken=abc&receipts=1", "mytoken=abc&receipts=1"},
        {R"({"receipt":"never closed)", R"({"receipt":"***")"},
        {"no secrets here", "no secrets here"},
    };
    for (const auto& [text, shown] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(iap::RedactSecrets(text), shown);
    }
}

}  // namespace
