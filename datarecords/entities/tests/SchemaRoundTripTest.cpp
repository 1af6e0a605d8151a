// Every type of the schema, from the generated case table: a fresh entity
// writes exactly the record the generator encoded from the schema's defaults;
// an entity whose every member was set through its accessors writes exactly
// the record encoded from those values; that record reads back into an entity
// of the type's class with every member equal, and writes back byte for byte.
// The game clock stands at 0, so the messages' creation time is the schema's
// default.

#include <gtest/gtest.h>

#include "datarecords/entities/EntityClone.h"
#include "datarecords/entities/EntityFactory.h"
#include "datarecords/entities/EntityTypeInfo.h"
#include "datarecords/entities/record/EntityRecordHeader.h"
#include "datarecords/entities/tests/EntityTestSupport.h"
#include "datarecords/entities/tests/SchemaCase.h"

namespace {

class SchemaRoundTripTest : public EntityRecordTest {};

std::string Joined(const std::vector<std::string>& names) {
    std::string out;
    for (const std::string& n : names) out += (out.empty() ? "" : ", ") + n;
    return out;
}

TEST_F(SchemaRoundTripTest, EveryTypeHasACaseAndAFactoryEntry) {
    int count = 0;
    GetAllEntityTypes(count);
    EXPECT_EQ(count, kSchemaCaseCount);
    ASSERT_GT(kSchemaCaseCount, 0);
}

TEST_F(SchemaRoundTripTest, FreshEntityWritesItsDefaults) {
    for (int i = 0; i < kSchemaCaseCount; ++i) {
        const SSchemaCase& c = kSchemaCases[i];
        SCOPED_TRACE(c.Tag);
        std::unique_ptr<CEntity> entity = CreateEntityByTag(c.TagValue);
        ASSERT_NE(entity, nullptr);
        EXPECT_EQ(entity->GetType(), c.TagValue);
        EXPECT_EQ(entity->GetVersion(), 1);
        const Bytes written = WriteRecord(*entity, kHeadIdSave);
        EXPECT_EQ(ToHex(written), ToHex(Bytes(c.Fresh, c.Fresh + c.FreshSize)));
        EXPECT_EQ(entity->GetRecordSize(), static_cast<int>(written.size()));
    }
}

TEST_F(SchemaRoundTripTest, FilledEntityWritesReadsAndWritesBackTheSameRecord) {
    for (int i = 0; i < kSchemaCaseCount; ++i) {
        const SSchemaCase& c = kSchemaCases[i];
        SCOPED_TRACE(c.Tag);
        std::unique_ptr<CEntity> entity = CreateEntityByTag(c.TagValue);
        ASSERT_NE(entity, nullptr);
        c.Fill(*entity);
        const Bytes expected(c.Filled, c.Filled + c.FilledSize);
        const Bytes written = WriteRecord(*entity, kHeadIdSave);
        EXPECT_EQ(ToHex(written), ToHex(expected));
        EXPECT_EQ(entity->GetRecordSize(), static_cast<int>(written.size()));

        CRecordBufferInput input(expected);
        std::unique_ptr<CEntity> read = Registry().ReadEntity(input);
        ASSERT_NE(read, nullptr);
        EXPECT_EQ(input.Tell(), input.Size());
        EXPECT_STREQ(read->GetTypeInfo()->ClassName, entity->GetTypeInfo()->ClassName);
        CSchemaCaseReport report;
        c.Check(*read, report);
        EXPECT_TRUE(report.Failed.empty()) << "members read back wrong: " << Joined(report.Failed);
        EXPECT_EQ(ToHex(WriteRecord(*read, kHeadIdSave)), ToHex(expected));
    }
}

TEST_F(SchemaRoundTripTest, CloneCopiesEveryMember) {
    for (int i = 0; i < kSchemaCaseCount; ++i) {
        const SSchemaCase& c = kSchemaCases[i];
        SCOPED_TRACE(c.Tag);
        std::unique_ptr<CEntity> entity = CreateEntityByTag(c.TagValue);
        ASSERT_NE(entity, nullptr);
        c.Fill(*entity);
        std::unique_ptr<CEntity> copy = CloneEntity(*entity);
        ASSERT_NE(copy, nullptr);
        EXPECT_STREQ(copy->GetTypeInfo()->ClassName, entity->GetTypeInfo()->ClassName);
        CSchemaCaseReport report;
        c.Check(*copy, report);
        EXPECT_TRUE(report.Failed.empty()) << "members copied wrong: " << Joined(report.Failed);
        EXPECT_EQ(ToHex(WriteRecord(*copy, kHeadIdSave)), ToHex(Bytes(c.Filled, c.Filled + c.FilledSize)));
    }
    EXPECT_EQ(CloneEntity(CEntity()), nullptr) << "the root has no type";
}

}  // namespace
