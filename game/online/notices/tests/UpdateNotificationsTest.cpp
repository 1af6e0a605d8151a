// The update notices over fake server versions, a clock the test moves and
// the block file in a temporary user folder: which notice is queued and
// when, the counters kept in "updatenotif", the rate prompt after updates,
// the tracking of the buttons; the dotted version order; and the block file
// rewritten by a child killed at random instants reads old or new.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "game/online/notices/UpdateNotificationsManager.h"
#include "game/onlinecore/LocalPNManager.h"
#include "game/player/SaveBlocks.h"
#include "master_libs/Kesto/testing/TempDir.h"

namespace {

using game::sns::CompareVersions;
using game::sns::CUpdateNotificationsManager;

TEST(VersionOrder, DottedNumbersThenTheRestAsText) {
    struct Case {
        const char* a;
        const char* b;
        int order;
    };
    const std::string digits40(40, '9');
    const Case cases[] = {
        {"1.10", "1.9", 1},   {"1.0", "1.0.0", 0},    {"2.0b", "2.0a", 1},
        {"10", "9", 1},       {"1..2", "1.0.2", 0},  // an empty part counts as 0
        {"1.", "1.0", 0},                            // so does an empty last part
        {"", "0.0", 0},       {"1.1.5", "1.1.6", -1}, {"1.10.0", "1.9.9", 1},
        {"01.2", "1.2", 0},  // leading zeros do not count
        {"1.2a", "1.2", 1},  // the rest after the number
        {"1.2", "1.10a", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " vs " + c.b);
        const auto sign = [](int v) { return (v > 0) - (v < 0); };
        EXPECT_EQ(sign(CompareVersions(c.a, c.b)), c.order);
        EXPECT_EQ(sign(CompareVersions(c.b, c.a)), -c.order);
    }
    // A part of 40 digits is a number larger than any 64-bit one, not a wrap.
    EXPECT_GT(CompareVersions("1." + digits40, "1.18446744073709551615"), 0);
    EXPECT_LT(CompareVersions("1." + digits40, "1.1" + digits40), 0);
    EXPECT_EQ(CompareVersions("1." + digits40, "1.000" + digits40), 0);
}

// The manager over fake versions and a game clock; what it asks of the game
// is recorded.
class UpdateNotices : public ::testing::Test {
protected:
    struct Alert {
        std::string message;
        std::string first;
        std::string second;  // empty: one button
        std::function<void()> onFirst, onSecond;
    };

    CUpdateNotificationsManager::Host MakeHost() {
        CUpdateNotificationsManager::Host host;
        host.now = [this] { return now; };
        host.shortVersion = [this] { return own; };
        host.minimumVersion = [this](std::string& v) {
            v = minimum;
            return !v.empty();
        };
        host.latestVersion = [this](std::string& v) {
            v = latest;
            return !v.empty();
        };
        host.noticeGameStarts = [] { return std::uint16_t{3}; };
        host.noticeInterval = [] { return std::uint32_t{86400}; };
        host.isRateAnswered = [this] { return rateAnswered; };
        host.clearRateAnswered = [this] { rateAnswered = false; };
        host.setRatePromptDue = [this](bool due) { ratePromptDue = due; };
        host.showRatePrompt = [this] { ++ratePrompts; };
        host.track = [this](int id, const std::vector<game::TrackingValue>& values) {
            std::vector<std::int64_t> ints;
            for (const auto& v : values) ints.push_back(v.integer);
            events.push_back({id, ints});
        };
        host.trackingLevel = [] { return 7; };
        host.text = [](const char* key) { return std::string("[") + key + "]"; };
        host.alert = [this](const std::string& message, const std::string& first, const std::string* second,
                            std::function<void()> onFirst, std::function<void()> onSecond) {
            alerts.push_back({message, first, second != nullptr ? *second : "", onFirst, onSecond});
        };
        host.openStore = [this] { ++storePages; };
        CUpdateNotificationsManager::UseBlockFile(host, path);
        return host;
    }

    // One pending check as the frame driver runs it.
    void Check() {
        CUpdateNotificationsManager manager(MakeHost());
        manager.Load();
        manager.CheckForUpdate();
        manager.Save();
    }

    game::save::UpdateNoticeBlock Stored() const {
        std::vector<std::uint8_t> blob;
        game::save::UpdateNoticeBlock block;
        EXPECT_EQ(game::save::ReadBlockFile(path, game::save::kUpdateNoticeRecord, blob),
                  game::save::BlockRead::kLoaded);
        EXPECT_TRUE(game::save::DecodeUpdateNotice(blob, block));
        return block;
    }
    void Store(const std::vector<std::uint8_t>& blob) const {
        ASSERT_TRUE(game::save::WriteBlockFile(path, game::save::kUpdateNoticeRecord, blob));
    }

    kesto_test::TempDir dir;
    std::string path = dir / game::save::kUpdateNoticeFile;
    std::uint32_t now = 500000;
    std::string own = "1.1.5", minimum = "1.0.0", latest = "1.1.6";
    bool rateAnswered = true;
    bool ratePromptDue = true;
    int ratePrompts = 0;
    int storePages = 0;
    std::vector<std::pair<int, std::vector<std::int64_t>>> events;
    std::vector<Alert> alerts;
};

TEST_F(UpdateNotices, TheCasesOfTheNoticeAndTheRatePrompt) {
    {
        SCOPED_TRACE("no file, latest above: the optional notice at once, its time saved");
        Check();
        ASSERT_EQ(alerts.size(), 1u);
        EXPECT_EQ(alerts[0].message, "[STR_NOTIF_UPDATE_BODY]");
        EXPECT_EQ(alerts[0].first, "[STR_NOTIF_UPDATE_BUTTON]");
        EXPECT_EQ(alerts[0].second, "[STR_NOTIF_UPDATE_LATER]");
        EXPECT_EQ(Stored(), (game::save::UpdateNoticeBlock{500000, 0, 0, false}));
        EXPECT_FALSE(ratePromptDue);
    }
    {
        SCOPED_TRACE("within the interval: nothing until the checks exceed the game starts (3)");
        for (int check = 1; check <= 3; ++check) {
            now += 10;
            Check();
            EXPECT_EQ(alerts.size(), 1u) << "check " << check;
            EXPECT_EQ(Stored().noticeChecks, check);
        }
        now += 10;
        Check();
        EXPECT_EQ(alerts.size(), 2u) << "the fourth check";
        EXPECT_EQ(Stored().noticeChecks, 0);
        EXPECT_EQ(Stored().lastNoticeTime, now);
    }
    {
        SCOPED_TRACE("after the interval the notice comes again at once");
        now += 86400;
        Check();
        EXPECT_EQ(alerts.size(), 3u);
    }
    {
        SCOPED_TRACE("minimum above: the forced notice, whose one button opens the store");
        alerts.clear();
        minimum = "1.1.6";
        now += 86400;
        Check();
        ASSERT_EQ(alerts.size(), 1u);
        EXPECT_EQ(alerts[0].message, "[STR_NOTIF_UPDATE_FORCED]");
        EXPECT_EQ(alerts[0].second, "");
        EXPECT_FALSE(alerts[0].onSecond);
        alerts[0].onFirst();
        EXPECT_EQ(storePages, 1);
        ASSERT_EQ(events.size(), 1u);
        EXPECT_EQ(events[0], (std::pair<int, std::vector<std::int64_t>>{13042, {48963, 7}}));
    }
    {
        SCOPED_TRACE("the update installed: 29622 once, the rate answer cleared, counted 1; 4 asks");
        events.clear();
        alerts.clear();
        own = "1.1.6";
        Check();
        EXPECT_TRUE(alerts.empty());
        ASSERT_EQ(events.size(), 1u);
        EXPECT_EQ(events[0], (std::pair<int, std::vector<std::int64_t>>{29622, {7}}));
        EXPECT_FALSE(rateAnswered);
        EXPECT_TRUE(Stored().upToDate);
        EXPECT_EQ(Stored().upToDateStarts, 1);
        for (int start = 2; start <= 4; ++start) {
            Check();
            EXPECT_EQ(ratePromptDue, start >= 4) << "start " << start;
        }
        EXPECT_EQ(events.size(), 1u) << "29622 only for the first check after the update";
        // The town shows the prompt: the count starts again.
        CUpdateNotificationsManager manager(MakeHost());
        manager.Load();
        manager.ShowRatePrompt();
        manager.Save();
        EXPECT_EQ(ratePrompts, 1);
        EXPECT_EQ(Stored().upToDateStarts, 0);
        rateAnswered = true;
        for (int start = 1; start <= 5; ++start) Check();
        EXPECT_FALSE(ratePromptDue) << "answered: never again";
    }
    {
        SCOPED_TRACE("a newer game than the latest: no notice");
        alerts.clear();
        own = "1.10.0";
        latest = "1.9.9";
        minimum = "1.0.0";
        Check();
        EXPECT_TRUE(alerts.empty());
    }
}

TEST_F(UpdateNotices, LaterOnlyTracksAndOddBlobsReadTheDefaults) {
    Check();
    ASSERT_EQ(alerts.size(), 1u);
    alerts[0].onSecond();
    EXPECT_EQ(storePages, 0);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0], (std::pair<int, std::vector<std::int64_t>>{13042, {48964, 7}}));

    // A blob of 8 or 10 bytes (or a flag byte of 2) reads as no notice yet:
    // the notice shows at once, as on a first start.
    const std::vector<std::uint8_t> nine = game::save::EncodeUpdateNotice({now, 0, 0, false});
    std::vector<std::uint8_t> flagTwo = nine;
    flagTwo[8] = 2;
    for (const auto& blob : {std::vector<std::uint8_t>(nine.begin(), nine.end() - 1),
                             [&] {
                                 auto ten = nine;
                                 ten.push_back(0);
                                 return ten;
                             }(),
                             flagTwo}) {
        SCOPED_TRACE(blob.size());
        alerts.clear();
        Store(blob);
        Check();
        EXPECT_EQ(alerts.size(), 1u);
    }
    // The nine bytes as written: within the interval, no notice.
    alerts.clear();
    Store(nine);
    Check();
    EXPECT_TRUE(alerts.empty());
}

// A child rewrites both small blocks in a loop, each time with other
// content, and is killed at a random instant: each file then holds one of
// the contents written whole.
TEST(SmallBlockKill, EachFileReadsOldOrNew) {
    const kesto_test::TempDir dir;
    const std::string notices = dir / game::save::kUpdateNoticeFile;
    const std::string planned = dir / CLocalPNManager::kSaveName;
    auto noticeBlob = [](std::uint32_t i) { return game::save::EncodeUpdateNotice({i, 1, 2, (i & 1) != 0}); };
    auto plannedBlob = [](std::uint32_t i) {
        CLocalPNManager::Log log(1 + i % 5, {2, i, 300});
        return CLocalPNManager::Encode(log);
    };
    const unsigned seed = static_cast<unsigned>(std::random_device()());
    std::printf("kill seed %u\n", seed);
    std::mt19937 instants(seed);
    for (int trial = 0; trial < 50; ++trial) {
        SCOPED_TRACE("trial " + std::to_string(trial) + " seed " + std::to_string(seed));
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            for (std::uint32_t i = 1;; ++i) {
                game::save::WriteBlockFile(notices, game::save::kUpdateNoticeRecord, noticeBlob(i));
                game::save::WriteBlockFile(planned, CLocalPNManager::kRecordName, plannedBlob(i));
            }
        }
        std::this_thread::sleep_for(std::chrono::microseconds(2000 + instants() % 20000));
        ::kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        std::vector<std::uint8_t> blob;
        const game::save::BlockRead noticeRead =
            game::save::ReadBlockFile(notices, game::save::kUpdateNoticeRecord, blob);
        if (noticeRead != game::save::BlockRead::kMissing) {
            ASSERT_EQ(noticeRead, game::save::BlockRead::kLoaded);
            game::save::UpdateNoticeBlock block;
            ASSERT_TRUE(game::save::DecodeUpdateNotice(blob, block));
            EXPECT_EQ(blob, noticeBlob(block.lastNoticeTime));
        }
        const game::save::BlockRead plannedRead =
            game::save::ReadBlockFile(planned, CLocalPNManager::kRecordName, blob);
        if (plannedRead != game::save::BlockRead::kMissing) {
            ASSERT_EQ(plannedRead, game::save::BlockRead::kLoaded);
            const CLocalPNManager::Log log = CLocalPNManager::Decode(blob);
            ASSERT_FALSE(log.empty());
            EXPECT_EQ(blob, plannedBlob(log[0].fireTime));
        }
    }
}

// A child reports a log of entries through the block file, each event a
// line appended at once, and is killed at a random instant; the restart
// reports what the file still holds. No entry has more events than it
// fired: an entry is never reported again after the kill.
TEST(SmallBlockKill, AReportKilledMidwayNeverReportsAnEntryTwice) {
    const kesto_test::TempDir dir;
    const std::string planned = dir / CLocalPNManager::kSaveName;
    const std::string sent = dir / "sent.txt";
    // Entry i (its fire time 1000 + i) fired 1 + i % 3 times before "now".
    constexpr std::uint32_t kEntries = 40;
    constexpr std::int64_t kNow = 1000 + 3 * 300;
    CLocalPNManager::Log entries;
    for (std::uint32_t i = 0; i < kEntries; ++i)
        entries.push_back({2, static_cast<std::uint32_t>(kNow - 1 - (i % 3) * 300), 300});
    const auto report = [&planned, &sent](bool slow) {
        CLocalPNManager log;
        log.SetStore({[&planned](std::vector<std::uint8_t>& blob) {
                          return game::save::ReadBlockFile(planned, CLocalPNManager::kRecordName, blob) ==
                                 game::save::BlockRead::kLoaded;
                      },
                      [&planned](const std::vector<std::uint8_t>& blob) {
                          game::save::WriteBlockFile(planned, CLocalPNManager::kRecordName, blob);
                      }});
        log.Init(kNow);
        // The entry's index is where it stood in the full log: its count of
        // entries left before it was taken.
        std::size_t index = kEntries - log.GetLog().size();
        log.ReportFired({[&index, &log](int) {
                             index = kEntries - log.GetLog().size() - 1;
                             return true;
                         },
                         [&](std::int32_t) {
                             const std::string line = std::to_string(index) + "\n";
                             FILE* out = std::fopen(sent.c_str(), "a");
                             if (out == nullptr) return;
                             std::fputs(line.c_str(), out);
                             std::fclose(out);
                             if (slow) std::this_thread::sleep_for(std::chrono::microseconds(300));
                         }});
    };
    const unsigned seed = static_cast<unsigned>(std::random_device()());
    std::printf("kill seed %u\n", seed);
    std::mt19937 instants(seed);
    for (int trial = 0; trial < 50; ++trial) {
        SCOPED_TRACE("trial " + std::to_string(trial) + " seed " + std::to_string(seed));
        ASSERT_TRUE(game::save::WriteBlockFile(planned, CLocalPNManager::kRecordName,
                                               CLocalPNManager::Encode(entries)));
        std::remove(sent.c_str());
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            report(true);
            ::_exit(0);
        }
        std::this_thread::sleep_for(std::chrono::microseconds(instants() % 40000));
        ::kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        report(false);  // the restart
        std::vector<int> counts(kEntries, 0);
        const std::string lines = kesto_test::TempDir::Slurp(sent);
        std::size_t at = 0;
        while (at < lines.size()) {
            const std::size_t end = lines.find('\n', at);
            if (end == std::string::npos) break;
            const unsigned long index = std::stoul(lines.substr(at, end - at));
            ASSERT_LT(index, kEntries);
            ++counts[index];
            at = end + 1;
        }
        for (std::uint32_t i = 0; i < kEntries; ++i)
            EXPECT_LE(counts[i], static_cast<int>(1 + i % 3)) << "entry " << i;
        std::vector<std::uint8_t> blob;
        ASSERT_EQ(game::save::ReadBlockFile(planned, CLocalPNManager::kRecordName, blob),
                  game::save::BlockRead::kLoaded);
        EXPECT_TRUE(CLocalPNManager::Decode(blob).empty()) << "the restart empties the log";
    }
}

}  // namespace
