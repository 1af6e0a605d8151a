// The record operations of the registry: Write, Read and ReadEntity, their
// hooks, their failure rules and damaged input.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "datarecords/entities/EntityFactory.h"
#include "datarecords/entities/EntityTypeInfo.h"
#include "datarecords/entities/gen/CLandExpansionEntity.h"
#include "datarecords/entities/gen/CMapElementEntity.h"
#include "datarecords/entities/gen/CMapInfoEntity.h"
#include "datarecords/entities/gen/COSPSaveGameEntity.h"
#include "datarecords/entities/gen/CPlantEntity.h"
#include "datarecords/entities/gen/CTemplateTypeEntity.h"
#include "datarecords/entities/gen/CWormLevelEntity.h"
#include "datarecords/entities/record/EntityFieldReader.h"
#include "datarecords/entities/record/EntityRecordHeader.h"
#include "datarecords/entities/rw/EntityRW.h"
#include "datarecords/entities/tests/EntityTestSupport.h"
#include "datarecords/entities/types/CTemplateEntity.h"

namespace {

using RecordReadWriteTest = EntityRecordTest;

// A worm level that counts its hook calls.
class CountingLevel : public CWormLevelEntity {
public:
    using CWormLevelEntity::m_id;
    using CWormLevelEntity::m_threshold;
    // Each hook appends one letter, so the string shows which hooks ran and in what order.
    void OnAfterRead() override { Calls += "R"; }
    void OnBeforeWrite() override { Calls += "B"; }
    void OnAfterWrite() override { Calls += "A"; }
    std::string Calls;
};

// The ten-byte body of a worm level with Id and Threshold but no wave list.
Bytes LevelBody(int32_t id, int32_t threshold) {
    return Concat({Key(2, 0), U32(id), Key(2, 2), U32(threshold)});
}

// A body of no fields is valid: the entity keeps its default values and the read hook still runs.
// The input ends after the 13 header bytes.
TEST_F(RecordReadWriteTest, EmptyBodyReadsAndRunsTheReadHook) {
    const Bytes record = Record(4, "WLEV", {});
    CRecordBufferInput in(record);
    CountingLevel level;
    ASSERT_TRUE(Registry().Read(in, level, kHeadIdSave));
    EXPECT_EQ(level.Calls, "R");
    EXPECT_EQ(in.Tell(), 13);
    EXPECT_EQ(level.GetId(), 0);
}

// OnBeforeWrite runs before the first field and OnAfterWrite after the last. Once a reader/writer
// is found for the head id the two come as a pair, so OnAfterWrite can undo what OnBeforeWrite set
// up even when a field fails.
TEST_F(RecordReadWriteTest, WriteHooksRunAroundTheFields) {
    CountingLevel level;
    EXPECT_FALSE(WriteRecord(level, kHeadIdSave).empty());
    EXPECT_EQ(level.Calls, "BA");
    level.Calls.clear();
    EXPECT_TRUE(WriteRecord(level, 3).empty());  // no reader/writer under head id 3: no hook runs
    EXPECT_EQ(level.Calls, "");
    level.m_waveIds.assign(65536, 1);  // one element more than a list holds
    EXPECT_TRUE(WriteRecord(level, kHeadIdSave).empty());
    EXPECT_EQ(level.Calls, "BA");  // the write hook runs after a failed write too
}

// Each unknown field sits between Id and Threshold. If its length were taken wrongly, the key of
// Threshold would be read from the wrong place and the 9 would not arrive. A field is known by
// wire type and index together: the pairs (0, 2) and (9, 0) share an index with Threshold and Id,
// yet they are unknown.
TEST_F(RecordReadWriteTest, UnknownFieldsArePassedOver) {
    const Bytes nested = Record(0, "MAPI", Concat({Key(2, 0), U32(5)}));
    const Bytes unknown[] = {
        Concat({Key(2, 5), U32(1)}),
        Concat({Key(5, 9), Str("zz")}),
        Concat({Key(6, 3), Hex("02 04 00 00 00 01 00"), U32(8)}),
        Concat({Key(7, 2), nested}),
        Key(9, 0),
        Key(15, 100),
        Concat({Key(0, 2), {0x7F}}),
        Concat({Key(4, 1), Hex("0000000000000000")}),
    };
    for (const Bytes& field : unknown) {
        SCOPED_TRACE(ToHex(field));
        const Bytes record = Record(4, "WLEV", Concat({Key(2, 0), U32(7), field, Key(2, 2), U32(9)}));
        CRecordBufferInput in(record);
        std::unique_ptr<CEntity> entity = Registry().ReadEntity(in);
        ASSERT_NE(entity, nullptr);
        auto* level = dynamic_cast<CWormLevelEntity*>(entity.get());
        ASSERT_NE(level, nullptr);
        EXPECT_EQ(level->GetId(), 7);
        EXPECT_EQ(level->GetThreshold(), 9);
        EXPECT_EQ(in.Tell(), in.Size());
    }
}

// The entity's lists are emptied once, when the read starts, and not at each list field. So 99 and
// 98 go, while the second list field adds its 8 after 3, 1, 2. Of the two Id values the later one
// stays.
TEST_F(RecordReadWriteTest, RepeatedFieldsOverwriteScalarsAndAppendToLists) {
    const Bytes list1 = Concat({Key(6, 0), Hex("02 0C 00 00 00 03 00"), U32(3), U32(1), U32(2)});
    const Bytes list2 = Concat({Key(6, 0), Hex("02 04 00 00 00 01 00"), U32(8)});
    const Bytes record = Record(4, "WLEV", Concat({Key(2, 0), U32(1), list1, Key(2, 0), U32(2), list2}));
    CRecordBufferInput in(record);
    CWormLevelEntity level;
    level.m_waveIds = {99, 98};  // what the entity held before is not kept
    ASSERT_TRUE(Registry().Read(in, level, kHeadIdAny));
    EXPECT_EQ(level.GetId(), 2);
    EXPECT_EQ(level.m_waveIds, (std::vector<int32_t>{3, 1, 2, 8}));
}

// Writing uses the string's full length of 5, so the zero byte and "cd" are in the record. Reading
// stops the text at the zero byte, so such a string does not survive a round trip.
TEST_F(RecordReadWriteTest, StringsAreWrittenWholeAndReadUpToTheirFirstZeroByte) {
    std::unique_ptr<CEntity> entity = CreateEntityByTag(MakeEntityTag("TTYP"));
    auto& type = static_cast<CTemplateTypeEntity&>(*entity);
    type.SetString1(std::string("ab\0cd", 5));
    const Bytes record = WriteRecord(type, kHeadIdSave);
    EXPECT_EQ(
        ToHex(record),
        ToHex(Record(4, "TTYP", Concat({Key(2, 0), U32(0), Key(5, 0), U16(5), {'a', 'b', 0, 'c', 'd'}}))));
    // 13 header bytes, 5 for the int field and 1 + 2 + 5 for the string's key, length and
    // characters make 26.
    EXPECT_EQ(type.GetRecordSize(), 26);
    CRecordBufferInput in(record);
    std::unique_ptr<CEntity> read = Registry().ReadEntity(in);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(static_cast<CTemplateTypeEntity&>(*read).GetString1(), "ab");
}

// Read checks the head id and the tag before it takes the record. On a mismatch it moves back to
// the record's start, so the same input can be tried again with another head id or entity, as the
// third call does.
TEST_F(RecordReadWriteTest, HeadIdAndTagMustMatch) {
    CWormLevelEntity source;
    source.SetId(5);
    const Bytes record = WriteRecord(source, kHeadIdSave);
    CWormLevelEntity level;
    CRecordBufferInput in(record);
    EXPECT_FALSE(Registry().Read(in, level, kHeadIdOne));
    EXPECT_EQ(in.Tell(), 0);
    CMapInfoEntity other;
    EXPECT_FALSE(Registry().Read(in, other, kHeadIdAny));
    EXPECT_EQ(in.Tell(), 0);
    EXPECT_TRUE(Registry().Read(in, level, kHeadIdAny));
    EXPECT_EQ(level.GetId(), 5);
    // A record written under an unregistered head id reads with no reader.
    Bytes stray = record;
    // The head id is the first byte of the record. The tag stays valid, so it is the head id alone
    // that stops ReadEntity here.
    stray[0] = 3;
    CRecordBufferInput strayIn(stray);
    EXPECT_EQ(Registry().ReadEntity(strayIn), nullptr);
    EXPECT_EQ(strayIn.Tell(), 0);
}

// A caller can read a table of records by calling ReadEntity until it returns null. The position
// then tells where the run ended: here 3 * 31 = 93, in front of the two stray bytes, which are too
// few for a header.
TEST_F(RecordReadWriteTest, ReadEntityStopsAtTheFirstRecordThatDoesNotRead) {
    Bytes table;
    for (int i = 1; i <= 3; ++i) {
        CWormLevelEntity level;
        level.SetId(i);
        const Bytes record = WriteRecord(level, kHeadIdSave);
        table.insert(table.end(), record.begin(), record.end());
    }
    table.push_back(0x04);
    table.push_back(0x57);
    CRecordBufferInput in(table);
    for (int i = 1; i <= 3; ++i) {
        std::unique_ptr<CEntity> entity = Registry().ReadEntity(in);
        ASSERT_NE(entity, nullptr);
        EXPECT_EQ(static_cast<CWormLevelEntity&>(*entity).GetId(), i);
    }
    const int strayAt = in.Tell();
    EXPECT_EQ(Registry().ReadEntity(in), nullptr);
    EXPECT_EQ(in.Tell(), strayAt);
    // An input of no bytes gives null as well, so an empty table needs no special case.
    CRecordBufferInput empty(nullptr, 0);
    EXPECT_EQ(Registry().ReadEntity(empty), nullptr);
}

// The header and body are sound, but no type has this tag, so no entity can be created. The record
// is not skipped: a caller that wants to go on must move past it itself.
TEST_F(RecordReadWriteTest, UnknownTagReadsAsNothingAndStaysAtTheRecord) {
    const Bytes record = Record(4, "ZZZZ", LevelBody(1, 2));
    CRecordBufferInput in(record);
    EXPECT_EQ(Registry().ReadEntity(in), nullptr);
    EXPECT_EQ(in.Tell(), 0);
}

// The name is longer than the 65535 bytes a string may have, so the write fails after it has
// begun. Write must then take the output back to where the record started, in both position and
// size, or the earlier record would be followed by a partial one.
TEST_F(RecordReadWriteTest, FailedWriteLeavesNothingBehind) {
    CRecordBufferOutput out;
    CWormLevelEntity first;
    ASSERT_TRUE(Registry().Write(out, first, kHeadIdSave));
    const int firstSize = out.Size();
    std::unique_ptr<CEntity> entity = CreateEntityByTag(MakeEntityTag("TMPL"));
    auto& tmpl = static_cast<CTemplateEntity&>(*entity);
    tmpl.SetName(std::string(70000, 'n'));
    EXPECT_FALSE(Registry().Write(out, tmpl, kHeadIdSave));
    EXPECT_EQ(out.Tell(), firstSize);
    EXPECT_EQ(out.Size(), firstSize);  // no phantom record of default values remains
    CRecordBufferInput in(out.Bytes());
    // The first record still reads, and the second call finds the end of the output.
    EXPECT_NE(Registry().ReadEntity(in), nullptr);
    EXPECT_EQ(Registry().ReadEntity(in), nullptr);
}

// An output that refuses bytes past a capacity.
class FullOutput : public CRecordBufferOutput {
public:
    explicit FullOutput(int capacity) : m_capacity(capacity) {}
    // A write that does not fit is refused whole and returns 0; no part of it is stored.
    int Write(const void* buffer, int count) override {
        if (Tell() + count > m_capacity) return 0;
        return CRecordBufferOutput::Write(buffer, count);
    }

private:
    int m_capacity;
};

// An empty worm level takes 31 bytes, so each capacity is too small at another place: 0 holds
// nothing, 5 the head id and tag, 13 just the header, 20 ends inside Threshold and 30 is one byte
// short of the list header. In each case the output must end up empty.
TEST_F(RecordReadWriteTest, OutputThatRefusesBytesFailsTheWrite) {
    for (int capacity : {0, 5, 13, 20, 30}) {
        SCOPED_TRACE(capacity);
        FullOutput out(capacity);
        CWormLevelEntity level;
        EXPECT_FALSE(Registry().Write(out, level, kHeadIdSave));
        EXPECT_EQ(out.Size(), 0);
    }
}

TEST_F(RecordReadWriteTest, FieldCutShortByTheBodyFailsWithoutReadingPastIt) {
    // The string claims 6 bytes but the body ends after 2; the next record's
    // bytes must not be taken for the rest of it.
    const Bytes bad = Record(4, "MAPI", Concat({Key(5, 0), U16(6), {'a', 'b'}}));
    const Bytes next = Record(4, "MAPI", Concat({Key(2, 0), U32(3)}));
    const Bytes bytes = Concat({bad, next});
    // The bytes after the short body do exist in the input, so only the limit at the end of the
    // body makes the read fail. Without it the string would take four bytes of the next record's
    // header.
    CRecordBufferInput in(bytes);
    CMapInfoEntity info;
    EXPECT_FALSE(Registry().Read(in, info, kHeadIdAny));
    EXPECT_EQ(in.Tell(), 0);
}

// The tail length says 4 while the two varints 00 and 01 use 2. The body starts after the whole
// tail, so the EE bytes are passed over. If the body were taken to start right after the varints,
// the first EE would be read as a key and the second record would not be found either.
TEST_F(RecordReadWriteTest, ExtraTailBytesArePassedOverLikeSkipEntityDoes) {
    const Bytes body = Concat({Key(2, 0), U32(11)});
    const Bytes odd = Concat({{4},
                              U32(MakeEntityTag("MAPI")),
                              U32(static_cast<uint32_t>(body.size())),
                              U16(4),
                              {0x00, 0x01, 0xEE, 0xEE},
                              body});
    const Bytes bytes = Concat({odd, Record(4, "MAPI", Concat({Key(2, 1), U32(22)}))});
    CRecordBufferInput in(bytes);
    std::unique_ptr<CEntity> first = Registry().ReadEntity(in);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(static_cast<CMapInfoEntity&>(*first).GetInt1(), 11);
    std::unique_ptr<CEntity> second = Registry().ReadEntity(in);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(static_cast<CMapInfoEntity&>(*second).GetInt2(), 22);
}

// Whatever is damaged, ReadEntity gives null and leaves the input at the record's start. A
// half-filled entity is not handed out.
TEST_F(RecordReadWriteTest, DamagedRecordsFailCleanly) {
    const Bytes good = LevelBody(1, 2);
    // The cases go from the outside in: the header, its body and tail lengths, then single fields,
    // lists and nested records. The lengths are signed, so 0xFFFFFFF0 is -16 and must be refused
    // before it is used to move. The byte 2C has bit 3 set and so needs a second key byte. In the
    // last case the list claims 16 bytes but the body holds 13 more, so the list cannot be skipped
    // whole either.
    const struct {
        const char* what;
        Bytes bytes;
    } cases[] = {
        {"header cut short", Hex("04 57 4C 45 56 00")},
        {"varint cut short", Concat({{4}, U32(MakeEntityTag("WLEV")), U32(0), U16(2), {0x80}})},
        {"negative body length",
         Concat({{4}, U32(MakeEntityTag("WLEV")), U32(0xFFFFFFF0u), U16(2), {0, 1}, good})},
        {"body longer than the input",
         Concat({{4}, U32(MakeEntityTag("WLEV")), U32(100), U16(2), {0, 1}, good})},
        {"tail shorter than its varints",
         Concat({{4}, U32(MakeEntityTag("WLEV")), U32(10), U16(0), {0, 1}, good})},
        {"tail longer than the input",
         Concat({{4}, U32(MakeEntityTag("WLEV")), U32(10), U16(60000), {0, 1}, good})},
        {"int cut short", Record(4, "WLEV", Concat({Key(2, 0), {1, 2}}))},
        {"second key byte missing", Record(4, "WLEV", Concat({good, {0x2C}}))},
        {"string past the body", Record(4, "WLEV", Concat({Key(5, 3), U16(40), {'x'}}))},
        {"list claims more bytes than the body has",
         Record(4, "WLEV", Concat({Key(6, 0), Hex("02 08 00 00 00 02 00"), U32(1)}))},
        {"unknown list longer than the body",
         Record(4, "WLEV", Concat({Key(6, 4), Hex("02 FF FF FF 7F 00 00")}))},
        {"list header cut short", Record(4, "WLEV", Concat({Key(6, 0), Hex("02 04 00")}))},
        {"unknown nested record longer than the body",
         Record(4, "WLEV", Concat({Key(7, 3), {0}, U32(MakeEntityTag("MAPI")), U32(500), U16(2), {0, 1}}))},
        {"unknown nested record with negative length",
         Record(4, "WLEV",
                Concat({Key(7, 3), {0}, U32(MakeEntityTag("MAPI")), U32(0x80000000u), U16(2), {0, 1}}))},
        {"nested element damaged", Record(4, "OSSG",
                                          Concat({Key(6, 0),
                                                  Hex("07 10 00 00 00 01 00"),
                                                  {0},
                                                  U32(MakeEntityTag("MELE")),
                                                  U32(9),
                                                  U16(2),
                                                  {0, 1}}))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CRecordBufferInput in(c.bytes);
        EXPECT_EQ(Registry().ReadEntity(in), nullptr);
        EXPECT_EQ(in.Tell(), 0);
    }
}

// Builds `depth` saves inside each other around an empty map info. Each pass wraps the record made
// so far, so the last pass makes the outermost one. That one gets head id 4, the nested ones 0.
// With a depth of 0 the plain map info is returned, still under head id 0.
Bytes NestedSaves(int depth) {
    Bytes record = Record(0, "MAPI", {});
    for (int i = 0; i < depth; ++i)
        record = Record(i + 1 == depth ? 4 : 0, "OSSG", Concat({Key(7, 0), record}));
    return record;
}

// The limit counts nested records, not the outermost one. kMaxEntityNesting saves around a map
// info put the map info exactly at the limit, and it reads. Two more saves put the innermost save
// one level beyond it.
TEST_F(RecordReadWriteTest, NestingIsLimited) {
    const Bytes shallowBytes = NestedSaves(kMaxEntityNesting);
    CRecordBufferInput shallow(shallowBytes);
    EXPECT_NE(Registry().ReadEntity(shallow), nullptr);
    const Bytes deepBytes = NestedSaves(kMaxEntityNesting + 2);
    CRecordBufferInput deep(deepBytes);
    std::unique_ptr<CEntity> entity = Registry().ReadEntity(deep);
    // Too deep a record is not read: the innermost nested field is skipped.
    ASSERT_NE(entity, nullptr);
    const CEntity* e = entity.get();
    int depth = 0;
    // The walk ends at the save whose nested member was left empty, because dynamic_cast of a null
    // pointer gives null.
    while (auto* save = dynamic_cast<const COSPSaveGameEntity*>(e)) {
        e = save->m_entity1.get();
        ++depth;
    }
    // The outermost save and kMaxEntityNesting nested ones were read.
    EXPECT_EQ(depth, kMaxEntityNesting + 1);

    // Writing is stricter than reading: a chain that goes too deep fails as a whole, since leaving
    // out the inner entities would lose data without notice.
    auto chain = std::make_unique<COSPSaveGameEntity>();
    for (int i = 0; i < kMaxEntityNesting + 2; ++i) {
        auto outer = std::make_unique<COSPSaveGameEntity>();
        outer->m_entity1 = std::move(chain);
        chain = std::move(outer);
    }
    EXPECT_TRUE(WriteRecord(*chain, kHeadIdSave).empty());
}

TEST_F(RecordReadWriteTest, NestedEntitiesAndEntityLists) {
    COSPSaveGameEntity save;
    // Header 13, empty string 1 + 2, int 1 + 4, and for each of the two empty lists a key and a
    // 7-byte header. The nested entity adds nothing while it is null.
    EXPECT_EQ(save.GetRecordSize(), 13 + 3 + 5 + 8 + 8);
    const Bytes withoutNested = WriteRecord(save, kHeadIdSave);
    // An absent nested entity is left out of the record.
    EXPECT_EQ(ToHex(withoutNested),
              ToHex(Record(4, "OSSG",
                           Concat({Key(5, 0), U16(0), Key(2, 1), U32(1), Key(6, 0),
                                   Hex("07 00 00 00 00 00 00"), Key(6, 1), Hex("07 00 00 00 00 00 00")}))));

    // A plant goes into the list of map elements, so the list holds objects of a derived class.
    // Each element is written with its own tag, and reading creates the class that the tag names.
    auto plant = std::make_unique<CPlantEntity>();
    plant->SetPlantTime(1000.0);
    plant->SetState(2);
    save.m_mapElements.Append(std::move(plant));
    save.m_mapElements.Append(std::make_unique<CMapElementEntity>());
    auto expansion = std::make_unique<CLandExpansionEntity>();
    expansion->SetSizeX(4);
    save.m_landExpansions.Append(std::move(expansion));
    save.m_entity1 = std::make_unique<CMapInfoEntity>();
    const Bytes record = WriteRecord(save, kHeadIdSave);
    EXPECT_EQ(save.GetRecordSize(), static_cast<int>(record.size()));
    // Byte 13 is the first of the body, and 0x70 is the key of wire type 7 with index 0.
    EXPECT_EQ(record[13], 0x70);  // the nested entity is written first

    CRecordBufferInput in(record);
    COSPSaveGameEntity read;
    // The entity is filled beforehand to show that reading replaces its contents: the old map
    // element must not appear among the two that are read.
    read.m_entity1 = std::make_unique<CMapInfoEntity>();  // replaced, and freed
    read.m_mapElements.Append(std::make_unique<CMapElementEntity>());
    ASSERT_TRUE(Registry().Read(in, read, kHeadIdSave));
    ASSERT_EQ(read.m_mapElements.size(), 2u);
    // The type is checked before the cast on the next line, which is valid only if the element
    // really is a plant.
    EXPECT_EQ(read.m_mapElements[0]->GetType(), MakeEntityTag("PLAN"));
    EXPECT_EQ(static_cast<CPlantEntity*>(read.m_mapElements[0])->GetPlantTime(), 1000.0);
    EXPECT_EQ(read.m_mapElements[1]->GetType(), MakeEntityTag("MELE"));
    ASSERT_EQ(read.m_landExpansions.size(), 1u);
    EXPECT_EQ(read.m_landExpansions[0]->GetSizeX(), 4);
    ASSERT_NE(read.m_entity1, nullptr);
    EXPECT_EQ(read.m_entity1->GetType(), MakeEntityTag("MAPI"));
}

// Both tags are known, so each nested record can be read; what does not fit is the class the list
// holds. Such an element is dropped alone: the map list keeps one of its two, the land list none,
// and the fields after them still read.
TEST_F(RecordReadWriteTest, NestedEntityOfTheWrongClassIsRefused) {
    const Bytes land = Record(0, "LDEX", Concat({Key(2, 2), U32(7)}));
    const Bytes element = Record(0, "MELE", Concat({Key(2, 0), U32(3)}));
    const Bytes elements = Concat({land, element});
    const Bytes record = Record(4, "OSSG",
                                Concat({Key(6, 0),
                                        {7},
                                        U32(static_cast<uint32_t>(elements.size())),
                                        U16(2),
                                        elements,
                                        Key(6, 1),
                                        {7},
                                        U32(static_cast<uint32_t>(element.size())),
                                        U16(1),
                                        element,
                                        Key(2, 1),
                                        U32(9)}));
    CRecordBufferInput in(record);
    COSPSaveGameEntity save;
    ASSERT_TRUE(Registry().Read(in, save, kHeadIdSave));
    ASSERT_EQ(save.m_mapElements.size(), 1u);  // the land expansion is no map element
    EXPECT_EQ(save.m_mapElements[0]->GetElementId(), 3);
    EXPECT_EQ(save.m_landExpansions.size(), 0u);
    EXPECT_EQ(save.GetInt1(), 9);
}

// This differs from an element of the wrong class, which is dropped alone. When an element cannot
// be read at all, the elements before it go too, so the map element with id 3 is not kept.
TEST_F(RecordReadWriteTest, ListWhoseElementsDoNotReadIsPassedOverWhole) {
    // The second element has a tag no type has; the list's byte length is sound,
    // so the list is skipped as a whole and the fields after it still read.
    const Bytes elements = Concat({Record(0, "MELE", Concat({Key(2, 0), U32(3)})), Record(0, "ZZZZ", {})});
    const Bytes save = Record(4, "OSSG",
                              Concat({Key(6, 0),
                                      {7},
                                      U32(static_cast<uint32_t>(elements.size())),
                                      U16(2),
                                      elements,
                                      Key(2, 1),
                                      U32(9)}));
    CRecordBufferInput in(save);
    COSPSaveGameEntity read;
    ASSERT_TRUE(Registry().Read(in, read, kHeadIdSave));
    EXPECT_EQ(read.m_mapElements.size(), 0u);
    EXPECT_EQ(read.GetInt1(), 9);

    // A count beyond the list's bytes: the elements that follow are not taken for fields.
    const Bytes level =
        Record(4, "WLEV", Concat({Key(6, 0), Hex("02 04 00 00 00 03 00"), U32(1), Key(2, 2), U32(9)}));
    // The list has 4 bytes, enough for one int, but claims three elements. Reading on would take
    // the key and value of Threshold as the second element. The list's byte length decides where
    // the next field starts, and the one int that was there is dropped with the list.
    CRecordBufferInput levelIn(level);
    CWormLevelEntity worm;
    ASSERT_TRUE(Registry().Read(levelIn, worm, kHeadIdSave));
    EXPECT_TRUE(worm.m_waveIds.empty());
    EXPECT_EQ(worm.GetThreshold(), 9);
}

// The unknown tag makes the nested read fail, but the record's length is sound, so the field is
// skipped. The member is replaced only after a nested record has been read, which is why the
// pointer is still the same.
TEST_F(RecordReadWriteTest, NestedRecordThatDoesNotReadLeavesTheMember) {
    const Bytes unknown = Record(0, "ZZZZ", Concat({Key(2, 0), U32(1)}));
    const Bytes record = Record(4, "OSSG", Concat({Key(7, 0), unknown, Key(2, 1), U32(4)}));
    CRecordBufferInput in(record);
    COSPSaveGameEntity save;
    auto kept = std::make_unique<CMapInfoEntity>();
    CEntity* keptPtr = kept.get();
    save.m_entity1 = std::move(kept);
    ASSERT_TRUE(Registry().Read(in, save, kHeadIdSave));
    EXPECT_EQ(save.m_entity1.get(), keptPtr);
    EXPECT_EQ(save.GetInt1(), 4);
}

// A record input that holds its bytes in memory but does not hand them out:
// the readers take the path they take for an engine stream.
class ForwardingInput : public IRecordInput {
public:
    // Size, Tell, Seek and Read are passed on unchanged, so any difference in a result comes from
    // the path the readers take and not from the data.
    explicit ForwardingInput(const Bytes& bytes) : m_in(bytes) {}
    int Size() const override { return m_in.Size(); }
    int Tell() const override { return m_in.Tell(); }
    int Seek(int delta) override { return m_in.Seek(delta); }
    int Read(void* buffer, int count) override { return m_in.Read(buffer, count); }

private:
    CRecordBufferInput m_in;
};

// Every record ReadEntity reads from `in` until the first it cannot, each
// written again, and where the input stood afterwards.
std::pair<std::vector<Bytes>, int> ReadAll(IRecordInput& in) {
    // Writing each entity again turns it into bytes that can be compared, which covers all of its
    // written fields without naming them. The loop ends at the first null, and ReadEntity has then
    // moved back to the start of the record it could not read.
    std::vector<Bytes> read;
    while (std::unique_ptr<CEntity> entity = CEntityRWRegistry::GetInstance().ReadEntity(in)) {
        read.push_back(WriteRecord(*entity, kHeadIdSave));
    }
    return {read, in.Tell()};
}

// There are two ways to read, from memory directly and through calls to the input, and they must
// agree on entities, on failures and on the final position. The data holds nested entities, lists,
// strings and an unknown tag, so the cuts fall inside many kinds of field.
TEST_F(RecordReadWriteTest, BytesInMemoryReadAsThroughAStreamAtEveryCut) {
    COSPSaveGameEntity save;
    auto plant = std::make_unique<CPlantEntity>();
    plant->SetState(2);
    save.m_mapElements.Append(std::move(plant));
    auto expansion = std::make_unique<CLandExpansionEntity>();
    expansion->SetSizeX(4);
    save.m_landExpansions.Append(std::move(expansion));
    save.m_entity1 = std::make_unique<CMapInfoEntity>();
    CTemplateTypeEntity type;
    std::string text(300, 'q');
    // The zero byte lies at index 280, so 280 characters are read back out of the 300 that are
    // written.
    text[280] = '\0';  // longer than a short string, cut at its zero byte
    type.SetString1(text);
    CWormLevelEntity level;
    level.SetId(5);
    level.m_waveIds = {4, 5, 6};
    const Bytes bytes = Concat({WriteRecord(save, kHeadIdSave), WriteRecord(type, kHeadIdSave),
                                WriteRecord(level, kHeadIdSave), Record(4, "ZZZZ", LevelBody(1, 2))});

    CRecordBufferInput whole(bytes);
    const auto [records, stop] = ReadAll(whole);
    ASSERT_EQ(records.size(), 3u);  // the unknown tag ends the run
    // The run stops in front of the last record, which has 13 header bytes and a 10-byte body.
    EXPECT_EQ(stop, static_cast<int>(bytes.size()) - 13 - 10);
    // This record was written from an entity that had been read, so its string is already the
    // shortened one.
    CRecordBufferInput typeIn(records[1]);
    std::unique_ptr<CEntity> readType = Registry().ReadEntity(typeIn);
    ASSERT_NE(readType, nullptr);
    EXPECT_EQ(static_cast<CTemplateTypeEntity&>(*readType).GetString1(), std::string(280, 'q'));

    // The range includes 0, the empty input, and the full size, where nothing is cut. At the other
    // cuts the last record is incomplete, and both inputs must stop at the same place.
    for (size_t cut = 0; cut <= bytes.size(); ++cut) {
        SCOPED_TRACE(cut);
        const Bytes part(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(cut));
        CRecordBufferInput inMemory(part);
        ForwardingInput streamed(part);
        EXPECT_EQ(ReadAll(inMemory), ReadAll(streamed));
    }
}

// A type whose table names one pair twice, the second time for another member.
const CEntityTypeInfo& TwicePairedLevel() {
    // The table and the type info are static because the info refers to the table and the function
    // returns a reference. The accessors cast to CountingLevel, which makes the two members
    // reachable, so this type info may be used only with a CountingLevel, although it carries the
    // worm level's tag.
    static const SEntityField kFields[] = {
        {"Id", 2, 0, EFieldKind::Int,
         [](CEntity& e) -> void* { return &static_cast<CountingLevel&>(e).m_id; }, nullptr, nullptr},
        {"Threshold", 2, 2, EFieldKind::Int,
         [](CEntity& e) -> void* { return &static_cast<CountingLevel&>(e).m_threshold; }, nullptr, nullptr},
        {"Again", 2, 0, EFieldKind::Int,
         [](CEntity& e) -> void* { return &static_cast<CountingLevel&>(e).m_threshold; }, nullptr, nullptr},
    };
    // The 3 is the number of entries in the table and must change with it.
    static const CEntityTypeInfo kInfo{CWormLevelEntity::kTag, "CWormLevelEntity", kFields, 3, nullptr};
    return kInfo;
}

// Fields are found by their key, so their order in the body is free. The four bodies include the
// table's order, its reverse and two mixed ones, and each must give the same entity.
TEST_F(RecordReadWriteTest, FieldsReadInAnyOrderAndAPairGoesToItsFirstField) {
    const Bytes list = Concat({Key(6, 0), Hex("02 08 00 00 00 02 00"), U32(3), U32(1)});
    const Bytes id = Concat({Key(2, 0), U32(7)});
    const Bytes threshold = Concat({Key(2, 2), U32(9)});
    for (const Bytes& body : {Concat({id, threshold, list}), Concat({list, threshold, id}),
                              Concat({threshold, id, list}), Concat({list, id, threshold})}) {
        SCOPED_TRACE(ToHex(body));
        const Bytes record = Record(4, "WLEV", body);
        CRecordBufferInput in(record);
        CWormLevelEntity level;
        ASSERT_TRUE(Registry().Read(in, level, kHeadIdAny));
        EXPECT_EQ(level.GetId(), 7);
        EXPECT_EQ(level.GetThreshold(), 9);
        EXPECT_EQ(level.m_waveIds, (std::vector<int32_t>{3, 1}));
    }

    // After the threshold the next field of the table is "Again", of the same
    // pair as "Id": the pair still reads into "Id".
    const CSchemaEntityRW rw(TwicePairedLevel());
    const Bytes body = Concat({threshold, id});
    CRecordBufferInput in(body);
    CEntityFieldReader reader(in);
    CountingLevel level;
    // If the pair (2, 0) went to "Again", the 7 would overwrite the threshold and Id would stay 0.
    // The two checks below tell these results apart.
    ASSERT_TRUE(rw.ReadFields(reader, level));
    EXPECT_EQ(level.GetId(), 7);
    EXPECT_EQ(level.GetThreshold(), 9);
}

}  // namespace
