#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "datarecords/tamsa/FSBAllocator.h"
#include "datarecords/tamsa/ValueComponent.h"

namespace tamsa {
namespace {

TEST(FSBAllocatorTest, BlocksFillAndEmpty) {
    FSBAllocator<16> pool;
    std::vector<void*> elements;
    for (int i = 0; i < 512; ++i) elements.push_back(pool.allocate());
    EXPECT_EQ(1u, pool.GetBlockCount());
    EXPECT_EQ(512u, pool.GetElementCount(0));
    elements.push_back(pool.allocate());  // the 513th opens a second block
    EXPECT_EQ(2u, pool.GetBlockCount());
    EXPECT_EQ(1u, pool.GetElementCount(1));

    // Elements are distinct, 8-byte aligned, and survive writes of their full size.
    for (std::size_t i = 0; i < elements.size(); ++i) {
        EXPECT_EQ(0u, reinterpret_cast<std::uintptr_t>(elements[i]) % 8);
        std::memset(elements[i], static_cast<int>(i & 0xFF), 16);
    }
    for (std::size_t i = 0; i < elements.size(); ++i) {
        EXPECT_EQ(static_cast<unsigned char>(i & 0xFF), static_cast<unsigned char*>(elements[i])[15]);
    }

    // A freed slot of the full block is reused before the block grows again.
    void* freed = elements[100];
    pool.deallocate(freed);
    EXPECT_EQ(freed, pool.allocate());

    // Returning every element of a block releases its memory; the next
    // allocation from it gets fresh zeroed memory.
    for (int i = 0; i < 512; ++i) pool.deallocate(elements[i]);
    EXPECT_FALSE(pool.HasMemory(0));
    EXPECT_TRUE(pool.HasMemory(1));
    pool.deallocate(elements[512]);
    EXPECT_FALSE(pool.HasMemory(1));
    unsigned char* fresh = static_cast<unsigned char*>(pool.allocate());
    for (int i = 0; i < 16; ++i) EXPECT_EQ(0, fresh[i]);
    pool.deallocate(fresh);
    pool.deallocate(nullptr);
}

TEST(ValueComponentTest, AssignReportsChangesByKind) {
    const float base[4] = {1, 2, 3, 4};
    const float tiny[4] = {1.0004f, 2, 3, 4};
    const float moved[4] = {1.001f, 2, 3, 4};
    auto floats = [](const float(&v)[4]) {
        ValueComponent c;
        c.SetFloats(v);
        return c;
    };

    ValueComponent a = floats(base);
    EXPECT_FALSE(a.Assign(floats(tiny)));
    EXPECT_FLOAT_EQ(1.0004f, a.GetFloats()[0]);  // copied all the same
    EXPECT_TRUE(a.Assign(floats(moved)));
    EXPECT_FLOAT_EQ(1.001f, a.GetFloats()[0]);

    ValueComponent named;
    named.SetIntName(1, "walk");
    ValueComponent sameName;
    sameName.SetIntName(9, "WALK");
    EXPECT_FALSE(named.Assign(sameName));  // number copied, only the name counts
    EXPECT_EQ(9, named.GetInt(0));
    ValueComponent otherName;
    otherName.SetIntName(9, "run");
    EXPECT_TRUE(named.Assign(otherName));

    ValueComponent d;
    d.SetDouble(1.5);
    ValueComponent nan;
    nan.SetDouble(std::numeric_limits<double>::quiet_NaN());
    EXPECT_TRUE(d.Assign(nan));
    EXPECT_TRUE(d.Assign(nan));  // unordered comparisons count as different
    ValueComponent same;
    same.SetDouble(2.0);
    EXPECT_TRUE(d.Assign(same));
    EXPECT_FALSE(d.Assign(same));

    ValueComponent text;
    text.SetText("a");
    ValueComponent textB;
    textB.SetText("b");
    EXPECT_TRUE(text.Assign(textB));
    EXPECT_EQ("b", *text.GetText());
    EXPECT_FALSE(text.Assign(textB));

    ValueComponent names;
    names.SetNames(ValueComponent::KIND_NAMES_B, "x", "y");
    ValueComponent namesB;
    namesB.SetNames(ValueComponent::KIND_NAMES_B, "x", "z");
    EXPECT_TRUE(names.Assign(namesB));
    EXPECT_EQ(kesto::String("z"), names.GetString(1));

    ValueComponent ints;
    ints.SetInts(1, 2);
    ValueComponent intsB;
    intsB.SetInts(1, 3);
    EXPECT_TRUE(ints.Assign(intsB));
    EXPECT_FALSE(ints.Assign(intsB));

    // Values of different kinds are never copied into each other.
    EXPECT_FALSE(text.Assign(d));
    EXPECT_EQ("b", *text.GetText());
    ValueComponent entity;
    entity.SetEntity(nullptr);
    EXPECT_FALSE(entity.Assign(entity));
}

TEST(ValueComponentTest, MovingHandsOverTheOwnedPayload) {
    std::vector<ValueComponent> values(1);
    values[0].SetText("kept across growth");
    for (int i = 0; i < 40; ++i) values.emplace_back();  // reallocates and moves
    ASSERT_NE(nullptr, values[0].GetText());
    EXPECT_EQ("kept across growth", *values[0].GetText());
    ValueComponent moved(std::move(values[0]));
    EXPECT_EQ("kept across growth", *moved.GetText());
    EXPECT_EQ(nullptr, values[0].GetText());
}

}  // namespace
}  // namespace tamsa
