/*
 * Loads, holds and saves the world of islands as one blob: the world state first, then one record
 * per tile up to the end. Load tries the player's save, then the shipped database, and last builds
 * a one-island world, so a world exists afterwards in every case. Tiles read or built go into
 * m_loadedTiles, while those made for an unknown island id go into m_onDemandTiles; SaveTo writes
 * both lists, so LoadFrom meets them later as ordinary tiles.
 */
#include "game/map/WorldManager.h"

#include <climits>
#include <cstdio>
#include <vector>

#include "datarecords/entities/gen/CHexaTileEntity.h"
#include "datarecords/entities/record/EntityRecordHeader.h"
#include "datarecords/entities/record/RecordBuffer.h"
#include "datarecords/entities/rw/EntityRWRegistry.h"
#include "datarecords/entities/types/CWorldStateEntity.h"
#include "datarecords/tamsa/RecordDB.h"
#include "game/core/framework/GameClock.h"
#include "game/map/ShippedDatabase.h"
#include "game/player/SaveBlocks.h"
#include "master_libs/Kesto/System.h"
#include "master_libs/Kesto/stream/StreamUtil.h"

namespace game {

const char* const CWorldManager::kSaveName = "hexmap";
const char* const CWorldManager::kDefaultName = "defaulthexmap";
const char* const CWorldManager::kRecordName = "world";

namespace {

constexpr int kDefaultSize = 28;

// What the game writes for an island of its world: one of the four kinds,
// a time of the clock.
bool IsTileTheGameWrites(const CHexaTileEntity& tile) {
    return tile.GetKind() >= CWorldManager::kPlainIsland && tile.GetKind() <= CWorldManager::kTownIsland &&
           IsGameTimeValue(tile.GetKindTime());
}

}  // namespace

CWorldManager::CWorldManager() = default;

CWorldManager::~CWorldManager() = default;

void CWorldManager::Load() {
    tamsa::RecordDB db(kesto::System::GetUserFolder(kSaveName));
    game::save::LoadSaveDatabase(db, kRecordName);
    bool whole = true;
    bool inBounds = true;
    bool loaded = LoadFrom(db, &whole, &inBounds);
    // The world saved next would lose what did not read.
    if (kesto::stream::FileExists(db.GetName())) {
        if (!whole) {
            game::save::KeepDamagedSave(db.GetName(), "holds a world that does not read whole");
        } else if (!inBounds) {
            game::save::KeepDamagedSave(db.GetName(), "holds an island the game never writes");
        }
    }
    if (!loaded) {
        LoadShippedDatabase(kDefaultName, db);
        // Called without the flags, so the island check is off and shipped tiles are taken as they
        // read.
        loaded = LoadFrom(db);
    }
    if (!loaded) BuildDefaultWorld();
    m_loaded = true;
}

// The flags may be null and are only ever lowered, so the caller sets them to true first. A false
// return comes before anything is replaced, leaving the current tiles and state as they were;
// after that the result is true even if only some of the tiles were read.
bool CWorldManager::LoadFrom(const tamsa::RecordDB& db, bool* whole, bool* inBounds) {
    const tamsa::Record& record = db.Get(kRecordName);
    if (record.GetType() != tamsa::Record::TYPE_BLOB) return false;
    const tamsa::Record::Blob& blob = record.GetBlob();
    if (blob.empty()) return false;
    if (blob.size() > kMaxWorldBytes) {
        std::fprintf(stderr, "world: the \"world\" record is too large (%zu bytes)\n", blob.size());
        if (whole != nullptr) *whole = false;
        return false;
    }
    CRecordBufferInput in(blob.data(), static_cast<int>(blob.size()));
    const CEntityRWRegistry& registry = CEntityRWRegistry::GetInstance();
    auto state = std::make_unique<CWorldStateEntity>();
    // Fields the record does not hold keep their zero values.
    registry.Read(in, *state, kHeadIdSave);
    m_loadedTiles.clear();
    m_worldState = std::move(state);
    while (in.Tell() < in.Size()) {
        if (m_loadedTiles.size() >= kMaxTiles) {
            std::fprintf(stderr, "world: more than %zu islands; the rest is ignored\n", kMaxTiles);
            break;
        }
        std::unique_ptr<CEntity> entity = registry.ReadEntity(in);
        auto* tile = dynamic_cast<CHexaTileEntity*>(entity.get());
        // A record that does not read cannot be skipped: the tiles read so far stay.
        if (tile == nullptr) {
            if (whole != nullptr) *whole = false;
            break;
        }
        // One that reads but holds what the game never writes is left out.
        if (inBounds != nullptr && !IsTileTheGameWrites(*tile)) {
            *inBounds = false;
            // The reader already stands behind this record, so the next one can still be read.
            continue;
        }
        // `tile` points to the object `entity` owns; giving up that ownership first keeps it from
        // being deleted twice.
        entity.release();
        AddTileEntity(std::unique_ptr<CHexaTileEntity>(tile));
    }
    return true;
}

void CWorldManager::BuildDefaultWorld() {
    // The list must be empty before the tile is added: AddTileEntity then finds 0 as the largest
    // id and gives the island id 1, the one set as current below.
    m_loadedTiles.clear();
    m_worldState = std::make_unique<CWorldStateEntity>();
    m_worldState->SetCurrentIsland(1);
    m_worldState->SetWidth(kDefaultSize);
    m_worldState->SetHeight(kDefaultSize);
    auto tile = std::make_unique<CHexaTileEntity>();
    tile->SetKind(kTownIsland);
    tile->SetTemplateId(kDefaultTemplate);
    // The island sits in the middle of the 28 by 28 world, at column 14 and row 14.
    tile->SetColumn(kDefaultSize / 2);
    tile->SetRow(kDefaultSize / 2);
    AddTileEntity(std::move(tile));
}

// With m_loaded false, SaveTo refuses, so an unloaded world cannot overwrite the save.
void CWorldManager::Unload() {
    if (!m_loaded) return;
    m_loaded = false;
    m_loadedTiles.clear();
    m_worldState.reset();
}

bool CWorldManager::AddTileEntity(std::unique_ptr<CHexaTileEntity> tile) {
    if (tile == nullptr) return false;
    // Id 0 means not numbered yet: beside islands 3 and 7 the new one becomes 8. At INT_MAX the
    // increment would overflow, so the tile is refused and destroyed with its pointer.
    if (tile->GetIslandId() == 0) {
        int largest = 0;
        for (const auto& t : m_loadedTiles) largest = std::max(largest, t->GetIslandId());
        if (largest == INT_MAX) {
            std::fprintf(stderr, "world: no island id is left for a new island\n");
            return false;
        }
        tile->SetIslandId(largest + 1);
    }
    m_loadedTiles.push_back(std::move(tile));
    return true;
}

// Never returns null. The manager keeps ownership, and since the lists hold pointers, adding tiles
// does not move one already handed out; clearing the list does end it.
CHexaTileEntity* CWorldManager::GetOrCreateTileEntity(int islandId) {
    for (const auto& t : m_loadedTiles) {
        if (t->GetIslandId() == islandId) return t.get();
    }
    for (const auto& t : m_onDemandTiles) {
        if (t->GetIslandId() == islandId) return t.get();
    }
    auto tile = std::make_unique<CHexaTileEntity>();
    tile->SetKind(kPlainIsland);
    tile->SetTemplateId(kDefaultTemplate);
    tile->SetIslandId(islandId);
    m_onDemandTiles.push_back(std::move(tile));
    return m_onDemandTiles.back().get();
}

bool CWorldManager::SaveTo(tamsa::RecordDB& db) const {
    if (!m_loaded || m_worldState == nullptr) return false;
    CRecordBufferOutput out;
    const CEntityRWRegistry& registry = CEntityRWRegistry::GetInstance();
    // A failed write returns before db.Set, so the database never receives half a world.
    if (!registry.Write(out, *m_worldState, kHeadIdSave)) return false;
    for (const auto* list : {&m_loadedTiles, &m_onDemandTiles}) {
        for (const auto& tile : *list) {
            if (!registry.Write(out, *tile, kHeadIdSave)) return false;
        }
    }
    tamsa::Record record;
    record.SetBlob(out.Bytes().data(), out.Bytes().size());
    db.Set(kRecordName, record);
    return true;
}

bool CWorldManager::Save() const {
    tamsa::RecordDB db(kesto::System::GetUserFolder(kSaveName));
    if (!SaveTo(db)) return false;
    if (!db.Save()) {
        std::fprintf(stderr, "world: \"%s\" could not be written\n", kSaveName);
        return false;
    }
    return true;
}

}  // namespace game
