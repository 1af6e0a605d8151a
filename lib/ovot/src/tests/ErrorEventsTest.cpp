// The library's faults as error events: the way each report takes, the
// pending file and the overflow file.
#include <gtest/gtest.h>
#include <json/value.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "lib/ovot/src/ErrorEvents.h"
#include "lib/ovot/src/FileBytes.h"
#include "lib/ovot/src/OvotEventWrapper.h"
#include "lib/ovot/src/TrackingManager.h"
#include "lib/ovot/src/tests/ClientFixture.h"

namespace {

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}
std::string Word(std::uint32_t value) {
    std::string word(4, '\0');
    for (int i = 0; i < 4; ++i) word[i] = static_cast<char>(value >> (8 * i));
    return word;
}
// The pending file's form of one error.
std::string Record(std::uint32_t id, std::uint32_t ts) {
    return Word(id) + Word(ts);
}

class ErrorEventsTest : public ovot_test::ClientTest {
protected:
    ovot::ErrorEventsManager& Errors() { return *ovot::ErrorEventsManager::GetInstance(); }
    // The error ids of the records of `file`.
    std::vector<int> RecordedErrors(const char* file) {
        std::vector<int> ids;
        for (const Json::Value& event : ovot_test::ReadBackRecords(PathOf(file))) {
            if (const int id = ovot_test::ReadErrorOf(event)) ids.push_back(id);
        }
        return ids;
    }
    // The error ids of the batched error event's aggregates, with their counts.
    std::vector<std::pair<int, int>> Aggregated() {
        std::vector<std::pair<int, int>> found;
        for (const Json::Value& pair : ovot::TrackingManager::GetInstance()->GetCollectedBatchableEvents()) {
            if (pair[0]["type"].asInt() != ovot::kErrorEventType) continue;
            found.emplace_back(std::stoi(pair[0]["data"]["error_tracker_id"].asString()),
                               pair[1]["count"].asInt());
        }
        return found;
    }
    // Whether the batched error event has an aggregate of this reason.
    bool AggregatedWith(const std::string& reason) {
        for (const Json::Value& pair : ovot::TrackingManager::GetInstance()->GetCollectedBatchableEvents()) {
            if (pair[0]["type"].asInt() == ovot::kErrorEventType &&
                pair[0]["data"]["reason"].asString() == reason)
                return true;
        }
        return false;
    }
    std::vector<int> PendingIds() {
        std::vector<int> ids;
        const std::string file = ReadFile(PathOf(ovot::kPendingErrorsFile));
        for (std::size_t at = 4; at + 8 <= file.size(); at += 8)
            ids.push_back(
                ovot::GetLittleEndian<std::int32_t>(reinterpret_cast<const std::uint8_t*>(file.data() + at)));
        return ids;
    }
};

TEST_F(ErrorEventsTest, EachReportTakesTheFirstWayThatWorks) {
    struct Case {
        const char* what;
        bool logOn;
        bool instant;
        bool writeFileFull;
        bool overflowFull;
        int severity;
        // Where the report ended up.
        bool aggregated;
        bool inWriteFile;
        bool inOverflow;
        std::size_t pending;
    };
    const Case cases[] = {
        {"the log off: batched", false, false, false, false, 1, true, false, false, 0},
        {"the log on, severity -1: batched", true, false, false, false, -1, true, false, false, 0},
        {"the log on: the write file", true, false, false, false, 1, false, true, false, 0},
        {"the write file full: the overflow file", true, false, true, false, 0, false, false, true, 0},
        {"both full: pending", true, false, true, true, 1, false, false, false, 1},
        // The store of the batched error fails and reports that: that report
        // goes the direct way instead of batching without end, and so does
        // the first one, its batched way having failed.
        {"instant, both full: both reports go pending", false, true, true, true, 1, true, false, false, 2},
    };
    for (const Case& c : cases) {
        ovot::TrackingManager::ResetForTests();
        for (const char* file : {ovot::kWriteEventsFile, ovot::kOverflowErrorsFile, ovot::kPendingErrorsFile})
            std::filesystem::remove(PathOf(file));
        // A device that is full: every write fails.
        if (c.writeFileFull) {
            ASSERT_EQ(::symlink("/dev/full", PathOf(ovot::kWriteEventsFile).c_str()), 0);
        }
        if (c.overflowFull) {
            ASSERT_EQ(::symlink("/dev/full", PathOf(ovot::kOverflowErrorsFile).c_str()), 0);
        }
        mLogOn = c.logOn;
        mSendInstantly = c.instant;
        ovot::TrackingManager* tracking = Start();
        // What the start-up's own failed writes left.
        const std::size_t written = RecordedErrors(ovot::kWriteEventsFile).size();
        const std::size_t overflow = RecordedErrors(ovot::kOverflowErrorsFile).size();
        const std::size_t pending = Errors().GetPendingCount();

        tracking->ReportError(57263, c.severity, "event:%d", 9);
        EXPECT_EQ(AggregatedWith("event:9"), c.aggregated) << c.what;
        const std::vector<int> writtenNow = RecordedErrors(ovot::kWriteEventsFile);
        EXPECT_EQ(writtenNow.size(), written + (c.inWriteFile ? 1 : 0)) << c.what;
        if (c.inWriteFile) {
            EXPECT_EQ(writtenNow.back(), 57263) << c.what;
        }
        const std::vector<int> overflowNow = RecordedErrors(ovot::kOverflowErrorsFile);
        EXPECT_EQ(overflowNow.size(), overflow + (c.inOverflow ? 1 : 0)) << c.what;
        if (c.inOverflow) {
            EXPECT_EQ(overflowNow.back(), 57263) << c.what;
        }
        EXPECT_EQ(Errors().GetPendingCount(), pending + c.pending) << c.what;
        EXPECT_EQ(PendingIds().size(), pending + c.pending) << c.what;
        if (c.instant) {
            EXPECT_EQ(mRecorder.Errors().back().text, "event:51885,err=1") << c.what;
        }
    }
}

TEST_F(ErrorEventsTest, WithTheLogOffASessionStartsFiveErrorsAndFoldsRepeats) {
    mLogOn = false;
    ovot::TrackingManager* tracking = Start(R"({"events": {"1": {"name": "n", "params": []}}})");
    for (int i = 0; i < 6; ++i) tracking->ReportError(57200 + i, 1, "reason %d", i);
    tracking->ReportError(57200, 1, "reason %d", 0);
    EXPECT_EQ(Aggregated(),
              (std::vector<std::pair<int, int>>{{57200, 2}, {57201, 1}, {57202, 1}, {57203, 1}, {57204, 1}}));
    EXPECT_EQ(Errors().GetErrorCounter(), 5u);
    // Nothing took the direct way.
    EXPECT_TRUE(RecordedErrors(ovot::kWriteEventsFile).empty());
    // A resume flushes them as events and starts a new session's count.
    tracking->OnPause();
    tracking->OnResume();
    EXPECT_EQ(RecordedErrors(ovot::kWriteEventsFile), (std::vector<int>{57200, 57201, 57202, 57203, 57204}));
    EXPECT_EQ(Errors().GetErrorCounter(), 0u);
    tracking->ReportError(57205, 1, "%s", "later");
    EXPECT_EQ(Aggregated(), (std::vector<std::pair<int, int>>{{57205, 1}}));
}

TEST_F(ErrorEventsTest, ThePendingFileIsCreatedConvertedAndRewrittenWhole) {
    // A new file is 8000 zero bytes, a count of 0.
    ASSERT_TRUE(ovot::CreatePendingErrorsFile(PathOf("new.dat")));
    EXPECT_EQ(ReadFile(PathOf("new.dat")), std::string(8000, '\0'));
    // No file: created, read, and ends as a count of 0.
    Start();
    EXPECT_EQ(ReadFile(PathOf(ovot::kPendingErrorsFile)), Word(0));
    EXPECT_EQ(Errors().GetPendingCount(), 0u);
    EXPECT_EQ(Errors().GetFirstPending(), nullptr);

    // Two stored errors become overflow records with their time stamps.
    ovot::TrackingManager::ResetForTests();
    std::ofstream(PathOf(ovot::kPendingErrorsFile), std::ios::binary)
        << Word(2) + Record(57263, 1500000000) + Record(57264, 1500000001);
    Start();
    EXPECT_EQ(ReadFile(PathOf(ovot::kPendingErrorsFile)), Word(0));
    const std::vector<Json::Value> overflow = ovot_test::ReadBackRecords(PathOf(ovot::kOverflowErrorsFile));
    ASSERT_EQ(overflow.size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(overflow[i]["type"].asInt(), 51885);
        EXPECT_EQ(ovot_test::ReadErrorOf(overflow[i]), static_cast<int>(57263 + i));
        EXPECT_EQ(overflow[i]["data"]["reason"].asString(), "");
        EXPECT_EQ(overflow[i]["ts"].asUInt(), 1500000000u + i);
    }

    // A count of 1,000,000 with two records present: two, kept pending when
    // there is no overflow file to take them.
    ovot::TrackingManager::ResetForTests();
    std::filesystem::remove(PathOf(ovot::kOverflowErrorsFile));
    ASSERT_TRUE(std::filesystem::create_directory(PathOf(ovot::kOverflowErrorsFile)));
    std::ofstream(PathOf(ovot::kPendingErrorsFile), std::ios::binary)
        << Word(1000000) + Record(57263, 1500000000) + Record(57264, 1500000001) + "\x01\x02";
    Start();
    EXPECT_EQ(Errors().GetPendingCount(), 2u);
    EXPECT_EQ(ReadFile(PathOf(ovot::kPendingErrorsFile)),
              Word(2) + Record(57263, 1500000000) + Record(57264, 1500000001));
    // The send side takes them oldest first.
    ovot::TrackingErrorEvent* first = Errors().GetFirstPending();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetErrorId(), 57263);
    Errors().ClearPending();
    EXPECT_EQ(ReadFile(PathOf(ovot::kPendingErrorsFile)), Word(0));

    // Added and removed: the count goes back to 0.
    Errors().AddPending(57263, "x");
    EXPECT_EQ(ReadFile(PathOf(ovot::kPendingErrorsFile)), Word(1) + Record(57263, 1700000000));
    Errors().RemoveFirstPending();
    EXPECT_EQ(ReadFile(PathOf(ovot::kPendingErrorsFile)), Word(0));

    // A count that cannot be read: taken as empty and emptied.
    ovot::TrackingManager::ResetForTests();
    std::ofstream(PathOf(ovot::kPendingErrorsFile), std::ios::binary) << "\x05";
    Start();
    EXPECT_EQ(Errors().GetPendingCount(), 0u);
    EXPECT_EQ(ReadFile(PathOf(ovot::kPendingErrorsFile)), "");
}

TEST_F(ErrorEventsTest, TheOverflowFileMovesOnlyWhenItHoldsRecordsAndTheTargetIsFree) {
    Start();
    const std::string target = PathOf("r_errors.dat");
    // Empty: nothing to move.
    EXPECT_FALSE(Errors().MoveFullErrorsFile(target));
    ASSERT_TRUE(
        ovot::OvotEventWrapper::GetInstance()->SerializeError(57263, "x", Errors().GetOverflowStream(), 0));
    std::ofstream(target) << "taken";
    EXPECT_FALSE(Errors().MoveFullErrorsFile(target));
    EXPECT_EQ(RecordedErrors(ovot::kOverflowErrorsFile), std::vector<int>{57263});
    EXPECT_FALSE(Errors().MoveFullErrorsFile(""));
    std::filesystem::remove(target);
    EXPECT_TRUE(Errors().MoveFullErrorsFile(target));
    EXPECT_EQ(RecordedErrors("r_errors.dat"), std::vector<int>{57263});
    EXPECT_TRUE(
        mRecorder.Logged("[EM]Success rename( " + PathOf(ovot::kOverflowErrorsFile) + ", " + target + " )."));
    // A new overflow file takes the next records.
    EXPECT_TRUE(Errors().GetOverflowStream().IsOpen());
    EXPECT_EQ(std::filesystem::file_size(PathOf(ovot::kOverflowErrorsFile)), 0u);
}

TEST_F(ErrorEventsTest, AnErrorEventsUploadFormCarriesTheClientsState) {
    // Without a client.
    ovot::TrackingErrorEvent lone(57263, 1500000000, "");
    Json::Value data = lone.GetData();
    EXPECT_EQ(data["type"].asInt(), 51885);
    EXPECT_EQ(data["token"].asInt(), 0);
    EXPECT_EQ(data["ts"].asUInt(), 1500000000u);
    EXPECT_EQ(data["data"]["reason"].asString(), "-");
    EXPECT_EQ(data["data"]["ovot_revision"].asString(), "not set");
    EXPECT_EQ(data["data"]["ver"].asString(), "0.0.0");
    EXPECT_EQ(data["data"]["gt"], Json::Value(0u));
    // With one: its version, session and stamp.
    Start(R"({"events": {"1": {"name": "n", "params": []}}})");
    ovot::TrackingErrorEvent event(57264, 1500000001, "why");
    data = event.GetData();
    EXPECT_EQ(data["data"]["error_tracker_id"].asInt(), 57264);
    EXPECT_EQ(data["data"]["reason"].asString(), "why");
    EXPECT_EQ(data["data"]["ovot_revision"].asString(), "792");
    EXPECT_EQ(data["data"]["ver"].asString(), "1.2.3");
    EXPECT_EQ(data["data"]["ses_id"], Json::Value(1u));
    EXPECT_EQ(data["data"]["sts"], Json::Value(60u));
    EXPECT_EQ(data["data"]["connectivity"].asInt(), 100068);
    EXPECT_EQ(data["data"]["count_sb"].asInt(), 1);
    // The offsets are those of no file.
    event.SetStartOffset(7);
    EXPECT_EQ(event.GetStartOffSet(), 0);
    EXPECT_EQ(event.GetEndOffset(), 0);
}

TEST(TrackingErrorEventTest, TheFileFormIsEightBytesAndTheEndLeavesThePositionAlone) {
    std::FILE* file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(ovot::TrackingErrorEvent(57263, 1500000000, "not stored").WriteTo(file), 1);
    EXPECT_EQ(std::ftell(file), 8);
    std::rewind(file);
    ovot::TrackingErrorEvent read;
    EXPECT_EQ(read.ReadFrom(file), 1);
    EXPECT_EQ(read.GetErrorId(), 57263);
    EXPECT_EQ(read.GetTimeStamp(), 1500000000);
    EXPECT_EQ(read.GetReason(), "");
    EXPECT_EQ(read.ReadFrom(file), 0);
    EXPECT_EQ(std::ftell(file), 8);
    // A short record.
    std::fwrite("\x01\x02\x03", 1, 3, file);
    std::fseek(file, 8, SEEK_SET);
    EXPECT_EQ(read.ReadFrom(file), 0);
    std::fclose(file);
    EXPECT_EQ(read.ReadFrom(nullptr), 0);
    EXPECT_EQ(read.WriteTo(nullptr), 0);
}

}  // namespace
