/*
 * Builds the town fixture that the worker tests run on: a seeded random generator, a template of
 * one tile and a map over two islands. Place adds recording elements to that map, and Run steps
 * its workers by hand. The map depends on the template manager, so set-up creates the manager
 * first and tear-down destroys it last.
 */
#include "game/actors/tests/WorkerTestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "datarecords/entities/EntityFactory.h"
#include "datarecords/entities/TemplateManager.h"
#include "datarecords/entities/gen/CDecorationTemplateEntity.h"
#include "datarecords/entities/gen/CMapElementEntity.h"
#include "datarecords/entities/types/CMapStateEntity.h"
#include "game/map/MapPathFinder.h"
#include "game/map/Worker.h"
#include "master_libs/Kesto/core/Random.h"

namespace actorstest {

void WorkersTest::SetUp() {
    ActorsTest::SetUp();
    kesto::core::RandomSeedWith(5);
    auto* templates = CTemplateManager::CreateInstance();
    auto spot = std::make_shared<CDecorationTemplateEntity>();
    spot->SetId(kTemplate);
    spot->SetSizeX(1);
    spot->SetSizeY(1);
    // Place gives its records this template id, so it must be registered before an element is
    // added.
    templates->Insert(kTemplate, spot);
    m_map = std::make_unique<game::CGameMap>(m_town, 800.0f, 600.0f);
    CMapStateEntity town;
    town.SetMapWidth(40);
    town.SetMapHeight(40);
    auto ground = std::make_unique<TwoIslands>();
    // The pointer is taken before the move, which leaves ground null; it does not own the ground.
    m_ground = ground.get();
    m_map->CreateMapObjects(town, std::move(ground), true);
    // A search's time budget reads the real clock, which a loaded machine
    // stretches past it mid-search: here no search runs out of time.
    m_map->GetPathFinder()->SetMillisecondClock([] { return std::uint64_t{0}; });
}

void WorkersTest::TearDown() {
    // The map goes while the template manager still exists.
    m_map.reset();
    CTemplateManager::DestroyInstance();
    ActorsTest::TearDown();
}

Spot* WorkersTest::Place(std::uint32_t code, int id, int column, int row) {
    std::unique_ptr<CEntity> entity = CreateEntityByTag(code);
    auto* record = dynamic_cast<CMapElementEntity*>(entity.get());
    EXPECT_NE(nullptr, record);
    // EXPECT_NE records the failure but does not stop the function, hence the explicit return.
    if (record == nullptr) return nullptr;
    record->SetTemplateId(kTemplate);
    record->SetTileX(column);
    record->SetTileY(row);
    record->SetElementId(id);
    return static_cast<Spot*>(m_map->AddElement(std::make_unique<Spot>(*record, m_map.get()), false));
}

void WorkersTest::Run(int frames, int ms) {
    for (int i = 0; i < frames; ++i) {
        // Workers advance together frame by frame: Run(3, 100) gives each one three updates of 100
        // ms.
        for (const auto& worker : m_map->GetWorkers()) worker->Update(ms);
    }
}

}  // namespace actorstest
