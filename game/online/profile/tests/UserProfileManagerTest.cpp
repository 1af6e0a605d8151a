// The profile push of the session manager against a larkserver of the
// test's own, with the real user profile, the test's game clock and the
// game's values as the test sets them: the first push initialises the
// profile and merges every member, later ones only what changed; what the
// server stored (read-only SQL); the push clock, a failed merge's retry, the
// refresh a push queues on the main thread, the language's early push.

#include <gtest/gtest.h>
#include <json/value.h>

#include <string>
#include <thread>
#include <vector>

#include "game/online/profile/UserProfileManager.h"
#include "game/online/session/SyndraManager.h"
#include "game/online/testing/SyndraTestSupport.h"
#include "lib/zephra/source/DeviceDescription.h"
#include "lib/zephra/source/JsonAnswer.h"
#include "lib/zephra/source/UserProfile.h"
#include "lib/zephra/source/ZephraImplementation/Zephra_Bramholt.h"

namespace syndra_test {
namespace {

using game::sns::ProfileGameValues;
using game::sns::UserProfileManager;

// Unreadable text fails the test with the text shown but does not stop it: the value left behind
// is returned and the caller's comparison runs on. Bare values pass too; the ProfileDifference
// table hands in 5 and null.
Json::Value Parse(const std::string& text) {
    Json::Value value;
    EXPECT_TRUE(zephra::ReadJsonAnswer(text.data(), text.size(), zephra::JsonStrictness::kLenient, value))
        << text;
    return value;
}

// The base class supplies the server, the client and the clock; this fixture adds the game's
// values and a manager that reads them. A test calls Make itself, after it has set the clock, the
// profile's state or a server script, because the first push may start with the manager's first
// frames.
class UserProfileManagerTest : public SyndraTest {
protected:
    void SetUp() override {
        SyndraTest::SetUp();
        // An ASSERT that fails in the base SetUp returns only from that function, so without this
        // check the lines below would go on with a client that may not exist.
        if (HasFatalFailure()) return;
        ASSERT_EQ(client->Init("larkhollow"), 0);
        country = client->GetDeviceTexts()[zephra::kDeviceCountry];
        for (char& c : country)
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        game.xp = 10;
        game.level = 2;
        game.expansions = 3;
        game.energyBar = 20;
        game.coins = 100;
        game.rubies = 5;
        game.language = "EN";
        game.hasTown = true;
        game.townItems = {"cottage", "bench", "cottage"};
        game.population = 7;
    }
    // The callbacks hold the fixture, not copies: game and played are read when the manager asks
    // for them, so a test changes them between pushes without a new manager.
    void Make() {
        game::sns::SyndraHost host = Host();
        host.profile.gameLoaded = [] { return true; };
        host.profile.read = [this](ProfileGameValues& values) {
            values = game;
            return true;
        };
        // Reading the play time also resets it, so a stretch is counted once: 30 goes into the
        // first push and, with no new value set, the next reading gives 0.
        host.profile.playedSeconds = [this](std::uint32_t) { return std::exchange(played, 0u); };
        manager = std::make_unique<game::sns::CSyndraManager>(client.get(), std::move(host));
        // The listener notes the queue's size while it runs, because later frames may already have
        // worked the refresh off by the time a test looks.
        manager->Profiles()->AddPushListener([this] {
            ++pushed;
            listenerThread = std::this_thread::get_id();
            refreshesQueued = manager->ConfigQueueSize();
        });
    }
    // Frames until the merge sent since `since` was answered; its object.
    Json::Value NextMerge(std::uint64_t since) {
        std::vector<larkserver_test::LoggedRequest> merges;
        EXPECT_TRUE(FramesUntil([&] {
            // The condition runs again on each frame over the whole log since `since`; without the
            // clear, a request seen twice would count as two merges.
            merges.clear();
            for (auto& request : server.requests(since))
                if (request.method == "POST" && request.path == "/profiles/me/myprofile" &&
                    request.formField("operation") == "merge")
                    merges.push_back(request);
            // A request is logged before its answer reaches the client, so the wait also lasts
            // until the manager no longer has a push in flight.
            return !merges.empty() && !manager->Profiles()->IsInFlight();
        }));
        EXPECT_EQ(merges.size(), 1u);
        return merges.empty() ? Json::Value() : Parse(merges[0].formField("object"));
    }
    std::size_t MergesSince(std::uint64_t since) {
        std::size_t count = 0;
        for (auto& request : server.requests(since))
            if (request.method == "POST" && request.formField("operation") == "merge") ++count;
        return count;
    }
    // A few frames with nothing waited for.
    void Frames(int count = 20) {
        // Twenty frames with 3 ms between them give a push that should not happen at least 60 ms
        // to show itself; the game clock does not move meanwhile.
        for (int i = 0; i < count; ++i) {
            manager->Update(true);
            std::this_thread::sleep_for(std::chrono::milliseconds(3));
        }
    }
    Json::Value Stored() {
        const auto rows = server.sql("SELECT profile FROM storage_profiles", {});
        return rows.size() == 1 ? Parse(rows[0][0]) : Json::Value();
    }

    ProfileGameValues game;
    std::uint32_t played = 30;
    std::string country;
    int pushed = 0;
    std::size_t refreshesQueued = 0;
    std::thread::id listenerThread;
};

// Each step works on the game values and the stored profile the one before it left, so their order
// matters and the play time adds up: 30, then 35, 42, 43 and 45.
TEST_F(UserProfileManagerTest, PushesTheWholeProfileFirstThenWhatChanged) {
    // The client's start initialised a profile object; a new one is not yet.
    ASSERT_EQ(client->GetZephraBramholt().FreeUserProfile(), 1);
    ASSERT_FALSE(client->GetZephraBramholt().GetUserProfile()->IsInitialized());
    Make();
    const std::uint64_t start = server.lastSeq();
    const Json::Value first = NextMerge(start);
    EXPECT_EQ(RequestsTo("/profiles/me/myprofile", start).back().method, "GET")
        << "read back after the merge";
    EXPECT_EQ(client->GetZephraBramholt().GetUserProfile()->GetCredentialType(), 16)
        << "the manager initialised it with the device credential";
    // The counts come from the fixture: cottage stands twice in townItems and so becomes 2, rubies
    // appear as cash, and the 30 seconds played are the first total.
    const Json::Value whole = Parse(R"({"xp": 10, "language": "en", "country": ")" + country + R"(",
        "level": 2, "_total_expansions": 3, "_energy_bar_size": 20,
        "inventory": {"cash": 5, "coins": 100, "cottage": 2, "bench": 1},
        "_shire_population": 7, "total_playtime": 30})");
    EXPECT_EQ(first, whole);
    EXPECT_EQ(Stored(), whole);

    struct Step {
        const char* name;
        std::function<void(ProfileGameValues&)> change;
        std::uint32_t played;
        const char* sent;
        const char* stored;  // the members that differ from the whole profile
    };
    const Step steps[] = {
        {"an item that left the town is sent as 0",
         [](ProfileGameValues& g) {
             // The sent object holds bench alone, yet the stored inventory keeps cash, coins and
             // cottage: the server merges member by member. An item merely left out would keep its
             // old count, hence the explicit 0.
             g.townItems = {"cottage", "cottage"};
         },
         5, R"({"inventory": {"bench": 0}, "total_playtime": 35})",
         R"({"inventory": {"cash": 5, "coins": 100, "cottage": 2, "bench": 0}, "total_playtime": 35})"},
        {"nothing changed: the play time alone", [](ProfileGameValues&) {}, 7, R"({"total_playtime": 42})",
         R"({"inventory": {"cash": 5, "coins": 100, "cottage": 2, "bench": 0}, "total_playtime": 42})"},
        {"an unchanged nested object is left out", [](ProfileGameValues& g) { g.xp = 11; }, 1,
         R"({"xp": 11, "total_playtime": 43})",
         R"({"xp": 11, "inventory": {"cash": 5, "coins": 100, "cottage": 2, "bench": 0}, "total_playtime": 43})"},
        {"no town map: no inventory, no population",
         [](ProfileGameValues& g) {
             g.hasTown = false;
             g.townItems.clear();
             g.population = 0;
             // The coins change too, but without a town the whole inventory is left out, so the
             // stored 100 stays.
             g.coins = 1;
         },
         2, R"({"total_playtime": 45})",
         R"({"xp": 11, "inventory": {"cash": 5, "coins": 100, "cottage": 2, "bench": 0}, "total_playtime": 45})"},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.change(game);
        played = step.played;
        const std::uint64_t since = server.lastSeq();
        now += 601;
        EXPECT_EQ(NextMerge(since), Parse(step.sent));
        Json::Value expected = whole;
        const Json::Value changed = Parse(step.stored);
        // The assignment replaces a whole top-level member, which is why the table's stored texts
        // spell out the full inventory.
        for (const std::string& name : changed.getMemberNames()) expected[name] = changed[name];
        EXPECT_EQ(Stored(), expected);
    }
    EXPECT_EQ(pushed, 5);
}

TEST_F(UserProfileManagerTest, PushesEvery600GameSecondsAndEarlierOnlyWhenForced) {
    now = 300;
    Make();
    // Initialised, but not pushed before 600 s, forced or not.
    ASSERT_TRUE(FramesUntil([&] { return client->GetZephraBramholt().GetUserProfile()->IsInitialized(); }));
    const std::uint64_t start = server.lastSeq();
    Frames();
    manager->Profiles()->ForcePush();
    Frames();
    EXPECT_EQ(MergesSince(start), 0u);
    now = 601;
    NextMerge(start);

    // The next one waits 600 s; a language change does not.
    now = 700;
    game.language = "FR";
    played = 4;
    const std::uint64_t later = server.lastSeq();
    // At 700, 99 seconds after the push, a new language alone sends nothing; the push goes early
    // only once ForcePush is called. The stored total then grows from 30 to 34.
    Frames();
    EXPECT_EQ(MergesSince(later), 0u);
    manager->Profiles()->ForcePush();
    EXPECT_EQ(NextMerge(later), Parse(R"({"language": "fr", "total_playtime": 34})"));
}

TEST_F(UserProfileManagerTest, AFailedMergeGoesAgainASecondLaterAndOnlyASuccessCallsTheListeners) {
    // Initialised before the manager starts, so its first push meets the script.
    ASSERT_EQ(client->GetZephraBramholt().GetUserProfile()->Initialize(16, false, nullptr, nullptr), 0);
    // The script answers one merge with 500 and is then used up, so the retry reaches the normal
    // handling.
    ASSERT_GE(server.addScript(R"({"method": "POST", "path": "/profiles/me/myprofile", "times": 1,
                                   "match": {"operation": "merge"}, "status": 500})"),
              0)
        << server.lastError();
    const std::uint64_t start = server.lastSeq();
    Make();
    ASSERT_TRUE(FramesUntil([&] { return MergesSince(start) == 1 && !manager->Profiles()->IsInFlight(); }));
    Frames();
    EXPECT_EQ(MergesSince(start), 1u) << "not again within the same game second";
    EXPECT_EQ(pushed, 0);
    EXPECT_EQ(manager->ConfigQueueSize(), 0u);

    // One second is enough for the retry; a failed push does not wait the 600 seconds between
    // successful ones.
    now += 1;
    ASSERT_TRUE(FramesUntil([&] { return pushed == 1; }));
    EXPECT_EQ(MergesSince(start), 2u);
    EXPECT_EQ(listenerThread, std::this_thread::get_id()) << "the listeners run on the main thread";
    EXPECT_EQ(refreshesQueued, 1u) << "one configuration refresh queued";
    EXPECT_FALSE(UserProfileManager::IsPushInFlight());
}

TEST_F(UserProfileManagerTest, TheStoreWaitsWhileAMergeIsOnItsWay) {
    ASSERT_EQ(client->GetZephraBramholt().GetUserProfile()->Initialize(16, false, nullptr, nullptr), 0);
    ASSERT_GE(server.addScript(R"({"method": "POST", "path": "/profiles/me/myprofile", "times": 1,
                                   "match": {"operation": "merge"}, "hold": true})"),
              0)
        << server.lastError();
    Make();
    EXPECT_FALSE(UserProfileManager::IsPushInFlight());
    // The held answer freezes the push halfway: the merge has reached the server, but the manager
    // has not heard back. Both flags must stay set until the release, since
    // InAppPurchaseMgr::IsBusy reads the static one.
    ASSERT_TRUE(FramesUntil([&] { return server.held() == 1; }));
    EXPECT_TRUE(UserProfileManager::IsPushInFlight()) << "what the purchase manager reads";
    EXPECT_TRUE(manager->Profiles()->IsInFlight());
    ASSERT_EQ(server.release(), 1);
    ASSERT_TRUE(FramesUntil([&] { return pushed == 1; }));
    EXPECT_FALSE(UserProfileManager::IsPushInFlight());
}

TEST(ProfileDifference, KeepsWhatDiffers) {
    struct Case {
        const char* name;
        const char* now;
        const char* before;
        const char* difference;  // "null" for none
    };
    const Case cases[] = {
        {"equal", R"({"a": 1, "b": "x"})", R"({"a": 1, "b": "x"})", "null"},
        {"a changed number", R"({"a": 2})", R"({"a": 1})", R"({"a": 2})"},
        {"a new member", R"({"a": 1, "c": [1]})", R"({"a": 1})", R"({"c": [1]})"},
        {"arrays compared whole", R"({"c": [1, 2]})", R"({"c": [1, 3]})", R"({"c": [1, 2]})"},
        {"nested: only the changed member", R"({"o": {"x": 1, "y": 2}})", R"({"o": {"x": 1, "y": 3}})",
         R"({"o": {"y": 2}})"},
        {"an empty or null member is not sent", R"({"o": {}, "n": null})", R"({})", "null"},
        {"an old text against a new object", R"({"o": {"x": 1}})", R"({"o": "t"})", R"({"o": {"x": 1}})"},
        {"an old value that is no object", R"({"a": 1})", "5", R"({"a": 1})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Parse turns the text null into a null value, which is what the function returns when
        // nothing is left to send.
        EXPECT_EQ(game::sns::ProfileDifference(Parse(c.now), Parse(c.before)), Parse(c.difference));
    }
    // An unsigned value against a text that reads as 0.
    Json::Value now(Json::objectValue), before(Json::objectValue);
    now["u"] = Json::UInt64(0);
    before["u"] = "zero";
    EXPECT_TRUE(game::sns::ProfileDifference(now, before).isNull());
    now["u"] = Json::UInt64(4);
    EXPECT_EQ(game::sns::ProfileDifference(now, before)["u"].asUInt64(), 4u);
}

}  // namespace
}  // namespace syndra_test
