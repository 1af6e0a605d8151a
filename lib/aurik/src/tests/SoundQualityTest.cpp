// The engine's output judged as a sound engineer would: tones played through
// the mixer into a device the test pulls, measured at the frequencies where
// the faults would show (a windowed single-frequency transform).

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstring>
#include <vector>

#include "lib/aurik/src/Engine.h"
#include "lib/aurik/src/Limiter.h"
#include "lib/aurik/src/Voice.h"
#include "lib/aurik/src/testing/AudioTestUtil.h"
#include "lib/aurik/src/tests/EngineFixture.h"

namespace {

using namespace aurik_test;

constexpr int kOutputRate = 48000;

// The amplitude of the `hz` component of one channel of `stereo` over
// `count` frames from `first`, under a 4-term Blackman-Harris window (side
// lobes 92 dB down, so a strong tone does not hide a weak one far from it).
double Amplitude(const std::vector<float>& stereo, int channel, long first, int count, double hz) {
    std::complex<double> sum = 0.0;
    double weights = 0.0;
    for (int n = 0; n < count; ++n) {
        const double x = 2 * M_PI * n / (count - 1);
        const double w =
            0.35875 - 0.48829 * std::cos(x) + 0.14128 * std::cos(2 * x) - 0.01168 * std::cos(3 * x);
        const double angle = 2 * M_PI * hz * n / kOutputRate;
        sum += w * static_cast<double>(stereo[2 * (first + n) + channel]) *
               std::complex<double>(std::cos(angle), -std::sin(angle));
        weights += w;
    }
    return 2 * std::abs(sum) / weights;
}

double Decibels(double ratio) {
    return 20 * std::log10(std::max(ratio, 1e-12));
}

// A mono float WAVE file of a sine.
std::vector<std::uint8_t> FloatSine(int rate, double hz, double amplitude, double seconds) {
    std::vector<float> samples(static_cast<std::size_t>(rate * seconds));
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<float>(amplitude * std::sin(2 * M_PI * hz * static_cast<double>(i) / rate));
    std::vector<std::uint8_t> bytes(4 * samples.size());
    std::memcpy(bytes.data(), samples.data(), bytes.size());
    return MakeWav(3, 1, rate, 32, bytes);
}

class SoundQualityTest : public EngineFixture {
protected:
    SoundQualityTest() : EngineFixture(kOutputRate) {}
    aurik::EmitterHandle Play(const std::vector<std::uint8_t>& wav, float gain, bool loop = false) {
        const aurik::DataHandle data = Load(engine(), wav, 1);
        EXPECT_TRUE(data.IsValid()) << engine().GetLastLoadError();
        aurik::EmitterHandle e = engine().CreateEmitter(data, 0, 0);
        engine().SetGain(e, gain, 0.0f);
        EXPECT_TRUE(engine().Play(e, loop, 0.0f));
        return e;
    }
};

// Where a source rate's mirror images of a tone land at the output rate:
// k x rate +- hz for the first images, folded into the output's band.
std::vector<double> Mirrors(int rate, double hz) {
    std::vector<double> out;
    for (int k = 1; k <= 2; ++k)
        for (double image : {k * rate - hz, k * rate + hz}) {
            double folded = std::fmod(image, kOutputRate);
            if (folded > kOutputRate / 2) folded = kOutputRate - folded;
            if (std::fabs(folded - hz) > 100 && folded > 100) out.push_back(folded);
        }
    return out;
}

TEST_F(SoundQualityTest, ResampledTonesKeepTheirLevelAndLeaveNoMirrorsOrFoldBack) {
    const struct {
        int rate;
        double hz;
    } cases[] = {
        {22050, 1000}, {22050, 5000},  {22050, 9000},                                   // up, mirrors
        {44100, 100},  {44100, 1000},  {44100, 10000}, {44100, 15000}, {44100, 18000},  // the pass band
        {96000, 1000}, {96000, 10000}, {96000, 18000},                                  // down
    };
    constexpr double kAmplitude = 0.5;
    constexpr long kFirst = 2000;  // past the start
    constexpr int kCount = 8192;
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.rate << " Hz source, " << c.hz << " Hz tone");
        Play(FloatSine(c.rate, c.hz, kAmplitude, 0.25), 1.0f);
        const std::vector<float> out = device.Pull(kFirst + kCount);
        const double level = Amplitude(out, 0, kFirst, kCount, c.hz);
        EXPECT_NEAR(Decibels(level / kAmplitude), 0.0, 0.5) << "pass band not flat";
        for (double mirror : Mirrors(c.rate, c.hz))
            EXPECT_LT(Decibels(Amplitude(out, 0, kFirst, kCount, mirror) / level), -70.0)
                << "mirror at " << mirror << " Hz";
        device.Pull(kOutputRate / 4);  // to the end of the sound
        engine().Update(0.0f);
    }

    // Above the output's Nyquist frequency a 96 kHz source's content is
    // removed, not folded back into the band.
    for (double hz : {26000.0, 30000.0, 40000.0}) {
        SCOPED_TRACE(testing::Message() << hz << " Hz from 96 kHz");
        Play(FloatSine(96000, hz, kAmplitude, 0.25), 1.0f);
        const std::vector<float> out = device.Pull(kFirst + kCount);
        EXPECT_LT(Decibels(Amplitude(out, 0, kFirst, kCount, kOutputRate - hz) / kAmplitude), -70.0);
        device.Pull(kOutputRate / 4);
        engine().Update(0.0f);
    }
}

// The bus's filter runs on across mix blocks and across a voice's loop: a
// looping tone resampled is the tone itself, through every loop.
TEST_F(SoundQualityTest, ALoopingSoundIsSeamlessThroughTheResampler) {
    Play(ReadFile(TonePath("wav")), 1.0f, true);
    std::vector<float> out;
    for (int block : {1000, 37, 48000, 4096, 60000}) {
        const std::vector<float> more = device.Pull(block);
        out.insert(out.end(), more.begin(), more.end());
    }
    float worst = 0.0f;
    for (std::size_t j = 64; j < out.size() / 2; ++j)
        for (int ch = 0; ch < 2; ++ch)
            worst = std::max(worst, std::fabs(out[2 * j + ch] - ToneAt(j * 44100.0 / kOutputRate, ch)));
    EXPECT_LT(worst, 2e-4f) << "over " << out.size() / 2 / kOutputRate << " loops";
}

TEST_F(SoundQualityTest, SixteenBitSoundsAtTheOutputRateAndGainOneComeOutBitExact) {
    // Every 16-bit value, full scale both ways included.
    std::vector<std::uint8_t> pcm;
    for (int s = -32768; s <= 32767; ++s) {
        pcm.push_back(static_cast<std::uint8_t>(s & 0xFF));
        pcm.push_back(static_cast<std::uint8_t>((s >> 8) & 0xFF));
    }
    Play(MakeWav(1, 1, kOutputRate, 16, pcm), 1.0f);
    const std::vector<float> out = device.Pull(65536);
    for (int i = 0; i < 65536; ++i) {
        ASSERT_EQ(out[2 * i] * 32768.0f, static_cast<float>(i - 32768)) << i;
        ASSERT_EQ(out[2 * i + 1], out[2 * i]) << i;
    }
}

TEST_F(SoundQualityTest, AFloatSoundAboveFullScaleAtHalfGainIsTheCleanTone) {
    // 1.5 at gain 0.5: the clean tone at 0.75, at the output rate and resampled.
    for (int rate : {kOutputRate, 44100}) {
        SCOPED_TRACE(rate);
        Play(FloatSine(rate, 1000, 1.5, 0.25), 0.5f);
        const std::vector<float> out = device.Pull(10192);
        EXPECT_NEAR(Decibels(Amplitude(out, 0, 2000, 8192, 1000) / 0.75), 0.0, 0.1);
        // Nothing else: what differs from the tone is 70 dB down.
        double residue = 0.0;
        for (int n = 2000; n < 10192; ++n) {
            const double t = static_cast<double>(n) / kOutputRate;
            residue = std::max(residue, std::fabs(out[2 * n] - 0.75 * std::sin(2 * M_PI * 1000 * t)));
        }
        EXPECT_LT(Decibels(residue / 0.75), -70.0);
        device.Pull(kOutputRate / 4);
        engine().Update(0.0f);
    }
}

// A jump while playing, and a start within the sound, are never steeper
// than the sound itself: the largest step between frames is the tone's own.
TEST_F(SoundQualityTest, JumpsAndStartsWithinTheSoundAreNoSteeperThanTheSound) {
    const std::vector<std::uint8_t> tone = ReadFile(TonePath("wav"));
    for (int rate : {kToneRate, kOutputRate}) {
        SCOPED_TRACE(rate);
        aurik::Engine::DestroyInstance();
        ManualDevice at(rate);
        aurik::Engine::SetOutputDevice(&at);
        ASSERT_TRUE(engine().Initialize());
        // From silence before the first frame, or from frame `first` on.
        auto steepest = [&](const std::vector<float>& out, int channel, std::size_t first = 0) {
            double worst = first == 0 ? std::fabs(out[static_cast<std::size_t>(channel)]) : 0.0;
            for (std::size_t i = 2 * std::max<std::size_t>(first, 1) + channel; i < out.size(); i += 2)
                worst = std::max(worst, static_cast<double>(std::fabs(out[i] - out[i - 2])));
            return worst;
        };
        const aurik::DataHandle data = Load(engine(), tone, 1);
        aurik::EmitterHandle e = engine().CreateEmitter(data, 0, 0);
        // The tone's own steepest step at this rate, past its first frames
        // (resampled, the tone's abrupt start rings for a few).
        ASSERT_TRUE(engine().Play(e, false, 0.0f));
        std::vector<float> out = at.Pull(rate / 10);
        const double own[2] = {steepest(out, 0, 64), steepest(out, 1, 64)};
        EXPECT_NEAR(own[0], 2 * M_PI * 441 / rate * 0.5, 1e-4);
        EXPECT_NEAR(own[1], 2 * M_PI * 882 / rate * 0.25, 1e-4);
        engine().Stop(e, 0.0f);
        at.Pull(rate / 20);  // silent from here on
        engine().Update(0.0f);
        // A quarter second in, the left tone is at its peak and the right one at zero, falling.
        engine().SetPlayPosition(e, 0.25f);
        ASSERT_TRUE(engine().Play(e, true, 0.0f));
        out = at.Pull(rate / 10);
        for (int ch = 0; ch < 2; ++ch)
            EXPECT_LE(steepest(out, ch), own[ch] + 1e-6) << "start, channel " << ch;
        // To the opposite phase, mid-block.
        std::vector<float> more = at.Pull(37);
        out.insert(out.end(), more.begin(), more.end());
        engine().SetPlayPosition(e, 0.25f + 0.5f / 441);
        more = at.Pull(rate / 10);
        out.insert(out.end(), more.begin(), more.end());
        for (int ch = 0; ch < 2; ++ch) EXPECT_LE(steepest(out, ch), own[ch] + 1e-6) << "jump, channel " << ch;
        aurik::Engine::DestroyInstance();
    }
}

// 32 voices at gain 1 sum to far beyond full scale: the limiter turns the
// mix down as a whole instead of clipping it. Played twice, at gain 1 and at
// 1/32 (where the sum stays within full scale and is exact), each output
// frame must be the plain sum times one gain for both channels, a gain that
// never rises faster than the release allows, with no sample beyond ±1.
TEST_F(SoundQualityTest, ThirtyTwoVoicesAtGainOneAreLimitedNotClipped) {
    constexpr int kVoices = 32;
    constexpr int kFrames = kOutputRate * 5 / 4;
    std::vector<std::vector<std::uint8_t>> sounds;
    for (int v = 0; v < kVoices; ++v) {
        std::vector<float> stereo(2 * static_cast<std::size_t>(kOutputRate / 2));
        for (std::size_t i = 0; i < stereo.size() / 2; ++i) {
            const double t = static_cast<double>(i) / kOutputRate;
            stereo[2 * i] = static_cast<float>(0.9 * std::sin(2 * M_PI * (110 + 37 * v) * t + v));
            stereo[2 * i + 1] = static_cast<float>(0.6 * std::sin(2 * M_PI * (220 + 53 * v) * t));
        }
        sounds.push_back(MakeWav(1, 2, kOutputRate, 16, Pcm16(stereo)));
    }
    // All start together; after 0.3 s all but one stop, and the gain comes back.
    auto render = [&](float gain) {
        std::vector<aurik::EmitterHandle> voices;
        for (const auto& s : sounds) voices.push_back(Play(s, gain, true));
        std::vector<float> out = device.Pull(kOutputRate * 3 / 10);
        for (int v = 1; v < kVoices; ++v) engine().Stop(voices[v], 0.0f);
        const std::vector<float> rest = device.Pull(kFrames - kOutputRate * 3 / 10);
        out.insert(out.end(), rest.begin(), rest.end());
        engine().Stop(voices[0], 0.0f);
        device.Pull(2 * aurik::Voice::kRampFrames);
        engine().Update(0.0f);
        return out;
    };
    const std::vector<float> quiet = render(1.0f / kVoices);
    aurik::Engine::DestroyInstance();
    ASSERT_TRUE(engine().Initialize());  // a fresh limiter
    const std::vector<float> loud = render(1.0f);

    const float release = aurik::Limiter(kOutputRate).GetReleaseStep();
    double previous = 1.0;
    int previousFrame = 0;
    double lowest = 1.0;
    for (int i = 0; i < kFrames; ++i) {
        const float* y = &loud[2 * static_cast<std::size_t>(i)];
        ASSERT_LE(std::max(std::fabs(y[0]), std::fabs(y[1])), 1.0f) << "frame " << i;
        const double x[2] = {quiet[2 * i] * double{kVoices}, quiet[2 * i + 1] * double{kVoices}};
        const int big = std::fabs(x[0]) >= std::fabs(x[1]) ? 0 : 1;
        if (std::fabs(x[big]) < 0.05) continue;  // too small to read a gain from
        const double gain = y[big] / x[big];
        ASSERT_NEAR(y[1 - big], gain * x[1 - big], 1e-5) << "frame " << i << ": one gain for both channels";
        ASSERT_LE(gain, previous + (i - previousFrame) * release + 1e-5)
            << "frame " << i << ": the gain rises too fast";
        previous = gain;
        previousFrame = i;
        lowest = std::min(lowest, gain);
    }
    EXPECT_LT(lowest, 0.2) << "the sum went far beyond full scale";
    EXPECT_NEAR(previous, 1.0, 1e-3) << "released when the one voice left is within full scale";
}

}  // namespace
