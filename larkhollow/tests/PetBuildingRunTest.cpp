// The Puppy House in a headless run of the program: once the player's own
// demo town shows, a player of the level the shop sells it from (with its
// price in rubies) opens the shop on its pets tab; the input script taps the
// tab's first entry, the Puppy House, and free land, and the placement
// panel's confirm button is tapped where the panel shows. The building stands
// on the map with a new egg, the rubies drop by its price and the saved town
// holds its "PETS" record (read back as the town tool dumps it). A tap on the
// building, with nothing to collect, opens its upgrade window, whose visit
// button opens the pet screen over the town: the town HUD leaves the window
// stack and the pet music plays. The new egg is the tutorial pet: its first
// dialogues are dismissed with their OK buttons up to the hint that points at
// the egg. The menu's exit button leaves the screen and the HUD comes back; a
// second visit shows the hint again; there the egg, taken out of the
// tutorial, hatches into the puppy with its level, name and gauges, with the
// town's status bar off the screen. The exit leaves it again: the building in
// town shows the puppy where it showed the egg, and the status bar is back.
// Screenshots of the town with the building (the egg, then the puppy), of the
// window and of the pet screen (its first dialogue, the hint, the hatched
// pet) are kept.

#include <gtest/gtest.h>
#include <json/value.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "datarecords/entities/gen/CMapElementEntity.h"
#include "datarecords/tamsa/RecordDB.h"
#include "datarecords/tamsa/TamsaFile.h"
#include "game/actors/ParticleManager2D.h"
#include "game/application/Game.h"
#include "game/contracts/PlacementWindows.h"
#include "game/contracts/Session.h"
#include "game/contracts/TownHudServices.h"
#include "game/gui/EnterNamePopupGui.h"
#include "game/gui/GUILayout.h"
#include "game/gui/GUIStack.h"
#include "game/gui/PetUpgradeGui.h"
#include "game/input/SoundMgr.h"
#include "game/map/GameMap.h"
#include "game/map/IsoRenderer.h"
#include "game/map/MapCamera.h"
#include "game/map/PetBuilding.h"
#include "game/market/Market.h"
#include "game/petroom/GS_Pets.h"
#include "game/petroom/PetDialoguePopupGui.h"
#include "game/petroom/PetLevelUpPopupGui.h"
#include "game/petroom/PetMainGui.h"
#include "game/petroom/PetRoomView.h"
#include "game/pets/PetData.h"
#include "game/player/Player.h"
#include "game/states/GS_BuyElementState.h"
#include "game/states/GS_Shire.h"
#include "larkhollow/tests/HeadlessRun.h"
#include "larkhollow/tests/Screenshot.h"
#include "master_libs/Kesto/testing/TempDir.h"
#include "platform/host/Screenshot.h"
#include "renderer/gl/GLCalls.h"
#include "tools/larktool/TownVerb.h"

namespace {

using larktest::Colour;
using larktest::Shot;

constexpr int kWidth = 960;
constexpr int kHeight = 640;
constexpr int kOpenFrame = 500;
constexpr int kTownShotFrame = 641;
constexpr int kWindowFrame = 721;
constexpr int kVisitFrame = 730;
constexpr int kPetScreenFrame = 801;
// The first two tutorial dialogues are dismissed with their OK buttons from
// kDialogueFrame on; the third step's hint shows by kHintFrame.
constexpr int kDialogueFrame = 805;
constexpr int kHintFrame = 977;
constexpr int kMenuFrame = 985;
constexpr int kExitFrame = 995;
constexpr int kLeftFrame = 1040;
// The building is tapped again and visited: the pet screen shows again
// (with the step's hint) and stays open as the game ends.
constexpr int kAgainTapFrame = 1050;
constexpr int kAgainVisitFrame = 1120;
// There the egg, no longer the tutorial's, hatches: its first level's popup
// covers the screen until its continue is tapped, then the naming popup asks
// for a name, taken with its OK; then the puppy shows with its level, name
// and three gauges.
constexpr int kHatchFrame = 1150;
constexpr int kContinueFrame = 1190;
constexpr int kNameOkFrame = 1215;
constexpr int kHatchedShotFrame = 1249;
// The hatched pet's screen is left through its menu: the town again.
constexpr int kHatchedMenuFrame = 1260;
constexpr int kHatchedExitFrame = 1270;
constexpr int kHatchedTownFrame = 1313;
constexpr int kFrames = 1320;
constexpr int kDrawEvery = 16;
static_assert((kTownShotFrame - 1) % kDrawEvery == 0);
static_assert((kWindowFrame - 1) % kDrawEvery == 0 && (kPetScreenFrame - 1) % kDrawEvery == 0);
static_assert((kHintFrame - 1) % kDrawEvery == 0 && (kHatchedShotFrame - 1) % kDrawEvery == 0);
static_assert((kHatchedTownFrame - 1) % kDrawEvery == 0);
constexpr int kConfirmFrame = 600;
constexpr int kTapFrame = 660;
constexpr int kPuppyHouse = 4251;
constexpr int kPuppyHousePrice = 25;
constexpr int kPuppyHouseLevel = 2;  // data/tables/marketprice.json
constexpr int kCameraTile = 14;
constexpr int kBall = 4301;  // a toy
constexpr const char* kScript =
    "# the shop opens on the pets tab: its first entry, the Puppy House\n"
    "520 down 1 290 167\n"
    "522 up 1 290 167\n"
    "# it starts at the camera's tile (14, 14): a tap on free land at (18, 14)\n"
    "580 down 1 584 398\n"
    "582 up 1 584 398\n";

std::vector<unsigned char> ReadFrame() {
    std::vector<unsigned char> rgba(static_cast<std::size_t>(kWidth) * kHeight * 4);
    kesto::video::gl::ReadPixels(0, 0, kWidth, kHeight, kesto::video::gl::RGBA,
                                 kesto::video::gl::UNSIGNED_BYTE, rgba.data());
    return rgba;
}

// What the town shows over itself.
struct Looked {
    bool petScreen = false;
    int buildingId = -1;
    int petLevel = -1;
    int mainLayout = -1;
    bool mainWindowShown = false;
    bool hudShown = false;
    bool statusShown = false;  // the town's player status bar
    bool petMusic = false;
    std::string music;  // the tracks playing
    int tutorialStep = -1;
    // The pet dialogues on the stack: their text keys, "+ok" for one with OK.
    std::string dialogues;
    bool hintKept = false;  // the screen's hint is one of them
    int arrow = -1;         // the room's arrow animation
    bool active = false;    // the pet screen is between its resume and suspend
    bool hudSaysOpen = false;
    std::string nameSpace;  // the data file's current namespace
    std::string modelFile;  // the pet's current model file
    // The petting, food and play gauges: each fill's width and its stat's
    // share of the fill's loaded width.
    struct Gauge {
        int width = -1;
        int expected = -2;
    };
    std::vector<Gauge> gauges;
};

// The game, which opens the shop's pets tab over the own town and records
// what the script made of it.
class PetGame : public Game {
public:
    void Frame() override {
        Game::Frame();
        ++frames;
        if (frames == kOpenFrame) Open();
        // The placement panel follows the building's sprite and the building
        // stands where the tap put it: both are tapped where they are shown.
        if (frames == kConfirmFrame) Touch(true, ConfirmButton());
        if (frames == kConfirmFrame + 2) Touch(false, ConfirmButton());
        if (frames == kTapFrame) Touch(true, tapPoint = BuildingPoint());
        if (frames == kTapFrame + 2) Touch(false, tapPoint);
        if (frames == kConfirmFrame + 20) Note(placedXp, placedLevel);
        if (frames == kTownShotFrame) {
            townShotWritten = app::WritePng(townShot, ReadFrame(), kWidth, kHeight);
            eggPoint = BuildingPoint();
        }
        if (frames == kWindowFrame) {
            if (CPlayer* player = CPlayer::GetInstance())
                rubiesAfter = player->GetMoney(CPlayer::MONEY_RUBIES);
            const auto* window = dynamic_cast<const game::CPetUpgradeGui*>(
                game::GUIStack::GetInstance()->FindGuiByLayout(game::CPetUpgradeGui::kLayout));
            windowOpen = window != nullptr;
            if (window != nullptr) windowBuilding = window->GetBuildingId();
            windowShotWritten = app::WritePng(windowShot, ReadFrame(), kWidth, kHeight);
            visitPoint = ElementCentre(game::CPetUpgradeGui::kLayout, game::CPetUpgradeGui::kVisitButton);
        }
        if (frames == kVisitFrame) Touch(true, visitPoint);
        if (frames == kVisitFrame + 2) Touch(false, visitPoint);
        if (frames == kPetScreenFrame) {
            onScreen = Look();
            petShotWritten = app::WritePng(petShot, ReadFrame(), kWidth, kHeight);
            const int layout = onScreen.mainLayout;
            menuPoint = ElementCentre(layout, game::CPetMainGui::kMenuButton);
            exitPoint = ElementCentre(layout, game::CPetMainGui::kExitButton);
        }
        if (frames >= kDialogueFrame && frames < kHintFrame) DismissDialogue();
        if (frames == kHintFrame) {
            onHint = Look();
            hintShotWritten = app::WritePng(hintShot, ReadFrame(), kWidth, kHeight);
            // No pond giver stands on this town: a toy won at the pond opens nothing.
            game::GS_Shire* town = larktest::ShownTown(GetCurrentState());
            if (auto* pets =
                    town != nullptr ? dynamic_cast<game::GS_Pets*>(town->GetCurrentSubState()) : nullptr)
                pets->OpenPond(kBall);
        }
        if (frames == kHintFrame + 3) afterPond = Look();
        if (frames == kMenuFrame) Touch(true, menuPoint);
        if (frames == kMenuFrame + 2) Touch(false, menuPoint);
        if (frames == kExitFrame) Touch(true, exitPoint);
        if (frames == kExitFrame + 2) Touch(false, exitPoint);
        if (frames == kLeftFrame) afterExit = Look();
        if (frames == kAgainTapFrame) Touch(true, tapPoint = BuildingPoint());
        if (frames == kAgainTapFrame + 2) Touch(false, tapPoint);
        if (frames == kAgainVisitFrame - 1)
            visitPoint = ElementCentre(game::CPetUpgradeGui::kLayout, game::CPetUpgradeGui::kVisitButton);
        if (frames == kAgainVisitFrame) Touch(true, visitPoint);
        if (frames == kAgainVisitFrame + 2) Touch(false, visitPoint);
        if (frames == kHatchFrame) Hatch();
        if (frames == kContinueFrame - 1) {
            levelUpShown =
                game::GUIStack::GetInstance()->FindGuiByLayout(game::CPetLevelUpPopupGui::kLayout) != nullptr;
            continuePoint =
                ElementCentre(game::CPetLevelUpPopupGui::kLayout, game::CPetLevelUpPopupGui::kContinueButton);
        }
        if (frames == kContinueFrame) Touch(true, continuePoint);
        if (frames == kContinueFrame + 2) Touch(false, continuePoint);
        if (frames == kNameOkFrame - 1) {
            namingShown =
                game::GUIStack::GetInstance()->FindGuiByLayout(game::CEnterNamePopupGui::kLayout) != nullptr;
            nameOkPoint = ElementCentre(game::CEnterNamePopupGui::kLayout, game::CEnterNamePopupGui::kOkZone);
        }
        if (frames == kNameOkFrame) Touch(true, nameOkPoint);
        if (frames == kNameOkFrame + 2) Touch(false, nameOkPoint);
        if (frames == kHatchedShotFrame) {
            hatched = Look();
            hatchedShotWritten = app::WritePng(hatchedShot, ReadFrame(), kWidth, kHeight);
        }
        if (frames == kHatchFrame - 1) again = Look();
        if (frames == kHatchedMenuFrame) Touch(true, menuPoint);
        if (frames == kHatchedMenuFrame + 2) Touch(false, menuPoint);
        if (frames == kHatchedExitFrame) Touch(true, exitPoint);
        if (frames == kHatchedExitFrame + 2) Touch(false, exitPoint);
        if (frames == kHatchedTownFrame) {
            hatchedTown = Look();
            hatchedTownShotWritten = app::WritePng(hatchedTownShot, ReadFrame(), kWidth, kHeight);
            puppyPoint = BuildingPoint();
        }
    }

    // The egg on the screen leaves the tutorial and hatches.
    void Hatch() {
        game::GS_Shire* town = larktest::ShownTown(GetCurrentState());
        auto* pets = town != nullptr ? dynamic_cast<game::GS_Pets*>(town->GetCurrentSubState()) : nullptr;
        if (pets == nullptr) return;
        // The egg's window shown once more over the layout it shares, whose
        // pet gauges the egg emptied: the gauges' full widths stay the loaded ones.
        if (game::CPetMainGui* window = pets->GetMainWindow()) window->Show();
        game::CPetData& pet = pets->GetPetData();
        pet.SetTutorialPet(false);
        pet.FillXpToLevelEnd();
        pet.ConfirmLevelUp();
        pet.CheckLevelUp();
        // Half of each stat, for the gauges to show.
        using Stat = game::CPetData::Stat;
        for (const Stat stat : {Stat::kPetting, Stat::kFood, Stat::kPlay})
            pet.SetStatValue(stat, pet.GetStatMax(stat) / 2);
    }

    // Taps the OK of a pet dialogue that shows one and is not fading.
    void DismissDialogue() {
        if (dismissing > 0) {
            if (--dismissing == 0) Touch(false, okPoint);
            return;
        }
        for (game::CGui* window : game::GUIStack::GetInstance()->GetWindows()) {
            auto* dialogue = dynamic_cast<game::CPetDialoguePopupGui*>(window);
            if (dialogue == nullptr || !dialogue->HasOk() || dialogue->IsClosing() ||
                dialogue->GetFadeAlpha() < 1.0f)
                continue;
            okPoint =
                ElementCentre(game::CPetDialoguePopupGui::kLayout, game::CPetDialoguePopupGui::kOkButton);
            dismissed.push_back(dialogue->GetTextKey());
            Touch(true, okPoint);
            dismissing = 2;
            return;
        }
    }

    Looked Look() {
        Looked seen;
        game::GS_Shire* town = larktest::ShownTown(GetCurrentState());
        if (town == nullptr) return seen;
        auto* pets = dynamic_cast<game::GS_Pets*>(town->GetCurrentSubState());
        game::GUIStack& stack = *game::GUIStack::GetInstance();
        seen.hudShown = town->GetHudWindow() != nullptr && stack.Contains(town->GetHudWindow());
        seen.statusShown =
            town->GetPlayerStatusWindow() != nullptr && stack.Contains(town->GetPlayerStatusWindow());
        if (pets != nullptr) {
            seen.petScreen = true;
            seen.buildingId = pets->GetBuilding().GetEntity().GetElementId();
            seen.petLevel = pets->GetPetData().GetLevel();
            const game::CPetMainGui* window = pets->GetMainWindow();
            seen.mainWindowShown = window != nullptr && stack.Contains(window);
            if (window != nullptr) seen.mainLayout = window->GetLayoutIndex();
            seen.modelFile = pets->GetPetData().GetCurrentModel().file;
            using Stat = game::CPetData::Stat;
            for (const auto& [fill, stat] : {std::pair{game::CPetMainGui::kPettingFill, Stat::kPetting},
                                             std::pair{game::CPetMainGui::kFoodFill, Stat::kFood},
                                             std::pair{game::CPetMainGui::kPlayFill, Stat::kPlay}}) {
                if (window == nullptr || window->GetLayout() == nullptr) break;
                const int full = window->GetLayout()->GetLoadedWord(fill, game::layout_word::kBoxWidth);
                seen.gauges.push_back(
                    {window->GetFillWidth(fill),
                     static_cast<int>(pets->GetPetData().GetStatRatio(stat) * static_cast<float>(full))});
            }
        }
        if (game::ParticleManager2D* manager = game::ParticleManager2D::GetInstance())
            if (manager->GetFile() != nullptr)
                seen.nameSpace = manager->GetFile()->GetCurrentNameSpace().c_str();
        if (CPlayer* player = CPlayer::GetInstance()) seen.tutorialStep = player->GetPetTutorialStep();
        for (game::CGui* window : stack.GetWindows()) {
            if (auto* dialogue = dynamic_cast<game::CPetDialoguePopupGui*>(window)) {
                seen.dialogues += dialogue->GetTextKey() + (dialogue->HasOk() ? "+ok " : " ");
                seen.hintKept = seen.hintKept || (pets != nullptr && pets->GetHintDialog() == dialogue);
            }
        }
        if (pets != nullptr && pets->GetRoomView() != nullptr)
            seen.arrow = pets->GetRoomView()->GetArrowAnim();
        seen.active = pets != nullptr && pets->IsActive();
        seen.hudSaysOpen = town->GetSession().townHudServices.IsPetScreenOpen();
        for (const game::SoundMgr::MusicInfo& music : game::SoundMgr::GetInstance()->GetMusicList()) {
            seen.music += std::string(music.name.c_str()) + " ";
            seen.petMusic = seen.petMusic || std::string(music.name.c_str()) == game::GS_Pets::kMusic;
        }
        return seen;
    }

    static inline int frames = 0;
    static inline bool opened = false;
    static inline int rubiesBefore = -1;
    static inline int rubiesAfter = -1;
    static inline int placedId = -1;
    static inline std::pair<int, int> placedCell{-1, -1};
    static inline int placedXp = 0;
    static inline int placedLevel = -1;
    static inline bool windowOpen = false;
    static inline int windowBuilding = -1;
    static inline std::string townShot;
    static inline bool townShotWritten = false;
    static inline std::string windowShot;
    static inline bool windowShotWritten = false;
    static inline std::string petShot;
    static inline bool petShotWritten = false;
    static inline Looked onScreen;
    static inline Looked onHint;
    static inline Looked hatched;
    static inline bool levelUpShown = false;
    static inline bool namingShown = false;
    static inline std::string hatchedShot;
    static inline bool hatchedShotWritten = false;
    static inline Looked afterPond;
    static inline Looked afterExit;
    static inline Looked again;
    static inline std::string hintShot;
    static inline bool hintShotWritten = false;
    static inline Looked hatchedTown;
    static inline std::string hatchedTownShot;
    static inline bool hatchedTownShotWritten = false;
    static inline std::pair<int, int> eggPoint{-1, -1};
    static inline std::pair<int, int> puppyPoint{-1, -1};
    static inline std::vector<std::string> dismissed;

private:
    void Touch(bool down, std::pair<int, int> at) {
        if (at.first < 0) return;
        if (down) {
            OnTouchPressed(1, at.first, at.second);
        } else {
            OnTouchReleased(1, at.first, at.second);
        }
    }
    static std::pair<int, int> ConfirmButton() {
        const game::CGui* panel =
            game::GUIStack::GetInstance()->FindGuiByLayout(game::PlacementLayouts::kPlace);
        float r[4];
        if (panel == nullptr || !panel->GetLayout()->GetElementRect(game::PlacementLayouts::kPlaceConfirm, r))
            return {-1, -1};
        return {static_cast<int>(r[0] + r[2] / 2), static_cast<int>(r[1] + r[3] / 2)};
    }
    // A point on the building's sprite, a little above its foot.
    static std::pair<int, int> BuildingPoint() {
        const game::CGameMap* map = game::CGameMap::GetInstance();
        const game::CMapElement* pet = map != nullptr ? map->GetElementById(placedId) : nullptr;
        if (pet == nullptr) return {-1, -1};
        const game::CIsoRenderer& iso = *map->GetIsoRenderer();
        const kesto::core::Vector2f at = pet->GetScreenPosition(iso.GetOrigin(), iso.GetZoom());
        return {static_cast<int>(at.x), static_cast<int>(at.y - 10.0f * iso.GetZoom())};
    }
    // The centre of a window's element, by the layout of a window on the stack.
    static std::pair<int, int> ElementCentre(int layout, int element) {
        const game::CGui* window = game::GUIStack::GetInstance()->FindGuiByLayout(layout);
        float r[4];
        if (window == nullptr || !window->GetLayout()->GetElementRect(element, r)) return {-1, -1};
        return {static_cast<int>(r[0] + r[2] / 2), static_cast<int>(r[1] + r[3] / 2)};
    }
    static inline std::pair<int, int> tapPoint{-1, -1};
    static inline std::pair<int, int> visitPoint{-1, -1};
    static inline std::pair<int, int> menuPoint{-1, -1};
    static inline std::pair<int, int> exitPoint{-1, -1};
    static inline std::pair<int, int> okPoint{-1, -1};
    static inline std::pair<int, int> continuePoint{-1, -1};
    static inline std::pair<int, int> nameOkPoint{-1, -1};
    static inline int dismissing = 0;

    void Open() {
        auto* town = dynamic_cast<game::GS_Shire*>(GetCurrentState());
        game::CGameMap* map = game::CGameMap::GetInstance();
        CPlayer* player = CPlayer::GetInstance();
        if (town == nullptr || town->IsIntroMode() || map == nullptr || player == nullptr) return;
        player->GetRecord().SetTutorialStep(CPlayer::kTutorialDone);
        // A player of the level the shop sells the Puppy House from, with its price.
        if (player->GetLevel() < kPuppyHouseLevel) player->GetRecord().SetLevel(kPuppyHouseLevel);
        if (player->GetMoney(CPlayer::MONEY_RUBIES) < kPuppyHousePrice) player->GetRecord().SetRubies(40);
        rubiesBefore = player->GetMoney(CPlayer::MONEY_RUBIES);
        game::CMapCamera& view = *map->GetCamera();
        view.SetZoom(1.0f);
        view.SetPosition(map->GetIsoRenderer()->TileToIso(kCameraTile, kCameraTile));
        view.UpdateDrawables();
        opened = game::OpenBuyState(*this, 0, kSubcategoryPets, 0, game::GS_BuyElementState::kShopOrigin, 0,
                                    false);
    }
    static void Note(int& xp, int& level) {
        const game::CGameMap* map = game::CGameMap::GetInstance();
        if (map == nullptr) return;
        for (const auto& element : map->GetElements()) {
            const auto* pet = dynamic_cast<const game::CPetBuilding*>(element.get());
            if (pet == nullptr) continue;
            placedId = pet->GetEntity().GetElementId();
            placedCell = pet->GetColumnAndRow();
            xp = pet->GetPetXp();
            level = pet->GetUpgradeLevel();
        }
    }
};

TEST(PetBuildingRun, APuppyHouseBoughtInTheShopIsPlacedSavedAndVisited) {
    LARK_TEST_SET_ONLY();
    const kesto_test::TempDir dir;
    const std::string user = dir / "user";
    const std::string script = dir / "input.txt";
    std::ofstream(script) << kScript;
    // Kept beside the test binary for a look.
    PetGame::townShot = std::string(LARK_SHOT_DIR) + "/pet-building-town.png";
    PetGame::windowShot = std::string(LARK_SHOT_DIR) + "/pet-building-window.png";
    PetGame::petShot = std::string(LARK_SHOT_DIR) + "/pet-screen-egg.png";
    PetGame::hintShot = std::string(LARK_SHOT_DIR) + "/pet-screen-hint.png";
    PetGame::hatchedShot = std::string(LARK_SHOT_DIR) + "/pet-screen-hatched.png";
    PetGame::hatchedTownShot = std::string(LARK_SHOT_DIR) + "/pet-building-hatched.png";
    const std::string lastShot = std::string(LARK_SHOT_DIR) + "/pet-screen-left.png";
    const std::string frames = std::to_string(kFrames);
    ASSERT_EQ(
        0, larktest::RunInProcess(
               {"--headless", "--frames", frames.c_str(), "--draw-every", std::to_string(kDrawEvery).c_str(),
                "--size", "960x640", "--screenshot", lastShot.c_str(), "--user-dir", user.c_str(), "--data",
                LARK_DATA_DIR, "--input", script.c_str()},
               [] {
                   // The pet music stays on the sound manager's list.
                   static larktest::PlayingEngine engine;
                   Game::Services services;
                   services.soundEngine = &engine;
                   return larktest::WithServices(std::make_unique<PetGame>(), services);
               }));

    ASSERT_TRUE(PetGame::opened) << "the own town did not show by frame " << kOpenFrame;
    ASSERT_GT(PetGame::placedId, 0) << "no pet building on the map";
    EXPECT_EQ(PetGame::placedCell, (std::pair{18, 14}));
    EXPECT_EQ(PetGame::placedXp, -2) << "a new egg";
    EXPECT_EQ(PetGame::placedLevel, 0);
    EXPECT_EQ(PetGame::rubiesAfter, PetGame::rubiesBefore - kPuppyHousePrice);

    // The saved town, as the town tool dumps it, holds the building's record.
    tamsa::RecordDB db(user + "/documents/gamemap1");
    ASSERT_EQ(db.Load(), 1);
    Json::Value town;
    std::string error;
    ASSERT_TRUE(larktool::TownToJson(db, town, error)) << error;
    const Json::Value* saved = nullptr;
    for (const Json::Value& element : town["elements"]) {
        if (element["tag"].asString() == "PETS" &&
            element["fields"]["ElementId"].asInt() == PetGame::placedId)
            saved = &element;
    }
    ASSERT_NE(saved, nullptr) << "no PETS record in the saved town";
    EXPECT_EQ((*saved)["fields"]["TemplateId"].asInt(), kPuppyHouse);
    EXPECT_EQ((*saved)["fields"]["Experience"].asInt(), 0) << "the egg hatched at the end of the run";

    // The tap opened the building's window; both shots were written.
    EXPECT_TRUE(PetGame::windowOpen);
    EXPECT_EQ(PetGame::windowBuilding, PetGame::placedId);
    ASSERT_TRUE(PetGame::townShotWritten);
    const Shot townShot(PetGame::townShot);
    ASSERT_TRUE(townShot.Valid());
    const Colour house{0xc0, 0x50, 0x4d};  // data/sprites/pet_house_puppy.json, the first level
    EXPECT_GT(townShot.Count(520, 300, 660, 440, house, 16), 500) << "no Puppy House at (18, 14)";
    // The new egg's picture over the house (data/sprites/puppy_town.json: the
    // egg, then the puppy).
    const Colour egg{0xf4, 0xe7, 0xc5};
    const Colour puppy{0x8c, 0x5a, 0x2b};
    const auto [eggX, eggY] = PetGame::eggPoint;
    EXPECT_GT(townShot.Count(eggX - 45, eggY - 45, eggX + 45, eggY + 45, egg, 12), 200)
        << "no egg over the house";
    ASSERT_TRUE(PetGame::windowShotWritten);
    const Shot shot(PetGame::windowShot);
    ASSERT_TRUE(shot.Valid());
    // Layout 32 (data/gui/level33.json): the light frame, the green visit
    // button, the reached first cell and the ruby button of the next.
    EXPECT_GT(shot.Count(150, 30, 810, 610, Colour{0xf0, 0xe0, 0xc0}, 8), 20000) << "no window frame";
    EXPECT_GT(shot.Count(600, 70, 730, 130, Colour{0x60, 0xa0, 0x60}, 8), 3000) << "no visit button";
    EXPECT_GT(shot.Count(170, 170, 790, 300, Colour{0xd8, 0xec, 0xc4}, 10), 10000) << "no completed cell";
    EXPECT_GT(shot.Count(630, 320, 780, 420, Colour{0xd0, 0x4a, 0x6a}, 10), 3000) << "no ruby button";

    // The visit button opened the pet screen over the town; its exit left it.
    const Looked& on = PetGame::onScreen;
    ASSERT_TRUE(on.petScreen) << "no pet screen on top of the town";
    EXPECT_EQ(on.buildingId, PetGame::placedId);
    EXPECT_EQ(on.petLevel, 0) << "the new egg";
    EXPECT_TRUE(on.mainWindowShown);
    EXPECT_FALSE(on.hudShown) << "the town HUD stays over the pet screen";
    EXPECT_FALSE(on.statusShown) << "the town's status bar stays over the pet screen";
    EXPECT_TRUE(on.petMusic) << on.music;
    // Names resolve in the shown model's namespace, and in the default one
    // again once the screen went; the hatched pet's model takes over.
    EXPECT_EQ(on.nameSpace, on.modelFile);
    EXPECT_FALSE(on.modelFile.empty());
    // The new egg is the tutorial pet: the first step's dialogue shows with
    // its OK; two OKs lead to the third step's hint and its arrow at the egg.
    EXPECT_EQ(on.tutorialStep, 0);
    EXPECT_EQ(on.dialogues, "STR_TUTORIAL_DIALOGUE01+ok ");
    EXPECT_EQ(PetGame::dismissed,
              (std::vector<std::string>{"STR_TUTORIAL_DIALOGUE01", "STR_TUTORIAL_DIALOGUE02"}));
    const Looked& hint = PetGame::onHint;
    EXPECT_EQ(hint.tutorialStep, 2);
    EXPECT_EQ(hint.dialogues, "STR_TUTORIAL_DIALOGUE03 ");
    EXPECT_TRUE(hint.hintKept);
    EXPECT_EQ(hint.arrow, 3) << "the arrow at the egg's left";
    EXPECT_TRUE(hint.hudSaysOpen) << "the town HUD's services know the pet screen is open";
    const Looked& pond = PetGame::afterPond;
    EXPECT_TRUE(pond.petScreen && pond.active && pond.mainWindowShown && pond.petMusic && !pond.hudShown)
        << "the pond without its giver changed the pet screen";
    EXPECT_EQ(pond.dialogues, hint.dialogues);
    const Looked& after = PetGame::afterExit;
    EXPECT_FALSE(after.petScreen) << "the exit button did not leave the pet screen";
    EXPECT_TRUE(after.hudShown);
    EXPECT_TRUE(after.statusShown);
    EXPECT_FALSE(after.petMusic) << after.music;
    EXPECT_EQ(after.dialogues, "") << "the hint left with the screen";
    EXPECT_EQ(after.tutorialStep, 2);
    EXPECT_FALSE(after.hudSaysOpen);
    EXPECT_EQ(after.nameSpace, "");
    // A second visit shows the stored step's hint again, with the pet screen
    // open (the town HUD is given back as the game ends).
    const Looked& again = PetGame::again;
    EXPECT_TRUE(again.petScreen);
    EXPECT_FALSE(again.hudShown);
    EXPECT_FALSE(again.statusShown);
    EXPECT_EQ(again.dialogues, "STR_TUTORIAL_DIALOGUE03 ");

    ASSERT_TRUE(PetGame::petShotWritten);
    const Shot petShot(PetGame::petShot);
    ASSERT_TRUE(petShot.Valid());
    // data/sprites/room_kennel.json all round; the egg's shell
    // (data/textures/egg_shell.json) at the room's marker, below the middle.
    EXPECT_GT(petShot.Count(0, 0, 960, 640, Colour{0xc9, 0xa7, 0x7c}, 18), 250000) << "no room";
    EXPECT_GT(petShot.Count(380, 220, 580, 480, Colour{0xf0, 0xe8, 0xd0}, 40), 8000) << "no egg";
    // The dialogue (data/gui/level90.json, data/sprites/tutorialui.json): its
    // speech bubble, and none of the town advisor's looks left of it.
    EXPECT_GT(petShot.Count(230, 430, 810, 580, Colour{0xf8, 0xf0, 0xdc}, 12), 20000) << "no speech bubble";
    for (const Colour advisor :
         {Colour{0xe0, 0x90, 0x40}, Colour{0x5a, 0xa0, 0x50}, Colour{0x80, 0x88, 0x90}})
        EXPECT_LT(petShot.Count(0, 380, 190, 640, advisor, 12), 200)
            << "the town advisor in the pet dialogue";
    ASSERT_TRUE(PetGame::hintShotWritten);
    const Shot hintShot(PetGame::hintShot);
    ASSERT_TRUE(hintShot.Valid());
    // The main window (data/gui/level51.json): the egg's gauge frame and the
    // green fill's track at the top, the menu button at the left.
    EXPECT_GT(hintShot.Count(370, 92, 570, 116, Colour{0x3a, 0x2a, 0x1a}, 10), 300) << "no egg gauge";
    EXPECT_GT(hintShot.Count(16, 340, 136, 400, Colour{0x8a, 0x5a, 0x2a}, 10), 5000) << "no menu button";
    EXPECT_EQ(PetGame::hatched.petLevel, 1) << "the egg did not hatch";
    EXPECT_NE(PetGame::hatched.modelFile, on.modelFile);
    EXPECT_EQ(PetGame::hatched.nameSpace, PetGame::hatched.modelFile);
    EXPECT_TRUE(PetGame::levelUpShown) << "no level-up popup over the hatched pet";
    EXPECT_TRUE(PetGame::namingShown) << "no naming popup after the level-up";
    EXPECT_TRUE(PetGame::hatched.mainWindowShown)
        << "the level-up popup's continue did not give the screen back";
    // After the egg's window emptied the shared fills, the hatched pet's
    // gauges fill by its stats (half of each).
    ASSERT_EQ(PetGame::hatched.gauges.size(), 3u);
    for (const Looked::Gauge& gauge : PetGame::hatched.gauges) {
        EXPECT_GT(gauge.expected, 0) << "the stats were set to half";
        EXPECT_EQ(gauge.width, gauge.expected);
    }
    ASSERT_TRUE(PetGame::hatchedShotWritten);
    const Shot hatchedShot(PetGame::hatchedShot);
    ASSERT_TRUE(hatchedShot.Valid());
    // The hatched pet's level badge at the top left, its three gauge frames
    // and the green care button at the bottom right.
    EXPECT_GT(hatchedShot.Count(88, 164, 128, 204, Colour{0xe0, 0xa0, 0x30}, 12), 150) << "no level badge";
    EXPECT_GT(hatchedShot.Count(370, 92, 570, 252, Colour{0x3a, 0x2a, 0x1a}, 10), 900) << "no gauge frames";
    // Their pink, orange and green fills (rows 95, 125 and 155 from column 373).
    EXPECT_GT(hatchedShot.Count(373, 97, 567, 111, Colour{0xf0, 0x70, 0x90}, 16), 100) << "no petting fill";
    EXPECT_GT(hatchedShot.Count(373, 127, 567, 141, Colour{0xf0, 0xa0, 0x40}, 16), 100) << "no food fill";
    EXPECT_GT(hatchedShot.Count(373, 157, 567, 171, Colour{0x70, 0xc0, 0x60}, 16), 100) << "no play fill";
    EXPECT_GT(hatchedShot.Count(824, 564, 944, 624, Colour{0x4e, 0x9a, 0x48}, 10), 5000) << "no care button";
    // The room took the puppy's model in place of the egg's.
    EXPECT_GT(hatchedShot.Count(380, 200, 580, 420, Colour{0xe0, 0x98, 0x40}, 40), 8000) << "no puppy";
    EXPECT_LT(hatchedShot.Count(380, 220, 580, 410, Colour{0xf0, 0xe8, 0xd0}, 20), 500)
        << "the egg still shows";
    // The pet screen's own counters at the top, with no status bar over them
    // (data/gui/level19.json: its panel over the top 70 rows).
    EXPECT_FALSE(PetGame::hatched.statusShown);
    EXPECT_GT(hatchedShot.Count(0, 0, 724, 70, Colour{0xc9, 0xa7, 0x7c}, 18), 724 * 70 * 9 / 10)
        << "the town's status bar over the pet screen";

    // Back in town the building shows the puppy in place of the egg.
    const Looked& left = PetGame::hatchedTown;
    EXPECT_FALSE(left.petScreen);
    EXPECT_TRUE(left.hudShown && left.statusShown);
    ASSERT_TRUE(PetGame::hatchedTownShotWritten);
    const Shot hatchedTown(PetGame::hatchedTownShot);
    ASSERT_TRUE(hatchedTown.Valid());
    const auto [puppyX, puppyY] = PetGame::puppyPoint;
    EXPECT_GT(hatchedTown.Count(puppyX - 45, puppyY - 45, puppyX + 45, puppyY + 45, puppy, 12), 300)
        << "no puppy over the house";
    EXPECT_LT(hatchedTown.Count(puppyX - 45, puppyY - 45, puppyX + 45, puppyY + 45, egg, 12), 50)
        << "the egg still shows over the house";
}

}  // namespace
