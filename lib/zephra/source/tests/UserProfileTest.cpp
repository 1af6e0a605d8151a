// The user profile against a larkserver of the test's own: its creation for
// a player without one, what the field filter lets a merge or a field write
// send, the writes' refreshes and event 5, the operations before
// initialisation, and the release that waits for a queued merge the server
// holds.

#include <gtest/gtest.h>
#include <json/value.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "lib/zephra/source/JsonAnswer.h"
#include "lib/zephra/source/ProfileCodec.h"
#include "lib/zephra/source/ThreadManager.h"
#include "lib/zephra/source/UserProfile.h"
#include "lib/zephra/source/Zephra.h"
#include "lib/zephra/source/ZephraImplementation/Zephra_Bramholt.h"
#include "lib/zephra/source/tests/FacadeTestSupport.h"

namespace {

using zephra::UserProfile;
using zephra_test::Callbacks;

Json::Value Parse(const std::string& text) {
    Json::Value value;
    EXPECT_TRUE(zephra::ReadJsonAnswer(text.data(), text.size(), zephra::JsonStrictness::kLenient, value))
        << text;
    return value;
}

// Every event 5: its flag and payload.
struct Events {
    static bool Record(void* data, bool flag, Json::Value profile) {
        auto* self = static_cast<Events*>(data);
        self->flags.push_back(flag);
        self->profiles.push_back(profile);
        return true;
    }
    std::vector<bool> flags;
    std::vector<Json::Value> profiles;
};

class UserProfileTest : public zephra_test::FacadeTest {
protected:
    void SetUp() override {
        FacadeTest::SetUp();
        if (HasFatalFailure()) return;
        zephra::ClientSettings settings = Settings();
        // Waits that poll pause here; a test may have the first pause release
        // what the server holds.
        settings.sleep = [this](unsigned milliseconds) {
            if (releaseOnPause.exchange(false)) server.release();
            std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
        };
        client = std::make_unique<zephra::Zephra>(settings);
        ASSERT_EQ(client->Init("larkhollow"), 0);
        profile = client->GetZephraBramholt().GetUserProfile();
        profile->RegisterEventListener(UserProfile::kProfileRefreshed, &Events::Record, &events);
    }
    void TearDown() override {
        client.reset();
        FacadeTest::TearDown();
    }
    // The device account's stored profile as a value; null when there is none.
    Json::Value Stored() {
        const auto rows = server.sql(
            "SELECT profile FROM storage_profiles JOIN auth_credentials USING (account) WHERE credential = "
            "?1",
            {"iphone:" + std::string(kDeviceUser)});
        return rows.empty() ? Json::Value() : Parse(rows[0][0]);
    }
    // The profile requests after `since`: "METHOD PATH".
    std::vector<std::string> ProfileRequests(uint64_t since) {
        std::vector<std::string> seen;
        for (const auto& request : server.requests(since))
            if (request.path.rfind("/profiles", 0) == 0) seen.push_back(request.method + " " + request.path);
        return seen;
    }

    Callbacks calls;
    Events events;
    std::atomic<bool> releaseOnPause{false};
    std::unique_ptr<zephra::Zephra> client;
    UserProfile* profile = nullptr;
};

TEST_F(UserProfileTest, InitializeCreatesAMissingProfileReadsItAndAnnouncesIt) {
    const uint64_t since = server.lastSeq();
    ASSERT_EQ(profile->Initialize(16, false, nullptr, nullptr), 0);
    EXPECT_EQ(ProfileRequests(since),
              (std::vector<std::string>{"GET /profiles/me/myprofile", "POST /profiles/me/myprofile",
                                        "GET /profiles/me/myprofile"}));
    const auto written = RequestsTo("/profiles/me/myprofile", since);
    ASSERT_EQ(written.size(), 3u);
    EXPECT_EQ(written[1].formField("object"), "{\n\t\"total_playtime\" : 0\n}\n");
    EXPECT_EQ(written[1].formField("visibility") + written[1].formField("operation"), "");
    const Json::Value created = Parse(R"({"total_playtime":0})");
    EXPECT_EQ(Stored(), created);
    ASSERT_EQ(events.profiles.size(), 1u);
    EXPECT_TRUE(events.flags[0]);
    EXPECT_EQ(events.profiles[0], created);

    // Cached under the client's key; the default profile too.
    Json::Value read;
    EXPECT_EQ(profile->GetProfile(read), 0);
    EXPECT_EQ(read, created);
    EXPECT_EQ(zephra::DecodeProfileText(profile->GetCachedProfileText(), zephra::DefaultProfileKey(), read),
              0);
    EXPECT_EQ(read, created);
    EXPECT_EQ(zephra::DecodeProfileText(profile->GetDefaultProfileText(), zephra::DefaultProfileKey(), read),
              0);
    EXPECT_EQ(read, zephra::MakeDefaultProfile());
    EXPECT_EQ(profile->GetCredentialType(), 16);

    // Once initialised, nothing more: also for another credential type.
    const uint64_t later = server.lastSeq();
    EXPECT_EQ(profile->Initialize(0, true, &Callbacks::Record, &calls), 0);
    EXPECT_TRUE(server.requests(later).empty());
    EXPECT_TRUE(calls.Calls().empty());

    // A new profile object queues its initialisation; the stored profile is read only.
    EXPECT_EQ(client->GetZephraBramholt().FreeUserProfile(), 1);
    UserProfile* fresh = client->GetZephraBramholt().GetUserProfile();
    Events freshEvents;
    fresh->RegisterEventListener(UserProfile::kProfileRefreshed, &Events::Record, &freshEvents);
    ASSERT_EQ(fresh->Initialize(16, true, &Callbacks::Record, &calls), 0);
    ASSERT_TRUE(zephra_test::WaitFor([&] { return calls.Count() == 1; }));
    EXPECT_EQ(calls.Calls()[0].operationCode, 1018);
    EXPECT_EQ(calls.Calls()[0].response, "");
    EXPECT_EQ(calls.Calls()[0].result, 0);
    EXPECT_EQ(ProfileRequests(later), (std::vector<std::string>{"GET /profiles/me/myprofile"}));
    EXPECT_TRUE(fresh->IsInitialized());
    EXPECT_EQ(freshEvents.profiles.size(), 1u);
}

TEST_F(UserProfileTest, TheFilterDecidesWhatAWriteSends) {
    ASSERT_EQ(profile->Initialize(16, false, nullptr, nullptr), 0);
    struct Case {
        const char* name;
        std::function<int()> call;
        int result;
        std::string target;  // the write; empty: nothing sent at all
        std::string object;  // its object field
        std::string operation;
        std::string visibility;  // its visibility field
        std::string stored;      // afterwards
    };
    const auto merge = [this](const char* json) {
        return [this, json] { return profile->MergeProfile(Parse(json), false, nullptr, nullptr); };
    };
    const auto field = [this](const char* json) {
        return [this, json] { return profile->UpdateProfileField(Parse(json), 1, false, nullptr, nullptr); };
    };
    const Case cases[] = {
        {"a merge keeps level, the underscore member and country",
         merge(R"({"level":5,"_seen":"x","pet":1,"country":7})"), 0, "/profiles/me/myprofile",
         R"({"_seen":"x","country":7,"level":5})", "merge", "",
         R"({"_seen":"x","country":7,"level":5,"total_playtime":0})"},
        {"a text for level is dropped", merge(R"({"level":"five"})"), 0, "/profiles/me/myprofile", "{}",
         "merge", "", R"({"_seen":"x","country":7,"level":5,"total_playtime":0})"},
        {"an empty array for the inventory", field(R"({"inventory":[]})"), -31, "", "", "", "",
         R"({"_seen":"x","country":7,"level":5,"total_playtime":0})"},
        {"a field write without members", field("{}"), -29, "", "", "", "",
         R"({"_seen":"x","country":7,"level":5,"total_playtime":0})"},
        {"two members: only the first", field(R"({"xp":3,"level":9})"), 0, "/profiles/me/myprofile/level",
         "9", "", "public", R"({"_seen":"x","country":7,"level":9,"total_playtime":0})"},
        {"an update writes the whole cached profile",
         [this] { return profile->UpdateProfile(Parse(R"({"xp":4,"pet":2})"), false, nullptr, nullptr); }, 0,
         "/profiles/me/myprofile", R"({"_seen":"x","country":7,"level":9,"total_playtime":0,"xp":4})", "", "",
         R"({"_seen":"x","country":7,"level":9,"total_playtime":0,"xp":4})"},
        {"a recreation drops the underscore members",
         [this] { return profile->RecreateProfile(false, nullptr, nullptr); }, 0, "/profiles/me/myprofile",
         R"({"country":7,"level":9,"total_playtime":0,"xp":4})", "", "",
         R"({"country":7,"level":9,"total_playtime":0,"xp":4})"},
        {"a reset makes a new one", [this] { return profile->ResetProfile(false, nullptr, nullptr); }, 0,
         "/profiles/me/myprofile", R"({"total_playtime":0})", "", "", R"({"total_playtime":0})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const uint64_t since = server.lastSeq();
        const std::size_t announced = events.profiles.size();
        EXPECT_EQ(c.call(), c.result);
        EXPECT_EQ(Stored(), Parse(c.stored));
        if (c.target.empty()) {
            EXPECT_TRUE(server.requests(since).empty());
            EXPECT_EQ(events.profiles.size(), announced);
            continue;
        }
        std::vector<larkserver_test::LoggedRequest> writes;
        for (auto& request : server.requests(since))
            if (request.method == "POST" && request.path.find("/delete") == std::string::npos)
                writes.push_back(request);
        ASSERT_EQ(writes.size(), 1u);
        EXPECT_EQ(writes[0].path, c.target);
        EXPECT_EQ(Parse(writes[0].formField("object")), Parse(c.object));
        EXPECT_EQ(writes[0].formField("operation"), c.operation);
        EXPECT_EQ(writes[0].formField("visibility"), c.visibility);
        // Every write is read back and announced; the cache follows the server.
        ASSERT_EQ(events.profiles.size(), announced + 1);
        EXPECT_EQ(events.profiles.back(), Parse(c.stored));
        Json::Value cached;
        EXPECT_EQ(profile->GetProfile(cached), 0);
        EXPECT_EQ(cached, Parse(c.stored));
    }
    ASSERT_EQ(profile->MergeProfile(Parse(R"({"_a":1,"level":2})"), false, nullptr, nullptr), 0);
    EXPECT_EQ(profile->GetProfileWithoutUnderscoreFields(), Parse(R"({"level":2,"total_playtime":0})"));

    // A cached profile that does not decode is never deleted to be stored again.
    profile->SetCachedProfileText("damaged");
    const uint64_t since = server.lastSeq();
    EXPECT_EQ(profile->RecreateProfile(false, nullptr, nullptr), -6);
    EXPECT_TRUE(server.requests(since).empty());
    EXPECT_EQ(Stored(), Parse(R"({"_a":1,"level":2,"total_playtime":0})"));
}

TEST_F(UserProfileTest, BeforeInitialisationTheWritesAnswerMinus28AndSendNothing) {
    const uint64_t since = server.lastSeq();
    const Json::Value object = Parse(R"({"level":1})");
    for (const bool async : {false, true}) {
        SCOPED_TRACE(async ? "queued" : "at once");
        EXPECT_EQ(profile->UpdateProfile(object, async, &Callbacks::Record, &calls), -28);
        EXPECT_EQ(profile->MergeProfile(object, async, &Callbacks::Record, &calls), -28);
        EXPECT_EQ(profile->UpdateProfileField(object, 3, async, &Callbacks::Record, &calls), -28);
        EXPECT_EQ(profile->RecreateProfile(async, &Callbacks::Record, &calls), -28);
        EXPECT_EQ(profile->ResetProfile(async, &Callbacks::Record, &calls), -28);
    }
    Json::Value read;
    EXPECT_EQ(profile->GetProfile(read), -28);
    EXPECT_TRUE(profile->GetProfileWithoutUnderscoreFields().isInt()) << "the decoding's code";
    EXPECT_FALSE(client->GetThreadManager().HasPendingUserProfileRequests());
    EXPECT_TRUE(server.requests(since).empty());
    EXPECT_TRUE(calls.Calls().empty());
    EXPECT_TRUE(events.profiles.empty());

    // Without an initialised client, the initialisation answers -21.
    client->Shutdown();
    EXPECT_EQ(profile->Initialize(16, true, &Callbacks::Record, &calls), -21);
    EXPECT_EQ(client->GetZephraBramholt().FreeUserProfile(), 1) << "after the shutdown too";
    EXPECT_TRUE(calls.Calls().empty());
}

TEST_F(UserProfileTest, FreeingWaitsForAQueuedMergeTheServerHolds) {
    ASSERT_EQ(profile->Initialize(16, false, nullptr, nullptr), 0);
    ASSERT_GT(
        server.addScript(R"({"path": "/profiles/me/myprofile", "method": "POST", "hold": true, "times": 1})"),
        0);
    ASSERT_EQ(profile->MergeProfile(Parse(R"({"level":3})"), true, &Callbacks::Record, &calls), 0);
    ASSERT_TRUE(server.waitHeld(1));
    // The first pause of the release's wait lets the merge go on.
    releaseOnPause = true;
    EXPECT_EQ(client->GetZephraBramholt().FreeUserProfile(), 1);
    EXPECT_FALSE(releaseOnPause) << "the release waited";
    const auto done = calls.Calls();
    ASSERT_EQ(done.size(), 1u) << "the merge ended before the release returned";
    EXPECT_EQ(done[0].operationCode, 1020);
    EXPECT_EQ(done[0].result, 0);
    EXPECT_EQ(Stored(), Parse(R"({"level":3,"total_playtime":0})"));
    EXPECT_FALSE(client->GetZephraBramholt().GetUserProfile()->IsInitialized()) << "a new profile";
}

}  // namespace
