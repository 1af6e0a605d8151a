#pragma once
// The ad controller's tests: a larkserver of the test's own (AdTestSupport.h)
// answering the placement script and the simulated networks, the networks,
// the maker's interstitial on headless web views, the controller over them,
// what it logged and alerted, and one pump of them all.

#include <json/value.h>

#include <memory>
#include <string>
#include <vector>

#include "game/ads/controller/AdViewController.h"
#include "game/ads/controller/OrvelleInterstitial.h"
#include "game/ads/testing/AdTestSupport.h"
#include "platform/ads/SimAdNetworks.h"
#include "platform/web/MainLoopTimers.h"
#include "platform/web/ViewTree.h"
#include "platform/web/WebView.h"

namespace adtest {

class ControllerTest : public ServerTest {
protected:
    void SetUp() override {
        ServerTest::SetUp();
        if (HasFatalFailure()) return;
        Make(online.redirectServer);
    }
    void TearDown() override {
        controller.reset();
        interstitial.reset();
        networks.reset();
        ServerTest::TearDown();
    }
    // The parts over the redirect server `base` (the networks stay on the test's server).
    void Make(const std::string& base) {
        controller.reset();
        interstitial.reset();
        networks.reset();
        platform::SimAdSettings ads;
        ads.transport.serverUrl = server.servicesUrl();
        ads.transport.caFile = server.caFile();
        ads.device = Device().macUpper;
        networks = std::make_unique<platform::SimAdNetworks>(ads, timers);
        game::ads::OrvelleSettings page;
        page.redirectBase = base;
        page.key = online.adServerKey;
        page.device = Device();
        page.makeView = [this](platform::WebViewDelegate* delegate) {
            platform::WebViewSettings settings;
            settings.caFile = server.caFile();
            return std::make_unique<platform::WebView>(settings, delegate, &stack);
        };
        page.openOutside = [this](const std::string& url) {
            opened.push_back(url);
            return true;
        };
        page.gotoLink = [this](const std::string& command) { links.push_back(command); };
        page.log = [this](const std::string& line) { logged.push_back(line); };
        interstitial = std::make_unique<game::ads::OrvelleInterstitial>(views, page);
        game::ads::AdControllerSettings settings;
        settings.redirectBase = base;
        settings.key = online.adServerKey;
        settings.device = Device();
        settings.now = [] { return 1767139200LL; };
        settings.log = [this](const std::string& line) { logged.push_back(line); };
        settings.alert = [this](const std::string& message, const std::string& button) {
            alerts.push_back(message + "|" + button);
        };
        settings.views = &views;
        settings.screen = tablet ? platform::Size{768.0f, 1024.0f} : platform::Size{320.0f, 480.0f};
        settings.tablet = tablet;
        settings.makeView = page.makeView;
        settings.openOutside = page.openOutside;
        settings.gotoLink = page.gotoLink;
        settings.timers = &timers;
        settings.makerSite = online.makerSite;
        settings.staticImages = online.staticImages;
        settings.storeWebLinks = online.storeLinkPrefixes;
        controller =
            std::make_unique<game::ads::AdViewController>(*loader, *networks, *interstitial, settings);
        controller->InitPartners(0, "1.2.3", "BRMR");
        controller->SetInterstitialChangeStateCallback([this](int state) { states.push_back(state); });
    }
    void PumpOnce() {
        loader->Pump();
        stack.Pump();
        timers.Pump();
        networks->Pump();
    }
    bool PumpUntil(const std::function<bool()>& done) {
        return kesto_test::StepUntil([this] { PumpOnce(); }, done);
    }
    // A few rounds of pumping, for what should not happen.
    void Settle(int rounds = 60) {
        for (int i = 0; i < rounds; ++i) {
            PumpOnce();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }
    void SetOutcome(const std::string& key, const std::string& json) {
        Json::Value body(Json::objectValue);
        body["entries"][key] = json;
        ASSERT_TRUE(server.control("PUT", "/simnet/ads/outcomes", body)) << server.lastError();
    }
    void SetPage(const std::string& page, const std::string& pageLinks) {
        ASSERT_TRUE(SetAnswer(page, "{\"title\": \"Offers\", \"links\": " + pageLinks + "}"));
    }
    // The queries of a placement ("interstitials", "freecash", "cinema") the server kept.
    std::vector<Json::Value> PlacementQueries(const std::string& placement) {
        std::vector<Json::Value> found;
        for (const Json::Value& query : Queries("?script=appleads.php"))
            if (query["query"].asString().find("&" + placement + "=1") != std::string::npos)
                found.push_back(query);
        return found;
    }
    bool Logged(const std::string& text) const { return AnyHolds(logged, text); }
    static std::string Value(const Json::Value& query, const std::string& key) {
        return QueryValue(query, key);
    }

    bool tablet = false;
    double now = 1000.0;
    platform::MainLoopTimers timers{[this] { return now; }};
    platform::ViewTree views;
    platform::WebViewStack stack;
    std::unique_ptr<platform::SimAdNetworks> networks;
    std::unique_ptr<game::ads::OrvelleInterstitial> interstitial;
    std::unique_ptr<game::ads::AdViewController> controller;
    std::vector<std::string> logged, alerts, opened, links;
    std::vector<int> states;
};

}  // namespace adtest
