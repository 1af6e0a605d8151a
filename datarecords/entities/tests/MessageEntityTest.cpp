// The message family: creation time from the game clock, the CS and SC
// numberings, the write orders that put a nested entity early, and ownership
// of nested entities and entity lists (each freed exactly once, also when a
// read replaces them).

#include <gtest/gtest.h>

#include <memory>
#include <type_traits>

#include "datarecords/entities/EntityFactory.h"
#include "datarecords/entities/EntityTypeInfo.h"
#include "datarecords/entities/gen/CLandExpansionEntity.h"
#include "datarecords/entities/gen/CMapElementEntity.h"
#include "datarecords/entities/gen/CMessageAVSCEntity.h"
#include "datarecords/entities/gen/CMessageCSEntity.h"
#include "datarecords/entities/gen/CMessageElementsSCEntity.h"
#include "datarecords/entities/gen/CMessageExpansionsSCEntity.h"
#include "datarecords/entities/gen/CMessageFriendListCSEntity.h"
#include "datarecords/entities/gen/CMessageFriendListSCEntity.h"
#include "datarecords/entities/gen/CMessageLKSCEntity.h"
#include "datarecords/entities/gen/CMessageMASCEntity.h"
#include "datarecords/entities/gen/CMessageMTSCEntity.h"
#include "datarecords/entities/gen/CMessageRGSCEntity.h"
#include "datarecords/entities/gen/CMessageSaveMapElementsCSEntity.h"
#include "datarecords/entities/gen/CPlantEntity.h"
#include "datarecords/entities/gen/CSvcsEntity.h"
#include "datarecords/entities/record/EntityRecordHeader.h"
#include "datarecords/entities/tests/EntityTestSupport.h"
#include "datarecords/entities/types/CFriendCacheDataEntity.h"

namespace {

// Drives message entities through the registry in both directions: a test builds a message or a
// record by hand, reads or writes it, and compares members, field pairs or whole records as hex.
// ReadEntity creates the object that the record's tag names, while Read fills one that the test
// already has. Ownership is checked with this counter, which CountedElement raises on destruction;
// since it is shared by the whole file, it is set back to 0 before each test and between the
// blocks of one test.
int g_destroyed = 0;

// A map element that counts its destruction.
class CountedElement : public CMapElementEntity {
public:
    // The base destructor is virtual, so an element freed through a unique_ptr to a base class
    // still gets here and is counted.
    ~CountedElement() override { ++g_destroyed; }
};

class MessageEntityTest : public EntityRecordTest {
protected:
    // The base set-up has to run as well, because without it no readers would be registered. The
    // counter is a global and would otherwise carry over from an earlier test in the same process.
    void SetUp() override {
        EntityRecordTest::SetUp();
        g_destroyed = 0;
    }
};

// Builds a list value: the element kind 7, the byte size of all elements as a u32, the count as a
// u16, then the elements themselves. An empty list is therefore just seven bytes, 07 and six
// zeros. The count is taken as given and not checked against the bytes, so the caller must pass
// the matching number.
Bytes EntityList(const Bytes& elements, uint16_t count) {
    return Concat({{7}, U32(static_cast<uint32_t>(elements.size())), U16(count), elements});
}

TEST_F(MessageEntityTest, EveryMessageCarriesTheGameTimeOfItsMaking) {
    // The half is exact in a double, so the comparison below can be strict, and it would be lost
    // if the time passed through an integer on its way.
    const double nowMs = 1234567.5;
    const char* tags[] = {"MSGE", "MSCS", "MSSC", "MELS", "MFDC", "MMAS", "SVCS", "SVSC"};
    for (const char* text : tags) {
        SCOPED_TRACE(text);
        uint32_t tag = 0;
        ASSERT_TRUE(ParseEntityTag(text, tag));
        std::unique_ptr<CEntity> entity = CreateEntityByTag(tag, nowMs);
        ASSERT_NE(entity, nullptr);
        auto* message = dynamic_cast<CMessageEntity*>(entity.get());
        // The cast proves that each of these tags makes a class derived from CMessageEntity, which
        // is where the creation time is read from.
        ASSERT_NE(message, nullptr);
        EXPECT_EQ(message->GetCreationTime(), 1234567.5);
    }

    // A record's own time replaces it, bit for bit.
    const Bytes record =
        Record(4, "MSCS", Concat({Key(4, 0), Hex("00 00 00 00 00 40 8F 40"), Key(5, 0), Str("x")}));
    CRecordBufferInput in(record);
    std::unique_ptr<CEntity> read = Registry().ReadEntity(in);
    ASSERT_NE(read, nullptr);
    // The eight bytes are the little-endian form of 0x408F400000000000, the double 1000.0. The
    // static_cast relies on the reader having chosen the class by the tag "MSCS".
    EXPECT_EQ(static_cast<CMessageCSEntity&>(*read).GetCreationTime(), 1000.0);
    EXPECT_EQ(static_cast<CMessageCSEntity&>(*read).GetString1(), "x");
}

TEST_F(MessageEntityTest, TheCSBaseWritesItsStringAsZero) {
    CMessageCSEntity message;
    // An untouched message still writes both fields: a time of 0.0 as eight zero bytes, and the
    // string as the one character "0" where an empty string might be expected. Comparing the hex
    // texts makes a failure readable byte by byte.
    EXPECT_EQ(
        ToHex(WriteRecord(message, kHeadIdSave)),
        ToHex(Record(4, "MSCS", Concat({Key(4, 0), Hex("00 00 00 00 00 00 00 00"), Key(5, 0), Str("0")}))));
}

TEST_F(MessageEntityTest, EachTypeNumbersItsInheritedMembers) {
    // "MMTS" moves the inherited int to 2/2; 2/0 is its own Int2.
    const Bytes mmts = Record(4, "MMTS", Concat({Key(2, 0), U32(5)}));
    CRecordBufferInput in(mmts);
    CMessageMTSCEntity mt;
    ASSERT_TRUE(Registry().Read(in, mt, kHeadIdSave));
    EXPECT_EQ(mt.GetInt2(), 5);
    // The inherited int stays at 0 because its pair, 2/2, is not in the record; a reader that used
    // the base numbering would have put the 5 here.
    EXPECT_EQ(mt.GetInt1(), 0);
    // Fields follow the type's write order, not their indices: the inherited int goes out as 2/2
    // right after the time, ahead of the type's own 2/0 and 2/1.
    EXPECT_EQ(FieldPairs(WriteRecord(mt, kHeadIdSave)), "4/0 2/2 5/0 2/0 2/1");

    // "MMAS" carries the members of "MLVS" under its own numbering.
    const Bytes mmas = Record(4, "MMAS", Concat({Key(2, 0), U32(3), Key(5, 0), Str("lv")}));
    CRecordBufferInput masIn(mmas);
    CMessageMASCEntity ma;
    ASSERT_TRUE(Registry().Read(masIn, ma, kHeadIdSave));
    // The same pair 2/0 that meant Int2 for "MMTS" means Int1 here, so a pair can only be
    // understood together with the record's tag.
    EXPECT_EQ(ma.GetInt1(), 3);
    EXPECT_EQ(ma.GetString1(), "lv");
}

TEST_F(MessageEntityTest, NestedEntitiesGoWhereTheirWriteOrderPutsThem) {
    const struct {
        const char* tag;
        const char* pairs;
    } cases[] = {
        {"MAVS", "4/0 2/0 5/0 7/0 2/11 2/12 5/1"},
        {"MLKS", "4/0 2/0 7/1 2/1"},
        {"SVCS", "4/0 5/0 7/0 2/0"},
        {"MMAS", "4/0 2/0 5/0 7/0"},
        {"MGFC", "4/0 5/0 7/0"},
    };
    // Each expected text shows the place of the 7/x pair among the others. In "MAVS" it stands
    // before 2/11, 2/12 and 5/1, so a writer that put nested entities last would fail.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tag);
        std::unique_ptr<CEntity> message = MakeByTag(c.tag);
        ASSERT_NE(message, nullptr);
        const CEntityTypeInfo* info = message->GetTypeInfo();
        // Put a plant in the one nested-entity member.
        for (int i = 0; i < info->FieldCount; ++i) {
            if (info->Fields[i].Kind == EFieldKind::Entity) {
                // The type named in the template argument has to match the kind tested above,
                // since the member is reached through its description and not by name. The plant
                // is needed because an empty nested member is left out of the record, and its pair
                // could then not be seen.
                FieldMember<std::unique_ptr<CEntity>>(*message, info->Fields[i]) =
                    std::make_unique<CPlantEntity>();
            }
        }
        const Bytes record = WriteRecord(*message, kHeadIdSave);
        EXPECT_EQ(FieldPairs(record), c.pairs);
        // The size the entity reports must equal the number of bytes written, nested record
        // included.
        EXPECT_EQ(message->GetRecordSize(), static_cast<int>(record.size()));
    }
}

TEST_F(MessageEntityTest, APayloadRecordReadsIntoItsClassAndWritesBackInOrder) {
    // A nested record has the same form as an outer one but carries head id 0 here. Its state is a
    // one-byte value under wire 0, so {2} is the whole value.
    const Bytes plant =
        Record(0, "PLAN", Concat({Key(4, 0), Hex("00 00 00 00 00 40 8F 40"), Key(0, 0), {2}}));
    const Bytes record = Record(4, "SVCS",
                                Concat({Key(4, 0), Hex("00 00 00 00 00 00 F0 3F"), Key(5, 0), Str("id"),
                                        Key(7, 0), plant, Key(2, 0), U32(77)}));
    CRecordBufferInput in(record);
    std::unique_ptr<CEntity> read = Registry().ReadEntity(in);
    ASSERT_NE(read, nullptr);
    auto& svcs = static_cast<CSvcsEntity&>(*read);
    // The member is typed as a plain entity; the cast shows that the nested tag "PLAN" decided the
    // class that was created.
    auto* payload = dynamic_cast<CPlantEntity*>(svcs.m_payload.get());
    ASSERT_NE(payload, nullptr);
    EXPECT_EQ(payload->GetPlantTime(), 1000.0);
    EXPECT_EQ(payload->GetState(), 2);
    // The int stands after the payload in the record, so it reads as 77 only if the reader stopped
    // exactly at the end of the nested record.
    EXPECT_EQ(svcs.GetInt1(), 77);
    // Written back, the payload (now with all its fields) still goes between the string and the int.
    const Bytes written = WriteRecord(svcs, kHeadIdSave);
    EXPECT_EQ(FieldPairs(written), "4/0 5/0 7/0 2/0");
    CRecordBufferInput again(written);
    std::unique_ptr<CEntity> reread = Registry().ReadEntity(again);
    ASSERT_NE(reread, nullptr);
    // From here on nothing changes any more: once a record holds all fields, reading and writing
    // it again gives the same bytes.
    EXPECT_EQ(ToHex(WriteRecord(*reread, kHeadIdSave)), ToHex(written));

    // Without a payload the field is left out; the record reads back without one.
    CSvcsEntity empty;
    const Bytes bare = WriteRecord(empty, kHeadIdSave);
    // Only the null payload is left out; the string and the int are written even though nothing
    // was set.
    EXPECT_EQ(FieldPairs(bare), "4/0 5/0 2/0");
    CRecordBufferInput bareIn(bare);
    std::unique_ptr<CEntity> bareRead = Registry().ReadEntity(bareIn);
    ASSERT_NE(bareRead, nullptr);
    EXPECT_EQ(static_cast<CSvcsEntity&>(*bareRead).m_payload, nullptr);
}

TEST_F(MessageEntityTest, MessagesOwnTheirEntitiesAndCannotBeCopied) {
    // These are compile-time checks. A copy would have to share or duplicate the entities that the
    // message owns, so making one of these classes copyable stops the build here.
    static_assert(!std::is_copy_constructible_v<CMessageElementsSCEntity>);
    static_assert(!std::is_copy_assignable_v<CSvcsEntity>);
    static_assert(!std::is_copy_constructible_v<CMessageRGSCEntity>);
    {
        CMessageElementsSCEntity message;
        for (int i = 0; i < 3; ++i) message.m_mapElements.Append(std::make_unique<CountedElement>());
    }
    // The message went out of scope at the brace above and took its three elements with it; 3
    // means that none leaked and none was freed twice.
    EXPECT_EQ(g_destroyed, 3);

    g_destroyed = 0;
    {
        CMessageRGSCEntity message;
        message.m_entity1 = std::make_unique<CountedElement>();
        // A read that brings a nested record replaces the member and frees the old entity.
        const Bytes record =
            Record(4, "MRGS", Concat({Key(7, 0), Record(0, "LDEX", Concat({Key(2, 2), U32(9)}))}));
        CRecordBufferInput in(record);
        ASSERT_TRUE(Registry().Read(in, message, kHeadIdSave));
        // The count is already 1 while the message is still alive, so it was the read that freed
        // the old entity and not the message's destructor.
        EXPECT_EQ(g_destroyed, 1);
        auto* land = dynamic_cast<CLandExpansionEntity*>(message.m_entity1.get());
        ASSERT_NE(land, nullptr);
        EXPECT_EQ(land->GetSizeX(), 9);
    }
    // Still 1 after the message is gone: the land expansion that took the place of the old entity
    // is not a counted type, and the old one is not freed again.
    EXPECT_EQ(g_destroyed, 1);

    g_destroyed = 0;
    {
        // Reading into a message empties its lists first; the elements it held are freed once.
        CMessageSaveMapElementsCSEntity message;
        message.m_mapElements.Append(std::make_unique<CountedElement>());
        message.m_mapElements.Append(std::make_unique<CountedElement>());
        const Bytes element = Record(0, "DECO", Concat({Key(2, 1), U32(5301)}));
        const Bytes record = Record(4, "MSME", Concat({Key(6, 0), EntityList(element, 1)}));
        CRecordBufferInput in(record);
        ASSERT_TRUE(Registry().Read(in, message, kHeadIdSave));
        // Both old elements go during the read although the record brings only one, so the list is
        // replaced and not appended to.
        EXPECT_EQ(g_destroyed, 2);
        ASSERT_EQ(message.m_mapElements.size(), 1u);
        EXPECT_EQ(message.m_mapElements[0]->GetTemplateId(), 5301);
    }
    // The decoration read from the record is not counted, so any number above 2 would mean that an
    // old element was freed again.
    EXPECT_EQ(g_destroyed, 2);
}

TEST_F(MessageEntityTest, ListsOfElementsExpansionsAndNamesRoundTrip) {
    CMessageElementsSCEntity elements;
    auto plant = std::make_unique<CPlantEntity>();
    plant->SetState(3);
    elements.m_mapElements.Append(std::move(plant));
    elements.m_mapElements.Append(std::make_unique<CMapElementEntity>());
    CMessageExpansionsSCEntity expansions;
    auto land = std::make_unique<CLandExpansionEntity>();
    land->SetStartX(6);
    expansions.m_landExpansions.Append(std::move(land));
    CMessageFriendListCSEntity names;
    // The empty name in the middle checks that a string of length 0 keeps its place in the list
    // instead of being dropped.
    names.m_names = {"ann", "", "bo"};
    CMessageFriendListSCEntity friends;
    auto entry = std::make_unique<CFriendCacheDataEntity>();
    entry->SetFriendId("gc:42");
    entry->SetLevel(17);
    friends.m_friends.Append(std::move(entry));
    // This entry has no friend id and so is not valid, yet it must survive the round trip like the
    // first one.
    friends.m_friends.Append(std::make_unique<CFriendCacheDataEntity>());
    CMessageElementsSCEntity none;

    for (CEntity* message :
         {static_cast<CEntity*>(&elements), static_cast<CEntity*>(&expansions), static_cast<CEntity*>(&names),
          static_cast<CEntity*>(&friends), static_cast<CEntity*>(&none)}) {
        const Bytes record = WriteRecord(*message, kHeadIdSave);
        ASSERT_FALSE(record.empty());
        CRecordBufferInput in(record);
        std::unique_ptr<CEntity> read = Registry().ReadEntity(in);
        ASSERT_NE(read, nullptr);
        // Comparing written bytes covers every field and list element at once, without naming the
        // members of five different classes.
        EXPECT_EQ(ToHex(WriteRecord(*read, kHeadIdSave)), ToHex(record));
    }
    // An empty list is its key and a header of count 0.
    const Bytes empty = WriteRecord(none, kHeadIdSave);
    // The list is the last field of this record, so its end can be cut off: one byte for the key
    // and seven for the header, eight in all.
    EXPECT_EQ(ToHex(Bytes(empty.end() - 8, empty.end())),
              ToHex(Concat({Key(6, 0), Hex("07 00 00 00 00 00 00")})));

    // A land expansion is no map element: the list refuses it and keeps the rest.
    const Bytes mixed = Concat({Record(0, "LDEX", {}), Record(0, "PLAN", Concat({Key(0, 0), {1}}))});
    const Bytes record = Record(4, "MELS", Concat({Key(6, 0), EntityList(mixed, 2), Key(2, 0), U32(4)}));
    CRecordBufferInput in(record);
    CMessageElementsSCEntity read;
    ASSERT_TRUE(Registry().Read(in, read, kHeadIdSave));
    // The header announced 2 elements, but only the plant is kept; a refused element leaves no
    // null entry behind.
    ASSERT_EQ(read.m_mapElements.size(), 1u);
    EXPECT_EQ(read.m_mapElements[0]->GetType(), MakeEntityTag("PLAN"));
    // The int follows the list in the record, so the 4 shows that the reader also stepped over the
    // refused element in full.
    EXPECT_EQ(read.GetInt1(), 4);

    // The friend list takes friend entries only, invalid ones (no friend id) included.
    const Bytes entries = Concat({Record(0, "FCDT", Concat({Key(5, 0), Str("fb:7"), Key(2, 0), U32(3)})),
                                  Record(0, "LDEX", {}), Record(0, "FCDT", {})});
    const Bytes friendRecord = Record(4, "MFLS", Concat({Key(6, 0), EntityList(entries, 3)}));
    CRecordBufferInput friendIn(friendRecord);
    CMessageFriendListSCEntity readFriends;
    ASSERT_TRUE(Registry().Read(friendIn, readFriends, kHeadIdSave));
    // Three entries come in and the land expansion is dropped. Only the class decides here, not
    // IsValid, so the empty "FCDT" record stays as the second friend.
    ASSERT_EQ(readFriends.m_friends.size(), 2u);
    EXPECT_EQ(readFriends.m_friends[0]->GetFriendId(), "fb:7");
    EXPECT_EQ(readFriends.m_friends[0]->GetLevel(), 3);
    EXPECT_FALSE(readFriends.m_friends[1]->IsValid());
}

TEST_F(MessageEntityTest, MessagesNestInsideMessages) {
    // A payload message that holds a message with a list of elements.
    auto inner = std::make_unique<CMessageElementsSCEntity>();
    inner->m_mapElements.Append(std::make_unique<CPlantEntity>());
    inner->m_mapElements.Append(std::make_unique<CMapElementEntity>());
    auto middle = std::make_unique<CMessageRGSCEntity>();
    middle->SetInt1(2);
    // Ownership moves inwards to outwards: after this line inner is null, and the elements can
    // only be reached through middle.
    middle->m_entity1 = std::move(inner);
    CSvcsEntity outer;
    outer.m_payload = std::move(middle);

    const Bytes record = WriteRecord(outer, kHeadIdSave);
    // The reported size has to add up through all three levels, since every nested record is part
    // of the one around it.
    EXPECT_EQ(outer.GetRecordSize(), static_cast<int>(record.size()));
    CRecordBufferInput in(record);
    std::unique_ptr<CEntity> read = Registry().ReadEntity(in);
    ASSERT_NE(read, nullptr);
    auto* readMiddle = dynamic_cast<CMessageRGSCEntity*>(static_cast<CSvcsEntity&>(*read).m_payload.get());
    ASSERT_NE(readMiddle, nullptr);
    EXPECT_EQ(readMiddle->GetInt1(), 2);
    auto* readInner = dynamic_cast<CMessageElementsSCEntity*>(readMiddle->m_entity1.get());
    ASSERT_NE(readInner, nullptr);
    EXPECT_EQ(readInner->m_mapElements.size(), 2u);
    EXPECT_EQ(ToHex(WriteRecord(*read, kHeadIdSave)), ToHex(record));
}

}  // namespace
