/*
 * Builds the ad parts on first use and connects them to the game. Start makes the networks, the
 * interstitial, the controller over both and a timer that pumps the networks; a link command or
 * the making of the manager sets it off. MakeManager adds the free-cash query, the offer walls and
 * the banner, then fills a host with hooks through which the manager reads the game and pays
 * rewards. Payments end in Credit, and the claim and offer hooks tie their records to the same
 * purse, so a reward and its record can be saved together. Many hooks hold raw pointers, which
 * makes the order of destruction matter.
 */
#include "larkhollow/ShellAds.h"

#include <json/json.h>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <random>
#include <sstream>
#include <utility>

#include "app/AppController.h"
#include "app/DeviceQueries.h"
#include "game/ads/controller/AdQuery.h"
#include "game/ads/controller/AdViewController.h"
#include "game/ads/controller/FreeCashQuery.h"
#include "game/ads/controller/OfferRecord.h"
#include "game/ads/controller/OfferWall.h"
#include "game/ads/controller/OrvelleInterstitial.h"
#include "game/application/Game.h"
#include "game/contracts/Purse.h"
#include "game/contracts/Session.h"
#include "game/core/framework/StringMgr.h"
#include "game/core/graphics/LevelRecord.h"
#include "game/gui/NativePopupMgr.h"
#include "game/onlinecore/TrackingServices.h"
#include "game/player/Player.h"
#include "master_libs/Kesto/System.h"
#include "master_libs/Kesto/stream/StreamUtil.h"
#include "platform/ads/SimAdNetworks.h"
#include "platform/device/DeviceInfo.h"
#include "platform/web/WebServices.h"
#include "webtools/JsonParse.h"

namespace app {

namespace {

void LogAds(const std::string& line) {
    std::fprintf(stderr, "larkhollow: ads: %s\n", line.c_str());
    std::fflush(stderr);
}

// The ad pages' and controllers' own lines, one or more a request: in the
// log's info lines (--verbose), not on every player's terminal.
void LogAdRequest(const std::string& line) {
    kesto::LogFormat(kesto::LogLevel::kInfo, "ads: %s", line.c_str());
}

}  // namespace

// The banner's controller as the shell knows it: its view goes onto the
// root view over the game before the controller asks for the banner.
class ProgramAds::Banner : public BannerController {
public:
    // Keeps references only, so the controller and the view tree have to outlive the banner.
    Banner(game::ads::AdViewController& controller, platform::ViewTree& views, platform::ViewId root)
        : m_controller(controller), m_views(views), m_root(root) {}
    // Nothing to do here: ShowBanner hands the orientation on with each request.
    void SetBannerOrientation(int) override {}
    void ShowBanner(int language, const std::string& gameCode, int x, int y, int align,
                    int orientation) override {
        m_views.AddSubview(m_root, m_controller.View());
        m_controller.ShowBanner(language, gameCode, x, y, align, orientation);
    }
    void HideBanner() override { m_controller.HideBanner(); }

private:
    game::ads::AdViewController& m_controller;
    platform::ViewTree& m_views;
    platform::ViewId m_root;
};

ProgramAds::ProgramAds(platform::WebServices& web, const std::string& serverUrl, const std::string& caFile,
                       LinkTarget& links, const ShellServices& shell)
    : m_web(web), m_serverUrl(serverUrl), m_caFile(caFile), m_links(links), m_shell(shell) {}

ProgramAds::~ProgramAds() {
    // The manager goes first: it was given references to the controller and the cash button, and
    // its hooks capture this object.
    m_glue.DestroyAdServerManager();
    // The shared controller may hold a raw pointer to our banner. It is cleared only when it is
    // ours, so a banner set by another owner stays.
    if (AppController* app = AppController::SharedInstance();
        app != nullptr && app->GetBannerController() == m_banner.get())
        app->SetBannerController(nullptr);
    if (m_root != 0) m_web.HideOverGame(m_root);
    // The timer's callback uses m_networks, so it is cancelled before the networks are destroyed.
    if (m_pump != 0) m_web.Timers().Invalidate(m_pump);
    // The controller was built over the interstitial and the networks, so it is destroyed before
    // them.
    m_controller.reset();
    m_interstitial.reset();
    m_networks.reset();
}

void ProgramAds::Start(bool initPartners) {
    // The controller is made last of the main parts and marks the work as done. A later call
    // returns here whatever its argument, so initPartners counts only on the call that does the
    // building.
    if (m_controller != nullptr) return;
    // The shell's install id: the same file its device queries read (the
    // user folder is known once the game runs).
    std::string installId;
    platform::LoadOrCreateInstallId(kesto::System::GetUserFolder(nullptr) + "installid", installId);
    platform::LinuxDeviceInfo device;
    // One set of device values goes to the networks, the interstitial and the controller, so all
    // three present the same install.
    const game::ads::AdDeviceValues values = game::ads::MakeAdDeviceValues(installId, device);

    platform::SimAdSettings ads;
    ads.transport.serverUrl = m_serverUrl;
    ads.transport.caFile = m_caFile;
    ads.transport.inFlight = m_shell.requestsInFlight;
    ads.device = values.macUpper;
    m_networks = std::make_unique<platform::SimAdNetworks>(std::move(ads), m_web.Timers());

    // The callbacks below outlive this call. Capturing this reference by reference binds them to
    // the web services object itself and not to the local name, so they stay valid as long as that
    // object does.
    platform::WebServices& web = m_web;
    game::ads::OrvelleSettings page;
    page.redirectBase = web.Online().redirectServer;
    page.key = web.Online().adServerKey;
    page.device = values;
    page.screen = web.Screen();
    page.makeView = [&web](platform::WebViewDelegate* delegate) { return web.MakeWebView(delegate); };
    page.openOutside = [&web](const std::string& url) { return web.Opener().Open(url); };
    page.gotoLink = [this](const std::string& command) { m_links.OnLink(command); };
    page.log = &LogAdRequest;
    m_interstitial = std::make_unique<game::ads::OrvelleInterstitial>(web.Views(), std::move(page));

    game::ads::AdControllerSettings settings;
    settings.redirectBase = web.Online().redirectServer;
    settings.key = web.Online().adServerKey;
    settings.device = values;
    settings.log = &LogAdRequest;
    // The banners and the video ad over the game: portrait points of the
    // screen, a tablet below an aspect ratio of 1.4.
    const platform::Size screen = web.Screen();
    // Sorting the sides makes the result the same however the screen is turned. A 1024 by 768
    // screen gives {768, 1024} and a ratio of about 1.33, a tablet; 1280 by 720 gives about 1.78,
    // which is not.
    const float shorter = std::min(screen.width, screen.height),
                longer = std::max(screen.width, screen.height);
    settings.views = &web.Views();
    settings.screen = {shorter, longer};
    settings.tablet = longer / shorter < 1.4f;
    settings.makeView = [&web](platform::WebViewDelegate* delegate) { return web.MakeWebView(delegate); };
    settings.openOutside = [&web](const std::string& url) { return web.Opener().Open(url); };
    settings.gotoLink = [this](const std::string& command) { m_links.OnLink(command); };
    settings.timers = &web.Timers();
    settings.makerSite = web.Online().makerSite;
    settings.staticImages = web.Online().staticImages;
    settings.storeWebLinks = web.Online().storeLinkPrefixes;
    // The portrait size is copied at this point, so settings.screen has to be set above. The
    // callback can then run after the local settings are gone.
    settings.overGame = [&web, portrait = settings.screen](platform::ViewId view, int orientation,
                                                           bool shown) {
        if (shown)
            web.ShowOverGame({view, orientation, portrait});
        else
            web.HideOverGame(view);
    };
    m_controller =
        std::make_unique<game::ads::AdViewController>(web.Loader(), *m_networks, *m_interstitial, settings);
    // The networks' answers are handed over once a refresh, with the web services' timers.
    m_pump = web.Timers().Schedule(platform::MainLoopTimers::kShortestInterval, true,
                                   [this] { m_networks->Pump(); });
    // MakeManager passes false and leaves this to the manager; a link command that comes first
    // starts the partners here.
    if (!initPartners) return;
    const std::string version = m_shell.gameConfig != nullptr ? m_shell.gameConfig->GetGameVersion() : "";
    m_controller->InitPartners(GetIGPLangIdx(m_shell), version, GetIGPCode(ShellState()));
}

// Both pointers are borrowed, and either may be null: without a game no manager is made and Credit
// refuses, and without tracking the events are dropped.
void ProgramAds::SetGame(Game* game, game::ITrackingServices* tracking) {
    m_game = game;
    m_tracking = tracking;
}

bool ProgramAds::Credit(int coins, int rubies, int experience) {
    // False here means nothing was changed: there is no game or no player to pay.
    if (m_game == nullptr || !CPlayer::HasInstance()) return false;
    game::IPurse& purse = m_game->GetSession().purse;
    // One save for the whole reward (and a claim it ends).
    game::SavedTogether together(purse);
    bool credited = true;
    const auto give = [&](game::PurseEntry entry, int amount, int id) {
        // A part of the reward that is zero makes no purse change and no log line, and does not
        // count as a failure.
        if (amount == 0) return;
        game::PurseChange change;
        change.reason = game::PurseReason::kReward;
        change.entry = entry;
        change.amount = amount;
        change.id = id;
        // Apply stands on the left so that it runs even after an earlier part failed; the other
        // way round, && would skip the remaining parts. The result is true only if every part was
        // applied.
        credited = purse.Apply(change) && credited;
        game::LogCredit("ad reward", change);
    };
    // Coins and rubies are both money and differ by the id: 0 for coins, 1 for rubies, the same 1
    // that the host's rubies hook reads.
    give(game::PurseEntry::kMoney, coins, 0);
    give(game::PurseEntry::kMoney, rubies, 1);
    give(game::PurseEntry::kExperience, experience, 0);
    return credited;
}

namespace {

// The claim in its file: {"claim": ID, "amount": N}, or {} for none; false
// when the text is no such object.
bool ReadClaim(const std::string& text, std::optional<game::ads::BalanceClaim>& claim) {
    Json::Value value;
    if (!ovwebtools::ReadJson(text, value, {16}) || !value.isObject()) return false;
    // The old claim is dropped as soon as the text proves to be an object, so a false from the
    // checks below leaves none behind. Text that is no object leaves the argument as it was.
    claim.reset();
    if (value.empty()) return true;
    // The types are tested before the conversions, because jsoncpp raises an error when a value
    // cannot be converted. An amount has to lie between 1 and kLargestAward, both included.
    if (!value["claim"].isString() || value["claim"].asString().empty() || !value["amount"].isInt() ||
        value["amount"].asInt() < 1 || value["amount"].asInt() > game::ads::AdViewController::kLargestAward)
        return false;
    claim = game::ads::BalanceClaim{value["claim"].asString(), value["amount"].asInt()};
    return true;
}

std::string WriteClaim(const std::optional<game::ads::BalanceClaim>& claim) {
    // Starting from an object and not from null makes a missing claim come out as {}, which
    // ReadClaim accepts as none. A settled claim is thus overwritten in the file at the next save.
    Json::Value value(Json::objectValue);
    if (claim) {
        value["claim"] = claim->id;
        value["amount"] = claim->amount;
    }
    Json::StreamWriterBuilder builder;
    // An empty indentation puts the object on one line, for example {"amount":25,"claim":"..."},
    // with the newline added after it.
    builder["indentation"] = "";
    return Json::writeString(builder, value) + "\n";
}

// A claim's id: 16 random hexadecimal digits.
std::string NewClaimId() {
    std::random_device device;
    std::uniform_int_distribution<int> digit(0, 15);
    std::string id;
    // Each draw from 0 to 15 picks one character of the table, so 10 gives "a"; leading zeros are
    // kept and the length is fixed.
    for (int i = 0; i < 16; ++i) id += "0123456789abcdef"[digit(device)];
    return id;
}

// What the claim hooks share: the claim as saved, the file, the purse it is saved with.
struct ClaimStore {
    std::string path;
    std::optional<game::ads::BalanceClaim> claim;
    game::IPurse* purse = nullptr;
    ~ClaimStore() {
        // The saved part was registered under this same address, and its callback reads this
        // object, so it has to be withdrawn before the memory goes. The purse must still exist
        // then.
        if (purse != nullptr) purse->RemoveSavedPart(this);
    }
};

}  // namespace

void ProgramAds::AddClaimHooks(game::ads::AdServerHost& host) {
    auto store = std::make_shared<ClaimStore>();
    store->path = kesto::System::GetUserFolder(nullptr) + "adclaim.json";
    std::string text;
    // A file that cannot be read counts as no claim. One that reads but does not parse is moved
    // aside first, so the next save does not write over it.
    if (kesto::stream::ReadWholeFile(store->path, text) && !ReadClaim(text, store->claim)) {
        const std::string aside = kesto::stream::KeepAside(store->path);
        LogAds("the balance claim does not read; kept aside as \"" + aside + "\"");
        store->claim.reset();
    }
    store->purse = &m_game->GetSession().purse;
    // The hooks use the bare pointer, and host.keep holds the ownership. Moving the shared pointer
    // at the end does not move the store, so this address stays good.
    ClaimStore* raw = store.get();
    // The callback writes whatever claim is held when a save happens, and {} when there is none,
    // so the file follows the player's other saved files.
    store->purse->AddSavedPart(raw, [raw](std::vector<kesto::stream::FileContent>& files) {
        const std::string bytes = WriteClaim(raw->claim);
        files.push_back({raw->path, std::vector<std::uint8_t>(bytes.begin(), bytes.end())});
        return true;
    });
    host.pendingClaim = [raw] { return raw->claim; };
    host.saveClaim = [raw](const game::ads::BalanceClaim& claim) {
        // The claim has to be in the store before the scope below ends, since the save takes it
        // from there.
        raw->claim = claim;
        // A save of its own, with the claim in the player's set.
        { game::SavedTogether together(*raw->purse); }
        LogAds("balance claim " + claim.id + " of " + std::to_string(claim.amount) + " saved");
        return true;
    };
    host.settleClaim = [this, raw](const game::ads::BalanceClaim& claim, bool credit) {
        // This scope covers both the removal of the claim and the payment. For a claim of 25 the
        // store is emptied and 25 rubies are credited inside it, so no save in between can show
        // the rubies paid with the claim still open.
        game::SavedTogether together(*raw->purse);
        raw->claim.reset();
        // A refused claim is removed as well, and false reports that nothing was paid.
        if (!credit) {
            LogAds("balance claim " + claim.id + " refused by the network");
            return false;
        }
        return Credit(0, claim.amount, 0);
    };
    host.newClaimId = &NewClaimId;
    host.keep = std::move(store);
}

void ProgramAds::AddOfferHooks(game::ads::AdServerHost& host) {
    // The record works on the same purse as the claim and reports through LogAds.
    auto record = std::make_shared<game::ads::OfferRecord>(
        m_game->GetSession().purse, kesto::System::GetUserFolder(nullptr) + "offerids.json",
        [](const std::string& line) { LogAds(line); });
    game::ads::OfferRecord* raw = record.get();
    // The caller supplies the function that pays; the record decides which of the items reach it.
    host.payOffers = [raw](int wall, const std::vector<game::ads::OfferItem>& items,
                           const std::function<bool(const game::ads::OfferReward&)>& credit) {
        return raw->Pay(wall, items, credit);
    };
    // Lives as long as the manager, beside the claim's store.
    host.keep = std::make_shared<std::pair<std::shared_ptr<void>, std::shared_ptr<void>>>(
        std::move(host.keep), std::move(record));
}

std::unique_ptr<game::ads::AdServerMgr> ProgramAds::MakeManager() {
    // Without --server there is no ad server to ask.
    if (m_game == nullptr || m_serverUrl.empty()) return nullptr;
    // The manager starts the partners.
    Start(false);
    platform::WebServices& web = m_web;
    std::string installId;
    platform::LoadOrCreateInstallId(kesto::System::GetUserFolder(nullptr) + "installid", installId);
    platform::LinuxDeviceInfo device;
    const game::ads::AdDeviceValues ids = game::ads::MakeAdDeviceValues(installId, device);
    game::ads::FreeCashQuery::Settings cash;
    cash.redirectBase = web.Online().redirectServer;
    cash.key = web.Online().adServerKey;
    cash.device = ids;
    m_cashButton = std::make_unique<game::ads::FreeCashQuery>(web.Loader(), cash);
    const auto reachable = [] { return IsNetworkReachable(); };
    // Both walls get the same settings but for the wall itself, and each client is kept in its own
    // member because the manager takes plain pointers to them.
    for (const auto wall :
         {game::ads::OfferWallClient::Wall::kTapjoy, game::ads::OfferWallClient::Wall::kFlurry}) {
        game::ads::OfferWallClient::Settings offers;
        offers.wall = wall;
        offers.offerBase = web.Online().offerServer;
        offers.gameId = m_shell.gameConfig != nullptr ? m_shell.gameConfig->GetGameId() : "";
        offers.device = ids;
        offers.reachable = reachable;
        (wall == game::ads::OfferWallClient::Wall::kTapjoy ? m_tapjoy : m_flurry) =
            std::make_unique<game::ads::OfferWallClient>(web.Loader(), offers);
    }
    // Zero means no root view yet. It is made once and kept, so a manager made again reuses it
    // instead of laying another view over the game.
    if (m_root == 0) {
        m_root = web.Views().Create({0.0f, 0.0f, web.Screen().width, web.Screen().height});
        web.ShowOverGame({m_root, 1, web.Screen()});
    }
    // Needs the controller, so it comes after Start.
    m_banner = std::make_unique<Banner>(*m_controller, web.Views(), m_root);

    game::ads::AdServerHost host;
    // The hooks look up the singletons at each call, because these can come and go while the
    // manager lives; 0 stands for the language when there is no string manager.
    host.gameLanguage = [] { return StringMgr::HasInstance() ? StringMgr::GetInstance()->GetLanguage() : 0; };
    host.gameVersion = [this] {
        return m_shell.gameConfig != nullptr ? m_shell.gameConfig->GetGameVersion() : std::string();
    };
    host.gameCode = [] { return GetIGPCode(ShellState()); };
    host.orientation = [] { return ShellState().deviceOrientation; };
    host.isNetworkReachable = reachable;
    host.isAlertUp = [] {
        return game::NativePopupMgr::HasInstance() && game::NativePopupMgr::GetInstance()->IsShowing();
    };
    host.hasPlayer = [] { return CPlayer::HasInstance(); };
    host.gameSeconds = [this] {
        return static_cast<std::uint32_t>(m_game->GetSession().clock.GetGameTime());
    };
    // The controller passed in is not used, as m_banner already holds it. False tells the manager
    // that there was no app controller to show the banner through.
    host.showBanner = [this](game::ads::AdViewController&, int language, int x, int y, int align) {
        AppController* app = AppController::SharedInstance();
        if (app == nullptr) return false;
        app->ShowBanner(m_banner.get(), language, x, y, align);
        return true;
    };
    // Takes the view off the root and leaves the root in place for the next banner.
    host.removeBannerView = [this] { m_web.Views().RemoveFromParent(m_controller->View()); };
    host.credit = [this](int coins, int rubies, int experience) { return Credit(coins, rubies, experience); };
    host.rubies = [this] { return m_game->GetSession().purse.GetMoney(1); };
    host.levelValue = [] { return GetTrackingLevelValue(); };
    host.track = [this](int event, const std::vector<std::int64_t>& values) {
        if (m_tracking != nullptr) m_tracking->SendEvent(event, values);
    };
    // Claims and offers are saved with a player, so without one their hooks stay unset. The order
    // of the two calls matters: AddClaimHooks assigns host.keep, and AddOfferHooks wraps what it
    // finds there together with its own record. Swapped, the assignment would drop the offer
    // record while payOffers still points to it.
    if (CPlayer::HasInstance()) {
        AddClaimHooks(host);
        AddOfferHooks(host);
    }
    return std::make_unique<game::ads::AdServerMgr>(*m_controller, *m_cashButton, m_tapjoy.get(),
                                                    m_flurry.get(), std::move(host));
}

bool ProgramAds::HandleLink(const std::string& command) {
    // Any other command is left to the caller, and no ad parts are built for it.
    if (command != "interstitial" && command != "tapjoy") return false;
    Start();
    if (command == "tapjoy") {
        // The offer wall of the first free-cash network the server names.
        if (!m_controller->ShowFreeCash(GetIGPLangIdx(m_shell), GetIGPCode(ShellState()), 3))
            LogAds("no free cash asked for now");
    } else if (!m_controller->ShowInterstitial(GetIGPLangIdx(m_shell), GetIGPCode(ShellState()))) {
        LogAds("no interstitial asked for now");
    }
    // True means that the command was an ad command, not that an ad is showing; a request turned
    // down is only logged.
    return true;
}

int ProgramAds::IsShowingFreeCash() {
    // Before the first use there is no controller, and the answer is 0 without building one.
    return m_controller != nullptr && m_controller->IsInShowFreeCash() ? 1 : 0;
}

bool ProgramAds::HasOverlay() {
    // The networks exist only after Start, so this, the drawing and the closing below all do
    // nothing until then.
    return m_networks != nullptr && m_networks->IsShowing();
}

void ProgramAds::DrawOverlay(platform::Size screen, platform::OverlayPainter& painter) {
    if (m_networks != nullptr) m_networks->Draw(screen, painter);
}

bool ProgramAds::CloseFullScreenAd() {
    // True only when there are networks and they report a close, so a caller can tell that there
    // was nothing to close.
    return m_networks != nullptr && m_networks->Close();
}

}  // namespace app
