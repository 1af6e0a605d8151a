/*
 * Turns in-memory packs into the files of a cache folder. Each pack's entries become library
 * bytes, then download bytes, whose size and checksum go into the pack's state before that state
 * is written. The caller's `packs` are updated on the way. The first failure sets `error` and
 * returns, leaving the files already written in place.
 */
#include "game/online/PackCache.h"

#include "master_libs/Kesto/stream/LzmaCodec.h"
#include "master_libs/Kesto/stream/StreamUtil.h"

namespace game {
namespace DLC {

namespace {

bool Put(const std::string& path, const void* bytes, std::size_t length, std::string& error) {
    if (kesto::stream::WriteFileAtomically(path, bytes, length)) return true;
    error = "cannot write " + path;
    return false;
}

}  // namespace

bool WritePackCache(const std::string& folder, std::vector<PackContent>& packs, std::string& error) {
    std::vector<std::string> names;
    for (PackContent& pack : packs) {
        if (!IsValidPackName(pack.name)) {
            error = "\"" + pack.name + "\" is not a pack name";
            return false;
        }
        std::string library;
        if (!kesto::stream::WriteLibrary(pack.entries, library, error)) return false;
        // Without packing, the download is the library itself, byte for byte.
        std::string download = library;
        PackInfo& info = pack.state.info;
        if (info.packed != 0 && !kesto::stream::LzmaPack(reinterpret_cast<const uint8_t*>(library.data()),
                                                         library.size(), download)) {
            error = "cannot pack " + pack.name;
            return false;
        }
        // Both describe the download bytes, so for a packed pack they cover the packed form. With
        // the flag set, the caller's values stay even if they do not match.
        if (!pack.keepSizeAndChecksum) {
            info.size = static_cast<uint32_t>(download.size());
            ComputePackChecksum(reinterpret_cast<const uint8_t*>(download.data()), download.size(),
                                info.checksumHead, info.checksumTail);
        }
        // Must follow the size update and precede WritePackState, which would otherwise store an
        // old count.
        if (pack.receivedAll) pack.state.receivedBytes = info.size;
        const PackPaths paths = GetPackPaths(folder, pack.name, info.version);
        if (pack.writeState) {
            const std::vector<uint8_t> state = WritePackState(pack.state);
            if (!Put(paths.state, state.data(), state.size(), error)) return false;
        }
        if (pack.writeLibrary && !Put(paths.library, library.data(), library.size(), error)) return false;
        if (info.packed != 0 && pack.writeDownload &&
            !Put(paths.packed, download.data(), download.size(), error)) {
            return false;
        }
        if (pack.listed) names.push_back(pack.name);
    }
    // Written last, so a pack that fails above leaves the list file untouched.
    const std::vector<uint8_t> list = WritePackNames(names);
    return Put(folder + "packs.dat", list.data(), list.size(), error);
}

}  // namespace DLC
}  // namespace game
