#pragma once
// Serves the entries of one packed library file. The library is mapped once
// for the factory's life and each entry is a stream over its bytes in the
// mapping; packed entries unpack when read or mapped. A library that cannot
// be mapped, or whose index is damaged, serves no names. A piece of a solid
// block is served from the block unpacked whole on its first open; the block
// stays while a stream of it is open, and the last one opened stays too, so
// entries opened one after the other unpack their block once. A block that
// does not unpack is refused (logged, and Open gives null).

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "master_libs/Kesto/stream/LibFormat.h"
#include "master_libs/Kesto/stream/TableStreamFactory.h"

namespace kesto {
namespace stream {

class MMapStream;

class LibStreamFactory : public TableStreamFactory {
public:
    // Unless `extension` is empty or "*", only entries whose name ends in
    // '.' and that extension are served.
    LibStreamFactory(const std::string& path, const ci_string& extension);
    // With `exactName` the file is opened by its path as given, capitals
    // kept; otherwise its file name is lower-cased first.
    LibStreamFactory(const std::string& path, const ci_string& extension, bool exactName);
    // Entry streams still open must not be used afterwards.
    ~LibStreamFactory() override;

    IStream* Open(const String& name) override;
    // A library's contents are fixed.
    void Refresh() override {}
    ci_string GetPath() const override { return ci_string(m_path.c_str()); }
    ci_string GetExtension() const override { return m_extension; }
    bool IsMapped() const { return m_base != nullptr; }
    // The library was mapped and its whole index checked.
    bool IsIndexed() const { return m_indexed; }

    // The stream for one entry's bytes, named `name`: a packed entry unpacks
    // on demand, a stored one is a read-only window on the bytes.
    static IStream* MakeEntryStream(const uint8_t* bytes, uint32_t length, const String& name);

private:
    using Block = std::shared_ptr<const std::vector<uint8_t>>;
    // The unpacked block of a piece, null when it does not unpack. Called
    // with the mutex held.
    Block UnpackedBlock(const LibEntry& entry);

    std::string m_path;
    ci_string m_extension;
    MMapStream* m_library = nullptr;
    const uint8_t* m_base = nullptr;
    uint32_t m_count = 0;
    bool m_indexed = false;
    std::vector<LibEntry> m_entries;  // places only; the names are in the table
    std::unordered_map<uint32_t, std::weak_ptr<const std::vector<uint8_t>>> m_blocks;  // by offset
    Block m_lastBlock;
};

}  // namespace stream
}  // namespace kesto
