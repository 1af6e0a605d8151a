// Batched events: occurrences folded into aggregates and stored at their
// batch size, and the aggregates kept in "tracking_batchable_events" across
// a pause.
#include <gtest/gtest.h>
#include <json/value.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "lib/ovot/src/BatchStore.h"
#include "lib/ovot/src/OvotWriter.h"
#include "lib/ovot/src/TrackingManager.h"
#include "lib/ovot/src/tests/ClientFixture.h"

namespace {

using ovot::EventValue;

// Event 14 is stored at three occurrences, 15 and 16 at two. Parameters marked "batching" are
// summed; the unmarked ones form the key that tells aggregates apart.
constexpr const char* kBatchedEventsConfiguration = R"({"events": {
  "14": {"name": "metric", "batch_size": 3, "params": [{"p": "kind"}, {"p": "sum", "batching": 1}]},
  "15": {"name": "count only", "batch_size": 2, "params": [{"p": "kind"}]},
  "16": {"name": "sums", "batch_size": 2, "params": [{"p": "kind"}, {"p": "sum", "batching": 1}]}}})";

// The lowest byte goes first, as the store's decoder expects: 251 becomes FB 00 00 00 and 5001
// becomes 89 13 00 00.
std::string BatchedEventsWord(std::uint32_t value) {
    std::string word(4, '\0');
    for (int i = 0; i < 4; ++i) word[i] = static_cast<char>(value >> (8 * i));
    return word;
}
// One entry of the file: its two lengths and texts.
std::string Entry(const std::string& key, const std::string& value) {
    // The lengths are taken from the texts, so an entry made here is consistent; the damaged cases
    // below put their length words together by hand.
    return BatchedEventsWord(static_cast<std::uint32_t>(key.size())) + key +
           BatchedEventsWord(static_cast<std::uint32_t>(value.size())) + value;
}
// A file that cannot be opened reads as an empty string, not as a failure.
std::string BatchedEventsReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class BatchedEventsTest : public ovot_test::ClientTest {
protected:
    ovot::TrackingManager* StartConfigured() { return Start(kBatchedEventsConfiguration); }
    // The stored events of batched types.
    std::vector<Json::Value> Stored() {
        std::vector<Json::Value> stored;
        for (const Json::Value& event : WrittenEvents()) {
            // Events of type 100 and above are left out, so the counts compared in the tests cover
            // the three configured types alone.
            if (event["type"].asInt() < 100) stored.push_back(event);
        }
        return stored;
    }
};

TEST_F(BatchedEventsTest, OccurrencesFoldIntoAggregatesStoredAtTheirBatchSize) {
    // Builds the members to look for in a stored event's data. A null sum is left out and so not
    // compared. With metrics the occurrences are in "count_sb" and "count" reads 1; without
    // metrics it is the other way round, so two plain occurrences give 1 and 2.
    const auto data = [](const char* kind, Json::Value sum, int countSb, int count) {
        Json::Value d;
        d["kind"] = kind;
        if (!sum.isNull()) d["sum"] = sum;
        // Read back, an event with metrics carries its count as "count_sb".
        d["count_sb"] = countSb;
        d["count"] = count;
        return d;
    };
    struct Case {
        const char* what;
        bool instant;
        int eventId;
        std::vector<std::vector<EventValue>> occurrences;
        std::vector<Json::Value> stored;
        std::size_t waiting;  // aggregates left
    };
    // The first case folds 2 + 5 + 4 into 11 with three occurrences, and the fourth opens a new
    // aggregate. The last three cover the type of a sum: 2147483647 + 10 = 2147483657 is too large
    // for a signed integer but still fits an unsigned one; 4294967296 + 1 is past 32 bits and
    // stays text; 5 - 10 gives the signed -5.
    const Case cases[] = {
        {"batch size 3: three give one event, the fourth starts over",
         false,
         14,
         {{"a", 2}, {"a", 5}, {"a", 4}, {"a", 1}},
         {data("a", 11, 3, 1)},
         1},
        {"instant mode stores every occurrence",
         true,
         14,
         {{"a", 2}, {"a", 5}},
         {data("a", 2, 1, 1), data("a", 5, 1, 1)},
         0},
        {"a differing key parameter makes two aggregates", false, 14, {{"a", 1}, {"b", 1}}, {}, 2},
        {"without metrics the aggregate only counts",
         false,
         15,
         {{"x"}, {"x"}},
         {data("x", Json::Value(), 1, 2)},
         0},
        {"an integer plus a 64-bit text fits 32 unsigned bits",
         false,
         16,
         {{"a", 2147483647}, {"a", "10"}},
         {data("a", Json::Value(2147483657u), 2, 1)},
         0},
        {"a 64-bit text plus an integer stays a text",
         false,
         16,
         {{"a", "4294967296"}, {"a", 1}},
         {data("a", "4294967297", 2, 1)},
         0},
        {"an integer plus a signed text is signed",
         false,
         16,
         {{"a", 5}, {"a", "-10"}},
         {data("a", -5, 2, 1)},
         0},
    };
    for (const Case& c : cases) {
        // Each case needs a fresh client, or aggregates left waiting by the case before would be
        // counted in this one. The sending mode is set before the start, and the assert below
        // shows that the client took it up.
        ovot::TrackingManager::ResetForTests();
        mSendInstantly = c.instant;
        ovot::TrackingManager* tracking = StartConfigured();
        ASSERT_EQ(tracking->IsInstantSend(), c.instant) << c.what;
        for (const auto& values : c.occurrences)
            EXPECT_EQ(tracking->AddEvent(c.eventId, values), 0) << c.what;
        const std::vector<Json::Value> stored = Stored();
        // An assert and not an expectation, because the loop below indexes both lists with the
        // same number.
        ASSERT_EQ(stored.size(), c.stored.size()) << c.what;
        for (std::size_t i = 0; i < stored.size(); ++i) {
            EXPECT_EQ(stored[i]["type"].asInt(), c.eventId) << c.what;
            // Walks the expected members, not the stored ones, so further members of the stored
            // data do not fail the case.
            for (const std::string& name : c.stored[i].getMemberNames())
                EXPECT_EQ(stored[i]["data"][name], c.stored[i][name]) << c.what << ": " << name;
            EXPECT_EQ(stored[i]["data"]["ver"].asString(), "1.2.3") << c.what;
        }
        EXPECT_EQ(tracking->GetBatchedCount(), c.waiting) << c.what;
    }
    // The fourth occurrence of the first case waits with a count of 1.
    ovot::TrackingManager::ResetForTests();
    mSendInstantly = false;
    ovot::TrackingManager* tracking = StartConfigured();
    // The sums 2, 5 and 4 fill the batch of three and leave with it; the 1 starts the aggregate
    // examined below.
    for (int sum : {2, 5, 4, 1}) tracking->AddEvent(14, {"a", sum});
    const Json::Value waiting = tracking->GetCollectedBatchableEvents();
    // Each element is an array with the aggregate at index 1, so the size must be right before it
    // is indexed.
    ASSERT_EQ(waiting.size(), 1u);
    EXPECT_EQ(waiting[0][1]["count"].asInt(), 1);
    EXPECT_EQ(waiting[0][1]["sum"].asInt(), 1);
}

TEST_F(BatchedEventsTest, TheAutomaticValuesAreRefreshedAtEveryOccurrenceAndStoredOutsideTheData) {
    ovot::TrackingManager* tracking = StartConfigured();
    EXPECT_EQ(tracking->AddEvent(14, {"a", 1}), 0);
    Json::Value aggregate = tracking->GetCollectedBatchableEvents()[0][1];
    EXPECT_EQ(aggregate["auto_ovot_params"]["ts"].asUInt(), 1700000000u);
    EXPECT_EQ(aggregate["auto_ovot_params"]["ses_id"].asUInt(), 1u);
    EXPECT_FALSE(aggregate["auto_ovot_params"]["connectivity"].asBool());
    // With the clock moved on by 50 seconds, the second occurrence must replace the time in the
    // aggregate, not keep the first one.
    mNow = 1700000050;
    EXPECT_EQ(tracking->AddEvent(14, {"a", 1}), 0);
    aggregate = tracking->GetCollectedBatchableEvents()[0][1];
    EXPECT_EQ(aggregate["auto_ovot_params"]["ts"].asUInt(), 1700000050u);
    EXPECT_EQ(aggregate["count"].asInt(), 2);
    // The log line of the aggregate: its key without "ver", its sums without the automatic values.
    EXPECT_TRUE(mRecorder.Logged(
        "\"Data\":{\"key\":{\"kind\":\"a\"},\"metric\":{\"count\":2,\"sum\":2},\"max_count\":3,\"type\":14,"
        "\"ts\":1700000050,\"Auto\":[1,0,60,1,1,\"1.2.3\"]}"));

    // A flushed aggregate takes its automatic values into the record, none into its data.
    Json::Value key;
    // An aggregate written by hand into the store can carry values the running client would not
    // give: version 1.2.0 where the client has 1.2.3, and an older time. Finding these in the
    // record shows that they came from the aggregate and not from the client's present state.
    key["type"] = 16;
    key["data"]["kind"] = "q";
    key["data"]["ver"] = "1.2.0";
    Json::Value value;
    value["sum"] = 7;
    // Four is above the batch size of 2 for event 16, yet loading does not store the aggregate; it
    // waits for the flush.
    value["count"] = 4;
    value["auto_ovot_params"]["ts"] = 1600000000;
    value["auto_ovot_params"]["gt"] = 77;
    value["auto_ovot_params"]["connectivity"] = true;
    std::ofstream(PathOf(ovot::kBatchStoreFile), std::ios::binary)
        << BatchedEventsWord(1) + Entry(ovot::CompactJson(key), ovot::CompactJson(value));
    ASSERT_EQ(tracking->LoadCollectedBatchableEvents(), 0);
    // Two are flushed: the aggregate of event 14 still in memory and the one just loaded beside
    // it.
    EXPECT_EQ(tracking->FlushBatchedEvents(), 2);
    const std::vector<Json::Value> stored = Stored();
    ASSERT_EQ(stored.size(), 2u);
    // Key "a" sorts before "q", so the loaded aggregate is the second record.
    const Json::Value& flushed = stored[1];
    EXPECT_EQ(flushed["type"].asInt(), 16);
    // The time ends up beside the data, while the other automatic values checked here go into it.
    EXPECT_EQ(flushed["ts"].asUInt(), 1600000000u);
    EXPECT_EQ(flushed["data"]["gt"].asUInt(), 77u);
    // The aggregate's boolean true reads back as this number.
    EXPECT_EQ(flushed["data"]["connectivity"].asInt(), 100067);
    EXPECT_EQ(flushed["data"]["ver"].asString(), "1.2.0");
    EXPECT_EQ(flushed["data"]["kind"].asString(), "q");
    EXPECT_EQ(flushed["data"]["sum"].asInt(), 7);
    EXPECT_EQ(flushed["data"]["count_sb"].asInt(), 4);
}

TEST_F(BatchedEventsTest, APauseSavesTheAggregatesAndTheResumeFlushesThemInMapOrder) {
    ovot::TrackingManager* tracking = StartConfigured();
    // Added out of order on purpose, so that the sorted result after the resume cannot come from
    // the order of arrival.
    tracking->AddEvent(14, {"b", 2});
    tracking->AddEvent(15, {"x"});
    tracking->AddEvent(14, {"a", 1});
    tracking->OnPause();
    // A successful save empties memory; aggregates kept in both places would be counted twice
    // after the resume.
    EXPECT_EQ(tracking->GetBatchedCount(), 0u);
    const std::string saved = BatchedEventsReadFile(PathOf(ovot::kBatchStoreFile));
    ovot::BatchEntries entries;
    ASSERT_EQ(
        ovot::DecodeBatchStore(reinterpret_cast<const std::uint8_t*>(saved.data()), saved.size(), entries)
            .result,
        0);
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(saved.substr(0, 4), BatchedEventsWord(3));
    // A second pause without a resume writes nothing, though an aggregate waits.
    tracking->AddEvent(14, {"c", 3});
    // The client is still paused, so the file must keep its three entries byte for byte and "c"
    // must stay in memory.
    tracking->OnPause();
    EXPECT_EQ(BatchedEventsReadFile(PathOf(ovot::kBatchStoreFile)), saved);
    EXPECT_EQ(tracking->GetBatchedCount(), 1u);

    // The resume takes the three saved aggregates back, joins them with the waiting "c" and
    // flushes all four, though none has reached its batch size.
    tracking->OnResume();
    EXPECT_FALSE(std::filesystem::exists(PathOf(ovot::kBatchStoreFile)));
    EXPECT_EQ(tracking->GetBatchedCount(), 0u);
    // Keys in the JSON library's order: by their parameters, then their type.
    const std::vector<Json::Value> stored = Stored();
    ASSERT_EQ(stored.size(), 4u);
    const char* kinds[] = {"a", "b", "c", "x"};
    const int sums[] = {1, 2, 3, 0};
    for (std::size_t i = 0; i < stored.size(); ++i) {
        EXPECT_EQ(stored[i]["data"]["kind"].asString(), kinds[i]);
        EXPECT_EQ(stored[i]["type"].asInt(), i < 3 ? 14 : 15);
        // Event 15 has no metric, so the 0 in the table only fills its place and is not compared.
        if (i < 3) {
            EXPECT_EQ(stored[i]["data"]["sum"].asInt(), sums[i]);
        }
    }
    EXPECT_TRUE(mRecorder.Logged("[TM]OVOT FlushBatchedEvents() call finished with 4/4 ev flushed."));

    // Without its file nothing loads: -100.
    EXPECT_EQ(tracking->LoadCollectedBatchableEvents(), -100);
}

TEST_F(BatchedEventsTest, ADamagedStoreIsReportedRemovedAndKeepsWhatCameBeforeTheFault) {
    // The value has no "auto_ovot_params", and the first case shows that such an entry still
    // loads.
    const std::string key = R"({"data":{"kind":"a","ver":"1.2.3"},"type":14})";
    const std::string value = R"({"count":1,"sum":4})";
    const std::string good = Entry(key, value);
    struct Case {
        const char* what;
        std::string file;
        int result;
        const char* reason;  // of 57250; empty: nothing reported
        std::size_t loaded;
    };
    // Each stage of reading has its own code: -102 for the count, -103 and -104 for the key's
    // length and text, -105 and -106 for the value's, -107 and -108 for text that does not parse.
    // The last two give a code but no report. The key length of 5001 is followed by that many
    // bytes, so it is refused for its size and not for a short file. In the last case the first of
    // two entries is whole and stays loaded.
    const Case cases[] = {
        {"one whole entry", BatchedEventsWord(1) + good, 0, "", 1},
        {"a count of 0", BatchedEventsWord(0) + good, -102, "EC", 0},
        {"a count of 251", BatchedEventsWord(251) + good, -102, "EC", 0},
        {"no count", "\x01\x00", -102, "EC", 0},
        {"a key length of 0", BatchedEventsWord(1) + BatchedEventsWord(0), -103, "KL", 0},
        {"a key length of 5001", BatchedEventsWord(1) + BatchedEventsWord(5001) + std::string(5001, ' '),
         -103, "KL", 0},
        {"a short key", BatchedEventsWord(1) + BatchedEventsWord(40) + key.substr(0, 10), -104, "K", 0},
        {"a value length of 0",
         BatchedEventsWord(1) + BatchedEventsWord(static_cast<std::uint32_t>(key.size())) + key +
             BatchedEventsWord(0),
         -105, "VL", 0},
        {"a value length of 5001",
         BatchedEventsWord(1) + BatchedEventsWord(static_cast<std::uint32_t>(key.size())) + key +
             BatchedEventsWord(5001),
         -105, "VL", 0},
        {"a short value",
         BatchedEventsWord(1) + BatchedEventsWord(static_cast<std::uint32_t>(key.size())) + key +
             BatchedEventsWord(30) + "{}",
         -106, "V", 0},
        {"a key that is not JSON", BatchedEventsWord(1) + Entry("{\"data\":", value), -107, "", 0},
        {"a value that is not JSON", BatchedEventsWord(2) + good + Entry(R"({"type":15,"data":{}})", "[1,"),
         -108, "", 1},
        {"a second entry's key length of 5001", BatchedEventsWord(2) + good + BatchedEventsWord(5001), -103,
         "KL", 1},
    };
    for (const Case& c : cases) {
        ovot::TrackingManager::ResetForTests();
        ovot::TrackingManager* tracking = StartConfigured();
        // Written after the start, so that the explicit load below is the one that meets it. The
        // temporary stream closes at the end of the statement, which puts the bytes in the file
        // before the load.
        std::ofstream(PathOf(ovot::kBatchStoreFile), std::ios::binary) << c.file;
        // Reports made before the load are counted first, so only those the load adds are judged.
        const std::size_t reports = mRecorder.Errors().size();
        EXPECT_EQ(tracking->LoadCollectedBatchableEvents(), c.result) << c.what;
        // The file goes after a good load as well as a failed one, so the same entries cannot be
        // loaded a second time.
        EXPECT_FALSE(std::filesystem::exists(PathOf(ovot::kBatchStoreFile))) << c.what;
        EXPECT_EQ(tracking->GetBatchedCount(), c.loaded) << c.what;
        const auto errors = mRecorder.Errors();
        if (c.reason[0] == '\0') {
            EXPECT_EQ(errors.size(), reports) << c.what;
        } else {
            ASSERT_EQ(errors.size(), reports + 1) << c.what;
            EXPECT_EQ(errors.back().code, 57250) << c.what;
            EXPECT_EQ(errors.back().severity, 1) << c.what;
            EXPECT_EQ(errors.back().text, c.reason) << c.what;
        }
    }
}

TEST_F(BatchedEventsTest, WhatTheStoreCouldNotTakeBackIsStoredAsEventsAtThePause) {
    ovot::TrackingManager* tracking = StartConfigured();
    // The kinds run from "1000" to "1250", all four digits long, so their order as text is their
    // order as numbers. One occurrence each stays below the batch size of 2, which leaves 251
    // aggregates waiting.
    for (int kind = 0; kind < 251; ++kind) tracking->AddEvent(15, {std::to_string(1000 + kind)});
    ASSERT_EQ(tracking->GetBatchedCount(), 251u);
    tracking->OnPause();
    const std::string saved = BatchedEventsReadFile(PathOf(ovot::kBatchStoreFile));
    // The decoder refuses a count of 251, so the save stops at 250 entries and the one left over
    // becomes an event at once instead of being lost.
    EXPECT_EQ(saved.substr(0, 4), BatchedEventsWord(250));
    const std::vector<Json::Value> stored = Stored();
    ASSERT_EQ(stored.size(), 1u);
    // The last in map order.
    EXPECT_EQ(stored[0]["data"]["kind"].asString(), "1250");
    EXPECT_EQ(stored[0]["data"]["count"].asInt(), 1);
    tracking->OnResume();
    // The 250 read back from the store join the one stored at the pause.
    EXPECT_EQ(Stored().size(), 251u);
}

TEST_F(BatchedEventsTest, AStoreThatCannotBeWrittenKeepsTheAggregates) {
    ovot::TrackingManager* tracking = StartConfigured();
    // A directory under the store's name makes opening it for writing fail, whatever the rights of
    // the user running the test.
    ASSERT_TRUE(std::filesystem::create_directory(PathOf(ovot::kBatchStoreFile)));
    tracking->AddEvent(14, {"a", 1});
    EXPECT_EQ(tracking->SaveCollectedBatchableEvents(), -101);
    // Memory is emptied only by a save that worked; after this failure the aggregate is still
    // there for the flush below.
    EXPECT_EQ(tracking->GetBatchedCount(), 1u);
    EXPECT_EQ(ErrorCodes().back(), 57249);
    EXPECT_EQ(mRecorder.Errors().back().text, "f:" + PathOf(ovot::kBatchStoreFile));
    // Without an aggregate nothing is touched.
    std::filesystem::remove(PathOf(ovot::kBatchStoreFile));
    EXPECT_EQ(tracking->FlushBatchedEvents(), 1);
    EXPECT_EQ(tracking->SaveCollectedBatchableEvents(), 0);
    EXPECT_FALSE(std::filesystem::exists(PathOf(ovot::kBatchStoreFile)));
}

TEST_F(BatchedEventsTest, AFailedStoreKeepsTheAggregateForTheNextOccurrence) {
    ovot::TrackingManager* tracking = StartConfigured();
    // Two occurrences reach the batch size of 2, which gives the first stored event and leaves no
    // aggregate.
    for (int i = 0; i < 2; ++i) tracking->AddEvent(15, {"x"});
    ASSERT_EQ(Stored().size(), 1u);
    tracking->SetRecordingStopped(true);
    // The call still returns 0 while recording is stopped, so its result does not tell that the
    // occurrence was dropped.
    EXPECT_EQ(tracking->AddEvent(15, {"x"}), 0);
    EXPECT_EQ(tracking->GetBatchedCount(), 0u) << "dropped while recording is stopped";
    tracking->SetRecordingStopped(false);
    // The file cannot be opened: the store of the second pair fails and keeps its count.
    const std::string kept = PathOf("w_ev.kept");
    // Closed before the rename because an open handle follows the file to its new name, and the
    // next event would then be written there without a failure.
    tracking->GetWriteEventsFile().Close();
    std::filesystem::rename(PathOf(ovot::kWriteEventsFile), kept);
    ASSERT_TRUE(std::filesystem::create_directory(PathOf(ovot::kWriteEventsFile)));
    // The first of the pair only opens an aggregate and needs no file; the second reaches the
    // batch size and meets the directory.
    tracking->AddEvent(15, {"x"});
    EXPECT_EQ(tracking->AddEvent(15, {"x"}), -8);
    EXPECT_EQ(ErrorCodes().back(), 57257);
    ASSERT_EQ(tracking->GetBatchedCount(), 1u);
    EXPECT_EQ(tracking->GetCollectedBatchableEvents()[0][1]["count"].asInt(), 2);
    // Reachable again: the third occurrence, above the batch size, stores all three.
    std::filesystem::remove(PathOf(ovot::kWriteEventsFile));
    // The earlier file comes back under its name, so the event stored before the failure is read
    // again as the first of two.
    std::filesystem::rename(kept, PathOf(ovot::kWriteEventsFile));
    EXPECT_EQ(tracking->AddEvent(15, {"x"}), 0);
    EXPECT_EQ(tracking->GetBatchedCount(), 0u);
    const std::vector<Json::Value> stored = Stored();
    ASSERT_EQ(stored.size(), 2u);
    // The two occurrences kept through the failure and the new one make three. The batch size is
    // thus a threshold: a test for exactly 2 would have left this aggregate waiting for good.
    EXPECT_EQ(stored[1]["data"]["count"].asInt(), 3);
    // An aggregate that was never started is not started without being asked.
    const EventValue values[] = {EventValue("y")};
    // With false as the last argument and no aggregate for "y", the call gives 1 and creates
    // nothing.
    EXPECT_EQ(tracking->AddBatchedEvent(15, values, 1, false), 1);
    EXPECT_EQ(tracking->GetBatchedCount(), 0u);
    // Event 99 is not configured, so even a call that may start an aggregate is refused, with -3.
    EXPECT_EQ(tracking->AddBatchedEvent(99, values, 1, true), -3);
}

}  // namespace
