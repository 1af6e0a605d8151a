// Downloaded quests in a headless run of the program against a larkserver
// the test starts: once the own town shows, the manager gets a news feed
// (the online layer's news would hand it over); the quest file and icon come
// from the server's files, the shell's device check answers "NO", so the
// quest is stored and activated. The device then has the promoted game: the
// resume's check pays the quest. The manager is then made again from its
// save, as after a kill before the complete popup closed, and the next
// resume's check finds the quest paid: nothing is paid twice. Its own binary: one
// program run per process.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/ShellLinks.h"
#include "game/application/Game.h"
#include "game/application/TableManagers.h"
#include "game/onlinecore/FileDownloads.h"
#include "game/player/Player.h"
#include "game/quests/ExternalQuestManager.h"
#include "game/quests/QuestText.h"
#include "game/states/GS_Shire.h"
#include "larkhollow/tests/DownloadedQuestRun.h"
#include "larkhollow/tests/HeadlessRun.h"
#include "master_libs/Kesto/System.h"
#include "master_libs/Kesto/stream/StreamUtil.h"
#include "master_libs/Kesto/testing/TempDir.h"
#include "server/testing/ServerFixture.h"
#include "webtools/OvWebTools.h"

namespace {

// The run ends itself once the last check came; a slow network only takes
// more frames.
constexpr int kFrames = 30000;
constexpr const char* kTitle = "[CROSS-PROMO][GOLD] Visit the harbour";
constexpr int kReward = 321;

larkserver_test::ServerFixture* g_server = nullptr;

std::string QuestFile(const std::string& iconUrl) {
    const auto text = [](const char* name) {
        return std::string("<") + name + "><EN>" + name + "</EN></" + name + ">";
    };
    return "<quest><startDate><year>2000</year><month>1</month><day>1</day></startDate><endDate><year>2037</"
           "year>"
           "<month>1</month><day>1</day></endDate>" +
           text("questName") + text("questDescription") + text("preQuestText") + text("postQusetText") +
           text("taskDescription") + "<reward><coins>" + std::to_string(kReward) +
           "</coins></reward><conditions/><IGP><iPhone>HRBR</iPhone><iPad>HRBRT</iPad></IGP>"
           "<questBIID>4242</questBIID><iconURL>" +
           iconUrl + "</iconURL></quest>";
}

class DownloadedQuestGame : public Game {
public:
    void Frame() override {
        Game::Frame();
        ++frames;
        CExternalQuestManager* quests = CExternalQuestManager::GetInstance();
        CPlayer* player = CPlayer::GetInstance();
        if (quests == nullptr || player == nullptr ||
            dynamic_cast<game::GS_Shire*>(GetCurrentState()) == nullptr)
            return;
        const std::string files = g_server->servicesUrl() + "/files/";
        switch (step) {
            case 0:
                player->GetRecord().SetTutorialStep(CPlayer::kTutorialDone);
                fed = quests->ReadFeed("<feed><entry><title>" + std::string(kTitle) +
                                       "</title><updated>1</updated><link href=\"" + files +
                                       "harbour.xml\"/></entry></feed>");
                step = 1;
                break;
            case 1:
                if (!quests->IsQuestActive(kTitle)) break;
                icon = quests->GetQuests().at(kTitle).GetIconFile();
                giver = quests->GetQuests().at(kTitle).GetWorkerQuestGiverId();
                if (const TQuestGiverManager* givers = TQuestGiverManager::GetInstance()) {
                    if (const auto shipped = givers->GetItemById(giver))
                        giverName = game::quests::LocalizedText(shipped->GetString1());
                }
                coins = player->GetMoney(CPlayer::MONEY_COINS);
                {
                    Json::Value owners;
                    owners["devices"].append("*");
                    owned = g_server->control("PUT", "/crosspromo/HRBR", owners);
                }
                // The device got the game while the player was away.
                Pause();
                Resume();
                step = 2;
                break;
            case 2:
                if (!quests->IsQuestPaid(kTitle)) break;
                paid = player->GetMoney(CPlayer::MONEY_COINS) - coins;
                checksBeforeRestart = Checks();
                // A new run of the manager over its save, and a resume.
                CExternalQuestManager::DestroyInstance();
                ConnectDownloadedQuests();
                CExternalQuestManager::GetInstance()->Load();
                Pause();
                Resume();
                step = 3;
                break;
            case 3:
                if (Checks() <= checksBeforeRestart || app::HasPendingLinkRequests()) break;
                paidAgain = player->GetMoney(CPlayer::MONEY_COINS) - coins - paid;
                stillPaid = quests->IsQuestPaid(kTitle) && quests->IsQuestActive(kTitle);
                step = 4;
                RequestExit();
                break;
            default:
                break;
        }
    }
    static int Checks() {
        int count = 0;
        for (const auto& request : g_server->requests())
            count += request.path == "/redir/check_udid.php" ? 1 : 0;
        return count;
    }

    static inline int frames = 0;
    static inline int step = 0;
    static inline bool fed = false;
    static inline bool owned = false;
    static inline std::string icon;
    static inline int giver = 0;
    static inline std::string giverName;
    static inline int coins = 0;
    static inline int paid = 0;
    static inline int checksBeforeRestart = 0;
    static inline int paidAgain = -1;
    static inline bool stillPaid = false;
};

TEST(DownloadedQuestsRun, AFedQuestIsStoredActivatedAndPaidOnceAcrossARestart) {
    larkserver_test::ServerFixture server;
    ASSERT_TRUE(server.start()) << server.lastError();
    g_server = &server;
    ASSERT_TRUE(server.putFile("harbour.xml", QuestFile(server.servicesUrl() + "/files/Harbour.PNG")));
    ASSERT_TRUE(server.putFile("Harbour.PNG", "icon bytes"));
    const larktest::ShellOnServer pointed(server);
    const kesto_test::TempDir dir;
    const std::string user = dir / "user";
    game::CFileDownloads downloads;
    const std::string frames = std::to_string(kFrames);
    const int code = larktest::RunInProcess(
        {"--headless", "--frames", frames.c_str(), "--draw-every", "16", "--size", "960x640", "--user-dir",
         user.c_str(), "--data", LARK_DATA_DIR},
        [&downloads] {
            return larktest::WithServices(std::make_unique<DownloadedQuestGame>(),
                                          larktest::DownloadedQuestServices(downloads));
        });
    g_server = nullptr;
    EXPECT_EQ(code, 0);
    ASSERT_TRUE(DownloadedQuestGame::fed) << "the own town did not show";
    ASSERT_GE(DownloadedQuestGame::step, 2) << "the quest was not stored and activated";
    EXPECT_EQ(DownloadedQuestGame::icon, "harbour.png") << "a plain cache name, in lower case";
    EXPECT_EQ(DownloadedQuestGame::giver, 976) << "the quest file names no giver";
    EXPECT_EQ(DownloadedQuestGame::giverName, "The Traveller") << "the demo's default giver";
    EXPECT_TRUE(DownloadedQuestGame::owned);
    ASSERT_GE(DownloadedQuestGame::step, 3) << "the resume's check did not pay";
    EXPECT_EQ(DownloadedQuestGame::paid, kReward);
    ASSERT_EQ(DownloadedQuestGame::step, 4) << "the restarted manager's check did not come";
    EXPECT_EQ(DownloadedQuestGame::paidAgain, 0);
    EXPECT_TRUE(DownloadedQuestGame::stillPaid);
    int checks = 0;
    for (const auto& request : server.requests()) {
        if (request.path != "/redir/check_udid.php") continue;
        ++checks;
        EXPECT_EQ(request.queryField("game"), "HRBR");
        EXPECT_TRUE(request.tls);
    }
    EXPECT_EQ(checks, 3) << "the new quest's check and the two resumes'";
    EXPECT_TRUE(server.stop()) << server.errorOutput();
}

}  // namespace
