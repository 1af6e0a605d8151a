// The frog-pond lottery in a headless run of the program, over the demo
// town of a player whose pond giver is unlocked (the user folder of the
// giver's run): a tap on the pond house (the demo town with a house of the
// pond's template 2004, saved in the user folder) or the giver's HUD menu
// action opens the pond selection through the session's minigame screens,
// the selection's free pond is tapped where
// the layout puts it, the play state shows the real pond, a tap on the
// middle frog pays and credits the prize drawn at the start, and the play
// runs to its prize level and win text; a silver play pays its price and
// holds at an app pause (opened from the giver's menu entry). Screenshots are kept: the
// selection with its previews, and the prize at the end (the last frame).
// Its own binary: one program run per process.

#include <gtest/gtest.h>
#include <json/value.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "datarecords/entities/types/CTemplateEntity.h"
#include "datarecords/tamsa/RecordDB.h"
#include "game/actors/MinigameGiver.h"
#include "game/application/Game.h"
#include "game/contracts/MinigameScreens.h"
#include "game/contracts/Session.h"
#include "game/gui/GUIStack.h"
#include "game/gui/MinigameMenuGui.h"
#include "game/gui/PopupGui.h"
#include "game/map/GameMap.h"
#include "game/map/IsoRenderer.h"
#include "game/map/MapElement.h"
#include "game/minigames/lottery/Frog.h"
#include "game/minigames/lottery/FrogScene.h"
#include "game/minigames/lottery/PrizePresentation.h"
#include "game/minigames/pond/LotteryPlay.h"
#include "game/minigames/pond/PondSelection.h"
#include "game/player/Player.h"
#include "game/states/GS_Shire.h"
#include "larkhollow/tests/HeadlessRun.h"
#include "larkhollow/tests/Screenshot.h"
#include "master_libs/Kesto/testing/TempDir.h"
#include "master_libs/Kesto/testing/TestData.h"
#include "tools/larktool/JsonFile.h"
#include "tools/larktool/TownVerb.h"

namespace {

using larktest::Colour;
using larktest::Shot;

constexpr int kPondGiver = 50315;
// data/tables/productionbuildingtemplate.json: the house hosting the pond.
constexpr int kPondHouse = 2004;
constexpr int kPondHouseX = 13, kPondHouseY = 12;
constexpr int kOpenFrame = 600;
constexpr int kSelectionShot = kOpenFrame + 150;
constexpr int kPondTap = kSelectionShot + 5;
constexpr int kFrogTap = kPondTap + 120;
// The prize level comes 1.1 to 1.9 s after the tap (the frogs' jumps), its
// text 4 s later, and the play ends 6 s after that: the last frame falls in
// the middle of the text's time.
constexpr int kFrames = kFrogTap + 500;
// data/sprites/pond.json, data/gui/level48.json.
const Colour kMeadow{0x9f, 0xcf, 0x7f};
const Colour kFreePond{0x2f, 0x6f, 0x8f};
const Colour kGoldenPond{0x7f, 0x6f, 0x2f};
constexpr int kFreePondX = 150, kSilverPondX = 480, kPondY = 380;
// The middle frog on its pad (FrogScene: x 480, feet at y 530).
constexpr int kFrogX = 480, kFrogY = 480;

class PondGame : public Game {
public:
    void Frame() override {
        Game::Frame();
        ++frames;
        game::GS_Shire* town = larktest::ShownTown(GetCurrentState());
        game::CGameMap* map = game::CGameMap::GetInstance();
        if (town == nullptr || town->IsIntroMode() || map == nullptr) return;
        if (houseReleasePending) {
            OnTouchReleased(1, houseX, houseY);
            houseReleasePending = false;
        }
        auto* giver = dynamic_cast<game::CWorkerMinigameGiver*>(map->FindMinigameWorker(kPondGiver));
        game::GameState* top = town->GetCurrentSubState();
        auto* pond = dynamic_cast<game::GS_Pond*>(top);
        auto* play = dynamic_cast<game::GS_Lottery*>(top);
        if (frames == kOpenFrame && giver != nullptr) {
            canOpenBefore = GetSession().minigameScreens.CanOpenPond();
            if (viaHouse) {
                TapPondHouse(*map);
            } else {
                giver->OnMenuItem(game::CWorkerMinigameGiver::kMenuLocation);
            }
        }
        if (pond != nullptr) {
            pondSeen = true;
            canOpenWhileOpen = canOpenWhileOpen || GetSession().minigameScreens.CanOpenPond();
            if (frames < kPondTap) {
                freeWait = pond->GetWindow().GetFreePondWait();
                silverPrice = pond->GetWindow().GetPrice(1);
                goldenPrice = pond->GetWindow().GetPrice(2);
                if (const auto* free = pond->GetWindow().GetPreview(0)) freeScale = free->GetScale();
            } else if (playSeen) {
                // Back from the play: the free pond waits out its cooldown.
                waitAfterPlay = pond->GetWindow().GetFreePondWait();
                if (backFrame < 0) backFrame = frames;
            }
            if (frames < kPondTap) rubiesBefore = CPlayer::GetInstance()->GetMoney(CPlayer::MONEY_RUBIES);
        }
        if (play != nullptr) {
            playSeen = true;
            game::Lottery::PlayController& controller = play->GetController();
            prizeType = controller.prize.type;
            prizeAmount = controller.prize.amount;
            helpShown = helpShown || controller.GetPlaying().IsHelpShown();
            if (frames < kFrogTap) {
                middleFrogX = controller.GetFrogScene().GetFrog(1)->GetPosition().x;
                const CTemplateEntity* item = controller.prize.entity;
                firstItem = controller.prize.type >= game::Lottery::kInventoryItem1 &&
                            controller.prize.type <= game::Lottery::kInventoryItem3 && item != nullptr &&
                            CPlayer::GetInstance()->GetInventoryItemCount(item->GetId()) == 0;
            }
            if (frames == kFrogTap + 4) {
                chosen = controller.GetPlaying().GetChosenFrog() != nullptr;
                credited = controller.credited;
                rubiesAfter = CPlayer::GetInstance()->GetMoney(CPlayer::MONEY_RUBIES);
                itemNews = GetSession().townHudServices.HasNewInventoryItem();
                if (giver != nullptr) cooldownAfter = giver->GetRemainingCooldown();
            }
            const game::GUIStack* windows = game::GUIStack::GetInstance();
            questionSeen = questionSeen || windows->FindGuiByLayout(game::CPopupGui::kLayout) != nullptr;
            if (play->GetWindow().IsPaused()) ++pausedFrames;
            pausedAtEnd = play->GetWindow().IsPaused();
            playShownAtEnd = windows->Contains(&play->GetWindow());
            menuAtEnd = windows->Contains(&play->GetWindow().GetPauseMenu());
            coveredAtEnd = game::GUIStack::IsMapCovered();
            if (controller.GetStateIndex() == 1 && finalFrame < 0) finalFrame = frames;
            if (controller.GetFinal().IsTextVisible() && textFrame < 0) textFrame = frames;
            textAtEnd = controller.GetStateIndex() == 1 && controller.GetFinal().IsTextVisible();
            prizeText = controller.GetFinal().GetText();
        }
    }

    // The house's middle on screen, pressed now and released at the next frame.
    void TapPondHouse(game::CGameMap& map) {
        const game::CIsoRenderer* iso = map.GetIsoRenderer();
        for (const auto& element : map.GetElements()) {
            if (element->GetTemplateId() != kPondHouse || iso == nullptr) continue;
            kesto::core::Rectf rect;
            element->GetScreenRect(rect, {iso->GetOriginX(), iso->GetOriginY()}, iso->GetZoom());
            houseX = static_cast<int>((rect.min.x + rect.max.x) / 2);
            houseY = static_cast<int>((rect.min.y + rect.max.y) / 2);
            OnTouchPressed(1, houseX, houseY);
            houseReleasePending = true;
        }
    }

    static inline bool viaHouse = false;
    static inline bool houseReleasePending = false;
    static inline int houseX = -1;
    static inline int houseY = -1;
    static inline int frames = 0;
    static inline bool canOpenBefore = false;
    static inline bool canOpenWhileOpen = false;
    static inline bool pondSeen = false;
    static inline int freeWait = -1;
    static inline int silverPrice = 0;
    static inline int goldenPrice = 0;
    static inline bool questionSeen = false;
    static inline bool pausedAtEnd = false;
    static inline bool playShownAtEnd = false;
    static inline bool menuAtEnd = false;
    static inline bool coveredAtEnd = false;
    static inline int pausedFrames = 0;
    static inline int waitAfterPlay = 0;
    static inline int backFrame = -1;
    static inline int finalFrame = -1;
    static inline int textFrame = -1;
    static inline float freeScale = 0.0f;
    static inline bool playSeen = false;
    static inline int prizeType = 0;
    static inline bool firstItem = false;
    static inline bool itemNews = false;
    static inline int prizeAmount = 0;
    static inline bool helpShown = false;
    static inline bool chosen = false;
    static inline float middleFrogX = 0.0f;
    static inline bool credited = false;
    static inline int rubiesBefore = -1;
    static inline int rubiesAfter = -2;
    static inline int cooldownAfter = 0;
    static inline bool textAtEnd = false;
    static inline std::string prizeText;
};

// The demo town (data/towns) with the pond house as the town of `documents`.
void SaveDemoTownWithPondHouse(const std::string& documents) {
    Json::Value town;
    std::string error;
    ASSERT_TRUE(larktool::ReadJsonFile(kesto_test::DataPath("towns/defaultisomap.json"), town, error))
        << error;
    int highest = 0;
    for (const Json::Value& element : town["elements"])
        highest = std::max(highest, element["fields"]["ElementId"].asInt());
    Json::Value house;
    house["tag"] = "HOUS";
    Json::Value& fields = house["fields"];
    fields["ElementId"] = highest + 1;
    fields["TemplateId"] = kPondHouse;
    fields["TileX"] = kPondHouseX;
    fields["TileY"] = kPondHouseY;
    fields["ConstructionStep"] = 1;
    fields["ProductionReady"] = 0;
    fields["ProductionStart"] = 0.0;
    town["elements"].append(house);
    tamsa::RecordDB db(documents + "/gamemap1");
    ASSERT_TRUE(larktool::TownFromJson(town, db, error)) << error;
    ASSERT_TRUE(db.Save());
}

// The run over a copy of the giver's user folder: the selection's shot, a
// tap on the pond at `pondX`, one on the middle frog, then `more` script.
// `viaHouse`: the selection opens from a tap on the pond house, else from
// the giver's menu entry.
int RunPond(const std::string& last, int pondX, const std::string& more, bool viaHouse) {
    const kesto_test::TempDir dir;
    const std::string user = dir / "user";
    std::filesystem::create_directories(user);
    std::filesystem::copy(LARK_GIVER_USER_DIR, user + "/documents", std::filesystem::copy_options::recursive);
    PondGame::viaHouse = viaHouse;
    if (viaHouse) SaveDemoTownWithPondHouse(user + "/documents");
    EXPECT_TRUE(larktest::CollectTodaysDailyReward(user + "/documents"));
    const std::string script = dir / "input.txt";
    std::ofstream(script) << (viaHouse ? std::to_string(kOpenFrame - 2) + " shot pond-house\n" : "")
                          << kSelectionShot << " shot pond-selection\n"
                          << kPondTap << " down 1 " << pondX << " " << kPondY << "\n+2 up 1 " << pondX << " "
                          << kPondY << "\n"
                          << kFrogTap << " down 1 " << kFrogX << " " << kFrogY << "\n+2 up 1 " << kFrogX
                          << " " << kFrogY << "\n"
                          << more;
    // The town's map services as the program gives them: the app's pause reaches the play.
    larktest::TownServices town;
    return larktest::RunScripted(kFrames, 16, last, user, LARK_DATA_DIR, script, [&town] {
        return larktest::WithTownServices(std::make_unique<PondGame>(), town);
    });
}

TEST(PondPlayRun, ATapOnThePondHouseOpensTheSelectionAndAFreePlayEndsOnItsPrize) {
    LARK_TEST_SET_ONLY();
    const std::string last = std::string(LARK_SHOT_DIR) + "/pond-prize.png";
    const std::string selection = std::string(LARK_SHOT_DIR) + "/pond-selection.png";
    std::filesystem::remove(selection);
    std::filesystem::remove(std::string(LARK_SHOT_DIR) + "/pond-house.png");
    ASSERT_EQ(0, RunPond(last, kFreePondX, "", true));
    EXPECT_TRUE(PondGame::canOpenBefore);
    EXPECT_GT(PondGame::houseY, 80) << "the pond house is under the HUD or off screen";
    EXPECT_LT(PondGame::houseY, 560);
    EXPECT_GT(PondGame::houseX, 0);
    EXPECT_LT(PondGame::houseX, 960);
    ASSERT_TRUE(PondGame::pondSeen) << "the tap on the pond house opened no pond selection";
    EXPECT_FALSE(PondGame::canOpenWhileOpen) << "a second selection could open";
    // data/tables/minigametemplate.json; the giver never played before.
    EXPECT_EQ(0, PondGame::freeWait);
    EXPECT_EQ(5, PondGame::silverPrice);
    EXPECT_EQ(15, PondGame::goldenPrice);
    EXPECT_GT(PondGame::freeScale, 0.0f) << "the free preview never grew";
    ASSERT_TRUE(PondGame::playSeen) << "the free pond's tap started no play";
    EXPECT_TRUE(PondGame::helpShown);
    EXPECT_GE(PondGame::prizeType, 1);
    EXPECT_LE(PondGame::prizeType, 9);
    EXPECT_NEAR(kFrogX, PondGame::middleFrogX, 30.0f);
    ASSERT_TRUE(PondGame::chosen) << "the tap missed the middle frog";
    EXPECT_TRUE(PondGame::credited);
    EXPECT_EQ(
        PondGame::rubiesBefore + (PondGame::prizeType == game::Lottery::kRubies ? PondGame::prizeAmount : 0),
        PondGame::rubiesAfter)
        << "the free pond costs nothing";
    EXPECT_EQ(PondGame::firstItem, PondGame::itemNews) << "the HUD's news of a first item, and only of that";
    EXPECT_GT(PondGame::cooldownAfter, 0) << "the free pond's cooldown did not start";
    std::printf("pond run: frog tap %d, prize level %d, text %d, back %d\n", kFrogTap, PondGame::finalFrame,
                PondGame::textFrame, PondGame::backFrame);
    EXPECT_GT(PondGame::finalFrame, kFrogTap);
    EXPECT_TRUE(PondGame::textAtEnd) << "no win text at the end";
    EXPECT_EQ(0, PondGame::pausedFrames);
    EXPECT_FALSE(PondGame::questionSeen);
    EXPECT_FALSE(PondGame::prizeText.empty());

    // The pond house where the tap went (data/sprites/pond_house.json).
    const Shot houseShot(std::string(LARK_SHOT_DIR) + "/pond-house.png");
    ASSERT_TRUE(houseShot.Valid());
    EXPECT_GT(houseShot.Count(PondGame::houseX - 40, PondGame::houseY - 40, PondGame::houseX + 40,
                              PondGame::houseY + 40, Colour{0x2f, 0x6f, 0x8f}, 12),
              2000)
        << "no pond house under the tap";
    const Shot pondShot(selection);
    ASSERT_TRUE(pondShot.Valid());
    EXPECT_GT(pondShot.Count(0, 0, 960, 640, kMeadow, 12), 200000) << "no selection meadow";
    EXPECT_GT(pondShot.Count(40, 295, 300, 465, kFreePond, 12), 15000) << "no free pond";
    EXPECT_GT(pondShot.Count(660, 295, 920, 465, kGoldenPond, 12), 15000) << "no golden pond";
    const Shot prizeShot(last);
    ASSERT_TRUE(prizeShot.Valid());
    // The prize level in place of the selection, and the win text in white
    // under the prize (data/gui/level49.json, element 13).
    int changed = 0;
    for (int y = 0; y < 640; y += 4) {
        for (int x = 0; x < 960; x += 4) {
            const Colour a = prizeShot.At(x, y), b = pondShot.At(x, y);
            changed += std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b) > 40 ? 1 : 0;
        }
    }
    EXPECT_GT(changed, 240 * 160 / 2) << "the prize level does not cover the screen";
    EXPECT_GT(prizeShot.Count(130, 540, 830, 590, Colour{0xff, 0xff, 0xff}, 30), 400) << "no win text";
    EXPECT_LT(prizeShot.Count(0, 0, 960, 640, kMeadow, 12), 20000) << "the selection still shows";
}

// The player's rubies are exactly the silver price: the play starts, the
// frog tap takes them, the free pond's cooldown does not start. The app
// leaving the game during the prize level reaches the play through the game
// object's pause: the resume question shows and the play holds until it is
// answered. When the app is active again the town state is suspended and
// resumed: the play comes back over it, paused with its menu open, and
// shows under the question (pond-back.png).
TEST(PondPlayRun, ASilverPlayPaysItsExactPriceAndAnAppPauseAsksToResume) {
    const std::string last = std::string(LARK_SHOT_DIR) + "/pond-paused.png";
    const int pause = kFrogTap + 200;
    ASSERT_EQ(0, RunPond(last, kSilverPondX,
                         std::to_string(pause) + " resign\n" + std::to_string(pause + 30) + " active\n" +
                             std::to_string(pause + 90) + " shot pond-back\n",
                         false));
    ASSERT_TRUE(PondGame::playSeen) << "the exact balance did not start the silver pond";
    EXPECT_EQ(PondGame::silverPrice, PondGame::rubiesBefore);
    ASSERT_TRUE(PondGame::chosen);
    EXPECT_TRUE(PondGame::credited);
    // The run's clock seeds the draw: the prize may be rubies.
    EXPECT_EQ(PondGame::prizeType == game::Lottery::kRubies ? PondGame::prizeAmount : 0,
              PondGame::rubiesAfter);
    EXPECT_EQ(0, PondGame::cooldownAfter) << "a paid pond keeps the free pond's time";
    EXPECT_TRUE(PondGame::questionSeen) << "no resume question";
    EXPECT_TRUE(PondGame::pausedAtEnd) << "the play went on before the question's answer";
    EXPECT_GT(PondGame::pausedFrames, 200);
    EXPECT_FALSE(PondGame::textAtEnd && PondGame::textFrame < pause) << "the play went on while paused";
    EXPECT_TRUE(PondGame::playShownAtEnd) << "the play stayed off the window stack once the app was back";
    EXPECT_TRUE(PondGame::menuAtEnd) << "the play came back without its pause menu";
    EXPECT_TRUE(PondGame::coveredAtEnd) << "the town shows instead of the play (pond-back.png)";
}

}  // namespace
