/*
 * Drives the program's audio with a clock that is a plain variable, so a quarter-second tone plays
 * without real time passing. Each playing test sets the variable and then pumps, which brings the
 * engine up to that time. The tone is built in memory as a WAVE file, and the same decoder reads
 * both it and the written mix, so the two compare sample by sample.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <vector>

#include "larkhollow/ProgramAudio.h"
#include "lib/aurik/src/Decoder.h"
#include "lib/aurik/src/Engine.h"
#include "master_libs/Kesto/testing/TempDir.h"

namespace {

constexpr int kProgramAudioRate = 48000;

// 16-bit stereo WAVE bytes of a 1 kHz tone on the left and silence on the right.
std::vector<std::uint8_t> ToneWav(int frames) {
    // For 12000 frames the data takes 48000 bytes, at 4 bytes a frame, and the size after RIFF is
    // 48036.
    std::vector<std::uint8_t> b;
    // Appends the low n bytes of v, lowest first, as WAVE needs whatever the machine's byte order.
    auto put = [&](std::uint32_t v, int n) {
        for (int i = 0; i < n; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    };
    b.insert(b.end(), {'R', 'I', 'F', 'F'});
    put(36 + 4u * frames, 4);
    b.insert(b.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    put(16, 4);
    put(1, 2);
    put(2, 2);
    put(kProgramAudioRate, 4);
    put(kProgramAudioRate * 4, 4);
    put(4, 2);
    put(16, 2);
    b.insert(b.end(), {'d', 'a', 't', 'a'});
    put(4u * frames, 4);
    for (int i = 0; i < frames; ++i) {
        // The cast keeps a negative sample's two's complement bits: -1 is written as FF FF.
        put(static_cast<std::uint16_t>(
                std::lround(0.5 * 32767 * std::sin(2 * M_PI * 1000 * i / kProgramAudioRate))),
            2);
        put(0, 2);
    }
    return b;
}

// Returns interleaved left and right floats, two a frame. When the bytes do not open, the result
// is empty and rate keeps its old value.
std::vector<float> Decode(const std::vector<std::uint8_t>& bytes, int* rate) {
    std::string error;
    auto decoder = aurik::Decoder::Open(aurik::DecoderKind::Wav,
                                        std::make_shared<const std::vector<std::uint8_t>>(bytes), &error);
    if (!decoder) return {};
    *rate = decoder->GetSampleRate();
    std::vector<float> all(2 * static_cast<std::size_t>(decoder->GetFrameCount()));
    const int got = decoder->Read(all.data(), static_cast<int>(decoder->GetFrameCount()));
    // Drops the tail that Read did not fill, so a short read shows up as a wrong size, not as
    // extra silence.
    all.resize(2 * static_cast<std::size_t>(got));
    return all;
}

// Starts the WAVE file `wav` playing once through the engine.
aurik::EmitterHandle PlayOnce(aurik::Engine& engine, const std::vector<std::uint8_t>& wav) {
    // The source points into the caller's bytes; both callers declare the tone before the
    // ProgramAudio, so it outlives the playing.
    aurik::MemorySource source{wav.data(), wav.size(), true, false};
    const aurik::EmitterHandle e =
        engine.CreateEmitter(engine.LoadDataSource(0, &source, 1, nullptr, 1), 0, 0);
    EXPECT_TRUE(engine.Play(e, false, 0.0f));
    return e;
}

// The mix of a headless session written by --audio-out, on a virtual clock:
// the file holds exactly what the engine played, for exactly as long.
TEST(ProgramAudioTest, TheWaveFileHoldsWhatWasPlayedForAsLongAsTheClockRan) {
    const kesto_test::TempDir dir;
    const std::string path = dir / "out.wav";
    double now = 0.0;
    const std::vector<std::uint8_t> tone = ToneWav(kProgramAudioRate / 4);
    {
        app::ProgramAudio audio([&] { return now; }, false);
        std::string error;
        ASSERT_TRUE(audio.Start(false, path, &error)) << error;
        aurik::Engine& engine = *aurik::Engine::GetInstance();
        ASSERT_TRUE(engine.HasInternalEngine());
        now = 0.1;  // 0.1 s of silence first
        // Pumping before the tone starts is what puts 0.1 s of silence ahead of it; the tone then
        // runs from 0.1 to 0.35 s.
        audio.Pump();
        const aurik::EmitterHandle e = PlayOnce(engine, tone);
        now = 0.5;
        audio.Pump();
        EXPECT_TRUE(engine.IsDone(e));
        ASSERT_TRUE(audio.Finish());
    }
    std::ifstream in(path, std::ios::binary);
    const std::vector<std::uint8_t> file{std::istreambuf_iterator<char>(in),
                                         std::istreambuf_iterator<char>()};
    int rate = 0;
    const std::vector<float> mix = Decode(file, &rate);
    EXPECT_EQ(rate, kProgramAudioRate);
    ASSERT_EQ(mix.size(), 2u * kProgramAudioRate / 2) << "0.5 s of sound";
    const std::vector<float> played = Decode(tone, &rate);
    // Counted in samples, not frames: 0.1 s is 4800 frames, so the tone fills samples 9600 to
    // 33599 of 48000.
    const std::size_t start = 2 * kProgramAudioRate / 10;
    for (std::size_t i = 0; i < mix.size(); ++i) {
        // Testing i against start first keeps the unsigned subtraction from wrapping.
        const float want = i >= start && i - start < played.size() ? played[i - start] : 0.0f;
        ASSERT_EQ(mix[i], want) << "sample " << i << ": 16-bit sound at gain 1 comes out unchanged";
    }
}

// Without a file or a window, what plays still ends when the given clock
// says, not when the machine's does.
TEST(ProgramAudioTest, WithoutAFileWhatPlaysEndsByTheGivenClock) {
    double now = 0.0;
    const std::vector<std::uint8_t> tone = ToneWav(kProgramAudioRate / 4);
    app::ProgramAudio audio([&] { return now; }, false);
    std::string error;
    ASSERT_TRUE(audio.Start(false, "", &error)) << error;
    aurik::Engine& engine = *aurik::Engine::GetInstance();
    const aurik::EmitterHandle e = PlayOnce(engine, tone);
    now = 0.2;
    audio.Pump();
    EXPECT_FALSE(engine.IsDone(e)) << "0.2 s of a quarter second";
    now = 0.3;
    audio.Pump();
    EXPECT_TRUE(engine.IsDone(e));
    EXPECT_TRUE(audio.Finish());
}

TEST(ProgramAudioTest, AFileThatCannotBeMadeStartsNothing) {
    app::ProgramAudio audio;
    std::string error;
    // The missing folder makes opening fail even for a user who may write anywhere.
    EXPECT_FALSE(audio.Start(false, "/nonexistent-folder/out.wav", &error));
    EXPECT_NE(error.find("/nonexistent-folder/out.wav"), std::string::npos);
    EXPECT_FALSE(aurik::Engine::GetInstance()->HasInternalEngine());
    aurik::Engine::DestroyInstance();
}

}  // namespace
