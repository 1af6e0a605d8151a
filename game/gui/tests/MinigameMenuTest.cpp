// The minigame pause menus on the demo layouts 52 and 53, over a headless
// game: their buttons, the exit question, the options entry and the Korean
// pond caption's spacing.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "game/contracts/FontHost.h"
#include "game/contracts/PopupServices.h"
#include "game/contracts/Session.h"
#include "game/core/framework/StringMgr.h"
#include "game/core/graphics/LevelRecord.h"
#include "game/features/MinigameMenuLayout.h"
#include "game/gui/GUIStack.h"
#include "game/gui/MinigameMenuGui.h"
#include "game/gui/PopupGui.h"
#include "game/gui/tests/WindowTestSupport.h"

namespace {

using game::CMinigameMenuGui;
using game::CMinigameMenuGui2;
using game::CPopupGui;
using game::GUIStack;
using game::MinigameMenuLayout;
using guitest::LoggingWindow;
using Log = std::vector<std::string>;

// Each entry is a key, the separator #$#, and the text with its line break; the same separator
// stands between entries.
const char* const kTexts =
    "STR_BUT_NO#$#No\n#$#STR_BUT_YES#$#Yes\n#$#STR_UI_MENU_MENU#$#Menu\n#$#STR_UI_MENU_OPTIONS#$#Options\n#$#"
    "STR_UI_MINIGAMES_RESUME#$#Resume\n#$#STR_UI_MINIGAMES_EXIT#$#Exit\n#$#"
    "STR_UI_MINIGAMES_EXIT_ASK#$#Leave?\n#$#STR_LOTTERY_MENU_POND#$#Ponds\n#$#STR_FROG_EXIT#$#Frogs\n";

// Writes events into the log that also takes the pause, exit and home calls, so one comparison
// checks their order too. The pointer is null until SetUp sets it, which must happen before an
// event is sent.
struct Services : game::IPopupServices {
    bool OpenShop(int, int, int, int) override { return false; }
    void SendTrackingEvent(int id, const std::vector<std::int64_t>& values) override {
        std::string line = "event " + std::to_string(id);
        for (std::int64_t v : values) line += " " + std::to_string(v);
        log->push_back(line);
    }
    Log* log = nullptr;
};

class MinigameMenuTest : public guitest::WindowTest {
protected:
    MinigameMenuTest() { m_texts = kTexts; }
    void SetUp() override {
        WindowTest::SetUp();
        AddLayoutsUpTo(CPopupGui::kLayout,
                       {MinigameMenuLayout::kPhoneLayout, MinigameMenuLayout::kTabletLayout,
                        CPopupGui::kCharacterLayout, CPopupGui::kLayout});
        m_services.log = &m_log;
        m_game->UseSession(m_menuSession);
        // The chosen layout is static and outlives a test, so it goes back to layout 52 here and
        // again in TearDown.
        game::SetMinigameMenuLayout(false);
    }
    void TearDown() override {
        m_menu2.reset();
        m_menu.reset();
        game::SetMinigameMenuLayout(false);
        WindowTest::TearDown();
    }
    // The first callback supplies the options window, which the fixture goes on owning; the second
    // only logs the way home.
    game::MinigameMenuTown Town() {
        return {[this] { return &m_options; }, [this] { m_log.push_back("home"); }};
    }
    // A call is logged as "pause", then whether the game is paused, then the ask flag: "pause 1 0"
    // is paused without asking.
    CMinigameMenuGui2::PauseCallback Pause() {
        return [this](bool paused, bool ask) {
            m_log.push_back(std::string("pause ") + (paused ? "1 " : "0 ") + (ask ? "1" : "0"));
        };
    }
    // With an empty caption or question the menu falls back to its own exit texts. Making another
    // menu destroys the previous one, so references to that one end here.
    CMinigameMenuGui2& Menu2(const std::string& caption = "", const std::string& question = "") {
        m_menu2 = std::make_unique<CMinigameMenuGui2>(
            m_menuSession, caption, question, Pause(), [] { return false; },
            [this] { m_log.push_back("exit"); }, Town());
        GUIStack::GetInstance()->AddGui(m_menu2.get());
        Step();
        return *m_menu2;
    }
    CMinigameMenuGui& Menu() {
        m_menu = std::make_unique<CMinigameMenuGui>(
            m_menuSession, Pause(), [] { return false; }, Town());
        GUIStack::GetInstance()->AddGui(m_menu.get());
        Step();
        return *m_menu;
    }
    // Finds the exit question by its type among the windows on the stack; null means that none is
    // open.
    CPopupGui* Question() {
        for (game::CGui* window : GUIStack::GetInstance()->GetWindows()) {
            if (auto* popup = dynamic_cast<CPopupGui*>(window)) return popup;
        }
        return nullptr;
    }
    bool Open(const game::CGui* window) { return GUIStack::GetInstance()->Contains(window); }
    // Read when the expected line is built, so the tests do not depend on what the level value is.
    static std::string Level() { return std::to_string(game::GetTrackingLevelValue()); }
    const MinigameMenuLayout& L() { return game::GetMinigameMenuLayout(); }

    Services m_services;
    guitest::FontHostStandIn m_fontHost;
    game::Session m_menuSession{.fontHost = m_fontHost, .fontText = m_fonts, .popupServices = m_services};
    // The options window writes to a log of its own, so its entries never mix with the menu's
    // calls in m_log. It is declared before the window that holds its address.
    Log m_optionsLog;
    LoggingWindow m_options{"options", 0, LoggingWindow::Options{}, &m_optionsLog};
    std::unique_ptr<CMinigameMenuGui2> m_menu2;
    std::unique_ptr<CMinigameMenuGui> m_menu;
};

TEST_F(MinigameMenuTest, TheLayoutFollowsTheScreenClass) {
    EXPECT_EQ(L().layout, 52);
    EXPECT_EQ(L().resumeCaption, 8);
    EXPECT_EQ(L().optionsCaption, 10);
    // The captions trade places between the layouts: resume is 8 and options 10 on layout 52, and
    // the reverse on 53. Code that uses a fixed index on the wrong layout would hit the other
    // caption.
    game::SetMinigameMenuLayout(true);
    EXPECT_EQ(L().layout, 53);
    EXPECT_EQ(L().resumeCaption, 10);
    EXPECT_EQ(L().optionsCaption, 8);
    EXPECT_EQ(L().exitCaption, 9);
    CMinigameMenuGui2& menu = Menu2();
    EXPECT_EQ(menu.GetLayoutIndex(), 53);
    EXPECT_FALSE(menu.IsModal());
    EXPECT_FALSE(menu.BlocksBackground());
    EXPECT_EQ(menu.GetOrder(), 2);
}

TEST_F(MinigameMenuTest, TheOverTownMenusButtons) {
    struct Case {
        const char* name;
        int element;
        Log log;
        bool options;
        bool question;
    };
    // The elements are those of layout 52, which SetUp selects. Options and exit send their event
    // before they pause; resume sends none and only ends the pause.
    const std::vector<Case> cases = {
        {"resume", 12, {"pause 0 1"}, false, false},
        {"options", 11, {"event 13042 13446 " + Level(), "pause 1 1"}, true, false},
        {"exit", 13, {"event 13042 13434 " + Level(), "pause 1 1"}, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Menu2();
        // Cleared after the menu is up, so that only calls caused by the tap are compared.
        m_log.clear();
        TapElement(L().layout, c.element);
        EXPECT_EQ(m_log, c.log);
        EXPECT_EQ(Open(&m_options), c.options);
        EXPECT_EQ(Question() != nullptr, c.question);
        EXPECT_TRUE(Open(m_menu2.get()));  // its owner takes it off
        // The fixture's options window is shared by all cases; left on the stack, it would look
        // opened in the next one.
        if (Open(&m_options)) GUIStack::GetInstance()->RemoveGui(&m_options);
        m_menu2.reset();
    }
}

TEST_F(MinigameMenuTest, TheExitQuestionRunsTheExitOnlyWhenConfirmed) {
    CMinigameMenuGui2& menu = Menu2();
    EXPECT_EQ(menu.GetExitCaptionKey(), "STR_UI_MINIGAMES_EXIT");
    EXPECT_EQ(menu.GetExitQuestionKey(), "STR_UI_MINIGAMES_EXIT_ASK");
    TapElement(L().layout, L().exitButton);
    ASSERT_NE(Question(), nullptr);
    EXPECT_EQ(Question()->GetText(), "STR_UI_MINIGAMES_EXIT_ASK");
    m_log.clear();
    TapElement(CPopupGui::kLayout, CPopupGui::kFirstZone);  // no
    // The question leaves the stack by the time this step is over. Declining logs nothing and
    // keeps the menu open.
    Step();
    EXPECT_EQ(m_log, Log{});
    EXPECT_EQ(Question(), nullptr);
    EXPECT_TRUE(Open(&menu));

    // Replaces the first menu, so "menu" must not be used from here on.
    CMinigameMenuGui2& own = Menu2("STR_LOTTERY_MENU_POND", "STR_FROG_EXIT");
    EXPECT_EQ(own.GetExitCaptionKey(), "STR_LOTTERY_MENU_POND");
    TapElement(L().layout, L().exitButton);
    ASSERT_NE(Question(), nullptr);
    EXPECT_EQ(Question()->GetText(), "STR_FROG_EXIT");
    m_log.clear();
    TapElement(CPopupGui::kLayout, CPopupGui::kSecondZone);  // yes
    // Confirming runs the exit callback alone, with no further pause call.
    EXPECT_EQ(m_log, Log{"exit"});
}

TEST_F(MinigameMenuTest, TheExplorationMenuPausesWhileShownAndItsExitLoadsTheHomeTown) {
    CMinigameMenuGui& menu = Menu();
    // This menu pauses as soon as it is shown, without a tap, so its options button below logs the
    // event and no second pause.
    EXPECT_EQ(m_log, Log{"pause 1 0"});
    EXPECT_EQ(menu.GetExitCaptionKey(), "STR_UI_MINIGAMES_EXIT");

    m_log.clear();
    TapElement(L().layout, L().optionsButton);
    EXPECT_EQ(m_log, Log{"event 13042 13446 " + Level()});
    EXPECT_TRUE(Open(&m_options));
    GUIStack::GetInstance()->RemoveGui(&m_options);

    m_log.clear();
    TapElement(L().layout, L().exitButton);
    EXPECT_EQ(m_log, (Log{"event 13042 13434 " + Level(), "pause 1 0"}));
    m_log.clear();
    TapElement(CPopupGui::kLayout, CPopupGui::kFirstZone);  // no
    EXPECT_EQ(m_log, Log{});
    // The question was declined above, so it is opened again; the log is cleared after this tap to
    // leave only what the answer causes.
    TapElement(L().layout, L().exitButton);
    m_log.clear();
    TapElement(CPopupGui::kLayout, CPopupGui::kSecondZone);  // yes
    EXPECT_EQ(m_log, Log{"home"});

    // Resume: the minigame goes on, the menu takes itself off (kept), and
    // its closing resumes without the question.
    m_log.clear();
    TapElement(L().layout, L().resumeButton);
    Step();
    EXPECT_EQ(m_log, (Log{"pause 0 1", "pause 0 0"}));
    EXPECT_FALSE(Open(&menu));
    m_log.clear();
    // The menu is off the stack but still owned by the fixture. Resuming it now logs one line
    // instead of two, because there is no window left to close.
    menu.Resume();
    EXPECT_EQ(m_log, Log{"pause 0 1"});
}

TEST_F(MinigameMenuTest, TheKoreanPondCaptionStandsCloserOnlyWhileItIsDrawn) {
    struct Case {
        const char* name;
        int language;
        bool highRes;
        const char* caption;
        bool closer;
    };
    // The first case meets all three conditions, and each of the others breaks exactly one, so a
    // dropped condition shows up as its own failing case.
    const std::vector<Case> cases = {
        {"Korean pond caption, low resolution", ::StringMgr::LANG_KR, false, "STR_LOTTERY_MENU_POND", true},
        {"high resolution", ::StringMgr::LANG_KR, true, "STR_LOTTERY_MENU_POND", false},
        {"another language", ::StringMgr::LANG_JP, false, "STR_LOTTERY_MENU_POND", false},
        {"another caption", ::StringMgr::LANG_KR, false, "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ::StringMgr::GetInstance()->SetLanguage(c.language);
        m_fontHost.highRes = c.highRes;
        CMinigameMenuGui2& menu = Menu2(c.caption);
        // Discards what was drawn while the menu came up, so the four draws counted below are
        // those of this one RenderOverlay call.
        m_fonts.draws.clear();
        menu.RenderOverlay();
        const std::string exit = c.caption[0] != '\0' ? "Ponds" : "Exit";
        ASSERT_EQ(m_fonts.draws.size(), 4u);
        for (const auto& draw : m_fonts.draws) {
            // The closer spacing of 1 belongs to the pond caption alone; the other three texts of
            // the same menu keep the font's 3.
            EXPECT_EQ(draw.spacing, draw.text == exit && c.closer ? 1.0f : 3.0f) << draw.text;
        }
        // The spacing is a setting of the shared font, so the menu must put it back after drawing,
        // or later texts would stand closer too.
        EXPECT_EQ(m_fonts.spacing, 3.0f);
        m_menu2.reset();
    }
    ::StringMgr::GetInstance()->SetLanguage(::StringMgr::LANG_EN);
}

}  // namespace
