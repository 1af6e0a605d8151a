/*
 * Owns a town's elements and workers and the layers under them: terrain, occupancy grid, iso
 * layer, effects, path finder and camera. CreateMapObjects builds the layers from a map record;
 * AddElement and AddWorker take ownership and spread plain pointers to the tile index, the id
 * table or the iso layer. Whatever removes an element or worker has to clear those pointers before
 * the object is freed. Point and area queries go through the tile index, while other searches walk
 * the lists in order. Population is kept in the town record and passed on to the player from
 * there.
 */
#include "game/map/GameMap.h"

#include <algorithm>
#include <climits>
#include <cstdlib>

#include "datarecords/entities/AchievementManager.h"
#include "datarecords/entities/GameRandom.h"
#include "datarecords/entities/gen/CCommunityBuildingTemplateEntity.h"
#include "datarecords/entities/gen/CDecorationTemplateEntity.h"
#include "datarecords/entities/gen/CMapElementEntity.h"
#include "datarecords/entities/gen/CProductionBuildingTemplateEntity.h"
#include "datarecords/entities/record/EntityRecordHeader.h"
#include "datarecords/entities/types/CMapStateEntity.h"
#include "datarecords/entities/types/CMapTemplateEntity.h"
#include "datarecords/tamsa/Record.h"
#include "game/contracts/FairyManager.h"
#include "game/contracts/MapQueries.h"
#include "game/contracts/MarketPrices.h"
#include "game/contracts/QuestEvents.h"
#include "game/contracts/Session.h"
#include "game/contracts/TownPlayer.h"
#include "game/input/SoundMgr.h"
#include "game/map/CloudCurtain.h"
#include "game/map/Constructable.h"
#include "game/map/DangerAreaFx.h"
#include "game/map/ElementTileIndex.h"
#include "game/map/GroundMap.h"
#include "game/map/House.h"
#include "game/map/IsoRenderer.h"
#include "game/map/MapCamera.h"
#include "game/map/MapElement.h"
#include "game/map/MapPathFinder.h"
#include "game/map/OccupancyGrid.h"
#include "game/map/TerrainGrid.h"
#include "game/map/TowerManager.h"
#include "game/map/TownGround.h"
#include "game/map/TownGroundMap.h"
#include "game/map/Worker.h"
#include "master_libs/Kesto/core/Random.h"
#include "master_libs/Kesto/stream/StreamManager.h"

namespace game {

namespace {

// Looks up the current map's effects anew on each call, so a caller can keep one reference while
// maps come and go or CreateMapObjects replaces the effects. With no map, or a map without
// effects, the call goes to the null effects.
class MapEffectsNow final : public IMapEffects {
public:
    void SpawnParticleFx(const char* name, int column, int row) override {
        Effects().SpawnParticleFx(name, column, row);
    }
    void ShowCollectFx(int kind, int amount, int column, int row, float offsetX, float offsetY) override {
        Effects().ShowCollectFx(kind, amount, column, row, offsetX, offsetY);
    }
    void ShowCollectLabel(int labelFrame, int amount, const std::string& text, float mapX,
                          float mapY) override {
        Effects().ShowCollectLabel(labelFrame, amount, text, mapX, mapY);
    }
    void CreateFx(int kind, int column, int row, float offsetX, float offsetY) override {
        Effects().CreateFx(kind, column, row, offsetX, offsetY);
    }
    bool CastSpellFx(const CSpellEntity& spell, int column, int row, std::function<void()> landed) override {
        return Effects().CastSpellFx(spell, column, row, std::move(landed));
    }
    void Update(int elapsedMs) override { Effects().Update(elapsedMs); }
    void SetHidden(bool hidden) override { Effects().SetHidden(hidden); }

private:
    static IMapEffects& Effects() {
        const CGameMap* map = CGameMap::GetInstance();
        IMapEffects* own = map != nullptr ? map->GetOwnEffects() : nullptr;
        return own != nullptr ? *own : NullMapEffects();
    }
};

constexpr std::uint32_t kDecorationCode = MakeEntityTag("DECO");
constexpr std::uint32_t kProductionCodes[] = {MakeEntityTag("WORK"), MakeEntityTag("HOUS"),
                                              MakeEntityTag("PLAN"), MakeEntityTag("FFHE"),
                                              MakeEntityTag("PFBE")};
constexpr int kEncounterTemplates[] = {448, 449};
constexpr int kPopulationAchievementKind = 988;
constexpr int kPopulationQuestEvent = 8;

int ClampToInt(long long value) {
    return static_cast<int>(std::clamp<long long>(value, INT_MIN, INT_MAX));
}

// Makes a half-open rectangle: corner (10, 10) with 2 columns and 3 rows ends at column 12 and row
// 13. The sums are made in long long and clamped afterwards, so a corner near INT_MAX cannot wrap
// round. A size of zero or less gives the default rectangle.
CElementTileIndex::Rect Box(long long left, long long top, long long columns, long long rows) {
    if (columns <= 0 || rows <= 0) return {};
    return {ClampToInt(left), ClampToInt(top), ClampToInt(left + columns), ClampToInt(top + rows)};
}

// Every tile a point or area query could match the element at: its record
// footprint, and a decoration's widened by its bonus range.
CElementTileIndex::Rect IndexRect(const CMapElement& element) {
    const CMapTemplateEntity* t = element.GetMapTemplate();
    // No query matches it while it has no template, which a reload of its
    // sprites may yet find.
    if (t == nullptr) return CElementTileIndex::Everywhere();
    const CMapElementEntity& e = element.GetEntity();
    CElementTileIndex::Rect rect = Box(e.GetTileX(), e.GetTileY(), t->GetSizeX(), t->GetSizeY());
    if (element.GetTypeCode() != kDecorationCode) return rect;
    const auto* decoration = dynamic_cast<const CDecorationTemplateEntity*>(t);
    const long long range = decoration != nullptr ? decoration->GetBonusRadius() : 0;
    // FindElementAt tests the record tile, but GetElementsInArea tests a decoration from this
    // position, so the entry has to cover both. A 2 by 2 decoration at (10, 10) with range 3 spans
    // 7 to 15, the end excluded. If this box were smaller than what those queries test, the index
    // would hide elements they should match.
    const std::pair<int, int> at = element.GetColumnAndRow();
    const CElementTileIndex::Rect area =
        Box(at.first - range, at.second - range, t->GetSizeX() + 2 * range, t->GetSizeY() + 2 * range);
    // An empty part is left out of the union, as its corners would only stretch the box.
    if (area.right <= area.left) return rect;
    if (rect.right <= rect.left) return area;
    return {std::min(rect.left, area.left), std::min(rect.top, area.top), std::max(rect.right, area.right),
            std::max(rect.bottom, area.bottom)};
}

// Silent when no sound manager exists, so map code can call it without a check.
void PlayMapSound(const char* name) {
    if (SoundMgr::HasInstance()) {
        SoundMgr::GetInstance()->PlaySound(kesto::String(name), kesto::stream::StreamManager::GetMainGroup());
    }
}

}  // namespace

CGameMap::CGameMap(Session& session, float screenWidth, float screenHeight)
    : TouchReceiver(true),
      m_session(session),
      m_townRecord(std::make_unique<CMapStateEntity>()),
      m_camera(std::make_unique<CMapCamera>(screenWidth, screenHeight)),
      m_tileIndex(std::make_unique<CElementTileIndex>()) {
    SetZoomLimitsFromConfig();
}

// The camera and the path finder go first because they hold plain pointers to the layers and the
// grid freed further down. The grid in turn points to the terrain and goes before it.
CGameMap::~CGameMap() {
    m_camera.reset();
    m_pathFinder.reset();
    // Elements go while the grid and the iso layer they leave still exist,
    // and off the tower list, which outlives the map.
    CTowerManager* towers = CTowerManager::GetInstance();
    // Elements are destroyed one at a time from the back, each taken off the tower list and the
    // index while its pointer is still good. OnDeleted is not called here; what an element must
    // undo when the whole map goes belongs in its destructor, as CFashionHouse does.
    while (!m_elements.empty()) {
        if (towers != nullptr) towers->RemoveTower(m_elements.back().get());
        m_tileIndex->Remove(m_elements.back().get());
        m_elements.pop_back();
    }
    m_elementsById.clear();
    m_touchedWorker = nullptr;
    m_workers.clear();
    m_grid.reset();
    m_terrain.reset();
    // The effects leave the iso layer before it goes.
    m_effects.reset();
    m_iso.reset();
}

// Elements already loaded are skipped, so a second call does no harm. m_loaded also opens the way
// for AddPopulation to write to the player; until then population changes stay out of the player's
// values and quests.
void CGameMap::Load() {
    for (const auto& element : m_elements) {
        if (!element->IsLoaded()) element->Load();
    }
    m_loaded = true;
}

// Builds the layers in the order they depend on each other: the grid needs the terrain, the
// effects need the iso layer and the path finder needs the grid. Each of them receives a plain
// pointer to the one before, so replacing a layer means renewing those that point to it. Any map
// that is not a town is read-only.
void CGameMap::CreateMapObjects(const CMapStateEntity& record, std::unique_ptr<IGroundMap> terrain,
                                bool isTown) {
    m_readOnly = !isTown;
    *m_townRecord = record;
    m_terrain = std::move(terrain);
    // The ground reports its land changes here.
    if (auto* ground = dynamic_cast<CGroundMap*>(m_terrain.get())) ground->SetOwner(this);
    if (auto* ground = dynamic_cast<CTownGroundMap*>(m_terrain.get())) ground->GetGround().SetOwner(this);
    m_grid = std::make_unique<COccupancyGrid>(record.GetMapWidth(), record.GetMapHeight(), 0u,
                                              COccupancyGrid::kOutside);
    m_grid->SetGroundMap(m_terrain.get());
    // The grid gets the address of the member, so spots added or removed later need no further
    // call.
    m_grid->SetPresetSpots(&m_presetSpots);
    // An effect list goes before the iso layer it is drawn by.
    m_effects.reset();
    m_iso = std::make_unique<CIsoRenderer>(record.GetMapWidth(), record.GetMapHeight(),
                                           CMapElement::kTileWidth, CMapElement::kTileHeight, &m_session);
    // The iso layer reports each object it drops, which keeps the pressed and touched pointers
    // from outliving the object.
    m_iso->SetRemoveListener([this](CVisualMapObject* object) { ForgetPressedObject(object); });
    m_effects = m_session.mapEffectsMaker.Make(m_iso.get());
    m_pathFinder = std::make_unique<CMapPathFinder>(m_grid.get(), m_session.clock);
    // The terrain draws under the iso layer.
    auto* town = dynamic_cast<ITownGround*>(m_terrain.get());
    // The order of the two AddDrawable calls matters, as it puts the ground below the elements.
    if (town != nullptr && town->GetDrawable() != nullptr) m_camera->AddDrawable(town->GetDrawable());
    m_camera->AddDrawable(m_iso.get());
    m_camera->SetGroundMap(m_terrain.get());
    // The layers cull and centre against the camera's screen.
    const kesto::core::Vector2f centre = m_camera->GetCentre();
    // The centre is half the screen, so a centre of (400, 300) gives layers of 800 by 600.
    m_iso->SetScreenSize(2.0f * centre.x, 2.0f * centre.y);
    if (town != nullptr) {
        if (auto* layer = dynamic_cast<CIsoRenderer*>(town->GetDrawable())) {
            layer->SetScreenSize(2.0f * centre.x, 2.0f * centre.y);
        }
    }
}

// Takes the element over and returns a plain pointer that holds until the element is removed. A
// first placement gets a fresh id whatever its record says; an element from a record keeps its id
// unless that is 0. The id has to be settled before the element enters the id table, since the
// table is keyed by it.
CMapElement* CGameMap::AddElement(std::unique_ptr<CMapElement> element, bool firstPlacement) {
    if (element == nullptr) return nullptr;
    CMapElement* e = element.get();
    if (firstPlacement) {
        e->OnFirstCreation();
        e->SetInstanceId(NewInstanceId());
    }
    if (e->GetEntity().GetElementId() == 0) e->SetInstanceId(NewInstanceId());
    m_elements.push_back(std::move(element));
    // The element is findable by tile while AddToMap runs. It is indexed again afterwards because
    // AddToMap may change what IndexRect reads.
    m_tileIndex->Add(e, IndexRect(*e));
    // With a duplicate id the later element takes the entry, and the earlier one can no longer be
    // found by id.
    m_elementsById[e->GetEntity().GetElementId()] = e;
    e->AddToMap();
    m_tileIndex->Add(e, IndexRect(*e));
    if (!e->IsLoaded()) e->Load();
    return e;
}

// Hands ownership back to the caller, so the element lives on until the returned pointer is
// dropped. The index and the tower list are cleared here, but the id table is left to TakeOff. An
// element that is not in the list gives null and changes nothing.
std::unique_ptr<CMapElement> CGameMap::Detach(CMapElement* element) {
    const auto it =
        std::find_if(m_elements.begin(), m_elements.end(),
                     [element](const std::unique_ptr<CMapElement>& e) { return e.get() == element; });
    if (it == m_elements.end()) return nullptr;
    std::unique_ptr<CMapElement> owned = std::move(*it);
    m_elements.erase(it);
    m_tileIndex->Remove(element);
    if (CTowerManager* towers = CTowerManager::GetInstance()) towers->RemoveTower(element);
    return owned;
}

void CGameMap::TakeOff(CMapElement* element) {
    const int id = element->GetEntity().GetElementId();
    const auto it = m_elementsById.find(id);
    // The entry goes only if it still leads to this element; another one with the same id may have
    // taken it over.
    if (it != m_elementsById.end() && it->second == element) m_elementsById.erase(it);
}

// A full removal is a deletion from the town, with OnDeleted and word to the workers; otherwise
// the element just leaves and is destroyed.
void CGameMap::RemoveElement(CMapElement* element, bool full) {
    if (element == nullptr) return;
    element->RemoveFromMap(false);
    // Kept in a local so that the element is alive for OnDeleted, the workers and TakeOff below.
    // It is destroyed when this method returns, and every pointer to it is dead from then on.
    std::unique_ptr<CMapElement> owned = Detach(element);
    if (full) {
        element->OnDeleted();
        NotifyWorkers(1, element);
    }
    // Forgotten in either case: the id must not lead to a deleted element.
    TakeOff(element);
}

int CGameMap::RemoveElementsByTemplateId(int templateId) {
    // The matches are gathered first because Purge erases from m_elements, which would upset a
    // loop running over it.
    std::vector<CMapElement*> taken;
    for (const auto& element : m_elements) {
        if (element->GetTemplateId() == templateId) taken.push_back(element.get());
    }
    for (CMapElement* element : taken) Purge(element);
    return 0;
}

// A quiet removal: neither OnDeleted nor the workers are called from here. Detach has to come
// last, since its result is dropped at once and the element is destroyed with it; the template id
// is read before that.
void CGameMap::Purge(CMapElement* element) {
    element->RemoveFromMap(false);
    TakeOff(element);
    DecTemplateCount(element->GetTemplateId());
    Detach(element);
}

void CGameMap::RemoveEncounterElements() {
    for (int templateId : kEncounterTemplates) RemoveElementsByTemplateId(templateId);
}

// Starts from the player's stored number and steps past every id in use on this map, so a stored
// number that lags behind cannot produce a duplicate. With 5 stored and elements 3 and 7 the
// result is 8, and 9 is stored for next time. Ids start at 1, because 0 means that none was given.
int CGameMap::NewInstanceId() {
    ITownPlayer& player = m_session.townPlayer;
    int n = std::max(player.GetNextInstanceId(), 1);
    for (const auto& element : m_elements) {
        const int id = element->GetEntity().GetElementId();
        if (id >= n) n = id + 1;
    }
    player.SetNextInstanceId(n + 1);
    return n;
}

CMapElement* CGameMap::GetElementById(int id) const {
    const auto it = m_elementsById.find(id);
    return it != m_elementsById.end() ? it->second : nullptr;
}

void CGameMap::OnElementMoved(CMapElement* element) {
    // An element the index does not hold is ignored. Adding it here would leave a pointer in the
    // index after Detach has cleared it.
    if (element != nullptr && m_tileIndex->Holds(element)) m_tileIndex->Add(element, IndexRect(*element));
}

// The index box can be wider than the footprint, for a decoration's range or a missing template,
// so each candidate is tested again exactly. Candidates are walked from the back: where footprints
// overlap, the one listed later wins.
CMapElement* CGameMap::FindElementAt(int column, int row) const {
    m_tileIndex->Collect(Box(column, row, 1, 1), m_nearby);
    for (auto it = m_nearby.rbegin(); it != m_nearby.rend(); ++it) {
        const CMapElement* element = *it;
        const CMapTemplateEntity* t = element->GetMapTemplate();
        if (t == nullptr) continue;
        const int c = element->GetEntity().GetTileX();
        const int r = element->GetEntity().GetTileY();
        if (c <= column && column < c + t->GetSizeX() && r <= row && row < r + t->GetSizeY()) return *it;
    }
    return nullptr;
}

// Appends to `out` without clearing it and returns how many were added. An element counts when its
// type code is among the tags, it is on land and its box overlaps the area; a decoration's box is
// widened by its bonus range on all sides.
int CGameMap::GetElementsInArea(std::vector<CMapElement*>& out, TSpot topLeft, TSpot size,
                                const std::uint32_t* tags, int tagCount) const {
    if (static_cast<long long>(size.first) * size.second == 0) return 0;
    const int x = topLeft.first;
    const int y = topLeft.second;
    // An area of negative size keeps the whole list's test (it can match
    // tiles outside it); any other asks the index of the area's tiles.
    std::vector<CMapElement*> all;
    const std::vector<CMapElement*>* candidates = &m_nearby;
    if (size.first > 0 && size.second > 0) {
        // m_nearby is a shared buffer that FindElementAt fills as well. Nothing called in the loop
        // below may run another tile query, or the list would change under it.
        m_tileIndex->Collect(Box(x, y, size.first, size.second), m_nearby);
    } else {
        for (const auto& element : m_elements) all.push_back(element.get());
        candidates = &all;
    }
    int count = 0;
    for (CMapElement* element : *candidates) {
        const std::uint32_t code = element->GetTypeCode();
        if (std::find(tags, tags + tagCount, code) == tags + tagCount) continue;
        if (!element->IsOnLand()) continue;
        const CMapTemplateEntity* t = element->GetMapTemplate();
        if (t == nullptr) continue;
        int left = element->GetEntity().GetTileX();
        int top = element->GetEntity().GetTileY();
        int width = t->GetSizeX();
        int height = t->GetSizeY();
        if (code == kDecorationCode) {
            const auto* decoration = dynamic_cast<const CDecorationTemplateEntity*>(t);
            const int range = decoration != nullptr ? decoration->GetBonusRadius() : 0;
            const std::pair<int, int> at = element->GetColumnAndRow();
            left = at.first - range;
            top = at.second - range;
            width += 2 * range;
            height += 2 * range;
        }
        if (width <= 0 || height <= 0) continue;
        const int right = left + width;
        const int bottom = top + height;
        // Both boxes are half-open, so touching edges do not overlap. Take an area of columns 10
        // to 12 and a one-tile decoration at column 14: range 2 puts its left edge at 12, which
        // matches, while range 1 puts it at 13, which does not.
        if (x < right && left < x + size.first && y < bottom && top < y + size.second) {
            out.push_back(element);
            ++count;
        }
    }
    return count;
}

int CGameMap::GetDecorationsInArea(std::vector<CMapElement*>& out, TSpot topLeft, TSpot size) const {
    return GetElementsInArea(out, topLeft, size, &kDecorationCode, 1);
}

int CGameMap::GetProductionBuildingsInArea(std::vector<CMapElement*>& out, TSpot topLeft, TSpot size) const {
    return GetElementsInArea(out, topLeft, size, kProductionCodes,
                             static_cast<int>(std::size(kProductionCodes)));
}

void CGameMap::GetElementsByTypeCode(std::uint32_t code, std::vector<CMapElement*>& out) const {
    // Unlike the template and spell collectors below, this one empties the list first.
    out.clear();
    for (const auto& element : m_elements) {
        if (element->GetTypeCode() == code) out.push_back(element.get());
    }
}

CMapElement* CGameMap::FindElementByTemplateId(int templateId) const {
    for (const auto& element : m_elements) {
        if (element->GetTemplateId() == templateId) return element.get();
    }
    return nullptr;
}

void CGameMap::CollectElementsByTemplateId(std::list<CMapElement*>& out, int templateId) const {
    for (const auto& element : m_elements) {
        if (element->GetTemplateId() == templateId) out.push_back(element.get());
    }
}

// With `onlyFinished`, buildings still in construction are left out; elements that are not
// buildings pass either way.
void CGameMap::GetElementsByTemplateId(std::list<CMapElement*>& out, int templateId,
                                       bool onlyFinished) const {
    for (const auto& element : m_elements) {
        if (element->GetTemplateId() != templateId) continue;
        if (onlyFinished) {
            const CTemplateEntity* t = element->GetTemplateEntity();
            const auto* building = dynamic_cast<const CConstructable*>(element.get());
            if (t != nullptr && t->IsBuilding() && building != nullptr && building->IsInConstruction())
                continue;
        }
        out.push_back(element.get());
    }
}

CMapElement* CGameMap::FindElementByMinigameTemplateId(int minigameTemplateId) const {
    for (const auto& element : m_elements) {
        const CTemplateEntity* minigame = element->GetMinigameTemplateEntity();
        if (minigame != nullptr && minigame->GetId() == minigameTemplateId) return element.get();
    }
    return nullptr;
}

// Finds work of one type for a worker standing on `workerTile`, or null. Growing elements on land
// without a visitor come first, then those that can receive a worker.
CMapElement* CGameMap::FindWorkTarget(TSpot workerTile, std::uint32_t code, bool nearest) const {
    CMapElement* best = nullptr;
    long long bestDistance = 2147483647;
    for (const auto& element : m_elements) {
        if (element->GetTypeCode() != code) continue;
        long long penalty = 0;
        if (element->IsGrowing() && element->GetVisitorCount() == 0 && element->IsOnLand()) {
            penalty = 0;
        } else if (element->CanReceiveWorker()) {
            // Distances are squared, so the penalty equals 100 tiles in a straight line. A growing
            // element 99 tiles away scores 9801 and beats a receiving one on the worker's own
            // tile; at 101 tiles it scores 10201 and loses.
            penalty = 10000;
        } else {
            continue;
        }
        const long long dc = element->GetEntity().GetTileX() - static_cast<long long>(workerTile.first);
        const long long dr = element->GetEntity().GetTileY() - static_cast<long long>(workerTile.second);
        const long long distance = penalty + dc * dc + dr * dr;
        if (nearest) {
            if (distance < bestDistance) {
                best = element.get();
                bestDistance = distance;
            }
        } else {
            const double fraction = static_cast<double>(kesto::core::RandomWord() & 0xFFFFu) / 65536.0;
            // The first candidate is taken outright and each later one replaces it with a chance
            // of about one in ten. Of three candidates the first stays in about 81 of 100 cases,
            // so the choice leans to the front of the list. The penalty plays no part here.
            if (fraction < 0.1 || best == nullptr) best = element.get();
        }
    }
    return best;
}

int CGameMap::CountElementsForSpell(int spell) const {
    int count = 0;
    for (const auto& element : m_elements) {
        if (element->CanReceiveSpell(spell)) ++count;
    }
    return count;
}

void CGameMap::GetElementsForSpell(std::vector<CMapElement*>& out, int spell) const {
    for (const auto& element : m_elements) {
        if (element->CanReceiveSpell(spell)) out.push_back(element.get());
    }
}

void CGameMap::ClearMarks() {
    for (const auto& element : m_elements) element->SetMarked(false);
}

void CGameMap::PurifyAll() {
    for (const auto& element : m_elements) element->Purify();
}

void CGameMap::ResetAllTimeStampsToNow() {
    for (const auto& element : m_elements) element->ResetTimeStampsToNow();
}

void CGameMap::ProcessPendingClicks() {
    for (const auto& element : m_elements) element->ProcessPendingClick();
}

void CGameMap::RefreshLandFlags() {
    for (const auto& element : m_elements) element->UpdateLandFlag();
}

// The distance is the sum of the column and row steps, not a straight line. With d = 3 the
// elements at distance 2 and 3 are purified, so rings for neighbouring values of d overlap by one
// step.
void CGameMap::PurifyRing(int column, int row, int d) {
    for (const auto& element : m_elements) {
        const int distance = std::abs(element->GetEntity().GetTileX() - column) +
                             std::abs(element->GetEntity().GetTileY() - row);
        if (distance == d || distance == d - 1) element->Purify();
    }
}

void CGameMap::CastSpellOnAll(int spell) {
    // The sound plays once, before the elements are asked, even if none of them can take the
    // spell.
    PlayMapSound("sfx_spell_positive.mpc");
    for (const auto& element : m_elements) {
        if (element->CanReceiveSpell(spell)) element->ReceiveSpell(spell);
    }
}

// Collects up to `count` randomly chosen elements among those the spell can reach, in list order.
// The numbers are shuffled, the last ones kept and sorted again: from 2, 5, 7, 9 shuffled to 9, 2,
// 7, 5, a count of 2 keeps 5 and 7.
void CGameMap::CollectRandomForSpell(int spell, int count) {
    std::vector<int> numbers;
    for (int i = 0; i < static_cast<int>(m_elements.size()); ++i) {
        if (m_elements[i]->CanReceiveSpell(spell)) numbers.push_back(i);
    }
    const int n = static_cast<int>(numbers.size());
    for (int i = 1; i < n; ++i) std::swap(numbers[i], numbers[RandomRange(0, i + 1)]);
    // A negative count collects nothing, and one above the number of candidates takes them all.
    const int k = std::clamp(count, 0, n);
    std::vector<int> kept(numbers.end() - k, numbers.end());
    std::sort(kept.begin(), kept.end());
    PlayMapSound("sfx_rewards_building_built.mpc");
    // Collecting may change what the others answer; the numbers were fixed first.
    std::vector<CMapElement*> chosen;
    for (int number : kept) chosen.push_back(m_elements[number].get());
    for (CMapElement* element : chosen) {
        // Asked a second time, because collecting an earlier element may have changed the answer.
        if (element->CanReceiveSpell(spell)) element->CollectMeInstantly(1);
    }
}

void CGameMap::UpdateElements(int elapsedMs) {
    // Runs by number and reads the size each time, so an Update that adds elements does not break
    // the loop; the new ones get their first update in the same pass.
    for (std::size_t i = 0; i < m_elements.size(); ++i) m_elements[i]->Update(elapsedMs);
}

CWorker* CGameMap::AddWorker(std::unique_ptr<CWorker> worker) {
    if (worker == nullptr) return nullptr;
    CWorker* w = worker.get();
    // The iso layer may not exist yet, as CreateMapObjects makes it. A worker added before that is
    // not drawn by the layer made later unless something else adds it.
    if (m_iso != nullptr) m_iso->AddObject(w);
    m_workers.push_back(std::move(worker));
    if (!w->IsLoaded()) w->Load();
    return w;
}

void CGameMap::RemoveWorker(CWorker* worker) {
    const auto it = std::find_if(m_workers.begin(), m_workers.end(),
                                 [worker](const std::unique_ptr<CWorker>& w) { return w.get() == worker; });
    if (it == m_workers.end()) return;
    // The touched pointer is cleared here as well as by the iso layer's listener, since there may
    // be no iso layer. The layer must let go of the worker before the erase frees it.
    if (m_touchedWorker == worker) m_touchedWorker = nullptr;
    if (m_iso != nullptr) m_iso->RemoveObject(worker);
    m_workers.erase(it);
}

// Removes workers of one kind that belong to one home, in list order, and stops once `n` are gone.
// With three matching and n = 2, the third stays.
void CGameMap::RemoveHomeWorkers(int kind, int n, int homeId) {
    int removed = 0;
    for (auto it = m_workers.begin(); it != m_workers.end();) {
        CWorker* w = it->get();
        if (w->GetKind() != kind || w->GetHomeId() != homeId) {
            ++it;
            continue;
        }
        if (kind == CWorker::kFairy) {
            // Each fairy that goes is taken off the town's count under its own style, which keeps
            // the blond share right, and gives up its target before it is freed.
            m_session.fairyManager.AddFairies(-1, w->IsBlond());
            w->AbandonTarget();
        }
        w->Unload();
        if (m_touchedWorker == w) m_touchedWorker = nullptr;
        if (m_iso != nullptr) m_iso->RemoveObject(w);
        it = m_workers.erase(it);
        if (++removed >= n) break;
    }
}

// The result is a number of residents, not of houses: two matching houses in state 0 with
// populations of 5 and 8 give 13. Houses that cannot receive a worker, or are in another state,
// add nothing.
int CGameMap::CountWorkerHomes(int workerType) const {
    int count = 0;
    for (const auto& element : m_elements) {
        const auto* house = dynamic_cast<const CHouse*>(element.get());
        if (house == nullptr || house->GetWorkerType() != workerType || !house->CanReceiveWorker()) continue;
        if (house->GetState() == 0) count += house->GetPopulation();
    }
    return count;
}

void CGameMap::CallOutResident(int homeId) {
    for (std::size_t i = 0; i < m_workers.size(); ++i) {
        // The first worker that answers the call ends the search, so at most one comes out.
        if (m_workers[i]->TryCallOut(homeId)) return;
    }
}

CWorker* CGameMap::FindWorkerOfElement(int elementId) const {
    for (const auto& w : m_workers) {
        if (w->GetTargetId() == elementId) return w.get();
    }
    return nullptr;
}

CWorker* CGameMap::FindMinigameWorker(int minigameWorkerTemplateId) const {
    for (const auto& w : m_workers) {
        if (w->IsMinigameWorker() && w->GetMinigameWorkerTemplateId() == minigameWorkerTemplateId)
            return w.get();
    }
    return nullptr;
}

// RemoveElement calls this while the element still exists. A worker has to drop its pointer to it
// here, as the element is freed right afterwards.
void CGameMap::NotifyWorkers(int kind, CMapElement* element) {
    for (std::size_t i = 0; i < m_workers.size(); ++i) m_workers[i]->OnElementRemoved(kind, element);
}

bool CGameMap::IsWorkerOnQuest(int questId) const {
    return std::any_of(m_workers.begin(), m_workers.end(), [questId](const std::unique_ptr<CWorker>& w) {
        return w->AmIAssignedToQuest(questId);
    });
}

bool CGameMap::IsWorkerOnQuest(const std::string& questName) const {
    return FindWorkerOnQuest(questName) != nullptr;
}

CWorker* CGameMap::FindWorkerOnQuest(const std::string& questName) const {
    for (const auto& w : m_workers) {
        if (w->AmIAssignedToQuest(questName)) return w.get();
    }
    return nullptr;
}

void CGameMap::DismissQuestWorkers(int questId) {
    for (const auto& w : m_workers) {
        if (!w->AmIAssignedToQuest(questId)) continue;
        // A minigame worker stays on the map and merely loses its quest.
        if (w->IsMinigameWorker()) {
            w->SetQuest(-1);
            continue;
        }
        ForgetPressedObject(w.get());
        if (m_iso != nullptr) m_iso->RemoveObject(w.get());
        // Dismiss runs inside a loop over m_workers, so it must not add to or erase from that
        // list. The worker itself stays owned by the map.
        w->Dismiss();
    }
}

// Selects by quest name and, unlike the version by id, dismisses minigame workers too.
void CGameMap::DismissQuestWorkers(const std::string& questName) {
    for (const auto& w : m_workers) {
        if (!w->AmIAssignedToQuest(questName)) continue;
        ForgetPressedObject(w.get());
        if (m_iso != nullptr) m_iso->RemoveObject(w.get());
        w->Dismiss();
    }
}

CMapElement* CGameMap::FindWorkTarget(const CWorker& worker, std::uint32_t code, bool nearest) const {
    return FindWorkTarget(worker.GetTile(), code, nearest);
}

// Changes the town record in every case. The player's value, the quest event and the achievement
// follow only when the player's own town is shown and loaded, so visits and the building of a map
// leave them alone.
void CGameMap::AddPopulation(int delta, bool notify) {
    m_session.marketPrices.RefreshUnlockedItems(false);
    m_townRecord->SetPopulation(m_townRecord->GetPopulation() + delta);
    const int population = m_townRecord->GetPopulation();
    if (m_townState != nullptr && GetVisitMode() == 0 && m_loaded) {
        ITownPlayer& player = m_session.townPlayer;
        player.SetPopulationValue(population);
        if (notify) m_session.questEvents.NotifyEvent(kPopulationQuestEvent, -1, delta);
        const CAchievementEntityManager* achievements = CAchievementEntityManager::GetInstance();
        // A loss of population never touches the achievement, as the lookup is skipped for a delta
        // below 1.
        const auto achievement = delta >= 1 && achievements != nullptr
                                     ? achievements->FindByTargetAndKind(-1, kPopulationAchievementKind)
                                     : nullptr;
        if (achievement != nullptr) {
            if (notify) {
                // Progress is raised to the current population, not by `delta`. At population 120
                // with progress 100 it gains 20; at population 90 it stays at 100, so a town that
                // shrinks and grows again is not counted twice.
                const int p = population - player.GetAchievementProgress(achievement->GetId());
                if (p >= 1) player.AddAchievementProgress(achievement->GetId(), p);
                m_session.marketPrices.RefreshUnlockedItems(true);
            } else {
                // Without notice the progress is set outright and may also go down.
                player.SetAchievementProgress(achievement->GetId(), population);
            }
        }
    }
    if (m_onTownIsland) m_session.townPlayer.SetPopulationText(std::to_string(population));
}

// Rebuilds both counters from the elements, so they must start at zero. Finished production
// buildings add their population: with 10 and 20 finished and 15 in construction the result is 30.
// Community buildings add their bonus whether finished or not. Notice is off, so the recount
// raises no quest events.
void CGameMap::RecountPopulation() {
    m_townRecord->SetPopulation(0);
    m_townRecord->SetTownCounter(0);
    for (std::size_t i = 0; i < m_elements.size(); ++i) {
        CMapElement* element = m_elements[i].get();
        const CTemplateEntity* t = element->GetTemplateEntity();
        const auto* map = dynamic_cast<const CMapTemplateEntity*>(t);
        if (map == nullptr) continue;
        const auto* building = dynamic_cast<const CConstructable*>(element);
        if (map->IsProductionBuilding() && (building == nullptr || !building->IsInConstruction())) {
            const auto* production = dynamic_cast<const CProductionBuildingTemplateEntity*>(map);
            AddPopulation(production != nullptr ? production->GetPopulation() : 0, false);
        } else if (map->IsCommunityBuilding()) {
            const auto* community = dynamic_cast<const CCommunityBuildingTemplateEntity*>(map);
            AddCommunity(community != nullptr ? community->GetTownCounterBonus() : 0);
        }
    }
}

bool CGameMap::HasPopulation(int n) const {
    return m_townRecord->GetPopulation() >= n;
}

void CGameMap::AddCommunity(int delta) {
    m_townRecord->SetTownCounter(m_townRecord->GetTownCounter() + delta);
}

std::string CGameMap::GetTownName() const {
    return m_townRecord->GetTownName();
}

const IPlayerQueries& CGameMap::GetPlayer() const {
    return m_session.playerQueries;
}

void CGameMap::SetTownName(const std::string& name) {
    m_townRecord->SetTownName(name);
}

std::string CGameMap::GetTownNote() const {
    return m_townRecord->GetString1();
}

int CGameMap::GetTemplateCount(int templateId) const {
    const auto it = m_templateCounts.find(templateId);
    return it != m_templateCounts.end() ? it->second : 0;
}

// The order of the spots counts: the one at the back is what GetLastPresetSpot returns.
void CGameMap::AddPresetSpot(TSpot spot, bool atBack) {
    if (atBack) {
        m_presetSpots.push_back(spot);
    } else {
        m_presetSpots.insert(m_presetSpots.begin(), spot);
    }
}

bool CGameMap::RemovePresetSpot(TSpot spot) {
    // Duplicates are possible, and just the first match from the front is removed.
    const auto it = std::find(m_presetSpots.begin(), m_presetSpots.end(), spot);
    if (it == m_presetSpots.end()) return false;
    m_presetSpots.erase(it);
    return true;
}

const CGameMap::TSpot* CGameMap::GetLastPresetSpot() const {
    // Points into the list itself, so the pointer is good only until a spot is added or removed.
    return m_presetSpots.empty() ? nullptr : &m_presetSpots.back();
}

int CGameMap::GetVisitMode() const {
    // Without a town state the mode is 2, which differs from the 0 of the own town, so
    // AddPopulation then leaves the player alone.
    return m_townState != nullptr ? m_townState->GetVisitMode() : 2;
}

bool CGameMap::IsOwnTownShown() const {
    return m_townState != nullptr && m_townState->GetVisitMode() == 0;
}

// Compares addresses and never looks into the object, so it works for one that is on its way out.
// The three pointers are checked separately because one object can be held by several of them.
void CGameMap::ForgetPressedObject(const CVisualMapObject* object) {
    if (m_pressedObject == object) m_pressedObject = nullptr;
    if (m_touchTarget == object) m_touchTarget = nullptr;
    if (m_touchedWorker == object) m_touchedWorker = nullptr;
}

IMapEffects& CurrentMapEffects() {
    // One object serves the whole program. It has no state of its own, so the reference stays good
    // across map changes.
    static MapEffectsNow effects;
    return effects;
}

}  // namespace game
