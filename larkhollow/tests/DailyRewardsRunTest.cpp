// A new day in a headless run of the program: the user folder holds a
// daily-reward series whose day 2 was collected a day and an hour of game
// time before the run's start (--start-time), so entering the own town makes
// day 3 due: the reward postman walks into the town, and a tap on him through
// the map's touches hands it out: the profile gains day 3's pick (one ruby)
// and the calendar shows the five days (its screenshot kept). A tap on its
// OK closes it. Then the
// run plays what the friends' screens and the online layer will do through
// the profile: a friend's visit reward (its icons fly over the demo town and
// credit the profile 8000 ms later), a gift received and one sent, a friend count. The saved
// blocks, read back with larktool save dump, hold all of it.
// And a new player's folder with no daily-reward block: on the first entry
// into the own town the postman brings day 1's reward, its calendar over the
// town; once it is closed a gift arrives: the gift postman asks first, and
// the yes of his question opens the inventory on its gift tab.

#include <gtest/gtest.h>
#include <json/json.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "game/actors/PostMan.h"
#include "game/application/Game.h"
#include "game/contracts/Session.h"
#include "game/gui/DailyRewardsWindow.h"
#include "game/gui/GUIStack.h"
#include "game/map/GameMap.h"
#include "game/map/IsoRenderer.h"
#include "game/map/TownInput.h"
#include "game/player/DailyRewards.h"
#include "game/player/Player.h"
#include "game/rewards/FlyingIconManager.h"
#include "game/states/GS_Inventory.h"
#include "game/states/GS_PopupState.h"
#include "game/states/GS_Shire.h"
#include "game/states/GameStateMachine.h"
#include "larkhollow/tests/HeadlessRun.h"
#include "larkhollow/tests/ProgramRun.h"
#include "larkhollow/tests/Screenshot.h"
#include "master_libs/Kesto/testing/TempDir.h"

namespace {

using larktest::Colour;
using larktest::Shot;

constexpr long long kStartMs = 1700000000000LL;
// Game time runs 12 times the clock (data/config/gameconfig.xml), kept in 32 bits.
constexpr std::uint32_t kStartGameTime = static_cast<std::uint32_t>(kStartMs / 1000 * 12);
constexpr std::uint32_t kDayTwoCollected = kStartGameTime - 86400 - 3600;
constexpr int kNewPlayerRubies = 5;
// data/config/gameconfig.xml; day 1 of the level-1 series (data/tables).
constexpr int kNewPlayerCoins = 1450;
constexpr int kDayOneCoins = 100;
// The postman comes into view before this frame; the calendar is shot here.
constexpr int kShotFrame = 900;
constexpr int kFriendsFrame = 960;
// The new player's gift arrives once the calendar closed.
constexpr int kGiftFrame = 960;
constexpr int kGiftFrames = 1200;
// The gift postman's question is shot here (it shows by then), and its
// first button (layout 67's zone 21, data/gui/level68.json) tapped.
constexpr int kQuestionShotFrame = 1100;
constexpr int kYesFrame = 1120;
// The visit's icons credit themselves 8000 ms (480 frames) after they came.
constexpr int kFrames = 1520;
// The calendar's OK zone (data/gui/level8.json, element 56).
constexpr const char* kScript =
    "900 shot daily-reward\n"
    "920 down 1 480 548\n"
    "922 up 1 480 548\n";
// The calendar's colours (data/sprites/daily_rewards_ui.json): the boxes of
// the days reached and ahead, the reached mark.
const Colour kReachedBox{0xa8, 0xd8, 0x90}, kAheadBox{0xe8, 0xd8, 0xa8}, kMark{0x2f, 0x9e, 0x44};

using larktest::ReadText;

bool Larktool(const kesto_test::TempDir& dir, const std::vector<std::string>& args, std::string& out) {
    std::vector<std::string> all{LARKTOOL_EXE};
    all.insert(all.end(), args.begin(), args.end());
    const std::string log = dir / "larktool.log";
    larktest::ProgramRun run;
    const bool ok = larktest::Start(all, log, run) && larktest::Finish(run) == 0;
    out = ReadText(log);
    return ok;
}

Json::Value DumpSave(const kesto_test::TempDir& dir, const std::string& file) {
    std::string text;
    Json::Value json;
    if (!Larktool(dir, {"save", "dump", file}, text)) {
        ADD_FAILURE() << "larktool save dump " << file << ": " << text;
        return json;
    }
    Json::CharReaderBuilder builder;
    const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    std::string errors;
    if (!reader->parse(text.data(), text.data() + text.size(), &json, &errors)) ADD_FAILURE() << errors;
    return json;
}

// What the run saw (at kShotFrame and kFriendsFrame); a new run starts
// from none of it.
struct Seen {
    int frames = 0;
    int tapFrame = -1;  // the tap that brought the calendar
    int tappedAt = -1;  // the last tap on the postman
    int postmanOnScreenX = -1, postmanOnScreenY = -1;
    bool windowBeforeTap = false;
    int rubiesShown = -1;
    int coinsShown = -1;
    bool windowShown = false;
    int dayShown = 0;
    bool windowClosed = false;
    bool visitAvailable = false;
    bool visitAgain = true;
    int visitIcons = 0;
    int coinsBeforeVisit = 0;
    bool newGifts = false;
    bool giftAllowed = false;
    bool giftAgain = true;
    // The gift postman's question (the new player's run).
    bool askGifts = false;
    int giftTappedAt = -1;
    int questionFrame = -1;
    std::string question;
    int inventoryTab = -1;
    bool giftsCleared = false;
    bool giftPostmanGone = false;
};

class DailyRewardsGame : public Game {
public:
    void Frame() override {
        Game::Frame();
        ++seen.frames;
        CPlayer* player = CPlayer::GetInstance();
        auto* town = dynamic_cast<game::GS_Shire*>(GetCurrentState());
        if (player == nullptr || town == nullptr || town->IsIntroMode()) return;
        if (seen.tapFrame < 0) {
            if (GetSession().dailyRewardWindow.IsShown()) {
                if (seen.tappedAt < 0) seen.windowBeforeTap = true;
                seen.tapFrame = seen.tappedAt;
            } else if (seen.frames % 10 == 0) {
                TapPostman();
            }
        }
        if (seen.frames == kShotFrame) {
            const auto* window = dynamic_cast<game::DailyRewardCalendar*>(&GetSession().dailyRewardWindow);
            seen.windowShown = GetSession().dailyRewardWindow.IsShown();
            seen.dayShown = window != nullptr && window->GetWindow() != nullptr
                                ? window->GetWindow()->GetCurrentDay()
                                : 0;
            seen.rubiesShown = player->GetMoney(CPlayer::MONEY_RUBIES);
            seen.coinsShown = player->GetMoney(CPlayer::MONEY_COINS);
        }
        if (seen.frames == kFriendsFrame) {
            seen.windowClosed = !GetSession().dailyRewardWindow.IsShown();
            seen.visitAvailable = player->CanCollectVisitReward(CPlayer::kDreamLandId);
            seen.coinsBeforeVisit = player->GetMoney(CPlayer::MONEY_COINS);
            const std::size_t before = game::CFlyingIconManager::GetInstance()->GetIcons().size();
            if (seen.visitAvailable) player->CollectVisitReward(CPlayer::kDreamLandId);
            seen.visitIcons =
                static_cast<int>(game::CFlyingIconManager::GetInstance()->GetIcons().size() - before);
            seen.visitAgain = player->CanCollectVisitReward(CPlayer::kDreamLandId);
            player->AddGift("Pal", 4501, "vk:5");
            player->SetNewGifts();
            seen.newGifts = GetSession().townProgress.HasNewGifts();
            seen.giftAllowed = player->HasDayPassedSince("vk:5");
            player->RecordGiftSent("vk:5");
            seen.giftAgain = player->HasDayPassedSince("vk:5");
            CPlayer::SetFriendCount("vk", 3);
            CPlayer::SaveFriendCounts();
        }
        if (seen.askGifts) AskGiftPostman(*player, *town);
        if (seen.frames == kFrames - 2) SaveGame();
    }

    // A gift arrives after the calendar closed; a tap on the gift postman
    // asks his question first.
    void AskGiftPostman(CPlayer& player, game::GS_Shire& town) {
        if (seen.frames == kGiftFrame) {
            player.AddGift("Pal", 4501, "vk:5");
            player.SetNewGifts();
        }
        if (seen.frames <= kGiftFrame) return;
        game::GS_PopupState* popup = nullptr;
        for (const auto& state : town.GetSubStates().GetStates())
            if (auto* found = dynamic_cast<game::GS_PopupState*>(state.get())) popup = found;
        if (popup != nullptr && seen.questionFrame < 0) {
            seen.questionFrame = seen.frames;
            seen.question = popup->GetText();
        }
        if (seen.questionFrame < 0 && seen.frames % 10 == 0) {
            if (TapPostman(false)) seen.giftTappedAt = seen.frames;
        }
        const auto* inventory = dynamic_cast<const game::GS_Inventory*>(town.GetCurrentSubState());
        if (seen.frames > kYesFrame && inventory != nullptr && seen.inventoryTab < 0) {
            seen.inventoryTab = inventory->GetTab();
            seen.giftsCleared = !player.HasNewGifts();
            seen.giftPostmanGone = true;
            for (const auto& worker : game::CGameMap::GetInstance()->GetWorkers()) {
                const auto* postman = dynamic_cast<const game::CWorkerPostMan*>(worker.get());
                if (postman != nullptr && !postman->ActsAtOnce()) seen.giftPostmanGone = false;
            }
        }
    }

    // A finger on the reward (or gift) postman once he is in view, through
    // the map's touches; false when none was in view.
    bool TapPostman(bool reward = true) {
        game::CGameMap* map = game::CGameMap::GetInstance();
        // A popup over the town takes the finger first.
        if (map == nullptr || (map->GetTownInput() != nullptr && map->GetTownInput()->IsPopupShown()))
            return false;
        const game::CIsoRenderer& iso = *map->GetIsoRenderer();
        for (const auto& worker : map->GetWorkers()) {
            auto* postman = dynamic_cast<game::CWorkerPostMan*>(worker.get());
            if (postman == nullptr || postman->ActsAtOnce() != reward || !postman->IsVisible() ||
                postman->GetAlpha() < 255 || !postman->IsOnScreen(iso.GetOrigin(), iso.GetZoom()))
                continue;
            const kesto::core::Vector2f at = postman->GetScreenPosition(iso.GetOrigin(), iso.GetZoom());
            if (at.x < 40.0f || at.y < 80.0f || at.x > 920.0f || at.y > 600.0f) continue;
            seen.postmanOnScreenX = static_cast<int>(at.x);
            seen.postmanOnScreenY = static_cast<int>(at.y);
            // On his figure (22 x 38 from his feet up).
            const kesto::core::TVector2D<float> finger(at.x, at.y - 15.0f);
            map->OnTouchPress(0, finger);
            map->OnTouchRelease(0, finger);
            if (reward) seen.tappedAt = seen.frames;
            return true;
        }
        return false;
    }

    DailyRewardsGame() { seen = {}; }
    static inline Seen seen;
};

// Each day's box in the calendar shot: the left strip of its look (beside its
// icons and texts) in the reached or the ahead colour, the mark on the days
// reached (data/gui/level8.json: day d's look at x 110 + 150 (d - 1), y 290).
void ExpectDays(const Shot& window, int reached) {
    for (int d = 1; d <= 5; ++d) {
        const int x = 110 + 150 * (d - 1);
        const int reachedPixels = window.Count(x + 2, 292, x + 20, 488, kReachedBox, 24);
        const int aheadPixels = window.Count(x + 2, 292, x + 20, 488, kAheadBox, 24);
        const int mark = window.Count(x + 104, 330, x + 136, 362, kMark, 24);
        if (d <= reached) {
            EXPECT_GT(reachedPixels, 2500) << "day " << d;
            EXPECT_GT(mark, 400) << "day " << d << "'s mark";
        } else {
            EXPECT_GT(aheadPixels, 2500) << "day " << d;
            EXPECT_LT(mark, 50) << "day " << d << "'s mark";
        }
    }
}

TEST(DailyRewardsRun, ANewDayGrantsItsRewardAndFriendsRecordsReachTheSave) {
    LARK_TEST_SET_ONLY();
    const kesto_test::TempDir dir;
    const std::string user = dir / "user";
    const std::string docs = user + "/documents";
    std::filesystem::create_directories(docs);
    const std::string spec = dir / "dailyrewards.json";
    std::ofstream(spec) << R"({"block": "dailyrewards", "seriesLevel": 1, "currentDay": 2,
                               "choices": [0, 0, 1, 0, 0], "collected": true, "lastCollection": )"
                        << kDayTwoCollected << "}";
    std::string log;
    ASSERT_TRUE(Larktool(dir, {"save", "build", spec, docs + "/dailyrewardsdata"}, log)) << log;

    const std::string shot = std::string(LARK_SHOT_DIR) + "/daily-reward-run.png";
    const std::string script = dir / "input.txt";
    std::ofstream(script) << kScript;
    const std::string frames = std::to_string(kFrames);
    const std::string start = std::to_string(kStartMs);
    ASSERT_EQ(0, larktest::RunInProcess(
                     {"--headless", "--frames", frames.c_str(), "--draw-every", "16", "--size", "960x640",
                      "--start-time", start.c_str(), "--screenshot", shot.c_str(), "--user-dir", user.c_str(),
                      "--data", LARK_DATA_DIR, "--input", script.c_str()},
                     [] { return larktest::WithServices(std::make_unique<DailyRewardsGame>()); }));

    EXPECT_FALSE(DailyRewardsGame::seen.windowBeforeTap) << "the reward waits for its postman";
    ASSERT_GT(DailyRewardsGame::seen.tapFrame, 0) << "no reward postman came into view";
    EXPECT_LT(DailyRewardsGame::seen.tapFrame, kShotFrame - 30);
    EXPECT_TRUE(DailyRewardsGame::seen.windowShown) << "the postman did not hand the reward out";
    EXPECT_EQ(DailyRewardsGame::seen.dayShown, 3);
    EXPECT_EQ(DailyRewardsGame::seen.rubiesShown, kNewPlayerRubies + 1) << "day 3's pick: one ruby";
    EXPECT_TRUE(DailyRewardsGame::seen.windowClosed) << "OK did not close the window";
    EXPECT_TRUE(DailyRewardsGame::seen.visitAvailable);
    EXPECT_FALSE(DailyRewardsGame::seen.visitAgain) << "one visit reward a day";
    EXPECT_GE(DailyRewardsGame::seen.visitIcons, 3) << "coins, experience and energy fly";
    EXPECT_TRUE(DailyRewardsGame::seen.newGifts) << "the town progress sees the gift";
    EXPECT_TRUE(DailyRewardsGame::seen.giftAllowed);
    EXPECT_FALSE(DailyRewardsGame::seen.giftAgain) << "one gift a day";

    // What the run saved.
    const Json::Value rewards = DumpSave(dir, docs + "/dailyrewardsdata");
    EXPECT_EQ(rewards["currentDay"].asInt(), 3);
    EXPECT_TRUE(rewards["collected"].asBool());
    const std::uint32_t stamped = static_cast<std::uint32_t>(rewards["lastCollection"].asUInt64());
    EXPECT_LT(stamped - kStartGameTime, 600u) << "stamped during the run";
    const Json::Value player = DumpSave(dir, docs + "/gameplayer");
    const Json::Value& fields = player["player"]["fields"];
    ASSERT_EQ(fields["StringList1"].size(), 1u);
    EXPECT_EQ(fields["StringList1"][0].asString(), "dreamland") << "the visit's key";
    ASSERT_EQ(fields["DailyEventKeys"].size(), 1u);
    EXPECT_EQ(fields["DailyEventKeys"][0].asString(), "vk:5") << "the gift sent";
    EXPECT_EQ(fields["Rubies"].asInt(), DailyRewardsGame::seen.rubiesShown);
    EXPECT_EQ(fields["Coins"].asInt(), DailyRewardsGame::seen.coinsBeforeVisit + 25)
        << "the visit's coins arrived";
    const Json::Value gifts = DumpSave(dir, docs + "/giftdata");
    ASSERT_EQ(gifts["records"].size(), 1u);
    EXPECT_EQ(gifts["records"][0]["fields"]["Sender"].asString(), "vk:5");
    EXPECT_EQ(gifts["records"][0]["fields"]["TemplateId"].asInt(), 4501);
    EXPECT_EQ(DumpSave(dir, docs + "/friendnumber")["map"]["vk"].asInt(), 3);

    // The calendar: days 1 to 3 reached (their boxes' colour and the mark),
    // days 4 and 5 ahead.
    const Shot window(std::string(LARK_SHOT_DIR) + "/daily-reward.png");
    ASSERT_TRUE(window.Valid());
    ExpectDays(window, 3);
}

// The same run that also asks the gift postman.
class GiftsGame : public DailyRewardsGame {
public:
    GiftsGame() { seen.askGifts = true; }
};

TEST(DailyRewardsRun, ANewPlayersFirstTownEntryHandsOutDayOne) {
    LARK_TEST_SET_ONLY();
    const kesto_test::TempDir dir;
    const std::string user = dir / "user";
    // The story told, and no daily-reward block: a player who never had a series.
    larktest::TellStory(user, kStartMs);
    std::filesystem::remove(user + "/documents/" + CDailyRewardsManager::kFile);

    const std::string shot = std::string(LARK_SHOT_DIR) + "/first-daily-reward-run.png";
    const std::string script = dir / "input.txt";
    // The calendar's OK (920) closes it over the first quest's introduction,
    // whose "Not now" (data/gui/level74.json) goes next; then a gift comes.
    // The calendar's OK closes it; then a gift comes, and its postman.
    std::ofstream(script) << kShotFrame << " shot first-daily-reward\n920 down 1 480 548\n922 up 1 480 548\n"
                          << "940 down 1 365 450\n942 up 1 365 450\n"
                          << kQuestionShotFrame << " shot gift-postman\n"
                          << kYesFrame << " down 1 630 460\n"
                          << kYesFrame + 2 << " up 1 630 460\n";
    const std::string start = std::to_string(kStartMs);
    const std::string frames = std::to_string(kGiftFrames);
    ASSERT_EQ(0, larktest::RunInProcess(
                     {"--headless", "--frames", frames.c_str(), "--draw-every", "16", "--size", "960x640",
                      "--start-time", start.c_str(), "--screenshot", shot.c_str(), "--user-dir", user.c_str(),
                      "--data", LARK_DATA_DIR, "--input", script.c_str()},
                     [] { return larktest::WithServices(std::make_unique<GiftsGame>()); }));

    EXPECT_FALSE(DailyRewardsGame::seen.windowBeforeTap) << "the reward waits for its postman";
    ASSERT_GT(DailyRewardsGame::seen.tapFrame, 0) << "no reward postman came into view";
    EXPECT_TRUE(DailyRewardsGame::seen.windowShown) << "no reward on the first entry";
    // The gift postman asks first; yes opens the inventory on its gift tab.
    EXPECT_GT(DailyRewardsGame::seen.giftTappedAt, kGiftFrame) << "no gift postman came into view";
    EXPECT_LT(DailyRewardsGame::seen.questionFrame, kQuestionShotFrame);
    EXPECT_EQ(DailyRewardsGame::seen.question,
              "The Postman\nYour friends sent you gifts! Shall I bring them in?");
    EXPECT_EQ(DailyRewardsGame::seen.inventoryTab, 5) << "yes did not open the gift tab";
    EXPECT_TRUE(DailyRewardsGame::seen.giftsCleared);
    EXPECT_TRUE(DailyRewardsGame::seen.giftPostmanGone);
    EXPECT_EQ(DailyRewardsGame::seen.dayShown, 1);
    EXPECT_EQ(DailyRewardsGame::seen.coinsShown, kNewPlayerCoins + kDayOneCoins);
    EXPECT_EQ(DailyRewardsGame::seen.rubiesShown, kNewPlayerRubies);
    const Json::Value rewards = DumpSave(dir, user + "/documents/" + CDailyRewardsManager::kFile);
    EXPECT_EQ(rewards["currentDay"].asInt(), 1);
    EXPECT_TRUE(rewards["collected"].asBool());

    // Day 1 reached; the four after it ahead.
    const Shot window(std::string(LARK_SHOT_DIR) + "/first-daily-reward.png");
    ASSERT_TRUE(window.Valid());
    ExpectDays(window, 1);
    // The question over the town: the generic popup's frame, wider than a
    // quest's, and its two answers (data/gui/level68.json).
    const Shot question(std::string(LARK_SHOT_DIR) + "/gift-postman.png");
    ASSERT_TRUE(question.Valid());
    EXPECT_GT(question.Count(185, 130, 225, 420, Colour{0xf0, 0xe0, 0xc0}, 20), 10000) << "its frame";
    EXPECT_GT(question.Count(540, 440, 720, 480, Colour{0x5a, 0xa0, 0x48}, 40), 4000) << "yes";
    EXPECT_GT(question.Count(240, 440, 420, 480, Colour{0xa0, 0x40, 0x40}, 40), 4000) << "later";
}

}  // namespace
