// The event wrapper's reader: records of the read file back as the JSON form
// the upload carries, and the error events that stand where a record cannot
// be read.
#include <gtest/gtest.h>
#include <json/value.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "lib/ovot/src/DeviceHelpers.h"
#include "lib/ovot/src/OvotEventWrapper.h"
#include "lib/ovot/src/ProtocolBuffers/OvotEvents.pb.h"
#include "lib/ovot/src/StateFiles.h"
#include "lib/ovot/src/TrackingManager.h"
#include "lib/ovot/src/tests/ClientFixture.h"

namespace {

using ovot::EventValue;

// Parameters deliberately out of order; a batched event with a metric, one
// without, and the launch event of older records.
constexpr const char* kConfiguration = R"({"events": {
  "700": {"name": "unsorted", "params": [{"p": "zeta"}, {"p": "alpha"}, {"p": "mid"}]},
  "14": {"name": "batched", "batch_size": 5, "params": [{"p": "kind"}, {"p": "sum", "batching": 1}]},
  "15": {"name": "batched plain", "batch_size": 5, "params": [{"p": "kind"}]},
  "51856": {"name": "launch", "params": [{"p": "crash_detection"}, {"p": "launch_type"},
            {"p": "time_between_sessions"}, {"p": "time_spent"}]}}})";

// Builds a record as it lies in the file: four bytes of message size, four of checksum, both
// lowest byte first, then the message. The checksum is a parameter of its own, so the frame is
// built without looking at whether it matches the message.
std::string Framed(const std::string& message, std::uint32_t crc) {
    std::string record(8, '\0');
    const auto size = static_cast<std::uint32_t>(message.size());
    for (int i = 0; i < 4; ++i) {
        // The cast keeps the lowest byte of the shifted number. A size of 5000 (0x1388) gives
        // 0x88, 0x13, 0, 0.
        record[i] = static_cast<char>(size >> (8 * i));
        record[4 + i] = static_cast<char>(crc >> (8 * i));
    }
    return record + message;
}
// The checksum covers the message alone, not the size field. Framed("") is therefore a bare header
// of 8 bytes with size 0.
std::string Framed(const std::string& message) {
    return Framed(message, ovot::Crc32(message.data(), message.size()));
}

// Fills the automatic values with fixed numbers that differ from the client's own, so a test can
// see that the reader reports what the record holds. The version is left unset.
OvotEvents::Event RecordReaderStored(int type, int token) {
    OvotEvents::Event event;
    event.set_type(type);
    event.set_token(token);
    event.set_ts(1500000000);
    // A stored offline flag comes back as connectivity 100067; events recorded online show 100068.
    event.set_offline(true);
    event.set_gt(42);
    event.set_sts(1400000000);
    event.set_ses_id(3);
    event.set_ses_t(17);
    return event;
}
// Values are stored by position without names. The reader takes the names from the definition in
// force when it reads, so the order of `values` has to follow that definition.
std::string IntsRecord(int type, int token, std::vector<int> values) {
    OvotEvents::Event event = RecordReaderStored(type, token);
    for (int value : values) event.add_params()->set_int_value(value);
    return Framed(event.SerializeAsString());
}

class RecordReaderTest : public ovot_test::ClientTest {
protected:
    // A client started over a read file of `bytes`.
    ovot::TrackingManager* StartReading(const std::string& bytes) {
        // The running client is dropped before its read file is replaced. The temporary stream
        // closes at the end of its statement, so the bytes are on disk before Start opens the
        // file.
        ovot::TrackingManager::ResetForTests();
        std::ofstream(PathOf(ovot::kReadEventsFile), std::ios::binary) << bytes;
        return Start(kConfiguration);
    }
    // The event is held by value because the wrapper has just one last event, which the next
    // Deserialize replaces.
    struct Read {
        Json::Value event;
        bool failed;
    };
    // Every result of the read file, until the reader has nothing more.
    std::vector<Read> ReadAll(ovot::TrackingManager* tracking) {
        std::vector<Read> results;
        // An error event counts as a result too, so the loop runs on past a bad record as long as
        // the reader does. The limit of 20 ends the test if the reader ever stops advancing.
        while (results.size() < 20 && mWrapper->Deserialize("", tracking->GetReadEventsFile()))
            results.push_back({mWrapper->GetLastReadEvent(), mWrapper->IsReadFailed()});
        return results;
    }
    // The wrapper is reached through one pointer for the whole test, also after the manager was
    // reset and started again.
    ovot::OvotEventWrapper* mWrapper = ovot::OvotEventWrapper::GetInstance();
};

TEST_F(RecordReaderTest, EventsComeBackUnderTheirNamesAfterTheFilesRotate) {
    mOnline.initialized = true;
    ovot::TrackingManager* tracking = Start(kConfiguration);
    // The start-up has already used tokens for its own events. Taking the number here makes the
    // three events below token + 1 to token + 3.
    const int token = static_cast<int>(mStartToken);
    // Before the server's clock is known the session stamp counts up time (60 s).
    ASSERT_EQ(tracking->AddEvent(700, {"z", 1, 2.5}), 0);
    ASSERT_TRUE(mOnline.Locate());
    tracking->UpdateConnectivity();
    ASSERT_TRUE(mOnline.Reply(0, 1400000000));
    tracking->UpdateConnectivity();
    ASSERT_EQ(tracking->GetServerTime(), 1400000000);
    // An unsigned number and a bool are used to see that the value types survive storing and
    // reading, not just their text.
    ASSERT_EQ(tracking->AddEvent(700, {"y", 2u, false}), 0);
    Json::Value document;
    // The members are set in neither the definition's nor the alphabetical order, so reading them
    // back by name depends on the writer having sorted them by the definition. The number for
    // alpha does not fit 32 bits.
    document["data"]["mid"] = "m";
    document["data"]["zeta"] = 5;
    document["data"]["alpha"] = Json::Int64(-3000000000LL);
    ASSERT_EQ(mWrapper->SerializeJson(700, document, tracking->GetWriteEventsFile()), 1);

    // The write file becomes the read file; the next run reads it, 30 s later.
    ovot::TrackingManager::ResetForTests();
    // The rename comes after the reset, when the client no longer writes to the file, and before
    // the next Start, which opens it for reading.
    std::filesystem::rename(PathOf(ovot::kWriteEventsFile), PathOf(ovot::kReadEventsFile));
    const auto size = static_cast<std::int32_t>(std::filesystem::file_size(PathOf(ovot::kReadEventsFile)));
    // An up time above the first run's 60 s keeps both runs in the same boot. That is what allows
    // a stamp counted in up time to be placed on the server's clock later.
    mUpTime = 90000;
    mNow = 1700000030;
    tracking = Start(kConfiguration);
    EXPECT_EQ(tracking->GetReadFileSize(), size);
    ASSERT_TRUE(mOnline.Locate());
    tracking->UpdateConnectivity();
    ASSERT_TRUE(mOnline.Reply(0, 1400000100));
    tracking->UpdateConnectivity();

    // The first run's own launch and device events come first.
    std::vector<Read> read = ReadAll(tracking);
    ASSERT_EQ(read.size(), 5u);
    EXPECT_EQ(read[0].event["type"].asInt(), ovot::kLaunchEvent);
    EXPECT_EQ(read[1].event["type"].asInt(), ovot::kDeviceEvent);
    // Dropping the two start-up events makes index 0 to 2 the three events of type 700.
    read.erase(read.begin(), read.begin() + 2);
    const Json::Value& first = read[0].event;
    EXPECT_EQ(first["type"].asInt(), 700);
    EXPECT_EQ(first["token"].asInt(), token + 1);
    EXPECT_EQ(first["ts"].asUInt(), 1700000000u);
    // This object is compared as a whole, so an additional member or another number type in the
    // event fails the test. That is why signed and unsigned values are told apart below.
    Json::Value expected;
    expected["zeta"] = "z";
    expected["alpha"] = 1;
    expected["mid"] = 2.5;
    expected["ver"] = "1.2.3";
    expected["connectivity"] = 100068;
    expected["gt"] = 0;
    // Up time 60 s, moved onto the server's clock: 1400000100 - 90 + 60.
    expected["sts"] = 1400000070u;
    expected["ses_id"] = 1u;
    expected["ses_t"] = 1u;
    EXPECT_EQ(first["data"], expected) << first.toStyledString();
    // Stamped on the server's clock: kept.
    EXPECT_EQ(read[1].event["data"]["sts"].asUInt(), 1400000000u);
    EXPECT_EQ(read[1].event["data"]["alpha"].asUInt(), 2u);
    EXPECT_EQ(read[1].event["data"]["mid"], Json::Value(false));
    // Written from JSON in the definition's order, read back by name.
    EXPECT_EQ(read[2].event["data"]["zeta"].asInt(), 5);
    // asString gives the same text for a number and for a string, so this line checks the digits
    // and leaves the JSON type open.
    EXPECT_EQ(read[2].event["data"]["alpha"].asString(), "-3000000000");
    EXPECT_EQ(read[2].event["data"]["mid"].asString(), "m");
    EXPECT_EQ(read[2].event["token"].asInt(), token + 3);
    for (const Read& r : read) EXPECT_FALSE(r.failed);
    EXPECT_TRUE(mWrapper->IsReadFinished());
    // The offset counts bytes from the start of the file and stands at its end once the last
    // record has been taken.
    EXPECT_EQ(mWrapper->GetReadOffset(), size);
    EXPECT_EQ(mWrapper->GetLastReadToken(), token + 3);
}

TEST_F(RecordReaderTest, TheServersCorrectionMovesTheStampsOfTheSessionsStart) {
    // The previous run in this boot knew the server's clock: 10 s before now.
    ASSERT_TRUE(ovot::SaveTimeData(mDir.Path(), ovot::TimeValues{50000, 1400000000, 50, 40000}));
    mOnline.initialized = true;
    ovot::TrackingManager* tracking = Start(kConfiguration);
    // The stored session ended at 50 s of up time and this one starts at 60 s. On the old clock
    // the session's start is therefore 1400000000 + 10 = 1400000010.
    ASSERT_EQ(tracking->GetTimeBetweenSessions(), 10);
    // The third value, 7, is deliberately not the real gap. It does not come back: the reader puts
    // the session's own gap in its place.
    ASSERT_EQ(tracking->AddEvent(51856, {100006, 100003, 7, 12}), 0);
    // Older launch events had just the first two parameters. Serialize is called directly to store
    // such a short record.
    const std::vector<EventValue> older{100006, 100003};
    ASSERT_EQ(mWrapper->Serialize(51856, 2, older.data(), tracking->GetWriteEventsFile()), 1);
    // The server's clock is 490 s ahead of the one the stamps were counted on.
    ASSERT_TRUE(mOnline.Locate());
    tracking->UpdateConnectivity();
    // The reply says 1400000500 where the client had counted 1400000010, which gives the
    // correction of 490 s.
    ASSERT_TRUE(mOnline.Reply(0, 1400000500));
    tracking->UpdateConnectivity();
    ASSERT_EQ(tracking->AddEvent(700, {1, 2, 3}), 0);

    const std::vector<Json::Value> read = WrittenEvents();
    ASSERT_EQ(read.size(), 3u);
    // The record was stored with 1400000010 and is moved by 490 while it is read; the bytes in the
    // file stay as they were.
    EXPECT_EQ(read[0]["data"]["sts"].asUInt(), 1400000500u);
    // The gap before the session, 10 s, in minutes rounded up.
    EXPECT_EQ(read[0]["data"]["time_between_sessions"].asUInt(), 1u);
    EXPECT_EQ(read[0]["data"]["time_spent"].asInt(), 12);
    EXPECT_EQ(read[1]["data"]["crash_detection"].asInt(), 100006);
    EXPECT_EQ(read[1]["data"]["launch_type"].asInt(), 100003);
    EXPECT_EQ(read[1]["data"]["time_between_sessions"].asString(), "not set");
    EXPECT_EQ(read[1]["data"]["time_spent"].asString(), "not set");
    EXPECT_EQ(read[1]["data"]["sts"].asUInt(), 1400000500u);
    // Stamped on the new clock: outside the correction's range.
    EXPECT_EQ(read[2]["data"]["sts"].asUInt(), 1400000500u);
}

TEST_F(RecordReaderTest, ARecordThatCannotBeReadBecomesAnErrorEvent) {
    OvotEvents::Event batched = RecordReaderStored(14, 2);
    // The values of a batched event have no names in the record. For type 14, which has a metric,
    // they are read as count_sb 5, kind 1 and sum 11, with a count of 1 added. For type 15 the
    // first value is the count instead, and count_sb is added as 1.
    for (int value : {5, 1, 11}) batched.add_params()->set_int_value(value);
    OvotEvents::Event plain = RecordReaderStored(15, 2);
    for (int value : {5, 2}) plain.add_params()->set_int_value(value);
    // A message of exactly 4999 bytes.
    OvotEvents::Event largest = RecordReaderStored(700, 2);
    largest.add_params()->set_int_value(1);
    largest.add_params()->set_str_value(std::string(4960, 'x'));
    largest.add_params()->set_int_value(3);
    // The padding hits 4999 exactly because each x adds one byte: with a text between 4960 and
    // 4999 characters long, the length fields in front of it keep their size of two bytes.
    largest.mutable_params(1)->mutable_str_value()->append(4999 - largest.ByteSizeLong(), 'x');
    ASSERT_EQ(largest.ByteSizeLong(), 4999u);
    std::string flipped = IntsRecord(700, 2, {1, 2, 3});
    // Index 12 lies behind the 8 header bytes, so the message changes while the checksum still
    // belongs to the old one.
    flipped[12] = static_cast<char>(flipped[12] ^ 0x10);
    // Framed later with a matching checksum, so this record passes the checks on size and checksum
    // and fails in the parser.
    const std::string unparsable = "\x0a\x05\x01";

    struct Case {
        const char* what;
        std::string record;
        // Followed by a good record of token 9, unless it is cut short at the file's end.
        bool last;
        int error;  // 0: an event
        const char* reason;
        // True where the reader gives up on the rest of the file. False where the frame was
        // intact, so that the reader knows where the next record begins and goes on.
        bool stops;
        Json::Value data;  // the members to find, for an event
    };
    Json::Value notSet;
    notSet["crash_detection"] = 100006;
    notSet["time_between_sessions"] = "not set";
    notSet["time_spent"] = "not set";
    Json::Value smart;
    smart["count"] = 1;
    smart["count_sb"] = 5;
    smart["kind"] = 1;
    smart["sum"] = 11;
    Json::Value counted;
    counted["count"] = 5;
    counted["count_sb"] = 1;
    counted["kind"] = 2;
    // The long text for alpha is left out; finding zeta and mid on both sides of it is enough to
    // show that the message was read to its end.
    Json::Value whole;
    whole["zeta"] = 1;
    whole["mid"] = 3;
    // The cut records end inside a field: 2 of 4 size bytes, 1 of 4 checksum bytes, and 11 - 8 = 3
    // of 6 message bytes, which is the "(3/6)" in the reason. A size of 5000 is one above the
    // largest allowed.
    const Case cases[] = {
        {"a flipped message byte", flipped, false, 57262, "CRC", true, {}},
        {"a size of 0", Framed(""), false, 57259, "size(0)", true, {}},
        {"a size of 5000", Framed(std::string(5000, 'x')), false, 57259, "size(5000)", true, {}},
        {"a size cut short", std::string("\x05\x00", 2), true, 57259, "error:6", true, {}},
        {"a checksum cut short", std::string("\x05\x00\x00\x00\x01", 5), true, 57260, "error:6", true, {}},
        {"a message cut short", Framed("abcdef").substr(0, 11), true, 57262, "error:6 (3/6)", true, {}},
        {"a message that does not parse", Framed(unparsable), false, 57262, "P", false, {}},
        {"a type without a definition",
         IntsRecord(99, 2, {1}),
         false,
         57265,
         "event:99,config:1.2.3",
         false,
         {}},
        {"a count that differs",
         IntsRecord(700, 2, {1, 2}),
         false,
         57266,
         "e:700,c:1.2.3,ex:3,s:2",
         false,
         {}},
        {"the largest message", Framed(largest.SerializeAsString()), false, 0, "", false, whole},
        {"an older launch event", IntsRecord(51856, 2, {100006, 100003}), false, 0, "", false, notSet},
        {"a batched event with metrics", Framed(batched.SerializeAsString()), false, 0, "", false, smart},
        {"a batched event without", Framed(plain.SerializeAsString()), false, 0, "", false, counted},
    };
    // Token 9 and the values 7 to 9 occur in none of the cases, so this record cannot be mistaken
    // for the one under test.
    const std::string good = IntsRecord(700, 9, {7, 8, 9});
    for (const Case& c : cases) {
        // Nothing may follow a record that is cut short, because the bytes of the next one would
        // fill up the missing field and turn it into another error.
        ovot::TrackingManager* tracking = StartReading(c.last ? c.record : c.record + good);
        const std::vector<Read> read = ReadAll(tracking);
        const std::size_t expected = c.stops ? 1 : 2;
        ASSERT_EQ(read.size(), expected) << c.what;
        const Json::Value& first = read[0].event;
        EXPECT_EQ(read[0].failed, c.stops) << c.what;
        EXPECT_EQ(ovot_test::ReadErrorOf(first), c.error) << c.what;
        if (c.error != 0) {
            EXPECT_EQ(first["data"]["reason"].asString(), c.reason) << c.what;
            // No definition or the wrong count: the package takes no event without a type.
            const bool typed = c.error != 57265 && c.error != 57266;
            EXPECT_EQ(first.isMember("type"), typed) << c.what;
            if (typed) {
                // In an error event the type is a text, while stored events carry a number, hence
                // the comparison with a string value.
                EXPECT_EQ(first["type"], Json::Value("51885")) << c.what;
            }
        } else {
            for (const std::string& name : c.data.getMemberNames())
                EXPECT_EQ(first["data"][name], c.data[name]) << c.what << ": " << name;
            EXPECT_EQ(first["data"]["connectivity"].asInt(), 100067) << c.what;
            EXPECT_EQ(first["data"]["ses_t"].asUInt(), 17u) << c.what;
            EXPECT_EQ(first["token"].asInt(), 2) << c.what;
        }
        if (c.stops) {
            // After giving up, the reader puts its offset at the file's end, so the good record
            // behind the damaged one is not read.
            EXPECT_EQ(mWrapper->GetReadOffset(), tracking->GetReadFileSize()) << c.what;
        } else {
            EXPECT_EQ(read[1].event["token"].asInt(), 9) << c.what;
            EXPECT_EQ(read[1].event["data"]["alpha"].asInt(), 8) << c.what;
        }
    }
}

TEST_F(RecordReaderTest, AnErrorEventCarriesTheClientsStateAndCountsOnFromTheLastToken) {
    ovot::TrackingManager* tracking = Start(kConfiguration);
    // These four events move the token on before the restart, so the token checked at the end
    // cannot be that of a client counting from 0.
    for (int i = 0; i < 4; ++i) ASSERT_EQ(tracking->AddEvent(700, {i, i, i}), 0);
    tracking = StartReading(Framed(""));
    // The clock is moved after the start, so the ts at the end shows that an error event is
    // stamped when the record is read.
    mNow = 1700000100;
    ASSERT_TRUE(mWrapper->Deserialize("", tracking->GetReadEventsFile()));
    // Compared as a whole, number types included: here gt is unsigned, where an event read from a
    // record has it signed. The session id is 2 because this is the second start on the folder.
    Json::Value expected;
    expected["connectivity"] = 100068;
    expected["count_sb"] = 1;
    expected["count"] = 1;
    expected["gt"] = 0u;
    // Up time seconds with no server clock: the stamp counts from 0.
    expected["sts"] = 0u;
    expected["ver"] = "";
    expected["ses_id"] = 2u;
    expected["ses_t"] = 1u;
    expected["error_tracker_id"] = 57259;
    expected["ovot_revision"] = "792";
    expected["reason"] = "size(0)";
    const Json::Value event = mWrapper->GetLastReadEvent();
    EXPECT_EQ(event["data"], expected) << event.toStyledString();
    // Counted on from the markers' token.
    EXPECT_EQ(event["token"].asInt(), static_cast<int>(mStartToken) + 1);
    EXPECT_EQ(event["ts"].asUInt(), 1700000100u);
}

TEST_F(RecordReaderTest, AnEmptyOrFinishedReadFileGivesNothing) {
    ovot::TrackingManager* tracking = StartReading("");
    EXPECT_FALSE(mWrapper->Deserialize("", tracking->GetReadEventsFile()));
    EXPECT_TRUE(mWrapper->IsReadFinished());

    // Both records have the same length, since their tokens and values are small numbers that take
    // one byte each. Half of the total size is therefore the start of the second.
    const std::string two = IntsRecord(700, 1, {1, 2, 3}) + IntsRecord(700, 2, {4, 5, 6});
    tracking = StartReading(two);
    // Setting the flag also moves the offset to the end, so both unread records are skipped and
    // Deserialize returns false.
    mWrapper->SetReadFinished(true);
    EXPECT_EQ(mWrapper->GetReadOffset(), static_cast<std::int32_t>(two.size()));
    EXPECT_FALSE(mWrapper->Deserialize("", tracking->GetReadEventsFile()));
    EXPECT_TRUE(mWrapper->IsReadFinished());
    // Back to where the second record begins.
    mWrapper->SetReadOffset(static_cast<std::int32_t>(two.size() / 2));
    // Moving the offset back is enough to make the file readable again, although it was marked
    // finished before.
    ASSERT_TRUE(mWrapper->Deserialize("", tracking->GetReadEventsFile()));
    EXPECT_EQ(mWrapper->GetLastReadEvent()["data"]["zeta"].asInt(), 4);
    // The last record has been handed out, but the file does not yet count as finished.
    EXPECT_FALSE(mWrapper->IsReadFinished());
    // No read file at all.
    ovot::TrackingManager::ResetForTests();
    // The file is deleted after the reset and before the next Start, so that start finds none to
    // open. The client still starts; it reports a size of -1 and the reader answers false.
    std::filesystem::remove(PathOf(ovot::kReadEventsFile));
    tracking = Start(kConfiguration);
    EXPECT_FALSE(tracking->GetReadEventsFile().IsOpen());
    EXPECT_EQ(tracking->GetReadFileSize(), -1);
    EXPECT_FALSE(mWrapper->Deserialize("", tracking->GetReadEventsFile()));
}

}  // namespace
