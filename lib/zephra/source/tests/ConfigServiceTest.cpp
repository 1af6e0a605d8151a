// The configuration service's manager against a larkserver of the test's
// own: the request it sends (fields, selector, "If-None-Match"), the entity
// tag it keeps from 0 and 304 answers only, and the body it hands over.

#include <gtest/gtest.h>
#include <json/reader.h>
#include <json/value.h>

#include <cstdint>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "lib/zephra/source/Kelvane.h"
#include "lib/zephra/source/Zephra.h"
#include "lib/zephra/source/ZephraImplementation/Zephra_Kelvane.h"
#include "lib/zephra/source/tests/FacadeTestSupport.h"
#include "webtools/ErrorCodes.h"

namespace {

using zephra_test::Body;

Json::Value ConfigServiceParsed(const std::string& text) {
    Json::Value value;
    std::istringstream in(text);
    Json::parseFromStream(Json::CharReaderBuilder(), in, &value, nullptr);
    return value;
}

class ConfigServiceTest : public zephra_test::InitializedFacadeTest {
protected:
    void SetUp() override {
        InitializedFacadeTest::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(server.control("PUT", "/configs", ConfigServiceParsed(R"({"configs": [
            {"expiry": "2020-01-01 00:00:00Z", "n": 1},
            {"expiry": "", "n": 2, "tags": {"en": {"items": []}}}]})")))
            << server.lastError();
        ASSERT_EQ(client->Authorize("config", 16, false, nullptr, nullptr), 0);
        token = client->GetCorvaleToken(16);
        ASSERT_EQ(client->GetZephraKelvane().StartService(), 0);
        manager = client->GetZephraKelvane().GetKelvane();
        ASSERT_NE(manager, nullptr);
    }
    // One call: its status, the body and the kept tag afterwards.
    struct Outcome {
        int status;
        std::string body;
        std::string etag;
        std::vector<larkserver_test::LoggedRequest> sent;
    };
    Outcome Get(const std::string& etag, const std::string& accessToken, const std::string& selector,
                const std::string& now, const std::string& profile = "myprofile") {
        char* bytes = nullptr;
        std::int32_t length = 0;
        Outcome outcome;
        const uint64_t since = server.lastSeq();
        outcome.status = manager->GetConfig(&bytes, &length, etag, accessToken, profile,
                                            profile.empty() ? "" : "default", selector, now);
        outcome.body = Body(bytes, length);
        manager->GetLastEtag(outcome.etag);
        outcome.sent = server.requests(since);
        return outcome;
    }
    std::string token;
    zephra::Kelvane* manager = nullptr;
};

TEST_F(ConfigServiceTest, TheRequestAndTheKeptTag) {
    const Outcome first = Get("", token, "", "");
    ASSERT_EQ(first.status, 0) << first.body;
    EXPECT_EQ(ConfigServiceParsed(first.body)["n"].asInt(), 2);
    ASSERT_FALSE(first.etag.empty());
    ASSERT_EQ(first.sent.size(), 1U);
    EXPECT_EQ(first.sent[0].target,
              "/configs/users/me?access_token=" + token + "&profile_name=myprofile&clusters_space=default");
    EXPECT_EQ(first.sent[0].header("If-None-Match"), "");

    // The same tag: 304, no body, the tag kept as the server sent it.
    const Outcome same = Get(first.etag, token, "", "");
    EXPECT_EQ(same.status, 304);
    EXPECT_EQ(same.body, "(null)");
    EXPECT_EQ(same.etag, first.etag);
    ASSERT_EQ(same.sent.size(), 1U);
    EXPECT_EQ(same.sent[0].header("If-None-Match"), first.etag);

    // An older configuration by "now", without the profile fields.
    const Outcome older = Get("", token, "", "2019-06-01 12:00:00Z", "");
    ASSERT_EQ(older.status, 0);
    EXPECT_EQ(ConfigServiceParsed(older.body)["n"].asInt(), 1);
    EXPECT_NE(older.etag, first.etag);
    ASSERT_EQ(older.sent.size(), 1U);
    EXPECT_EQ(older.sent[0].target,
              "/configs/users/me?access_token=" + token + "&now=2019-06-01%2012%3A00%3A00Z");

    // A selector's member, then failures that leave the tag.
    const Outcome member = Get("", token, "tags", "");
    EXPECT_EQ(member.status, 0);
    EXPECT_EQ(ConfigServiceParsed(member.body)["en"]["items"].size(), 0U);
    ASSERT_EQ(member.sent.size(), 1U);
    EXPECT_EQ(member.sent[0].path, "/configs/users/me/tags");
    const std::string kept = member.etag;
    const Outcome missing = Get("", token, "offline_store", "");
    EXPECT_EQ(missing.status, 404);
    EXPECT_EQ(missing.etag, kept);
    const Outcome refused = Get("", "", "", "");
    EXPECT_EQ(refused.status, 401);
    EXPECT_EQ(refused.etag, kept);
}

TEST_F(ConfigServiceTest, AConfigurationOverItsCapEndsBeforeItIsRead) {
    Json::Value script;
    script["path"] = "/configs/users/me";
    script["times"] = 1;
    script["status"] = 200;
    script["body"] =
        "{\"pad\":\"" + std::string(zephra::BaseServiceManager::kConfigurationAnswerLimit, 'x') + "\"}";
    ASSERT_GT(server.addScript(script), 0);
    const Outcome over = Get("", token, "", "");
    EXPECT_EQ(over.status, static_cast<int>(ovwebtools::kErrorBodyTooLarge));
    EXPECT_TRUE(over.etag.empty());
    // The next one reads as before.
    EXPECT_EQ(Get("", token, "", "").status, 0);
}

}  // namespace
