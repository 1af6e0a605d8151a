/*
 * Converts the pack list between bytes and Pack records. Reading goes through Reader, which checks
 * the bytes left before each copy; writing appends with PutInt in the same field order, so the two
 * functions must change together. Both build their result aside and hand it over only once it is
 * complete.
 */
#include "game/online/PackList.h"

#include <cstring>

namespace game {
namespace DLC {

namespace {

constexpr char kMark[4] = {'L', 'P', 'K', 'S'};
// The type sets the width in the file: PutInt writes sizeof(T) bytes, here four.
constexpr uint32_t kFormat = 1;

class Reader {
public:
    explicit Reader(const std::vector<uint8_t>& bytes) : m_bytes(bytes) {}

    bool Take(void* out, size_t count) {
        // m_pos never passes the size, so the subtraction cannot wrap. A refused read leaves the
        // position where it was.
        if (m_bytes.size() - m_pos < count) return false;
        std::memcpy(out, m_bytes.data() + m_pos, count);
        m_pos += count;
        return true;
    }
    template <class T>
    bool Int(T& out) {
        uint8_t raw[sizeof(T)];
        if (!Take(raw, sizeof(T))) return false;
        uint64_t value = 0;
        // Built by shifts, so the host's byte order does not matter: bytes 01 02 give 0x01 | 0x02
        // << 8 = 513.
        for (size_t i = 0; i < sizeof(T); ++i) value |= static_cast<uint64_t>(raw[i]) << (8 * i);
        out = static_cast<T>(value);
        return true;
    }
    bool AtEnd() const { return m_pos == m_bytes.size(); }
    size_t Left() const { return m_bytes.size() - m_pos; }

private:
    const std::vector<uint8_t>& m_bytes;
    size_t m_pos = 0;
};

template <class T>
void PutInt(std::vector<uint8_t>& out, T value) {
    // A negative value is sign-extended to 64 bits and only its low bytes are kept: an int32_t of
    // -2 is written FE FF FF FF.
    const uint64_t bits = static_cast<uint64_t>(value);
    for (size_t i = 0; i < sizeof(T); ++i) out.push_back(static_cast<uint8_t>(bits >> (8 * i)));
}

// The year limit is what the u16 field can hold. The day is not checked against the month, so 31
// February passes.
bool DateInRange(const PackDate& date) {
    return date.year >= 0 && date.year <= 0xFFFF && date.month >= 1 && date.month <= 12 && date.day >= 1 &&
           date.day <= 31;
}

// The fixed bytes of one pack after its name.
constexpr size_t kPackTail = 4 + 4 + 4 + 2 + 1 + 1 + 1;

}  // namespace

bool ReadPackList(const std::vector<uint8_t>& bytes, std::vector<Pack>& packs) {
    packs.clear();
    Reader in(bytes);
    char mark[4];
    uint32_t format = 0, count = 0;
    if (!in.Take(mark, 4) || std::memcmp(mark, kMark, 4) != 0 || !in.Int(format) || format != kFormat ||
        !in.Int(count)) {
        return false;
    }
    // Every pack takes at least its name length and tail: no count beyond the bytes is trusted.
    if (count > in.Left() / (2 + kPackTail)) return false;
    // The check above keeps this reserve within the input: with 40 bytes left, at most 40 / 19 = 2
    // packs are accepted.
    std::vector<Pack> read;
    read.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
        Pack pack;
        uint16_t nameLength = 0, year = 0;
        uint8_t month = 0, day = 0, flags = 0;
        if (!in.Int(nameLength) || nameLength == 0 || in.Left() < nameLength) return false;
        pack.name.resize(nameLength);
        if (!in.Take(pack.name.data(), nameLength) || !in.Int(pack.version) || !in.Int(pack.id) ||
            !in.Int(pack.kind) || !in.Int(year) || !in.Int(month) || !in.Int(day) || !in.Int(flags)) {
            return false;
        }
        pack.endDate = PackDate{year, month, day};
        // Only bits 0 and 1 are defined; a flags byte of 4 rejects the whole list.
        if (!DateInRange(pack.endDate) || (flags & ~3u) != 0) return false;
        pack.installed = (flags & 1) != 0;
        pack.enabled = (flags & 2) != 0;
        read.push_back(std::move(pack));
    }
    if (!in.AtEnd()) return false;
    packs = std::move(read);
    return true;
}

bool WritePackList(const std::vector<Pack>& packs, std::vector<uint8_t>& bytes) {
    std::vector<uint8_t> out(kMark, kMark + 4);
    PutInt(out, kFormat);
    PutInt(out, static_cast<uint32_t>(packs.size()));
    for (const Pack& pack : packs) {
        // The name length is stored in 16 bits, so a longer name would be cut by the cast below.
        if (pack.name.empty() || pack.name.size() > 0xFFFF || !DateInRange(pack.endDate)) return false;
        PutInt(out, static_cast<uint16_t>(pack.name.size()));
        out.insert(out.end(), pack.name.begin(), pack.name.end());
        PutInt(out, pack.version);
        PutInt(out, pack.id);
        PutInt(out, pack.kind);
        PutInt(out, static_cast<uint16_t>(pack.endDate.year));
        PutInt(out, static_cast<uint8_t>(pack.endDate.month));
        PutInt(out, static_cast<uint8_t>(pack.endDate.day));
        // Installed alone gives 1, enabled alone 2, both 3.
        PutInt(out, static_cast<uint8_t>((pack.installed ? 1 : 0) | (pack.enabled ? 2 : 0)));
    }
    // On failure the caller's `bytes` keep their old content.
    bytes = std::move(out);
    return true;
}

}  // namespace DLC
}  // namespace game
