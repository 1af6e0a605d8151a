// Recording through the tracking client: a typical event (seven integers and
// one text) checked against its definition and appended to "w_ev.dat" in a
// temporary folder, from one thread and from four. Prints the events
// recorded per second and the bytes each takes on disk.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "lib/ovot/src/DeviceHelpers.h"
#include "lib/ovot/src/TrackingManager.h"
#include "master_libs/Kesto/testing/TempDir.h"

namespace {

constexpr int kTypicalEvent = 13056;
constexpr const char* kConfiguration = R"({"events": {"13056": {"name": "reward_collected", "params": [
    {"p": "coins"}, {"p": "energy"}, {"p": "item_id"}, {"p": "item_type"}, {"p": "location"},
    {"p": "experience"}, {"p": "level"}, {"p": "source"}]}}})";

// One client over one temporary folder for the whole program.
struct Client {
    Client() {
        ovot::TrackingHost host;
        host.userFolder = folder.Path();
        ovot::SetTrackingHost(host);
        manager = ovot::TrackingManager::GetInstance();
        const std::string text = kConfiguration;
        initialised = manager->Init("2000:7:1.0.0:ios:appstore", text.data(), text.size()) == 0;
    }
    kesto_test::TempDir folder;
    ovot::TrackingManager* manager = nullptr;
    bool initialised = false;
    std::atomic<std::int64_t> recorded{0};
    // Threads of the current run done with their events.
    std::atomic<int> finished{0};
};

Client& TheClient() {
    static Client client;
    return client;
}

void BM_RecordTypicalEvent(benchmark::State& state) {
    Client& client = TheClient();
    if (!client.initialised) {
        state.SkipWithError("the configuration was refused");
        return;
    }
    const std::vector<ovot::EventValue> values{1250, 3, 40112, 2, 1, 15, 12, ovot::EventValue("own_town")};
    std::int64_t failed = 0;
    // Before the threads start together: no thread of this run has finished.
    if (state.thread_index() == 0) client.finished = 0;
    for (auto _ : state) {
        if (client.manager->AddEvent(kTypicalEvent, values) != 0) ++failed;
    }
    client.recorded += state.iterations() - failed;
    ++client.finished;
    state.SetItemsProcessed(state.iterations());
    if (failed != 0) state.SkipWithError("an event was not recorded");
    if (state.thread_index() == 0) {
        // Every event so far, of every run, against the file they made.
        while (client.finished.load() < state.threads()) std::this_thread::yield();
        const auto bytes = std::filesystem::file_size(client.folder / ovot::kWriteEventsFile);
        state.counters["bytes_per_event"] =
            static_cast<double>(bytes) /
            static_cast<double>(std::max<std::int64_t>(client.recorded.load(), 1));
    }
}
BENCHMARK(BM_RecordTypicalEvent)->Threads(1)->Threads(4)->UseRealTime();

}  // namespace
