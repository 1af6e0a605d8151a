#pragma once
// Content managers: one singleton per table kind, holding the loaded entities
// of that kind by int key for the life of the program. The first entity of a
// key wins; later ones are dropped.

#include <map>
#include <memory>

#include "datarecords/entities/Entity.h"
#include "datarecords/entities/record/DataStreams.h"
#include "datarecords/entities/record/RecordStreams.h"
#include "datarecords/entities/rw/EntityRWRegistry.h"
#include "master_libs/Kesto/core/String.h"
#include "master_libs/Kesto/stream/IStream.h"
#include "master_libs/Kesto/stream/StreamManager.h"

template <class TManager, class TEntity>
class ContentManager {
public:
    using Map = std::map<int, std::shared_ptr<TEntity>>;

    static TManager& GetInstance() {
        static TManager instance;
        return instance;
    }

    // The entity stored under `id`, or an empty pointer; the manager keeps it.
    std::shared_ptr<TEntity> GetItemById(int id) const {
        auto it = m_items.find(id);
        return it != m_items.end() ? it->second : std::shared_ptr<TEntity>();
    }

    // Stores the entity under `id` unless the id is taken; false then.
    bool Insert(int id, std::shared_ptr<TEntity> entity) {
        if (!entity) return false;
        return m_items.emplace(id, std::move(entity)).second;
    }

    // Reads a table (a bare run of entity records) until the first record that
    // cannot be read and keeps each entity under `key` (the first of a key
    // wins). A record of a class other than TEntity is dropped, never cast.
    // Returns the number of entries held afterwards.
    template <class TKey>
    int LoadTable(IRecordInput& input, TKey key) {
        const CEntityRWRegistry& registry = CEntityRWRegistry::GetInstance();
        while (std::unique_ptr<CEntity> entity = registry.ReadEntity(input)) {
            auto* typed = dynamic_cast<TEntity*>(entity.get());
            if (typed == nullptr) continue;
            entity.release();
            std::shared_ptr<TEntity> shared(typed);
            Insert(key(*shared), shared);
        }
        return static_cast<int>(m_items.size());
    }

    // Loads the table file `name` (a ".data" file) from the stream manager's
    // `group` as LoadTable does; -1 when the file cannot be opened.
    template <class TKey>
    int LoadFile(const kesto::String& group, const kesto::String& name, TKey key) {
        kesto::stream::StreamManager& streams = kesto::stream::StreamManager::GetInstance();
        kesto::stream::IStream* stream = streams.Open(group, name);
        if (stream == nullptr) return -1;
        stream->Start();
        int count = -1;
        if (stream->IsOpen()) {
            DataStreamReader input(*stream);
            count = LoadTable(input, key);
        }
        stream->Finish();
        streams.Close(group, stream);
        return count;
    }

    const Map& GetItems() const { return m_items; }
    // Empties the manager (a new game data load, or a test).
    void Clear() { m_items.clear(); }

protected:
    ContentManager() = default;

private:
    Map m_items;
};
