// The map's reward icons: how a reward splits into icons, the jump sound and
// the tracking of a burst, expiry and blinking, taps, what collection and
// deletion credit (items, pet food, collectibles), tutorial icons, and the
// flying copies' flight.

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "datarecords/entities/TemplateManager.h"
#include "datarecords/entities/gen/CCollectionItemTemplateEntity.h"
#include "datarecords/entities/gen/CInventoryItemsTemplateEntity.h"
#include "datarecords/entities/gen/CPetFoodTemplateEntity.h"
#include "game/contracts/MapEffects.h"
#include "game/contracts/MapHost.h"
#include "game/contracts/QuestEvents.h"
#include "game/contracts/Session.h"
#include "game/gui/GUIStack.h"
#include "game/gui/TutorialParticle.h"
#include "game/input/SoundEngine.h"
#include "game/input/SoundMgr.h"
#include "game/map/FlyingIconParticle.h"
#include "game/onlinecore/TrackingServices.h"
#include "game/player/Player.h"
#include "game/rewards/FlyingIconManager.h"
#include "game/rewards/RewardIcon.h"
#include "master_libs/Kesto/core/Random.h"
#include "master_libs/Kesto/stream/StreamManager.h"
#include "master_libs/Kesto/testing/MemoryFiles.h"

namespace {

using game::CFlyingIconManager;
using game::CRewardIcon;
using Vec = kesto::core::Vector2f;

// Counts sounds by their emitters: CreateEmitter hands out the count so far as the handle and
// raises it, so the first sound gets 0 and `started` is then 1. Tests compare `started` before and
// after a step.
struct CountingEngine : game::NullSoundEngine {
    game::SoundDataHandle LoadDataSource(int, const game::SoundMemoryBlock&, int, int) override {
        return {0};
    }
    game::SoundEmitterHandle CreateEmitter(game::SoundDataHandle, std::uint32_t) override {
        return {started++};
    }
    bool Play(game::SoundEmitterHandle, bool, float) override { return true; }
    int started = 0;
};

// Keeps each tracking event as its id and raw values, in the order sent, so a test can read the
// latest one with back().
struct Tracking : game::NullTrackingServices {
    void SendEvent(int id, const std::vector<std::int64_t>& values) override {
        events.emplace_back(id, values);
    }
    std::vector<std::pair<int, std::vector<std::int64_t>>> events;
};

// Flattens each quest event to {kind, object, value}, which lets a test compare the whole history
// with one nested list.
struct Quests : game::IQuestEvents {
    void NotifyEvent(int kind, int object, int value) override { events.push_back({kind, object, value}); }
    std::vector<std::vector<int>> events;
};

struct Labels : game::IMapEffects {
    struct Label {
        int frame;
        int amount;
        std::string text;
        float x, y;
    };
    void SpawnParticleFx(const char*, int, int) override {}
    void ShowCollectLabel(int frame, int amount, const std::string& text, float x, float y) override {
        shown.push_back({frame, amount, text, x, y});
    }
    std::vector<Label> shown;
};

// Only the tutorial call is counted; the other two do nothing, so a test can tell that the
// tutorial was advanced exactly once.
struct Host : game::IMapHost {
    void SaveGame() override {}
    void ShowTutorialForCurrentLevel() override { ++tutorials; }
    void TrackEvent(int, int, int) override {}
    int tutorials = 0;
};

class FlyingIconManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The hops are random; a fixed seed makes them the same on every run. Tests that need
        // other hops reseed for themselves.
        kesto::core::RandomSeedWith(7);
        kesto::stream::StreamManager::ResetForTests();
        m_files = std::make_shared<kestotest::MemoryFiles>();
        // The contents are three arbitrary bytes: CountingEngine never decodes them, the sounds
        // only have to be found under their names.
        for (const char* sound : {CFlyingIconManager::kJumpSound, "sfx_rewards_collect_special_items.mpc"})
            m_files->files[kesto::String((std::string("sounds/") + sound).c_str())] = {1, 2, 3};
        kesto::stream::StreamManager::GetInstance().AddFactory(kesto::stream::StreamManager::GetMainGroup(),
                                                               m_files);
        m_sound = std::make_unique<game::SoundMgr>(&m_engine);
        m_player = std::make_unique<CPlayer>();
        m_templates = CTemplateManager::CreateInstance();
        m_icons = std::make_unique<CFlyingIconManager>(m_session, &m_tracking);
    }
    void TearDown() override {
        // The manager goes first because its end credits the icons still on the map to the player,
        // who must therefore still exist. The sound manager outlives both, and the engine, a plain
        // member, outlives the sound manager.
        m_icons.reset();
        CTemplateManager::DestroyInstance();
        m_player.reset();
        m_sound.reset();
        kesto::stream::StreamManager::ResetForTests();
    }

    // Registers a template of type T under `id`. The tracking type is set to the tracking id plus
    // one, so the two differ in an event: an item added with 77 is reported as 77 and 78.
    template <class T>
    std::shared_ptr<T> AddTemplate(int id, int trackingId = 0) {
        auto entity = std::make_shared<T>();
        entity->SetId(id);
        entity->SetTextId("STR_ITEM_" + std::to_string(id));
        entity->SetTrackingItemId(trackingId);
        entity->SetTrackingItemType(trackingId + 1);
        m_templates->Insert(id, entity);
        return entity;
    }
    std::vector<int> Amounts() const {
        std::vector<int> out;
        for (const auto& icon : m_icons->GetIcons()) out.push_back(icon->GetAmount());
        return out;
    }
    std::vector<int> Animations() const {
        std::vector<int> out;
        for (const auto& icon : m_icons->GetIcons()) out.push_back(icon->GetAnimation());
        return out;
    }
    // Counts the recorded events with this id; the comparison adds 1 for a match and 0 otherwise.
    int Events(int id) const {
        int n = 0;
        for (const auto& e : m_tracking.events) n += e.first == id;
        return n;
    }
    // Runs `steps` updates of `ms`.
    void Run(int steps, int ms) {
        for (int i = 0; i < steps; ++i) m_icons->Update(ms);
    }

    std::shared_ptr<kestotest::MemoryFiles> m_files;
    CountingEngine m_engine;
    std::unique_ptr<game::SoundMgr> m_sound;
    Tracking m_tracking;
    Quests m_quests;
    Labels m_labels;
    Host m_host;
    game::Session m_session{.mapEffects = m_labels, .mapHost = m_host, .questEvents = m_quests};
    std::unique_ptr<CPlayer> m_player;
    CTemplateManager* m_templates = nullptr;
    std::unique_ptr<CFlyingIconManager> m_icons;
};

// Walks amounts around the split points of the kinds. An icon takes up to three units: 210 coins
// fill one icon and 211 need a second for the last coin, while 13 of kind 2 become 12 and 1. The
// animation follows the icon's own amount, so the remainder of 1 coin shows 0 beside the full
// icon's 2. Zero and negative amounts make no icon, sound or event.
TEST_F(FlyingIconManagerTest, ARewardSplitsIntoIconsOfThreeUnitsPerIcon) {
    struct Case {
        int amount;
        int kind;
        std::vector<int> amounts;
        std::vector<int> animations;
    };
    const std::vector<Case> cases = {
        {210, 0, {210}, {2}},
        {211, 0, {210, 1}, {2, 0}},
        {250, 0, {210, 40}, {2, 0}},
        {420, 0, {210, 210}, {2, 2}},
        {13, 2, {12, 1}, {11, 9}},
        {5, 3, {3, 2}, {0, 0}},
        {140, 1, {140}, {28}},
        {30, 4, {30}, {7}},
        {9, 5, {9}, {5}},
        {0, 0, {}, {}},
        {-5, 0, {}, {}},
    };
    for (const Case& c : cases) {
        // Icons of the previous case would otherwise be counted in this one. The events are
        // emptied after the clearing, so what is found later belongs to this burst.
        m_icons->ClearIcons();
        m_tracking.events.clear();
        const int soundsBefore = m_engine.started;
        // Starts a new frame. Without it the jump sound of the previous case would still silence
        // this one and the count would stay at 0.
        m_icons->Update(16);
        m_icons->AddIcons(c.amount, c.kind, Vec(100.0f, 50.0f), false, false);
        EXPECT_EQ(Amounts(), c.amounts) << c.amount << " of kind " << c.kind;
        EXPECT_EQ(Animations(), c.animations) << c.amount << " of kind " << c.kind;
        const bool any = !c.amounts.empty();
        EXPECT_EQ(m_engine.started - soundsBefore, any ? 1 : 0) << "one jump sound for a burst";
        ASSERT_EQ(Events(CFlyingIconManager::kTrackingEvent), any ? 1 : 0);
        // With no icons there is no event, and back() on the empty list below would be undefined.
        if (!any) continue;
        // The burst's whole reward, in the slot of its kind.
        const std::vector<std::int64_t>& values = m_tracking.events.back().second;
        ASSERT_EQ(values.size(), 7u);
        // The event carries the total and not the first icon's share: 250 coins give one event
        // with 250, though the icons hold 210 and 40. Slots of other kinds must stay 0.
        EXPECT_EQ(values[0], c.kind == 0 ? c.amount : 0);
        EXPECT_EQ(values[1], c.kind == 2 ? c.amount : 0);
        EXPECT_EQ(values[4], CFlyingIconManager::kInOwnTown);
        EXPECT_EQ(values[5], c.kind == 5 ? c.amount : 0);
    }
    // The last argument marks a reward from a treasure, which changes only the source slot checked
    // here. The final case of the loop left the event list empty, so back() is this burst's event.
    m_icons->AddIcons(5, 0, Vec(0.0f, 0.0f), false, true);
    EXPECT_EQ(m_tracking.events.back().second[4], CFlyingIconManager::kFromTreasure);
}

// Two bursts of different kinds in one frame share a single sound, so the limit is per frame and
// not per kind. The Update between the bursts is what allows the second sound.
TEST_F(FlyingIconManagerTest, TheJumpSoundPlaysOnceAFrame) {
    m_icons->AddIcons(10, 0, Vec(0.0f, 0.0f), false, false);
    m_icons->AddIcons(10, 5, Vec(0.0f, 0.0f), false, false);
    EXPECT_EQ(m_engine.started, 1);
    m_icons->Update(16);
    m_icons->AddIcons(10, 0, Vec(0.0f, 0.0f), false, false);
    EXPECT_EQ(m_engine.started, 2);
}

// Follows 300 coins, split into 210 and 90, through a whole life without a tap. The updates add up
// to 8000 ms: 100, then 10, then 290 steps of 20 ms.
TEST_F(FlyingIconManagerTest, AnUntappedIconBlinksFourTimesThenIsCollected) {
    m_icons->AddIcons(300, 0, Vec(300.0f, 200.0f), false, false);
    ASSERT_EQ(m_icons->GetIcons().size(), 2u);
    // Refers into the manager's list, so it may be used only until the update that collects the
    // icon; the last use is the IsFinished check.
    const CRewardIcon& icon = *m_icons->GetIcons().front();
    EXPECT_EQ(icon.GetBlinkColor(), 0xFFFFFFFFu);
    // The hop comes to rest, away from the start and toward larger y.
    Run(100, 20);
    EXPECT_NE(icon.GetPosition().x, 300.0f);
    EXPECT_GT(icon.GetPosition().y, 200.0f);
    const Vec rest = icon.GetPosition();
    Run(10, 20);
    EXPECT_EQ(icon.GetPosition().x, rest.x) << "at rest after its bounces";
    EXPECT_EQ(icon.GetPosition().y, rest.y);

    // Four blinks in the last 2507 ms: runs of a strongly tinted colour.
    int runs = 0;
    bool tinted = false;
    // Counts down as an icon's life does and counts the changes from untinted to tinted, so a
    // blink lasting many milliseconds counts once. White has a blue byte of 255; below 150 counts
    // as tinted, which ignores the faint start and end of each blink.
    for (int life = 2506; life >= 1; --life) {
        const std::uint32_t colour = game::RewardIconBlinkColor(life);
        const int blue = static_cast<int>(colour & 0xFFu);
        const bool now = blue < 150;
        if (now && !tinted) ++runs;
        tinted = now;
    }
    EXPECT_EQ(runs, 4);
    // One millisecond before the blinking starts the colour is still plain white.
    EXPECT_EQ(game::RewardIconBlinkColor(2507), 0xFFFFFFFFu);

    // 8000 ms of updates (400 of 20): the life runs out in the 400th, collection follows
    // in the next update.
    Run(290, 20);
    // The life is used up but both icons are still listed: an update that ends a life only marks
    // the icon finished, and the reward is not yet paid.
    EXPECT_EQ(m_icons->GetIcons().size(), 2u);
    EXPECT_TRUE(icon.IsFinished());
    const int coins = m_player->GetMoney(CPlayer::MONEY_COINS);
    m_icons->Update(20);
    EXPECT_TRUE(m_icons->GetIcons().empty());
    // Both icons pay in the same update, 210 and 90, and nothing is paid twice.
    EXPECT_EQ(m_player->GetMoney(CPlayer::MONEY_COINS), coins + 300);
}

// Taps an icon in the middle of its hop, 48 ms after it started, and checks what the player sees
// as well as what is credited.
TEST_F(FlyingIconManagerTest, ATappedCoinIconSendsItsTrailAndLabelThenCredits) {
    m_icons->AddIcons(210, 0, Vec(40.0f, 60.0f), false, false);
    Run(3, 16);
    CRewardIcon& icon = *m_icons->GetIcons().front();
    icon.CollectNow();
    EXPECT_TRUE(icon.IsTapped());
    // A copy, because the next update deletes the icon. CollectNow only sets flags, so the icon
    // has not moved since the tap.
    const Vec at = icon.GetPosition();
    EXPECT_EQ(m_player->GetMoney(CPlayer::MONEY_COINS), 0) << "nothing before the next update";
    m_icons->Update(16);
    EXPECT_TRUE(m_icons->GetIcons().empty());
    EXPECT_EQ(m_player->GetMoney(CPlayer::MONEY_COINS), 210);
    ASSERT_EQ(m_icons->GetTrailParticles().size(), 1u);
    // 21 is the trail animation for coins, as GetTrailAnim maps it; the icon's own animation would
    // be 2.
    EXPECT_EQ(m_icons->GetTrailParticles().front()->GetAnim(), 21);
    ASSERT_EQ(m_labels.shown.size(), 1u);
    EXPECT_EQ(m_labels.shown[0].frame, 20);
    EXPECT_EQ(m_labels.shown[0].amount, 210);
    // The label stands 60 to the right of the spot where the icon was tapped, which also shows
    // that the collecting update does not move the icon first.
    EXPECT_EQ(m_labels.shown[0].x, at.x + 60.0f);
    EXPECT_EQ(m_labels.shown[0].y, at.y);
    // Kind 2 is the quest event an item icon sends when it is collected; coins must not count as
    // an item.
    for (const auto& event : m_quests.events) EXPECT_NE(event[0], 2) << "no item event for coins";
}

// Covers the two ways an item reaches the player: a collected icon hands it over with quest event,
// label and trail, a cleared icon only credits it. The counts build up through the test, so each
// expectation includes the items of the earlier steps.
TEST_F(FlyingIconManagerTest, ItemIconsHandTheirItemOverOnceCollectedOrCleared) {
    AddTemplate<CInventoryItemsTemplateEntity>(501, 77);
    AddTemplate<CPetFoodTemplateEntity>(601);
    AddTemplate<CCollectionItemTemplateEntity>(701);  // no collection: no panel
    m_icons->AddItemIcon(Vec(0.0f, 0.0f), 501, 1, false);
    ASSERT_EQ(m_icons->GetIcons().size(), 1u);
    EXPECT_EQ(m_icons->GetIcons().front()->GetKind(), game::IFlyingIconManager::kItem);
    // The item's tracking id and type fill slots 2 and 3, and the resource slots stay 0. The
    // seventh value is taken from the event itself, so only the first six are checked.
    EXPECT_EQ(m_tracking.events.back().second,
              (std::vector<std::int64_t>{0, 0, 77, 78, 16881, 0, m_tracking.events.back().second[6]}));
    m_icons->GetIcons().front()->CollectNow();
    m_icons->Update(16);
    // Exactly one: the item was handed over at collection, so the crediting before the icon's
    // deletion must not add it again.
    EXPECT_EQ(m_player->GetInventoryItemCount(501), 1);
    EXPECT_EQ(m_quests.events, (std::vector<std::vector<int>>{{2, 501, 1}}));
    ASSERT_EQ(m_labels.shown.size(), 1u);
    EXPECT_EQ(m_labels.shown[0].frame, 59);
    EXPECT_EQ(m_labels.shown[0].amount, 1);
    EXPECT_EQ(m_labels.shown[0].text.substr(0, 1), " ");
    EXPECT_EQ(m_icons->GetTrailParticles().size(), 1u);

    // Cleared before collection: credited, without quest event or label.
    m_icons->AddItemIcon(Vec(0.0f, 0.0f), 501, 1, false);
    m_icons->AddItemIcon(Vec(0.0f, 0.0f), 601, 2, false);
    m_icons->AddItemIcon(Vec(0.0f, 0.0f), 701, 1, false);
    m_icons->AddItemIcon(Vec(0.0f, 0.0f), 999, 1, false);
    // One icon for 501, two for the count of 2 of 601 and one for 701 make four; 999 has no
    // template and adds none.
    EXPECT_EQ(m_icons->GetIcons().size(), 4u) << "no icon for an unknown template";
    m_icons->ClearIcons();
    EXPECT_EQ(m_player->GetInventoryItemCount(501), 2);
    EXPECT_EQ(m_player->GetPetFoodCount(601), 2);
    EXPECT_EQ(m_player->GetCollectionItemCount(701), 1);
    // Still the single event and the single label of the tapped icon, so clearing credits
    // silently.
    EXPECT_EQ(m_quests.events.size(), 1u);
    EXPECT_EQ(m_labels.shown.size(), 1u);

    // Collected pet food and collectibles.
    m_icons->AddItemIcon(Vec(0.0f, 0.0f), 601, 1, false);
    m_icons->AddItemIcon(Vec(0.0f, 0.0f), 701, 1, false);
    // Marking does not change the list, so looping over it is fine; the icons are removed in the
    // Update that follows.
    for (const auto& icon : m_icons->GetIcons()) icon->CollectNow();
    m_icons->Update(16);
    // Two credited by the clearing and one collected now. The collectible's count rises from 1 to
    // 2 in the same way.
    EXPECT_EQ(m_player->GetPetFoodCount(601), 3);
    EXPECT_EQ(m_player->GetCollectionItemCount(701), 2);
    EXPECT_EQ(m_quests.events.back(), (std::vector<int>{35, -1, 1}));
    EXPECT_EQ(game::GUIStack::GetInstance()->FindGuiByLayout(3), nullptr) << "no collection, no panel";
}

// The sparkle and the tutorial step belong to the pair of tutorial icons: collecting the first
// changes neither, collecting the second ends the sparkle, moves step 5 to 6 and calls the
// tutorial once.
TEST_F(FlyingIconManagerTest, TheSecondTutorialIconEndsTheSparkleAndSetsStepSix) {
    m_player->GetRecord().SetTutorialStep(5);
    m_icons->AddIcons(4, 5, Vec(0.0f, 0.0f), true, false);
    m_icons->AddIcons(4, 5, Vec(0.0f, 0.0f), true, false);
    // A plain icon for comparison: it expires after 8000 ms and is gone by the end of the 12 s,
    // which leaves the two tutorial icons.
    m_icons->AddIcons(4, 0, Vec(0.0f, 0.0f), false, false);
    ASSERT_NE(m_icons->GetSparkle(), nullptr);
    Run(600, 20);  // 12 s: tutorial icons never expire
    EXPECT_EQ(m_icons->GetIcons().size(), 2u);
    m_icons->ClearIcons();
    ASSERT_EQ(m_icons->GetIcons().size(), 2u) << "tutorial icons survive clearing";
    m_icons->GetIcons().front()->CollectNow();
    m_icons->Update(16);
    EXPECT_NE(m_icons->GetSparkle(), nullptr);
    EXPECT_EQ(m_player->GetTutorialStep(), 5);
    EXPECT_EQ(m_host.tutorials, 0);
    // The first tutorial icon was deleted by the update above, so front() is now the second.
    m_icons->GetIcons().front()->CollectNow();
    m_icons->Update(16);
    EXPECT_EQ(m_icons->GetSparkle(), nullptr);
    EXPECT_EQ(m_player->GetTutorialStep(), 6);
    EXPECT_EQ(m_host.tutorials, 1);
}

// A tutorial icon waits for its tap: kept within the area the screen shows
// (as its Draw hands it each frame), its hop bounces back off the edges and
// it comes to rest inside, even from a tap at the edge; a plain icon hops
// freely.
TEST_F(FlyingIconManagerTest, ATutorialIconComesToRestInsideTheScreensArea) {
    struct Case {
        const char* name;
        Vec start;
        kesto::core::Rectf area;
    };
    // Each area is given as left, top, right, bottom. The second start lies 5 to the right of its
    // area (500 against 495); the third lies outside on two sides, 10 too far left and 10 too low.
    const Case cases[] = {
        {"a narrow strip round the tap", Vec(100.0f, 100.0f),
         kesto::core::Rectf(90.0f, 95.0f, 110.0f, 120.0f)},
        {"a tap at the right edge", Vec(500.0f, 300.0f), kesto::core::Rectf(300.0f, 200.0f, 495.0f, 330.0f)},
        {"a tap at the bottom-left corner", Vec(0.0f, 480.0f),
         kesto::core::Rectf(10.0f, 0.0f, 640.0f, 470.0f)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_icons->ClearIcons();
        // ClearIcons spares tutorial icons, so the one from the previous case has to be tapped and
        // collected before the list is empty.
        for (const auto& icon : m_icons->GetIcons()) icon->CollectNow();
        m_icons->Update(16);
        ASSERT_TRUE(m_icons->GetIcons().empty());
        m_icons->AddIcons(4, 5, c.start, true, false);
        m_icons->AddIcons(4, 5, c.start, false, false);
        ASSERT_EQ(m_icons->GetIcons().size(), 2u);
        // Icons are listed in the order they were added: the tutorial icon first, the plain one
        // last.
        CRewardIcon& tutorial = *m_icons->GetIcons().front();
        CRewardIcon& plain = *m_icons->GetIcons().back();
        ASSERT_TRUE(tutorial.IsTutorial());
        // 150 steps of 20 ms are 3000 ms, enough for the hop to settle and well short of the 8000
        // ms at which the plain icon would be deleted and its reference left dangling.
        for (int step = 0; step < 150; ++step) {
            tutorial.KeepWithin(c.area);
            plain.KeepWithin(c.area);
            m_icons->Update(20);
        }
        // Held once more after the last update, as the next Draw would do, before the resting
        // place is read.
        tutorial.KeepWithin(c.area);
        const auto& at = tutorial.GetPhysics().position;
        EXPECT_GE(at.x, c.area.min.x);
        EXPECT_LE(at.x, c.area.max.x);
        EXPECT_GE(at.y, c.area.min.y);
        EXPECT_LE(at.y, c.area.max.y);
        EXPECT_EQ(tutorial.GetPosition().x, at.x) << "drawn where it rests";
        // KeepWithin was called on the plain icon with the same area at each step, yet its bounds
        // keep the value -1 and do not take the area's right edge.
        EXPECT_EQ(plain.GetPhysics().boundsMax.x, -1.0f) << "a plain icon is not held";
    }
}

// The room a tutorial icon's picture keeps to: the screen's, cut by each
// window on the side the picture lies on (else the roomiest), a window
// filling the screen passed over.
TEST(RewardIconRoom, ThePictureKeepsToTheScreenAndOffTheWindows) {
    using R = kesto::core::Rectf;
    const R screen(0.0f, 0.0f, 960.0f, 640.0f);
    const R page(220.0f, 445.0f, 820.0f, 615.0f);
    const R portrait(45.0f, 335.0f, 195.0f, 525.0f);
    struct Case {
        const char* name;
        R picture;
        std::vector<R> windows;
        R room;
    };
    // The room is relative to the picture. With no window, a picture at 100 to 120 may move 100
    // left and 960 - 120 = 840 right. Above the page it may go down 445 - 420 = 25. Under the page
    // the largest downward move is 445 - 540 = -95, so it has to rise by at least 95. With both
    // windows the tighter limit holds: the portrait's top allows 335 - 220 = 115, the page's 225.
    const Case cases[] = {
        {"no window: the screen", R(100.0f, 100.0f, 120.0f, 120.0f), {}, R(-100.0f, -100.0f, 840.0f, 520.0f)},
        {"above the page: down to its top",
         R(700.0f, 400.0f, 720.0f, 420.0f),
         {page},
         R(-700.0f, -400.0f, 240.0f, 25.0f)},
        {"right of the page: left to its edge",
         R(880.0f, 500.0f, 900.0f, 520.0f),
         {page},
         R(-60.0f, -500.0f, 60.0f, 120.0f)},
        {"under the page: out above it, the roomiest side",
         R(500.0f, 520.0f, 520.0f, 540.0f),
         {page},
         R(-500.0f, -520.0f, 440.0f, -95.0f)},
        {"above both: down to the portrait's top",
         R(100.0f, 200.0f, 120.0f, 220.0f),
         {page, portrait},
         R(-100.0f, -200.0f, 840.0f, 115.0f)},
        {"between them over the page: right of the portrait",
         R(300.0f, 400.0f, 320.0f, 420.0f),
         {page, portrait},
         R(-105.0f, -400.0f, 640.0f, 25.0f)},
        {"a window over the whole screen: passed over",
         R(100.0f, 100.0f, 120.0f, 120.0f),
         {R(-10.0f, -10.0f, 970.0f, 650.0f)},
         R(-100.0f, -100.0f, 840.0f, 520.0f)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const R room = CRewardIcon::RoomClearOf(c.picture, screen, c.windows);
        EXPECT_FLOAT_EQ(room.min.x, c.room.min.x);
        EXPECT_FLOAT_EQ(room.min.y, c.room.min.y);
        EXPECT_FLOAT_EQ(room.max.x, c.room.max.x);
        EXPECT_FLOAT_EQ(room.max.y, c.room.max.y);
    }
}

// A tutorial icon hopping from a site just above the advisor's page, held as
// Draw holds it, comes to rest whole on the screen and off the page and
// the portrait, whichever way its random hops go.
TEST_F(FlyingIconManagerTest, ATutorialIconComesToRestOffTheAdvisorsWindow) {
    using R = kesto::core::Rectf;
    const R screen(0.0f, 0.0f, 960.0f, 640.0f);
    const std::vector<R> advisor = {R(220.0f, 445.0f, 820.0f, 615.0f), R(45.0f, 335.0f, 195.0f, 525.0f)};
    constexpr float kHalf = 12.0f;  // the picture's half size
    // One seed gives one hop; 24 of them send the icon in different directions, toward the page,
    // the portrait and the screen's edges alike.
    for (std::uint32_t seed = 1; seed <= 24; ++seed) {
        SCOPED_TRACE(seed);
        kesto::core::RandomSeedWith(seed);
        m_icons->ClearIcons();
        // The tutorial icon of the previous seed survives ClearIcons and would otherwise be
        // front() here.
        for (const auto& icon : m_icons->GetIcons()) icon->CollectNow();
        m_icons->Update(16);
        ASSERT_TRUE(m_icons->GetIcons().empty());
        m_icons->AddIcons(4, 5, Vec(745.0f, 410.0f), true, false);
        CRewardIcon& icon = *m_icons->GetIcons().front();
        // Reads the icon's position anew at each call, so the same lambda serves the steps and the
        // final check.
        auto picture = [&icon] {
            const Vec at = icon.GetPosition();
            return R(at.x - kHalf, at.y - kHalf, at.x + kHalf, at.y + kHalf);
        };
        for (int step = 0; step < 200; ++step) {
            const R room = CRewardIcon::RoomClearOf(picture(), screen, advisor);
            const auto& at = icon.GetPhysics().position;
            // KeepWithin takes an area of positions while RoomClearOf gives moves, so the current
            // position is added. For a picture centred on the start, 745, 410, its bottom is 422
            // and the page's top 445: the room down is 23 and the area ends at y 433, half a
            // picture above the page.
            icon.KeepWithin(R(at.x + room.min.x, at.y + room.min.y, at.x + room.max.x, at.y + room.max.y));
            m_icons->Update(20);
        }
        const R rest = picture();
        EXPECT_GE(rest.min.x, screen.min.x);
        EXPECT_GE(rest.min.y, screen.min.y);
        EXPECT_LE(rest.max.x, screen.max.x);
        EXPECT_LE(rest.max.y, screen.max.y);
        for (const R& window : advisor) {
            // Two rectangles are apart when one lies wholly beyond the other on at least one side;
            // the 1 pixel allowance takes up rounding at a touching edge.
            const bool apart = rest.max.x <= window.min.x + 1.0f || rest.min.x >= window.max.x - 1.0f ||
                               rest.max.y <= window.min.y + 1.0f || rest.min.y >= window.max.y - 1.0f;
            EXPECT_TRUE(apart) << "rests at " << rest.min.x << ", " << rest.min.y << " under the window at "
                               << window.min.x << ", " << window.min.y;
        }
    }
}

// Destroying the manager credits tutorial icons too, unlike ClearIcons, which leaves them on the
// map. The 300 coins come from two icons, and the 8 mana from the tutorial icon.
TEST_F(FlyingIconManagerTest, TheManagerCreditsWhatIsLeftWhenItGoes) {
    m_icons->AddIcons(300, 0, Vec(0.0f, 0.0f), false, false);
    m_icons->AddIcons(8, 4, Vec(0.0f, 0.0f), true, false);
    m_icons.reset();
    EXPECT_EQ(m_player->GetMoney(CPlayer::MONEY_COINS), 300);
    EXPECT_EQ(m_player->GetResource(CPlayer::RES_MANA), 8);
}

TEST(FlyingIconParticle, EndsAfterItsFlightTimeAndMovesOnlyUntilThen) {
    struct Case {
        float x, y;
        std::optional<Vec> target;
    };
    for (const Case& c :
         std::vector<Case>{{300.0f, 400.0f, std::nullopt}, {500.0f, 300.0f, Vec(900.0f, 120.0f)}}) {
        auto make = [&c] {
            // The flight is random, so reseeding before each construction gives all copies of a
            // case the same path and duration; only then can their end points be compared.
            kesto::core::RandomSeedWith(11);
            return c.target ? game::CFlyingIconParticle(nullptr, 21, c.x, c.y, c.target->x, c.target->y)
                            : game::CFlyingIconParticle(nullptr, 21, c.x, c.y);
        };
        game::CFlyingIconParticle shortFrame = make();
        game::CFlyingIconParticle longFrame = make();
        const float duration = shortFrame.GetDurationMs();
        EXPECT_GT(duration, game::CFlyingIconParticle::kExtraMs);
        // Stepped to just before its end it flies on, opaque in the first half.
        game::CFlyingIconParticle stepped = make();
        stepped.Update(static_cast<int>(duration / 4.0f));
        EXPECT_EQ(stepped.GetColor() >> 24, 255u);
        EXPECT_EQ(stepped.GetScale(), 1.0f);
        // The two steps add up to the whole milliseconds of the duration less one: for 1000 ms,
        // 250 and then 749 make 999. The particle must still be flying, and by then it has begun
        // to fade.
        stepped.Update(static_cast<int>(duration) - static_cast<int>(duration / 4.0f) - 1);
        EXPECT_FALSE(stepped.IsFinished());
        EXPECT_LT(stepped.GetColor() >> 24, 255u);
        // A frame past the end moves it only to the end: any longer frame
        // lands on the same point.
        shortFrame.Update(static_cast<int>(duration) + 5);
        longFrame.Update(static_cast<int>(duration) + 500);
        EXPECT_TRUE(shortFrame.IsFinished());
        EXPECT_FLOAT_EQ(shortFrame.GetX(), longFrame.GetX());
        EXPECT_FLOAT_EQ(shortFrame.GetY(), longFrame.GetY());
        if (!c.target) {
            // It heads for the counters at the top left.
            EXPECT_LT(shortFrame.GetY(), c.y);
            EXPECT_LT(shortFrame.GetX(), c.x);
        }
    }
}

}  // namespace
