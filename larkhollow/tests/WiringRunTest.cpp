// The parts the program wires into the game session, watched from inside a
// headless run over the demo town with the real forms the game's session
// holds, as in the program: the town map and its state answer the game, the
// session's members reach the managers of the loaded town,
// the shop guides and hides the flying icons while it covers the town, the
// back key closes it, and the buildings find their spells; the town has its
// terrain, its effect list and element bars from the session's makers. The
// run goes on through more of the program's paths: the first gemstone is
// explained in the trade popup over its state (the back key is its OK), a fashion
// house's fairy style window opens and the back key closes it; a shell link that fails shows
// the shell's alert in the game's alert box; a reload gives the home town a
// fresh fairy manager; a creature reaching the town's middle loses the
// exploration (the lost explorations' achievement reaches its first level:
// the back key closes its popup first), whose popup the town state shows
// and whose way home it takes. A lost exploration leaves its island plain, here the home island:
// that path comes last. Its own binary: one program run per process.

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <fstream>
#include <map>
#include <memory>
#include <string>

#include "app/ShellLinks.h"
#include "datarecords/entities/EntityFactory.h"
#include "datarecords/entities/gen/CMapElementEntity.h"
#include "datarecords/entities/record/EntityRecordHeader.h"
#include "datarecords/entities/types/CMapStateEntity.h"
#include "game/application/Game.h"
#include "game/contracts/BuildingActions.h"
#include "game/contracts/ElementBar.h"
#include "game/contracts/ElementScreens.h"
#include "game/contracts/ExplorationHost.h"
#include "game/contracts/FairyManager.h"
#include "game/contracts/Session.h"
#include "game/core/framework/GameClock.h"
#include "game/core/graphics/BatchQuad.h"
#include "game/gui/AchievementGui.h"
#include "game/gui/FairyStyleGui.h"
#include "game/gui/GUIStack.h"
#include "game/gui/InGameAlert.h"
#include "game/gui/PopupGui.h"
#include "game/gui/TradePopupGui.h"
#include "game/map/GameMap.h"
#include "game/map/IsoDrawBackend.h"
#include "game/map/IsoRenderer.h"
#include "game/map/MapElement.h"
#include "game/map/TownGroundMap.h"
#include "game/map/WonderManager.h"
#include "game/map/WorkerFairyManager.h"
#include "game/pets/PetLocalPNManager.h"
#include "game/pets/PetTables.h"
#include "game/player/Player.h"
#include "game/rewards/FlyingIconManager.h"
#include "game/states/CompositeGameState.h"
#include "game/states/GS_Shire.h"
#include "game/states/GS_TradePopup.h"
#include "game/states/GameStateMachine.h"
#include "game/states/NewMarketGui2.h"
#include "game/states/TownServices.h"
#include "larkhollow/ShellPopups.h"
#include "larkhollow/tests/HeadlessRun.h"
#include "larkhollow/tests/RunTracking.h"
#include "larkhollow/tests/Screenshot.h"
#include "master_libs/Kesto/testing/TempDir.h"
#include "platform/alerts/AlertPresenter.h"
#include "renderer/Painter.h"

namespace {

// The own town shows by refresh 420 on a cold start; the script opens the
// shop through the info bar's coin button and closes it by the back key.
constexpr int kTownFrame = 425;
constexpr int kShopFrame = 448;
constexpr int kClosedFrame = 460;
// The paths after the shop wait for what they start: the run ends when the
// last one is done, or here.
constexpr int kFrames = 3000;
constexpr int kCottage = 2003;
constexpr int kFashionHouse = 4701;
constexpr int kPuppyHouse = 4251;
// data/tables/spell.json: spell 1 finishes a construction (kind 1) of type 1.
constexpr int kSpell = 1;
// data/tables/creaturetemplate.json: the goblin.
constexpr int kCreature = 3401;
constexpr int kBackKey = 4;
constexpr const char* kLostText = "STR_POP_EXPLORATION_LOSE";
// data/tables/spellinventoryitemtemplate.json: a gemstone (category 691),
// and its texts in data/texts/texts_en.json.
constexpr int kGemstone = 4511;
constexpr const char* kGemstoneTitle = "Gemstones!";
constexpr const char* kGemstoneText =
    "You found your first gemstone. Gemstones upgrade the jewel towers: keep them in your inventory.";
constexpr const char* kScript =
    "430 down 1 70 12\n"
    "432 up 1 70 12\n"
    "450 key back\n";

larktest::TownServices g_town;

bool IconsHidden() {
    const game::CFlyingIconManager* icons = game::CFlyingIconManager::GetInstance();
    return icons != nullptr && icons->IsHidden();
}

game::InGameAlert* AlertBox() {
    return dynamic_cast<game::InGameAlert*>(platform::GetScriptedAlertTarget());
}

// The popup with that text on the window stack, or null.
// The achievement popup on the window stack, unless its close was asked; null when none.
game::CAchievementUnlockedGui* OpenAchievementPopup() {
    if (!game::GUIStack::HasInstance()) return nullptr;
    auto* popup = dynamic_cast<game::CAchievementUnlockedGui*>(
        game::GUIStack::GetInstance()->FindGuiByLayout(game::CAchievementUnlockedGui::kLayout));
    return popup != nullptr && !popup->IsCloseRequested() ? popup : nullptr;
}

const game::CPopupGui* PopupWithText(const std::string& text) {
    if (!game::GUIStack::HasInstance()) return nullptr;
    for (const game::CGui* window : game::GUIStack::GetInstance()->GetWindows()) {
        const auto* popup = dynamic_cast<const game::CPopupGui*>(window);
        if (popup != nullptr && popup->GetText() == text) return popup;
    }
    return nullptr;
}

// The trade popup with that title and message on the window stack, or null.
const game::CTradePopupGui* TradeWithText(const std::string& title, const std::string& message) {
    if (!game::GUIStack::HasInstance()) return nullptr;
    for (const game::CGui* window : game::GUIStack::GetInstance()->GetWindows()) {
        const auto* trade = dynamic_cast<const game::CTradePopupGui*>(window);
        if (trade != nullptr && trade->GetTitle() == title && trade->GetMessage() == message) return trade;
    }
    return nullptr;
}

// A loopback port nothing listens on: a request there fails at once.
std::string ClosedLoopbackAddress() {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    int port = 0;
    if (fd >= 0 && bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0)
        port = ntohs(address.sin_port);
    if (fd >= 0) close(fd);
    return "http://127.0.0.1:" + std::to_string(port);
}

// The fairy manager as the map sees it.
struct Fairies {
    bool exists = false;
    bool loaded = false;
    bool answersTheMap = false;
};

Fairies ReadFairies() {
    Fairies read;
    const CWorkerFairyManager* fairies = CWorkerFairyManager::GetInstance();
    if (fairies == nullptr) return read;
    read.exists = true;
    read.loaded = fairies->IsLoaded();
    // The map's session reaches this manager: a fashion house counted
    // through it, and taken back.
    game::CGameMap* map = game::CGameMap::GetInstance();
    if (map == nullptr) return read;
    game::IFairyManager& asked = map->GetSession().fairyManager;
    const int houses = fairies->GetFashionHouseCount();
    asked.AddFashionHouse();
    const bool counted = fairies->GetFashionHouseCount() == houses + 1;
    asked.RemoveFashionHouse();
    read.answersTheMap = counted && fairies->GetFashionHouseCount() == houses;
    return read;
}

class WiredGame : public Game {
public:
    void Frame() override {
        Game::Frame();
        ++frames;
        if (frames == kTownFrame) {
            townState = g_town.map->HasTownState();
            subStateType = g_town.map->GetTownSubStateType();
            population = g_town.map->GetPopulation();
            if (const game::CGameMap* map = game::CGameMap::GetInstance())
                recordPopulation = map->GetTownRecord().GetPopulation();
            game::SSpellInfo found;
            if (session->buildingActions.FindSpell(kSpell, found)) spell = found;
            screensFound = session->elementScreens.FindSpell(kSpell, screensKind, screensTarget);
            // The managers a loading makes anew, through the session's stand-ins.
            cottageOnSale = session->marketEntries.IsTemplateOnSale(kCottage);
            catalogueItems = session->offlineStore.GetItems().size();
            fashionFound = session->marketPrices.FindPrice(kFashionHouse, fashionKind, fashionPrice);
            ownTownShown = session->mapQueries.HasTownMap() && session->mapQueries.GetVisitMode() == 0;
            const game::CWonderManager* wonders = game::CWonderManager::GetInstance();
            wondersAnswer =
                wonders != nullptr && session->wonderManager.GetTotalBonus() == wonders->GetTotalBonus();
            const CWorkerFairyManager* fairies = CWorkerFairyManager::GetInstance();
            fairiesAnswer =
                fairies != nullptr && session->fairyManager.GetBlondToAssign() == fairies->GetBlondToAssign();
            const game::CGameMap* map = game::CGameMap::GetInstance();
            effectListShown = map != nullptr && map->GetOwnEffects() != nullptr;
            // The placement shade's texture is shipped (shown for a moment, as placing does).
            if (game::CIsoRenderer* iso = map != nullptr ? map->GetIsoRenderer() : nullptr) {
                iso->ShowShade(10, 10, 1, 1, 1);
                shadeTextured =
                    iso->GetCurrentShade() != nullptr && iso->GetCurrentShade()->GetTexture() != nullptr;
                iso->HideShade();
                // The map's solid shapes go to the game's painter (a clear quad, so the frame shows nothing
                // of it).
                kesto::video::Painter& painter = GetPainter();
                const std::uint32_t before = painter.GetVertexCount();
                const kesto::core::Vector2f quad[4] = {
                    {0.0f, 0.0f}, {8.0f, 0.0f}, {8.0f, 8.0f}, {0.0f, 8.0f}};
                iso->GetDrawBackend().DrawSolidQuad(quad, 0x00000000u);
                shapesPainted = painter.GetVertexCount() == before + 4;
            }
            terrainMade =
                map != nullptr && dynamic_cast<const game::CTownGroundMap*>(map->GetGround()) != nullptr;
            // A bar as the elements' production bars are made, from the shipped sprite.
            game::SElementBarSpec bar;
            bar.file = "productionicons.bsprite";
            bar.backgroundAnimation = 3;
            bar.fillAnimation = 6;
            const std::unique_ptr<game::IElementBar> made = session->elementBarMaker.Make(bar);
            barWidth = made != nullptr ? made->GetWidth() : 0.0f;
            layoutFont = session->fontText.GetFontName(0, 0);
            ReadPets();
        }
        if (frames == kShopFrame) {
            game::GS_MarketWindowState* shop = larktest::FindShop(GetCurrentState());
            shopOpen = shop != nullptr;
            hiddenUnderShop = IconsHidden();
            // The tutorial's house, as the profile's save at step 5 asks for it.
            if (CPlayer* player = CPlayer::GetInstance()) {
                const std::int16_t saved = player->GetRecord().GetTutorialStep();
                player->GetRecord().SetTutorialStep(2);
                guided = GetGuidedItemId();
                player->GetRecord().SetTutorialStep(saved);
            }
        }
        if (frames == kClosedFrame) {
            shopClosed = larktest::FindShop(GetCurrentState()) == nullptr;
            hiddenAfter = IconsHidden();
        }
        if (frames > kClosedFrame) FollowThePaths();
    }
    // The shipped pet house's tables, and the reminder registry the game
    // made, reached through the session: an entry written, read and removed.
    void ReadPets() {
        game::CPetBuildingTables tables;
        petTablesLoaded = tables.Load(kPuppyHouse) && tables.GetUpgradeCount() == 3 &&
                          tables.GetStatsRow(2)[kMaxPetLevel] != nullptr;
        const CPetLocalPNManager* registry = CPetLocalPNManager::GetInstance();
        if (registry == nullptr) return;
        const std::uint64_t key = 4242;
        const std::int64_t now = session->clock.GetGameTime();
        session->petReminders.SetEntry(key, static_cast<std::uint64_t>(now + 60), "Rex", false);
        std::uint64_t found = 0;
        std::string text;
        remindersAnswer =
            registry->FindNextEntry(found, text, false, now) == 60 && found == key && text == "Rex";
        session->petReminders.RemoveEntry(key);
        remindersAnswer = remindersAnswer && !registry->HasPetEntries();
    }
    void SetTownActive(bool active) override {
        Game::SetTownActive(active);
        if (active) ++townShows;
    }

    // The paths after the shop, one after the other.
    void FollowThePaths() {
        switch (step) {
            case kExplainItem:
                if (CPlayer* player = CPlayer::GetInstance()) player->AddInventoryItem(kGemstone, 1);
                step = kWaitForExplanation;
                break;
            case kWaitForExplanation:
                if (TradeWithText(kGemstoneTitle, kGemstoneText) != nullptr) {
                    explained = true;
                    tradeStateShown = HasTradeState();
                    OnKeyPressed(kBackKey);
                    OnKeyReleased(kBackKey);
                    step = kWaitForExplanationGone;
                }
                break;
            case kWaitForExplanationGone:
                if (TradeWithText(kGemstoneTitle, kGemstoneText) == nullptr && !HasTradeState()) {
                    explanationClosed = true;
                    session->elementScreens.OpenFairyStyleWindow();
                    step = kWaitForFairyStyle;
                }
                break;
            case kWaitForFairyStyle:
                if (game::GUIStack::GetInstance()->FindGuiByLayout(game::CFairyStyleGui::kLayout) !=
                    nullptr) {
                    fairyStyleShown = true;
                    OnKeyPressed(kBackKey);
                    OnKeyReleased(kBackKey);
                    step = kWaitForFairyStyleGone;
                }
                break;
            case kWaitForFairyStyleGone:
                if (game::GUIStack::GetInstance()->FindGuiByLayout(game::CFairyStyleGui::kLayout) ==
                    nullptr) {
                    fairyStyleClosed = true;
                    step = kStartLink;
                }
                break;
            case kStartLink:
                alertBefore = AlertBox() != nullptr && AlertBox()->IsShowing();
                app::OpenRateLink();
                step = kWaitForAlert;
                break;
            case kWaitForAlert:
                if (game::InGameAlert* alert = AlertBox(); alert != nullptr && alert->IsShowing()) {
                    alertShown = true;
                    alertHasOtherButton = alert->GetContent().hasOtherButton;
                    alertDismissed = alert->PressButton(0) && !alert->IsShowing();
                    step = kReload;
                }
                break;
            case kReload:
                beforeReload = ReadFairies();
                showsBeforeReload = townShows;
                // What the content-pack and online layers set when the data
                // changed: the next update step reloads the home map.
                sessionFlags.RequestReload();
                step = kWaitForReload;
                break;
            case kWaitForReload:
                if (!sessionFlags.IsReloadRequested() && !reloadStepSeen) {
                    reloadStepSeen = true;
                    fairiesRightAfterReload = CWorkerFairyManager::HasInstance();
                }
                if (reloadStepSeen && townShows > showsBeforeReload) {
                    afterReload = ReadFairies();
                    step = kPlaceCreature;
                }
                break;
            case kPlaceCreature:
                PlaceCreature();
                step = kWaitForLostPopup;
                break;
            case kWaitForLostPopup:
                if (game::CAchievementUnlockedGui* unlocked = OpenAchievementPopup()) {
                    // The loss reached a level of its achievement: that popup,
                    // above, takes the back key first.
                    OnKeyPressed(kBackKey);
                    OnKeyReleased(kBackKey);
                    achievementPopups += unlocked != lastAchievementPopup ? 1 : 0;
                    lastAchievementPopup = unlocked;
                } else if (PopupWithText(kLostText) != nullptr) {
                    lostPopupShown = true;
                    showsBeforeHome = townShows;
                    // The popup's back key takes its one button: the way home.
                    OnKeyPressed(kBackKey);
                    OnKeyReleased(kBackKey);
                    step = kWaitForHome;
                }
                break;
            case kWaitForHome:
                homeLoading = homeLoading || loadingScreenActive;
                if (townShows > showsBeforeHome) {
                    homeShown = true;
                    lostPopupGone = PopupWithText(kLostText) == nullptr;
                    step = kDone;
                    RequestExit();
                }
                break;
            case kDone:
                break;
        }
    }

    // A new element of the kind and template on the town map at the cell;
    // false when none was made.
    static bool PlaceElement(const char (&kind)[5], int templateId, int column, int row) {
        game::CGameMap* map = game::CGameMap::GetInstance();
        if (map == nullptr) return false;
        std::unique_ptr<CEntity> entity = CreateEntityByTag(MakeEntityTag(kind));
        auto* record = dynamic_cast<CMapElementEntity*>(entity.get());
        if (record == nullptr) return false;
        record->SetTemplateId(templateId);
        record->SetTileX(column);
        record->SetTileY(row);
        return map->AddElement(game::CMapElement::Create(*record, map), true) != nullptr;
    }
    // A creature one cell from the town's middle, where the exploration's
    // centre is when the town has no flower.
    static void PlaceCreature() {
        const game::CGameMap* map = game::CGameMap::GetInstance();
        if (map == nullptr) return;
        creaturePlaced = PlaceElement("CREA", kCreature, map->GetTownRecord().GetMapWidth() / 2 + 1,
                                      map->GetTownRecord().GetMapHeight() / 2);
    }

    // A trade popup state among the town's sub-states.
    bool HasTradeState() const {
        const auto* town = dynamic_cast<const game::CompositeGameState*>(GetCurrentState());
        if (town == nullptr) return false;
        for (const auto& state : town->GetSubStates().GetStates()) {
            if (dynamic_cast<const game::GS_TradePopup*>(state.get()) != nullptr) return true;
        }
        return false;
    }

    enum Step {
        kExplainItem,
        kWaitForExplanation,
        kWaitForExplanationGone,
        kWaitForFairyStyle,
        kWaitForFairyStyleGone,
        kStartLink,
        kWaitForAlert,
        kReload,
        kWaitForReload,
        kPlaceCreature,
        kWaitForLostPopup,
        kWaitForHome,
        kDone
    };

    static inline int frames = 0;
    static inline bool townState = false;
    static inline int subStateType = -1;
    static inline int population = -1;
    static inline int recordPopulation = -2;
    static inline bool shopOpen = false;
    static inline bool hiddenUnderShop = false;
    static inline int guided = -1;
    static inline bool shopClosed = false;
    static inline bool hiddenAfter = true;
    static inline game::SSpellInfo spell;
    static inline bool screensFound = false;
    static inline int screensKind = -1;
    static inline int screensTarget = -1;
    static inline bool cottageOnSale = false;
    static inline std::size_t catalogueItems = 0;
    static inline bool fashionFound = false;
    static inline int fashionKind = -1;
    static inline int fashionPrice = 0;
    static inline bool ownTownShown = false;
    static inline bool shadeTextured = false;
    static inline bool shapesPainted = false;
    static inline bool wondersAnswer = false;
    static inline bool fairiesAnswer = false;
    static inline bool effectListShown = false;
    static inline std::string layoutFont;
    static inline bool petTablesLoaded = false;
    static inline bool remindersAnswer = false;
    static inline bool terrainMade = false;
    static inline float barWidth = 0.0f;
    static inline bool explained = false;
    static inline bool tradeStateShown = false;
    static inline bool explanationClosed = false;
    static inline bool fairyStyleShown = false;
    static inline bool fairyStyleClosed = false;
    static inline Step step = kExplainItem;
    static inline int townShows = 0;
    static inline bool alertBefore = true;
    static inline bool alertShown = false;
    static inline bool alertHasOtherButton = true;
    static inline bool alertDismissed = false;
    static inline bool creaturePlaced = false;
    static inline bool lostPopupShown = false;
    static inline int achievementPopups = 0;
    static inline const game::CAchievementUnlockedGui* lastAchievementPopup = nullptr;
    static inline int showsBeforeHome = 0;
    static inline bool homeLoading = false;
    static inline bool homeShown = false;
    static inline bool lostPopupGone = false;
    static inline Fairies beforeReload;
    static inline int showsBeforeReload = 0;
    static inline bool reloadStepSeen = false;
    static inline bool fairiesRightAfterReload = true;
    static inline Fairies afterReload;
};

TEST(Wiring, TheTownMapTheShopAndTheBuildingsAnswerTheGameInARun) {
    LARK_TEST_SET_ONLY();
    const kesto_test::TempDir dir;
    const std::string user = dir / "user";
    const std::string script = dir / "input.txt";
    std::ofstream(script) << kScript;
    // The shell's alerts go to the game's queue, as in the program.
    game::ShellPopups popups;
    app::ShellServices neighbours;
    neighbours.popups = &popups;
    app::SetRedirectHost(ClosedLoopbackAddress());
    const std::string frames = std::to_string(kFrames);
    const int code = larktest::RunInProcess(
        {"--headless", "--frames", frames.c_str(), "--draw-every", "60", "--size", "960x640", "--user-dir",
         user.c_str(), "--data", LARK_DATA_DIR, "--input", script.c_str()},
        [] { return larktest::WithTownServices(std::make_unique<WiredGame>(), g_town); }, neighbours);
    app::SetRedirectHost(std::string());
    ASSERT_EQ(code, 0);

    {
        SCOPED_TRACE("the town map and its state");
        EXPECT_TRUE(WiredGame::townState);
        EXPECT_EQ(WiredGame::subStateType, game::kStateTypeIdleTool);
        EXPECT_GT(WiredGame::population, 0) << "the demo town's houses";
        EXPECT_EQ(WiredGame::population, WiredGame::recordPopulation);
    }
    {
        SCOPED_TRACE("the shop over the town, closed by the back key");
        ASSERT_TRUE(WiredGame::shopOpen);
        EXPECT_TRUE(WiredGame::hiddenUnderShop) << "the flying icons show under the shop";
        EXPECT_EQ(WiredGame::guided, game::CNewMarketGui2::kGuidedTutorialItem)
            << "the game does not see the tutorial's item";
        EXPECT_TRUE(WiredGame::shopClosed) << "the back key left the shop open";
        EXPECT_FALSE(WiredGame::hiddenAfter) << "the flying icons stayed hidden";
    }
    {
        SCOPED_TRACE("the buildings' spells");
        EXPECT_EQ(WiredGame::spell.kind, 1);
        EXPECT_EQ(WiredGame::spell.targetType, 1);
        EXPECT_TRUE(WiredGame::screensFound);
        EXPECT_EQ(WiredGame::screensKind, 1);
        EXPECT_EQ(WiredGame::screensTarget, 1);
    }
    {
        SCOPED_TRACE("the session's members over the managers of the loaded town");
        EXPECT_TRUE(WiredGame::cottageOnSale) << "the market's entries";
        // The shipped default configuration's 21 catalogue items.
        EXPECT_EQ(WiredGame::catalogueItems, 21U) << "the offline catalogue";
        // The catalogue's price over the table's 30 rubies.
        EXPECT_TRUE(WiredGame::fashionFound);
        EXPECT_EQ(WiredGame::fashionKind, 0) << "coins";
        EXPECT_EQ(WiredGame::fashionPrice, 5000) << "the shop's price of the fashion house";
        EXPECT_TRUE(WiredGame::ownTownShown) << "the maps";
        EXPECT_TRUE(WiredGame::wondersAnswer) << "the wonder manager";
        EXPECT_TRUE(WiredGame::fairiesAnswer) << "the fairy manager";
        EXPECT_TRUE(WiredGame::effectListShown) << "the shown map's effect list";
        EXPECT_TRUE(WiredGame::shadeTextured) << "the placement shade's whiteshade.tga";
        EXPECT_TRUE(WiredGame::shapesPainted) << "the shown map's solid shapes with the game's painter";
        EXPECT_FALSE(WiredGame::layoutFont.empty()) << "the fonts";
        EXPECT_TRUE(WiredGame::petTablesLoaded) << "the pet house's three upgrades and their level stats";
        EXPECT_TRUE(WiredGame::remindersAnswer) << "the pet reminders";
        EXPECT_TRUE(WiredGame::terrainMade) << "the terrain maker";
        EXPECT_GT(WiredGame::barWidth, 0.0f) << "the element bar maker";
    }
    {
        SCOPED_TRACE("the first gemstone's explanation, and the fairy style window");
        EXPECT_TRUE(WiredGame::explained) << "no trade popup explained the gemstone";
        EXPECT_TRUE(WiredGame::tradeStateShown) << "the trade popup without its state";
        EXPECT_TRUE(WiredGame::explanationClosed);
        EXPECT_TRUE(WiredGame::fairyStyleShown) << "the element screens opened no fairy style window";
        EXPECT_TRUE(WiredGame::fairyStyleClosed) << "the back key left it open";
    }
    EXPECT_EQ(WiredGame::step, WiredGame::kDone) << "the run ended at frame " << WiredGame::frames;
    {
        SCOPED_TRACE("the shell's alert queue");
        EXPECT_FALSE(WiredGame::alertBefore);
        EXPECT_TRUE(WiredGame::alertShown) << "the failed link's alert never showed";
        EXPECT_FALSE(WiredGame::alertHasOtherButton) << "the shell asked for one button";
        EXPECT_TRUE(WiredGame::alertDismissed);
    }
    {
        SCOPED_TRACE("the exploration host");
        EXPECT_TRUE(WiredGame::creaturePlaced);
        EXPECT_TRUE(WiredGame::lostPopupShown) << "no lost popup over the town";
        // The first loss reaches the first level of the lost explorations' achievement.
        EXPECT_EQ(WiredGame::achievementPopups, 1);
        EXPECT_TRUE(WiredGame::homeLoading) << "the way home pushed no loading";
        EXPECT_TRUE(WiredGame::homeShown);
        EXPECT_TRUE(WiredGame::lostPopupGone);
        const std::map<int, int>& events = larktest::LastRunEventCounts();
        EXPECT_EQ(events.count(14499) != 0 ? events.at(14499) : 0, 1) << "the loss is tracked once";
    }
    {
        SCOPED_TRACE("the fairy manager on reload");
        EXPECT_TRUE(WiredGame::beforeReload.exists);
        EXPECT_TRUE(WiredGame::beforeReload.loaded);
        EXPECT_TRUE(WiredGame::beforeReload.answersTheMap);
        EXPECT_TRUE(WiredGame::reloadStepSeen);
        EXPECT_FALSE(WiredGame::fairiesRightAfterReload) << "the reload kept the old fairy manager";
        EXPECT_TRUE(WiredGame::afterReload.exists);
        EXPECT_TRUE(WiredGame::afterReload.loaded);
        EXPECT_TRUE(WiredGame::afterReload.answersTheMap);
    }
}

}  // namespace
