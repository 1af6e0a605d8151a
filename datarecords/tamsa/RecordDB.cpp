/*
 * Keeps records by key in a hash map and moves them between memory, plain streams and masked
 * files. LoadAt and Write are the unmasked core, a 32-bit count followed by key and record pairs,
 * and nested databases go through them too. The file forms of Load and Save add the mask and the
 * check file around that core. Entries are written in the map's order, not in the order they were
 * set.
 */
#include "datarecords/tamsa/RecordDB.h"

#include <cstdio>
#include <vector>

#include "master_libs/Kesto/stream/ByteReader.h"
#include "master_libs/Kesto/stream/FileStream.h"
#include "master_libs/Kesto/stream/LittleEndian.h"
#include "master_libs/Kesto/stream/MemoryStream.h"
#include "master_libs/Kesto/stream/SaveCheck.h"
#include "master_libs/Kesto/stream/StreamUtil.h"

namespace tamsa {

namespace {

// The smallest entry: key length, no key bytes, type and size.
constexpr uint32_t kMinEntryBytes = 2 + 1 + 4;

}  // namespace

RecordDB::RecordDB() : m_records(11) {
    // Marks the fallback so that Record::Set from a stream leaves it alone.
    m_fallback.m_null = true;
}

RecordDB::RecordDB(const std::string& path) : RecordDB() {
    m_name = path;
}

Record& RecordDB::Set(const kesto::String& key, const Record& record) {
    auto it = m_records.find(key);
    if (it != m_records.end()) {
        // Assigns the value only; the stored key object stays, and with it the first spelling.
        it->second = record;
        return it->second;
    }
    return m_records.emplace(key, record).first->second;
}

const Record& RecordDB::Get(const kesto::String& key) const {
    auto it = m_records.find(key);
    return it != m_records.end() ? it->second : m_fallback;
}

int RecordDB::Load(kesto::stream::IStream& source) {
    source.Start();
    const bool ok = LoadAt(source, 0);
    source.Finish();
    // LoadAt may have stored some entries before it failed, so they are dropped here.
    if (!ok) m_records.clear();
    return ok ? 1 : 0;
}

bool RecordDB::LoadAt(kesto::stream::IStream& source, int depth) {
    m_records.clear();
    // The outermost database has depth 0, so depth 32 still loads and 33 is refused.
    if (depth > kMaxDepth) return false;
    kesto::stream::ByteReader in(source);
    uint32_t count = 0;
    // Every entry takes at least a few bytes: a count the stream cannot hold is damage.
    if (!in.U32(count) || !in.CanHold(count, kMinEntryBytes)) return false;
    for (uint32_t i = 0; i < count; ++i) {
        std::string key;
        if (!kesto::stream::ReadString(source, key)) return false;
        // Must be a new object for each entry: stored copies share their blocks, and ReadAt would
        // refill the block of the entry before.
        Record record;
        if (!record.ReadAt(source, depth)) return false;
        Set(kesto::String(key.c_str()), record);
    }
    return true;
}

bool RecordDB::Write(kesto::stream::IStream& target) const {
    const uint32_t count = static_cast<uint32_t>(m_records.size());
    uint8_t b[4];
    kesto::stream::StoreU32(b, count);
    target.Write(b, 4);
    for (const auto& entry : m_records) {
        if (entry.first.length() > Record::kMaxTextBytes) return false;
        kesto::stream::WriteString(target, entry.first);
        if (!entry.second.Write(target)) return false;
    }
    return true;
}

int RecordDB::Load() {
    m_records.clear();
    m_failedItsCheck = false;
    kesto::stream::FileStream file;
    if (!file.Open(m_name, kesto::stream::FileStream::kRead)) return 1;  // no save yet
    // A flipped bit inside a value still reads: only the check tells.
    if (kesto::stream::CheckFile(m_name) == kesto::stream::FileCheck::kDiffers) {
        m_failedItsCheck = true;
        return 0;
    }
    // Must be on before the first read, because the count at the front is masked as well.
    file.SetMaskEnabled(true);
    file.Start();
    // The writer puts nothing after the database: bytes left over are damage.
    const bool ok = LoadAt(file, 0) && file.Tell() == file.Size();
    file.Finish();
    file.Close();
    if (!ok) m_records.clear();
    return ok ? 1 : 0;
}

bool RecordDB::ToFileBytes(std::vector<uint8_t>& out) const {
    kesto::stream::MemoryStream buffer;
    if (!Write(buffer)) return false;
    out.assign(buffer.GetData(), buffer.GetData() + buffer.Size());
    const uint8_t mask = kesto::stream::FileStream::GetSystemMask();
    // XOR with the same mask undoes itself, so reading with the mask enabled restores these bytes.
    for (uint8_t& b : out) b ^= mask;
    return true;
}

bool RecordDB::Save() {
    if (m_name.empty()) return false;
    std::vector<uint8_t> bytes;
    if (!ToFileBytes(bytes)) return false;
    return kesto::stream::WriteCheckedFile(m_name, bytes.data(), bytes.size());
}

bool RecordDB::Remove() {
    return kesto::stream::RemoveFile(m_name);
}

}  // namespace tamsa
