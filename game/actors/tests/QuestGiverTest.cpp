// Quest givers over a real town map and the real quest manager: the quests
// it makes available get their givers, the hidden giver hops between house
// doors or random spots, shows itself where it is seen, draws its marker by
// the zoom, minds taps only from tutorial step 7, opens the quest's
// introduction, and a quest whose items left the market is dropped by the
// popup's OK, its giver gone at the next update.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "datarecords/entities/QuestTables.h"
#include "datarecords/entities/gen/CQuestStatusEntity.h"
#include "datarecords/entities/gen/CQuestTemplateEntity.h"
#include "datarecords/entities/record/EntityRecordHeader.h"
#include "datarecords/entities/types/CExternalQuestEntity.h"
#include "datarecords/entities/types/CTaskTemplateEntity.h"
#include "game/actors/ExtQuestGiver.h"
#include "game/actors/QuestGiver.h"
#include "game/actors/tests/WorkerTestSupport.h"
#include "game/contracts/MapQueries.h"
#include "game/contracts/MarketEntries.h"
#include "game/core/graphics/PictureSprite.h"
#include "game/core/graphics/SpritePlayer.h"
#include "game/map/IsoRenderer.h"
#include "game/map/MapCamera.h"
#include "game/player/Player.h"
#include "game/quests/ExternalQuestManager.h"
#include "game/quests/QuestHost.h"
#include "game/quests/QuestManager.h"

namespace actorstest {
namespace {

using game::CWorkerQuestGiver;

// Four quests are loaded: 31 with an ordinary task, 32 without tasks, 33 with a minigame task and
// the sparkle quest. Only 31 and the sparkle quest get a giver from this class.
constexpr int kQuest = 31;
constexpr int kNoTasks = 32;
constexpr int kMinigameQuest = 33;
// The object that each task aims at and the one template the market sells, so the market alone
// decides whether a quest's item can still be had.
constexpr int kSold = 500;

// The interface sprite: animation a shows frame a, but the plain marker's
// (2) shows the marker frame as the shipped sprite does; frame 121 stores
// the marker's touch rectangle, a smaller one and the picture slot.
std::string MarkerSprite() {
    std::string frames;
    std::string aframes;
    std::string animations;
    // The upper bound is included because kQuestMarker is itself an animation the giver plays; the
    // lists hold kQuestMarker + 1 entries.
    for (int a = 0; a <= CWorkerQuestGiver::kQuestMarker; ++a) {
        // The separator goes before each entry but the first, since JSON allows no comma at the
        // end of a list.
        const std::string sep = a != 0 ? ", " : "";
        const bool slot = a == CWorkerQuestGiver::kSlotFrame;
        // All frames draw the same single module; only the slot frame claims the three rectangles,
        // the others claim none.
        frames += sep + R"({"count": 1, "first": 0, "rects": )" + (slot ? "3" : "0") + "}";
        const int shown = a == CWorkerQuestGiver::kPlainMarker ? CWorkerQuestGiver::kSlotFrame : a;
        aframes += sep + R"({"frame": )" + std::to_string(shown) + R"(, "time": 1})";
        animations += sep + R"({"count": 1})";
    }
    // The module covers x from -20 to 20 and y from -150 to -110, so the marker's middle lies 130
    // above the giver's position. SpotOnScreen relies on that number.
    return R"({"modules": [{"x": 0, "y": 0, "width": 40, "height": 40}],
               "frameModules": [{"module": 0, "x": -20, "y": -150}],
               "frameRects": [{"x": -20, "y": -150, "width": 40, "height": 40},
                              {"x": -10, "y": -140, "width": 20, "height": 20},
                              {"x": -8, "y": -138, "width": 16, "height": 16}],
               "frames": [)" +
           frames + R"(], "animationFrames": [)" + aframes + R"(], "animations": [)" + animations + "]}";
}

class OwnTown : public game::IMapQueries {
public:
    bool HasTownMap() const override { return true; }
    bool HasWorldGrid() const override { return false; }
    int GetVisitMode() const override { return 0; }
};

// Sells kSold and nothing else, and not even that once a test clears onSale.
class Market : public game::IMarketEntries {
public:
    void RemoveConditionalEntries() override {}
    bool IsTemplateOnSale(int templateId) const override { return onSale && templateId == kSold; }
    bool onSale = true;
};

// The game's side of the quests as the program answers it: a giver for
// each quest that starts; the screens a tap opens are recorded.
class GiverHost : public game::NullQuestHost {
public:
    void SpawnQuestGiver(int questId) override {
        // Spawning goes through the current map, and without one the request is dropped. The quest
        // manager reaches this during UpdateAvailableQuests and StartQuest, so givers can appear
        // within those calls.
        if (game::CGameMap* map = game::CGameMap::GetInstance()) CWorkerQuestGiver::Spawn(*map, questId, "");
    }
    void ShowQuestWindow(int questId, int show) override { windows.emplace_back(questId, show); }
    void PushQuestPretext(int questId, const std::string& text) override {
        pretexts.emplace_back(questId, text);
    }
    // The OK is stored, not run, so a test can look at the quest while the popup is still open.
    // popups and oks grow together, and the same index belongs to the same popup.
    void PushQuestPopup(const std::string& textKey, std::function<void()> onOk) override {
        popups.push_back(textKey);
        oks.push_back(std::move(onOk));
    }
    std::vector<std::pair<int, int>> windows;
    std::vector<std::pair<int, std::string>> pretexts;
    std::vector<std::string> popups;
    std::vector<std::function<void()>> oks;
};

class QuestGiverTest : public WorkersTest {
protected:
    void SetUp() override {
        WorkersTest::SetUp();
        // The sprites must exist before the first giver is made. Both names get the same content,
        // so the marker has the same frames and rectangles whichever of them is loaded.
        PutSprite("ui/hud_ui.bsprite", MarkerSprite());
        PutSprite("ui/hud_ui_2048.bsprite", MarkerSprite());
        TQuestTemplateManager::CreateInstance();
        TTaskTemplateManager::CreateInstance();
        AddTask(1, 10);
        AddTask(2, 8);
        // The kind of this task, not a flag on the quest, is what marks quest 33 as a minigame's.
        AddTask(3, CWorkerQuestGiver::kMinigameTaskKind);
        AddQuest(kQuest, {1});
        AddQuest(CWorkerQuestGiver::kSparkleQuest, {2});
        AddQuest(kNoTasks, {});
        AddQuest(kMinigameQuest, {3});
        CPlayer::ResetForTests();
        m_profile = std::make_unique<CPlayer>();
        m_profile->GetRecord().SetTutorialStep(CPlayer::kTutorialDone);
        m_quests = std::make_unique<CQuestManager>();
        m_quests->SetServices({&m_giverHost, nullptr, &m_questSession});
        m_map->SetTownState(&m_own);
        m_map->SetOnTownIsland(true);
        // The backend records each sprite with its colour, which lets the tests read the drawing
        // order and the alpha.
        m_map->GetIsoRenderer()->SetDrawBackend(&m_backend);
    }
    void TearDown() override {
        m_quests.reset();
        m_profile.reset();
        TQuestTemplateManager::DestroyInstance();
        TTaskTemplateManager::DestroyInstance();
        WorkersTest::TearDown();
    }
    static void AddTask(int id, int kind) {
        auto task = std::make_shared<CTaskTemplateEntity>();
        task->SetId(id);
        task->SetKind(static_cast<int8_t>(kind));
        task->SetTargetObjectId(kSold);
        TTaskTemplateManager::GetInstance()->Insert(id, task);
    }
    static void AddQuest(int id, std::vector<int32_t> tasks) {
        auto quest = std::make_shared<CQuestTemplateEntity>();
        quest->SetId(id);
        // The key is built from the id, so quest 31 is introduced with STR_PRETEXT_31, the text
        // the tap test expects.
        quest->SetPretextKey("STR_PRETEXT_" + std::to_string(id));
        quest->m_taskIds = std::move(tasks);
        TQuestTemplateManager::GetInstance()->Insert(id, quest);
    }
    // Gives the first quest giver on the map that answers for the quest, or null. Workers of other
    // types are passed over by the cast.
    CWorkerQuestGiver* GiverOf(int questId) const {
        for (const auto& worker : m_map->GetWorkers()) {
            auto* giver = dynamic_cast<CWorkerQuestGiver*>(worker.get());
            if (giver != nullptr && giver->AmIAssignedToQuest(questId)) return giver;
        }
        return nullptr;
    }
    // The giver seen by the renderer's test, then shown by its next update.
    void SpotOnScreen(CWorkerQuestGiver& giver) {
        const game::CIsoRenderer& iso = *m_map->GetIsoRenderer();
        // The first update gives the hidden giver a place; its position would mean nothing before
        // that.
        giver.Update(16);
        const kesto::core::Vector2f at = giver.GetPosition();
        // An origin that puts the giver's marker in the middle of the screen.
        const kesto::core::Vector2f origin(iso.GetScreenWidth() / 2 - at.x,
                                           iso.GetScreenHeight() / 2 + 130.0f - at.y);
        // This call does more than answer: a giver found on screen remembers it and shows itself
        // in the update that follows. Leaving the call out would keep it hidden.
        ASSERT_TRUE(giver.IsOnScreen(origin, iso.GetZoom()));
        giver.Update(16);
        ASSERT_TRUE(giver.IsVisible());
    }

    OwnTown m_own;
    Market m_market;
    GiverHost m_giverHost;
    // The session refers to m_market and holds no copy, so a change of onSale during a test
    // reaches the givers at once.
    game::Session m_questSession{.marketEntries = m_market};
    std::unique_ptr<CPlayer> m_profile;
    std::unique_ptr<CQuestManager> m_quests;
};

TEST_F(QuestGiverTest, QuestsMadeAvailableGetTheirGivers) {
    // One call runs the whole chain: the manager starts the quests, asks the host for a giver for
    // each, and Spawn decides whether there will be one.
    m_quests->UpdateAvailableQuests(false);
    CWorkerQuestGiver* giver = GiverOf(kQuest);
    ASSERT_NE(nullptr, giver);
    EXPECT_TRUE(giver->IsUncounted());
    EXPECT_EQ(0, giver->GetHomeId());
    EXPECT_FALSE(giver->IsVisible());
    EXPECT_EQ(CWorkerQuestGiver::kQuestMarker, giver->GetMarker()->GetAnim());
    EXPECT_NE(nullptr, GiverOf(CWorkerQuestGiver::kSparkleQuest));
    // No giver without a task, nor for a minigame's quest.
    EXPECT_TRUE(m_quests->IsQuestActive(kNoTasks));
    EXPECT_EQ(nullptr, GiverOf(kNoTasks));
    EXPECT_EQ(nullptr, GiverOf(kMinigameQuest));
    // Four quests were started and two givers came.
    EXPECT_EQ(2u, m_map->GetWorkers().size());
    // A quest whose giver walks the town gets no second one.
    m_quests->StartQuest(kQuest, false);
    EXPECT_EQ(2u, m_map->GetWorkers().size());
}

TEST_F(QuestGiverTest, TheHiddenGiverHopsBetweenDoorsOrRandomSpotsNearTheOrigin) {
    auto* giver = static_cast<CWorkerQuestGiver*>(
        m_map->AddWorker(std::make_unique<CWorkerQuestGiver>(*m_map, kQuest)));
    // With no house placed, each update picks a random spot. Fifty rounds are a sample of the
    // range, which includes -40 and excludes 40 on both axes.
    for (int i = 0; i < 50; ++i) {
        giver->Update(16);
        ASSERT_TRUE(giver->IsPlaced());
        const auto [column, row] = giver->GetColumnAndRow();
        EXPECT_GE(column, -40);
        EXPECT_LT(column, 40);
        EXPECT_GE(row, -40);
        EXPECT_LT(row, 40);
    }
    // From here on there are doors to choose from, and random spots must no longer turn up.
    const Spot* a = Place(MakeEntityTag("HOUS"), 1, 3, 3);
    const Spot* b = Place(MakeEntityTag("HOUS"), 2, 9, 14);
    for (int i = 0; i < 20; ++i) {
        giver->Update(16);
        const std::pair<int, int> tile = giver->GetColumnAndRow();
        EXPECT_TRUE(tile == game::DoorTile(*a) || tile == game::DoorTile(*b));
    }
    // It was never asked whether it is on screen, so after all these hops it is still hidden.
    EXPECT_FALSE(giver->IsVisible());
}

TEST_F(QuestGiverTest, SeenInTheOwnTownItShowsAndWalksAndQuest440DrawsTheCamera) {
    // The sparkle marks quest 440 while it is not in progress.
    EXPECT_TRUE(CWorkerQuestGiver(*m_map, CWorkerQuestGiver::kSparkleQuest).HasSparkle());
    EXPECT_FALSE(CWorkerQuestGiver(*m_map, kQuest).HasSparkle());
    m_quests->UpdateAvailableQuests(false);
    EXPECT_FALSE(GiverOf(CWorkerQuestGiver::kSparkleQuest)->HasSparkle());
    Place(MakeEntityTag("HOUS"), 1, 3, 3);
    m_map->GetCamera()->SetZoom(0.6f);
    // The order matters: the ordinary giver must leave the camera at rest, and the sparkle quest's
    // giver sets it moving. The other way round, the camera would still be moving when the
    // ordinary giver is checked.
    for (int quest : {kQuest, CWorkerQuestGiver::kSparkleQuest}) {
        SCOPED_TRACE(quest);
        CWorkerQuestGiver* giver = GiverOf(quest);
        ASSERT_NE(nullptr, giver);
        SpotOnScreen(*giver);
        EXPECT_TRUE(giver->IsReadyToLeave());
        const game::CMapCamera& camera = *m_map->GetCamera();
        EXPECT_EQ(quest == CWorkerQuestGiver::kSparkleQuest, camera.IsZooming() && camera.IsScrolling());
    }
    // Off its own town's island it stays hidden.
    m_map->SetOnTownIsland(false);
    auto* other = static_cast<CWorkerQuestGiver*>(
        m_map->AddWorker(std::make_unique<CWorkerQuestGiver>(*m_map, kQuest)));
    // The same three steps as SpotOnScreen, written out because that helper insists on a visible
    // giver at the end.
    other->Update(16);
    other->IsOnScreen(kesto::core::Vector2f(400.0f, 300.0f), 1.0f);
    other->Update(16);
    EXPECT_FALSE(other->IsVisible());
}

TEST_F(QuestGiverTest, TheMarkerFadesInWithTheZoom) {
    struct Case {
        bool large;
        float zoom;
        int alpha;
    };
    // The alpha rises in a straight line, from 0.3 to 0.5 on small screens and from 0.6 to 1.0 on
    // large ones. Halfway is 127.5, cut to 127; beyond the upper end it stays at 255.
    const Case cases[] = {{false, 0.3f, 0}, {false, 0.4f, 127}, {false, 0.5f, 255}, {false, 1.0f, 255},
                          {true, 0.6f, 0},  {true, 0.8f, 127},  {true, 1.0f, 255}};
    m_quests->UpdateAvailableQuests(false);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.zoom << (c.large ? " large" : ""));
        // Set before the giver is made, so that it is built and drawn for the same screen size.
        m_host.large = c.large;
        auto* giver = static_cast<CWorkerQuestGiver*>(
            m_map->AddWorker(std::make_unique<CWorkerQuestGiver>(*m_map, kQuest)));
        SpotOnScreen(*giver);
        EXPECT_EQ(c.alpha, giver->MarkerAlpha(c.zoom));
        // Cleared so that the front entry is the marker of this draw and not a sprite of the case
        // before.
        m_backend.sprites.clear();
        giver->Draw(0.0f, 0.0f, c.zoom, 3);
        ASSERT_FALSE(m_backend.sprites.empty());
        EXPECT_EQ(giver->GetMarker(), m_backend.sprites.front().sprite);
        // The top byte of the colour is the alpha.
        EXPECT_EQ(static_cast<std::uint32_t>(c.alpha), m_backend.sprites.front().colour >> 24);
        // The quest's picture goes into the slot with the marker's alpha.
        ASSERT_EQ(2u, m_backend.sprites.size());
        EXPECT_EQ(static_cast<std::uint32_t>(c.alpha), m_backend.sprites.back().colour >> 24);
        // Removed after each case, so the givers of the table do not pile up on the map.
        m_map->RemoveWorker(giver);
    }
}

TEST_F(QuestGiverTest, ATapOpensTheIntroductionFromTutorialStep7) {
    m_quests->UpdateAvailableQuests(false);
    CWorkerQuestGiver* giver = GiverOf(kQuest);
    ASSERT_NE(nullptr, giver);
    SpotOnScreen(*giver);
    m_map->GetCamera()->SetZoom(1.0f);
    // The zoom is applied to the drawables here; the origin and zoom read from the renderer below
    // must already be the new ones.
    m_map->GetCamera()->UpdateDrawables();
    const game::CIsoRenderer& iso = *m_map->GetIsoRenderer();
    const kesto::core::Vector2f at = giver->GetScreenPosition(iso.GetOrigin(), iso.GetZoom());
    // Drawn as the renderer draws it, which sizes the marker's touch area.
    giver->Draw(iso.GetOrigin().x, iso.GetOrigin().y, iso.GetZoom(), 3);
    // Inside the marker's rectangles as the hit test shifts them.
    const kesto::core::TVector2D<float> finger(at.x, at.y - 173.0f);
    // Step 6 is the last at which a tap is ignored, step 7 the first at which it counts. Both go
    // through the map's own touch handling, not straight to OnPress.
    for (int step : {6, 7}) {
        SCOPED_TRACE(step);
        m_player.tutorialStep = step;
        EXPECT_EQ(step >= CWorkerQuestGiver::kClickableStep, giver->CanBeClicked());
        m_map->OnTouchPress(0, finger);
        EXPECT_EQ(step >= CWorkerQuestGiver::kClickableStep, giver->IsPressed());
        m_map->OnTouchRelease(0, finger);
        EXPECT_FALSE(giver->IsPressed());
    }
    // Two taps were made and one introduction opened, so the tap at step 6 left nothing behind
    // that step 7 could have finished.
    ASSERT_EQ(1u, m_giverHost.pretexts.size());
    EXPECT_EQ((std::pair<int, std::string>{kQuest, "STR_PRETEXT_31"}), m_giverHost.pretexts[0]);
    // Once its quest was seen it minds no tap; the quest window is Talk's.
    m_quests->FindQuestStatus(kQuest)->SetIntroSeen(1);
    giver->OnPress();
    EXPECT_EQ(1u, m_giverHost.pretexts.size());
    // Talk is a way of its own: it opens the quest window although a tap is now ignored.
    giver->Talk();
    EXPECT_EQ((std::vector<std::pair<int, int>>{{kQuest, 1}}), m_giverHost.windows);
}

TEST_F(QuestGiverTest, AMissedTrainDropsTheQuestAndItsGiverLeaves) {
    m_quests->UpdateAvailableQuests(false);
    CWorkerQuestGiver* giver = GiverOf(kQuest);
    ASSERT_NE(nullptr, giver);
    SpotOnScreen(*giver);
    // The quest's task aims at kSold, so its item can no longer be bought and the next tap leads
    // to the popup instead of the introduction.
    m_market.onSale = false;
    giver->OnPress();
    ASSERT_EQ(std::vector<std::string>{CWorkerQuestGiver::kMissedTextKey}, m_giverHost.popups);
    // The popup alone changes nothing; the quest is dropped only when its OK runs.
    EXPECT_TRUE(m_quests->IsQuestActive(kQuest));
    m_giverHost.oks[0]();
    EXPECT_FALSE(m_quests->IsQuestActive(kQuest));
    EXPECT_FALSE(m_map->IsWorkerOnQuest(kQuest));
    // The giver is marked as finished but still owned by the map, so the pointer is good here. The
    // next map update removes it, and afterwards the giver is looked up by its quest.
    EXPECT_TRUE(giver->IsFinished());
    const std::size_t before = m_map->GetWorkers().size();
    m_map->Update(16);
    EXPECT_EQ(before - 1, m_map->GetWorkers().size());
    EXPECT_EQ(nullptr, GiverOf(kQuest));
}

TEST_F(QuestGiverTest, AGiverWithoutAQuestMindsNoTap) {
    // Quest 999 has no template, so the giver ends up with -1 for its quest.
    auto* giver =
        static_cast<CWorkerQuestGiver*>(m_map->AddWorker(std::make_unique<CWorkerQuestGiver>(*m_map, 999)));
    EXPECT_EQ(-1, giver->GetQuestId());
    // It can still be seen and shown, so the silence below comes from the missing quest and not
    // from being hidden.
    SpotOnScreen(*giver);
    giver->OnPress();
    giver->Talk();
    EXPECT_TRUE(m_giverHost.pretexts.empty() && m_giverHost.popups.empty() && m_giverHost.windows.empty());
    m_backend.sprites.clear();
    giver->Draw(0.0f, 0.0f, 1.0f, 3);
    EXPECT_TRUE(m_backend.sprites.empty()) << "no marker without a quest";
}

TEST_F(QuestGiverTest, ADownloadedQuestsGiverOffersItsQuestByItsIdUntilTheQuestIsAccepted) {
    // Only this test needs the manager of downloaded quests, so it is created here and destroyed
    // in the last line instead of in the fixture.
    auto* manager = CExternalQuestManager::CreateInstance();
    CExternalQuestEntity quest;
    quest.SetQuestKey("[GOLD] Harbour");
    quest.SetIconFile("missing.png");
    manager->AddOrUpdateQuest(quest);
    game::NullPortraitSprites portraits;
    game::CWorkerExtQuestGiver* giver = game::CWorkerExtQuestGiver::Create(*m_map, quest, portraits);
    ASSERT_NE(nullptr, giver);
    EXPECT_TRUE(giver->AmIAssignedToQuest("[GOLD] Harbour"));
    // Downloaded quests are known by their text key, so a number, 0 included, must never match.
    EXPECT_FALSE(giver->AmIAssignedToQuest(0));
    EXPECT_EQ(giver, m_map->FindWorkerOnQuest("[GOLD] Harbour"));
    ASSERT_NE(nullptr, giver->GetIcon());
    EXPECT_EQ(game::CWorkerExtQuestGiver::kFallbackFrame, giver->GetIcon()->GetFrame())
        << "no picture to load";
    SpotOnScreen(*giver);
    m_map->GetCamera()->SetZoom(1.0f);
    m_map->GetCamera()->UpdateDrawables();
    const game::CIsoRenderer& iso = *m_map->GetIsoRenderer();
    const kesto::core::Vector2f at = giver->GetScreenPosition(iso.GetOrigin(), iso.GetZoom());
    // Emptied first, so the two entries checked below are the bubble and, drawn over it, the
    // picture.
    m_backend.sprites.clear();
    giver->Draw(iso.GetOrigin().x, iso.GetOrigin().y, iso.GetZoom(), 3);
    ASSERT_EQ(2u, m_backend.sprites.size()) << "the bubble and the picture in it";
    EXPECT_EQ(giver->GetMarker(), m_backend.sprites[0].sprite);
    EXPECT_EQ(giver->GetIcon(), m_backend.sprites[1].sprite);
    const kesto::core::TVector2D<float> finger(at.x, at.y - 173.0f);
    for (int step : {6, 7}) {
        SCOPED_TRACE(step);
        m_player.tutorialStep = step;
        m_map->OnTouchPress(0, finger);
        m_map->OnTouchRelease(0, finger);
    }
    // One entry after two taps: the first, at step 6, opened nothing.
    EXPECT_EQ(std::vector<std::string>{"[GOLD] Harbour"}, m_openedQuests.opened) << "from step 7 only";

    // Too far out the bubble is gone and a tap opens nothing.
    m_map->GetCamera()->SetZoom(0.3f);
    m_map->GetCamera()->UpdateDrawables();
    giver->OnPress();
    EXPECT_EQ(1u, m_openedQuests.opened.size());
    // The zoom is put back so that the next tap can fail only because the quest was accepted.
    m_map->GetCamera()->SetZoom(1.0f);
    m_map->GetCamera()->UpdateDrawables();

    // Accepted: it walks on without a bubble and minds no tap.
    manager->SetQuestAccepted("[GOLD] Harbour", true);
    EXPECT_FALSE(giver->IsOffering());
    m_backend.sprites.clear();
    giver->Draw(iso.GetOrigin().x, iso.GetOrigin().y, iso.GetZoom(), 3);
    EXPECT_TRUE(m_backend.sprites.empty()) << "neither bubble nor picture";
    giver->OnPress();
    EXPECT_EQ(1u, m_openedQuests.opened.size());
    // OpenQuest does not ask whether the quest is still offered, which OnPress does. It needs a
    // quest to open, though, as the calls after SetQuest(nullptr) show.
    giver->OpenQuest();
    EXPECT_EQ(2u, m_openedQuests.opened.size()) << "the side icon's open still reaches the screens";

    // Let go of its quest, it answers for none.
    giver->SetQuest(nullptr);
    EXPECT_FALSE(giver->AmIAssignedToQuest("[GOLD] Harbour"));
    giver->OpenQuest();
    EXPECT_EQ(2u, m_openedQuests.opened.size());
    CExternalQuestManager::DestroyInstance();
}

}  // namespace
}  // namespace actorstest
