/*
 * Builds a complete pet room for each test and lets the test drive it by hand. The scene and
 * sprite files are made once per suite and copied into each test's own file store, where a test
 * may replace one before it builds the room. A test first calls Visit or Hatched, which hands the
 * pet to the owner, and then Room, whose view reaches the pet through that owner. Two kinds of
 * time run apart: Step passes milliseconds to the view, while SetNow moves the game clock in
 * seconds. The tutorial step lives in one keeper that the owner and the player share.
 */
#pragma once
// The pet room's test fixture: the demo pet tables (the Puppy House), the
// shipped egg and pet scenes and the placeholder room and bubble sprites on
// a headless GL context, a clock the tests move, a seeded generator, and a
// pet screen that records what the room and its windows ask of it.

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "datarecords/entities/types/CPetBuildingEntity.h"
#include "datarecords/tamsa/TamsaFile.h"
#include "datarecords/tamsa/testing/SceneFixture.h"
#include "game/actors/ParticleManager2D.h"
#include "game/contracts/Session.h"
#include "game/core/framework/StringMgr.h"
#include "game/core/graphics/SpriteCache.h"
#include "game/core/graphics/SpritePlayer.h"
#include "game/core/graphics/testing/GraphicsTestSupport.h"
#include "game/core/particles/ParticleMgr.h"
#include "game/core/particles/ParticleTemplate.h"
#include "game/petroom/PetRoomScreen.h"
#include "game/petroom/PetRoomView.h"
#include "game/petroom/PetSceneActions.h"
#include "game/petroom/PetSceneObject.h"
#include "game/pets/PetData.h"
#include "game/pets/testing/PetTestSupport.h"
#include "game/petscene/PetActor.h"
#include "game/petscene/testing/PetSceneFiles.h"
#include "game/states/testing/TownPlayerStandIn.h"
#include "master_libs/Kesto/anim/AnimationController.h"
#include "master_libs/Kesto/core/Random.h"
#include "master_libs/Scene3D/AnimatedModel.h"
#include "master_libs/Scene3D/Camera.h"

namespace petroomtest {

using game::CPetData;
using game::CPetIdleAction;
using game::CPetRoomView;
using game::CPetSceneObject;
using Stat = game::CPetData::Stat;
using kesto::core::Vector2f;
using kesto::core::Vector3f;

constexpr int kWidth = 480;
constexpr int kHeight = 320;
// Game clock at the start of each test, in seconds. Hatched goes 100000 back from it, so the start
// has to be larger than that to keep the sleep start positive.
constexpr std::int64_t kStart = 1000000;
constexpr std::uint64_t kKey = 4242;
constexpr int kPuppyHouse = 4251;
constexpr int kBiscuit = 4351;  // the first food
constexpr int kBall = 4301;     // the first toy

// What the room asked of its pet screen, one line per call; tutorial steps
// go to the player.
struct Owner : game::IPetRoomScreen {
    CPetData& GetPetData() override { return *pet; }
    void RefreshGauges() override { calls.push_back("gauges"); }
    void HideFoodWindow() override { calls.push_back("hide food"); }
    void OpenFoodWindow() override { calls.push_back("open food"); }
    void CreateFoodWindow() override { calls.push_back("create food"); }
    void HideToyWindow() override { calls.push_back("hide toy"); }
    void OpenToyWindow() override { calls.push_back("open toy"); }
    void CreateToyWindow() override { calls.push_back("create toy"); }
    // Recorded and also written to the keeper, so that the player, which reads the same keeper,
    // reports the new step at once.
    void SetTutorialStep(int step) override {
        calls.push_back("step " + std::to_string(step));
        keeper->step = step;
    }
    void AdvanceTutorial() override { calls.push_back("advance"); }
    void Close() override { calls.push_back("close"); }
    void CloseItemWindow(const game::CGui*) override { calls.push_back("close item window"); }
    void ForgetFoodWindow() override { calls.push_back("forget food"); }
    void ForgetToyWindow() override { calls.push_back("forget toy"); }
    void BlinkFoodGauge() override { calls.push_back("blink food"); }
    void BlinkPlayGauge() override { calls.push_back("blink play"); }
    // The offer is only noted: its callback is kept in `pay` and runs when a test calls it, so no
    // payment happens by itself.
    void ShowNotEnoughMoney(int kind, int amount, std::function<void()> onPay) override {
        calls.push_back("money " + std::to_string(kind) + " " + std::to_string(amount));
        pay = std::move(onPay);
    }
    void OpenPond(int itemId) override { calls.push_back("pond " + std::to_string(itemId)); }

    // Null until Visit sets it. GetPetData dereferences it, so a pet has to be visited before a
    // room asks its owner for one.
    CPetData* pet = nullptr;
    pettest::Keeper* keeper = nullptr;
    std::vector<std::string> calls;
    // The coin offer's yes, as the popup would run it.
    std::function<void()> pay;
};

struct Player : game::harness::TownPlayerStandIn {
    explicit Player(pettest::Keeper& k) : keeper(k) {}
    int GetPetTutorialStep() const override { return keeper.step; }
    void SetPetTutorialStep(int step) override { keeper.step = step; }
    pettest::Keeper& keeper;
};

struct Purse : game::IPurse {
    std::int32_t GetMoney(std::int32_t) const override { return 0; }
    int GetPetFoodCount(int id) const override {
        const auto it = foods.find(id);
        return it != foods.end() ? it->second : 0;
    }
    // Takes food spending and refuses any other change. Amounts are negative for a spend: with 5
    // held and -1 asked, 5 < 1 is false and 4 remain; with none held, 0 < 1 is true and the change
    // is refused with the counts untouched.
    bool Apply(const game::PurseChange& change) override {
        if (change.entry != game::PurseEntry::kPetFood || change.reason != game::PurseReason::kSpend)
            return false;
        if (GetPetFoodCount(change.id) < -change.amount) return false;
        foods[change.id] += change.amount;
        return true;
    }
    std::map<int, int> foods;
};

struct Screen : game::NoGameHost {
    bool IsWideScreen() const override { return wide; }
    bool wide = false;
};

// Counts the saves, so that a test can tell a request that took effect from one that was dropped.
struct Saves : game::IMapHost {
    void SaveGame() override { ++saves; }
    void ShowTutorialForCurrentLevel() override {}
    void TrackEvent(int, int, int) override {}
    int saves = 0;
};

class PetRoomTest : public gametest::GraphicsTest {
protected:
    // Drawn and written once: the placeholder writer takes its time.
    static void SetUpTestSuite() {
        for (const char* name : {"room_kennel", "pets_ui"})
            gametest::PutDrawnSprite(s_files, std::string(LARK_SPRITE_DIR) + "/" + name + ".json", name);
        petscenetest::PutSceneTechniques(s_files);
        petscenetest::PutEggFiles(s_files);
        petscenetest::PutPetFiles(s_files);
        // The common scene is shipped as text. It is built into its binary form here and stored
        // under the name that SetUp gives to the particle manager.
        std::ifstream in(LARK_COMMON_SCENE);
        std::stringstream text;
        text << in.rdbuf();
        const std::string common = tamsa::testing::Build(text.str());
        s_files.files[kesto::String("common.btamsa")] =
            std::vector<std::uint8_t>(common.begin(), common.end());
    }
    // Shared by the whole suite and filled before its first test. Tests put their altered scenes
    // into m_files, the copy SetUp makes, so one test's changes do not reach the next.
    static inline kestotest::MemoryFiles s_files;

    void SetUp() override {
        m_frameWidth = kWidth;
        m_frameHeight = kHeight;
        GraphicsTest::SetUp();
        m_files->files.insert(s_files.files.begin(), s_files.files.end());
        // A fixed seed makes the random choices repeat from run to run; tests that need other
        // draws seed again.
        kesto::core::RandomSeedWith(7);
        pettest::StartPetTables(kStart);
        pettest::LoadDemoTables();
        StringMgr::CreateInstance()->LoadFromText(
            "STR_PET_DEFAULT_NAME_PUPPY#$#Rex\n#$#STR_PETS_LEVELUP#$#A new level soon\n#$#");
        ps::ParticleTemplate::Install();
        // No pointer is kept here: the manager is reached through GetInstance and ended by
        // DestroyInstance in TearDown.
        new game::ParticleManager2D("common.btamsa");
        ASSERT_TRUE(m_tables.Load(kPuppyHouse));
        m_entity.SetTemplateId(kPuppyHouse);
        m_entity.SetCreationTime(static_cast<double>(kKey));
        m_entity.SetPetName("");
        // Each test starts from a new egg; Hatched overwrites this experience.
        m_entity.SetPetXp(CPetBuildingEntity::PET_XP_NEW_EGG);
        m_keeper.unlocked = {kBall};
        m_owner.keeper = &m_keeper;
    }
    void TearDown() override {
        // Users go before what they use: the view first, then the pet it shows, and after them the
        // particle, string and sprite singletons. The base class comes last, as its SetUp came
        // before the rest.
        m_room.reset();
        m_pet.reset();
        game::ParticleManager2D::DestroyInstance();
        ps::ParticleMgr::DestroyInstance();
        tamsa::TamsaFile::SetPSTemplateFactory(nullptr);
        StringMgr::DestroyInstance();
        game::SpriteCache::ResetForTests();
        pettest::StopPetTables();
        GraphicsTest::TearDown();
    }

    static std::int64_t Now() { return game::NullGameClock().GetGameTime(); }
    static void SetNow(std::int64_t seconds) { pettest::SetNow(seconds); }

    // Builds a new pet over the same entity and points the owner at it. The former pet is
    // destroyed, so references from an earlier Visit or Hatched end here, while experience and
    // sleep start carry over in the entity.
    CPetData& Visit() {
        m_pet = std::make_unique<CPetData>(m_entity, m_tables,
                                           CPetData::Services{m_keeper, game::NullGameClock(), m_listener,
                                                              m_quests, game::NullPetReminders()});
        m_owner.pet = m_pet.get();
        return *m_pet;
    }
    // A hatched pet at `xp`, awake since long ago.
    CPetData& Hatched(int xp) {
        m_entity.SetPetXp(xp);
        // The sleep start lies 100000 seconds back, long enough for the demo pet's sleep to be
        // over.
        m_entity.SetSleepStart(Now() - 100000);
        CPetData& pet = Visit();
        pet.CheckLevelUp();
        pet.CacheSleepStart();
        // The counters start from zero, so a test that needs a full or partly filled one sets it
        // itself.
        for (Stat stat : {Stat::kPetting, Stat::kFood, Stat::kPlay}) pet.SetStatValue(stat, 0);
        EXPECT_GT(pet.GetLevel(), 0);
        return pet;
    }
    CPetRoomView& Room() { return Room(m_session); }
    CPetRoomView& Room(game::Session& session) {
        // Needs a pet from Visit or Hatched. A room from an earlier call is replaced, and
        // references to its scene end with it.
        m_room = std::make_unique<CPetRoomView>(m_owner, session);
        // The particle camera as the first frame sets it.
        game::ParticleManager2D::GetInstance()->Update();
        game::ParticleManager2D::GetInstance()->GetCameraNode()->Apply();
        return *m_room;
    }
    CPetSceneObject& Scene() const { return m_room->GetSceneObject(); }
    std::string Played() const { return Scene().GetPlayedGroup().c_str(); }
    // The animation playing now is over.
    void EndAnimation() {
        ASSERT_NE(Scene().GetActor(), nullptr);
        // Raises the end flag on the controller but runs nothing; the action chain notices it in
        // the next Step. The actor must have a model, as its pointer is followed unchecked.
        Scene().GetActor()->GetModel()->CC()->reachedEnd = true;
    }
    // The default of 17 ms is about one frame at 60 frames a second.
    void Step(int ms = 17) { m_room->Update(ms); }

    // The frame drawn in the view's passes and read back, kept as `name`.
    std::vector<unsigned char> DrawFrame(const std::string& name) {
        return DrawAndKeepFrame(
            [this] {
                // Both passes are needed for the whole picture, in this order.
                m_room->Render(0);
                m_room->Render(1);
            },
            std::string(LARK_PETROOM_SHOT_DIR) + "/" + name);
    }

    // The pet holds references to the tables, the entity and the services below, and the player to
    // the keeper. Members are built in this order and destroyed in reverse, so what is referred to
    // has to stand above its user.
    game::CPetBuildingTables m_tables;
    CPetBuildingEntity m_entity;
    pettest::Keeper m_keeper;
    pettest::Screen m_listener;
    pettest::Quests m_quests;
    Owner m_owner;
    Player m_player{m_keeper};
    Purse m_purse;
    Saves m_saves;
    Screen m_screen;
    game::Session m_session{.gameHost = m_screen,
                            .mapHost = m_saves,
                            .purse = m_purse,
                            .questEvents = m_quests,
                            .townPlayer = m_player};
    std::unique_ptr<CPetData> m_pet;
    std::unique_ptr<CPetRoomView> m_room;
};

}  // namespace petroomtest
