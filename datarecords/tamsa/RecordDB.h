#pragma once
// The typed key/value store that holds the settings and every save block.
// Keys ignore letter case and keep the spelling first inserted. One database
// is one file in the user folder; on disk every byte is XORed with the file
// stream's system-wide mask.

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "datarecords/tamsa/Record.h"
#include "master_libs/Kesto/core/String.h"

namespace tamsa {

class RecordDB {
public:
    using Map = std::unordered_map<kesto::String, Record>;

    RecordDB();
    explicit RecordDB(const std::string& path);

    // Stores a copy of `record` under `key` (blob and nested database shared).
    Record& Set(const kesto::String& key, const Record& record);
    // The stored record, or the fallback record (TYPE_NONE) for a missing key.
    // Read-only, so no caller can change what every missing key reads as;
    // change a record through Set.
    const Record& Get(const kesto::String& key) const;
    bool Has(const kesto::String& key) const { return m_records.count(key) != 0; }
    void Clear() { m_records.clear(); }
    std::size_t GetCount() const { return m_records.size(); }
    const Map& GetRecords() const { return m_records; }

    // Replaces the content with the database read from `source` (no mask).
    // 1 on success; 0 when the data is damaged, leaving the database empty.
    int Load(kesto::stream::IStream& source);
    // False when a key or a text is 64 KiB or longer (the format stores
    // their lengths in 16 bits); the stream then holds a partial database.
    bool Write(kesto::stream::IStream& target) const;

    // The bytes Save writes: the database scrambled with the file mask.
    // False when it cannot be written (as Write).
    bool ToFileBytes(std::vector<uint8_t>& out) const;
    // Loads from the file named by the path. A missing file loads empty and
    // counts as success (1); a damaged one, bytes after the database and a
    // file its check file does not match included, gives 0 and an empty
    // database.
    int Load();
    // Whether the last Load failed because the file does not match its check file.
    bool FailedItsCheck() const { return m_failedItsCheck; }
    // Writes the whole database to a temporary file beside the target, syncs
    // it and renames it over the old file, so a failed or interrupted save
    // leaves the previous one intact; its check file is written first
    // (kesto::stream::WriteCheckedFile). False when anything failed, a record
    // that cannot be stored included.
    bool Save();
    // Deletes the file; true on success.
    bool Remove();

    const std::string& GetName() const { return m_name; }
    void SetName(const std::string& path) { m_name = path; }

    // Deepest nesting a loaded database may have.
    static constexpr int kMaxDepth = 32;

private:
    friend class Record;
    bool LoadAt(kesto::stream::IStream& source, int depth);

    std::string m_name;
    Map m_records;
    Record m_fallback;
    bool m_failedItsCheck = false;
};

}  // namespace tamsa
