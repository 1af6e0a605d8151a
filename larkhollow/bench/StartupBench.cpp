// The program's start-up, each run a process of its own on the generated
// data, headless at 960 x 640, with a fresh user folder:
//   BM_FirstFrame       the time from starting the process to its "first
//                       frame" line, against the same for an empty EGL +
//                       OpenGL ES 2.0 program (larkhollow_empty_gl); the two
//                       alternate. Reports program_ms, empty_gl_ms and
//                       empty_vs_program (empty_gl_ms / program_ms: 1 would
//                       be a program that starts as fast as an empty one),
//                       and main_to_frame_ms, the part the program itself
//                       counts from its main on (its line says it).
//                       A third process, the empty program showing a picture
//                       of the splash page's size in one draw
//                       (larkhollow_empty_gl picture), gives the least a
//                       picture costs on this renderer: picture_gl_ms,
//                       empty_vs_picture (the best figure any program that
//                       shows the splash could reach) and picture_vs_program.
//   BM_ColdStartToTown  the time from starting the process to the player's
//                       own town shown (the intro story told beforehand, as
//                       a returning player's folder has it): town_ms.
//   BM_SplashFrames     the process CPU (every thread's: the rasterizer's
//                       too) of a splash frame, against the same for the
//                       empty program showing the splash-size picture frame
//                       after frame (larkhollow_empty_gl picture ... frames):
//                       each the difference of a short and a long run over
//                       the frames between, the four runs alternating.
//                       Reports program_frame_ms, picture_frame_ms and
//                       program_vs_picture (1.25 at most is the goal).
//   BM_PeakMemory       the peak resident memory of the program over 900
//                       frames of a returning player's town, against the
//                       empty program holding one splash-size picture:
//                       program_mb, picture_gl_mb and own_mb (the
//                       difference).
//   BM_LastFrameToExit  the time from the host's mark after the last of
//                       --frames is drawn and shown (logged on standard
//                       error) to the process's end, so the whole shutdown:
//                       exit_ms, in the town of a returning player (its
//                       folder synced, as its last run's saves left it);
//                       and from the mark before that last frame:
//                       with_last_frame_ms.
// Medians over the runs.
//
//   EGL_PLATFORM=surfaceless ./larkhollow_startup_bench   (or scripts/bench.sh)

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "larkhollow/bench/SpawnPiped.h"
#include "larkhollow/tests/StoryTold.h"
#include "master_libs/Kesto/testing/TempDir.h"

extern char** environ;

namespace {

constexpr int kFirstFrameRuns = 15;
constexpr int kTownRuns = 7;

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Starts `args` with its standard output on a pipe and returns the
// milliseconds until it wrote a line `wanted` accepts (into `matched`, when
// given), then waits for its end; -1 when it did not start, wrote no such
// line or failed.
double MillisToLine(const std::vector<std::string>& args,
                    const std::function<bool(const std::string&)>& wanted, std::string* matched = nullptr) {
    pid_t pid = -1;
    const auto start = std::chrono::steady_clock::now();
    const int output = larkbench::SpawnPiped(args, 1, pid);
    double ms = -1;
    std::chrono::steady_clock::time_point seen;
    if (output >= 0) {
        std::string line;
        char buffer[4096];
        ssize_t n = 0;
        while (ms < 0 && (n = ::read(output, buffer, sizeof buffer)) > 0) {
            for (ssize_t i = 0; i < n && ms < 0; ++i) {
                if (buffer[i] != '\n') {
                    line += buffer[i];
                    continue;
                }
                if (wanted(line)) {
                    seen = std::chrono::steady_clock::now();
                    ms = std::chrono::duration<double, std::milli>(seen - start).count();
                    if (matched != nullptr) *matched = line;
                }
                line.clear();
            }
        }
        // The rest of its output is not looked at.
        while (::read(output, buffer, sizeof buffer) > 0) {
        }
        int status = 0;
        if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) ms = -1;
    }
    if (output >= 0) ::close(output);
    return ms;
}

std::vector<std::string> ProgramArgs(const std::string& user, int frames) {
    return {LARKHOLLOW_PROGRAM, "--headless", "--frames", std::to_string(frames), "--size", "960x640",
            "--user-dir",       user,         "--data",   LARK_DATA_DIR};
}

bool IsFirstFrame(const std::string& line) {
    return line.find("first frame") != std::string::npos;
}

// The generated splash page: 2048 x 512 texels of 2 bytes after a short header.
constexpr std::uintmax_t kSplashWidth = 2048, kSplashHeight = 512;
bool SplashPageIsThatSize() {
    std::error_code error;
    const auto bytes = std::filesystem::file_size(std::string(LARK_DATA_DIR) + "/sprites/splash.tga", error);
    const std::uintmax_t texels = kSplashWidth * kSplashHeight * 2u;
    return !error && bytes >= texels && bytes - texels < 256;
}

std::string SplashPage() {
    return std::to_string(kSplashWidth) + "x" + std::to_string(kSplashHeight);
}

void BM_FirstFrame(benchmark::State& state) {
    if (!SplashPageIsThatSize()) {
        state.SkipWithError("the splash page is no longer the size the picture run draws");
        return;
    }
    const std::string splashPage = SplashPage();
    std::vector<double> program, empty, picture, ratios, pictureRatios, ofPicture, fromMain;
    for (auto _ : state) {
        for (int run = 0; run < kFirstFrameRuns; ++run) {
            const double bare = MillisToLine({LARKHOLLOW_EMPTY_GL, "960x640"}, &IsFirstFrame);
            const double drawn =
                MillisToLine({LARKHOLLOW_EMPTY_GL, "960x640", "picture", splashPage}, &IsFirstFrame);
            const kesto_test::TempDir dir;
            std::string line;
            const double own = MillisToLine(ProgramArgs(dir / "user", 2), &IsFirstFrame, &line);
            long long counted = -1;
            if (std::sscanf(line.c_str(), "larkhollow: first frame %lld ms", &counted) != 1) counted = -1;
            if (bare < 0 || drawn < 0 || own < 0 || counted < 0) {
                state.SkipWithError("a run showed no first frame");
                return;
            }
            empty.push_back(bare);
            picture.push_back(drawn);
            program.push_back(own);
            ratios.push_back(bare / own);
            pictureRatios.push_back(bare / drawn);
            ofPicture.push_back(drawn / own);
            fromMain.push_back(static_cast<double>(counted));
        }
    }
    state.counters["program_ms"] = Median(program);
    state.counters["empty_gl_ms"] = Median(empty);
    state.counters["empty_vs_program"] = Median(ratios);
    state.counters["picture_gl_ms"] = Median(picture);
    state.counters["empty_vs_picture"] = Median(pictureRatios);
    state.counters["picture_vs_program"] = Median(ofPicture);
    state.counters["main_to_frame_ms"] = Median(fromMain);
}
BENCHMARK(BM_FirstFrame)->Iterations(1)->Unit(benchmark::kMillisecond);

struct Usage {
    double cpuMs = -1;  // user and system, every thread's
    double peakMb = -1;
};

// Runs `args` to its end, its output dropped; the figures stay -1 when it
// did not start or failed.
Usage RunToEnd(const std::vector<std::string>& args) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = -1;
    const int failed = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    Usage usage;
    if (failed != 0) return usage;
    int status = 0;
    rusage used{};
    if (wait4(pid, &status, 0, &used) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return usage;
    const auto ms = [](const timeval& t) { return static_cast<double>(t.tv_sec) * 1e3 + t.tv_usec / 1e3; };
    usage.cpuMs = ms(used.ru_utime) + ms(used.ru_stime);
    usage.peakMb = static_cast<double>(used.ru_maxrss) / 1024.0;
    return usage;
}

void BM_SplashFrames(benchmark::State& state) {
    // Both counts inside the splash's two seconds at 60 frames a second.
    constexpr int kShort = 10, kLong = 110, kRuns = 7;
    if (!SplashPageIsThatSize()) {
        state.SkipWithError("the splash page is no longer the size the picture run draws");
        return;
    }
    const auto picture = [](int frames) {
        return std::vector<std::string>{LARKHOLLOW_EMPTY_GL, "960x640", "picture",
                                        SplashPage(),        "frames",  std::to_string(frames)};
    };
    std::vector<double> program, drawn, ratios;
    for (auto _ : state) {
        for (int run = 0; run < kRuns; ++run) {
            const kesto_test::TempDir dir;
            const Usage pictureShort = RunToEnd(picture(kShort));
            const Usage programShort = RunToEnd(ProgramArgs(dir / "short", kShort));
            const Usage pictureLong = RunToEnd(picture(kLong));
            const Usage programLong = RunToEnd(ProgramArgs(dir / "long", kLong));
            if (pictureShort.cpuMs < 0 || programShort.cpuMs < 0 || pictureLong.cpuMs < 0 ||
                programLong.cpuMs < 0) {
                state.SkipWithError("a run failed");
                return;
            }
            const double own = (programLong.cpuMs - programShort.cpuMs) / (kLong - kShort);
            const double least = (pictureLong.cpuMs - pictureShort.cpuMs) / (kLong - kShort);
            program.push_back(own);
            drawn.push_back(least);
            ratios.push_back(own / least);
        }
    }
    state.counters["program_frame_ms"] = Median(program);
    state.counters["picture_frame_ms"] = Median(drawn);
    state.counters["program_vs_picture"] = Median(ratios);
}
BENCHMARK(BM_SplashFrames)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_PeakMemory(benchmark::State& state) {
    constexpr int kRuns = 3;
    std::vector<double> program, picture, own;
    for (auto _ : state) {
        for (int run = 0; run < kRuns; ++run) {
            const kesto_test::TempDir dir;
            const std::string user = dir / "user";
            larktest::TellStory(user, 0);
            std::vector<std::string> args = ProgramArgs(user, 900);
            args.insert(args.end(), {"--start-time", "0"});
            const Usage town = RunToEnd(args);
            const Usage least = RunToEnd({LARKHOLLOW_EMPTY_GL, "960x640", "picture", SplashPage()});
            if (town.peakMb < 0 || least.peakMb < 0) {
                state.SkipWithError("a run failed");
                return;
            }
            program.push_back(town.peakMb);
            picture.push_back(least.peakMb);
            own.push_back(town.peakMb - least.peakMb);
        }
    }
    state.counters["program_mb"] = Median(program);
    state.counters["picture_gl_mb"] = Median(picture);
    state.counters["own_mb"] = Median(own);
}
BENCHMARK(BM_PeakMemory)->Iterations(1)->Unit(benchmark::kMillisecond);

// A line of --list-seams, which the program prints once the first town is shown.
bool IsSeamLine(const std::string& line) {
    const bool named = line.size() > 5 && line.find(' ') == line.size() - 5;
    return named && (line.ends_with(" real") || line.ends_with(" null"));
}

void BM_ColdStartToTown(benchmark::State& state) {
    std::vector<double> town;
    for (auto _ : state) {
        for (int run = 0; run < kTownRuns; ++run) {
            const kesto_test::TempDir dir;
            const std::string user = dir / "user";
            larktest::TellStory(user, 0);
            std::vector<std::string> args = ProgramArgs(user, 3000);
            args.insert(args.end(), {"--start-time", "0", "--list-seams"});
            const double ms = MillisToLine(args, &IsSeamLine);
            if (ms < 0) {
                state.SkipWithError("the town was not shown");
                return;
            }
            town.push_back(ms);
        }
    }
    state.counters["town_ms"] = Median(town);
}
BENCHMARK(BM_ColdStartToTown)->Iterations(1)->Unit(benchmark::kMillisecond);

// The milliseconds from each of the lines `marks` names on the standard
// error of `args` to the process's end (-1 for one it did not write); all
// -1 when it did not start or failed.
std::vector<double> MillisFromMarksToEnd(const std::vector<std::string>& args,
                                         const std::vector<std::string>& marks) {
    std::vector<double> ms(marks.size(), -1);
    pid_t pid = -1;
    const int log = larkbench::SpawnPiped(args, 2, pid);
    if (log < 0) return ms;
    std::vector<std::chrono::steady_clock::time_point> seen(marks.size());
    std::vector<bool> found(marks.size(), false);
    std::string line;
    char buffer[4096];
    ssize_t n = 0;
    while ((n = ::read(log, buffer, sizeof buffer)) > 0) {
        for (ssize_t i = 0; i < n; ++i) {
            if (buffer[i] != '\n') {
                line += buffer[i];
                continue;
            }
            for (std::size_t m = 0; m < marks.size(); ++m) {
                if (!found[m] && line == marks[m]) {
                    found[m] = true;
                    seen[m] = std::chrono::steady_clock::now();
                }
            }
            line.clear();
        }
    }
    // The end of its output is the process's end: its last descriptor closes.
    const auto end = std::chrono::steady_clock::now();
    ::close(log);
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return ms;
    for (std::size_t m = 0; m < marks.size(); ++m)
        if (found[m]) ms[m] = std::chrono::duration<double, std::milli>(end - seen[m]).count();
    return ms;
}

// Every file and folder under `folder` synced, as a returning player's
// folder is after the saves of its last run: the shutdown's syncs then cost
// what they cost that player.
void SyncTree(const std::string& folder) {
    std::error_code error;
    std::vector<std::string> paths{folder};
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder, error))
        paths.push_back(entry.path().string());
    for (const std::string& path : paths) {
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) continue;
        ::fsync(fd);
        ::close(fd);
    }
}

void BM_LastFrameToExit(benchmark::State& state) {
    constexpr int kFrames = 600;
    // Before the last frame, and at the refresh after it, which does not come.
    const std::vector<std::string> marks = {
        "host: mark at refresh " + std::to_string(kFrames - 1) + " drawing",
        "host: mark at refresh " + std::to_string(kFrames) + " shown"};
    std::vector<double> exits, withFrame;
    for (auto _ : state) {
        for (int run = 0; run < kTownRuns; ++run) {
            const kesto_test::TempDir dir;
            const std::string user = dir / "user";
            larktest::TellStory(user, 0);
            SyncTree(dir.Path());
            const std::string script = dir / "last.txt";
            if (std::FILE* file = std::fopen(script.c_str(), "w")) {
                std::fprintf(file, "%d mark drawing\n%d mark shown\n", kFrames - 1, kFrames);
                std::fclose(file);
            }
            std::vector<std::string> args = ProgramArgs(user, kFrames);
            args.insert(args.end(), {"--start-time", "0", "--input", script});
            const std::vector<double> ms = MillisFromMarksToEnd(args, marks);
            if (ms[0] < 0 || ms[1] < 0) {
                state.SkipWithError("the run did not reach its last frame or failed");
                return;
            }
            withFrame.push_back(ms[0]);
            exits.push_back(ms[1]);
        }
    }
    state.counters["exit_ms"] = Median(exits);
    state.counters["with_last_frame_ms"] = Median(withFrame);
}
BENCHMARK(BM_LastFrameToExit)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
