#pragma once
// The built program started as a process of its own by a test, its output
// (standard output and error) in a file, so the sanitizers check each run.

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern char** environ;

namespace larktest {

struct ProgramRun {
    pid_t pid = -1;
    std::chrono::steady_clock::time_point start;
    double seconds = 0.0;
    int status = -1;
};

// Starts `args` with its output in `log`, in `folder` when one is named
// (else the test's own); false when it cannot start.
inline bool Start(const std::vector<std::string>& args, const std::string& log, ProgramRun& run,
                  const std::string& folder = std::string()) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    if (!folder.empty()) posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    run.start = std::chrono::steady_clock::now();
    const int failed = posix_spawn(&run.pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return failed == 0;
}

// Waits for the run; its exit code, or -1 when it did not exit.
inline int Finish(ProgramRun& run) {
    int status = 0;
    if (run.pid <= 0 || waitpid(run.pid, &status, 0) != run.pid) return -1;
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - run.start).count();
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run.status;
}

// A file's bytes; empty when it cannot be read.
inline std::string ReadText(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// Runs `args` to its end with its output in `log`; true when it exited with
// 0. `out` receives the output either way.
inline bool RunToEnd(const std::vector<std::string>& args, const std::string& log, std::string& out) {
    ProgramRun run;
    const bool ok = Start(args, log, run) && Finish(run) == 0;
    std::ifstream file(log, std::ios::binary);
    out.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    return ok;
}

}  // namespace larktest
