// The pet room in headless runs of the program, over the running game's
// session, shipped data, screen particles and own town: once the town shows,
// a sub-state over it (the stand-in of the pet screen, which will own the
// room) builds the room of the Puppy House's egg from the loaded pet tables,
// updates and draws it every frame with the egg's wish bubble showing; the
// last frame is kept as a screenshot. A second run sends the pet to the
// town's bakeries: the demo town's and one more placed beside it, in each
// production state, and at last to the shop of the bakery.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "datarecords/entities/EntityFactory.h"
#include "datarecords/entities/TemplateManager.h"
#include "datarecords/entities/gen/CBakeryEntity.h"
#include "datarecords/entities/record/EntityRecordHeader.h"
#include "datarecords/entities/types/CPetBuildingEntity.h"
#include "game/actors/ParticleManager2D.h"
#include "game/actors/PetSceneView.h"
#include "game/application/Game.h"
#include "game/contracts/Session.h"
#include "game/map/Bakery.h"
#include "game/map/GameMap.h"
#include "game/petroom/PetRoomScreen.h"
#include "game/petroom/PetRoomView.h"
#include "game/petroom/PetSceneObject.h"
#include "game/pets/PetData.h"
#include "game/pets/PetKeeper.h"
#include "game/pets/PetTables.h"
#include "game/petscene/ExtendedTamsaFile.h"
#include "game/petscene/PetActor.h"
#include "game/states/GS_Shire.h"
#include "larkhollow/tests/HeadlessRun.h"
#include "larkhollow/tests/Screenshot.h"

namespace {

using larktest::Colour;
using larktest::Shot;

constexpr int kOpenFrame = 400;
constexpr int kPuppyHouse = 4251;
constexpr int kBiscuit = 4351;

// The pet screen as the room sees it: the care model; its closing recorded.
struct RoomOwner : game::IPetRoomScreen {
    game::CPetData& GetPetData() override { return *pet; }
    void Close() override { ++closes; }
    game::CPetData* pet = nullptr;
    int closes = 0;
};

// The egg of a new Puppy House and its room, updated and drawn while current.
class RoomState : public game::GameState {
public:
    explicit RoomState(game::Session& session) {
        tablesLoaded = tables.Load(kPuppyHouse);
        entity.SetTemplateId(kPuppyHouse);
        entity.SetPetXp(CPetBuildingEntity::PET_XP_NEW_EGG);
        pet = std::make_unique<game::CPetData>(
            entity, tables,
            game::CPetData::Services{game::ProfilePetKeeper(), session.clock, listener, session.questEvents,
                                     session.petReminders});
        owner.pet = pet.get();
        room = std::make_unique<game::CPetRoomView>(owner, session);
    }
    void ResumeState() override {}
    void UpdateState() override {
        room->Update(17);
        if (!room->GetSceneObject().IsWishVisible()) room->ShowWish(pet->GetFood(0), false);
    }
    void RenderState() override {
        room->Render(0);
        room->Render(1);
    }

    game::CPetBuildingTables tables;
    bool tablesLoaded = false;
    CPetBuildingEntity entity;
    game::IPetCareListener listener;
    std::unique_ptr<game::CPetData> pet;
    RoomOwner owner;
    std::unique_ptr<game::CPetRoomView> room;
};

class RoomGame : public Game {
public:
    void Frame() override {
        Game::Frame();
        game::GS_Shire* town = larktest::ShownTown(GetCurrentState());
        if (town == nullptr || state != nullptr || renderCount < kOpenFrame) return;
        state = new RoomState(GetSession());
        town->PushSubState(state, true, 0, false);
        tablesLoaded = state->tablesLoaded;
        actorFound = state->room->GetSceneObject().GetActor() != nullptr;
        game::ParticleManager2D* manager = game::ParticleManager2D::GetInstance();
        auto* file =
            manager != nullptr ? dynamic_cast<game::ExtendedTamsaFile*>(manager->GetFile()) : nullptr;
        hostIsTheGame = file != nullptr && &file->GetHost() == &game::ScreenSceneHost();
    }

    static inline RoomState* state = nullptr;
    static inline bool tablesLoaded = false;
    static inline bool actorFound = false;
    static inline bool hostIsTheGame = false;
};

TEST(PetRoomRun, TheEggShowsInItsRoomWithItsWishBubble) {
    LARK_TEST_SET_ONLY();
    const std::string shotPath = std::string(LARK_SHOT_DIR) + "/pet-room.png";
    ASSERT_EQ(0, larktest::RunShotOverTown(shotPath, "", LARK_DATA_DIR,
                                           [] { return std::make_unique<RoomGame>(); }));
    ASSERT_NE(RoomGame::state, nullptr) << "the town never showed";
    EXPECT_TRUE(RoomGame::tablesLoaded);
    EXPECT_TRUE(RoomGame::actorFound) << "the egg's actor in egg.btamsa";
    EXPECT_TRUE(RoomGame::hostIsTheGame);
    const Shot shot(shotPath);
    ASSERT_TRUE(shot.Valid());
    // data/sprites/room_kennel.json all round; the egg's shell
    // (data/textures/egg_shell.json) at the room's marker, below the middle;
    // the bubble (pets_ui.json) left of the egg's top.
    EXPECT_GT(shot.Count(0, 0, 960, 640, Colour{0xc9, 0xa7, 0x7c}, 18), 250000) << "no room";
    EXPECT_GT(shot.Count(380, 220, 580, 480, Colour{0xf0, 0xe8, 0xd0}, 40), 8000) << "no egg";
    EXPECT_GT(shot.Count(0, 0, 480, 400, Colour{0xff, 0xfd, 0xf4}, 12), 6000) << "no bubble";
}

// ---------------------------------------------------------------- bakeries

struct BakeryCase {
    const char* name;
    int states[2];  // of the demo town's bakery and the one placed beside it
    int tutorialStep;
    int marked;  // the bakery chosen, -1 none
    bool shop;   // the shop of the bakery opened
};

const BakeryCase kBakeryCases[] = {
    {"waiting before idle", {game::CBakery::kStateIdle, game::CBakery::kStateReady}, 0, 1, false},
    {"the last idle one", {game::CBakery::kStateIdle, game::CBakery::kStateIdle}, 0, 1, false},
    {"idle before producing", {game::CBakery::kStateIdle, game::CBakery::kStateBaking}, 0, 0, false},
    {"producing at step 17", {game::CBakery::kStateBaking, game::CBakery::kStateBaking}, 17, 0, false},
    {"producing at step 22", {game::CBakery::kStateBaking, game::CBakery::kStateBaking}, 22, 0, false},
    {"producing at step 20: the shop",
     {game::CBakery::kStateBaking, game::CBakery::kStateBaking},
     20,
     -1,
     true},
};
constexpr int kCaseCount = static_cast<int>(sizeof(kBakeryCases) / sizeof(kBakeryCases[0]));

struct BakeryResult {
    bool marked[2] = {false, false};
    int requestedFood = 0;
    int closes = 0;
    bool shop = false;
};

class BakeryGame : public Game {
public:
    void Frame() override {
        Game::Frame();
        game::GS_Shire* town = larktest::ShownTown(GetCurrentState());
        if (town == nullptr || renderCount < kOpenFrame) return;
        // The frames after a case, until the next: whether the shop came.
        if (next > 0 && larktest::FindShop(town) != nullptr) results[next - 1].shop = true;
        if (next >= kCaseCount) return;
        if (bakeries.empty() && !FindBakeries()) {
            next = kCaseCount;
            return;
        }
        const BakeryCase& c = kBakeryCases[next];
        game::Session& run = GetSession();
        for (int i = 0; i < 2; ++i) {
            if (c.states[i] == game::CBakery::kStateBaking) {
                bakeries[i]->StartProduction(bakeries[i]->GetProduct(0));
            } else {
                bakeries[i]->SetState(c.states[i]);
            }
            bakeries[i]->SetMarked(false);
        }
        run.townPlayer.SetPetTutorialStep(c.tutorialStep);
        game::CBakery::SetRequestedFood(0);
        RoomState room(run);
        room.room->GetSceneObject().GoToBakery(kBiscuit);
        BakeryResult& r = results[next];
        for (int i = 0; i < 2; ++i) r.marked[i] = bakeries[i]->IsMarked();
        r.requestedFood = game::CBakery::GetRequestedFood();
        r.closes = room.owner.closes;
        ++next;
    }

    // The demo town's bakery and one more, placed beside it.
    bool FindBakeries() {
        game::CGameMap* map = game::CGameMap::GetInstance();
        std::vector<game::CMapElement*> found;
        map->GetElementsByTypeCode(MakeEntityTag("PFBE"), found);
        if (found.size() != 1) return false;
        auto tmpl = CTemplateManager::GetInstance()->GetItemById(game::CPetSceneObject::kBakeryTemplate);
        if (tmpl == nullptr) return false;
        std::unique_ptr<CMapElementEntity> record =
            CreateMapElementEntity(*tmpl, GetSession().clock.GetGameTime());
        auto* bakery = dynamic_cast<CBakeryEntity*>(record.get());
        if (bakery == nullptr) return false;
        bakery->SetByte1(3);
        record->SetTileX(2);
        record->SetTileY(8);
        map->AddElement(game::CMapElement::Create(*record, map), false);
        found.clear();
        map->GetElementsByTypeCode(MakeEntityTag("PFBE"), found);
        for (game::CMapElement* element : found) bakeries.push_back(dynamic_cast<game::CBakery*>(element));
        return bakeries.size() == 2 && bakeries[0] != nullptr && bakeries[1] != nullptr &&
               !bakeries[1]->IsInConstruction();
    }

    static inline std::vector<game::CBakery*> bakeries;
    static inline int next = 0;
    static inline BakeryResult results[kCaseCount];
};

TEST(PetRoomRun, TheBakeryTripFindsTheTownsBakeriesElseTheirShop) {
    const std::string shotPath = std::string(LARK_SHOT_DIR) + "/pet-room-bakery-shop.png";
    ASSERT_EQ(0, larktest::RunShotOverTown(shotPath, "", LARK_DATA_DIR,
                                           [] { return std::make_unique<BakeryGame>(); }));
    ASSERT_EQ(BakeryGame::bakeries.size(), 2u) << "the demo town's bakery and the one placed";
    ASSERT_EQ(BakeryGame::next, kCaseCount);
    for (int i = 0; i < kCaseCount; ++i) {
        const BakeryCase& c = kBakeryCases[i];
        const BakeryResult& r = BakeryGame::results[i];
        SCOPED_TRACE(c.name);
        for (int b = 0; b < 2; ++b) EXPECT_EQ(r.marked[b], b == c.marked) << "bakery " << b;
        EXPECT_EQ(r.requestedFood, kBiscuit);
        EXPECT_EQ(r.closes, 1) << "the pet screen is left";
        EXPECT_EQ(r.shop, c.shop);
    }
}

}  // namespace
