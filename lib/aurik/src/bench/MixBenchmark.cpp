// Mixes 32 looping voices (WAV, Ogg Vorbis and Musepack in turn, all at
// 44100 Hz) with their gains fading all the time, and reports the real-time
// factor: seconds of sound mixed per second of wall time. The first argument
// is the output rate: 48000 resamples every voice (the game's case), 44100
// plays them as decoded, so the difference is what resampling costs. The
// second is the sound: 0 the 1 s tone, a short sound the engine decodes once
// as it loads (every effect's case), 1 the 7 s tone, which every voice
// decodes as it plays (music's case). Run it on one core:
// taskset -c 2 ./aurik_mix_benchmark
//
// The content set's own sounds too: 32 voices of the play set's music
// tracks, streamed (as the build writes them in Ogg Vorbis for this
// benchmark, and as the game's Musepack files); and the town's music with 8
// effects at once, the load of a busy moment in town, as the share of one
// core it takes (core_percent). A test-set build has no recorded music: the
// first two say so and are skipped, the last plays the placeholders.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "lib/aurik/src/Engine.h"
#include "lib/aurik/src/OutputDevice.h"

namespace {

class PulledDevice : public aurik::OutputDevice {
public:
    bool Open(aurik::FrameSource* s) override {
        source = s;
        return true;
    }
    int GetSampleRate() const override { return rate; }
    void Start() override {}
    void Stop() override {}
    void Close() override { source = nullptr; }
    aurik::FrameSource* source = nullptr;
    int rate = 48000;
};

std::vector<std::uint8_t> ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<std::uint8_t> ReadTone(const char* name, const char* extension) {
    return ReadFile(std::string(AURIK_TEST_SOUNDS_DIR "/") + name + "." + extension);
}

// One second of sound per iteration, in blocks as the output pulls them;
// every 0.1 s (a game frame) the fades move and new ones start.
// Returns the wall time the iterations took, in seconds.
double MixSeconds(benchmark::State& state, PulledDevice& device,
                  const std::vector<aurik::EmitterHandle>& voices) {
    aurik::Engine& engine = *aurik::Engine::GetInstance();
    constexpr int kBlock = 512;
    const int framesPerUpdate = device.rate / 10;
    std::vector<float> out(2 * kBlock);
    long frames = 0;
    int step = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        for (int mixed = 0; mixed < device.rate; mixed += kBlock) {
            device.source->Render(out.data(), kBlock);
            benchmark::DoNotOptimize(out.data());
            if ((frames += kBlock) >= framesPerUpdate) {
                frames -= framesPerUpdate;
                ++step;
                engine.Update(0.1f);
                engine.SetGain(voices[static_cast<std::size_t>(step) % voices.size()], (step % 5) * 0.2f,
                               0.25f);
                engine.SetGroupGain(1u << (step % 4), 0.5f + (step % 3) * 0.25f, 0.2f);
            }
        }
    }
    state.counters["realtime_factor"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    return took.count();
}

// Loads each file into the engine (kind 2 Ogg Vorbis, 3 Musepack); false
// with the benchmark skipped when one cannot be.
bool LoadFiles(benchmark::State& state, const std::vector<std::string>& paths, int kind,
               std::vector<std::vector<std::uint8_t>>& files, std::vector<aurik::DataHandle>& data) {
    aurik::Engine& engine = *aurik::Engine::GetInstance();
    for (const std::string& path : paths) {
        files.push_back(ReadFile(path));
        aurik::MemorySource source{files.back().data(), files.back().size(), true, false};
        data.push_back(engine.LoadDataSource(0, &source, kind, nullptr, 1));
        if (!data.back().IsValid()) {
            state.SkipWithError(("cannot load " + path + ": " + engine.GetLastLoadError()).c_str());
            return false;
        }
    }
    return true;
}

void StartEngine(PulledDevice& device) {
    aurik::Engine::SetOutputDevice(&device);
    aurik::Engine::GetInstance()->Initialize();
}

void StopEngine() {
    aurik::Engine::DestroyInstance();
    aurik::Engine::SetOutputDevice(nullptr);
}

void MixThirtyTwoVoices(benchmark::State& state) {
    PulledDevice device;
    device.rate = static_cast<int>(state.range(0));
    StartEngine(device);
    aurik::Engine& engine = *aurik::Engine::GetInstance();
    const struct {
        const char* extension;
        int kind;
    } formats[] = {{"wav", 1}, {"ogg", 2}, {"mpc", 3}};
    std::vector<std::vector<std::uint8_t>> files;
    std::vector<aurik::DataHandle> data;
    for (const auto& f : formats) {
        files.push_back(ReadTone(state.range(1) == 0 ? "tone" : "tone-long", f.extension));
        aurik::MemorySource source{files.back().data(), files.back().size(), true, false};
        data.push_back(engine.LoadDataSource(0, &source, f.kind, nullptr, 1));
        if (!data.back().IsValid()) {
            state.SkipWithError(("cannot load the tone: " + engine.GetLastLoadError()).c_str());
            StopEngine();
            return;
        }
        if ((data.back().Get()->pcm != nullptr) != (state.range(1) == 0)) {
            state.SkipWithError("the tone is not played the way the benchmark says");
            StopEngine();
            return;
        }
    }
    std::vector<aurik::EmitterHandle> voices;
    for (int i = 0; i < 32; ++i) {
        voices.push_back(engine.CreateEmitter(data[i % 3], 0, 0));
        engine.SetGroup(voices.back(), i % 4);
        engine.Play(voices.back(), true, 0.3f);
    }
    MixSeconds(state, device, voices);
    StopEngine();
}

// 32 voices of the play set's music, every one streamed, at the rate the
// game mixes at (the tracks' own): range(0) 2 plays the Ogg Vorbis files, 3
// the Musepack files the game ships.
void MixThirtyTwoRecordedVoices(benchmark::State& state) {
    const bool ogg = state.range(0) == 2;
    std::vector<std::string> paths;
    std::error_code ec;
    const std::string dir = ogg ? LARK_PLAY_OGG_DIR : LARK_CONTENT_DIR "/music";
    for (const auto& entry : std::filesystem::directory_iterator(dir, ec))
        if (entry.path().extension() == (ogg ? ".ogg" : ".mpc")) paths.push_back(entry.path().string());
    std::sort(paths.begin(), paths.end());
    if (!LARK_PLAY_SET || paths.empty()) {
        state.SkipWithError("no recorded music: a build with -DLARK_PLAY_ART=ON records it");
        return;
    }
    PulledDevice device;
    StartEngine(device);
    aurik::Engine& engine = *aurik::Engine::GetInstance();
    std::vector<std::vector<std::uint8_t>> files;
    std::vector<aurik::DataHandle> data;
    if (!LoadFiles(state, paths, static_cast<int>(state.range(0)), files, data)) {
        StopEngine();
        return;
    }
    // The tracks that stream (a jingle short enough is decoded as it loads).
    std::vector<aurik::DataHandle> streamed;
    for (const aurik::DataHandle& d : data)
        if (d.Get()->pcm == nullptr) streamed.push_back(d);
    if (streamed.empty()) {
        state.SkipWithError("no track streams");
        StopEngine();
        return;
    }
    data = streamed;
    std::vector<aurik::EmitterHandle> voices;
    for (std::size_t i = 0; i < 32; ++i) {
        voices.push_back(engine.CreateEmitter(data[i % data.size()], 0, 0));
        engine.SetGroup(voices.back(), static_cast<int>(i % 4));
        engine.Play(voices.back(), true, 0.3f);
        // Apart in each track, so the voices of one do not share a position.
        engine.SetPlayPosition(voices.back(), static_cast<float>(i / data.size()) * 7.0f);
    }
    state.counters["tracks"] = static_cast<double>(data.size());
    MixSeconds(state, device, voices);
    StopEngine();
}

// The town's music and 8 effects of the town (its clicks, windows, building
// and rewards) at once, every effect started again as it ends: what a busy
// moment in town costs, as the share of one core (core_percent).
void TownMusicAndEightEffects(benchmark::State& state) {
    PulledDevice device;
    StartEngine(device);
    aurik::Engine& engine = *aurik::Engine::GetInstance();
    std::vector<std::string> paths = {LARK_CONTENT_DIR "/music/music_town_day.mpc"};
    for (const char* effect :
         {"sfx_ui_button_click", "sfx_ui_open_window", "sfx_ui_close_window", "sfx_building_place_object",
          "sfx_building_construct_click", "sfx_rewards_collect_coin", "sfx_rewards_collect_xp",
          "sfx_rewards_building_built"})
        paths.push_back(std::string(LARK_CONTENT_DIR "/sounds/") + effect + ".mpc");
    std::vector<std::vector<std::uint8_t>> files;
    std::vector<aurik::DataHandle> data;
    if (!LoadFiles(state, paths, 3, files, data)) {
        StopEngine();
        return;
    }
    std::vector<aurik::EmitterHandle> voices;
    for (std::size_t i = 0; i < data.size(); ++i) {
        voices.push_back(engine.CreateEmitter(data[i], 0, 0));
        engine.SetGroup(voices.back(), i == 0 ? 0 : 1);
        engine.Play(voices.back(), true, 0.5f);
    }
    const double seconds = MixSeconds(state, device, voices);
    // The wall time per second of sound, in percent.
    state.counters["core_percent"] =
        100.0 * seconds / static_cast<double>(std::max<benchmark::IterationCount>(1, state.iterations()));
    StopEngine();
}

BENCHMARK(MixThirtyTwoVoices)
    ->ArgNames({"rate", "long"})
    ->Args({48000, 0})
    ->Args({44100, 0})
    ->Args({48000, 1})
    ->Args({44100, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(2.0);
BENCHMARK(MixThirtyTwoRecordedVoices)
    ->ArgNames({"kind"})
    ->Arg(2)
    ->Arg(3)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(2.0);
BENCHMARK(TownMusicAndEightEffects)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
