#pragma once
// Reads template tables (".data" files: a bare run of entity records from the
// first byte) into a table from id to shared entity. The first entity of an id
// wins; a table is only ever added to, so precedence is load order.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>

#include "datarecords/entities/Entity.h"
#include "datarecords/entities/record/RecordStreams.h"
#include "datarecords/entities/rw/EntityRWRegistry.h"

namespace kesto {
class String;
}

// The id an entity is kept under in its table: its Id field. A class whose id
// lives elsewhere specialises this beside its manager.
template <class TEntity>
struct TableIdOf {
    static int Get(const TEntity& entity) { return entity.GetId(); }
};

class DataEntityLoader {
public:
    // Where the loader reports each file it read; the default prints through
    // the engine's debug output. Null restores the default.
    using LogSink = void (*)(const char* line);
    static void SetLogSink(LogSink sink);

    // Reads records until the first that cannot be read (the end, a cut
    // header, an unknown tag, a field that fails) and adds each entity under
    // `key` unless the id is taken. A record of a class other than TEntity is
    // dropped, never cast (tables also arrive in downloaded packs), and so is
    // an entity that is not valid; the records after either still load.
    // Returns the number of entities added.
    template <class TEntity, class TTable, class TKey>
    static int ReadRecords(IRecordInput& input, TTable& table, TKey key) {
        const CEntityRWRegistry& registry = CEntityRWRegistry::GetInstance();
        int added = 0;
        while (std::unique_ptr<CEntity> entity = registry.ReadEntity(input)) {
            auto* typed = dynamic_cast<TEntity*>(entity.get());
            if (typed == nullptr) continue;
            if (!typed->IsValid()) {
                LogRefused(typed->GetType());
                continue;
            }
            // A taken id costs no table entry and no shared owner: the entity
            // is freed with `entity`.
            const auto id = key(*typed);
            if (table.find(id) != table.end()) continue;
            entity.release();
            table.emplace(id, std::shared_ptr<TEntity>(typed));
            ++added;
        }
        return added;
    }

    // Loads the file `name` from the stream manager's "main" group into
    // `table`. -1 when the file is not there (the table is untouched), else
    // the number of entries of the table afterwards.
    template <class TEntity, class TTable>
    int Load(const kesto::String& name, TTable& table) {
        return Load<TEntity>(MainGroup(), name, table);
    }
    // The same from the stream group `group` (a content pack's name).
    template <class TEntity, class TTable>
    int Load(const kesto::String& group, const kesto::String& name, TTable& table) {
        return LoadFile(group, name, [&table](IRecordInput& input) {
            const int added = ReadRecords<TEntity>(
                input, table, [](const TEntity& e) { return TableIdOf<TEntity>::Get(e); });
            return Kept{added, static_cast<int>(table.size())};
        });
    }

    // What one file added and the table's size after it.
    struct Kept {
        int added;
        int size;
    };
    // Opens `name` in `group`, hands it to `read` as a record input and logs
    // the count of records kept, once per file; -1 when it cannot be opened,
    // else the table size `read` reports. Every stream opened is finished and
    // handed back.
    static int LoadFile(const kesto::String& group, const kesto::String& name,
                        const std::function<Kept(IRecordInput&)>& read);

private:
    static const kesto::String& MainGroup();
    // Says that a record of `tag` held values outside its bounds and was dropped.
    static void LogRefused(std::uint32_t tag);
};
