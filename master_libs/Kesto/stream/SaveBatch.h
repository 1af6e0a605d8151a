#pragma once
// A save of many files made durable with few folder syncs. Each file of a
// save is synced before its rename, as always; the folder sync that makes a
// finished rename durable (WriteFileAtomically, the removal of a set's
// journal) waits while a SaveBatch lives on the thread, and each waiting
// folder is synced once when the outermost batch ends. Steps that must be
// durable before the next still sync at once: a check file before its file
// (SaveCheck.h), a set's journal before its renames, the renames before the
// journal goes, and whatever waits before a set's temporaries appear.

#include <string>

namespace kesto {
namespace stream {

class SaveBatch {
public:
    SaveBatch();
    ~SaveBatch();
    SaveBatch(const SaveBatch&) = delete;
    SaveBatch& operator=(const SaveBatch&) = delete;
};

// Syncs the folders waiting in this thread's batch now (none outside one).
void SyncWaitingFolders();

// Called after each sync a save makes, with the synced file, or folder (its
// path then ends in '/'); null (the default) for none. For tests of the
// order of syncs only.
using SyncHook = void (*)(const std::string& path);
void SetSyncHook(SyncHook hook);

}  // namespace stream
}  // namespace kesto
