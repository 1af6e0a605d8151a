// A worker that holds the TLS library's error record ends only after the
// exit handlers have run, as a worker joined at the process's end does.
// With "init" the process first starts the library the way the program
// does. Under LeakSanitizer the exit code tells whether the worker's state
// was left behind.

#include <openssl/err.h>

#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>

#include "webtools/ProcessCrypto.h"

namespace {

std::mutex lock;
std::condition_variable changed;
bool raised = false;
bool leave = false;
std::thread* worker = nullptr;

// Registered before the library's own exit handler, so it runs after it.
void EndWorker() {
    {
        std::lock_guard<std::mutex> guard(lock);
        leave = true;
    }
    changed.notify_all();
    worker->join();
    delete worker;
}

}  // namespace

int main(int argc, char** argv) {
    std::atexit(&EndWorker);
    if (argc > 1 && std::strcmp(argv[1], "init") == 0 && !ovwebtools::InitCryptoForProcess()) return 3;
    worker = new std::thread([] {
        ERR_new();
        ERR_set_debug(__FILE__, __LINE__, "worker");
        ERR_set_error(ERR_LIB_USER, 1, "a failed handshake's record");
        std::unique_lock<std::mutex> guard(lock);
        raised = true;
        changed.notify_all();
        changed.wait(guard, [] { return leave; });
    });
    std::unique_lock<std::mutex> guard(lock);
    changed.wait(guard, [] { return raised; });
    return 0;
}
