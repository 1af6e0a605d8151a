// The town map's loading and saving: the town record database (or a
// friend's online save) into a whole town, and the player's town back.

#include <algorithm>

#include "datarecords/entities/EntityFactory.h"
#include "datarecords/entities/TemplateManager.h"
#include "datarecords/entities/gen/CDecorationEntity.h"
#include "datarecords/entities/gen/CHexaTileEntity.h"
#include "datarecords/entities/gen/CHouseEntity.h"
#include "datarecords/entities/gen/CJewelTowerTemplateEntity.h"
#include "datarecords/entities/gen/CLandExpansionEntity.h"
#include "datarecords/entities/gen/CMapElementEntity.h"
#include "datarecords/entities/gen/COSPSaveGameEntity.h"
#include "datarecords/entities/gen/CWonderTemplateEntity.h"
#include "datarecords/entities/record/EntityRecordHeader.h"
#include "datarecords/entities/record/RecordBuffer.h"
#include "datarecords/entities/rw/EntityRWRegistry.h"
#include "datarecords/entities/types/CMapStateEntity.h"
#include "datarecords/entities/types/CMapTemplateEntity.h"
#include "datarecords/entities/types/CPetBuildingEntity.h"
#include "datarecords/tamsa/RecordDB.h"
#include "game/contracts/ExplorationHost.h"
#include "game/contracts/Purse.h"
#include "game/contracts/Session.h"
#include "game/core/framework/GameClock.h"
#include "game/core/framework/StringMgr.h"
#include "game/core/graphics/SpriteCache.h"
#include "game/map/GameMap.h"
#include "game/map/House.h"
#include "game/map/IsoRenderer.h"
#include "game/map/MapCamera.h"
#include "game/map/MapElement.h"
#include "game/map/OccupancyGrid.h"
#include "game/map/Placeholder.h"
#include "game/map/ShippedDatabase.h"
#include "game/map/TowerManager.h"
#include "game/map/TownGround.h"
#include "game/map/WonderManager.h"
#include "game/player/GameConfig.h"
#include "game/player/SaveBlocks.h"
#include "master_libs/Kesto/System.h"
#include "master_libs/Kesto/stream/SaveCheck.h"
#include "master_libs/Kesto/stream/StreamUtil.h"

namespace game {

namespace {

// Builds a town from a record database or a friend's online save and writes the player's own town
// back. Both loads share one path: terrain first, then the elements, with wonders added last so
// that their bonus is known to the buildings. A file load goes on to the towers and wonders and
// then enters the island, which decides whether the map can be edited. Saving is refused unless
// IsSavedTown holds, and records that no element kind could build are written back with the rest.
// What another player's save holds is capped, clamped and filtered before use.
constexpr const char* kTownTileMap = "iso_map.tlmap";
constexpr const char* kOtherTileMap = "iso_map_minigame.tlmap";
constexpr const char* kDefaultTown = "defaultisomap";
constexpr const char* kDreamland = "dreamland";
constexpr int kTownIslandKind = 3;
// The same id as kFlowerTemplate in the exploration code, which looks this decoration up when the
// island is cleared.
constexpr int kFirstEntryDecoration = 459;
constexpr int kHomeIsland = 1;
constexpr std::uint32_t kTowerTag = MakeEntityTag("JTTE");
constexpr std::uint32_t kPetTag = MakeEntityTag("PETS");
constexpr std::uint8_t kElementHead = kHeadIdOne;
// The town record must be read with the head it was written with: LoadTownFile and MakeSaveFile
// both use this one.
constexpr std::uint8_t kTownHead = kHeadIdSave;
// Coordinates a tile may have (the occupancy grid's range).
constexpr int kMinTile = -512;
// Both ends belong to the range, so it spans 511 + 512 + 1 = 1024 tiles, which is also the largest
// side a visited expansion may have.
constexpr int kMaxTile = 511;

// The town database of the name: the shipped one, or the player's own (a
// missing file leaves it empty; a damaged one is kept aside first, so the
// town that replaces it is not saved over it).
void OpenTownDatabase(const std::string& name, bool shipped, tamsa::RecordDB& db) {
    if (shipped) {
        LoadShippedDatabase(name.c_str(), db);
        return;
    }
    db.SetName(kesto::System::GetUserFolder(name.c_str()));
    // A database that did not load ends here, without the count test below.
    if (!game::save::LoadSaveDatabase(db, "gamemap")) return;
    // A town holds these two records only: any other is one whose name was
    // damaged (the town goes on with what it read).
    const std::size_t known = (db.Has("gamemap") ? 1 : 0) + (db.Has("groundmap") ? 1 : 0);
    // Compares with the known records actually present, so one misnamed record is noticed even
    // when a known one is missing: "gamemap" and a stranger give a count of 2 against 1.
    if (db.GetCount() > known) game::save::KeepDamagedSave(db.GetName(), "holds a record no town has");
}

// A record whose template is unknown counts as no wonder, so BuildElements handles it with the
// buildings.
bool IsWonderRecord(const CMapElementEntity& record) {
    const CTemplateManager* templates = CTemplateManager::GetInstance();
    const auto t = templates != nullptr ? templates->GetItemById(record.GetTemplateId()) : nullptr;
    return t != nullptr && t->IsWonder();
}

// Out-of-range tiles move to the nearest edge instead of being dropped: 600 becomes 511 and -900
// becomes -512.
int ClampTile(int value) {
    return std::clamp(value, kMinTile, kMaxTile);
}

// What the game writes for an element of its own town: a tile the occupancy
// grid holds, an orientation of 0 to 3 (a creature's walking direction; 0 or
// 1 otherwise), mirrored 0 or 1, a creation time and a house's production
// start of the clock, a house's construction step from 0 up.
bool IsElementTheGameWrites(const CMapElementEntity& e) {
    if (e.GetTileX() < kMinTile || e.GetTileX() > kMaxTile || e.GetTileY() < kMinTile ||
        e.GetTileY() > kMaxTile || e.GetOrientation() < 0 || e.GetOrientation() > 3 || e.GetMirrored() < 0 ||
        e.GetMirrored() > 1 || !IsGameTimeValue(e.GetCreationTime()))
        return false;
    // Only houses carry the two further values; any other element has passed by now.
    const auto* house = dynamic_cast<const CHouseEntity*>(&e);
    return house == nullptr ||
           (house->GetConstructionStep() >= 0 && IsGameTimeValue(house->GetProductionStart()));
}

// The name through the name filter: its starred form when a listed word
// occurs, else the name itself.
std::string FilterName(const INameFilter& filter, const std::string& name) {
    std::string filtered = filter.CheckText(name);
    return filtered.empty() ? name : filtered;
}

// Whether the rectangles of `a` and `b` (column, row, columns, rows) share a tile.
bool Overlap(const int a[4], const int b[4]) {
    // Strict comparisons let rectangles touch without overlapping: columns 0 to 1 and a rectangle
    // that starts at column 2 share no tile.
    return a[0] < b[0] + b[2] && b[0] < a[0] + a[2] && a[1] < b[1] + b[3] && b[1] < a[1] + a[3];
}

float InitialZoom() {
    const float config = CGameConfig::HasInstance() ? CGameConfig::GetInstance()->initZoom : 0.0f;
    return config > 0.0f ? config : 1.0f;
}

// The layout scale the camera's zooms are given at.
float UIScale(const Session& session) {
    const float scale = session.explorationHost.GetUIScale();
    return scale > 0.0f ? scale : 1.0f;
}

}  // namespace

// Names the file, which must not be confused with the record "gamemap" inside it. Loading, saving
// and abandoning an island all have to agree on this name.
std::string CGameMap::GetGameMapName(int islandId) {
    return "gamemap" + std::to_string(islandId);
}

void CGameMap::SetZoomLimitsFromConfig() {
    if (!CGameConfig::HasInstance()) return;
    const CGameConfig& config = *CGameConfig::GetInstance();
    // A configuration without limits leaves the zoom free.
    if (config.maxSoftZoom <= 0.0f || config.maxHardZoom <= 0.0f) return;
    // The limits are scaled like every other zoom given to the camera: 0.5 at a layout scale of 2
    // becomes 1.0.
    const float scale = UIScale(m_session);
    m_camera->SetZoomLimits(config.minSoftZoom * scale, config.maxSoftZoom * scale,
                            config.minHardZoom * scale, config.maxHardZoom * scale);
}

// Only notes the choice; LoadTown reads it later. The name is also the save target, and an empty
// or shipped one is never saved.
void CGameMap::SetTownFile(const std::string& name, bool shipped) {
    m_townFile = name;
    m_shipped = shipped;
}

// A visited save takes precedence over the town file in LoadTown and, as long as it is set, keeps
// this map from being saved.
void CGameMap::SetVisitedSave(std::shared_ptr<const COSPSaveGameEntity> save) {
    m_visitedSave = std::move(save);
}

void CGameMap::SetIsland(int index, int kind) {
    m_islandIndex = index;
    m_islandKind = kind;
}

std::string CGameMap::CleanName(const std::string& name) {
    std::string out;
    for (unsigned char c : name) {
        // Only the ASCII control bytes go. Bytes from 0x80 up, which make up the other UTF-8
        // characters, pass because the loop reads them unsigned.
        if (c < 0x20 || c == 0x7F) continue;
        out.push_back(static_cast<char>(c));
    }
    if (out.size() > kMaxTownNameBytes) {
        // The byte at the cut is the first one to be dropped. If it is a continuation byte
        // (10xxxxxx), the cut moves back to the lead byte, so the whole character goes and the
        // name can end up a little shorter than the limit.
        std::size_t cut = kMaxTownNameBytes;
        // Never in the middle of a character.
        while (cut > 0 && (static_cast<unsigned char>(out[cut]) & 0xC0) == 0x80) --cut;
        out.resize(cut);
    }
    return out;
}

void CGameMap::MakeTerrain(const CMapStateEntity& record, bool isTown) {
    std::unique_ptr<ITownGround> ground;
    m_session.townGroundMaker.Make(isTown ? kTownTileMap : kOtherTileMap, ground);
    // The plain pointer is taken before ownership moves into CreateMapObjects; afterwards the
    // unique_ptr is empty. The maker may leave no ground at all, so every later use tests for
    // null.
    m_townGround = ground.get();
    CreateMapObjects(record, std::move(ground), isTown);
    // Comes after CreateMapObjects, since the terrain is loaded into the map's renderer.
    if (m_townGround != nullptr) m_townGround->LoadTerrain(*GetIsoRenderer());
    if (m_townGround != nullptr) m_camera->SetGroundMap(m_townGround);
}

void CGameMap::SetPlaceholdersActive(bool active) {
    m_placeholdersActive = active;
    for (CMapElement* element : m_placeholders)
        if (auto* placeholder = dynamic_cast<CPlaceholder*>(element)) placeholder->SetActive(active);
}

// Turns records into elements in two groups, keeping the saved order within each. The records must
// not be null. Callers build the terrain first, and the population is counted once, after
// everything has joined.
void CGameMap::BuildElements(std::vector<std::unique_ptr<CMapElementEntity>>& records) {
    m_placeholders.clear();
    // Wonders last, so their area bonus reaches the buildings already there;
    // made first, so the buildings take this town's wonder total, not the
    // one of the town shown before.
    const auto wondersAt = std::stable_partition(
        records.begin(), records.end(),
        [](const std::unique_ptr<CMapElementEntity>& r) { return !IsWonderRecord(*r); });
    std::vector<std::unique_ptr<CMapElement>> wonders;
    int total = 0;
    for (auto it = wondersAt; it != records.end(); ++it) {
        // A wonder that could not be made is stored as null and not skipped, because the loop
        // below finds wonders by position.
        wonders.push_back(CMapElement::Create(**it, this));
        if (wonders.back() != nullptr) total += CWonderManager::FinishedWonderBonus(*wonders.back());
    }
    // Has to come before the first building is created below.
    SetWonderTotalBonus(total);
    const std::size_t buildings = static_cast<std::size_t>(wondersAt - records.begin());
    for (std::size_t i = 0; i < records.size(); ++i) {
        const CMapElementEntity* record = records[i].get();
        // With 10 records of which 3 are wonders, buildings is 7: records 0 to 6 are created here,
        // and record 8 takes wonders[1].
        std::unique_ptr<CMapElement> element =
            i < buildings ? CMapElement::Create(*record, this) : std::move(wonders[i - buildings]);
        if (element != nullptr) {
            AddElement(std::move(element), false);
            continue;
        }
        // The dreamland town drops what it cannot build. Any other town shows a placeholder for
        // it.
        if (m_townFile == kDreamland) continue;
        m_placeholders.push_back(AddElement(std::make_unique<CPlaceholder>(*record, this), false));
        // A clone is needed because the records belong to the caller. MakeSaveFile writes these
        // clones back, so an element this program cannot build survives a save.
        std::unique_ptr<CMapElementEntity> kept = CMapElement::CloneRecord(*record);
        if (kept != nullptr) m_keptRecords.push_back(std::move(kept));
        m_placeholdersBuilt = true;
    }
    RecountPopulation();
}

void CGameMap::LoadTown() {
    if (m_visitedSave != nullptr) {
        LoadVisitedSave();
    } else {
        LoadTownFile();
    }
    // The starting zoom is multiplied by the layout scale: 0.8 at a scale of 2 gives 1.6.
    GetCamera()->SetZoom(InitialZoom() * UIScale(m_session));
    CentreCameraOnLand();
    // Set only after everything is in place, because IsSavedTown tests it: a save in the middle of
    // loading would write half a town.
    m_loaded = true;
    RemoveElementsByTemplateId(kPurgedTemplate);
}

// Centres on the rectangle that encloses all expansions, or on the whole map when there are none.
// Land from (10, 10) to (18, 18) and from (18, 10) to (26, 26) gives 10 to 26 both ways, so the
// camera goes to (18, 18).
void CGameMap::CentreCameraOnLand() {
    if (m_iso == nullptr) return;
    int left = 0;
    int top = 0;
    int right = m_townRecord->GetMapWidth();
    int bottom = m_townRecord->GetMapHeight();
    const std::vector<const CLandExpansionEntity*> land = m_townGround != nullptr
                                                              ? m_townGround->GetExpansionRecords()
                                                              : std::vector<const CLandExpansionEntity*>();
    bool first = true;
    for (const CLandExpansionEntity* e : land) {
        // An empty expansion covers no tile, but its start would still stretch the rectangle.
        if (e == nullptr || e->GetSizeX() <= 0 || e->GetSizeY() <= 0) continue;
        const int r = e->GetStartX() + e->GetSizeX();
        const int b = e->GetStartY() + e->GetSizeY();
        // The first real rectangle replaces the map-sized defaults. Taking the minimum with them
        // would leave left and top at 0 for any land further in.
        left = first ? e->GetStartX() : std::min(left, e->GetStartX());
        top = first ? e->GetStartY() : std::min(top, e->GetStartY());
        right = first ? r : std::max(right, r);
        bottom = first ? b : std::max(bottom, b);
        first = false;
    }
    const float column = 0.5f * static_cast<float>(left + right);
    const float row = 0.5f * static_cast<float>(top + bottom);
    GetCamera()->SetPosition(m_iso->TileToIso(column, row));
}

void CGameMap::LoadVisitedSave() {
    const COSPSaveGameEntity& save = *m_visitedSave;
    // The save comes from another player's device: counts are capped,
    // positions and rectangles clamped, the name cleaned.
    std::vector<std::unique_ptr<CMapElementEntity>> records;
    // The cap counts the copies made, not the entries read, so records that cannot be cloned do
    // not use it up.
    for (std::size_t i = 0; i < save.m_mapElements.size() && records.size() < kMaxVisitedElements; ++i) {
        std::unique_ptr<CMapElementEntity> copy = CMapElement::CloneRecord(*save.m_mapElements[i]);
        if (copy == nullptr) continue;
        copy->SetTileX(ClampTile(copy->GetTileX()));
        copy->SetTileY(ClampTile(copy->GetTileY()));
        records.push_back(std::move(copy));
    }
    std::vector<std::unique_ptr<CLandExpansionEntity>> expansions;
    for (std::size_t i = 0; i < save.m_landExpansions.size() && expansions.size() < kMaxVisitedExpansions;
         ++i) {
        const CLandExpansionEntity& e = *save.m_landExpansions[i];
        auto copy = std::make_unique<CLandExpansionEntity>();
        copy->SetStartX(ClampTile(e.GetStartX()));
        copy->SetStartY(ClampTile(e.GetStartY()));
        // A negative size becomes 0, which CentreCameraOnLand then skips.
        copy->SetSizeX(std::clamp(e.GetSizeX(), 0, kMaxTile - kMinTile + 1));
        copy->SetSizeY(std::clamp(e.GetSizeY(), 0, kMaxTile - kMinTile + 1));
        expansions.push_back(std::move(copy));
    }
    CMapStateEntity town;
    // Without a town state of the right type the defaults of an empty one are used. The map size
    // comes from kTownSize either way, never from the save.
    if (const auto* record = dynamic_cast<const CMapStateEntity*>(save.m_entity1.get())) town = *record;
    town.SetMapWidth(kTownSize);
    town.SetMapHeight(kTownSize);
    MakeTerrain(town, true);
    if (m_townGround != nullptr) {
        std::vector<const CLandExpansionEntity*> list;
        // These pointers are borrowed from expansions, which is destroyed when this method
        // returns.
        for (const auto& e : expansions) list.push_back(e.get());
        m_townGround->ApplyExpansions(list);
    }
    BuildElements(records);
    SetReadOnly(true);
    // Cleaned first, so the filter checks the text as it will be shown, without control characters
    // splitting a word.
    SetTownName(FilterName(m_session.nameFilter, CleanName(save.GetString1())));
    FilterPetNames();
    m_visitedLevel = save.GetInt1();
}

// Loads in a fixed order: the database, the town record, its elements, the terrain, the
// expansions, and only then the elements on the map. Whatever cannot be read shortens the town but
// does not stop the load.
void CGameMap::LoadTownFile() {
    if (SpriteCache* cache = SpriteCache::GetInstance()) {
        cache->GetSpriteDefault(kesto::String("productionicons.bsprite"));
    }
    tamsa::RecordDB db;
    OpenTownDatabase(m_townFile, m_shipped, db);
    const int island = m_islandIndex;
    bool defaultTown = false;
    // Only island 1 falls back to the shipped default town. Any other island without a saved town
    // starts with no elements.
    if (island == 1 && db.Get("gamemap").GetType() == tamsa::Record::TYPE_NONE) {
        OpenTownDatabase(kDefaultTown, true, db);
        defaultTown = true;
    }
    // A town has to be of the town kind and have an index up to 255; anything else gets the
    // minigame tile map.
    const bool isTown = m_islandKind == kTownIslandKind && island < 256;
    CMapStateEntity town;
    std::vector<std::unique_ptr<CMapElementEntity>> records;
    // This refers to a record inside db, so it is fetched only after the default town may have
    // been loaded into it.
    const tamsa::Record& gamemap = db.Get("gamemap");
    if (gamemap.GetType() != tamsa::Record::TYPE_NONE) {
        const tamsa::Record::Blob& blob = gamemap.GetBlob();
        CRecordBufferInput in(blob.data(), static_cast<int>(blob.size()));
        const CEntityRWRegistry& registry = CEntityRWRegistry::GetInstance();
        // An empty record holds nothing to lose.
        bool whole = blob.empty() || registry.Read(in, town, kTownHead);
        bool inBounds = true;
        // The checks apply only to a file the player's game has written. Shipped towns, the
        // default one included, are taken as they are, and no copy of them is kept aside.
        const bool own = !m_shipped && !defaultTown;
        // The elements follow the town record back to back with no count, so the end of the blob
        // is the only end mark.
        while (whole && in.Tell() < in.Size()) {
            std::unique_ptr<CEntity> entity = registry.ReadEntity(in);
            auto* record = dynamic_cast<CMapElementEntity*>(entity.get());
            // A record that does not read cannot be skipped: the elements before it stay.
            if (record == nullptr) {
                whole = false;
                break;
            }
            // One that reads but holds what the game never writes is left out.
            if (own && !IsElementTheGameWrites(*record)) {
                inBounds = false;
                // The reader is already past this record, so leaving it out does not disturb the
                // next one.
                continue;
            }
            // Ownership passes from the base pointer to the vector. Both point to the same object,
            // so it must be released here or it would be deleted twice.
            entity.release();
            records.emplace_back(record);
        }
        // The town saved next would lose what did not read.
        if (own && kesto::stream::FileExists(db.GetName())) {
            // An unreadable rest outweighs a bad value, so at most one of these two reasons is
            // given for a file.
            if (!whole) {
                game::save::KeepDamagedSave(db.GetName(), "holds a town that does not read whole");
            } else if (!inBounds) {
                game::save::KeepDamagedSave(db.GetName(), "holds an element the game never writes");
            }
        }
        if (defaultTown && StringMgr::HasInstance()) {
            town.SetTownName(StringMgr::GetInstance()->GetString(kesto::String("STR_POPUP_DEFAULT_NAME")));
        }
    }
    // Index and size are set from this map whatever the record says, so a stored value cannot
    // disagree with the island being loaded.
    town.SetIslandIndex(island);
    town.SetMapWidth(kTownSize);
    town.SetMapHeight(kTownSize);
    MakeTerrain(town, isTown);
    const tamsa::Record& groundmap = db.Get("groundmap");
    if (m_townGround != nullptr) {
        m_townGround->LoadExpansions(groundmap);
    } else if (groundmap.GetType() == tamsa::Record::TYPE_BLOB) {
        // Without a ground nothing can interpret the expansions. The raw record is kept, and
        // MakeSaveFile writes it back unchanged, so the land is not lost.
        m_groundBytes = std::make_unique<tamsa::Record>(groundmap);
    }
    // Houses ask it as they join the map: it holds before they are built.
    if (island >= 1 && m_islandKind == kTownIslandKind) SetOnTownIsland(island <= 255);
    BuildElements(records);
    // Needs the elements in place, as it looks through them for towers.
    if (!m_shipped || GetVisitMode() == 1) SetUpTowersAndWonders();
    // Index 0 or below stands for no island, so nothing is entered and the read-only state is left
    // alone.
    if (island >= 1) EnterIsland();
}

void CGameMap::OnZoneRevealed() {
    if (CTowerManager* towers = CTowerManager::GetInstance()) towers->ReportNewlyOnLand(m_session);
}

void CGameMap::SetUpTowersAndWonders() {
    std::vector<CMapElement*> loaded;
    // A snapshot from before any tower is added below. RefundTowerSites must judge only what was
    // loaded, and AddElement changes m_elements meanwhile.
    for (const auto& element : m_elements) loaded.push_back(element.get());
    CTowerManager* towers = CTowerManager::GetInstance();
    // The manager is shared between maps, so it would otherwise go on listing the towers of the
    // town before.
    if (towers != nullptr) towers->Clear();
    std::vector<int> towerTemplates;
    for (CMapElement* element : loaded) {
        if (element->GetTypeCode() != kTowerTag) continue;
        towerTemplates.push_back(element->GetTemplateId());
        if (towers != nullptr) towers->AddTower(element);
    }
    std::vector<std::shared_ptr<const CJewelTowerTemplateEntity>> sites;
    IWonderManager& wonders = m_session.wonderManager;
    wonders.ClearWonderTemplates();
    // Gives the loop an empty map to walk when there is no template manager.
    static const CTemplateManager::Map kNoTemplates;
    const CTemplateManager* templates = CTemplateManager::GetInstance();
    for (const auto& [id, t] : templates != nullptr ? templates->GetItems() : kNoTemplates) {
        if (t == nullptr) continue;
        if (t->IsWonder()) {
            auto wonder = std::dynamic_pointer_cast<const CWonderTemplateEntity>(t);
            if (wonder != nullptr) wonders.AddWonderTemplate(std::move(wonder));
            continue;
        }
        auto tower = std::dynamic_pointer_cast<CJewelTowerTemplateEntity>(t);
        if (tower == nullptr || !t->IsJewelTower()) continue;
        if (towers != nullptr) towers->AddTemplate(tower);
        // Collected for standing towers too, because a loaded element can overlap any tower's
        // site.
        sites.push_back(tower);
        // The tower is already in the town, so no second one is built.
        if (std::find(towerTemplates.begin(), towerTemplates.end(), id) != towerTemplates.end()) continue;
        // Every tower template has its tower: a town without it gets one.
        std::unique_ptr<CMapElementEntity> record =
            CreateMapElementEntity(*tower, m_session.clock.GetGameTime());
        if (record == nullptr) continue;
        // The template keeps the column in Int2 and the row in Int1. Swapping them would put the
        // tower on another tile.
        record->SetTileX(tower->GetTowerInt2());
        record->SetTileY(tower->GetTowerInt1());
        CMapElement* built = AddElement(CMapElement::Create(*record, this), false);
        if (built == nullptr) continue;
        towerTemplates.push_back(id);
        if (towers != nullptr) towers->AddTower(built);
    }
    // The total is taken after the loop, when every wonder template has been registered.
    wonders.UpdateTotalBonus();
    if (IsOwnTownShown()) wonders.CheckUnlockedWonders(false);
    // Refunds go only to the player's home town: the file must be "gamemap1" and the map must be
    // an island.
    if (m_townFile == GetGameMapName(kHomeIsland) && m_islandIndex >= 1) RefundTowerSites(loaded, sites);
}

// Clears the tower sites of loaded elements, giving one inventory item back for each. The pointers
// must still be valid, so nothing may be removed between the snapshot and this call.
void CGameMap::RefundTowerSites(const std::vector<CMapElement*>& loaded,
                                const std::vector<std::shared_ptr<const CJewelTowerTemplateEntity>>& sites) {
    bool refunded = false;
    for (CMapElement* element : loaded) {
        // A record no element kind builds is kept as it is: its template may
        // be one this version does not sell.
        if (dynamic_cast<CPlaceholder*>(element) != nullptr) continue;
        const CMapElementEntity& e = element->GetEntity();
        const int area[4] = {e.GetTileX(), e.GetTileY(), e.GetShort1(), e.GetShort2()};
        for (const auto& t : sites) {
            // A tower standing on its own site is not in its own way.
            if (t->GetId() == e.GetTemplateId()) continue;
            // The tower's fixed site: its column, row and footprint.
            const int site[4] = {t->GetTowerInt2(), t->GetTowerInt1(), t->GetSizeX(), t->GetSizeY()};
            // For a 4 by 4 site at (11, 8), a 2 by 2 element at (10, 10) shares column 11 and is
            // refunded. The same element at (9, 10) ends at column 10 and stays.
            if (!Overlap(area, site)) continue;
            // Only the element on the site goes back to the inventory.
            m_session.purse.Apply({.reason = PurseReason::kRefund,
                                   .entry = PurseEntry::kInventoryItem,
                                   .amount = 1,
                                   .id = e.GetTemplateId()});
            // Comes after the refund, which still reads the template id from the element. The
            // break below then leaves the site loop, so an element over two sites is refunded only
            // once and not touched again.
            Purge(element);
            refunded = true;
            break;
        }
    }
    if (!refunded || m_grid == nullptr) return;
    // The refunded elements freed the tiles they shared with a tower.
    for (const auto& element : m_elements) {
        if (element->GetTypeCode() != kTowerTag) continue;
        const CMapElementEntity& e = element->GetEntity();
        // Marks every tower's area again, since it is not recorded which of them shared tiles with
        // a purged element.
        m_grid->MarkArea(e.GetTileX(), e.GetTileY(), element->GetSizeColumns(), element->GetSizeRows(),
                         element->GetOccupancyFlags());
    }
}

// Changes the names in the elements' own records, so in an editable town the next save carries the
// filtered form.
void CGameMap::FilterPetNames() {
    for (const auto& element : m_elements) {
        if (element->GetTypeCode() != kPetTag) continue;
        auto* pet = dynamic_cast<CPetBuildingEntity*>(&element->GetEntityForEdit());
        if (pet == nullptr || pet->GetName().empty()) continue;
        pet->SetName(FilterName(m_session.nameFilter, pet->GetName()));
    }
}

// Settles whether the island can be edited. Only a town returns early and stays writable; any
// other kind ends read-only, with a zoom-in and the cloud curtain.
void CGameMap::EnterIsland() {
    SetReadOnly(false);
    if (m_islandKind == 0) {
        // A plain island entered for the first time becomes an encounter island.
        m_islandKind = 1;
        CDecorationEntity decoration;
        decoration.SetTemplateId(kFirstEntryDecoration);
        decoration.SetTileX(GetTownRecord().GetMapWidth() / 2);
        decoration.SetTileY(GetTownRecord().GetMapHeight() / 2);
        decoration.SetCreationTime(static_cast<double>(m_session.clock.GetGameTime()));
        AddElement(CMapElement::Create(decoration, this), true);
        if (CHexaTileEntity* tile = GetIslandTile()) {
            // The tile needs the new kind as well as m_islandKind, because
            // OnEncounterIslandEntered tests the tile and would otherwise do nothing.
            tile->SetKind(1);
            tile->SetKindTime(static_cast<double>(m_session.clock.GetGameTime()));
        }
        OnEncounterIslandEntered(true);
    }
    if (m_islandKind == kTownIslandKind) {
        SetOnTownIsland(m_islandIndex <= 255);
        if (!m_shipped) {
            const std::string name = FilterName(m_session.nameFilter, CleanName(GetTownName()));
            // A name with nothing left after cleaning does not replace the present one. The player
            // is given whatever the town is called after this.
            if (!name.empty()) SetTownName(name);
            m_session.townPlayer.SetTownName(GetTownName());
        }
        FilterPetNames();
        return;
    }
    SetReadOnly(true);
    // Starts fully zoomed out and moves in over the given time: at a layout scale of 1.5 the
    // target is 1.2.
    GetCamera()->SetZoom(0.0f);
    GetCamera()->ZoomTo(0.8f * UIScale(m_session), 4000);
    StartCloudCurtain();
}

// Writes only if the whole file could be built in memory, so a failure while collecting the town
// leaves the stored one untouched.
bool CGameMap::SaveMap(int resetTemplateId) {
    kesto::stream::FileContent file;
    return MakeSaveFile(file, resetTemplateId) &&
           kesto::stream::WriteCheckedFile(file.path, file.bytes.data(), file.bytes.size());
}

// A map still loading, a read-only one, a shipped town, a friend's town and one without a file
// name are all refused, as saving them could replace the player's town with something else.
bool CGameMap::IsSavedTown() const {
    return m_loaded && !IsReadOnly() && !m_shipped && m_visitedSave == nullptr && !m_townFile.empty();
}

// Builds the path and bytes without touching the disk or the live map. Any record that fails to
// write abandons the whole file, so a town is never saved with a gap.
bool CGameMap::MakeSaveFile(kesto::stream::FileContent& file, int resetTemplateId) const {
    if (!IsSavedTown()) return false;
    CRecordBufferOutput out;
    const CEntityRWRegistry& registry = CEntityRWRegistry::GetInstance();
    // The town record has to come first, because LoadTownFile reads it before it looks for
    // elements.
    if (!registry.Write(out, *m_townRecord, kTownHead)) return false;
    for (const std::unique_ptr<CMapElement>& element : GetElements()) {
        if (!element->MustSave()) continue;
        // A negative id resets nothing. With 120, a house of template 120 still under construction
        // is written with step 0, while a finished one and all other elements are written as they
        // stand.
        const auto* house = resetTemplateId >= 0 && element->GetTemplateId() == resetTemplateId
                                ? dynamic_cast<const CHouse*>(element.get())
                                : nullptr;
        if (house != nullptr && house->IsInConstruction()) {
            // The step is reset on a copy, so the house on the map keeps its progress.
            std::unique_ptr<CMapElementEntity> copy = CMapElement::CloneRecord(house->GetEntity());
            auto* record = dynamic_cast<CHouseEntity*>(copy.get());
            if (record == nullptr) return false;
            record->SetConstructionStep(0);
            if (!registry.Write(out, *record, kElementHead)) return false;
            continue;
        }
        if (!element->WriteRecord(out)) return false;
    }
    // These follow the elements, so on the next load they come after the elements that could be
    // built.
    for (const std::unique_ptr<CMapElementEntity>& kept : m_keptRecords) {
        if (!registry.Write(out, *kept, kElementHead)) return false;
    }
    tamsa::RecordDB db(kesto::System::GetUserFolder(m_townFile.c_str()));
    tamsa::Record gamemap;
    gamemap.SetBlob(out.Bytes().data(), out.Bytes().size());
    tamsa::Record groundmap;
    // An empty blob is the fallback when there is neither a ground nor a kept record, so the file
    // still gets its "groundmap".
    groundmap.SetBlob(nullptr, 0);
    if (m_townGround != nullptr) {
        if (!m_townGround->SaveExpansions(groundmap)) return false;
    } else if (m_groundBytes != nullptr) {
        groundmap = *m_groundBytes;
    }
    db.Set("gamemap", gamemap);
    // "gamemap" and "groundmap" are the only names OpenTownDatabase accepts; a third record here
    // would make the next load treat the file as damaged.
    db.Set("groundmap", groundmap);
    file.path = db.GetName();
    return db.ToFileBytes(file.bytes);
}

// Fills the save that LoadVisitedSave reads on the other side. Unlike MakeSaveFile it takes every
// element without asking MustSave and leaves out m_keptRecords.
void CGameMap::FillSaveGame(COSPSaveGameEntity& save) const {
    for (const std::unique_ptr<CMapElement>& element : GetElements()) {
        save.m_mapElements.Append(CMapElement::CloneRecord(element->GetEntity()));
    }
    if (m_townGround != nullptr) {
        for (const CLandExpansionEntity* e : m_townGround->GetExpansionRecords()) {
            // The records belong to the ground, so the save gets copies of its own.
            auto copy = std::make_unique<CLandExpansionEntity>();
            copy->SetStartX(e->GetStartX());
            copy->SetStartY(e->GetStartY());
            copy->SetSizeX(e->GetSizeX());
            copy->SetSizeY(e->GetSizeY());
            save.m_landExpansions.Append(std::move(copy));
        }
    }
    // LoadVisitedSave takes the town state, the name and the level from these same three fields,
    // so both sides must change together.
    save.m_entity1 = std::make_unique<CMapStateEntity>(*m_townRecord);
    save.SetString1(GetTownName());
    save.SetInt1(m_session.purse.GetLevel());
}

}  // namespace game
