// The pet food windows in a headless run of the program over the demo town.
// Once the town shows, the camera goes to the town's bakery and a tap on it,
// idle, opens the food creation window through the town's element screens;
// its close button takes it down. Then a hatched Puppy House is placed and
// visited through the session's pet screen: the main window's food button
// opens the food window over the pet, its close button takes it down, and
// the toys button opens the toy window; its pond toy's win button, in a
// town without the pond's giver, closes the window and leaves the pet
// screen as it was. A food window hidden (as a dialogue hides it) gives way
// to the toys button's window. The run ends with the pet screen open: the game's end
// takes it down with the town.
// Screenshots of the three windows.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "datarecords/entities/EntityFactory.h"
#include "datarecords/entities/TemplateManager.h"
#include "datarecords/entities/record/EntityRecordHeader.h"
#include "datarecords/entities/types/CPetBuildingEntity.h"
#include "game/application/Game.h"
#include "game/contracts/PetBuildingScreens.h"
#include "game/contracts/Purse.h"
#include "game/contracts/Session.h"
#include "game/gui/GUILayout.h"
#include "game/gui/GUIScrollArea.h"
#include "game/gui/GUIStack.h"
#include "game/map/Bakery.h"
#include "game/map/GameMap.h"
#include "game/map/IsoRenderer.h"
#include "game/map/MapCamera.h"
#include "game/map/PetBuilding.h"
#include "game/petroom/GS_Pets.h"
#include "game/petroom/PetFoodCreationGui.h"
#include "game/petroom/PetFoodGui.h"
#include "game/petroom/PetItemListGui.h"
#include "game/petroom/PetMainGui.h"
#include "game/petroom/PetToyGui.h"
#include "game/player/Player.h"
#include "game/states/GS_Shire.h"
#include "larkhollow/tests/HeadlessRun.h"
#include "larkhollow/tests/Screenshot.h"
#include "platform/host/Screenshot.h"
#include "renderer/gl/GLCalls.h"

namespace {

using larktest::Colour;
using larktest::Shot;

constexpr int kWidth = 960;
constexpr int kHeight = 640;
constexpr int kDrawEvery = 8;
// Frames since the town showed; shots at the first drawn frame from theirs.
constexpr int kStartFrame = 20;
constexpr int kBakeryTapFrame = 40;
constexpr int kBakeryShotFrame = 56;
constexpr int kBakeryCloseFrame = 70;
constexpr int kVisitFrame = 90;
// The care panel opens before each tap on its food or toys button.
constexpr int kFoodCareFrame = 110;
constexpr int kFoodTapFrame = 120;
constexpr int kFoodShotFrame = 136;
constexpr int kFoodCloseFrame = 150;
constexpr int kToyCareFrame = 160;
constexpr int kToyTapFrame = 170;
constexpr int kToyShotFrame = 186;
constexpr int kWinFrame = 200;
constexpr int kPondSeenFrame = 230;
// The food window opened and hidden as a dialogue hides it, then the toys.
constexpr int kHiddenFoodFrame = 240;
constexpr int kHiddenToyCareFrame = 250;
constexpr int kHiddenToyTapFrame = 260;
constexpr int kHiddenToySeenFrame = 276;
constexpr int kFrames = 700;
constexpr int kPuppyHouse = 4251;
constexpr int kBall = 4301;
constexpr int kBiscuit = 4351;
constexpr int kFrisbee = 4303;  // won in the pond

std::vector<unsigned char> ReadFrame() {
    std::vector<unsigned char> rgba(static_cast<std::size_t>(kWidth) * kHeight * 4);
    kesto::video::gl::ReadPixels(0, 0, kWidth, kHeight, kesto::video::gl::RGBA,
                                 kesto::video::gl::UNSIGNED_BYTE, rgba.data());
    return rgba;
}

// The centre of a window's element.
std::pair<int, int> ElementCentre(const game::CGui* window, int element) {
    float r[4];
    if (window == nullptr || !window->GetLayout()->GetElementRect(element, r)) return {-1, -1};
    return {static_cast<int>(r[0] + r[2] / 2), static_cast<int>(r[1] + r[3] / 2)};
}

class FoodGame : public Game {
public:
    void Frame() override {
        Game::Frame();
        ++calls;
        game::GS_Shire* town = larktest::ShownTown(GetCurrentState());
        if (town == nullptr) return;
        ++frames;
        // This frame was drawn.
        const bool drawn = (calls - 1) % kDrawEvery == 0;
        if (frames == kStartFrame) Start();
        if (frames == kBakeryTapFrame) Touch(true, bakeryPoint);
        if (frames == kBakeryTapFrame + 2) Touch(false, bakeryPoint);
        if (frames >= kBakeryShotFrame && drawn && !bakeryShotWritten) {
            const game::CGui* window =
                game::GUIStack::GetInstance()->FindGuiByLayout(game::pet_list::kLayout);
            const auto* creation = dynamic_cast<const game::CPetFoodCreationGui*>(window);
            creationOpen = creation != nullptr;
            if (creation != nullptr) creationFoods = creation->GetFoodCount();
            bakeryShotWritten = app::WritePng(bakeryShot, ReadFrame(), kWidth, kHeight);
            closePoint = ElementCentre(window, game::pet_list::kCloseButton);
        }
        if (frames == kBakeryCloseFrame) Touch(true, closePoint);
        if (frames == kBakeryCloseFrame + 2) Touch(false, closePoint);
        if (frames == kVisitFrame) Visit();
        if (frames == kFoodCareFrame || frames == kToyCareFrame || frames == kHiddenToyCareFrame)
            Touch(true, carePoint = MainElement(game::CPetMainGui::kCareButton));
        if (frames == kFoodCareFrame + 2 || frames == kToyCareFrame + 2 || frames == kHiddenToyCareFrame + 2)
            Touch(false, carePoint);
        if (frames == kFoodTapFrame) {
            creationClosed =
                game::GUIStack::GetInstance()->FindGuiByLayout(game::pet_list::kLayout) == nullptr;
            foodPoint = MainElement(game::CPetMainGui::kFoodButton);
            toyPoint = MainElement(game::CPetMainGui::kToyButton);
            Touch(true, foodPoint);
        }
        if (frames == kFoodTapFrame + 2) Touch(false, foodPoint);
        if (frames >= kFoodShotFrame && drawn && !foodShotWritten) {
            const game::GS_Pets* pets = Pets();
            const game::CPetMainGui* main = pets != nullptr ? pets->GetMainWindow() : nullptr;
            const game::CGui* food = main != nullptr ? main->GetFoodWindow() : nullptr;
            foodOpen = food != nullptr && game::GUIStack::GetInstance()->Contains(food);
            foodShotWritten = app::WritePng(foodShot, ReadFrame(), kWidth, kHeight);
            closePoint = ElementCentre(food, game::pet_list::kCloseButton);
        }
        if (frames == kFoodCloseFrame) Touch(true, closePoint);
        if (frames == kFoodCloseFrame + 2) Touch(false, closePoint);
        if (frames == kHiddenFoodFrame) {
            if (game::GS_Pets* pets = Pets()) {
                pets->OpenFoodWindow();
                pets->HideFoodWindow();
            }
        }
        if (frames == kHiddenToyTapFrame) Touch(true, toyPoint);
        if (frames == kHiddenToyTapFrame + 2) Touch(false, toyPoint);
        if (frames == kHiddenToySeenFrame) {
            const game::GS_Pets* pets = Pets();
            const game::CPetMainGui* main = pets != nullptr ? pets->GetMainWindow() : nullptr;
            hiddenFoodLetGo = main != nullptr && main->GetFoodWindow() == nullptr &&
                              game::GUIStack::GetInstance()->Contains(main->GetToyWindow());
        }
        if (frames == kToyTapFrame) {
            const game::GS_Pets* pets = Pets();
            foodClosed = pets != nullptr && pets->GetMainWindow()->GetFoodWindow() == nullptr;
            Touch(true, toyPoint);
        }
        if (frames == kToyTapFrame + 2) Touch(false, toyPoint);
        if (frames >= kToyShotFrame && drawn && !toyShotWritten) {
            const game::GS_Pets* pets = Pets();
            const game::CGui* toys = pets != nullptr ? pets->GetMainWindow()->GetToyWindow() : nullptr;
            toyOpen = toys != nullptr && game::GUIStack::GetInstance()->Contains(toys);
            toyShotWritten = app::WritePng(toyShot, ReadFrame(), kWidth, kHeight);
        }
        if (frames == kWinFrame) Touch(true, winPoint = WinButton());
        if (frames == kWinFrame + 2) Touch(false, winPoint);
        // No pond giver in this town: the win button's window closes, the
        // pet screen stays current and shown (not suspended for a pond that
        // cannot open).
        if (frames == kPondSeenFrame) {
            const game::GS_Pets* pets = Pets();
            petsStayed =
                pets != nullptr && pets->IsActive() &&
                game::CGameMap::GetInstance()->FindMinigameWorker(game::GS_Pets::kPondGiver) == nullptr &&
                game::GUIStack::GetInstance()->Contains(pets->GetMainWindow()) &&
                pets->GetMainWindow()->GetToyWindow() == nullptr;
        }
    }

    static inline int calls = 0;
    static inline int frames = 0;
    static inline bool started = false;
    static inline bool creationOpen = false;
    static inline int creationFoods = 0;
    static inline bool creationClosed = false;
    static inline bool visited = false;
    static inline bool foodOpen = false;
    static inline bool foodClosed = false;
    static inline bool toyOpen = false;
    static inline bool hiddenFoodLetGo = false;
    static inline bool petsStayed = false;
    static inline std::string bakeryShot;
    static inline std::string foodShot;
    static inline std::string toyShot;
    static inline bool bakeryShotWritten = false;
    static inline bool foodShotWritten = false;
    static inline bool toyShotWritten = false;

private:
    void Touch(bool down, std::pair<int, int> at) {
        if (at.first < 0) return;
        if (down) {
            OnTouchPressed(1, at.first, at.second);
        } else {
            OnTouchReleased(1, at.first, at.second);
        }
    }
    game::GS_Pets* Pets() {
        game::GS_Shire* town = larktest::ShownTown(GetCurrentState());
        return town != nullptr ? dynamic_cast<game::GS_Pets*>(town->GetCurrentSubState()) : nullptr;
    }
    // The pond toy's win button in the toy window.
    std::pair<int, int> WinButton() {
        const game::GS_Pets* pets = Pets();
        game::CPetToyGui* toys = pets != nullptr ? pets->GetMainWindow()->GetToyWindow() : nullptr;
        if (toys == nullptr) return {-1, -1};
        for (int i = 0; i < toys->GetItemCount(); ++i) {
            if (toys->GetItem(i)->GetId() != kFrisbee) continue;
            float r[4];
            if (!game::pet_list::CellRect(*toys->GetLayout(), game::CPetToyGui::kWinZone,
                                          toys->GetList().GetItemOffset(i).y, r))
                return {-1, -1};
            return {static_cast<int>((r[0] + r[2]) / 2), static_cast<int>((r[1] + r[3]) / 2)};
        }
        return {-1, -1};
    }
    std::pair<int, int> MainElement(int element) {
        const game::GS_Pets* pets = Pets();
        visited = pets != nullptr;
        return ElementCentre(pets != nullptr ? pets->GetMainWindow() : nullptr, element);
    }
    // The player's money and level; the camera on the idle bakery, its point on the screen.
    void Start() {
        game::CGameMap* map = game::CGameMap::GetInstance();
        CPlayer* player = CPlayer::GetInstance();
        std::vector<game::CMapElement*> found;
        if (map != nullptr) map->GetElementsByTypeCode(MakeEntityTag("PFBE"), found);
        auto* bakery = found.empty() ? nullptr : dynamic_cast<game::CBakery*>(found.front());
        if (bakery == nullptr || player == nullptr) return;
        player->GetRecord().SetTutorialStep(CPlayer::kTutorialDone);
        player->GetRecord().SetLevel(10);
        player->GetRecord().SetCoins(2000);
        player->GetRecord().SetRubies(30);
        bakery->SetState(game::CBakery::kStateIdle);
        game::CMapCamera& view = *map->GetCamera();
        view.SetZoom(1.0f);
        const auto [column, row] = bakery->GetColumnAndRow();
        view.SetPosition(map->GetIsoRenderer()->TileToIso(column, row));
        view.UpdateDrawables();
        const game::CIsoRenderer& iso = *map->GetIsoRenderer();
        const kesto::core::Vector2f at = bakery->GetScreenPosition(iso.GetOrigin(), iso.GetZoom());
        bakeryPoint = {static_cast<int>(at.x), static_cast<int>(at.y - 10.0f * iso.GetZoom())};
        started = true;
    }
    // A hatched Puppy House beside the bakery, its ball the player's, biscuits in stock: visited.
    void Visit() {
        game::CGameMap* map = game::CGameMap::GetInstance();
        auto tmpl = CTemplateManager::GetInstance()->GetItemById(kPuppyHouse);
        if (map == nullptr || tmpl == nullptr) return;
        game::Session& run = GetSession();
        std::unique_ptr<CMapElementEntity> record = CreateMapElementEntity(*tmpl, run.clock.GetGameTime());
        record->SetTileX(6);
        record->SetTileY(8);
        auto* pet = dynamic_cast<game::CPetBuilding*>(
            map->AddElement(game::CMapElement::Create(*record, map), false));
        if (pet == nullptr) return;
        pet->GetPetEntityForEdit().SetPetXp(300);
        pet->GetPetEntityForEdit().SetSleepStart(run.clock.GetGameTime() - 100000);
        run.purse.Apply({.reason = game::PurseReason::kReward,
                         .entry = game::PurseEntry::kPetToy,
                         .amount = 1,
                         .id = kBall});
        run.purse.Apply({.reason = game::PurseReason::kReward,
                         .entry = game::PurseEntry::kPetFood,
                         .amount = 3,
                         .id = kBiscuit});
        run.petScreen.Visit(*pet);
    }

    static inline std::pair<int, int> bakeryPoint{-1, -1};
    static inline std::pair<int, int> closePoint{-1, -1};
    static inline std::pair<int, int> carePoint{-1, -1};
    static inline std::pair<int, int> foodPoint{-1, -1};
    static inline std::pair<int, int> toyPoint{-1, -1};
    static inline std::pair<int, int> winPoint{-1, -1};
};

TEST(PetFoodRun, TheBakerysTapOpensFoodCreationAndThePetScreenOpensItsFoodAndToyWindows) {
    LARK_TEST_SET_ONLY();
    FoodGame::bakeryShot = std::string(LARK_SHOT_DIR) + "/pet-food-creation.png";
    FoodGame::foodShot = std::string(LARK_SHOT_DIR) + "/pet-food-window.png";
    FoodGame::toyShot = std::string(LARK_SHOT_DIR) + "/pet-toy-window.png";
    const std::string lastShot = std::string(LARK_SHOT_DIR) + "/pet-food-last.png";
    ASSERT_EQ(0, larktest::RunShotOverTown(
                     lastShot, "", LARK_DATA_DIR, [] { return std::make_unique<FoodGame>(); }, kFrames));
    ASSERT_TRUE(FoodGame::started) << "no town with its bakery by frame " << kStartFrame;
    EXPECT_TRUE(FoodGame::creationOpen) << "the tap on the idle bakery";
    EXPECT_EQ(FoodGame::creationFoods, 3) << "data/tables/bakerytemplate.json";
    EXPECT_TRUE(FoodGame::creationClosed) << "its close button";
    EXPECT_TRUE(FoodGame::visited) << "no pet screen";
    EXPECT_TRUE(FoodGame::foodOpen) << "the main window's food button";
    EXPECT_TRUE(FoodGame::foodClosed) << "the food window's close button";
    EXPECT_TRUE(FoodGame::toyOpen) << "the main window's toys button";
    EXPECT_TRUE(FoodGame::petsStayed) << "the win button without a pond giver: the pet screen stays";
    EXPECT_TRUE(FoodGame::hiddenFoodLetGo) << "the toys button past a food window a dialogue hid";
    // Layout 62 (data/gui/level63.json) in pets_ui's frames: the window's
    // frame, the list cells; the buttons of each window's first cell.
    const Colour frame{0xf0, 0xe0, 0xc0}, cell{0xff, 0xf4, 0xd6}, info{0xfb, 0xe8, 0xc8};
    const Colour buy{0xe8, 0xb8, 0x30}, use{0x60, 0xb0, 0x60};
    for (const auto& [path, written] : {std::pair{FoodGame::bakeryShot, FoodGame::bakeryShotWritten},
                                        std::pair{FoodGame::foodShot, FoodGame::foodShotWritten},
                                        std::pair{FoodGame::toyShot, FoodGame::toyShotWritten}}) {
        SCOPED_TRACE(path);
        ASSERT_TRUE(written);
        const Shot shot(path);
        ASSERT_TRUE(shot.Valid());
        EXPECT_GT(shot.Count(160, 40, 800, 110, frame, 10), 3000) << "no window frame";
        EXPECT_GT(shot.Count(180, 110, 780, 590, cell, 8) + shot.Count(180, 110, 780, 590, info, 8), 60000)
            << "no cells";
    }
    const Shot creation(FoodGame::bakeryShot);
    EXPECT_GT(creation.Count(600, 100, 780, 600, buy, 10), 20000) << "no produce buttons";
    const Shot food(FoodGame::foodShot);
    EXPECT_GT(food.Count(600, 100, 780, 600, use, 10), 8000) << "no use button";
    const Shot toys(FoodGame::toyShot);
    EXPECT_GT(toys.Count(600, 100, 780, 600, use, 10), 8000) << "no use button for the ball";
    // data/sprites/itemglow.json's win glow round the pond toy's icon (the third cell), under the info area.
    EXPECT_GT(toys.Count(180, 420, 310, 550, Colour{0xf0, 0xb0, 0x50}, 50), 2000) << "no glow";
    EXPECT_GT(toys.Count(600, 420, 780, 550, Colour{0x80, 0x60, 0xc0}, 10), 8000) << "no win button";
}

}  // namespace
