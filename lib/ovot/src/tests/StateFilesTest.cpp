/*
 * Checks the small binary state files the tracking client keeps between runs, first their exact
 * bytes and then what survives when a write is cut short. Time data, session and general state
 * files are replaced through a .new file, which the loader falls back to, while the markers file
 * is held open and rewritten in place, with one field stored twice. The last test has a child
 * process rewrite three of these files until it is killed, and the parent then loads them. The
 * helpers before it derive each field from one round number, so the parent can rebuild the
 * expected record from a single field it read.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "lib/ovot/src/StateFiles.h"
#include "lib/ovot/src/tests/KilledChild.h"
#include "master_libs/Kesto/testing/TempDir.h"

namespace {

// A file that cannot be opened gives an empty vector, so comparisons of size or content fail
// instead of the read.
std::vector<std::uint8_t> ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Pins the layout on disk: fields packed without padding, low byte first, at offsets 0, 4, 5, 9
// and 13, with the fourth field repeated at 17. For instance 123456 is 0x0001E240 and stands as 40
// E2 01 00. A change of order or width would make the files of installed clients unreadable.
TEST(StateFilesTest, MarkersRoundTripInTwentyOneBytes) {
    kesto_test::TempDir dir;
    const std::string path = dir.Path() + "/" + ovot::kMarkersFile;
    const ovot::Markers markers{0xA1B2C3D4u, 1, 123456u, 0x01020304u, 0x0A0B0C0Du};
    ovot::MarkersFile file;
    ASSERT_EQ(file.Save(path, markers), 0);
    const std::vector<std::uint8_t> expected = {0xD4, 0xC3, 0xB2, 0xA1, 0x01, 0x40, 0xE2,
                                                0x01, 0x00, 0x04, 0x03, 0x02, 0x01, 0x0D,
                                                0x0C, 0x0B, 0x0A, 0x04, 0x03, 0x02, 0x01};
    EXPECT_EQ(ReadBytes(path), expected);
    ovot::Markers loaded;
    EXPECT_EQ(ovot::LoadMarkersFile(path, loaded).result, 0);
    EXPECT_EQ(loaded, markers);
    // The kept-open file is rewritten in place, still 21 bytes.
    const ovot::Markers next{5, 0, 6, 7, 8};
    ASSERT_EQ(file.Save(path, next), 0);
    EXPECT_EQ(ReadBytes(path).size(), ovot::kMarkersSize);
    EXPECT_EQ(ovot::LoadMarkersFile(path, loaded).result, 0);
    EXPECT_EQ(loaded, next);
}

TEST(StateFilesTest, ShortMarkersFilesKeepWhatWasRead) {
    std::uint8_t record[ovot::kMarkersSize];
    ovot::EncodeMarkers(ovot::Markers{11, 1, 22, 33, 44}, record);
    struct Case {
        std::size_t size;
        int result;
        int errorCode;
        std::string tag;
        ovot::Markers expected;  // from a start of {9, 0, 9, 9, 9}
    };
    // Fields are taken in order until one does not fit, and the rest keep their starting value.
    // The third field covers bytes 5 to 8, so 9 bytes still give 22 while 8 bytes leave 9 in its
    // place. At 17 bytes the five fields are complete and only the repeated one is missing, which
    // is no error.
    const Case cases[] = {
        {21, 0, 0, "", {11, 1, 22, 33, 44}},          {17, 0, 0, "", {11, 1, 22, 33, 44}},
        {16, -101, 57230, "LRO", {11, 1, 22, 33, 9}}, {9, -101, 57230, "PID", {11, 1, 22, 9, 9}},
        {8, -103, 57232, "", {11, 1, 9, 9, 9}},       {4, -102, 57231, "", {11, 0, 9, 9, 9}},
        {3, -101, 57230, "LEI", {9, 0, 9, 9, 9}},     {0, -101, 57230, "LEI", {9, 0, 9, 9, 9}},
    };
    for (const Case& c : cases) {
        ovot::Markers markers{9, 0, 9, 9, 9};
        const ovot::MarkersLoad load = ovot::DecodeMarkers(record, c.size, markers);
        EXPECT_EQ(load.result, c.result) << c.size << " bytes";
        EXPECT_EQ(load.errorCode, c.errorCode) << c.size << " bytes";
        EXPECT_EQ(load.tag, c.tag) << c.size << " bytes";
        EXPECT_EQ(markers, c.expected) << c.size << " bytes";
    }
    ovot::Markers none;
    EXPECT_EQ(ovot::LoadMarkersFile("/nonexistent/tracking_markers.dat", none).result, -100);
}

TEST(StateFilesTest, AStateFileIsReadFromItsNewFileWhenItIsGone) {
    kesto_test::TempDir dir;
    const std::string folder = dir.Path();
    const char first[] = "first";
    const char second[] = "second";
    ASSERT_TRUE(ovot::SaveStateFile(folder, "state.dat", first, 5));
    ASSERT_TRUE(ovot::SaveStateFile(folder, "state.dat", second, 6));
    EXPECT_FALSE(std::filesystem::exists(folder + "/state.dat.new"));
    char buffer[16] = {};
    // Starts as true, so the check below proves that the load sets it.
    bool fromNew = true;
    ASSERT_EQ(ovot::LoadStateFile(folder, "state.dat", buffer, sizeof buffer, fromNew), 6u);
    EXPECT_FALSE(fromNew);
    EXPECT_EQ(std::string(buffer, 6), "second");
    // Killed between removing the old file and renaming the new one.
    std::filesystem::rename(folder + "/state.dat", folder + "/state.dat.new");
    // A buffer smaller than the file takes what fits: 3 of the 6 bytes.
    ASSERT_EQ(ovot::LoadStateFile(folder, "state.dat", buffer, 3, fromNew), 3u);
    EXPECT_TRUE(fromNew);
    EXPECT_EQ(std::string(buffer, 3), "sec");
    // Neither the file nor a .new of that name exists, which reads as 0 bytes.
    EXPECT_EQ(ovot::LoadStateFile(folder, "other.dat", buffer, sizeof buffer, fromNew), 0u);
    // Saving nothing, or without a folder, is refused.
    EXPECT_FALSE(ovot::SaveStateFile(folder, "state.dat", second, 0));
    EXPECT_FALSE(ovot::SaveStateFile("", "state.dat", second, 6));
}

// The values a child writes in round k: every field says k, so a mixed or
// cut file cannot pass for a whole one.
ovot::TimeValues TimeOf(std::uint32_t k) {
    // For k = 7 the record is 1007, 2007, 3007, 4007; the distinct bases also show fields that
    // changed places.
    return {1000 + k, static_cast<std::int32_t>(2000 + k), 3000 + k, 4000 + k};
}
ovot::SessionInfo SessionOf(std::uint32_t k) {
    return {k, 5000 + k};
}
ovot::Markers MarkersOf(std::uint32_t k) {
    return {k, static_cast<std::uint8_t>(k & 1), 7000 + k, 8000 + k, 9000 + k};
}

// Runs in the child and ends only by the kill. Each child counts from 1 again, and a kill between
// two of the saves leaves the files at different k, so the parent may compare fields within one
// file but not across files.
[[noreturn]] void RewriteForever(const std::string& folder) {
    ovot::MarkersFile markers;
    for (std::uint32_t k = 1;; ++k) {
        ovot::SaveTimeData(folder, TimeOf(k));
        ovot::SaveSessionInfo(folder, SessionOf(k));
        markers.Save(folder + "/" + ovot::kMarkersFile, MarkersOf(k));
    }
}

TEST(StateFilesTest, AKillAtAnyInstantLeavesWholeFiles) {
    kesto_test::TempDir dir;
    const std::string folder = dir.Path();
    {
        // Whole files of round 0 come first, so a child killed before its first write still leaves
        // something to load. The block closes the markers file before any child opens it.
        ASSERT_TRUE(ovot::SaveTimeData(folder, TimeOf(0)));
        ASSERT_TRUE(ovot::SaveSessionInfo(folder, SessionOf(0)));
        ovot::MarkersFile markers;
        ASSERT_EQ(markers.Save(folder + "/" + ovot::kMarkersFile, MarkersOf(0)), 0);
    }
    // The seed is printed so that the delays of a failed run can be drawn again, though where a
    // kill hits still depends on the scheduler.
    const unsigned seed = std::random_device{}();
    std::printf("kill instants from seed %u\n", seed);
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> delayUs(0, 10000);
    std::uint32_t lastTime = 0, lastSession = 0, lastMarkers = 0;
    int progressed = 0;
    for (int round = 0; round < 200; ++round) {
        SCOPED_TRACE("round " + std::to_string(round) + ", seed " + std::to_string(seed));
        std::string written;
        // A fatal failure inside the helper only leaves the helper, so it has to be passed on to
        // stop this test.
        ASSERT_NO_FATAL_FAILURE(ovot_test::RunUntilKilled([&folder](int) { RewriteForever(folder); },
                                                          std::chrono::microseconds(delayUs(random)), false,
                                                          written));
        ovot::TimeValues time;
        ASSERT_TRUE(ovot::LoadTimeData(folder, time));
        // The first field gives k, and the others must agree with it. It is checked itself too,
        // since the cast to 32 bits would hide a damaged upper half.
        const auto k = static_cast<std::uint32_t>(time.lastUpTime - 1000);
        ASSERT_EQ(time.lastUpTime, TimeOf(k).lastUpTime);
        ASSERT_EQ(time.lastServerTime, TimeOf(k).lastServerTime);
        ASSERT_EQ(time.totalDeviceUpTimeDetected, TimeOf(k).totalDeviceUpTimeDetected);
        ASSERT_EQ(time.lastSessionStart, TimeOf(k).lastSessionStart);

        ovot::SessionInfo session;
        ASSERT_TRUE(ovot::LoadSessionInfo(folder, session));
        ASSERT_EQ(session.lastSessionStart, SessionOf(session.sessionNr).lastSessionStart);

        ovot::Markers markers;
        ASSERT_EQ(ovot::LoadMarkersFile(folder + "/" + ovot::kMarkersFile, markers).result, 0);
        ASSERT_EQ(markers, MarkersOf(markers.token));
        const std::vector<std::uint8_t> bytes = ReadBytes(folder + "/" + ovot::kMarkersFile);
        ASSERT_EQ(bytes.size(), ovot::kMarkersSize);
        // The copy of l_So at the end belongs to the same record.
        ASSERT_TRUE(std::equal(bytes.begin() + 9, bytes.begin() + 13, bytes.begin() + 17));
        // Counts the rounds that found anything beyond round 0, also when an earlier child had
        // written it.
        if (k != 0 || session.sessionNr != 0 || markers.token != 0) ++progressed;
        lastTime = k;
        lastSession = session.sessionNr;
        lastMarkers = markers.token;
    }
    std::printf("last round: time data %u, session %u, markers %u; %d rounds had written\n", lastTime,
                lastSession, lastMarkers, progressed);
    // The child got to write in at least some rounds, so whole new contents were seen too.
    EXPECT_GT(progressed, 0);
}

}  // namespace
