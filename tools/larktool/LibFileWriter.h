#pragma once
// Writes a packed library straight into its file one entry at a time, so at
// most one entry is in memory: stored entries are copied file to file by the
// kernel, packed ones are read and packed one by one. The index goes in last,
// once every entry's place is known. The file is written beside its name and
// renamed over it when complete, so a failure leaves no partial library.

#include <cstdint>
#include <string>
#include <vector>

namespace larktool {

class LibFileWriter {
public:
    LibFileWriter() = default;
    ~LibFileWriter();  // drops an unfinished file
    LibFileWriter(const LibFileWriter&) = delete;
    LibFileWriter& operator=(const LibFileWriter&) = delete;

    // Starts the library at `path` for entries with these names (in order).
    // False, with a message in `error`, for a bad name or an unwritable file.
    bool Open(const std::string& path, const std::vector<std::string>& names, std::string& error);
    // Appends the next entry from the file at `source`, packed when `pack` is
    // set or its content begins like a packed entry. False, with a message,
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

    std::string m_path;
    std::string m_temp;
    int m_fd = -1;
    std::vector<std::string> m_names;
    std::vector<uint32_t> m_offsets;
    uint64_t m_end = 0;
};

}  // namespace larktool
