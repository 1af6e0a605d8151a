#pragma once
// The outside ad networks' client packages, simulated over larkserver's
// simulated ad networks: one simulated network per network token, each
// asking the server for the outcome of a request ("/simnet/ads/TOKEN/
// PLACEMENT": loaded or failed, how long the ad stays up, the reward's
// currency and amount, the device's balance) and reporting its impressions
// and balance decreases there. A shown full-screen ad is a card over the
// screen naming the network and the placement; it ends after its scripted
// time or when closed (the input script's "ad close"). One ad shows at a
// time. Events reach the listener inside Pump, never inside a call.
// Main thread only.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/social/SimNetTransport.h"
#include "platform/web/MainLoopTimers.h"
#include "platform/web/WebGeometry.h"

namespace platform {

class OverlayPainter;

enum class AdPlacement { kBanner, kInterstitial, kFreeCash, kCinema };
// "banner", "interstitial", "freecash", "cinema".
const char* AdPlacementName(AdPlacement placement);

enum class AdEventKind {
    kReady,           // the fetched ad can show
    kFailed,          // none to show (a video network: not served)
    kAboutToShow,     // it takes over the screen
    kShown,           // it is on screen (the impression is reported)
    kDismissed,       // it left the screen
    kAwarded,         // its reward: currency and amount
    kBalance,         // the device's balance at the network
    kOfferWallClosed  // an offer wall left the screen
};

struct AdEvent {
    AdEventKind kind = AdEventKind::kFailed;
    std::string token;
    AdPlacement placement = AdPlacement::kInterstitial;
    std::string currency;
    long long amount = 0;
    long long balance = 0;
};

class AdNetworkListener {
public:
    virtual ~AdNetworkListener() = default;
    virtual void OnAdEvent(const AdEvent& event) = 0;
};

struct SimAdSettings {
    SimNetTransportSettings transport;
    std::string device;  // the id the server keeps impressions and balances under
};

class SimAdNetworks {
public:
    SimAdNetworks(SimAdSettings settings, MainLoopTimers& timers);
    ~SimAdNetworks();
    SimAdNetworks(const SimAdNetworks&) = delete;
    SimAdNetworks& operator=(const SimAdNetworks&) = delete;

    void SetListener(AdNetworkListener* listener) { m_listener = listener; }

    // Asks `token`'s network for an ad of the placement: kReady or kFailed follows.
    void Fetch(const std::string& token, AdPlacement placement);
    // Shows the ad `token` fetched last: kAboutToShow and kShown, then after
    // its time (or Close) kAwarded when it carries a reward and kDismissed
    // (an offer wall: kOfferWallClosed). False, with nothing raised, when
    // that network has no ad ready or another ad shows.
    bool Show(const std::string& token, bool offerWall = false);
    // Ends the ad on screen now; false when none shows.
    bool Close();
    bool IsShowing() const { return m_showing != nullptr; }
    // The balance, after the server answers: kBalance.
    void RefreshBalance(const std::string& token);
    void DecreaseBalance(const std::string& token, long long amount);
    // Lowers the balance by a claim the network applies once (a claim sent
    // again is answered as applied, the balance not lowered twice); `done`
    // hears the outcome inside Pump, after kBalance.
    enum class ClaimOutcome { kApplied, kRefused, kNoAnswer };
    void ClaimBalance(const std::string& token, long long amount, const std::string& claim,
                      std::function<void(ClaimOutcome)> done);
    // The last balance `token`'s network heard of (0 before any).
    long long Balance(const std::string& token) const;

    void Pump();
    // The card of the ad on screen: a dark backdrop over the screen, the
    // network's and the placement's names and the time left.
    void Draw(Size screen, OverlayPainter& painter) const;

    struct Ad;

private:
    Ad* Find(const std::string& token);
    const Ad* Find(const std::string& token) const;
    Ad& Get(const std::string& token);
    void Raise(AdEvent event);
    // A balance answer: kBalance with it, nothing for one that does not read.
    void BalanceAnswered(const std::string& token, const SimNetAnswer& answer);
    void End();

    SimAdSettings m_settings;
    MainLoopTimers& m_timers;
    SimNetTransport m_transport;
    AdNetworkListener* m_listener = nullptr;
    std::vector<std::unique_ptr<Ad>> m_ads;
    Ad* m_showing = nullptr;
    TimerId m_timer = 0;
    std::shared_ptr<bool> m_alive;
};

}  // namespace platform
