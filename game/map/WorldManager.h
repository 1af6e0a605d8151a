#pragma once
// CWorldManager: the player's hex world of islands, read from the record
// database "hexmap" in the user folder (else the shipped "defaulthexmap",
// else a built-in world of one town island): the world state (grid size,
// current island, visit mode) and one tile record per island, handed out by
// island id. Callers hold plain pointers into its lists and never delete
// them. The game save writes the world back to "hexmap".

#include <memory>
#include <string>
#include <vector>

#include "game/map/Loadable.h"
#include "master_libs/Kesto/core/Singleton.h"

class CHexaTileEntity;
class CWorldStateEntity;

namespace tamsa {
class RecordDB;
}

namespace game {

class CWorldManager : public Singleton<CWorldManager>, public ILoadable {
public:
    // Island kinds of a tile record.
    static constexpr int kPlainIsland = 0;
    static constexpr int kEncounterIsland = 1;
    static constexpr int kClearedIsland = 2;
    static constexpr int kTownIsland = 3;
    // Island ids from here on lie outside the player's world.
    static constexpr int kFirstOutsideIsland = 256;
    static constexpr int kDefaultTemplate = 256;
    // What a "world" record may hold at most (the data may come from a save
    // copied between devices).
    static constexpr std::size_t kMaxTiles = 4096;
    static constexpr std::size_t kMaxWorldBytes = 4u << 20;

    CWorldManager();
    ~CWorldManager() override;

    bool IsLoaded() const override { return m_loaded; }
    // Reads "hexmap", else "defaulthexmap", else builds the default world.
    // Never fails; IsLoaded is true afterwards.
    void Load() override;
    // Forgets the loaded tiles and the world state; on-demand tiles stay.
    void Unload() override;

    // Reads the world from a database (its "world" record); false, changing
    // nothing, when the database has no usable "world" record.
    // `*whole` goes false when the record is there but does not read to its
    // end. With `inBounds`, an island the game never writes (a kind other
    // than the four, a time no clock shows) is left out and `*inBounds` goes
    // false.
    bool LoadFrom(const tamsa::RecordDB& db, bool* whole = nullptr, bool* inBounds = nullptr);
    // The world state, the loaded tiles and then the on-demand tiles into
    // the "world" record of the database; false when a record cannot be
    // written or nothing is loaded.
    bool SaveTo(tamsa::RecordDB& db) const;
    // Writes "hexmap" in the user folder (temporary file and rename); false
    // when nothing is loaded or the write failed.
    bool Save() const;

    // Null while not loaded.
    CWorldStateEntity* GetWorldState() const { return m_worldState.get(); }
    // The record of the island; made (kind 0, template 256) when none has
    // the id. Never null.
    CHexaTileEntity* GetOrCreateTileEntity(int islandId);
    // Takes the tile, numbering it (1 + the largest loaded id) when its id
    // is 0. A tile that cannot be numbered any more is dropped (false).
    bool AddTileEntity(std::unique_ptr<CHexaTileEntity> tile);
    const std::vector<std::unique_ptr<CHexaTileEntity>>& GetLoadedTiles() const { return m_loadedTiles; }
    const std::vector<std::unique_ptr<CHexaTileEntity>>& GetOnDemandTiles() const { return m_onDemandTiles; }

    // The file names.
    static const char* const kSaveName;
    static const char* const kDefaultName;
    static const char* const kRecordName;

private:
    void BuildDefaultWorld();

    std::unique_ptr<CWorldStateEntity> m_worldState;
    std::vector<std::unique_ptr<CHexaTileEntity>> m_loadedTiles;
    std::vector<std::unique_ptr<CHexaTileEntity>> m_onDemandTiles;
    bool m_loaded = false;
};

}  // namespace game
