/*
 * Reads a whole stored database into memory, removes its byte mask and parses it, leaving the
 * caller's database empty on any failure.
 */
#include "game/map/ShippedDatabase.h"

#include <cstdint>
#include <vector>

#include "datarecords/tamsa/RecordDB.h"
#include "master_libs/Kesto/System.h"
#include "master_libs/Kesto/stream/FileStream.h"
#include "master_libs/Kesto/stream/IStream.h"
#include "master_libs/Kesto/stream/MemLinkStream.h"
#include "master_libs/Kesto/stream/StreamManager.h"

namespace game {

bool LoadShippedDatabase(const char* name, tamsa::RecordDB& db) {
    db.Clear();
    kesto::stream::StreamManager& streams = kesto::stream::StreamManager::GetInstance();
    const kesto::String& group = kesto::stream::StreamManager::GetMainGroup();
    kesto::stream::IStream* stream = streams.Open(group, kesto::String(name));
    if (stream == nullptr) return false;
    stream->Start();
    std::vector<std::uint8_t> bytes(stream->Size());
    // A short read is remembered, not returned at once, so the stream is still finished and
    // closed.
    const bool read = stream->Read(bytes.data(), static_cast<std::uint32_t>(bytes.size())) == bytes.size();
    stream->Finish();
    streams.Close(group, stream);
    if (!read) return false;
    const std::uint8_t mask = kesto::stream::FileStream::GetSystemMask();
    // XOR with the same mask byte restores the data in place.
    for (std::uint8_t& b : bytes) b ^= mask;
    kesto::stream::MemLinkStream link(bytes, "MemLinkStream");
    // A failed load may leave some records behind, hence the second Clear.
    if (db.Load(link) == 1) return true;
    db.Clear();
    return false;
}

}  // namespace game
