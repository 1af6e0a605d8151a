/*
 * Plays whack-a-worm rounds against a recording screen and recording audio: the tests fill the
 * template tables, make a CWormPlayfield, step it with Update and check its state, rewards, log
 * lines and saved file. SetBands has to run before Make, because the round takes its level and
 * waves from the tables when it is made. The random generator is seeded, so the draws repeat from
 * run to run. The last fixture renders one frame and compares pixels read back from it.
 */
#include <gtest/gtest.h>
#include <json/value.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "datarecords/entities/ItemTemplateManagers.h"
#include "datarecords/entities/MinigameTables.h"
#include "datarecords/entities/WormLevelManager.h"
#include "datarecords/entities/gen/CWhackAWormEntity.h"
#include "datarecords/entities/gen/CWormLevelEntity.h"
#include "datarecords/tamsa/RecordDB.h"
#include "game/core/graphics/testing/GraphicsTestSupport.h"
#include "game/gui/LayoutScreen.h"
#include "game/gui/ProgressBar.h"
#include "game/minigames/whackaworm/Worm.h"
#include "game/minigames/whackaworm/WormPlayfield.h"
#include "game/minigames/whackaworm/WormScreen.h"
#include "master_libs/Kesto/Pellis/SpriteFile.h"
#include "master_libs/Kesto/core/Random.h"
#include "master_libs/Kesto/stream/MemoryStream.h"
#include "master_libs/Kesto/testing/TempDir.h"
#include "master_libs/Pellis/SpriteBatch.h"
#include "platform/host/Screenshot.h"
#include "renderer/GLES20Driver.h"
#include "renderer/gl/GLCalls.h"
#include "tools/larktool/JsonFile.h"
#include "tools/larktool/SpriteArt.h"

namespace {

using game::CWorm;
using game::CWormPlayfield;
using game::CWormTile;
using kesto::core::Vector2f;
using Log = std::vector<std::string>;

// Sounds and music as log lines.
class RecordingAudio : public game::IWormAudio {
public:
    explicit RecordingAudio(Log& log) : m_log(log) {}
    int PlaySound(const char* name, const char*, bool loop) override {
        // Looped sounds get an id but no log line, so tests that count lines see only the sounds
        // played once.
        if (!loop) m_log.push_back(name);
        // Ids start at 1 and so never equal the -1 of a sound that did not start. Nothing ends a
        // sound by itself here: it counts as playing until StopSound takes its id out.
        m_playing.push_back(++m_next);
        return m_next;
    }
    bool IsPlaying(int id) const override {
        return std::find(m_playing.begin(), m_playing.end(), id) != m_playing.end();
    }
    void StopSound(int id) override {
        m_playing.erase(std::remove(m_playing.begin(), m_playing.end(), id), m_playing.end());
    }
    void PlayMusic(const char* name, const char*, bool) override {
        m_log.push_back(std::string("music ") + name);
    }
    void StopMusic(int) override {}

private:
    Log& m_log;
    std::vector<int> m_playing;
    int m_next = 0;
};

// The screen's side: the bar, the first worm, pick-ups collected where they drop.
class RecordingScreen : public game::IWormScreen {
public:
    explicit RecordingScreen(Log& log) : m_log(log) {}
    void SetProgress(float value, bool isMaximum) override {
        (isMaximum ? maximum : value_) = value;
        // Only a new value is logged; a new maximum shows in `maximum` alone. This keeps the log
        // of a kill down to a single "progress" line.
        if (!isMaximum) m_log.push_back("progress");
    }
    void OnHoleClosed(CWormTile&) override { ++holesClosed; }
    void SetWhirlActive(bool, bool) override {}
    void OnRoundWon() override { m_log.push_back("won"); }
    bool IsCelebrationRunning() const override { return false; }
    void SetResultPopupPending(bool pending) override { resultPending = pending; }
    CWorm* GetFirstWorm() const override { return first; }
    void SetFirstWorm(CWorm* worm) override { first = worm; }
    int GetMagicWhirls() const override { return whirlsHeld; }
    void SpawnRewardPickup(int amount, int kind, Vector2f, Collected collected,
                           const kesto::core::Rectf&) override {
        ++drops[kind];
        // Collected before the spawn call returns, so the round's bundle already holds the amount
        // and can be compared with `drops` right after a wave.
        if (collected) collected(amount, kind);
    }
    void SpawnWhirlPickup(Vector2f, kesto::Pellis::Sprite*, const kesto::core::Rectf&) override { ++whirls; }

    float value_ = 0.0f;
    float maximum = 0.0f;
    int holesClosed = 0;
    bool resultPending = false;
    CWorm* first = nullptr;
    // Set by a test and read by the round, unlike `whirls`, which counts the pick-ups the round
    // spawned.
    int whirlsHeld = 0;
    int whirls = 0;
    // Counts by pick-up kind. Reading a missing kind with [] makes it 0, so a kind that never
    // dropped compares as none.
    std::map<int, int> drops;

private:
    Log& m_log;
};

// A wave's fields: the kind shares and the ranges (low, high) the round reads.
struct WaveSpec {
    int id = 1;
    // Percent of the wave's worms for kinds 0 to 3.
    int shares[4] = {100, 0, 0, 0};
    int worms = 4;
    int holes = 2;
    int carriers = 2;
    // Coins, experience and energy are whole units for the wave, while the round counts in
    // hundredths: 10 coins over 4 carriers become 250 a drop.
    int coins = 10;
    int xp = 20;
    int energy = 4;
    // Column 9 is the leftmost and column 0 the one beside the apples, so by default the first
    // hole is as far from the apples as it can be.
    int firstColumn = 9;
    int spawnMs = 100;
};

// Low and high get the same number in every range, so a draw between them can only give that
// number and the tests can compare exact values. The ranges differ by their digit alone: mixing up
// 1 and 2 here would still compile and swap experience with coins.
std::shared_ptr<CWormWaveEntity> MakeWave(const WaveSpec& spec) {
    auto wave = std::make_shared<CWormWaveEntity>();
    wave->SetId(spec.id);
    wave->SetPercent1(spec.shares[0]);
    wave->SetPercent2(spec.shares[1]);
    wave->SetPercent3(spec.shares[2]);
    wave->SetPercent4(spec.shares[3]);
    wave->SetRange1Low(spec.xp);
    wave->SetRange1High(spec.xp);
    wave->SetRange2Low(spec.coins);
    wave->SetRange2High(spec.coins);
    wave->SetRange3Low(spec.energy);
    wave->SetRange3High(spec.energy);
    wave->SetRange4Low(spec.firstColumn);
    wave->SetRange4High(spec.firstColumn);
    wave->SetRange5Low(spec.spawnMs);
    wave->SetRange5High(spec.spawnMs);
    wave->SetRange6Low(spec.holes);
    wave->SetRange6High(spec.holes);
    wave->SetRange7Low(spec.worms);
    wave->SetRange7High(spec.worms);
    wave->SetRange8Low(spec.carriers);
    wave->SetRange8High(spec.carriers);
    return wave;
}

std::shared_ptr<CWormEnemyEntity> MakeEnemy(int id, int kind, int hitPoints, int speed, const char* sprite) {
    auto enemy = std::make_shared<CWormEnemyEntity>();
    enemy->SetId(id);
    enemy->SetKind(static_cast<std::uint8_t>(kind));
    enemy->SetInt2(hitPoints);
    enemy->SetInt3(speed);
    // `sprite` is the bare name of one of the sprites that SetUp puts in place.
    enemy->SetSprite(std::string("sprites/minigames/") + sprite + ".sprite");
    return enemy;
}

// Keeps the table singletons, the recording doubles and the current playfield for one test. Time
// passes only through the field's Update, so a test decides exactly how far a round has come.
class WormRoundTest : public gametest::GraphicsTest {
protected:
    void SetUp() override {
        GraphicsTest::SetUp();
        for (const char* name : {"whack_worms_ui", "energy_bar", "magic_whirl_icon", "worm_earth",
                                 "worm_earth_red", "worm_beetle", "worm_caterpillar", "worm_digger"}) {
            PutShippedSprite(name);
        }
        // Worm speed and tap rectangle depend on the current layout, and one test switches it to
        // 2048 pixels, so the layout is reset before and after each test.
        game::LayoutScreen::ResetForTests();
        // Gives every test the same sequence of draws. Tests that need many different rounds seed
        // again themselves.
        kesto::core::RandomSeedWith(7);
        CWormLevelEntityTemplateManager::CreateInstance();
        TWormWaveTemplateManager::CreateInstance();
        CWormEnemyEntityTemplateManager::CreateInstance();
        TWhackAPerformanceTemplateManager::CreateInstance();
        CMinigameEntityManager::CreateInstance();
        CCollectionCategoryTemplateManager::CreateInstance();
        CCollectibleItemTemplateManager::CreateInstance();
        // Comes after the CreateInstance calls, because it clears and fills those managers.
        ResetTables();
    }
    // The enemies and ratings every case starts from; no band, no wave, no file.
    void ResetTables() {
        // The old field goes before the tables it was made from are emptied.
        m_field.reset();
        m_log.clear();
        // A missing file is no error here: remove only returns false.
        std::filesystem::remove(Path());
        CWormLevelEntityTemplateManager::GetInstance()->Clear();
        TWormWaveTemplateManager::GetInstance()->Clear();
        CWormEnemyEntityTemplateManager::GetInstance()->Clear();
        TWhackAPerformanceTemplateManager::GetInstance()->Clear();
        // Earthworms of kind 0 with 1 hit point at 1000 px/s, the other kinds slower and tougher.
        AddEnemy(MakeEnemy(1, 0, 1, 1000, "worm_earth"));
        AddEnemy(MakeEnemy(2, 1, 2, 1000, "worm_beetle"));
        AddEnemy(MakeEnemy(3, 2, 3, 1000, "worm_caterpillar"));
        AddEnemy(MakeEnemy(4, 3, 2, 1000, "worm_digger"));
        for (int rating = 0; rating < 3; ++rating) {
            auto entry = std::make_shared<CWhackAPerformanceEntity>();
            // Each text names its use and its rating, so a key such as "round 2" tells both which
            // string the round read and for which rating.
            entry->SetInt1(rating);
            entry->SetString1("wave " + std::to_string(rating));
            entry->SetString2("round " + std::to_string(rating));
            entry->SetString3("result " + std::to_string(rating));
            TWhackAPerformanceTemplateManager::GetInstance()->Insert(rating, entry);
        }
    }
    void TearDown() override {
        // The field is destroyed while the managers still exist. They then go in the reverse order
        // of their creation.
        m_field.reset();
        CCollectibleItemTemplateManager::DestroyInstance();
        CCollectionCategoryTemplateManager::DestroyInstance();
        CMinigameEntityManager::DestroyInstance();
        TWhackAPerformanceTemplateManager::DestroyInstance();
        CWormEnemyEntityTemplateManager::DestroyInstance();
        TWormWaveTemplateManager::DestroyInstance();
        CWormLevelEntityTemplateManager::DestroyInstance();
        game::LayoutScreen::ResetForTests();
        GraphicsTest::TearDown();
    }

    // Builds the sprite in m_files from its JSON drawing. The frame numbers and colours that tests
    // expect come from these drawings, so changing one of them can change a test's numbers.
    void PutShippedSprite(const std::string& name) {
        gametest::PutDrawnSprite(*m_files, std::string(LARK_SPRITE_DIR) + "/" + name + ".json", name);
    }

    static void AddEnemy(std::shared_ptr<CWormEnemyEntity> enemy) {
        CWormEnemyEntityTemplateManager::GetInstance()->Insert(enemy->GetId(), enemy);
    }
    // Bands of (limit, waves); the waves go into the wave table.
    static void SetBands(const std::vector<std::pair<int, std::vector<WaveSpec>>>& bands) {
        // Levels get the ids 1, 2, 3 in the order given. A wave's id is its key both in the
        // level's list and in the wave table, so the waves of one test need different ids;
        // WaveSpec's default of 1 only serves for a single wave.
        int levelId = 1;
        for (const auto& [limit, waves] : bands) {
            auto level = std::make_shared<CWormLevelEntity>();
            level->SetId(levelId);
            level->SetThreshold(limit);
            for (const WaveSpec& spec : waves) {
                level->m_waveIds.push_back(spec.id);
                TWormWaveTemplateManager::GetInstance()->Insert(spec.id, MakeWave(spec));
            }
            CWormLevelEntityTemplateManager::GetInstance()->Insert(levelId++, level);
        }
    }
    void WriteRoundsPlayed(int rounds) const {
        // Makes the file a round would find from earlier launches. The fatal assertion below needs
        // a void function, and when it fails it leaves this helper only, not the calling test.
        tamsa::RecordDB db(Path());
        tamsa::Record record(tamsa::Record::TYPE_INT);
        record.SetInt(rounds);
        db.Set("whackawormdata", record);
        ASSERT_TRUE(db.Save());
    }
    // Loads the file afresh, so the answer is what is on disk and not what the playfield holds. -1
    // means no file or a record that is not an integer, which keeps both apart from a saved 0.
    int ReadRoundsPlayed() const {
        tamsa::RecordDB db(Path());
        db.Load();
        return db.Get("whackawormdata").GetType() == tamsa::Record::TYPE_INT
                   ? db.Get("whackawormdata").GetInt()
                   : -1;
    }
    std::string Path() const { return m_dir / "whackawormdata"; }

    // Makes a round from the tables as they are now. The new field is created before the
    // assignment destroys the old one. When Create refuses, m_field is null, so callers assert on
    // the result before they use it.
    CWormPlayfield* Make() {
        game::WormRoundSetup setup{.screen = m_screen, .audio = m_audio};
        // An event becomes one line, the id followed by its values with a space before each: id 5
        // with the values 1 and 2 gives "5 1 2".
        setup.track = [this](int id, const std::vector<std::int64_t>& values) {
            m_events.push_back(std::to_string(id));
            for (std::int64_t v : values) m_events.back() += " " + std::to_string(v);
        };
        setup.cells = m_cells;
        setup.progressPath = Path();
        // The clock stands still 100 seconds after startTime, which makes the elapsed time in the
        // tracked event a fixed 100.
        setup.gameTime = [] { return std::int64_t{1100}; };
        setup.startTime = 1000;
        m_field = CWormPlayfield::Create(setup);
        return m_field.get();
    }
    // Steps of 33 ms until the state leaves `state` (at most `ms`).
    void RunWhile(int state, int ms = 60000) {
        // The limit keeps a round that is stuck from hanging the run: 60000 ms are at most 1819
        // steps, and the caller's own check of the state can then fail.
        for (int t = 0; t < ms && m_field->GetState() == state; t += 33) m_field->Update(33);
    }
    // Plays until the wave or round ends, tapping every worm that is up when `tap`.
    void PlayWave(bool tap) {
        // A tap reaches one worm only, and worms out of the same hole can overlap, so a worm
        // passed over in this step is tapped again in a later one. Worms with several hit points
        // are worn down the same way.
        for (int t = 0; t < 60000 && m_field->GetState() == CWormPlayfield::kPlaying; t += 33) {
            m_field->Update(33);
            if (!tap) continue;
            for (CWorm* worm : m_field->GetWorms()) {
                if (worm->GetState() == CWorm::kEmerging || worm->GetState() == CWorm::kCrawling) {
                    // The sprite's position is the middle of the worm's cell at its top, so 50 px
                    // further down lies on the body at scale 1. The false leaves the magic whirl
                    // out of it.
                    m_field->HandleTap(Vector2f(worm->GetSprite().x, worm->GetSprite().y + 50.0f), false);
                }
            }
        }
    }
    void PlayRound(bool tap) {
        while (m_field->GetState() == CWormPlayfield::kPlaying ||
               m_field->GetState() == CWormPlayfield::kWaveIntro) {
            PlayWave(tap);
            RunWhile(CWormPlayfield::kWaveIntro);
        }
    }

    kesto_test::TempDir m_dir;
    // Comes before m_audio and m_screen, which keep references to it. m_field is last in the list:
    // members are destroyed in reverse order, so the field goes before the screen and the audio it
    // was given.
    Log m_log;
    RecordingAudio m_audio{m_log};
    RecordingScreen m_screen{m_log};
    Log m_events;
    // Cells 64 wide and 48 high from the corner (0, 0): the ten columns span 640 pixels and row 2
    // begins at y 96.
    game::WormCells m_cells{0.0f, 0.0f, 64.0f, 48.0f};
    std::unique_ptr<CWormPlayfield> m_field;
};

// A band holds while the rounds played are below its limit: 4 rounds still give the band of 5, and
// 5 rounds give the band of 10. Past the last limit the last band stays, as 25 rounds show.
TEST_F(WormRoundTest, TheBandFollowsTheRoundsPlayed) {
    SetBands({{5, {WaveSpec{.id = 1}}}, {10, {WaveSpec{.id = 2}}}, {20, {WaveSpec{.id = 3}}}});
    const struct {
        int rounds;
        int limit;
    } cases[] = {{-1, 5}, {0, 5}, {4, 5}, {5, 10}, {9, 10}, {10, 20}, {19, 20}, {25, 20}};
    for (const auto& c : cases) {
        // The case of -1 writes no file and so has to come first, because the later cases leave
        // one behind.
        if (c.rounds >= 0) WriteRoundsPlayed(c.rounds);
        ASSERT_NE(Make(), nullptr) << c.rounds;
        EXPECT_EQ(m_field->GetRoundsPlayed(), std::max(c.rounds, 0));
        EXPECT_EQ(m_field->GetLevel().GetThreshold(), c.limit) << c.rounds;
    }
}

TEST_F(WormRoundTest, SharesMakeTheWaveAndTheRestAreOfKindZero) {
    // Of 10 worms the shares come to 5, 3, 1.5 and 0.4, which are cut to 5, 3, 1 and 0. That makes
    // 9, and the tenth worm is given to kind 0.
    SetBands({{5, {WaveSpec{.shares = {50, 30, 15, 4}, .worms = 10}}}});
    ASSERT_NE(Make(), nullptr);
    int kinds[4] = {0, 0, 0, 0};
    for (const CWorm* worm : m_field->GetWorms()) ++kinds[worm->GetKind()];
    EXPECT_EQ(kinds[0], 6);  // 5 and the one left over
    EXPECT_EQ(kinds[1], 3);
    EXPECT_EQ(kinds[2], 1);
    EXPECT_EQ(kinds[3], 0);
    std::vector<int> totals;
    m_field->GetWaveTotals(totals);
    EXPECT_EQ(totals, std::vector<int>{10});
}

TEST_F(WormRoundTest, HolesOpenForTheFirstWormAndAgainOnlyWhenAllAreClosed) {
    // With a spawn every 100 ms, each Update(100) below brings up one more worm. Six worms leave
    // some still waiting when the hole has been closed.
    SetBands({{5, {WaveSpec{.worms = 6, .holes = 1, .firstColumn = 0}}}});
    ASSERT_NE(Make(), nullptr);
    EXPECT_TRUE(m_field->GetOpenHoles().empty());
    m_field->Update(100);
    ASSERT_EQ(m_field->GetOpenHoles().size(), 1u) << "the first worm opens a hole";
    EXPECT_EQ(m_screen.first, m_field->GetWorms()[0]);
    CWormTile* hole = m_field->GetOpenHoles()[0];
    EXPECT_EQ(hole->GetHoleState(), CWormTile::kOpen);
    m_field->Update(100);
    EXPECT_EQ(m_field->GetOpenHoles().size(), 1u) << "the wave's hole count is used up: the hole is reused";
    EXPECT_EQ(m_field->GetWorms()[1]->GetRow(), hole->GetRow());

    // The whirl closes the hole (the tap misses every worm: they are all below the hole's top).
    const Vector2f onHole(hole->GetSprite().x + 4.0f, hole->GetSprite().y + 4.0f);
    for (CWorm* worm : m_field->GetWorms()) EXPECT_FALSE(worm->HitTest(onHole));
    // The second argument tells whether the whirl is in use; a tap that misses the worms closes a
    // hole only then.
    m_field->HandleTap(onHole, false);
    EXPECT_EQ(hole->GetHoleState(), CWormTile::kOpen) << "without the whirl a hole stays open";
    m_field->HandleTap(onHole, true);
    EXPECT_EQ(hole->GetHoleState(), CWormTile::kClosed);
    EXPECT_EQ(m_screen.holesClosed, 1);
    EXPECT_TRUE(m_field->GetOpenHoles().empty());
    // The wave's single hole is already spent, but the next worm needs a place to come up, so a
    // hole beyond the count is opened when none is left open.
    m_field->Update(100);
    EXPECT_EQ(m_field->GetOpenHoles().size(), 1u) << "closing the last hole forces a new one";
}

TEST_F(WormRoundTest, OneWormPerTapAndHitPointsTapsKill) {
    // All worms are of kind 2, the enemy with 3 hit points: two taps wound and the third kills.
    SetBands({{5, {WaveSpec{.shares = {0, 0, 100, 0}, .worms = 2, .holes = 1}}}});
    ASSERT_NE(Make(), nullptr);
    m_field->Update(100);
    m_field->Update(100);  // both up out of the one hole, in the same place
    CWorm* first = m_field->GetWorms()[0];
    CWorm* second = m_field->GetWorms()[1];
    ASSERT_EQ(first->GetState(), CWorm::kEmerging);
    ASSERT_EQ(second->GetState(), CWorm::kEmerging);
    const Vector2f at(first->GetSprite().x, first->GetSprite().y + 50.0f);
    // Drops the lines from before the taps, so that the first line left belongs to the first tap.
    m_log.clear();
    for (int tap = 0; tap < 3; ++tap) m_field->HandleTap(at, false);
    // Both worms carry a reward and what falls is drawn by chance, so the sounds of the drops are
    // taken out before the lines are counted.
    std::erase_if(m_log, [](const std::string& line) { return line.rfind("sfx_rewards", 0) == 0; });
    EXPECT_EQ(first->GetState(), CWorm::kDying);
    EXPECT_EQ(second->GetHitPoints(), 3) << "the tap hits only the first worm";
    ASSERT_EQ(m_log.size(), 4u);
    // Only the start of each name is compared, so it does not matter which of the hit or kill
    // sounds was played.
    EXPECT_EQ(m_log[0].substr(0, 12), "sfx_worm_hit");
    EXPECT_EQ(m_log[1].substr(0, 12), "sfx_worm_hit");
    EXPECT_EQ(m_log[2], "progress") << "the kill counts before its sound";
    EXPECT_EQ(m_log[3].substr(0, 13), "sfx_worm_kill");
    m_field->HandleTap(at, false);
    EXPECT_EQ(second->GetHitPoints(), 2) << "a dying worm misses, the one below it takes the tap";
}

TEST_F(WormRoundTest, AWormComesUpInItsCellAndBitesTheAppleAtTheRowsEnd) {
    // At 100 px/s a step of 10 ms moves the worm 1 px, which lets the test pin the bite down to a
    // pixel.
    auto enemy = MakeEnemy(9, 0, 1, 100, "worm_earth");
    Log log;
    RecordingAudio audio(log);
    int bitten = 0;
    // The second callback is told of the bite. There is no playfield here to answer it, so the
    // test calls StartEating itself, which also finishes the worm.
    auto worm = CWorm::Create(
        *enemy, [](CWorm&) {}, [&bitten](CWorm& w) { ++bitten, w.StartEating(); }, m_cells, audio);
    ASSERT_NE(worm, nullptr);
    worm->Emerge(9, 2);
    // Column 9 is the leftmost. The worm stands in the middle of its 64-pixel cell, at x 32, and
    // row 2 starts at 2 * 48 = 96.
    EXPECT_FLOAT_EQ(worm->GetSprite().x, 32.0f);
    EXPECT_FLOAT_EQ(worm->GetSprite().y, 96.0f);
    while (worm->GetState() == CWorm::kEmerging) worm->Update(33);
    float x = worm->GetSprite().x;
    worm->Update(10);
    EXPECT_NEAR(worm->GetSprite().x - x, 1.0f, 1e-4) << "100 px/s at scale 1";
    // x keeps the place before each step, so after the loop the crossing lies between x and the
    // worm's position. 512 plus a cell's 64 is 576, where column 0 begins: the bite comes when the
    // front edge enters that column. The bound of 700 ends the loop if no bite comes.
    while (bitten == 0 && worm->GetSprite().x < 700.0f) {
        x = worm->GetSprite().x;
        worm->Update(10);
    }
    EXPECT_EQ(bitten, 1);
    EXPECT_LE(x, 512.0f);
    EXPECT_GT(worm->GetSprite().x, 512.0f);
    EXPECT_TRUE(worm->HasEatenApple());
    EXPECT_EQ(worm->GetState(), CWorm::kFinished);
    EXPECT_EQ(log.back(), "sfx_worm_apple_munching.mpc");

    // On a 2048-pixel screen: twice the speed and twice the tap rectangle.
    game::LayoutScreen::SetCurrent(game::LayoutScreen::For(2048.0f, 1536.0f, 1.0f));
    // Made only after the layout was switched. Empty callbacks will do, because this worm is
    // neither killed nor brought to an apple.
    auto big = CWorm::Create(*enemy, {}, {}, m_cells, audio);
    big->Emerge(9, 0);
    // Row 0 puts the sprite at y 0, so the tap's y is simply its distance below the worm's top.
    EXPECT_FALSE(big->HitTest(Vector2f(32.0f, 170.0f))) << "beyond the plain rectangle's double";
    EXPECT_TRUE(big->HitTest(Vector2f(32.0f, 100.0f))) << "inside only the doubled rectangle";
    while (big->GetState() == CWorm::kEmerging) big->Update(33);
    x = big->GetSprite().x;
    big->Update(10);
    EXPECT_NEAR(big->GetSprite().x - x, 2.0f, 1e-4) << "0.2 px per ms at scale 2";

    // Kind 3 comes up with animation 3 and crawls with animation 2.
    auto digger = MakeEnemy(10, 3, 1, 100, "worm_digger");
    auto kind3 = CWorm::Create(*digger, {}, {}, m_cells, audio);
    kind3->Emerge(9, 0);
    EXPECT_EQ(kind3->GetSprite().GetAnim(), 3);
    while (kind3->GetState() == CWorm::kEmerging) kind3->Update(33);
    EXPECT_EQ(kind3->GetSprite().GetAnim(), 2);
}

TEST_F(WormRoundTest, TheWhirlFreezesWormsAndFrozenWormsDieTogether) {
    CWormEnemyEntityTemplateManager::GetInstance()->Clear();
    // Speed 0 keeps the worm in its place, and with 2 hit points a tap that counted would show as
    // 1 without killing it.
    AddEnemy(MakeEnemy(1, 0, 2, 0, "worm_earth"));
    SetBands({{5, {WaveSpec{.worms = 3, .holes = 3, .spawnMs = 100}}}});
    ASSERT_NE(Make(), nullptr);
    m_field->Update(100);
    // That makes 150 ms: the first worm came up at 100, and the second is due at 200 and still
    // waits.
    m_field->Update(50);
    CWorm* up = m_field->GetWorms()[0];
    ASSERT_EQ(up->GetState(), CWorm::kEmerging);
    // Here the frame counts from the start of the animation. After freezing and drawing it is the
    // sprite file's own frame, which is why 8 is added in the check below.
    const int frame = up->GetSprite().GetFrame();
    m_field->FreezeWorms(7);  // no such worm: all of them
    EXPECT_EQ(up->GetState(), CWorm::kFrozen);
    EXPECT_EQ(m_field->GetWorms()[1]->GetState(), CWorm::kWaiting) << "a waiting worm does not freeze";
    m_field->HandleTap(Vector2f(up->GetSprite().x, up->GetSprite().y + 50.0f), false);
    EXPECT_EQ(up->GetHitPoints(), 2) << "a frozen worm misses";
    // Half a second goes by for the frozen worm. An animation that ran on would show up in the
    // frame compared below.
    m_field->Update(500);
    m_field->Render();
    // data/sprites/worm_earth.json: the emerging animation shows frames 8 to 15.
    EXPECT_EQ(up->GetSprite().GetFrame(), 8 + frame) << "drawn in the frame it had";

    m_log.clear();
    // A round of one wave with 3 worms has a progress step of 1, so each worm that is done adds
    // exactly 1.
    const float before = m_field->GetProgress();
    // Like the 7 above, -1 names no worm and so means all that are frozen.
    m_field->FinishFrozenWorms(-1);
    EXPECT_EQ(up->GetState(), CWorm::kDying);
    EXPECT_FLOAT_EQ(m_field->GetProgress(), before + 1.0f);
    EXPECT_EQ(std::count_if(m_log.begin(), m_log.end(),
                            [](const std::string& line) { return line.rfind("sfx_worm_kill", 0) == 0; }),
              1);
    m_field->FinishFrozenWorms(2);  // that worm is finished and counted, without a death
    EXPECT_FLOAT_EQ(m_field->GetProgress(), before + 2.0f);
}

TEST_F(WormRoundTest, AWormIsPastTheMiddleOnceItsFrontEdgeReachesIt) {
    CWormEnemyEntityTemplateManager::GetInstance()->Clear();
    // At 200 px/s a step of 33 ms moves the worm 6.6 px. It is past the middle from x 416 on,
    // because 416 + 64 = 480.
    AddEnemy(MakeEnemy(1, 0, 1, 200, "worm_earth"));
    SetBands({{5, {WaveSpec{.worms = 1}}}});
    ASSERT_NE(Make(), nullptr);
    const CWorm* worm = m_field->GetWorms()[0];
    bool wasPast = false;
    while (worm->GetState() != CWorm::kFinished) {
        // The front edge is the worm's x plus a cell; the screen is 960 wide.
        const bool past = worm->GetState() == CWorm::kCrawling && worm->GetSprite().x + 64.0f >= 480.0f;
        // Compared before every step, so the answer is also checked while the worm waits and
        // emerges, when it has to be false.
        EXPECT_EQ(m_field->IsWormPastMiddle(), past) << worm->GetSprite().x;
        wasPast = wasPast || past;
        m_field->Update(33);
    }
    // Makes sure the loop saw the worm beyond the middle at least once; otherwise the comparison
    // would have held with false on both sides throughout.
    EXPECT_TRUE(wasPast);
    EXPECT_FALSE(m_field->IsWormPastMiddle()) << "a worm that is done is not";
}

TEST_F(WormRoundTest, ProgressBarThirdsAndWaveAndRoundRatings) {
    // Three waves of 4, 6 and 10 worms that all reach their apples.
    SetBands(
        {{5,
          {WaveSpec{.id = 1, .worms = 4}, WaveSpec{.id = 2, .worms = 6}, WaveSpec{.id = 3, .worms = 10}}}});
    ASSERT_NE(Make(), nullptr);
    // The maximum is 3 * worms so far / waves so far: 3 * 4 / 1 = 12, then 3 * 10 / 2 = 15, then 3
    // * 20 / 3 = 20. The step is a third of the maximum shared among the wave's worms: 4 / 4 = 1,
    // then 5 / 6, then (20 / 3) / 10 = 2 / 3. So each wave fills a third of the bar, whatever its
    // number of worms.
    EXPECT_FLOAT_EQ(m_screen.maximum, 12.0f);
    EXPECT_FLOAT_EQ(m_field->GetProgressStep(), 1.0f);
    PlayWave(false);
    EXPECT_EQ(m_field->GetState(), CWormPlayfield::kWaveIntro);
    EXPECT_EQ(m_field->GetMessageKey(), "wave 0") << "4 apples bitten";
    EXPECT_FLOAT_EQ(m_screen.maximum, 15.0f);
    // The value is rescaled together with the maximum, so the bar does not jump between waves: 4
    // of 12 and 5 of 15 are both one third.
    EXPECT_FLOAT_EQ(m_screen.value_, 5.0f);
    EXPECT_FLOAT_EQ(m_field->GetProgressStep(), 5.0f / 6.0f);
    RunWhile(CWormPlayfield::kWaveIntro);
    PlayWave(false);
    EXPECT_FLOAT_EQ(m_screen.maximum, 20.0f);
    // The second wave added 6 * 5/6 = 5, which made 10 of 15. The same two thirds of the new
    // maximum of 20 are 40/3.
    EXPECT_FLOAT_EQ(m_screen.value_, 40.0f / 3.0f);
    EXPECT_FLOAT_EQ(m_field->GetProgressStep(), 2.0f / 3.0f);
    RunWhile(CWormPlayfield::kWaveIntro);
    PlayWave(false);
    // Ten steps of 2/3 add up with a rounding error, so the comparison allows a small difference.
    EXPECT_NEAR(m_screen.value_, 20.0f, 1e-3);
    EXPECT_EQ(m_field->GetState(), CWormPlayfield::kRoundOver);
    EXPECT_EQ(m_field->GetApplesBitten(), 20);
    EXPECT_EQ(m_field->GetResult(), 2);
    // Three waves of two holes each share 20 worms among at most six rows, so some apple is bitten
    // more than three times. Its stage still has to stop at 3.
    for (int stage : m_field->GetAppleStages()) EXPECT_LE(stage, 3);
}

TEST_F(WormRoundTest, ApplesBittenRateTheRound) {
    // Up to 3 bites give result 4, 4 to 8 bites give result 1, and from 9 on the round is lost
    // with result 2. The cases stand on both sides of each border.
    const struct {
        int bitten;
        int result;
        bool loseMusic;
        const char* wave0Message;
    } cases[] = {{0, 4, false, "wave 2"},
                 {3, 4, false, "wave 0"},
                 {4, 1, false, "wave 0"},
                 {8, 1, false, "wave 0"},
                 {9, 2, true, "wave 0"}};
    for (const auto& c : cases) {
        // Also empties the log, which the counts of music and "won" lines at the end of each case
        // rely on.
        ResetTables();
        // A wave of 4 tapped or not, then the rest in a wave nobody taps.
        const int first = c.bitten == 0 ? 4 : std::min(c.bitten, 4);
        // For 9 bites there are 4 worms in the first wave and 5 in the second. For 0, 3 and 4 the
        // second wave has no worms at all, and the round still has to get through it to its end.
        SetBands({{5,
                   {WaveSpec{.id = 1, .worms = first},
                    WaveSpec{.id = 2, .worms = c.bitten - (c.bitten == 0 ? 0 : first)}}}});
        ASSERT_NE(Make(), nullptr);
        PlayWave(c.bitten == 0);
        EXPECT_EQ(m_field->GetMessageKey(), c.wave0Message) << c.bitten;
        RunWhile(CWormPlayfield::kWaveIntro);
        PlayWave(false);
        ASSERT_EQ(m_field->GetState(), CWormPlayfield::kRoundOver) << c.bitten;
        EXPECT_EQ(m_field->GetApplesBitten(), c.bitten);
        EXPECT_EQ(m_field->GetResult(), c.result) << c.bitten;
        // Losing and winning exclude each other: either the lose music starts once or the screen
        // is told once of the win.
        EXPECT_EQ(std::count(m_log.begin(), m_log.end(), "music m_lose.mpc"), c.loseMusic ? 1 : 0)
            << c.bitten;
        EXPECT_EQ(std::count(m_log.begin(), m_log.end(), "won"), c.loseMusic ? 0 : 1) << c.bitten;
    }
}

TEST_F(WormRoundTest, StatesFromPlayingToFinishedAndTheSavedRounds) {
    SetBands({{5, {WaveSpec{.id = 1, .worms = 2}, WaveSpec{.id = 2, .worms = 2}}}});
    EXPECT_EQ(ReadRoundsPlayed(), -1) << "no file on a new device";
    ASSERT_NE(Make(), nullptr);
    EXPECT_EQ(m_field->GetState(), CWormPlayfield::kPlaying);
    // Paused twice but resumed once: the second pause must not take kPaused for the state to
    // return to.
    m_field->SetPaused(true);
    m_field->SetPaused(true);
    // This is fifty times the spawn interval, so without the pause a hole would be open by now.
    m_field->Update(5000);
    EXPECT_EQ(m_field->GetState(), CWormPlayfield::kPaused);
    EXPECT_TRUE(m_field->GetOpenHoles().empty()) << "nothing moves while paused";
    m_field->SetPaused(false);
    EXPECT_EQ(m_field->GetState(), CWormPlayfield::kPlaying);

    PlayWave(true);
    EXPECT_EQ(m_field->GetState(), CWormPlayfield::kWaveIntro);
    EXPECT_EQ(ReadRoundsPlayed(), 0) << "saved at the end of the first wave";
    ASSERT_EQ(CMinigameEntityManager::GetInstance()->GetItems().size(), 1u)
        << "the round's entity after wave 1";
    // The manager hands out a base entity, so the cast also checks that the round entered one of
    // the whack-a-worm type.
    auto entity = std::dynamic_pointer_cast<CWhackAWormEntity>(
        CMinigameEntityManager::GetInstance()->GetItems().begin()->second);
    ASSERT_NE(entity, nullptr);
    EXPECT_EQ(entity->GetWormInt1(), 1);
    EXPECT_EQ(entity->GetWormInt2(), 1);
    RunWhile(CWormPlayfield::kWaveIntro);
    PlayWave(true);
    EXPECT_EQ(m_field->GetState(), CWormPlayfield::kRoundOver);
    EXPECT_TRUE(CMinigameEntityManager::GetInstance()->GetItems().empty()) << "removed at the round's end";
    // The field counts the round as soon as it is over, while the file keeps the old number until
    // CommitRound. A round whose rewards were not credited is therefore not counted at the next
    // launch.
    EXPECT_EQ(m_field->GetRoundsPlayed(), 1);
    EXPECT_EQ(ReadRoundsPlayed(), 0) << "saved with the round's rewards, not before them";
    // One more step takes the finished round to its result. From there OnResultPopupClosed, not
    // the passing of time, brings it to kFinished.
    m_field->Update(33);
    EXPECT_EQ(m_field->GetState(), CWormPlayfield::kShowingResult);
    EXPECT_TRUE(m_screen.resultPending);
    m_field->OnResultPopupClosed();
    EXPECT_EQ(m_field->GetState(), CWormPlayfield::kFinished);
    EXPECT_FALSE(m_screen.resultPending);
    EXPECT_EQ(m_field->GetMessageKey(), "round 2");
    EXPECT_EQ(m_field->GetResultTextKey(), "result 2");
    // Coins, energy, the constant, seconds since the start, experience, the level value.
    const auto& bundle = m_field->GetBundle();
    ASSERT_EQ(m_events.size(), 1u);
    EXPECT_EQ(m_events[0].substr(0, 6), "13908 ");
    // The last value is cut off at the final space and not compared. The 100 is Make's clock, 1100
    // - 1000, and the amounts are sent in whole units, so the bundle's hundredths are divided by
    // 100.
    EXPECT_EQ(m_events[0].substr(0, m_events[0].rfind(' ')),
              "13908 " + std::to_string(bundle.coins / 100) + " " + std::to_string(bundle.energy / 100) +
                  " 23469 100 " + std::to_string(bundle.xp / 100));

    // Credited: the round counts on disk.
    m_field->CommitRound();
    EXPECT_EQ(ReadRoundsPlayed(), 1);
    // The next launch reads it; a record of another type reads as none.
    ASSERT_NE(Make(), nullptr);
    EXPECT_EQ(m_field->GetRoundsPlayed(), 1);
    tamsa::RecordDB db(Path());
    tamsa::Record text(tamsa::Record::TYPE_STRING);
    // The text looks like a number but must not be read as one: the count goes by the record's
    // type and starts from 0.
    text.SetText("7");
    db.Set("whackawormdata", text);
    ASSERT_TRUE(db.Save());
    ASSERT_NE(Make(), nullptr);
    EXPECT_EQ(m_field->GetRoundsPlayed(), 0);
}

TEST_F(WormRoundTest, DropsFollowTheirChancesAndTheCarriers) {
    // Round totals 10 coins, 20 XP, 4 energy over 4 carriers: 250, 500 and 100 hundredths a drop.
    SetBands({{5, {WaveSpec{.worms = 6, .carriers = 4}}}});
    ASSERT_NE(Make(), nullptr);
    ASSERT_EQ(m_field->GetPlan().size(), 1u);
    EXPECT_EQ(m_field->GetPlan()[0].coinsPerDrop, 250);
    EXPECT_EQ(m_field->GetPlan()[0].xpPerDrop, 500);
    EXPECT_EQ(m_field->GetPlan()[0].energyPerDrop, 100);
    int carriers = 0;
    for (const CWorm* worm : m_field->GetWorms()) carriers += worm->carriesReward ? 1 : 0;
    EXPECT_EQ(carriers, 4);
    PlayWave(true);
    const auto& bundle = m_field->GetBundle();
    // Every drop is worth the full amount per drop, and the screen collects it at once, so the
    // bundle has to equal that amount times the number of drops.
    EXPECT_EQ(bundle.coins, 250 * m_screen.drops[game::kWormPickupCoins]);
    EXPECT_EQ(bundle.xp, 500 * m_screen.drops[game::kWormPickupXp]);
    EXPECT_EQ(bundle.energy, 100 * m_screen.drops[game::kWormPickupEnergy]);
    EXPECT_LE(m_screen.drops[game::kWormPickupCoins], 4) << "only the carriers drop";
    // 3 is none of the pick-up kinds, which are 0, 2 and 5.
    m_field->OnRewardCollected(1000, 3);
    EXPECT_EQ(m_field->GetBundle().coins, bundle.coins) << "another kind changes nothing";

    // Over many seeded rounds the drop chances show: 80, 60 and 15 in 100.
    std::map<int, int> drops;
    int carried = 0;
    int whirlRounds = 0;
    for (int seed = 0; seed < 150; ++seed) {
        // Each round gets a seed of its own before it is made, so the 150 rounds differ from one
        // another and still come out the same in every run.
        kesto::core::RandomSeedWith(seed + 100);
        // The screen outlives the fields, so its counters have to be cleared by hand for each
        // round.
        m_screen.drops.clear();
        m_screen.whirls = 0;
        // Every third seed starts with 99 whirls held, which makes 50 rounds that must not drop
        // one and 100 rounds that may.
        m_screen.whirlsHeld = seed % 3 == 0 ? 99 : 0;
        ASSERT_NE(Make(), nullptr);
        PlayWave(true);
        for (const auto& [kind, count] : m_screen.drops) drops[kind] += count;
        carried += 4;
        EXPECT_LE(m_screen.whirls, 1) << "at most one whirl a round";
        if (m_screen.whirlsHeld == 99) {
            EXPECT_EQ(m_screen.whirls, 0) << "99 whirls held: none drops";
        }
        whirlRounds += m_screen.whirls;
    }
    // 150 rounds of 4 carriers are 600 tries. For coins 80 in 100 means 480 drops, and the margin
    // of 5 lets 450 to 510 pass. Another order of random draws in the round changes these counts,
    // so the margins have to leave room for it.
    EXPECT_NEAR(drops[game::kWormPickupCoins] * 100.0 / carried, 80.0, 5.0);
    EXPECT_NEAR(drops[game::kWormPickupXp] * 100.0 / carried, 60.0, 5.0);
    EXPECT_NEAR(drops[game::kWormPickupEnergy] * 100.0 / carried, 15.0, 4.0);
    EXPECT_GT(whirlRounds, 0);
}

TEST_F(WormRoundTest, TheWhirlChanceFallsWithRoundsPlayed) {
    // The chance is 30 for up to 10 rounds played and then loses 2.5 with each further round: 15
    // rounds give 30 - 5 * 2.5 = 17.5. From 20 rounds on it stays at 5.
    const struct {
        int rounds;
        float chance;
    } cases[] = {{0, 30.0f}, {10, 30.0f}, {11, 27.5f}, {15, 17.5f}, {19, 7.5f}, {20, 5.0f}, {50, 5.0f}};
    for (const auto& c : cases) EXPECT_FLOAT_EQ(CWormPlayfield::WhirlChance(c.rounds), c.chance) << c.rounds;
}

TEST_F(WormRoundTest, AGoodRoundMayWinACollectionItemAndEveryCandidateCanBeDrawn) {
    auto category = [](int id) {
        auto c = std::make_shared<CCollectionCategoryTemplateEntity>();
        c->SetId(id);
        CCollectionCategoryTemplateManager::GetInstance()->Insert(id, c);
    };
    auto item = [](int id, int collection) {
        auto i = std::make_shared<CCollectionItemTemplateEntity>();
        i->SetId(id);
        i->SetCollectionId(collection);
        // Each item is the only one of its collection, so which item is won shows which collection
        // was drawn.
        i->SetDropWeight(1.0f);
        CCollectibleItemTemplateManager::GetInstance()->Insert(id, i);
    };
    category(684);
    category(700);  // no items: its draw gives collection 684's
    category(800);  // the last category
    item(6841, 684);
    item(8001, 800);
    // Two kind-0 enemies: the second (last) one is drawn too.
    AddEnemy(MakeEnemy(5, 0, 1, 1000, "worm_earth_red"));
    // With nine worms a fully tapped round is won, and an untapped one takes 9 bites, the smallest
    // number that loses.
    SetBands({{5, {WaveSpec{.worms = 9}}}});
    std::map<int, int> won[2];
    std::map<int, int> enemies;
    for (int seed = 0; seed < 200; ++seed) {
        // Every seed plays a tapped round, and the first 40 seeds play an untapped one as well,
        // which gives 200 won rounds and 40 lost ones.
        for (int lost = 0; lost < (seed < 40 ? 2 : 1); ++lost) {
            kesto::core::RandomSeedWith(seed);
            ASSERT_NE(Make(), nullptr);
            // Counted before play starts, because each worm's enemy is already chosen when the
            // round is made.
            for (const CWorm* worm : m_field->GetWorms()) ++enemies[worm->GetEnemy().GetId()];
            PlayWave(lost == 0);
            // Key 0 counts the rounds without an item, as collectionItem stays 0 when nothing was
            // won.
            ++won[lost][m_field->GetBundle().collectionItem];
        }
    }
    EXPECT_EQ(won[1].size(), 1u) << "a lost round (9 apples bitten) wins nothing";
    EXPECT_GT(won[0][6841], 0) << "from collection 684";
    EXPECT_GT(won[0][8001], 0) << "the last category is drawn";
    EXPECT_GT(won[0][0], won[0][6841]) << "most rounds win nothing";
    EXPECT_GT(enemies[5], 0) << "the last enemy of a kind is drawn";
    EXPECT_GT(enemies[1], 0);
}

TEST_F(WormRoundTest, TablesARoundCannotBeMadeFromAreRefused) {
    // Each case spoils one thing and leaves the rest as ResetTables and WaveSpec's defaults have
    // it, so a refusal points to that one thing.
    const struct {
        const char* what;
        std::vector<WaveSpec> waves;
        bool noLevel;
        bool missingWave;
    } cases[] = {
        {"no band", {}, true, false},
        {"a band without waves", {}, false, false},
        {"a wave missing from its table", {WaveSpec{}}, false, true},
        {"a kind without enemies", {WaveSpec{.shares = {0, 0, 0, 100}}}, false, false},
        {"no reward carriers", {WaveSpec{.carriers = 0}}, false, false},
        {"no hole for the first worm", {WaveSpec{.holes = 0}}, false, false},
        {"a first hole column beyond the field", {WaveSpec{.firstColumn = 10}}, false, false},
    };
    for (const auto& c : cases) {
        ResetTables();
        if (c.what == std::string("a kind without enemies")) {
            // The wave asks for kind 3 only, and this leaves kind 0 as the only kind with an
            // enemy.
            CWormEnemyEntityTemplateManager::GetInstance()->Clear();
            AddEnemy(MakeEnemy(1, 0, 1, 1000, "worm_earth"));
        }
        if (!c.noLevel) SetBands({{5, c.waves}});
        // SetBands has just entered the wave. Emptying the table leaves the level with a wave id
        // that leads nowhere.
        if (c.missingWave) TWormWaveTemplateManager::GetInstance()->Clear();
        EXPECT_EQ(Make(), nullptr) << c.what;
    }
}

// A frame of the field: worms standing in their open holes, each with its
// health bar over it, read back from the framebuffer and kept.
class WormFrameTest : public WormRoundTest {
protected:
    // googletest constructs the fixture before it calls SetUp, so the frame size is already set
    // when GraphicsTest::SetUp runs.
    WormFrameTest() {
        m_frameWidth = 640;
        m_frameHeight = 480;
        m_cells = game::WormCells{0.0f, 20.0f, 64.0f, 108.0f};
    }
    // Red, green and blue must each be less than `tolerance` away from the colour asked for; alpha
    // is not looked at.
    static bool Near(const gametest::Pixel& p, int r, int g, int b, int tolerance = 24) {
        return std::abs(p[0] - r) < tolerance && std::abs(p[1] - g) < tolerance &&
               std::abs(p[2] - b) < tolerance;
    }
};

TEST_F(WormFrameTest, WormsStandInTheirHolesWithHealthBars) {
    CWormEnemyEntityTemplateManager::GetInstance()->Clear();
    AddEnemy(MakeEnemy(1, 0, 2, 0, "worm_earth"));  // they stay where they came up
    SetBands({{5, {WaveSpec{.worms = 3, .holes = 3, .firstColumn = 6, .spawnMs = 50}}}});
    ASSERT_NE(Make(), nullptr);
    // 46 steps make about 1.5 seconds, enough for three worms spawned 50 ms apart to come up and
    // finish emerging.
    for (int t = 0; t < 1500; t += 33) m_field->Update(33);
    ASSERT_GE(m_field->GetOpenHoles().size(), 2u);
    for (const CWorm* worm : m_field->GetWorms()) ASSERT_EQ(worm->GetState(), CWorm::kCrawling);

    ASSERT_TRUE(m_driver->BeginFrame());
    namespace gl = kesto::video::gl;
    // Clears to transparent black, so a pixel whose alpha is still 0 afterwards had nothing drawn
    // on it.
    gl::ClearColor(0, 0, 0, 0);
    gl::Clear(gl::COLOR_BUFFER_BIT);
    m_field->Render();
    // Sprites are gathered in the batch first. Without the flush those still waiting there would
    // be missing from the pixels read next.
    kesto::Pellis::SpriteBatch::Instance().Flush();
    // 640 * 480 * 4 = 1228800 bytes, one each for red, green, blue and alpha.
    std::vector<unsigned char> frame(static_cast<std::size_t>(m_frameWidth) * m_frameHeight * 4);
    gl::ReadPixels(0, 0, m_frameWidth, m_frameHeight, gl::RGBA, gl::UNSIGNED_BYTE, frame.data());
    ASSERT_TRUE(m_driver->EndFrame());
    const std::string shot = std::string(LARK_WORM_SHOT_DIR) + "/worm_field.png";
    EXPECT_TRUE(app::WritePng(shot, frame, m_frameWidth, m_frameHeight)) << shot;
    RecordProperty("screenshot", shot);

    // data/sprites: the open hole's brown above the worm, the earthworm's
    // body, the worm bar's red fill over it; untouched ground is not drawn.
    for (const CWormTile* hole : m_field->GetOpenHoles()) {
        // A hole's x is its left edge, so half a cell is added to reach its middle. A worm's x is
        // already the middle, which is why none is added further down.
        const int x = static_cast<int>(hole->GetSprite().x) + 32;
        const int y = static_cast<int>(hole->GetSprite().y);
        EXPECT_TRUE(Near(At(x, y + 12), 0x3a, 0x24, 0x14)) << "hole at " << x << "," << y;
    }
    for (const CWorm* worm : m_field->GetWorms()) {
        const int x = static_cast<int>(worm->GetSprite().x);
        const int y = static_cast<int>(worm->GetSprite().y);
        EXPECT_TRUE(Near(At(x, y + 52), 0xd0, 0x8a, 0x70)) << "worm at " << x << "," << y;
        const game::CProgressBar& bar = worm->GetHealthBar();
        if (bar.GetY() < 0.0f) continue;  // a worm of the top row has its bar above the frame
        // The middle of the bar. No worm has been tapped, so the bar is full and its fill covers
        // this point.
        const gametest::Pixel fill = At(static_cast<int>(bar.GetX() + bar.GetWidth() / 2.0f),
                                        static_cast<int>(bar.GetY() + bar.GetBarHeight() / 2.0f));
        EXPECT_TRUE(Near(fill, 0xd0, 0x3a, 0x30, 36))  // the stretched middle blends a little
            << "health bar at " << bar.GetX() << "," << bar.GetY() << ": " << fill[0] << " " << fill[1] << " "
            << fill[2];
    }
    EXPECT_EQ(At(5, 400)[3], 0) << "untouched ground draws nothing";
}

}  // namespace
