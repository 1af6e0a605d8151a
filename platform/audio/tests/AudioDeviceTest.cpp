#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <limits>
#include <thread>
#include <vector>

#include "master_libs/Kesto/testing/TempDir.h"
#include "platform/audio/SdlAudioDevice.h"
#include "platform/audio/WavFileWriter.h"

namespace {

// A file in this run's own folder.
std::string Scratch(const char* name) {
    static const kesto_test::TempDir folder;
    return folder / name;
}

std::vector<std::uint8_t> ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::uint32_t U32(const std::vector<std::uint8_t>& b, std::size_t at) {
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24;
}
std::int16_t S16(const std::vector<std::uint8_t>& b, std::size_t at) {
    return static_cast<std::int16_t>(b[at] | b[at + 1] << 8);
}

TEST(WavFileWriterTest, WritesSixteenBitStereoWithTheSizesInItsHeader) {
    const std::string path = Scratch("mix.wav");
    platform::WavFileWriter writer;
    ASSERT_TRUE(writer.Open(path, 22050));
    const float first[] = {0.0f, 0.5f, -0.5f, 1.0f};
    const float second[] = {2.0f, -3.0f, std::numeric_limits<float>::quiet_NaN(), -1.0f};
    ASSERT_TRUE(writer.Write(first, 2));
    ASSERT_TRUE(writer.Write(second, 2));
    EXPECT_EQ(writer.GetFramesWritten(), 4u);
    ASSERT_TRUE(writer.Close());
    EXPECT_FALSE(writer.Close());

    const std::vector<std::uint8_t> b = ReadAll(path);
    ASSERT_EQ(b.size(), 44u + 16u);
    EXPECT_EQ(std::string(b.begin(), b.begin() + 4), "RIFF");
    EXPECT_EQ(U32(b, 4), 36u + 16u);
    EXPECT_EQ(std::string(b.begin() + 8, b.begin() + 16), "WAVEfmt ");
    EXPECT_EQ(U32(b, 24), 22050u);
    EXPECT_EQ(b[22], 2);
    EXPECT_EQ(b[34], 16);
    EXPECT_EQ(U32(b, 40), 16u);
    const std::int16_t want[] = {0, 16384, -16384, 32767, 32767, -32768, 0, -32768};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(S16(b, 44 + 2 * i), want[i]) << i;
    std::remove(path.c_str());
}

// What the decoders make of 16-bit samples (s / 32768) is written back as the
// same samples: a 16-bit sound played at gain 1 comes out unchanged.
TEST(WavFileWriterTest, SixteenBitSamplesComeBackExactly) {
    const std::string path = Scratch("exact.wav");
    platform::WavFileWriter writer;
    ASSERT_TRUE(writer.Open(path, 48000));
    std::vector<float> samples;
    for (int s = -32768; s <= 32767; ++s) samples.push_back(static_cast<float>(s) / 32768.0f);
    ASSERT_TRUE(writer.Write(samples.data(), static_cast<int>(samples.size() / 2)));
    ASSERT_TRUE(writer.Close());
    const std::vector<std::uint8_t> b = ReadAll(path);
    ASSERT_EQ(b.size(), 44u + 2 * samples.size());
    for (std::size_t i = 0; i < samples.size(); ++i)
        ASSERT_EQ(S16(b, 44 + 2 * i), static_cast<int>(i) - 32768) << i;
    std::remove(path.c_str());
}

TEST(WavFileWriterTest, AFileThatCannotBeMadeIsRefused) {
    platform::WavFileWriter writer;
    EXPECT_FALSE(writer.Open("/nonexistent-folder/mix.wav", 44100));
    EXPECT_FALSE(writer.Open(Scratch("rate0.wav"), 0));
    const float frame[] = {0.1f, 0.1f};
    EXPECT_FALSE(writer.Write(frame, 1));
    EXPECT_FALSE(writer.Close());
}

// SDL's "disk" driver pulls in real time like a sound card and writes what
// it gets to a file, so the device runs without sound hardware.
TEST(SdlAudioDeviceTest, TheRenderFunctionIsPulledWhileStartedOnly) {
    const std::string raw = Scratch("sdl.raw");
    ::setenv("SDL_AUDIODRIVER", "disk", 1);
    ::setenv("SDL_DISKAUDIOFILE", raw.c_str(), 1);
    std::atomic<long> frames{0};
    platform::SdlAudioDevice device;
    EXPECT_FALSE(device.Open(48000, nullptr));
    ASSERT_TRUE(device.Open(48000, [&](float* stereo, int n) {
        for (int i = 0; i < 2 * n; ++i) stereo[i] = 0.25f;
        frames += n;
    }));
    EXPECT_GT(device.GetSampleRate(), 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(frames, 0) << "opened paused";
    device.Start();
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (frames == 0 && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_GT(frames, 0);
    device.Stop();
    const long stopped = frames;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(frames, stopped);
    device.Close();
    device.Close();
    std::remove(raw.c_str());
    ::unsetenv("SDL_AUDIODRIVER");
    ::unsetenv("SDL_DISKAUDIOFILE");
}

// On a machine without a sound card ALSA's open fails: one line of ours
// says so, and none of ALSA's own steps reach the terminal.
TEST(SdlAudioDeviceTest, AFailedOpenOfALSAIsOneLine) {
    ::setenv("SDL_AUDIODRIVER", "alsa", 1);
    // A card name that no machine has: ALSA's open fails everywhere.
    ::setenv("AUDIODEV", "hw:LarkNoSuchCard", 1);
    testing::internal::CaptureStderr();
    platform::SdlAudioDevice device;
    const bool opened = device.Open(48000, [](float* stereo, int n) {
        for (int i = 0; i < 2 * n; ++i) stereo[i] = 0.0f;
    });
    device.Close();
    const std::string printed = testing::internal::GetCapturedStderr();
    ::unsetenv("SDL_AUDIODRIVER");
    ::unsetenv("AUDIODEV");
    EXPECT_FALSE(opened);
    EXPECT_EQ(printed.find("ALSA lib"), std::string::npos) << printed;
    EXPECT_EQ(std::count(printed.begin(), printed.end(), '\n'), 1) << printed;
    EXPECT_EQ(printed.rfind("audio: no sound output (", 0), 0u) << printed;
}

}  // namespace
