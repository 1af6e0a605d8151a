/*
 * Builds content packs in memory and writes them either as a cache folder or as one remote content
 * file. Both paths start at MakeDownload, which turns a pack's entries into library bytes and the
 * bytes a device would download: the library itself, or its LZMA form for a packed pack. The
 * callers' descriptors are then completed from those bytes, which is why the packs come in by
 * non-const reference. The first failure ends the run.
 */
#include "game/onlinecore/PackCache.h"

#include "game/onlinecore/PackDownload.h"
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

// The pack's library and download bytes (false for a name that is no pack
// name); with a download size, a filler
// entry grown or shrunk until the download has exactly that size.
bool MakeDownload(PackContent& pack, std::string& library, std::string& download, std::string& error) {
    if (!IsValidPackName(pack.name)) {
        error = "\"" + pack.name + "\" is not a pack name";
        return false;
    }
    std::vector<kesto::stream::LibSource> entries = pack.entries;
    const bool packed = pack.state.info.packed != 0;
    std::size_t filler = 0;
    if (pack.downloadSize != 0) entries.push_back(kesto::stream::LibSource{"filler", "", false});
    std::string bytes;
    // The size is found by trial: build, compare, correct the filler, build again. Without a
    // wanted size the first round returns; the limit of 64 rounds ends a search whose packed sizes
    // keep jumping over the target.
    for (int attempt = 0; attempt < 64; ++attempt) {
        if (pack.downloadSize != 0) {
            // Incompressible, and the same bytes on every run.
            uint32_t seed = 0x2545F491u;
            bytes.resize(filler);
            // The seed restarts on each attempt, so a longer filler extends the earlier bytes
            // instead of replacing them.
            for (char& b : bytes) {
                seed ^= seed << 13;
                seed ^= seed >> 17;
                seed ^= seed << 5;
                b = static_cast<char>(seed);
            }
            entries.back().bytes = bytes;
        }
        if (!kesto::stream::WriteLibrary(entries, library, error)) return false;
        download = library;
        if (packed && !kesto::stream::LzmaPack(reinterpret_cast<const uint8_t*>(library.data()),
                                               library.size(), download)) {
            error = "cannot pack " + pack.name;
            return false;
        }
        if (pack.downloadSize == 0 || download.size() == pack.downloadSize) return true;
        // Signed, because the download can also be too large. With a target of 1000 and a download
        // of 140 the miss is 860, and the filler grows by 860; from the ninth round on it moves by
        // a single byte.
        const int64_t miss = static_cast<int64_t>(pack.downloadSize) - static_cast<int64_t>(download.size());
        // Packed sizes move unevenly: the last steps go byte by byte.
        const int64_t step = attempt < 8 ? miss : (miss > 0 ? 1 : -1);
        // The filler cannot go below zero: 140 bytes without filler against a target of 100 would
        // need -40, so the search gives up.
        if (static_cast<int64_t>(filler) + step < 0) break;
        filler = static_cast<std::size_t>(static_cast<int64_t>(filler) + step);
    }
    error = "cannot make " + pack.name + " exactly " + std::to_string(pack.downloadSize) + " bytes";
    return false;
}

}  // namespace

bool WriteContentFile(std::vector<PackContent>& packs, std::string& out, std::string& error) {
    std::vector<std::string> downloads;
    std::vector<ListedPack> listed;
    for (PackContent& pack : packs) {
        std::string library, download;
        if (!MakeDownload(pack, library, download, error)) return false;
        PackInfo& info = pack.state.info;
        info.size = static_cast<uint32_t>(download.size());
        ComputePackChecksum(reinterpret_cast<const uint8_t*>(download.data()), download.size(),
                            info.checksumHead, info.checksumTail);
        downloads.push_back(std::move(download));
        listed.push_back(ListedPack{pack.name, info});
    }
    // Each entry's length does not depend on its offset: the list's length is
    // known before the offsets are.
    uint64_t at = 4 + WritePackList(listed).size();
    // Two packs with three-letter names take 1 + 3 + 4 + 44 = 52 bytes each, so the list is 104
    // bytes and the first download starts at 108.
    for (std::size_t i = 0; i < packs.size(); ++i) {
        // The end of the download is tested, not just its start, so the offset cast below cannot
        // lose bits.
        if (at + downloads[i].size() > UINT32_MAX) {
            error = "the content file would pass 4 GiB";
            return false;
        }
        listed[i].info.offset = packs[i].state.info.offset = static_cast<uint32_t>(at);
        at += downloads[i].size();
    }
    // Written a second time, now with the real offsets; the first pass gave only the length.
    const std::vector<uint8_t> list = WritePackList(listed);
    const uint32_t length = static_cast<uint32_t>(list.size());
    out.clear();
    for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<char>(length >> shift));
    out.append(list.begin(), list.end());
    for (const std::string& download : downloads) out += download;
    return true;
}

bool WritePackCache(const std::string& folder, std::vector<PackContent>& packs, std::string& error) {
    std::vector<std::string> names;
    for (PackContent& pack : packs) {
        std::string library, download;
        if (!MakeDownload(pack, library, download, error)) return false;
        PackInfo& info = pack.state.info;
        if (!pack.keepSizeAndChecksum) {
            info.size = static_cast<uint32_t>(download.size());
            ComputePackChecksum(reinterpret_cast<const uint8_t*>(download.data()), download.size(),
                                info.checksumHead, info.checksumTail);
        }
        // Follows the size step because it copies that result. An incomplete pack keeps the byte
        // count its caller set.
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
    // The name list goes last: a pack that fails returns earlier and leaves the existing list file
    // untouched.
    const std::vector<uint8_t> list = WritePackNames(names);
    return Put(folder + "packs.dat", list.data(), list.size(), error);
}

}  // namespace DLC
}  // namespace game
