#pragma once
// Content managers: one singleton per table kind, holding the loaded entities
// of that kind by int id, in ascending id order. A manager exists from the
// game's data load to its teardown (GetInstance is null outside that span);
// the first entity of an id wins, later ones are dropped.

#include <map>
#include <memory>

#include "datarecords/entities/DataEntityLoader.h"
#include "master_libs/Kesto/core/Singleton.h"

template <class TManager, class TEntity>
class ContentManager : public Singleton<TManager> {
public:
    using TEntityClassType = TEntity;
    using Map = std::map<int, std::shared_ptr<TEntity>>;

    // The entity stored under `id`, or an empty pointer; the entity outlives
    // the manager for as long as the caller holds it.
    std::shared_ptr<TEntity> GetItemById(int id) const {
        auto it = m_items.find(id);
        return it != m_items.end() ? it->second : std::shared_ptr<TEntity>();
    }

    // Stores the entity under `id` unless the id is taken; false then.
    bool Insert(int id, std::shared_ptr<TEntity> entity) {
        if (!entity) return false;
        return m_items.emplace(id, std::move(entity)).second;
    }

    // Reads a table (a bare run of entity records) as DataEntityLoader does,
    // keeping each entity under `key`. Returns the number of entries held
    // afterwards.
    template <class TKey>
    int LoadTable(IRecordInput& input, TKey key) {
        DataEntityLoader::ReadRecords<TEntity>(input, m_items, key);
        return static_cast<int>(m_items.size());
    }

    // Loads the table file `name` (a ".data" file) from the stream manager's
    // `group` as LoadTable does; -1 when the file cannot be opened.
    template <class TKey>
    int LoadFile(const kesto::String& group, const kesto::String& name, TKey key) {
        return DataEntityLoader::LoadFile(group, name, [this, &key](IRecordInput& input) {
            const int added = DataEntityLoader::ReadRecords<TEntity>(input, m_items, key);
            return DataEntityLoader::Kept{added, static_cast<int>(m_items.size())};
        });
    }

    const Map& GetItems() const { return m_items; }
    // The table the loaders add to.
    Map& GetTable() { return m_items; }
    DataEntityLoader& GetLoader() { return m_loader; }
    // Empties the manager (tests).
    void Clear() { m_items.clear(); }

protected:
    ContentManager() = default;

private:
    DataEntityLoader m_loader;
    Map m_items;
};
