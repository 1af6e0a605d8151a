/*
 * Converts pack descriptors, state files and name lists to bytes and back, builds a pack's file
 * paths and computes checksum words. The state functions wrap the descriptor functions at offset
 * 4, and each reader mirrors the fixed offsets of its writer, so a field moved in one must move in
 * the other. One name check serves both directions of the name list. The functions share no state
 * and take no lock.
 */
#include "game/onlinecore/PackFiles.h"

#include <fcntl.h>
#include <openssl/evp.h>
#include <unistd.h>

#include <cstdio>
#include <memory>

#include "master_libs/Kesto/stream/LittleEndian.h"

namespace game {
namespace DLC {

using kesto::stream::LoadU16;
using kesto::stream::LoadU32;
using kesto::stream::StoreU16;
using kesto::stream::StoreU32;

void WritePackInfo(const PackInfo& info, uint8_t* out) {
    const uint32_t words[] = {info.version, info.id,           info.requiredLevel, info.withdrawn,
                              info.kind,    info.packed,       info.checksumHead,  0,
                              info.offset,  info.checksumTail, info.size};
    // Word 7 is a zero placeholder for the date at offset 28, so this loop has to run before the
    // date bytes are stored. 31 December 2024 then becomes 1F 0C E8 07.
    for (std::size_t i = 0; i < 11; ++i) StoreU32(out + 4 * i, words[i]);
    out[28] = static_cast<uint8_t>(info.endDate.day);
    out[29] = static_cast<uint8_t>(info.endDate.month);
    StoreU16(out + 30, static_cast<uint16_t>(info.endDate.year));
}

// Does no length check: the caller must supply at least kPackInfoSize bytes, as ReadPackState does
// by testing the whole length first.
PackInfo ReadPackInfo(const uint8_t* in) {
    PackInfo info;
    info.version = LoadU32(in);
    info.id = LoadU32(in + 4);
    info.requiredLevel = LoadU32(in + 8);
    info.withdrawn = LoadU32(in + 12);
    info.kind = LoadU32(in + 16);
    info.packed = LoadU32(in + 20);
    info.checksumHead = LoadU32(in + 24);
    info.endDate = PackDate{LoadU16(in + 30), in[29], in[28]};
    info.offset = LoadU32(in + 32);
    info.checksumTail = LoadU32(in + 36);
    info.size = LoadU32(in + 40);
    return info;
}

bool ReadPackState(const uint8_t* bytes, std::size_t length, PackState& state) {
    // The length test comes first so that the two loads stay inside the buffer. Extra bytes after
    // the first 56 are accepted and ignored, and on failure `state` is left untouched.
    if (length < kPackStateSize || LoadU16(bytes) != kPackStateFormat || LoadU16(bytes + 2) != kPackInfoSize)
        return false;
    state.info = ReadPackInfo(bytes + 4);
    state.downloaded = LoadU16(bytes + 48);
    state.installed = LoadU16(bytes + 50);
    state.receivedBytes = LoadU32(bytes + 52);
    return true;
}

std::vector<uint8_t> WritePackState(const PackState& state) {
    std::vector<uint8_t> out(kPackStateSize, 0);
    StoreU16(out.data(), kPackStateFormat);
    StoreU16(out.data() + 2, kPackInfoSize);
    WritePackInfo(state.info, out.data() + 4);
    StoreU16(out.data() + 48, state.downloaded);
    StoreU16(out.data() + 50, state.installed);
    StoreU32(out.data() + 52, state.receivedBytes);
    return out;
}

bool IsValidPackName(const std::string& name) {
    // The 64 limit also lets the length fit the u8 prefix of the name list. With '/' outside the
    // allowed set and no leading '.', a name cannot lead out of the cache folder.
    if (name.empty() || name.size() > 64 || name[0] == '.') return false;
    for (const char c : name) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                        c == '_' || c == '.' || c == '-';
        if (!ok) return false;
    }
    return true;
}

std::vector<std::string> ReadPackNames(const std::vector<uint8_t>& bytes) {
    std::vector<std::string> names;
    std::size_t pos = 0;
    while (pos < bytes.size()) {
        const std::size_t length = bytes[pos++];
        if (length == 0) continue;
        // `pos` is at most the size here, so the subtraction cannot wrap. For 03 "fox" 05 "pe" the
        // result is "fox" alone: 2 bytes remain where 5 are announced.
        if (bytes.size() - pos < length) {
            std::fprintf(stderr, "packs: the pack list ends inside a name\n");
            break;
        }
        std::string name(bytes.begin() + static_cast<std::ptrdiff_t>(pos),
                         bytes.begin() + static_cast<std::ptrdiff_t>(pos + length));
        // Advances before the name is judged, so a dropped name does not disturb the ones after
        // it.
        pos += length;
        if (IsValidPackName(name)) {
            names.push_back(std::move(name));
        } else {
            std::fprintf(stderr, "packs: a listed pack name that names no cache file is dropped\n");
        }
    }
    return names;
}

std::vector<uint8_t> WritePackNames(const std::vector<std::string>& names) {
    std::vector<uint8_t> out;
    for (const std::string& name : names) {
        if (!IsValidPackName(name)) continue;
        out.push_back(static_cast<uint8_t>(name.size()));
        out.insert(out.end(), name.begin(), name.end());
    }
    return out;
}

PackPaths GetPackPaths(const std::string& folder, const std::string& name, uint32_t version) {
    // Only the library carries the version, so two versions of a pack share their state and
    // download paths: "fox" at 15 gives fox.mtd, fox.lzm and fox.15.pak.
    return PackPaths{folder + name + ".mtd", folder + name + ".lzm",
                     folder + name + "." + std::to_string(version) + ".pak"};
}

namespace {

struct DigestDeleter {
    void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
};

void WordsOf(const unsigned char* digest, uint32_t& head, uint32_t& tail) {
    // Little-endian whatever the platform: digest bytes 01 02 03 04 give the head 0x04030201.
    head = LoadU32(digest);
    tail = LoadU32(digest + 4);
}

}  // namespace

void ComputePackChecksum(const uint8_t* bytes, std::size_t length, uint32_t& head, uint32_t& tail) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int digestLength = 0;
    EVP_Digest(bytes, length, digest, &digestLength, EVP_sha256(), nullptr);
    WordsOf(digest, head, tail);
}

bool ComputeFileChecksum(const std::string& path, uint64_t length, uint32_t& head, uint32_t& tail) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    std::unique_ptr<EVP_MD_CTX, DigestDeleter> context(EVP_MD_CTX_new());
    bool ok = context != nullptr && EVP_DigestInit_ex(context.get(), EVP_sha256(), nullptr) == 1;
    std::vector<uint8_t> buffer(1 << 16);
    uint64_t left = length;
    while (ok && left > 0) {
        // Capped by `left`, so bytes past `length` never enter the digest. A length of 150000 is
        // asked for as 65536, 65536 and 18928 when each read is filled; shorter reads just take
        // more rounds.
        const std::size_t want = left < buffer.size() ? static_cast<std::size_t>(left) : buffer.size();
        const ssize_t got = ::read(fd, buffer.data(), want);
        // Zero means the file ended before `length` bytes, which fails like a read error.
        if (got <= 0) {
            ok = false;
            break;
        }
        ok = EVP_DigestUpdate(context.get(), buffer.data(), static_cast<std::size_t>(got)) == 1;
        left -= static_cast<uint64_t>(got);
    }
    ::close(fd);
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int digestLength = 0;
    if (!ok || EVP_DigestFinal_ex(context.get(), digest, &digestLength) != 1) return false;
    // `head` and `tail` are written only on success.
    WordsOf(digest, head, tail);
    return true;
}

}  // namespace DLC
}  // namespace game
