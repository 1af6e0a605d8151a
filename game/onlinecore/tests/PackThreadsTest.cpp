// The pack worker and the main thread on one pack manager: the worker lists,
// receives, completes (unpacking) and mounts packs while the main thread
// loads the texts and a table from the packs again and again. Runs under
// ThreadSanitizer too.

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <thread>

#include "datarecords/entities/DLCTemplateManager.h"
#include "game/onlinecore/PackManager.h"
#include "game/onlinecore/testing/PackTestSupport.h"
#include "master_libs/Kesto/stream/StreamManager.h"
#include "master_libs/Kesto/testing/TempDir.h"

namespace {

using game::DLC::Pack;
using game::DLC::PackManager;

// Stands in for the game's text table so that no real text files are read. Only the folder load is
// counted, and the test takes a count above 0 as proof that LoadTexts reached a pack. The count is
// a plain int, so the test reads it only after the worker has been joined.
struct CountingTexts : game::DLC::ITextTable {
    void Clear() override {}
    bool LoadTextFileFromFolder(const kesto::String&, const kesto::String&) override {
        ++packLoads;
        return true;
    }
    bool LoadTextFile(const kesto::String&) override { return true; }
    void SetLanguage(int) override {}
    int packLoads = 0;
};

// Gives the bytes of a one-row table whose text names the pack it came from.
std::vector<uint8_t> Table(int id, const std::string& source) {
    CDLCTemplateEntity entity;
    entity.SetId(id);
    entity.SetString1(source);
    return packtest::TableBytes({&entity});
}

TEST(PackThreads, AWorkerCompletesAndMountsPacksWhileTheMainThreadLoadsFromThem) {
    constexpr int kPacks = 6;
    // The stream manager and the date source outlive a single test, so both are set here and put
    // back at the end.
    kesto::stream::StreamManager::ResetForTests();
    Pack::SetTodaySource(&packtest::FixedToday);
    const kesto_test::TempDir dir;
    // The downloads as the server would send them, written aside.
    std::vector<game::DLC::PackContent> served;
    for (int i = 0; i < kPacks; ++i) {
        const std::string name = "pack" + std::to_string(i);
        // Pack and record ids both follow from i: pack3 has id 13 and holds record 103. With no id
        // shared, each check at the end points to one pack.
        served.push_back(packtest::MakePack(name, static_cast<uint32_t>(10 + i), 1, Pack::kLive,
                                            {{"dlctemplate.data", Table(100 + i, name)}}));
    }
    // Both the .mtd state and the .lzm archive of each pack go to server/. The cache folder starts
    // empty, so packs reach the manager only through the worker.
    packtest::WriteCache(dir / "server/", served);
    std::filesystem::create_directories(dir / "cache");
    PackManager* packs = new PackManager(dir / "cache/");
    CountingTexts texts;
    packs->SetTextTable(&texts);
    TDLCTemplateManager& table = *TDLCTemplateManager::CreateInstance();

    std::atomic<bool> done{false};
    std::thread worker([&] {
        for (int i = 0; i < kPacks; ++i) {
            const std::string name = "pack" + std::to_string(i);
            const std::string state = kesto_test::TempDir::Slurp(dir / ("server/" + name + ".mtd"));
            game::DLC::PackState listed;
            ASSERT_TRUE(game::DLC::ReadPackState(reinterpret_cast<const uint8_t*>(state.data()), state.size(),
                                                 listed));
            EXPECT_TRUE(packs->AddOrUpdatePack(name, listed.info));
            // The archive is in the cache before its full size is reported, so the manager is not
            // told of a finished download whose file is absent.
            std::filesystem::copy_file(dir / ("server/" + name + ".lzm"), dir / ("cache/" + name + ".lzm"));
            packs->SetReceivedBytes(name, listed.info.size);
            packs->GetIncompletePacks();
            packs->AreAllPacksComplete();
        }
        done = true;
    });
    int rounds = 0;
    // At least three rounds run even if the worker finishes first, and the argument of LoadTexts
    // cycles through 0 to 9.
    while (!done || rounds < 3) {
        packs->LoadTexts(rounds % 10);
        packs->LoadFromAllPacks<TDLCTemplateManager>("dlctemplate.data");
        ++rounds;
    }
    worker.join();
    // The last round of the loop may have passed over the packs before pack5 was mounted. One more
    // load after the join makes the record checks independent of timing.
    packs->LoadFromAllPacks<TDLCTemplateManager>("dlctemplate.data");
    for (int i = 0; i < kPacks; ++i) {
        EXPECT_TRUE(packs->IsPackMounted(static_cast<uint32_t>(10 + i))) << i;
        ASSERT_NE(table.GetItemById(100 + i), nullptr) << i;
    }
    EXPECT_TRUE(packs->AreAllPacksComplete());
    EXPECT_GT(texts.packLoads, 0);
    TDLCTemplateManager::DestroyInstance();
    PackManager::DestroyInstance();
    Pack::SetTodaySource(nullptr);
    kesto::stream::StreamManager::ResetForTests();
}

}  // namespace
