// The ad-server glue over the ad controller and larkserver, on an injected
// game clock: the language mapping, the banner gating, the polling windows
// after an offer wall or a video closed, and the credits with event 16847.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "game/ads/controller/AdServerMgr.h"
#include "game/ads/controller/FreeCashQuery.h"
#include "game/ads/controller/tests/AdControllerFixture.h"

namespace {

using game::ads::AdServerEntryPoints;
using game::ads::AdServerHost;
using game::ads::AdServerMgr;

TEST(AdLanguage, MapsTheGameLanguage) {
    const int expected[][2] = {{0, 0}, {1, 1}, {2, 4}, {3, 3}, {4, 2},   {5, 8},
                               {6, 5}, {7, 6}, {8, 7}, {9, 9}, {10, 10}, {-1, -1}};
    for (const auto& [game, ad] : expected) EXPECT_EQ(game::ads::MapGameLanguage(game), ad) << game;
}

class GlueTest : public adtest::ControllerTest {
protected:
    void SetUp() override {
        ControllerTest::SetUp();
        if (HasFatalFailure()) return;
        game::ads::FreeCashQuery::Settings cash;
        cash.redirectBase = online.redirectServer;
        cash.key = online.adServerKey;
        cash.device = adtest::Device();
        cashButton = std::make_unique<game::ads::FreeCashQuery>(*loader, cash);
        root = views.Create({0.0f, 0.0f, 480.0f, 320.0f});
    }
    void TearDown() override {
        glue.DestroyAdServerManager();
        cashButton.reset();
        ControllerTest::TearDown();
    }
    AdServerHost Host() {
        AdServerHost host;
        host.gameLanguage = [this] { return language; };
        host.gameVersion = [] { return std::string("1.2.3"); };
        host.gameCode = [] { return std::string("BRMR"); };
        host.orientation = [] { return 3; };
        host.isNetworkReachable = [this] { return reachable; };
        host.isAlertUp = [this] { return alertUp; };
        host.hasPlayer = [this] { return player; };
        host.gameSeconds = [this] { return gameSeconds; };
        host.showBanner = [this](game::ads::AdViewController& c, int lang, int x, int y, int align) {
            shown.push_back({lang, x, y, align});
            views.AddSubview(root, c.View());
            return c.ShowBanner(lang, "BRMR", x, y, align, 3);
        };
        host.removeBannerView = [this] { views.RemoveFromParent(controller->View()); };
        host.credit = [this](int coins, int rubies, int experience) {
            credits.push_back({coins, rubies, experience});
            balance += rubies;
            return true;
        };
        host.rubies = [this] { return balance; };
        host.levelValue = [] { return 7; };
        host.track = [this](int event, const std::vector<std::int64_t>& values) {
            std::vector<std::int64_t> row{event};
            row.insert(row.end(), values.begin(), values.end());
            events.push_back(row);
        };
        host.checkRewards = [this](int wall) { polls[wall].push_back(gameSeconds); };
        host.pendingClaim = [this] { return stored; };
        host.saveClaim = [this](const game::ads::BalanceClaim& claim) {
            stored = claim;
            return true;
        };
        host.settleClaim = [this](const game::ads::BalanceClaim& claim, bool credit) {
            EXPECT_TRUE(stored.has_value() && stored->id == claim.id);
            stored.reset();
            settled.push_back(claim.id + (credit ? " credited" : " dropped"));
            if (!credit) return false;
            credits.push_back({0, claim.amount, 0});
            balance += claim.amount;
            return true;
        };
        host.newClaimId = [this] { return "claim" + std::to_string(++claims); };
        return host;
    }
    void Start() {
        glue.Adopt(std::make_unique<AdServerMgr>(*controller, *cashButton, nullptr, nullptr, Host()));
    }
    // Game seconds from `from` to `to`, one Update each.
    void RunClock(std::uint32_t from, std::uint32_t to) {
        for (gameSeconds = from; gameSeconds <= to; ++gameSeconds) glue.Update();
    }

    AdServerEntryPoints glue;
    std::unique_ptr<game::ads::FreeCashQuery> cashButton;
    platform::ViewId root = 0;
    int language = 0;
    bool reachable = true, alertUp = false, player = true;
    std::uint32_t gameSeconds = 0;
    int balance = 100;
    std::vector<std::vector<int>> shown, credits;
    std::vector<std::vector<std::int64_t>> events;
    std::vector<std::uint32_t> polls[2];
    std::optional<game::ads::BalanceClaim> stored;
    std::vector<std::string> settled;
    int claims = 0;
};

TEST_F(GlueTest, EntryPointsWithoutAManagerDoNothing) {
    glue.AdServerShowBanner(0, 0);
    EXPECT_FALSE(glue.AdServerIsBannerShown());
    EXPECT_FALSE(glue.BannerRequested());
    EXPECT_FALSE(glue.AdServerShowFreeCash());
    EXPECT_FALSE(glue.AdServerIsCashButtonVisible());
    glue.OnEnterForeground();
    glue.Update();
    Settle(5);
    EXPECT_TRUE(Queries("?script=appleads.php").empty());
}

// The start: the partners and the first button query go out; the button
// shows once the server names a free-cash network and the network is reachable.
TEST_F(GlueTest, StartSendsTheButtonQuery) {
    ASSERT_TRUE(SetAnswer("appleads.php#freecash", "FREE:TAPVIDEO"));
    reachable = false;
    Start();
    ASSERT_TRUE(PumpUntil([this] { return cashButton->IsCashButtonVisible(); }));
    EXPECT_FALSE(glue.AdServerIsCashButtonVisible());
    reachable = true;
    EXPECT_TRUE(glue.AdServerIsCashButtonVisible());
    // The fixture's and the glue's: sent beside the button query, which may be answered first.
    ASSERT_TRUE(PumpUntil([this] { return Queries("?script=iadsdkinitializing.php").size() >= 2u; }));
    EXPECT_EQ(Queries("?script=iadsdkinitializing.php").size(), 2u);
    const std::size_t before = Queries("?script=appleads.php").size();
    glue.OnEnterForeground();
    ASSERT_TRUE(PumpUntil([&] { return Queries("?script=appleads.php").size() == before + 1; }));
}

// The banner gating, in the order a player meets it.
TEST_F(GlueTest, BannerGating) {
    ASSERT_TRUE(SetAnswer("appleads.php#banner", "ORVELLE"));
    SetPage("ads/appleads_view.php", R"([["Play", "goto:shop"]])");
    Start();
    // An alert up: nothing is asked, yet the banner counts as shown until hidden.
    alertUp = true;
    glue.AdServerShowBanner(0, 0);
    EXPECT_TRUE(shown.empty());
    EXPECT_TRUE(glue.AdServerIsBannerShown());
    glue.AdServerHideBanner();
    EXPECT_FALSE(glue.AdServerIsBannerShown());
    alertUp = false;
    // No network: nothing is asked either.
    reachable = false;
    glue.AdServerShowBanner(0, 0);
    EXPECT_TRUE(shown.empty());
    glue.AdServerHideBanner();
    reachable = true;
    // Spanish is asked in the ad server's index.
    language = 2;
    glue.AdServerShowBanner(0, 0);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0], (std::vector<int>{4, 0, 0, 4}));
    ASSERT_TRUE(PumpUntil([this] { return controller->BannerIsVisible(); }));
    // A visible banner of kind 2 stays untouched: no new request.
    glue.AdServerShowBanner(0, 0);
    EXPECT_EQ(shown.size(), 1u);
    EXPECT_TRUE(controller->BannerIsVisible());
    // Requested: hide-if-not-requested keeps it; after a hide it hides again.
    glue.AdServerHideBannerIfNotRequested();
    EXPECT_TRUE(controller->BannerIsVisible());
    glue.AdServerHideBanner();
    EXPECT_FALSE(controller->BannerIsVisible());
    EXPECT_EQ(views.Parent(controller->View()), 0u);
    glue.AdServerShowBanner(0, 0);
    ASSERT_TRUE(PumpUntil([this] { return controller->BannerIsVisible(); }));
    glue.AdServerHideBanner();
    glue.AdServerHideBannerIfNotRequested();
    EXPECT_FALSE(glue.AdServerIsBannerShown());
}

// The polling windows: 360 s after the offer wall closed, 180 s after the
// video network's ad, a poll at least 6 s after the last.
TEST_F(GlueTest, PollingWindows) {
    SetOutcome("TAPVIDEO/freecash", R"({"outcome": "loaded", "seconds": 1})");
    SetOutcome("FLURRY/freecash", R"({"outcome": "loaded", "seconds": 1})");
    Start();
    gameSeconds = 1000;
    glue.Update();
    EXPECT_FALSE(glue.Manager()->CheckingTapjoy());
    glue.Manager()->ShowTapjoyOffers();
    ASSERT_TRUE(PumpUntil([this] { return networks->IsShowing(); }));
    now += 1.5;
    ASSERT_TRUE(PumpUntil([this] { return controller->ShouldCheckForTJReward(); }));
    RunClock(1000, 1400);
    ASSERT_FALSE(polls[0].empty());
    EXPECT_EQ(polls[0].front(), 1006u);
    EXPECT_EQ(polls[0].back(), 1354u);
    for (std::size_t i = 1; i < polls[0].size(); ++i) EXPECT_EQ(polls[0][i] - polls[0][i - 1], 6u);
    EXPECT_FALSE(glue.Manager()->CheckingTapjoy());
    // A flag that stays up does not reopen the window.
    RunClock(1401, 1500);
    EXPECT_EQ(polls[0].back(), 1354u);

    ASSERT_TRUE(SetAnswer("appleads.php#freecash", "FREE:FLURRY"));
    ASSERT_TRUE(glue.AdServerShowFreeCash());
    ASSERT_TRUE(PumpUntil([this] { return networks->IsShowing(); }));
    now += 1.5;
    ASSERT_TRUE(PumpUntil([this] { return controller->ShouldCheckForFlurryReward(); }));
    RunClock(2000, 2300);
    ASSERT_FALSE(polls[1].empty());
    EXPECT_EQ(polls[1].front(), 2006u);
    EXPECT_EQ(polls[1].back(), 2174u);
    EXPECT_FALSE(glue.Manager()->CheckingFlurry());
}

// The credits: each with its event, or none; without a player nothing.
TEST_F(GlueTest, RewardCredits) {
    Start();
    AdServerMgr& mgr = *glue.Manager();
    using Row = std::vector<std::int64_t>;
    mgr.OnTapjoyReward({0, 5, 10});
    EXPECT_EQ(credits, (std::vector<std::vector<int>>{{0, 5, 10}}));
    EXPECT_EQ(events, (std::vector<Row>{{16847, 105, 36187, 5, 7}}));
    mgr.OnFlurryReward({30, 0, 0});
    EXPECT_EQ(credits.back(), (std::vector<int>{30, 0, 0}));
    EXPECT_EQ(events.size(), 1u);
    mgr.OnCurrencyAwarded(-1, 7);
    EXPECT_EQ(credits.size(), 2u);
    EXPECT_EQ(events.back(), (Row{16847, 105, 49605, 7, 7}));
    mgr.OnCurrencyAwarded(2, 40);
    EXPECT_EQ(credits.back(), (std::vector<int>{0, 0, 40}));
    // Out of range: nothing credited (the event still names the award).
    mgr.OnCurrencyAwarded(0, 10001);
    mgr.OnCurrencyAwarded(0, -3);
    EXPECT_EQ(credits.size(), 3u);
    player = false;
    mgr.OnTapjoyReward({0, 5, 0});
    mgr.OnCurrencyAwarded(0, 5);
    EXPECT_EQ(credits.size(), 3u);
    EXPECT_EQ(events.size(), 5u);
}

// A wall's items go through the host's record: paid once with the wall's
// event, and left at the server (false) without a player or a record.
TEST_F(GlueTest, OfferItemsArePaidThroughTheRecord) {
    std::vector<std::int64_t> paidIds;
    AdServerHost host = Host();
    host.payOffers = [&](int wall, const std::vector<game::ads::OfferItem>& items,
                         const std::function<bool(const game::ads::OfferReward&)>& credit) {
        std::vector<game::ads::OfferItem> fresh;
        for (const game::ads::OfferItem& item : items)
            if (std::find(paidIds.begin(), paidIds.end(), item.id + wall * 1000) == paidIds.end())
                fresh.push_back(item);
        if (fresh.empty()) return true;
        if (!credit(game::ads::SumOfferItems(fresh))) return false;
        for (const game::ads::OfferItem& item : fresh) paidIds.push_back(item.id + wall * 1000);
        return true;
    };
    glue.Adopt(std::make_unique<AdServerMgr>(*controller, *cashButton, nullptr, nullptr, std::move(host)));
    AdServerMgr& mgr = *glue.Manager();
    const std::vector<game::ads::OfferItem> items{{2, 5, 4}, {3, 6, 20}};
    EXPECT_TRUE(mgr.OnOfferItems(1, items));
    EXPECT_TRUE(mgr.OnOfferItems(1, items));
    EXPECT_EQ(credits, (std::vector<std::vector<int>>{{20, 4, 0}}));
    EXPECT_EQ(events, (std::vector<std::vector<std::int64_t>>{{16847, 104, 36188, 4, 7}}));
    player = false;
    EXPECT_FALSE(mgr.OnOfferItems(0, items));
    EXPECT_EQ(credits.size(), 1u);
    player = true;
    glue.DestroyAdServerManager();
    Start();
    EXPECT_FALSE(glue.Manager()->OnOfferItems(0, items)) << "no record: they stay at the server";
    EXPECT_EQ(credits.size(), 1u);
}

class ClaimTest : public GlueTest {
protected:
    void SetBalance(long long value) {
        Json::Value body(Json::objectValue);
        body["balances"][0]["token"] = "BURSTLY";
        body["balances"][0]["device"] = device;
        body["balances"][0]["balance"] = static_cast<Json::Int64>(value);
        ASSERT_TRUE(server.control("PUT", "/simnet/ads/balances", body)) << server.lastError();
    }
    long long ServerBalance() {
        Json::Value kept;
        EXPECT_TRUE(server.control("GET", "/simnet/ads/kept?device=" + device, Json::Value(), &kept));
        for (const Json::Value& entry : kept["balances"])
            if (entry["token"] == "BURSTLY") return entry["balance"].asInt64();
        return -1;
    }
    // The network tells its balance; the claim (if any) runs to its answer.
    void Refresh() {
        controller->CheckForBurstlyUpdate();
        ASSERT_TRUE(PumpUntil([this] { return glue.Manager()->ClaimInFlight(); }));
        ASSERT_TRUE(PumpUntil([this] { return !glue.Manager()->ClaimInFlight(); }));
    }
    const std::string device = adtest::Device().macUpper;
};

// A balance is claimed, applied once and credited once, with its event.
TEST_F(ClaimTest, TheBalanceIsCreditedOnceWhenTheNetworkAppliedTheClaim) {
    Start();
    SetBalance(50);
    Refresh();
    EXPECT_EQ(ServerBalance(), 0);
    EXPECT_EQ(credits, (std::vector<std::vector<int>>{{0, 50, 0}}));
    EXPECT_EQ(settled, (std::vector<std::string>{"claim1 credited"}));
    EXPECT_FALSE(stored.has_value());
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0], (std::vector<std::int64_t>{16847, 150, 36189, 50, 7}));
    // Nothing left: a later refresh credits nothing.
    controller->CheckForBurstlyUpdate();
    Settle(20);
    EXPECT_FALSE(glue.Manager()->ClaimInFlight());
    EXPECT_EQ(credits.size(), 1u);
}

// What credits nothing: a balance above the largest award or below 1, a
// claim the network refuses; a claim it never answers stays in the save and
// is credited once, when a later start sends it again.
TEST_F(ClaimTest, BadBalancesAndFaults) {
    Start();
    for (const long long value : {20000LL, -5LL}) {
        SetBalance(value);
        controller->CheckForBurstlyUpdate();
        ASSERT_TRUE(PumpUntil([&] { return controller->GetBurstlyBalance() == value; }));
        Settle(5);
        EXPECT_TRUE(credits.empty()) << value;
        EXPECT_FALSE(stored.has_value());
        EXPECT_EQ(ServerBalance(), value);
    }
    // Refused: the server knows the claim for another amount.
    SetBalance(50);
    stored = game::ads::BalanceClaim{"old", 30};
    ASSERT_GT(server.addScript(R"({"path": "/simnet/ads/BURSTLY/balance", "method": "POST", "times": 1,
                                   "status": 409, "body": "refused"})"),
              0);
    Refresh();
    EXPECT_TRUE(credits.empty());
    EXPECT_EQ(settled, (std::vector<std::string>{"old dropped"}));
    EXPECT_FALSE(stored.has_value());

    // Never answered: the claim stays; the next start sends it again, once credited.
    ASSERT_GT(server.addScript(R"({"path": "/simnet/ads/BURSTLY/balance", "method": "POST", "times": 1,
                                   "close": true})"),
              0);
    Refresh();
    ASSERT_TRUE(stored.has_value());
    EXPECT_EQ(stored->amount, 50);
    EXPECT_TRUE(credits.empty());
    glue.DestroyAdServerManager();
    Start();
    glue.Update();
    ASSERT_TRUE(glue.Manager()->ClaimInFlight());
    ASSERT_TRUE(PumpUntil([this] { return !glue.Manager()->ClaimInFlight(); }));
    EXPECT_EQ(credits, (std::vector<std::vector<int>>{{0, 50, 0}}));
    EXPECT_EQ(ServerBalance(), 0);
    // Sent again after the network applied it (a kill before its answer came):
    // the network does not lower the balance twice, the claim is credited once.
    stored = game::ads::BalanceClaim{settled.back().substr(0, settled.back().find(' ')), 50};
    credits.clear();
    glue.DestroyAdServerManager();
    Start();
    glue.Update();
    ASSERT_TRUE(PumpUntil([this] { return !glue.Manager()->ClaimInFlight(); }));
    EXPECT_EQ(credits, (std::vector<std::vector<int>>{{0, 50, 0}}));
    EXPECT_EQ(ServerBalance(), 0);
}

}  // namespace
