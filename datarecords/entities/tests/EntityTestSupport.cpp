/*
 * Builds record bytes for the entity tests and lists what a record contains. The small makers each
 * return a piece, Concat joins them and Record puts a header in front, which lets a test lay out a
 * record by hand. WriteRecord instead sends a real entity through the shared registry, and
 * FieldPairs walks a finished record key by key.
 */
#include "datarecords/entities/tests/EntityTestSupport.h"

#include <cstdio>

#include "datarecords/entities/EntityFactory.h"
#include "datarecords/entities/record/EntityFieldReader.h"
#include "datarecords/entities/record/EntityRecordHeader.h"

Bytes Hex(const std::string& text) {
    Bytes out;
    std::string digits;
    for (char c : text) {
        // Spaces may stand anywhere, even inside a pair; a single digit left at the end adds no
        // byte.
        if (c == ' ') continue;
        digits += c;
        if (digits.size() == 2) {
            out.push_back(static_cast<uint8_t>(std::stoul(digits, nullptr, 16)));
            digits.clear();
        }
    }
    return out;
}

std::string ToHex(const Bytes& bytes) {
    std::string out;
    // Room for a space, two digits and the terminating zero.
    char buf[4];
    for (size_t i = 0; i < bytes.size(); ++i) {
        std::snprintf(buf, sizeof buf, i == 0 ? "%02X" : " %02X", bytes[i]);
        out += buf;
    }
    return out;
}

Bytes Concat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

Bytes U16(uint16_t v) {
    return {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8)};
}

Bytes U32(uint32_t v) {
    return {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v >> 16),
            static_cast<uint8_t>(v >> 24)};
}

Bytes Str(const std::string& text) {
    // The length takes 16 bits, so the text may have at most 65535 bytes.
    return Concat({U16(static_cast<uint16_t>(text.size())), Bytes(text.begin(), text.end())});
}

Bytes Key(uint8_t wire, int index) {
    // Index 12 with wire type 2 gives 2C 01: 0x20, the 0x08 mark for a second byte, the low bits
    // 4, then 12 >> 3 = 1. Ten bits in all reach index 1023.
    const uint8_t first = static_cast<uint8_t>(wire << 4 | (index > 7 ? 0x08 : 0) | (index & 7));
    if (index <= 7) return {first};
    return {first, static_cast<uint8_t>((index >> 3) & 0x7F)};
}

Bytes Record(uint8_t headId, const char (&tag)[5], const Bytes& body) {
    // 1 + 4 + 4 + 2 + 2 = 13 bytes precede the body, and the stored length counts the body alone.
    return Concat({{headId},
                   U32(MakeEntityTag(tag)),
                   U32(static_cast<uint32_t>(body.size())),
                   U16(2),
                   {0x00, 0x01},
                   body});
}

std::unique_ptr<CEntity> MakeByTag(const std::string& tag) {
    uint32_t value = 0;
    return ParseEntityTag(tag, value) ? CreateEntityByTag(value) : nullptr;
}

Bytes WriteRecord(CEntity& entity, uint8_t headId) {
    CRecordBufferOutput out;
    // An empty result means the write failed.
    if (!CEntityRWRegistry::GetInstance().Write(out, entity, headId)) return {};
    return out.Bytes();
}

std::string FieldPairs(const Bytes& record) {
    if (record.size() < 13) return "damaged";
    CRecordBufferInput in(record.data() + 13, static_cast<int>(record.size()) - 13);
    CEntityFieldReader reader(in);
    std::string pairs;
    while (!reader.AtEnd()) {
        uint8_t wire = 0;
        int index = 0;
        // The key must be read first, since its wire type tells how much to skip.
        if (!reader.ReadFieldKey(wire, index) || !reader.SkipField(wire, index)) return "damaged";
        pairs += (pairs.empty() ? "" : " ") + std::to_string(wire) + "/" + std::to_string(index);
    }
    return pairs;
}
