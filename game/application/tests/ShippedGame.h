#pragma once
// The game's own tables and the demo town as the build ships them, loaded
// for a state test on a headless game: the files written into the test's
// data folder and served as the main group, the tables read into their
// managers, the town's element kinds registered, the layouts' manager made;
// and all of it undone.

#include <gtest/gtest.h>

#include <functional>

#include "datarecords/entities/MinigameTables.h"
#include "datarecords/entities/TemplateManager.h"
#include "datarecords/entities/rw/EntityRWSelector.h"
#include "game/application/Game.h"
#include "game/application/tests/ShippedData.h"
#include "game/gui/GUIMgr.h"
#include "game/gui/GUIStack.h"
#include "game/map/ElementFactory.h"
#include "game/map/TownElementKinds.h"
#include "game/online/PackManager.h"
#include "game/states/TownSessions.h"
#include "master_libs/Kesto/stream/StreamManager.h"
#include "master_libs/Kesto/testing/TempDir.h"

namespace apptest {

// `makeManagers` makes the table managers the test needs besides the
// templates' and the minigames' before the tables are read.
inline void LoadShippedGame(const kesto_test::TempDir& data, const std::function<void()>& makeManagers) {
    kesto::stream::StreamManager::ResetForTests();
    RegisterGameEntityReaders();
    WriteShippedTown(data, "defaultisomap");
    WriteShippedTables(data);
    ASSERT_TRUE(kesto::stream::StreamManager::GetInstance().AddFolder(
        kesto::stream::StreamManager::GetMainGroup(), data.Path(), ""));
    CTemplateManager::CreateInstance();
    CMinigameManager::CreateInstance();
    if (makeManagers) makeManagers();
    auto* packs = new game::DLC::PackManager(data / "packs/");
    for (const Game::TableLoad& row : Game::GetTableCatalogue()) row.load(*packs, row.file);
    game::DLC::PackManager::DestroyInstance();
    game::RegisterTownElementKinds();
    game::GetTownSessions().ResetForTests();
    game::GUIMgr::CreateInstance();
}

// After the game and its map are gone; `dropManagers` destroys what
// `makeManagers` made, before the served files go.
inline void UnloadShippedGame(const std::function<void()>& dropManagers) {
    game::GUIStack::ResetForTests();
    game::GUIMgr::DestroyInstance();
    game::GetTownSessions().ResetForTests();
    game::CElementFactory::ResetForTests();
    if (dropManagers) dropManagers();
    CMinigameManager::DestroyInstance();
    CTemplateManager::DestroyInstance();
    kesto::stream::StreamManager::ResetForTests();
}

}  // namespace apptest
