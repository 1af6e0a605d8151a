/*
 * Checks a registry of timed texts for pets and eggs, stored under numeric keys. Each test fills a
 * fresh registry through SetEntry, with times relative to the test clock, then asks for the next
 * future entry, the first text of a kind, or whether a kind is present. SetEntry both inserts and
 * overwrites, and overwriting can change an entry's kind.
 */
#include <gtest/gtest.h>

#include "game/pets/PetLocalPNManager.h"
#include "game/pets/testing/PetTestSupport.h"

namespace {

using pettest::PetTest;

struct Entry {
    std::uint64_t key;
    std::int64_t fromNow;
    bool egg;
    const char* text;
};

struct NextCase {
    const char* name;
    std::vector<Entry> entries;
    bool wantEgg;
    std::uint64_t key;
    std::int64_t seconds;
    const char* text;
};

class PetLocalPNManagerTest : public PetTest {};

TEST_F(PetLocalPNManagerTest, FindNextEntryTakesTheEarliestFutureEntryOfTheWantedKind) {
    // The result is the number of seconds ahead and must be above 0, so an entry due exactly now
    // is skipped. In the tie, key 9 is inserted before 5, so insertion order cannot give the
    // expected answer.
    const NextCase cases[] = {
        {"two pets", {{1, 100, false, "Rex"}, {2, 50, false, "Bo"}}, false, 2, 50, "Bo"},
        {"an egg is no pet", {{1, 100, false, "Rex"}, {2, 50, true, "Egg"}}, false, 1, 100, "Rex"},
        {"only the egg", {{1, 100, false, "Rex"}, {2, 50, true, "Egg"}}, true, 2, 50, "Egg"},
        {"an expired egg", {{7, -10, true, "Egg"}}, true, 0, 0, ""},
        {"now is not ahead", {{3, 0, false, "Rex"}, {4, 1, false, "Bo"}}, false, 4, 1, "Bo"},
        {"equal times: the smaller key",
         {{9, 30, false, "Nine"}, {5, 30, false, "Five"}},
         false,
         5,
         30,
         "Five"},
        {"nothing at all", {}, false, 0, 0, ""},
    };
    for (const NextCase& c : cases) {
        CPetLocalPNManager registry;
        for (const Entry& e : c.entries)
            registry.SetEntry(e.key, static_cast<std::uint64_t>(Now() + e.fromNow), e.text, e.egg);
        // The stale values show that a search finding nothing still writes both outputs, key 0 and
        // an empty text.
        std::uint64_t key = 12345;
        std::string text = "stale";
        EXPECT_EQ(registry.FindNextEntry(key, text, c.wantEgg, Now()), c.seconds) << c.name;
        EXPECT_EQ(key, c.key) << c.name;
        EXPECT_EQ(text, c.text) << c.name;
    }
}

TEST_F(PetLocalPNManagerTest, EntriesAreOverwrittenRemovedAndCountedExpiredOrNot) {
    CPetLocalPNManager registry;
    EXPECT_FALSE(registry.HasPetEntries());
    EXPECT_FALSE(registry.HasEggEntries());
    registry.SetEntry(20, Now() - 5, "Egg of 20", true);
    registry.SetEntry(10, Now() + 60, "Rex", false);
    EXPECT_TRUE(registry.HasEggEntries()) << "an expired egg still counts";
    EXPECT_TRUE(registry.HasPetEntries());
    EXPECT_TRUE(registry.IsEggEntry(20));
    EXPECT_FALSE(registry.IsEggEntry(10));
    EXPECT_FALSE(registry.IsEggEntry(99));

    // The egg hatched: its next sleep overwrites the entry as a pet's.
    registry.SetEntry(20, Now() + 30, "Bo", false);
    EXPECT_FALSE(registry.HasEggEntries());
    std::string text;
    registry.GetFirstPetText(text);
    EXPECT_EQ(text, "Rex") << "the first pet in key order";
    // No egg is left, so the text must be cleared and not keep the Rex of the call before.
    registry.GetFirstEggText(text);
    EXPECT_EQ(text, "");

    // Removing an unknown key must leave the other entries alone.
    registry.RemoveEntry(99);
    registry.RemoveEntry(10);
    std::uint64_t key = 0;
    EXPECT_EQ(registry.FindNextEntry(key, text, false, Now()), 30);
    EXPECT_EQ(key, 20u);
    registry.GetFirstPetText(text);
    EXPECT_EQ(text, "Bo");
    registry.RemoveEntry(20);
    EXPECT_FALSE(registry.HasPetEntries());
}

}  // namespace
