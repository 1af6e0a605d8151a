/*
 * Checks a counted string handle for which spellings that differ only in case form one class, with
 * a shared key and reference count held in the process-wide StringDB. A class whose count falls to
 * zero stays stored until a sweep frees it, started by the 1001st such release or by Cleanup. The
 * database outlives a single test, so tests that check counts use names of their own and compare
 * class totals with a starting value.
 */
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <thread>
#include <unordered_set>
#include <vector>

#include "master_libs/Kesto/core/String.h"
#include "master_libs/Kesto/core/StringDB.h"

namespace {

using kesto::String;
using kesto::core::StringDB;

TEST(String, SpellingsOfOneCaseClassShareKeyAndCount) {
    String a("TexturePool"), b("TEXTUREPOOL"), c("texturepool");
    EXPECT_EQ(a, b);
    EXPECT_EQ(b, c);
    EXPECT_EQ(a.GetKey(), c.GetKey());
    // The count belongs to the class, not to a spelling: three handles with three spellings give
    // 3, while c_str() still returns the text each handle was made from.
    EXPECT_EQ(a.GetRefCount(), 3);
    EXPECT_STREQ(a.c_str(), "TexturePool");
    EXPECT_STREQ(b.c_str(), "TEXTUREPOOL");
    EXPECT_STREQ(c.c_str(), "texturepool");
    EXPECT_EQ(std::hash<String>()(a), std::hash<String>()(c));
    EXPECT_NE(String("TexturePools"), a);
}

TEST(String, SameSpellingSharesTheStoredText) {
    String a("SharedSpellingX"), b("SharedSpellingX");
    // This compares the two pointers, not the characters, so it holds only if both handles use one
    // stored copy.
    EXPECT_EQ(a.c_str(), b.c_str());
    EXPECT_EQ(a.length(), 15u);
}

TEST(String, NullStringDiffersFromTheEmptyText) {
    String null;
    String empty("");
    EXPECT_TRUE(null.IsNull());
    EXPECT_FALSE(empty.IsNull());
    EXPECT_NE(null, empty);
    EXPECT_EQ(null, String::Empty);
    EXPECT_STREQ(null.c_str(), "");
    EXPECT_STREQ(empty.c_str(), "");
    EXPECT_EQ(String(static_cast<const char*>(nullptr)), null);
    String again("");
    EXPECT_EQ(again.GetKey(), empty.GetKey());  // the permanent entry
    // s holds real text first, so the null assignment has a reference to give up rather than
    // starting from null.
    String s("x");
    s = static_cast<const char*>(nullptr);
    EXPECT_TRUE(s.IsNull());
}

// The key is kept as a bare pointer and only compared, never read through. The comparison relies
// on no sweep running between the end of the inner block and the creation of again; the count then
// restarts at 1 under the new spelling.
TEST(String, ClassSurvivesItsLastReleaseUntilASweep) {
    const char* key;
    {
        String first("ReviveMeClass");
        key = first.GetKey();
    }
    String again("REVIVEMECLASS");
    EXPECT_EQ(again.GetKey(), key);
    EXPECT_STREQ(again.c_str(), "REVIVEMECLASS");
    EXPECT_EQ(again.GetRefCount(), 1);
}

TEST(String, SweepRunsOnThe1001stReleaseToZero) {
    StringDB& db = StringDB::GetInstance();
    const int start = db.GetReleaseCounter();
    // Bring the counter to exactly 1000 with fresh classes, each dropped once.
    std::vector<std::unique_ptr<String>> strings;
    // With a starting counter of 6, say, 994 new classes are made, and dropping them brings the
    // counter to 6 + 994 = 1000. Holding them through pointers means that growth of the vector
    // copies or drops no String early.
    for (int i = start; i < 1000; ++i) {
        strings.push_back(std::make_unique<String>(("sweep-" + std::to_string(i)).c_str()));
    }
    const std::size_t before = db.GetClassCount();
    strings.clear();
    EXPECT_EQ(db.GetReleaseCounter(), 1000);
    EXPECT_EQ(db.GetClassCount(), before) << "no sweep may run before the 1001st release";
    { String last("sweep-last"); }
    EXPECT_EQ(db.GetReleaseCounter(), 0);
    // An upper bound, not an exact count, because the sweep may also free classes that earlier
    // tests released. The class of last is not part of before and must be gone as well.
    EXPECT_LE(db.GetClassCount(), before - static_cast<std::size_t>(1000 - start));
    // The empty text's entry is permanent.
    String empty("");
    // One reference is this handle; at least one more has to exist for the entry to outlast
    // sweeps.
    EXPECT_GE(empty.GetRefCount(), 2);
}

TEST(String, SweepFreesOnlyReleasedClassesAndEachOnce) {
    StringDB& db = StringDB::GetInstance();
    // Sweeping first removes classes that earlier tests released, so later differences from start
    // come from this test alone.
    db.Cleanup(false);
    const std::size_t start = db.GetClassCount();
    String kept("sweep-kept");
    const char* keptKey = kept.GetKey();
    const char* revivedKey;
    {
        // Dropped to zero, taken again, dropped again: listed once, freed once.
        { String twice("sweep-twice"); }
        { String again("SWEEP-TWICE"); }
        String revived("sweep-revived");
        revivedKey = revived.GetKey();
        { String copy(revived); }
        String held("sweep-held");
        { String other("SWEEP-HELD"); }  // drops a reference, not the class
        db.Cleanup(false);
        // Four classes were added since start: kept, twice, revived and held. Only twice is at
        // zero here; the copy of revived and the other spelling of held took their counts from 1
        // to 2 and back.
        EXPECT_EQ(db.GetClassCount(), start + 3)
            << "kept, revived and held stay; the twice-dropped class goes";
        EXPECT_EQ(held.GetRefCount(), 1);
        EXPECT_EQ(String("Sweep-Revived").GetKey(), revivedKey);
    }
    db.Cleanup(false);
    // Leaving the block dropped revived and held to zero, so this second sweep leaves just kept
    // above the start.
    EXPECT_EQ(db.GetClassCount(), start + 1);
    EXPECT_EQ(String("SWEEP-KEPT").GetKey(), keptKey);
    EXPECT_EQ(kept.GetRefCount(), 1);
}

TEST(String, CopyAndAssignmentKeepCountsBalanced) {
    String a("CountMe");
    {
        String b(a);
        String c;
        c = b;
        EXPECT_EQ(a.GetRefCount(), 3);
        // Assigning a handle to itself must neither lose nor add a reference, so the total for a,
        // b and c stays 3.
        c = c;  // self-assignment
        EXPECT_EQ(a.GetRefCount(), 3);
    }
    EXPECT_EQ(a.GetRefCount(), 1);
    const char* key = a.GetKey();
    const char* text = a.c_str();
    // a is the sole holder now, so its old reference and the new one concern the same entry. Key,
    // text pointer and count must all come out unchanged.
    a = "CountMe";  // the text it already holds
    EXPECT_EQ(a.GetKey(), key);
    EXPECT_EQ(a.c_str(), text);
    EXPECT_EQ(a.length(), 7u);
    EXPECT_EQ(a.GetRefCount(), 1);
}

// Matching respects case although String equality does not, and an empty search text leaves the
// string as it was.
TEST(String, ReplaceChangesOnlyTheFirstExactOccurrence) {
    struct Case {
        const char* text;
        const char* find;
        const char* with;
        const char* expected;
    } cases[] = {
        {"Get %item% and %item%", "%item%", "gold", "Get gold and %item%"},
        {"unchanged", "", "x", "unchanged"},
        {"no match here", "%ITEM%", "x", "no match here"},
        {"Case %Item%", "%item%", "x", "Case %Item%"},
    };
    for (const Case& c : cases) {
        String s(c.text);
        s.Replace(c.find, c.with);
        // Compared as characters, since String equality would accept a result in the wrong case.
        EXPECT_STREQ(s.c_str(), c.expected) << c.text;
    }
}

// Plain byte order would put "Banana" before "apple" and "Zeta" before "alpha", as capitals have
// lower codes, so these results need folding. A comparison with a null String is false on either
// side, though == tells null and text apart.
TEST(String, OrderingFoldsCaseAndNeverPutsNullFirst) {
    std::less<String> less;
    EXPECT_TRUE(less(String("apple"), String("Banana")));
    EXPECT_FALSE(less(String("Banana"), String("apple")));
    EXPECT_FALSE(less(String("ABC"), String("abc")));
    EXPECT_FALSE(less(String("abc"), String("ABC")));
    EXPECT_TRUE(less(String("ab"), String("abc")));
    EXPECT_FALSE(less(String(), String("a")));
    EXPECT_FALSE(less(String("a"), String()));
    std::map<String, int> byName{{String("Zeta"), 1}, {String("alpha"), 2}};
    EXPECT_STREQ(byName.begin()->first.c_str(), "alpha");
}

TEST(String, UsableFromManyThreadsAtOnce) {
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([t] {
            // The threads cycle through the same 50 names, so they take and drop the same classes
            // at once; when i % 50 is 7, a and b are even the same class. Thread 0 adds six
            // sweeps, at i = 0, 500 and so on to 2500, to run against those releases.
            for (int i = 0; i < 3000; ++i) {
                String a(("thread-name-" + std::to_string(i % 50)).c_str());
                String b("THREAD-NAME-7");
                String c(a);
                c = b;
                if (t == 0 && i % 500 == 0) StringDB::GetInstance().Cleanup(false);
            }
        });
    }
    for (std::thread& th : threads) th.join();
    String check("thread-name-7");
    EXPECT_EQ(check, String("Thread-Name-7"));
    // The joined threads hold nothing and the temporary above is gone, so a lost or doubled count
    // update would show as a value other than 1.
    EXPECT_EQ(check.GetRefCount(), 1);
}

}  // namespace
