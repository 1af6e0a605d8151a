// The sound verb: the synthesis (lengths, envelopes, gains, seeded noise),
// the WAVE file the audio engine reads, the Musepack file made through the
// encoder, and refused descriptions.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>

#include "lib/aurik/src/Decoder.h"
#include "master_libs/Kesto/testing/TempDir.h"
#include "tools/larktool/JsonFile.h"
#include "tools/larktool/SoundVerb.h"

namespace {

// Problems are recorded with EXPECT, so a failed parse or synthesis marks the test as failed but
// still returns whatever samples exist. The caller goes on, and `rate` holds what the synthesis
// stored there.
std::vector<int16_t> Synthesize(const char* text, int& rate) {
    Json::Value json;
    std::string error;
    EXPECT_TRUE(larktool::ParseJson(text, json, error)) << error;
    std::vector<int16_t> samples;
    EXPECT_TRUE(larktool::SynthesizeSound(json, samples, rate, error)) << error;
    return samples;
}

// The window is cut off at the end of the samples, and an empty one gives 0. Each sample is
// widened to int before abs, so -32768 yields 32768 without overflow.
int Peak(const std::vector<int16_t>& samples, std::size_t from, std::size_t to) {
    int peak = 0;
    for (std::size_t i = from; i < to && i < samples.size(); ++i) peak = std::max(peak, std::abs(samples[i]));
    return peak;
}

TEST(SoundVerb, PartsMixWithTheirEnvelopesAndGains) {
    int rate = 0;
    const std::vector<int16_t> tone = Synthesize(
        R"({"sampleRate": 8000, "parts": [{"start": 0.05, "duration": 0.2, "tone": {"from": 500, "to": 500},
                                            "gain": 0.5, "attack": 0.02, "release": 0.1}]})",
        rate);
    EXPECT_EQ(rate, 8000);
    ASSERT_EQ(tone.size(), 2000u);  // 0.05 s of silence, then 0.2 s
    EXPECT_EQ(Peak(tone, 0, 400), 0);
    // The attack lasts 0.02 * 8000 = 160 samples, so this window is its first eighth, held below a
    // quarter of the full gain.
    EXPECT_LT(Peak(tone, 400, 420), 16384 / 4);      // rising
    // The attack ends at 400 + 160 = 560 and the release takes the last 800 samples, from 1200, so
    // 600 to 1000 touches neither ramp.
    EXPECT_NEAR(Peak(tone, 600, 1000), 16384, 400);  // full gain between the ramps
    EXPECT_LT(Peak(tone, 1980, 2000), 16384 / 10);   // fading out
    EXPECT_LE(Peak(tone, 0, 2000), 16384);

    // Noise repeats with its seed and differs with another.
    const char* noise = R"({"sampleRate": 8000, "parts": [{"duration": 0.01, "noise": 7, "gain": 1}]})";
    const char* other = R"({"sampleRate": 8000, "parts": [{"duration": 0.01, "noise": 8, "gain": 1}]})";
    EXPECT_EQ(Synthesize(noise, rate), Synthesize(noise, rate));
    EXPECT_NE(Synthesize(noise, rate), Synthesize(other, rate));

    // Loud parts add up and clip at full scale.
    const std::vector<int16_t> loud = Synthesize(
        R"({"parts": [{"duration": 0.01, "tone": {"from": 100, "to": 100}, "gain": 1},
                      {"duration": 0.01, "tone": {"from": 100, "to": 100}, "gain": 1}]})",
        rate);
    EXPECT_EQ(rate, 44100);
    // 0.01 s at 100 Hz is one whole cycle, and two equal tones at gain 1 would sum to twice full
    // scale. Exactly 32767 also shows that no sample reached -32768, which Peak would report as
    // 32768.
    EXPECT_EQ(Peak(loud, 0, loud.size()), 32767);
}

TEST(SoundVerb, WrittenFilesDecodeInTheAudioEngine) {
    const kesto_test::TempDir dir;
    const std::string spec = dir / "coin.json";
    ASSERT_TRUE(larktool::WriteFileBytes(
        spec, std::string(R"({"parts": [{"duration": 0.15, "tone": {"from": 880, "to": 1320}, "gain": 0.6,
                                          "attack": 0.005, "release": 0.05}]})")));
    const struct {
        const char* name;
        // RunSound gets just the path, so the extension picks the format there, while the decoder
        // is told its kind here; the two must agree.
        aurik::DecoderKind kind;
    } outputs[] = {{"coin.wav", aurik::DecoderKind::Wav}, {"coin.mpc", aurik::DecoderKind::Musepack}};
    for (const auto& out : outputs) {
        SCOPED_TRACE(out.name);
        ASSERT_EQ(larktool::RunSound({"build", spec, dir / out.name}), 0);
        std::string bytes;
        ASSERT_TRUE(larktool::ReadFileBytes(dir / out.name, bytes));
        auto shared = std::make_shared<const std::vector<uint8_t>>(bytes.begin(), bytes.end());
        std::string error;
        std::unique_ptr<aurik::Decoder> decoder = aurik::Decoder::Open(out.kind, shared, &error);
        ASSERT_NE(decoder, nullptr) << error;
        EXPECT_EQ(decoder->GetChannels(), 1);
        EXPECT_EQ(decoder->GetSampleRate(), 44100);
        // 0.15 s is 6615 frames; the tolerance of 441 means that neither format has to keep the
        // exact count.
        EXPECT_NEAR(static_cast<double>(decoder->GetFrameCount()), 0.15 * 44100, 0.01 * 44100);
    }
    // No WAVE file may remain beside the Musepack one. The temporary string only gives the call
    // something to write to, and lives until the statement ends.
    EXPECT_FALSE(larktool::ReadFileBytes(dir / "coin.mpc.wav", *std::make_unique<std::string>()));
}

TEST(SoundVerb, MalformedDescriptionsAreRefused) {
    const char* const bad[] = {
        R"({"parts": []})",
        R"({"parts": [{"duration": 0.1}]})",
        R"({"parts": [{"duration": 0.1, "noise": 1, "tone": {"from": 1, "to": 1}}]})",
        R"({"parts": [{"duration": 11, "noise": 1}]})",
        R"({"parts": [{"start": 9, "duration": 2, "noise": 1}]})",
        R"({"parts": [{"duration": 0.1, "tone": {"from": 30000, "to": 1}}]})",
        R"({"parts": [{"duration": 0.1, "noise": 1, "gain": 2}]})",
        R"({"sampleRate": 100, "parts": [{"duration": 0.1, "noise": 1}]})",
        R"({"parts": [{"duration": 0.1, "noise": 1, "volume": 1}]})",
    };
    for (const char* text : bad) {
        Json::Value json;
        std::string error;
        // Each text must be valid JSON, so that the refusal below comes from the synthesis and not
        // from the parser.
        ASSERT_TRUE(larktool::ParseJson(text, json, error));
        std::vector<int16_t> samples;
        int rate = 0;
        EXPECT_FALSE(larktool::SynthesizeSound(json, samples, rate, error)) << text;
        EXPECT_FALSE(error.empty());
    }
    const kesto_test::TempDir dir;
    ASSERT_TRUE(larktool::WriteFileBytes(dir / "s.json",
                                         std::string(R"({"parts": [{"duration": 0.1, "noise": 1}]})")));
    // This description has no extra key or out-of-range value like those above, so the refusal is
    // about the output's extension.
    EXPECT_NE(larktool::RunSound({"build", dir / "s.json", dir / "s.mp3"}), 0);
}

}  // namespace
