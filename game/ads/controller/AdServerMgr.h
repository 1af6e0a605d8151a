#pragma once
// The game's way to the ad controller: the manager (AdServerMgr) keeps the
// ad language mapped from the game's, gates banner requests (no alert up,
// the network reachable, a visible banner of the same kind untouched) and
// hands them to the shell, forwards free cash, installs the reward
// observers and credits what the offer walls and video networks award, and
// polls the offer walls' reward endpoints for a while after one closed.
// The entry points (AdServerEntryPoints) are what the game calls; without
// a manager each does nothing and answers false, but hiding still clears
// the banner request. Every credit is one purse change of reason reward,
// saved at once, and reported as event 16847. Main thread, game time.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "game/ads/AdServices.h"
#include "game/ads/AgeGateServices.h"
#include "game/ads/controller/OfferWall.h"
#include "game/contracts/AdBanner.h"

namespace game::ads {

class AdViewController;
class FreeCashQuery;

// The ad server's language index of the game's (the text tables' order).
int MapGameLanguage(int gameLanguage);

inline constexpr int kAdRewardEvent = 16847;
enum AdRewardSource : int {
    kSourceTapjoy = 36187,
    kSourceFlurry = 36188,
    kSourceBurstly = 36189,
    kSourceAdColony = 49605
};

// A claim on the network's balance: saved before the network is asked to
// lower the balance by it, credited when the network applied it.
struct BalanceClaim {
    std::string id;
    int amount = 0;
};

struct AdServerHost {
    std::function<int()> gameLanguage;         // StringMgr's current language
    std::function<std::string()> gameVersion;  // the game configuration's
    std::function<std::string()> gameCode;
    std::function<int()> orientation;          // the interface orientation, 1..4
    std::function<bool()> isNetworkReachable;  // unset: not reachable
    std::function<bool()> isAlertUp;           // a platform alert on screen
    std::function<bool()> hasPlayer;           // the profile exists
    std::function<std::uint32_t()> gameSeconds;
    // The shell puts the controller's view on its root view and asks it for
    // the banner (language, x, y, alignment); unset: nothing is shown.
    std::function<bool(AdViewController&, int language, int x, int y, int align)> showBanner;
    // The controller's view leaves its superview.
    std::function<void()> removeBannerView;
    // One reward of reason reward, saved at once (with sounds); false when refused.
    std::function<bool(int coins, int rubies, int experience)> credit;
    std::function<int()> rubies;      // the balance after a credit
    std::function<int()> levelValue;  // the tracking level value
    std::function<void(int event, const std::vector<std::int64_t>& values)> track;
    // The balance claim: the one in the save, saving a new one (durably;
    // false: not saved), and its end in one save with the rubies it credits
    // (false when the credit was refused); a new claim's id. Unset: no claim
    // is made and no balance credited.
    std::function<std::optional<BalanceClaim>()> pendingClaim;
    std::function<bool(const BalanceClaim&)> saveClaim;
    std::function<bool(const BalanceClaim&, bool credit)> settleClaim;
    std::function<std::string()> newClaimId;
    // Lives as long as the manager (what the claims are saved with).
    std::shared_ptr<void> keep;
    // A poll of the walls' reward endpoints (0 Tapjoy, 1 Flurry); unset: the clients' CheckRewards.
    std::function<void(int wall)> checkRewards;
    // A wall's retrieved items: those not paid before go through `credit`
    // and are recorded with it in one save (OfferRecord::Pay); false when
    // nothing was saved, and the items stay at the server. Unset: they stay.
    std::function<bool(int wall, const std::vector<OfferItem>& items,
                       const std::function<bool(const OfferReward&)>& credit)>
        payOffers;
};

class AdServerMgr {
public:
    // The start: maps the language, installs the observers, starts the
    // controller's partners, sends the first free-cash button query and
    // binds the offer walls' rewards (either wall may be absent).
    AdServerMgr(AdViewController& controller, FreeCashQuery& cashButton, OfferWallClient* tapjoy,
                OfferWallClient* flurry, AdServerHost host);
    virtual ~AdServerMgr();
    AdServerMgr(const AdServerMgr&) = delete;
    AdServerMgr& operator=(const AdServerMgr&) = delete;

    void MapLanguage();
    void SetLanguage(int language) { m_language = language; }
    int Language() const { return m_language; }
    void ShowBanner(int kind, int x, int y);
    void HideBanner();
    bool IsBannerVisible() const;
    bool ShowFreeCash();
    bool IsCashButtonVisible() const;
    bool IsInFreeCash() const;
    void ShowInterstitial();
    void ShowTapjoyOffers();
    void RefreshCashButton();
    long GetBurstlyBalance() const;
    void DecreaseBurstlyBalance(int amount);
    // The per-frame step on game time: opens and runs the polling windows.
    void Update();
    // Credits a wall's reward (with the event); false when not credited.
    bool OnTapjoyReward(const OfferReward& reward);
    bool OnFlurryReward(const OfferReward& reward);
    // A wall's retrieved items (0 Tapjoy, 1 Flurry), paid through the host;
    // true once saved, so the client clears them.
    bool OnOfferItems(int wall, const std::vector<OfferItem>& items);
    // The ad controller's observers. A balance is claimed (saved, then sent
    // as a claim the network applies once, credited when applied); a claim
    // left in the save is sent again and credited only when applied.
    void OnBalanceUpdated();
    // Asks the network for the balance, which is then claimed.
    void ClaimBalance();
    bool ClaimInFlight() const { return m_claimInFlight; }
    void OnCurrencyAwarded(int kind, int amount);

    bool CheckingTapjoy() const { return m_checkTapjoyRewards; }
    bool CheckingFlurry() const { return m_checkFlurryRewards; }
    int BannerKind() const { return m_bannerKind; }

private:
    struct Window {
        bool lastFlag = false;
        std::uint32_t lastPoll = 0;
        std::uint32_t end = 0;
    };
    bool Reachable() const;
    void SendClaim(const BalanceClaim& claim);
    void Track(int source, std::int64_t amount);
    bool Reward(const OfferReward& reward, bool& window, int source);
    void Poll(bool flag, Window& window, bool& checking, std::uint32_t extra, int wall);

    AdViewController& m_controller;
    FreeCashQuery& m_cashButton;
    OfferWallClient* m_tapjoy;
    OfferWallClient* m_flurry;
    AdServerHost m_host;
    std::string m_version;
    int m_language = 0;
    int m_bannerKind = 0;
    int m_bannerX = 0;
    int m_bannerY = 0;
    bool m_checkTapjoyRewards = false;
    bool m_checkFlurryRewards = false;
    Window m_tapjoyWindow, m_flurryWindow;
    bool m_claimInFlight = false;
    bool m_pendingSent = false;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

// The entry points the game calls, with the banner request they keep. As
// the game's ad services they hide the banner on pause, refresh the
// free-cash button on the return and delete the manager; as the session's
// ad banner they show, hide and drive it.
class AdServerEntryPoints : public IAdServices, public IAdBanner, public IOfferWall {
public:
    using Maker = std::function<std::unique_ptr<AdServerMgr>()>;
    explicit AdServerEntryPoints(Maker maker = nullptr) : m_maker(std::move(maker)) {}

    // Makes the manager once (nothing without a maker or when it exists).
    void CreateAdServerManager() override;
    void Adopt(std::unique_ptr<AdServerMgr> manager) { m_manager = std::move(manager); }
    AdServerMgr* Manager() { return m_manager.get(); }

    void AdServerShowBanner(int x, int y);
    void AdServerHideBanner();
    void AdServerHideBannerIfNotRequested();
    bool AdServerShowFreeCash();
    bool AdServerIsCashButtonVisible() const;
    bool AdServerIsInFreeCash() const;
    bool AdServerIsBannerShown() const;
    bool BannerRequested() const { return m_bannerRequested; }

    // IAdServices and IAdBanner
    void HideBanner() override { AdServerHideBanner(); }
    void OnEnterForeground() override;
    void DestroyAdServerManager() override { m_manager.reset(); }
    bool IsCashButtonVisible() const override { return AdServerIsCashButtonVisible(); }
    bool ShowFreeCash() override { return AdServerShowFreeCash(); }
    bool IsInFreeCash() const override { return AdServerIsInFreeCash(); }
    void ShowBanner() override { AdServerShowBanner(0, 0); }
    bool IsBannerShown() const override { return AdServerIsBannerShown(); }
    void Update() override;
    // IOfferWall: the player's; the balance is claimed, never read and spent.
    IOfferWall* OfferWall() override { return this; }
    int32_t GetOfferWallBalance() const override { return 0; }
    void SpendOfferWallBalance(int32_t) override {}
    void Update(int32_t) override { Update(); }
    void ClaimBalance() override;

private:
    Maker m_maker;
    std::unique_ptr<AdServerMgr> m_manager;
    bool m_bannerRequested = false;
};

}  // namespace game::ads
