// The manager's two files: how action-data entries reach the actions, the
// popup list's lines, impressions kept across Shutdown and Initialize and
// across runs, damaged files, and a writer killed while it rewrites.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "lib/zephra/source/CrmAction.h"
#include "lib/zephra/source/CrmManager.h"
#include "lib/zephra/source/JsonAnswer.h"
#include "lib/zephra/source/tests/CrmTestSupport.h"
#include "master_libs/Kesto/stream/SaveBatch.h"

namespace {

using crm_test::ParseJson;
using crm_test::Rig;
using zephra::CrmAction;
using zephra::CrmManager;

// Builds one action per id in the order given, so callers can use an id's position as the index of
// its action. A refused element is reported by the expectation, but the action still joins the
// list, which keeps positions aligned.
std::vector<std::unique_ptr<CrmAction>> Actions(const std::vector<std::string>& ids) {
    std::vector<std::unique_ptr<CrmAction>> actions;
    for (const std::string& id : ids) {
        auto action = std::make_unique<CrmAction>();
        Json::Value element = ParseJson(R"({"type": "log_event", "frequency": 1.0})");
        element["id"] = id;
        EXPECT_EQ(action->Initialize(element), 0);
        actions.push_back(std::move(action));
    }
    return actions;
}

// Copies the impressions into plain vectors so that a table row compares in one expectation. An
// action without impressions gives an empty inner vector rather than being left out.
std::vector<std::vector<std::int32_t>> ImpressionsOf(const std::vector<std::unique_ptr<CrmAction>>& actions) {
    std::vector<std::vector<std::int32_t>> all;
    for (const auto& action : actions)
        all.emplace_back(action->GetImpressions().begin(), action->GetImpressions().end());
    return all;
}

TEST(CrmFiles, ActionDataEntriesReachTheActionsTheyName) {
    using Impressions = std::vector<std::vector<std::int32_t>>;
    // An entry without a string id reaches all the actions: "b" gets 8, then the entry with id 3
    // sets all three to 7. A later match replaces the list instead of adding to it, so 1 then 2
    // for "a" leaves 2. Fractions are cut toward zero (1.9 to 1, -2.7 to -2), true becomes 1, and
    // text or a number too large for 32 bits becomes 0. Elements that are not objects, or "data"
    // that is not an array, change nothing yet still count as success.
    const struct {
        const char* text;
        Impressions impressions;  // of the actions "a", "b" and ""
    } cases[] = {
        {R"({"data": [{"id": "a", "impressions": [5, 6]}]})", {{5, 6}, {}, {5, 6}}},
        {R"({"data": [{"id": "zz", "impressions": [5]}]})", {{}, {}, {5}}},
        {R"({"data": [{"id": "a", "impressions": [1]}, {"id": "a", "impressions": [2]}]})", {{2}, {}, {2}}},
        {R"({"data": [{"impressions": [7]}, {"id": "b", "impressions": [8]}]})", {{7}, {8}, {8}}},
        {R"({"data": [{"id": "b", "impressions": [8]}, {"id": 3, "impressions": [7]}]})", {{7}, {7}, {7}}},
        {R"({"data": [{"id": "a", "impressions": [1.9, "x", true, -2.7]}]})",
         {{1, 0, 1, -2}, {}, {1, 0, 1, -2}}},
        {R"({"data": [{"id": "a", "impressions": [1e300, 4294967296]}]})", {{0, 0}, {}, {0, 0}}},
        {R"({"data": [1, "a", null, [2]]})", {{}, {}, {}}},
        {R"({"data": {"id": "a", "impressions": [5]}})", {{}, {}, {}}},
        {"/* kept */ {\"data\": [{\"id\": \"a\", \"impressions\": [3]}]} // comments", {{3}, {}, {3}}},
    };
    for (const auto& c : cases) {
        // An action that no entry names keeps what it had, so each row needs new actions or it
        // would see the impressions of the row before.
        auto actions = Actions({"a", "b", ""});
        EXPECT_TRUE(zephra::ApplyActionDataText(c.text, actions)) << c.text;
        EXPECT_EQ(ImpressionsOf(actions), c.impressions) << c.text;
    }
    auto actions = Actions({"a"});
    // Text cut off inside the array does not parse, and that is what makes the result false.
    EXPECT_FALSE(zephra::ApplyActionDataText(R"({"data": [)", actions));

    // An entry with the id but no impressions empties them.
    ASSERT_TRUE(zephra::ApplyActionDataText(R"({"data": [{"id": "a", "impressions": [4]}]})", actions));
    // The 4 loaded just before makes the empty list a result of this call and not merely the
    // starting state.
    ASSERT_TRUE(zephra::ApplyActionDataText(R"({"data": [{"id": "a"}]})", actions));
    EXPECT_TRUE(actions[0]->GetImpressions().empty());
}

TEST(CrmFiles, TheActionDataFileListsTheActionsThatRan) {
    auto actions = Actions({"never", "ran"});
    // "gone" names no action here, so its impression is dropped on reading and cannot come back
    // when the text is built below.
    ASSERT_TRUE(zephra::ApplyActionDataText(R"({"data": [{"id": "ran", "impressions": [10, 20]},
                                                         {"id": "gone", "impressions": [1]}]})",
                                            actions));
    const std::string text = zephra::ActionDataText(actions, "spring, vip");
    // The layout is compared byte for byte: tabs, the space before each colon, and a final line
    // feed. "never" has no impressions and so gets no entry.
    EXPECT_EQ(text,
              "{\n\t\"data\" : \n\t[\n\t\t{\n\t\t\t\"id\" : \"ran\",\n\t\t\t\"impressions\" : \n\t\t\t[\n"
              "\t\t\t\t10,\n\t\t\t\t20\n\t\t\t]\n\t\t}\n\t],\n\t\"tags\" : \"spring, vip\"\n}\n");
}

TEST(CrmFiles, PopupListLines) {
    // A line feed ends a line and does not start another: "one\ntwo\n" gives two ids, while a lone
    // line feed gives one empty id.
    const struct {
        const char* text;
        std::vector<std::string> ids;
    } cases[] = {
        {"", {}},
        {"one\ntwo\n", {"one", "two"}},
        {"one\ntwo", {"one", "two"}},  // the last line without a line feed
        {"one\n\ntwo\n", {"one", "", "two"}},
        {"\n", {""}},
    };
    for (const auto& c : cases) {
        // The entry already present shows that the lines are appended and that the caller's list
        // is not cleared.
        std::vector<std::string> ids{"kept"};
        zephra::AppendPopupListLines(c.text, ids);
        std::vector<std::string> expected{"kept"};
        expected.insert(expected.end(), c.ids.begin(), c.ids.end());
        EXPECT_EQ(ids, expected) << c.text;
    }
    // The written form ends each id with a line feed, so reading it back gives the same ids
    // without an extra empty one.
    EXPECT_EQ(zephra::PopupListText({"one", "two"}), "one\ntwo\n");
    EXPECT_EQ(zephra::PopupListText({}), "");
}

// "daily" may run once in 86400 seconds. "idle" waits for a pointcut that no test in this file
// triggers, so it stays without impressions and out of the saved data.
const std::string kOncePerDay = R"({"pointcut_actions": [
    {"id": "daily", "type": "launch_store", "frequency": 1.0, "limit": [{"max": 1, "interval": 86400}],
     "pointcuts": [{"name": "pause"}]},
    {"id": "idle", "type": "log_event", "frequency": 1.0, "pointcuts": [{"name": "level_up"}]}]})";

// Triggers "pause" and updates: whether the daily action ran.
bool RunsDaily(Rig& rig) {
    // The rig collects events for its whole life, so the run is seen as growth in the count of
    // event 11, which the launch_store action sends. The trigger only arms the action; the event
    // comes from Update.
    const std::size_t before = rig.events.Of(11).size();
    rig.manager.TriggerPointcut("pause", Json::Value(Json::objectValue));
    rig.manager.Update();
    return rig.events.Of(11).size() > before;
}

TEST(CrmFiles, ImpressionsSurviveShutdownInitializeAndARestart) {
    Rig rig;
    ASSERT_EQ(rig.manager.Initialize(kOncePerDay), 0);
    ASSERT_TRUE(RunsDaily(rig));
    // The clock has not moved since the first run, so the one impression still fills the limit.
    EXPECT_FALSE(RunsDaily(rig));
    EXPECT_EQ(rig.manager.Shutdown(), 0);
    // Shutdown has already written the file at this point. The impression is the rig's clock at
    // the time of the run, 1700000000.
    const Json::Value saved = ParseJson(rig.File(CrmManager::kActionDataFile));
    EXPECT_EQ(crm_test::Text(saved["data"]),
              crm_test::Text(ParseJson(R"([{"id": "daily", "impressions": [1700000000]}])")))
        << "the action that never ran is not written";

    // Shutdown dropped the actions, so the impression that blocks the next run can only come from
    // the file.
    ASSERT_EQ(rig.manager.Initialize(kOncePerDay), 0);
    EXPECT_FALSE(RunsDaily(rig)) << "the limit holds across a reload";
    rig.manager.Shutdown();

    // Another run over the same folder, a day later.
    Rig next;
    // Exactly one interval later, at 1700086400, the impression from 1700000000 no longer counts
    // against the limit.
    next.now = rig.now + 86400;
    // The file has to be in place before Initialize, which is where it is read.
    next.folder.Put(CrmManager::kActionDataFile, rig.File(CrmManager::kActionDataFile));
    ASSERT_EQ(next.manager.Initialize(kOncePerDay), 0);
    // Proves that the old impression was loaded, so the run that follows is allowed because of its
    // age and not because it was lost.
    ASSERT_EQ(next.manager.GetAction(0).GetImpressions().size(), 1u);
    EXPECT_TRUE(RunsDaily(next));
    EXPECT_FALSE(RunsDaily(next));
}

TEST(CrmFiles, DamagedOrMissingFilesNeverStopALoad) {
    // In order: no text, JSON cut off inside a key, bytes that are not JSON, and valid JSON whose
    // root is an array instead of an object.
    const char* const texts[] = {"", "{\"data\": [{\"id\": \"daily\", \"impr", "\x01\xff garbage", "[]"};
    for (const char* text : texts) {
        Rig rig;
        rig.folder.Put(CrmManager::kActionDataFile, text);
        ASSERT_EQ(rig.manager.Initialize(kOncePerDay), 0) << text;
        EXPECT_TRUE(rig.manager.GetAction(0).GetImpressions().empty());
        EXPECT_TRUE(RunsDaily(rig));
        rig.manager.Shutdown();
        // One entry, because only "daily" ran. Shutdown replaces the damaged text and does not try
        // to extend it.
        EXPECT_EQ(ParseJson(rig.File(CrmManager::kActionDataFile))["data"].size(), 1u) << "written anew";
    }
    // Without a documents folder nothing is read or written, and the load still succeeds.
    Rig rig;
    // The settings are handed over at construction, so each variant of the folder needs a manager
    // of its own.
    CrmManager::Settings settings = rig.MakeSettings();
    settings.documentsFolder.clear();
    CrmManager bare(settings);
    EXPECT_EQ(bare.Initialize(kOncePerDay), 0);
    EXPECT_EQ(bare.SaveActionData(), CrmManager::kNotWritten);
    EXPECT_EQ(bare.LoadActionData(), CrmManager::kNotRead);
    EXPECT_EQ(bare.Shutdown(), 0);
    // A folder that cannot be written: the save says so.
    settings.documentsFolder = rig.folder / "missing";
    CrmManager unwritable(settings);
    ASSERT_EQ(unwritable.Initialize(kOncePerDay), 0);
    EXPECT_EQ(unwritable.SaveActionData(), CrmManager::kNotWritten);
}

// A sync of one file held until the main thread lets it go (at most 5 s).
struct HeldSync {
    // The hook is a static function without an object argument, so what it shares with the main
    // thread is static too. Only one HeldSync may therefore exist at a time.
    static inline std::mutex mutex;
    static inline std::condition_variable wake;
    static inline std::string file;
    static inline bool syncing = false, released = false, timedOut = false;

    explicit HeldSync(const std::string& name) {
        std::lock_guard<std::mutex> lock(mutex);
        file = name;
        // The flags outlive the object, so those of the previous case are reset before the hook is
        // installed; a leftover syncing flag would let the next sync pass without being held.
        syncing = released = timedOut = false;
        kesto::stream::SetSyncHook(&Hook);
    }
    ~HeldSync() { kesto::stream::SetSyncHook(nullptr); }
    static void Hook(const std::string& path) {
        std::unique_lock<std::mutex> lock(mutex);
        // The name is searched for inside the path, so any path that contains it matches. Once one
        // sync has been caught, later ones return at once.
        if (path.find(file) == std::string::npos || syncing) return;
        syncing = true;
        wake.notify_all();
        // Waiting gives up the mutex, which lets UntilSyncing and Release take it. The predicate
        // also covers a release that comes before the wait. After 5 seconds the worker goes on by
        // itself, so a blocked main thread ends in a failed expectation and not in a hang.
        timedOut = !wake.wait_for(lock, std::chrono::seconds(5), [] { return released; });
    }
    bool UntilSyncing() {
        std::unique_lock<std::mutex> lock(mutex);
        // Returns at once if the worker is already in the hook, and false if no matching sync
        // begins within 5 seconds.
        return wake.wait_for(lock, std::chrono::seconds(5), [] { return syncing; });
    }
    void Release() {
        {
            std::lock_guard<std::mutex> lock(mutex);
            released = true;
        }
        // Notifying after the lock is gone lets the woken worker take the mutex without waiting
        // for this thread.
        wake.notify_all();
    }
};

// While a worker's Shutdown or Initialize syncs a file, the main thread's
// triggers and updates go on; the file is whole afterwards.
TEST(CrmFiles, AWorkersSyncNeverHoldsTheMainThread) {
    struct Case {
        const char* file;
        std::function<void(CrmManager&)> work;
        const char* expected;
    };
    const Case cases[] = {
        {CrmManager::kActionDataFile, [](CrmManager& manager) { manager.Shutdown(); }, "\"daily\""},
        {CrmManager::kPopupListFile,
         [](CrmManager& manager) {
             // The popup page "sale" is new to the empty folder, so this load has a popup list to
             // write and sync.
             manager.Initialize(R"({"pointcut_actions": [{"id": "p", "type": "popup", "frequency": 1.0,
                 "popup_id": "sale", "pointcuts": [{"name": "pause"}]}]})");
         },
         "sale\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        Rig rig;
        // Only the Shutdown case starts from a loaded manager with an impression to save. The
        // other must start unloaded, because Initialize on a loaded manager changes nothing.
        if (std::string(c.file) == CrmManager::kActionDataFile) {
            ASSERT_EQ(rig.manager.Initialize(kOncePerDay), 0);
            ASSERT_TRUE(RunsDaily(rig));
        }
        // Installed after the setup above so that its file work is not held, and declared after
        // the rig so that the hook is removed before the rig is destroyed.
        HeldSync held(c.file);
        std::thread worker([&] { c.work(rig.manager); });
        ASSERT_TRUE(held.UntilSyncing());
        // The worker is now inside the hook. If the manager kept a lock these calls need during
        // the sync, they would block until the hook's 5 seconds ran out and set timedOut.
        rig.manager.TriggerPointcut("pause", Json::Value(Json::objectValue));
        rig.manager.Update();
        held.Release();
        worker.join();
        // Read without the mutex, which is sound because the worker has been joined.
        EXPECT_FALSE(HeldSync::timedOut) << "the main thread waited on the worker's sync";
        EXPECT_NE(rig.File(c.file).find(c.expected), std::string::npos) << rig.File(c.file);
    }
}

// A child rewrites the action data in a loop, telling the parent after each
// write; killed at any moment, it leaves a whole file the writer wrote.
TEST(CrmFiles, AWriterKilledMidWriteLeavesTheOldOrTheNewFile) {
    Rig rig;
    int pipeFds[2];
    ASSERT_EQ(::pipe(pipeFds), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(pipeFds[0]);
        // The fork copied the rig, but both processes use the same folder, so the parent can later
        // read what this manager wrote.
        CrmManager writer(rig.MakeSettings());
        const std::string many = R"({"pointcut_actions": [{"id": "a", "type": "log_event", "frequency": 1.0,
                                     "pointcuts": [{"name": "pause"}]}]})";
        // The exit codes 2, 3 and 4 tell the parent which step failed. _exit skips destructors and
        // exit handlers, so the child does not tear down its copy of the rig or of the test
        // program.
        if (writer.Initialize(many) != 0) ::_exit(2);
        for (std::int64_t i = 0;; ++i) {
            // The clock advances one second per round, so the saved impressions are consecutive
            // numbers and a gap would show damage.
            rig.now = 1700000000 + i;
            writer.TriggerPointcut("pause", Json::Value(Json::objectValue));
            writer.Update();
            if (writer.SaveActionData() != 0) ::_exit(3);
            const char written = 'w';
            // Sent only after a successful save, so each byte the parent reads stands for one
            // finished write.
            if (::write(pipeFds[1], &written, 1) != 1) ::_exit(4);
        }
    }
    ::close(pipeFds[1]);
    // Past the cap of 100 impressions, so later writes replace a file of the same size.
    int writes = 0;
    // The parent has closed its own write end, so read returns 0 when the child exits early, and
    // the loop ends instead of waiting forever.
    char seen = 0;
    while (writes < 150 && ::read(pipeFds[0], &seen, 1) == 1) ++writes;
    ::kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ::close(pipeFds[0]);
    ASSERT_EQ(writes, 150) << "the writer stopped on its own: " << status;
    // Confirms that the child was still running and died from the signal, not through one of its
    // own exits.
    ASSERT_TRUE(WIFSIGNALED(status));

    const std::string text = rig.File(CrmManager::kActionDataFile);
    Json::Value root;
    ASSERT_TRUE(zephra::ReadJsonAnswer(text.data(), text.size(), zephra::JsonStrictness::kStrict, root))
        << text;
    // Parsing and formatting again must give the same bytes, so leftovers of a longer, older file
    // would be noticed.
    EXPECT_EQ(zephra::StyledJsonText(root), text) << "exactly what the writer writes";
    const Json::Value& impressions = root["data"][0]["impressions"];
    ASSERT_EQ(impressions.size(), 100u);
    // After 150 saves the newest impression is at least 1700000149, and the oldest of 100 is 99
    // less, 1700000050. It is a lower bound because the child may have saved more before the
    // signal arrived.
    EXPECT_GE(impressions[0].asInt64(), 1700000000 + 149 - 99);
    for (Json::ArrayIndex i = 1; i < impressions.size(); ++i)
        EXPECT_EQ(impressions[i].asInt64(), impressions[i - 1].asInt64() + 1) << i;
}

}  // namespace
