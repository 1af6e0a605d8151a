// The options window in a headless run of the program: the demo town goes to
// the world map, scripted taps on the world HUD's menu button and its world
// menu's options entry open the options window, and taps on its tabs show the sounds, about and help pages.
// Screenshots of pages 0, 2, 3 and 4 are kept beside the test binary and read
// back. A second run closes the window on the world map after moving the
// sliders to their ends, which the settings file then holds, and the
// options' world reload loads the world map again. A third opens the window
// over the demo town, whose map effects it hides. A fourth switches two game
// options on the notifications page, which the options file then holds; a
// fifth shows what an options file holds.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <tuple>
#include <vector>

#include "datarecords/tamsa/RecordDB.h"
#include "game/actors/FxList.h"
#include "game/actors/FxObject.h"
#include "game/application/Game.h"
#include "game/contracts/Session.h"
#include "game/contracts/TownHost.h"
#include "game/core/framework/StringMgr.h"
#include "game/features/GameOptions.h"
#include "game/gui/GUIStack.h"
#include "game/gui/InGameMenuGui.h"
#include "game/gui/ScrollBar.h"
#include "game/player/Player.h"
#include "game/player/SaveBlocks.h"
#include "game/states/GS_Shire.h"
#include "game/states/GS_World.h"
#include "larkhollow/tests/HeadlessRun.h"
#include "larkhollow/tests/Screenshot.h"
#include "master_libs/Kesto/testing/TempDir.h"
#include "tools/larktool/JsonFile.h"
#include "tools/larktool/SaveVerb.h"

namespace {

// The own town shows by refresh 230 on a cold start, the world map about 55
// refreshes after the call. On a 960 x 640 screen the menu button's middle
// is at (880, 598), the world menu's options entry's at (860, 450) and tab
// i's at (104, 140 + 90 i).
constexpr int kLeaveFrame = 400;
constexpr int kFrames = 760;
constexpr const char* kScript =
    "520 down 1 880 598\n"
    "522 up 1 880 598\n"
    "534 down 1 860 450\n"
    "536 up 1 860 450\n"
    "560 shot options-connect\n"
    "570 down 1 104 320\n"
    "572 up 1 104 320\n"
    "600 shot options-sounds\n"
    "610 down 1 104 410\n"
    "612 up 1 104 410\n"
    "680 down 1 576 560\n"
    "684 move 1 576 450\n"
    "688 move 1 576 340\n"
    "692 up 1 576 340\n"
    "700 shot options-about\n"
    "710 down 1 104 500\n"
    "712 up 1 104 500\n"
    "750 shot options-help\n";

// The demo town, its tutorial done, leaves for the world map at kLeaveFrame;
// each frame then goes to OnFrame.
class WorldMapGame : public Game {
public:
    void Frame() override {
        Game::Frame();
        ++frames;
        game::GameState* state = GetCurrentState();
        if (frames == kLeaveFrame && dynamic_cast<game::GS_Shire*>(state) != nullptr) {
            if (CPlayer* player = CPlayer::GetInstance())
                player->GetRecord().SetTutorialStep(CPlayer::kTutorialDone);
            session->townHost.RequestReturnToWorld();
        }
        OnFrame(frames, state);
    }

protected:
    virtual void OnFrame(int frame, game::GameState* state) = 0;

private:
    int frames = 0;
};

class OptionsGame : public WorldMapGame {
protected:
    void OnFrame(int, game::GameState* state) override {
        auto* world = dynamic_cast<game::GS_World*>(state);
        if (world == nullptr) return;
        auto* options = dynamic_cast<game::CInGameMenuGui*>(world->GetOptionsWindow());
        if (options == nullptr || !game::GUIStack::GetInstance()->Contains(options)) return;
        if (pages.empty() || pages.back() != options->GetPage()) pages.push_back(options->GetPage());
        aboutLines = static_cast<int>(options->GetAboutLines().size());
        if (const StringMgr* texts = StringMgr::GetInstance()) {
            language = texts->GetLanguage();
            helpTab = texts->GetString(kesto::String("STR_UI_IGM_CATEGORY_HELP"));
        }
    }

public:
    static inline std::vector<int> pages;
    static inline int aboutLines = 0;
    static inline int language = -1;
    static inline std::string helpTab;
};

// The window in a device language of its own script: its texts are that
// language's, drawn in its font on every page.
void RunOptionsIn(const std::string& device, const std::string& stem) {
    const kesto_test::TempDir dir;
    const std::string user = dir / "user";
    const std::string shot = std::string(LARK_SHOT_DIR) + "/" + stem + "-run.png";
    const std::string script = dir / "input.txt";
    std::ofstream(script) << "520 down 1 880 598\n522 up 1 880 598\n534 down 1 860 450\n536 up 1 860 450\n"
                          << "560 shot " << stem << "-connect\n"
                          << "710 down 1 104 500\n712 up 1 104 500\n750 shot " << stem << "-help\n";
    const std::string frames = std::to_string(kFrames);
    ASSERT_EQ(
        0, larktest::RunInProcess(
               {"--headless", "--frames", frames.c_str(), "--draw-every", "16", "--size", "960x640",
                "--screenshot", shot.c_str(), "--user-dir", user.c_str(), "--data", LARK_DATA_DIR, "--input",
                script.c_str()},
               [device] { return larktest::WithServices(std::make_unique<OptionsGame>(), {}, device); }));
    const larktest::Colour panel{244, 251, 255};
    for (const char* page : {"-connect", "-help"}) {
        const larktest::Shot picture(std::string(LARK_SHOT_DIR) + "/" + stem + page + ".png");
        ASSERT_TRUE(picture.Valid()) << page;
        EXPECT_GT(picture.Count(208, 96, 944, 608, panel, 6), 150000) << page;
        // Thin CJK strokes: fewer dark pixels than a Latin page's.
        EXPECT_GT(picture.Count(224, 108, 928, 596, {40, 30, 20}, 60), 100) << page << ": its texts";
    }
}

TEST(OptionsRun, InJapaneseThePagesShowJapanese) {
    LARK_TEST_SET_ONLY();
    RunOptionsIn("ja", "options-ja");
    EXPECT_EQ(OptionsGame::language, StringMgr::LANG_JP);
    EXPECT_EQ(OptionsGame::helpTab, "ヘルプ");
}

TEST(OptionsRun, InKoreanThePagesShowKorean) {
    LARK_TEST_SET_ONLY();
    RunOptionsIn("ko", "options-ko");
    EXPECT_EQ(OptionsGame::language, StringMgr::LANG_KR);
    EXPECT_EQ(OptionsGame::helpTab, "도움말");
}

TEST(OptionsRun, InChineseThePagesShowChinese) {
    LARK_TEST_SET_ONLY();
    RunOptionsIn("zh-Hans", "options-zh");
    EXPECT_EQ(OptionsGame::language, StringMgr::LANG_SC);
    EXPECT_EQ(OptionsGame::helpTab, "帮助");
}

TEST(OptionsRun, TheWorldMenuButtonOpensTheOptionsWindowAndItsTabsShowThePages) {
    LARK_TEST_SET_ONLY();
    const kesto_test::TempDir dir;
    const std::string user = dir / "user";
    const std::string shot = std::string(LARK_SHOT_DIR) + "/options-run.png";
    const std::string script = dir / "input.txt";
    std::ofstream(script) << kScript;
    const std::string frames = std::to_string(kFrames);
    ASSERT_EQ(0, larktest::RunInProcess({"--headless", "--frames", frames.c_str(), "--draw-every", "16",
                                         "--size", "960x640", "--screenshot", shot.c_str(), "--user-dir",
                                         user.c_str(), "--data", LARK_DATA_DIR, "--input", script.c_str()},
                                        [] { return std::make_unique<OptionsGame>(); }));
    EXPECT_EQ(OptionsGame::pages, (std::vector<int>{0, 2, 3, 4}));
    EXPECT_GE(OptionsGame::aboutLines, 156);

    // Every page: the window's light blue over the whole screen (the world
    // map's sea does not show), its page panel, and dark text on the panel.
    const larktest::Colour background{184, 249, 255}, panel{244, 251, 255}, sea{119, 153, 187};
    for (const char* name : {"options-connect", "options-sounds", "options-about", "options-help"}) {
        const larktest::Shot page(std::string(LARK_SHOT_DIR) + "/" + name + ".png");
        ASSERT_TRUE(page.Valid()) << name;
        EXPECT_GT(page.Count(0, 0, 960, 640, background, 6), 20000) << name;
        EXPECT_GT(page.Count(208, 96, 944, 608, panel, 6), 150000) << name;
        EXPECT_LT(page.Count(0, 0, 960, 640, sea, 6), 1000) << name;
        EXPECT_GT(page.Count(224, 108, 928, 596, {40, 30, 20}, 60), 200) << name << ": its texts";
    }
    // data/sprites/help_pictures.json: the help rows' pictures, building and pets.
    const larktest::Shot help(std::string(LARK_SHOT_DIR) + "/options-help.png");
    EXPECT_GT(help.Count(208, 96, 944, 608, {0xcc, 0x77, 0x33}, 24), 1000) << "no building picture";
    EXPECT_GT(help.Count(208, 96, 944, 608, {0xee, 0x99, 0xbb}, 24), 1000) << "no pets picture";
}

// Online, on the world map: the Facebook row starts a log-in (the null
// online manager is never anonymous, so the world map does not wait), the
// music slider goes past its left end and the effects slider past its right
// one, and the close button shuts the window. Later the options' world
// reload, which the window asks for after a log-out, runs once.
constexpr int kCloseFrames = 760;
constexpr int kReloadFrame = 640;
constexpr const char* kCloseScript =
    "520 down 1 880 598\n"
    "522 up 1 880 598\n"
    "534 down 1 860 450\n"
    "536 up 1 860 450\n"
    "550 down 1 620 258\n"
    "552 up 1 620 258\n"
    "560 down 1 104 320\n"
    "562 up 1 104 320\n"
    "580 down 1 850 170\n"
    "584 move 1 600 170\n"
    "588 move 1 300 170\n"
    "590 up 1 300 170\n"
    "594 down 1 850 260\n"
    "598 move 1 600 260\n"
    "602 move 1 940 260\n"
    "604 up 1 940 260\n"
    "610 shot options-close-sounds\n"
    "620 down 1 906 50\n"
    "622 up 1 906 50\n";

class OptionsCloseGame : public WorldMapGame {
protected:
    void OnFrame(int frame, game::GameState* state) override {
        auto* world = dynamic_cast<game::GS_World*>(state);
        if (reloadAsked && world == nullptr) leftWorld = true;
        if (leftWorld && world != nullptr) worldAgain = true;
        if (world == nullptr) return;
        const bool shown = game::GUIStack::GetInstance()->Contains(world->GetOptionsWindow());
        if (shown) opened = true;
        if (opened && !shown) closed = true;
        if (frame == kReloadFrame && closed) {
            reloadAsked = true;
            session->optionsServices.ReloadWorld();
        }
    }

public:
    static inline bool opened = false, closed = false;
    static inline bool reloadAsked = false, leftWorld = false, worldAgain = false;
};

TEST(OptionsRun, TheSettingsFileHoldsTheSliderEndsAndTheOptionsReloadTheWorldMap) {
    const kesto_test::TempDir dir;
    const std::string user = dir / "user";
    const std::string script = dir / "input.txt";
    std::ofstream(script) << kCloseScript;
    Game::Services services;
    services.isNetworkReachable = [] { return true; };
    ASSERT_EQ(0, larktest::RunScripted(
                     kCloseFrames, 16, std::string(LARK_SHOT_DIR) + "/options-close.png", user, LARK_DATA_DIR,
                     script,
                     [&] { return larktest::WithServices(std::make_unique<OptionsCloseGame>(), services); }));
    ASSERT_TRUE(OptionsCloseGame::closed);
    EXPECT_TRUE(OptionsCloseGame::leftWorld);
    EXPECT_TRUE(OptionsCloseGame::worldAgain);

    // What the program stored, read from its settings file after it ended.
    ASSERT_TRUE(std::ifstream(user + "/documents/gamesettings").good());
    tamsa::RecordDB saved(user + "/documents/gamesettings");
    ASSERT_EQ(1, saved.Load());
    const tamsa::Record& music = saved.Get("MusicVolume");
    const tamsa::Record& sound = saved.Get("SoundVolume");
    ASSERT_EQ(music.GetType(), tamsa::Record::TYPE_FLOAT);
    ASSERT_EQ(sound.GetType(), tamsa::Record::TYPE_FLOAT);
    EXPECT_EQ(music.GetFloat(), 0.0f);
    EXPECT_EQ(sound.GetFloat(), 1.0f);
}

// Over the shown demo town a bird crosses the map; the town HUD's options
// entry then opens the window, and no map effect shows any more. Its help
// page follows: the list's bar fades in, and out once the list has stood
// still for its idle time (3.5 s in all, 210 frames at 60 a second).
constexpr int kBirdFrame = 280;
constexpr int kHelpFrame = kBirdFrame + 2;
constexpr int kTownFrames = kHelpFrame + 240;

class OptionsTownGame : public Game {
public:
    static int VisibleEffects() {
        const game::CFxList* effects = game::CFxList::GetCurrent();
        if (effects == nullptr) return -1;
        int visible = 0;
        for (const auto& effect : effects->GetEffects()) visible += effect->IsVisible() ? 1 : 0;
        return visible;
    }
    void Frame() override {
        Game::Frame();
        ++frames;
        if (larktest::ShownTown(GetCurrentState()) == nullptr) return;
        if (frames == kBirdFrame) {
            session->mapEffects.CreateFx(1, 10, 10, 0.0f, 0.0f);
            visibleBefore = VisibleEffects();
            session->townHudServices.ShowOptionsWindow();
        } else if (frames == kBirdFrame + 2) {
            auto* town = dynamic_cast<game::GS_Shire*>(GetCurrentState());
            opened = game::GUIStack::GetInstance()->Contains(town->GetOptionsWindow());
            visibleAfter = VisibleEffects();
            if (auto* menu = dynamic_cast<game::CInGameMenuGui*>(town->GetOptionsWindow()); opened && menu)
                menu->SetPage(game::CInGameMenuGui::kHelp, true);
        } else if (frames > kHelpFrame) {
            auto* town = dynamic_cast<game::GS_Shire*>(GetCurrentState());
            auto* menu = dynamic_cast<game::CInGameMenuGui*>(town->GetOptionsWindow());
            if (menu == nullptr || !game::GUIStack::GetInstance()->Contains(menu)) return;
            barAlpha.push_back(menu->GetListScrollBar().GetAlpha());
        }
    }
    static inline int frames = 0, visibleBefore = -1, visibleAfter = -1;
    static inline bool opened = false;
    // The help list's bar, each frame from the one after the page was shown.
    static inline std::vector<float> barAlpha;
};

TEST(OptionsRun, OverTheTownTheWindowHidesTheMapEffects) {
    const kesto_test::TempDir dir;
    const std::string user = dir / "user";
    const std::string script = dir / "input.txt";
    std::ofstream(script) << "";
    ASSERT_EQ(0, larktest::RunScripted(kTownFrames, 16, dir / "last.png", user, LARK_DATA_DIR, script, [] {
                  return larktest::WithServices(std::make_unique<OptionsTownGame>());
              }));
    EXPECT_TRUE(OptionsTownGame::opened);
    EXPECT_GE(OptionsTownGame::visibleBefore, 1);
    EXPECT_EQ(OptionsTownGame::visibleAfter, 0);

    const std::vector<float>& alpha = OptionsTownGame::barAlpha;
    ASSERT_GE(alpha.size(), 230u);
    EXPECT_GT(alpha[5], alpha[0]) << "fading in";
    EXPECT_FLOAT_EQ(alpha[60], 1.0f) << "shown";
    EXPECT_FLOAT_EQ(alpha.back(), 0.0f) << "faded after standing still";
}

// On the world map: the menu button, the notifications tab, a shot, a tap on
// the crops switch and one on the come-back switch, a shot, the close button.
// The switches' middles are at (800, 130 + 100 i).
constexpr int kSwitchFrames = 700;
constexpr const char* kSwitchScript =
    "520 down 1 880 598\n"
    "522 up 1 880 598\n"
    "534 down 1 860 450\n"
    "536 up 1 860 450\n"
    "560 down 1 104 230\n"
    "562 up 1 104 230\n"
    "580 shot options-notifications\n"
    "600 down 1 800 150\n"
    "602 up 1 800 150\n"
    "610 down 1 800 350\n"
    "612 up 1 800 350\n"
    "630 shot options-switched\n"
    "660 down 1 906 50\n"
    "662 up 1 906 50\n";

class OptionsSwitchGame : public WorldMapGame {
protected:
    void OnFrame(int, game::GameState* state) override {
        auto* world = dynamic_cast<game::GS_World*>(state);
        if (world == nullptr || !game::GUIStack::GetInstance()->Contains(world->GetOptionsWindow())) return;
        // What the window shows, as first opened.
        if (shown.empty())
            for (int i = 0; i < game::GameOptions::kCount; ++i)
                shown.push_back(session->optionsServices.IsOptionEnabled(i));
    }

public:
    static inline std::vector<bool> shown;
};

std::vector<std::uint8_t> StoredOptions(const std::string& user) {
    std::vector<std::uint8_t> blob;
    EXPECT_EQ(
        game::save::ReadBlockFile(user + "/documents/gameoptions", game::GameOptions::kRecordName, blob),
        game::save::BlockRead::kLoaded);
    return blob;
}

TEST(OptionsRun, TheNotificationSwitchesAreShownAndStored) {
    const kesto_test::TempDir dir;
    const std::string user = dir / "user";
    const std::string script = dir / "input.txt";
    std::ofstream(script) << kSwitchScript;
    ASSERT_EQ(0,
              larktest::RunScripted(
                  kSwitchFrames, 16, std::string(LARK_SHOT_DIR) + "/options-switch.png", user, LARK_DATA_DIR,
                  script, [] { return larktest::WithServices(std::make_unique<OptionsSwitchGame>()); }));
    // A first start: come-back reminders and sharing on.
    EXPECT_EQ(OptionsSwitchGame::shown, (std::vector<bool>{false, false, true, false, true}));
    EXPECT_EQ(StoredOptions(user), (std::vector<std::uint8_t>{5, 0, 0, 0, 1, 0, 0, 0, 1}));
    std::string file, error;
    Json::Value dumped, expected;
    ASSERT_TRUE(larktool::ReadFileBytes(user + "/documents/gameoptions", file));
    ASSERT_TRUE(
        larktool::SaveBlockToJson(std::vector<std::uint8_t>(file.begin(), file.end()), dumped, error));
    ASSERT_TRUE(larktool::ParseJson(
        R"({"block": "notificationOptions", "count": 5, "flags": [1, 0, 0, 0, 1]})", expected, error));
    EXPECT_EQ(dumped, expected);

    // The switches' words: green "yes", red "no" (crops row at y 130, come-back at 330).
    const larktest::Colour yes{32, 112, 32}, no{160, 32, 32};
    const larktest::Shot before(std::string(LARK_SHOT_DIR) + "/options-notifications.png");
    const larktest::Shot after(std::string(LARK_SHOT_DIR) + "/options-switched.png");
    ASSERT_TRUE(before.Valid());
    ASSERT_TRUE(after.Valid());
    for (const auto& [shot, crops, comeBack] : {std::tuple{&before, no, yes}, std::tuple{&after, yes, no}}) {
        EXPECT_GT(shot->Count(660, 92, 900, 206, crops, 40), 50);
        EXPECT_GT(shot->Count(660, 292, 900, 406, comeBack, 40), 50);
    }
}

// A player folder holding only an options file (crops on, come-back reminders
// off): the window shows the stored options, not the first-start ones.
TEST(OptionsRun, TheWindowShowsTheStoredOptions) {
    const kesto_test::TempDir dir;
    const std::string user = dir / "user";
    const std::string script = dir / "input.txt";
    std::filesystem::create_directories(user + "/documents");
    ASSERT_TRUE(game::save::WriteBlockFile(user + "/documents/gameoptions", game::GameOptions::kRecordName,
                                           game::GameOptions::Encode({true, false, false, false, true})));
    std::ofstream(script) << "520 down 1 880 598\n522 up 1 880 598\n534 down 1 860 450\n536 up 1 860 450\n";
    ASSERT_EQ(0, larktest::RunScripted(kSwitchFrames, 16, dir / "last.png", user, LARK_DATA_DIR, script, [] {
                  return larktest::WithServices(std::make_unique<OptionsSwitchGame>());
              }));
    EXPECT_EQ(OptionsSwitchGame::shown, (std::vector<bool>{true, false, false, false, true}));
}

}  // namespace
