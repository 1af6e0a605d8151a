// The state object's worker against a larkserver whose legacy community
// route answers scripted replies: the request lines the server decoded, the
// alerts and reloads the screen got, the files in the documents folder.
#include <dirent.h>
#include <gtest/gtest.h>
#include <json/value.h>
#include <time.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "lib/ovlive2/OVLiveManager/OVLiveState.h"
#include "lib/ovlive2/client/Utility.h"
#include "lib/ovlive2/client/VonderWebComponent.h"
#include "master_libs/Kesto/testing/TempDir.h"
#include "server/testing/ServerFixture.h"
#include "webtools/RequestsInFlight.h"

namespace {

// Raises requests on the test thread and lets the state object's worker carry them out against one
// server shared by the LiveState suite. A test first queues or seeds the answers, then builds a
// state object over a temporary folder, asks, and polls until the reply count and the screen's
// callbacks show the work is done. The worker is stopped before its results are compared. The log
// sink, the clock and the server address are set through free functions rather than on the state
// object, so each is set again after use.
std::mutex g_logLock;
int g_replies = 0;  // exchanges the user object finished
// Matches one log text as the sign of a finished exchange, so a change of that wording would make
// the waits for replies time out. The total is not reset between tests; callers compare it with a
// value they took earlier. The lock is there because the worker logs while the test thread polls.
void CountReplies(const char* message) {
    std::lock_guard<std::mutex> hold(g_logLock);
    if (std::string(message).find("m_enable is changed to false") != std::string::npos) ++g_replies;
}
int Replies() {
    std::lock_guard<std::mutex> hold(g_logLock);
    return g_replies;
}

// The callbacks come from the worker thread, so each takes the lock. The tests read alerts and
// reloads directly only after StopWorker.
struct Screen final : ovlive::LiveScreen {
    std::mutex lock;
    std::vector<std::string> alerts;
    int reloads = 0;
    void StartAlert(const std::string& text) override {
        std::lock_guard<std::mutex> hold(lock);
        alerts.push_back(text);
    }
    void ReloadPage() override {
        std::lock_guard<std::mutex> hold(lock);
        ++reloads;
    }
    // For polling while the worker may still be adding alerts.
    size_t AlertCount() {
        std::lock_guard<std::mutex> hold(lock);
        return alerts.size();
    }
};

// Tests the condition before the deadline, so one that already holds returns true without
// sleeping. The steady clock is real time, so a wait still ends when a test has installed its own
// clock. The condition runs on the calling thread and must do its own locking.
template <typename Done>
bool WaitFor(Done done, int millis = 10000) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(millis);
    while (!done()) {
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

// The resource folder with "oconf.bar" and a documents folder, and a state object over them.
struct Folders {
    // Members are destroyed in reverse order: the state object goes first, while the screen it
    // points to and the folder it works in still exist.
    kesto_test::TempDir dir;
    Screen screen;
    std::unique_ptr<ovlive::OVLiveStateOVLIVE> state;
    Folders() {
        // Without this file requests end as network errors and do not reach the server. Its 5
        // comes back as "i|5" in the expected request lines, the uid below as "u|u1" and the id as
        // "un|42" in downloads.
        dir.Put("bundle/OVIVE_RES/oconf.bar", "OGI: 5\nVonderURL: /ope/ovlive\nVDPHPVerNo: 7\n");
        std::filesystem::create_directories(dir / "docs");
        // The documents folder lies inside the temporary folder, so a name such as "../x" would
        // reach a real place that the tests can look at.
        ovlive::SetPlatformFolders((dir / "bundle").c_str(), (dir / "docs").c_str());
        state = std::make_unique<ovlive::OVLiveStateOVLIVE>();
        state->SetScreen(&screen);
        state->SetUid("u1");
        state->SetId("42");
    }
};

class LiveState : public ::testing::Test {
protected:
    // One server serves the whole suite, so queued replies and recorded requests outlive a test
    // unless the next one clears them.
    static void SetUpTestSuite() {
        s_server = new larkserver_test::ServerFixture;
        ASSERT_TRUE(s_server->start()) << s_server->lastError();
    }
    static void TearDownTestSuite() {
        EXPECT_TRUE(s_server->stop());
        delete s_server;
        s_server = nullptr;
    }
    void SetUp() override {
        ASSERT_NE(s_server, nullptr);
        ovlive::SetLegacyCommunityAddress(s_server->bootstrapUrl());
        ovlive::SetLogSink(&CountReplies);
    }
    // Unhooks the counter and turns the address away from the suite's server, which is deleted
    // after the last test.
    void TearDown() override {
        ovlive::SetLogSink(nullptr);
        ovlive::SetLegacyCommunityAddress("http://127.0.0.1:20001");
    }
    // Drops leftover replies and recorded lines, then queues one raw answer per body, to be used
    // in order. The length is taken from the body: "f|66|r|s|" is sent with Content-Length 9, and
    // an empty body with 0, which the client takes as a network error. A failed ASSERT leaves this
    // function but not the test that called it.
    static void Script(const std::vector<std::string>& bodies) {
        ASSERT_TRUE(s_server->control("DELETE", "/community_legacy/raw", Json::Value()));
        ASSERT_TRUE(s_server->control("DELETE", "/community_legacy/requests", Json::Value()));
        for (const std::string& body : bodies) {
            Json::Value raw(Json::objectValue);
            raw["pieces"].append("HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) +
                                 "\r\n\r\n" + body);
            ASSERT_TRUE(s_server->control("POST", "/community_legacy/raw", raw));
        }
    }
    // An empty result means either that no request was recorded or that the control call failed.
    static std::vector<std::string> Lines() {
        Json::Value reply;
        std::vector<std::string> lines;
        if (!s_server->control("GET", "/community_legacy/requests", Json::Value(), &reply)) return lines;
        for (const Json::Value& line : reply["requests"]) lines.push_back(line.asString());
        return lines;
    }

    static larkserver_test::ServerFixture* s_server;
};
larkserver_test::ServerFixture* LiveState::s_server = nullptr;

// Each case gives the ask, the replies to queue, and the exact request lines, alerts and reloads
// that must follow. An award takes two exchanges: function 86 fetches the list, then function 85
// sends the ids whose flags are set.
TEST_F(LiveState, FlagsBecomeRequests) {
    using State = ovlive::OVLiveStateOVLIVE;
    const struct {
        const char* name;
        void (*ask)(State&, kesto_test::TempDir&);
        std::vector<std::string> replies;
        std::vector<std::string> lines;
        std::vector<std::string> alerts;
        int reloads;
    } cases[] = {
        {"trophies: flags 0 and 1 award both, in list order",
         [](State& s, kesto_test::TempDir&) {
             // A flag number is a position in the list, not a trophy id. With "7^a|9^b", flag 0
             // means id 7 and flag 1 means id 9; raised as 1 then 0, they are still sent as "7,9".
             s.SaveTrophyData(1);
             s.SaveTrophyData(0);
             s.RequestTrophies();
         },
         {"f|86|r|s|7^a|9^b", "f|85|r|s|"},
         {"f|86|i|5|u|u1|", "f|85|i|5|u|u1|t|7,9|"},
         {},
         0},
        {"trophies: flag 1 awards the second only",
         [](State& s, kesto_test::TempDir&) {
             // Position 1 of "7^a|9^b" is id 9, so the award carries "t|9" and leaves 7 out.
             s.SaveTrophyData(1);
             s.RequestTrophies();
         },
         {"f|86|r|s|7^a|9^b", "f|85|r|s|"},
         {"f|86|i|5|u|u1|", "f|85|i|5|u|u1|t|9|"},
         {},
         0},
        {"trophies: no flag, no award",
         [](State& s, kesto_test::TempDir&) { s.RequestTrophies(); },
         {"f|86|r|s|7^a|9^b"},
         {"f|86|i|5|u|u1|"},
         {},
         0},
        {"trophies: a trailing bar's empty entry awards id 0",
         [](State& s, kesto_test::TempDir&) {
             // "7^a|9^b|" splits into three entries, the last one empty. Flag 2 belongs to that
             // entry, whose id stays 0, hence "t|0".
             s.SaveTrophyData(2);
             s.RequestTrophies();
         },
         {"f|86|r|s|7^a|9^b|", "f|85|r|s|"},
         {"f|86|i|5|u|u1|", "f|85|i|5|u|u1|t|0|"},
         {},
         0},
        {"upload reads the name in small letters",
         [](State& s, kesto_test::TempDir& d) {
             // The explicit length of 9 keeps the zero byte and the "tail" after it in the file.
             // The expected line holds only "DATA", so an upload ends at the first zero byte.
             d.Put("docs/save1.dat", std::string("DATA\0tail", 9));
             s.uploadSaveFile("Save1.DAT");
         },
         {"f|66|r|s|"},
         {"f|66|i|5|u|u1|k|saveFile|d|DATA|"},
         {"UploadDone done"},
         0},
        {"upload of a missing file",
         [](State& s, kesto_test::TempDir&) { s.uploadSaveFile("none.dat"); },
         {},
         {},
         {"No file to upload"},
         0},
        {"upload of a path",
         [](State& s, kesto_test::TempDir& d) {
             // The file really exists one level above the documents folder, so the alert shows
             // that the name was refused, not that nothing was found there.
             d.Put("x", "outside");
             s.uploadSaveFile("../x");
         },
         {},
         {},
         {"No file to upload"},
         0},
        {"upload refused by the service",
         [](State& s, kesto_test::TempDir& d) {
             d.Put("docs/a.sav", "A");
             s.uploadSaveFile("a.sav");
         },
         {"f|66|r|e|3|"},
         {"f|66|i|5|u|u1|k|saveFile|d|A|"},
         {"Upload failed failed"},
         0},
        {"photo of 4 bytes",
         [](State& s, kesto_test::TempDir&) {
             // The bytes 0, 1, 2 encode to "AAEC" and the 3 to "Aw==". The request carries a
             // quotation mark in front of them, and success shows as a page reload instead of an
             // alert.
             s.RequestPhotoUpload({0, 1, 2, 3});
         },
         {"f|71|r|s|"},
         {"f|71|i|5|u|u1|d|\"AAECAw==|"},
         {},
         1},
        {"download writes the save file",
         [](State& s, kesto_test::TempDir&) { s.downloadSaveFile("Game.SAV"); },
         {"f|65|r|s|n|3|DATA|"},
         {"f|65|i|5|u|u1|k|saveFile|un|42|"},
         {"Download done"},
         0},
        {"download with nothing stored",
         [](State& s, kesto_test::TempDir&) { s.downloadSaveFile("game.sav"); },
         {"f|65|r|e|64|"},
         {"f|65|i|5|u|u1|k|saveFile|un|42|"},
         {"No file to download"},
         0},
        {"download failing otherwise",
         [](State& s, kesto_test::TempDir&) { s.downloadSaveFile("game.sav"); },
         {"f|65|r|e|3|"},
         {"f|65|i|5|u|u1|k|saveFile|un|42|"},
         {"Download failed"},
         0},
        {"download met by a network error",
         [](State& s, kesto_test::TempDir&) { s.downloadSaveFile("game.sav"); },
         {""},
         {"f|65|i|5|u|u1|k|saveFile|un|42|"},
         {},
         0},
        {"download into a path sends nothing",
         [](State& s, kesto_test::TempDir&) { s.downloadSaveFile("../game.sav"); },
         {},
         {},
         {"No file to upload"},
         0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The replies must be queued before the worker starts, since it may send its request as
        // soon as it is asked.
        Script(c.replies);
        Folders folders;
        // Taken before the worker starts, so that no reply of this case is missed.
        const int before = Replies();
        folders.state->StartWorker();
        c.ask(*folders.state, folders.dir);
        // A case without replies is held here by its alert, and one without alerts by its replies.
        // Both are needed when there are both, because the alert can come later than the log line.
        EXPECT_TRUE(WaitFor([&] {
            return Replies() - before >= static_cast<int>(c.replies.size()) &&
                   folders.screen.AlertCount() >= c.alerts.size();
        }));
        // Stopping joins the worker, so the screen's fields can be compared below without its
        // lock.
        folders.state->StopWorker();
        EXPECT_EQ(Lines(), c.lines);
        EXPECT_EQ(folders.screen.alerts, c.alerts);
        EXPECT_EQ(folders.screen.reloads, c.reloads);
        // The case asks for "Game.SAV", yet the file is looked for in small letters, as the
        // download lowers the name.
        if (std::string(c.name) == "download writes the save file") {
            EXPECT_EQ(kesto_test::TempDir::Slurp(folders.dir / "docs/game.sav"), "DATA");
        }
        // A download to "../game.sav" would land here, beside the documents folder; no case may
        // write there.
        EXPECT_FALSE(std::filesystem::exists(folders.dir / "game.sav"));
    }
}

// A screen's ask holds a ticket of the program's count from the ask on
// (before the worker has woken), and the count is free again only once the
// screen has heard the reply: a frame driver holding the clock for it runs no
// frame in between.
TEST_F(LiveState, AnAskHoldsTheCountUntilTheScreenHeardItsReply) {
    // Notes the number of outstanding requests at the moment of each callback, which shows whether
    // the ticket was still held while the screen was being told.
    struct Counted final : ovlive::LiveScreen {
        explicit Counted(const ovwebtools::RequestsInFlight& counted) : count(counted) {}
        const ovwebtools::RequestsInFlight& count;
        std::mutex lock;
        std::vector<std::string> heard;
        std::vector<int> outstandingWhenHeard;
        void Heard(const std::string& what) {
            std::lock_guard<std::mutex> hold(lock);
            heard.push_back(what);
            outstandingWhenHeard.push_back(count.Outstanding());
        }
        void StartAlert(const std::string& text) override { Heard(text); }
        void ReloadPage() override { Heard("reload"); }
        void PhotoUploadEnded() override { Heard("photo ended"); }
    };
    const struct {
        const char* reply;
        bool photo;
        std::vector<std::string> heard;
    } cases[] = {
        {"f|66|r|s|", false, {"UploadDone done"}},
        {"f|66|r|e|3|", false, {"Upload failed failed"}},
        {"f|71|r|s|", true, {"reload", "photo ended"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reply);
        Script({c.reply});
        Folders folders;
        folders.dir.Put("docs/a.sav", "A");
        ovwebtools::RequestsInFlight count;
        Counted screen(count);
        folders.state->SetScreen(&screen);
        folders.state->SetRequestsInFlight(&count);
        if (c.photo) {
            folders.state->RequestPhotoUpload({0, 1, 2, 3});
        } else {
            folders.state->uploadSaveFile("a.sav");
        }
        // The worker has not been started yet, so only the ask itself can have taken this ticket.
        EXPECT_EQ(count.Outstanding(), 1);
        folders.state->StartWorker();
        // Hearing the last callback is not enough: the ticket is given back after it, so the wait
        // also needs the count at zero.
        EXPECT_TRUE(WaitFor([&] {
            std::lock_guard<std::mutex> hold(screen.lock);
            return screen.heard.size() >= c.heard.size() && count.Outstanding() == 0;
        }));
        folders.state->StopWorker();
        // The local screen is destroyed before the state object in folders, so it is detached
        // first.
        folders.state->SetScreen(nullptr);
        EXPECT_EQ(screen.heard, c.heard);
        // One outstanding request is expected at every callback. The photo case makes two calls,
        // "reload" and "photo ended", so it must record 1 and 1.
        EXPECT_EQ(screen.outstandingWhenHeard, std::vector<int>(c.heard.size(), 1));
    }
}

// Both asks come before the worker starts, so it finds a single raised flag. One reply is queued
// and exactly one request line may be recorded.
TEST_F(LiveState, AFlagRaisedTwiceActsOnce) {
    Script({"f|66|r|s|"});
    Folders folders;
    folders.dir.Put("docs/a.sav", "A");
    folders.state->uploadSaveFile("a.sav");
    folders.state->uploadSaveFile("a.sav");
    const int before = Replies();
    folders.state->StartWorker();
    EXPECT_TRUE(WaitFor([&] { return Replies() - before >= 1 && folders.screen.AlertCount() >= 1; }));
    folders.state->StopWorker();
    EXPECT_EQ(Lines(), std::vector<std::string>{"f|66|i|5|u|u1|k|saveFile|d|A|"});
}

// Milliseconds. The test thread writes it while the worker may read it through FakeClock, hence
// the atomic access on both sides.
int g_now = 0;
int32_t FakeClock() {
    return __atomic_load_n(&g_now, __ATOMIC_SEQ_CST);
}

TEST_F(LiveState, ADownloadTimingOutShowsDownloadFailed) {
    ASSERT_TRUE(s_server->control("DELETE", "/community_legacy/raw", Json::Value()));
    // The clock may move only once this test's own request is in: an earlier test's line
    // must not stand for it.
    ASSERT_TRUE(s_server->control("DELETE", "/community_legacy/requests", Json::Value()));
    // The answer is cut inside its headers, and the pause keeps the exchange unfinished while the
    // clock is moved.
    Json::Value held(Json::objectValue);
    held["pieces"].append("HTTP/1.1 200 OK\r\n");
    held["pieces"].append("Content-Length: 0\r\n\r\n");
    held["pause_ms"] = 3000;
    ASSERT_TRUE(s_server->control("POST", "/community_legacy/raw", held));
    __atomic_store_n(&g_now, 1000, __ATOMIC_SEQ_CST);
    ovlive::SetClock(&FakeClock);
    {
        // The inner block destroys the state object before the clock is put back, so no worker is
        // left using the test's clock.
        Folders folders;
        folders.state->StartWorker();
        folders.state->downloadSaveFile("game.sav");
        // The clock must stand still until the request has arrived. Moved earlier, it would give
        // the exchange a later starting time, and the limit would never be reached.
        EXPECT_TRUE(WaitFor([&] { return s_server->lastSeq() > 0 && !Lines().empty(); }));
        // Exactly kReplyMillis have then passed since 1,000, so reaching the limit must already
        // count as a timeout. Unlike the network error in the table above, a timeout does show an
        // alert.
        __atomic_store_n(&g_now, 1000 + ovlive::VonderWebComponent::kReplyMillis, __ATOMIC_SEQ_CST);
        EXPECT_TRUE(WaitFor([&] { return folders.screen.AlertCount() >= 1; }));
        folders.state->StopWorker();
        EXPECT_EQ(folders.screen.alerts, std::vector<std::string>{"Download failed"});
    }
    ovlive::SetClock(nullptr);
}

// Linux lists one entry per thread of the process in this folder; the names starting with a dot
// are not threads. Gives 0 when the folder cannot be opened.
int Threads() {
    int count = 0;
    if (DIR* dir = opendir("/proc/self/task")) {
        while (const dirent* entry = readdir(dir))
            if (entry->d_name[0] != '.') ++count;
        closedir(dir);
    }
    return count;
}

// CPU time of all the process's threads together, so a spinning worker shows up even while the
// test thread sleeps. For example, 1 s and 500,000,000 ns give 1,500.
double ProcessCpuMillis() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return now.tv_sec * 1000.0 + now.tv_nsec / 1e6;
}

// The worker sleeps while nothing is asked, and its stop joins it.
TEST(LiveStateWorker, IdlesWithoutSpinningAndStopJoins) {
    kesto_test::TempDir dir;
    ovlive::SetPlatformFolders((dir / "bundle").c_str(), dir.Path().c_str());
    ovlive::OVLiveStateOVLIVEIPAD state;
    // Built before the threads are counted, so the extra thread seen below comes from StartWorker
    // alone.
    const int threads = Threads();
    state.StartWorker();
    ASSERT_TRUE(state.WorkerRunning());
    EXPECT_EQ(Threads(), threads + 1);
    const double before = ProcessCpuMillis();
    std::this_thread::sleep_for(std::chrono::seconds(2));
    EXPECT_LT(ProcessCpuMillis() - before, 20.0);  // under 1 % of one core
    state.StopWorker();
    EXPECT_FALSE(state.WorkerRunning());
    EXPECT_EQ(Threads(), threads);
    // Each class keeps its own instance: this object is found under its own class, while the other
    // reports none, which also needs earlier tests' objects to have withdrawn themselves.
    EXPECT_EQ(ovlive::OVLiveStateOVLIVEIPAD::Instance(), &state);
    EXPECT_EQ(ovlive::OVLiveStateOVLIVE::Instance(), nullptr);
}

}  // namespace

namespace {

// Against the service's own answers: trophies go into the community store,
// a save file goes up and comes back, the avatar's bytes arrive.
TEST_F(LiveState, AgainstTheServicesAnswers) {
    // A raw reply left in the queue would be sent in place of the service's own answer.
    ASSERT_TRUE(s_server->control("DELETE", "/community_legacy/raw", Json::Value()));
    Json::Value users;
    users["users"].append(Json::Value(Json::objectValue));
    users["users"][0]["name"] = "legacyalex";
    users["users"][0]["password"] = "pw";
    ASSERT_TRUE(s_server->control("POST", "/community/seed", users));
    Json::Value seed(Json::objectValue);
    seed["uids"].append(Json::Value(Json::objectValue));
    // Ties the uid that Folders sends to the seeded user, so that trophies, save file and avatar
    // end up under that name.
    seed["uids"][0]["uid"] = "u1";
    seed["uids"][0]["user"] = "legacyalex";
    // The game "5" matches the number in "oconf.bar". The order 7, 9, 11 fixes the flag positions
    // 0, 1 and 2.
    for (const int id : {7, 9, 11}) {
        Json::Value trophy(Json::objectValue);
        trophy["game"] = "5";
        trophy["id"] = id;
        trophy["name"] = "T" + std::to_string(id);
        trophy["description"] = "d";
        trophy["value"] = 10;
        trophy["extra"] = "";
        seed["trophies"].append(trophy);
    }
    ASSERT_TRUE(s_server->control("POST", "/community_legacy/seed", seed));
    // Asks the server anew on every call, so each check sees the user as stored at that moment.
    const auto user = [] {
        Json::Value reply;
        EXPECT_TRUE(
            s_server->control("GET", "/community_legacy/user?name=legacyalex", Json::Value(), &reply));
        return reply;
    };
    // The service chooses this number, so it replaces the 42 set by Folders before any download.
    // It must fit an int, or std::stoi below throws.
    const std::string number = std::to_string(user()["number"].asInt64());

    Folders folders;
    folders.state->SetId(number.c_str());
    ASSERT_EQ(folders.state->BindTrophyAccount(std::stoi(number)), 1);
    folders.state->SaveTrophyData(0);
    // Flags 0 and 2 stand for ids 7 and 11; 9 must be missing from the user's trophies later.
    folders.state->SaveTrophyData(2);
    folders.dir.Put("docs/a.sav", "HELLO");
    int before = Replies();
    folders.state->StartWorker();
    // Replies are counted from the previous step, but alerts from the start of the test. The
    // download's step(1, 2) therefore means one more reply and two alerts altogether.
    const auto step = [&](int replies, size_t alerts) {
        EXPECT_TRUE(
            WaitFor([&] { return Replies() - before >= replies && folders.screen.AlertCount() >= alerts; }));
        before = Replies();
    };
    folders.state->RequestTrophies();
    step(2, 0);  // the list, then the award
    EXPECT_EQ(user()["trophies"], [] {
        Json::Value ids(Json::arrayValue);
        ids.append(7);
        ids.append(11);
        return ids;
    }());
    folders.state->uploadSaveFile("a.sav");
    step(1, 1);
    EXPECT_EQ(user()["stored"]["saveFile"].asString(), "HELLO");
    // Asking for another name still brings back "HELLO": the service keeps the data under
    // "saveFile", not under the file's name.
    folders.state->downloadSaveFile("b.sav");
    step(1, 2);
    folders.state->RequestPhotoUpload({0, 1, 2, 3});
    // A photo adds no alert, so the total stays at 2 and only the reply is waited for.
    step(1, 2);
    folders.state->StopWorker();
    EXPECT_EQ(folders.screen.alerts, (std::vector<std::string>{"UploadDone done", "Download done"}));
    EXPECT_EQ(kesto_test::TempDir::Slurp(folders.dir / "docs/b.sav"), "HELLO");
    // The stored avatar lacks the quotation mark that the request carries in front of the data.
    EXPECT_EQ(user()["avatar"].asString(), "AAECAw==");
    EXPECT_EQ(folders.screen.reloads, 1);
}

}  // namespace

namespace {

// A function-1 reply puts a new user object in place while the old one is
// still answering; the old one lives on until the next replacement.
TEST_F(LiveState, AFunctionOneReplyReplacesTheUserObject) {
    Script({"f|1|r|s|", "f|1|r|s|"});
    Folders folders;
    // Kept only to compare addresses. The old object is still alive after one replacement, so the
    // new one cannot have the same address.
    const ovlive::VonderUser* first = &folders.state->User();
    int before = Replies();
    folders.state->StartWorker();
    folders.state->RequestTrophies();
    EXPECT_TRUE(WaitFor([&] { return Replies() - before >= 1; }));
    // Waited for apart from the reply count, as the log line and the new object need not become
    // visible together.
    EXPECT_TRUE(WaitFor([&] { return &folders.state->User() != first; }));
    const ovlive::VonderUser* second = &folders.state->User();
    before = Replies();
    folders.state->RequestTrophies();
    EXPECT_TRUE(WaitFor([&] { return Replies() - before >= 1; }));
    EXPECT_TRUE(WaitFor([&] { return &folders.state->User() != second; }));
    folders.state->StopWorker();
    // The new user objects start with no user uid of their own.
    EXPECT_EQ(Lines(), (std::vector<std::string>{"f|86|i|5|u|u1|", "f|86|i|5|u||"}));
}

}  // namespace
