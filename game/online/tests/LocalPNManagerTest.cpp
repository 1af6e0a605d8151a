#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "game/online/LocalPNManager.h"

namespace {

using Log = CLocalPNManager::Log;

// The log as the planner fills it: entries stamped with the game time of
// their adding, stored and read back through the store in order; the store
// holds the last saved blob.
TEST(LocalPNManager, TheLogIsStoredAndReadBackInOrder) {
    std::vector<std::uint8_t> stored;
    bool hasStored = false;
    CLocalPNManager log;
    log.SetStore({[&](std::vector<std::uint8_t>& blob) {
                      blob = stored;
                      return hasStored;
                  },
                  [&](const std::vector<std::uint8_t>& blob) {
                      stored = blob;
                      hasStored = true;
                  }});
    log.Init(5000);
    EXPECT_TRUE(log.GetLog().empty()) << "nothing stored";
    log.Add(0, 600, 0, 5000);
    log.Add(2, 259200, 0, 5001);
    log.Add(2, 1468800, 2592000, 5001);
    log.Save();
    EXPECT_EQ(stored.size(), 40u);
    EXPECT_EQ(stored[0], 3);

    CLocalPNManager later;
    later.SetStore({[&](std::vector<std::uint8_t>& blob) {
                        blob = stored;
                        return true;
                    },
                    nullptr});
    later.Init(9000);
    EXPECT_EQ(later.GetNow(), 9000);
    EXPECT_EQ(later.GetLog(), (Log{{0, 5600, 0}, {2, 264201, 0}, {2, 1473801, 2592000}}));
    later.Clear();
    EXPECT_TRUE(later.GetLog().empty());
}

// A blob is read only as far as it holds whole entries and its count says.
TEST(LocalPNManager, ABlobIsReadNoFurtherThanItsCountAndItsBytes) {
    const std::vector<std::uint8_t> two = CLocalPNManager::Encode({{1, 10, 0}, {3, 20, 60}});
    std::vector<std::uint8_t> negative = two;
    negative[3] = 0x80;
    std::vector<std::uint8_t> claimsMore = two;
    claimsMore[0] = 200;
    const struct {
        const char* name;
        std::vector<std::uint8_t> blob;
        Log log;
    } cases[] = {
        {"empty", {}, {}},
        {"a count cut short", {2, 0, 0}, {}},
        {"whole", two, {{1, 10, 0}, {3, 20, 60}}},
        {"the last entry cut", std::vector<std::uint8_t>(two.begin(), two.end() - 1), {{1, 10, 0}}},
        {"a negative count", negative, {}},
        {"a count above the entries", claimsMore, {{1, 10, 0}, {3, 20, 60}}},
    };
    for (const auto& c : cases) EXPECT_EQ(CLocalPNManager::Decode(c.blob), c.log) << c.name;
}

}  // namespace
