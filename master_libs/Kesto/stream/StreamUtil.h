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
// False (and `path` untouched) when anything failed. The rename is durable
// on return, or within a SaveBatch (SaveBatch.h) when the batch ends. A file
// that holds these bytes already is not replaced, only synced where it is.
bool WriteFileAtomically(const std::string& path, const void* data, std::size_t size);
// One file of a set written by WriteFileSetAtomically.
struct FileContent {
    std::string path;
    std::vector<uint8_t> bytes;
};
// Writes every file to its temporary file and syncs it; only when all are
// written is the set's journal (kFileSetJournal beside the first file)
// written, naming them, and then they are renamed over their paths, in
// order, each of their folders synced once, and the journal removed. A failure while writing removes the
// temporaries and leaves every old file as it was (false); a process killed
// then leaves them too, and one killed while renaming leaves the journal,
// from which FinishFileSet completes the set. False as well when a rename
// failed (the files renamed before it hold their new content). Files that
// hold their bytes already are synced where they are and left out of the
// set; a set with none left writes nothing.
bool WriteFileSetAtomically(const std::vector<FileContent>& files);
// The durable steps of a save, where a process ended by the system leaves
// what a kill test must read back: a set's temporaries all written, its
// journal written, one of its files renamed into place; a check file put in
// place before its file (SaveCheck.h).
enum class SaveStep { kSetWritten, kJournalWritten, kRenamed, kCheckWritten };
// Called after each step with the file it concerns (the set's first file
// for the first two); null (the default) for none. For kill tests only.
using SaveStepHook = void (*)(SaveStep step, const std::string& path);
void SetSaveStepHook(SaveStepHook hook);
void ReportSaveStep(SaveStep step, const std::string& path);
// The journal's name in the folder of a set's first file.
inline constexpr const char* kFileSetJournal = "saving.journal";
// Completes a set whose writer was killed while renaming: when `folder`
// holds a journal, each of its files whose temporary is still there is
// renamed over it, and the journal is removed. Call before reading any file
// of a set. False when a journal was there but could not be completed.
bool FinishFileSet(const std::string& folder);
// Renames a file (or folder) that exists but does not read out of the way,
// to "<path>.damaged", or "<path>.damagedN" with the first free N from 2, so
// an earlier copy is never replaced; the new name, empty when it failed.
// Its check file (SaveCheck.h), if any, is renamed beside the copy.
std::string KeepAside(const std::string& path);
// The whole file; false when it cannot be opened or read.
bool ReadWholeFile(const std::string& path, std::string& out);

}  // namespace stream
}  // namespace kesto
