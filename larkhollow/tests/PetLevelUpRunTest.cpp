// A pet's first level in a headless run of the program: once the own town
// shows, a Puppy House stands on it with an egg whose incubation is over and
// that wants one more stroke; the session's pet screen opens for it. The
// input script strokes the egg, which hatches: the pet screen steps aside
// for the level-up state, whose popup shows level 1 with the one item the
// level offers (the squeaky ball), the portrait and the buttons over the
// rays while the fanfare holds the music; the script's tap on continue takes
// it away and the pet screen comes back. The popup's screenshot is kept
// beside the test binary and read back.

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "game/application/Game.h"
#include "game/contracts/PetBuildingScreens.h"
#include "game/contracts/Session.h"
#include "game/gui/GUIStack.h"
#include "game/petroom/GS_PetLevelUpState.h"
#include "game/petroom/GS_Pets.h"
#include "game/petroom/PetLevelUpPopupGui.h"
#include "game/petroom/PetMainGui.h"
#include "game/pets/PetData.h"
#include "game/player/Player.h"
#include "game/states/GS_Shire.h"
#include "larkhollow/tests/HeadlessRun.h"
#include "larkhollow/tests/PetVisit.h"
#include "larkhollow/tests/Screenshot.h"
#include "master_libs/Kesto/testing/TempDir.h"
#include "platform/host/Screenshot.h"
#include "renderer/gl/GLCalls.h"

namespace {

using larktest::Colour;
using larktest::Shot;

constexpr int kWidth = 960;
constexpr int kHeight = 640;
constexpr int kOpenFrame = 400;
constexpr int kFrames = 1000;
constexpr int kDrawEvery = 16;
constexpr int kBall = 4301;
// The egg stands at the room's marker, below the middle; continue is
// element 13 of layout 63 (data/gui/level64.json).
constexpr const char* kScript =
    "# a stroke over the egg\n"
    "460 down 1 440 380\n"
    "462 move 1 470 380\n"
    "464 move 1 500 380\n"
    "466 move 1 530 380\n"
    "468 up 1 530 380\n"
    "# continue\n"
    "940 down 1 610 528\n"
    "942 up 1 610 528\n";

std::vector<unsigned char> ReadFrame() {
    std::vector<unsigned char> rgba(static_cast<std::size_t>(kWidth) * kHeight * 4);
    kesto::video::gl::ReadPixels(0, 0, kWidth, kHeight, kesto::video::gl::RGBA,
                                 kesto::video::gl::UNSIGNED_BYTE, rgba.data());
    return rgba;
}

class LevelUpGame : public Game {
public:
    void Frame() override {
        Game::Frame();
        ++frames;
        game::GS_Shire* town = larktest::ShownTown(GetCurrentState());
        if (town == nullptr) return;
        if (frames == kOpenFrame) Open(*town);
        if (frames == kOpenFrame + 2) pets = dynamic_cast<game::GS_Pets*>(town->GetCurrentSubState());
        if (pets == nullptr) return;
        auto* levelUp = dynamic_cast<game::GS_PetLevelUpState*>(town->GetCurrentSubState());
        game::GUIStack& stack = *game::GUIStack::GetInstance();
        if (levelUp != nullptr && levelUp->IsShown()) {
            if (shownFrame < 0) {
                shownFrame = frames;
                level = levelUp->GetLevel();
                items = levelUp->GetItemIds();
                petLevel = pets->GetPetData().GetLevel();
                screenAside = !pets->IsActive() && !stack.Contains(pets->GetMainWindow());
            }
            const game::CPetLevelUpPopupGui* popup = levelUp->GetPopup();
            popupOnStack = popupOnStack || stack.Contains(popup);
            musicHeld = musicHeld || popup->IsMusicPaused();
            if (!shotWritten && frames > shownFrame + 30 && (frames - 1) % kDrawEvery == 0)
                shotWritten = app::WritePng(shot, ReadFrame(), kWidth, kHeight);
        }
        if (frames == kFrames) {
            afterTop = town->GetCurrentSubState() == pets;
            afterActive = pets->IsActive() && stack.Contains(pets->GetMainWindow());
            afterLevel = pets->GetPetData().GetLevel();
            popupLeft = stack.FindGuiByLayout(game::CPetLevelUpPopupGui::kLayout) == nullptr;
        }
    }

    static inline int frames = 0;
    static inline bool opened = false;
    static inline game::GS_Pets* pets = nullptr;
    static inline int shownFrame = -1;
    static inline int level = -1;
    static inline int petLevel = -1;
    static inline std::vector<int> items;
    static inline bool screenAside = false;
    static inline bool popupOnStack = false;
    static inline bool musicHeld = false;
    static inline std::string shot;
    static inline bool shotWritten = false;
    static inline bool afterTop = false;
    static inline bool afterActive = false;
    static inline int afterLevel = -1;
    static inline bool popupLeft = false;

private:
    // A Puppy House at (18, 14) with an egg one stroke from hatching, visited.
    void Open(game::GS_Shire& town) {
        CPlayer* player = CPlayer::GetInstance();
        if (town.IsIntroMode() || player == nullptr) return;
        player->GetRecord().SetTutorialStep(CPlayer::kTutorialDone);
        const std::int64_t now = town.GetSession().clock.GetGameTime();
        opened = larktest::VisitNewPuppyHouse(town, [now](CPetBuildingEntity& egg) {
                     egg.SetPetXp(CPetBuildingEntity::PET_XP_EGG_INCUBATING);
                     egg.SetSleepStart(now - 100000);
                     egg.SetPettingCounter(2);  // of 3 (data/tables/petlevelstats.json, level 0)
                 }) != nullptr;
    }
};

TEST(PetLevelUpRun, AHatchingEggAnnouncesItsFirstLevelOverThePetScreen) {
    LARK_TEST_SET_ONLY();
    const kesto_test::TempDir dir;
    const std::string user = dir / "user";
    const std::string script = dir / "input.txt";
    std::ofstream(script) << kScript;
    LevelUpGame::shot = std::string(LARK_SHOT_DIR) + "/pet-level-up.png";
    const std::string lastShot = std::string(LARK_SHOT_DIR) + "/pet-level-up-left.png";
    ASSERT_EQ(0, larktest::RunScripted(kFrames, kDrawEvery, lastShot, user, LARK_DATA_DIR, script, [] {
                  // The music stays on the sound manager's list.
                  static larktest::PlayingEngine engine;
                  Game::Services services;
                  services.soundEngine = &engine;
                  return larktest::WithServices(std::make_unique<LevelUpGame>(), services);
              }));

    ASSERT_TRUE(LevelUpGame::opened) << "the own town did not show by frame " << kOpenFrame;
    ASSERT_NE(LevelUpGame::pets, nullptr) << "the pet screen did not open";
    ASSERT_GT(LevelUpGame::shownFrame, 0) << "no level-up popup after the stroke";
    EXPECT_LT(LevelUpGame::shownFrame, 940) << "shown before the continue tap";
    EXPECT_EQ(LevelUpGame::level, 1);
    EXPECT_EQ(LevelUpGame::petLevel, 1);
    EXPECT_EQ(LevelUpGame::items, (std::vector<int>{kBall}));
    EXPECT_TRUE(LevelUpGame::screenAside) << "the pet screen stays on top of the level-up";
    EXPECT_TRUE(LevelUpGame::popupOnStack);
    EXPECT_TRUE(LevelUpGame::musicHeld);
    // Continue: the popup left, the pet screen is back with its pet.
    EXPECT_TRUE(LevelUpGame::popupLeft);
    EXPECT_TRUE(LevelUpGame::afterTop);
    EXPECT_TRUE(LevelUpGame::afterActive);
    EXPECT_EQ(LevelUpGame::afterLevel, 1);

    ASSERT_TRUE(LevelUpGame::shotWritten);
    const Shot shot(LevelUpGame::shot);
    ASSERT_TRUE(shot.Valid());
    // data/gui/level64.json: the portrait (data/sprites/puppy_levelup.json)
    // at element 21, the ball's icon (pet_toy_ball.json) alone in the
    // middle slot 18, the green continue and blue share buttons.
    EXPECT_GT(shot.Count(400, 60, 560, 220, Colour{0xd0, 0x9a, 0x60}, 16), 8000) << "no portrait";
    EXPECT_GT(shot.Count(440, 390, 520, 470, Colour{0xe0, 0x40, 0x40}, 16), 1500) << "no ball in slot 18";
    EXPECT_EQ(shot.Count(260, 390, 430, 470, Colour{0xe0, 0x40, 0x40}, 16), 0)
        << "an icon left of the middle";
    EXPECT_GT(shot.Count(500, 500, 720, 556, Colour{0x60, 0xa0, 0x40}, 12), 5000) << "no continue button";
    EXPECT_GT(shot.Count(240, 500, 460, 556, Colour{0x40, 0x70, 0xc0}, 12), 5000) << "no share button";
}

}  // namespace
