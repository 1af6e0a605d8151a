// The event configuration Init loads, and RecordEvent's checks of each
// occurrence against it.
#include <gtest/gtest.h>
#include <json/value.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "lib/ovot/src/TrackingManager.h"
#include "lib/ovot/src/tests/ClientFixture.h"

namespace {

using ovot::EventValue;

// Ten events, a comment, parameters in no particular order.
constexpr const char* kConfiguration = R"({"events": {
  // The game's own.
  "10": {"name": "three", "params": [{"p": "zeta"}, {"p": "alpha"}, {"p": "mid"}]},
  "11": {"name": "off", "dis": 1, "params": [{"p": "a"}]},
  "12": {"name": "urgent", "prio": true, "params": [{"p": "a"}]},
  "13": {"name": "none", "params": []},
  "14": {"name": "batched", "batch_size": 3, "params": [{"p": "kind"}, {"p": "sum", "batching": 1}]},
  "15": {"name": "batched plain", "batch_size": 2, "params": [{"p": "kind"}]}}})";

class EventConfigurationTest : public ovot_test::ClientTest {};

// The answer tells which stage refused: 1 for the client id or an absent text, 3 for JSON that
// does not parse, 4 and 5 for the root and its "events", 6 to 10 for a single entry. Entries are
// checked completely one after another, so in the last row the missing params of "10" (9) win over
// the null "2" (6).
TEST_F(EventConfigurationTest, InitAnswersWithTheCodeOfTheFirstFault) {
    const std::string good = R"({"events": {"1": {"name": "n", "params": [{"p": "x"}]}}})";
    struct Case {
        const char* what;
        // Fields are separated by colons: the second is the game id, which must be above 0, and
        // the third is the version, which must not be empty. The whole id needs at least 18
        // characters.
        std::string clientId;
        std::string text;
        int code;
    };
    const Case cases[] = {
        {"a client id of 18 characters", "12345678:7:1.2.3:a", good, 0},
        {"a client id of 17 characters", "1234567:7:1.2.3:a", good, 1},
        {"a game id of 0", "2000:0:1.2.3:ios:appstore", good, 1},
        {"a negative game id", "2000:-4:1.2.3:ios:appstore", good, 1},
        {"no version", "2000:7::ios:appstore:store", good, 1},
        {"no text", ovot_test::kClientId, "", 1},
        {"broken JSON", ovot_test::kClientId, R"({"events": {"1": )", 3},
        {"a root that is not an object", ovot_test::kClientId, "[1, 2]", 4},
        {"no \"events\"", ovot_test::kClientId, R"({"evnts": {}})", 4},
        {"no event", ovot_test::kClientId, R"({"events": {}})", 5},
        {"events that are not an object", ovot_test::kClientId, R"({"events": 12})", 5},
        {"a null entry", ovot_test::kClientId, R"({"events": {"1": null}})", 6},
        {"an entry without a name", ovot_test::kClientId, R"({"events": {"1": {"params": []}}})", 7},
        {"a name that is not a text", ovot_test::kClientId, R"({"events": {"1": {"name": 3, "params": []}}})",
         7},
        {"a batch size of 0", ovot_test::kClientId,
         R"({"events": {"1": {"name": "n", "batch_size": 0, "params": []}}})", 8},
        {"a batch size that is a text", ovot_test::kClientId,
         R"({"events": {"1": {"name": "n", "batch_size": "2", "params": []}}})", 8},
        {"no params", ovot_test::kClientId, R"({"events": {"1": {"name": "n"}}})", 9},
        {"params that are not a list", ovot_test::kClientId,
         R"({"events": {"1": {"name": "n", "params": {}}}})", 9},
        {"a reserved parameter name", ovot_test::kClientId,
         R"({"events": {"1": {"name": "n", "params": [{"p": "ver"}]}}})", 10},
        {"a parameter without its name", ovot_test::kClientId,
         R"({"events": {"1": {"name": "n", "params": [{"q": "x"}]}}})", 10},
        {"a metric outside a batched event", ovot_test::kClientId,
         R"({"events": {"1": {"name": "n", "params": [{"p": "x", "batching": 1}]}}})", 10},
        // Key order: "10" comes before "2", so its fault is the one found.
        {"the first entry in key order", ovot_test::kClientId,
         R"({"events": {"2": null, "10": {"name": "n"}}})", 9},
    };
    for (const Case& c : cases) {
        // Each row needs a new manager, because after one success Init answers 0 whatever it is
        // given.
        ovot::TrackingManager::ResetForTests();
        ovot::TrackingManager* tracking = Start();
        EXPECT_EQ(tracking->Init(c.clientId, c.text.data(), c.text.size()), c.code) << c.what;
        EXPECT_EQ(tracking->IsInitialised(), c.code == 0) << c.what;
        // A refused configuration leaves nothing defined.
        EXPECT_EQ(tracking->GetEventConfiguration("1").isNull(), c.code != 0) << c.what;
    }
    // A text refused after one that passed leaves nothing of the earlier one,
    // whichever refusal: one opening with a zero byte as one that does not read.
    for (const std::string& refused : {std::string("\0{}", 3), std::string("{")}) {
        ovot::TrackingManager::ResetForTests();
        ovot::TrackingManager* again = Start();
        // The parser is called directly because Init, once it has succeeded, would return before
        // reading the second text.
        ASSERT_EQ(again->ParseEventParameters(good.data(), good.size()), 0);
        EXPECT_NE(again->ParseEventParameters(refused.data(), refused.size()), 0);
        EXPECT_TRUE(again->GetEventConfiguration("1").isNull()) << refused.size();
    }
    // The parser's faults and a missing "events" are reported; so is a null text.
    ovot::TrackingManager::ResetForTests();
    ovot::TrackingManager* tracking = Start();
    // Reports made during start-up are counted first, so that only those of the next three calls
    // are compared.
    const std::size_t before = ErrorCodes().size();
    EXPECT_EQ(tracking->Init(ovot_test::kClientId, nullptr, 10), 1);
    EXPECT_EQ(tracking->Init(ovot_test::kClientId, "{", 1), 3);
    EXPECT_EQ(tracking->Init(ovot_test::kClientId, "{}", 2), 4);
    const std::vector<int> codes = ErrorCodes();
    // Three refusals leave just two error codes, so a caller has to look at the answer of Init and
    // not rely on a report.
    EXPECT_EQ(std::vector<int>(codes.begin() + static_cast<long>(before), codes.end()),
              (std::vector<int>{57228, 57229}));
    EXPECT_TRUE(mRecorder.Logged("[TM]Failed to validate Params (ret=4)."));
    // Refused, it may be tried again; once initialised it stays so.
    EXPECT_EQ(tracking->Init(ovot_test::kClientId, good.data(), good.size()), 0);
    // Both arguments would be refused by a new manager, yet the answer is 0: the initialised state
    // is tested before them. The getters below show that the first client id is still in force.
    EXPECT_EQ(tracking->Init("short", "{}", 2), 0);
    EXPECT_EQ(tracking->GetGameVersion(), "1.2.3");
    EXPECT_EQ(tracking->GetOgid(), 7);
    EXPECT_EQ(tracking->GetClientId(), ovot_test::kClientId);
    EXPECT_TRUE(mRecorder.Logged("[TM]Init success."));
}

TEST_F(EventConfigurationTest, BatchedEventsWithMetricsAreMarked) {
    ovot::TrackingManager* tracking = Start(kConfiguration);
    // Loading adds this mark to an entry that has a batch size and at least one parameter with
    // "batching", as "sum" in 14. It is the text "true", not a JSON boolean. Event 15 is batched
    // but has no metric, and 10 is not batched.
    EXPECT_EQ(tracking->GetEventConfiguration("14")["batch_smart_D"].asString(), "true");
    EXPECT_FALSE(tracking->GetEventConfiguration("15").isMember("batch_smart_D"));
    EXPECT_FALSE(tracking->GetEventConfiguration("10").isMember("batch_smart_D"));
    // A lookup adds nothing: an unknown id stays unknown.
    EXPECT_TRUE(tracking->GetEventConfiguration("99").isNull());
    // The id is looked up before the values, so the null pointer does not matter here.
    EXPECT_EQ(tracking->RecordEvent(99, nullptr, 0), -3);
}

TEST_F(EventConfigurationTest, EachOccurrenceIsCheckedAgainstItsDefinition) {
    ovot::TrackingManager* tracking = Start();
    // Before Init an event is refused with -1 and reported as 57256, which becomes the first entry
    // of the recorder checked further down.
    EXPECT_EQ(tracking->AddEvent(10, {1, 2, 3}), -1);
    ASSERT_EQ(tracking->Init(ovot_test::kClientId, kConfiguration, std::string(kConfiguration).size()), 0);
    struct Case {
        const char* what;
        int eventId;
        std::vector<EventValue> values;
        // Values missing, with this count given.
        int missingCount;
        int result;
        int error;  // reported, 0 for none
        int severity;
    };
    // The order of the checks shows in the disabled row: its count is wrong too, but it answers -4
    // and reports nothing. Too few values give -5, too many -6. For a wrong count the severity
    // follows the event: 1 for an ordinary one, 0 for a priority one, -1 for a batched one.
    const Case cases[] = {
        {"three for three", 10, {1, "two", 3.5}, -1, 0, 0, 0},
        {"an unknown id", 99, {1}, -1, -3, 57251, 0},
        {"disabled, with the wrong count", 11, {1, 2, 3}, -1, -4, 0, 0},
        {"two for three", 10, {1, 2}, -1, -5, 57253, 1},
        {"four for three", 10, {1, 2, 3, 4}, -1, -6, 57252, 1},
        {"three values missing", 10, {}, 3, -5, 57253, 1},
        {"none for none", 13, {}, 0, 0, 0, 0},
        {"a priority event short of values", 12, {}, -1, -5, 57253, 0},
        {"a batched one short of values", 14, {1}, -1, -5, 57253, -1},
        {"a batched one, folded into its aggregate", 14, {1, 5}, -1, 0, 0, 0},
    };
    for (const Case& c : cases) {
        const std::size_t before = mRecorder.Errors().size();
        // A missingCount of -1 means that the row's own values are passed; 0 or more passes a null
        // pointer with that count. Null with 0 is valid for an event without parameters.
        const bool missing = c.missingCount >= 0;
        const int count = missing ? c.missingCount : static_cast<int>(c.values.size());
        EXPECT_EQ(tracking->RecordEvent(c.eventId, missing ? nullptr : c.values.data(), count), c.result)
            << c.what;
        const auto errors = mRecorder.Errors();
        // A refusal may add one report at most; the assertion also protects the calls to back()
        // below.
        ASSERT_EQ(errors.size(), before + (c.error != 0 ? 1 : 0)) << c.what;
        if (c.error == 0) continue;
        EXPECT_EQ(errors.back().code, c.error) << c.what;
        EXPECT_EQ(errors.back().severity, c.severity) << c.what;
    }
    // The indexes follow the order of the reports: 0 is the call before Init, 1 the unknown id, 2
    // to 4 the three wrong counts of event 10. The disabled event takes no index.
    EXPECT_EQ(mRecorder.Errors()[0].code, 57256);
    EXPECT_EQ(mRecorder.Errors()[1].text, "event:99,config:1.2.3");
    EXPECT_EQ(mRecorder.Errors()[2].text, "event:10,params=3,received=2");
    EXPECT_EQ(mRecorder.Errors()[4].text, "event:10,params=NULL,received=3");

    // Only what passed was written, in order, among the error events the
    // refusals wrote (the log is on); the batched one waits in its aggregate.
    std::vector<Json::Value> written;
    for (const Json::Value& event : WrittenEvents()) {
        if (ovot_test::ReadErrorOf(event) == 0) written.push_back(event);
    }
    // Three rows answered 0, but the one for event 14 was folded into its aggregate, which leaves
    // events 10 and 13.
    ASSERT_EQ(written.size(), 2u);
    EXPECT_EQ(written[0]["type"].asInt(), 10);
    // Values are matched to names in the order of the "params" list, not alphabetically: 1 goes to
    // "zeta", "two" to "alpha" and 3.5 to "mid".
    EXPECT_EQ(written[0]["data"]["zeta"].asInt(), 1);
    EXPECT_EQ(written[0]["data"]["alpha"].asString(), "two");
    EXPECT_EQ(written[0]["data"]["mid"].asDouble(), 3.5);
    EXPECT_EQ(written[1]["type"].asInt(), 13);
    // With the log on, the batched event's refusal became a batched error event.
    std::map<int, Json::Value> aggregates;
    // Each pair holds the event with its type and data first, and the totals second.
    for (const Json::Value& pair : tracking->GetCollectedBatchableEvents())
        aggregates[pair[0]["type"].asInt()] = pair;
    ASSERT_EQ(aggregates.size(), 2u);
    // Only the accepted occurrence {1, 5} counts: 1 is its "kind" and 5 its "sum". The refused {1}
    // left no trace in the total.
    EXPECT_EQ(aggregates[14][1]["sum"].asInt(), 5);
    // Severity -1 sends a report into the batch even with the log on, while the refusals of
    // severity 0 and 1 went to the write file. The id is kept as text.
    EXPECT_EQ(aggregates[51885][0]["data"]["error_tracker_id"].asString(), "57253");
}

TEST_F(EventConfigurationTest, APriorityEventStartsTheNextSend) {
    ovot::TrackingManager* tracking = Start(kConfiguration);
    ASSERT_EQ(tracking->GetInternalTimer(), 3000);
    EXPECT_EQ(tracking->AddEvent(10, {1, 2, 3}), 0);
    EXPECT_EQ(tracking->GetInternalTimer(), 3000);
    EXPECT_EQ(tracking->AddEvent(12, {1}), 0);
    // The timer changes within the call itself; no update has to run in between.
    EXPECT_EQ(tracking->GetInternalTimer(), -1);
}

TEST_F(EventConfigurationTest, AFailedWriteIsReportedAndAnswered) {
    // Every write of the event file fails: the device is full.
    ASSERT_EQ(::symlink("/dev/full", PathOf(ovot::kWriteEventsFile).c_str()), 0);
    // The link has to exist before the start, which opens the write file. Opening /dev/full
    // succeeds and only writing to it fails, so the file counts as open while every record is
    // lost.
    ovot::TrackingManager* tracking = Start(kConfiguration);
    ASSERT_TRUE(tracking->GetWriteEventsFile().IsOpen());
    // The start-up's launch and device events failed the same way.
    ASSERT_EQ(ErrorCodes(), (std::vector<int>{57263, 57263}));
    EXPECT_EQ(tracking->AddEvent(12, {1}), -8);
    // The priority event moves the timer even though its record could not be written.
    EXPECT_EQ(tracking->GetInternalTimer(), -1);
    ASSERT_EQ(ErrorCodes(), (std::vector<int>{57263, 57263, 57263}));
    EXPECT_EQ(mRecorder.Errors().back().text, "event:12,err=1");
    // The severity is 0 because event 12 has priority, as with its wrong count in the test above.
    EXPECT_EQ(mRecorder.Errors().back().severity, 0);
    EXPECT_TRUE(mRecorder.Logged("[OEW]serialize failed."));
    // The file stays usable: the state was cleared.
    EXPECT_EQ(tracking->GetWriteEventsFile().GetState(), 0);

    // A write file that cannot be opened at all: 57257, and nothing written.
    ovot::TrackingManager::ResetForTests();
    // A directory with the write file's name makes opening fail. It needs a folder of its own,
    // since the fixture's still holds the link.
    const kesto_test::TempDir other;
    ASSERT_TRUE(std::filesystem::create_directory(other / ovot::kWriteEventsFile));
    // Start would use the fixture's folder, so its steps are done by hand with a changed host.
    ovot::TrackingHost host = Host();
    host.userFolder = other.Path();
    ovot::SetTrackingHost(host);
    tracking = ovot::TrackingManager::GetInstance();
    // Init depends only on the client id and the configuration; it succeeds without a write file.
    ASSERT_EQ(tracking->Init(ovot_test::kClientId, kConfiguration, std::string(kConfiguration).size()), 0);
    EXPECT_FALSE(tracking->GetWriteEventsFile().IsOpen());
    // The answer is -8 as for a failed write; only the reported code, 57257 instead of 57263,
    // tells the two apart.
    EXPECT_EQ(tracking->AddEvent(13, {}), -8);
    EXPECT_EQ(ErrorCodes().back(), 57257);
    EXPECT_EQ(mRecorder.Errors().back().text, "event:13,v:1.2.3");
}

}  // namespace
