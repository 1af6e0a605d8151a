#pragma once
// The engine's string encoding in binary files (a little-endian u16 length,
// then that many bytes, no terminator) and small file-system helpers.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "master_libs/Kesto/core/String.h"

namespace kesto {
namespace stream {

class IStream;

// Reads one encoded string. Length 0 gives the null string. False when the
// stream ended early; the string then holds the bytes that were there.
bool ReadString(IStream& stream, String& out);
bool ReadString(IStream& stream, std::string& out);
// Moves the position past one encoded string.
void SkipString(IStream& stream);
// Writes the length modulo 65536, then that many bytes of the text.
void WriteString(IStream& stream, const String& text);
void WriteString(IStream& stream, const std::string& text);

// True when stat succeeds on `path`.
bool FileExists(const std::string& path);
// -1 when stat fails, 1 for a directory, 0 for anything else.
int IsDirectory(const std::string& path);
// Deletes a file; true on success.
bool RemoveFile(const std::string& path);
// Lower-cases the file-name part: everything after the last '/', or the
// whole text when there is no '/' or it is the first character.
void LowerCaseFileName(std::string& path);
// Writes all `length` bytes to the open file `fd`, again after an
// interruption; false on a write error.
bool WriteAll(int fd, const void* data, std::size_t length);
// Writes `size` bytes to a temporary file beside `path`, syncs it and renames
// it over `path`, so an interrupted write leaves the previous file whole.
// False (and `path` untouched) when anything failed.
bool WriteFileAtomically(const std::string& path, const void* data, std::size_t size);
// One file of a set written by WriteFileSetAtomically.
struct FileContent {
    std::string path;
    std::vector<uint8_t> bytes;
};
// Writes every file to its temporary file and syncs it; only when all are
// written are they renamed over their paths, in order. A failure while
// writing removes the temporaries and leaves every old file as it was
// (false); a process killed then leaves them too. False as well when a
// rename failed (the files renamed before it hold their new content).
bool WriteFileSetAtomically(const std::vector<FileContent>& files);
// The whole file; false when it cannot be opened or read.
bool ReadWholeFile(const std::string& path, std::string& out);

}  // namespace stream
}  // namespace kesto
