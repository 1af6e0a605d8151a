// The registry's head-id map and the selectors.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "datarecords/entities/EntityTypeInfo.h"
#include "datarecords/entities/gen/CMapInfoEntity.h"
#include "datarecords/entities/gen/CWormLevelEntity.h"
#include "datarecords/entities/record/EntityFieldReader.h"
#include "datarecords/entities/record/EntityRecordHeader.h"
#include "datarecords/entities/tests/EntityTestSupport.h"

namespace {

using RegistryTest = EntityRecordTest;

// The test adds no readers itself, so the selectors for the three head ids must be in place before
// the body runs.
TEST_F(RegistryTest, EveryTypeIsFoundUnderTheThreeGameHeadIds) {
    int count = 0;
    const CEntityTypeInfo* const* types = GetAllEntityTypes(count);
    for (int i = 0; i < count; ++i) {
        const uint32_t tag = types[i]->Tag;
        SCOPED_TRACE(EntityTagText(tag));
        // ASSERT rather than EXPECT, because the next lines dereference the pointer.
        CEntityRW* one = Registry().FindReader(kHeadIdOne, tag);
        ASSERT_NE(one, nullptr);
        EXPECT_EQ(one->GetTag(), tag);
        EXPECT_EQ(one->GetVersion(), 1);
        EXPECT_NE(Registry().FindReader(kHeadIdTwo, tag), nullptr);
        EXPECT_NE(Registry().FindReader(kHeadIdSave, tag), nullptr);
        EXPECT_NE(Registry().FindReader(kHeadIdSave, tag), one);  // each selector holds its own set
        EXPECT_EQ(Registry().FindReader(kHeadIdAny, tag), one);   // head id 0: the lowest head id first
        EXPECT_EQ(Registry().FindReader(3, tag), nullptr);
    }
    EXPECT_EQ(Registry().FindReader(kHeadIdSave, MakeEntityTag("ZZZZ")), nullptr);
    EXPECT_EQ(Registry().FindReader(kHeadIdAny, 0), nullptr);
}

// Insert answers false for a head id that is already taken. The equal pointers show that the old
// selector is still in place: the empty one offered here would find no reader at all.
TEST_F(RegistryTest, TheFirstSelectorOfAHeadIdStays) {
    CEntityRWRegistry& registry = CEntityRWRegistry::GetInstance();
    CEntityRW* before = registry.FindReader(kHeadIdOne, CWormLevelEntity::kTag);
    EXPECT_FALSE(registry.Insert(kHeadIdOne, std::make_unique<CAllEntitiesRWSelector>()));
    EXPECT_EQ(registry.FindReader(kHeadIdOne, CWormLevelEntity::kTag), before);
}

TEST_F(RegistryTest, ASelectorServesOnlyItsTypesUnderItsHeadId) {
    CEntityRWRegistry& registry = CEntityRWRegistry::GetInstance();
    // The reference taken above stays in use after the reset, so the reset has to empty the
    // instance in place and not replace it.
    CEntityRWRegistry::ResetForTests();
    auto selector = std::make_unique<CEntityRWSelector>();
    selector->Add(std::make_unique<CSchemaEntityRW>(CMapInfoEntity::StaticTypeInfo()));
    ASSERT_TRUE(registry.Insert(9, std::move(selector)));

    CMapInfoEntity info;
    info.SetInt2(6);
    const Bytes record = WriteRecord(info, 9);
    ASSERT_FALSE(record.empty());
    EXPECT_EQ(record[0], 9);
    CWormLevelEntity level;
    // Empty bytes mean that nothing could write the record. Here the type is missing from selector
    // 9; in the next check the type is known, but the save head id lost its selector in the reset.
    EXPECT_TRUE(WriteRecord(level, 9).empty());
    EXPECT_TRUE(WriteRecord(info, kHeadIdSave).empty());

    CRecordBufferInput in(record);
    // No head id is passed in, so the reader is chosen from the record's own start, where the 9
    // was written.
    std::unique_ptr<CEntity> read = registry.ReadEntity(in);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(static_cast<CMapInfoEntity&>(*read).GetInt2(), 6);
}

TEST_F(RegistryTest, ASelectorFindsEveryTagInAnyAddingOrderAndKeepsTheFirstOfATag) {
    int count = 0;
    const CEntityTypeInfo* const* types = GetAllEntityTypes(count);
    ASSERT_GT(count, 2);
    CEntityRWSelector selector;
    std::vector<const CEntityRW*> first(static_cast<size_t>(count));
    // Every other type from the end, then the rest from the start, then all again.
    std::vector<int> order;
    // With five types this loop gives 4, 2, 0, the next puts 3 and then 1 in front, and the last
    // appends 0 to 4: 1, 3, 4, 2, 0, 0, 1, 2, 3, 4.
    for (int i = count - 1; i >= 0; i -= 2) order.push_back(i);
    for (int i = count - 2; i >= 0; i -= 2) order.insert(order.begin(), i);
    for (int i = 0; i < count; ++i) order.push_back(i);
    for (int i : order) {
        auto rw = std::make_unique<CSchemaEntityRW>(*types[i]);
        // The pointer is noted before the move below leaves rw null. In the second pass the slot
        // is already filled, so it keeps the reader added first.
        if (first[static_cast<size_t>(i)] == nullptr) first[static_cast<size_t>(i)] = rw.get();
        selector.Add(std::move(rw));
    }
    for (int i = 0; i < count; ++i) {
        SCOPED_TRACE(EntityTagText(types[i]->Tag));
        EXPECT_EQ(selector.FindByTag(types[i]->Tag), first[static_cast<size_t>(i)]);
        // A tag one past this one is no type's unless the next type has it.
        if (i + 1 == count || types[i + 1]->Tag != types[i]->Tag + 1) {
            // Only the next table entry is compared, so this check relies on the table being
            // sorted by tag.
            EXPECT_EQ(selector.FindByTag(types[i]->Tag + 1), nullptr);
        }
    }
    EXPECT_EQ(selector.FindByTag(0), nullptr);
    EXPECT_EQ(CEntityRWSelector().FindByTag(types[0]->Tag), nullptr);
}

TEST_F(RegistryTest, TheBaseReaderWriterKnowsNoPair) {
    CEntityRW base;
    CMapInfoEntity info;
    const Bytes body = Concat({Key(2, 0), U32(1), Key(5, 1), Str("x")});
    CRecordBufferInput in(body);
    CEntityFieldReader reader(in);
    EXPECT_EQ(base.GetTag(), 0xFFFFFFFFu);
    EXPECT_EQ(base.GetVersion(), -1);
    EXPECT_TRUE(base.ReadFields(reader, info));  // every field is skipped
    EXPECT_EQ(info.GetInt1(), 0);
    // Reaching the end shows that skipping consumed the values as well as the keys, for the number
    // and for the string.
    EXPECT_TRUE(in.Tell() == in.Size());
}

}  // namespace
