#pragma once
// The header in front of every entity record, the head ids it carries, the
// four-character type tags and the header varints. Layout (little-endian):
// head id u8, tag u32, body length u32, tail length u16, then the Reserved
// and Version varints that the tail length counts; the body follows.

#include <cstdint>
#include <string>

class IRecordInput;
class IRecordOutput;

// Head id stored in a record header. A reader asking for kHeadIdAny accepts
// whatever head id a record carries; nested records are written with it.
enum EHeadIds : uint8_t {
    kHeadIdAny = 0,
    kHeadIdOne = 1,
    kHeadIdTwo = 2,
    kHeadIdSave = 4,
};

// Bytes of a header whose two varints take one byte each.
constexpr int kEntityRecordHeaderSize = 13;
// Bytes before the varints: head id, tag, body length, tail length.
constexpr int kEntityRecordFixedHeaderSize = 11;
// The most bytes a header varint takes.
constexpr int kHeaderVarintMaxBytes = 6;

// A type tag's code constant: its four characters read as a little-endian u32
// ("TMPL" is 0x4C504D54). Tag 0 means no type.
constexpr uint32_t MakeEntityTag(const char (&text)[5]) {
    return static_cast<uint32_t>(static_cast<uint8_t>(text[0])) |
           static_cast<uint32_t>(static_cast<uint8_t>(text[1])) << 8 |
           static_cast<uint32_t>(static_cast<uint8_t>(text[2])) << 16 |
           static_cast<uint32_t>(static_cast<uint8_t>(text[3])) << 24;
}

// The tag's four characters; a non-printable byte shows as '?'.
std::string EntityTagText(uint32_t tag);
// Parses four printable ASCII characters into a tag; false for any other text.
bool ParseEntityTag(const std::string& text, uint32_t& tag);

// One record's header, in memory.
struct CEntityRecordHeader {
    uint8_t HeadId = 0;
    uint32_t Tag = 0;
    int32_t BodyLength = 0;
    int32_t Reserved = 0;
    int32_t Version = 0;
    int TailLength = 0;
    // TailLength minus the bytes the two varints took when read; 0 when written.
    int TailExtra = 0;
};

// Reads a header; false when any part of it is cut short.
bool ReadRecordHeader(IRecordInput& input, CEntityRecordHeader& header);
// Writes a header with the varints in their shortest form and the tail length
// that counts them; false when the output refuses a byte.
bool WriteRecordHeader(IRecordOutput& output, const CEntityRecordHeader& header);

// Header varints: 7-bit groups, least significant first, bit 7 set when more
// follow, at most six bytes. Returns the byte count, or 0 when cut short.
int ReadHeaderVarint(IRecordInput& input, int32_t& value);
// Encodes into `bytes` (at least kHeaderVarintMaxBytes long); returns the count.
int EncodeHeaderVarint(int32_t value, uint8_t* bytes);
