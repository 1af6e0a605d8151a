// The language selection on the headless game: its music, the chosen
// language applied once a second until its fonts arrive (and on the first
// tick after), the downloading animation only over languages 6 to 9, the
// title picture on a wide phone, and the splash it goes on to.

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <vector>

#include "game/contracts/Session.h"
#include "game/contracts/TownAudio.h"
#include "game/core/graphics/FontServices.h"
#include "game/core/graphics/testing/GraphicsTestSupport.h"
#include "game/states/GS_LangSelection.h"
#include "game/states/GS_Splash.h"
#include "game/states/GameStateMachine.h"
#include "game/states/LangSelectionGui.h"
#include "game/states/testing/HeadlessGame.h"
#include "master_libs/Pellis/Sprite.h"

namespace lang_selection_test {

using game::GS_LangSelection;
using game::harness::HeadlessGame;

// Frame 3 (wide phone) 50 x 40; the others are not drawn here.
const char* const kPicture = R"({
  "modules": [{"x": 0, "y": 0, "width": 8, "height": 8}, {"x": 0, "y": 0, "width": 40, "height": 30},
              {"x": 0, "y": 0, "width": 48, "height": 40}, {"x": 0, "y": 0, "width": 50, "height": 40}],
  "frameModules": [{"module": 0}, {"module": 1}, {"module": 2}, {"module": 3}],
  "frames": [{"count": 1}, {"count": 1}, {"count": 1}, {"count": 1}]
})";

struct Fonts : game::IFontServices {
    bool HasLanguage(int language) override { return missing.count(language) == 0; }
    void LoadLanguageFonts(int, int) override {}
    void SetLanguage(int language) override { switches.push_back(language); }
    void Update() override {}
    std::set<int> missing;
    std::vector<int> switches;
};

// Music that plays from the first group asked for until stopped.
struct Music : game::ITownAudio {
    void PlaySoundGroup(int type, int loop, int asSoundEffect) override {
        plays.push_back({type, loop, asSoundEffect});
        playing = true;
    }
    bool IsMusicPlaying() const override { return playing; }
    std::vector<std::vector<int>> plays;
    bool playing = false;
};

class LangSelectionTest : public gametest::GraphicsTest {
protected:
    void SetUp() override {
        GraphicsTest::SetUp();
        PutSprite("ui/splash.bsprite", kPicture);
        PutSolidTexture("ui/splash.tga", 64, {255, 255, 255, 255});
    }
    // The window lets its picture go before the sprites do.
    void TearDown() override {
        m_game.reset();
        GraphicsTest::TearDown();
    }
    void Start(HeadlessGame::Options options = {}) {
        m_game = std::make_unique<HeadlessGame>(options);
        m_session.gameHost = *m_game;
        m_game->UseSession(m_session);
        m_selection = new GS_LangSelection(*m_game, m_fonts, [] { return true; });
        m_game->Machine().PushState(m_selection);
    }
    void Frames(int count) {
        for (int i = 0; i < count; ++i) m_game->Frame();
    }

    Fonts m_fonts;
    Music m_music;
    game::Session m_session{.townAudio = m_music};
    std::unique_ptr<HeadlessGame> m_game;
    GS_LangSelection* m_selection = nullptr;
};

TEST_F(LangSelectionTest, TheMusicStartsWheneverNoneIsPlaying) {
    Start();
    Frames(10);
    EXPECT_EQ(m_music.plays, (std::vector<std::vector<int>>{{GS_LangSelection::kMusicGroup, 1, 0}}));
    m_music.playing = false;  // the track ended
    Frames(3);
    EXPECT_EQ(m_music.plays.size(), 2u);
}

TEST_F(LangSelectionTest, AMissingLanguageIsTriedEverySecondAndTakesOverOnceItsFontsArrive) {
    m_fonts.missing = {7};
    Start();
    Frames(1);
    EXPECT_EQ(m_fonts.switches, std::vector<int>{0});  // English at the first update
    m_selection->OnLanguageSelected(7);
    EXPECT_EQ(m_game->GetCurrentState(), m_selection);
    m_fonts.switches.clear();
    // 17 ms steps: the 1000 ms mark comes every 59 steps; English each time.
    Frames(59 * 3);
    EXPECT_EQ(m_fonts.switches, (std::vector<int>{0, 0, 0}));
    m_fonts.missing.clear();  // the pack with Korean fonts arrived
    Frames(58);
    EXPECT_EQ(m_fonts.switches.size(), 3u);
    Frames(1);
    EXPECT_EQ(m_fonts.switches, (std::vector<int>{0, 0, 0, 7}));
    EXPECT_EQ(m_game->GetCurrentState(), m_selection) << "the player presses it again to go on";

    m_selection->OnLanguageSelected(7);
    auto* splash = dynamic_cast<game::GS_Splash*>(m_game->GetCurrentState());
    ASSERT_NE(splash, nullptr);
    EXPECT_EQ(splash->GetMode(), game::GS_Splash::kLanguageChangeMode);
}

TEST_F(LangSelectionTest, OnlyMissingLanguagesSixToNineShowTheDownload) {
    m_fonts.missing = {1, 2, 5, 6, 9};
    Start();
    for (int language = 0; language < game::CLangSelectionGui::kLanguageCount; ++language)
        EXPECT_EQ(m_selection->GetWindow().ShowsDownload(language), language == 6 || language == 9)
            << language;
}

TEST_F(LangSelectionTest, OnAWidePhoneTheTitlePictureTouchesTheBottomEdge) {
    HeadlessGame::Options options;
    options.screenWidth = 1136.0f;
    options.screenHeight = 640.0f;
    Start(options);
    const game::CLangSelectionGui& window = m_selection->GetWindow();
    ASSERT_NE(window.GetPicture(), nullptr);
    EXPECT_NEAR(window.GetPictureY() + 40.0f * window.GetPictureScale(), 640.0f, 1e-3);
    EXPECT_LT(window.GetPictureY(), 0.0f);
}

}  // namespace lang_selection_test
