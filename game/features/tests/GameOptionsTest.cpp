/*
 * Checks how GameOptions loads, saves and switches its five flags, against a store held in memory.
 * The store tests wrap a MemoryStore in a GameOptions, call Load and compare the flags or the
 * bytes written back. A record is a four-byte count, lowest byte first, followed by one byte per
 * flag.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "game/features/GameOptions.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// A store over one blob in memory, counting the writes.
struct MemoryStore {
    // Empty stands for a first start: the reader then returns false and leaves its argument alone.
    std::optional<Bytes> blob;
    int writes = 0;
    // Both callbacks hold this, so the MemoryStore must stay in place for as long as the
    // GameOptions uses them.
    game::GameOptions::Store Get() {
        return {[this](Bytes& out) {
                    if (!blob) return false;
                    out = *blob;
                    return true;
                },
                [this](const Bytes& in) {
                    blob = in;
                    ++writes;
                }};
    }
};

// The count is independent of the flags passed, so that records claiming more or fewer flags than
// they hold can be built.
Bytes Flags(std::uint32_t count, Bytes flags) {
    Bytes out{static_cast<std::uint8_t>(count), static_cast<std::uint8_t>(count >> 8),
              static_cast<std::uint8_t>(count >> 16), static_cast<std::uint8_t>(count >> 24)};
    out.insert(out.end(), flags.begin(), flags.end());
    return out;
}

TEST(GameOptionsTest, LoadAppliesTheStoredBytesOverTheFirstStartOptions) {
    struct Case {
        const char* name;
        std::optional<Bytes> stored;
        std::array<bool, 5> expected;
    };
    // A flag keeps its first-start value unless the count covers it and a byte is there for it. A
    // count of 5 with bytes 1, 1, 0 sets three flags and leaves the last two at off and on. The
    // stored 7 is expected to load as on.
    const Case cases[] = {
        {"first start", std::nullopt, {false, false, true, false, true}},
        {"empty record", Bytes{}, {false, false, true, false, true}},
        {"count without flags", Flags(5, {}), {false, false, true, false, true}},
        {"all stored", Flags(5, {1, 0, 0, 7, 1}), {true, false, false, true, true}},
        {"stored offs stay off", Flags(5, {0, 0, 0, 0, 0}), {false, false, false, false, false}},
        {"two flags: the rest first-start", Flags(2, {1, 1}), {true, true, true, false, true}},
        {"count above the bytes held", Flags(5, {1, 1, 0}), {true, true, false, false, true}},
        {"200 flags claimed, five read", Flags(200, {1, 1, 1, 1, 0, 1, 1}), {true, true, true, true, false}},
        {"bytes past the count ignored", Flags(1, {1, 0, 0}), {true, false, true, false, true}},
    };
    for (const Case& c : cases) {
        MemoryStore store{c.stored};
        game::GameOptions options(store.Get());
        options.Load();
        for (int i = 0; i < 5; ++i) EXPECT_EQ(options.IsEnabled(i), c.expected[i]) << c.name << " flag " << i;
        // Written three times while loading; the file then holds all five.
        EXPECT_EQ(store.writes, 3) << c.name;
        Bytes written = Flags(5, {});
        for (bool on : c.expected) written.push_back(on ? 1 : 0);
        EXPECT_EQ(*store.blob, written) << c.name;
    }
}

TEST(GameOptionsTest, AFirstStartWritesTheCountAndTheFiveFlags) {
    MemoryStore store;
    game::GameOptions options(store.Get());
    options.Load();
    EXPECT_EQ(*store.blob, (Bytes{5, 0, 0, 0, 0, 0, 1, 0, 1}));
}

TEST(GameOptionsTest, SetEnabledIsOnOnlyForOneAndSavesAtOnce) {
    MemoryStore store;
    game::GameOptions options(store.Get());
    options.Load();
    // Unlike a stored 7, which loads as on, a value of 2 or -1 given here switches the flag off.
    const struct {
        int index, value;
        bool on;
    } steps[] = {{0, 1, true}, {0, 2, false}, {3, 1, true}, {3, -1, false}, {1, 1, true}, {1, 0, false}};
    for (const auto& s : steps) {
        const int writes = store.writes;
        options.SetEnabled(s.index, s.value);
        EXPECT_EQ(options.IsEnabled(s.index), s.on) << s.index << " = " << s.value;
        EXPECT_EQ(store.writes, writes + 1);
        // The first four bytes are the count, so flag 3 sits at byte 7.
        EXPECT_EQ((*store.blob)[4 + s.index], s.on ? 1 : 0);
    }
    // Indexes outside 0 to 4 must switch nothing and read as off.
    options.SetEnabled(5, 1);
    options.SetEnabled(-1, 1);
    EXPECT_FALSE(options.IsEnabled(5));
    EXPECT_FALSE(options.IsEnabled(-1));
    // A new run reads back what was switched.
    game::GameOptions again(store.Get());
    again.Load();
    EXPECT_EQ(again.GetFlags(), options.GetFlags());
}

TEST(GameOptionsTest, TrackingValues) {
    // Indexes outside the five get the same value as 2 and 4.
    const std::pair<int, int> cases[] = {{0, 13917}, {1, 34793},  {2, 13920}, {3, 41727},
                                         {4, 13920}, {-1, 13920}, {9, 13920}};
    for (const auto& [index, value] : cases) EXPECT_EQ(game::GetOptionTrackingValue(index), value) << index;
}

}  // namespace
