// Starting a benchmark's child program with one of its outputs on a pipe.
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/types.h>
#include <unistd.h>

#include <string>
#include <vector>

extern char** environ;

namespace larkbench {

// Starts `args` with its output `piped` (1 or 2) on a pipe and the other of
// the two on /dev/null. Returns the pipe's read end, which the caller reads
// and closes, and sets `pid`; -1 when it did not start.
inline int SpawnPiped(const std::vector<std::string>& args, int piped, pid_t& pid) {
    int pipeEnds[2];
    if (::pipe2(pipeEnds, O_CLOEXEC) != 0) return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], piped);
    posix_spawn_file_actions_addopen(&actions, piped == 1 ? 2 : 1, "/dev/null", O_WRONLY, 0);
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid = -1;
    const int failed = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeEnds[1]);
    if (failed != 0) {
        ::close(pipeEnds[0]);
        return -1;
    }
    return pipeEnds[0];
}

}  // namespace larkbench
