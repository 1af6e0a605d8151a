// The downloaded-quest manager and its pipeline: a feed against a loopback
// server (quest files, icons and the device check over HTTPS), activation,
// payment once ever across a restart, and names from outside that never
// reach a file outside the cache folder.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "datarecords/entities/TemplateManager.h"
#include "game/core/framework/GameClock.h"
#include "game/onlinecore/FileDownloads.h"
#include "game/onlinecore/SessionTrackingMgr.h"
#include "game/player/Player.h"
#include "game/player/PlayerHost.h"
#include "game/player/SaveBlocks.h"
#include "game/quests/ExternalQuestManager.h"
#include "game/quests/tests/QuestTestSupport.h"
#include "master_libs/Kesto/System.h"
#include "master_libs/Kesto/stream/StreamUtil.h"
#include "server/testing/ServerFixture.h"

namespace questtest {
namespace {

// The device's own id in these tests. The services report it to the manager, Entry() names it as
// the default author, and the check request sends it as udid, so an entry by a different author
// downloads nothing.
constexpr const char* kDevice = "0A:1B:2C:3D:4E:5F";

// Documents in the user folder, downloads in a cache folder of their own, so
// that a file outside the cache folder can be looked for.
class SplitFolders : public kesto_test::UserFolderShell {
public:
    // Both paths are given with their trailing slash, as in m_dir / "cache/", because a file name
    // is appended to them directly.
    SplitFolders(std::string user, std::string cache)
        : UserFolderShell(std::move(user)), m_cache(std::move(cache)) {}
    std::string GetCachesFolder() override { return m_cache; }

private:
    std::string m_cache;
};

// Builds a quest document. The default dates run from 1970 to 2100, so a stored quest is within
// its dates as soon as it is read. The iPad code is the iPhone code with a T added, for example
// HAS and HAST, and an empty iconUrl leaves the icon element out altogether instead of writing an
// empty one.
std::string QuestFile(const std::string& code, const std::string& iconUrl, int coins = 10,
                      const std::string& start = "<year>1970</year><month>1</month><day>1</day>") {
    // The element's own name serves as its English text, so "questName" gives
    // <questName><EN>questName</EN></questName>.
    const auto text = [](const char* name) {
        return std::string("<") + name + "><EN>" + name + "</EN></" + name + ">";
    };
    return "<quest><startDate>" + start +
           "</startDate><endDate><year>2100</year><month>1</month><day>1</day>" + "</endDate>" +
           text("questName") + text("questDescription") + text("preQuestText") + text("postQusetText") +
           text("taskDescription") + "<reward><coins>" + std::to_string(coins) +
           "</coins><cash>2</cash></reward><conditions/><IGP><iPhone>" + code + "</iPhone><iPad>" + code +
           "T</iPad></IGP><questBIID>77</questBIID>" +
           (iconUrl.empty() ? std::string() : "<iconURL>" + iconUrl + "</iconURL>") + "</quest>";
}

// Builds one feed entry. The title becomes the quest's key, and updated is the stamp the manager
// compares: the same link with another stamp is downloaded again.
std::string Entry(const std::string& title, const std::string& link, const std::string& updated = "1",
                  const std::string& author = kDevice) {
    return "<entry><title>" + title + "</title><author><name>" + author + "</name></author><updated>" +
           updated + "</updated><link href=\"" + link + "\"/></entry>";
}

// Records what the manager shows.
class FakeScreens : public game::IExternalQuestScreens {
public:
    // A giver can be placed until one exists for the id, so a manager that asks first creates a
    // single one.
    bool CanPlaceGiver(const std::string& id) const override { return givers.count(id) == 0; }
    // Counts creations instead of setting a mark, so a second giver for the same quest shows as 2.
    void CreateGiver(const CExternalQuestEntity& quest) override { ++givers[quest.GetQuestKey()]; }
    // Dropping the whole entry also clears the count, and CanPlaceGiver answers true for the id
    // again.
    void RemoveGivers(const std::string& id) override { givers.erase(id); }
    void UpdateGiver(const CExternalQuestEntity& quest) override { updated.push_back(quest.GetQuestKey()); }
    void RefreshSideWindow() override { ++refreshes; }
    bool HasCurrentState() const override { return true; }
    // Key and text are kept in one string, so a single comparison covers which quest was
    // congratulated, with what text and how often.
    void PushCongratulations(const CExternalQuestEntity& quest, const std::string& text) override {
        congratulations.push_back(quest.GetQuestKey() + ": " + text);
    }
    void OpenQuest(const std::string&) override {}
    // Quest key to the number of givers created since the last removal.
    std::map<std::string, int> givers;
    std::vector<std::string> updated;
    int refreshes = 0;
    std::vector<std::string> congratulations;
};

// The player's saves, each answered by the callback.
struct SaveCalls : game::NullPlayerHost {
    explicit SaveCalls(std::function<void()> save) : onSave(std::move(save)) {}
    // Calls the callback unconditionally, so it must not be empty: calling an empty std::function
    // throws.
    void SaveGame() override { onSave(); }
    std::function<void()> onSave;
};

class ExternalQuestTest : public QuestTest {
protected:
    // The order matters. The server must run before its certificate file is taken into the
    // settings, the downloads are made from those settings, and the folders and the shell must be
    // in place before MakeManager loads from them.
    void SetUp() override {
        QuestTest::SetUp();
        ASSERT_TRUE(server.start()) << server.lastError();
        // The division binds tighter than the plus, so each path is joined first and then set
        // between the single quotes, which keep a path with spaces in one piece.
        ASSERT_EQ(std::system(("mkdir -p '" + m_dir / "cache" + "' '" + m_dir / "user" + "'").c_str()), 0);
        folders = std::make_unique<SplitFolders>(m_dir / "user/", m_dir / "cache/");
        // The shell is passed as a plain pointer and stays owned by the fixture. TearDown takes it
        // out again before the fixture's members are destroyed.
        kesto::System::SetShell(folders.get());
        settings.caFile = server.caFile();
        downloads = std::make_unique<game::CFileDownloads>(settings);
        MakeManager();
    }
    void TearDown() override {
        // The manager was given pointers to the session and the downloads. The session is declared
        // after the manager and would be destroyed before it, so the manager has to go here, while
        // the shell and the server are also still up.
        manager.reset();
        kesto::System::SetShell(nullptr);
        EXPECT_TRUE(server.stop()) << server.lastError();
        QuestTest::TearDown();
    }
    // A new run: the manager made again over the same folders, loaded.
    void MakeManager() {
        // Destroys the old manager before the new one is built. The assignment below alone would
        // construct the second while the first still lived, and a restart could then not be told
        // from two managers side by side.
        manager.reset();
        manager = std::make_unique<CExternalQuestManager>();
        CExternalQuestManager::Services services;
        services.tracking = &m_tracking;
        services.session = &session;
        services.downloads = downloads.get();
        services.isNetworkAvailable = [] { return true; };
        services.device = [] { return game::FeedDevice{kDevice, "", ""}; };
        // The device check over HTTPS, as the shell asks it: "O..." is yes.
        services.checkDevice = [this](const std::string& code, std::function<void()> yes,
                                      std::function<void()> no, std::function<void()> failed) {
            ++checksAsked;
            auto checker = downloads->MakeDownloader();
            checker->Download(
                server.servicesUrl() + "/redir/check_udid.php?game=" + code + "&udid=" + kDevice, "check.txt",
                [yes, no, failed](const std::string& name) {
                    std::string body;
                    kesto::stream::ReadWholeFile(kesto::System::GetCacheFolder(name.c_str()), body);
                    // The result of the read is not looked at: a file that can't be read leaves
                    // the body empty and counts as a failure, and the first character below is
                    // looked up only when there is one.
                    if (body.empty()) return failed();
                    body[0] == 'O' ? yes() : no();
                },
                [failed](const std::string&, const std::string&) { failed(); });
            // Keeps the downloader alive after this call returns, since its callbacks come later.
            // Finished ones stay in the list until the fixture is destroyed.
            checkers.push_back(std::move(checker));
        };
        manager->SetServices(services);
        manager->Load();
    }
    // Runs updates until the downloads and checks are through.
    void Settle() {
        // The limit of 20 seconds is on the steady clock, so neither a change of the system time
        // nor the tests' game clock affects it.
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < until) {
            for (auto& checker : checkers) checker->Update();
            manager->Update();
            // The manager's counts and the checkers are both asked, because an answer delivered in
            // this round may have started the next piece of work.
            bool busy = manager->GetDownloadCount() != 0 || manager->GetCheckCount() != 0;
            for (auto& checker : checkers) busy = busy || checker->IsBusy();
            if (!busy) return;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        // Records a failure but does not end the test, so the expectations after the call still
        // run and show how far the pipeline came.
        ADD_FAILURE() << "the downloads did not settle";
    }
    // Null: the player's null host again.
    void UsePlayerHost(game::IPlayerHost* host) {
        CPlayer::Services services = m_player->GetServices();
        services.host = host;
        m_player->SetServices(services);
    }
    bool Cached(const std::string& name) const {
        return kesto::stream::FileExists(m_dir / ("cache/" + name));
    }
    // An empty name gives the address of the folder itself, ending in a slash, which one test uses
    // as a link without a file name.
    std::string Files(const std::string& name) const { return server.servicesUrl() + "/files/" + name; }
    // Counts over the requests the server has recorded so far, so the numbers add up within a
    // test: 1 after the first download of a file, 2 after the second.
    int Requests(const std::string& path) {
        int count = 0;
        for (const auto& request : server.requests()) count += request.path == path ? 1 : 0;
        return count;
    }

    larkserver_test::ServerFixture server;
    ovwebtools::VonderDownloadSettings settings;
    std::unique_ptr<SplitFolders> folders;
    std::unique_ptr<game::CFileDownloads> downloads;
    std::vector<std::unique_ptr<game::IFileDownloader>> checkers;
    std::unique_ptr<CExternalQuestManager> manager;
    // Belongs to the fixture and not to the manager, so MakeManager does not set it back.
    int checksAsked = 0;
    FakeScreens screens;
    // Refers to the screens, so it has to be declared after them: members are built in the order
    // of their declaration.
    game::Session session{.clock = m_clock, .externalQuestScreens = screens};
};

TEST_F(ExternalQuestTest, AFeedIsStoredDismissedUpdatedAndSweptAgainstTheServer) {
    Json::Value owners;
    // Tells the server that this device owns the game HAS, so the check for quest b answers yes
    // and the quest is dismissed, while NOPE and NOTYET are answered with no.
    owners["devices"].append(kDevice);
    ASSERT_TRUE(server.control("PUT", "/crosspromo/HAS", owners, nullptr)) << server.lastError();
    // The three quests share one icon address on purpose, so that their icons compete for the same
    // file name.
    ASSERT_TRUE(server.putFile("a.xml", QuestFile("NOPE", Files("icon.png"))));
    ASSERT_TRUE(server.putFile("b.xml", QuestFile("HAS", Files("icon.png"))));
    ASSERT_TRUE(server.putFile("c.xml", QuestFile("NOTYET", Files("icon.png"))));
    ASSERT_TRUE(server.putFile("icon.png", "PNG"));
    // A file of that name is already in the cache: the icons take the next indices.
    std::ofstream(m_dir / "cache/icon.png") << "old";

    // Five entries, of which three count. The fourth has another author and the last has no
    // [CROSS-PROMO] in its title; both link to a.xml, so a single request for that file proves
    // that both were passed over.
    const std::string feed = "<feed>" + Entry("[CROSS-PROMO] a", Files("a.xml")) +
                             Entry("[CROSS-PROMO] b", Files("b.xml")) +
                             Entry("[CROSS-PROMO] c", Files("c.xml")) +
                             Entry("[CROSS-PROMO] other", Files("a.xml"), "1", "someone else") +
                             Entry("news", Files("a.xml")) + "</feed>";
    ASSERT_TRUE(manager->ReadFeed(feed));
    Settle();
    EXPECT_EQ(checksAsked, 3) << "each new quest is checked, one after the other";
    EXPECT_EQ(manager->GetDoneIds(), std::vector<std::string>{"[CROSS-PROMO] b"})
        << "the device has b's game";
    // An ASSERT, because the look-ups with at() below would throw if a quest were missing.
    ASSERT_EQ(manager->GetQuests().size(), 2u);
    const auto& quests = manager->GetQuests();
    // The downloads end in any order: the three icons took the names (1) to
    // (3), and only the stored quests' stay.
    const std::string iconA = quests.at("[CROSS-PROMO] a").GetIconFile();
    const std::string iconC = quests.at("[CROSS-PROMO] c").GetIconFile();
    int cached = 0;
    for (const char* name : {"icon(1).png", "icon(2).png", "icon(3).png"}) {
        // With two of the three names in use by stored quests, the third must be the one the
        // dismissed quest gave back.
        EXPECT_EQ(Cached(name), name == iconA || name == iconC)
            << name << ": the dismissed quest keeps no icon";
        cached += Cached(name) ? 1 : 0;
    }
    EXPECT_EQ(cached, 2);
    EXPECT_NE(iconA, iconC);
    EXPECT_FALSE(Cached("a.xml") || Cached("b.xml") || Cached("c.xml"))
        << "quest files are deleted once read";
    EXPECT_TRUE(manager->GetReservedIconNames().empty());
    EXPECT_EQ(Requests("/files/a.xml"), 1) << "the other device's entry downloads nothing";
    // Stored and activated (the start date has passed), and saved with the quests.
    EXPECT_EQ(manager->GetActiveIds().size(), 2u);
    EXPECT_EQ(m_tracking.Count(CExternalQuestManager::kEventActivated), 2);

    // The next feed: a's stamp changed, c is no longer listed.
    ASSERT_TRUE(server.putFile("a.xml", QuestFile("NOPE", Files("icon.png"), 50)));
    manager->SetQuestAccepted("[CROSS-PROMO] a", true);
    // One feed drives both paths: stamp 1 becoming 2 downloads a again, and the absence of c
    // sweeps it.
    ASSERT_TRUE(manager->ReadFeed("<feed>" + Entry("[CROSS-PROMO] a", Files("a.xml"), "2") + "</feed>"));
    Settle();
    EXPECT_EQ(Requests("/files/a.xml"), 2);
    ASSERT_EQ(manager->GetQuests().size(), 1u);
    // The reference stays in use up to the restart below. MakeManager destroys the map it points
    // into, so the icon name is copied before that.
    const CExternalQuestEntity& a = manager->GetQuests().at("[CROSS-PROMO] a");
    EXPECT_EQ(a.GetRewardCoins(), 50);
    EXPECT_EQ(a.GetUpdatedText(), "2");
    EXPECT_TRUE(manager->IsQuestAccepted("[CROSS-PROMO] a")) << "an update keeps the acceptance";
    EXPECT_EQ(screens.updated, std::vector<std::string>{"[CROSS-PROMO] a"}) << "its giver gets the update";
    EXPECT_EQ(screens.givers.count("[CROSS-PROMO] c"), 0u) << "the swept quest's giver leaves";
    EXPECT_NE(a.GetIconFile(), iconA);
    EXPECT_FALSE(Cached(iconA)) << "the replaced icon is deleted";
    EXPECT_TRUE(Cached(a.GetIconFile()));
    // The swept quest's icon was deleted at once: its name may have been taken again.
    EXPECT_TRUE(!Cached(iconC) || a.GetIconFile() == iconC) << "the swept quest's icon is deleted";
    EXPECT_TRUE(Cached("icon.png"));

    // A link ending in '/' ends the walk: a is neither confirmed nor swept.
    ASSERT_TRUE(manager->ReadFeed("<feed>" + Entry("[CROSS-PROMO] z", Files("")) +
                                  Entry("[CROSS-PROMO] a", Files("a.xml"), "3") + "</feed>"));
    Settle();
    EXPECT_EQ(Requests("/files/a.xml"), 2);
    EXPECT_EQ(manager->GetQuests().size(), 1u);

    // A new run reads what was saved; a feed without entries sweeps it.
    const std::string iconNow = a.GetIconFile();
    MakeManager();
    ASSERT_EQ(manager->GetQuests().size(), 1u);
    EXPECT_EQ(manager->GetDoneIds(), std::vector<std::string>{"[CROSS-PROMO] b"});
    EXPECT_EQ(manager->GetQuests().begin()->second.GetIconFile(), iconNow);
    // An empty feed starts no downloads, so the sweep is finished when ReadFeed returns and no
    // Settle is needed.
    ASSERT_TRUE(manager->ReadFeed("<feed/>"));
    EXPECT_TRUE(manager->GetQuests().empty());
    EXPECT_FALSE(Cached(iconNow));
}

TEST_F(ExternalQuestTest, FailuresStoreNothingAndTheNextCheckStillRuns) {
    // Answers the device check with 503 for the game FAIL alone; the other codes still get their
    // normal answer.
    ASSERT_GT(
        server.addScript(R"({"path": "/redir/check_udid.php", "match": {"game": "FAIL"}, "status": 503})"),
        0);
    // Each quest but ok breaks at a different step: the check of fails, the missing icon address
    // of noicon, the missing icon file of lost, the error document of bad, and for gone the quest
    // file itself.
    ASSERT_TRUE(server.putFile("fails.xml", QuestFile("FAIL", Files("i.png"))));
    ASSERT_TRUE(server.putFile("ok.xml", QuestFile("NOPE", Files("i.png"))));
    ASSERT_TRUE(server.putFile("noicon.xml", QuestFile("NOPE", "")));
    ASSERT_TRUE(server.putFile("lost.xml", QuestFile("NOPE", Files("missing.png"))));
    ASSERT_TRUE(server.putFile("bad.xml", "<quest><error/></quest>"));
    ASSERT_TRUE(server.putFile("i.png", "PNG"));
    const std::string feed =
        "<feed>" + Entry("[CROSS-PROMO] fails", Files("fails.xml")) +
        Entry("[CROSS-PROMO] ok", Files("ok.xml")) + Entry("[CROSS-PROMO] noicon", Files("noicon.xml")) +
        Entry("[CROSS-PROMO] lost", Files("lost.xml")) + Entry("[CROSS-PROMO] bad", Files("bad.xml")) +
        Entry("[CROSS-PROMO] gone", Files("nowhere.xml")) + "</feed>";
    ASSERT_TRUE(manager->ReadFeed(feed));
    Settle();
    // Just fails and ok get as far as the check; the others drop out while their quest file or
    // icon is fetched.
    EXPECT_EQ(checksAsked, 2);
    ASSERT_EQ(manager->GetQuests().size(), 1u) << "only the quest whose check answered is stored";
    EXPECT_EQ(manager->GetQuests().count("[CROSS-PROMO] ok"), 1u);
    // A quest that failed must leave nothing behind in memory either, or its pending entry and its
    // reserved icon name would stay taken.
    EXPECT_TRUE(manager->GetPendingQuests().empty());
    EXPECT_TRUE(manager->GetReservedIconNames().empty()) << "a failed icon frees its name";
    EXPECT_TRUE(manager->GetDoneIds().empty());
    for (const char* name : {"fails.xml", "ok.xml", "noicon.xml", "lost.xml", "bad.xml", "missing.png"})
        EXPECT_FALSE(Cached(name)) << name;
    // Refused feeds change nothing: no document, no root, an error answer, above the cap.
    const std::string large = "<feed>" + std::string(2u << 20, ' ') + "</feed>";
    for (const std::string& text :
         {std::string(), std::string("not xml"), std::string("<!-- no root -->"),
          std::string("<feed><error><error_message>x</error_message></error></feed>"), large})
        EXPECT_FALSE(manager->ReadFeed(text)) << text.substr(0, 64);
    EXPECT_EQ(manager->GetQuests().size(), 1u);
}

TEST_F(ExternalQuestTest, NamesFromOutsideTouchNothingOutsideTheCacheFolder) {
    // The icon address ends in a question mark, which must not become part of the file name: the
    // icon is expected as i.png.
    ASSERT_TRUE(server.putFile("q.xml", QuestFile("NOPE", Files("i.png?"))));
    ASSERT_TRUE(server.putFile("i.png", "PNG"));
    // Gives the path ending in two dots a successful answer, so the download itself succeeds and
    // what is tested is the name it gets on disk.
    ASSERT_GT(server.addScript(R"({"path": "/files/x/..", "status": 200, "body": "<quest/>"})"), 0);
    // This is where "../x" would lead from the cache folder. Its text differs from what the server
    // sends, so an overwrite shows as well as a deletion.
    std::ofstream(m_dir / "x") << "outside";
    std::ofstream(m_dir / "user/questfile.xml") << "outside";
    // An entry naming "../x" and one ending in "..": the files are plain names
    // of the cache folder; the icon URL ends in "?".
    const std::string feed = "<feed>" + Entry("[CROSS-PROMO] up", Files("q.xml?name=../x")) +
                             Entry("[CROSS-PROMO] dots", server.servicesUrl() + "/files/x/..") + "</feed>";
    ASSERT_TRUE(manager->ReadFeed(feed));
    Settle();
    ASSERT_EQ(manager->GetQuests().count("[CROSS-PROMO] up"), 1u);
    EXPECT_EQ(manager->GetQuests().at("[CROSS-PROMO] up").GetIconFile(), "i.png");
    std::string text;
    ASSERT_TRUE(kesto::stream::ReadWholeFile(m_dir / "x", text));
    EXPECT_EQ(text, "outside");
    EXPECT_TRUE(kesto::stream::FileExists(m_dir / "user/questfile.xml"));

    // A save whose icons name outside paths: removing the quests deletes nothing there.
    std::ofstream(m_dir / "user/keep.png") << "outside";
    // One relative and one absolute path to the same file. From the cache folder,
    // "../user/keep.png" leads to user/keep.png.
    for (const std::string& icon : {std::string("../user/keep.png"), m_dir / "user/keep.png"}) {
        // Works on a copy under a key of its own, so the stored quest is still there for the
        // second round.
        CExternalQuestEntity quest = manager->GetQuests().at("[CROSS-PROMO] up");
        quest.SetQuestKey("saved " + icon);
        quest.SetIconFile(icon);
        manager->AddOrUpdateQuest(quest);
        // Removing a quest deletes its icon, as the sweep in the feed test shows, so this is the
        // step that could reach outside the cache folder.
        manager->RemoveQuest(quest.GetQuestKey());
        EXPECT_TRUE(kesto::stream::FileExists(m_dir / "user/keep.png")) << icon;
    }
}

TEST_F(ExternalQuestTest, AQuestActivatesByItsDatesTutorialAndConditions) {
    AddCondition(5, 0, 3, 0);  // player level 3
    AddCondition(6, 0, 1, 0);  // player level 1
    struct Case {
        const char* name;
        int32_t startOffset;  // from now, seconds
        int32_t endOffset;
        int tutorialStep;
        // Ids of condition records. 5 and 6 are added above, while 99 has none and is expected not
        // to hold the quest back.
        std::vector<int32_t> conditions;
        std::vector<std::string> done;
        bool active;
        bool stored;  // after the update
    };
    const Case cases[] = {
        {"started", -10, 100, CPlayer::kTutorialDone, {}, {}, true, true},
        {"not yet", 10, 100, CPlayer::kTutorialDone, {}, {}, false, true},
        {"expired", -100, -10, CPlayer::kTutorialDone, {}, {}, false, false},
        {"in the tutorial", -10, 100, 11, {}, {}, false, true},
        {"level too low", -10, 100, CPlayer::kTutorialDone, {5}, {}, false, true},
        {"level reached", -10, 100, CPlayer::kTutorialDone, {6}, {}, true, true},
        {"unknown condition", -10, 100, CPlayer::kTutorialDone, {99}, {}, true, true},
        {"done", -10, 100, CPlayer::kTutorialDone, {}, {"q"}, false, true},
    };
    for (const Case& c : cases) {
        // The cases share one manager and one key, so the quest of the case before has to go
        // first.
        manager->Clear();
        m_player->GetRecord().SetTutorialStep(static_cast<int16_t>(c.tutorialStep));
        // The offsets count from the game clock, not the system clock, because the dates are
        // compared with game time.
        const int32_t now = static_cast<int32_t>(m_clock.GetGameTime());
        CExternalQuestEntity quest;
        quest.SetQuestKey("q");
        quest.SetQuestBIID(7);
        quest.m_promotedGameCodes = {"P", "T"};
        quest.SetStartDate(now + c.startOffset);
        quest.SetEndDate(now + c.endOffset);
        quest.m_conditionIds = c.conditions;
        manager->AddOrUpdateQuest(quest);
        // Dismissed, then stored again by a later feed.
        for (const std::string& id : c.done) {
            manager->DismissQuest(id);
            manager->AddOrUpdateQuest(quest);
        }
        manager->UpdateAvailability();
        EXPECT_EQ(manager->IsQuestActive("q"), c.active) << c.name;
        EXPECT_EQ(manager->GetQuests().count("q") != 0, c.stored) << c.name;
    }
    // The first activation of an id opens its session and reports it; later ones do not.
    const int reported = m_tracking.Count(CExternalQuestManager::kEventActivated);
    // Three cases activate q, yet a single event is expected: what remembers the first activation
    // survives Clear.
    EXPECT_EQ(reported, 1);
    manager->DeactivateQuest("q");
    manager->UpdateAvailability();
    EXPECT_EQ(m_tracking.Count(CExternalQuestManager::kEventActivated), reported);
}

TEST_F(ExternalQuestTest, FinishQuestPaysOnceEvenAfterARestart) {
    CExternalQuestEntity quest;
    quest.SetQuestKey("q");
    quest.SetQuestBIID(7);
    quest.m_promotedGameCodes = {"P", "T"};
    // The latest end date the field can hold, so the quest can't expire during the test.
    quest.SetEndDate(INT32_MAX);
    quest.SetRewardCoins(100);
    quest.SetRewardCash(-5);
    manager->AddOrUpdateQuest(quest);
    manager->UpdateAvailability();
    ASSERT_TRUE(manager->IsQuestActive("q"));
    const int32_t coins = m_player->GetMoney(CPlayer::MONEY_COINS);
    const int32_t rubies = m_player->GetMoney(CPlayer::MONEY_RUBIES);
    // The game's save of the player's set writes the block with it.
    SaveCalls saves([this] { manager->Save(); });
    UsePlayerHost(&saves);
    manager->FinishQuest("q");
    // The second call must find the paid mark set by the first and leave money, event and
    // congratulation as they are.
    manager->FinishQuest("q");
    EXPECT_EQ(m_player->GetMoney(CPlayer::MONEY_COINS), coins + 100);
    EXPECT_EQ(m_player->GetMoney(CPlayer::MONEY_RUBIES), rubies) << "a negative reward pays nothing";
    ASSERT_EQ(m_tracking.Count(CExternalQuestManager::kEventFinished), 1);
    const std::vector<int64_t> event = m_tracking.Last(CExternalQuestManager::kEventFinished);
    ASSERT_EQ(event.size(), 14u);
    // The event carries the coins paid at index 2 and the quest's BIID at index 4.
    EXPECT_EQ(event[2], 100);
    EXPECT_EQ(event[4], 7);
    EXPECT_EQ(event[5], 38588);
    EXPECT_EQ(screens.givers, (std::map<std::string, int>{{"q", 1}}));
    EXPECT_EQ(screens.congratulations, std::vector<std::string>{"q: STR_QUEST_DESC_CONGRATULATIONS"})
        << "one congratulation";

    // Killed before the complete popup closed: the next run finds the quest
    // stored, active and paid; its device check finishes it without paying.
    MakeManager();
    ASSERT_TRUE(manager->IsQuestActive("q"));
    EXPECT_TRUE(manager->IsQuestPaid("q"));
    manager->FinishQuest("q");
    EXPECT_EQ(m_player->GetMoney(CPlayer::MONEY_COINS), coins + 100);
    EXPECT_EQ(m_tracking.Count(CExternalQuestManager::kEventFinished), 1);
    EXPECT_EQ(m_tracking.Count(CExternalQuestManager::kEventActivated), 1) << "its session is still there";
    EXPECT_EQ(screens.congratulations.size(), 2u) << "the new run shows it again, so it can be completed";
    // Completing is a step apart from finishing: FinishQuest pays and leaves the quest stored, and
    // this call removes it with its giver and marks it done.
    manager->CompleteQuest("q");
    EXPECT_TRUE(manager->GetQuests().empty());
    EXPECT_TRUE(screens.givers.empty()) << "the giver leaves the map";
    EXPECT_TRUE(manager->IsQuestDone("q"));
    MakeManager();
    EXPECT_TRUE(manager->IsQuestDone("q"));
    EXPECT_TRUE(manager->GetActiveIds().empty());
    // The host is a local of this test, so the player must let go of it before it is destroyed.
    UsePlayerHost(nullptr);
}

// The paid mark never reaches the disk alone: it is saved once, in the
// player's set, with the rewards in place; the block is a file of that set.
TEST_F(ExternalQuestTest, APaymentIsOneSaveOfThePlayersSetWithItsMark) {
    CExternalQuestEntity quest;
    quest.SetQuestKey("q");
    quest.m_promotedGameCodes = {"P", "T"};
    quest.SetEndDate(INT32_MAX);
    quest.SetRewardCoins(100);
    manager->AddOrUpdateQuest(quest);
    manager->UpdateAvailability();
    ASSERT_TRUE(manager->IsQuestActive("q"));
    const int coins = m_player->GetMoney(CPlayer::MONEY_COINS);
    // Each save: the mark and the coins in memory, and whether the block on
    // disk already held the mark.
    std::vector<std::tuple<bool, int, bool>> held;
    // This callback observes and writes nothing itself, so a mark found on disk could only come
    // from the manager saving on its own.
    SaveCalls saves([&] {
        std::vector<uint8_t> blob;
        game::save::ExternalQuestBlock block;
        const bool onDisk =
            game::save::ReadBlockFile(manager->GetBlockPath(), CExternalQuestManager::kBlockName, blob) ==
                game::save::BlockRead::kLoaded &&
            game::save::DecodeExternalQuests(blob, block) &&
            std::count(block.paidIds.begin(), block.paidIds.end(), "q") != 0;
        held.emplace_back(manager->IsQuestPaid("q"), m_player->GetMoney(CPlayer::MONEY_COINS), onDisk);
    });
    UsePlayerHost(&saves);
    manager->FinishQuest("q");
    UsePlayerHost(nullptr);
    // One element means one save. At that moment the mark was set and the coins were already
    // raised by 100, while the disk did not hold the mark yet.
    EXPECT_EQ(held, (std::vector<std::tuple<bool, int, bool>>{{true, coins + 100, false}}));

    std::vector<kesto::stream::FileContent> files;
    // Nothing changes between this call and the Save below, so the bytes handed over for the set
    // and the bytes Save writes must be equal.
    ASSERT_TRUE(manager->AddSaveFile(files));
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files[0].path, manager->GetBlockPath());
    ASSERT_TRUE(manager->Save());
    std::string written;
    ASSERT_TRUE(kesto::stream::ReadWholeFile(manager->GetBlockPath(), written));
    EXPECT_EQ(std::vector<uint8_t>(written.begin(), written.end()), files[0].bytes)
        << "the set's file is the block Save writes";
}

}  // namespace
}  // namespace questtest
