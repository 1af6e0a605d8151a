#pragma once
// Content managers: one singleton per table kind, holding the loaded entities
// of that kind by int key for the life of the program. The first entity of a
// key wins; later ones are dropped.

#include <functional>
#include <map>
#include <memory>

#include "datarecords/entities/Entity.h"
#include "datarecords/entities/record/RecordStreams.h"
#include "datarecords/entities/rw/EntityRWRegistry.h"

namespace kesto {
class String;
}

// Opens the file `name` of the stream manager's `group` and hands it to
// `load` as a record input; -1 when the file cannot be opened, else what
// `load` returns.
int LoadEntityTableFile(const kesto::String& group, const kesto::String& name,
                        const std::function<int(IRecordInput&)>& load);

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
    // wins). A record of a class other than TEntity is dropped, never cast, and
    // so is an entity that is not valid (IsValid); the records after either
    // still load. Returns the number of entries held afterwards.
    template <class TKey>
    int LoadTable(IRecordInput& input, TKey key) {
        const CEntityRWRegistry& registry = CEntityRWRegistry::GetInstance();
        while (std::unique_ptr<CEntity> entity = registry.ReadEntity(input)) {
            auto* typed = dynamic_cast<TEntity*>(entity.get());
            if (typed == nullptr || !typed->IsValid()) continue;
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
        return LoadEntityTableFile(group, name, [this, &key](IRecordInput& input) { return LoadTable(input, key); });
    }

    const Map& GetItems() const { return m_items; }
    // Empties the manager (a new game data load).
    void Clear() { m_items.clear(); }
    static void ResetForTests() { GetInstance().Clear(); }

protected:
    ContentManager() = default;

private:
    Map m_items;
};
