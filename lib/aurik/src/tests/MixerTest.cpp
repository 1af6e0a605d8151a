#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>

#include "lib/aurik/src/Decoder.h"
#include "lib/aurik/src/Engine.h"
#include "lib/aurik/src/Voice.h"
#include "lib/aurik/src/testing/AudioTestUtil.h"
#include "lib/aurik/src/tests/EngineFixture.h"

namespace {

using aurik::EmitterState;
using namespace aurik_test;

constexpr int kRamp = aurik::Voice::kRampFrames;  // the mixer's gain ramp, in output frames
constexpr int kJump = aurik::Voice::kJumpFrames;  // the fades around a jump

class MixerTest : public EngineFixture {
protected:
    MixerTest() : EngineFixture(44100) {}

    // A mono sound holding `level` for `seconds` at 44100 Hz.
    aurik::DataHandle Constant(float level, float seconds) {
        const auto frames = static_cast<std::size_t>(seconds * 44100);
        return Load(engine(), MakeWav(1, 1, 44100, 16, Pcm16(std::vector<float>(frames, level))), 1);
    }
    aurik::EmitterHandle Start(const aurik::DataHandle& data, int group, bool loop = true,
                               float fadeIn = 0.0f) {
        aurik::EmitterHandle e = engine().CreateEmitter(data, 0, 0);
        engine().SetGroup(e, group);
        EXPECT_TRUE(engine().Play(e, loop, fadeIn));
        return e;
    }
    // The left sample of the last frame of a pull of `frames`.
    float Level(int frames) { return device.Pull(frames)[2 * static_cast<std::size_t>(frames) - 2]; }
};

TEST_F(MixerTest, TheToneIsPlayedAsDecodedAndEndsOnTime) {
    const struct {
        const char* extension;
        int kind;
        float tolerance;
    } cases[] = {{"wav", 1, 1.0f / 32767}, {"ogg", 2, 0.02f}, {"mpc", 3, 0.02f}};
    for (const auto& c : cases) {
        const aurik::DataHandle data = Load(engine(), ReadFile(TonePath(c.extension)), c.kind);
        ASSERT_TRUE(data.IsValid()) << c.extension << engine().GetLastLoadError();
        EXPECT_FLOAT_EQ(engine().GetDuration(data), 1.0f) << c.extension;
        const aurik::EmitterHandle e = Start(data, 1, false);
        EXPECT_TRUE(engine().IsPlaying(e));
        const std::vector<float> out = device.Pull(kToneRate);
        float worst = 0.0f;
        for (long i = 0; i < kToneRate; ++i)
            for (int ch = 0; ch < 2; ++ch) worst = std::max(worst, std::fabs(out[2 * i + ch] - Tone(i, ch)));
        EXPECT_LE(worst, c.tolerance + 1e-6f) << c.extension;
        EXPECT_TRUE(engine().IsDone(e)) << c.extension << ": done with its last frame";
        const std::vector<float> after = device.Pull(100);
        EXPECT_EQ(*std::max_element(after.begin(), after.end()), 0.0f) << c.extension;
        engine().Update(0.0f);
        EXPECT_EQ(engine().GetState(e), EmitterState::Stopped) << c.extension;
    }
}

TEST_F(MixerTest, SoundsAreResampledToTheOutputRateAndMonoReachesBothSides) {
    aurik::Engine::DestroyInstance();
    ManualDevice fast(48000);
    aurik::Engine::SetOutputDevice(&fast);
    ASSERT_TRUE(engine().Initialize());
    Start(Load(engine(), ReadFile(TonePath("wav")), 1), 1, false);
    const std::vector<float> out = fast.Pull(48100);
    // Between the source's frames the tone itself: the filter's pass band is
    // flat and its start and end ring for less than 64 frames.
    float worst = 0.0f;
    for (long j = 64; j < 47936; ++j)
        for (int ch = 0; ch < 2; ++ch)
            worst = std::max(worst, std::fabs(out[2 * j + ch] - ToneAt(j * 44100.0 / 48000.0, ch)));
    EXPECT_LT(worst, 2e-4f);
    EXPECT_EQ(out[2 * 48050], 0.0f) << "one second of source is 48000 output frames";

    std::vector<float> half(2205, 0.25f);
    Start(Load(engine(), MakeWav(1, 1, 22050, 16, Pcm16(half)), 1), 1, true);
    const std::vector<float> mono = fast.Pull(64);
    EXPECT_NEAR(mono[126], 0.25f, 1e-4f);
    EXPECT_NEAR(mono[127], 0.25f, 1e-4f);
    aurik::Engine::DestroyInstance();  // before the device goes
}

TEST_F(MixerTest, FadesReachTheirGainOnUpdateTime) {
    const aurik::EmitterHandle e = Start(Constant(0.5f, 0.2f), 1, true, 0.5f);
    EXPECT_FLOAT_EQ(Level(256), 0.0f) << "a fade-in starts from silence";
    for (int step = 1; step <= 5; ++step) {
        engine().Update(0.1f);
        EXPECT_NEAR(Level(kRamp), 0.5f * 0.2f * step, 1e-3f) << step;
    }
    engine().Update(0.1f);
    EXPECT_NEAR(Level(kRamp), 0.5f, 1e-3f) << "the fade stops at its gain";

    engine().SetGain(e, 0.5f, 0.2f);  // from 1 to 0.5
    engine().Update(0.1f);
    EXPECT_NEAR(Level(kRamp), 0.5f * 0.75f, 1e-3f);
    engine().Update(0.1f);
    EXPECT_NEAR(Level(kRamp), 0.25f, 1e-3f);

    engine().SetMasterGain(0.5f, 0.0f);
    EXPECT_NEAR(Level(kRamp), 0.125f, 1e-3f);
    engine().SetGroupGain(1u << 1, 2.0f, 0.0f);
    EXPECT_NEAR(Level(kRamp), 0.25f, 1e-3f);

    engine().Stop(e, 0.3f);
    EXPECT_TRUE(engine().IsPlaying(e)) << "still fading out";
    engine().Update(0.1f);
    EXPECT_NEAR(Level(kRamp), 0.25f * 2 / 3, 1e-3f);
    engine().Update(0.1f);
    EXPECT_FALSE(engine().IsDone(e));
    engine().Update(0.1f);
    EXPECT_TRUE(engine().IsDone(e)) << "done when the fade has run";
    EXPECT_FLOAT_EQ(Level(kRamp + 1), 0.0f);
}

TEST_F(MixerTest, PauseGroupSilencesExactlyTheGroupsOfTheMaskAndResumeGroupBringsThemBack) {
    Start(Constant(0.1f, 0.1f), 0);
    const aurik::EmitterHandle three = Start(Constant(0.2f, 0.1f), 3);
    Start(Constant(0.4f, 0.1f), 5);
    EXPECT_NEAR(Level(64), 0.7f, 1e-3f);

    engine().PauseGroup(1u | 1u << 5, 0.0f);
    EXPECT_NEAR(Level(kRamp + 1), 0.2f, 1e-3f) << "ramped down, no click";
    EXPECT_NEAR(Level(4410), 0.2f, 1e-3f);
    EXPECT_EQ(engine().GetState(three), EmitterState::Playing);

    engine().PauseGroup(1u << 3, 0.2f);  // fades, then pauses
    engine().Update(0.1f);
    EXPECT_NEAR(Level(kRamp), 0.1f, 1e-3f);
    EXPECT_EQ(engine().GetState(three), EmitterState::Pausing);
    EXPECT_TRUE(engine().IsPlaying(three)) << "audible while it fades";
    engine().Update(0.1f);
    EXPECT_EQ(engine().GetState(three), EmitterState::Paused);
    EXPECT_FALSE(engine().IsPlaying(three));
    EXPECT_FALSE(engine().IsDone(three));
    EXPECT_FLOAT_EQ(Level(kRamp + 1), 0.0f);

    engine().ResumeGroup(0xFFFFFFFFu, 0.0f);
    EXPECT_NEAR(Level(kRamp + 1), 0.7f, 1e-3f);
}

TEST_F(MixerTest, ALoopingEmitterLoopsWithoutAClick) {
    const aurik::DataHandle tone = Load(engine(), ReadFile(TonePath("wav")), 1);
    const aurik::EmitterHandle e = Start(tone, 1, true);
    const std::vector<float> out = device.Pull(kToneRate * 5 / 2);
    // The steepest step of the tone: 2 pi f / rate x amplitude, per channel.
    const float steepest[2] = {static_cast<float>(2 * M_PI * 441 / kToneRate * 0.5),
                               static_cast<float>(2 * M_PI * 882 / kToneRate * 0.25)};
    for (std::size_t i = 2; i < out.size(); ++i)
        ASSERT_LE(std::fabs(out[i] - out[i - 2]), steepest[i % 2] + 1e-3f) << "frame " << i / 2;
    for (long i = 0; i < 100; ++i) {
        ASSERT_NEAR(out[2 * (kToneRate + i)], Tone(i, 0), 1e-4f);
        ASSERT_NEAR(out[2 * (2 * kToneRate + i) + 1], Tone(i, 1), 1e-4f);
    }
    EXPECT_TRUE(engine().IsPlaying(e));
}

TEST_F(MixerTest, PlayStartsAtThePlayPositionAndAStoppedEmitterPlaysAgainFromTheStart) {
    const aurik::DataHandle tone = Load(engine(), ReadFile(TonePath("wav")), 1);
    aurik::EmitterHandle e = engine().CreateEmitter(tone, 0, 0);
    engine().SetPlayPosition(e, 0.5f);
    engine().Play(e, false, 0.0f);
    // A start within the sound fades in over kJump frames, then plays on from there.
    std::vector<float> out = device.Pull(kJump + 10);
    for (long i = kJump; i < kJump + 10; ++i) EXPECT_NEAR(out[2 * i], Tone(kToneRate / 2 + i, 0), 1e-4f);

    // While playing, a jump: fades out where it was, jumps (its first frame
    // silent) and fades in.
    engine().SetPlayPosition(e, 0.25f);
    out = device.Pull(2 * kJump + 10);
    for (long i = 0; i < 10; ++i)
        EXPECT_NEAR(out[2 * (2 * kJump + i)], Tone(kToneRate / 4 + kJump + 1 + i, 0), 1e-4f);

    engine().Stop(e, 0.0f);
    EXPECT_TRUE(engine().IsDone(e));
    device.Pull(kRamp + 1);
    engine().Update(0.01f);
    engine().Play(e, false, 0.0f);
    out = device.Pull(10);
    for (long i = 0; i < 10; ++i) EXPECT_NEAR(out[2 * i], Tone(i, 0), 1e-4f);
}

TEST_F(MixerTest, AVoiceSoundsTheSameBitForBitHoweverTheOutputIsCutIntoBlocks) {
    // Fades, ramps, jumps (one during another's fade out), a pause and resume,
    // silence at gain 0, stops and loops, at the same output frames each run.
    const std::vector<std::uint8_t> wav = ReadFile(TonePath("wav"));
    const std::vector<std::uint8_t> ogg = ReadFile(TonePath("ogg"));
    const std::vector<std::uint8_t> mono = MakeWav(1, 1, 44100, 16, Pcm16(std::vector<float>(22050, 0.3f)));
    constexpr int kTotal = 50000;
    auto run = [&](const std::vector<int>& pulls) {
        aurik::Engine::DestroyInstance();
        EXPECT_TRUE(engine().Initialize());
        aurik::Engine& en = engine();
        aurik::EmitterHandle a = Start(Load(en, wav, 1), 1, true, 0.05f);
        aurik::EmitterHandle b = Start(Load(en, mono, 1), 2, false);
        aurik::EmitterHandle c = en.CreateEmitter(Load(en, ogg, 2), 0, 0);
        en.SetGroup(c, 3);
        en.SetPlayPosition(c, 0.3f);
        EXPECT_TRUE(en.Play(c, true, 0.0f));
        std::multimap<int, std::function<void()>> events = {
            {3000, [&] { en.SetGain(a, 0.4f, 0.1f); }},   {7000, [&] { en.SetPlayPosition(a, 0.7f); }},
            {7100, [&] { en.SetPlayPosition(a, 0.2f); }}, {12000, [&] { en.PauseGroup(1u << 3, 0.0f); }},
            {15000, [&] { en.SetGain(b, 0.0f, 0.0f); }},  {20000, [&] { en.ResumeGroup(1u << 3, 0.05f); }},
            {21000, [&] { en.SetGain(b, 1.0f, 0.02f); }}, {30000, [&] { en.Stop(a, 0.1f); }},
            {40000, [&] { en.Stop(c, 0.0f); }},           {45000, [&] { en.SetMasterGain(0.5f, 0.1f); }},
        };
        for (int at = 2205; at < kTotal; at += 2205) events.emplace(at, [&] { en.Update(0.05f); });
        std::vector<float> all;
        for (std::size_t p = 0; static_cast<int>(all.size()) < 2 * kTotal; ++p) {
            const int frame = static_cast<int>(all.size()) / 2;
            for (auto e = events.find(frame); e != events.end() && e->first == frame; ++e) e->second();
            const auto next = events.upper_bound(frame);
            const int until = next == events.end() ? kTotal : next->first;
            const std::vector<float> out = device.Pull(std::min(pulls[p % pulls.size()], until - frame));
            all.insert(all.end(), out.begin(), out.end());
        }
        return all;
    };
    const std::vector<float> frameByFrame = run({1});
    EXPECT_GT(*std::max_element(frameByFrame.begin(), frameByFrame.end()), 0.3f);
    EXPECT_GT(*std::max_element(frameByFrame.begin() + 2 * 35000, frameByFrame.begin() + 2 * 38000), 0.2f)
        << "the looping voice plays on after the others have ended";
    for (const std::vector<int>& pulls : {std::vector<int>{512}, {7, 300, 1, 129, 2048, 255, 64}, {kTotal}}) {
        const std::vector<float> cut = run(pulls);
        ASSERT_EQ(cut.size(), frameByFrame.size());
        const auto differs = std::mismatch(cut.begin(), cut.end(), frameByFrame.begin());
        EXPECT_EQ(differs.first - cut.begin(), static_cast<long>(cut.size()))
            << "pulls of " << pulls[0] << "..., sample " << (differs.first - cut.begin());
    }
}

TEST(VoiceTest, APausedVoiceIsHeldWhereItWasAndAStoppedOneEndsOnceItsRampIsDown) {
    // A mono saw, so every frame tells where in the sound it is.
    std::vector<float> saw(5000);
    for (std::size_t i = 0; i < saw.size(); ++i) saw[i] = static_cast<float>(i % 1000) / 2000.0f;
    const auto bytes =
        std::make_shared<const std::vector<std::uint8_t>>(MakeWav(1, 1, 44100, 16, Pcm16(saw)));
    for (const int pull : {1, 7, 1000}) {
        aurik::Voice voice(aurik::Decoder::Open(aurik::DecoderKind::Wav, bytes, nullptr));
        std::vector<float> out;
        // Mixes `frames` frames in pulls; true once the voice has ended.
        auto mix = [&](int frames) {
            bool ended = false;
            for (int done = 0; done < frames; done += pull) {
                const int n = std::min(pull, frames - done);
                std::vector<float> block(2 * static_cast<std::size_t>(n));
                voice.Sync();
                ended = voice.Mix(block.data(), n);
                out.insert(out.end(), block.begin(), block.begin() + 2 * n);
            }
            return ended;
        };
        voice.control = {0.5f, true, true, false, -1};
        EXPECT_FALSE(mix(300));
        EXPECT_NEAR(out[2 * 299], 0.5f * saw[299], 1e-4f) << pull;
        voice.control.running = false;
        EXPECT_FALSE(mix(kRamp + 500)) << "held, not ended";
        // The ramp down plays kRamp - 1 frames; its last step is silent and holds.
        const int heldAt = 300 + kRamp - 1;
        EXPECT_GT(out[2 * (heldAt - 1)], 0.0f) << pull;
        EXPECT_EQ(*std::max_element(out.begin() + 2 * heldAt, out.end()), 0.0f) << pull;
        voice.control.running = true;
        const std::size_t resumed = out.size() / 2;
        EXPECT_FALSE(mix(kRamp + 10));
        EXPECT_NEAR(out[2 * (resumed + kRamp + 5)], 0.5f * saw[heldAt + kRamp + 5], 1e-4f) << pull;
        voice.control.stop = true;
        EXPECT_TRUE(mix(kRamp)) << "ended with the ramp's last frame, pulls of " << pull;
    }
}

}  // namespace
