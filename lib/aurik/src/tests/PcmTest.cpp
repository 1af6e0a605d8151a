#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "lib/aurik/src/Decoder.h"
#include "lib/aurik/src/Engine.h"
#include "lib/aurik/src/PcmDecoder.h"
#include "lib/aurik/src/Voice.h"
#include "lib/aurik/src/testing/AudioTestUtil.h"
#include "lib/aurik/src/tests/EngineFixture.h"

namespace {

using aurik::Decoder;
using aurik::DecoderKind;
using aurik::Pcm;
using aurik::PcmBudget;
using namespace aurik_test;

std::unique_ptr<Decoder> OpenTone(const char* extension, DecoderKind kind) {
    std::string error;
    auto decoder = Decoder::Open(kind, Share(ReadFile(TonePath(extension))), &error);
    EXPECT_TRUE(decoder) << extension << ": " << error;
    return decoder;
}

TEST(PcmTest, ADecodedSoundPlaysBitForBitWhatItsDecoderStreamsFromTheStartAndAfterSeeks) {
    const struct {
        const char* extension;
        DecoderKind kind;
    } cases[] = {{"wav", DecoderKind::Wav}, {"ogg", DecoderKind::Vorbis}, {"mpc", DecoderKind::Musepack}};
    auto budget = std::make_shared<PcmBudget>(std::size_t{1} << 20);
    for (const auto& c : cases) {
        std::unique_ptr<Decoder> once = OpenTone(c.extension, c.kind);
        std::unique_ptr<Decoder> streamed = OpenTone(c.extension, c.kind);
        ASSERT_TRUE(once && streamed);
        const std::shared_ptr<const Pcm> pcm = Pcm::Decode(*once, kToneRate, budget);
        ASSERT_TRUE(pcm) << c.extension;
        EXPECT_EQ(budget->Used(), 2u * kToneRate * sizeof(float)) << c.extension;
        aurik::PcmDecoder played(pcm);
        EXPECT_EQ(played.GetChannels(), 2);
        EXPECT_EQ(played.GetSampleRate(), kToneRate);
        EXPECT_EQ(played.GetFrameCount(), kToneRate) << c.extension;
        // From the start, then after jumps into the middle, to the end and back.
        for (const long seek : {-1L, 30000L, 12345L, static_cast<long>(kToneRate) - 100, 0L}) {
            if (seek >= 0) {
                ASSERT_TRUE(streamed->Seek(seek));
                ASSERT_TRUE(played.Seek(seek));
            }
            const std::vector<float> want = DecodeFrames(*streamed, 5000);
            const std::vector<float> got = DecodeFrames(played, 5000);
            ASSERT_FALSE(want.empty());
            EXPECT_EQ(got, want) << c.extension << " from " << seek;
        }
        // In place: the same frames, where the decoded sound holds them.
        played.Seek(1000);
        const float* frames = nullptr;
        EXPECT_EQ(played.ReadInPlace(&frames, 50), 50);
        EXPECT_EQ(frames, pcm->samples.data() + 2000);
        played.Seek(kToneRate - 10);
        EXPECT_EQ(played.ReadInPlace(&frames, 50), 10) << "up to the end";
        EXPECT_EQ(played.ReadInPlace(&frames, 50), 0);
        EXPECT_EQ(played.Read(nullptr, 50), 0);
        played.Seek(kToneRate + 5);
        EXPECT_EQ(played.ReadInPlace(&frames, 50), 0) << "a seek past the end is clamped to it";
    }
    EXPECT_EQ(budget->Used(), 0u) << "each sound gives its bytes back as it goes";
}

TEST(PcmTest, OnlySoundsWithinTheLengthAndTheBudgetAreDecoded) {
    const std::size_t toneBytes = 2u * kToneRate * sizeof(float);
    auto budget = std::make_shared<PcmBudget>(2 * toneBytes);
    auto decoder = OpenTone("wav", DecoderKind::Wav);
    ASSERT_TRUE(decoder);
    EXPECT_FALSE(Pcm::Decode(*decoder, kToneRate - 1, budget)) << "longer than a short sound";
    EXPECT_EQ(budget->Used(), 0u);
    EXPECT_FALSE(Pcm::Decode(*decoder, kToneRate, nullptr));

    auto first = Pcm::Decode(*OpenTone("wav", DecoderKind::Wav), kToneRate, budget);
    auto second = Pcm::Decode(*OpenTone("wav", DecoderKind::Wav), kToneRate, budget);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(budget->Used(), 2 * toneBytes);
    EXPECT_FALSE(Pcm::Decode(*OpenTone("wav", DecoderKind::Wav), kToneRate, budget)) << "the budget is spent";
    EXPECT_EQ(budget->Used(), 2 * toneBytes) << "a refused sound takes nothing";
    first.reset();
    EXPECT_EQ(budget->Used(), toneBytes);
    EXPECT_TRUE(Pcm::Decode(*OpenTone("wav", DecoderKind::Wav), kToneRate, budget)) << "room again";

    PcmBudget small(100);
    EXPECT_FALSE(small.Take(101));
    EXPECT_TRUE(small.Take(60));
    EXPECT_FALSE(small.Take(41));
    EXPECT_FALSE(small.Take(static_cast<std::size_t>(-1))) << "no wrap past the limit";
    EXPECT_TRUE(small.Take(40));
    EXPECT_EQ(small.Used(), 100u);
}

TEST(PcmTest, AWaveCutShortIsDecodedAsFarAsItPlays) {
    // The header declares 4 frames; the data holds 3 and a half.
    std::vector<std::uint8_t> wav = MakeWav(1, 1, 8000, 16, Pcm16({0.5f, -0.5f, 0.25f, 0.125f}));
    wav.pop_back();
    std::string error;
    auto decoder = Decoder::Open(DecoderKind::Wav, Share(wav), &error);
    ASSERT_TRUE(decoder) << error;
    auto pcm = Pcm::Decode(*decoder, 100, std::make_shared<PcmBudget>(1000));
    ASSERT_TRUE(pcm);
    EXPECT_EQ(pcm->frames, 3);
    EXPECT_EQ(std::vector<float>(pcm->samples.begin(), pcm->samples.begin() + 3),
              (std::vector<float>{0.5f, -0.5f, 0.25f}));
}

class DecodedSoundTest : public EngineFixture {
protected:
    DecodedSoundTest() : EngineFixture(44100) {}
};

TEST_F(DecodedSoundTest, AShortSoundIsDecodedOnceForAllItsVoicesAndFreedWithItsHandleAndVoices) {
    std::weak_ptr<const Pcm> kept;
    {
        const aurik::DataHandle tone = Load(engine(), ReadFile(TonePath("ogg")), 2);
        ASSERT_TRUE(tone.IsValid());
        ASSERT_TRUE(tone.Get()->pcm) << "a second of sound is short";
        EXPECT_FALSE(tone.Get()->bytes) << "its encoded bytes are not kept";
        kept = tone.Get()->pcm;
        const long before = kept.use_count();
        aurik::EmitterHandle a = engine().CreateEmitter(tone, 0, 0);
        aurik::EmitterHandle b = engine().CreateEmitter(tone, 0, 0);
        ASSERT_TRUE(engine().Play(a, false, 0.0f));
        ASSERT_TRUE(engine().Play(b, false, 0.0f));
        EXPECT_EQ(kept.use_count(), before + 2) << "both voices play the one decoded sound";
        const std::vector<float> out = device.Pull(1000);
        float worst = 0.0f;
        for (long i = 0; i < 1000; ++i)
            for (int ch = 0; ch < 2; ++ch)
                worst = std::max(worst, std::fabs(out[2 * i + ch] - 2 * Tone(i, ch)));
        EXPECT_LE(worst, 0.04f);
        engine().Stop(a, 0.0f);
        engine().Stop(b, 0.0f);
        device.Pull(aurik::Voice::kRampFrames + 1);
        engine().Update(0.01f);
    }
    EXPECT_TRUE(kept.expired()) << "freed once the handle and the voices are gone";
}

TEST_F(DecodedSoundTest, LongSoundsAndSoundsPastTheBudgetPlayDecodedAsTheyGo) {
    // Mono 16-bit, one frame more than a short sound holds.
    const std::size_t longFrames = aurik::Engine::kDecodedSoundBytes / sizeof(float) + 1;
    std::vector<float> ramp(longFrames);
    for (std::size_t i = 0; i < longFrames; ++i) ramp[i] = static_cast<float>(i % 1000) / 2000.0f;
    const aurik::DataHandle longSound = Load(engine(), MakeWav(1, 1, 44100, 16, Pcm16(ramp)), 1);
    ASSERT_TRUE(longSound.IsValid());
    EXPECT_FALSE(longSound.Get()->pcm);
    EXPECT_TRUE(longSound.Get()->bytes);
    aurik::EmitterHandle e = engine().CreateEmitter(longSound, 0, 0);
    engine().SetPlayPosition(e, static_cast<float>((longFrames - 500 + 0.5) / 44100));
    ASSERT_TRUE(engine().Play(e, true, 0.0f));
    const std::vector<float> out = device.Pull(aurik::Voice::kJumpFrames + 1000);
    // Past the fade in: the end of the sound, then its start again.
    for (long i = aurik::Voice::kJumpFrames; i < 1000; ++i) {
        const long at = (static_cast<long>(longFrames) - 500 + i) % static_cast<long>(longFrames);
        ASSERT_NEAR(out[2 * i], ramp[at], 1e-4f) << i;
        ASSERT_EQ(out[2 * i], out[2 * i + 1]);
    }
    engine().Stop(e, 0.0f);

    // The short sounds of the budget are decoded; the next one is not, and plays all the same.
    const std::vector<std::uint8_t> full = MakeWav(
        1, 1, 44100, 16, Pcm16(std::vector<float>(aurik::Engine::kDecodedSoundBytes / sizeof(float), 0.25f)));
    std::vector<aurik::DataHandle> loaded;
    for (std::size_t i = 0; i < aurik::Engine::kDecodedBytes / aurik::Engine::kDecodedSoundBytes; ++i) {
        loaded.push_back(Load(engine(), full, 1));
        ASSERT_TRUE(loaded.back().Get()->pcm) << i;
    }
    const aurik::DataHandle past = Load(engine(), full, 1);
    ASSERT_TRUE(past.IsValid());
    EXPECT_FALSE(past.Get()->pcm);
    ASSERT_TRUE(engine().Play(engine().CreateEmitter(past, 0, 0), false, 0.0f));
    EXPECT_FLOAT_EQ(device.Pull(aurik::Voice::kRampFrames + 10)[2 * aurik::Voice::kRampFrames + 2], 0.25f);
    loaded.pop_back();
    EXPECT_TRUE(Load(engine(), full, 1).Get()->pcm) << "a freed sound makes room";
}

}  // namespace
