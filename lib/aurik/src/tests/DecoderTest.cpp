#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "lib/aurik/src/Decoder.h"
#include "lib/aurik/src/tests/AudioTestUtil.h"

namespace {

using aurik::Decoder;
using aurik::DecoderKind;
using namespace aurik_test;

aurik::Bytes Share(std::vector<std::uint8_t> bytes) {
    return std::make_shared<const std::vector<std::uint8_t>>(std::move(bytes));
}

std::vector<float> DecodeAll(Decoder& d, long limit) {
    std::vector<float> all;
    std::vector<float> block(1000 * 2);
    for (int got;
         static_cast<long>(all.size()) / d.GetChannels() < limit && (got = d.Read(block.data(), 1000)) > 0;)
        all.insert(all.end(), block.begin(), block.begin() + got * d.GetChannels());
    return all;
}

TEST(DecoderTest, TheGeneratedToneDecodesToItsSamplesInEveryFormat) {
    const struct {
        const char* extension;
        DecoderKind kind;
        float tolerance;
    } cases[] = {
        {"wav", DecoderKind::Wav, 1.0f / 32767},
        {"ogg", DecoderKind::Vorbis, 0.02f},
        {"mpc", DecoderKind::Musepack, 0.02f},
    };
    for (const auto& c : cases) {
        std::string error;
        auto decoder = Decoder::Open(c.kind, Share(ReadFile(TonePath(c.extension))), &error);
        ASSERT_TRUE(decoder) << c.extension << ": " << error;
        EXPECT_EQ(decoder->GetChannels(), 2) << c.extension;
        EXPECT_EQ(decoder->GetSampleRate(), kToneRate) << c.extension;
        EXPECT_EQ(decoder->GetFrameCount(), kToneRate) << c.extension;
        const std::vector<float> pcm = DecodeAll(*decoder, 1 << 20);
        ASSERT_EQ(pcm.size(), 2u * kToneRate) << c.extension;
        float worst = 0.0f;
        for (long i = 0; i < kToneRate; ++i)
            for (int ch = 0; ch < 2; ++ch) worst = std::max(worst, std::fabs(pcm[2 * i + ch] - Tone(i, ch)));
        EXPECT_LE(worst, c.tolerance + 1e-6f) << c.extension;
    }
}

}  // namespace
