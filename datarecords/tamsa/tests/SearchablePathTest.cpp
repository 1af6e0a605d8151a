/*
 * Tests the lookup list TSearchable and the Path parser. The list is filled with items that share,
 * lack or repeat names and ids, then searched at a size without an index and at one with it, which
 * must give the same answers. Path texts and sub-path ranges are checked against tables of
 * expected parts.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "datarecords/tamsa/Path.h"
#include "datarecords/tamsa/TSearchable.h"

namespace tamsa {
namespace {

struct Item {
    kesto::String name;
    std::uint32_t id = 0;
    const kesto::String& GetName() const { return name; }
    std::uint32_t GetId() const { return id; }
};

// Items are owned by the test; the list only indexes them.
class SearchableTest : public ::testing::TestWithParam<int> {
protected:
    std::vector<Item> items;
    TSearchable<Item> list;
};

TEST_P(SearchableTest, LaterItemWinsAndEmptyKeysFindNothing) {
    const int count = GetParam();  // 3: linear search, 5: index
    // Sized once before any item is added, because the list keeps pointers and a later growth of
    // the vector would move the items.
    items.resize(count);
    for (int i = 0; i < count; ++i) {
        items[i].name = ("item" + std::to_string(i)).c_str();
        items[i].id = 100 + i;
    }
    items[0].name = "Twin";
    items[0].id = 7;
    items[count - 1].name = "twin";  // same name, other spelling
    items[count - 1].id = 7;
    items[1].name = kesto::String();
    items[1].id = 0;
    for (Item& item : items) list.Add(&item);

    // The first and last items share name and id, and the last one added is found whatever the
    // spelling.
    EXPECT_EQ(&items[count - 1], list.FindByName("TWIN"));
    EXPECT_EQ(&items[count - 1], list.FindById(7));
    EXPECT_EQ(nullptr, list.FindByName(kesto::String()));
    EXPECT_EQ(nullptr, list.FindByName(""));
    // Item 1 has an empty name and id 0, yet neither finds it: these values mean "no key".
    EXPECT_EQ(nullptr, list.FindById(0));
    EXPECT_EQ(nullptr, list.FindByName("absent"));
    EXPECT_EQ(count > 3, list.HasNameMap());
    EXPECT_EQ(count > 3, list.HasIdMap());

    // Items added after the index was built are indexed too.
    Item late;
    late.name = "twin";
    late.id = 7;
    list.Add(&late);
    EXPECT_EQ(&late, list.FindByName("twin"));
    EXPECT_EQ(&late, list.FindById(7));

    list.DropMaps();
    EXPECT_FALSE(list.HasNameMap());
    EXPECT_EQ(&late, list.FindByName("Twin"));  // rebuilt on demand
    // With the late item even the smaller list holds four, enough for an index.
    EXPECT_TRUE(list.HasNameMap());
}

INSTANTIATE_TEST_SUITE_P(LinearAndIndexed, SearchableTest, ::testing::Values(3, 5));

TEST(SearchableOwnership, OwningListDeletesAndTruncateDeletesTheTail) {
    struct Counted {
        // Counts live objects, so a missed or doubled delete shows in the total.
        explicit Counted(int* liveCount) : live(liveCount) { ++*live; }
        ~Counted() { --*live; }
        const kesto::String& GetName() const { return name; }
        std::uint32_t GetId() const { return 0; }
        int* live;
        kesto::String name;
    };
    int live = 0;
    {
        TSearchable<Counted> list(true);
        for (int i = 0; i < 5; ++i) list.Add(new Counted(&live));
        list.Add(nullptr);  // ignored
        EXPECT_EQ(5u, list.size());
        // Keeps the first two and deletes the other three; leaving the block deletes the rest.
        list.Truncate(2);
        EXPECT_EQ(2, live);
        EXPECT_EQ(2u, list.size());
    }
    EXPECT_EQ(0, live);
}

TEST(PathTest, ParseCases) {
    struct Case {
        const char* text;
        std::vector<const char*> parts;
        bool absolute;
    };
    // Empty parts vanish, but spaces are kept as part of a name. " /a" is absolute despite its
    // leading space, while "///" has no parts and is not.
    const Case cases[] = {
        {"/a//b/", {"a", "b"}, true},
        {" /a", {" ", "a"}, true},
        {"", {}, false},
        {"///", {}, false},
        {"cat/sub/hat", {"cat", "sub", "hat"}, false},
        {"  x", {"  x"}, false},
    };
    for (const Case& c : cases) {
        Path path(c.text);
        ASSERT_EQ(c.parts.size(), path.GetPartCount()) << c.text;
        for (std::size_t i = 0; i < c.parts.size(); ++i)
            EXPECT_EQ(kesto::ci_string(c.parts[i]), path.GetPart(i));
        EXPECT_EQ(c.absolute, path.IsAbsolute()) << c.text;
    }
}

TEST(PathTest, SubPaths) {
    const Path path("/p0/p1/p2/p3");
    struct Case {
        int first;
        int count;
        std::vector<const char*> parts;
    };
    // A positive count is cut off at the end, 0 means up to the end, and a negative one leaves out
    // that many parts at the end. {1, -1} thus runs from p1 to p2, and {3, -1} is empty.
    const Case cases[] = {
        {1, -1, {"p1", "p2"}},
        {1, 0, {"p1", "p2", "p3"}},
        {0, 2, {"p0", "p1"}},
        {2, 9, {"p2", "p3"}},
        {4, 0, {}},
        {3, -1, {}},
        {1, -5, {}},
    };
    for (const Case& c : cases) {
        const Path sub = path.GetSubPath(c.first, c.count);
        ASSERT_EQ(c.parts.size(), sub.GetPartCount()) << c.first << "," << c.count;
        for (std::size_t i = 0; i < c.parts.size(); ++i)
            EXPECT_EQ(kesto::ci_string(c.parts[i]), sub.GetPart(i));
        // Holds for {0, 2} too, although it starts at the root of an absolute path.
        EXPECT_FALSE(sub.IsAbsolute());
    }
}

}  // namespace
}  // namespace tamsa
