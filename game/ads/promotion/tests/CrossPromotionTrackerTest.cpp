// The cross-promotion tracker against a larkserver the test starts: the
// decoded loading and action queries the server kept, the install date kept
// in "dateI" across trackers, cipher lengths with the terminating zero, the
// order of two events, the queue's cap, the thread's end and no request
// without the cipher. Also run under ThreadSanitizer: the events are made on
// this thread while the tracker's serves them.
#include <gtest/gtest.h>
#include <json/value.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "game/ads/promotion/CrossPromotionTracker.h"
#include "game/ads/testing/AdTestSupport.h"
#include "master_libs/Kesto/testing/TempDir.h"
#include "webtools/Codecs.h"
#include "webtools/Des.h"
#include "webtools/RequestsInFlight.h"

namespace {

using namespace game::ads;

// Runs real trackers in this process and judges them by what reaches the server, what the tracker
// counts and what is left on disk. The fixture hands each tracker its own server, key and
// temporary folder, and a clock that the tests move by adding to "now". Tests that expect traffic
// wait for the server to have kept enough queries. Tests that expect none set the worker's period
// to an hour or withhold the cipher, then look for an empty request list. The helper below
// supports the thread checks: it counts the entries of /proc/self/task, so a caller compares a
// count taken before its tracker was made with one taken after Shutdown.
std::size_t ThreadsOfProcess() {
    std::size_t count = 0;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/task"))
        count += entry.exists() ? 1 : 0;
    return count;
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class TrackerTest : public adtest::ServerTest {
protected:
    CrossPromotionTracker::Settings Settings() {
        CrossPromotionTracker::Settings settings;
        settings.redirectBase = online.redirectServer;
        settings.key = online.adServerKey;
        settings.documentsFolder = folder.Path() + "/";
        settings.device = adtest::Device();
        settings.caFile = server.caFile();
        // The clock reads the fixture's field at each call, so a test that adds to "now" moves the
        // time of a tracker already running.
        settings.now = [this] { return now; };
        return settings;
    }
    // The pairs of a kept query as "key=value" texts.
    static std::vector<std::string> Pairs(const Json::Value& query) {
        std::vector<std::string> pairs;
        for (const Json::Value& pair : query["pairs"])
            pairs.push_back(pair[0].asString() + "=" + pair[1].asString());
        return pairs;
    }
    static std::string Value(const Json::Value& query, const std::string& key) {
        for (const Json::Value& pair : query["pairs"])
            if (pair[0].asString() == key) return pair[1].asString();
        return "(absent)";
    }
    // Keeps the last list it read, so when the wait runs out the caller gets a shorter one. It
    // also accepts more than "count", which is why callers assert the exact size before indexing.
    Json::Value WaitQueries(std::size_t count) {
        Json::Value kept;
        kesto_test::StepUntil([] {}, [&] { return (kept = Queries()).size() >= count; });
        return kept;
    }

    kesto_test::TempDir folder;
    std::time_t now = 1767123456;
};

TEST_F(TrackerTest, SendsLoadingAndActionQueriesAndKeepsTheInstallDate) {
    const AdDeviceValues device = adtest::Device();
    // Taken before the clock moves: date_r must go on showing this value while ddate follows the
    // time of each event.
    const std::string installed = FormatTrackingDate(now);
    {
        CrossPromotionTracker tracker(Settings());
        ASSERT_TRUE(tracker.TrackLoading(12, "1.2.0", "BRMR", false));
        // An hour between the events makes date_r and ddate differ from here on; in the first
        // query both hold the same text.
        now += 3600;
        // Two events of one frame leave in order.
        ASSERT_TRUE(tracker.TrackLoading(13, "1.2.0", "BRMR", true));
        ASSERT_TRUE(tracker.TrackAction(1, "1.2.0", "BRMR", true));
        const Json::Value kept = WaitQueries(3);
        ASSERT_EQ(kept.size(), 3u);
        const std::vector<std::string> first = Pairs(kept[0]);
        // The order of the pairs is part of the check, as whole vectors are compared. Language
        // index 12 gives TH, and g_ver carries the version passed in, while ver=1.7.0 does not
        // come from the call.
        const std::vector<std::string> expected = {"game=BRMR",
                                                   "country=DE",
                                                   "lg=TH",
                                                   "ver=1.7.0",
                                                   "d=x86_64",
                                                   "f=6.1.0-test",
                                                   "udid=" + device.macUpper,
                                                   "date_r=" + installed,
                                                   "g_ver=1.2.0",
                                                   "dt=0",
                                                   "ddate=" + installed,
                                                   "idfa=" + std::string(kZeroUuid),
                                                   "idfv=" + device.vendorId};
        EXPECT_EQ(first, expected);
        EXPECT_EQ(kept[0]["script"].asString(), "iphoneloading.php");
        EXPECT_TRUE(kept[0]["terminated"].asBool()) << "the text's zero byte is enciphered too";
        const std::vector<std::string> resumed = Pairs(kept[1]);
        // The 13 pairs of the first query plus resume. It stands at index 11, after ddate at 10,
        // and pushes idfa to 12.
        ASSERT_EQ(resumed.size(), 14u);
        EXPECT_EQ(resumed[2], "lg=EN") << "index 13";
        EXPECT_EQ(resumed[10], "ddate=" + FormatTrackingDate(now));
        EXPECT_EQ(resumed[11], "resume=1") << "after ddate, before the identifiers";
        EXPECT_EQ(resumed[12], "idfa=" + std::string(kZeroUuid));
        EXPECT_EQ(Value(kept[1], "ate"), "(absent)");
        EXPECT_EQ(Value(kept[1], "date_r"), installed);
        EXPECT_EQ(kept[2]["script"].asString(), "");
        const std::vector<std::string> action = Pairs(kept[2]);
        const std::vector<std::string> expectedAction = {
            "from=BRMR", "op=IPHO",    "pp=1",     "game=BRMR",    "ver=1.2.0",
            "lg=FR",     "country=DE", "d=x86_64", "f=6.1.0-test", "udid=" + device.macUpper,
            "t=facebook"};
        EXPECT_EQ(action, expectedAction);
        // The raw requests show what the decoded queries do not: the path, and the sequence
        // numbers that prove the order of arrival.
        const auto seen = server.requests();
        ASSERT_EQ(seen.size(), 3u);
        EXPECT_EQ(seen[2].path, "/redir/");
        EXPECT_LT(seen[0].seq, seen[1].seq);
    }
    // Read after the block above has ended the tracker, so its thread can no longer be writing the
    // file.
    EXPECT_EQ(ReadFile(folder.Path() + "/dateI"), installed);
    // A later launch sends the same install date; a sharing action "ctg=FBOOK".
    now += 86400;
    // A second tracker on the same folder has only "dateI" to learn the install date from. The
    // clock is now a day and an hour past it, so a date made afresh would not match.
    CrossPromotionTracker later(Settings());
    ASSERT_TRUE(later.TrackLoading(0, "1.2.0", "BRMR", false));
    ASSERT_TRUE(later.TrackAction(0, "1.2.0", "BRMR", false));
    // The server still holds the three queries of the first tracker, so the two new ones are at
    // index 3 and 4.
    const Json::Value kept = WaitQueries(5);
    ASSERT_EQ(kept.size(), 5u);
    EXPECT_EQ(Value(kept[3], "date_r"), installed);
    EXPECT_EQ(Pairs(kept[4]).back(), "ctg=FBOOK");
}

TEST_F(TrackerTest, ADamagedDateFileIsRewrittenWithThisRunsDate) {
    // An empty file, text without a digit, a date with the wrong separators and bytes that are not
    // text. "2026/12/30" shows that starting with allowed digits is not enough.
    for (const char* damaged : {"", "not a date", "2026/12/30", "\xff\xfe"}) {
        // The temporary stream is closed at the end of this statement, so the bytes are in the
        // file before the tracker reads it.
        std::ofstream(folder.Path() + "/dateI", std::ios::binary) << damaged;
        {
            CrossPromotionTracker tracker(Settings());
            EXPECT_EQ(tracker.InstallDate(), FormatTrackingDate(now)) << damaged;
        }
        // Written by the time the tracker ended.
        EXPECT_EQ(ReadFile(folder.Path() + "/dateI"), FormatTrackingDate(now)) << damaged;
        // Each round expects a different date, so one carried over from the round before would
        // fail.
        now += 60;
    }
    // The opposite case: a good date followed by other text is kept, without the trailing part,
    // and not replaced by the current time.
    std::ofstream(folder.Path() + "/dateI", std::ios::binary) << "2020-01-02_03:04:05 trailing";
    CrossPromotionTracker tracker(Settings());
    EXPECT_EQ(tracker.InstallDate(), "2020-01-02_03:04:05");
}

// The zero is counted before the padding, and a text that fills its last block still gets a whole
// block more: 15 + 1 = 16 gives 24, 16 + 1 = 17 gives 24, 23 + 1 = 24 gives 32.
TEST_F(TrackerTest, CipherLengthsCountTheTerminatingZero) {
    // 15, 16 and 23 bytes of text give 24, 24 and 32 cipher bytes.
    for (const auto& [length, cipherBytes] : {std::pair{15, 24}, std::pair{16, 24}, std::pair{23, 32}}) {
        std::string address;
        ASSERT_TRUE(MakeScriptAddress("", "", std::string(static_cast<std::size_t>(length), 'a') + '\0',
                                      online.adServerKey, address));
        // Cuts out the value between "data=" and "&enc"; the 5 is the length of "data=", skipped
        // at the start and taken off the length.
        const std::string data =
            address.substr(address.find("data=") + 5, address.find("&enc") - address.find("data=") - 5);
        EXPECT_EQ(ovwebtools::Base64DecodeBytes(data, 0).size(), static_cast<std::size_t>(cipherBytes))
            << length;
    }
}

TEST_F(TrackerTest, TheQueueKeepsTheNewestThousandWhileNothingIsServed) {
    CrossPromotionTracker::Settings settings = Settings();
    settings.redirectBase =
        "https://127.0.0.1:" + std::to_string(larkserver_test::ServerFixture::closedPort());
    // The worker's first pass comes long after the events.
    settings.periodMs = 60 * 60 * 1000;
    // Counted once the fixture's server is up and before the tracker exists, so the difference at
    // the end can only be the tracker's own thread.
    const std::size_t threadsBefore = ThreadsOfProcess();
    CrossPromotionTracker tracker(settings);
    // 1500 events against a cap of 1000: each one is accepted, and from the 1001st on the oldest
    // makes room, so v0 to v499 go and v500 to v1499 stay.
    for (int i = 0; i < 1500; ++i)
        ASSERT_TRUE(tracker.TrackLoading(0, "v" + std::to_string(i), "BRMR", false));
    EXPECT_EQ(tracker.Queued(), 1000u);
    EXPECT_EQ(tracker.Dropped(), 500u);
    EXPECT_EQ(tracker.Started(), 0u);
    // The oldest went: the first kept is event 500.
    const std::string address = tracker.QueuedAddresses().front();
    const std::string data =
        address.substr(address.find("data=") + 5, address.find("&enc") - address.find("data=") - 5);
    // Undoes the address by hand, Base64 first and then DES, as the version number can only be
    // read in the plain query.
    const std::vector<std::uint8_t> cipher = ovwebtools::Base64DecodeBytes(data, 0);
    std::string plain;
    ASSERT_EQ(ovwebtools::DesEcbDecrypt(online.adServerKey, std::string(cipher.begin(), cipher.end()), plain),
              0u);
    // The ampersands on both sides make this match the whole value and not a part of a longer one.
    EXPECT_NE(plain.find("&g_ver=v500&"), std::string::npos) << plain;
    // Shutdown ends the thread at once, however long its period, and leaves
    // no thread of the tracker's behind.
    ASSERT_TRUE(tracker.ThreadRunning());
    // The worker may be in an hour's wait, so ending within five seconds means that Shutdown
    // interrupts the wait.
    const auto stopping = std::chrono::steady_clock::now();
    tracker.Shutdown();
    EXPECT_LT(std::chrono::steady_clock::now() - stopping, std::chrono::seconds(5));
    EXPECT_FALSE(tracker.ThreadRunning());
    EXPECT_EQ(ThreadsOfProcess(), threadsBefore);
    EXPECT_FALSE(tracker.TrackLoading(0, "1", "BRMR", false)) << "nothing after the end";
    EXPECT_TRUE(server.requests().empty());
}

// The first half of the program's end: the thread ends at once, however
// long its period, without a join and without sending what is queued; the
// Shutdown that follows joins it and leaves no thread of the tracker's.
TEST_F(TrackerTest, ARequestedStopEndsTheThreadBeforeShutdownJoinsIt) {
    CrossPromotionTracker::Settings settings = Settings();
    settings.periodMs = 60 * 60 * 1000;
    const std::size_t threadsBefore = ThreadsOfProcess();
    CrossPromotionTracker tracker(settings);
    ASSERT_TRUE(tracker.TrackLoading(0, "1.0", "BRMR", false));
    ASSERT_TRUE(tracker.ThreadRunning());
    tracker.RequestStop();
    // Nothing but RequestStop has been called here, so a thread that needed Shutdown to end would
    // run out the five seconds.
    EXPECT_TRUE(kesto_test::StepUntil([] {}, [&tracker] { return !tracker.ThreadRunning(); }, 5))
        << "the thread ended on the ask alone";
    EXPECT_FALSE(tracker.TrackLoading(0, "1.0", "BRMR", false)) << "nothing after the ask";
    // The threads are counted only after this join. The empty request list then shows that the
    // queued event was dropped by the stop and not sent on the way out.
    tracker.Shutdown();
    EXPECT_EQ(ThreadsOfProcess(), threadsBefore);
    EXPECT_TRUE(server.requests().empty());
}

TEST_F(TrackerTest, WithoutTheCipherNoEventIsSent) {
    CrossPromotionTracker tracker(Settings());
    {
        // The cipher is missing only for the life of this object, so both events must be tried
        // inside the block.
        adtest::CipherMissing missing;
        EXPECT_FALSE(tracker.TrackLoading(0, "1.0", "BRMR", false));
        EXPECT_FALSE(tracker.TrackAction(0, "1.0", "BRMR", true));
    }
    EXPECT_EQ(tracker.Refused(), 2u);
    EXPECT_EQ(tracker.Queued(), 0u);
    // There is no condition to wait for when nothing should happen, so the worker simply gets 300
    // ms in which a wrongly queued event would show up.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_TRUE(server.requests().empty());
    CrossPromotionTracker::Settings keyless = Settings();
    // The other way to be without a cipher: the DES code is there but the key is empty. The events
    // are refused just the same.
    keyless.key.clear();
    CrossPromotionTracker without(keyless);
    EXPECT_FALSE(without.TrackLoading(0, "1.0", "BRMR", false));
    EXPECT_FALSE(without.ThreadRunning()) << "no thread for events never sent";
}

// On the counted clock an event holds a ticket from its queueing until its
// transfer ended; one the queue dropped, or still queued at the end, holds none.
TEST_F(TrackerTest, AnEventHoldsATicketFromItsQueueingUntilItsTransferEnded) {
    // Declared before the trackers that point to it, so it is destroyed after them and they can
    // still give tickets back while they end.
    ovwebtools::RequestsInFlight inFlight;
    {
        // Holds the answer to the first request only, which keeps a transfer open for as long as
        // the test needs to look at the count.
        ASSERT_GT(server.addScript(R"({"path": "/*", "times": 1, "hold": true, "status": 200})"), 0);
        CrossPromotionTracker::Settings settings = Settings();
        settings.inFlight = &inFlight;
        CrossPromotionTracker tracker(settings);
        ASSERT_TRUE(tracker.TrackLoading(0, "1.0", "BRMR", false));
        EXPECT_EQ(inFlight.Outstanding(), 1) << "queued";
        // Once the server holds the request the event has left the queue, so the ticket counted
        // next belongs to the transfer.
        ASSERT_TRUE(server.waitHeld(1));
        EXPECT_EQ(inFlight.Outstanding(), 1) << "sent, its answer held";
        EXPECT_EQ(server.release(), 1);
        EXPECT_TRUE(kesto_test::StepUntil([] {}, [&inFlight] { return inFlight.Outstanding() == 0; }))
            << "its transfer ended";
    }
    CrossPromotionTracker::Settings settings = Settings();
    settings.inFlight = &inFlight;
    // With room for one event, the second pushes the first out. The count must then be 1: two
    // tickets taken, one returned by the drop.
    settings.queueLimit = 1;
    settings.periodMs = 60 * 60 * 1000;
    CrossPromotionTracker tracker(settings);
    ASSERT_TRUE(tracker.TrackLoading(0, "1.0", "BRMR", false));
    ASSERT_TRUE(tracker.TrackAction(0, "1.0", "BRMR", true));
    EXPECT_EQ(tracker.Dropped(), 1u);
    EXPECT_EQ(inFlight.Outstanding(), 1) << "the dropped event gave its ticket back";
    // The remaining event is still queued, as the period is an hour, so it is the end of the
    // tracker that must return its ticket.
    tracker.Shutdown();
    EXPECT_EQ(inFlight.Outstanding(), 0) << "an event never sent holds none after the end";
}

}  // namespace
