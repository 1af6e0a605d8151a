// The send cycle's answers from the server: the acknowledgement's position
// moving the read and sent offsets, and the server's codes for a package it
// did not take.
#include <gtest/gtest.h>
#include <utime.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "lib/ovot/src/ErrorEvents.h"
#include "lib/ovot/src/EventPackage.h"
#include "lib/ovot/src/OvotEventWrapper.h"
#include "lib/ovot/src/StateFiles.h"
#include "lib/ovot/src/TrackingManager.h"
#include "lib/ovot/src/tests/ClientFixture.h"

namespace {

// Drives the tracking client through its send cycle on real files, with the server's answers
// handed in as strings or codes. An added event goes to the write file, a rotation turns that file
// into the read file, and filling a package advances the read offset through it. An
// acknowledgement then moves the sent offset, which decides whether the read file may be replaced.
// The manager, the event wrapper and the error list are shared instances, so the table tests reset
// the client before each row. Modification times are set by hand because the client recognises a
// read file by its second.
constexpr std::int32_t kFileTime = 1400000000;
// One event of type 14 stays in the batch, since its batch size is 3, while an event of type 20 is
// written at once. The tests use the pair to have something in both places.
constexpr const char* kSendCycleConfiguration = R"({"events": {
  "14": {"name": "metric", "batch_size": 3, "params": [{"p": "kind"}, {"p": "sum", "batching": 1}]},
  "20": {"name": "plain", "params": [{"p": "kind"}]}}})";

class SendCycleTest : public ovot_test::ClientTest {
protected:
    // Started with the offsets stored and a read file of `fileTime` (0: none).
    ovot::TrackingManager* StartAt(std::uint32_t sent, std::uint32_t read, std::int32_t fileTime) {
        // The marker and read files must exist before Start, which picks the offsets and the read
        // file's time up from them. Each temporary stream closes at the end of its statement, so
        // the bytes are on file by then.
        ovot::Markers markers;
        markers.token = 5;
        markers.l_So = sent;
        markers.l_Ro = read;
        std::uint8_t record[ovot::kMarkersSize];
        ovot::EncodeMarkers(markers, record);
        std::ofstream(PathOf(ovot::kMarkersFile), std::ios::binary)
            .write(reinterpret_cast<const char*>(record), sizeof record);
        if (fileTime != 0) {
            // An empty file is enough here, as only its presence and its time count. The time is
            // set after the stream has closed, so that creating the file can't replace it.
            std::ofstream(PathOf(ovot::kReadEventsFile)) << "";
            const utimbuf times{fileTime, fileTime};
            EXPECT_EQ(::utime(PathOf(ovot::kReadEventsFile).c_str(), &times), 0);
        }
        ovot::TrackingManager* tracking = Start(kSendCycleConfiguration);
        EXPECT_EQ(tracking->GetReadFileTime(), fileTime);
        return tracking;
    }
    // One step of filling, as the cycle takes it: reading from the read offset.
    int Fill(ovot::EventPackage& package) {
        ovot::TrackingManager* tracking = ovot::TrackingManager::GetExisting();
        // The wrapper has a read position of its own, so it is put back to the stored offset
        // before each step. The step gives 0 when it passed an event, 1 when nothing is left and 2
        // when the next event does not fit. The client must already be started, as the existing
        // instance is used unchecked.
        ovot::OvotEventWrapper::GetInstance()->SetReadOffset(
            static_cast<std::int32_t>(tracking->GetMarkers().l_Ro));
        return tracking->FillPackage(package);
    }
};

TEST_F(SendCycleTest, TheAcknowledgementMovesTheOffsetsToWhatTheServerStored) {
    struct Case {
        const char* what;
        std::int32_t fileTime;
        std::uint32_t sent, read;
        const char* position;
        int result;
        std::uint32_t sentAfter, readAfter;
        bool reported;  // 57273
    };
    // With 1024 sent and 2048 read, the answer "1024 | 1400000000" says the last package was not
    // stored: the read offset returns to 1024 and those bytes are read again. An answer naming
    // another second leaves the sent offset alone and is reported only if something had been sent.
    // The second may be missing, and a leading space is accepted, as in " 3000".
    const Case cases[] = {
        {"nothing read yet", 0, 0, 0, "5 | 5", 3, 0, 0, false},
        {"the server is further", kFileTime, 1024, 1024, "1536 | 1400000000", -110, 1536, 1536, false},
        {"another read file", kFileTime, 1024, 1024, "1536 | 1399999999", -110, 1024, 1024, true},
        {"another read file, nothing sent", kFileTime, 0, 512, "1536 | 1399999999", -110, 0, 0, false},
        {"in step, the package not taken", kFileTime, 1024, 2048, "1024 | 1400000000", 3, 1024, 1024, false},
        {"unreadable", kFileTime, 1024, 2048, "x | 1", -111, 1024, 2048, false},
        {"an offset alone, in step", kFileTime, 1024, 1024, "1024", -110, 1024, 1024, false},
        {"an offset of 0", kFileTime, 1024, 2048, "0", -111, 1024, 1024, false},
        {"the package's own end", kFileTime, 1024, 2048, "2048 |", 3, 1024, 2048, false},
        {"an offset elsewhere", kFileTime, 1024, 2048, " 3000", -110, 3000, 3000, true},
    };
    for (const Case& c : cases) {
        ovot::TrackingManager::ResetForTests();
        // A read file left by the row before would give a row with file time 0 a time after all.
        std::filesystem::remove(PathOf(ovot::kReadEventsFile));
        ovot::TrackingManager* tracking = StartAt(c.sent, c.read, c.fileTime);
        // Counted after the start, so that errors reported while starting are not taken for the
        // answer's.
        const std::size_t reports = mRecorder.Errors().size();
        EXPECT_EQ(tracking->ApplyLastSentPackageId(c.position), c.result) << c.what;
        const ovot::Markers markers = tracking->GetMarkers();
        EXPECT_EQ(markers.l_So, c.sentAfter) << c.what;
        EXPECT_EQ(markers.l_Ro, c.readAfter) << c.what;
        const auto errors = mRecorder.Errors();
        ASSERT_EQ(errors.size(), reports + (c.reported ? 1 : 0)) << c.what;
        if (c.reported) {
            EXPECT_EQ(errors.back().code, 57273) << c.what;
        }
    }
}

TEST_F(SendCycleTest, TheServersCodesSuspendStopResumeOrDiscard) {
    struct Case {
        int http;
        const char* body;
        bool delivered;
        bool suspended;
        bool recordingStopped;  // after starting with it stopped for 701 and 702
        bool reported;          // 57270
        bool reset;
    };
    // The code comes from the body, not the HTTP status: "404" under 200 gives the package up,
    // while 503 with an empty body only keeps the events. 701 and 702 resume recording, 412 and
    // 703 stop it. 702 and 703 also drop all stored events.
    const Case cases[] = {
        // Only a body that starts with a number is a code: anything else is kept.
        {200, "", false, false, false, false, false},    {200, "<html>", false, false, false, false, false},
        {200, "404", true, false, false, true, false},   {200, "500", false, false, false, false, false},
        {200, "408", false, true, false, true, false},   {200, "412", false, true, true, true, false},
        {200, "600", false, true, false, false, false},  {200, "701", false, true, false, true, false},
        {200, "702", true, true, false, true, true},     {200, "703", true, true, true, false, true},
        {200, "799 x", true, false, false, true, false}, {503, "", false, false, false, false, false},
        {0, "", false, false, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.http) + " " + c.body);
        ovot::TrackingManager::ResetForTests();
        std::filesystem::remove(PathOf(ovot::kReadEventsFile));
        ovot::TrackingManager* tracking = StartAt(600, 900, kFileTime);
        ASSERT_EQ(tracking->AddEvent(20, {"kept"}), 0);
        // Held in the batch as one entry, so a reset can be seen to empty the batch as well as the
        // files.
        tracking->AddEvent(14, {"a", 1});
        ovot::ErrorEventsManager::GetInstance()->AddPending(57263, "x");
        // Recording is stopped beforehand only for the codes that resume it; otherwise their false
        // in the table would prove nothing.
        const bool resumes = std::string(c.body) == "701" || std::string(c.body) == "702";
        tracking->SetRecordingStopped(resumes);
        tracking->SetPendingPackage(std::make_unique<ovot::EventPackage>(7, "u", "", "", "", "3", kFileTime));
        const std::size_t reports = mRecorder.Errors().size();

        EXPECT_EQ(tracking->HandleSendFailure(c.http, ovot::ParseServerCode(c.body), c.body), c.delivered);
        // The pending package goes in every row, even when it was not delivered. Its events are
        // not lost, because the read file and the offsets stay.
        EXPECT_EQ(tracking->GetPendingPackage(), nullptr);
        EXPECT_EQ(tracking->IsSendingSuspended(), c.suspended);
        EXPECT_EQ(tracking->IsRecordingStopped(), c.recordingStopped);
        const auto errors = mRecorder.Errors();
        ASSERT_EQ(errors.size(), reports + (c.reported ? 1 : 0));
        if (c.reported) {
            EXPECT_EQ(errors.back().code, 57270);
            // The report carries the whole body, not the parsed number: "799 x" gives
            // "ServerError(799 x)".
            EXPECT_EQ(errors.back().text, std::string("ServerError(") + c.body + ")");
        }
        // A reset leaves no event anywhere and both offsets at 0.
        const ovot::Markers markers = tracking->GetMarkers();
        EXPECT_EQ(markers.l_So, c.reset ? 0u : 600u);
        EXPECT_EQ(markers.l_Ro, c.reset ? 0u : 900u);
        EXPECT_EQ(std::filesystem::exists(PathOf(ovot::kReadEventsFile)), !c.reset);
        EXPECT_EQ(WrittenEvents().empty(), c.reset);
        EXPECT_EQ(tracking->GetBatchedCount(), c.reset ? 0u : 1u);
        EXPECT_EQ(ovot::ErrorEventsManager::GetInstance()->GetPendingCount(), c.reset ? 0u : 1u);
    }
    // Digits are read up to the first other character, a body without leading digits gives 0, and
    // a number too long stops at 999999999 instead of overflowing.
    EXPECT_EQ(ovot::ParseServerCode("412|x"), 412);
    EXPECT_EQ(ovot::ParseServerCode("x412"), 0);
    EXPECT_EQ(ovot::ParseServerCode("99999999999999999999"), 999999999);
}

// Sets the modification time of `path` to `second`.
void Touch(const std::string& path, std::int64_t second) {
    const utimbuf times{second, second};
    // A failed assertion leaves only this function, and the calling test goes on. Call it after
    // the last write to the file, since a write sets the time anew.
    ASSERT_EQ(::utime(path.c_str(), &times), 0);
}

TEST_F(SendCycleTest, TheWriteFileBecomesTheReadFileOnceTheServerHasItAll) {
    // A first launch: nothing to resynchronise.
    ovot::TrackingManager* tracking = Start(kSendCycleConfiguration);
    for (const char* kind : {"a", "b", "c"}) ASSERT_EQ(tracking->AddEvent(20, {kind}), 0);
    // WrittenEvents leaves out the records of the start itself, but filling meets them too, so
    // they are added back.
    const std::size_t stored = WrittenEvents().size() + mStartRecords;
    Touch(PathOf(ovot::kWriteEventsFile), 1500000000);
    ASSERT_TRUE(tracking->RotateEventFiles());
    EXPECT_EQ(tracking->GetReadFileTime(), 1500000000);
    EXPECT_EQ(std::filesystem::file_size(PathOf(ovot::kWriteEventsFile)), 0u);
    const auto size = static_cast<std::uint32_t>(std::filesystem::file_size(PathOf(ovot::kReadEventsFile)));

    // One event a call, in order, then the end.
    ovot::EventPackage package(7, "u", "", "", "", "3", tracking->GetReadFileTime());
    std::size_t filled = 0;
    while (Fill(package) == 0) ++filled;
    EXPECT_EQ(filled, stored);
    ASSERT_EQ(package.GetEventCount(), static_cast<int>(stored));
    EXPECT_EQ(package.GetJson()["events"][static_cast<int>(stored) - 1]["data"]["kind"].asString(), "c");
    EXPECT_EQ(tracking->GetMarkers().l_Ro, size);
    // A package is named by the read offset after its last event and the read file's second, the
    // same form the acknowledgement brings back.
    EXPECT_EQ(package.GetJson()["pkg_id"].asString(), std::to_string(size) + " | 1500000000");

    // Not all sent: the read file stays.
    ASSERT_EQ(tracking->AddEvent(20, {"d"}), 0);
    // The read offset is at the end but the sent offset is still 0, so the file's events are not
    // yet known to be stored.
    EXPECT_FALSE(tracking->RotateEventFiles());
    EXPECT_TRUE(std::filesystem::exists(PathOf(ovot::kReadEventsFile)));
    // All sent; the new write file carries the read file's second: the read
    // file goes, the write file waits for another second.
    ASSERT_EQ(tracking->ApplyLastSentPackageId(std::to_string(size) + " | 1500000000"), -110);
    Touch(PathOf(ovot::kWriteEventsFile), 1500000000);
    EXPECT_FALSE(tracking->RotateEventFiles());
    EXPECT_FALSE(std::filesystem::exists(PathOf(ovot::kReadEventsFile)));
    EXPECT_EQ(tracking->GetMarkers().l_So, 0u);
    // Packages name their read file only by its second. Two files of the same second would make an
    // acknowledgement for one look like one for the other.
    Touch(PathOf(ovot::kWriteEventsFile), 1500000001);
    ASSERT_TRUE(tracking->RotateEventFiles());
    EXPECT_EQ(tracking->GetReadFileTime(), 1500000001);
    ovot::EventPackage next(7, "u", "", "", "", "3", tracking->GetReadFileTime());
    EXPECT_EQ(Fill(next), 0);
    EXPECT_EQ(next.GetJson()["events"][0]["data"]["kind"].asString(), "d");
    // Then the pending errors, oldest first.
    ovot::ErrorEventsManager::GetInstance()->ClearPending();
    ovot::ErrorEventsManager::GetInstance()->AddPending(57263, "x");
    // With the read file used up, the same call takes a pending error as an event and removes it
    // from the list; only the call after that answers 1.
    EXPECT_EQ(Fill(next), 0);
    EXPECT_EQ(next.GetEventCount(), 2);
    EXPECT_EQ(ovot::ErrorEventsManager::GetInstance()->GetPendingCount(), 0u);
    EXPECT_EQ(Fill(next), 1);
}

TEST_F(SendCycleTest, AWriteFileOfTheSecondTheServerLastKeptWaitsWithoutAReadFile) {
    // A kill after the read file was deleted left none: only the server's
    // acknowledgement tells the second its packages carried.
    ovot::TrackingManager* tracking = Start(kSendCycleConfiguration);
    ASSERT_EQ(tracking->AddEvent(20, {"a"}), 0);
    // With no read file there is no offset to move, hence 3, yet the second is remembered and
    // holds back the rotation below.
    EXPECT_EQ(tracking->ApplyLastSentPackageId("637 | 1500000000"), 3);
    Touch(PathOf(ovot::kWriteEventsFile), 1500000000);
    EXPECT_FALSE(tracking->RotateEventFiles());
    EXPECT_FALSE(std::filesystem::exists(PathOf(ovot::kReadEventsFile)));
    Touch(PathOf(ovot::kWriteEventsFile), 1500000001);
    ASSERT_TRUE(tracking->RotateEventFiles());
    EXPECT_EQ(tracking->GetReadFileTime(), 1500000001);
}

TEST_F(SendCycleTest, AnEventNoPackageCanTakeIsSkippedAndReported) {
    ovot::TrackingManager* tracking = Start(kSendCycleConfiguration);
    ASSERT_EQ(tracking->AddEvent(20, {"small"}), 0);
    // A thousand control characters: a small record, six thousand characters of JSON.
    ASSERT_EQ(tracking->AddEvent(20, {std::string(1000, '\x01')}), 0);
    ASSERT_EQ(tracking->AddEvent(20, {"after"}), 0);
    Touch(PathOf(ovot::kWriteEventsFile), 1500000000);
    ASSERT_TRUE(tracking->RotateEventFiles());
    // The events of the start and the first one fill one package; the large one ends it.
    ovot::EventPackage first(7, "u", "", "", "", "3", 1500000000);
    int result = 0;
    while ((result = Fill(first)) == 0) {
    }
    // 2 leaves the large event unread, so the next package begins with it.
    EXPECT_EQ(result, 2);
    EXPECT_EQ(first.GetJson()["events"][first.GetEventCount() - 1]["data"]["kind"].asString(), "small");
    // Alone in a package it still does not fit: skipped, reported, passed.
    ovot::EventPackage second(7, "u", "", "", "", "3", 1500000000);
    const std::uint32_t before = tracking->GetMarkers().l_Ro;
    // 0 here means the event was passed, not added: the count stays 0 while the read offset moves
    // beyond the record. Without that step every later package would stop at the same event.
    EXPECT_EQ(Fill(second), 0);
    EXPECT_EQ(second.GetEventCount(), 0);
    EXPECT_GT(tracking->GetMarkers().l_Ro, before + 1000);
    ASSERT_FALSE(ErrorCodes().empty());
    EXPECT_EQ(ErrorCodes().back(), ovot::kOversizeEventError);
    EXPECT_EQ(mRecorder.Errors().back().text.rfind("type(20) size(", 0), 0u);
    EXPECT_EQ(Fill(second), 0);
    ASSERT_EQ(second.GetEventCount(), 1);
    EXPECT_EQ(second.GetJson()["events"][0]["data"]["kind"].asString(), "after");
}

}  // namespace
