// The town HUD, its main menu bar, the cross-promotion button and the two
// placement overlays on the headless game over the shipped layouts, with
// fakes for what they ask of the game.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "datarecords/entities/TemplateManager.h"
#include "datarecords/entities/gen/CHexaTileEntity.h"
#include "game/contracts/PlacementWindows.h"
#include "game/contracts/PlayerQueries.h"
#include "game/contracts/PopupServices.h"
#include "game/contracts/ScreenParticles.h"
#include "game/contracts/Session.h"
#include "game/contracts/TownHost.h"
#include "game/contracts/TownHudServices.h"
#include "game/core/graphics/SpritePlayer.h"
#include "game/gui/CrossPromotionButtonGui.h"
#include "game/gui/GUILayout.h"
#include "game/gui/GUIScrollArea.h"
#include "game/gui/GUIStack.h"
#include "game/gui/PlacementWindows.h"
#include "game/gui/ShireHudGui.h"
#include "game/gui/ShireMenuGui.h"
#include "game/gui/TutorialParticle.h"
#include "game/gui/tests/WindowTestSupport.h"
#include "game/map/GameMap.h"
#include "game/onlinecore/PurchaseProducts.h"
#include "game/player/Player.h"
#include "game/player/PlayerHost.h"
#include "game/states/testing/StoreStandIn.h"

namespace {

using game::CShireHudGui;
using game::CShireMenuGui;
using game::GUIStack;
using Log = std::vector<std::string>;

// Runs the town HUD, its menu, the cross-promotion button and the placement overlays over fakes
// that answer from plain fields and log what is asked of them. A test sets fields such as the
// tutorial step or the quest count, taps or steps the game, and then compares the logs, the
// layouts' words and the windows on the stack. A changed field takes effect with a later step, tap
// or call. The windows stay owned by the fixture or the test, and the stack only refers to them.
constexpr int kTutorialOver = 12;

// The step defaults to the end of the tutorial, so a test gets the full HUD unless it sets an
// earlier one.
struct Tutorial : game::IPlayerQueries {
    bool HasPlayer() const override { return true; }
    std::int16_t GetTutorialStep() const override { return step; }
    std::int16_t step = kTutorialOver;
};

// Tracking events as "event code".
struct Tracking : game::IPopupServices {
    bool OpenShop(int, int, int, int) override { return false; }
    void SendTrackingEvent(int eventId, const std::vector<std::int64_t>& values) override {
        // Logs the first value only and writes -1 when there is none, so an event without values
        // still leaves a line.
        sent.push_back(std::to_string(eventId) + " " + std::to_string(values.empty() ? -1 : values[0]));
    }
    Log sent;
};

struct Host : game::NoTownHost {
    void RequestOpenShop() override { ++shopRequests; }
    bool IsChildProtectionLimited() const override { return limited; }
    int shopRequests = 0;
    bool limited = false;
};

// What the windows open, in order.
struct Hud : game::ITownHudServices {
    void OpenShop() override { log.push_back("shop"); }
    void TravelToWorldMap() override { log.push_back("world"); }
    void OpenInventory(int tab) override { log.push_back("inventory " + std::to_string(tab)); }
    void OpenEditTool() override { log.push_back("edit"); }
    void OpenCommunity() override { log.push_back("community"); }
    void ShowOptionsWindow() override { log.push_back("options"); }
    void EnterSection(const char* section) override { log.push_back(std::string("section ") + section); }
    bool IsAccountBlocked() const override { return blocked; }
    void ShowBlockWarning() override { log.push_back("blocked"); }
    bool HasNewContent() const override { return newContent; }
    bool HasNewInventoryItem() const override { return newItem; }
    // Dropping the flag is what lets the marker test see the inventory open on the new item's tab
    // only once.
    void ClearNewInventoryItem() override { newItem = false; }
    bool IsPondGameReady() const override { return pond; }
    int CountQuests() const override { return quests; }
    bool IsQuestListShown() const override { return listShown; }
    void ShowQuestList(bool shown) override { listShown = shown; }
    int GetQuestIconCount() const override { return icons; }
    void DrawQuestIcon(int, const float[4], float, std::uint32_t) override { ++iconDraws; }
    void StartQueuedQuests() override {}
    bool IsPetScreenOpen() const override { return petScreen; }
    void ShowCrossPromotion() override { log.push_back("cross-promotion"); }

    Log log;
    bool blocked = false, newContent = false, newItem = false, pond = false, listShown = false;
    bool petScreen = false;
    int quests = 0, icons = 0, iconDraws = 0;
};

struct Network : game::NullPlayerHost {
    bool IsNetworkReachable() const override { return online; }
    bool online = true;
};

// Makes only the spell effect's system, logging what is asked of it.
struct SpellParticles : game::IScreenParticleFactory {
    struct System : game::IScreenParticleSystem {
        // Writes into the factory's own log, so that the calls on the system follow its creation
        // in one sequence. The factory has to outlive the system, as the log is kept by reference.
        explicit System(std::vector<std::string>& out) : log(out) {}
        void Play() override { log.push_back("play"); }
        void StopEmitting() override {}
        void StopNow() override {}
        void SetPosition(float x, float y) override {
            // Cut to whole pixels, so the log line does not depend on how floats are printed.
            log.push_back("at " + std::to_string(static_cast<int>(x)) + " " +
                          std::to_string(static_cast<int>(y)));
        }
        void SetTransformFlag(int) override {}
        void Render() override { log.push_back("render"); }
        std::vector<std::string>& log;
    };
    std::unique_ptr<game::IScreenParticleSystem> Create(const std::string& name) override {
        // Any other effect gets null and leaves no line, so a log compared as a whole holds the
        // spell's calls alone.
        if (name != CShireHudGui::kSpellEffect) return nullptr;
        log.push_back("create " + name);
        return std::make_unique<System>(log);
    }
    std::vector<std::string> log;
};

class TownHudTest : public guitest::WindowTest {
protected:
    // Set in the constructor, which runs before SetUp, so the texts are there when the base sets
    // itself up. Key and text alternate, separated by #$#; the offline case expects the first text
    // in its alert.
    TownHudTest() { m_texts = "STR_ERROR_NO_INTERNET#$#No internet\n#$#STR_BUT_OK#$#OK\n"; }
    void SetUp() override {
        WindowTest::SetUp();
        using PL = game::PlacementLayouts;
        CShireMenuGui::InitLayoutConstants(false);
        AddLayoutsUpTo(PL::kMapToolPhone, {CShireMenuGui::kLayoutPhone, CShireHudGui::kLayoutPhone,
                                           game::CCrossPromotionButtonGui::kLayoutPhone, PL::kPlace,
                                           PL::kMove, PL::kMapToolPhone});
        m_game->UseSession(m_hudSession);
        m_player = std::make_unique<CPlayer>();
        CPlayer::Services services;
        // The player asks this host about the network; the cross-promotion test goes offline by
        // clearing its online flag.
        services.host = &m_network;
        m_player->SetServices(services);
        // The size fits the expectations below: the spell's effect at (480, 320) is its centre,
        // and the placement bar's lowest place is 640 - 40.
        m_map = std::make_unique<game::CGameMap>(m_hudSession, 960.0f, 640.0f);
        m_map->SetOnTownIsland(true);
    }
    // The HUD goes first, then the map and the player, before the base takes down what they were
    // built on.
    void TearDown() override {
        m_hud.reset();
        m_map.reset();
        m_player.reset();
        WindowTest::TearDown();
    }

    CShireHudGui& OpenHud() {
        m_hud = std::make_unique<CShireHudGui>(m_hudSession, false);
        GUIStack::GetInstance()->AddGui(m_hud.get());
        Steps(10);  // faded in
        return *m_hud;
    }
    // The menu object exists while it is closed too, so shown means being on the stack.
    bool MenuShown() const { return GUIStack::GetInstance()->Contains(m_hud->GetMenu()); }
    bool Visible(int element) {
        return Layout(CShireHudGui::kLayoutPhone).GetWord(element, game::layout_word::kSpriteVisible) != 0;
    }
    // Taps the menu entry, scrolled into the view first.
    void TapEntry(int index) {
        CShireMenuGui& menu = *m_hud->GetMenu();
        game::GUILayout& layout = Layout(CShireMenuGui::kLayoutPhone);
        float cell[4], view[4];
        // An ASSERT that fails here leaves only this helper; the test itself goes on.
        ASSERT_TRUE(layout.GetElementRect(CShireMenuGui::kFirstCell, cell));
        ASSERT_TRUE(layout.GetElementRect(CShireMenuGui::kView, view));
        // Positions fall as the list moves on, so entry 3 is scrolled to with -3. Near the end of
        // the list the scroll stops at its limit, which is why the place to tap is read back from
        // GetItemOffset and not taken to be the view's top.
        menu.GetScrollArea()->ScrollToItem(-index);
        Steps(60);  // settled
        const float y = cell[1] + cell[3] / 2.0f + menu.GetScrollArea()->GetItemOffset(index).y;
        // Outside the view a tap would miss the entry, and the failure would look like an entry
        // that does nothing.
        ASSERT_GE(y, view[1]) << "entry " << index;
        ASSERT_LE(y, view[1] + view[3]) << "entry " << index;
        m_game->Tap(7, cell[0] + cell[2] / 2.0f, y);
        Steps(2);
    }

    Tutorial m_tutorial;
    Tracking m_tracking;
    game::harness::StoreStandIn m_store;
    Host m_host;
    Hud m_services;
    Network m_network;
    SpellParticles m_particles;
    // The session names the fakes declared above it; members are initialized in the order of
    // declaration, so it has to follow them.
    game::Session m_hudSession{.fontText = m_fonts,
                               .playerQueries = m_tutorial,
                               .popupServices = m_tracking,
                               .purchaseProducts = m_store,
                               .screenParticleFactory = m_particles,
                               .townHost = m_host,
                               .townHudServices = m_services};
    std::unique_ptr<CPlayer> m_player;
    std::unique_ptr<game::CGameMap> m_map;
    std::unique_ptr<CShireHudGui> m_hud;
};

TEST_F(TownHudTest, ASpellOnTheWholeTownPlaysItsEffectOverTheScreensCentreWithTheHud) {
    CShireHudGui& hud = OpenHud();
    EXPECT_EQ(hud.GetSpellEffect(), nullptr);
    hud.PlaySpellEffect(3);
    EXPECT_EQ(hud.GetSpellEffectSpell(), 3);
    // Two steps give the two renders; creating, placing and playing have each happened once, in
    // that order, before the first.
    Steps(2);
    EXPECT_EQ(m_particles.log, (std::vector<std::string>{"create PS015 GrowPlants03", "at 480 320", "play",
                                                         "render", "render"}));
}

// The menu and the quest list take turns; either hides the menu button's
// highlight, which comes back with its sparkle once both are closed.
TEST_F(TownHudTest, MenuAndQuestListAreExclusiveAndTheClosedMenuCarriesTheHighlight) {
    CShireHudGui& hud = OpenHud();
    TapElement(CShireHudGui::kLayoutPhone, CShireHudGui::kQuestsButton);
    EXPECT_EQ(m_tracking.sent, (Log{"13042 13417"}));
    EXPECT_FALSE(hud.IsQuestListOpen()) << "no quests: nothing opens";

    TapElement(CShireHudGui::kLayoutPhone, CShireHudGui::kMenuButton);
    EXPECT_TRUE(MenuShown());
    TapElement(CShireHudGui::kLayoutPhone, CShireHudGui::kQuestsButton);
    EXPECT_TRUE(MenuShown()) << "with no quests an open menu stays open";

    m_services.quests = 2;
    // The highlight is remembered while the menu is open and appears on the button only once menu
    // and list are both closed.
    hud.HighlightMenuItem(1);
    EXPECT_FALSE(Visible(CShireHudGui::kMenuHighlight)) << "the menu is open";
    // With quests the same button now closes the menu and opens the list in its place.
    TapElement(CShireHudGui::kLayoutPhone, CShireHudGui::kQuestsButton);
    EXPECT_FALSE(MenuShown());
    EXPECT_TRUE(m_services.listShown);
    EXPECT_FALSE(Visible(CShireHudGui::kMenuHighlight));
    EXPECT_FALSE(hud.GetSparkle()->IsActive());
    TapElement(CShireHudGui::kLayoutPhone, CShireHudGui::kQuestsButton);
    EXPECT_FALSE(m_services.listShown);
    EXPECT_TRUE(Visible(CShireHudGui::kMenuHighlight)) << "both closed, an item highlighted";
    EXPECT_TRUE(hud.GetSparkle()->IsActive());

    TapElement(CShireHudGui::kLayoutPhone, CShireHudGui::kMenuButton);
    TapElement(CShireHudGui::kLayoutPhone, CShireHudGui::kQuestsButton);
    m_services.quests = 0;
    // No tap here: the HUD notices the count of 0 during its own step.
    Step();
    EXPECT_FALSE(m_services.listShown) << "the last quest gone, the list closes by itself";
    // One line for each of the seven taps, 13417 for the quests button and 13418 for the menu
    // button, whether or not the tap opened something. The list closing by itself adds none.
    EXPECT_EQ(m_tracking.sent, (Log{"13042 13417", "13042 13418", "13042 13417", "13042 13417", "13042 13417",
                                    "13042 13418", "13042 13417"}));
}

// During tutorial step 1 only shop and options react, at other steps only
// options, after the tutorial every entry.
TEST_F(TownHudTest, TheTutorialStepGatesTheMenuEntries) {
    const struct {
        int step;
        Log opened;
    } cases[] = {
        {1, {"shop", "options"}},
        {5, {"options"}},
        {kTutorialOver, {"shop", "world", "inventory -1", "edit", "community", "options"}},
    };
    // HUD and menu are opened once for the three cases; the menu stays open through the taps on
    // its entries.
    OpenHud();
    TapElement(CShireHudGui::kLayoutPhone, CShireHudGui::kMenuButton);
    ASSERT_TRUE(MenuShown());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.step);
        m_tutorial.step = static_cast<std::int16_t>(c.step);
        m_services.log.clear();
        for (int entry = 0; entry < 6; ++entry) TapEntry(entry);
        Log opened;
        // Entering a section is logged in addition to the window that opens; those lines start
        // with "section" and are left out of the comparison.
        for (const std::string& line : m_services.log)
            if (line.rfind("section", 0) != 0) opened.push_back(line);
        EXPECT_EQ(opened, c.opened);
    }
}

// Kinds 0 to 4 mark shop, my stuff, edit, friend world and options; others
// only clear. A highlighted entry out of view shows the arrow on its side.
TEST_F(TownHudTest, HighlightKindsMarkTheirEntriesWithAnArrowWhenOutOfView) {
    const struct {
        int kind;
        int id;  // -1 none
    } cases[] = {{0, CShireMenuGui::kShop},
                 {1, CShireMenuGui::kMyStuff},
                 {2, CShireMenuGui::kEdit},
                 {3, CShireMenuGui::kFriendWorld},
                 {4, CShireMenuGui::kOptions},
                 {5, -1},
                 {9, -1},
                 {-1, -1}};
    CShireHudGui& hud = OpenHud();
    CShireMenuGui& menu = *hud.GetMenu();
    // These cases run with the menu closed; its items carry the flags all the same.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        hud.HighlightMenuItem(c.kind);
        std::vector<int> marked;
        for (const auto& item : menu.GetItems())
            if ((item->flags & CShireMenuGui::kHighlightBit) != 0) marked.push_back(item->id);
        EXPECT_EQ(marked, c.id < 0 ? std::vector<int>{} : std::vector<int>{c.id});
        // Kind 5 matches no entry but is accepted: it is remembered and lights the menu button. 9
        // and -1 are out of range, so nothing stays highlighted and the getter gives -1.
        EXPECT_EQ(Visible(CShireHudGui::kMenuHighlight), c.kind >= 0 && c.kind <= 5);
        EXPECT_EQ(hud.GetHighlightedMenuItem(), c.kind >= 0 && c.kind <= 5 ? c.kind : -1);
    }
    hud.HighlightMenuItem(2);
    hud.ClearMenuHighlights();
    EXPECT_EQ(hud.GetHighlightedMenuItem(), -1) << "cleared";
    TapElement(CShireHudGui::kLayoutPhone, CShireHudGui::kMenuButton);
    // The arrows tell where the marked entry lies: options, the last entry, is below the view at
    // scroll 0, and shop, the first, is above it at scroll 5. An entry in view needs no arrow.
    const struct {
        int kind;
        int scrolledTo;
        bool up, down;
    } arrows[] = {{4, 0, false, true}, {0, 0, false, false}, {0, 5, true, false}, {4, 5, false, false}};
    for (const auto& a : arrows) {
        SCOPED_TRACE(a.kind * 10 + a.scrolledTo);
        hud.HighlightMenuItem(a.kind);
        menu.GetScrollArea()->ScrollToItem(-a.scrolledTo);
        Steps(60);
        EXPECT_EQ(menu.IsArrowUpShown(), a.up);
        EXPECT_EQ(menu.IsArrowDownShown(), a.down);
    }
}

// The menu's markers and the menu button's follow the game's news.
TEST_F(TownHudTest, MarkersFollowTheNewContentNewItemAndPondFlags) {
    // New content marks index 5, a new item index 2 and the ready pond index 3. The expected lists
    // are in ascending order because the loop below collects by index.
    const struct {
        bool content, item, pond;
        std::vector<int> marked;  // list indices
    } cases[] = {{false, false, false, {}},
                 {true, false, false, {5}},
                 {false, true, false, {2}},
                 {false, false, true, {3}},
                 {true, true, true, {2, 3, 5}}};
    CShireHudGui& hud = OpenHud();
    for (const auto& c : cases) {
        m_services.newContent = c.content;
        m_services.newItem = c.item;
        m_services.pond = c.pond;
        TapElement(CShireHudGui::kLayoutPhone, CShireHudGui::kMenuButton);  // open, or closed again
        // After the first case the menu is still open, so the tap above closes it and this one
        // opens it again. The markers are then read from a menu opened after the flags were set.
        if (!MenuShown()) TapElement(CShireHudGui::kLayoutPhone, CShireHudGui::kMenuButton);
        std::vector<int> marked;
        const auto& items = hud.GetMenu()->GetItems();
        for (std::size_t i = 0; i < items.size(); ++i)
            if ((items[i]->flags & CShireMenuGui::kMarkerBit) != 0) marked.push_back(static_cast<int>(i));
        EXPECT_EQ(marked, c.marked);
        EXPECT_EQ(Visible(CShireHudGui::kMenuMarker), !c.marked.empty());
    }
    // The new item opens the inventory on its tab, once.
    m_services.newItem = true;
    m_services.log.clear();
    TapEntry(CShireMenuGui::kMyStuff);
    // The first tap uses up the flag through ClearNewInventoryItem, so the second opens the
    // inventory with -1 instead of tab 2.
    TapEntry(CShireMenuGui::kMyStuff);
    EXPECT_EQ(m_services.log, (Log{"section inventory", "inventory 2", "section inventory", "inventory -1"}));
}

// Caption, icon, caption over 6000 ms; with no icons the caption stays.
TEST_F(TownHudTest, TheQuestsButtonCyclesCaptionIconCaption) {
    CShireHudGui& hud = OpenHud();
    for (const int icons : {2, 0}) {
        SCOPED_TRACE(icons);
        m_services.icons = icons;
        hud.PickRandomQuestIcon();
        // Times in ms from the start of the round. The change to the icon falls between 2400 and
        // 2700 and the change back between 5400 and 5600; at 6100 the 6000 ms cycle has started
        // over.
        const struct {
            int at;
            int shows;
        } cases[] = {{100, 0}, {1900, 0}, {2400, 0}, {2700, 1}, {4000, 1}, {5400, 1}, {5600, 0}, {6100, 0}};
        int last = 0;
        for (const auto& c : cases) {
            // RunFor takes a duration, so the time already run is taken off: from 2400 to 2700 it
            // runs 300.
            m_game->RunFor(c.at - last);
            last = c.at;
            EXPECT_EQ(hud.GetQuestButtonShows(), icons > 0 ? c.shows : 0) << c.at;
        }
        EXPECT_LT(hud.GetQuestCycleTime(), 2500) << "a new cycle";
        // With no icons the index must be 0; std::max turns the bound 0, which no index from 0 up
        // could meet, into 1.
        EXPECT_LT(hud.GetQuestIconIndex(), std::max(icons, 1));
    }
}

// The back and menu keys open the options window on the town island only;
// the HUD takes every key release.
TEST_F(TownHudTest, BackAndMenuKeysOpenTheOptions) {
    CShireHudGui& hud = OpenHud();
    // Key 5 is taken too but opens nothing, so the two lines in each log come from 4 and 82.
    for (const int key : {4, 82, 5}) EXPECT_TRUE(hud.OnKeyRelease(key)) << "taken";
    m_map->SetOnTownIsland(false);
    // Off the town island the back key still returns true, yet neither log grows.
    EXPECT_TRUE(hud.OnKeyRelease(4));
    EXPECT_EQ(m_services.log, (Log{"options", "options"}));
    EXPECT_EQ(m_tracking.sent, (Log{"13042 13446", "13042 13446"}));
}

// The promotion button shows, and asks for the shop, only after the
// tutorial with the store available; the child-protected menu has no
// community entry, which comes back at index 5.
TEST_F(TownHudTest, ThePromotionNeedsTheStoreAndTheCommunityEntryFollowsTheChildProtection) {
    CShireHudGui& hud = OpenHud();
    const struct {
        bool store;
        int step;
        bool shown;
    } cases[] = {{false, kTutorialOver, false}, {true, 5, false}, {true, kTutorialOver, true}};
    for (const auto& c : cases) {
        m_store.available = c.store;
        m_tutorial.step = static_cast<std::int16_t>(c.step);
        m_host.shopRequests = 0;
        // The promotion is shown or hidden in the HUD's step, so the new values need one before
        // the check.
        Step();
        EXPECT_EQ(hud.IsPromotionShown(), c.shown);
        EXPECT_EQ(Visible(CShireHudGui::kPromotion), c.shown);
        TapElement(CShireHudGui::kLayoutPhone, CShireHudGui::kPromotionButton);
        EXPECT_EQ(m_host.shopRequests, c.shown ? 1 : 0);
    }
    m_host.limited = true;
    TapElement(CShireHudGui::kLayoutPhone, CShireHudGui::kMenuButton);
    const auto ids = [&hud] {
        std::vector<int> out;
        for (const auto& item : hud.GetMenu()->GetItems()) out.push_back(item->id);
        return out;
    };
    EXPECT_EQ(ids(), (std::vector<int>{0, 1, 2, 3, 5}));
    m_host.limited = false;
    TapElement(CShireHudGui::kLayoutPhone, CShireHudGui::kMenuButton);
    // The first list had community, id 4, before options, id 5. Once removed and put back,
    // community goes in at index 5, behind options, which had moved up to index 4.
    EXPECT_EQ(ids(), (std::vector<int>{0, 1, 2, 3, 5, 4}))
        << "after options when no minigame entry sits at 3";
}

// An island being explored shows its creatures in a row at the anchors, the
// cleared ones animated; meanwhile the promotion button is left as it was;
// the icons, once built, stay.
TEST_F(TownHudTest, AnExploredIslandShowsItsCreaturesTheClearedOnesAnimated) {
    // The island names its creatures by id only, so the three templates with their sprites are put
    // in place before the HUD has to show them.
    CTemplateManager* templates = CTemplateManager::CreateInstance();
    for (const int id : {7001, 7002, 7003}) {
        auto creature = std::make_shared<CTemplateEntity>();
        creature->SetId(id);
        creature->SetSprite("creature.sprite");
        templates->Insert(id, creature);
    }
    CHexaTileEntity island;
    island.m_encounterElements = {7001, 7002, 7003};
    island.m_clearedElements = {7002};
    m_store.available = true;
    CShireHudGui& hud = OpenHud();
    const auto anims = [&hud] {
        std::vector<int> out;
        for (const auto& fairy : hud.GetFairies()) out.push_back(fairy->GetAnim());
        return out;
    };
    hud.ShowIslandFairies(true, &island);
    Step();
    ASSERT_EQ(hud.GetFairies().size(), 3u);
    EXPECT_EQ(anims(), (std::vector<int>{0, 1, 0}));
    // The icons sit on the middles of their anchors: 288 + 32 = 320 and 540 + 32 = 572, with x
    // going on to 400 and 480 for the next two.
    for (int i = 0; i < 3; ++i) {
        // data/gui/level31.json: 64 x 64 anchors from (288, 540), 80 apart.
        EXPECT_FLOAT_EQ(hud.GetFairies()[static_cast<std::size_t>(i)]->x,
                        320.0f + 80.0f * static_cast<float>(i));
        EXPECT_FLOAT_EQ(hud.GetFairies()[static_cast<std::size_t>(i)]->y, 572.0f);
    }
    EXPECT_TRUE(hud.IsPromotionShown());
    m_store.available = false;
    Step();
    EXPECT_TRUE(hud.IsPromotionShown()) << "not updated while the icons show";
    island.m_clearedElements = {7001, 7002};
    // Reads the cleared list again and keeps the icons: 7001 now plays animation 1, while 7003
    // stays at 0.
    hud.UpdateFairyAnimations(island);
    EXPECT_EQ(anims(), (std::vector<int>{1, 1, 0}));
    // Hiding needs no island. The step that follows updates the promotion again, and it disappears
    // because the store became unavailable while the icons were shown.
    hud.ShowIslandFairies(false, nullptr);
    Step();
    EXPECT_FALSE(hud.IsPromotionShown()) << "updated again";
    // One creature now, but the three icons made the first time are kept.
    island.m_encounterElements = {7001};
    hud.ShowIslandFairies(true, &island);
    EXPECT_EQ(hud.GetFairies().size(), 3u) << "built once";
    CTemplateManager::DestroyInstance();
}

// After the tutorial the button tracks its tap and opens the shell's screen,
// or offline the no-internet alert; nothing during the tutorial or over the
// pet screen.
TEST_F(TownHudTest, TheCrossPromotionButtonOpensTheScreenOrTellsItIsOffline) {
    // The tutorial and the pet screen stop the tap before it is tracked; being offline stops it
    // afterwards, so that case is tracked and alerts but opens nothing.
    const struct {
        int step;
        bool online, petScreen;
        Log tracked, opened, alerts;
    } cases[] = {
        {5, true, false, {}, {}, {}},
        {kTutorialOver, true, true, {}, {}, {}},
        {kTutorialOver, true, false, {"13042 48960"}, {"cross-promotion"}, {}},
        {kTutorialOver, false, false, {"13042 48960"}, {}, {"No internet"}},
    };
    game::CCrossPromotionButtonGui button(m_hudSession, false);
    GUIStack::GetInstance()->AddGui(&button);
    Steps(10);
    ASSERT_NE(button.GetSprite(), nullptr);
    for (const auto& c : cases) {
        m_tutorial.step = static_cast<std::int16_t>(c.step);
        m_network.online = c.online;
        m_services.petScreen = c.petScreen;
        m_tracking.sent.clear();
        m_services.log.clear();
        m_game->alertBox.shown.clear();
        TapElement(game::CCrossPromotionButtonGui::kLayoutPhone, game::CCrossPromotionButtonGui::kButton);
        Steps(3);
        EXPECT_EQ(m_tracking.sent, c.tracked);
        EXPECT_EQ(m_services.log, c.opened);
        Log alerts;
        for (const auto& alert : m_game->alertBox.shown) alerts.push_back(alert.message);
        EXPECT_EQ(alerts, c.alerts);
        if (m_game->alertBox.IsShowing()) m_game->alertBox.PressButton(0);
    }
    // The button is a local variable, so the stack must let go of it before the test ends.
    GUIStack::GetInstance()->RemoveGui(&button);
}

// Above the element, below it without room above (kept on the screen and
// never above its bottom less half the bar), centred on its anchor, on even
// pixels; a high-resolution screen, scale 1.
TEST_F(TownHudTest, ThePlacementBarSitsAboveOrBelowItsElementOnEvenPixels) {
    using PL = game::PlacementLayouts;
    const struct {
        float top, bottom, x;
        float wantX, wantY;
    } cases[] = {
        {300, 400, 480, 480, 260},  // above: top - 40
        {301, 400, 481, 482, 262},  // odd pixels move right and down
        {20, 120, 300, 300, 136},   // below: bottom + 40 - 25 (135), even
        {30, 630, 100, 100, 600},   // below, kept on the screen: 640 - 40
        {-200, 30, 200, 200, 46},   // below: 30 + 40 - 25 = 45, even
    };
    std::vector<std::pair<int, bool>> clicks;
    // A new panel is made for each value of rotate, which switches the rotate button on or off;
    // the expected places are the same for both.
    for (const bool rotate : {true, false}) {
        auto panel = game::PlainPlacementWindows().MakePlacementPanel(
            PL::kPlace, [&clicks](int e, bool free) { clicks.emplace_back(e, free); }, rotate, true);
        GUIStack::GetInstance()->AddGui(panel->GetWindow());
        Step();
        game::GUILayout& layout = Layout(PL::kPlace);
        EXPECT_EQ(layout.IsElementEnabled(PL::kPlaceRotate), rotate);
        for (const auto& c : cases) {
            panel->FollowElement(0.0f, c.top, 0.0f, c.bottom, {c.x, 0.0f});
            EXPECT_FLOAT_EQ(layout.GetOffsetX(), c.wantX) << c.top;
            EXPECT_FLOAT_EQ(layout.GetOffsetY(), c.wantY) << c.top;
        }
        // The last case leaves the bar near the top edge; this puts it at (480, 260) before the
        // tap.
        panel->FollowElement(0.0f, 300.0f, 0.0f, 400.0f, {480.0f, 0.0f});
        clicks.clear();
        TapElement(PL::kPlace, PL::kPlaceConfirm);
        EXPECT_EQ(clicks, (std::vector<std::pair<int, bool>>{{PL::kPlaceConfirm, true}}));
        // The panel goes out of scope at the end of the round, so its window leaves the stack
        // first.
        GUIStack::GetInstance()->RemoveGui(panel->GetWindow());
    }
}

// Cancel, by button or back key, does nothing at tutorial step 3; the
// overlay shows again after its owner hid it.
TEST_F(TownHudTest, TheToolOverlayIgnoresCancelAtStepThreeAndShowsAgainAfterAHide) {
    using PL = game::PlacementLayouts;
    int cancels = 0;
    auto tool = game::PlainPlacementWindows().MakeMapTool(false, [&cancels] { ++cancels; });
    game::CGui* window = tool->GetWindow();
    EXPECT_EQ(window->GetLayoutIndex(), PL::kMapToolPhone);
    for (const int step : {3, kTutorialOver}) {
        SCOPED_TRACE(step);
        m_tutorial.step = static_cast<std::int16_t>(step);
        cancels = 0;
        GUIStack::GetInstance()->AddGui(window);
        Steps(10);
        TapElement(PL::kMapToolPhone, PL::kToolCancel);
        EXPECT_TRUE(window->OnKeyRelease(4));
        // The button and the back key each cancel once, which makes 2. At step 3 neither does,
        // although the key still counts as taken.
        EXPECT_EQ(cancels, step == 3 ? 0 : 2);
        // Hide only makes a request; the window has left the stack after the next step.
        window->Hide();
        Step();
        EXPECT_FALSE(GUIStack::GetInstance()->Contains(window));
    }
    GUIStack::GetInstance()->AddGui(window);
    // Checked before any step, so adding the window is itself what clears the hide request and
    // sets the fade back to 0.
    EXPECT_FALSE(window->IsHideRequested()) << "shown again";
    EXPECT_FLOAT_EQ(window->GetFadeAlpha(), 0.0f) << "fades in again";
    Steps(10);
    EXPECT_TRUE(GUIStack::GetInstance()->Contains(window));
    EXPECT_GT(window->GetFadeAlpha(), 0.9f);
    GUIStack::GetInstance()->RemoveGui(window);
}

}  // namespace
