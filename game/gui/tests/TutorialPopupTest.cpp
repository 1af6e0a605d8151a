// The advisor's window on the headless game over a town map: which steps
// have a page, one window refilled, the advisor's talk, the fade, the pages
// that wait and the ones that step the tutorial on, and the free hints.

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "game/contracts/Session.h"
#include "game/gui/GUILayout.h"
#include "game/gui/GUIStack.h"
#include "game/gui/TutorialPopupGui.h"
#include "game/gui/tests/WindowTestSupport.h"
#include "game/map/GameMap.h"
#include "game/states/testing/HeadlessGame.h"
#include "game/states/testing/TownPlayerStandIn.h"

namespace tutorial_popup_test {

using game::CTutorialPopupGui;
using game::GUIStack;
using game::harness::HeadlessGame;
using T = CTutorialPopupGui;

// The tests move the player by writing tutorialStep directly, which leaves no entry here. So steps
// holds only the moves made through SetTutorialStep, which are the ones the advisor's window
// causes.
struct Player : game::harness::TownPlayerStandIn {
    void SetTutorialStep(int step) override {
        steps.push_back(step);
        TownPlayerStandIn::SetTutorialStep(step);
    }
    std::vector<int> steps;
};

// The town around the advisor: its HUD's highlight and menu, and as its
// tutorial table the page of the player's step.
struct Town : game::ITutorialPopupHost {
    void HighlightMenuItem(int item) override { highlights.push_back(item); }
    void CloseMenu() override { ++menuCloses; }
    void ShowTutorialForCurrentLevel() override {
        // Closes the circle for a page that leads to another: the window moves the player on, asks
        // the town, and this call fills the same window with the page of the new step. It passes
        // no callback and no pages.
        T::Show(*GUIStack::GetInstance(), *session, *this, session->townPlayer.GetTutorialStep(), nullptr, 0);
    }
    game::CMapCamera* GetWorldCamera() override { return nullptr; }
    // Set in SetUp before the first page is shown, since ShowTutorialForCurrentLevel follows it
    // without a check.
    game::Session* session = nullptr;
    std::vector<int> highlights;
    int menuCloses = 0;
};

class TutorialPopupTest : public guitest::WindowTest {
protected:
    // A key and its translation, parted by "#$#". The talking test depends on both lengths: 14
    // bytes for the key and 25 for the text.
    TutorialPopupTest() { m_texts = "STR_TUTFPP_021#$#Pick a house in the shop."; }
    void SetUp() override {
        WindowTest::SetUp();
        AddLayoutsUpTo(T::kLayout, {T::kLayout});
        m_game->UseSession(m_session);
        m_town.session = &m_session;
        m_map = std::make_unique<game::CGameMap>(m_session, 960.0f, 640.0f);
    }
    void TearDown() override {
        // Windows go first, then the map, then the game in the base's tear-down. Open windows
        // refer to the town and the session, so none may be left when those end.
        GUIStack::GetInstance()->Clear();
        m_map.reset();
        WindowTest::TearDown();
    }
    // Takes the pages before the callback so that most tests can leave the callback out; T::Show
    // wants them the other way round.
    void Show(int step, int pages, std::function<void()> onDone = nullptr) {
        T::Show(*GUIStack::GetInstance(), m_session, m_town, step, std::move(onDone), pages);
    }
    // The advisor's windows on the stack.
    static std::vector<T*> Advisors() {
        std::vector<T*> found;
        for (game::CGui* window : GUIStack::GetInstance()->GetWindows())
            if (auto* advisor = dynamic_cast<T*>(window)) found.push_back(advisor);
        return found;
    }
    static T* Advisor() {
        const std::vector<T*> all = Advisors();
        // Null for no window and also for more than one, so a test that asserts a non-null advisor
        // has shown as well that no second window was opened.
        return all.size() == 1 ? all.front() : nullptr;
    }
    void Run(int steps) { Steps(steps); }
    // Frames until the fade of a dismissed page is over, and one more.
    static constexpr int kFadeFrames = T::kFadeOutMillis / HeadlessGame::kStepMillis + 3;

    // The player and the game host stand above m_session because its initialiser refers to them,
    // and the map comes last because it is built over the session.
    Player m_player;
    Town m_town;
    game::harness::LateGameHost m_gameHost{m_game};
    game::Session m_session{.fontText = m_fonts, .gameHost = m_gameHost, .townPlayer = m_player};
    std::unique_ptr<game::CGameMap> m_map;
};

// The shipped English text of a key, from its line of the table.
std::string ShippedEnglish(const std::string& key) {
    // A file that can't be opened gives no lines and so an empty text, which the caller reports as
    // a failure for that step.
    std::ifstream in(std::string(LARK_DEMO_GUI_DIR) + "/../texts/texts_en.json");
    // Matches the table's exact spelling: key before text, these spaces, and the whole entry on
    // one line. An entry laid out differently is not found and comes back empty.
    const std::string prefix = "{\"key\": \"" + key + "\", \"text\": \"";
    for (std::string line; std::getline(in, line);) {
        const std::size_t at = line.find(prefix);
        if (at == std::string::npos) continue;
        const std::size_t begin = at + prefix.size();
        // Searches from the end of the line, so a quote inside the text does not cut it short.
        // Escapes are returned as they stand in the file.
        const std::size_t end = line.rfind("\"}");
        return end == std::string::npos || end < begin ? std::string() : line.substr(begin, end - begin);
    }
    return {};
}

TEST(TutorialPagesTest, OnlyThePageAfterTheGuidedHousesLastTapCallsItBuilt) {
    // The guided house takes two taps: the first tap's reward moves the
    // tutorial to 5, its experience star's landing to 6, the last tap to 7.
    struct Case {
        int step;
        bool built;
    };
    const Case cases[] = {{4, false}, {5, false}, {6, false}, {7, true}};
    for (const Case& c : cases) {
        const std::string text = ShippedEnglish(T::TextKeyOf(c.step));
        ASSERT_FALSE(text.empty()) << c.step;
        // Either wording counts as saying that the house is built. The page of step 7 must keep
        // one of them, and the pages of steps 4 to 6 must use neither.
        const bool saysBuilt =
            text.find("finished") != std::string::npos || text.find("moved in") != std::string::npos;
        EXPECT_EQ(saysBuilt, c.built) << "step " << c.step << ": " << text;
    }
}

TEST_F(TutorialPopupTest, OnlyStepsWithAPageShowOneAndOnlyTheHintStepDims) {
    struct Case {
        int step;
        const char* key;  // null: nothing shown
    };
    const Case cases[] = {{-6, nullptr},          {-5, "STR_STORY_01_02"}, {-3, "STR_STORY_03_01"},
                          {-2, "STR_TUTFPP_000"}, {-1, "STR_TUTFPP_000"},  {1, "STR_TUTFPP_020"},
                          {2, nullptr},           {5, "STR_TUTFPP_025"},   {8, "STR_TUTFPP_004"},
                          {9, nullptr},           {10, nullptr},           {11, "STR_TUTFPP_024"},
                          {12, nullptr}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.step);
        // Moved along with the page, because a waiting page closes by itself once the player's
        // step is no longer its own.
        m_player.tutorialStep = c.step;
        Show(c.step, 0);
        T* advisor = Advisor();
        if (c.key == nullptr) {
            EXPECT_TRUE(Advisors().empty());
            continue;
        }
        ASSERT_NE(advisor, nullptr);
        EXPECT_EQ(advisor->GetTextKey(), c.key);
        EXPECT_EQ(advisor->GetStep(), c.step);
        // Dimming, being modal and blocking the background go together: all three for the hint
        // step, none for the other pages.
        const bool hint = c.step == T::kHintStep;
        EXPECT_EQ(advisor->IsDimmed(), hint);
        EXPECT_EQ(advisor->IsModal(), hint);
        EXPECT_EQ(advisor->BlocksBackground(), hint);
        // Clears the way for the next case. Show would refill a window that is still open, and a
        // step without a page would find the old one.
        GUIStack::GetInstance()->RemoveGuiByLayout(T::kLayout);
        Run(1);
    }
}

TEST_F(TutorialPopupTest, TheNextStepRefillsTheOpenWindowAndTheMenuStepHighlightsTheMenu) {
    m_player.tutorialStep = 3;
    Show(3, 0);
    T* first = Advisor();
    ASSERT_NE(first, nullptr);
    Run(1);
    m_player.tutorialStep = 4;
    Show(4, 0);
    ASSERT_EQ(Advisors().size(), 1u);
    // The same address, so the open window was filled again and not replaced; code that holds the
    // pointer can go on using it.
    EXPECT_EQ(Advisor(), first);
    EXPECT_EQ(first->GetTextKey(), "STR_TUTFPP_022");
    m_player.tutorialStep = 1;
    Show(1, 0);
    Show(2, 0);  // no page: the window stays on step 1
    EXPECT_EQ(first->GetStep(), 1);
    // One entry for each page shown: -1 for steps 3 and 4, which takes the highlight away, and 0
    // for step 1. Step 2 has no page and adds nothing.
    EXPECT_EQ(m_town.highlights, (std::vector<int>{-1, -1, 0}));
    first->OnButtonClicked(T::kPageZone);
    EXPECT_EQ(m_town.menuCloses, 1);
}

TEST_F(TutorialPopupTest, TheAdvisorTalksFiftyMillisecondsAByteOfItsKeyThenOfItsText) {
    m_player.tutorialStep = 3;
    Show(3, 0);
    T* advisor = Advisor();
    ASSERT_NE(advisor, nullptr);
    // The key's length: "STR_TUTFPP_021" is 14 bytes.
    EXPECT_EQ(advisor->GetTalkTime(), 700);
    game::GUILayout& layout = *advisor->GetLayout();
    const auto shown = [&layout](int sprite) {
        return layout.GetWord(sprite, game::layout_word::kSpriteVisible);
    };
    // Whole steps only: 700 / 17 is 41, and 41 x 17 = 697, so 3 ms of talk are left. The next step
    // would overshoot, and the time must stop at 0 instead of turning negative.
    Run(700 / HeadlessGame::kStepMillis);  // 697 ms
    EXPECT_EQ(shown(T::kAdvisorTalking), 1);
    EXPECT_EQ(shown(T::kAdvisorDone), 0);
    Run(1);
    EXPECT_EQ(advisor->GetTalkTime(), 0);
    EXPECT_EQ(shown(T::kAdvisorTalking), 0);
    EXPECT_EQ(shown(T::kAdvisorDone), 1);
    EXPECT_EQ(shown(T::kAdvisorHidden), 0);

    advisor->OnButtonClicked(T::kPageZone);
    // For a fade of 750 ms in steps of 17 this is 44 + 3 = 47 frames: 45 for the fade, one before
    // it in which the advisor stops talking, and one to spare.
    Run(kFadeFrames);
    EXPECT_EQ(advisor->GetCloseTimer(), 0);
    // Brought back: the translation's length.
    advisor->OnButtonClicked(T::kAdvisorZone);
    // The timer has two resting values: 0 means the page has faded and waits, -1 means that no
    // closing is under way.
    EXPECT_EQ(advisor->GetCloseTimer(), -1);
    EXPECT_EQ(advisor->GetTalkTime(), 50 * static_cast<int>(std::string("Pick a house in the shop.").size()));
    EXPECT_TRUE(layout.IsElementEnabled(T::kPageZone));
}

TEST_F(TutorialPopupTest, ADismissedPageFadesOutLinearlyOverThreeQuartersOfASecond) {
    m_player.tutorialStep = 4;
    Show(4, 0);
    T* advisor = Advisor();
    ASSERT_NE(advisor, nullptr);
    // 50 steps are 850 ms, past the 700 ms of talk for a key of 14 bytes.
    Run(50);  // done talking
    advisor->OnButtonClicked(T::kPageZone);
    EXPECT_FALSE(advisor->GetLayout()->IsElementEnabled(T::kPageZone));
    Run(1);  // the advisor stops talking first
    EXPECT_EQ(advisor->GetPageAlpha(), 255);
    int previous = 255;
    int frames = 0;
    // The limit of 100 frames ends the loop even if the timer never runs down; the frame count
    // below then fails instead of the test hanging.
    while (advisor->GetCloseTimer() > 0 && frames < 100) {
        Run(1);
        ++frames;
        const int timer = advisor->GetCloseTimer();
        const int alpha = advisor->GetPageAlpha();
        EXPECT_EQ(alpha, timer * 255 / 750) << "at " << timer << " ms";
        // Alpha has to fall with every frame until it reaches 0, where it may stay. With 2 ms
        // left, 2 * 255 / 750 is already 0, and the last frame gives 0 again.
        EXPECT_TRUE(alpha < previous || previous == 0) << alpha;
        EXPECT_EQ(advisor->GetLayout()->GetWord(T::kPageArt0, game::layout_word::kSpriteAlpha), alpha);
        EXPECT_EQ(advisor->GetLayout()->GetWord(T::kPageText, game::layout_word::kTextAlpha), alpha);
        previous = alpha;
    }
    // The division rounded up: 44 frames cover 748 ms, so a 45th is needed for the last 2.
    EXPECT_EQ(frames, (750 + HeadlessGame::kStepMillis - 1) / HeadlessGame::kStepMillis);
    EXPECT_EQ(advisor->GetPageAlpha(), 0);
}

TEST_F(TutorialPopupTest, AReopenablePageWaitsAfterItsFadeUntilTheStepMoves) {
    m_player.tutorialStep = 3;
    Show(3, 0);
    T* advisor = Advisor();
    ASSERT_NE(advisor, nullptr);
    EXPECT_TRUE(advisor->IsReopenable());
    EXPECT_FALSE(advisor->GetLayout()->IsElementEnabled(T::kOkZone));
    advisor->OnButtonClicked(T::kPageZone);
    // Three times the length of a fade, to show that the window stays on the stack and leaves the
    // player's step alone however long it waits.
    Run(3 * kFadeFrames);
    EXPECT_EQ(Advisor(), advisor);
    EXPECT_TRUE(m_player.steps.empty());
    advisor->OnButtonClicked(T::kAdvisorZone);
    Run(1);
    EXPECT_EQ(advisor->GetPageAlpha(), 255);

    m_player.tutorialStep = 4;  // the player placed the house
    // Nobody taps here: the window itself notices that the player has left step 3 and goes.
    Run(2);
    EXPECT_TRUE(Advisors().empty());
}

TEST_F(TutorialPopupTest, TheNameStepPageStepsTheTutorialToItsEndAndClosesWithOneCallback) {
    m_player.tutorialStep = 8;
    int done = 0;
    // Counts the calls instead of setting a flag, so a second call would be caught too.
    Show(8, 0, [&done] { ++done; });
    T* advisor = Advisor();
    ASSERT_NE(advisor, nullptr);
    EXPECT_FALSE(advisor->IsReopenable());
    EXPECT_TRUE(advisor->GetLayout()->IsElementEnabled(T::kOkZone));
    advisor->OnButtonClicked(T::kOkZone);
    // The extra frames leave room for the steps that follow the fade, which come one a frame: 9,
    // 10, 11, 12 and 13.
    Run(kFadeFrames + 6);
    EXPECT_EQ(done, 1);
    EXPECT_TRUE(Advisors().empty());
    // One step a frame, the name prompt's 9 among them, past the end.
    EXPECT_EQ(m_player.steps, (std::vector<int>{9, 10, 11, 12, 13}));
}

TEST_F(TutorialPopupTest, AWelcomePageWithPagesLeftAsksTheTownForTheNextOne) {
    m_player.tutorialStep = 0;
    Show(0, 8);
    T* advisor = Advisor();
    ASSERT_NE(advisor, nullptr);
    EXPECT_EQ(advisor->GetPages(), 8);
    advisor->OnButtonClicked(T::kPageZone);
    // When the fade ends the window moves the player from 0 to 1 and asks the town, whose table
    // refills this same window with the page of step 1.
    Run(kFadeFrames);
    EXPECT_EQ(Advisor(), advisor) << "refilled";
    EXPECT_EQ(m_player.steps, std::vector<int>{1});
    EXPECT_EQ(advisor->GetStep(), 1);
    EXPECT_EQ(advisor->GetTextKey(), "STR_TUTFPP_020");
    // Refilling has to cancel the closing, or the new page would vanish with the old one's timer.
    EXPECT_EQ(advisor->GetCloseTimer(), -1);
    EXPECT_EQ(m_town.highlights, (std::vector<int>{-1, 0}));
}

TEST_F(TutorialPopupTest, AHintDimsAndClosesAfterItsFadeWithoutSteppingTheTutorial) {
    // The player is in the middle of the tutorial on purpose: closing a free hint must leave that
    // step as it is.
    m_player.tutorialStep = 5;
    int done = 0;
    T::ShowHint(*GUIStack::GetInstance(), m_session, m_town, true, "STR_QUEST_HINT", [&done] { ++done; });
    T* hint = Advisor();
    ASSERT_NE(hint, nullptr);
    EXPECT_TRUE(hint->IsDimmed());
    EXPECT_TRUE(hint->IsModal());
    hint->OnButtonClicked(T::kPageZone);
    Run(kFadeFrames + 2);
    EXPECT_EQ(done, 1);
    EXPECT_TRUE(Advisors().empty());
    EXPECT_TRUE(m_player.steps.empty());
}

}  // namespace tutorial_popup_test
