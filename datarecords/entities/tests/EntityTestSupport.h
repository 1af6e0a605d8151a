#pragma once
// Helpers of the entity record tests: hex byte strings, hand-made records and
// a fixture that gives every test the game's registration of readers.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "datarecords/entities/Entity.h"
#include "datarecords/entities/record/RecordBuffer.h"
#include "datarecords/entities/rw/EntityRWRegistry.h"
#include "datarecords/entities/rw/EntityRWSelector.h"

using Bytes = std::vector<uint8_t>;

// "04 57 4C" -> {0x04, 0x57, 0x4C}; spaces are ignored.
Bytes Hex(const std::string& text);
std::string ToHex(const Bytes& bytes);
Bytes Concat(std::initializer_list<Bytes> parts);

// Little-endian encodings of the record format's numbers.
Bytes U16(uint16_t v);
Bytes U32(uint32_t v);
// A string value: u16 length and the bytes.
Bytes Str(const std::string& text);
// A key of the record format.
Bytes Key(uint8_t wire, int index);

// A record with the given head id, tag and body, with one-byte varints.
Bytes Record(uint8_t headId, const char (&tag)[5], const Bytes& body);

// A new entity of the type with that four-letter tag ("PETA"); null when the
// text is not a tag or names no type.
std::unique_ptr<CEntity> MakeByTag(const std::string& tag);

// Writes an entity through the registry; empty when the write fails.
Bytes WriteRecord(CEntity& entity, uint8_t headId);

// Every test starts from the game's start-up registration (head ids 1, 4, 2).
class EntityRecordTest : public ::testing::Test {
protected:
    void SetUp() override {
        CEntityRWRegistry::ResetForTests();
        RegisterGameEntityReaders();
    }
    void TearDown() override { CEntityRWRegistry::ResetForTests(); }

    const CEntityRWRegistry& Registry() const { return CEntityRWRegistry::GetInstance(); }
};

// The (wire/index) pairs of a record's fields in record order, separated by
// spaces ("4/0 2/0 7/0"); "damaged" when the body does not parse.
std::string FieldPairs(const Bytes& record);
