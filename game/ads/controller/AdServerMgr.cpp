/*
 * Connects the game to the ad controller: it gates banners, polls the offer walls after one
 * closed, and turns rewards and network balances into credits through the host's callbacks. The
 * constructor installs observers that point back at the manager and the destructor removes them,
 * so the controller and the wall clients must outlive it. Update drives the polling windows and
 * resends a claim left in the save. A claim is saved first, then sent, and settled when the
 * network answers. The entry points remember the banner request and forward to a manager that may
 * be absent.
 */
#include "game/ads/controller/AdServerMgr.h"

#include <utility>

#include "game/ads/controller/AdViewController.h"
#include "game/ads/controller/FreeCashQuery.h"

namespace game::ads {

namespace {

// The game's language (its text tables' order) to the ad server's.
constexpr int kAdLanguageOfGame[] = {0, 1, 4, 3, 2, 8, 5, 6, 7, 9};
// The banner kind every entry point asks for, and the alignment the shell gets.
constexpr int kBannerKind = 2;
constexpr int kBannerAlign = 4;
// Seconds a poll waits after the window opened or the last poll.
constexpr std::uint32_t kPollGap = 5;
constexpr std::uint32_t kWindowSeconds = 180;

}  // namespace

// Translates between the two orders: game index 2 becomes 4, which AdLanguageCode spells "SP". An
// index outside 0 to 9 passes through unchanged, and AdLanguageCode answers "EN" for it.
int MapGameLanguage(int gameLanguage) {
    if (gameLanguage < 0 || gameLanguage > 9) return gameLanguage;
    return kAdLanguageOfGame[gameLanguage];
}

AdServerMgr::AdServerMgr(AdViewController& controller, FreeCashQuery& cashButton, OfferWallClient* tapjoy,
                         OfferWallClient* flurry, AdServerHost host)
    : m_controller(controller),
      m_cashButton(cashButton),
      m_tapjoy(tapjoy),
      m_flurry(flurry),
      m_host(std::move(host)) {
    // Language and version are read first because InitPartners and the button query below both
    // take them.
    MapLanguage();
    m_version = m_host.gameVersion ? m_host.gameVersion() : std::string();
    // The observers take no captures; the manager travels as the untyped `caller`. They are
    // installed before the balance is asked for at the end, so its answer finds a listener.
    m_controller.SetBurstlyUpdatedCashCallback(
        [](void* caller, long) { static_cast<AdServerMgr*>(caller)->OnBalanceUpdated(); }, this);
    m_controller.SetAdColonyAwardedVCashCallback(
        [](void* caller, int kind, int amount) {
            static_cast<AdServerMgr*>(caller)->OnCurrencyAwarded(kind, amount);
        },
        this);
    const std::string code = m_host.gameCode ? m_host.gameCode() : std::string();
    m_controller.InitPartners(m_language, m_version, code);
    // Sent whether the network is reachable or not.
    m_cashButton.IsShowFreeCashButton(m_language, code, m_version);
    if (m_tapjoy != nullptr)
        m_tapjoy->SetItemsCallback(
            [this](const std::vector<OfferItem>& items) { return OnOfferItems(0, items); });
    if (m_flurry != nullptr)
        m_flurry->SetItemsCallback(
            [this](const std::vector<OfferItem>& items) { return OnOfferItems(1, items); });
    // The player is loaded: the balance the network holds is claimed once it is told.
    if (m_host.saveClaim) m_controller.CheckForBurstlyUpdate();
}

// The observers and wall callbacks hold a bare `this` and have to be removed here. A claim still
// unanswered cannot be taken back, so its handler keeps its own copy of the shared flag and
// returns when it reads false.
AdServerMgr::~AdServerMgr() {
    *m_alive = false;
    m_controller.SetBurstlyUpdatedCashCallback(nullptr, nullptr);
    m_controller.SetAdColonyAwardedVCashCallback(nullptr, nullptr);
    if (m_tapjoy != nullptr) m_tapjoy->SetItemsCallback(nullptr);
    if (m_flurry != nullptr) m_flurry->SetItemsCallback(nullptr);
}

bool AdServerMgr::Reachable() const {
    return m_host.isNetworkReachable && m_host.isNetworkReachable();
}

// The entry points call this before a banner or free cash, so a language changed in the game takes
// effect at the next such request. Without a host callback the index is 0.
void AdServerMgr::MapLanguage() {
    SetLanguage(MapGameLanguage(m_host.gameLanguage ? m_host.gameLanguage() : 0));
}

void AdServerMgr::ShowBanner(int kind, int x, int y) {
    // An alert or a lost network also takes down a banner that is already up.
    if ((m_host.isAlertUp && m_host.isAlertUp()) || !Reachable()) {
        HideBanner();
        return;
    }
    const bool wasVisible = m_controller.BannerIsVisible();
    // The position is not compared: a visible banner of the same kind stays where it is even when
    // x or y differ.
    if (wasVisible && kind == m_bannerKind) return;
    HideBanner();
    m_bannerKind = kind;
    m_bannerX = x;
    m_bannerY = y;
    // A banner of another kind was up: the next request shows the new one.
    if (wasVisible) return;
    if (m_controller.BannerIsVisible()) return;
    HideBanner();
    if (m_host.showBanner) m_host.showBanner(m_controller, m_language, m_bannerX, m_bannerY, kBannerAlign);
}

void AdServerMgr::HideBanner() {
    m_controller.HideBanner();
    if (m_host.removeBannerView) m_host.removeBannerView();
}

bool AdServerMgr::IsBannerVisible() const {
    return m_controller.BannerIsVisible();
}

bool AdServerMgr::ShowFreeCash() {
    return m_controller.ShowFreeCash(m_language, m_host.gameCode ? m_host.gameCode() : std::string(),
                                     m_host.orientation ? m_host.orientation() : 3);
}

// Reachability is tested on each call, so the answer turns false while the network is away,
// whatever the query object holds.
bool AdServerMgr::IsCashButtonVisible() const {
    return m_cashButton.IsCashButtonVisible() && Reachable();
}

bool AdServerMgr::IsInFreeCash() const {
    return m_controller.IsInShowFreeCash();
}

void AdServerMgr::ShowInterstitial() {
    m_controller.ShowInterstitial(m_language, m_host.gameCode ? m_host.gameCode() : std::string());
}

void AdServerMgr::ShowTapjoyOffers() {
    m_controller.ShowTapjoyOffers();
}

void AdServerMgr::RefreshCashButton() {
    if (!Reachable()) return;
    m_cashButton.IsShowFreeCashButton(m_language, m_host.gameCode ? m_host.gameCode() : std::string(),
                                      m_version);
}

long AdServerMgr::GetBurstlyBalance() const {
    return m_controller.GetBurstlyBalance();
}

void AdServerMgr::DecreaseBurstlyBalance(int amount) {
    m_controller.DecreaseBurstlyBalance(amount);
    Track(kSourceBurstly, amount);
}

// The event's values have a fixed order: ruby balance, source, amount, level value. The balance is
// read here, so the reward paths credit first and report afterwards.
void AdServerMgr::Track(int source, std::int64_t amount) {
    if (!m_host.track) return;
    m_host.track(kAdRewardEvent, {m_host.rubies ? m_host.rubies() : 0, source, amount,
                                  m_host.levelValue ? m_host.levelValue() : 0});
}

// The flag's change to true opens a window; its fall only re-arms the next one. Opened at second
// 1000, a window ends at 1180, and the first poll comes at 1006 at the earliest, as more than 5
// seconds must have passed. With an `extra` of 180 the polls go on up to 1359.
void AdServerMgr::Poll(bool flag, Window& window, bool& checking, std::uint32_t extra, int wall) {
    const std::uint32_t now = m_host.gameSeconds ? m_host.gameSeconds() : 0;
    if (flag != window.lastFlag) {
        window.lastFlag = flag;
        if (flag) {
            window.lastPoll = now;
            window.end = now + kWindowSeconds;
            checking = true;
        }
    }
    // A missing player stops the polls but not the clock: `end` stays put, so that time counts
    // against the window.
    if (!checking || !(m_host.hasPlayer && m_host.hasPlayer())) return;
    if (now < window.end + extra) {
        if (now > window.lastPoll + kPollGap) {
            window.lastPoll = now;
            OfferWallClient* client = wall == 0 ? m_tapjoy : m_flurry;
            if (m_host.checkRewards)
                m_host.checkRewards(wall);
            else if (client != nullptr)
                client->CheckRewards();
        }
    } else {
        checking = false;
    }
}

void AdServerMgr::Update() {
    // A claim the last run left in the save is sent once this run.
    if (!m_pendingSent && !m_claimInFlight && m_host.pendingClaim && m_host.settleClaim && Reachable() &&
        m_host.hasPlayer && m_host.hasPlayer()) {
        // Set before the save is read, so this path looks for a leftover claim once per manager,
        // even when there is none.
        m_pendingSent = true;
        if (const std::optional<BalanceClaim> pending = m_host.pendingClaim()) SendClaim(*pending);
    }
    // The offer wall's window lasts twice the video network's.
    Poll(m_controller.ShouldCheckForTJReward(), m_tapjoyWindow, m_checkTapjoyRewards, kWindowSeconds, 0);
    Poll(m_controller.ShouldCheckForFlurryReward(), m_flurryWindow, m_checkFlurryRewards, 0, 1);
}

// `window` is the wall's checking flag. With a player present, a reward ends the polling whether
// or not the purse takes it. A credited reward of coins or experience alone sends no event, since
// only rubies are reported.
bool AdServerMgr::Reward(const OfferReward& reward, bool& window, int source) {
    if (!(m_host.hasPlayer && m_host.hasPlayer())) return false;
    // The clients refuse amounts out of range; a credit the purse refuses is not reported.
    const bool credited = m_host.credit && m_host.credit(reward.coins, reward.rubies, reward.experience);
    window = false;
    if (credited && reward.rubies >= 1) Track(source, reward.rubies);
    return credited;
}

bool AdServerMgr::OnTapjoyReward(const OfferReward& reward) {
    return Reward(reward, m_checkTapjoyRewards, kSourceTapjoy);
}

bool AdServerMgr::OnFlurryReward(const OfferReward& reward) {
    return Reward(reward, m_checkFlurryRewards, kSourceFlurry);
}

bool AdServerMgr::OnOfferItems(int wall, const std::vector<OfferItem>& items) {
    // Without a player, or a record to keep them in, they stay at the server.
    if (!(m_host.hasPlayer && m_host.hasPlayer()) || !m_host.payOffers) return false;
    // The host chooses the items and calls back into the wall's reward method, which credits the
    // purse, ends the polling and reports the rubies.
    return m_host.payOffers(wall, items, [this, wall](const OfferReward& reward) {
        return wall == 0 ? OnTapjoyReward(reward) : OnFlurryReward(reward);
    });
}

void AdServerMgr::OnBalanceUpdated() {
    // One claim at a time: a balance that arrives while one is unanswered is ignored, as it may
    // still contain the amount being claimed.
    if (!(m_host.hasPlayer && m_host.hasPlayer()) || !Reachable() || m_claimInFlight) return;
    if (!m_host.pendingClaim || !m_host.saveClaim || !m_host.settleClaim || !m_host.newClaimId) return;
    // A claim still in the save goes first, with its own id and amount, which keeps a second claim
    // from covering the same balance.
    if (const std::optional<BalanceClaim> pending = m_host.pendingClaim()) {
        SendClaim(*pending);
        return;
    }
    const long balance = GetBurstlyBalance();
    if (balance <= 0 || balance > AdViewController::kLargestAward) return;
    const BalanceClaim claim{m_host.newClaimId(), static_cast<int>(balance)};
    // An unsaved claim is not sent. If the game stopped after the network had lowered the balance,
    // nothing would be left to credit the amount from.
    if (claim.id.empty() || !m_host.saveClaim(claim)) return;
    SendClaim(claim);
}

void AdServerMgr::ClaimBalance() {
    if (m_host.saveClaim) m_controller.CheckForBurstlyUpdate();
}

// Both flags are set before the call, so an answer given inside it already finds them right.
// m_pendingSent also keeps Update from sending the same saved claim a second time.
void AdServerMgr::SendClaim(const BalanceClaim& claim) {
    m_claimInFlight = true;
    m_pendingSent = true;
    m_controller.ClaimBurstlyBalance(
        claim.amount, claim.id,
        [this, alive = m_alive, claim](platform::SimAdNetworks::ClaimOutcome outcome) {
            if (!*alive) return;
            m_claimInFlight = false;
            using Outcome = platform::SimAdNetworks::ClaimOutcome;
            if (outcome == Outcome::kApplied) {
                // Reported only when the settling save succeeded, so a refused credit sends no
                // event.
                if (m_host.settleClaim(claim, true)) Track(kSourceBurstly, claim.amount);
            } else if (outcome == Outcome::kRefused) {
                // The network will never apply it: it ends, credited nothing.
                m_host.settleClaim(claim, false);
            }
            // Unanswered: it stays in the save, sent again at the next start.
        });
}

void AdServerMgr::OnCurrencyAwarded(int kind, int amount) {
    if (!(m_host.hasPlayer && m_host.hasPlayer())) return;
    if (amount > 0 && amount <= AdViewController::kLargestAward && m_host.credit) {
        // The kinds are those of AwardKind, while `credit` takes coins, rubies and experience in
        // that order. An unknown currency arrives as -1 and matches none of the three.
        if (kind == 0) m_host.credit(0, amount, 0);
        if (kind == 1) m_host.credit(amount, 0, 0);
        if (kind == 2) m_host.credit(0, 0, amount);
    }
    Track(kSourceAdColony, amount);
}

// --- the entry points -------------------------------------------------------

void AdServerEntryPoints::CreateAdServerManager() {
    if (m_manager == nullptr && m_maker) m_manager = m_maker();
}

void AdServerEntryPoints::AdServerShowBanner(int x, int y) {
    if (m_manager == nullptr) return;
    // Remembered even if the manager then refuses the banner: AdServerIsBannerShown answers true
    // from here on, and AdServerHideBannerIfNotRequested does nothing until the request is
    // cleared.
    m_bannerRequested = true;
    m_manager->MapLanguage();
    m_manager->ShowBanner(kBannerKind, x, y);
}

void AdServerEntryPoints::AdServerHideBanner() {
    m_bannerRequested = false;
    if (m_manager != nullptr) m_manager->HideBanner();
}

void AdServerEntryPoints::AdServerHideBannerIfNotRequested() {
    if (m_bannerRequested || m_manager == nullptr) return;
    m_manager->HideBanner();
}

bool AdServerEntryPoints::AdServerShowFreeCash() {
    if (m_manager == nullptr) return false;
    m_manager->MapLanguage();
    return m_manager->ShowFreeCash();
}

bool AdServerEntryPoints::AdServerIsCashButtonVisible() const {
    return m_manager != nullptr && m_manager->IsCashButtonVisible();
}

bool AdServerEntryPoints::AdServerIsInFreeCash() const {
    return m_manager != nullptr && m_manager->IsInFreeCash();
}

bool AdServerEntryPoints::AdServerIsBannerShown() const {
    if (m_manager == nullptr) return false;
    return m_bannerRequested || m_manager->IsBannerVisible();
}

void AdServerEntryPoints::OnEnterForeground() {
    if (m_manager != nullptr) m_manager->RefreshCashButton();
}

void AdServerEntryPoints::ClaimBalance() {
    if (m_manager != nullptr) m_manager->ClaimBalance();
}

void AdServerEntryPoints::Update() {
    if (m_manager != nullptr) m_manager->Update();
}

}  // namespace game::ads
