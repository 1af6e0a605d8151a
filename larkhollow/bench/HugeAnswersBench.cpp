// The program's main-thread frames, as a process of its own on the generated
// data, headless at 960 x 640 on the real clock (--realtime: frames at 60 a
// second, none waiting for an answer), against a larkserver of its own:
//   BM_Frames/0  the server answering as it does
//   BM_Frames/1  every answer of the server (every path, both listeners)
//                scripted to 200 with a body of 50 MB
// A returning player's town (the story told), 2,400 refreshes. An input
// script marks every refresh; the host logs each mark on standard error as
// the refresh begins, and the time between two marks is that refresh's frame
// on the main thread (at least the 16.7 ms of the pace). Reports frames (the
// marks seen), longest_ms, over_250ms (frames over 250 ms), p99_ms, and
// prints the five longest with their refreshes and what the program logged
// in the longest (with --verbose: its info lines too).
//
//   EGL_PLATFORM=surfaceless ./larkhollow_huge_answers_bench

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <json/value.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "larkhollow/bench/SpawnPiped.h"
#include "larkhollow/tests/StoryTold.h"
#include "master_libs/Kesto/testing/TempDir.h"
#include "server/testing/ServerFixture.h"

namespace {

constexpr int kFrames = 2400;
constexpr char kMark[] = "host: mark at refresh ";

struct Frame {
    long refresh = 0;
    double ms = 0.0;
    std::vector<std::string> logged;  // the lines the program logged in it
};

// Runs `args` with its standard error on a pipe; the times between the
// marks it logs, each for the refresh that began at the earlier mark. Empty
// when it did not start or did not end well.
std::vector<Frame> MarkedFrames(const std::vector<std::string>& args) {
    std::vector<Frame> frames;
    pid_t pid = -1;
    const int log = larkbench::SpawnPiped(args, 2, pid);
    if (log < 0) return frames;
    std::string line;
    char buffer[4096];
    ssize_t n = 0;
    bool marked = false;
    std::vector<std::string> pending;
    long lastRefresh = 0;
    std::chrono::steady_clock::time_point last;
    while ((n = ::read(log, buffer, sizeof buffer)) > 0) {
        const auto now = std::chrono::steady_clock::now();
        for (ssize_t i = 0; i < n; ++i) {
            if (buffer[i] != '\n') {
                line += buffer[i];
                continue;
            }
            if (line.rfind(kMark, 0) == 0) {
                const long refresh = std::atol(line.c_str() + sizeof kMark - 1);
                if (marked)
                    frames.push_back({lastRefresh,
                                      std::chrono::duration<double, std::milli>(now - last).count(),
                                      std::move(pending)});
                pending.clear();
                marked = true;
                lastRefresh = refresh;
                last = now;
            } else if (marked) {
                pending.push_back(line);
            }
            line.clear();
        }
    }
    ::close(log);
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) frames.clear();
    return frames;
}

void BM_Frames(benchmark::State& state) {
    const bool huge = state.range(0) != 0;
    larkserver_test::ServerFixture server;
    if (!server.start()) {
        state.SkipWithError(("no server: " + server.lastError()).c_str());
        return;
    }
    if (huge) {
        Json::Value script(Json::objectValue);
        script["path"] = "/*";
        script["status"] = 200;
        script["body"] = std::string(50u * 1000 * 1000, 'x');
        if (server.addScript(script) <= 0) {
            state.SkipWithError(("no script: " + server.lastError()).c_str());
            return;
        }
    }
    for (auto _ : state) {
        kesto_test::TempDir user;
        larktest::TellStory(user.Path());
        const std::string input = user / "marks.txt";
        {
            std::ofstream marks(input);
            for (int frame = 0; frame < kFrames; ++frame) marks << frame << " mark\n";
        }
        const std::vector<Frame> frames =
            MarkedFrames({LARKHOLLOW_PROGRAM, "--headless", "--realtime", "--frames", std::to_string(kFrames),
                          "--size", "960x640", "--user-dir", user.Path(), "--data", LARK_DATA_DIR, "--server",
                          server.servicesUrl(), "--ca-file", server.caFile(), "--input", input});
        if (frames.empty()) {
            state.SkipWithError("the program did not run to its end");
            break;
        }
        std::vector<Frame> sorted = frames;
        std::sort(sorted.begin(), sorted.end(), [](const Frame& a, const Frame& b) { return a.ms > b.ms; });
        const long over =
            std::count_if(frames.begin(), frames.end(), [](const Frame& f) { return f.ms > 250.0; });
        const double p99 = sorted[sorted.size() / 100].ms;
        state.counters["frames"] = static_cast<double>(frames.size());
        state.counters["longest_ms"] = sorted.front().ms;
        state.counters["over_250ms"] = static_cast<double>(over);
        state.counters["p99_ms"] = p99;
        std::printf("%s: %zu frames, longest %.1f ms, %ld over 250 ms, 99th percentile %.1f ms; longest at",
                    huge ? "every answer 50 MB" : "the server as it answers", frames.size(),
                    sorted.front().ms, over, p99);
        for (std::size_t i = 0; i < std::min<std::size_t>(5, sorted.size()); ++i)
            std::printf(" %ld (%.1f ms)", sorted[i].refresh, sorted[i].ms);
        std::printf("\n");
        // The frames about the longest: a burst of short ones after it says
        // the marks reached this program late, not that the frame was long.
        for (const Frame& frame : frames)
            if (frame.refresh >= sorted.front().refresh - 2 && frame.refresh <= sorted.front().refresh + 4)
                std::printf("  refresh %ld: %.1f ms\n", frame.refresh, frame.ms);
        for (const std::string& logged : sorted.front().logged)
            std::printf("  logged in the longest: %.200s\n", logged.c_str());
        std::fflush(stdout);
    }
    server.stop();
}

BENCHMARK(BM_Frames)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
