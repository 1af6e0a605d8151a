#include <gtest/gtest.h>

#include <limits>

#include "lib/aurik/src/Engine.h"

namespace {

class CountingDriver : public aurik::OutputDriver {
public:
    void Start() override { ++starts; }
    void Stop() override { ++stops; }
    int starts = 0;
    int stops = 0;
};

class EngineTest : public ::testing::Test {
protected:
    void SetUp() override { aurik::Engine::ResetForTests(); }
    void TearDown() override { aurik::Engine::ResetForTests(); }
    aurik::Engine& engine() { return *aurik::Engine::GetInstance(); }
};

TEST_F(EngineTest, TheEngineIsMadeOnceAndAgainAfterItIsDestroyed) {
    aurik::Engine* first = aurik::Engine::GetInstance();
    EXPECT_EQ(aurik::Engine::GetInstance(), first);
    first->SetMasterGain(0.25f, 0.0f);
    aurik::Engine::ResetForTests();
    EXPECT_FLOAT_EQ(aurik::Engine::GetInstance()->GetMasterGain(), 1.0f);
}

TEST_F(EngineTest, SuspendsAreCountedAndOnlyTheFirstAndLastReachTheDriver) {
    // Without the internal engine the output calls do nothing.
    engine().SuspendOutput();
    EXPECT_EQ(engine().GetSuspendCount(), 0);

    CountingDriver driver;
    ASSERT_TRUE(engine().Init(&driver));
    EXPECT_FALSE(engine().Init(&driver));
    EXPECT_EQ(driver.starts, 1);
    engine().ResumeOutput();  // nothing to undo
    EXPECT_EQ(driver.starts, 1);
    engine().SuspendOutput();
    engine().SuspendOutput();
    EXPECT_EQ(driver.stops, 1);
    engine().ResumeOutput();
    EXPECT_EQ(driver.starts, 1);
    EXPECT_EQ(engine().GetSuspendCount(), 1);
    engine().ResumeOutput();
    EXPECT_EQ(driver.starts, 2);
    EXPECT_EQ(engine().GetSuspendCount(), 0);
}

TEST_F(EngineTest, MasterGainIsClampedAndReachedOverItsFade) {
    const struct {
        float asked;
        float target;
    } cases[] = {{-0.5f, 0.0f}, {0.4f, 0.4f}, {1.7f, 1.0f}, {std::numeric_limits<float>::quiet_NaN(), 0.0f}};
    for (const auto& c : cases) {
        engine().SetMasterGain(c.asked, 0.0f);
        EXPECT_FLOAT_EQ(engine().GetMasterGain(), c.target) << c.asked;
        EXPECT_FLOAT_EQ(engine().GetCurrentMasterGain(), c.target) << c.asked;
    }
    engine().SetMasterGain(1.0f, 2.0f);
    EXPECT_FLOAT_EQ(engine().GetMasterGain(), 1.0f);
    EXPECT_FLOAT_EQ(engine().GetCurrentMasterGain(), 0.0f);
    engine().Update(1.0f);
    EXPECT_FLOAT_EQ(engine().GetCurrentMasterGain(), 0.5f);
    engine().Update(5.0f);
    EXPECT_FLOAT_EQ(engine().GetCurrentMasterGain(), 1.0f);
}

TEST_F(EngineTest, PauseGroupPausesOnlyPlayingEmittersOfTheMaskedGroups) {
    const int music = engine().CreateEmitter(0);
    const int effect = engine().CreateEmitter(5);
    const int voice = engine().CreateEmitter(31);
    const int idle = engine().CreateEmitter(5);
    EXPECT_EQ(engine().CreateEmitter(32), -1);
    EXPECT_EQ(engine().CreateEmitter(-1), -1);
    for (int e : {music, effect, voice}) engine().Play(e);

    engine().PauseGroup((1u << 0) | (1u << 5), 0.0f);
    EXPECT_EQ(engine().GetState(music), aurik::EmitterState::Paused);
    EXPECT_EQ(engine().GetState(effect), aurik::EmitterState::Paused);
    EXPECT_EQ(engine().GetState(voice), aurik::EmitterState::Playing);
    EXPECT_EQ(engine().GetState(idle), aurik::EmitterState::Stopped);

    engine().PauseGroup(1u << 31, 0.5f);
    EXPECT_EQ(engine().GetState(voice), aurik::EmitterState::Pausing);
    engine().Update(0.25f);
    EXPECT_EQ(engine().GetState(voice), aurik::EmitterState::Pausing);
    engine().Update(0.25f);
    EXPECT_EQ(engine().GetState(voice), aurik::EmitterState::Paused);
}

}  // namespace
