// The story's windows on their shipped layouts over a town map: the intro
// page's fade-in under its cover (buttons ignored meanwhile), its fade-out
// and closed callback, the cover of each screen class; the tutorial's story
// pages -5 to -1 in one window, each close storing old page + 2 and
// restamping the town, the advisor taking over after page -1.

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

#include "datarecords/entities/gen/CMapElementEntity.h"
#include "game/contracts/GameHost.h"
#include "game/contracts/Session.h"
#include "game/gui/GUILayout.h"
#include "game/gui/GUIStack.h"
#include "game/gui/StoryWindows.h"
#include "game/gui/TownWindows.h"
#include "game/gui/tests/WindowTestSupport.h"
#include "game/map/GameMap.h"
#include "game/map/MapElement.h"
#include "game/states/testing/HeadlessGame.h"
#include "game/states/testing/TownPlayerStandIn.h"

namespace story_windows_test {

using game::CScriptStoryGui;
using game::CStoryPopupGui;
using game::GUIStack;
using game::harness::HeadlessGame;

// Runs the intro page and the tutorial's story popup on the headless game, with taps placed
// through the shipped layouts and time passing in steps. One session joins the fakes: the player
// records the tutorial steps stored in it, the advisor records its hand-over, and the screen
// reports the class a test picks. A map element counts its restamps on the side. A press only
// starts a window's fade-out, so the tests tap, run the fade's frames and then read the records.
struct Player : game::harness::TownPlayerStandIn {
    void SetTutorialStep(int step) override {
        steps.push_back(step);
        TownPlayerStandIn::SetTutorialStep(step);
    }
    std::vector<int> steps;
};

struct Advisor : game::PlainTownWindowFactory {
    void ShowTutorial(int step, int pages) override { shown.emplace_back(step, pages); }
    std::vector<std::pair<int, int>> shown;
};

// type decides both answers, so the screen class and the wide flag cannot disagree. A test may
// change it between windows.
struct Screen : game::harness::LateGameHost {
    using LateGameHost::LateGameHost;
    std::int32_t GetScreenType() const override { return type; }
    bool IsWideScreen() const override { return type == game::kScreenWidePhone; }
    std::int32_t type = game::kScreenPhone;
};

// An element counting the restamps of its timers.
class Stamped : public game::CMapElement {
public:
    Stamped(const CMapElementEntity& record, game::CGameMap* map) : CMapElement(record, map) {}
    void ResetTimeStampsToNow() override { ++restamps; }
    int restamps = 0;
};

class StoryWindowsTest : public guitest::TownWindowTest {
protected:
    void SetUp() override {
        TownWindowTest::SetUp();
        AddLayoutsUpTo(CStoryPopupGui::kLayout, {CScriptStoryGui::kLayout, CStoryPopupGui::kLayout});
        m_map = MakeTownMap(m_session);
        CMapElementEntity record;
        record.SetElementId(1);
        // The map takes ownership of the element; m_stamped only points at it and is valid while
        // m_map lives. AddElement returns the base type, hence the cast.
        m_stamped =
            static_cast<Stamped*>(m_map->AddElement(std::make_unique<Stamped>(record, m_map.get()), false));
    }
    template <typename W>
    static W* Open() {
        // Gives null when no window with this layout is on the stack, which the tests use to check
        // that one has closed.
        return dynamic_cast<W*>(GUIStack::GetInstance()->FindGuiByLayout(W::kLayout));
    }
    // The division rounds down and the extra frame makes the time run past ms: with 16 ms frames,
    // 500 ms would be 31 + 1 frames, or 512 ms.
    static int Frames(int ms) { return ms / HeadlessGame::kStepMillis + 1; }

    Player m_player;
    Advisor m_advisor;
    Screen m_screen{m_game};
    game::Session m_session{
        .fontText = m_fonts, .gameHost = m_screen, .townPlayer = m_player, .townWindowFactory = m_advisor};
    Stamped* m_stamped = nullptr;
};

TEST_F(StoryWindowsTest, TheIntroPageFadesInIgnoringButtonsThenFadesOutAndCallsBackOnce) {
    int closed = 0;
    game::TownStoryStage stage(m_session);
    stage.OpenStoryWindow("STR_A", "STR_B", [&closed] { ++closed; });
    CScriptStoryGui* page = Open<CScriptStoryGui>();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->GetCoverElement(), CScriptStoryGui::kPhoneCover);
    EXPECT_EQ(page->GetCoverAlpha(), 255);
    EXPECT_TRUE(page->IsModal() && page->IsOpaque() && page->BlocksBackground());

    TapElement(CScriptStoryGui::kLayout, CScriptStoryGui::kButton1);  // during the fade-in
    EXPECT_FALSE(page->IsClosing());
    // Taken after the ignored tap, so the rise checked below belongs to the tap on the second
    // button.
    const int started = m_sound.started;
    Steps(Frames(CScriptStoryGui::kFadeMillis));
    EXPECT_EQ(page->GetCoverAlpha(), 0);

    TapElement(CScriptStoryGui::kLayout, CScriptStoryGui::kButton2);
    ASSERT_TRUE(page->IsClosing());
    EXPECT_GT(m_sound.started, started);
    // One step into the fade-out the page is already fainter and the cover is coming back, but the
    // callback has to wait for the end.
    Step();
    EXPECT_LT(page->GetOpacity(), 1.0f);
    EXPECT_GT(page->GetCoverAlpha(), 0);
    EXPECT_EQ(closed, 0);
    TapElement(CScriptStoryGui::kLayout, CScriptStoryGui::kButton1);  // closing: ignored
    Steps(Frames(CScriptStoryGui::kFadeMillis));
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(Open<CScriptStoryGui>(), nullptr);
    Steps(2);
    EXPECT_EQ(closed, 1);
}

TEST_F(StoryWindowsTest, EachScreenClassHasItsCover) {
    const std::pair<std::int32_t, int> cases[] = {{game::kScreenTablet, CScriptStoryGui::kTabletCover},
                                                  {game::kScreenPhone, CScriptStoryGui::kPhoneCover},
                                                  {game::kScreenWidePhone, CScriptStoryGui::kWideCover}};
    for (const auto& [type, cover] : cases) {
        m_screen.type = type;
        CScriptStoryGui page(m_session, "A", "B", nullptr);
        EXPECT_EQ(page.GetCoverElement(), cover) << type;
        EXPECT_EQ(page.GetCoverAlpha(), 255) << type;
    }
}

TEST_F(StoryWindowsTest, StoryPagesFollowInOneWindowAndHandOverToTheAdvisor) {
    m_player.tutorialStep = -5;
    game::ShowStoryPopup(*GUIStack::GetInstance(), m_session, -5);
    CStoryPopupGui* window = Open<CStoryPopupGui>();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(m_stamped->restamps, 1);
    const std::pair<int, const char*> pages[] = {
        {-5, "STR_STORY_01_02"}, {-4, "STR_STORY_02_01"}, {-3, "STR_STORY_03_01"}, {-2, ""}, {-1, ""}};
    int restamps = 1;
    for (const auto& [page, body] : pages) {
        SCOPED_TRACE(page);
        ASSERT_EQ(Open<CStoryPopupGui>(), window) << "one window for every page";
        EXPECT_EQ(window->GetPage(), page);
        EXPECT_EQ(window->GetBodyKey(), body);
        TapElement(CStoryPopupGui::kLayout, CStoryPopupGui::kButton1);
        ASSERT_TRUE(window->IsClosing());
        TapElement(CStoryPopupGui::kLayout, CStoryPopupGui::kButton2);  // a second press changes nothing
        Steps(Frames(CStoryPopupGui::kFadeMillis));
        // Closing page -5 stores -3 while the window goes on to page -4, so the stored step is one
        // ahead of the page shown next. The number of stored steps is page + 6, which is 1 after
        // page -5 and 5 after page -1; the second press adds none.
        EXPECT_EQ(m_player.steps.back(), page + 2);
        EXPECT_EQ(m_player.steps.size(), static_cast<std::size_t>(page + 6));
        if (page != -1) {
            EXPECT_EQ(m_stamped->restamps, ++restamps);
        }
    }
    Steps(1);
    EXPECT_EQ(Open<CStoryPopupGui>(), nullptr);
    // The last close stored -1 + 2 = 1, and that is the step the advisor is shown with.
    EXPECT_EQ(m_advisor.shown, (std::vector<std::pair<int, int>>{{1, 7}}));
}

TEST_F(StoryWindowsTest, OnlyStorySteps) {
    // Pages -2 and -1 are reached by following on from an earlier page, but asking for them
    // directly opens nothing.
    for (int step : {-6, -2, -1, 0, 1}) {
        game::ShowStoryPopup(*GUIStack::GetInstance(), m_session, step);
        EXPECT_EQ(Open<CStoryPopupGui>(), nullptr) << step;
    }
    // An open window is restarted on the page asked for.
    game::ShowStoryPopup(*GUIStack::GetInstance(), m_session, -5);
    CStoryPopupGui* window = Open<CStoryPopupGui>();
    ASSERT_NE(window, nullptr);
    TapElement(CStoryPopupGui::kLayout, CStoryPopupGui::kButton1);
    // Asked for while the window is closing on page -5: the fade is dropped, and the same window
    // stands fully opaque on page -3.
    game::ShowStoryPopup(*GUIStack::GetInstance(), m_session, -3);
    EXPECT_EQ(Open<CStoryPopupGui>(), window);
    EXPECT_EQ(window->GetPage(), -3);
    EXPECT_FALSE(window->IsClosing());
    EXPECT_EQ(window->GetOpacity(), 1.0f);
    EXPECT_EQ(GUIStack::GetInstance()->GetWindows().size(), 1u);
}

}  // namespace story_windows_test
