// A 200 KiB save written with SetData and read back with GetData (request
// style, run at once) through the storage facade against the client's own
// larkserver on 127.0.0.1: round trips per second with the game's 100 ms
// tick and with a 1 ms tick (the transfer and the server's work alone).
// The save is pseudo-random bytes, the worst case for the form's encoding.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <string>

#include "lib/zephra/source/DeviceIdentity.h"
#include "lib/zephra/source/Zephra.h"
#include "lib/zephra/source/ZephraImplementation/Zephra_Bramholt.h"
#include "lib/zephra/source/ZephraRequest.h"
#include "server/testing/ServerFixture.h"

namespace {

constexpr std::size_t kSaveBytes = 200u << 10;

larkserver_test::ServerFixture* Server() {
    static larkserver_test::ServerFixture server;
    static const bool started = [] {
        if (server.start()) return true;
        std::fprintf(stderr, "larkserver: %s\n", server.lastError().c_str());
        return false;
    }();
    return started ? &server : nullptr;
}

// One client per tick period, initialised once.
zephra::Zephra* Client(int tickMs) {
    static std::map<int, std::unique_ptr<zephra::Zephra>> clients;
    auto& client = clients[tickMs];
    if (client) return client.get();
    larkserver_test::ServerFixture* server = Server();
    if (server == nullptr) return nullptr;
    zephra::ClientSettings settings;
    settings.serverAddress = server->bootstrapUrl();
    settings.caFile = server->caFile();
    settings.tickMs = tickMs;
    auto identity = std::make_shared<zephra::SettableDeviceIdentity>();
    zephra::DeviceIdBytes id{};
    id[0] = static_cast<std::uint8_t>(tickMs);
    identity->Set(id, "bench");
    settings.identity = identity;
    client = std::make_unique<zephra::Zephra>(settings);
    if (client->Init("larkhollow-bench") != 0) {
        std::fprintf(stderr, "the client did not initialise\n");
        client.reset();
    }
    return client.get();
}

std::string Save() {
    std::string bytes(kSaveBytes, '\0');
    std::uint32_t state = 12345;
    for (char& byte : bytes) {
        state = state * 1664525u + 1013904223u;
        byte = static_cast<char>(state >> 24);
    }
    return bytes;
}

void BM_SaveRoundTrip(benchmark::State& state) {
    zephra::Zephra* client = Client(static_cast<int>(state.range(0)));
    if (client == nullptr) return state.SkipWithError("no server or client");
    const std::string save = Save();
    zephra::Zephra_Bramholt& storage = client->GetZephraBramholt();
    for (auto _ : state) {
        zephra::ZephraRequest write;
        write["accountType"] = 16;
        write["key"] = "town";
        write["data"] = save;
        write["credential"] = "me";
        write["visibility"] = 1;
        zephra::ZephraRequest read;
        read["accountType"] = 16;
        read["key"] = "town";
        read["credential"] = "me";
        std::string back;
        if (storage.SetData(&write) != 0 || storage.GetData(&read) != 0 || read.GetResponseText(back) != 0 ||
            back != save)
            return state.SkipWithError("a round trip failed");
    }
    state.counters["round_trips_per_s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["save_KiB"] = static_cast<double>(kSaveBytes / 1024);
}
BENCHMARK(BM_SaveRoundTrip)->Arg(100)->Iterations(10)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveRoundTrip)->Arg(1)->Iterations(50)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
