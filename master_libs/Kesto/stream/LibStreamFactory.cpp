/*
 * Maps a library, indexes it once in the constructor and then makes streams for its entries by
 * name. The table leads from a name to an entry number, and that number to a place in m_entries.
 * Open turns the place into a stream over the mapping, or over a block that UnpackedBlock unpacks
 * or finds still held. The table and the block cache are used under one mutex.
 */
#include "master_libs/Kesto/stream/LibStreamFactory.h"

#include "master_libs/Kesto/System.h"
#include "master_libs/Kesto/stream/LzmaCodec.h"
#include "master_libs/Kesto/stream/MMapStream.h"
#include "master_libs/Kesto/stream/MemLinkLzmaStream.h"
#include "master_libs/Kesto/stream/MemLinkStream.h"

namespace kesto {
namespace stream {

namespace {

// Compares only what follows the last dot: "a.tar.gz" matches "gz" but not "tar.gz", and a name
// without a dot matches nothing.
bool HasExtension(const std::string& name, const ci_string& extension) {
    const std::size_t dot = name.rfind('.');
    return dot != std::string::npos && ci_string(name.c_str() + dot + 1) == extension;
}

// A read-only window on a piece of an unpacked block, holding the block.
class BlockPieceStream : public MemLinkStream {
public:
    // The base is initialised before m_block, so `block` is still set when its data pointer is
    // read and is moved from only afterwards.
    BlockPieceStream(std::shared_ptr<const std::vector<uint8_t>> block, uint32_t offset, uint32_t length,
                     const String& name)
        : MemLinkStream(static_cast<const void*>(block->data() + offset), length, name),
          m_block(std::move(block)) {}

private:
    std::shared_ptr<const std::vector<uint8_t>> m_block;
};

}  // namespace

LibStreamFactory::LibStreamFactory(const std::string& path, const ci_string& extension)
    : LibStreamFactory(path, extension, false) {}

LibStreamFactory::LibStreamFactory(const std::string& path, const ci_string& extension, bool exactName)
    : m_path(path), m_extension(extension), m_library(new MMapStream(path, exactName)) {
    m_library->Start();
    if (!m_library->IsOpen()) return;
    const uint32_t size = m_library->Size();
    m_base = m_library->Map(size, false);
    std::vector<LibEntry> entries;
    // Returning here leaves the table empty, so Open finds nothing. With a damaged index m_base
    // stays set: IsMapped is true while IsIndexed is false.
    if (m_base == nullptr || !ReadLibraryIndex(m_base, size, entries)) return;
    m_indexed = true;
    m_count = static_cast<uint32_t>(entries.size());
    m_entries.resize(entries.size());
    // Filtered entries keep their slot too, so a table index equals the entry's number in the
    // file.
    for (uint32_t i = 0; i < m_count; ++i) {
        m_entries[i] = entries[i];
        m_entries[i].name.clear();
    }

    const bool filter = IsExtensionFilter(extension);
    std::lock_guard<std::mutex> lock(m_mutex);
    for (uint32_t i = 0; i < m_count; ++i) {
        const std::string& name = entries[i].name;
        if (filter && !HasExtension(name, extension)) continue;
        // A name listed twice is served from its first entry.
        auto inserted = m_table.try_emplace(String(name));
        // Names differing only in case share a key: if entry 0 is "A.TXT" and entry 3 "a.txt", the
        // index stays 0.
        if (inserted.second) inserted.first->second.index = i;
    }
}

LibStreamFactory::~LibStreamFactory() {
    // Streams made by MakeEntryStream point into this mapping, so their bytes are gone from here
    // on.
    m_library->Unmap();
    m_library->Finish();
    delete m_library;
}

// Goes by the bytes alone, with no flag from the index. That works because WriteLibrary packs
// content that merely begins like a packed entry.
IStream* LibStreamFactory::MakeEntryStream(const uint8_t* bytes, uint32_t length, const String& name) {
    if (IsPackedEntry(bytes, length)) return new MemLinkLzmaStream(bytes, length, name);
    return new MemLinkStream(static_cast<const void*>(bytes), length, name);
}

LibStreamFactory::Block LibStreamFactory::UnpackedBlock(const LibEntry& entry) {
    // Pieces of one block share its offset, which makes it the key. A first use creates an empty
    // weak pointer, whose lock gives null and leads on to unpacking.
    if (Block held = m_blocks[entry.offset].lock()) return held;
    uint32_t size = 0;
    std::shared_ptr<std::vector<uint8_t>> block;
    // The index checked the header; the data itself may still be damaged.
    if (ReadLzmaSize(m_base + entry.offset, entry.length, size)) {
        block = std::make_shared<std::vector<uint8_t>>(size);
        if (!LzmaUnpack(m_base + entry.offset, entry.length, block->data(), size)) block.reset();
    }
    if (!block) {
        LogFormat(LogLevel::kWarning, "library \"%s\": the block at %u does not unpack", m_path.c_str(),
                  static_cast<unsigned>(entry.offset));
        // The failure is not remembered, so another open of a piece of this block tries again and
        // logs again.
        return nullptr;
    }
    m_blocks[entry.offset] = block;
    // Replacing the strong reference frees the previous block unless a stream still holds it.
    // Alternating between two blocks with each stream closed before the next open therefore
    // unpacks every time.
    m_lastBlock = block;
    return block;
}

IStream* LibStreamFactory::Open(const String& name) {
    // Held through unpacking as well, so two threads opening pieces of one block do not both
    // unpack it; other opens wait meanwhile.
    std::lock_guard<std::mutex> lock(m_mutex);
    auto found = m_table.find(name);
    if (found == m_table.end()) return nullptr;
    const LibEntry& entry = m_entries[found->second.index];
    IStream* stream = nullptr;
    if (!entry.solid) {
        stream = MakeEntryStream(m_base + entry.offset, entry.length, name);
    } else {
        Block block = UnpackedBlock(entry);
        if (!block) return nullptr;
        stream = new BlockPieceStream(std::move(block), entry.pieceOffset, entry.pieceLength, name);
    }
    found->second.streams.push_back(stream);
    return stream;
}

}  // namespace stream
}  // namespace kesto
