// The pet level-up state and its popup on the headless game, over the demo
// pet tables (the Puppy House) and the shipped layout 63: which items a level
// offers, when the popup shows and how it leaves, the icon row, the
// butterflies, the fanfare holding the music, the banner, the share bubble
// and the child-protected buttons.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "datarecords/entities/TemplateManager.h"
#include "datarecords/entities/gen/CPetBuildingTemplateEntity.h"
#include "datarecords/entities/types/CPetBuildingEntity.h"
#include "datarecords/entities/types/PetLevels.h"
#include "game/contracts/AdBanner.h"
#include "game/contracts/CoppaAccessor.h"
#include "game/contracts/FlyingIcons.h"
#include "game/contracts/MapEffects.h"
#include "game/contracts/Session.h"
#include "game/contracts/ShareBubble.h"
#include "game/contracts/TownProgress.h"
#include "game/core/graphics/SpriteCache.h"
#include "game/core/graphics/SpritePlayer.h"
#include "game/core/graphics/testing/GraphicsTestSupport.h"
#include "game/gui/GUILayout.h"
#include "game/gui/GUIMgr.h"
#include "game/gui/GUIStack.h"
#include "game/input/testing/RecordingSoundEngine.h"
#include "game/petroom/GS_PetLevelUpState.h"
#include "game/petroom/PetLevelUpPopupGui.h"
#include "game/pets/PetData.h"
#include "game/pets/PetTables.h"
#include "game/pets/testing/PetTestSupport.h"
#include "game/states/CompositeGameState.h"
#include "game/states/GameStateMachine.h"
#include "game/states/testing/HeadlessGame.h"
#include "master_libs/Kesto/core/Random.h"
#include "master_libs/Kesto/stream/StreamManager.h"
#include "master_libs/Kesto/testing/MemoryFiles.h"

namespace petlevelup_test {

using game::CPetData;
using game::CPetLevelUpPopupGui;
using game::GS_PetLevelUpState;
using game::GUIStack;
using game::harness::HeadlessGame;
using Popup = CPetLevelUpPopupGui;

// The building template whose pet, toys and foods the tests use.
constexpr int kPuppyHouse = 4251;
constexpr std::int64_t kStart = 1000000;

// The town: its sub-states, then the windows.
struct Town : game::CompositeGameState {
    // Sub-states go first, so a popup that a state puts up in its update is already on the stack
    // when the windows get theirs.
    void UpdateState() override {
        CompositeGameState::UpdateState();
        GUIStack::GetInstance()->Update(HeadlessGame::kStepMillis);
    }
};

// The pet screen under the level-up: it stays.
struct PetScreen : game::InputGameState {
    // Counts how often this screen comes back to the top, which shows whether a level-up left once
    // or several times.
    void ResumeState() override { ++resumes; }
    void UpdateState() override {}
    void RenderState() override {}
    bool CanBeCancelled(bool) override { return false; }
    int resumes = 0;
};

// Counts the hide calls, so a test can tell hiding repeated on later updates from a single hide at
// the start.
struct Banner : game::IAdBanner {
    void HideBanner() override { ++hides; }
    void Update() override {}
    int hides = 0;
};

// Switched by a test before the level-up is pushed, as the popup picks its buttons from it.
struct Coppa : game::ICoppaAccessor {
    bool IsCoppaLimited() const override { return limited; }
    bool limited = false;
};

struct Effects : game::IMapEffects {
    void SpawnParticleFx(const char*, int, int) override {}
    void SetHidden(bool on) override { hidden = on; }
    bool hidden = false;
};

struct Icons : game::IFlyingIconManager {
    void AddIcons(int, int, const kesto::core::Vector2f&, bool, bool) override {}
    void SetHidden(bool on) override { hidden = on; }
    bool hidden = false;
};

// Counts the quest refreshes, which Continue must cause once even when clicked twice.
struct Progress : game::NoTownProgress {
    void UpdateAvailableQuests() override { ++refreshes; }
    int refreshes = 0;
};

// A share bubble: an empty window of its own, placed where asked.
struct Bubble : game::IShareBubble {
    Bubble() : window(0, false, false, false, 6) {}
    game::CGui* GetWindow() override { return &window; }
    void PlaceAtElement(int layout, int element) override {
        // Kept as "layout/element", so element 14 of layout 63 reads "63/14".
        placed = std::to_string(layout) + "/" + std::to_string(element);
    }
    void SetShareContent(const std::array<std::string, 5>&, int) override {}
    game::CGui window;
    std::string placed;
};

// Notes the kind and value of each bubble asked for and keeps a plain pointer to the newest. The
// caller owns the bubble, so `last` is good only as long as the popup holds on to it.
struct Bubbles : game::IShareBubbleMaker {
    std::unique_ptr<game::IShareBubble> Make(std::function<void()>, int kind, int value) override {
        made.push_back({kind, value});
        auto bubble = std::make_unique<Bubble>();
        last = bubble.get();
        return bubble;
    }
    std::vector<std::vector<int>> made;
    Bubble* last = nullptr;
};

// Builds a headless game with a town, a pet screen under it and the pet tables, with recording
// doubles in the session. A test makes a pet with PetAt, pushes the level-up over the pet screen
// with Push, then reads the state, the popup, the window stack and the doubles.
class PetLevelUpTest : public ::testing::Test {
protected:
    void SetUp() override {
        kesto::stream::StreamManager::ResetForTests();
        // The two sounds exist as a few bytes in memory, so their names can be found without sound
        // files.
        m_files = std::make_shared<kestotest::MemoryFiles>();
        for (const char* sound : {"sfx_cmn_level_up.mpc", "sfx_ui_close_window.mpc"})
            m_files->files[kesto::String((std::string("sounds/") + sound).c_str())] = {1, 2, 3};
        kesto::stream::StreamManager::GetInstance().AddFactory(kesto::stream::StreamManager::GetMainGroup(),
                                                               m_files);
        pettest::StartPetTables(kStart);
        pettest::LoadDemoTables();
        HeadlessGame::Options options;
        options.soundEngine = &m_sound;
        // Short texts that show which key was used and where the level went. The %s in the level
        // text is expected to come through unfilled.
        options.texts =
            "STR_POP_LEVEL_UP_HEADER#$#Up\n#$#STR_PETS_HATCHED_HEADER#$#Out\n#$#"
            "STR_POP_LEVEL_UP_BODY#$#Level %d %s\n#$#STR_PETS_HATCHED_BODY#$#Hatched %d\n#$#";
        m_game = std::make_unique<HeadlessGame>(options);
        m_game->UseSession(m_session);
        game::GUIMgr* layouts = game::GUIMgr::CreateInstance();
        // Layouts are found by their position, so empty ones fill places 0 to 62 and the shipped
        // records land at 63.
        for (int i = 0; i <= Popup::kLayout; ++i) {
            auto layout = std::make_unique<game::GUILayout>();
            if (i == Popup::kLayout) layout->SetRecords(gametest::ShippedLayout(i));
            layouts->AddLayout(std::move(layout));
        }
        // The town and the pet screen are handed to the machine and the town; the pointers kept
        // here are for looking and are not deleted by the fixture.
        m_town = new Town();
        m_game->Machine().PushState(m_town);
        m_screen = new PetScreen();
        m_town->PushSubState(m_screen, true, 0, true);
        m_game->Update();
        ASSERT_TRUE(m_tables.Load(kPuppyHouse));
        m_entity.SetTemplateId(kPuppyHouse);
    }
    void TearDown() override {
        // The game goes first because a level-up still on its stack was built on the pet, and the
        // pet on the tables. Freeing the pet earlier would leave that state with a dangling
        // reference.
        m_game.reset();
        m_pet.reset();
        game::GUIMgr::DestroyInstance();
        game::SpriteCache::ResetForTests();
        pettest::StopPetTables();
        kesto::stream::StreamManager::ResetForTests();
    }

    // The Puppy House's pet at `level`, awake.
    CPetData& PetAt(int level) {
        // The threshold of the level below is the xp at which this level begins, so level 3 uses
        // PetLevelXpThreshold(2). The check further down catches a table where that does not hold.
        m_entity.SetPetXp(PetLevelXpThreshold(level - 1));
        // Replaces the pet of an earlier call, so a state built on that one must have been popped
        // before.
        m_pet = std::make_unique<CPetData>(m_entity, m_tables,
                                           CPetData::Services{m_keeper, game::NullGameClock(), m_listener,
                                                              m_quests, game::NullPetReminders()});
        EXPECT_EQ(m_pet->GetLevel(), level);
        return *m_pet;
    }
    // Pushed over the pet screen as the pet screen pushes it, and updated once.
    GS_PetLevelUpState& Push(CPetData& pet) {
        // The returned reference ends with the state's pop: after Continue and the next update it
        // must not be used.
        auto* state = new GS_PetLevelUpState(pet);
        m_town->PushSubState(state, true, 0, true);
        m_game->Update();
        return *state;
    }
    static bool OnStack(const game::CGui* window) { return GUIStack::GetInstance()->Contains(window); }
    static game::GUILayout& Layout() { return *game::GUIMgr::GetInstance()->GetLayout(Popup::kLayout); }
    static float X(int element) { return static_cast<float>(Layout().GetWord(element, game::kLayoutWordX)); }
    static float Width(int element) {
        return static_cast<float>(Layout().GetWord(element, game::layout_word::kBoxWidth));
    }
    bool Called(const std::string& call) const {
        // Compares the beginning only: "ResumeGroup" matches whatever its arguments, "ResumeGroup
        // 1 0.6" also checks the group and the time.
        for (const std::string& c : m_sound.calls)
            if (c.rfind(call, 0) == 0) return true;
        return false;
    }

    std::shared_ptr<kestotest::MemoryFiles> m_files;
    // Declared ahead of the doubles, so on its own it would be destroyed after them. TearDown
    // resets it while they still exist.
    std::unique_ptr<HeadlessGame> m_game;
    // Bound to the pointer itself, which is still empty here and gets its game in SetUp.
    game::harness::LateGameHost m_host{m_game};
    game_test::RecordingEngine m_sound;
    Banner m_banner;
    Coppa m_coppa;
    Effects m_effects;
    Icons m_icons;
    Progress m_progress;
    Bubbles m_bubbles;
    // Only the services these tests look at or need are named; the other fields keep their
    // defaults.
    game::Session m_session{.adBanner = m_banner,
                            .coppaAccessor = m_coppa,
                            .flyingIcons = m_icons,
                            .gameHost = m_host,
                            .mapEffects = m_effects,
                            .shareBubbleMaker = m_bubbles,
                            .townProgress = m_progress};
    Town* m_town = nullptr;
    PetScreen* m_screen = nullptr;
    game::CPetBuildingTables m_tables;
    CPetBuildingEntity m_entity;
    pettest::Keeper m_keeper;
    game::IPetCareListener m_listener;
    pettest::Quests m_quests;
    std::unique_ptr<CPetData> m_pet;
};

// Goes through levels 1 to 5, pushing a fresh level-up each time and leaving it by Continue. Level
// 2 offers nothing and must still show its popup, with an empty icon row.
TEST_F(PetLevelUpTest, ALevelOffersItsToysThenFoodsShowsOnTheFirstUpdateAndContinueRefreshesQuestsAndPops) {
    // Seven more items at level 5, mixed into the building's lists.
    pettest::LoadTables(R"({"records": [
  {"tag": "PETT", "fields": {"Id": 4391, "ToyInt1": 5, "ToyInt2": 1, "ToyInt3": 1, "TimeMinutes": 1}},
  {"tag": "PETT", "fields": {"Id": 4392, "ToyInt1": 5, "ToyInt2": 1, "ToyInt3": 1, "TimeMinutes": 1}},
  {"tag": "PETT", "fields": {"Id": 4393, "ToyInt1": 5, "ToyInt2": 1, "ToyInt3": 1, "TimeMinutes": 1}},
  {"tag": "PETF", "fields": {"Id": 4394, "FoodInt1": 5, "FoodInt2": 1, "FoodInt4": 1, "FoodInt5": 1}},
  {"tag": "PETF", "fields": {"Id": 4395, "FoodInt1": 5, "FoodInt2": 1, "FoodInt4": 1, "FoodInt5": 1}},
  {"tag": "PETF", "fields": {"Id": 4396, "FoodInt1": 5, "FoodInt2": 1, "FoodInt4": 1, "FoodInt5": 1}},
  {"tag": "PETF", "fields": {"Id": 4397, "FoodInt1": 5, "FoodInt2": 1, "FoodInt4": 1, "FoodInt5": 1}}]})");
    auto house = std::dynamic_pointer_cast<CPetBuildingTemplateEntity>(
        CTemplateManager::GetInstance()->GetItemById(kPuppyHouse));
    ASSERT_NE(house, nullptr);
    // Level 5 items alternate with the shipped ones, so a right answer needs both the level filter
    // and the kept order. From the first list level 5 takes 4391, 4392 and 4393, from the second
    // 4394 to 4397, seven in all.
    house->m_petIntList1 = {4391, 4301, 4392, 4302, 4393, 4303};
    house->m_petIntList2 = {4394, 4351, 4395, 4396, 4353, 4397};
    // SetUp loaded the tables with the old lists, so they are loaded again to take in the changed
    // ones.
    ASSERT_TRUE(m_tables.Load(kPuppyHouse));
    struct Case {
        int level;
        std::vector<int> items;  // toys first, then foods, each in the building's order
    };
    // data/tables/pettoytemplate.json, petfoodtemplate.json: the ball at 1,
    // the rope bone at 3, the feast at 4; nothing at 2.
    const Case cases[] = {
        {1, {4301}}, {2, {}}, {3, {4302}}, {4, {4353}}, {5, {4391, 4392, 4393, 4394, 4395, 4396, 4397}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        m_progress.refreshes = 0;
        // PetAt frees the pet of the round before, which is fine because that round ended with its
        // state popped.
        GS_PetLevelUpState& state = Push(PetAt(c.level));
        ASSERT_EQ(m_town->GetCurrentSubState(), &state);
        EXPECT_EQ(state.GetLevel(), c.level);
        EXPECT_EQ(state.GetItemIds(), c.items);
        Popup* popup = state.GetPopup();
        ASSERT_NE(popup, nullptr);
        EXPECT_TRUE(state.IsShown()) << "shown on the first update";
        EXPECT_TRUE(OnStack(popup));
        EXPECT_EQ(popup->GetLevel(), c.level);
        // The hatching (level 1) is no level reached: its own header and text.
        EXPECT_EQ(popup->GetHeaderText(), c.level == 1 ? "Out" : "Up");
        EXPECT_EQ(popup->GetBodyText(),
                  c.level == 1 ? std::string("Hatched 1") : "Level " + std::to_string(c.level) + " %s");
        // The first five icons, in order (of seven at level 5: three toys, two foods).
        ASSERT_EQ(popup->GetIcons().size(), std::min<std::size_t>(c.items.size(), 5));
        for (std::size_t i = 0; i < popup->GetIcons().size(); ++i)
            EXPECT_EQ(popup->GetIcons()[i], state.GetIcons()[i].get());

        // Continue twice before the pop: one refresh, one pop, on the next update.
        popup->OnButtonClicked(Popup::kContinueButton);
        popup->OnButtonClicked(Popup::kContinueButton);
        EXPECT_EQ(m_progress.refreshes, 1);
        // The click only asks for the pop. The state has to stay current until the update, as the
        // click comes from its own popup.
        EXPECT_EQ(m_town->GetCurrentSubState(), &state);
        m_game->Update();
        EXPECT_EQ(m_town->GetCurrentSubState(), m_screen);
        EXPECT_TRUE(GUIStack::GetInstance()->GetWindows().empty());
    }
}

// Checks the offset that shifts the slots so that the shown icons sit around the middle one,
// whatever their number. The popup is built by itself, without a state or the window stack.
TEST_F(PetLevelUpTest, TheIconRowIsCentredOnTheMiddleSlot) {
    Popup popup(1, nullptr, "H", "B", {});
    const float slot = X(Popup::kIconSlot0 + 1) - X(Popup::kIconSlot0);
    const float middle = X(Popup::kIconMiddle) + Width(Popup::kIconMiddle) / 2.0f;
    for (int count = 1; count <= 7; ++count) {
        SCOPED_TRACE(count);
        popup.SetItemCount(count);
        // Six or seven items are laid out like five, the number of slots.
        const int shown = std::min(count, 5);
        float sum = 0.0f;
        // Adds up the centres of the shown icons after the shift. Their mean must fall on the
        // centre of the middle slot.
        for (int i = 0; i < shown; ++i)
            sum += X(Popup::kIconSlot0 + i) + popup.GetIconOffset() + Width(Popup::kIconSlot0 + i) / 2.0f;
        EXPECT_FLOAT_EQ(sum / static_cast<float>(shown), middle);
    }
    popup.SetItemCount(1);
    // A lone icon uses the first slot, which the offset moves exactly onto the middle one.
    EXPECT_FLOAT_EQ(X(Popup::kIconSlot0) + popup.GetIconOffset(), X(Popup::kIconMiddle));
    popup.SetItemCount(4);
    // With slots a distance p apart, four centres at 0, p, 2p and 3p average 1.5p. The middle slot
    // is at 2p, so the row moves right by p / 2.
    EXPECT_FLOAT_EQ(popup.GetIconOffset(), slot / 2.0f) << "four start half a slot right of the first";
    // Icons past the fifth slot are refused.
    game::SpritePlayer icon;
    // Slots run from 0 to 4, so 5 and -1 are the nearest values outside on either side.
    popup.AddItemIcon(&icon, 5);
    popup.AddItemIcon(&icon, -1);
    EXPECT_TRUE(popup.GetIcons().empty());
}

// Covers the start positions, the fade and the repeatability of the butterflies on a wide and on a
// very narrow screen.
TEST_F(PetLevelUpTest, ButterfliesFlutterInTheMiddleBandFromTheSeededGeneratorAndFadeIn) {
    struct Case {
        float width, height;
        float lowX, highX;  // the smaller and the larger of 120 and width - 120
    };
    // At width 960 the two limits are 120 and 840. At width 200 the second is 200 - 120 = 80,
    // below the first, so the range turns round to 80 to 120.
    const Case cases[] = {{960, 640, 120, 840}, {200, 300, 80, 120}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        // Size and seed are set before the popup is built, since the butterflies get their places
        // in its constructor.
        m_game->SetScreen(c.width, c.height);
        kesto::core::RandomSeedWith(11);
        auto popup = std::make_unique<Popup>(2, nullptr, "H", "B", std::function<void()>{});
        std::vector<float> xs;
        for (int i = 0; i < game::CelebrationButterflies::kCount; ++i) {
            const game::SpritePlayer& b = popup->GetButterflies().Get(i);
            EXPECT_GE(b.x, c.lowX);
            EXPECT_LE(b.x, c.highX);
            // The band lies just above the middle of the screen: for a height of 640 it runs from
            // y 270 to 300.
            EXPECT_GE(b.y, c.height / 2 - 50);
            EXPECT_LE(b.y, c.height / 2 - 20);
            EXPECT_LT(popup->GetButterflies().GetAlpha(i), 20);
            xs.push_back(b.x);
        }
        // One update of 300 ms is enough to bring butterflies that began below alpha 20 to the
        // full 255.
        popup->Update(300);
        for (int i = 0; i < game::CelebrationButterflies::kCount; ++i)
            EXPECT_EQ(popup->GetButterflies().GetAlpha(i), 255);
        // The same seed right before building must give the same places. A random draw added ahead
        // of the butterflies in only one of the two builds would break this.
        kesto::core::RandomSeedWith(11);
        popup = std::make_unique<Popup>(2, nullptr, "H", "B", std::function<void()>{});
        for (int i = 0; i < game::CelebrationButterflies::kCount; ++i)
            EXPECT_EQ(popup->GetButterflies().Get(i).x, xs[static_cast<std::size_t>(i)]);
    }
}

// Follows one hatching from the pause of the music to its return, and checks that the map effects
// and flying icons are hidden for as long as the popup is there.
TEST_F(PetLevelUpTest, TheFanfareHoldsTheMusicTheMapIsHiddenAndTheBannerStaysHidden) {
    GS_PetLevelUpState& state = Push(PetAt(1));
    Popup& popup = *state.GetPopup();
    EXPECT_TRUE(Called("PauseGroup 1 0.4"));
    EXPECT_FALSE(Called("ResumeGroup"));
    EXPECT_TRUE(popup.IsMusicPaused());
    EXPECT_TRUE(m_effects.hidden);
    EXPECT_TRUE(m_icons.hidden);
    EXPECT_TRUE(popup.CoversScreen());
    // Taken after the first update, so the higher count later proves that hiding goes on while the
    // popup shows.
    const int hides = m_banner.hides;
    EXPECT_GE(hides, 1);
    m_game->Update();
    EXPECT_GT(m_banner.hides, hides) << "hidden again while it shows";
    EXPECT_FALSE(Called("ResumeGroup")) << "the fanfare still plays";
    // Without an emitter the loop below would finish nothing, and the resume could not be put down
    // to the fanfare's end.
    ASSERT_FALSE(m_sound.emitters.empty());
    // Stands for the fanfare running out. The popup notices on its next update and lets the music
    // go on.
    for (auto& emitter : m_sound.emitters) emitter.done = true;
    m_game->Update();
    EXPECT_TRUE(Called("ResumeGroup 1 0.6"));
    EXPECT_FALSE(popup.IsMusicPaused());
    popup.OnButtonClicked(Popup::kContinueButton);
    m_game->Update();
    EXPECT_FALSE(m_effects.hidden);
    EXPECT_FALSE(m_icons.hidden);
}

// Runs the popup once with sharing and once child-protected. The Continue and Share pair and the
// lone Continue button must swap, in their touch zones as well as in their art.
TEST_F(PetLevelUpTest, ShareOffersTheBubbleOfThePetTemplateUnlessChildProtected) {
    for (bool limited : {false, true}) {
        SCOPED_TRACE(limited);
        m_coppa.limited = limited;
        // The maker lives through both rounds, so the first round's entry would spoil the
        // comparison in the second.
        m_bubbles.made.clear();
        GS_PetLevelUpState& state = Push(PetAt(1));
        Popup& popup = *state.GetPopup();
        // Expected in both rounds: the bubble is made even when the share button is off.
        EXPECT_EQ(m_bubbles.made, (std::vector<std::vector<int>>{{1, Popup::kShareMessage}}));
        EXPECT_EQ(popup.IsAgeLimited(), limited);
        for (int zone : {Popup::kContinueButton, Popup::kShareButton})
            EXPECT_EQ(Layout().IsElementEnabled(zone), !limited) << zone;
        EXPECT_EQ(Layout().IsElementEnabled(Popup::kLoneContinueButton), limited);
        for (int art : {Popup::kContinueArt, Popup::kShareArt})
            EXPECT_EQ(Layout().GetWord(art, game::layout_word::kColourVisible) != 0, !limited) << art;
        EXPECT_EQ(Layout().GetWord(Popup::kLoneContinueArt, game::layout_word::kColourVisible) != 0, limited);
        if (!limited) {
            // Share works as a switch: the first click opens the bubble, the second closes it. The
            // third leaves it open on purpose, so the end of the round can show that it goes
            // together with the popup.
            popup.OnButtonClicked(Popup::kShareButton);
            EXPECT_TRUE(OnStack(m_bubbles.last->GetWindow()));
            EXPECT_EQ(m_bubbles.last->placed, "63/14");
            popup.OnButtonClicked(Popup::kShareButton);
            EXPECT_FALSE(OnStack(m_bubbles.last->GetWindow()));
            popup.OnButtonClicked(Popup::kShareButton);
        }
        // The back key continues, for either player; the bubble leaves with the popup.
        EXPECT_TRUE(popup.OnKeyRelease(4));
        m_game->Update();
        EXPECT_EQ(m_town->GetCurrentSubState(), m_screen);
        // An empty stack means that neither the popup nor the bubble opened by the third click was
        // left behind.
        EXPECT_TRUE(GUIStack::GetInstance()->GetWindows().empty());
    }
}

// Another state is put over the level-up twice, before and after the popup is first shown. The
// popup must stay the same object through both, and the icons must not be added again.
TEST_F(PetLevelUpTest, ACoverTakesThePopupOffAndItsPopPutsTheSameOneBackAtOnce) {
    CPetData& pet = PetAt(1);
    auto* state = new GS_PetLevelUpState(pet);
    // Pushed without the update that Push would do, because the popup exists from here on but is
    // shown only by the first update.
    m_town->PushSubState(state, true, 0, true);
    Popup* popup = state->GetPopup();
    ASSERT_NE(popup, nullptr);
    // Covered before its first update: still the one popup, not shown yet.
    m_town->GetSubStates().PushState(new PetScreen());
    m_town->GetSubStates().PopState(false);
    EXPECT_EQ(state->GetPopup(), popup);
    // Coming back from the cover is no first update, so a popup that was not up before must not
    // appear now.
    EXPECT_FALSE(state->IsShown());
    EXPECT_FALSE(OnStack(popup));
    m_game->Update();
    ASSERT_TRUE(state->IsShown());
    EXPECT_TRUE(OnStack(popup));

    // Covered while shown: off the stack; the pop puts it back without an update.
    m_town->GetSubStates().PushState(new PetScreen());
    EXPECT_FALSE(OnStack(popup));
    m_town->GetSubStates().PopState(false);
    EXPECT_EQ(state->GetPopup(), popup) << "no second popup";
    EXPECT_TRUE(OnStack(popup));
    // A second icon here would mean that the return had filled the row again.
    EXPECT_EQ(popup->GetIcons().size(), 1u);
    EXPECT_EQ(GUIStack::GetInstance()->GetWindows().size(), 1u);
    popup->OnButtonClicked(Popup::kContinueButton);
    m_game->Update();
    EXPECT_EQ(m_town->GetCurrentSubState(), m_screen);
    // One resume comes from SetUp and one from the level-up's pop. The covers are PetScreen
    // objects with counters of their own and do not add to this one.
    EXPECT_EQ(m_screen->resumes, 2) << "the pet screen comes back once";
}

}  // namespace petlevelup_test
