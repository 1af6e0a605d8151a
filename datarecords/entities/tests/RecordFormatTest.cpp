#include <gtest/gtest.h>

#include "datarecords/entities/gen/CWormLevelEntity.h"
#include "datarecords/entities/record/EntityRecordHeader.h"
#include "datarecords/entities/tests/EntityTestSupport.h"

namespace {

using RecordFormatTest = EntityRecordTest;

TEST_F(RecordFormatTest, WormLevelRecordIsTheDocumented31Bytes) {
    CWormLevelEntity level;
    level.SetId(7);
    level.SetThreshold(9);
    const Bytes expected = Hex("04 57 4C 45 56 12 00 00 00 02 00 00 01 20 07 00 00 00 22 09 00 00 00 60 02 00 00 00 00 00 00");
    EXPECT_EQ(ToHex(WriteRecord(level, kHeadIdSave)), ToHex(expected));
    EXPECT_EQ(level.GetRecordSize(), 31);
}

}  // namespace
