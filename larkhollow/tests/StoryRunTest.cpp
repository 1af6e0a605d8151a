// The tutorial's story pages and the language selection in headless runs
// of the program. A player saved at the first story page (a user folder
// prepared with larktool, the intro story finished) comes back to the own
// town, which shows the story window; its OK goes through the pages -5 to
// -1 and the advisor takes over at step 1. A first start on a device whose
// language the game does not know shows the language screen, with the
// downloading animation over the one language still to come; choosing
// French applies it and the game goes on through the splash in French. The
// screenshots are kept beside the test binary and read back.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "game/application/Game.h"
#include "game/core/framework/StringMgr.h"
#include "game/fonts/FontMgrServices.h"
#include "game/gui/GUIStack.h"
#include "game/gui/StoryWindows.h"
#include "game/gui/TutorialPopupGui.h"
#include "game/player/Player.h"
#include "game/states/GS_LangSelection.h"
#include "game/states/GS_Shire.h"
#include "game/states/GS_Splash.h"
#include "game/states/LangSelectionGui.h"
#include "larkhollow/tests/HeadlessRun.h"
#include "larkhollow/tests/Screenshot.h"
#include "master_libs/Kesto/testing/TempDir.h"

namespace story_run_test {

using larktest::Colour;
using larktest::Shot;

template <typename W>
const W* OpenWindow() {
    if (!game::GUIStack::HasInstance()) return nullptr;
    return dynamic_cast<const W*>(game::GUIStack::GetInstance()->FindGuiByLayout(W::kLayout));
}

// The story window's OK (data/gui/level26.json) in the middle of a 960 x
// 640 screen, once for each of the five pages.
constexpr int kPageFrame = 405;
constexpr int kStoryRunFrames = 760;
constexpr const char* kPageTaps =
    "405 shot story-page\n"
    "410 down 1 480 446\n"
    "412 up 1 480 446\n"
    "470 down 1 480 446\n"
    "472 up 1 480 446\n"
    "530 down 1 480 446\n"
    "532 up 1 480 446\n"
    "590 down 1 480 446\n"
    "592 up 1 480 446\n"
    "650 down 1 480 446\n"
    "652 up 1 480 446\n";

class PagesGame : public Game {
public:
    void Frame() override {
        Game::Frame();
        ++frames;
        const CPlayer* player = CPlayer::GetInstance();
        const int step = player != nullptr ? player->GetRecord().GetTutorialStep() : -9;
        if (const auto* window = OpenWindow<game::CStoryPopupGui>()) {
            if (!window->IsCloseRequested() && (pages.empty() || pages.back() != window->GetPage()))
                pages.push_back(window->GetPage());
            if (frames == kPageFrame) pageStep = step;
        }
        if (const auto* advisor = OpenWindow<game::CTutorialPopupGui>()) {
            advisorStep = advisor->GetStep();
            storyOpen = OpenWindow<game::CStoryPopupGui>() != nullptr;
        }
        lastStep = step;
    }
    static inline int frames = 0;
    static inline std::vector<int> pages;
    static inline int pageStep = -9;
    static inline int advisorStep = -9;
    static inline bool storyOpen = true;
    static inline int lastStep = -9;
};

TEST(StoryRun, AStoryPagePlayerReadsThePagesOverTheTownAndTheAdvisorTakesOver) {
    LARK_TEST_SET_ONLY();
    const kesto_test::TempDir dir;
    const std::string user = dir / "user";
    std::filesystem::create_directories(user);
    std::filesystem::copy(std::string(LARK_TUTORIAL_USERS_DIR) + "/story-pages/documents",
                          user + "/documents", std::filesystem::copy_options::recursive);
    const std::string script = dir / "input.txt";
    std::ofstream(script) << kPageTaps;
    const std::string shot = std::string(LARK_SHOT_DIR) + "/story-run.png";
    ASSERT_EQ(0, larktest::RunScripted(kStoryRunFrames, 16, shot, user, LARK_DATA_DIR, script,
                                       [] { return larktest::WithServices(std::make_unique<PagesGame>()); }));
    EXPECT_EQ(PagesGame::pages, (std::vector<int>{-5, -4, -3, -2, -1}));
    EXPECT_EQ(PagesGame::pageStep, -5);
    EXPECT_EQ(PagesGame::advisorStep, 1);
    EXPECT_FALSE(PagesGame::storyOpen);
    EXPECT_EQ(PagesGame::lastStep, 1);

    const Shot page(std::string(LARK_SHOT_DIR) + "/story-page.png");
    ASSERT_TRUE(page.Valid());
    // The parchment sheet, its brown title band with the title in light
    // letters, the body's dark letters and the green OK (data/gui/level26.json).
    EXPECT_GT(page.Count(190, 215, 770, 410, Colour{0xf3, 0xe6, 0xc4}, 30), 60000) << "sheet";
    EXPECT_GT(page.Count(190, 145, 770, 205, Colour{0x8a, 0x5a, 0x2b}, 20), 15000) << "title band";
    EXPECT_GT(page.Count(190, 145, 770, 205, Colour{0xf6, 0xf0, 0xdc}, 40), 300) << "title";
    EXPECT_GT(page.Count(210, 225, 750, 405, Colour{0x40, 0x20, 0x10}, 40), 300) << "body text";
    EXPECT_GT(page.Count(400, 420, 560, 472, Colour{0x6e, 0x9b, 0x3a}, 20), 4000) << "OK button";
}

// Russian is still to come; the rest is the real font manager.
struct RussianToCome : game::IFontServices {
    bool HasLanguage(int language) override { return language != 9 && fonts.HasLanguage(language); }
    void LoadLanguageFonts(int language, int reload) override { fonts.LoadLanguageFonts(language, reload); }
    void SetLanguage(int language) override {
        switches.push_back(language);
        fonts.SetLanguage(language);
    }
    void Update() override { fonts.Update(); }
    game::FontMgrServices fonts;
    static inline std::vector<int> switches;
};

class LanguageGame : public Game {
public:
    void Frame() override {
        Game::Frame();
        ++frames;
        auto* selection = dynamic_cast<game::GS_LangSelection*>(GetCurrentState());
        if (selection != nullptr && frames == kScreenFrame) {
            downloads = 0;
            for (int l = 0; l < 10; ++l) downloads += selection->GetWindow().ShowsDownload(l) ? 1 << l : 0;
        }
        if (auto* splash = dynamic_cast<game::GS_Splash*>(GetCurrentState())) splashMode = splash->GetMode();
        if (const StringMgr* texts = StringMgr::GetInstance()) language = texts->GetLanguage();
        if (game::GS_Shire* town = larktest::ShownTown(GetCurrentState());
            town != nullptr && !town->IsIntroMode())
            townInFrench = language == 1;
    }
    static constexpr int kScreenFrame = 60;
    static inline int frames = 0;
    static inline int downloads = -1;
    static inline int splashMode = -1;
    static inline int language = -1;
    static inline bool townInFrench = false;
};

// French's button (data/gui/level3.json) on a 960 x 640 screen.
constexpr const char* kLanguageTaps =
    "60 shot language-screen\n"
    "70 down 1 320 260\n"
    "72 up 1 320 260\n";

TEST(StoryRun, AnUnknownDeviceLanguageShowsTheLanguageScreenAndFrenchIsPlayed) {
    LARK_TEST_SET_ONLY();
    const kesto_test::TempDir dir;
    const std::string script = dir / "input.txt";
    std::ofstream(script) << kLanguageTaps;
    const std::string shot = std::string(LARK_SHOT_DIR) + "/language-run.png";
    static RussianToCome fonts;
    ASSERT_EQ(0, larktest::RunScripted(400, 16, shot, dir / "user", LARK_DATA_DIR, script, [] {
                  Game::Services services;
                  services.fonts = &fonts;
                  return larktest::WithServices(std::make_unique<LanguageGame>(), services, "xx");
              }));
    EXPECT_EQ(LanguageGame::downloads, 1 << 9) << "only Russian waits for its download";
    ASSERT_FALSE(RussianToCome::switches.empty());
    EXPECT_EQ(RussianToCome::switches.front(), 0) << "English until one is chosen";
    EXPECT_EQ(RussianToCome::switches.back(), 1);
    EXPECT_EQ(LanguageGame::splashMode, game::GS_Splash::kLanguageChangeMode);
    EXPECT_TRUE(LanguageGame::townInFrench);

    const Shot screen(std::string(LARK_SHOT_DIR) + "/language-screen.png");
    ASSERT_TRUE(screen.Valid());
    // The ten buttons in their colours (data/sprites/shopui.json): English
    // pressed (its darker look), French up; the white title above them.
    EXPECT_GT(screen.Count(245, 220, 395, 300, Colour{0x4f, 0x86, 0xc6}, 20), 4000) << "French";
    EXPECT_GT(screen.Count(80, 220, 230, 300, Colour{0x26, 0x49, 0x6e}, 20), 4000) << "English pressed";
    EXPECT_GT(screen.Count(80, 90, 880, 170, Colour{0xff, 0xff, 0xff}, 40), 300) << "title";
    EXPECT_GT(screen.Count(80, 460, 880, 540, Colour{0xe0, 0xe0, 0xe0}, 40), 300) << "more languages";
}

}  // namespace story_run_test
