// The achievement windows on the shipped layouts: the unlocked popup (the
// level's reward credited, the item of the last level beside its money,
// the banner gated by the trophy notice, the music paused for the jingle,
// the back key), the progress overlay (count, target, slide, closing, the
// tablet's direction) and the achievement row (levels, medals, ribbon, the
// touch handed to the scroll owner, the item's bubble).

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "datarecords/entities/AchievementManager.h"
#include "datarecords/entities/TemplateManager.h"
#include "datarecords/entities/gen/CAchievementSaveEntity.h"
#include "game/contracts/Purse.h"
#include "game/contracts/Session.h"
#include "game/contracts/TrophyNotice.h"
#include "game/core/graphics/SpritePlayer.h"
#include "game/gui/AchievementElement.h"
#include "game/gui/AchievementGui.h"
#include "game/gui/GUILayout.h"
#include "game/gui/GUIStack.h"
#include "game/gui/ItemInfoBubbleGui.h"
#include "game/gui/ProgressBar.h"
#include "game/gui/tests/WindowTestSupport.h"
#include "game/player/Player.h"
#include "master_libs/Kesto/testing/MemoryFiles.h"

namespace {

using game::CAchievementElement;
using game::CAchievementProgressGui;
using game::CAchievementUnlockedGui;
using game::GUIStack;
using Point = kesto::core::TVector2D<float>;

constexpr int kAchievement = 61;
constexpr int kAchievementWindowsItem = 4511;

// Accepts and records every change, so a test can compare what was credited, and in which order.
// The balance stays 0 whatever is applied.
struct Purse : game::IPurse {
    std::int32_t GetMoney(std::int32_t) const override { return 0; }
    bool Apply(const game::PurseChange& change) override {
        changes.push_back(change);
        return true;
    }
    std::vector<game::PurseChange> changes;
};

// The test raises `done` by hand to play the end of a trophy notice; ClearDone lowers it, which
// shows whether a window cleared the notice.
struct Notice : game::ITrophyNotice {
    bool IsDone() const override { return done; }
    void ClearDone() override { done = false; }
    bool done = false;
};

// Differs from the plain host in its screen type, for the overlay that slides the other way.
struct TabletHost : game::NoGameHost {
    std::int32_t GetScreenType() const override { return game::kScreenTablet; }
};

// Stands in for the list around a row. It takes a press by returning itself and logs the calls in
// order, so a test sees which part of a gesture was handed on.
struct ScrollOwner : game::TouchReceiver {
    ScrollOwner() : TouchReceiver(false) {}
    game::TouchReceiver* OnTouchPress(int, Point) override {
        log.push_back("press");
        return this;
    }
    void OnTouchDrag(int, Point) override { log.push_back("drag"); }
    void OnTouchRelease(int, Point) override { log.push_back("release"); }
    std::vector<std::string> log;
};

class AchievementWindowsTest : public guitest::WindowTest {
protected:
    AchievementWindowsTest() {
        // Keys and texts alternate, parted by "#$#"; a text ends with a newline before the next
        // mark.
        m_texts =
            "STR_ACH#$#Decorator\n#$#STR_ACH_DESC#$#Place decorations\n#$#STR_UI_PROGRESS#$#Progress\n#$#"
            "STR_ITEM#$#Ruby Shard\n#$#STR_BUT_OK#$#OK\n";
    }
    void SetUp() override {
        WindowTest::SetUp();
        m_files->files[kesto::String("sounds/sfx_cmn_accomplish_quest.mpc")] = {1, 2, 3};
        AddLayoutsUpTo(game::CItemInfoBubbleGui::kLayout, {0, 1, 26, game::CItemInfoBubbleGui::kLayout});
        auto a = std::make_shared<CAchievementEntity>();
        a->SetId(kAchievement);
        a->SetTextId("STR_ACH");
        a->SetString6("STR_ACH_DESC");
        // The levels are reached at 10, 50 and 100. They pay 100 of money type 0, 7 of type 1 and
        // 900 of type 0; the one reward item goes with the last level. The expected values in the
        // tests below follow from these numbers.
        a->m_tierThresholds = {10, 50, 100};
        a->m_rewardItems = {kAchievementWindowsItem};
        a->SetTier1RewardKind(0);
        a->SetTier1RewardAmount(100);
        a->SetTier2RewardKind(1);
        a->SetTier2RewardAmount(7);
        a->SetTier3RewardKind(0);
        a->SetTier3RewardAmount(900);
        m_achievement = a;
        CAchievementEntityManager::CreateInstance()->Insert(kAchievement, a);
        auto item = std::make_shared<CTemplateEntity>();
        item->SetId(kAchievementWindowsItem);
        item->SetTextId("STR_ITEM");
        CTemplateManager::CreateInstance()->Insert(kAchievementWindowsItem, item);
        m_entry.SetAchievementId(kAchievement);
        UseHost(game::NullGameHost());
    }
    void TearDown() override {
        // The stack is reset first, while the player, the managers and the session still exist for
        // whatever a window does as it goes.
        GUIStack::ResetForTests();
        m_player.reset();
        CAchievementEntityManager::DestroyInstance();
        CTemplateManager::DestroyInstance();
        WindowTest::TearDown();
    }
    // Called again in the middle of a test to change the host. Windows made afterwards are given
    // the new session, with the same purse and notice behind it.
    void UseHost(game::IGameHost& host) {
        m_session = std::make_unique<game::Session>(
            game::Session{.gameHost = host, .purse = m_purse, .trophyNotice = m_notice});
        m_game->UseSession(*m_session);
    }
    // Opens the popup for the shared save entry after setting its progress. The callback counts in
    // m_continued, so a test can tell that closing ran it once.
    CAchievementUnlockedGui* OpenUnlocked(int progress) {
        m_entry.SetProgress(progress);
        return CAchievementUnlockedGui::Open(
            *m_session, m_entry, [this] { ++m_continued; }, false);
    }

    std::shared_ptr<CAchievementEntity> m_achievement;
    CAchievementSaveEntity m_entry;
    Purse m_purse;
    Notice m_notice;
    std::unique_ptr<game::Session> m_session;
    std::unique_ptr<CPlayer> m_player;
    int m_continued = 0;
};

TEST_F(AchievementWindowsTest, TheUnlockedPopupCreditsTheLevelReached) {
    // A threshold counts as reached when progress equals it: 5 is below the first level and pays
    // nothing, while 10, 50 and 100 land exactly on levels 1, 2 and 3.
    const struct {
        int progress;
        int reached;
        int kind;
        int amount;
        bool item;
    } cases[] = {{5, 0, 0, 0, false}, {10, 1, 0, 100, false}, {50, 2, 1, 7, false}, {100, 3, 0, 900, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.progress);
        // The purse outlives the cases, so the credits of the case before must go first.
        m_purse.changes.clear();
        CAchievementUnlockedGui* popup = OpenUnlocked(c.progress);
        EXPECT_EQ(popup->GetReached(), c.reached);
        EXPECT_EQ(popup->GetRewardKind(), c.kind);
        EXPECT_EQ(popup->GetRewardAmount(), c.amount);
        EXPECT_EQ(popup->HasItemReward(), c.item);
        // Element 24 at x 440, element 25 at 520: the row moves left by 40.
        EXPECT_EQ(popup->GetRewardOffsetX(), c.item ? -40.0f : 0.0f);
        std::vector<std::pair<int, int>> credited;  // money type or item id, amount
        for (const game::PurseChange& change : m_purse.changes) {
            EXPECT_EQ(change.reason, game::PurseReason::kReward);
            credited.emplace_back(change.id, change.amount);
        }
        std::vector<std::pair<int, int>> expected;
        // The item comes before the money: at progress 100 the purse sees (4511, 1) and then (0,
        // 900). At progress 5 both conditions fail and the list stays empty.
        if (c.item) expected.emplace_back(kAchievementWindowsItem, 1);
        if (c.amount != 0) expected.emplace_back(c.kind, c.amount);
        EXPECT_EQ(credited, expected);
        GUIStack::GetInstance()->RemoveGui(popup);
        Step();
    }
}

TEST_F(AchievementWindowsTest, TheBannerSlidesOnlyOnceTheTrophyNoticeHasFinished) {
    CAchievementUnlockedGui* popup = OpenUnlocked(10);
    // Centred and just out of sight: (960 - 400) / 2 gives x 280, and y is minus the banner's own
    // height of 70.
    const kesto::core::Vector2f start = popup->GetBannerStart();
    // Size reference 28 is 400 x 70 on a 960-wide screen.
    EXPECT_EQ(start.x, 280.0f);
    EXPECT_EQ(start.y, -70.0f);
    // Forty steps without a finished notice must leave the timer at 0, not just the banner in
    // place; otherwise the slide would begin part way through once the notice ends.
    Steps(40);
    EXPECT_EQ(popup->GetBannerPosition().y, start.y) << "no notice finished: the banner waits";
    EXPECT_EQ(popup->GetBannerTimer(), 0);
    m_notice.done = true;
    // Holds the position of the last frame whose timer was below 500. The slide is sampled per
    // frame, so the banner rests there, a little short of 20, and the exact value depends on the
    // step length.
    float lastIn = start.y;
    while (popup->GetBannerTimer() < 500) {
        Step();
        if (popup->GetBannerTimer() < 500) lastIn = popup->GetBannerPosition().y;
    }
    EXPECT_EQ(popup->GetBannerPosition().y, lastIn) << "rests where the slide left it";
    EXPECT_GT(lastIn, 19.0f);
    EXPECT_LT(lastIn, 20.0f);
    while (popup->GetBannerTimer() < 4100) Step();
    // The way out ends in the same manner: within a pixel of the start at -70, but not on it.
    EXPECT_LT(popup->GetBannerPosition().y, -69.0f);
    EXPECT_GT(popup->GetBannerPosition().y, -70.0f);
}

// The banner waiting above the screen draws nothing there: its texts are
// drawn while some of it shows, as it slides in, rests and slides out.
TEST_F(AchievementWindowsTest, TheBannersTextsAreDrawnOnlyWhileTheBannerShows) {
    CAchievementUnlockedGui* popup = OpenUnlocked(10);
    // Counts the achievement's name among the drawn texts. The popup draws it once and the visible
    // banner once more, so 2 means that the banner shows.
    const auto names = [this] {
        const std::vector<std::string> texts = DrawnTexts();
        return std::count(texts.begin(), texts.end(), std::string("Decorator"));
    };
    EXPECT_EQ(names(), 1) << "waiting above the screen: the popup's own name only";
    m_notice.done = true;
    // The four times fall in the slide in, the rest, the slide out and after the end. They must
    // rise, because one popup serves all cases and its timer runs on between them.
    const struct {
        int untilMs;
        long names;
    } cases[] = {{250, 2}, {2000, 2}, {3750, 2}, {4100, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.untilMs);
        while (popup->GetBannerTimer() < c.untilMs) Step();
        EXPECT_EQ(names(), c.names);
    }
}

TEST_F(AchievementWindowsTest, TheMusicWaitsForTheJingleAndTheBackKeyClosesSilently) {
    // Keeps the calls that start with PauseGroup or ResumeGroup, in order; rfind with position 0
    // matches at the start of the string alone. Other sound calls would make the comparison depend
    // on unrelated sounds.
    const auto groupCalls = [this] {
        std::vector<std::string> calls;
        for (const std::string& call : m_sound.calls)
            if (call.rfind("PauseGroup", 0) == 0 || call.rfind("ResumeGroup", 0) == 0) calls.push_back(call);
        return calls;
    };
    // Set before the popup opens, so the jingle counts as playing from its first step.
    m_sound.playing = true;  // the jingle plays until marked done
    CAchievementUnlockedGui* popup = OpenUnlocked(10);
    ASSERT_FALSE(m_sound.emitters.empty()) << "no jingle";
    EXPECT_EQ(groupCalls(), std::vector<std::string>{"PauseGroup 1 0.400000"});
    Steps(30);
    EXPECT_TRUE(popup->IsJinglePlaying());
    // Ends the jingle by hand. One step later the popup must have noticed and resumed the group it
    // paused on opening.
    m_sound.emitters.back().done = true;
    Step();
    EXPECT_FALSE(popup->IsJinglePlaying());
    EXPECT_EQ(groupCalls(), (std::vector<std::string>{"PauseGroup 1 0.400000", "ResumeGroup 1 0.600000"}));
    // Counted after the jingle has started, so any difference after the back key would be a sound
    // of the closing itself.
    const int sounds = m_sound.started;
    // Raised so that the last check can see closing lower it again.
    m_notice.done = true;
    m_game->Key(4, 2);
    Steps(2);
    EXPECT_FALSE(IsOpen(popup));
    EXPECT_EQ(m_continued, 1);
    EXPECT_EQ(m_sound.started, sounds) << "the back key closes without the close sound";
    EXPECT_FALSE(m_notice.done) << "closing clears the notice";
}

TEST_F(AchievementWindowsTest, TheOverlayCountsTowardsTheNextLevelAndSlidesInByItsHeight) {
    // The target is the next threshold above the progress: 7 aims at 10 and 60 at 100. At 100 no
    // level is left, so the target is 0 and the text reads "100/0".
    const struct {
        int progress;
        int target;
        const char* count;
    } cases[] = {{7, 10, "7/10"}, {60, 100, "60/100"}, {100, 0, "100/0"}};
    for (const auto& c : cases) {
        m_entry.SetProgress(c.progress);
        CAchievementProgressGui overlay(*m_session, m_entry, {0.0f, 0.0f}, 3000, 1);
        EXPECT_EQ(overlay.GetTarget(), c.target);
        EXPECT_EQ(overlay.GetCountText(), c.count);
    }
    m_entry.SetProgress(7);
    auto* overlay = new CAchievementProgressGui(*m_session, m_entry, {0.0f, 0.0f}, 3000, 1);
    // Hands the window made with new to the stack, which is why this test never deletes it, even
    // after it has closed.
    overlay->SetOwnership(game::WindowOwnership::kStack);
    GUIStack::GetInstance()->AddGui(overlay);
    // Element 5 is 90 high: from 45 above the edge to 45 below it.
    EXPECT_EQ(overlay->GetSlideStart().y, -45.0f);
    EXPECT_EQ(overlay->GetSlide().y, 90.0f);
    // Positions are taken before each step, so ys[0] is the start and neighbours differ by the
    // movement of one step. Reading ys[29] needs at least 30 samples in 600 ms, so a step may last
    // at most 20 ms.
    std::vector<float> ys;
    int elapsed = 0;
    while (elapsed < 600) {
        ys.push_back(overlay->GetPosition().y);
        Step();
        elapsed += game::harness::HeadlessGame::kStepMillis;
    }
    // The first, a middle and a late step are compared: the slide must start and end slowly and be
    // fastest between, which a linear movement would fail.
    const float first = ys[1] - ys[0];
    const float middle = ys[15] - ys[14];
    const float last = ys[29] - ys[28];
    EXPECT_LT(first, middle / 10.0f) << "no speed at the start";
    EXPECT_LT(last, middle / 4.0f) << "no speed at the end";
    // The slide ends at -45 + 90 = 45 and must come within a pixel of it without overshooting.
    EXPECT_GT(ys.back(), 44.0f);
    EXPECT_LE(ys.back(), 45.0f);
    // Stops about one step before the 3500 ms are over, so the window must still be open here; the
    // three steps after it carry the time past the limit.
    while (elapsed < 3500 - game::harness::HeadlessGame::kStepMillis) {
        Step();
        elapsed += game::harness::HeadlessGame::kStepMillis;
    }
    EXPECT_TRUE(IsOpen(overlay));
    Steps(3);
    EXPECT_FALSE(IsOpen(overlay)) << "closed 3500 ms after it was made";
    TabletHost tablet;
    UseHost(tablet);
    // With direction -1 the slide is mirrored at the lower edge: it starts at 640 + 45 = 685 and
    // moves by -90, up to 595.
    CAchievementProgressGui up(*m_session, m_entry, {0.0f, 640.0f}, 3000, -1);
    EXPECT_EQ(up.GetSlideStart().y, 685.0f);
    EXPECT_EQ(up.GetSlide().y, -90.0f);
}

TEST_F(AchievementWindowsTest, TheRowShowsMedalsTheNextRewardOrTheRibbon) {
    m_player = std::make_unique<CPlayer>();
    // In the medals -1 is an empty slot, and each threshold reached fills one more, from 134 to
    // 136. The reward is that of the next level, so progress 10 shows "+7"; at 50 the item with
    // frame 137 takes the place of the 900 coins' text. Unlike the overlay, a finished row keeps
    // 100 as its target.
    const struct {
        int progress;
        int target;
        std::array<int, 3> medals;
        int frame;  // sprite slot 3
        const char* reward;
        bool item;
        bool completed;
    } cases[] = {
        {0, 10, {-1, -1, -1}, -1, "+100", false, false},
        {10, 50, {134, -1, -1}, -1, "+7", false, false},
        {50, 100, {134, 135, -1}, 137, "", true, false},
        {100, 100, {134, 135, 136}, -1, "", false, true},  // a new row has shown no item
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.progress);
        // Cleared for each case, and progress 0 is not stored at all, so the first case covers a
        // player with no entry for this achievement.
        m_player->GetAchievements().clear();
        if (c.progress > 0) m_player->SetAchievementProgress(kAchievement, c.progress);
        CAchievementElement row(Layout(26), m_achievement, nullptr);
        EXPECT_EQ(row.GetTarget(), c.target);
        EXPECT_EQ(row.GetText(2), std::to_string(c.progress) + "/" + std::to_string(c.target));
        EXPECT_EQ((std::array<int, 3>{row.GetSpriteSlot(4), row.GetSpriteSlot(5), row.GetSpriteSlot(6)}),
                  c.medals);
        EXPECT_EQ(row.GetSpriteSlot(3), c.frame);
        EXPECT_EQ(row.GetText(3), c.reward);
        EXPECT_EQ(row.GetRewardItem() != nullptr, c.item);
        EXPECT_EQ(row.IsCompleted(), c.completed);
        EXPECT_EQ(row.GetRewardSpriteFile() == CAchievementElement::kRibbon, c.completed);
    }
}

TEST_F(AchievementWindowsTest, TheRowHandsADragOfEightPixelsToTheScrollOwner) {
    m_player = std::make_unique<CPlayer>();
    // At 50 the next reward is the item, so the row has an item zone that takes touches.
    m_player->SetAchievementProgress(kAchievement, 50);
    ScrollOwner list;
    CAchievementElement row(Layout(26), m_achievement, &list);
    // Drawn at the origin before any touch, so the zone's layout coordinates are also where the
    // row lies on the screen.
    row.Render(0.0f, 0.0f, 0, false);
    float zone[4];
    ASSERT_TRUE(Layout(26).GetElementRect(CAchievementElement::kItemZone, zone));
    // The rectangle is x, y, width, height, and this is its centre. One whole width to the left,
    // used for the misses below, is half a width outside the zone.
    const Point item{zone[0] + zone[2] / 2.0f, zone[1] + zone[3] / 2.0f};
    EXPECT_EQ(row.HitTest(item), 0);
    EXPECT_EQ(row.HitTest({item.x - zone[2], item.y}), -1);

    // 7 pixels: the row keeps the touch; the release in the zone opens the bubble.
    EXPECT_EQ(row.OnTouchPress(1, item), &row);
    row.OnTouchDrag(1, {item.x + 7.0f, item.y});
    EXPECT_TRUE(list.log.empty());
    EXPECT_TRUE(row.IsButtonPressed());
    row.OnTouchRelease(1, {item.x + 7.0f, item.y});
    // The list is told of the release although the row kept the gesture and passed on neither
    // press nor drag.
    EXPECT_EQ(list.log, std::vector<std::string>{"release"});
    EXPECT_NE(game::CItemInfoBubbleGui::GetCurrent(), nullptr);
    GUIStack::ResetForTests();

    // 8 pixels: the scroll owner has the gesture from then on.
    list.log.clear();
    ASSERT_EQ(row.OnTouchPress(2, item), &row);
    row.OnTouchDrag(2, {item.x + 8.0f, item.y});
    row.OnTouchDrag(2, {item.x + 9.0f, item.y});
    // Two drags give three entries: at 8 pixels the row first hands over a press, so the list sees
    // a complete gesture, and then the drag itself.
    EXPECT_EQ(list.log, (std::vector<std::string>{"press", "drag", "drag"}));
    EXPECT_TRUE(row.IsDragging());
    EXPECT_FALSE(row.IsButtonPressed());

    // A press outside the zone is not taken; a completed row takes none.
    EXPECT_EQ(row.OnTouchPress(3, {item.x - zone[2], item.y}), nullptr);
    // The row was built at progress 50. Refresh makes it take up the new progress; at 100 it is
    // complete and refuses a press in the same spot.
    m_player->SetAchievementProgress(kAchievement, 100);
    row.Refresh();
    EXPECT_EQ(row.OnTouchPress(4, item), nullptr);
}

}  // namespace
