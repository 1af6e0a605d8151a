#pragma once
// Check files that tell a damaged save from data the record format would
// still read (a flipped bit inside a value). Beside a save "<path>" the file
// "<path>.check" holds the file's name, the size and CRC-32 of the bytes last
// written there and of the bytes written before them, and a CRC-32 of its own
// lines: the check is renamed into place first, so a process killed between
// the two renames leaves a file that still matches. A check that is damaged
// itself, or is another file's, says nothing about the save: the save is then
// judged by its own format, as one without a check file (written before
// checks existed, or by hand) is, and its next save writes a new check.

#include <cstddef>
#include <string>
#include <vector>

#include "master_libs/Kesto/stream/StreamUtil.h"

namespace kesto {
namespace stream {

inline constexpr const char* kCheckSuffix = ".check";

enum class FileCheck {
    kUnchecked,  // no check file: nothing to say
    kMatches,
    kDiffers,  // a sound check of this file names other content: damage
    // The check cannot tell: it is damaged (it does not read, or its own sum
    // disagrees), it is another file's, or it is an older build's check
    // (without a sum of its own) that names other content, when either may be
    // the damaged one. The file's own format decides.
    kCheckDamaged,
};

// How the file at `path` compares with its check file. Reads the file only
// when its size is one the check names, and the check only when it is small
// enough to be one. Logs a check that cannot tell (kCheckDamaged).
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
