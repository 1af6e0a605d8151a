#include "lib/aurik/src/VorbisDecoder.h"

#include <algorithm>
#include <array>
#include <bit>
#include <climits>
#include <cmath>
#include <cstring>

#include "master_libs/Kesto/stream/LittleEndian.h"

#define STB_VORBIS_NO_STDIO 1
#define STB_VORBIS_NO_PUSHDATA_API 1
#define STB_VORBIS_HEADER_ONLY 1
#include <stb/stb_vorbis.h>

namespace aurik {

namespace {

constexpr std::size_t kFirstArena = 256 * 1024;
constexpr std::size_t kLastArena = 16 * 1024 * 1024;
constexpr std::size_t kMaxHeaderPacket = 1024 * 1024;

std::uint32_t U32(const std::uint8_t* p) {
    return kesto::stream::LoadU32(p);
}

// Reads the bits of a Vorbis header packet, least significant first.
class PacketBits {
public:
    explicit PacketBits(const std::vector<std::uint8_t>& packet, std::size_t firstByte)
        : m_packet(packet), m_bit(firstByte * 8) {}
    // False when the packet has fewer than `count` (at most 32) bits left.
    bool Read(int count, std::uint32_t* value) {
        if (m_packet.size() * 8 - m_bit < static_cast<std::uint64_t>(count)) return false;
        std::uint32_t out = 0;
        for (int i = 0; i < count; ++i, ++m_bit)
            out |= static_cast<std::uint32_t>(m_packet[m_bit / 8] >> (m_bit % 8) & 1u) << i;
        *value = out;
        return true;
    }
    bool Skip(std::uint64_t count) {
        if (m_packet.size() * 8 - m_bit < count) return false;
        m_bit += count;
        return true;
    }

private:
    const std::vector<std::uint8_t>& m_packet;
    std::uint64_t m_bit;
};

// base^exponent <= limit, without overflowing.
bool PowerAtMost(std::uint64_t base, std::uint32_t exponent, std::uint64_t limit) {
    std::uint64_t power = 1;
    for (std::uint32_t i = 0; i < exponent; ++i) {
        if (base != 0 && power > limit / base) return false;
        power *= base;
    }
    return power <= limit;
}

int BitsFor(std::uint32_t n) {
    int bits = 0;
    for (; n != 0; n >>= 1) ++bits;
    return bits;
}

// stb_vorbis sizes a code book's value table with int and float arithmetic
// that a crafted book overflows (a huge dimension count, or entries times
// dimensions past int). Such books are refused here; a setup header that
// ends early or breaks a rule stb_vorbis checks itself is left to it
// (`*read` stays false: the header's later parts are not looked at).
bool CheckCodeBooks(PacketBits& bits, bool* read, std::string* error) {
    std::uint32_t count = 0;
    if (!bits.Read(8, &count)) return true;
    for (std::uint32_t book = 0; book <= count; ++book) {
        std::uint32_t sync = 0, dimensions = 0, entries = 0, ordered = 0;
        if (!bits.Read(24, &sync) || sync != 0x564342u || !bits.Read(16, &dimensions) ||
            !bits.Read(24, &entries) || !bits.Read(1, &ordered))
            return true;
        std::uint32_t longest = 0;  // code lengths are stored less one
        if (ordered != 0) {
            std::uint32_t length = 0;
            if (!bits.Read(5, &length)) return true;
            for (std::uint32_t entry = 0; entry < entries; ++length) {
                std::uint32_t run = 0;
                if (!bits.Read(BitsFor(entries - entry), &run) || run > entries - entry || length >= 31)
                    return true;
                if (run != 0) longest = std::max(longest, length);
                entry += run;
            }
        } else {
            std::uint32_t sparse = 0;
            if (!bits.Read(1, &sparse)) return true;
            for (std::uint32_t entry = 0; entry < entries; ++entry) {
                std::uint32_t present = 1, length = 0;
                if ((sparse != 0 && !bits.Read(1, &present)) || (present != 0 && !bits.Read(5, &length)))
                    return true;
                longest = std::max(longest, length);
            }
        }
        // stb_vorbis searches a book of up to 8 entries code by code, masking
        // with an int shifted by the code's length: 31 bits overflow it. No
        // real code of 8 words is that long.
        if (entries <= 8 && longest + 1 >= 31) {
            *error = "Vorbis code book " + std::to_string(book) + " has a code too long for its size";
            return false;
        }
        std::uint32_t lookup = 0;
        if (!bits.Read(4, &lookup) || lookup > 2) return true;
        if (lookup == 0) continue;
        if (static_cast<std::uint64_t>(entries) * dimensions > static_cast<std::uint64_t>(INT_MAX)) {
            *error = "Vorbis code book " + std::to_string(book) + " has too many values";
            return false;
        }
        std::uint32_t valueBits = 0;
        if (!bits.Skip(64) || !bits.Read(4, &valueBits) || !bits.Skip(1)) return true;
        std::uint64_t values = static_cast<std::uint64_t>(entries) * dimensions;
        if (lookup == 1) {
            if (entries == 0 || dimensions == 0) return true;
            // Values per dimension: the largest r with r^dimensions <= entries.
            // stb_vorbis works r out in float, where it may come out one too
            // large, and raises r + 1 to the dimension count as an int.
            std::uint64_t r = static_cast<std::uint64_t>(
                std::floor(std::exp(std::log(static_cast<double>(entries)) / dimensions)));
            while (PowerAtMost(r + 1, dimensions, entries)) ++r;
            while (r > 1 && !PowerAtMost(r, dimensions, entries)) --r;
            if (!PowerAtMost(r + 2, dimensions, static_cast<std::uint64_t>(INT_MAX))) {
                *error = "Vorbis code book " + std::to_string(book) + " has too many dimensions";
                return false;
            }
            values = r;
        }
        if (!bits.Skip(values * (valueBits + 1))) return true;
    }
    *read = true;
    return true;
}

// Skips the time domain transforms and the floors. False when the header ends
// early or has a floor stb_vorbis refuses itself.
bool SkipTimesAndFloors(PacketBits& bits) {
    std::uint32_t count = 0, value = 0;
    if (!bits.Read(6, &count)) return false;
    for (std::uint32_t i = 0; i <= count; ++i)
        if (!bits.Read(16, &value)) return false;
    if (!bits.Read(6, &count)) return false;
    for (std::uint32_t floor = 0; floor <= count; ++floor) {
        std::uint32_t type = 0, partitions = 0;
        if (!bits.Read(16, &type) || type != 1 || !bits.Read(5, &partitions)) return false;
        std::uint32_t classOf[32] = {};
        std::uint32_t classes = 0;
        for (std::uint32_t i = 0; i < partitions; ++i) {
            if (!bits.Read(4, &classOf[i])) return false;
            classes = std::max(classes, classOf[i] + 1);
        }
        std::uint32_t dimensions[16] = {};
        for (std::uint32_t c = 0; c < classes; ++c) {
            std::uint32_t subclasses = 0;
            if (!bits.Read(3, &dimensions[c]) || !bits.Read(2, &subclasses)) return false;
            ++dimensions[c];
            if (!bits.Skip((subclasses != 0 ? 8u : 0u) + (8u << subclasses))) return false;
        }
        std::uint32_t rangeBits = 0;
        if (!bits.Skip(2) || !bits.Read(4, &rangeBits)) return false;
        for (std::uint32_t i = 0; i < partitions; ++i)
            if (!bits.Skip(static_cast<std::uint64_t>(dimensions[classOf[i]]) * rangeBits)) return false;
    }
    return true;
}

// stb_vorbis reserves the room a packet's decoding takes from its block when
// the stream opens, working each residue's partition list out from half the
// long block; but it reads a type 2 residue over the whole block. A residue
// whose list does not fit what was reserved runs the decoder out of room in
// the middle of a packet, where it writes through a null pointer: such a
// stream is refused. (Encoders' partitions are many values long: their lists
// fit with room to spare.)
bool CheckResidueRoom(PacketBits& bits, const std::vector<std::uint8_t>& ident, bool* read,
                      std::string* error) {
    if (ident.size() < 29) return true;
    const std::uint64_t channels = ident[11];
    const std::uint64_t longBlock = std::uint64_t{1} << (ident[28] >> 4);
    // What stb_vorbis reserves, worked out as it does, and what a residue needs.
    auto listRoom = [&](std::uint64_t size, std::uint32_t begin, std::uint32_t end, std::uint64_t part) {
        const std::uint64_t values =
            std::min<std::uint64_t>(end, size) - std::min<std::uint64_t>(begin, size);
        return channels * (sizeof(void*) + values / part * sizeof(void*));
    };
    std::uint64_t reserved = longBlock * sizeof(float) / 2;
    std::uint64_t needed = 0;
    std::uint32_t count = 0;
    if (!bits.Read(6, &count)) return true;
    for (std::uint32_t residue = 0; residue <= count; ++residue) {
        std::uint32_t type = 0, begin = 0, end = 0, part = 0, classifications = 0;
        if (!bits.Read(16, &type) || type > 2 || !bits.Read(24, &begin) || !bits.Read(24, &end) ||
            end < begin || !bits.Read(24, &part) || !bits.Read(6, &classifications) || !bits.Skip(8))
            return true;
        reserved = std::max(reserved, listRoom(longBlock / 2, begin, end, part + 1u));
        needed = std::max(needed, listRoom(type == 2 ? longBlock : longBlock / 2, begin, end, part + 1u));
        std::uint64_t books = 0;
        for (std::uint32_t c = 0; c <= classifications; ++c) {
            std::uint32_t low = 0, more = 0, high = 0;
            if (!bits.Read(3, &low) || !bits.Read(1, &more) || (more != 0 && !bits.Read(5, &high)))
                return true;
            books += static_cast<std::uint64_t>(std::popcount(high * 8 + low));
        }
        if (!bits.Skip(books * 8)) return true;
    }
    if (needed > reserved) {
        *error = "Vorbis residue partitions need more decoding room than the decoder reserves";
        return false;
    }
    *read = true;
    return true;
}

// stb_vorbis keeps 15 submaps per mapping while the header may give 16: the
// 16th submap's floor lands on the first one's residue, which is then used
// unchecked. No encoder splits a stream of at most two channels that finely.
bool CheckMappings(PacketBits& bits, std::uint32_t channels, std::string* error) {
    const int channelBits = channels > 1 ? BitsFor(channels - 1) : 0;
    std::uint32_t count = 0;
    if (!bits.Read(6, &count)) return true;
    for (std::uint32_t mapping = 0; mapping <= count; ++mapping) {
        std::uint32_t type = 0, split = 0, submaps = 0, coupled = 0, steps = 0;
        if (!bits.Read(16, &type) || type != 0 || !bits.Read(1, &split)) return true;
        if (split != 0 && !bits.Read(4, &submaps)) return true;
        ++submaps;
        if (submaps > 15) {
            *error = "Vorbis mapping " + std::to_string(mapping) + " has more submaps than the decoder holds";
            return false;
        }
        if (!bits.Read(1, &coupled)) return true;
        if (coupled != 0 && (!bits.Read(8, &steps) || !bits.Skip((steps + 1u) * 2u * channelBits)))
            return true;
        if (!bits.Skip(2 + (submaps > 1 ? 4u * channels : 0u) + 24u * submaps)) return true;
    }
    return true;
}

// The setup header's checks, in the order of its parts.
bool CheckSetup(const std::vector<std::uint8_t>& ident, const std::vector<std::uint8_t>& setup,
                std::string* error) {
    if (setup.size() < 7 || setup[0] != 5 || std::memcmp(setup.data() + 1, "vorbis", 6) != 0) return true;
    PacketBits bits(setup, 7);
    bool read = false;
    if (!CheckCodeBooks(bits, &read, error)) return false;
    if (!read || !SkipTimesAndFloors(bits)) return true;
    read = false;
    if (!CheckResidueRoom(bits, ident, &read, error)) return false;
    return !read || ident.size() < 12 || CheckMappings(bits, ident[11], error);
}

// The length of the whole page at `at` with a valid checksum, as
// stb_vorbis's page search takes it, or 0.
std::size_t CheckedPageAt(const std::vector<std::uint8_t>& file, std::size_t at) {
    if (file.size() - at < 27 || std::memcmp(file.data() + at, "OggS", 4) != 0 || file[at + 4] != 0) return 0;
    const std::size_t segments = file[at + 26];
    if (file.size() - at - 27 < segments) return 0;
    std::size_t size = 27 + segments;
    for (std::size_t i = 0; i < segments; ++i) size += file[at + 27 + i];
    if (file.size() - at < size) return 0;
    return OggPageChecksum(file.data() + at, size) == U32(file.data() + at + 22) ? size : 0;
}

// stb_vorbis trusts the comment header's counts and lengths: a count it
// cannot allocate makes its clean-up read a null list, and a length of -1
// writes before its buffer. So the three header packets are put together
// from the Ogg pages here, and the comment header and the setup header's
// code books are checked before stb_vorbis sees the stream. Returns the
// comment packet's size, or 0 when refused.
std::size_t CheckHeaders(const std::vector<std::uint8_t>& file, std::string* error) {
    std::vector<std::uint8_t> packets[3];
    int complete = 0;
    std::size_t at = 0;
    while (complete < 3) {
        if (file.size() - at < 27 || std::memcmp(file.data() + at, "OggS", 4) != 0) {
            *error = "Ogg Vorbis headers cut short or damaged";
            return 0;
        }
        const int segments = file[at + 26];
        if (file.size() - at - 27 < static_cast<std::size_t>(segments)) {
            *error = "Ogg page header cut short";
            return 0;
        }
        const std::uint8_t* lacing = file.data() + at + 27;
        std::size_t body = at + 27 + segments;
        for (int i = 0; i < segments && complete < 3; ++i) {
            if (file.size() - body < lacing[i]) {
                *error = "Ogg page cut short";
                return 0;
            }
            std::vector<std::uint8_t>& packet = packets[complete];
            packet.insert(packet.end(), file.begin() + static_cast<long>(body),
                          file.begin() + static_cast<long>(body + lacing[i]));
            body += lacing[i];
            if (packet.size() > kMaxHeaderPacket) {
                *error = "Ogg Vorbis header packet too large";
                return 0;
            }
            if (lacing[i] < 255) ++complete;
        }
        at = body;
    }
    const std::vector<std::uint8_t>& comment = packets[1];
    if (comment.size() < 7 + 8 || comment[0] != 3 || std::memcmp(comment.data() + 1, "vorbis", 6) != 0) {
        *error = "no Vorbis comment header";
        return 0;
    }
    std::size_t pos = 7;
    auto field = [&](std::uint32_t* value) {
        if (comment.size() - pos < 4) return false;
        *value = U32(comment.data() + pos);
        pos += 4;
        return true;
    };
    std::uint32_t length = 0;
    std::uint32_t count = 0;
    if (!field(&length) || length > comment.size() - pos) {
        *error = "Vorbis vendor text runs past its header";
        return 0;
    }
    pos += length;
    if (!field(&count) || count > (comment.size() - pos) / 4) {
        *error = "Vorbis comment count runs past its header";
        return 0;
    }
    for (std::uint32_t i = 0; i < count; ++i) {
        if (!field(&length) || length > comment.size() - pos) {
            *error = "Vorbis comment runs past its header";
            return 0;
        }
        pos += length;
    }
    if (!CheckSetup(packets[0], packets[2], error)) return 0;
    return comment.size();
}

}  // namespace

std::uint32_t OggPageChecksum(const std::uint8_t* page, std::size_t size) {
    // t[k][b]: the step of byte b followed by k zero bytes, so that the pages
    // of a long stream, all checked when it opens, are taken eight bytes a step.
    static const auto kTables = [] {
        std::array<std::array<std::uint32_t, 256>, 8> t{};
        for (std::uint32_t b = 0; b < 256; ++b) {
            std::uint32_t crc = b << 24;
            for (int k = 0; k < 8; ++k) crc = (crc & 0x80000000u) != 0 ? crc << 1 ^ 0x04c11db7u : crc << 1;
            t[0][b] = crc;
        }
        for (std::size_t k = 1; k < 8; ++k)
            for (std::size_t b = 0; b < 256; ++b) t[k][b] = t[k - 1][b] << 8 ^ t[0][t[k - 1][b] >> 24];
        return t;
    }();
    const auto& t = kTables;
    std::uint32_t crc = 0;
    std::size_t i = 0;
    for (; i < size && i < 26; ++i) crc = crc << 8 ^ t[0][(crc >> 24 ^ (i >= 22 ? 0 : page[i])) & 0xff];
    for (; size - i >= 8; i += 8) {
        const std::uint32_t c =
            crc ^ (static_cast<std::uint32_t>(page[i]) << 24 | static_cast<std::uint32_t>(page[i + 1]) << 16 |
                   static_cast<std::uint32_t>(page[i + 2]) << 8 | page[i + 3]);
        crc = t[7][c >> 24] ^ t[6][c >> 16 & 0xff] ^ t[5][c >> 8 & 0xff] ^ t[4][c & 0xff] ^
              t[3][page[i + 4]] ^ t[2][page[i + 5]] ^ t[1][page[i + 6]] ^ t[0][page[i + 7]];
    }
    for (; i < size; ++i) crc = crc << 8 ^ t[0][(crc >> 24 ^ page[i]) & 0xff];
    return crc;
}

bool OggPagesLineUp(const std::vector<std::uint8_t>& file) {
    std::vector<std::size_t> chain;
    for (std::size_t at = 0; file.size() - at >= 4 && std::memcmp(file.data() + at, "OggS", 4) == 0;) {
        const std::size_t size = CheckedPageAt(file, at);
        if (size == 0) return false;
        chain.push_back(at);
        at += size;
    }
    for (std::size_t pos = 0; pos < file.size(); ++pos) {
        const void* found = memmem(file.data() + pos, file.size() - pos, "OggS", 4);
        if (found == nullptr) break;
        pos = static_cast<std::size_t>(static_cast<const std::uint8_t*>(found) - file.data());
        if (!std::binary_search(chain.begin(), chain.end(), pos) && CheckedPageAt(file, pos) != 0)
            return false;
    }
    return true;
}

std::unique_ptr<Decoder> VorbisDecoder::Open(const Bytes& bytes, std::string* error) {
    if (bytes->size() > static_cast<std::size_t>(INT_MAX)) {
        *error = "Ogg Vorbis file too large";
        return nullptr;
    }
    const std::size_t commentSize = CheckHeaders(*bytes, error);
    if (commentSize == 0) return nullptr;
    std::unique_ptr<VorbisDecoder> decoder(new VorbisDecoder(bytes));
    decoder->m_pagesLineUp = OggPagesLineUp(*bytes);
    int code = 0;
    // Streams with larger code books need more room; the block grows up to a cap.
    // The comments always fit the first block, so running out of room never
    // happens while stb_vorbis builds its comment list.
    for (std::size_t arena = kFirstArena + 8 * commentSize; arena <= kLastArena + 8 * commentSize;
         arena *= 4) {
        decoder->m_arena = std::make_unique_for_overwrite<char[]>(arena);
        const stb_vorbis_alloc alloc{decoder->m_arena.get(), static_cast<int>(arena)};
        decoder->m_vorbis =
            stb_vorbis_open_memory(bytes->data(), static_cast<int>(bytes->size()), &code, &alloc);
        if (decoder->m_vorbis != nullptr || code != VORBIS_outofmem) break;
    }
    if (decoder->m_vorbis == nullptr) {
        *error = "not an Ogg Vorbis stream (stb_vorbis error " + std::to_string(code) + ")";
        return nullptr;
    }
    const stb_vorbis_info info = stb_vorbis_get_info(decoder->m_vorbis);
    if (!CheckFormat(info.channels, info.sample_rate, error)) return nullptr;
    const unsigned int length = stb_vorbis_stream_length_in_samples(decoder->m_vorbis);
    if (!decoder->SetFormat(info.channels, info.sample_rate, length, error)) return nullptr;
    // Decode a first block so a stream whose audio is damaged from the start is refused.
    float probe[64 * kMaxChannels];
    if (decoder->Read(probe, 64) <= 0 || !decoder->Seek(0)) {
        *error = "Ogg Vorbis stream does not decode";
        return nullptr;
    }
    return decoder;
}

VorbisDecoder::~VorbisDecoder() {
    if (m_vorbis != nullptr) stb_vorbis_close(m_vorbis);
}

int VorbisDecoder::Read(float* out, int frames) {
    if (frames <= 0 || m_position >= m_frames) return 0;
    const std::int64_t left = m_frames - m_position;
    const int want = static_cast<int>(left < frames ? left : frames);
    const int got = stb_vorbis_get_samples_float_interleaved(m_vorbis, m_channels, out, want * m_channels);
    if (got <= 0) return 0;
    // A damaged packet can decode to infinities or NaN.
    Clean(out, got * m_channels);
    m_position += got;
    return got;
}

bool VorbisDecoder::Seek(std::int64_t frame) {
    frame = frame < 0 ? 0 : (frame > m_frames ? m_frames : frame);
    if (frame == 0) {
        if (stb_vorbis_seek_start(m_vorbis) == 0) return false;
    } else {
        // stb_vorbis_seek takes the frame it decodes after its search to hold
        // the one asked for; a damaged packet decodes shorter and it moves its
        // read point past the samples it has. So only its search is used, and
        // the samples before `frame` are read here and dropped.
        int found = 0;
        if (m_pagesLineUp) {
            if (stb_vorbis_seek_frame(m_vorbis, static_cast<unsigned int>(frame)) == 0) return false;
            found = stb_vorbis_get_sample_offset(m_vorbis);
        } else if (stb_vorbis_seek_start(m_vorbis) == 0) {
            return false;
        }
        if (found < 0 || found > frame) return false;
        constexpr int kDropFrames = 256;
        float dropped[kDropFrames * kMaxChannels];
        for (std::int64_t skip = frame - found; skip > 0;) {
            const int want = static_cast<int>(skip < kDropFrames ? skip : kDropFrames);
            const int got =
                stb_vorbis_get_samples_float_interleaved(m_vorbis, m_channels, dropped, want * m_channels);
            if (got <= 0) return false;
            skip -= got;
        }
    }
    m_position = frame;
    return true;
}

}  // namespace aurik
