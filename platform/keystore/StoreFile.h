#pragma once
// One store file in the user folder: a list of records (each a list of byte
// texts) with a check sum, readable only by its owner. Writes go to a
// temporary file that is synced and renamed over the old one, so a crash
// leaves either the old file or the new one whole. A file found with wider
// permissions is tightened to 0600; a damaged file reads as empty and is
// replaced at the next write; both are logged. Contents are never logged.
// Readers and writers, in this process or another, take a lock file beside
// the store ("<path>.lock"), so every change is one read-change-write.

#include <functional>
#include <string>
#include <vector>

namespace platform {

using StoreRecord = std::vector<std::string>;

// Where the stores' log lines go; null: standard error. Lines name the file
// and what happened, never a stored value.
void SetKeyStoreLog(std::function<void(const std::string&)> sink);
void KeyStoreLog(const std::string& line);

// The file's bytes for `records`, and back. Decoding refuses (false, records
// empty) anything not made by the encoder: wrong header, lengths past the
// end, bytes left over, a check sum that does not match.
std::string EncodeStoreRecords(const std::vector<StoreRecord>& records);
bool DecodeStoreRecords(const std::string& bytes, std::vector<StoreRecord>& records);

class StoreFile {
public:
    explicit StoreFile(std::string path);

    const std::string& Path() const { return m_path; }
    // The records; empty for a missing or damaged file. False only when the
    // file exists but cannot be read or locked.
    bool Read(std::vector<StoreRecord>& records) const;
    // Reads the records, lets `change` edit them and, when it returns true,
    // writes them; all under the lock. False when the lock, the read or the
    // write failed (the file then holds what it held).
    bool Update(const std::function<bool(std::vector<StoreRecord>&)>& change) const;

    // For tests: called after the temporary file is written and synced, just
    // before the rename.
    void SetBeforeRename(std::function<void()> hook) { m_beforeRename = std::move(hook); }

private:
    bool ReadLocked(std::vector<StoreRecord>& records) const;
    bool WriteLocked(const std::vector<StoreRecord>& records) const;

    std::string m_path;
    std::function<void()> m_beforeRename;
};

}  // namespace platform
