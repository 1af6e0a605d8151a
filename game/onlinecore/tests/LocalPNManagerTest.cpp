#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "game/onlinecore/LocalPNManager.h"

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

namespace {

// A log held in memory by its store, reported with the option of each kind
// and the device's alerts as the case says; the events are the codes sent.
struct Reported {
    std::vector<std::int32_t> codes;
    std::vector<std::uint8_t> stored;
    std::size_t saves = 0;
};

Reported Report(const Log& entries, std::int64_t now, bool alertsAllowed = true, int optionOff = -1) {
    Reported out;
    out.stored = CLocalPNManager::Encode(entries);
    CLocalPNManager log;
    log.SetStore({[&](std::vector<std::uint8_t>& blob) {
                      blob = out.stored;
                      return true;
                  },
                  [&](const std::vector<std::uint8_t>& blob) {
                      out.stored = blob;
                      ++out.saves;
                  }});
    log.Init(now);
    log.ReportFired({[&](int kind) { return alertsAllowed && kind != optionOff; },
                     [&](std::int32_t code) { out.codes.push_back(code); }});
    EXPECT_TRUE(log.GetLog().empty());
    return out;
}

TEST(LocalPNManagerReport, WhatFiredBeforeNowIsReportedOnceAndTheLogEmptied) {
    using Codes = std::vector<std::int32_t>;
    const struct {
        const char* name;
        Log log;
        std::int64_t now;
        bool alerts;
        int optionOff;
        Codes codes;
    } cases[] = {
        {"three firings of kind 2", {{2, 1000, 300}}, 1700, true, -1, Codes(3, 108456)},
        {"a one-time entry", {{2, 1000, 0}}, 1700, true, -1, Codes{108456}},
        {"not yet fired", {{2, 1700, 300}}, 1700, true, -1, Codes{}},
        {"kind 7 carries 0", {{7, 10, 0}}, 20, true, -1, Codes{0}},
        {"its option off", {{1, 10, 0}, {0, 10, 0}}, 20, true, 1, Codes{13167}},
        {"alerts not allowed", {{3, 10, 0}}, 20, false, -1, Codes{}},
        {"each kind's code",
         {{0, 1, 0}, {1, 1, 0}, {2, 1, 0}, {3, 1, 0}},
         2,
         true,
         -1,
         Codes{13167, 33086, 108456, 41728}},
        // Interval 1 with a gap of 10^9 s: bounded, not a billion events.
        {"a long gap", {{0, 5, 1}}, 5 + 1000000000LL, true, -1, Codes(100, 13167)},
        // A fire time just below 2^32 and now just past it (the 32-bit clock
        // wrapped): 60 s apart, two firings at interval 30.
        {"near 2^32", {{1, 4294967270u, 30}}, (1LL << 32) + 34, true, -1, Codes(2, 33086)},
        {"ahead of a wrapped now", {{1, 30, 30}}, (1LL << 32) + 10, true, -1, Codes{}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Reported out = Report(c.log, c.now, c.alerts, c.optionOff);
        EXPECT_EQ(out.codes, c.codes);
        EXPECT_EQ(out.saves, c.log.size()) << "saved after each entry";
        EXPECT_EQ(out.stored, CLocalPNManager::Encode({})) << "the file holds an empty log";
    }
}

// The log saved at pause comes back at resume: what fired in between is
// reported, once; a second resume reports nothing.
TEST(LocalPNManagerReport, OnResumeReportsWhatFiredWhileAwayOnce) {
    std::vector<std::uint8_t> stored;
    const auto store = CLocalPNManager::Store{[&](std::vector<std::uint8_t>& blob) {
                                                  blob = stored;
                                                  return !stored.empty();
                                              },
                                              [&](const std::vector<std::uint8_t>& blob) { stored = blob; }};
    std::vector<std::int32_t> codes;
    const CLocalPNManager::Reporter reporter{[](int) { return true; },
                                             [&](std::int32_t code) { codes.push_back(code); }};
    CLocalPNManager log;
    log.SetStore(store);
    log.Init(1000);
    log.Add(0, 600, 0, 1000);
    log.Add(2, 3600, 0, 1000);
    log.OnPause();
    log.Clear();
    log.OnResume(2000, reporter);
    EXPECT_EQ(codes, (std::vector<std::int32_t>{13167}));
    log.OnResume(9000, reporter);
    EXPECT_EQ(codes, (std::vector<std::int32_t>{13167})) << "the log was emptied at the first resume";
}

}  // namespace
