#include <gtest/gtest.h>

#include <limits>

#include "lib/aurik/src/Engine.h"
#include "lib/aurik/src/PacedOutput.h"
#include "lib/aurik/src/testing/AudioTestUtil.h"

namespace {

using aurik::EmitterState;
using namespace aurik_test;

class EngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        aurik::Engine::DestroyInstance();
        aurik::Engine::SetOutputDevice(&device);
    }
    void TearDown() override {
        aurik::Engine::DestroyInstance();
        aurik::Engine::SetOutputDevice(nullptr);
    }
    aurik::Engine& engine() { return *aurik::Engine::GetInstance(); }

    ManualDevice device;
};

TEST_F(EngineTest, TheEngineIsMadeOnceAndAgainAfterItIsDestroyed) {
    aurik::Engine* first = aurik::Engine::GetInstance();
    EXPECT_EQ(aurik::Engine::GetInstance(), first);
    first->SetMasterGain(0.25f, 0.0f);
    aurik::Engine::DestroyInstance();
    EXPECT_FLOAT_EQ(aurik::Engine::GetInstance()->GetMasterGain(), 1.0f);
}

TEST_F(EngineTest, SuspendsAreCountedAndOnlyTheFirstAndLastReachTheDevice) {
    // Without the internal engine the output calls do nothing.
    engine().SuspendOutput();
    EXPECT_EQ(engine().GetSuspendCount(), 0);

    ASSERT_TRUE(engine().Initialize());
    EXPECT_FALSE(engine().Initialize());
    EXPECT_EQ(device.starts, 1);
    EXPECT_EQ(engine().GetOutputRate(), 44100);
    engine().ResumeOutput();  // nothing to undo
    EXPECT_EQ(device.starts, 1);
    engine().SuspendOutput();
    engine().SuspendOutput();
    EXPECT_EQ(device.stops, 1);
    engine().ResumeOutput();
    EXPECT_EQ(device.starts, 1);
    EXPECT_EQ(engine().GetSuspendCount(), 1);
    engine().ResumeOutput();
    EXPECT_EQ(device.starts, 2);
    EXPECT_EQ(engine().GetSuspendCount(), 0);

    aurik::Engine::DestroyInstance();
    EXPECT_EQ(device.source, nullptr) << "the device is closed before the mixer goes";
}

TEST_F(EngineTest, MasterGainIsClampedAndReachedOverItsFadeInClampedUpdateSteps) {
    const struct {
        float asked;
        float target;
    } cases[] = {{-0.5f, 0.0f}, {0.4f, 0.4f}, {1.7f, 1.0f}, {std::numeric_limits<float>::quiet_NaN(), 0.0f}};
    for (const auto& c : cases) {
        engine().SetMasterGain(c.asked, 0.0f);
        EXPECT_FLOAT_EQ(engine().GetMasterGain(), c.target) << c.asked;
        EXPECT_FLOAT_EQ(engine().GetCurrentMasterGain(), c.target) << c.asked;
    }
    engine().SetMasterGain(1.0f, 0.5f);
    EXPECT_FLOAT_EQ(engine().GetMasterGain(), 1.0f);
    EXPECT_FLOAT_EQ(engine().GetCurrentMasterGain(), 0.0f);
    engine().Update(0.1f);
    EXPECT_FLOAT_EQ(engine().GetCurrentMasterGain(), 0.2f);
    engine().Update(5.0f);  // counts as 0.1 s
    EXPECT_FLOAT_EQ(engine().GetCurrentMasterGain(), 0.4f);
    engine().Update(-1.0f);
    engine().Update(std::numeric_limits<float>::quiet_NaN());
    EXPECT_FLOAT_EQ(engine().GetCurrentMasterGain(), 0.4f);
    for (int i = 0; i < 3; ++i) engine().Update(0.1f);
    EXPECT_FLOAT_EQ(engine().GetCurrentMasterGain(), 1.0f);
}

TEST_F(EngineTest, WithoutTheInternalEngineAndForInvalidHandlesTheCallsAnswerAsNothing) {
    const std::vector<std::uint8_t> wav = MakeWav(1, 1, 8000, 16, Pcm16({0.1f, 0.2f}));
    EXPECT_FALSE(Load(engine(), wav, 1).IsValid());
    EXPECT_FALSE(engine().GetLastLoadError().empty());

    aurik::EmitterHandle none;
    aurik::DataHandle noData;
    EXPECT_FALSE(engine().CreateEmitter(noData, 0, 0).IsValid());
    EXPECT_TRUE(engine().IsDone(none));
    EXPECT_FALSE(engine().IsPlaying(none));
    EXPECT_EQ(engine().GetGroup(none), 0);
    EXPECT_FLOAT_EQ(engine().GetDuration(noData), 0.0f);
    EXPECT_FALSE(engine().Play(none, false, 0.0f));
    engine().Stop(none, 0.5f);
    engine().SetGain(none, 1.0f, 0.0f);
    engine().SetPlayPosition(none, 1.0f);
    const std::uint32_t* id = none.GetId();
    const std::uint32_t* stamp = none.GetTimeStamp();
    EXPECT_EQ(id[0], 0xFFFFFFFFu);
    EXPECT_EQ(id[1], 0xFFFFFFFFu);
    EXPECT_EQ(stamp[0], 0xFFFFFFFFu);
    EXPECT_EQ(stamp[1], 0xFFFFFFFFu);
    EXPECT_EQ(none.GetObjectPointer(), nullptr);

    // Handles of an engine that was destroyed are invalid to the next one.
    ASSERT_TRUE(engine().Initialize());
    const aurik::DataHandle data = Load(engine(), wav, 1);
    const aurik::EmitterHandle emitter = engine().CreateEmitter(data, 0, 0);
    ASSERT_TRUE(emitter.IsValid());
    aurik::Engine::DestroyInstance();
    ASSERT_TRUE(engine().Initialize());
    EXPECT_FLOAT_EQ(engine().GetDuration(data), 0.0f);
    EXPECT_FALSE(engine().Play(emitter, false, 0.0f));
    EXPECT_FALSE(engine().CreateEmitter(data, 0, 0).IsValid());
}

TEST_F(EngineTest, HandlesAreEqualByIdAndTimeStampAndShareTheirObject) {
    ASSERT_TRUE(engine().Initialize());
    const std::vector<std::uint8_t> wav = MakeWav(1, 1, 8000, 16, Pcm16({0.1f, 0.2f}));
    const aurik::DataHandle data = Load(engine(), wav, 1);
    const aurik::EmitterHandle a = engine().CreateEmitter(data, 7, 0);
    const aurik::EmitterHandle b = engine().CreateEmitter(data, 7, 0);
    aurik::EmitterHandle copy = a;
    EXPECT_TRUE(copy == a);
    EXPECT_FALSE(a == b);
    EXPECT_EQ(copy.GetObjectPointer(), a.GetObjectPointer());
    copy.SetTimeStamp(1, 2);
    EXPECT_FALSE(copy == a);
    EXPECT_EQ(copy.GetTimeStamp()[1], 2u);
    EXPECT_NE(a.GetId()[1], b.GetId()[1]);
}

TEST_F(EngineTest, KindFourAndDamagedDataAreRefusedWithAReason) {
    ASSERT_TRUE(engine().Initialize());
    const std::vector<std::uint8_t> wav = MakeWav(1, 1, 8000, 16, Pcm16({0.1f, 0.2f}));
    EXPECT_FALSE(Load(engine(), wav, 4).IsValid());
    EXPECT_NE(engine().GetLastLoadError().find("interactive-music"), std::string::npos);
    EXPECT_FALSE(Load(engine(), wav, 2).IsValid());  // WAV bytes are no Ogg stream
    EXPECT_FALSE(Load(engine(), wav, 9).IsValid());
    aurik::MemorySource source{wav.data(), wav.size(), true, false};
    EXPECT_FALSE(engine().LoadDataSource(1, &source, 1, nullptr, 1).IsValid());
    EXPECT_FALSE(engine().LoadDataSource(0, nullptr, 1, nullptr, 1).IsValid());
    const aurik::DataHandle ok = Load(engine(), wav, 1);
    EXPECT_TRUE(ok.IsValid());
    EXPECT_TRUE(engine().GetLastLoadError().empty());
    EXPECT_FLOAT_EQ(engine().GetDuration(ok), 2.0f / 8000);
}

TEST_F(EngineTest, EmitterGroupsParametersAndGainsAreKept) {
    ASSERT_TRUE(engine().Initialize());
    const std::vector<std::uint8_t> wav = MakeWav(1, 1, 8000, 16, Pcm16({0.1f, 0.2f}));
    const aurik::EmitterHandle e = engine().CreateEmitter(Load(engine(), wav, 1), 0, 0);
    EXPECT_EQ(engine().GetGroup(e), 0);
    for (const auto& [asked, kept] : {std::pair{5, 5}, {31, 31}, {32, 0}, {-1, 0}}) {
        engine().SetGroup(e, asked);
        EXPECT_EQ(engine().GetGroup(e), kept) << asked;
    }
    engine().SetEmitterParam(e, 0, -1);
    EXPECT_EQ(engine().GetEmitterParam(e), -1);
    engine().SetEmitterParam(e, 1, 9);
    EXPECT_EQ(engine().GetEmitterParam(e), -1);
    engine().SetGain(e, -3.0f, 0.0f);
    EXPECT_FLOAT_EQ(engine().GetGain(e), 0.0f);
    EXPECT_TRUE(engine().IsDone(e)) << "never played";
    EXPECT_FALSE(engine().IsPlaying(e));
}

TEST_F(EngineTest, GroupGainsAreSetByMaskAndTheUserMusicGroupsAreSilencedAndRestored) {
    engine().SetGroupGain(0x0FFFFFFEu, 3.0f, 0.0f);
    EXPECT_FLOAT_EQ(engine().GetGroupGain(0), 1.0f);
    EXPECT_FLOAT_EQ(engine().GetGroupGain(1), 3.0f);
    EXPECT_FLOAT_EQ(engine().GetGroupGain(27), 3.0f);
    EXPECT_FLOAT_EQ(engine().GetGroupGain(28), 1.0f);
    EXPECT_FLOAT_EQ(engine().GetGroupGain(32), 0.0f);
    engine().SetGroupGain(1u, -2.0f, 0.0f);
    EXPECT_FLOAT_EQ(engine().GetGroupGain(0), 0.0f);

    static int calls = 0;
    calls = 0;
    engine().SetMusicPlayerStateHook([](void* argument) -> void* {
        ++calls;
        return argument;
    });
    engine().SetGroupGain(1u, 0.8f, 0.0f);
    engine().SetUserMusicGroupMask(1);
    engine().OnUserMusicPlaying(true);
    EXPECT_EQ(calls, 1);
    engine().Update(0.1f);
    EXPECT_NEAR(engine().GetCurrentGroupGain(0), 0.8f * 0.8f, 1e-5f) << "fading out over 0.5 s";
    for (int i = 0; i < 4; ++i) engine().Update(0.1f);
    EXPECT_FLOAT_EQ(engine().GetCurrentGroupGain(0), 0.0f);
    EXPECT_FLOAT_EQ(engine().GetCurrentGroupGain(1), 3.0f) << "not in the user-music mask";
    engine().SetGroupGain(1u, 0.6f, 0.0f);  // remembered while silenced
    EXPECT_FLOAT_EQ(engine().GetCurrentGroupGain(0), 0.0f);
    EXPECT_FLOAT_EQ(engine().GetGroupGain(0), 0.6f);
    engine().OnUserMusicPlaying(false);
    EXPECT_EQ(calls, 2);
    for (int i = 0; i < 5; ++i) engine().Update(0.1f);
    EXPECT_FLOAT_EQ(engine().GetCurrentGroupGain(0), 0.6f);
}

TEST_F(EngineTest, TheTimedOutputMixesWhatItsClockSaysAndDoesNotCatchUpASuspend) {
    class Sink : public aurik::FrameSink {
    public:
        void Write(const float*, int n) override { frames += n; }
        long frames = 0;
    } sink;
    double now = 100.0;
    aurik::PacedOutput output(
        44100, &sink, [&] { return now; }, false);
    aurik::Engine::SetOutputDevice(&output);
    ASSERT_TRUE(engine().Initialize());
    EXPECT_EQ(engine().GetOutputRate(), 44100);
    output.Pump();
    EXPECT_EQ(sink.frames, 0);
    now += 0.01;
    output.Pump();
    EXPECT_EQ(sink.frames, 441);
    now += 1.0;
    output.Pump();
    EXPECT_EQ(sink.frames, 441 + 44100);
    engine().SuspendOutput();
    now += 5.0;
    output.Pump();
    engine().ResumeOutput();
    output.Pump();
    EXPECT_EQ(sink.frames, 441 + 44100) << "the suspended time is not mixed";
    now += 0.02;
    output.Pump();
    EXPECT_EQ(sink.frames, 441 + 44100 + 882);
    aurik::Engine::DestroyInstance();
}

}  // namespace
