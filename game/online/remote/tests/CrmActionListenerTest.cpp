// The marketing listeners on a real marketing manager: the actions'
// payloads dispatched as the manager does, over a purse that saves to a
// scratch folder, a shop of two entries and a recording opener; the reward
// saved with the impressions that caused it, also in a child process killed
// right after the reward.

#include <gtest/gtest.h>
#include <json/value.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "game/online/remote/CrmActionListener.h"
#include "game/online/remote/tests/RewardTestSupport.h"
#include "lib/zephra/source/CrmManager.h"
#include "lib/zephra/source/JsonAnswer.h"
#include "lib/zephra/source/WelcomeScreen.h"
#include "master_libs/Kesto/testing/TempDir.h"

namespace {

using game::sns::CCrmActionListener;
using reward_test::FilePurse;

// A parse failure is recorded with EXPECT, since ASSERT cannot be used in a function that returns
// a value. The caller then goes on with whatever the reader left in `value`, and the offending
// text is in the message.
Json::Value Parse(const std::string& text) {
    Json::Value value;
    EXPECT_TRUE(zephra::ReadJsonAnswer(text.data(), text.size(), zephra::JsonStrictness::kLenient, value))
        << text;
    return value;
}

// Every page is cached; the shown ones are recorded.
class ShownPages final : public zephra::IWelcomeScreen {
public:
    void DeleteWSForId(const std::string&) override {}
    void DownloadWSWithIdArrayString(const std::string&) override {}
    bool IsInWelcomeScreen() override { return false; }
    // With each page ready, an empty `shown` means that the listener decided against the popup,
    // not that it was waiting for a download.
    bool IsWSReadyForId(const std::string&) override { return true; }
    void QuitWelcomeScreen() override {}
    void ShowLocalWSWithID(const std::string& id) override { shown.push_back(id); }
    bool ShouldStartLoadWithRequest(const std::string&) override { return true; }
    std::vector<std::string> shown;
};

// A manager over `folder` on a fixed clock and draw.
zephra::CrmManager::Settings FolderSettings(const std::string& folder,
                                            zephra::IWelcomeScreen* screen = nullptr) {
    zephra::CrmManager::Settings settings;
    settings.documentsFolder = folder;
    settings.welcomeScreen = screen;
    // The clock stands still, so no time passes between two managers built on the same folder. The
    // interval in kRewardConfig therefore cannot run out between a first start and a restart.
    settings.environment.now = [] { return std::int64_t{1700000000}; };
    settings.environment.draw = [] { return 0; };
    return settings;
}

// The member order matters. The folder and the screen must exist before the manager built on them,
// and the listener comes last because it takes the manager and the addresses of the purse, step,
// logs and counter. Destruction runs the other way, so the listener goes before anything it refers
// to.
struct Rig {
    kesto_test::TempDir folder;
    ShownPages screen;
    zephra::CrmManager crm{FolderSettings(folder.Path(), &screen)};
    // The purse's file lies in the same folder that the manager uses for its action data, so one
    // folder holds the whole state of a run.
    FilePurse purse{folder / "purse.json"};
    int step = 12;
    int newItems = 0;
    std::vector<std::string> opened;
    std::vector<std::string> log;
    CCrmActionListener listener{crm, reward_test::MakeHost(&purse, &step, &opened, &log, &newItems)};
};

TEST(CrmActionListener, EachActionKindReachesTheGameAsItsPayloadSays) {
    // `event` and `payload` are what the manager dispatches, `step` is the tutorial step, and
    // `coinsHeld` is the balance beforehand. The rest is the expected result: purse journal, pages
    // shown, addresses opened and count of new-item markers. In the journal, "money 0" is coin and
    // "money 1" is rubies.
    struct Case {
        const char* name;
        int event;
        const char* payload;
        int step;
        int coinsHeld;
        std::vector<std::string> applied;
        std::vector<std::string> shown;
        std::vector<std::string> opened;
        int newItems;
    };
    // Many rows pair up around a limit: a quantity of 100000 passes and 500000 does not; with 20
    // coins held, -10 is taken, while -50 is dropped whole rather than cut to -20; step 11 still
    // blocks a popup and step 12 allows it. Names are case-sensitive, so "coin" pays and "Coin"
    // finds nothing. Event 6 takes the page from `popup_id`, event 7 from `tags`.
    const Case cases[] = {
        {"coin 50: silent coins",
         9,
         R"({"item": "coin", "quantity": 50})",
         12,
         0,
         {"money 0 50 silent"},
         {},
         {},
         0},
        {"Coin: no such shop entry", 9, R"({"item": "Coin", "quantity": 50})", 12, 0, {}, {}, {}, 0},
        {"pet food 3", 9, R"({"item": "kibble", "quantity": 3})", 12, 0, {"food 501 3"}, {}, {}, 0},
        {"an item 0: nothing", 9, R"({"item": "bench", "quantity": 0})", 12, 0, {}, {}, {}, 0},
        {"an item 2: the inventory and its marker",
         9,
         R"({"item": "bench", "quantity": 2})",
         12,
         0,
         {"item 700 2"},
         {},
         {},
         1},
        {"no quantity", 9, R"({"item": "coin"})", 12, 0, {}, {}, {}, 0},
        {"a quantity that is text", 9, R"({"item": "coin", "quantity": "50"})", 12, 0, {}, {}, {}, 0},
        {"rubies 500,000: out of bounds",
         9,
         R"({"item": "rubies", "quantity": 500000})",
         12,
         0,
         {},
         {},
         {},
         0},
        {"rubies 100,000: the bound",
         9,
         R"({"item": "rubies", "quantity": 100000})",
         12,
         0,
         {"money 1 100000 silent"},
         {},
         {},
         0},
        {"coin -50 with 20 held: nothing", 9, R"({"item": "coin", "quantity": -50})", 12, 20, {}, {}, {}, 0},
        {"coin -10 with 20 held",
         9,
         R"({"item": "coin", "quantity": -10})",
         12,
         20,
         {"money 0 -10 silent"},
         {},
         {},
         0},
        {"energy with its sound",
         9,
         R"({"item": "Energy", "quantity": 5})",
         12,
         0,
         {"energy 0 5"},
         {},
         {},
         0},
        {"a popup in the tutorial",
         6,
         R"({"popup_id": "sale", "pointcut_id": "launch"})",
         11,
         0,
         {},
         {},
         {},
         0},
        {"a popup after it",
         6,
         R"({"popup_id": "sale", "pointcut_id": "launch"})",
         12,
         0,
         {},
         {"sale"},
         {},
         0},
        {"a non-game popup after it",
         7,
         R"({"tags": "news", "pointcut_id": "launch"})",
         12,
         0,
         {},
         {"news"},
         {},
         0},
        {"launch_url without url", 10, R"({"pointcut_id": "launch"})", 12, 0, {}, {}, {}, 0},
        {"a file address", 10, R"({"url": "file:///etc/passwd"})", 12, 0, {}, {}, {}, 0},
        {"a script address", 10, R"({"url": "javascript:x"})", 12, 0, {}, {}, {}, 0},
        {"plain http elsewhere", 10, R"({"url": "http://example.org"})", 12, 0, {}, {}, {}, 0},
        {"https, opened once",
         10,
         R"({"url": "https://example.org/sale?id=1"})",
         12,
         0,
         {},
         {},
         {"https://example.org/sale?id=1"},
         0},
        {"launch_store: nothing", 11, R"({"url": "https://example.org"})", 12, 0, {}, {}, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new rig for each row keeps the journal, the save count and the recorded pages from
        // adding up across rows.
        Rig rig;
        // The host was given the address of `step`, so a value set after the listener is built
        // still counts.
        rig.step = c.step;
        // Stocking the purse this way adds no journal line and no save; otherwise the comparisons
        // below would count more than the dispatch caused.
        rig.purse.Set("money", 0, c.coinsHeld);
        rig.crm.Dispatch(c.event, true, Parse(c.payload));
        EXPECT_EQ(rig.purse.journal, c.applied);
        // A refused action must not save either: the expected count is 0 without a journal line
        // and 1 with one.
        EXPECT_EQ(rig.purse.saves, c.applied.empty() ? 0 : 1) << "a reward is saved at once";
        EXPECT_EQ(rig.screen.shown, c.shown);
        EXPECT_EQ(rig.opened, c.opened);
        EXPECT_EQ(rig.newItems, c.newItems);
        // Only the file address row has "passwd" in its payload. A refusal may be logged, but
        // without the path that was asked for.
        for (const std::string& line : rig.log) EXPECT_EQ(line.find("passwd"), std::string::npos) << line;
    }
}

// The answer is not whether something was given. "bench" with 0 or -3 answers 1 although nothing
// reaches the purse, while an unknown name, or a quantity of 100001 that is just past the bound,
// answers 0.
TEST(CrmActionListener, GiveServerRewardAnswersWhetherTheNameNamesSomething) {
    Rig rig;
    EXPECT_EQ(rig.listener.GiveServerReward("coin", 5), 1);
    EXPECT_EQ(rig.listener.GiveServerReward("Coin", 5), 0);
    EXPECT_EQ(rig.listener.GiveServerReward("bench", 0), 1);
    EXPECT_EQ(rig.listener.GiveServerReward("bench", -3), 1);
    EXPECT_EQ(rig.listener.GiveServerReward("rubies", 100001), 0);
    // All five calls share one purse, so this single line also proves that the last four gave
    // nothing.
    EXPECT_EQ(rig.purse.journal, std::vector<std::string>{"money 0 5 silent"});
}

TEST(CrmActionListener, RegistersEachListenerOncePerUserData) {
    zephra::CrmManager crm;
    FilePurse purse{std::string()};
    int step = 12, newItems = 0;
    std::vector<std::string> opened, log;
    CCrmActionListener first(crm, reward_test::MakeHost(&purse, &step, &opened, &log, &newItems));
    for (int event : {6, 7, 8, 9, 10, 11}) EXPECT_EQ(crm.GetListeners(event).size(), 1u) << event;
    EXPECT_FALSE(crm.HasListenerList(12));
    // The entry is copied, not referenced, because the registrations that follow may change the
    // list it came from.
    const auto entry = crm.GetListeners(9).front();
    crm.RegisterEventListener(9, entry.listener, entry.userData);
    EXPECT_EQ(crm.GetListeners(9).size(), 1u) << "the same function and user data";
    // The address of `step` serves only as a different key. This test dispatches no event, so no
    // listener is ever called with it.
    crm.RegisterEventListener(9, entry.listener, &step);
    EXPECT_EQ(crm.GetListeners(9).size(), 2u) << "another user data";
}

// A second GetInstance call returns the same object but swaps in the new host. The reward must
// then land in the second purse and leave the first untouched. The events go through the
// process-wide manager here, not through one owned by the test.
TEST(CrmActionListener, TheProcesssListenerServesTheLatestGamesHost) {
    kesto_test::TempDir folder;
    FilePurse first(folder / "first.json");
    FilePurse second(folder / "second.json");
    int step = 12, newItems = 0;
    std::vector<std::string> opened, log;
    CCrmActionListener& listener =
        CCrmActionListener::GetInstance(reward_test::MakeHost(&first, &step, &opened, &log, &newItems));
    EXPECT_EQ(
        &CCrmActionListener::GetInstance(reward_test::MakeHost(&second, &step, &opened, &log, &newItems)),
        &listener);
    EXPECT_EQ(CCrmActionListener::Instance(), &listener);
    zephra::CrmManager::GetInstance()->Dispatch(9, true, Parse(R"({"item": "coin", "quantity": 7})"));
    EXPECT_TRUE(first.journal.empty());
    EXPECT_EQ(second.journal, std::vector<std::string>{"money 0 7 silent"});
    EXPECT_EQ(zephra::CrmManager::GetInstance()->GetListeners(9).size(), 1u) << "registered once";
}

// A configuration with one reward of 50 coins on "launch", shown once.
const char* const kRewardConfig = R"({"pointcut_actions": [{"id": "gift", "type": "give_object",
    "frequency": 1.0, "item": "coin", "quantity": 50, "limit": [{"max": 1, "interval": 100000000}],
    "pointcuts": [{"name": "launch"}]}]})";

// One start: the configuration loaded, "launch" reported, the actions run.
void Start(Rig& rig) {
    // A failed ASSERT leaves only this helper, not the calling test, which goes on to its own
    // checks.
    ASSERT_EQ(rig.crm.Initialize(kRewardConfig), 0);
    ASSERT_EQ(rig.crm.TriggerPointcut("launch", Parse(R"({"first_time": false, "resumed": false})")), 0);
    rig.listener.RunActions();
}

// Reward and impression must reach the disk together. With only the reward saved, a restart would
// pay it again; with only the impression saved, the reward would be lost for good.
TEST(CrmActionListener, ARewardIsSavedWithTheImpressionThatCausedIt) {
    Rig rig;
    Start(rig);
    ASSERT_EQ(rig.purse.journal, std::vector<std::string>{"money 0 50 silent"});
    EXPECT_EQ(rig.purse.lastSaveFiles, 2u) << "the balances and the action data, one set";
    const std::string saved = kesto_test::TempDir::Slurp(rig.folder / zephra::CrmManager::kActionDataFile);
    // "gift" is the id of the action in kRewardConfig, so finding it shows that the impression was
    // written.
    EXPECT_NE(saved.find("gift"), std::string::npos) << saved;
    // A second purse opened on the same file proves that the 50 coins are on disk and not just in
    // memory.
    EXPECT_EQ(FilePurse(rig.folder / "purse.json").GetMoney(0), 50);
}

// SIGKILL runs no destructors or exit handlers. Whatever the second run finds was therefore
// written while the child's actions ran, not by a tidy shutdown.
TEST(CrmActionListener, AChildKilledRightAfterARewardKeepsItOnce) {
    kesto_test::TempDir folder;
    ASSERT_FALSE(folder.Path().empty());
    // The pipe must be made before the fork so that both processes hold its ends; [0] is read by
    // the parent and [1] written by the child.
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    // The child must never leave this block, or it would carry on as a second copy of the test
    // program.
    if (child == 0) {
        close(ready[0]);
        // The child's own run over the parent's folder; it never ends itself.
        zephra::CrmManager crm(FolderSettings(folder.Path()));
        FilePurse purse(folder / "purse.json");
        int step = 12, newItems = 0;
        std::vector<std::string> opened, log;
        CCrmActionListener listener(crm, reward_test::MakeHost(&purse, &step, &opened, &log, &newItems));
        crm.Initialize(kRewardConfig);
        crm.TriggerPointcut("launch", Parse(R"({"first_time": true, "resumed": false})"));
        listener.RunActions();
        // Expectations that fail in the child do not reach the parent's results, so the verdict
        // travels as one byte.
        const char done = purse.GetMoney(0) == 50 ? 'y' : 'n';
        (void)!write(ready[1], &done, 1);
        // pause returns after a handled signal, hence the loop. Staying here keeps the purse,
        // manager and listener from being destroyed before the kill.
        for (;;) pause();
    }
    // With the parent's write end closed, a child that dies early makes the read return 0 and the
    // test fail, instead of blocking it forever.
    close(ready[1]);
    char done = 0;
    ASSERT_EQ(read(ready[0], &done, 1), 1);
    close(ready[0]);
    kill(child, SIGKILL);
    int status = 0;
    // Waiting makes sure that the child is gone before its files are opened again, and leaves no
    // zombie process.
    waitpid(child, &status, 0);
    // The verdict is checked only after the kill and the wait, so a wrong answer leaves no child
    // sleeping.
    ASSERT_EQ(done, 'y') << "the child got its reward";

    // The restart: the same folder, the same configuration, the same pointcut.
    zephra::CrmManager crm(FolderSettings(folder.Path()));
    FilePurse purse(folder / "purse.json");
    EXPECT_EQ(purse.GetMoney(0), 50) << "the reward survived the kill";
    int step = 12, newItems = 0;
    std::vector<std::string> opened, log;
    CCrmActionListener listener(crm, reward_test::MakeHost(&purse, &step, &opened, &log, &newItems));
    ASSERT_EQ(crm.Initialize(kRewardConfig), 0);
    ASSERT_EQ(crm.TriggerPointcut("launch", Parse(R"({"first_time": false, "resumed": false})")), 0);
    // The saved impression already fills the limit of 1, so the balance must stay at 50 and not
    // become 100.
    listener.RunActions();
    EXPECT_EQ(purse.GetMoney(0), 50) << "and was not paid again";
    // The journal belongs to this purse object alone, so it being empty shows that the restart
    // applied no reward.
    EXPECT_TRUE(purse.journal.empty());
}

}  // namespace
