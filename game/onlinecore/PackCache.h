#pragma once
// Writes a cache folder of content packs from a description: the pack list,
// each pack's state file, its library and its packed download; and the
// server's remote content file of such packs. What the content tool and the
// tests make pack fixtures with.

#include <string>
#include <vector>

#include "game/onlinecore/PackFiles.h"
#include "master_libs/Kesto/stream/LibFormat.h"

namespace game {
namespace DLC {

struct PackContent {
    std::string name;
    // Its descriptor and flags; `size` and the checksum words are filled in
    // from the download's bytes unless `keepSizeAndChecksum` is set.
    PackState state;
    bool keepSizeAndChecksum = false;
    // A complete pack has received all its bytes.
    bool receivedAll = true;
    std::vector<kesto::stream::LibSource> entries;  // the library's entries
    bool writeState = true;
    bool writeLibrary = true;
    bool writeDownload = true;  // the .lzm of a packed pack
    bool listed = true;         // named in "packs.dat"
    // Non-zero: the library gets one more entry, "filler", of pseudo-random
    // bytes sized so that the download is exactly this many bytes.
    uint32_t downloadSize = 0;
};

// Writes every pack's files under `folder` (ends in '/') and "packs.dat"
// listing the listed ones in order. False, with a message in `error`, for a
// name that is not a valid pack name or a file that cannot be written.
bool WritePackCache(const std::string& folder, std::vector<PackContent>& packs, std::string& error);

// The remote content file of `packs` in order (PackDownload.h): the list
// header, the list of every pack's descriptor, and each pack's download
// bytes at its offset (filled in, with its size and checksum words).
bool WriteContentFile(std::vector<PackContent>& packs, std::string& out, std::string& error);

}  // namespace DLC
}  // namespace game
