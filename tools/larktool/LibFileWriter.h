#pragma once
// Writes a packed library straight into its file one entry at a time, so at
// most one entry is in memory: stored entries are copied file to file by the
// kernel, packed ones are read and packed one by one. The index goes in last,
// once every entry's place is known. The file is written beside its name and
// renamed over it when complete, so a failure leaves no partial library.
// A solid library packs every entry: entries up to kSolidPieceLimit bytes go,
// in order, into blocks closed at kSolidBlockBytes; larger ones are packed
// alone. Memory then holds one open block besides the entry being read.

#include <cstdint>
#include <string>
#include <vector>

#include "master_libs/Kesto/stream/LibFormat.h"

namespace larktool {

constexpr uint32_t kSolidBlockBytes = 8u << 20;
constexpr uint32_t kSolidPieceLimit = 1u << 20;

class LibFileWriter {
public:
    LibFileWriter() = default;
    ~LibFileWriter();  // drops an unfinished file
    LibFileWriter(const LibFileWriter&) = delete;
    LibFileWriter& operator=(const LibFileWriter&) = delete;

    // Starts the library at `path` for entries with these names (in order).
    // False, with a message in `error`, for a bad name or an unwritable file.
    bool Open(const std::string& path, const std::vector<std::string>& names, std::string& error,
              bool solid = false);
    // Appends the next entry from the file at `source`, packed when `pack` is
    // set, the library is solid or its content begins like a packed entry
    // (in a solid library, small entries join the open block). False, with a message,
    // when the file cannot be read, changes while read, is too large or the
    // library would pass 4 GiB.
    bool AddFile(const std::string& source, bool pack, std::string& error);
    // Writes the index and puts the file in place; false when anything failed
    // or not every entry was added.
    bool Finish(std::string& error);

private:
    bool Append(const uint8_t* bytes, std::size_t length, std::string& error);
    bool CopyFrom(int in, uint64_t length, std::string& error);
    bool Place(uint64_t length, std::string& error);
    bool CloseBlock(std::string& error);

    std::string m_path;
    std::string m_temp;
    int m_fd = -1;
    std::vector<std::string> m_names;
    std::vector<uint32_t> m_offsets;
    uint64_t m_end = 0;
    bool m_solid = false;
    std::vector<kesto::stream::LibEntry> m_places;  // solid: every entry's place
    std::string m_block;                            // solid: the open block's content
    std::vector<std::size_t> m_members;             // solid: the open block's entries
};

}  // namespace larktool
