/*
 * Fills an island's encounter list from a rolled template and puts elements on free places of the
 * town map. The roll only writes the tile record; a spawn reads that list back and hands each
 * template id to the shared placement routine, which the random-group spawn uses as well.
 * Placement makes a record and an element for each copy, tries positions until the element,
 * terrain and land checks accept one, and then gives the element to the map. Positions and group
 * picks take their randomness from one draw function, so the order of the draws decides the
 * layout.
 */
#include "game/map/IslandEncounters.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

#include "datarecords/entities/EncounterTemplateManager.h"
#include "datarecords/entities/EntityFactory.h"
#include "datarecords/entities/TemplateManager.h"
#include "datarecords/entities/gen/CHexaTileEntity.h"
#include "datarecords/entities/gen/CMapElementEntity.h"
#include "datarecords/entities/types/CMapStateEntity.h"
#include "datarecords/entities/types/CMapTemplateEntity.h"
#include "game/map/GameMap.h"
#include "game/map/MapElement.h"
#include "game/map/TerrainGrid.h"
#include "game/map/TownGroundMap.h"
#include "game/map/WorldManager.h"
#include "master_libs/Kesto/core/Random.h"

namespace game {

namespace {

constexpr int kPlacementAttempts = 10;

// lo + ((draw & 0x7FFFFFFF) >> 2) mod (hi - lo), ends in either order.
int RangeOf(unsigned draw, int a, int b) {
    // The upper end is exclusive: a draw of 40 over 0 and 7 gives 40 >> 2 = 10, 10 mod 7 = 3.
    // Equal ends return early because the span would be a zero divisor, and the 64-bit span keeps
    // hi - lo from overflowing.
    const int lo = std::min(a, b);
    const int hi = std::max(a, b);
    if (lo == hi) return lo;
    const std::int64_t span = static_cast<std::int64_t>(hi) - lo;
    return static_cast<int>(lo + static_cast<std::int64_t>((draw & 0x7FFFFFFFu) >> 2) % span);
}

// Judges the element at the column and row it already holds, so the position must be set first. A
// town ground is unwrapped to its inner ground map; on any other kind of ground the terrain
// pointer stays null and the terrain test is skipped.
bool IsGoodPlace(const CGameMap& map, CMapElement& element) {
    if (!element.CanBePlacedHere()) return false;
    const IGroundMap* ground = map.GetGround();
    const auto* terrain = dynamic_cast<const CGroundMap*>(ground);
    if (const auto* town = dynamic_cast<const CTownGroundMap*>(ground)) terrain = &town->GetGround();
    if (terrain != nullptr && !terrain->CanPlaceOnTerrain(element)) return false;
    // The base corner test: an element's own land rule may have other effects.
    return element.CMapElement::UpdateLandFlag();
}

}  // namespace

unsigned DrawRandom() {
    std::uint32_t draw;
    do {
        // Only the low 31 bits are tested; the top bit stays in the returned word, so callers mask
        // it off before using the draw as a signed number.
        draw = kesto::core::RandomWord();
    } while ((draw & 0x7FFFFFFFu) == 0x7FFFFFFFu);
    return draw;
}

// Runs from 0 to 65535/65536 and never reaches 1.
float DrawFraction() {
    return static_cast<float>(DrawRandom() & 0xFFFFu) / 65536.0f;
}

// Covers -1 up to but not including 1: low bits 0x0000 give -1, 0x8000 give 0.
float DrawSignedUnit() {
    return 2.0f * static_cast<float>(DrawRandom() & 0xFFFFu) / 65536.0f - 1.0f;
}

void RollIslandEncounter(CHexaTileEntity& tile, int playerLevel) {
    // Both lists are emptied before the lookup, so a failed roll leaves no elements of the
    // previous encounter behind.
    tile.m_encounterElements.clear();
    tile.m_clearedElements.clear();
    const CEncounterTemplateManager* encounters = CEncounterTemplateManager::GetInstance();
    const auto encounter = encounters != nullptr ? encounters->GetRandomEncounter(playerLevel) : nullptr;
    if (encounter == nullptr) {
        std::fprintf(stderr, "island %d: no encounter template to roll\n", tile.GetIslandId());
        return;
    }
    tile.SetEncounterId(encounter->GetId());
    tile.m_encounterElements = encounter->m_intList1;
    std::sort(tile.m_encounterElements.begin(), tile.m_encounterElements.end());
}

void SpawnIslandEncounter(CGameMap& map) {
    // Removing first keeps a repeated call from doubling the encounter. It also happens when there
    // is no world manager, and the map then stays without encounter elements.
    map.RemoveEncounterElements();
    CWorldManager* world = CWorldManager::GetInstance();
    if (world == nullptr) return;
    const CHexaTileEntity* tile = world->GetOrCreateTileEntity(map.GetIslandIndex());
    // A copy: placing elements must not see the list change under it.
    const std::vector<int32_t> elements = tile->m_encounterElements;
    for (int templateId : elements) SpawnElementsOnMap(map, 1, templateId, kPlaceOnRing);
}

bool SpawnElementsOnMap(CGameMap& map, int count, int templateId, int mode) {
    const CTemplateManager* templates = CTemplateManager::GetInstance();
    const auto t = templates != nullptr ? templates->GetItemById(templateId) : nullptr;
    const auto* mapTemplate = dynamic_cast<const CMapTemplateEntity*>(t.get());
    if (mapTemplate == nullptr) {
        std::fprintf(stderr, "spawn: template %d is no map template; nothing spawned\n", templateId);
        return false;
    }
    if (count < 1) return true;
    const int w = map.GetTownRecord().GetMapWidth();
    const int h = map.GetTownRecord().GetMapHeight();
    const int fw = mapTemplate->GetSizeX();
    const int fh = mapTemplate->GetSizeY();
    // The ring lies between half the map's width less 8 tiles and its half diagonal: a 40 x 40 map
    // gives e = 12 and d = sqrt(800), about 28.3.
    const float d = std::sqrt(static_cast<float>((w / 2) * (w / 2) + (h / 2) * (h / 2)));
    const float e = static_cast<float>(w / 2 - 8);
    const float rMin = std::min(d, e);
    const float rMax = std::max(d, e);
    // The last column and row at which the whole footprint still fits, or 0 for a footprint larger
    // than the map.
    const int columnCap = std::max(w - fw, 0);
    const int rowCap = std::max(h - fh, 0);

    for (int copy = 0; copy < count; ++copy) {
        const std::unique_ptr<CMapElementEntity> record =
            CreateMapElementEntity(*mapTemplate, map.GetSession().clock.GetGameTime());
        std::unique_ptr<CMapElement> element =
            record != nullptr ? CMapElement::Create(*record, &map) : std::unique_ptr<CMapElement>();
        if (element == nullptr) continue;
        float ux = 0.0f;
        float uy = 0.0f;
        float r = 0.0f;
        // Direction and radius are drawn once for each copy, so its retries walk along one line
        // towards the middle. A zero vector is left undivided, and every attempt then lands on the
        // middle tile.
        if (mode == kPlaceOnRing) {
            ux = DrawSignedUnit();
            uy = DrawSignedUnit();
            const float length = std::sqrt(ux * ux + uy * uy);
            if (length != 0.0f) {
                ux /= length;
                uy /= length;
            }
            r = rMin + (rMax - rMin) * DrawFraction();
        }
        bool placed = false;
        for (int attempt = 0; attempt < kPlacementAttempts && !placed; ++attempt) {
            int column;
            int row;
            if (mode == kPlaceOnRing) {
                column = std::min(w / 2 + static_cast<int>(ux * r), columnCap);
                row = std::min(h / 2 + static_cast<int>(uy * r), rowCap);
                r -= 1.0f;
            } else {
                // The + 1 makes the last fitting column reachable, as the range excludes its upper
                // end. Unlike the ring, each attempt here is a fresh draw.
                column = RangeOf(DrawRandom(), 0, w - fw + 1);
                row = RangeOf(DrawRandom(), 0, h - fh + 1);
            }
            element->SetColumnAndRow(column, row);
            placed = IsGoodPlace(map, *element);
        }
        // The unplaced element is destroyed here, while copies placed earlier stay on the map.
        if (!placed) return false;
        map.AddElement(std::move(element), true);
    }
    return true;
}

void SpawnRandomGroupElements(CGameMap& map, int count) {
    const CTemplateManager* templates = CTemplateManager::GetInstance();
    if (templates == nullptr) return;
    std::vector<int> list;
    // Group g owns list indices bounds[g] up to but not including bounds[g + 1]. Sizes 3, 0, 2, 1
    // give bounds 0, 3, 3, 5, 6, and equal neighbours mark an empty group. The early return on an
    // empty list guarantees that the redraw loop below can end.
    int bounds[kRandomGroupCount + 1] = {0};
    for (int g = 0; g < kRandomGroupCount; ++g) {
        std::vector<std::shared_ptr<CTemplateEntity>> group;
        templates->GetTemplatesByCategory(kFirstRandomGroup + g, group);
        for (const auto& t : group) list.push_back(t->GetId());
        bounds[g + 1] = static_cast<int>(list.size());
    }
    if (list.empty()) {
        std::fprintf(stderr, "spawn: the groups %d to %d have no template\n", kFirstRandomGroup,
                     kFirstRandomGroup + kRandomGroupCount - 1);
        return;
    }
    std::vector<int> counters(list.size(), 0);
    for (int i = 0; i < count; ++i) {
        // Bits 2 and 3 of the draw choose the group: 0x0B & 0xC = 8, so k = 2. Non-empty groups
        // are equally likely whatever their size, so a template in a small group comes up more
        // often.
        int k = static_cast<int>((DrawRandom() & 0xCu) / 4u);
        // An empty group: draw again among the groups that have templates.
        while (bounds[k] == bounds[k + 1]) k = static_cast<int>((DrawRandom() & 0xCu) / 4u);
        ++counters[static_cast<std::size_t>(RangeOf(DrawRandom(), bounds[k], bounds[k + 1]))];
    }
    for (std::size_t i = 0; i < list.size(); ++i) {
        // The result is ignored, so a template that finds no room does not stop the others.
        if (counters[i] > 0) SpawnElementsOnMap(map, counters[i], list[i], kPlaceOnRing);
    }
}

}  // namespace game
