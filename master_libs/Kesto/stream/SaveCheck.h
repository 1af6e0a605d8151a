#pragma once
// Check files that tell a damaged save from data the record format would
// still read (a flipped bit inside a value). Beside a save "<path>" the file
// "<path>.check" holds the size and CRC-32 of the bytes last written there
// and of the bytes written before them: the check is renamed into place
// first, so a process killed between the two renames leaves a file that
// still matches. A save without a check file (one written before checks
// existed, or a hand-made one) reads as before.

#include <cstddef>
#include <string>
#include <vector>

#include "master_libs/Kesto/stream/StreamUtil.h"

namespace kesto {
namespace stream {

inline constexpr const char* kCheckSuffix = ".check";

enum class FileCheck {
    kUnchecked,  // no check file, or one that does not read: nothing to say
    kMatches,
    kDiffers,  // the file is not what was written: damage
};

// How the file at `path` compares with its check file. Reads the file only
// when its size is one the check names.
FileCheck CheckFile(const std::string& path);
// The check file of `path` for its next content `bytes` (the file on disk
// now, if any, as the previous content).
FileContent MakeCheckFile(const std::string& path, const std::vector<uint8_t>& bytes);
// Puts each file's check file before it in the set.
void AddCheckFiles(std::vector<FileContent>& files);
// Writes the check file of `path`, then `path`, each atomically; false when
// either failed (the old file then stays, and still matches).
bool WriteCheckedFile(const std::string& path, const void* data, std::size_t size);

}  // namespace stream
}  // namespace kesto
