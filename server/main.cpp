// larkserver: the online services on loopback, for tests and development.
// Usage and the ports line: server/core/ServerOptions.h; the control
// interface: server/core/LarkServer.h.
#include <malloc.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <string>

#include "server/core/LarkServer.h"
#include "server/core/ServerOptions.h"
#include "server/routes/Routes.h"

namespace {

// The allocator's heaps shared by all threads.
constexpr int kHeaps = 4;

}  // namespace

int main(int argc, char** argv) {
    // Asked for the usage: it goes to standard output, and that is no error.
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            std::fputs(larkserver::ServerUsage(), stdout);
            return 0;
        }
    }
    larkserver::ServerOptions options;
    std::string error;
    if (!larkserver::ParseServerOptions(argc, argv, options, error)) {
        std::fprintf(stderr, "larkserver: %s\n%s", error.c_str(), larkserver::ServerUsage());
        return 2;
    }
    // A client that goes away mid-answer must not end the server.
    std::signal(SIGPIPE, SIG_IGN);
    // Buffers of a MiB and more (bodies, answers) are mapped apart and given
    // back as they are freed. Without a fixed threshold the allocator raises
    // it to the largest block freed, and eight large bodies at once then
    // stay in its heaps for good.
    mallopt(M_MMAP_THRESHOLD, 1 << 20);
    // A few heaps for all handler threads, not the allocator's one per thread
    // (up to eight per CPU): 64 clients' threads then share hot memory
    // instead of each keeping a heap of its own, which cost a sixth more CPU
    // per request on one core. Each thread's own cache of small blocks stays.
    mallopt(M_ARENA_MAX, kHeaps);
    // SIGTERM and SIGINT are taken by sigwait below: every thread started
    // from here on inherits them blocked.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGINT);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    const auto starting = std::chrono::steady_clock::now();
    larkserver::LarkServer server(options, larkserver::SchemaSteps(), larkserver::AddRoutes);
    if (!server.Start(error)) {
        std::fprintf(stderr, "larkserver: cannot start: %s\n", error.c_str());
        return 1;
    }
    std::printf("%s\n", server.PortsLine().c_str());
    std::fflush(stdout);
    // A stop asked for while starting waited for the start's end: the caller
    // may have given up on the ports line, and this line says why it came late.
    sigset_t pending;
    if (sigpending(&pending) == 0 &&
        (sigismember(&pending, SIGTERM) == 1 || sigismember(&pending, SIGINT) == 1))
        std::fprintf(stderr, "larkserver: asked to stop while starting; the start took %lld ms\n",
                     static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                                std::chrono::steady_clock::now() - starting)
                                                .count()));

    int signal = 0;
    sigwait(&stopSignals, &signal);
    server.Stop();
    return 0;
}
