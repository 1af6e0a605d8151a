// The ad controller against a larkserver the test starts: the placement
// walks as the server's scripts answer them, the simulated networks'
// outcomes, the paying-user gate, cinema, the capping report, the alerts,
// and answers that do not read. Each checks the decoded queries the server kept.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "game/ads/controller/tests/AdControllerFixture.h"
#include "game/gui/NativePopupMgr.h"
#include "platform/alerts/AlertPresenter.h"

namespace {

using namespace game::ads;

// Adds nothing to the shared fixture; it only names the suite. A test sets the server's answer
// first, then asks the controller for a placement, then pumps until a state changes, because every
// request ends later than the call that starts it.
class AdControllerTest : public adtest::ControllerTest {};

TEST_F(AdControllerTest, AnInterstitialWalksItsListToTheFirstNetworkThatShows) {
    // Outcomes are set per network and placement and hold for the whole test; only the server's
    // list changes from case to case.
    SetOutcome("TAPJOY/interstitial", R"({"outcome": "loaded", "seconds": 3})");
    SetOutcome("CHARTBOOST/interstitial", R"({"outcome": "failed"})");
    SetOutcome("BURSTLY/interstitial", R"({"outcome": "failed"})");
    struct Case {
        const char* answer;
        const char* shown;  // the network whose ad shows; empty: none
        const char* log;    // a line the walk logs
    };
    // The first four cases end on TAPJOY, each after a different kind of miss: none, a failed
    // load, a network skipped, then a failed load and an unknown name. The last three run out of
    // networks or never had any.
    const Case cases[] = {
        {"INTERSTITIALS:TAPJOY", "TAPJOY", "Tapjoy FullScreenAd loaded"},
        {"INTERSTITIALS:CHARTBOOST|TAPJOY", "TAPJOY", "failure to load interstitial"},
        {"INTERSTITIALS:YUME|TAPJOY", "TAPJOY", "YUME interstitials not activated in AdsServer, skipping!"},
        {"INTERSTITIALS:BURSTLY|NOSUCH|TAPJOY", "TAPJOY", "Failed to load interstitial: BURSTLY"},
        {"INTERSTITIALS:CHARTBOOST|NOSUCH", "", "failure to load interstitial"},
        {"INTERSTITIALS:", "", ""},
        {"NONE", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        ASSERT_TRUE(SetAnswer("appleads.php#interstitials", c.answer));
        // Both records are emptied for each case, so the state sequence and the log line checked
        // below can only come from this walk.
        states.clear();
        logged.clear();
        // True means only that the request was started. Whether an ad shows is known after the
        // answer is read, so even the cases that show nothing pass here.
        ASSERT_TRUE(controller->ShowInterstitial(0, "BRMR"));
        EXPECT_EQ(controller->InterstitialState(), 1);
        EXPECT_EQ(controller->GetInterstitialsState(), 0);
        if (*c.shown != 0) {
            // 4 is the state while an ad is up; 1, checked just above, is the state while the
            // request runs.
            ASSERT_TRUE(PumpUntil([&] { return controller->InterstitialState() == 4; }));
            EXPECT_EQ(controller->GetInterstitialsState(), 1);
            EXPECT_TRUE(networks->IsShowing());
            EXPECT_TRUE(controller->IsInShowFreeCash()) << "the full-screen ad pauses the game";
            // The list is dropped as soon as an ad shows, so closing the ad finds no names left to
            // walk.
            EXPECT_FALSE(controller->HasInterstitialList());
            ASSERT_TRUE(networks->Close());
        }
        // Both conditions are needed before the next case: the controller must be idle to accept a
        // new request, and the simulated ad must have left the screen.
        ASSERT_TRUE(
            PumpUntil([&] { return controller->InterstitialState() == 0 && !networks->IsShowing(); }));
        // Gives late callbacks time to arrive, so that a state reported once too often would be in
        // the list when it is compared.
        Settle(5);
        EXPECT_EQ(controller->GetInterstitialsState(), 2);
        EXPECT_FALSE(controller->IsInShowFreeCash());
        // State 1 is reported only when an ad shows. CHARTBOOST|NOSUCH therefore gives 0, 2, while
        // CHARTBOOST|TAPJOY gives 0, 1, 2.
        const std::vector<int> expected = *c.shown != 0 ? std::vector<int>{0, 1, 2} : std::vector<int>{0, 2};
        EXPECT_EQ(states, expected);
        if (*c.log != 0) {
            EXPECT_TRUE(Logged(c.log));
        }
    }
    const std::vector<Json::Value> sent = PlacementQueries("interstitials");
    // One query per case, seven in all, however many names a list holds: the walk goes through a
    // single answer and never asks the server for the next network.
    ASSERT_EQ(sent.size(), std::size(cases));
    EXPECT_EQ(Value(sent[0], "game_code"), "BRMR");
    EXPECT_EQ(Value(sent[0], "udid"), adtest::Device().macUpper);
    EXPECT_EQ(Value(sent[0], "lg"), "EN");
    EXPECT_EQ(Value(sent[0], "game_ver"), "1.2.3");
    EXPECT_EQ(Value(sent[0], "igp_rev"), "2");
    // The plain call sends no tags key at all, unlike ShowInterstitialWithTags, whose value the
    // next test checks.
    EXPECT_EQ(Value(sent[0], "tags"), "<absent>");
    // The server kept one impression of each ad shown.
    Json::Value kept;
    ASSERT_TRUE(server.control("GET", "/simnet/ads/kept", Json::Value(), &kept));
    // Four of the seven cases show an ad. The networks that failed on the way there add no
    // impression.
    EXPECT_EQ(kept["impressions"].size(), 4u);
}

TEST_F(AdControllerTest, TheMakersPageShowsAsAnInterstitialAndEndsIt) {
    ASSERT_TRUE(SetAnswer("appleads.php#interstitials", "INTERSTITIALS:ORVELLE"));
    // The page has one link, whose target is "exit:"; following it is what closes the page.
    SetPage("ads/interstitial_view.php", R"([["Close", "exit:"]])");
    ASSERT_TRUE(controller->ShowInterstitialWithTags("town"));
    // The maker's page reaches the same state 4 as a network's ad, though it is shown by the
    // interstitial object and not by the simulated networks.
    ASSERT_TRUE(PumpUntil([&] { return controller->InterstitialState() == 4; }));
    EXPECT_TRUE(interstitial->IsOnScreen());
    EXPECT_FALSE(controller->IsInShowFreeCash()) << "the game runs on under the maker's interstitial";
    // The test closes the page as a player would, through its link, so the controller has to learn
    // of the end from the page.
    ASSERT_TRUE(interstitial->View()->TapLink("Close"));
    ASSERT_TRUE(PumpUntil([&] { return controller->InterstitialState() == 0; }));
    EXPECT_FALSE(interstitial->IsInInterstitial());
    // The same sequence as for a network's ad, so an observer needs no separate case for the
    // maker's page.
    EXPECT_EQ(states, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(Value(PlacementQueries("interstitials")[0], "tags"), "town");
}

TEST_F(AdControllerTest, AnInterstitialIsRefusedDuringFreeCashAndAFailedRequestReturnsToIdle) {
    ASSERT_TRUE(SetAnswer("appleads.php#freecash", "FREE:ADCOLONY"));
    // The video is long enough to stay up through the check below; the test ends it with Close.
    SetOutcome("ADCOLONY/freecash", R"({"outcome": "loaded", "seconds": 30})");
    ASSERT_TRUE(controller->ShowFreeCash(0, "BRMR", 3));
    // Checked right after the call, before any pumping, so the refusal comes from the request in
    // progress and not from a video on the screen.
    EXPECT_FALSE(controller->ShowInterstitial(0, "BRMR")) << "while the free-cash request runs";
    ASSERT_TRUE(PumpUntil([&] { return controller->IsInShowFreeCash(); }));
    EXPECT_FALSE(controller->ShowInterstitial(0, "BRMR")) << "while the video is up";
    networks->Close();
    ASSERT_TRUE(PumpUntil([&] { return !controller->IsInShowFreeCash(); }));
    // Both refusals happen before a query is made: the server has no interstitial query to show
    // for them.
    EXPECT_EQ(PlacementQueries("interstitials").size(), 0u) << "nothing sent";
    // A server that cannot be reached: back to idle, askable again.
    Make("https://127.0.0.1:" + std::to_string(larkserver_test::ServerFixture::closedPort()));
    // The call still returns true, as the connection fails only later. The failure shows as a
    // logged error and a return to state 0.
    ASSERT_TRUE(controller->ShowInterstitial(0, "BRMR"));
    ASSERT_TRUE(PumpUntil([&] { return controller->InterstitialState() == 0; }));
    EXPECT_TRUE(Logged("error : "));
    // Being accepted again is the real proof of idle: a request left marked as running would have
    // this call refused.
    EXPECT_TRUE(controller->ShowInterstitial(0, "BRMR"));
}

TEST_F(AdControllerTest, FreeCashWalksItsListAndFallsBackToTheAlert) {
    // With ADCOLONY failing, a list that names only it must end in the alert, and the longer list
    // must go past it to BURSTLY.
    SetOutcome("ADCOLONY/freecash", R"({"outcome": "failed"})");
    SetOutcome("BURSTLY/freecash", R"({"outcome": "loaded", "seconds": 2})");
    struct Case {
        const char* answer;
        const char* shown;  // the network that takes the screen; empty: the alert
    };
    // The case with an unknown name and a failing network before BURSTLY comes last on purpose:
    // the log is cleared in each pass, and the check after the loop looks for that case's warning.
    const Case cases[] = {
        {"FREE:", ""},  // one empty token, unknown
        {"NONE", ""},  {"", ""}, {"FREE:ADCOLONY", ""}, {"FREE:NOSUCH|ADCOLONY|BURSTLY", "BURSTLY"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        ASSERT_TRUE(SetAnswer("appleads.php#freecash", c.answer));
        alerts.clear();
        logged.clear();
        ASSERT_TRUE(controller->ShowFreeCash(0, "BRMR", 3));
        // The call marks free cash as active at once, before any answer, and this is what refuses
        // the second call on the next line.
        EXPECT_TRUE(controller->IsCallToFreeCashActive());
        EXPECT_FALSE(controller->ShowFreeCash(0, "BRMR", 3)) << "while one runs";
        if (*c.shown != 0) {
            ASSERT_TRUE(PumpUntil([&] { return controller->IsInShowFreeCash(); }));
            // As with interstitials, the remaining names are dropped once a network has the
            // screen.
            EXPECT_FALSE(controller->HasFreeCashList());
            EXPECT_FALSE(controller->ShowFreeCash(0, "BRMR", 3)) << "while it shows";
            // The video lasts 2 seconds; moving the test's clock 5 ahead lets it end by itself,
            // with no call to Close.
            now += 5.0;
            ASSERT_TRUE(PumpUntil([&] { return !controller->IsInShowFreeCash(); }));
            EXPECT_TRUE(alerts.empty());
        } else {
            ASSERT_TRUE(PumpUntil([&] { return !alerts.empty(); }));
            Settle(5);
            // The whole list is compared after settling, so a second alert for the same walk would
            // fail here. Each entry is the message and the button joined by a bar.
            EXPECT_EQ(alerts, std::vector<std::string>{
                                  "No free cash available at the moment. Please try again later|OK"});
        }
        EXPECT_FALSE(controller->IsCallToFreeCashActive());
        EXPECT_FALSE(controller->HasFreeCashList());
    }
    EXPECT_TRUE(Logged("freecash script: Warning!  NOSUCH not known"));
    const std::vector<Json::Value> sent = PlacementQueries("freecash");
    // Five queries for five cases, although the loop calls ShowFreeCash more often than that.
    ASSERT_EQ(sent.size(), std::size(cases)) << "a refused request sends nothing";
    EXPECT_NE(Value(sent[0], "qainf").find("_BURSTLY_INTERSTITIAL_ZONEID_1_CHARTBOOST_APPID_"),
              std::string::npos);
}

TEST_F(AdControllerTest, TheMakersOffersPageUnavailableMovesToTheOfferWallWhichPausesUntilItCloses) {
    ASSERT_TRUE(SetAnswer("appleads.php#freecash", "FREE:OV_VIDEOSWALL|TAPVIDEO"));
    // The offers page answers "unavailable:" before it shows.
    ASSERT_TRUE(SetAnswer("freecash/ro_view.php", R"({"redirect": "unavailable:"})"));
    // Ten minutes, so the wall cannot run out during the test and only Close ends it.
    SetOutcome("TAPVIDEO/freecash", R"({"outcome": "loaded", "seconds": 600})");
    ASSERT_TRUE(controller->ShowFreeCash(0, "BRMR", 3));
    ASSERT_TRUE(PumpUntil([&] { return networks->IsShowing(); }));
    // The page was really asked for, once. The move to TAPVIDEO thus comes from its "unavailable:"
    // answer and not from the name being skipped.
    EXPECT_EQ(Queries("?script=freecash/ro_view.php").size(), 1u);
    // The interstitial must be free again after the refusal, or it would still count as in use
    // under the offer wall.
    EXPECT_FALSE(interstitial->IsInInterstitial());
    EXPECT_TRUE(controller->IsInShowFreeCash());
    EXPECT_FALSE(controller->ShowFreeCash(0, "BRMR", 3)) << "while the offer wall is up";
    Settle(20);
    EXPECT_TRUE(controller->IsInShowFreeCash()) << "until it closes";
    // The reward poll is not raised by showing the wall; it is raised when the wall closes, as
    // checked below.
    EXPECT_FALSE(controller->ShouldCheckForTJReward());
    networks->Close();
    ASSERT_TRUE(PumpUntil([&] { return !controller->IsInShowFreeCash(); }));
    EXPECT_TRUE(controller->ShouldCheckForTJReward()) << "closing raises the reward poll";
    ASSERT_TRUE(SetAnswer("appleads.php#freecash", "NONE"));
    ASSERT_TRUE(controller->ShowFreeCash(0, "BRMR", 3));
    // Tested before any pumping, so the flag is lowered by the call itself and does not wait for
    // the server's answer.
    EXPECT_FALSE(controller->ShouldCheckForTJReward()) << "a new request lowers it";
    // The request must end before the next part, since ShowFreeCash refuses a call while one is
    // active.
    ASSERT_TRUE(PumpUntil([&] { return !controller->IsCallToFreeCashActive(); }));
    // The maker's videos page that shows pauses the game until it closes.
    ASSERT_TRUE(SetAnswer("appleads.php#freecash", "FREE:OV_DIRECTVIDEOS"));
    SetPage("freecash/rv_view.php", R"([["Close", "exit:"]])");
    ASSERT_TRUE(controller->ShowFreeCash(0, "BRMR", 3));
    ASSERT_TRUE(PumpUntil([&] { return interstitial->IsOnScreen(); }));
    // The maker's videos page pauses the game, whereas the maker's interstitial in the earlier
    // test lets it run on.
    EXPECT_TRUE(controller->IsInShowFreeCash());
    EXPECT_FALSE(controller->HasFreeCashList());
    ASSERT_TRUE(interstitial->View()->TapLink("Close"));
    ASSERT_TRUE(PumpUntil([&] { return !controller->IsInShowFreeCash(); }));
    // A connection that cannot be made: the alert, and free cash askable again.
    Make("https://127.0.0.1:" + std::to_string(larkserver_test::ServerFixture::closedPort()));
    alerts.clear();
    ASSERT_TRUE(controller->ShowFreeCash(0, "BRMR", 3));
    ASSERT_TRUE(PumpUntil([&] { return !controller->IsCallToFreeCashActive(); }));
    // A failed connection ends in the same way as an empty walk, with a single alert, and the call
    // on the next line shows that no flag stays set.
    EXPECT_EQ(alerts.size(), 1u);
    EXPECT_TRUE(controller->ShowFreeCash(0, "BRMR", 3));
}

// What the two callbacks deliver, in order of arrival. The controller hands it back as the untyped
// caller pointer; the lambdas capture nothing, so that pointer is their only way to it.
struct AwardSeen {
    std::vector<std::pair<int, int>> awards;
    std::vector<long> balances;
};

TEST_F(AdControllerTest, AwardsAndBalancesReachTheObservers) {
    AwardSeen seen;
    controller->SetAdColonyAwardedVCashCallback(
        [](void* caller, int kind, int amount) {
            static_cast<AwardSeen*>(caller)->awards.emplace_back(kind, amount);
        },
        &seen);
    controller->SetBurstlyUpdatedCashCallback(
        [](void* caller, long balance) { static_cast<AwardSeen*>(caller)->balances.push_back(balance); },
        &seen);
    // Set once for all cases: the list stays the same and only the network's outcome, with its
    // currency and amount, changes.
    ASSERT_TRUE(SetAnswer("appleads.php#freecash", "FREE:ADCOLONY"));
    struct Case {
        const char* currency;
        int amount;
        int kind;  // -9: nothing credited
    };
    // The kind follows the currency's name: 0 for rubies, 1 for coins, 2 for XP. An unknown name
    // still reaches the observer, as -1. The amount decides whether anything is credited: 10000
    // passes, while 0 and 10001 are refused.
    const Case cases[] = {
        {"Rubies", 5, 0}, {"Coins pack", 100, 1}, {"XP", 10000, 2},
        {"Gems", 3, -1},  {"Rubies", 0, -9},      {"Rubies", 10001, -9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.currency) + " " + std::to_string(c.amount));
        // The currency is pasted into the JSON as it stands, so a new case must not use quotes or
        // backslashes in its name.
        SetOutcome("ADCOLONY/freecash", std::string(R"({"outcome": "loaded", "seconds": 1, "currency": ")") +
                                            c.currency + "\", \"amount\": " + std::to_string(c.amount) + "}");
        seen.awards.clear();
        ASSERT_TRUE(controller->ShowFreeCash(0, "BRMR", 3));
        ASSERT_TRUE(PumpUntil([&] { return controller->IsInShowFreeCash(); }));
        // Goes past the one-second video, so that it ends as watched.
        now += 2.0;
        ASSERT_TRUE(PumpUntil([&] { return !controller->IsInShowFreeCash(); }));
        Settle(5);
        if (c.kind == -9) {
            EXPECT_TRUE(seen.awards.empty());
        } else {
            // Exactly one award for each video; the settling above leaves time for a repeated one
            // to show up.
            ASSERT_EQ(seen.awards.size(), 1u);
            EXPECT_EQ(seen.awards[0], std::make_pair(c.kind, c.amount));
        }
    }
    EXPECT_TRUE(Logged("AC award refused: 10001"));
    // Balances: the server's, observed only when not zero.
    controller->CheckForBurstlyUpdate();
    // No callback is expected, so there is no condition to wait for; a fixed, longer settling
    // gives the server's answer time to arrive.
    Settle(40);
    EXPECT_TRUE(seen.balances.empty()) << "a zero balance";
    Json::Value seed;
    seed["balances"][0]["token"] = "BURSTLY";
    // The balance is kept per token and device, and the device is the same value that the
    // placement queries send as udid.
    seed["balances"][0]["device"] = adtest::Device().macUpper;
    seed["balances"][0]["balance"] = 30;
    ASSERT_TRUE(server.control("PUT", "/simnet/ads/balances", seed));
    controller->CheckForBurstlyUpdate();
    ASSERT_TRUE(PumpUntil([&] { return !seen.balances.empty(); }));
    EXPECT_EQ(seen.balances[0], 30);
    // The second balance comes from this call: 30 less 12 is 18, and the observer is told as it
    // was for the first.
    controller->DecreaseBurstlyBalance(12);
    ASSERT_TRUE(PumpUntil([&] { return seen.balances.size() == 2; }));
    EXPECT_EQ(controller->GetBurstlyBalance(), 18);
}

TEST_F(AdControllerTest, ThePayingUserGateHoldsInterstitials) {
    ASSERT_TRUE(SetAnswer("appleads.php#interstitials", "NONE"));
    struct Case {
        const char* answer;  // of "ads_server.php"
        bool answered;
        bool allowed;  // after the answer
    };
    // For a paying user, an interstitials flag that is set holds interstitials back and a zero
    // lets them through; the banners value has no part in it. The last two answers are not JSON
    // objects, so the check counts as unanswered.
    const Case cases[] = {
        {R"({"banners": "1", "interstitials": "0"})", true, true},
        {R"({"banners": 0, "interstitials": 1})", true, false},
        {R"({"interstitials": "1"})", true, false},
        {"[1, 2]", false, false},
        {"not json", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        ASSERT_TRUE(SetAnswer("ads_server.php", c.answer));
        logged.clear();
        controller->SetIsPAU(false);
        EXPECT_TRUE(controller->ShowInterstitial(0, "BRMR")) << "not a paying user: no gate";
        // The ungated request must finish first; otherwise the refusal tested below could come
        // from it and not from the check.
        ASSERT_TRUE(PumpUntil([&] { return controller->InterstitialState() == 0; }));
        // Setting the flag starts the check at once, and interstitials are refused until it ends.
        controller->SetIsPAU(true);
        EXPECT_TRUE(controller->IsPayingUserCheckRunning());
        EXPECT_FALSE(controller->ShowInterstitial(0, "BRMR"));
        EXPECT_TRUE(Logged("interstitial skipped:PAU check in progress"));
        ASSERT_TRUE(PumpUntil([&] { return !controller->IsPayingUserCheckRunning(); }));
        // A check can stop running without being done: an unreadable answer ends it but leaves the
        // user unverified.
        EXPECT_EQ(controller->IsPayingUserCheckDone(), c.answered);
        const bool sent = controller->ShowInterstitial(0, "BRMR");
        if (!c.answered) {
            EXPECT_FALSE(sent);
            EXPECT_TRUE(Logged("interstitial skipped:PAU verification failed."));
            // The refused request itself restarts the check, so a failed verification is tried
            // again the next time an interstitial is wanted.
            EXPECT_TRUE(controller->IsPayingUserCheckRunning()) << "the check starts again";
            // Waits for the restarted check too, so that it does not run on into the next case.
            ASSERT_TRUE(PumpUntil([&] { return !controller->IsPayingUserCheckRunning(); }));
        } else {
            EXPECT_EQ(sent, c.allowed);
            if (!c.allowed) {
                EXPECT_TRUE(Logged("interstitial skipped:PAU"));
            }
        }
        ASSERT_TRUE(PumpUntil([&] { return controller->InterstitialState() == 0; }));
    }
    const Json::Value checks = Queries("?script=ads_server.php");
    // A lower bound: each of the five cases starts a check, and the unreadable answers start
    // another.
    ASSERT_GE(checks.size(), 5u);
    EXPECT_EQ(Value(checks[0], "check_pau"), "1");
    EXPECT_EQ(Value(checks[0], "game_ver"), "1.2.3");
}

TEST_F(AdControllerTest, CinemaClearsItsFlagsAndTheCappingReportIsSent) {
    // An unknown name, an empty list and an answer without the prefix: three ways to show nothing,
    // and each must clear the active flag.
    for (const char* answer : {"CINEMA:NOSUCH", "CINEMA:", "NONE"}) {
        SCOPED_TRACE(answer);
        ASSERT_TRUE(SetAnswer("appleads.php#cinema", answer));
        ASSERT_TRUE(controller->ShowCinema(0, "BRMR"));
        EXPECT_FALSE(controller->ShowCinema(0, "BRMR")) << "while one runs";
        ASSERT_TRUE(PumpUntil([&] { return !controller->IsCallToCinemaActive(); }));
        EXPECT_FALSE(controller->IsInCinema()) << "nothing shown: cinema askable again";
    }
    ASSERT_TRUE(SetAnswer("appleads.php#cinema", "CINEMA:ORVELLE"));
    ASSERT_TRUE(controller->ShowCinema(0, "BRMR"));
    ASSERT_TRUE(PumpUntil([&] { return interstitial->IsOnScreen(); }));
    EXPECT_TRUE(controller->IsInCinema());
    // 3 is the type the interstitial has while it shows cinema; the last test in the file relies
    // on it as well.
    EXPECT_EQ(interstitial->Type(), 3);
    interstitial->QuitInterstitial();
    // There is no pumping in between, so the cinema flag falls within the call to
    // QuitInterstitial.
    EXPECT_FALSE(controller->IsInCinema());
    // Three answers that show nothing and one that does; the refused second calls send no query.
    EXPECT_EQ(PlacementQueries("cinema").size(), 4u);

    controller->CappVideoForProvider("ADCOLONY");
    ASSERT_TRUE(PumpUntil([&] { return Queries("?script=ads_capping.php").size() == 1; }));
    // The text is compared whole, so the order of the keys counts as well as their values.
    EXPECT_EQ(Queries("?script=ads_capping.php")[0]["query"].asString(),
              "game=BRMR&udid=" + adtest::Device().macUpper + "&idfa=" + adtest::Device().advertisingId +
                  "&idfv=" + adtest::Device().vendorId + "&provider=ADCOLONY");
    // The start-up query.
    const Json::Value start = Queries("?script=iadsdkinitializing.php");
    // One controller was made in this test, and it sent this query once.
    ASSERT_EQ(start.size(), 1u);
    EXPECT_EQ(Value(start[0], "ver"), "1.7.0");
    EXPECT_EQ(Value(start[0], "dt"), "0");
    EXPECT_EQ(Value(start[0], "g_ver"), "1.2.3");
}

// The alert's texts, shown through the game's queue and pressed there.
class RecordingPresenter : public platform::AlertPresenter {
public:
    // Keeps the content for the checks and the handler for PressButton. Nothing is pressed here,
    // so the test decides when the player answers.
    void Show(const platform::AlertContent& alert, ButtonHandler onButton) override {
        shown.push_back(alert);
        handler = std::move(onButton);
    }
    // Drops the handler without calling it: a dismissed alert counts as gone, not as answered.
    void Dismiss() override { handler = nullptr; }
    // The handler doubles as the showing flag, so whatever ends an alert must clear it.
    bool IsShowing() const override { return handler != nullptr; }
    // Only index 0 is accepted, as the alerts here have a single button; with no alert up the
    // press is refused.
    bool PressButton(int index) override {
        if (!handler || index != 0) return false;
        // The handler is moved out and cleared before it is called. If the call shows the next
        // alert, Show stores a new handler, and clearing afterwards would wipe that one.
        ButtonHandler pressed = std::move(handler);
        handler = nullptr;
        pressed(index);
        return true;
    }
    std::vector<platform::AlertContent> shown;
    ButtonHandler handler;
};

TEST(AdAlerts, TheNoFreeCashAlertSpeaksTheLanguageAndItsButtonIsPressedInTheQueue) {
    struct Case {
        int language;
        const char* message;
        const char* button;
    };
    // Indexes 4, 5 and 10 have texts of their own; 12 and -1 lie outside the known languages and
    // fall back to the text of index 0.
    const Case cases[] = {
        {0, "No free cash available at the moment. Please try again later", "OK"},
        {4, "No hay billetes gratis disponibles en estos momentos. Vuelve a intentarlo más tarde.", "Acep."},
        {5, "無料キャッシュは現在ありません。後ほどもう一度お試しください。", "OK"},
        {10, "Şu anda ücretsiz para yok. Lütfen sonra tekrar dene.", "OK"},
        {12, "No free cash available at the moment. Please try again later", "OK"},
        {-1, "No free cash available at the moment. Please try again later", "OK"},
    };
    RecordingPresenter presenter;
    // AddNativePopup below takes no queue, yet its popups turn up in this one, so it has to exist
    // before the first call.
    game::NativePopupMgr queue(&presenter, nullptr);
    for (const Case& c : cases) {
        const AdAlertText text = NoFreeCashAlert(c.language);
        EXPECT_STREQ(text.message, c.message) << c.language;
        EXPECT_STREQ(text.button, c.button) << c.language;
        // The alert's only button is passed as the cancel caption, which is why the presenter sees
        // no other button.
        game::AddNativePopup(text.message, nullptr, text.button, false, nullptr, nullptr);
        ASSERT_TRUE(presenter.IsShowing());
        EXPECT_EQ(presenter.shown.back().message, c.message);
        EXPECT_EQ(presenter.shown.back().cancelCaption, c.button);
        EXPECT_FALSE(presenter.shown.back().hasOtherButton);
        EXPECT_TRUE(presenter.PressButton(0));
        // The press must take the popup out of the queue, or the next language's alert would have
        // to wait behind it.
        EXPECT_TRUE(queue.GetQueue().empty()) << c.language;
    }
    EXPECT_STREQ(
        NoConnectionAlert(5).message,
        "インターネット接続を利用できません\nデバイスがインターネットに接続されているかご確認ください");
    EXPECT_STREQ(NoConnectionAlert(4).button, "Acep.");
    // Index 11 has no text of its own and gets that of index 0, in step with its language code,
    // EN, below.
    EXPECT_STREQ(NoConnectionAlert(11).message, NoConnectionAlert(0).message);
    EXPECT_STREQ(ControllerLanguageCode(10), "TR");
    EXPECT_STREQ(ControllerLanguageCode(11), "EN");
}

TEST(AdAnswers, PlacementAnswersAndPayingUserJsonReadAsTheirRules) {
    // One vector serves all the calls; the exact comparisons show that each successful split
    // replaces what the last one left.
    std::vector<std::string> tokens;
    EXPECT_TRUE(SplitPlacementAnswer("FREE:", "FREE:", tokens));
    EXPECT_EQ(tokens, std::vector<std::string>{""});
    // An empty place between two separators stays as a token, so the walk meets it as an unknown
    // name.
    EXPECT_TRUE(SplitPlacementAnswer("FREE:A||B", "FREE:", tokens));
    EXPECT_EQ(tokens, (std::vector<std::string>{"A", "", "B"}));
    EXPECT_TRUE(SplitPlacementAnswer("FREE:" + std::string(10000, '|'), "FREE:", tokens));
    // A list with n separators has n + 1 tokens: 10000 give 10001.
    EXPECT_EQ(tokens.size(), 10001u);
    EXPECT_FALSE(SplitPlacementAnswer("free:A", "FREE:", tokens)) << "case-sensitive";
    EXPECT_FALSE(SplitPlacementAnswer("", "FREE:", tokens));
    struct Award {
        const char* currency;
        int kind;
    };
    // The name is matched by its beginning and with its case: "Rubies5" still counts as rubies,
    // "rubies" does not, and "X" is too short for XP.
    for (const Award& a : {Award{"Rubies", 0}, Award{"Rubies5", 0}, Award{"Coins", 1}, Award{"XP", 2},
                           Award{"rubies", -1}, Award{"", -1}, Award{"X", -1}})
        EXPECT_EQ(AwardKind(a.currency), a.kind) << a.currency;
    // Both start as true, so an answer that is refused but still wrote a value would be noticed.
    bool banners = true, interstitials = true;
    // Only a complete JSON object is accepted; an array, a bare value, a cut-off object or text
    // after the object are all refused.
    for (const char* bad : {"", "[]", "1", "\"x\"", "{", "{} x", "null"})
        EXPECT_FALSE(ReadPayingUserAnswer(bad, banners, interstitials)) << bad;
    EXPECT_TRUE(banners) << "left as they were";
    EXPECT_TRUE(
        ReadPayingUserAnswer(R"({"banners": {"x": 1}, "interstitials": true})", banners, interstitials));
    // An object is no usable flag value and reads as false, without making the whole answer fail.
    EXPECT_FALSE(banners);
    EXPECT_TRUE(interstitials);
}

TEST_F(AdControllerTest, AWalkOverAnAnswerOfTenThousandSeparatorsEndsWithTheFallback) {
    // Gives 10001 tokens, none of them a known network. A walk that nested a call for each skipped
    // token would go that deep; this one must reach its end and show the alert.
    ASSERT_TRUE(SetAnswer("appleads.php#freecash", "FREE:" + std::string(10000, '|')));
    ASSERT_TRUE(controller->ShowFreeCash(0, "BRMR", 3));
    ASSERT_TRUE(PumpUntil([&] { return !alerts.empty(); }));
    EXPECT_FALSE(controller->HasFreeCashList());
    ASSERT_TRUE(SetAnswer("appleads.php#interstitials", "INTERSTITIALS:" + std::string(10000, '|')));
    ASSERT_TRUE(controller->ShowInterstitial(0, "BRMR"));
    // An interstitial has no alert to wait for, so the return to state 0 marks the end of the
    // walk.
    ASSERT_TRUE(PumpUntil([&] { return controller->InterstitialState() == 0; }));
    EXPECT_FALSE(controller->HasInterstitialList());
}

}  // namespace

namespace {

TEST_F(AdControllerTest, TheMakersPageRefusedWhileAnotherIsOpenMovesToTheNextNetwork) {
    // Cinema opens the maker's page first, so that the page is taken when the interstitial list
    // asks for it.
    ASSERT_TRUE(SetAnswer("appleads.php#cinema", "CINEMA:ORVELLE"));
    SetOutcome("TAPJOY/interstitial", R"({"outcome": "loaded", "seconds": 3})");
    ASSERT_TRUE(controller->ShowCinema(0, "BRMR"));
    ASSERT_TRUE(PumpUntil([&] { return interstitial->IsOnScreen(); }));
    // The answer is handed straight to the reader, with no request to the server. The maker's page
    // is refused, as one is already open, and the walk has to go on to TAPJOY.
    controller->ReadPlacementAnswer(platform::AdPlacement::kInterstitial, "INTERSTITIALS:ORVELLE|TAPJOY");
    ASSERT_TRUE(PumpUntil([&] { return controller->InterstitialState() == 4; }))
        << "left at 3 the interstitial was never asked again";
    EXPECT_TRUE(networks->IsShowing());
    // Type 3 is still cinema's: the refused attempt did not take over the open page.
    EXPECT_EQ(interstitial->Type(), 3) << "the open page stays";
}

}  // namespace
