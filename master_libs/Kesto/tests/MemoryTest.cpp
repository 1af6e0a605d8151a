/*
 * Checks that memory from the program's replaced operator new comes back zero-filled, and that the
 * malloc-like wrappers, the release calls and running out of memory behave as callers expect. The
 * helper types have constructors that set nothing, so any zero seen in them must come from the
 * allocation. A last test covers the reference counter, which counts but leaves deletion to the
 * owner.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "master_libs/Kesto/core/Memory.h"

namespace {

// The char array of 13 usually leaves padding at the end, and AllZero looks at all bytes of the
// object, so the padding must be zero too.
struct Untouched {
    int a;
    float b;
    void* c;
    char d[13];
    Untouched() {}  // sets nothing on purpose
};

// An alignment of 64 is above what plain operator new normally promises, so since C++17 this type
// goes through the separate aligned form, which must zero its memory as well.
struct alignas(64) OverAligned {
    int v;
    OverAligned() {}
};

bool AllZero(const void* p, std::size_t n) {
    const unsigned char* b = static_cast<const unsigned char*>(p);
    for (std::size_t i = 0; i < n; ++i) {
        if (b[i] != 0) return false;
    }
    return true;
}

TEST(Memory, NewYieldsZeroFilledObjectsInEveryForm) {
    // Dirty the heap first so a reused block would show through.
    for (int i = 0; i < 64; ++i) {
        char* junk = new char[sizeof(Untouched) * 4];
        std::memset(junk, 0xAB, sizeof(Untouched) * 4);
        delete[] junk;
    }
    // There are no parentheses after the type, and the constructor is empty, so the language
    // itself zeroes nothing here.
    std::unique_ptr<Untouched> scalar(new Untouched);
    EXPECT_TRUE(AllZero(scalar.get(), sizeof(Untouched)));

    std::unique_ptr<Untouched[]> array(new Untouched[4]);
    EXPECT_TRUE(AllZero(array.get(), sizeof(Untouched) * 4));

    Untouched* nothrow = new (std::nothrow) Untouched;
    ASSERT_NE(nothrow, nullptr);
    EXPECT_TRUE(AllZero(nothrow, sizeof(Untouched)));
    delete nothrow;

    Untouched* nothrowArray = new (std::nothrow) Untouched[3];
    ASSERT_NE(nothrowArray, nullptr);
    EXPECT_TRUE(AllZero(nothrowArray, sizeof(Untouched) * 3));
    delete[] nothrowArray;

    std::unique_ptr<OverAligned> aligned(new OverAligned);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(aligned.get()) % 64, 0u);
    EXPECT_EQ(aligned->v, 0);
}

TEST(Memory, ContainersAllocateAndFreeThroughTheReplacedOperators) {
    std::vector<std::string> strings;
    std::map<int, std::vector<int>> nested;
    for (int i = 0; i < 1000; ++i) {
        // Lengths of 100 to 106 are too long for the usual in-object string buffer, so each string
        // takes heap memory.
        strings.push_back(std::string(100 + i % 7, 'x'));
        nested[i % 37].push_back(i);
    }
    strings.erase(strings.begin(), strings.begin() + 500);
    EXPECT_EQ(strings.size(), 500u);
    EXPECT_EQ(nested.size(), 37u);
    auto shared = std::make_shared<std::vector<double>>(256, 1.5);
    EXPECT_DOUBLE_EQ((*shared)[255], 1.5);
}

TEST(Memory, WrappersBehaveAsTheCAllocator) {
    unsigned char* z = static_cast<unsigned char*>(kesto::Calloc(64));
    ASSERT_NE(z, nullptr);
    EXPECT_TRUE(AllZero(z, 64));
    kesto::Free(z);

    char* m = static_cast<char*>(kesto::Malloc(8));
    ASSERT_NE(m, nullptr);
    // Seven letters and the closing zero fill the 8 bytes exactly.
    std::memcpy(m, "abcdefg", 8);
    // The old size is ignored, whatever it says.
    for (std::size_t wrongOld : {std::size_t{0}, std::size_t{3}, std::size_t{1} << 20}) {
        // The block may move, so `m` is replaced on each pass and the old pointer is not used
        // again.
        m = static_cast<char*>(kesto::Realloc(m, wrongOld, 4096));
        ASSERT_NE(m, nullptr);
        EXPECT_STREQ(m, "abcdefg");
    }
    kesto::Free(m);

    // With a null pointer Realloc acts as a fresh allocation.
    void* fromNull = kesto::Realloc(nullptr, 99, 16);
    EXPECT_NE(fromNull, nullptr);
    kesto::Free(fromNull);
}

TEST(Memory, NullIsIgnoredByEveryRelease) {
    kesto::Free(nullptr);
    ::operator delete(nullptr);
    ::operator delete[](nullptr);
    ::operator delete (nullptr, std::size_t{8});
    int* none = nullptr;
    delete none;
    delete[] none;
    // There is no value to compare: reaching this line without a crash is the check.
    SUCCEED();
}

TEST(Memory, NothrowNewReportsExhaustionAsNull) {
    // A size no allocator can satisfy; the nothrow form must give null, not stop.
    const std::size_t huge = static_cast<std::size_t>(-1) / 2;
    void* p = ::operator new(huge, std::nothrow);
    EXPECT_EQ(p, nullptr);
}

TEST(MemoryDeathTest, ThrowingNewStopsWithAMessageOnExhaustion) {
    // In this style the child process runs the test binary again from the start, which avoids
    // forking a process that may have other threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const std::size_t huge = static_cast<std::size_t>(-1) / 2;
    EXPECT_DEATH(
        {
            void* p = ::operator new(huge);
            ::operator delete(p);
        },
        "out of memory");
}

struct Counted : kesto::core::RefCounted {};

TEST(Memory, RefCountedNeverDeletesItsObject) {
    // The object is on the stack, so a Drop that deleted it would be an error at once. The count
    // starts at 0, not 1, and may go below zero.
    Counted c;
    EXPECT_EQ(c.GetRefCount(), 0);
    c.Grab();
    EXPECT_EQ(c.GetRefCount(), 1);
    c.Drop();
    EXPECT_EQ(c.GetRefCount(), 0);
    c.Drop();
    EXPECT_EQ(c.GetRefCount(), -1);  // still alive: the owner decides
}

}  // namespace
