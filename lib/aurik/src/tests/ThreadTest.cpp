#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "lib/aurik/src/Engine.h"
#include "lib/aurik/src/PacedOutput.h"
#include "lib/aurik/src/testing/AudioTestUtil.h"

namespace {

using namespace aurik_test;

class CountingSink : public aurik::FrameSink {
public:
    void Write(const float* stereo, int count) override {
        float loudest = 0.0f;
        for (int i = 0; i < 2 * count; ++i) loudest = std::max(loudest, std::fabs(stereo[i]));
        if (loudest > 0.0f) heard = true;
        frames += count;
    }
    std::atomic<long long> frames{0};
    std::atomic<bool> heard{false};
};

// The game thread drives the engine while the output thread mixes.
TEST(ThreadTest, TheGameThreadDrivesTheEngineWhileTheOutputThreadMixes) {
    CountingSink sink;
    aurik::PacedOutput output(48000, &sink, nullptr, true);
    aurik::Engine::DestroyInstance();
    aurik::Engine::SetOutputDevice(&output);
    aurik::Engine& engine = *aurik::Engine::GetInstance();
    const auto start = std::chrono::steady_clock::now();  // the output starts with the engine
    ASSERT_TRUE(engine.Initialize());
    const aurik::DataHandle tone = Load(engine, ReadFile(TonePath("wav")), 1);
    const aurik::DataHandle ogg = Load(engine, ReadFile(TonePath("ogg")), 2);
    ASSERT_TRUE(tone.IsValid() && ogg.IsValid());

    std::vector<aurik::EmitterHandle> emitters;
    for (int frame = 0; frame < 40; ++frame) {
        aurik::EmitterHandle e = engine.CreateEmitter(frame % 2 ? tone : ogg, 0, 0);
        engine.SetGroup(e, frame % 4);
        engine.Play(e, frame % 3 == 0, 0.05f);
        engine.SetGain(e, 0.5f, 0.1f);
        emitters.push_back(e);
        if (frame % 5 == 0) engine.PauseGroup(1u << (frame % 4), 0.02f);
        if (frame % 5 == 2) engine.ResumeGroup(0xFu, 0.02f);
        if (frame % 7 == 0) engine.Stop(emitters[frame / 2], 0.0f);
        if (frame % 11 == 0) {
            engine.SuspendOutput();
            engine.ResumeOutput();
        }
        engine.SetPlayPosition(emitters[frame / 3], 0.25f);
        engine.SetMasterGain(0.5f + 0.01f * frame, 0.05f);
        engine.Update(0.016f);
        engine.IsDone(emitters[frame / 2]);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    for (auto& e : emitters) engine.Stop(e, 0.0f);
    // Every voice ends and comes back to be freed within a few blocks.
    for (int i = 0;
         i < 400 && !std::all_of(emitters.begin(), emitters.end(), [&](auto& e) { return engine.IsDone(e); });
         ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    aurik::Engine::DestroyInstance();
    // Judged once the output has stopped: it mixes on until then.
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    aurik::Engine::SetOutputDevice(nullptr);

    aurik::Engine& next = *aurik::Engine::GetInstance();
    for (auto& e : emitters) EXPECT_TRUE(next.IsDone(e)) << "a destroyed engine's handles are done";
    aurik::Engine::DestroyInstance();
    EXPECT_TRUE(sink.heard);
    EXPECT_GT(sink.frames, 0);
    EXPECT_LE(sink.frames, static_cast<long long>(seconds * 48000) + 512) << "never ahead of the clock";
}

}  // namespace
