// The minigame and encounter table queries: lookup by building, the running
// games added and removed by type code, and the random encounter.

#include <gtest/gtest.h>

#include "game/application/TableManagers.h"
#include "master_libs/Kesto/core/Random.h"

namespace {

TEST(TableQueries, MinigamesAreFoundByBuildingAndRunningGamesKeyedByType) {
    CMinigameEntityManager* games = CMinigameEntityManager::CreateInstance();
    for (int id : {1, 2, 3}) {
        auto game = std::make_shared<CMiniGameEntity>();
        // Ids 1, 2 and 3 get template ids 401, 402 and 500, so at first only entry 3 carries 500.
        game->SetTemplateId(id == 3 ? 500 : 400 + id);
        game->SetInt1(id);
        games->Insert(id, game);
    }
    // Entries 2 and 3 now share template id 500, which makes the lookup below a test of which
    // duplicate wins.
    games->GetItemById(2)->SetTemplateId(500);
    ASSERT_NE(games->FindByTemplateId(500), nullptr);
    EXPECT_EQ(games->FindByTemplateId(500)->GetInt1(), 2);  // the first in table order
    EXPECT_EQ(games->FindByTemplateId(999), nullptr);

    auto running = std::make_shared<CMiniGameEntity>();
    auto second = std::make_shared<CMiniGameEntity>();
    // A running game is stored under its type code in the same table as the three entries above.
    // Both new objects are default-built and so compete for one code.
    EXPECT_TRUE(games->AddEntity(running));
    EXPECT_FALSE(games->AddEntity(second));  // the code is taken: the first stays
    EXPECT_EQ(games->GetItemById(static_cast<int>(running->GetType())), running);
    // The second game was never stored. Removing it must leave the running game that holds the
    // same code, so the count stays at 3 + 1 = 4.
    games->RemoveEntity(second.get());
    EXPECT_EQ(games->GetItems().size(), 4u);
    games->RemoveEntity(running.get());
    EXPECT_EQ(games->GetItems().size(), 3u);
    CMinigameEntityManager::DestroyInstance();
}

TEST(TableQueries, EncountersArePickedEvenlyAndAnEmptyTableGivesNone) {
    CEncounterTemplateManager* encounters = CEncounterTemplateManager::CreateInstance();
    // The table has no entries yet, so a pick must give null.
    EXPECT_EQ(encounters->PickRandomEncounter(), nullptr);
    auto only = std::make_shared<CEntounterTemplateEntity>();
    encounters->Insert(7, only);
    // A fixed seed keeps the sequence of picks the same from run to run.
    kesto::core::RandomSeedWith(3);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(encounters->PickRandomEncounter(), only);
    encounters->Insert(8, std::make_shared<CEntounterTemplateEntity>());
    int first = 0;
    // With two entries, an even pick gives about 100 of 200; the bounds accept 61 to 139.
    for (int i = 0; i < 200; ++i) first += encounters->PickRandomEncounter() == only;
    EXPECT_GT(first, 60);
    EXPECT_LT(first, 140);
    CEncounterTemplateManager::DestroyInstance();
}

}  // namespace
