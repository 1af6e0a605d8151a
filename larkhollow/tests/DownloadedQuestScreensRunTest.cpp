// The downloaded quests on screen in a headless run of the program against a
// larkserver the test starts: once the own town shows, a fed quest's file
// and picture come from the server and the device check says "NO", so the
// quest is stored and activated and its giver walks the town with its
// bubble. A tap on the giver opens the offer; accept opens the details;
// the ruby skip pays the quest and its congratulation shows; continue
// completes it: the giver goes, the quest is done and its picture deleted.
// The skip's price, the paid mark and the rewards are saved together, in
// the player's set. The downloaded picture shows in the giver's bubble and the
// details.
// Each window is shot. Its own binary: one program run per process.

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <utility>

#include "app/ShellLinks.h"
#include "game/actors/ExtQuestGiver.h"
#include "game/application/ExternalQuestScreens.h"
#include "game/application/Game.h"
#include "game/contracts/Purse.h"
#include "game/gui/GUIStack.h"
#include "game/map/GameMap.h"
#include "game/map/IsoRenderer.h"
#include "game/onlinecore/FileDownloads.h"
#include "game/player/Player.h"
#include "game/quests/ExternalQuestManager.h"
#include "game/states/DialogueStates.h"
#include "game/states/GS_Shire.h"
#include "larkhollow/tests/DownloadedQuestRun.h"
#include "larkhollow/tests/HeadlessRun.h"
#include "larkhollow/tests/Screenshot.h"
#include "master_libs/Kesto/System.h"
#include "master_libs/Kesto/stream/StreamUtil.h"
#include "master_libs/Kesto/testing/TempDir.h"
#include "server/testing/ServerFixture.h"
#include "webtools/OvWebTools.h"

namespace {

// The quest is stored and its giver shown well before the first shot; the
// run then steps one window a shot, on drawn frames (every 16th), and acts
// once the shot's frame is drawn.
constexpr int kGiverShot = 896;
constexpr int kOfferShot = 960;
constexpr int kDetailsShot = 1024;
constexpr int kCompleteShot = 1088;
constexpr int kActAfter = 20;
constexpr int kFrames = 1152;
constexpr const char* kScript =
    "896 shot downloaded-giver\n"
    "960 shot downloaded-offer\n"
    "1024 shot downloaded-details\n"
    "1088 shot downloaded-complete\n";
constexpr const char* kTitle = "[CROSS-PROMO][GOLD] Sail to the harbour";
constexpr int kSkipPrice = 3;
constexpr int kCoins = 250;

larkserver_test::ServerFixture* g_server = nullptr;

// The quest file and its picture come from the server on wall time, not the
// run's clock: each download ends in its first update (waiting for the
// transfer there), so the giver arrives and starts its walk on the same frame
// however slow the machine.
class LockstepDownloader : public game::IFileDownloader {
public:
    explicit LockstepDownloader(std::unique_ptr<game::IFileDownloader> inner) : m_inner(std::move(inner)) {}
    void Download(const std::string& url, const std::string& fileName, Success onSuccess,
                  Failure onFailure) override {
        m_inner->Download(url, fileName, std::move(onSuccess), std::move(onFailure));
    }
    void Update() override {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        m_inner->Update();
        while (m_inner->IsBusy() && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            m_inner->Update();
        }
    }
    bool IsBusy() const override { return m_inner->IsBusy(); }

private:
    std::unique_ptr<game::IFileDownloader> m_inner;
};

class LockstepDownloads : public game::IFileDownloads {
public:
    std::unique_ptr<game::IFileDownloader> MakeDownloader() override {
        return std::make_unique<LockstepDownloader>(m_inner.MakeDownloader());
    }

private:
    game::CFileDownloads m_inner;
};

std::string QuestFile(const std::string& iconUrl) {
    const auto text = [](const char* name, const char* english) {
        return std::string("<") + name + "><EN>" + english + "</EN></" + name + ">";
    };
    return "<quest><startDate><year>2000</year><month>1</month><day>1</day></startDate><endDate><year>2037</"
           "year><month>1</month><day>1</day></endDate>" +
           text("questName", "Sail to the harbour") + text("questDescription", "The harbour game waits.") +
           text("preQuestText", "Have you seen the harbour?") + text("postQusetText", "You made it!") +
           text("taskDescription", "Get the harbour game") + "<reward><coins>" + std::to_string(kCoins) +
           "</coins><XP>15</XP></reward><conditions/><IGP><iPhone>HRBR</iPhone><iPad>HRBRT</iPad></IGP>"
           "<questBIID>4242</questBIID><taskBIID>77</taskBIID><taskSkipPrice>" +
           std::to_string(kSkipPrice) + "</taskSkipPrice><iconURL>" + iconUrl + "</iconURL></quest>";
}

template <class Window>
Window* Top() {
    const auto& windows = game::GUIStack::GetInstance()->GetWindows();
    return windows.empty() ? nullptr : dynamic_cast<Window*>(windows.back());
}

class DownloadedScreensGame : public Game {
public:
    void Frame() override {
        Game::Frame();
        ++frames;
        CExternalQuestManager* quests = CExternalQuestManager::GetInstance();
        CPlayer* player = CPlayer::GetInstance();
        auto* town = dynamic_cast<game::GS_Shire*>(GetCurrentState());
        if (quests == nullptr || player == nullptr || town == nullptr || town->IsIntroMode()) return;
        game::CGameMap* map = game::CGameMap::GetInstance();
        auto* giver = map != nullptr
                          ? dynamic_cast<game::CWorkerExtQuestGiver*>(map->FindWorkerOnQuest(kTitle))
                          : nullptr;
        if (!fed) {
            player->GetRecord().SetTutorialStep(CPlayer::kTutorialDone);
            player->Apply({.reason = game::PurseReason::kReward,
                           .entry = game::PurseEntry::kMoney,
                           .amount = 10,
                           .id = CPlayer::MONEY_RUBIES});
            fed = quests->ReadFeed("<feed><entry><title>" + std::string(kTitle) +
                                   "</title><updated>1</updated><link href=\"" + g_server->servicesUrl() +
                                   "/files/harbour.xml\"/></entry></feed>");
            return;
        }
        if (frames < kGiverShot) {
            if (giver != nullptr && giver->IsVisible() && shownAt < 0) shownAt = frames;
            if (giver != nullptr && map->GetIsoRenderer() != nullptr)
                bubbleAlpha = giver->MarkerAlpha(map->GetIsoRenderer()->GetZoom());
            if (giver != nullptr) icon = quests->GetQuests().at(kTitle).GetIconFile();
            return;
        }
        if (frames == kGiverShot + kActAfter && giver != nullptr) {
            offering = giver->IsOffering();
            // The giver's tap.
            giver->OnPress();
        }
        if (frames == kOfferShot - 2) {
            auto* offer = Top<game::CExtQuestAcceptPopupGui>();
            offerShown = offer != nullptr && offer->GetQuestKey() == kTitle;
        }
        if (frames == kOfferShot + kActAfter) {
            if (auto* offer = Top<game::CExtQuestAcceptPopupGui>())
                offer->OnButtonClicked(game::CQuestAcceptPopupGui::kAcceptZone);
        }
        if (frames == kDetailsShot - 2) {
            auto* details = Top<game::CExternalQuestPopupGui>();
            detailsRewards = details != nullptr ? details->GetRewards().GetCount() : -1;
            accepted = quests->IsQuestAccepted(kTitle) && giver != nullptr && !giver->IsOffering();
        }
        if (frames == kDetailsShot + kActAfter) {
            rubies = player->GetMoney(CPlayer::MONEY_RUBIES);
            coins = player->GetMoney(CPlayer::MONEY_COINS);
            kesto::stream::SetSaveStepHook(&RecordStep);
            if (auto* details = Top<game::CExternalQuestPopupGui>())
                details->OnButtonClicked(game::CExternalQuestPopupGui::kSkipZone[0]);
            kesto::stream::SetSaveStepHook(nullptr);
            paidRubies = rubies - player->GetMoney(CPlayer::MONEY_RUBIES);
            paidCoins = player->GetMoney(CPlayer::MONEY_COINS) - coins;
        }
        if (frames == kCompleteShot - 2) completeShown = Top<game::CExtQuestCompletePopupGui>() != nullptr;
        if (frames == kCompleteShot + kActAfter) {
            if (auto* popup = Top<game::CExtQuestCompletePopupGui>()) popup->Continue();
        }
        if (frames == kFrames - 4) {
            done = quests->IsQuestDone(kTitle) && quests->GetQuests().count(kTitle) == 0;
            giverGone = giver == nullptr;
            pictureLeft = std::ifstream(CExternalQuestManager::CacheFolder() + icon).good();
            coinsAfter = player->GetMoney(CPlayer::MONEY_COINS) - coins;
        }
    }

    // The durable steps of the skip's saves: the sets' journals, and the
    // downloaded quests' block renamed in a set or written alone.
    static void RecordStep(kesto::stream::SaveStep step, const std::string& path) {
        const bool block = path == kesto::System::GetUserFolder(CExternalQuestManager::kBlockName);
        if (step == kesto::stream::SaveStep::kJournalWritten) ++skipSets;
        if (block && step == kesto::stream::SaveStep::kRenamed) ++blockInTheSet;
        if (block && step == kesto::stream::SaveStep::kCheckWritten) ++blockAlone;
    }

    static inline int frames = 0;
    static inline int skipSets = 0;
    static inline int blockInTheSet = 0;
    static inline int blockAlone = 0;
    static inline bool fed = false;
    static inline int shownAt = -1;
    static inline int bubbleAlpha = -1;
    static inline std::string icon;
    static inline bool offering = false;
    static inline bool offerShown = false;
    static inline bool accepted = false;
    static inline int detailsRewards = -1;
    static inline std::int64_t rubies = 0;
    static inline std::int64_t coins = 0;
    static inline std::int64_t paidRubies = 0;
    static inline std::int64_t paidCoins = 0;
    static inline bool completeShown = false;
    static inline bool done = false;
    static inline bool giverGone = false;
    static inline bool pictureLeft = true;
    static inline std::int64_t coinsAfter = -1;
};

// Pixels of the downloaded picture's two colours (data/pictures/demo_picture.png).
std::pair<int, int> PicturePixels(const larktest::Shot& shot) {
    return {shot.Count(0, 0, shot.width, shot.height, {0xe0, 0x70, 0x20}, 16),
            shot.Count(0, 0, shot.width, shot.height, {0x20, 0x90, 0xa0}, 16)};
}

TEST(DownloadedQuestScreensRun, TheGiversOfferDetailsSkipAndCongratulationRunOverTheOwnTown) {
    larkserver_test::ServerFixture server;
    ASSERT_TRUE(server.start()) << server.lastError();
    g_server = &server;
    ASSERT_TRUE(server.putFile("harbour.xml", QuestFile(server.servicesUrl() + "/files/harbour.png")));
    std::ifstream pictureFile(LARK_DEMO_PICTURE, std::ios::binary);
    const std::string picture((std::istreambuf_iterator<char>(pictureFile)),
                              std::istreambuf_iterator<char>());
    ASSERT_FALSE(picture.empty());
    ASSERT_TRUE(server.putFile("harbour.png", picture));
    const larktest::ShellOnServer pointed(server);
    const kesto_test::TempDir dir;
    const std::string user = dir / "user";
    const std::string shot = std::string(LARK_SHOT_DIR) + "/downloaded-quest-run.png";
    const std::string script = dir / "input.txt";
    std::ofstream(script) << kScript;
    LockstepDownloads downloads;
    const std::string frames = std::to_string(kFrames);
    const int code = larktest::RunInProcess(
        {"--headless", "--start-time", "1800000000000", "--frames", frames.c_str(), "--draw-every", "16",
         "--size", "960x640", "--screenshot", shot.c_str(), "--user-dir", user.c_str(), "--data",
         LARK_DATA_DIR, "--input", script.c_str()},
        [&downloads] {
            return larktest::WithServices(std::make_unique<DownloadedScreensGame>(),
                                          larktest::DownloadedQuestServices(downloads));
        });
    g_server = nullptr;
    EXPECT_EQ(code, 0);
    ASSERT_TRUE(DownloadedScreensGame::fed) << "the own town did not show";
    ASSERT_GE(DownloadedScreensGame::shownAt, 0) << "no giver showed by frame " << kGiverShot;
    EXPECT_EQ(DownloadedScreensGame::bubbleAlpha, 255) << "at the town's zoom";
    EXPECT_TRUE(DownloadedScreensGame::offering);
    EXPECT_TRUE(DownloadedScreensGame::offerShown) << "the giver's tap";
    EXPECT_TRUE(DownloadedScreensGame::accepted);
    EXPECT_EQ(DownloadedScreensGame::detailsRewards, 2) << "coins and experience";
    EXPECT_EQ(DownloadedScreensGame::paidRubies, kSkipPrice);
    EXPECT_EQ(DownloadedScreensGame::paidCoins, kCoins) << "the skip finishes and pays the quest";
    // The congratulation's state saves as it comes, inside the skip: a second
    // set, as whole as the first. The paid mark goes in the set of the payment;
    // a later set finds the block holding its bytes already and keeps it there.
    EXPECT_GE(DownloadedScreensGame::skipSets, 1);
    EXPECT_GE(DownloadedScreensGame::blockInTheSet, 1) << "the paid mark is saved in the payment's set";
    EXPECT_LE(DownloadedScreensGame::blockInTheSet, DownloadedScreensGame::skipSets);
    EXPECT_EQ(DownloadedScreensGame::blockAlone, 0) << "the paid mark was saved without the rewards";
    EXPECT_TRUE(DownloadedScreensGame::completeShown);
    EXPECT_TRUE(DownloadedScreensGame::done);
    EXPECT_TRUE(DownloadedScreensGame::giverGone);
    EXPECT_FALSE(DownloadedScreensGame::pictureLeft);
    EXPECT_EQ(DownloadedScreensGame::coinsAfter, kCoins) << "paid once";
    EXPECT_TRUE(server.stop()) << server.errorOutput();

    // The giver's bubble and the details' task row show the downloaded picture.
    const larktest::Shot giver(std::string(LARK_SHOT_DIR) + "/downloaded-giver.png");
    ASSERT_TRUE(giver.Valid());
    EXPECT_GT(PicturePixels(giver).first, 20) << "the picture in the giver's bubble";
    EXPECT_GT(PicturePixels(giver).second, 20) << "the picture in the giver's bubble";
    const larktest::Shot details(std::string(LARK_SHOT_DIR) + "/downloaded-details.png");
    ASSERT_TRUE(details.Valid());
    EXPECT_GT(PicturePixels(details).first, 100) << "the picture in the task row";
    EXPECT_GT(PicturePixels(details).second, 100) << "the picture in the task row";
    for (const char* name : {"downloaded-offer", "downloaded-complete"})
        EXPECT_TRUE(larktest::Shot(std::string(LARK_SHOT_DIR) + "/" + name + ".png").Valid()) << name;
}

}  // namespace
