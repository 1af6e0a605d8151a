// Away from the town: the world map's HUD and its world menu, and the menu
// panel of the exploration minigame's map, on the headless game over the
// shipped layouts, with fakes for what they ask of the game.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "game/contracts/CoppaAccessor.h"
#include "game/contracts/FontHost.h"
#include "game/contracts/PopupServices.h"
#include "game/contracts/Session.h"
#include "game/contracts/TownHost.h"
#include "game/core/framework/StringMgr.h"
#include "game/features/KeyEventManager.h"
#include "game/features/MinigameMenuLayout.h"
#include "game/gui/GUIAutoScrollText.h"
#include "game/gui/GUILayout.h"
#include "game/gui/GUIStack.h"
#include "game/gui/MenuPanelGui.h"
#include "game/gui/MinigameMenuGui.h"
#include "game/gui/WorldGui.h"
#include "game/gui/tests/WindowTestSupport.h"
#include "game/map/GameMap.h"
#include "game/states/testing/StoreStandIn.h"

namespace {

using game::CMenuPanelGui;
using game::CWorldGui;
using game::CWorldMenuGui;
using game::GUIStack;
using Log = std::vector<std::string>;

constexpr const char* kTexts =
    "STR_UI_MENU_MENU#$#Menu\n#$#"
    "STR_UI_MENU_FRIENDS#$#Invite all of your friends\n#$#"
    "STR_UI_MENU_GIFTS#$#Gifts\n#$#"
    "STR_UI_MENU_OPTIONS#$#Options\n#$#"
    "STR_UI_MENU_VILLAGE#$#Village\n#$#"
    "STR_UI_PROMO#$#Rubies\n";

// Tracking events and the world state's actions, in order.
struct Tracking : game::IPopupServices {
    bool OpenShop(int, int, int, int) override { return false; }
    void SendTrackingEvent(int eventId, const std::vector<std::int64_t>& values) override {
        log->push_back(std::to_string(eventId) + " " + std::to_string(values.empty() ? -1 : values[0]));
    }
    Log* log = nullptr;
};

struct Host : game::NoTownHost {
    void RequestOpenShop() override { log->push_back("open-shop request"); }
    void RequestReturnToWorld() override { log->push_back("return-to-world request"); }
    Log* log = nullptr;
};

struct Coppa : game::ICoppaAccessor {
    bool IsCoppaLimited() const override { return limited; }
    bool limited = false;
};

class AwayWindowTest : public guitest::WindowTest {
protected:
    AwayWindowTest() { m_texts = kTexts; }
    void SetUp() override {
        WindowTest::SetUp();
        AddLayoutsUpTo(CWorldGui::kLayout,
                       {game::MinigameMenuLayout::kPhoneLayout, CMenuPanelGui::kLayoutPhone,
                        CMenuPanelGui::kLayoutTablet, CWorldMenuGui::kLayout,
                        CWorldMenuGui::kChildProtectedLayout, CWorldGui::kLayout});
        m_tracking.log = &m_log;
        m_host.log = &m_log;
        m_game->UseSession(m_awaySession);
        game::SetMinigameMenuLayout(false);
    }
    void TearDown() override {
        m_hud.reset();
        // The sparkles are shared: opening and closing a menu clears both.
        CWorldGui hud(m_awaySession, {});
        hud.SetMenuOpen(true);
        hud.SetMenuOpen(false);
        ::StringMgr::GetInstance()->SetLanguage(::StringMgr::LANG_EN);
        WindowTest::TearDown();
    }

    game::WorldHudActions Actions() {
        return {[this] { m_log.push_back("options"); }, [this] { m_log.push_back("town"); },
                [this] { m_log.push_back("invite"); }, [this] { m_log.push_back("gift"); }};
    }
    CWorldGui& OpenHud() {
        m_hud = std::make_unique<CWorldGui>(m_awaySession, Actions());
        GUIStack::GetInstance()->AddGui(m_hud.get());
        Steps(10);  // faded in
        m_log.clear();
        return *m_hud;
    }
    // The colours of the quads drawn over the whole screen.
    std::vector<std::uint32_t> FullScreenShades() const {
        std::vector<std::uint32_t> shades;
        for (const auto& q : m_canvas.quads) {
            if (q.corners[0].x == 0.0f && q.corners[0].y == 0.0f && q.corners[2].x == 960.0f &&
                q.corners[2].y == 640.0f)
                shades.push_back(q.colour);
        }
        return shades;
    }
    bool MenuShown() const { return GUIStack::GetInstance()->Contains(m_hud->GetMenu()); }
    int MenuLayout() const {
        return m_coppa.limited ? CWorldMenuGui::kChildProtectedLayout : CWorldMenuGui::kLayout;
    }

    Tracking m_tracking;
    game::harness::StoreStandIn m_store;
    Host m_host;
    Coppa m_coppa;
    guitest::FontHostStandIn m_fontHost{true};
    game::Session m_awaySession{.coppaAccessor = m_coppa,
                                .fontHost = m_fontHost,
                                .fontText = m_fonts,
                                .popupServices = m_tracking,
                                .purchaseProducts = m_store,
                                .townHost = m_host};
    std::unique_ptr<CWorldGui> m_hud;
};

// The menu button opens and closes the menu; the HUD leaving the stack takes
// the menu (and the friends-world window) with it and its next Show puts the
// menu back; a menu marked open but off the stack only clears the mark.
TEST_F(AwayWindowTest, TheMenuButtonTogglesTheMenuWhichFollowsTheHudOnAndOffTheStack) {
    CWorldGui& hud = OpenHud();
    GUIStack& stack = *GUIStack::GetInstance();
    TapElement(CWorldGui::kLayout, CWorldGui::kMenuButton);
    EXPECT_TRUE(MenuShown());
    TapElement(CWorldGui::kLayout, CWorldGui::kMenuButton);
    EXPECT_FALSE(MenuShown());
    EXPECT_EQ(m_log, (Log{"13042 13434", "13042 13434"}));

    TapElement(CWorldGui::kLayout, CWorldGui::kMenuButton);
    guitest::LoggingWindow friendsWorld("friends", CWorldGui::kFriendsWorldLayout, {}, &m_log);
    stack.AddGui(&friendsWorld);
    stack.RemoveGui(&hud);
    EXPECT_FALSE(MenuShown());
    EXPECT_FALSE(stack.Contains(&friendsWorld));
    EXPECT_TRUE(hud.IsMenuOpen());
    stack.AddGui(&hud);
    EXPECT_TRUE(MenuShown()) << "shown again as it was";

    stack.RemoveGui(hud.GetMenu());
    ASSERT_TRUE(hud.IsMenuOpen());
    Steps(10);
    TapElement(CWorldGui::kLayout, CWorldGui::kMenuButton);
    EXPECT_FALSE(MenuShown());
    EXPECT_FALSE(hud.IsMenuOpen()) << "the first tap only clears the mark";
    TapElement(CWorldGui::kLayout, CWorldGui::kMenuButton);
    EXPECT_TRUE(MenuShown());
}

// The promotion button shows, takes its tap and looks pressed only while the
// purchase manager's store is available; its tap asks for the rubies and the
// way back, then goes to the town.
TEST_F(AwayWindowTest, ThePromotionGoesToTheTownsRubiesOnlyWithTheStoreAvailable) {
    const struct {
        const char* name;
        bool manager, available;
    } cases[] = {{"available", true, true}, {"unavailable", true, false}, {"no manager", false, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m_store.manager = c.manager;
        m_store.available = c.available;
        const bool shown = c.manager && c.available;
        CWorldGui& hud = OpenHud();
        game::GUILayout& layout = Layout(CWorldGui::kLayout);
        EXPECT_EQ(layout.GetWord(CWorldGui::kPromotion, game::layout_word::kSpriteVisible) != 0, shown);
        EXPECT_EQ(layout.IsElementEnabled(CWorldGui::kPromotionButton), shown);
        EXPECT_EQ(hud.IsPromotionShown(), shown);
        if (shown) {
            float zone[4];
            ASSERT_TRUE(layout.GetElementRect(CWorldGui::kPromotionButton, zone));
            m_game->TouchBegin(3, zone[0] + 4.0f, zone[1] + 4.0f);
            Step();
            EXPECT_TRUE(hud.IsTouchOnPromotion());
            EXPECT_EQ(layout.GetElementFrame(CWorldGui::kPromotion), CWorldGui::kPromotionPressedFrame);
            m_game->TouchCancel(3, zone[0] + 4.0f, zone[1] + 4.0f);
            Step();
            EXPECT_EQ(layout.GetElementFrame(CWorldGui::kPromotion), CWorldGui::kPromotionFrame);
            // A finger resting on the screen's origin is no finger.
            hud.OnTouchDrag(3, {0.0002f, 0.0f});
            EXPECT_FALSE(hud.IsTouchOnPromotion());
            m_log.clear();
            TapElement(CWorldGui::kLayout, CWorldGui::kPromotionButton);
            EXPECT_EQ(m_log, (Log{"open-shop request", "return-to-world request", "town"}));
        } else {
            hud.OnButtonClicked(CWorldGui::kPromotionButton);
            EXPECT_TRUE(m_log.empty());
        }
        m_hud.reset();
    }
}

// The menu sparkle: raised, it is painted at the menu button's centre from
// the next Show; opening the menu ends it and closing brings it not back.
TEST_F(AwayWindowTest, TheMenuSparkleMarksTheButtonUntilTheMenuOpens) {
    CWorldGui::SetMenuHighlight();
    CWorldGui& hud = OpenHud();
    float button[4];
    ASSERT_TRUE(Layout(CWorldGui::kLayout).GetElementRect(CWorldGui::kMenuButton, button));
    EXPECT_FLOAT_EQ(hud.GetHighlightX(), button[0] + button[2] / 2.0f);
    EXPECT_FLOAT_EQ(hud.GetHighlightY(), button[1] + button[3] / 2.0f);
    EXPECT_TRUE(CWorldGui::IsMenuHighlighted());
    TapElement(CWorldGui::kLayout, CWorldGui::kMenuButton);
    EXPECT_FALSE(CWorldGui::IsMenuHighlighted());
    TapElement(CWorldGui::kLayout, CWorldGui::kMenuButton);
    EXPECT_FALSE(CWorldGui::IsMenuHighlighted());
}

// The back and menu keys open the options window whatever the HUD shows;
// other keys do nothing. The same for the minigame map's menu panel.
TEST_F(AwayWindowTest, BackAndMenuKeysOpenTheOptionsOverBothPanels) {
    guitest::LoggingWindow options("options", game::MinigameMenuLayout::kPhoneLayout, {}, &m_log);
    game::MinigamePanelCallbacks callbacks;
    callbacks.optionsWindow = [&options] { return &options; };
    const struct {
        int key;
        bool opens;
    } keys[] = {{game::KeyEventManager::kKeyBack, true}, {82, true}, {5, false}};
    for (const bool panel : {false, true}) {
        SCOPED_TRACE(panel ? "menu panel" : "world HUD");
        std::unique_ptr<CMenuPanelGui> menuPanel;
        if (panel) {
            menuPanel = std::make_unique<CMenuPanelGui>(m_awaySession, false, callbacks);
            GUIStack::GetInstance()->AddGui(menuPanel.get());
            Steps(10);
        } else {
            OpenHud().SetMenuOpen(true);
        }
        for (const auto& k : keys) {
            SCOPED_TRACE(k.key);
            m_log.clear();
            m_game->Key(k.key, 2);
            Step();
            Log seen;
            for (const std::string& line : m_log)
                if (line.rfind("13042", 0) == 0 || line == "options") seen.push_back(line);
            const Log tracked = k.opens ? Log{"13042 13446"} : Log{};
            if (panel) {
                EXPECT_EQ(seen, tracked);
                EXPECT_EQ(GUIStack::GetInstance()->Contains(&options), k.opens);
            } else {
                Log expected = tracked;
                if (k.opens) expected.push_back("options");
                EXPECT_EQ(seen, expected);
            }
            if (GUIStack::GetInstance()->Contains(&options)) GUIStack::GetInstance()->RemoveGui(&options);
        }
        if (menuPanel != nullptr) GUIStack::GetInstance()->RemoveGui(menuPanel.get());
        m_hud.reset();
    }
}

// A finger held on the HUD as it leaves the stack is dropped with it: its
// release later opens nothing.
TEST_F(AwayWindowTest, AFingerHeldAsTheHudLeavesEndsWithoutAClick) {
    CWorldGui& hud = OpenHud();
    float button[4];
    ASSERT_TRUE(Layout(CWorldGui::kLayout).GetElementRect(CWorldGui::kMenuButton, button));
    const float x = button[0] + button[2] / 2.0f, y = button[1] + button[3] / 2.0f;
    m_game->TouchBegin(4, x, y);
    Step();
    ASSERT_GE(hud.GetPressedZone(), 0);
    GUIStack::GetInstance()->RemoveGui(&hud);
    // Back on the stack before the finger lifts: the lift is no click.
    GUIStack::GetInstance()->AddGui(&hud);
    Steps(2);
    m_game->TouchEnd(4, x, y);
    Steps(2);
    EXPECT_TRUE(m_log.empty());
    EXPECT_FALSE(hud.IsMenuOpen());
    EXPECT_FALSE(MenuShown());
}

// Each entry tracks its code, starts its action once per opening and closes
// the menu; under child protection layout 95 offers options and village at
// 5 and 6, and each layout's other indices do nothing.
TEST_F(AwayWindowTest, EachMenuEntryActsOncePerOpeningAndCloses) {
    const struct {
        bool childProtected;
        int element;
        const char* action;  // null: nothing
        int code;
    } cases[] = {
        {false, CWorldMenuGui::kInviteButton, "invite", CWorldMenuGui::kInviteCode},
        {false, CWorldMenuGui::kGiftsButton, "gift", CWorldMenuGui::kGiftsCode},
        {false, CWorldMenuGui::kOptionsButton, "options", CWorldMenuGui::kOptionsCode},
        {false, CWorldMenuGui::kVillageButton, "town", CWorldMenuGui::kVillageCode},
        {false, CWorldMenuGui::kChildOptionsButton, nullptr, 0},
        {false, CWorldMenuGui::kChildVillageButton, nullptr, 0},
        {true, CWorldMenuGui::kChildOptionsButton, "options", CWorldMenuGui::kOptionsCode},
        {true, CWorldMenuGui::kChildVillageButton, "town", CWorldMenuGui::kVillageCode},
        {true, CWorldMenuGui::kInviteButton, nullptr, 0},
        {true, CWorldMenuGui::kGiftsButton, nullptr, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.element) + (c.childProtected ? " child-protected" : ""));
        m_coppa.limited = c.childProtected;
        CWorldGui& hud = OpenHud();
        CWorldMenuGui& menu = *hud.GetMenu();
        EXPECT_EQ(menu.GetLayoutIndex(), MenuLayout());
        EXPECT_EQ(menu.IsChildProtected(), c.childProtected);
        hud.SetMenuOpen(true);
        Steps(10);
        m_log.clear();
        if (c.action == nullptr) {
            menu.OnButtonClicked(c.element);
            EXPECT_TRUE(m_log.empty());
            EXPECT_TRUE(MenuShown());
            m_hud.reset();
            continue;
        }
        TapElement(MenuLayout(), c.element);
        const Log once{"13042 " + std::to_string(c.code), c.action};
        EXPECT_EQ(m_log, once);
        EXPECT_FALSE(MenuShown());
        // Closed and opened again, the entries work again.
        hud.SetMenuOpen(true);
        menu.OnButtonClicked(c.element);
        // Chosen while off the stack, nothing closes it: a second choice is ignored.
        menu.OnButtonClicked(c.element);
        menu.OnButtonClicked(c.element);
        Log thrice;
        for (int i = 0; i < 3; ++i) thrice.insert(thrice.end(), once.begin(), once.end());
        EXPECT_EQ(m_log, thrice);
        m_hud.reset();
    }
}

// The gifts sparkle sits at element 10's centre from the Show after it is
// raised; the gifts entry ends it, and so does any closing.
TEST_F(AwayWindowTest, TheGiftsSparkleEndsWithTheGiftsEntryOrAnyClosing) {
    CWorldGui& hud = OpenHud();
    CWorldMenuGui::SetGiftsHighlight();
    hud.SetMenuOpen(true);
    float gifts[4];
    ASSERT_TRUE(Layout(CWorldMenuGui::kLayout).GetElementRect(CWorldMenuGui::kGiftsButton, gifts));
    EXPECT_FLOAT_EQ(hud.GetMenu()->GetHighlightX(), gifts[0] + gifts[2] / 2.0f);
    EXPECT_FLOAT_EQ(hud.GetMenu()->GetHighlightY(), gifts[1] + gifts[3] / 2.0f);
    hud.SetMenuOpen(false);
    EXPECT_FALSE(CWorldMenuGui::IsGiftsHighlighted()) << "closed without a choice";
    CWorldMenuGui::SetGiftsHighlight();
    hud.SetMenuOpen(true);
    Steps(10);
    TapElement(CWorldMenuGui::kLayout, CWorldMenuGui::kGiftsButton);
    EXPECT_FALSE(CWorldMenuGui::IsGiftsHighlighted());
}

// Captions scroll only on a low-resolution screen in Japanese: made at each
// opening (five, three under child protection), updated, freed at closing.
TEST_F(AwayWindowTest, JapaneseLowResolutionCaptionsScrollWhileTheMenuIsOpen) {
    const struct {
        int language;
        bool highRes, childProtected;
        std::size_t captions;
    } cases[] = {{::StringMgr::LANG_JP, false, false, 5},
                 {::StringMgr::LANG_JP, false, true, 3},
                 {::StringMgr::LANG_JP, true, false, 0},
                 {::StringMgr::LANG_EN, false, false, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.language) + (c.highRes ? " high-res" : "") +
                     (c.childProtected ? " child-protected" : ""));
        ::StringMgr::GetInstance()->SetLanguage(c.language);
        m_fontHost.highRes = c.highRes;
        m_coppa.limited = c.childProtected;
        CWorldGui& hud = OpenHud();
        CWorldMenuGui& menu = *hud.GetMenu();
        hud.SetMenuOpen(true);
        ASSERT_EQ(menu.GetScrollTexts().size(), c.captions);
        Steps(120);  // two seconds: past the first pause
        if (c.captions == 5) {
            // The friends caption is wider than its box and moves; the title fits.
            EXPECT_LT(menu.GetScrollTexts()[1]->GetOffset(), 0.0f);
            EXPECT_EQ(menu.GetScrollTexts()[0]->GetOffset(), 0.0f);
        }
        hud.SetMenuOpen(false);
        EXPECT_TRUE(menu.GetScrollTexts().empty());
        m_hud.reset();
    }
}

// The menu panel: each press of its button tracks once and opens or closes
// the pause menu; the panel takes the menu with it when it closes; while the
// town map is paused it darkens the screen, growing with its fade up to
// alpha 112.
TEST_F(AwayWindowTest, TheMenuPanelTogglesThePauseMenuAndDarkensAPausedMap) {
    auto map = MakeTownMap(m_awaySession);
    std::vector<std::string> pauses;
    game::MinigamePanelCallbacks callbacks;
    callbacks.setPaused = [&pauses](bool paused, bool ask) {
        pauses.push_back(std::string(paused ? "paused" : "resumed") + (ask ? " ask" : ""));
    };
    CMenuPanelGui panel(m_awaySession, false, callbacks);
    GUIStack& stack = *GUIStack::GetInstance();
    stack.AddGui(&panel);
    m_canvas.quads.clear();
    Steps(12);
    EXPECT_TRUE(FullScreenShades().empty()) << "the map is not paused";

    TapElement(CMenuPanelGui::kLayoutPhone, CMenuPanelGui::kMenuButton);
    EXPECT_TRUE(panel.IsSubWindowOpen());
    TapElement(CMenuPanelGui::kLayoutPhone, CMenuPanelGui::kMenuButton);
    EXPECT_FALSE(panel.IsSubWindowOpen());
    EXPECT_EQ(m_log, (Log{"13042 13418", "13042 13418"}));
    EXPECT_EQ(pauses, (std::vector<std::string>{"paused", "resumed"}));

    panel.OpenMenu();
    ASSERT_TRUE(stack.Contains(panel.GetMenu()));
    stack.RemoveGui(&panel);
    EXPECT_FALSE(stack.Contains(panel.GetMenu()));

    map->SetPaused(true);
    stack.AddGui(&panel);
    std::uint32_t last = 0;
    for (int step = 0; step < 12; ++step) {
        m_canvas.quads.clear();
        Step();
        const std::vector<std::uint32_t> shades = FullScreenShades();
        ASSERT_EQ(shades.size(), 1u);
        EXPECT_EQ(shades[0] & 0x00FFFFFFu, 0u);
        EXPECT_GE(shades[0] >> 24, last);
        last = shades[0] >> 24;
    }
    EXPECT_EQ(last, 112u);
    stack.RemoveGui(&panel);
    map->SetPaused(false);
}

}  // namespace
