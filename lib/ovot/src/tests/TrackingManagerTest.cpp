/*
 * Runs the whole tracking client in one process, with its clock, online services and log replaced
 * by fakes, and checks what it returns, logs and leaves on disk. Start builds the host around a
 * temporary folder and creates the client; a reset followed by another Start on the same folder
 * plays a restart. The online fake holds requests until a test answers them, so each step of
 * connecting can be looked at alone. Many tests count tokens, and there each event or error record
 * the client writes for itself draws one as well, which makes the expected numbers depend on the
 * start-up's own records.
 */
#include <gtest/gtest.h>
#include <json/reader.h>
#include <json/value.h>

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "lib/ovot/src/DeviceHelpers.h"
#include "lib/ovot/src/StateFiles.h"
#include "lib/ovot/src/TrackingManager.h"
#include "lib/ovot/src/testing/RecordReadBack.h"
#include "lib/ovot/src/tests/TrackingFakes.h"
#include "master_libs/Kesto/testing/TempDir.h"

namespace {

using ovot::EventValue;

// Gives an empty vector for a file that is missing, so the size checks below fail for it.
std::vector<std::uint8_t> ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The reset in TearDown runs before the members are destroyed. The host points at mOnline and its
// callbacks hold the fixture, so the client must be gone by then.
class TrackingManagerTest : public ::testing::Test {
protected:
    void SetUp() override { ovot::TrackingManager::ResetForTests(); }
    void TearDown() override { ovot::TrackingManager::ResetForTests(); }

    // The client over a fresh user folder, the fake online client and the recorder.
    ovot::TrackingManager* Start() {
        // Everything is filled in before SetTrackingHost, and GetInstance comes last: the start-up
        // already reads files, adds the online user and writes log lines, and these have to reach
        // the fakes.
        ovot::TrackingHost host;
        host.userFolder = mDir.Path();
        host.upTimeMs = [this] { return mUpTime.load(); };
        host.online = &mOnline;
        // Fixed values, so the log header can be compared as a whole on any machine.
        host.identity = [] {
            return ovot::DeviceIdentity{"0f8e1d2c-aaaa-4bbb-8ccc-1234567890ab",
                                        "0f8e1d2c-aaaa-4bbb-8ccc-1234567890ab",
                                        "x86_64",
                                        "6.1.0-18-amd64",
                                        "de",
                                        ""};
        };
        mRecorder.Attach(host);
        ovot::SetTrackingHost(host);
        return ovot::TrackingManager::GetInstance();
    }
    std::string PathOf(const char* name) const { return mDir.Path() + "/" + name; }

    kesto_test::TempDir mDir;
    // One minute after boot, and it stands still unless a test moves it, so times do not depend on
    // how fast a test runs.
    std::atomic<std::int64_t> mUpTime{60000};
    ovot_test::FakeOnline mOnline;
    ovot_test::Recorder mRecorder;
};

TEST_F(TrackingManagerTest, EventsAreKeptInOrderUpToTheirEndOfListMarker) {
    // Events 1 to 6 with 0, 1, 40, 39, 0 and 2 parameters "p0", "p1", ...
    const int counts[] = {0, 1, 40, 39, 0, 2};
    // Events are keyed by their id as text, and each parameter is an object with its name under
    // "p". The names are matched to the given values by position.
    Json::Value configuration;
    for (int id = 1; id <= 6; ++id) {
        Json::Value& entry = configuration["events"][std::to_string(id)];
        entry["name"] = "event " + std::to_string(id);
        entry["params"] = Json::Value(Json::arrayValue);
        for (int p = 0; p < counts[id - 1]; ++p)
            entry["params"].append(Json::Value())["p"] = "p" + std::to_string(p);
    }
    const std::string text = configuration.toStyledString();
    ovot::TrackingManager* tracking = Start();
    EXPECT_EQ(ovot::TrackingManager::GetInstance(), tracking);
    ASSERT_EQ(tracking->Init("2000:7:1.2.3:ios:appstore", text.data(), text.size()), 0);

    // 2 to the 40th does not fit into 32 bits, so a value cut on its way to the file would show.
    // It is expected back as the text "1099511627776", while the small 12 below comes back as a
    // number.
    const std::vector<EventValue> forty(40, EventValue(std::uint64_t{1} << 40));
    // 39 values and the marker fill the forty places; the marker is not recorded, so p39 is
    // absent.
    std::vector<EventValue> fortyWithMarker(forty.begin(), forty.begin() + 39);
    fortyWithMarker.push_back(EventValue::EndOfList());
    struct Case {
        int id;
        std::vector<EventValue> given;
        Json::Value recorded;  // the parameters read back
    };
    Json::Value one;
    one["p0"] = 12;
    Json::Value all40;
    for (int p = 0; p < 40; ++p) all40["p" + std::to_string(p)] = "1099511627776";
    Json::Value all39 = all40;
    all39.removeMember("p39");
    Json::Value texts;
    texts["p0"] = "";
    texts["p1"] = "launch";
    // What stands behind the marker is dropped: event 5 loses its 7 and event 6 its 9.
    const Case cases[] = {
        {1, {}, Json::Value(Json::objectValue)},
        {2, {EventValue(12)}, one},
        {3, forty, all40},
        {4, fortyWithMarker, all39},
        {5, {EventValue::EndOfList(), EventValue(7)}, Json::Value(Json::objectValue)},
        // An empty text is a parameter; only the marker ends the list.
        {6, {EventValue(""), EventValue("launch"), EventValue::EndOfList(), EventValue(9)}, texts},
    };
    for (const Case& c : cases) EXPECT_EQ(tracking->AddEvent(c.id, c.given), 0) << "event " << c.id;
    // More than forty values are refused.
    EXPECT_LT(tracking->AddEvent(3, std::vector<EventValue>(41, EventValue(1))), 0);

    // Read back after a restart on the same folder: the records outlive the client.
    ovot::TrackingManager::ResetForTests();
    Start();
    ASSERT_EQ(
        ovot::TrackingManager::GetInstance()->Init("2000:7:1.2.3:ios:appstore", text.data(), text.size()), 0);
    // The client's own launch and device events stand between them.
    std::vector<Json::Value> events;
    for (const Json::Value& event : ovot_test::ReadBackRecords(PathOf(ovot::kWriteEventsFile))) {
        const int type = event["type"].asInt();
        if (type != ovot::kLaunchEvent && type != ovot::kDeviceEvent) events.push_back(event);
    }
    ASSERT_EQ(events.size(), std::size(cases));
    for (std::size_t i = 0; i < events.size(); ++i) {
        EXPECT_EQ(events[i]["type"].asInt(), cases[i].id);
        Json::Value parameters = events[i]["data"];
        // The client adds these to each event by itself, and some of them change with the session
        // or the time.
        for (const char* automatic : {"ver", "connectivity", "gt", "sts", "ses_id", "ses_t"})
            parameters.removeMember(automatic);
        EXPECT_EQ(parameters, cases[i].recorded) << "event " << cases[i].id;
    }
}

// No host is set after the reset, so the client runs with an empty folder. It still counts a
// session, but start-up gives -100, as for a markers file that is missing, and saving gives -101.
TEST_F(TrackingManagerTest, WithoutAUserFolderNoFileIsKept) {
    ovot::TrackingManager* tracking = ovot::TrackingManager::GetInstance();
    EXPECT_EQ(tracking->GetSessionNumber(), 1u);
    EXPECT_EQ(tracking->GetStartupResult(), -100);
    tracking->OnPause();
    EXPECT_EQ(tracking->SaveMarkers(), -101);
    // Bare names are looked up in the working directory, where files would land if an empty folder
    // were simply put before the name.
    EXPECT_FALSE(std::filesystem::exists(ovot::kMarkersFile));
    EXPECT_FALSE(std::filesystem::exists(ovot::kTimeDataFile));
    EXPECT_FALSE(std::filesystem::exists(ovot::kSessionInfoFile));
}

TEST_F(TrackingManagerTest, TheTokenWrapsToOneAndIsReportedAfterTheMarkersAreSaved) {
    // A first run keeps the time data and the device description, so the
    // next start draws one token only, for its launch event.
    Start();
    ovot::TrackingManager::ResetForTests();
    ovot::MarkersFile preset;
    // Set so that the launch event draws 4294967294, the first call here the maximum and the
    // second one wraps. The result is 1 and never 0.
    ASSERT_EQ(preset.Save(PathOf(ovot::kMarkersFile), ovot::Markers{4294967293u, 1, 5, 6, 6}), 0);
    // Closed before the client opens the same file and rewrites it.
    preset.Close();
    std::vector<std::uint32_t> tokenOnDiskAtReport;
    // Reads the file at the moment of the report, which shows that the save came first. The
    // recorder calls this while holding its lock, so it must not ask mRecorder for anything.
    mRecorder.onError = [&](int code) {
        if (code != 57272) return;
        ovot::Markers onDisk;
        ovot::LoadMarkersFile(PathOf(ovot::kMarkersFile), onDisk);
        tokenOnDiskAtReport.push_back(onDisk.token);
    };
    ovot::TrackingManager* tracking = Start();
    EXPECT_EQ(tracking->GetStartupResult(), 0);
    EXPECT_EQ(tracking->NextToken(), 4294967295u);
    // Reaching the maximum is not yet reported, only the wrap is.
    EXPECT_TRUE(tokenOnDiskAtReport.empty());
    EXPECT_EQ(tracking->NextToken(), 1u);
    EXPECT_EQ(tokenOnDiskAtReport, std::vector<std::uint32_t>{1u});
    // The report's error record (the log is on) took 2.
    EXPECT_EQ(tracking->NextToken(), 3u);
    ovot::Markers onDisk;
    // Nothing was saved by hand here, so the 3 on disk shows that drawing a token writes it
    // through.
    ASSERT_EQ(ovot::LoadMarkersFile(PathOf(ovot::kMarkersFile), onDisk).result, 0);
    EXPECT_EQ(onDisk.token, 3u);
    EXPECT_EQ(onDisk.gt, 5u);
}

// 9 bytes hold the token, pM and gt, and the next field is the first one missing, named by the tag
// "PID". The start-up reports this, keeps what it read and carries on.
TEST_F(TrackingManagerTest, AShortMarkersFileIsReported) {
    std::uint8_t record[ovot::kMarkersSize];
    ovot::EncodeMarkers(ovot::Markers{41, 1, 1000, 7, 7}, record);
    {
        std::ofstream out(PathOf(ovot::kMarkersFile), std::ios::binary);
        out.write(reinterpret_cast<const char*>(record), 9);
    }
    ovot::TrackingManager* tracking = Start();
    EXPECT_EQ(tracking->GetStartupResult(), -101);
    const auto errors = mRecorder.Errors();
    ASSERT_FALSE(errors.empty());
    EXPECT_EQ(errors[0].code, 57230);
    EXPECT_EQ(errors[0].severity, 1);
    EXPECT_EQ(errors[0].text, "PID");
    // What was read is kept: the token goes on from 41 (the start-up's
    // records, the two errors with the log on and the launch and device
    // events, drew the next ones), and the stored pause tells that the last
    // run ended cleanly.
    const std::vector<Json::Value> records = ovot_test::ReadBackRecords(PathOf(ovot::kWriteEventsFile));
    // The stored 41 is followed by 42 and 43 for the two errors, 44 for the launch and 45 for the
    // device event, so the next free token is 46.
    ASSERT_EQ(records.size(), 4u);
    EXPECT_EQ(records[0]["token"].asInt(), 42);
    EXPECT_EQ(ovot_test::ReadErrorOf(records[0]), 57230);
    EXPECT_EQ(ovot_test::ReadErrorOf(records[1]), 57271);
    EXPECT_EQ(records[2]["type"].asInt(), ovot::kLaunchEvent);
    EXPECT_EQ(records[2]["data"]["crash_detection"].asInt(), 100006);
    EXPECT_EQ(tracking->NextToken(), 46u);
    EXPECT_EQ(tracking->GetCrashDetection(), 100006);
    // Saved whole again at the end of start-up.
    EXPECT_EQ(ReadBytes(PathOf(ovot::kMarkersFile)).size(), ovot::kMarkersSize);
}

// A markers file that is no record (bytes after it, or a record whose two
// sent offsets differ) is rebuilt at start-up: 21 bytes again, the offsets
// it cannot vouch for from the read file's start.
TEST_F(TrackingManagerTest, AMarkersFileThatDoesNotReadIsRebuilt) {
    std::uint8_t record[ovot::kMarkersSize];
    ovot::EncodeMarkers(ovot::Markers{41, 1, 1000, 7, 7}, record);
    // The 21 bytes of the record are good and 4075 bytes of 0xAB follow, so only the length is
    // wrong.
    std::vector<std::uint8_t> appended(record, record + sizeof record);
    appended.resize(4096, 0xAB);
    std::vector<std::uint8_t> torn(record, record + sizeof record);
    // Byte 17 begins the repeated offset: 7 becomes 0x5D, so the copy says 93 while the field
    // itself still says 7.
    torn[17] ^= 0x5A;
    const struct {
        const char* what;
        std::vector<std::uint8_t> bytes;
        // Two equal offsets are believed and 7 is kept. When they differ neither can be, and 0 is
        // taken.
        std::uint32_t sent;
    } cases[] = {{"4 KiB after the record", appended, 7}, {"offsets that differ", torn, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The client of the round before has to let go of the markers file before it is
        // overwritten here.
        ovot::TrackingManager::ResetForTests();
        {
            std::ofstream out(PathOf(ovot::kMarkersFile), std::ios::binary | std::ios::trunc);
            out.write(reinterpret_cast<const char*>(c.bytes.data()),
                      static_cast<std::streamsize>(c.bytes.size()));
        }
        ovot::TrackingManager* tracking = Start();
        // A rebuild does not count as a failed start, unlike a file that is too short.
        EXPECT_EQ(tracking->GetStartupResult(), 0);
        EXPECT_EQ(ReadBytes(PathOf(ovot::kMarkersFile)).size(), ovot::kMarkersSize);
        ovot::Markers onDisk;
        const ovot::MarkersLoad load = ovot::LoadMarkersFile(PathOf(ovot::kMarkersFile), onDisk);
        EXPECT_FALSE(load.rebuild);
        // The token is kept in both cases. Starting it over would give numbers to new records that
        // older ones already carry.
        EXPECT_GT(onDisk.token, 41u) << "the token goes on";
        EXPECT_EQ(onDisk.l_So, c.sent);
    }
}

// Connecting takes two answers, first the address and then the server's clock, and each answer
// only arms the next step. UpdateConnectivity returns 1 and the address is given out once both are
// there.
TEST_F(TrackingManagerTest, TheServerIsReachedOnceTheOnlineClientIsReady) {
    ovot::TrackingManager* tracking = Start();
    EXPECT_EQ(mOnline.users, 1);
    EXPECT_EQ(tracking->GetServerAddress(), "");
    // The online client is not initialized yet, so neither request may be made.
    EXPECT_EQ(tracking->UpdateConnectivity(), 0);
    EXPECT_EQ(mOnline.Locating(), 0u);
    EXPECT_EQ(mOnline.Waiting(), 0u);

    mOnline.initialized = true;
    // The locate is asked once and awaited: the connect goes on without it.
    EXPECT_EQ(tracking->UpdateConnectivity(), 0);
    // The second update must not ask again while the first locate is open, or the count below
    // would be 2.
    EXPECT_EQ(tracking->UpdateConnectivity(), 0);
    ASSERT_EQ(mOnline.Locating(), 1u);
    EXPECT_EQ(mOnline.Waiting(), 0u);
    // Its answer makes the next update step connect.
    ASSERT_TRUE(mOnline.Locate());
    // A timer at 0 makes the connect due at once, without waiting for the usual interval.
    EXPECT_EQ(tracking->GetInternalTimer(), 0);
    // Connected, but the server's clock is not known yet: the address waits.
    EXPECT_EQ(tracking->UpdateConnectivity(), 0);
    EXPECT_EQ(tracking->GetServerAddress(), "");
    ASSERT_EQ(mOnline.Waiting(), 1u);
    // A failed answer asks again at the next attempt, at the address located.
    ASSERT_TRUE(mOnline.Reply(503, -1));
    EXPECT_TRUE(mRecorder.Logged("responseCode=503"));
    // Only the clock is asked again; the located address is kept, which the count of 0 locates
    // shows.
    EXPECT_EQ(tracking->UpdateConnectivity(), 0);
    EXPECT_EQ(mOnline.Locating(), 0u);
    ASSERT_EQ(mOnline.Waiting(), 1u);

    ASSERT_TRUE(mOnline.Reply(0, 1700000000));
    EXPECT_EQ(tracking->GetInternalTimer(), 0);
    EXPECT_EQ(tracking->UpdateConnectivity(), 1);
    EXPECT_EQ(tracking->GetServerAddress(), mOnline.trackingServer);
    EXPECT_EQ(tracking->GetAnonymousId(), "anonymous:device-1");
    // The up time has not moved since the answer, so the server time is exactly the one received.
    EXPECT_EQ(tracking->GetServerTime(), 1700000000);
    EXPECT_EQ(mOnline.Waiting(), 0u);
    // Known once: not asked again.
    EXPECT_EQ(tracking->UpdateConnectivity(), 1);
    EXPECT_EQ(mOnline.Waiting(), 0u);
    EXPECT_EQ(mOnline.Locating(), 0u);
    EXPECT_EQ(mOnline.users, 1);
}

// ConnectToServer returns 1 as long as no address is known, whether the answer is still open, was
// empty or failed, and each of the last two leads to a new request. It returns -1 once the address
// is there and the clock has been asked for.
TEST_F(TrackingManagerTest, AnEmptyOrFailedLocateIsLoggedAndRetried) {
    mOnline.initialized = true;
    // Cleared before Start, as the start-up makes the first locate; result 0 with an empty address
    // is the case tested first.
    mOnline.trackingServer.clear();
    ovot::TrackingManager* tracking = Start();
    // The start asked; the answer is awaited.
    EXPECT_EQ(tracking->ConnectToServer(), 1);
    ASSERT_TRUE(mOnline.Locate());
    EXPECT_EQ(tracking->ConnectToServer(), 1);
    EXPECT_TRUE(mRecorder.Logged("unable to get server info"));
    // A failed locate is asked again too.
    EXPECT_EQ(tracking->ConnectToServer(), 1);
    // True only when a locate was waiting, so this also shows that the empty answer led to a new
    // request.
    ASSERT_TRUE(mOnline.Locate(-4));
    EXPECT_EQ(tracking->ConnectToServer(), 1);
    // The fake reads the address when it answers, so setting it now is enough for the locate
    // answered below.
    mOnline.trackingServer = "https://127.0.0.1:9/ets";
    EXPECT_EQ(tracking->ConnectToServer(), 1);
    ASSERT_TRUE(mOnline.Locate());
    // Located; the server's clock is asked next.
    EXPECT_EQ(tracking->ConnectToServer(), -1);
    EXPECT_EQ(mOnline.Waiting(), 1u);
}

// A repeated pause must leave the three state files exactly as the first one wrote them. The test
// alters one byte on disk and moves the clock, so that any further save would show.
TEST_F(TrackingManagerTest, ASecondPauseWritesNothing) {
    ovot::TrackingManager* tracking = Start();
    tracking->OnPause();
    EXPECT_EQ(tracking->GetMarkers().pM, 1);
    const std::vector<std::uint8_t> markers = ReadBytes(PathOf(ovot::kMarkersFile));
    ASSERT_EQ(markers.size(), ovot::kMarkersSize);
    EXPECT_EQ(markers[4], 1);
    // Changed behind the client's back: a second save would put its own values back.
    std::vector<std::uint8_t> changed = markers;
    // Byte 5 is the lowest byte of gt, a value the client also holds in memory and would write
    // back.
    changed[5] = 0x77;
    {
        // With in the file is opened without being emptied, so its bytes are replaced in the same
        // file the client may still hold open.
        std::ofstream out(PathOf(ovot::kMarkersFile), std::ios::binary | std::ios::in);
        out.write(reinterpret_cast<const char*>(changed.data()),
                  static_cast<std::streamsize>(changed.size()));
    }
    const std::vector<std::uint8_t> time = ReadBytes(PathOf(ovot::kTimeDataFile));
    const std::vector<std::uint8_t> session = ReadBytes(PathOf(ovot::kSessionInfoFile));
    // With the old up time a second save could write the same time data again and go unnoticed.
    mUpTime = 90000;
    tracking->OnPause();
    EXPECT_EQ(ReadBytes(PathOf(ovot::kMarkersFile)), changed);
    EXPECT_EQ(ReadBytes(PathOf(ovot::kTimeDataFile)), time);
    EXPECT_EQ(ReadBytes(PathOf(ovot::kSessionInfoFile)), session);
}

TEST_F(TrackingManagerTest, TheLogHeaderHasItsMembersInOrderWithoutAHardwareAddress) {
    ovot::TrackingManager* tracking = Start();
    tracking->WriteLogHeader();
    std::string header;
    // Lines of type 0 carry the header; the last one wins, which is the one asked for above.
    for (const auto& line : mRecorder.Lines()) {
        if (line.type == 0) header = line.text;
    }
    // Compared as one text, since the order of the members counts. Init was not called in this
    // test, and the header stands with an empty GAME_VERSION and an OGI of 0.
    EXPECT_EQ(
        header,
        "\"GAME_VERSION\":\"\",\"OGI\":0,\"OVOT_PROTOCOL_VERSION\":\"3\",\"OVOT_LOG_VERSION\":\"0.0.4\","
        "\"IDFV\":\"0f8e1d2c-aaaa-4bbb-8ccc-1234567890ab\",\"UDID\":\"0f8e1d2c-aaaa-4bbb-8ccc-1234567890ab\","
        "\"OVOT_REVISION\":\"792\",\"CLIENT_ID\":\"\"");
    // Six pairs of hex digits joined by colons or dashes. The device ids do not match, because
    // their groups between the dashes are longer than two digits. Every line is searched, not only
    // the header.
    const std::regex hardware("([0-9A-Fa-f]{2}[:-]){5}[0-9A-Fa-f]{2}");
    for (const auto& line : mRecorder.Lines())
        EXPECT_FALSE(std::regex_search(line.text, hardware)) << line.text;
}

// A log text holds JSON members without the braces around them, so quotes and backslashes in a
// message must be escaped or they would break the line. Parsing it back must give the message as
// formatted, with the single backslash of C:\x.
TEST_F(TrackingManagerTest, LogDetailsAreEscapedIntoValidJson) {
    ovot::TrackingManager* tracking = Start();
    tracking->Log(11, "path \"%s\" with \\ and %d", "C:\\x", 5);
    tracking->Log(1, "%s", "");
    const auto lines = mRecorder.Lines();
    ASSERT_GE(lines.size(), 2u);
    // The two calls wrote the last two lines, the details first and the state line after them.
    const auto& details = lines[lines.size() - 2];
    EXPECT_EQ(details.library, "OVOT");
    EXPECT_EQ(details.level, 1);
    // The braces are added here to make the members a whole object for the parser.
    const std::string object = "{" + details.text + "}";
    Json::CharReaderBuilder builder;
    const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    Json::Value parsed;
    std::string errors;
    ASSERT_TRUE(reader->parse(object.data(), object.data() + object.size(), &parsed, &errors)) << object;
    EXPECT_EQ(parsed["Details"].asString(), "path \"C:\\x\" with \\ and 5");
    EXPECT_EQ(lines.back().type, 1);
    EXPECT_EQ(lines.back().level, 3);
    EXPECT_EQ(lines.back().text, "\"OvotState\":0,\"InternalTimer\":3000");
    // The start-up's own lines are there, at level 2.
    EXPECT_TRUE(mRecorder.Logged("[TM]InitTimeData: newUpTime=60000"));
    EXPECT_TRUE(mRecorder.Logged("[TM] OVOT is ONLINE."));
}

// A client that has markers has run before, so without time data the launch may not count as a
// first one. It is taken as one in the same boot, and the missing time data is reported as 57271.
// The 0 stored in pM gives crash code 100005, where the 1 in the short-file test gives 100006.
TEST_F(TrackingManagerTest, MarkersWithoutTimeDataMakeTheLaunchASecondOne) {
    ovot::MarkersFile preset;
    ASSERT_EQ(preset.Save(PathOf(ovot::kMarkersFile), ovot::Markers{3, 0, 5, 6, 6}), 0);
    preset.Close();
    ovot::TrackingManager* tracking = Start();
    EXPECT_EQ(tracking->GetLaunchType(), ovot::kLaunchSameBoot);
    EXPECT_EQ(tracking->GetCrashDetection(), 100005);
    const auto errors = mRecorder.Errors();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].code, 57271);
    EXPECT_EQ(errors[0].severity, 0);
    // No online client is ready, and the timer stands at -1, not at the 0 that makes a connect
    // due.
    EXPECT_EQ(tracking->GetInternalTimer(), -1);
}

// At its start the client registers itself with both dispatchers: for event 5 on each of them and
// for event 12 on the marketing one. Event 5 is written to the log under the library name CRM.
TEST_F(TrackingManagerTest, TheOnlineClientsDispatchersReachTheLog) {
    ovot_test::FakeDispatcher marketing;
    ovot_test::FakeDispatcher profile;
    ovot::TrackingHost host;
    host.marketing = &marketing;
    host.userProfile = &profile;
    mRecorder.Attach(host);
    ovot::SetTrackingHost(host);
    ovot::TrackingManager* tracking = ovot::TrackingManager::GetInstance();
    ASSERT_EQ(marketing.listeners.size(), 2u);
    ASSERT_EQ(profile.listeners.size(), 1u);
    // The listeners are plain functions, so the client is handed to them through the user pointer.
    EXPECT_EQ(std::get<2>(marketing.listeners[0]), tracking);

    Json::Value data;
    // Filled in the order b, a, yet logged as a, b, since a JSON object keeps its members sorted
    // by name. The quote in the text is escaped and 1.5 is written with two decimals.
    data["b"] = 1.5;
    data["a"] = "x\"y";
    EXPECT_EQ(profile.Dispatch(5, data), std::vector<bool>{true});
    EXPECT_EQ(marketing.Dispatch(5, data), std::vector<bool>{true});
    std::vector<std::string> crm;
    for (const auto& line : mRecorder.Lines()) {
        if (line.library != "CRM") continue;
        EXPECT_EQ(line.level, 3);
        EXPECT_EQ(line.type, 10);
        crm.push_back(line.text);
    }
    const std::string expected = "\"Data\":{\"a\":\"x\\\"y\",\"b\":1.50}\n";
    // One line from each dispatcher, and both write the same form.
    EXPECT_EQ(crm, (std::vector<std::string>{expected, expected}));

    Json::Value event;
    event["type"] = 51852;
    EXPECT_EQ(marketing.Dispatch(12, event), std::vector<bool>{true});
    // The listener accepts the type only as a number. The same digits as text are answered with
    // false, and so is data that is no object, which must be checked before a member is looked up
    // in it.
    event["type"] = "51852";
    EXPECT_EQ(marketing.Dispatch(12, event), std::vector<bool>{false});
    EXPECT_EQ(marketing.Dispatch(12, Json::Value(3)), std::vector<bool>{false});
}

}  // namespace
