// The friend portrait map against a larkserver of the test's own serving the
// pictures: its loader thread downloads each picture once, Get answers only
// once a user is ready, a download under way holds the map's destruction,
// and an address that is neither https nor loopback http is never asked
// for. The players are plain sprite players here (no GL on these threads'
// test); the loader runs beside the main thread that asks: also under
// ThreadSanitizer.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "game/core/graphics/SpritePlayer.h"
#include "game/online/friends/PortraitMap.h"
#include "lib/ovsociallib/src/SocialFiles.h"
#include "server/testing/ServerFixture.h"
#include "webtools/RequestsInFlight.h"

namespace {

using game::sns::CPortraitMap;

class PortraitMapTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(server.start()) << server.lastError(); }
    void TearDown() override { EXPECT_TRUE(server.stop()) << server.errorOutput(); }

    // The real download (trusting the test's server), each address recorded;
    // players record the bytes they were made from.
    CPortraitMap::Settings Settings() {
        sociallib::DownloadLimits limits;
        limits.caFile = server.caFile();
        CPortraitMap::Settings settings;
        settings.download = [this, limits](CDynamicMemoryStream& stream, const std::string& url) {
            {
                std::lock_guard<std::mutex> guard(lock);
                asked.push_back(url);
            }
            sociallib::downloadUrlToStream(stream, url, limits);
        };
        settings.makePlayer = [this](const sociallib::SNSUserData& user) {
            const CDynamicMemoryStream& bytes = user.data();
            made[user.getValue(sociallib::SNSUserData::kId)] =
                std::string(reinterpret_cast<const char*>(bytes.getBuffer()), bytes.getSize());
            return std::make_unique<game::SpritePlayer>();
        };
        return settings;
    }
    static sociallib::SNSUserData User(const std::string& id, const std::string& picture) {
        return sociallib::SNSUserData(
            {{sociallib::SNSUserData::kId, id}, {sociallib::SNSUserData::kPicture, picture}});
    }
    std::string Picture(const std::string& name) { return server.servicesUrl() + "/files/" + name; }
    // Until every id has a player (10 s at most), asking as the main thread does.
    bool AllReady(CPortraitMap& map, const std::vector<std::string>& ids) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < until) {
            std::size_t ready = 0;
            for (const std::string& id : ids) ready += map.Has(id) ? 1 : 0;
            if (ready == ids.size()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return false;
    }
    // "1" (slow.png, held by the server once) and "2" (a.png) handed to the
    // map, which is downloading "1"; b.png served too.
    void LoadingWithTheFirstPictureHeld(CPortraitMap& map) {
        ASSERT_TRUE(server.putFile("slow.png", "slow picture"));
        ASSERT_TRUE(server.putFile("a.png", "picture a"));
        ASSERT_TRUE(server.putFile("b.png", "picture b"));
        ASSERT_GE(server.addScript(R"({"path": "/files/slow.png", "hold": true, "times": 1})"), 0);
        map.StartLoading({{"1", User("1", Picture("slow.png"))}, {"2", User("2", Picture("a.png"))}});
        ASSERT_TRUE(server.waitHeld(1));
    }
    std::size_t Asked(const std::string& url) {
        std::lock_guard<std::mutex> guard(lock);
        return static_cast<std::size_t>(std::count(asked.begin(), asked.end(), url));
    }

    larkserver_test::ServerFixture server;
    std::mutex lock;
    std::vector<std::string> asked;
    std::map<std::string, std::string> made;
};

TEST_F(PortraitMapTest, TwentyFriendsGiveTwentyPlayersEachPictureAskedForOnce) {
    CPortraitMap::Users users;
    std::vector<std::string> ids;
    for (int i = 0; i < 20; ++i) {
        const std::string id = std::to_string(1000 + i);
        ASSERT_TRUE(server.putFile("p" + id + ".png", "picture of " + id));
        users["facebook:" + id] = User(id, Picture("p" + id + ".png"));
        ids.push_back(id);
    }
    CPortraitMap map(Settings());
    map.StartLoading(users);
    ASSERT_TRUE(AllReady(map, ids));
    // Again with the same users: nothing is downloaded twice.
    map.StartLoading(users);
    map.StopLoader();
    EXPECT_EQ(map.Count(), 20u);
    game::SpritePlayer* first = nullptr;
    ASSERT_TRUE(map.Get("1000", first));
    game::SpritePlayer* again = nullptr;
    ASSERT_TRUE(map.Get("1000", again));
    EXPECT_EQ(first, again) << "one player a user, kept";
    for (const std::string& id : ids) {
        EXPECT_EQ(Asked(Picture("p" + id + ".png")), 1u) << id;
        EXPECT_EQ(made[id], "picture of " + id);
    }
    std::size_t fetched = 0;
    for (const auto& request : server.requests()) fetched += request.path.rfind("/files/p", 0) == 0 ? 1 : 0;
    EXPECT_EQ(fetched, 20u);

    // An empty list builds nothing and ends at once.
    CPortraitMap empty(Settings());
    empty.StartLoading({});
    empty.StopLoader();
    EXPECT_EQ(empty.Count(), 0u);
}

TEST_F(PortraitMapTest, GetWaitsForTheDownloadAndTheMapsEndWaitsForIt) {
    ASSERT_TRUE(server.putFile("slow.png", "slow picture"));
    ASSERT_GE(server.addScript(R"({"path": "/files/slow.png", "hold": true, "times": 2})"), 0);
    auto map = std::make_unique<CPortraitMap>(Settings());
    map->StartLoading({{"7", User("7", Picture("slow.png"))}});
    ASSERT_TRUE(server.waitHeld(1));
    game::SpritePlayer* player = nullptr;
    EXPECT_FALSE(map->Get("7", player)) << "not before its picture is stored";
    EXPECT_FALSE(map->Has("7"));
    EXPECT_EQ(server.release(), 1);
    ASSERT_TRUE(AllReady(*map, {"7"}));
    EXPECT_TRUE(map->Get("7", player));
    EXPECT_NE(player, nullptr);
    EXPECT_EQ(made["7"], "slow picture");

    // Destroyed while the server holds a picture: the end waits for the download.
    auto other = std::make_unique<CPortraitMap>(Settings());
    other->StartLoading({{"8", User("8", Picture("slow.png"))}});
    ASSERT_TRUE(server.waitHeld(1));
    std::atomic<bool> destroyed{false};
    std::thread ending([&] {
        other.reset();
        destroyed = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_FALSE(destroyed.load());
    EXPECT_EQ(server.release(), 1);
    ending.join();
    EXPECT_TRUE(destroyed.load());
}

TEST_F(PortraitMapTest, RequestAddsUsersWithoutWaitingAndGetUserCopiesTheirPictures) {
    CPortraitMap map(Settings());
    ASSERT_NO_FATAL_FAILURE(LoadingWithTheFirstPictureHeld(map));
    // Asked while a download is held: it returns at once, "2" stays pending.
    auto asking = std::async(std::launch::async, [&] {
        map.Request({{"facebook:3", User("3", Picture("b.png"))}});
    });
    const bool returned = asking.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
    EXPECT_TRUE(returned) << "Request waited for the download";
    sociallib::SNSUserData user;
    EXPECT_FALSE(map.GetUser("3", user)) << "not before its picture is stored";
    EXPECT_EQ(server.release(), 1);
    asking.wait();
    ASSERT_TRUE(AllReady(map, {"1", "2", "3"}));
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"1", "slow picture"}, {"2", "picture a"}, {"3", "picture b"}};
    for (const auto& [id, bytes] : expected) {
        ASSERT_TRUE(map.GetUser(id, user)) << id;
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(user.data().getBuffer()), user.data().getSize()),
                  bytes)
            << id;
    }

    // After the loader has ended: a new one, and a ready user is not asked for again.
    map.Request({{"4", User("4", Picture("b.png"))}, {"2", User("2", Picture("a.png"))}});
    ASSERT_TRUE(AllReady(map, {"4"}));
    ASSERT_TRUE(map.GetUser("4", user));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(user.data().getBuffer()), user.data().getSize()),
              "picture b");
    map.StopLoader();
    EXPECT_EQ(Asked(Picture("a.png")), 1u);
    EXPECT_EQ(Asked(Picture("b.png")), 2u);
    EXPECT_EQ(map.Count(), 4u);
}

TEST_F(PortraitMapTest, ANewListWhileADownloadIsHeldReturnsAtOnceAndIsLoadedAfterIt) {
    CPortraitMap map(Settings());
    ASSERT_NO_FATAL_FAILURE(LoadingWithTheFirstPictureHeld(map));
    // A friend's town summary hands the main thread a new list mid-download.
    auto starting = std::async(std::launch::async, [&] {
        map.StartLoading(
            {{"facebook:1", User("1", Picture("slow.png"))}, {"3", User("3", Picture("b.png"))}});
    });
    const bool returned = starting.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
    EXPECT_TRUE(returned) << "StartLoading waited for the download";
    EXPECT_EQ(server.release(), 1);
    starting.wait();
    ASSERT_TRUE(AllReady(map, {"1", "3"}));
    map.StopLoader();
    EXPECT_EQ(made["1"], "slow picture");
    EXPECT_EQ(made["3"], "picture b");
    EXPECT_EQ(Asked(Picture("slow.png")), 1u) << "the held picture is not asked for again";
    EXPECT_EQ(Asked(Picture("a.png")), 0u) << "a user the new list drops stays unloaded";
}

TEST_F(PortraitMapTest, OnlyHttpsAndLoopbackHttpAddressesAreAskedFor) {
    ASSERT_TRUE(server.putFile("ok.png", "fine"));
    CPortraitMap map(Settings());
    map.StartLoading({{"1", User("1", "http://example.org/p.png")},
                      {"2", User("2", "file:///etc/passwd")},
                      {"3", User("3", Picture("ok.png"))},
                      {"4", User("4", "")}});
    ASSERT_TRUE(AllReady(map, {"1", "2", "3", "4"})) << "a refused or missing picture still gives a player";
    EXPECT_EQ(asked, std::vector<std::string>{Picture("ok.png")});
    EXPECT_EQ(made["1"], "");
    EXPECT_EQ(made["2"], "");
    EXPECT_EQ(made["3"], "fine");
}

// On the counted clock no frame runs while a picture is on its way: the
// loading holds a ticket from StartLoading until every user is ready, a
// served, a held, a missing and a refused picture alike.
TEST_F(PortraitMapTest, TheLoadingHoldsATicketUntilEveryUserIsReady) {
    ASSERT_TRUE(server.putFile("served.png", "served picture"));
    ASSERT_TRUE(server.putFile("held.png", "held picture"));
    ASSERT_GE(server.addScript(R"({"path": "/files/held.png", "hold": true, "times": 1})"), 0);
    const struct {
        const char* name;
        std::string picture;
        bool held;
    } cases[] = {
        {"a served picture", Picture("served.png"), false},
        {"a held picture", Picture("held.png"), true},
        {"a missing picture", Picture("missing.png"), false},
        {"an address never asked for", "ftp://pictures.example/a.png", false},
    };
    for (const auto& c : cases) {
        ovwebtools::RequestsInFlight inFlight;
        CPortraitMap::Settings settings = Settings();
        settings.inFlight = &inFlight;
        CPortraitMap map(settings);
        map.StartLoading({{"facebook:7", User("7", c.picture)}, {"facebook:8", User("8", "")}});
        EXPECT_EQ(inFlight.Outstanding(), 1) << c.name << ": from the start";
        if (c.held) {
            ASSERT_TRUE(server.waitHeld(1)) << c.name;
            EXPECT_EQ(inFlight.Outstanding(), 1) << c.name << ": while the server holds it";
            EXPECT_EQ(server.release(), 1) << c.name;
        }
        // Given back only once both users are ready, and then for good.
        bool givenBackEarly = false;
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < until) {
            const int outstanding = inFlight.Outstanding();
            const bool ready = map.Has("7") && map.Has("8");
            if (outstanding == 0 && !ready) givenBackEarly = true;
            if (outstanding == 0 && ready) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        EXPECT_FALSE(givenBackEarly) << c.name;
        EXPECT_TRUE(map.Has("7") && map.Has("8")) << c.name;
        EXPECT_EQ(inFlight.Outstanding(), 0) << c.name;
    }
}

}  // namespace
