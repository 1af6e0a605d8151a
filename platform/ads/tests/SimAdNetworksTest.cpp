// The simulated ad networks against a larkserver of the test's own: each
// event kind as the server's outcomes script it, checked against the
// impressions and balances the server kept.
#include <gtest/gtest.h>
#include <json/value.h>

#include <algorithm>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "master_libs/Kesto/testing/StepUntil.h"
#include "platform/ads/SimAdNetworks.h"
#include "server/testing/ServerFixture.h"

namespace {

using platform::AdEvent;
using platform::AdEventKind;
using platform::AdPlacement;

const char* const kDevice = "02:00:00:00:00:07";

class SimAdNetworksTest : public ::testing::Test, public platform::AdNetworkListener {
protected:
    void SetUp() override {
        ASSERT_TRUE(server.start()) << server.lastError();
        networks = Make(server.servicesUrl());
    }
    void TearDown() override {
        networks.reset();
        EXPECT_TRUE(server.stop()) << server.lastError();
    }
    std::unique_ptr<platform::SimAdNetworks> Make(const std::string& url) {
        platform::SimAdSettings settings;
        settings.transport.serverUrl = url;
        settings.transport.caFile = server.caFile();
        settings.device = kDevice;
        auto made = std::make_unique<platform::SimAdNetworks>(settings, timers);
        made->SetListener(this);
        return made;
    }
    void OnAdEvent(const AdEvent& event) override { events.push_back(event); }
    bool PumpUntil(std::size_t count) {
        return kesto_test::StepUntil(
            [this] {
                timers.Pump();
                networks->Pump();
            },
            [this, count] { return events.size() >= count; });
    }
    void SetOutcome(const std::string& key, const std::string& json) {
        Json::Value body(Json::objectValue);
        body["entries"][key] = json;
        ASSERT_TRUE(server.control("PUT", "/simnet/ads/outcomes", body)) << server.lastError();
    }
    Json::Value Kept() {
        Json::Value reply;
        EXPECT_TRUE(server.control("GET", std::string("/simnet/ads/kept?device=02%3A00%3A00%3A00%3A00%3A07"),
                                   Json::Value(), &reply));
        return reply;
    }
    std::vector<AdEventKind> Kinds() const {
        std::vector<AdEventKind> kinds;
        for (const AdEvent& event : events) kinds.push_back(event.kind);
        return kinds;
    }

    larkserver_test::ServerFixture server;
    double now = 100.0;
    platform::MainLoopTimers timers{[this] { return now; }};
    std::unique_ptr<platform::SimAdNetworks> networks;
    std::vector<AdEvent> events;
};

TEST_F(SimAdNetworksTest, ReadyAndFailedFollowTheServersOutcome) {
    SetOutcome("TAPJOY/interstitial", R"({"outcome": "loaded", "seconds": 3})");
    SetOutcome("FLURRY/freecash", R"({"outcome": "failed"})");
    struct Case {
        const char* token;
        AdPlacement placement;
        AdEventKind expected;
    };
    const Case cases[] = {
        {"TAPJOY", AdPlacement::kInterstitial, AdEventKind::kReady},
        {"TAPJOY", AdPlacement::kFreeCash, AdEventKind::kFailed},  // not set
        {"FLURRY", AdPlacement::kFreeCash, AdEventKind::kFailed},
    };
    for (const Case& c : cases) {
        events.clear();
        networks->Fetch(c.token, c.placement);
        EXPECT_TRUE(events.empty()) << "nothing inside the call";
        ASSERT_TRUE(PumpUntil(1)) << c.token;
        EXPECT_EQ(events[0].kind, c.expected) << c.token << " " << platform::AdPlacementName(c.placement);
        EXPECT_EQ(events[0].token, c.token);
        EXPECT_EQ(events[0].placement, c.placement);
    }
    EXPECT_FALSE(networks->Show("FLURRY")) << "a failed fetch has nothing to show";
    // A server that cannot be reached: failed.
    networks = Make("https://127.0.0.1:" + std::to_string(larkserver_test::ServerFixture::closedPort()));
    events.clear();
    networks->Fetch("TAPJOY", AdPlacement::kInterstitial);
    ASSERT_TRUE(PumpUntil(1));
    EXPECT_EQ(events[0].kind, AdEventKind::kFailed);
    EXPECT_EQ(Kept()["impressions"].size(), 0u);
}

TEST_F(SimAdNetworksTest, ShownDismissedAndAwardedAsTheAdRunsItsTimeOrIsClosed) {
    SetOutcome("ADCOLONY/freecash",
               R"({"outcome": "loaded", "seconds": 3, "currency": "Rubies", "amount": 5})");
    SetOutcome("BURSTLY/interstitial", R"({"outcome": "loaded", "seconds": 30})");
    SetOutcome("TAPJOY/freecash", R"({"outcome": "loaded", "seconds": 10})");
    struct Case {
        const char* token;
        AdPlacement placement;
        bool offerWall;
        bool close;  // closed at once rather than waited for
        std::vector<AdEventKind> after;
    };
    const Case cases[] = {
        {"ADCOLONY", AdPlacement::kFreeCash, false, false, {AdEventKind::kAwarded, AdEventKind::kDismissed}},
        {"BURSTLY", AdPlacement::kInterstitial, false, true, {AdEventKind::kDismissed}},
        {"TAPJOY", AdPlacement::kFreeCash, true, false, {AdEventKind::kOfferWallClosed}},
    };
    for (const Case& c : cases) {
        events.clear();
        networks->Fetch(c.token, c.placement);
        ASSERT_TRUE(PumpUntil(1));
        ASSERT_EQ(events[0].kind, AdEventKind::kReady) << c.token;
        ASSERT_TRUE(networks->Show(c.token, c.offerWall)) << c.token;
        EXPECT_FALSE(networks->Show(c.token)) << "one ad at a time";
        EXPECT_TRUE(networks->IsShowing());
        ASSERT_TRUE(PumpUntil(3));
        EXPECT_EQ(events[1].kind, AdEventKind::kAboutToShow);
        EXPECT_EQ(events[2].kind, AdEventKind::kShown);
        // Not before its time.
        for (int i = 0; i < 5; ++i) timers.Pump(), networks->Pump();
        EXPECT_EQ(events.size(), 3u) << c.token;
        if (c.close)
            EXPECT_TRUE(networks->Close());
        else
            now += 60.0;
        ASSERT_TRUE(PumpUntil(3 + c.after.size())) << c.token;
        for (std::size_t i = 0; i < c.after.size(); ++i) EXPECT_EQ(events[3 + i].kind, c.after[i]) << c.token;
        EXPECT_FALSE(networks->IsShowing());
        EXPECT_FALSE(networks->Close()) << "nothing shows";
        now += 1.0;
    }
    EXPECT_EQ(events[3].kind, AdEventKind::kOfferWallClosed);
    // Each shown ad's impression, as its report arrives: each report goes on a
    // connection of its own, so they may arrive in any order.
    Json::Value kept;
    EXPECT_TRUE(kesto_test::StepUntil([this] { networks->Pump(); },
                                      [&] { return (kept = Kept())["impressions"].size() >= 3u; }));
    ASSERT_EQ(kept["impressions"].size(), 3u);
    std::vector<std::pair<std::string, std::string>> shown;
    for (const Json::Value& impression : kept["impressions"]) {
        shown.emplace_back(impression["token"].asString(), impression["placement"].asString());
        EXPECT_EQ(impression["device"].asString(), kDevice);
    }
    std::sort(shown.begin(), shown.end());
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[0], (std::pair<std::string, std::string>{"ADCOLONY", "freecash"}));
    EXPECT_EQ(shown[1], (std::pair<std::string, std::string>{"BURSTLY", "interstitial"}));
    EXPECT_EQ(shown[2].first, "TAPJOY");
}

TEST_F(SimAdNetworksTest, TheAwardCarriesItsCurrencyAndAmount) {
    SetOutcome("ADCOLONY/freecash",
               R"({"outcome": "loaded", "seconds": 1, "currency": "Coins x", "amount": 250})");
    networks->Fetch("ADCOLONY", AdPlacement::kFreeCash);
    ASSERT_TRUE(PumpUntil(1));
    ASSERT_TRUE(networks->Show("ADCOLONY"));
    now += 2.0;
    ASSERT_TRUE(PumpUntil(5));
    EXPECT_EQ(events[3].kind, AdEventKind::kAwarded);
    EXPECT_EQ(events[3].currency, "Coins x");
    EXPECT_EQ(events[3].amount, 250);
}

TEST_F(SimAdNetworksTest, BalancesAreTheServersAndDecreasesAreKeptThere) {
    Json::Value seed;
    seed["balances"][0]["token"] = "BURSTLY";
    seed["balances"][0]["device"] = kDevice;
    seed["balances"][0]["balance"] = 40;
    ASSERT_TRUE(server.control("PUT", "/simnet/ads/balances", seed));
    EXPECT_EQ(networks->Balance("BURSTLY"), 0) << "before the server answers";
    networks->RefreshBalance("BURSTLY");
    ASSERT_TRUE(PumpUntil(1));
    EXPECT_EQ(events[0].kind, AdEventKind::kBalance);
    EXPECT_EQ(events[0].balance, 40);
    networks->DecreaseBalance("BURSTLY", 15);
    ASSERT_TRUE(PumpUntil(2));
    EXPECT_EQ(events[1].kind, AdEventKind::kBalance);
    EXPECT_EQ(events[1].balance, 25);
    EXPECT_EQ(networks->Balance("BURSTLY"), 25);
    const Json::Value kept = Kept();
    ASSERT_EQ(kept["balances"].size(), 1u);
    EXPECT_EQ(kept["balances"][0]["balance"].asInt(), 25);
}

TEST_F(SimAdNetworksTest, AnAnswerIsReadOffThePumpingThreadAndOnlyASuccessThatReadsCounts) {
    constexpr std::size_t kLimit = 64u << 10;
    const std::string loaded = R"({"outcome": "loaded", "balance": 12, "pad": ")";
    const std::string atLimit = loaded + std::string(kLimit - loaded.size() - 2, 'x') + "\"}";
    struct Case {
        const char* token;
        int status;
        std::string body;
        AdEventKind expected;
        long long balance;
    };
    const Case cases[] = {
        {"GOOD", 200, R"({"outcome": "loaded", "balance": 12})", AdEventKind::kReady, 12},
        {"MALFORMED", 200, R"({"outcome": "loaded", "balance": 12)", AdEventKind::kFailed, 0},
        {"REFUSED", 500, R"({"outcome": "loaded", "balance": 9})", AdEventKind::kFailed, 0},
        {"ATLIMIT", 200, atLimit, AdEventKind::kReady, 12},
        {"OVERLIMIT", 200, atLimit + " ", AdEventKind::kFailed, 0},
    };
    std::mutex lock;
    std::set<std::thread::id> readers;
    platform::SimAdSettings settings;
    settings.transport.serverUrl = server.servicesUrl();
    settings.transport.caFile = server.caFile();
    settings.transport.answerLimit = kLimit;
    settings.transport.parse = [&](const std::string& body, Json::Value& value) {
        std::lock_guard<std::mutex> hold(lock);
        readers.insert(std::this_thread::get_id());
        return platform::ParseAnswerJson(body, value);
    };
    settings.device = kDevice;
    networks = std::make_unique<platform::SimAdNetworks>(settings, timers);
    networks->SetListener(this);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.token);
        Json::Value script(Json::objectValue);
        script["path"] = std::string("/simnet/ads/") + c.token + "/interstitial";
        script["status"] = c.status;
        script["body"] = c.body;
        ASSERT_GT(server.addScript(script), 0) << server.lastError();
        events.clear();
        networks->Fetch(c.token, AdPlacement::kInterstitial);
        ASSERT_TRUE(PumpUntil(1));
        EXPECT_EQ(events[0].kind, c.expected);
        EXPECT_EQ(networks->Balance(c.token), c.balance);
    }
    std::lock_guard<std::mutex> hold(lock);
    EXPECT_FALSE(readers.empty());
    EXPECT_EQ(readers.count(std::this_thread::get_id()), 0u) << "a pump read an answer";
}

}  // namespace
