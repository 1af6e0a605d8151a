// Sound groups over the sound manager and a recording engine: which group of
// a type plays on a given day, the pick that avoids the last position, and
// how sounds and music are started.

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "datarecords/entities/SeasonManager.h"
#include "datarecords/entities/SoundTables.h"
#include "game/features/SoundGroups.h"
#include "game/input/SoundMgr.h"
#include "master_libs/Kesto/NullApplication.h"
#include "master_libs/Kesto/System.h"
#include "master_libs/Kesto/core/Random.h"
#include "master_libs/Kesto/stream/StreamManager.h"
#include "master_libs/Kesto/testing/MemoryFiles.h"

namespace {

// Each playback: the file's bytes, the loop flag, the fade-in, its group and
// the fade it was stopped with (-1 while it plays).
struct Playback {
    std::string file;
    bool loop = false;
    float fadeIn = -1.0f;
    int group = -1;
    float stopFade = -1.0f;
};

// An engine that plays nothing and writes down what it is asked. Handles are positions: a data
// handle indexes `data`, an emitter handle indexes `played`, so neither list may lose entries
// while handles to it are in use. Clearing `played` between steps is fine as long as the test does
// not go back to older emitters.
class RecordingEngine : public game::NullSoundEngine {
public:
    game::SoundDataHandle LoadDataSource(int, const game::SoundMemoryBlock& block, int, int) override {
        // Copies the bytes, so the block may go away after the call. The test files contain their
        // own names, which makes the copy readable as "1-0".
        data.emplace_back(static_cast<const char*>(block.address), block.size);
        return {static_cast<std::int64_t>(data.size() - 1)};
    }
    float GetDuration(game::SoundDataHandle) override { return 1.0f; }
    game::SoundEmitterHandle CreateEmitter(game::SoundDataHandle handle, std::uint32_t) override {
        played.push_back({data.at(static_cast<std::size_t>(handle.id))});
        return {static_cast<std::int64_t>(played.size() - 1)};
    }
    bool Play(game::SoundEmitterHandle e, bool loop, float fadeIn) override {
        At(e).loop = loop;
        At(e).fadeIn = fadeIn;
        return true;
    }
    void SetGroup(game::SoundEmitterHandle e, int group) override { At(e).group = group; }
    void Stop(game::SoundEmitterHandle e, float fade) override { At(e).stopFade = fade; }
    // No sound ends by itself here, so an earlier music track still counts as playing when the
    // next one starts and has to be faded out.
    bool IsDone(game::SoundEmitterHandle) override { return false; }

    // at() throws for a handle this engine did not give out, so a wrong one ends the test instead
    // of writing elsewhere.
    Playback& At(game::SoundEmitterHandle e) { return played.at(static_cast<std::size_t>(e.id)); }

    std::vector<std::string> data;
    std::vector<Playback> played;
};

// The calendar takes a plain function as its source of the day, which cannot capture the fixture,
// so the date lives in a global that SetUp resets.
SCalendarDate g_today;
SCalendarDate Today() {
    return g_today;
}

class SoundGroupsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // PlaySoundGroup is a free function: the last positions and the warnings already given
        // outlive a test and are cleared both here and in TearDown.
        game::ResetSoundGroupsForTests();
        // A fixed seed gives the same picks in each run, so the check that all files get their
        // turn cannot fail by chance.
        kesto::core::RandomSeedWith(20261219);
        kesto::stream::StreamManager::ResetForTests();
        kesto::stream::StreamManager::GetInstance().AddFactory(kesto::stream::StreamManager::GetMainGroup(),
                                                               m_files);
        kesto::System::SetApplicationInfo("", &m_app, "");
        CSeasonCalendar::SetTodaySource(&Today);
        // Months count from 0 and days from 1: this is 19 December 2026, and {2027, 1, 28} below
        // is 28 February.
        g_today = {2026, 11, 19};
        // Season 1 is December to February, season 2 March to May.
        AddSeason(1, {2026, 11, 1}, {2027, 1, 28});
        AddSeason(2, {2027, 2, 1}, {2027, 4, 31});
        m_sound = std::make_unique<game::SoundMgr>(&m_engine);
    }
    void TearDown() override {
        // The sound manager goes first, while the engine it points to and the tables are still
        // there.
        m_sound.reset();
        TSoundGroupManager::DestroyInstance();
        TSoundFileManager::DestroyInstance();
        TSeasonManager::DestroyInstance();
        CSeasonCalendar::SetTodaySource(nullptr);
        kesto::stream::StreamManager::ResetForTests();
        kesto::System::ResetForTests();
        game::ResetSoundGroupsForTests();
    }

    void AddSeason(int id, SCalendarDate first, SCalendarDate last) {
        auto season = std::make_shared<CSeasonTemplateEntity>();
        season->SetId(id);
        season->SetStartYear(static_cast<int16_t>(first.Year));
        season->SetStartMonth(static_cast<int8_t>(first.Month));
        season->SetStartDay(static_cast<int8_t>(first.Day));
        season->SetEndYear(static_cast<int16_t>(last.Year));
        season->SetEndMonth(static_cast<int8_t>(last.Month));
        season->SetEndDay(static_cast<int8_t>(last.Day));
        // CreateInstance is called for each row, so adding a second season relies on it returning
        // the table that already exists.
        TSeasonManager::CreateInstance()->GetTable()[id] = season;
    }
    // A group of `type`; its files are named "<id>-<position>" and served
    // as sounds and as music.
    void AddGroup(int id, int type, int priority, int season, int files) {
        auto group = std::make_shared<CSoundGroupEntity>();
        group->SetId(id);
        group->SetGroupType(type);
        group->SetPriority(priority);
        group->SetSeasonId(season);
        for (int i = 0; i < files; ++i) {
            // File ids are the group's id times 100 plus the position, so group 2 has 200 and 201;
            // up to 100 files per group stay apart.
            const int fileId = id * 100 + i;
            const std::string name = std::to_string(id) + "-" + std::to_string(i);
            auto file = std::make_shared<CSoundFileTemplateEntity>();
            file->SetId(fileId);
            file->SetFileName(name + ".wav");
            TSoundFileManager::CreateInstance()->GetTable()[fileId] = file;
            // The same name is served from both folders, so a test can play one group as sound or
            // as music without further setup.
            m_files->files[kesto::String("sounds/" + name + ".wav")] =
                std::vector<std::uint8_t>(name.begin(), name.end());
            m_files->files[kesto::String("music/" + name + ".wav")] =
                std::vector<std::uint8_t>(name.begin(), name.end());
            group->m_soundFileIds.push_back(fileId);
        }
        TSoundGroupManager::CreateInstance()->GetTable()[id] = group;
    }
    // The files played so far, in order.
    std::vector<std::string> Played() const {
        std::vector<std::string> files;
        for (const Playback& p : m_engine.played) files.push_back(p.file);
        return files;
    }

    std::shared_ptr<kestotest::MemoryFiles> m_files = std::make_shared<kestotest::MemoryFiles>();
    kesto::NullApplication m_app;
    RecordingEngine m_engine;
    std::unique_ptr<game::SoundMgr> m_sound;
};

// On 19 December groups 1 and 3 apply and priority 9 beats 5; on 1 March group 2 wins with 7. On 1
// July neither season applies and group 3 is left. Group 4 has the highest priority of all but
// another type, so it must not turn up.
TEST_F(SoundGroupsTest, TheGroupOfHighestPriorityWhoseSeasonAppliesPlays) {
    AddGroup(1, 0, 9, 1, 1);   // winter
    AddGroup(2, 0, 7, 2, 1);   // spring
    AddGroup(3, 0, 5, 99, 1);  // a season the table does not know: always
    AddGroup(4, 1, 50, 0, 1);  // another type
    // The second and third dates are the last day of season 1 and the first of season 2, so both
    // ends count as inside.
    const struct {
        SCalendarDate today;
        const char* file;
    } cases[] = {
        {{2026, 11, 19}, "1-0"},
        {{2027, 1, 28}, "1-0"},
        {{2027, 2, 1}, "2-0"},
        {{2027, 6, 1}, "3-0"},
    };
    for (const auto& c : cases) {
        g_today = c.today;
        m_engine.played.clear();
        game::PlaySoundGroup(0, false, 1);
        EXPECT_EQ(Played(), std::vector<std::string>{c.file}) << c.today.Year << "-" << c.today.Month;
    }
    m_engine.played.clear();
    game::PlaySoundGroup(7, false, 1);
    EXPECT_TRUE(m_engine.played.empty()) << "no group of the type";
}

TEST_F(SoundGroupsTest, APickNeverRepeatsTheLastPositionOfAGroupOfTwoOrMore) {
    AddGroup(1, 0, 1, 0, 3);
    AddGroup(2, 4, 1, 0, 2);
    AddGroup(3, 5, 1, 0, 1);
    for (int type : {0, 4}) {
        m_engine.played.clear();
        for (int i = 0; i < 60; ++i) game::PlaySoundGroup(type, false, 1);
        const std::vector<std::string> files = Played();
        // With two files the rule forces strict alternation; with three it leaves a choice of two
        // at each step.
        for (std::size_t i = 1; i < files.size(); ++i)
            EXPECT_NE(files[i], files[i - 1]) << type << " at " << i;
        // Avoiding the last position could also be met by swapping between two files, so this asks
        // for all three of type 0.
        EXPECT_EQ(std::set<std::string>(files.begin(), files.end()).size(), type == 0 ? 3u : 2u) << type;
    }
    m_engine.played.clear();
    // With a single file there is no other position to choose, so the rule must give way instead
    // of searching on or staying silent.
    for (int i = 0; i < 3; ++i) game::PlaySoundGroup(5, false, 1);
    EXPECT_EQ(Played(), (std::vector<std::string>{"3-0", "3-0", "3-0"})) << "one file plays every time";
}

TEST_F(SoundGroupsTest, SoundsFadeInOver300MsAndMusicOver400MsFadingTheLastTrackOut) {
    AddGroup(1, 4, 1, 0, 1);
    AddGroup(2, 0, 1, 0, 2);
    // The second argument is the loop flag; the third is 1 for a sound and 0 for music. One effect
    // and then two tracks are started, so `played` holds them in that order.
    game::PlaySoundGroup(4, true, 1);
    game::PlaySoundGroup(0, false, 0);
    game::PlaySoundGroup(0, true, 0);
    ASSERT_EQ(m_engine.played.size(), 3u);
    const Playback& effect = m_engine.played[0];
    EXPECT_EQ(effect.file, "1-0");
    EXPECT_TRUE(effect.loop);
    EXPECT_FLOAT_EQ(effect.fadeIn, 0.3f);
    EXPECT_EQ(effect.group, game::SoundMgr::kDefaultSoundGroup);
    // -1 is the recorder's value for "not stopped": starting music leaves the effect alone.
    EXPECT_EQ(effect.stopFade, -1.0f);
    const Playback& first = m_engine.played[1];
    const Playback& second = m_engine.played[2];
    EXPECT_FALSE(first.loop);
    EXPECT_TRUE(second.loop);
    EXPECT_FLOAT_EQ(first.fadeIn, 0.4f);
    EXPECT_FLOAT_EQ(second.fadeIn, 0.4f);
    EXPECT_EQ(first.group, game::SoundMgr::kMusicGroup);
    EXPECT_FLOAT_EQ(first.stopFade, 0.4f) << "the new track fades the playing one out";
    EXPECT_EQ(second.stopFade, -1.0f);
    // The track being faded out stays in the list beside the new one, as the engine has not
    // reported it done.
    EXPECT_EQ(m_sound->GetMusicList().size(), 2u);
}

TEST_F(SoundGroupsTest, AGroupWithoutFilesPlaysNothingAndIsLoggedOnce) {
    AddGroup(1, 0, 1, 0, 0);
    testing::internal::CaptureStderr();
    // Played twice so that a warning given per call would show up as two.
    game::PlaySoundGroup(0, false, 0);
    game::PlaySoundGroup(0, false, 0);
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(m_engine.played.empty());
    EXPECT_NE(log.find("Sound group 1 (type 0) has no sound file"), std::string::npos) << log;
    EXPECT_EQ(log.find("Sound group 1"), log.rfind("Sound group 1")) << log;
    // Without the tables nothing plays either.
    TSoundGroupManager::DestroyInstance();
    // Here the manager instance itself is gone, not just its rows, so the call has to cope with
    // having no table.
    game::PlaySoundGroup(0, false, 0);
    EXPECT_TRUE(m_engine.played.empty());
}

}  // namespace
