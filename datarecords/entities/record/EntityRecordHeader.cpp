/*
 * Converts record headers to and from bytes, and type tags to and from text. Reading takes the
 * eleven fixed bytes, then the two varints, and works out TailExtra from the bytes those took.
 * Writing encodes the varints first, because the tail length in the fixed part counts them. A
 * successful read leaves the input just past the Version varint; a failed one may have consumed
 * part of the header.
 */
#include "datarecords/entities/record/EntityRecordHeader.h"

#include "datarecords/entities/record/RecordStreams.h"
#include "master_libs/Kesto/stream/LittleEndian.h"

using kesto::stream::LoadU16;
using kesto::stream::LoadU32;
using kesto::stream::StoreU16;
using kesto::stream::StoreU32;

// The lowest byte of the tag is the first character. A '?' may stand for an unprintable byte, so
// the text does not always parse back to the same tag.
std::string EntityTagText(uint32_t tag) {
    std::string text(4, '?');
    for (int i = 0; i < 4; ++i) {
        const char c = static_cast<char>((tag >> (8 * i)) & 0xFF);
        if (c >= 0x20 && c < 0x7F) text[static_cast<size_t>(i)] = c;
    }
    return text;
}

bool ParseEntityTag(const std::string& text, uint32_t& tag) {
    if (text.size() != 4) return false;
    uint32_t value = 0;
    for (int i = 0; i < 4; ++i) {
        const unsigned char c = static_cast<unsigned char>(text[static_cast<size_t>(i)]);
        if (c < 0x20 || c >= 0x7F) return false;
        value |= static_cast<uint32_t>(c) << (8 * i);
    }
    tag = value;
    return true;
}

int ReadHeaderVarint(IRecordInput& input, int32_t& value) {
    // Collected unsigned so the shifts are well defined. Bytes 0xAC, 0x02 give 44 + (2 << 7) =
    // 300.
    uint32_t result = 0;
    for (int n = 0; n < kHeaderVarintMaxBytes; ++n) {
        uint8_t byte = 0;
        if (input.Read(&byte, 1) != 1) return 0;
        // Bits beyond 32 are dropped: the sixth byte adds nothing.
        if (n < 5) result |= static_cast<uint32_t>(byte & 0x7F) << (7 * n);
        if ((byte & 0x80) == 0) {
            value = static_cast<int32_t>(result);
            return n + 1;
        }
    }
    // A sixth byte with bit 7 still set ends the number all the same, so no more than six bytes
    // are consumed.
    value = static_cast<int32_t>(result);
    return kHeaderVarintMaxBytes;
}

int EncodeHeaderVarint(int32_t value, uint8_t* bytes) {
    int count = 0;
    int32_t rest = value;
    do {
        uint8_t byte = static_cast<uint8_t>(rest & 0x7F);
        rest >>= 7;  // arithmetic: a negative value never reaches 0 and stops at six bytes
        // The last permitted byte never gets the continuation bit. 300 becomes 0xAC, 0x02; -1
        // becomes five bytes of 0xFF and a final 0x7F, which decode back to -1.
        if (rest != 0 && count + 1 < kHeaderVarintMaxBytes) byte |= 0x80;
        bytes[count++] = byte;
    } while (rest != 0 && count < kHeaderVarintMaxBytes);
    return count;
}

bool ReadRecordHeader(IRecordInput& input, CEntityRecordHeader& header) {
    uint8_t fixed[kEntityRecordFixedHeaderSize];
    // One read when the bytes are all there; a cut header is given back and
    // read part by part, so it stops where it always did.
    const int got = input.Read(fixed, kEntityRecordFixedHeaderSize);
    if (got != kEntityRecordFixedHeaderSize) {
        if (got > 0) input.Seek(-got);
        if (input.Read(fixed, 1) != 1) return false;
        if (input.Read(fixed + 1, 4) != 4) return false;
        if (input.Read(fixed + 5, 4) != 4) return false;
        if (input.Read(fixed + 9, 2) != 2) return false;
    }
    header.HeadId = fixed[0];
    header.Tag = LoadU32(fixed + 1);
    // A stored length of 0x80000000 or more turns negative and is passed on as it is, so callers
    // have to check the sign, as CEntityFieldReader::SkipEntity does.
    header.BodyLength = static_cast<int32_t>(LoadU32(fixed + 5));
    header.TailLength = LoadU16(fixed + 9);
    const int reservedBytes = ReadHeaderVarint(input, header.Reserved);
    if (reservedBytes == 0) return false;
    const int versionBytes = ReadHeaderVarint(input, header.Version);
    if (versionBytes == 0) return false;
    // Negative when the stored tail length is smaller than the varints really were: length 2 with
    // varints of 1 and 2 bytes gives -1.
    header.TailExtra = header.TailLength - reservedBytes - versionBytes;
    return true;
}

bool WriteRecordHeader(IRecordOutput& output, const CEntityRecordHeader& header) {
    uint8_t bytes[kEntityRecordFixedHeaderSize + 2 * kHeaderVarintMaxBytes];
    const int reservedBytes = EncodeHeaderVarint(header.Reserved, bytes + kEntityRecordFixedHeaderSize);
    const int versionBytes =
        EncodeHeaderVarint(header.Version, bytes + kEntityRecordFixedHeaderSize + reservedBytes);
    bytes[0] = header.HeadId;
    StoreU32(bytes + 1, header.Tag);
    StoreU32(bytes + 5, static_cast<uint32_t>(header.BodyLength));
    // The tail length comes from the bytes just encoded; the TailLength and TailExtra fields of
    // the given header are ignored.
    StoreU16(bytes + 9, static_cast<uint16_t>(reservedBytes + versionBytes));
    const int total = kEntityRecordFixedHeaderSize + reservedBytes + versionBytes;
    return output.Write(bytes, total) == total;
}
