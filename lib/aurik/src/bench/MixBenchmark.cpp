// Mixes 32 looping voices (WAV, Ogg Vorbis and Musepack in turn, all at
// 44100 Hz) with their gains fading all the time, and reports the real-time
// factor: seconds of sound mixed per second of wall time. The first argument
// is the output rate: 48000 resamples every voice (the game's case), 44100
// plays them as decoded, so the difference is what resampling costs. The
// second is the sound: 0 the 1 s tone, a short sound the engine decodes once
// as it loads (every effect's case), 1 the 7 s tone, which every voice
// decodes as it plays (music's case). Run it on one core:
// taskset -c 2 ./aurik_mix_benchmark

#include <benchmark/benchmark.h>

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

std::vector<std::uint8_t> ReadTone(const char* name, const char* extension) {
    std::ifstream in(std::string(AURIK_TEST_SOUNDS_DIR "/") + name + "." + extension, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void MixThirtyTwoVoices(benchmark::State& state) {
    PulledDevice device;
    device.rate = static_cast<int>(state.range(0));
    aurik::Engine::SetOutputDevice(&device);
    aurik::Engine& engine = *aurik::Engine::GetInstance();
    engine.Initialize();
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
            return;
        }
        if ((data.back().Get()->pcm != nullptr) != (state.range(1) == 0)) {
            state.SkipWithError("the tone is not played the way the benchmark says");
            return;
        }
    }
    std::vector<aurik::EmitterHandle> voices;
    for (int i = 0; i < 32; ++i) {
        voices.push_back(engine.CreateEmitter(data[i % 3], 0, 0));
        engine.SetGroup(voices.back(), i % 4);
        engine.Play(voices.back(), true, 0.3f);
    }

    constexpr int kBlock = 512;
    const int framesPerUpdate = device.rate / 10;  // a 0.1 s game frame
    std::vector<float> out(2 * kBlock);
    long frames = 0;
    int step = 0;
    for (auto _ : state) {
        // One second of sound per iteration; every 0.1 s the fades move and new ones start.
        for (int mixed = 0; mixed < device.rate; mixed += kBlock) {
            device.source->Render(out.data(), kBlock);
            benchmark::DoNotOptimize(out.data());
            if ((frames += kBlock) >= framesPerUpdate) {
                frames -= framesPerUpdate;
                ++step;
                engine.Update(0.1f);
                engine.SetGain(voices[step % 32], (step % 5) * 0.2f, 0.25f);
                engine.SetGroupGain(1u << (step % 4), 0.5f + (step % 3) * 0.25f, 0.2f);
            }
        }
    }
    state.counters["realtime_factor"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    aurik::Engine::DestroyInstance();
    aurik::Engine::SetOutputDevice(nullptr);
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

}  // namespace

BENCHMARK_MAIN();
