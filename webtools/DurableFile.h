#pragma once
// A whole file written so that a crash leaves either the old file or the new
// one whole: the bytes go to "<path>.tmp" beside it (readable by the owner
// only), are synced, renamed over the old file, and the folder is synced.

#include <string>

namespace ovwebtools {

// False, the old file kept and no temporary left behind, on any failure
// (errno tells which step's).
bool WriteFileDurably(const std::string& path, const std::string& bytes);

}  // namespace ovwebtools
