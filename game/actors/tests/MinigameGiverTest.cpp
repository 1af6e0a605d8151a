// Minigame givers over a real town map, the real quest manager and a user
// folder of the test's own: the play record's bytes, the free play's
// cooldown, the plays of a game day, unlocking by a completed quest,
// spawning on the map and for a quest, and what the menu entry and a tap
// open.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "datarecords/entities/MinigameTables.h"
#include "datarecords/entities/QuestTables.h"
#include "datarecords/entities/gen/CQuestStatusEntity.h"
#include "datarecords/entities/gen/CQuestTemplateEntity.h"
#include "datarecords/entities/types/CTaskTemplateEntity.h"
#include "datarecords/tamsa/RecordDB.h"
#include "game/actors/ActorServices.h"
#include "game/actors/MinigameGiver.h"
#include "game/actors/tests/WorkerTestSupport.h"
#include "game/contracts/MapQueries.h"
#include "game/contracts/TownActors.h"
#include "game/core/framework/GameClock.h"
#include "game/player/Player.h"
#include "game/player/SaveBlocks.h"
#include "game/quests/QuestHost.h"
#include "game/quests/QuestManager.h"
#include "master_libs/Kesto/System.h"
#include "master_libs/Kesto/VirtualClock.h"
#include "master_libs/Kesto/stream/StreamUtil.h"
#include "master_libs/Kesto/testing/TempDir.h"
#include "master_libs/Kesto/testing/UserFolderShell.h"

namespace actorstest {
namespace {

using game::CWorkerMinigameGiver;
using game::MinigamePlays;

// Workers 50315, 60 and 61 get a row in the minigame worker table, and quests 70 to 72 a row in
// the quest table. Quests 70 and 71 hold the same task row, which counts the pond giver, so both
// depend on plays at that one giver.
constexpr int kPondGiver = 50315;
constexpr int kFreeGiver = 60;    // counted by the plain quest's task
constexpr int kOpenGiver = 61;    // no task counts it
constexpr int kUnlockQuest = 70;  // its task counts the pond giver
constexpr int kGiverQuest = 71;   // a minigame quest of the pond giver, with a quest giver
constexpr int kPlainQuest = 72;   // a minigame quest of the free giver, without one
constexpr int kLook = 976;
// The 64-bit type carries over to the noon below: 20000 days in seconds, multiplied by 1000, is
// far beyond what 32 bits hold.
constexpr std::int64_t kDay = CWorkerMinigameGiver::kGameDaySeconds;
// Noon of a game day, in milliseconds.
constexpr std::int64_t kNoonMs = (20000 * kDay + kDay / 2) * 1000;

// Keeps the ids of the quests whose introduction is asked for and drops the text. Calls it does
// not override go to the null host.
class GiverPretextHost : public game::NullQuestHost {
public:
    void PushQuestPretext(int questId, const std::string&) override { pretexts.push_back(questId); }
    std::vector<int> pretexts;
};

// Answers as a town map without a world grid. SetUp gives it to the map together with the town
// island flag, before a test makes its first giver.
class GiverTown : public game::IMapQueries {
public:
    bool HasTownMap() const override { return true; }
    bool HasWorldGrid() const override { return false; }
    int GetVisitMode() const override { return 0; }
};

// Each test gets its own folder, clock, tables, player and quest manager, so neither stored plays
// nor completed quests reach the next test. The base fixture brings the map and the recorders
// m_host and m_ponds.
class MinigameGiverTest : public WorkersTest {
protected:
    void SetUp() override {
        WorkersTest::SetUp();
        ASSERT_FALSE(m_dir.Path().empty());
        // The play store's path comes from System::GetUserFolder, so this shell must be set before
        // the first giver is made: a giver reads its stored plays when it is constructed.
        m_shell = std::make_unique<kesto_test::UserFolderShell>(m_dir.Path() + "/");
        kesto::System::SetShell(m_shell.get());
        // The time is put to noon before the clock is installed, so no reader meets it at another
        // hour. A play stamped before any Advance therefore reads kNoonMs / 1000 seconds.
        m_clock.SetNowMillis(kNoonMs);
        m_clock.Install();
        auto* workers = TMinigameWorkerManager::CreateInstance();
        // Cooldowns are given in minutes: 1440 becomes 86400 seconds, 10 becomes 600.
        AddWorker(*workers, kPondGiver, 1440);
        AddWorker(*workers, kFreeGiver, 10);
        AddWorker(*workers, kOpenGiver, 10);
        auto* looks = TQuestGiverManager::CreateInstance();
        auto look = std::make_shared<CQuestGiverEntity>();
        look->SetId(kLook);
        // A giver with this look reports quests/traveller_figure.bsprite as its file: the leading
        // folder is dropped and the ending changes.
        look->SetFigureSprite("sprites/quests/traveller_figure.sprite");
        looks->Insert(kLook, look);
        TQuestTemplateManager::CreateInstance();
        TTaskTemplateManager::CreateInstance();
        AddTask(1, kPondGiver);
        AddTask(2, kFreeGiver);
        AddTask(3, 999);  // counts a worker, but no quest holds it
        // The last argument is the quest's giver: 0 means none, kLook names the row above. It
        // decides whether SpawnForQuest may bring a giver that is not yet on the map.
        AddQuest(kUnlockQuest, {1}, 0);
        AddQuest(kGiverQuest, {1}, kLook);
        AddQuest(kPlainQuest, {2}, 0);
        CPlayer::ResetForTests();
        m_profile = std::make_unique<CPlayer>();
        m_profile->GetRecord().SetTutorialStep(CPlayer::kTutorialDone);
        m_quests = std::make_unique<CQuestManager>();
        // The quest manager keeps pointers to the host and the session, which are members of the
        // fixture; TearDown drops the manager before they go.
        m_quests->SetServices({&m_host2, nullptr, &m_questSession});
        m_map->SetTownState(&m_own);
        m_map->SetOnTownIsland(true);
    }
    void TearDown() override {
        // The map goes first, and the givers it owns with it, while the quest manager, the player
        // and the table rows they were built from still exist.
        m_map.reset();
        m_quests.reset();
        m_profile.reset();
        TMinigameWorkerManager::DestroyInstance();
        TQuestGiverManager::DestroyInstance();
        TQuestTemplateManager::DestroyInstance();
        TTaskTemplateManager::DestroyInstance();
        m_clock.Uninstall();
        // System holds a plain pointer to m_shell, which dies with the fixture, so the pointer is
        // cleared here.
        kesto::System::SetShell(nullptr);
        WorkersTest::TearDown();
    }
    // Workers differ only in id and cooldown. They share the look, which gives the figure on the
    // map, and the pond icon, which gives the picture of the menu entry.
    static void AddWorker(TMinigameWorkerManager& workers, int id, int cooldownMinutes) {
        auto t = std::make_shared<CMinigameWorkerEntity>();
        t->SetId(id);
        t->SetCooldown(cooldownMinutes);
        t->SetQuestGiverId(kLook);
        t->SetSprite("sprites/minigames/frog_pond_icon.sprite");
        workers.Insert(id, t);
    }
    static void AddTask(int id, int worker) {
        auto task = std::make_shared<CTaskTemplateEntity>();
        task->SetId(id);
        task->SetKind(static_cast<int8_t>(CWorkerMinigameGiver::kMinigameEvent));
        task->SetTargetObjectId(worker);
        // One event is enough: a single play reported with the worker's id fulfils the task, and
        // with it a quest that holds no other task.
        task->SetTargetCount(1);
        TTaskTemplateManager::GetInstance()->Insert(id, task);
    }
    static void AddQuest(int id, std::vector<int32_t> tasks, int giver) {
        auto quest = std::make_shared<CQuestTemplateEntity>();
        quest->SetId(id);
        quest->m_taskIds = std::move(tasks);
        quest->SetQuestGiverId(giver);
        TQuestTemplateManager::GetInstance()->Insert(id, quest);
    }
    // Null both when no worker has this id and when the worker found is not a minigame giver.
    CWorkerMinigameGiver* GiverOnMap(int id) const {
        return dynamic_cast<CWorkerMinigameGiver*>(m_map->FindMinigameWorker(id));
    }
    // Builds a giver from its table row and hands it to the map, which owns it from then on. The
    // reference is good until the map removes the worker or is reset. The static cast holds
    // because the object was created as this type in the same statement.
    CWorkerMinigameGiver& Make(int id) {
        auto* giver = m_map->AddWorker(std::make_unique<CWorkerMinigameGiver>(
            *m_map, TMinigameWorkerManager::GetInstance()->GetItemById(id)));
        return *static_cast<CWorkerMinigameGiver*>(giver);
    }
    // Takes seconds while the clock counts milliseconds. A negative value turns the clock back,
    // which the cooldown test uses.
    void Advance(std::int64_t seconds) { m_clock.SetNowMillis(m_clock.NowMillis() + seconds * 1000); }
    void CompleteUnlockQuest() {
        // The quest has to be active before the event is sent, because the event is counted for
        // quests in progress. The two asserts end only this helper, not the test that called it.
        m_quests->UpdateAvailableQuests(false);
        ASSERT_TRUE(m_quests->IsQuestActive(kUnlockQuest));
        m_quests->NotifyEvent(CWorkerMinigameGiver::kMinigameEvent, kPondGiver, 1);
        ASSERT_EQ(1, m_quests->GetCompletionCount(kUnlockQuest));
    }
    // Replaces one giver's record with raw bytes, past the encoder, so that records the game would
    // not write can be stored.
    void StoreBlob(int id, const std::vector<unsigned char>& bytes) {
        tamsa::RecordDB db(kesto::System::GetUserFolder(CWorkerMinigameGiver::kDatabase));
        // Loading before setting keeps the other givers' records in the file. Load has to answer 1
        // here; both callers have saved a giver's plays by then.
        ASSERT_EQ(1, db.Load());
        tamsa::Record record(tamsa::Record::TYPE_BLOB);
        record.SetBlob(bytes.data(), bytes.size());
        db.Set(kesto::String(CWorkerMinigameGiver::RecordKey(id).c_str()), record);
        ASSERT_TRUE(db.Save());
    }

    kesto_test::TempDir m_dir;
    std::unique_ptr<kesto_test::UserFolderShell> m_shell;
    kesto::VirtualClock m_clock;
    GiverTown m_own;
    // Hears the quest manager. The base fixture's m_host is another object, which takes the HUD's
    // menu entries.
    GiverPretextHost m_host2;
    game::Session m_questSession;
    std::unique_ptr<CPlayer> m_profile;
    std::unique_ptr<CQuestManager> m_quests;
};

TEST_F(MinigameGiverTest, ThePlayRecordIsSixteenLittleEndianBytesAndOtherSizesLoadFresh) {
    const MinigamePlays plays{.lastPlayTime = 1.5, .dayStart = 0x01020304, .playsToday = 7};
    const std::vector<unsigned char> bytes = game::EncodeMinigamePlays(plays);
    // Eight bytes of double, then two four-byte integers, each with the low byte first. 1.5 is
    // 0x3FF8000000000000, hence six zeros, F8, 3F; 0x01020304 becomes 4, 3, 2, 1; the count 7
    // fills the last four.
    const std::vector<unsigned char> expected = {0, 0, 0, 0, 0, 0, 0xF8, 0x3F, 4, 3, 2, 1, 7, 0, 0, 0};
    EXPECT_EQ(expected, bytes);
    MinigamePlays back;
    ASSERT_TRUE(game::DecodeMinigamePlays(bytes, back));
    EXPECT_EQ(plays, back);
    // Empty, one byte short and one byte long. A refused record must leave the target as it was,
    // so the 9.0 set beforehand has to survive.
    for (std::size_t size : {0u, 15u, 17u}) {
        MinigamePlays untouched{.lastPlayTime = 9.0};
        EXPECT_FALSE(game::DecodeMinigamePlays(std::vector<unsigned char>(size, 0xAB), untouched)) << size;
        EXPECT_EQ(9.0, untouched.lastPlayTime);
    }

    // Through the store: a giver's saved plays come back in the next one,
    // another giver's record stays, and a blob of the wrong size starts afresh.
    CWorkerMinigameGiver& giver = Make(kFreeGiver);
    // The two calls change different fields: the stamp sets lastPlayTime, the start sets the day
    // and its count. Nothing reaches the store until SaveLastPlayTime.
    giver.StampLastPlayTime();
    giver.OnMinigameStarted();
    ASSERT_TRUE(giver.SaveLastPlayTime());
    const MinigamePlays saved = giver.GetPlays();
    CWorkerMinigameGiver& pond = Make(kPondGiver);
    pond.StampLastPlayTime();
    // Both givers save into the same file, so this second save must carry the first giver's record
    // along.
    ASSERT_TRUE(pond.SaveLastPlayTime());
    // A giver built outside the map still reads the store in its constructor, which makes it a
    // plain way to look at what was saved.
    EXPECT_EQ(saved,
              CWorkerMinigameGiver(*m_map, TMinigameWorkerManager::GetInstance()->GetItemById(kFreeGiver))
                  .GetPlays());
    StoreBlob(kFreeGiver, std::vector<unsigned char>(15, 0x11));
    const MinigamePlays fresh =
        CWorkerMinigameGiver(*m_map, TMinigameWorkerManager::GetInstance()->GetItemById(kFreeGiver))
            .GetPlays();
    EXPECT_EQ(0.0, fresh.lastPlayTime);
    EXPECT_EQ(0, fresh.playsToday);
    // Without a map the store has to answer. -1 says there is no time to count from, unlike 0,
    // which says the free play is ready.
    EXPECT_EQ(-1, CWorkerMinigameGiver::GetRemainingCooldown(nullptr, game::NullGameClock(), kFreeGiver));
    EXPECT_EQ(static_cast<double>(kNoonMs / 1000),
              CWorkerMinigameGiver(*m_map, TMinigameWorkerManager::GetInstance()->GetItemById(kPondGiver))
                  .GetPlays()
                  .lastPlayTime);
}

// A store the game did not write is kept aside byte for byte, never
// written over: a file that is no record database (every giver starts
// afresh), or a giver's record the game never writes (a last play no clock
// shows, plays below 0, another size), which that giver alone loses; the
// others are saved again at once.
TEST_F(MinigameGiverTest, APlayRecordOutsideWhatTheGameWritesIsKeptAsideAndTheOthersStay) {
    const std::string path = kesto::System::GetUserFolder(CWorkerMinigameGiver::kDatabase);
    // The day start is the same valid value in each record, so a row is refused only for its last
    // play, its count or its size.
    const auto encoded = [](double lastPlay, std::int32_t plays) {
        return game::EncodeMinigamePlays({.lastPlayTime = lastPlay, .dayStart = 86400, .playsToday = plays});
    };
    const struct {
        const char* label;
        std::vector<unsigned char> freeRecord;  // empty: the file is no record database
        bool keptAside;
        // The last play the free giver must show after loading; 0 is what a giver that starts
        // afresh has.
        double freeLastPlay;
    } rows[] = {
        {"records as the game writes them", encoded(5000, 2), false, 5000},
        {"a last play that is no number", encoded(NAN, 2), true, 0},
        {"a last play below 0", encoded(-1, 2), true, 0},
        {"a last play past any clock", encoded(1e16, 2), true, 0},
        {"plays below 0", encoded(5000, -1), true, 0},
        {"a record of another size", std::vector<unsigned char>(15, 0x11), true, 0},
        {"no record database", {}, true, 0},
    };
    // Constructing the giver is what loads the store, so each call is also the moment at which a
    // bad store would be set aside.
    const auto lastPlay = [this](int id) {
        return CWorkerMinigameGiver(*m_map, TMinigameWorkerManager::GetInstance()->GetItemById(id))
            .GetPlays()
            .lastPlayTime;
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.label);
        // Both files are removed so that a row neither loads the store of the row before nor
        // compares with its kept copy.
        kesto::stream::RemoveFile(path);
        kesto::stream::RemoveFile(path + ".damaged");
        // This giver stays alive through the row and holds its plays in memory, so it can save
        // them again below even after the whole file was replaced.
        CWorkerMinigameGiver pond(*m_map, TMinigameWorkerManager::GetInstance()->GetItemById(kPondGiver));
        pond.StampLastPlayTime();
        ASSERT_TRUE(pond.SaveLastPlayTime());
        if (row.freeRecord.empty()) {
            // This overwrites the complete file, the pond giver's record included, which is why
            // that giver is expected at 0 in this row and at noon in the others.
            ASSERT_TRUE(kesto::stream::WriteFileAtomically(path, "ZZZZZZZZZZZZ", 12));
        } else {
            StoreBlob(kFreeGiver, row.freeRecord);
        }
        std::string stored;
        // The bytes are read before any giver loads them, since loading may move the file and
        // write a new one.
        ASSERT_TRUE(kesto::stream::ReadWholeFile(path, stored));
        // Taking the list empties it. Without this call a path reported earlier would be mixed
        // into what this row reports.
        game::save::TakeKeptAsideSaves();
        // This first load meets the bad record. The check of the pond giver after it then reads
        // the store as it was saved again, without that record.
        EXPECT_EQ(lastPlay(kFreeGiver), row.freeLastPlay);
        const double pondLastPlay = row.freeRecord.empty() ? 0.0 : static_cast<double>(kNoonMs / 1000);
        EXPECT_EQ(lastPlay(kPondGiver), pondLastPlay) << "the other giver's record stays";
        // The next save writes beside what was kept aside, never over it.
        ASSERT_TRUE(pond.SaveLastPlayTime());
        if (!row.keptAside) {
            EXPECT_TRUE(game::save::TakeKeptAsideSaves().empty());
            continue;
        }
        // Exactly one path, although two loads and a save followed: once set aside, the damage is
        // not met a second time.
        EXPECT_EQ(game::save::TakeKeptAsideSaves(), (std::vector<std::string>{path + ".damaged"}));
        std::string kept;
        EXPECT_TRUE(kesto::stream::ReadWholeFile(path + ".damaged", kept));
        // The copy is the complete old file, with the records that were good in it.
        EXPECT_EQ(kept, stored);
    }
}

TEST_F(MinigameGiverTest, TheFreePlayCooldownIsItsMinutesTimesSixty) {
    // Needed for the calls without a map further down, which count a stored time only for an
    // unlocked giver.
    CompleteUnlockQuest();
    CWorkerMinigameGiver& giver = Make(kPondGiver);
    EXPECT_EQ(0, giver.GetRemainingCooldown()) << "never played: the free pond is there";
    giver.StampLastPlayTime();
    const game::GameClock& clock = game::NullGameClock();
    const struct {
        // The expected values are 86400 minus the seconds since the stamp, held at 0: 86399 leaves
        // 1, and 90000 gives 0, not -3600.
        std::int64_t after;
        int remaining;
    } steps[] = {{0, 86400}, {3600, 82800}, {86399, 1}, {86400, 0}, {90000, 0}};
    std::int64_t at = 0;
    for (const auto& s : steps) {
        SCOPED_TRACE(s.after);
        // Advance takes a difference, while the rows give the time since the stamp. From 3600 to
        // 86399 the clock moves by 82799.
        Advance(s.after - at);
        at = s.after;
        EXPECT_EQ(s.remaining, giver.GetRemainingCooldown());
        // The map's giver answers from memory, though it was never saved.
        EXPECT_EQ(s.remaining, CWorkerMinigameGiver::GetRemainingCooldown(m_map.get(), clock, kPondGiver));
    }
    // Off the map, an unlocked giver's stored time counts; none stored: -1.
    EXPECT_EQ(-1, CWorkerMinigameGiver::GetRemainingCooldown(nullptr, clock, kPondGiver));
    ASSERT_TRUE(giver.SaveLastPlayTime());
    // The clock stood 90000 seconds after the stamp, so it is now 10000 after it, and 86400 -
    // 10000 leaves 76400.
    Advance(-80000);
    EXPECT_EQ(76400, CWorkerMinigameGiver::GetRemainingCooldown(nullptr, clock, kPondGiver));
    EXPECT_EQ(-1, CWorkerMinigameGiver::GetRemainingCooldown(nullptr, clock, 12345)) << "no such giver";
}

TEST_F(MinigameGiverTest, PlaysAreCountedPerGameDay) {
    CWorkerMinigameGiver& giver = Make(kFreeGiver);
    EXPECT_EQ(1, giver.OnMinigameStarted());
    EXPECT_EQ(2, giver.OnMinigameStarted());
    // The day start is the time rounded down to a whole game day: noon minus half a day, which is
    // 20000 * kDay.
    EXPECT_EQ(kNoonMs / 1000 - kDay / 2, giver.GetPlays().dayStart);
    // The store now holds two plays of this day. The plays below are counted in memory only, so
    // this is what the later giver loads.
    ASSERT_TRUE(giver.SaveLastPlayTime());
    // Noon plus half a day minus one second is still the same day; the one second added afterwards
    // reaches the boundary, which belongs to the new day.
    Advance(kDay / 2 - 1);
    EXPECT_EQ(3, giver.OnMinigameStarted()) << "the last second of the day";
    Advance(1);
    EXPECT_EQ(1, giver.OnMinigameStarted()) << "a new day starts again at 1";
    // Loaded on a later day, the stored count of an old day starts at 0.
    CWorkerMinigameGiver later(*m_map, TMinigameWorkerManager::GetInstance()->GetItemById(kFreeGiver));
    EXPECT_EQ(0, later.GetPlays().playsToday);
    // The day start moves on to the current day at loading, not only at the next play: 20001 *
    // kDay.
    EXPECT_EQ(kNoonMs / 1000 + kDay / 2, later.GetPlays().dayStart);
}

TEST_F(MinigameGiverTest, AGiverIsUnlockedByItsQuestAndSpawnsOnceThroughTheTownActors) {
    // A giver is locked while a quest that holds a task for it has not been completed. With no
    // such quest there is nothing to wait for, so it is open from the start.
    EXPECT_TRUE(CWorkerMinigameGiver::IsWorkerUnlocked(kOpenGiver)) << "no task counts it";
    EXPECT_TRUE(CWorkerMinigameGiver::IsWorkerUnlocked(999)) << "its task is in no quest";
    EXPECT_FALSE(CWorkerMinigameGiver::IsWorkerUnlocked(kPondGiver));
    EXPECT_FALSE(CWorkerMinigameGiver::IsWorkerUnlocked(kFreeGiver));
    game::ITownActors& actors = game::ActorTownActors();
    actors.SpawnMinigameGivers(*m_map);
    EXPECT_EQ(nullptr, GiverOnMap(kPondGiver));
    ASSERT_NE(nullptr, GiverOnMap(kOpenGiver));
    CompleteUnlockQuest();
    EXPECT_TRUE(CWorkerMinigameGiver::IsWorkerUnlocked(kPondGiver));
    EXPECT_FALSE(CWorkerMinigameGiver::IsWorkerUnlocked(kFreeGiver));
    actors.SpawnMinigameGivers(*m_map);
    // The repeated call must add nobody: the open giver and the pond giver remain the only two
    // workers.
    actors.SpawnMinigameGivers(*m_map);
    CWorkerMinigameGiver* pond = GiverOnMap(kPondGiver);
    ASSERT_NE(nullptr, pond);
    EXPECT_EQ(nullptr, GiverOnMap(kFreeGiver));
    EXPECT_EQ(2u, m_map->GetWorkers().size());
    EXPECT_TRUE(pond->IsMinigameWorker());
    // Spawned because it is unlocked, it carries no quest, although quest 71 has a task for it.
    EXPECT_EQ(-1, pond->GetQuestId());
    EXPECT_EQ("quests/traveller_figure.bsprite", pond->GetSpriteFile()) << "its quest giver's look";
    EXPECT_EQ(CWorkerMinigameGiver::kGiverMarker, pond->GetMarker()->GetAnim());
    // It walks the town like the other quest givers.
    Place(MakeEntityTag("HOUS"), 1, 3, 3);
    Run(3, 16);
    EXPECT_TRUE(pond->IsPlaced());
}

TEST_F(MinigameGiverTest, AMinigameQuestGoesToItsGiverOrBringsOne) {
    // Quest-giver spawning routes a minigame's quest here.
    CWorkerMinigameGiver& free = Make(kFreeGiver);
    // The giver already on the map takes over the quest and is returned, so the number of workers
    // stays at one.
    EXPECT_EQ(&free, game::CWorkerQuestGiver::Spawn(*m_map, kPlainQuest, ""));
    EXPECT_EQ(kPlainQuest, free.GetQuestId());
    EXPECT_EQ(1u, m_map->GetWorkers().size());
    // Not on the map: a quest with a quest giver brings the giver in its look.
    CWorkerMinigameGiver* pond = CWorkerMinigameGiver::SpawnForQuest(*m_map, kGiverQuest);
    ASSERT_NE(nullptr, pond);
    EXPECT_EQ(pond, GiverOnMap(kPondGiver));
    EXPECT_EQ(kGiverQuest, pond->GetQuestId());
    EXPECT_EQ("quests/traveller_figure.bsprite", pond->GetSpriteFile());
    // A quest without a quest giver brings none.
    m_map->RemoveWorker(&free);
    EXPECT_EQ(nullptr, CWorkerMinigameGiver::SpawnForQuest(*m_map, kPlainQuest));
    EXPECT_EQ(nullptr, GiverOnMap(kFreeGiver));
}

TEST_F(MinigameGiverTest, TheMenuEntryOpensThePondAndAQuestIsShownFirst) {
    CWorkerMinigameGiver& giver = Make(kFreeGiver);
    // Made on the town map, it puts its entry into the HUD's menu.
    ASSERT_EQ(1u, m_host.menuEntries.size());
    const game::TownMenuEntry& entry = m_host.menuEntries[0];
    EXPECT_EQ(kFreeGiver, entry.id);
    EXPECT_EQ(CWorkerMinigameGiver::kMenuCaption, entry.textKey);
    EXPECT_EQ(0, entry.frame);
    EXPECT_EQ("minigames/frog_pond_icon.bsprite", entry.spriteFile) << "the template's picture";
    // Calls what the menu runs when the entry is chosen; the result must match a direct OnMenuItem
    // call, as tested further down.
    entry.action();
    EXPECT_EQ((std::vector<std::vector<int>>{{kFreeGiver, -1, CWorkerMinigameGiver::kMenuLocation, -1}}),
              m_ponds.opened);
    m_ponds.opened.clear();
    giver.OnPress();
    EXPECT_TRUE(m_ponds.opened.empty()) << "without a quest a tap opens nothing";
    // Stands for a selection that is already open, during which a second choice is ignored, not
    // queued: nothing opens once it is free again until OnMenuItem is called anew.
    m_ponds.free = false;
    giver.OnMenuItem(CWorkerMinigameGiver::kMenuLocation);
    EXPECT_TRUE(m_ponds.opened.empty()) << "a pond selection is already open";
    m_ponds.free = true;
    giver.OnMenuItem(CWorkerMinigameGiver::kMenuLocation);
    EXPECT_EQ((std::vector<std::vector<int>>{{kFreeGiver, -1, CWorkerMinigameGiver::kMenuLocation, -1}}),
              m_ponds.opened);
    // With its quest the entry shows the quest's introduction instead.
    m_quests->UpdateAvailableQuests(false);
    ASSERT_TRUE(m_quests->IsQuestActive(kPlainQuest));
    giver.SetQuest(kPlainQuest);
    giver.OnMenuItem(CWorkerMinigameGiver::kMenuLocation);
    EXPECT_EQ(std::vector<int>{kPlainQuest}, m_host2.pretexts);
    // Still the one opening from before the quest: the introduction came in place of the pond, not
    // in addition.
    EXPECT_EQ(1u, m_ponds.opened.size());
    // A play started tells the quest, which completes it.
    giver.OnMinigameStarted();
    EXPECT_EQ(1, m_quests->GetCompletionCount(kPlainQuest));
}

}  // namespace
}  // namespace actorstest
