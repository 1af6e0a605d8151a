// The online session manager's frame step over a real online client against
// a larkserver of its own: with its queues idle, and with the head of each of
// its two operation queues in flight (a put and a message fetch the server
// holds); and the town snapshot (one online save record in Base64) of towns
// of 60 and 1,000 elements, with the Base64 text's size as a counter.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "datarecords/entities/gen/CLandExpansionEntity.h"
#include "datarecords/entities/gen/CMapElementEntity.h"
#include "datarecords/entities/gen/COSPSaveGameEntity.h"
#include "datarecords/entities/rw/EntityRWRegistry.h"
#include "datarecords/entities/rw/EntityRWSelector.h"
#include "datarecords/entities/types/CMapStateEntity.h"
#include "game/online/session/SyndraManager.h"
#include "lib/zephra/source/BaseJSONServiceResponse.h"
#include "lib/zephra/source/DeviceDescription.h"
#include "lib/zephra/source/DeviceIdentity.h"
#include "lib/zephra/source/Zephra.h"
#include "server/testing/ServerFixture.h"

namespace {

// Owns the server, the client and the clock of one run. Members are destroyed in reverse order, so
// the client goes before the server it talks to. A manager made here keeps the raw client pointer
// and a clock that reads this object, so it must be destroyed first; the benchmarks declare it
// after Online for that.
struct Online {
    larkserver_test::ServerFixture server;
    std::unique_ptr<zephra::Zephra> client;
    // The clock never advances in these benchmarks: a held operation has waited 0 seconds, far
    // from the 180 that would time it out and take it out of the measured state.
    std::uint32_t now = 100000;

    // The device provider is set before the client is created. False means the server did not
    // start or Init returned something other than 0.
    bool Start() {
        if (!server.start()) return false;
        zephra::DeviceProvider provider;
        provider.installId = [](std::string& id) {
            id = "00112233445566778899aabbccddeeff";
            return true;
        };
        zephra::SetDeviceProvider(provider);
        zephra::ClientSettings settings;
        settings.serverAddress = server.bootstrapUrl();
        settings.caFile = server.caFile();
        settings.tickMs = 5;
        auto identity = std::make_shared<zephra::SettableDeviceIdentity>();
        identity->Set(zephra::DeviceIdBytes{}, "device secret");
        settings.identity = identity;
        client = std::make_unique<zephra::Zephra>(settings);
        return client->Init("larkhollow") == 0;
    }
    std::unique_ptr<game::sns::CSyndraManager> Manager() {
        game::sns::SyndraHost host;
        host.now = [this] { return now; };
        host.reachable = [] { return true; };
        return std::make_unique<game::sns::CSyndraManager>(client.get(), host);
    }
};

void SyndraUpdateIdle(benchmark::State& state) {
    Online online;
    if (!online.Start()) return state.SkipWithError("no larkserver");
    auto manager = online.Manager();
    // The first frame runs outside the timed loop, so its one-time work is not measured.
    manager->Update(true);
    for (auto _ : state) manager->Update(true);
}
BENCHMARK(SyndraUpdateIdle);

void SyndraUpdateHeadsInFlight(benchmark::State& state) {
    Online online;
    if (!online.Start()) return state.SkipWithError("no larkserver");
    online.server.addScript(R"({"path": "/data/*", "method": "POST", "hold": true})");
    online.server.addScript(R"({"path": "/messages/*", "hold": true})");
    auto manager = online.Manager();
    game::sns::SyndraMessageHandlers handlers;
    handlers.playerMessage = [](const zephra::BaseJSONServiceResponse&) {};
    manager->SetMessageHandlers(handlers);
    manager->SetTownName("Hollow");
    manager->Update(true);
    manager->Update(true);
    // Both requests must have reached the server before timing starts; otherwise the loop could
    // measure frames that still have requests on their way.
    if (!online.server.waitHeld(2)) return state.SkipWithError("the heads were not held");
    for (auto _ : state) manager->Update(true);
    // Lets the held requests go before the manager and the client are destroyed.
    online.server.release();
}
BENCHMARK(SyndraUpdateHeadsInFlight);

// The count is captured by value, so the returned function stays valid after this call. Rows are
// 64 tiles wide and templates repeat every 50 elements: i = 130 gives id 131, template 330 and
// tile (2, 2), and no two elements share a tile.
std::function<void(COSPSaveGameEntity&)> Town(int elements) {
    return [elements](COSPSaveGameEntity& save) {
        for (int i = 0; i < elements; ++i) {
            auto element = std::make_unique<CMapElementEntity>();
            element->SetElementId(i + 1);
            element->SetTemplateId(300 + i % 50);
            element->SetTileX(i % 64);
            element->SetTileY(i / 64);
            save.m_mapElements.Append(std::move(element));
        }
        for (int i = 0; i < 6; ++i) save.m_landExpansions.Append(std::make_unique<CLandExpansionEntity>());
        save.m_entity1 = std::make_unique<CMapStateEntity>();
        save.SetString1("Hollow");
    };
}

void SyndraTownSnapshot(benchmark::State& state) {
    // The library may call this function several times per argument, so the global registry is
    // emptied before the readers are registered again, and once more at the end.
    CEntityRWRegistry::ResetForTests();
    RegisterGameEntityReaders();
    game::sns::CSyndraManager manager(nullptr, {});
    const auto fill = Town(static_cast<int>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(manager.UpdateTownSnapshot(fill));
    // Read after the loop, so it shows the size of the last snapshot and costs no measured time.
    state.counters["base64_bytes"] = static_cast<double>(manager.GetTownDataText().size());
    CEntityRWRegistry::ResetForTests();
}
BENCHMARK(SyndraTownSnapshot)->Arg(60)->Arg(1000);

}  // namespace
