// Friends' towns and portraits: the read of a friend's "townData" of 1,000
// elements and 20 expansions (Base64, the entity read, the limits), and the
// portraits of 50 friends whose pictures a larkserver of the bench's own
// serves on the loopback: the loader's downloads until every friend is
// ready, each player then made (a plain sprite player: the GL picture's
// own cost is the graphics layer's).

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "datarecords/entities/gen/CLandExpansionEntity.h"
#include "datarecords/entities/gen/CMapElementEntity.h"
#include "datarecords/entities/gen/COSPSaveGameEntity.h"
#include "datarecords/entities/record/RecordBuffer.h"
#include "datarecords/entities/rw/EntityRWRegistry.h"
#include "datarecords/entities/rw/EntityRWSelector.h"
#include "datarecords/entities/types/CMapStateEntity.h"
#include "game/core/graphics/SpritePlayer.h"
#include "game/online/friends/FriendTowns.h"
#include "game/online/friends/PortraitMap.h"
#include "server/testing/ServerFixture.h"
#include "webtools/Codecs.h"

namespace {

// Fills a save, writes it through the entity registry and encodes the bytes as Base64, the form
// ReadTownData takes. The caller registers the game's entities first, because the write goes
// through that same registry.
std::string ThousandElementTown() {
    COSPSaveGameEntity save;
    for (int i = 0; i < 1000; ++i) {
        auto element = std::make_unique<CMapElementEntity>();
        element->SetElementId(i + 1);
        element->SetTemplateId(300 + i % 60);
        // Elements fill the map row by row, 40 to a row: i = 999 lands at x 39, y 24, so all 1,000
        // lie inside the 40 by 40 town set below and no two share a tile.
        element->SetTileX(i % 40);
        element->SetTileY(i / 40);
        save.m_mapElements.Append(std::move(element));
    }
    for (int i = 0; i < 20; ++i) {
        auto expansion = std::make_unique<CLandExpansionEntity>();
        expansion->SetStartX(2 * i);
        expansion->SetSizeX(4);
        expansion->SetSizeY(4);
        save.m_landExpansions.Append(std::move(expansion));
    }
    auto town = std::make_unique<CMapStateEntity>();
    town->SetMapWidth(40);
    town->SetMapHeight(40);
    save.m_entity1 = std::move(town);
    save.SetString1("Thousand Town");
    // The level, which lies inside the range up to 60 that the benchmark passes in its limits.
    save.SetInt1(30);
    CRecordBufferOutput out;
    CEntityRWRegistry::GetInstance().Write(out, save, 0);
    return ovwebtools::Base64EncodeText(std::string(out.Bytes().begin(), out.Bytes().end()));
}

void ReadThousandElementTown(benchmark::State& state) {
    RegisterGameEntityReaders();
    const std::string text = ThousandElementTown();
    const game::sns::FriendTownLimits limits{nullptr, 60};
    for (auto _ : state) {
        // A new target for each pass, so that the read starts from an empty save; making and
        // destroying it counts in the measured time.
        COSPSaveGameEntity target;
        if (!game::sns::ReadTownData(text, limits, target)) state.SkipWithError("the town was refused");
        benchmark::DoNotOptimize(target.m_mapElements.size());
    }
    // Counts the Base64 characters read, which are more than the bytes of the decoded record.
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
    // The registry is a singleton, so the registrations made above would otherwise outlive this
    // benchmark.
    CEntityRWRegistry::ResetForTests();
}
BENCHMARK(ReadThousandElementTown);

void FiftyPortraitsFromLoopback(benchmark::State& state) {
    larkserver_test::ServerFixture server;
    if (!server.start()) {
        state.SkipWithError("no larkserver");
        return;
    }
    game::sns::CPortraitMap::Users users;
    // The bytes need not form a real image, since makePlayer below ignores its argument and
    // returns an empty player.
    const std::string picture(4096, '\x5a');
    for (int i = 0; i < 50; ++i) {
        const std::string id = std::to_string(2000 + i);
        server.putFile("p" + id + ".png", picture);
        users[id] = sociallib::SNSUserData(
            {{sociallib::SNSUserData::kId, id},
             {sociallib::SNSUserData::kPicture, server.servicesUrl() + "/files/p" + id + ".png"}});
    }
    sociallib::DownloadLimits limits;
    limits.caFile = server.caFile();
    game::sns::CPortraitMap::Settings settings;
    // The limits are captured by value, so the downloads do not depend on the local variable.
    settings.download = [limits](CDynamicMemoryStream& stream, const std::string& url) {
        sociallib::downloadUrlToStream(stream, url, limits);
    };
    settings.makePlayer = [](const sociallib::SNSUserData&) {
        return std::make_unique<game::SpritePlayer>();
    };
    for (auto _ : state) {
        // A new map for each pass: portraits kept from the pass before would leave nothing to
        // download.
        game::sns::CPortraitMap map(settings);
        map.StartLoading(users);
        for (const auto& [id, user] : users)
            while (!map.Has(id)) std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    state.SetItemsProcessed(state.iterations() * 50);
    server.stop();
}
// Measured by the wall clock, because this thread mostly sleeps while the downloads run and its
// CPU time would leave the wait out.
BENCHMARK(FiftyPortraitsFromLoopback)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
