// The event wrapper's writers: the records they append, byte for byte
// through the generated messages, and the line each logs.
#include <gtest/gtest.h>
#include <json/reader.h>
#include <json/value.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "lib/ovot/src/DeviceHelpers.h"
#include "lib/ovot/src/OvotEventWrapper.h"
#include "lib/ovot/src/ProtocolBuffers/OvotEvents.pb.h"
#include "lib/ovot/src/TrackingManager.h"
#include "lib/ovot/src/tests/ClientFixture.h"

namespace {

using ovot::EventValue;

// The parameters are deliberately not in alphabetical order. JSON objects list their members
// sorted by name, so a record shows whether the writer followed the definition (zeta, alpha, mid)
// or the members (alpha, mid, zeta). Type 14 has a batch size, for which the writer keeps the
// members' order.
constexpr const char* kConfiguration = R"({"events": {
  "10": {"name": "unsorted", "params": [{"p": "zeta"}, {"p": "alpha"}, {"p": "mid"}]},
  "14": {"name": "batched", "batch_size": 3, "params": [{"p": "zeta"}, {"p": "alpha"}]}}})";

// Binary mode keeps the record bytes unchanged. A file that cannot be opened reads as empty and so
// as no records.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The messages of the file's records, checked frame by frame.
std::vector<OvotEvents::Event> RawRecords(const std::string& path) {
    const std::string bytes = ReadFile(path);
    std::vector<OvotEvents::Event> records;
    std::size_t at = 0;
    // The loop needs a full header of 8 bytes. A shorter rest at the end leaves the loop early and
    // is caught by the comparison of `at` with the file size below.
    while (at + 8 <= bytes.size()) {
        const auto* header = reinterpret_cast<const std::uint8_t*>(bytes.data() + at);
        // Both numbers are stored lowest byte first. The top byte is widened to 32 unsigned bits
        // before the shift, because a byte is otherwise promoted to a signed int and 24 places
        // could reach its sign bit.
        const std::uint32_t size =
            header[0] | header[1] << 8 | header[2] << 16 | std::uint32_t{header[3]} << 24;
        const std::uint32_t crc =
            header[4] | header[5] << 8 | header[6] << 16 | std::uint32_t{header[7]} << 24;
        // The checks here are EXPECT because the ASSERT macros return without a value and cannot
        // be used in a function that returns one.
        EXPECT_LE(at + 8 + size, bytes.size());
        EXPECT_EQ(ovot::Crc32(bytes.data() + at + 8, size), crc);
        records.emplace_back();
        EXPECT_TRUE(records.back().ParseFromArray(bytes.data() + at + 8, static_cast<int>(size)));
        // The next record begins right behind this message; there is no padding between records.
        at += 8 + size;
    }
    EXPECT_EQ(at, bytes.size()) << "a torn record at the end";
    return records;
}

// A logged event line is a list of members without the braces around it. Adding them gives a
// document the parser takes, so a text that was not escaped properly shows up as a parse error.
Json::Value ParsedObject(const std::string& members) {
    const std::string text = "{" + members + "}";
    Json::CharReaderBuilder builder;
    // The builder hands over ownership of the reader, which the unique_ptr releases.
    const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    Json::Value value;
    std::string errors;
    EXPECT_TRUE(reader->parse(text.data(), text.data() + text.size(), &value, &errors)) << text;
    return value;
}

class RecordWriterTest : public ovot_test::ClientTest {
protected:
    // The lines are counted after Start, because the start-up logs its own launch and device
    // events. A test that uses EventLines has to start the client this way, or those lines would
    // be among its results.
    ovot::TrackingManager* StartConfigured() {
        ovot::TrackingManager* tracking = Start(kConfiguration);
        mStartLines = AllEventLines().size();
        return tracking;
    }
    // Fetched from the current manager at each call, since a reset and a new start leave a
    // reference taken earlier without its owner.
    ovot::RecordFile& File() { return ovot::TrackingManager::GetInstance()->GetWriteEventsFile(); }
    // The records written since the start-up.
    std::vector<OvotEvents::Event> WrittenRecords() {
        std::vector<OvotEvents::Event> records = RawRecords(PathOf(ovot::kWriteEventsFile));
        // The min keeps the erase inside the vector: with fewer records than the start-up wrote,
        // the result is empty and the size check of the test fails.
        records.erase(records.begin(),
                      records.begin() + static_cast<long>(std::min(mStartRecords, records.size())));
        return records;
    }
    // The event lines logged (message type 1) since the start-up.
    std::vector<std::string> EventLines() {
        std::vector<std::string> lines = AllEventLines();
        lines.erase(lines.begin(), lines.begin() + static_cast<long>(std::min(mStartLines, lines.size())));
        return lines;
    }
    std::vector<std::string> AllEventLines() {
        std::vector<std::string> lines;
        for (const auto& line : mRecorder.Lines()) {
            if (line.type == 1) lines.push_back(line.text);
        }
        return lines;
    }
    // The token of the `n`th record written since the start-up, from 1.
    int Token(int n) const { return static_cast<int>(mStartToken) + n; }
    std::size_t mStartLines = 0;
    // The same pointer serves through all restarts of the manager within a test.
    ovot::OvotEventWrapper* mWrapper = ovot::OvotEventWrapper::GetInstance();
};

TEST_F(RecordWriterTest, ValuesAreStoredByTheirTypeAndLogged) {
    StartConfigured();
    // A count of 0 allows a null pointer for the values. The two refused calls further down have a
    // negative count, or a count of 2 without values.
    EXPECT_EQ(mWrapper->Serialize(5, 0, nullptr, File()), 1);
    // One value for each type that EventValue is given here, so each one has to land in its own
    // field of the message. The last text contains a quote to test the escaping in the log.
    const std::vector<EventValue> values{
        3, "a", true, 1.5f, 2.25, -7LL, 9ULL << 40, 4u, EventValue(nullptr), "q\"uote"};
    EXPECT_EQ(mWrapper->Serialize(6, static_cast<int>(values.size()), values.data(), File()), 1);
    EXPECT_EQ(mWrapper->Serialize(7, -1, values.data(), File()), 0);
    EXPECT_EQ(mWrapper->Serialize(7, 2, nullptr, File()), 0);

    const auto records = WrittenRecords();
    // The two refused calls left no record behind.
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].type(), 5);
    EXPECT_EQ(records[0].params_size(), 0);
    const OvotEvents::Event& event = records[1];
    EXPECT_EQ(event.type(), 6);
    ASSERT_EQ(event.params_size(), 10);
    EXPECT_EQ(event.params(0).int_value(), 3);
    EXPECT_EQ(event.params(1).str_value(), "a");
    EXPECT_TRUE(event.params(2).has_bool_value() && event.params(2).bool_value());
    EXPECT_EQ(event.params(3).float_value(), 1.5f);
    EXPECT_EQ(event.params(4).double_value(), 2.25);
    EXPECT_EQ(event.params(5).int64_value(), -7);
    EXPECT_EQ(event.params(6).uint64_value(), 9ULL << 40);
    EXPECT_EQ(event.params(7).uint_value(), 4u);
    // A null text is stored as an empty one.
    EXPECT_TRUE(event.params(8).has_str_value());
    EXPECT_EQ(event.params(8).str_value(), "");
    // The automatic values of a first launch at 60 s of up time.
    EXPECT_EQ(records[0].token(), Token(1));
    EXPECT_EQ(event.token(), Token(2));
    EXPECT_EQ(event.ts(), 1700000000);
    EXPECT_FALSE(event.offline());
    EXPECT_EQ(event.gt(), 0);
    // Without a server's clock the session stamp is the up time in seconds, 60000 ms being 60.
    EXPECT_EQ(event.sts(), 60);
    EXPECT_EQ(event.ses_id(), 1u);
    EXPECT_EQ(event.ses_t(), 1u);
    EXPECT_EQ(event.ver(), "1.2.3");

    const std::vector<std::string> lines = EventLines();
    ASSERT_EQ(lines.size(), 2u);
    // "Auto" lists the automatic values in a fixed order without names: connectivity digit, gt,
    // sts, ses_id, ses_t and version. The leading 1 stands for online, as the record's offline
    // flag is false.
    EXPECT_EQ(lines[0], "\"OvotState\":0,\"InternalTimer\":3000,\"Data\":{\"data\":[],\"type\":5,\"token\":" +
                            std::to_string(Token(1)) + ",\"ts\":1700000000,\"Auto\":[1,0,60,1,1,\"1.2.3\"]}");
    // The texts escaped, the line stays JSON.
    const Json::Value line = ParsedObject(lines[1]);
    EXPECT_EQ(line["Data"]["data"].size(), 10u);
    EXPECT_EQ(line["Data"]["data"][9].asString(), "q\"uote");
    // The bool is logged as 1 here, while an event from JSON logs it as true. 9 << 40 is 9 *
    // 1099511627776 = 9895604649984, which must appear with all its digits.
    EXPECT_NE(lines[1].find("\"data\":[3,\"a\",1,1.5,2.25,-7,9895604649984,4,\"\",\"q\\\"uote\"]"),
              std::string::npos)
        << lines[1];
    EXPECT_TRUE(mRecorder.Logged("[OEW]serialize started."));
    EXPECT_TRUE(mRecorder.Logged("[OEW]serialize success."));
}

TEST_F(RecordWriterTest, JsonEventsFollowTheirDefinitionOrElseTheirMemberOrder) {
    StartConfigured();
    Json::Value document;
    // The members are set out of order, but the JSON object lists them as a, b, big, ver. That is
    // the order in which the parameters of an event without a definition are stored.
    document["data"]["b"] = 2;
    document["data"]["a"] = "x";
    document["data"]["ver"] = "9.9";
    document["data"]["big"] = Json::Int64(1) << 40;
    EXPECT_EQ(mWrapper->SerializeJson(20, document, File()), 1);

    Json::Value configured;
    configured["data"]["alpha"] = 1;
    configured["data"]["mid"] = true;
    configured["data"]["zeta"] = 2.5;
    // An array is no type a parameter can hold. The event is still written, with an empty text in
    // this place and nothing between the commas of the log line.
    configured["data"]["extra"] = Json::Value(Json::arrayValue);
    EXPECT_EQ(mWrapper->SerializeJson(10, configured, File()), 1);
    EXPECT_EQ(mWrapper->SerializeJson(14, configured, File()), 1);
    // Without a data object nothing is written.
    EXPECT_EQ(mWrapper->SerializeJson(20, Json::Value(), File()), 0);
    Json::Value listed;
    // An array as data is refused like a missing one: the writer needs an object whose members
    // have names.
    listed["data"] = Json::Value(Json::arrayValue);
    EXPECT_EQ(mWrapper->SerializeJson(20, listed, File()), 0);

    const auto records = WrittenRecords();
    ASSERT_EQ(records.size(), 3u);
    // Unknown: member order, "ver" the version and no parameter.
    ASSERT_EQ(records[0].params_size(), 3);
    EXPECT_EQ(records[0].params(0).str_value(), "x");
    EXPECT_EQ(records[0].params(1).int_value(), 2);
    EXPECT_EQ(records[0].params(2).int64_value(), std::int64_t{1} << 40);
    EXPECT_EQ(records[0].ver(), "9.9");
    // Configured: its parameters first, in its order, then the others.
    ASSERT_EQ(records[1].params_size(), 4);
    // The definition gives zeta 2.5, alpha 1 and mid true. The member extra is not in it and
    // follows at the end, so no value of the caller is lost.
    EXPECT_EQ(records[1].params(0).double_value(), 2.5);
    EXPECT_EQ(records[1].params(1).int_value(), 1);
    EXPECT_TRUE(records[1].params(2).bool_value());
    EXPECT_TRUE(records[1].params(3).has_str_value());
    EXPECT_EQ(records[1].ver(), "1.2.3");
    // Batched: member order, as the batches are read back.
    ASSERT_EQ(records[2].params_size(), 4);
    // The members in sorted order are alpha, extra, mid, zeta: the first parameter is alpha's 1
    // and the fourth is zeta's 2.5.
    EXPECT_EQ(records[2].params(0).int_value(), 1);
    EXPECT_TRUE(records[2].params(3).has_double_value());
    const std::vector<std::string> lines = EventLines();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_NE(lines[0].find("\"data\":[\"x\",2,1099511627776],\"type\":20"), std::string::npos) << lines[0];
    // The version given with the event replaces the client's in the log line as well as in the
    // record.
    EXPECT_NE(lines[0].find(",\"9.9\"]}"), std::string::npos) << lines[0];
    EXPECT_NE(lines[1].find("\"data\":[2.5,1,true,]"), std::string::npos) << lines[1];
}

TEST_F(RecordWriterTest, AJsonEventMayBringItsOwnTimeAndAutomaticValues) {
    StartConfigured();
    struct Case {
        const char* ts;
        std::int64_t stored;
    };
    // Reading stops at the first character that is not a digit, so "12x5" gives 12 and "abc" gives
    // 0. Text "0" takes the current time, whereas 4294967296 is 2^32, wraps to 0 and is stored so.
    // For the long number, 10^30 modulo 2^32 is 1073741824, and adding 7 gives 1073741831. The
    // last case has 32 characters; its final 0 is cut off, which leaves the same digits.
    const Case cases[] = {
        {"1400000000", 1400000000},
        {"0", 1700000000},
        {"", 1700000000},
        {"INSERT_TS_HERE", 1700000000},
        {"abc", 0},
        {"12x5", 12},
        // Only the first 31 characters count, in 32-bit arithmetic.
        {"4294967296", 0},
        {"1000000000000000000000000000007", 1073741831},
        {"10000000000000000000000000000070", 1073741831},
    };
    for (const Case& c : cases) {
        Json::Value document;
        document["data"]["a"] = 1;
        // The time stands beside the data object, not in it, and is given as text.
        document["ts"] = c.ts;
        EXPECT_EQ(mWrapper->SerializeJson(20, document, File()), 1) << c.ts;
    }
    // Automatic values given with the event replace the client's one by one. The time is a number
    // in this object, unlike the text used above.
    Json::Value automatic;
    automatic["data"]["a"] = 1;
    automatic["auto_ovot_params"]["connectivity"] = true;
    automatic["auto_ovot_params"]["gt"] = 77;
    automatic["auto_ovot_params"]["sts"] = 1400000001u;
    automatic["auto_ovot_params"]["ses_id"] = 5;
    // A value of another type is ignored, so the client's own 1 is stored and the other values
    // given are still taken.
    automatic["auto_ovot_params"]["ses_t"] = "not a number";
    automatic["auto_ovot_params"]["ts"] = 1400000002;
    EXPECT_EQ(mWrapper->SerializeJson(20, automatic, File()), 1);

    const auto records = WrittenRecords();
    ASSERT_EQ(records.size(), std::size(cases) + 1);
    for (std::size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(records[i].ts(), cases[i].stored) << cases[i].ts;
    const OvotEvents::Event& given = records.back();
    // A connectivity of true is stored as offline, the reverse of the digit in the log.
    EXPECT_TRUE(given.offline());
    EXPECT_EQ(given.gt(), 77);
    EXPECT_EQ(given.sts(), 1400000001);
    EXPECT_EQ(given.ses_id(), 5u);
    EXPECT_EQ(given.ses_t(), 1u);
    EXPECT_EQ(given.ts(), 1400000002);
    // The token is not among the values given and still counts on by one for each record.
    EXPECT_EQ(given.token(), Token(static_cast<int>(std::size(cases)) + 1));
    // Offline: the connectivity digit is 0, whatever the manager thinks.
    EXPECT_NE(EventLines().back().find("\"Auto\":[0,77,1400000001,5,1,"), std::string::npos)
        << EventLines().back();
}

TEST_F(RecordWriterTest, TheErrorEventCarriesTheRevisionAndTheReason) {
    StartConfigured();
    // A time of 0 asks for the current one, here 1700000000. The second call passes its own time
    // and finds it unchanged in the record.
    EXPECT_TRUE(mWrapper->SerializeError(57263, "", File(), 0));
    EXPECT_TRUE(mWrapper->SerializeError(57259, "size(0)", File(), 1600000000));
    const auto records = WrittenRecords();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].type(), 51885);
    ASSERT_EQ(records[0].params_size(), 4);
    // The four parameters go by position: a count of 1, the error id, the library's revision as
    // text and the reason.
    EXPECT_EQ(records[0].params(0).int_value(), 1);
    EXPECT_EQ(records[0].params(1).int_value(), 57263);
    EXPECT_EQ(records[0].params(2).str_value(), "792");
    EXPECT_TRUE(records[0].params(3).has_str_value());
    EXPECT_EQ(records[0].ts(), 1700000000);
    EXPECT_EQ(records[1].ts(), 1600000000);
    EXPECT_EQ(records[1].params(3).str_value(), "size(0)");
    EXPECT_NE(EventLines()[0].find("\"data\":[1,57263,\"792\",\"\"],\"type\":51885"), std::string::npos);
    // A closed file: false, and no report (the error route itself writes here).
    ovot::RecordFile closed;
    // A RecordFile that was merely constructed has no file open, so the append has to fail here.
    EXPECT_FALSE(mWrapper->SerializeError(57263, "", closed, 0));
    EXPECT_TRUE(mRecorder.Errors().empty());
}

TEST_F(RecordWriterTest, StoppedRecordingWritesNothingAndAnswersSuccess) {
    ovot::TrackingManager* tracking = StartConfigured();
    ASSERT_EQ(tracking->AddEvent(10, {1, 2, 3}), 0);
    // The size is taken after one event was written and before recording stops, so the comparison
    // below covers all four ways of writing in between.
    const auto size = std::filesystem::file_size(PathOf(ovot::kWriteEventsFile));
    tracking->SetRecordingStopped(true);
    Json::Value document;
    document["data"]["a"] = 1;
    EXPECT_EQ(tracking->AddEvent(10, {1, 2, 3}), 0);
    // Success is 1 for the wrapper's Serialize and SerializeJson but 0 for the manager's AddEvent,
    // so the expected values differ although each call is silently dropped.
    EXPECT_EQ(mWrapper->Serialize(5, 0, nullptr, File()), 1);
    EXPECT_EQ(mWrapper->SerializeJson(20, document, File()), 1);
    EXPECT_TRUE(mWrapper->SerializeError(57263, "", File(), 0));
    EXPECT_EQ(std::filesystem::file_size(PathOf(ovot::kWriteEventsFile)), size);
    tracking->SetRecordingStopped(false);
    EXPECT_EQ(tracking->AddEvent(10, {4, 5, 6}), 0);
    // One event from before the stop and one from after it. Those dropped in between are not kept
    // back and written later.
    EXPECT_EQ(WrittenRecords().size(), 2u);
}

TEST_F(RecordWriterTest, ATornRecordIsCutBeforeTheNextAppend) {
    ovot::TrackingManager* tracking = StartConfigured();
    for (int i = 0; i < 3; ++i) ASSERT_EQ(tracking->AddEvent(10, {i, i, i}), 0);
    // The intact content, start-up records included, serves as the base for each case and as the
    // source of real header bytes.
    const std::string whole = ReadFile(PathOf(ovot::kWriteEventsFile));
    ovot::TrackingManager::ResetForTests();
    struct Case {
        const char* what;
        std::string tail;
    };
    // The tails cover the checks on a record in turn. The first 10 bytes are a full header and two
    // bytes of its message. The size bytes 0x88 0x13 are 0x1388 = 5000, one above the limit. In
    // the last case byte 7 is the top byte of the checksum, so the size in front of it stays
    // valid.
    const Case cases[] = {
        {"half a header", whole.substr(0, 5)},
        {"a header without its message", whole.substr(0, 10)},
        {"a size of 0", std::string(8, '\0') + "message"},
        {"a size over 4999", std::string("\x88\x13\0\0\0\0\0\0", 8)},
        {"a checksum that differs",
         whole.substr(0, 7) + static_cast<char>(whole[7] ^ 1) + whole.substr(8, whole.size() / 3 - 8)},
    };
    // Counted on the intact file, this is also the index at which the first record of the next
    // start must appear.
    const std::size_t wholeRecords = RawRecords(PathOf(ovot::kWriteEventsFile)).size();
    for (const Case& c : cases) {
        // The stream truncates the file, so each case begins with the same records and not with
        // what the case before appended.
        std::ofstream(PathOf(ovot::kWriteEventsFile), std::ios::binary) << whole << c.tail;
        // The start-up appends its own events, so the torn tail has to be gone before this call
        // returns.
        tracking = StartConfigured();
        // Cut back before the start-up's own records were appended.
        const std::vector<OvotEvents::Event> records = RawRecords(PathOf(ovot::kWriteEventsFile));
        // An ASSERT, because the next line uses wholeRecords as an index and needs a record there.
        ASSERT_GT(records.size(), wholeRecords) << c.what;
        // The new launch event directly follows the last whole record: the tail was removed, and
        // none of the good records went with it.
        EXPECT_EQ(records[wholeRecords].type(), ovot::kLaunchEvent) << c.what;
        ASSERT_EQ(tracking->AddEvent(10, {7, 8, 9}), 0);
        const std::vector<Json::Value> events = ovot_test::ReadBackRecords(PathOf(ovot::kWriteEventsFile));
        // One more than before, for the event just added. A tail still in the file would stop the
        // reader there and leave the count short.
        ASSERT_EQ(events.size(), records.size() + 1) << c.what;
        for (const Json::Value& event : events) EXPECT_EQ(ovot_test::ReadErrorOf(event), 0) << c.what;
        EXPECT_EQ(events.back()["data"]["zeta"].asInt(), 7) << c.what;
        // The client has to let go of the file before the next case rewrites it.
        ovot::TrackingManager::ResetForTests();
    }
}

TEST_F(RecordWriterTest, AnEventTooLargeForTheReaderIsRefused) {
    ovot::TrackingManager* tracking = StartConfigured();
    // The text alone is longer than the 4999 bytes a message may have, whatever the other fields
    // add.
    const std::string large(5000, 'x');
    const auto size = std::filesystem::file_size(PathOf(ovot::kWriteEventsFile));
    // The refusal comes back as -8, and the file keeps its size: not even a header was written,
    // which would leave a torn record in the way of later events.
    EXPECT_EQ(tracking->AddEvent(10, {1, large, 3}), -8);
    EXPECT_EQ(std::filesystem::file_size(PathOf(ovot::kWriteEventsFile)), size);
    // With 4900 characters the other fields still fit below the limit. That it is accepted shows
    // the refusal before did not stop the recording.
    EXPECT_EQ(tracking->AddEvent(10, {1, std::string(4900, 'x'), 3}), 0);
    const std::vector<Json::Value> events = WrittenEvents();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0]["data"]["alpha"].asString().size(), 4900u);
}

}  // namespace
