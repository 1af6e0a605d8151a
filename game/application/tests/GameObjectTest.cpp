// The game object without a window: its frame clock on an injected clock,
// the screen class, the settings it loads and saves, the session file its
// pause writes, and saves interrupted by a killed process.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <csignal>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "datarecords/entities/LevelUpEntityManager.h"
#include "datarecords/entities/gen/CLevelUpPopupInfoEntity.h"
#include "datarecords/entities/gen/CPendingPopupInfoEntity.h"
#include "datarecords/entities/rw/EntityRWSelector.h"
#include "game/application/Game.h"
#include "game/contracts/GameHost.h"
#include "game/contracts/LoadingHost.h"
#include "game/contracts/MapHost.h"
#include "game/contracts/Session.h"
#include "game/contracts/TownPlayer.h"
#include "game/core/framework/GameClock.h"
#include "game/core/graphics/FontServices.h"
#include "game/core/graphics/LevelRecord.h"
#include "game/features/GameOptions.h"
#include "game/features/PendingPopupsManager.h"
#include "game/features/PushNotificationsMgr.h"
#include "game/gui/GUIMgr.h"
#include "game/gui/GUIStack.h"
#include "game/gui/Gui.h"
#include "game/gui/TownWindows.h"
#include "game/input/SoundEngine.h"
#include "game/input/SoundMgr.h"
#include "game/map/GameMap.h"
#include "game/onlinecore/LocalPNManager.h"
#include "game/onlinecore/SessionTrackingMgr.h"
#include "game/onlinecore/TrackingServices.h"
#include "game/player/Player.h"
#include "game/player/ProfileAnswers.h"
#include "game/player/SaveBlocks.h"
#include "game/quests/QuestManager.h"
#include "game/states/CompositeGameState.h"
#include "game/states/GS_Splash.h"
#include "game/states/GameState.h"
#include "game/states/GameStateMachine.h"
#include "master_libs/Kesto/System.h"
#include "master_libs/Kesto/anim/Animation.h"
#include "master_libs/Kesto/anim/AnimationMap.h"
#include "master_libs/Kesto/stream/SaveCheck.h"
#include "master_libs/Kesto/stream/StreamUtil.h"
#include "master_libs/Kesto/testing/TempDir.h"
#include "master_libs/Kesto/testing/UserFolderShell.h"

namespace {

using game::common::SessionTrackingMgr;

// Milliseconds. Nothing moves it but the tests themselves, so every frame length in them is exact
// and no test waits for real time.
std::int64_t g_now = 0;

// A plain function over a global, as SetTimeSource takes its address and a capturing lambda has
// none to give.
std::int64_t Clock() {
    return g_now;
}

using UserFolder = kesto_test::UserFolderShell;

// Counts its calls; with a chain, its update pushes a state whose update
// pushes the next, `chain` states in all.
class CountingState : public game::GameState {
public:
    // With chainLength 0 the state only counts. With 1 its first update pushes one more state,
    // which then pushes nothing.
    explicit CountingState(int chainLength = 0) : chain(chainLength) {}
    void ResumeState() override { ++resumes; }
    void SuspendState() override { ++suspends; }
    void UpdateState() override {
        ++updates;
        if (chain <= 0) return;
        auto* next = new CountingState(chain - 1);
        // Cleared before the push, so a state pushes at most once however often it is updated
        // afterwards. A test may set it again to arm another push.
        chain = 0;
        // Only for looking at the new state's counters. The state is handed to the machine and the
        // tests do not delete it.
        pushed = next;
        GetMachine()->PushState(next);
    }
    void RenderState() override { ++renders; }

    int resumes = 0;
    int suspends = 0;
    int updates = 0;
    int renders = 0;
    int chain = 0;
    CountingState* pushed = nullptr;
};

// The music and effect gains the game sets.
class GainRecorder : public game::NullSoundEngine {
public:
    void SetGroupGain(std::uint32_t groupMask, float gain, float) override {
        // Kept in call order, so after a clear() the front entry is the first gain set since. The
        // third argument is not recorded.
        gains.push_back({groupMask, gain});
    }
    std::vector<std::pair<std::uint32_t, float>> gains;
};

// Keeps the events in the order they were sent, each with its values. Tests clear the list just
// before the call they look at, since making and loading a game may report events too.
class EventRecorder : public game::NullTrackingServices {
public:
    void SendEvent(int eventId, const std::vector<std::int64_t>& values) override {
        events.push_back({eventId, values});
    }
    std::vector<std::pair<int, std::vector<std::int64_t>>> events;
};

// Stands in for the fonts with one language at most that has none. The default -1 matches no
// language index, so every language then counts as present.
class FakeFonts : public game::IFontServices {
public:
    bool HasLanguage(int language) override { return language != missing; }
    void LoadLanguageFonts(int language, int reload) override { loads.push_back({language, reload}); }
    void SetLanguage(int language) override { switches.push_back(language); }
    void Update() override { ++updates; }
    int missing = -1;
    std::vector<std::pair<int, int>> loads;
    std::vector<int> switches;
    int updates = 0;
};

// Each test gets its own temporary folder as the user folder, its own clock start and a game made
// from the fakes below. The services point at the fixture's members or capture `this`, so the game
// has to be gone before the fixture is.
class GameObjectTest : public ::testing::Test {
protected:
    // The time source comes before the clock reset and the shell before the game, so nothing the
    // game does while it is made sees the real time or a real user folder.
    void SetUp() override {
        g_now = 5'000'000;
        kesto::SystemImpl::SetTimeSource(&Clock);
        ResetGameClock();
        SessionTrackingMgr::ResetForTests();
        kesto::System::SetShell(&m_shell);
        MakeGame();
    }
    // The game goes first, while its fakes, the shell and the injected clock are still in place.
    // The process-wide hooks are put back last, so the next test starts from the same state
    // whatever this one did.
    void TearDown() override {
        Game::DestroyInstance();
        game::SoundMgr::DestroyInstance();
        SessionTrackingMgr::DestroyInstance();
        SessionTrackingMgr::ResetForTests();
        kesto::System::SetShell(nullptr);
        ResetGameClock();
        kesto::SystemImpl::SetTimeSource(nullptr);
    }

    // Also the tests' way to restart: the old game is destroyed and a new one made over the same
    // folder, so whatever the new one knows comes from files or from singletons the test left
    // alive. The session tracker is such a singleton, which is why many tests destroy it just
    // before calling this.
    void MakeGame() {
        Game::DestroyInstance();
        // m_game is for access only and Game::DestroyInstance ends the object's life. A pointer a
        // test took into the old game is no longer good after this line.
        m_game = new Game();
        Game::Services services;
        services.soundEngine = &m_sound;
        services.fonts = &m_fonts;
        services.tracking = &m_tracking;
        // Reads m_language when it is called, not now, so a test can change the device's language
        // without setting the services again. The memory answer below works the same way.
        services.preferredLanguage = [this] { return m_language; };
        // The size goes out through the parameter and the return value says whether it is known at
        // all. Both come from the fixture, so a test can give a size and still call it unknown.
        services.physicalMemory = [this](std::uint64_t& bytes) {
            bytes = m_memory;
            return m_memoryKnown;
        };
        // A counting state takes the place of the language selection, and m_selections tells how
        // often the game asked for one.
        services.makeLanguageSelection = [this] {
            ++m_selections;
            return new CountingState();
        };
        // The services are set before the state machine is created, so the fakes are there from
        // the first state on.
        m_game->SetServices(services);
        m_game->CreateStateMachine();
    }
    // A frame `ms` after the previous one.
    void FrameAfter(std::int64_t ms) {
        // The clock moves before the frame runs, so the frame sees exactly `ms` gone by.
        // FrameAfter(0) is a frame in which no time has passed.
        g_now += ms;
        m_game->Frame();
    }
    // The machine gets the state and the returned pointer only serves to read its counters, for as
    // long as the machine keeps it.
    CountingState* PushCounter() {
        auto* state = new CountingState();
        m_game->stateMachine->PushState(state);
        return state;
    }
    // The same folder the shell hands the game, so a test can write a file here before a load or
    // look at one after a save.
    std::string Path(const char* name) const { return m_folder / name; }

    // Must stay above m_shell: members are initialised in the order of their declaration, and the
    // shell's path is built from this folder.
    kesto_test::TempDir m_folder;
    UserFolder m_shell{m_folder.Path() + "/"};
    GainRecorder m_sound;
    FakeFonts m_fonts;
    EventRecorder m_tracking;
    std::string m_language = "en";
    // 2 GiB, well above the low-memory limit, so only the test that lowers it sees a low-memory
    // game.
    std::uint64_t m_memory = 1ull << 31;
    bool m_memoryKnown = true;
    int m_selections = 0;
    Game* m_game = nullptr;
};

TEST_F(GameObjectTest, TheFrameClockRunsWholeStepsAtMostThreeAFrame) {
    CountingState* state = PushCounter();
    // Pushing restarted the step clock with one step to run.
    FrameAfter(0);
    EXPECT_EQ(1, state->updates);

    // `carried` is the time left over after the frame's steps, which counts towards the next
    // frame. A frame that reaches three steps carries nothing here: of 100 ms, three steps take 51
    // and the other 49 are lost instead of being caught up later.
    const struct {
        std::int64_t ms;
        int steps;
        std::uint64_t carried;
    } frames[] = {
        {100, 3, 0},               // 51 ms run, 49 dropped
        {10, 0, 10},               // nothing run, still drawn, 10 ms carried
        {7, 1, 0},                 // the carried 10 and 7: one step
        {16, 0, 16},  {35, 3, 0},  // 51 ms: three steps
        {1000, 3, 0},
    };
    // Running totals that start from the state's own counters, since the frame before the table
    // has already updated and drawn it once.
    int updates = state->updates;
    int renders = state->renders;
    for (const auto& f : frames) {
        FrameAfter(f.ms);
        updates += f.steps;
        // Added for each row, also those with no step: drawing does not depend on a step having
        // run.
        ++renders;
        EXPECT_EQ(updates, state->updates) << f.ms << " ms";
        EXPECT_EQ(renders, state->renders) << f.ms << " ms";
        EXPECT_EQ(f.steps, m_game->stepsThisFrame) << f.ms << " ms";
        EXPECT_EQ(f.steps > 0, m_game->updatedThisFrame);
        // The time the frame's steps stood for, not the time that passed: 51 for the 100 ms row
        // and 0 for the 10 ms row.
        EXPECT_EQ(f.steps * 17, m_game->frameUpdateMs);
        // stepBaseMs is the moment up to which time has been used. After the 10 ms row it lies 10
        // ms behind the clock, and the next 7 ms make the 17 of a step. After the 1000 ms row it
        // equals the clock, because the rest was dropped.
        EXPECT_EQ(g_now - static_cast<std::int64_t>(f.carried), static_cast<std::int64_t>(m_game->stepBaseMs))
            << f.ms << " ms";
    }
    // The game's count since it was made. The step before the table and the rows' 3, 0, 1, 0, 3
    // and 3 make 11, so simulatedMs is 11 * 17 = 187.
    EXPECT_EQ(updates, m_game->updateCount);
    EXPECT_EQ(static_cast<std::uint64_t>(updates) * 17, m_game->simulatedMs);

    // Paused: steps run, nothing is drawn; stopStepping: one step a frame.
    m_game->paused = true;
    FrameAfter(17);
    EXPECT_EQ(renders, state->renders);
    EXPECT_FALSE(m_game->renderedThisFrame);
    m_game->paused = false;
    m_game->stopStepping = true;
    // 51 ms would be enough for three steps, so the single one shows that the flag holds and not
    // that time was short.
    FrameAfter(51);
    EXPECT_EQ(1, m_game->stepsThisFrame);
    // The shell's overlay holds the game to one step a frame too, while it is up.
    m_game->stopStepping = false;
    bool overlay = true;
    Game::Services services;
    // Captured by reference: the test flips the local further down and the game sees it at its
    // next frame, with no new SetServices.
    services.isOverlayUp = [&overlay] { return overlay; };
    m_game->SetServices(services);
    FrameAfter(51);
    EXPECT_EQ(1, m_game->stepsThisFrame);
    overlay = false;
    FrameAfter(51);
    EXPECT_EQ(3, m_game->stepsThisFrame);
}

// The options window's customer-care and privacy rows reach the shell's
// link hooks: the support page, and the privacy page by its https link.
TEST_F(GameObjectTest, TheOptionsPagesGoToTheShellsLinkHooks) {
    // One list for both hooks, so the comparison checks the order and that neither row called the
    // other's hook as well.
    std::vector<std::string> opened;
    Game::Services services;
    services.openSupportPage = [&opened] { opened.push_back("support"); };
    services.openLink = [&opened](const std::string& link) { opened.push_back(link); };
    m_game->SetServices(services);
    game::IOptionsServices& options = m_game->GetSession().optionsServices;
    options.OpenCustomerCare();
    options.OpenPrivacyPolicy();
    EXPECT_EQ(opened, (std::vector<std::string>{"support", Game::kPrivacyPolicyLink}));
    // rfind from position 0 can only match at the very start, so this tests the prefix and not
    // whether the text occurs somewhere.
    EXPECT_EQ(std::string(Game::kPrivacyPolicyLink).rfind("https://", 0), 0u);
}

// The options window keeps the ad banner away while the shell's community
// screen or welcome screen is up.
TEST_F(GameObjectTest, TheOptionsSeeTheShellsCommunityAndWelcomeScreens) {
    struct Case {
        bool overlay, welcome, shown;
    };
    // The hooks refer to these two locals, so each case only has to assign them. The options ask
    // the shell on each call instead of keeping an earlier answer.
    bool overlay = false, welcome = false;
    Game::Services services;
    services.isOverlayUp = [&overlay] { return overlay; };
    services.isInWelcomeScreen = [&welcome] { return welcome; };
    m_game->SetServices(services);
    const game::IOptionsServices& options = m_game->GetSession().optionsServices;
    for (const Case c : {Case{false, false, false}, Case{true, false, true}, Case{false, true, true}}) {
        overlay = c.overlay;
        welcome = c.welcome;
        // Either screen alone is enough. On a failure the message is the two inputs as digits,
        // such as 10 for the overlay without the welcome screen.
        EXPECT_EQ(options.IsOverlayScreenShown(), c.shown) << c.overlay << c.welcome;
    }
}

// The extra step after a state change keeps a new state from being drawn before its first update.
// The cap keeps that rule from holding a frame forever when each new state brings another change.
TEST_F(GameObjectTest, AStateChangeInAStepRunsOneMoreStepAndEndlessChangesStopAtTheCap) {
    CountingState* first = PushCounter();
    FrameAfter(0);
    // Set only after the first frame, so the push happens inside the step measured below.
    first->chain = 1;
    int before = m_game->updateCount;
    FrameAfter(17);
    // The state pushed in the step got a step of its own before it was drawn.
    ASSERT_NE(nullptr, first->pushed);
    // One update from the frame with no time and one from this frame. The extra step went to the
    // pushed state, which was on top by then, so it did not count here.
    EXPECT_EQ(2, first->updates);
    EXPECT_EQ(1, first->pushed->updates);
    EXPECT_EQ(1, first->pushed->renders);
    EXPECT_EQ(2, m_game->updateCount - before);

    // Every state pushes the next on its first update: the frame ends anyway.
    first->pushed->chain = 1000;
    // The 17 ms pay for one step only. The rest come from the state changes, and a chain of 1000
    // is long enough for the cap to end the frame before the chain ends by itself.
    before = m_game->updateCount;
    FrameAfter(17);
    EXPECT_EQ(Game::kHardStepCap, m_game->updateCount - before);
    // Nothing is left to run after a capped frame, so the next one does not start with a backlog.
    EXPECT_EQ(0u, m_game->pendingMs);
}

TEST_F(GameObjectTest, TheStepSizeGlidesToItsTargetAndATimeScaleRunsOutByStepTime) {
    // The time scale the game starts with (none, for no time) runs out first.
    FrameAfter(17);
    // Two frames, as the first only takes the delay below 0. When a scale runs out the target is
    // 17 again, as the end of this test shows, so the initial one has to be over before 34 is set.
    FrameAfter(17);
    EXPECT_LT(m_game->timeScaleDurationMs, 0);
    m_game->targetStepMs = 34;
    std::vector<int> steps;
    for (int i = 0; i < 5; ++i) {
        FrameAfter(17);
        steps.push_back(m_game->stepMs);
    }
    // From 17 the size grows by 11, 4, 1 and 1: large moves while the target is far, then single
    // milliseconds, and it stays at 34 without passing it.
    EXPECT_EQ((std::vector<int>{28, 32, 33, 34, 34}), steps);

    // Both are set, so the step starts on its target and no glide mixes with the time scale.
    m_game->targetStepMs = m_game->stepMs = 17;
    m_game->timeScale = 0.5f;
    m_game->timeScaleDelayMs = 0;
    m_game->timeScaleDurationMs = 1000;
    FrameAfter(17);
    // The delay is counted down by the step and the scale applies only once it is below 0. With a
    // delay of 0 this frame takes it to -17 and still leaves the target alone.
    EXPECT_EQ(-17, m_game->timeScaleDelayMs);
    EXPECT_EQ(17, m_game->targetStepMs);
    FrameAfter(17);
    // 17 * 0.5 is 8.5, cut to a whole 8.
    EXPECT_EQ(8, m_game->targetStepMs);
    // The two frames above are counted already. The animation time is read after them, which is
    // why the bounds below use frames - 2.
    int frames = 2;
    const std::uint64_t animationBefore = m_game->GetAnimationMillis();
    // The scale going back to exactly 1 marks the end. The limit of 500 only keeps a scale that
    // never ends from hanging the test.
    while (m_game->timeScale != 1.0f && frames < 500) {
        FrameAfter(17);
        ++frames;
        // Asked again after the frame, since the frame in which the scale runs out may already
        // have put the target back.
        if (m_game->timeScale != 1.0f) {
            EXPECT_EQ(8, m_game->targetStepMs);
        }
    }
    // The animation time went at the scaled pace, about half the frames' 17 ms.
    const std::uint64_t animated = m_game->GetAnimationMillis() - animationBefore;
    // Wide bounds around one half, as the step size glides at both ends. For 100 frames they would
    // be 1249 and 416 around the 833 of an exact half.
    EXPECT_LT(animated, static_cast<std::uint64_t>(frames - 2) * 17 * 3 / 4);
    EXPECT_GT(animated, static_cast<std::uint64_t>(frames - 2) * 17 / 4);
    EXPECT_EQ(17, m_game->targetStepMs);
    EXPECT_LT(m_game->timeScaleDurationMs, 0);
    // 1000 ms counted down in step sizes between 17 and 8: well over 58 frames.
    EXPECT_GT(frames, 60);
    EXPECT_LT(frames, 140);
}

TEST_F(GameObjectTest, AMemoryWarningCleansUpOnTheNextFrameOnly) {
    // The animations only the engine's map holds go with the clean-up.
    kesto::anim::AnimationMap& animations = kesto::anim::GetAnimationMap();
    // This second owner is what saves the animation: the clean-up drops the entries that nobody
    // but the map holds, such as the unused one.
    const auto held = std::make_shared<kesto::anim::Animation>();
    animations.emplace("held.anim", held);
    animations.emplace("unused.anim", std::make_shared<kesto::anim::Animation>());
    FrameAfter(17);
    EXPECT_EQ(1u, animations.count("unused.anim")) << "no clean-up without a warning";
    m_game->OnMemoryWarning();
    // The warning itself frees nothing. It only raises the counter, and the next frame does the
    // work.
    EXPECT_EQ(1000, m_game->cleanupCounter);
    FrameAfter(17);
    // The clean-up takes the counter from 1000 to 8, and later frames count it down by one. The
    // high value is thus seen by one frame only and the clean-up does not repeat.
    EXPECT_EQ(8, m_game->cleanupCounter);
    EXPECT_EQ(0u, animations.count("unused.anim"));
    EXPECT_EQ(1u, animations.count("held.anim"));
    FrameAfter(17);
    EXPECT_EQ(7, m_game->cleanupCounter);
    // The map belongs to the whole process, so the held entry would otherwise still be there for
    // later tests.
    kesto::anim::ClearAnimationMap(animations);
}

TEST_F(GameObjectTest, TheScreenClassAndAnchorsFollowTheViewport) {
    const struct {
        float w, h, scale;
        std::int32_t type;
        bool highRes, large, integer;
        // The bottom-right anchor's offset is the room the screen has beyond a 3:2 layout. For
        // 1136x640 it is 1136 - 960 = 176 across and nothing down. For 1024x768 it is 64 and 128
        // beyond 960x640, and for 2048x1536 it is 128 and 256 beyond 1920x1280.
        float a, c;
    } screens[] = {
        {1136, 640, 1, game::kScreenWidePhone, true, false, false, 176, 0},
        {1024, 768, 1, game::kScreenTablet, true, false, false, 64, 128},
        {2048, 1536, 2, game::kScreenTablet, true, true, false, 128, 256},
        {960, 640, 2, game::kScreenPhone, true, false, true, 0, 0},
        {480, 320, 1, game::kScreenPhone, false, false, true, 0, 0},
    };
    for (const auto& s : screens) {
        Game::Services services;
        // Given before the call below, so each row is classified with its own scale and not with
        // the one of the row before.
        services.screenScale = s.scale;
        m_game->SetServices(services);
        m_game->ClassifyScreen(s.w, s.h);
        const std::string label = std::to_string(int(s.w)) + "x" + std::to_string(int(s.h));
        EXPECT_EQ(s.type, m_game->GetScreenType()) << label;
        EXPECT_EQ(s.highRes, m_game->isHighRes) << label;
        EXPECT_EQ(s.large, m_game->isLargeScreen) << label;
        // True in the two rows that leave no room over, 960x640 and 480x320.
        EXPECT_EQ(s.integer, m_game->isIntegerScale) << label;
        EXPECT_EQ(s.w == 480.0f, m_game->IsLowResolutionScreen()) << label;
        // Bottom-right, centre and top-left.
        EXPECT_FLOAT_EQ(s.a, m_game->anchorOffsets[8].x) << label;
        EXPECT_FLOAT_EQ(s.c, m_game->anchorOffsets[8].y) << label;
        // The centre moves by half of what the corner moves, 88 for the 1136 row, and the top-left
        // corner stays where it is.
        EXPECT_FLOAT_EQ(s.a / 2, m_game->anchorOffsets[4].x) << label;
        EXPECT_FLOAT_EQ(s.c / 2, m_game->anchorOffsets[4].y) << label;
        EXPECT_FLOAT_EQ(0.0f, m_game->anchorOffsets[0].x + m_game->anchorOffsets[0].y) << label;
    }
}

// 536870912 is 512 * 1024 * 1024: that size is still enough, and one byte less is low. A size the
// device does not tell counts as low too.
TEST_F(GameObjectTest, LowMemoryIsBelow512MiBOrUnknown) {
    const struct {
        std::uint64_t bytes;
        bool known, low;
    } cases[] = {
        {536870912, true, false}, {536870911, true, true}, {6ull << 30, true, false}, {0, false, true}};
    for (const auto& c : cases) {
        m_memory = c.bytes;
        m_memoryKnown = c.known;
        m_game->CheckLowMemory();
        EXPECT_EQ(c.low, m_game->isLowMemory) << c.bytes;
    }
}

// Settings as a previous run left them.
void WriteSettings(const std::string& path,
                   const std::vector<std::pair<const char*, tamsa::Record>>& records) {
    // A database of its own, so the file comes from outside the game under test, which has to read
    // it like any other start.
    tamsa::RecordDB db(path);
    for (const auto& [key, record] : records) db.Set(kesto::String(key), record);
    // An ASSERT ends only this helper. The calling test is marked as failed but goes on to its
    // next line.
    ASSERT_TRUE(db.Save());
}

// The record's type matters as much as its value: the game takes a language only from an int
// record, so the tests build each type on purpose.
tamsa::Record Int(std::int32_t v) {
    tamsa::Record r(tamsa::Record::TYPE_INT);
    r.SetInt(v);
    return r;
}

tamsa::Record Float(float v) {
    tamsa::Record r(tamsa::Record::TYPE_FLOAT);
    r.SetFloat(v);
    return r;
}

TEST_F(GameObjectTest, TheSettingsPickTheLanguageAndTheFirstState) {
    using Records = std::vector<std::pair<const char*, tamsa::Record>>;
    // An empty `stored` means no file at all. `language` is the index the game must end up with.
    // `splash` false means that the language selection comes first: on a first start with an
    // unknown device language, for a stored language without fonts and for an index out of range.
    // In those rows the language is 0.
    const struct {
        const char* label;
        Records stored;
        std::string device;
        int missingFonts;
        int language;
        bool splash;
        bool chinese;
    } cases[] = {
        {"first start, French device", {}, "fr", -1, 1, true, false},
        {"first start, unknown language", {}, "nl", -1, 0, false, false},
        {"second start, unknown language", {{"LaunchedFirstTime", Int(0)}}, "nl", -1, 0, true, false},
        {"stored language over the device's",
         {{"LaunchedFirstTime", Int(0)}, {"Language", Int(4)}},
         "fr",
         -1,
         4,
         true,
         false},
        {"a float language counts as missing",
         {{"LaunchedFirstTime", Int(0)}, {"Language", Float(4)}},
         "it",
         -1,
         3,
         true,
         false},
        {"Chinese device, other language chosen",
         {{"LaunchedFirstTime", Int(0)}, {"Language", Int(1)}},
         "zh-Hans",
         -1,
         1,
         true,
         true},
        {"a language without fonts falls back to English",
         {{"LaunchedFirstTime", Int(0)}, {"Language", Int(7)}},
         "en",
         7,
         0,
         false,
         false},
        {"a stored index out of range",
         {{"LaunchedFirstTime", Int(0)}, {"Language", Int(42)}},
         "en",
         -1,
         0,
         false,
         false},
    };
    for (const auto& c : cases) {
        // Each case starts without the file the case before it left. Every load writes the
        // first-start mark, so a kept file would turn the next first start into a second one.
        kesto::stream::RemoveFile(Path("gamesettings"));
        if (!c.stored.empty()) WriteSettings(Path("gamesettings"), c.stored);
        m_language = c.device;
        m_fonts.missing = c.missingFonts;
        m_fonts.loads.clear();
        // Counted from zero for each case, so the expectation is simply 0 or 1.
        m_selections = 0;
        // A new game for each case: nothing of an earlier language or state stack can pass for the
        // result of this load.
        MakeGame();
        m_game->LoadSettings();

        // Exactly one load, so a language that is replaced by a fallback must not have had its
        // fonts loaded first.
        ASSERT_EQ(1u, m_fonts.loads.size()) << c.label;
        EXPECT_EQ(c.language, m_fonts.loads[0].first) << c.label;
        EXPECT_EQ(0, m_fonts.loads[0].second) << c.label;
        EXPECT_EQ(c.chinese, m_game->chineseDevice) << c.label;
        game::GameState* top = m_game->GetCurrentState();
        // If the top state is not the splash it is the counting state from makeLanguageSelection,
        // which the next line checks by its count.
        EXPECT_EQ(c.splash, dynamic_cast<game::GS_Splash*>(top) != nullptr) << c.label;
        EXPECT_EQ(c.splash ? 0 : 1, m_selections) << c.label;
        // The first start is marked at once, in the file.
        tamsa::RecordDB saved(Path("gamesettings"));
        ASSERT_EQ(1, saved.Load()) << c.label;
        EXPECT_EQ(tamsa::Record::TYPE_INT, saved.Get("LaunchedFirstTime").GetType()) << c.label;
        // The -1 is what GetInt gives back if the record is missing, so a 0 here was really read
        // from the file.
        EXPECT_EQ(0, saved.Get("LaunchedFirstTime").GetInt(-1)) << c.label;
    }
}

TEST_F(GameObjectTest, TheStoredVolumesAreClampedAndTheSettersSaveAtOnce) {
    // The gain is held between 0 and 2: 3.5 becomes 2, -1 becomes 0 and 0.25 goes through as it
    // is.
    const struct {
        float stored;
        float gain;
    } cases[] = {{3.5f, 2.0f}, {-1.0f, 0.0f}, {0.25f, 0.25f}};
    for (const auto& c : cases) {
        WriteSettings(Path("gamesettings"),
                      {{"LaunchedFirstTime", Int(0)}, {"MusicVolume", Float(c.stored)}});
        // Cleared before the game is made, so the front entry below belongs to this case.
        m_sound.gains.clear();
        MakeGame();
        m_game->LoadSettings();
        ASSERT_FALSE(m_sound.gains.empty());
        // The first gain set is the one for group mask 1, and it carries the stored music volume.
        EXPECT_EQ(1u, m_sound.gains[0].first);
        EXPECT_FLOAT_EQ(c.gain, m_sound.gains[0].second) << c.stored;
    }

    m_game->SetMusicVolume(0.5f);
    m_game->SetSoundVolume(0.75f);
    m_game->SetLanguage(2);
    EXPECT_FALSE(m_game->WasIntroStoryFinished());
    m_game->SetIntroStoryFinished(1);
    EXPECT_TRUE(m_game->WasIntroStoryFinished());
    tamsa::RecordDB saved(Path("gamesettings"));
    // Nobody called SaveSettings. Reading the file through a second database shows that each
    // setter wrote its value by itself.
    ASSERT_EQ(1, saved.Load());
    EXPECT_FLOAT_EQ(0.5f, saved.Get("MusicVolume").GetFloat());
    EXPECT_FLOAT_EQ(0.75f, saved.Get("SoundVolume").GetFloat());
    EXPECT_EQ(2, saved.Get("Language").GetInt());
    EXPECT_EQ(1, saved.Get("WasIntroStoryFinished").GetInt());
}

TEST_F(GameObjectTest, PauseSavesTheSessionsOnceTheFirstLoadFinishedAndTheyLoadBack) {
    m_game->LoadSessions();  // no file: a new gameplay session
    ASSERT_NE(nullptr, m_game->gameplaySession);
    EXPECT_EQ(0, m_game->sessionSeconds);
    // Cleared by hand because no player is loaded here. What then still holds the save back is
    // firstLoadingPending alone.
    m_game->profileLoading = false;

    // Before the first town load nothing is saved.
    m_game->Pause();
    EXPECT_FALSE(kesto::stream::FileExists(Path("sessions")));
    EXPECT_TRUE(m_game->paused);
    m_game->Resume();
    EXPECT_FALSE(m_game->paused);

    m_game->firstLoadingPending = false;
    // A second session beside the gameplay one, to show that a named session comes back with its
    // time while the play time is treated apart.
    SessionTrackingMgr::GetInstance()->GetOrCreateSession("level_3")->AddTime(2.5f);
    g_now += 90'000;
    FrameAfter(17);  // 90 s of play reach the gameplay session
    // The clock moved 90017 ms and the session got exactly 90: play time is added in whole
    // seconds.
    EXPECT_FLOAT_EQ(90.0f, m_game->gameplaySession->GetTime());
    // Only what Pause itself reports may be left in the list.
    m_tracking.events.clear();
    m_game->Pause();
    ASSERT_EQ(1u, m_tracking.events.size());
    EXPECT_EQ(13035, m_tracking.events[0].first);
    EXPECT_EQ(std::vector<std::int64_t>{game::GetTrackingLevelValue()}, m_tracking.events[0].second);
    ASSERT_TRUE(kesto::stream::FileExists(Path("sessions")));
    // The bytes are first written under this name, and a finished save leaves none of it behind.
    EXPECT_FALSE(kesto::stream::FileExists(Path("sessions.saving")));

    // The next run folds the saved play time in.
    SessionTrackingMgr::DestroyInstance();
    MakeGame();
    m_game->LoadSessions();
    // The old gameplay session's 90 seconds move into sessionSeconds, and the new gameplay session
    // starts from 0. Adding to the loaded session instead would count the earlier play twice.
    EXPECT_EQ(90, m_game->sessionSeconds);
    ASSERT_NE(nullptr, SessionTrackingMgr::GetInstance()->FindSession("level_3"));
    EXPECT_FLOAT_EQ(2.5f, SessionTrackingMgr::GetInstance()->FindSession("level_3")->GetTime());
    EXPECT_FLOAT_EQ(0.0f, m_game->gameplaySession->GetTime());

    // Damaged bytes leave the tracker as it was.
    std::string junk = "\x7f\xff\xff\xff";
    ASSERT_TRUE(kesto::stream::WriteFileAtomically(Path("sessions"), junk.data(), junk.size()));
    SessionTrackingMgr::DestroyInstance();
    MakeGame();
    m_game->LoadSessions();
    EXPECT_EQ(0, m_game->sessionSeconds);
    // Just the new gameplay session: level_3 is gone because the tracker was destroyed and the
    // damaged file gave nothing back.
    EXPECT_EQ(1u, SessionTrackingMgr::GetInstance()->GetSessionCount());
}

// Runs `save` in a child whose file size limit is far too small: the limit
// kills it in the middle of the write. Returns the child's status.
template <class Save>
int SaveInKilledChild(Save save) {
    // The child works on a copy of the whole process, so the game and the tracker in the parent
    // are untouched by the broken save. The files are shared, and those are what the test looks
    // at.
    const pid_t pid = ::fork();
    if (pid == 0) {
        // 64 bytes. A write past the limit raises SIGXFSZ, whose default action ends the process.
        // If `save` returns anyway the child leaves by _exit with 0 or 3, without running the
        // parent's exit handlers, and the caller sees that it was not killed.
        rlimit limit{64, 64};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        ::_exit(save() ? 0 : 3);
    }
    // A raw wait status, to be read with WIFSIGNALED and WTERMSIG and not as an exit code.
    int status = 0;
    ::waitpid(pid, &status, 0);
    return status;
}

TEST_F(GameObjectTest, AProcessKilledWhileSavingLeavesThePreviousSavesLoading) {
    m_game->LoadSessions();
    m_game->SetMusicVolume(0.5f);
    ASSERT_TRUE(m_game->SaveSessions());
    // Taken as raw bytes, so the later comparison also finds a change that would still load.
    std::string sessionsBefore, settingsBefore;
    ASSERT_TRUE(kesto::stream::ReadWholeFile(Path("sessions"), sessionsBefore));
    ASSERT_TRUE(kesto::stream::ReadWholeFile(Path("gamesettings"), settingsBefore));

    // Both grow past the limit.
    for (int i = 0; i < 40; ++i)
        SessionTrackingMgr::GetInstance()->GetOrCreateSession("quest_" + std::to_string(i));
    // 4096 bytes, far over the child's 64. The blob goes into the settings in memory and is not
    // saved here, so the file on disk still holds the small version.
    tamsa::Record big(tamsa::Record::TYPE_BLOB);
    std::vector<std::uint8_t> payload(4096, 0xAB);
    big.SetBlob(payload.data(), payload.size());
    m_game->settings.Set(kesto::String("bulk"), big);

    for (int kind = 0; kind < 2; ++kind) {
        const int status =
            SaveInKilledChild([&] { return kind == 0 ? m_game->SaveSessions() : m_game->SaveSettings(); });
        // Without this check a child that finished its save would make the comparison below
        // meaningless, as no write would have been interrupted.
        ASSERT_TRUE(WIFSIGNALED(status)) << kind;
        EXPECT_EQ(SIGXFSZ, WTERMSIG(status)) << kind;
    }
    std::string sessionsAfter, settingsAfter;
    ASSERT_TRUE(kesto::stream::ReadWholeFile(Path("sessions"), sessionsAfter));
    ASSERT_TRUE(kesto::stream::ReadWholeFile(Path("gamesettings"), settingsAfter));
    // Equal bytes show that a save does not write into the old file: it is replaced only when the
    // new one is complete.
    EXPECT_EQ(sessionsBefore, sessionsAfter);
    EXPECT_EQ(settingsBefore, settingsAfter);

    // Both still load as they were.
    SessionTrackingMgr::DestroyInstance();
    MakeGame();
    m_game->LoadSessions();
    // The forty sessions lived only in the tracker that was just destroyed. The file still has the
    // single gameplay session from the first save.
    EXPECT_EQ(1u, SessionTrackingMgr::GetInstance()->GetSessionCount());
    tamsa::RecordDB settings(Path("gamesettings"));
    ASSERT_EQ(1, settings.Load());
    EXPECT_FLOAT_EQ(0.5f, settings.Get("MusicVolume").GetFloat());
    EXPECT_FALSE(settings.Has("bulk"));

    // The next save goes through, over the leftovers of the killed ones.
    ASSERT_TRUE(m_game->SaveSessions());
}

TEST_F(GameObjectTest, TheLoadingStepLoadsThePlayerOnceAndTheGameSavesIt) {
    // The entity readers are registered before the player loads, as in each test here that loads
    // one.
    RegisterGameEntityReaders();
    m_game->LoadSessions();
    CPlayer* player = m_game->LoadPlayer();
    ASSERT_NE(nullptr, player);
    EXPECT_TRUE(player->IsLoaded());
    // A second call gives back the same player and does not read the file over the one in play.
    EXPECT_EQ(player, m_game->LoadPlayer());
    EXPECT_FALSE(m_game->profileLoading);  // a new player clears the session-start flag
    ASSERT_FALSE(m_tracking.events.empty());
    EXPECT_EQ(13034, m_tracking.events[0].first);

    // A spend saves the game, and with it the player.
    player->AddMoney(-50, CPlayer::MONEY_COINS, true);
    ASSERT_TRUE(kesto::stream::FileExists(Path("gameplayer")));
    EXPECT_TRUE(kesto::stream::FileExists(Path("sessions")));

    // The game's own reports carry the profile's money.
    CLevelUpEntityManager::CreateInstance();
    m_tracking.events.clear();
    m_game->Resume();
    ASSERT_FALSE(m_tracking.events.empty());
    EXPECT_EQ(game::kTrackingEventResume, m_tracking.events.back().first);
    // The report's first value is the coins. A new player has 1450, and the spend of 50 leaves
    // 1400.
    EXPECT_EQ(1400, m_tracking.events.back().second[0]);
    EXPECT_EQ(5, m_tracking.events.back().second[2]);
    CLevelUpEntityManager::DestroyInstance();
    Game::DestroyInstance();
    // The player lives no longer than the game, so the one loaded below can only come from the
    // file.
    EXPECT_EQ(nullptr, CPlayer::GetInstance());
    MakeGame();
    // 1400 and not 1450: the spend was in the saved file and not just in memory.
    EXPECT_EQ(1400, m_game->LoadPlayer()->GetMoney(CPlayer::MONEY_COINS));
}

// The end of every loading reads the quest block again: what is saved when
// a loading ends is what the quests hold, however long ago the profile was
// loaded.
TEST_F(GameObjectTest, EveryLoadingReadsTheQuestBlockAtItsEnd) {
    RegisterGameEntityReaders();
    m_game->LoadSessions();
    ASSERT_NE(nullptr, m_game->LoadPlayer());
    CQuestManager* quests = CQuestManager::GetInstance();
    ASSERT_NE(nullptr, quests);
    game::ILoadingHost& loading = m_game->session->loadingHost;
    loading.LoadQuests(1);
    ASSERT_TRUE(quests->IsLoaded());
    // No quest file exists yet, so the count starts at 0 and the 2 expected later can only come
    // from the file written below.
    EXPECT_EQ(0, quests->GetCompletionCount(7));

    // The file is built by hand in the steps a save takes: the block is encoded, wrapped under its
    // record name and written in one piece. The quest manager is not told about it.
    game::save::QuestDataBlock block;
    block.completions[7] = 2;
    std::vector<std::uint8_t> blob;
    std::vector<std::uint8_t> file;
    ASSERT_TRUE(game::save::EncodeQuestData(block, blob));
    ASSERT_TRUE(game::save::MakeBlockFile("questdata", &blob, file));
    ASSERT_TRUE(kesto::stream::WriteFileAtomically(Path("questdata"), file.data(), file.size()));
    for (int mode : {1, 5, 6}) {
        // Emptied before each mode, or the 2 read by the mode before would satisfy the check
        // without any new read.
        quests->Reset();
        loading.LoadQuests(mode);
        EXPECT_EQ(2, quests->GetCompletionCount(7)) << "mode " << mode;
    }
}

// The tutorial messages the town's windows are asked to show.
class TutorialRecorder : public game::PlainTownWindowFactory {
public:
    void ShowTutorial(int step, int pages) override { shown.push_back({step, pages}); }
    std::vector<std::pair<int, int>> shown;
};

// What the town map asks of the game: the save, the tutorial message of the
// player's step, its tracking events with the level value, the screen class,
// and whether a map state has a tool or popup pushed; the game stops
// answering when its states go.
TEST_F(GameObjectTest, TheGameAnswersTheTownMapWhileItDrivesTheStates) {
    // Taken once and used up to the end of the test, across changes of screen, session and state,
    // so the host must look up the current values at each call.
    game::IMapHost& host = m_game->session->mapHost;
    RegisterGameEntityReaders();
    m_game->LoadSessions();
    ASSERT_NE(nullptr, m_game->LoadPlayer());

    m_tracking.events.clear();
    host.TrackEvent(13050, 7, -9);
    ASSERT_EQ(1u, m_tracking.events.size());
    EXPECT_EQ(13050, m_tracking.events[0].first);
    // The caller gives two values and the game adds the level value behind them.
    EXPECT_EQ((std::vector<std::int64_t>{7, -9, game::GetTrackingLevelValue()}), m_tracking.events[0].second);

    // The message shows in the windows of the states' session.
    TutorialRecorder tutorials;
    // Only the player and the window factory are set, which is all the tutorial message needs.
    game::Session tutorialSession{.townPlayer = game::ProfileTownPlayer(), .townWindowFactory = tutorials};
    m_game->stateMachine->UseSession(tutorialSession);
    game::ProfileTownPlayer().SetTutorialStep(7);
    host.ShowTutorialForCurrentLevel();
    EXPECT_EQ((std::vector<std::pair<int, int>>{{7, 1}}), tutorials.shown);
    // Put back before the test ends: the state machine refers to the session it was given, and
    // this one is a local that is gone before TearDown destroys the game.
    m_game->stateMachine->UseSession(*m_game->session);

    // Makes sure the file found after SaveGame was written by it and not by one of the calls
    // above.
    ASSERT_FALSE(kesto::stream::FileExists(Path("gameplayer")));
    host.SaveGame();
    EXPECT_TRUE(kesto::stream::FileExists(Path("gameplayer")));

    const struct {
        float width, height;
        // Large and tablet are separate answers: 2272x1280 is large without being a tablet, and
        // 1024x768 is a tablet without being large.
        bool tablet, large, highRes;
    } screens[] = {{1024, 768, true, false, true},
                   {960, 640, false, false, true},
                   {2048, 1536, true, true, true},
                   {2272, 1280, false, true, true},
                   {480, 320, false, false, false}};
    for (const auto& screen : screens) {
        m_game->ClassifyScreen(screen.width, screen.height);
        EXPECT_EQ(screen.tablet, host.IsTablet()) << screen.width;
        EXPECT_EQ(screen.large, host.IsLargeScreen()) << screen.width;
        EXPECT_EQ(screen.highRes, host.IsHighRes()) << screen.width;
    }

    // Only a map state with its push flag set counts.
    EXPECT_FALSE(host.IsPopupStateCurrent());
    auto* town = new game::CompositeGameState();
    m_game->stateMachine->PushState(town);
    EXPECT_FALSE(host.IsPopupStateCurrent());
    // The third argument is the push flag. With 1 the map state counts as having a popup or tool
    // on top.
    town->PushSubState(new CountingState(), false, 1, true);
    EXPECT_TRUE(host.IsPopupStateCurrent());
    // The sub-state pushed last decides: with a flag of 0 it hides the 1 of the sub-state below
    // it.
    town->PushSubState(new CountingState(), false, 0, true);
    EXPECT_FALSE(host.IsPopupStateCurrent());
    town->PushSubState(new CountingState(), false, 1, true);
    PushCounter();
    EXPECT_FALSE(host.IsPopupStateCurrent()) << "another state over the map state";

    // What outlives the game (the window stack) answers through the null
    // session once the game is gone.
    game::GUIStack& stack = *game::GUIStack::GetInstance();
    stack.UseSession(*m_game->session);  // as the game's update step gives it
    Game::DestroyInstance();
    m_tracking.events.clear();
    // The stack used the game's session until now. That this call can be made at all shows that it
    // was moved to another session before the game's own was freed, and nothing reaches the
    // recorder any more.
    stack.GetSession().mapHost.TrackEvent(13050, 1, 2);
    EXPECT_TRUE(m_tracking.events.empty());
    EXPECT_FALSE(stack.GetSession().mapHost.IsTablet());
}

// What the loading state reads and sets through the game: the reload byte,
// memory warnings, the loading screen's flag and the bounds of a loadable
// from the settings; the save writes the player's own town and no other.
TEST_F(GameObjectTest, TheGameAnswersTheLoadingStateAndSavesOnlyItsOwnTown) {
    game::ILoadingHost& host = m_game->GetSession().loadingHost;
    EXPECT_FALSE(host.IsLoadingReloadSet());
    m_game->sessionFlags.SetLoadingReload(true);
    EXPECT_TRUE(host.IsLoadingReloadSet());
    EXPECT_FALSE(host.HasRecentMemoryWarning());
    m_game->OnMemoryWarning();
    EXPECT_TRUE(host.HasRecentMemoryWarning());
    host.SetLoadingScreenActive(true);
    EXPECT_TRUE(m_game->loadingScreenActive);

    const game::LoadingLimits defaults;
    // With no such setting stored the built-in limits apply.
    EXPECT_EQ(host.GetLoadingLimits().maxUpdates, defaults.maxUpdates);
    tamsa::Record updates;
    updates.SetInt(7);
    // Only put into the settings in memory. The limits are worked out at each call, so the same
    // host answers 7 from now on.
    m_game->GetSettings().Set("LoadableMaxUpdates", updates);
    tamsa::Record millis;
    millis.SetInt(-5);  // not a bound: the default stays
    m_game->GetSettings().Set("LoadableMaxMillis", millis);
    EXPECT_EQ(host.GetLoadingLimits().maxUpdates, 7);
    EXPECT_EQ(host.GetLoadingLimits().maxMillis, defaults.maxMillis);
    // Stopping shows the message: touches reach the alert again.
    host.StopGame("stopped");
    EXPECT_FALSE(m_game->loadingScreenActive);

    RegisterGameEntityReaders();
    // `shipped` marks a town that comes with the game. Saving must leave it alone, or a file with
    // its name would appear in the user folder.
    const struct {
        const char* town;
        bool shipped;
        bool written;
    } towns[] = {{"gamemap1", false, true}, {"dreamland", true, false}};
    for (const auto& t : towns) {
        SCOPED_TRACE(t.town);
        // The map is not handed to the game, and SaveGame still has to find it. It is deleted at
        // the end of the round, so only one map exists at a time.
        auto* map = new game::CGameMap(game::NullSession(), 960.0f, 640.0f);
        map->SetTownFile(t.town, t.shipped);
        map->LoadTown();
        m_game->SaveGame();
        EXPECT_EQ(kesto::stream::FileExists(Path(t.town)), t.written);
        delete map;
    }
}

TEST_F(GameObjectTest, TheSessionTrackerCountsMinutesUpAndAcceptsShortTails) {
    SessionTrackingMgr::SetSessionStartTime(1000);
    // Seconds after the start at 1000, rounded up to minutes with at least one: 59 s and 60 s give
    // 1, 61 s and 120 s give 2.
    const struct {
        std::uint32_t now, minutes;
    } cases[] = {{1000, 1}, {1059, 1}, {1060, 1}, {1061, 2}, {1120, 2}};
    for (const auto& c : cases)
        EXPECT_EQ(c.minutes, SessionTrackingMgr::GetMinutesSinceStart(c.now)) << c.now;
    SessionTrackingMgr::SetSessionStartTime(0);
    // A start time of 0 means that no session has begun, and then the answer is 0 whatever the
    // time is.
    EXPECT_EQ(0u, SessionTrackingMgr::GetMinutesSinceStart(500));

    auto* tracker = new SessionTrackingMgr(0);
    // "b" is made before "a", so the order found in the bytes below comes from the names and not
    // from the creation.
    tracker->GetOrCreateSession("b")->AddTime(1.0f);
    tracker->GetOrCreateSession("a")->AddTime(2.0f);
    SessionTrackingMgr::IncrementResumeCount();
    SessionTrackingMgr::SetSessionStartTime(77);
    std::vector<std::uint8_t> bytes;
    tracker->Save(bytes);
    // Count, two sessions of 1-byte names, four counters.
    ASSERT_EQ(4u + 2 * (2 + 1 + 8 + 4) + 16, bytes.size());
    // After the 4 bytes of the count and the 2 of the first name's length.
    EXPECT_EQ('a', bytes[6]);  // names ascending

    // 50, 46, 42 and 38 bytes: each cut takes away one more whole counter from the end. Such a
    // shorter file must load, with defaults for what it does not have.
    for (std::size_t cut : {bytes.size(), bytes.size() - 4, bytes.size() - 8, bytes.size() - 12}) {
        SessionTrackingMgr::ResetForTests();
        SessionTrackingMgr::DestroyInstance();
        tracker = new SessionTrackingMgr(0);
        ASSERT_TRUE(tracker->Load(bytes.data(), cut, 999)) << cut;
        EXPECT_EQ(2u, tracker->GetSessionCount());
        EXPECT_FLOAT_EQ(2.0f, tracker->FindSession("a")->GetTime());
        // The start time is the second of the four counters, so it survives down to 42 bytes. At
        // 38 it is missing and the third argument of Load, 999, is used instead.
        EXPECT_EQ(cut >= bytes.size() - 8 ? 77u : 999u, SessionTrackingMgr::GetSessionStartTime()) << cut;
        // The resume count is the very last counter, so the smallest cut already loses it and it
        // reads as 0.
        EXPECT_EQ(cut == bytes.size() ? 1u : 0u, SessionTrackingMgr::GetResumeCount()) << cut;
    }
    // 37 bytes end inside the first counter. A tail may lack whole counters but not a part of one.
    EXPECT_FALSE(tracker->Load(bytes.data(), bytes.size() - 13, 0));

    // No writer ends a file inside a counter or writes after the resume
    // count: such a file is damaged. A count turned negative reads no session
    // and leaves the sessions' bytes over.
    std::vector<std::uint8_t> negative = bytes;
    // The count is stored low byte first, so this flips the sign bit of its highest byte and
    // leaves the 2 in byte 0.
    negative[3] ^= 0x80;
    std::vector<std::uint8_t> longer = bytes;
    longer.push_back(0);
    for (const auto& [label, damaged] : std::vector<std::pair<const char*, std::vector<std::uint8_t>>>{
             {"cut in the resume count", {bytes.begin(), bytes.end() - 1}},
             {"cut in the play-time mark", {bytes.begin(), bytes.end() - 7}},
             {"a byte after the resume count", longer},
             {"a negative count", negative}}) {
        SessionTrackingMgr::ResetForTests();
        SessionTrackingMgr::DestroyInstance();
        tracker = new SessionTrackingMgr(0);
        EXPECT_FALSE(tracker->Load(damaged.data(), damaged.size(), 999)) << label;
        // In the cut files both sessions are complete and readable before the damage. They must
        // still not stay in the tracker: a refused file leaves nothing behind.
        EXPECT_EQ(0u, tracker->GetSessionCount()) << label;
        EXPECT_EQ(0u, SessionTrackingMgr::GetResumeCount()) << label;
    }
}

// A "sessions" file that is there but does not read, with no check file
// beside it (one written before checks existed), is kept aside as it is,
// and the game starts a new gameplay session.
TEST_F(GameObjectTest, ASessionsFileThatDoesNotReadIsKeptAsideWithoutACheckFile) {
    m_game->LoadSessions();
    // A time other than 0, so that a file that loads can be told from a new start.
    m_game->gameplaySession->AddTime(30.0f);
    ASSERT_TRUE(m_game->SaveSessions());
    std::string saved;
    ASSERT_TRUE(kesto::stream::ReadWholeFile(Path("sessions"), saved));
    kesto::stream::RemoveFile(Path("sessions") + kesto::stream::kCheckSuffix);

    // An old file without a check still loads.
    SessionTrackingMgr::DestroyInstance();
    MakeGame();
    m_game->LoadSessions();
    EXPECT_EQ(30, m_game->sessionSeconds);

    // One byte short ends inside the resume count, which the reader refuses. The other damaged
    // version is the whole file with a long tail of zeros.
    const std::string cut = saved.substr(0, saved.size() - 1);
    for (const std::string& damaged : {cut, saved + std::string(4096, '\0')}) {
        ASSERT_TRUE(kesto::stream::WriteFileAtomically(Path("sessions"), damaged.data(), damaged.size()));
        // Called only to empty the list of files kept aside so far, so the check below sees just
        // what this load adds.
        game::save::TakeKeptAsideSaves();
        SessionTrackingMgr::DestroyInstance();
        SessionTrackingMgr::ResetForTests();
        MakeGame();
        m_game->LoadSessions();
        EXPECT_EQ(0, m_game->sessionSeconds) << damaged.size();
        // Only one name, the file's own with ".damaged" behind it.
        EXPECT_EQ(game::save::TakeKeptAsideSaves(), (std::vector<std::string>{Path("sessions.damaged")}));
        std::string kept;
        ASSERT_TRUE(kesto::stream::ReadWholeFile(Path("sessions.damaged"), kept));
        EXPECT_EQ(kept, damaged);
        // The file is moved and not copied, so the next save finds no bad file under its name.
        EXPECT_FALSE(kesto::stream::FileExists(Path("sessions")));
        // Frees the name for the second round, which expects the same one.
        kesto::stream::RemoveFile(Path("sessions.damaged"));
    }

    // A folder in its place is kept aside too, not read as no file.
    ASSERT_EQ(0, ::mkdir(Path("sessions").c_str(), 0755));
    SessionTrackingMgr::DestroyInstance();
    MakeGame();
    m_game->LoadSessions();
    EXPECT_EQ(game::save::TakeKeptAsideSaves(), (std::vector<std::string>{Path("sessions.damaged")}));
    EXPECT_EQ(1, kesto::stream::IsDirectory(Path("sessions.damaged")));
    ASSERT_TRUE(m_game->SaveSessions()) << "the next save has the name to itself";
}

// Without its check file a settings file that holds records but no setting
// (another save's bytes in its place) is kept aside and the defaults apply;
// one with an unknown record beside a setting reads as before.
TEST_F(GameObjectTest, ASettingsFileWithoutAnySettingIsKeptAside) {
    // A readable database with one record, but under a key that is not a setting.
    WriteSettings(Path("gamesettings"), {{"gameplayer", Int(7)}});
    // With its check the file would count as the game's own complete write. Without it only the
    // content can tell whether these are settings.
    kesto::stream::RemoveFile(Path("gamesettings") + kesto::stream::kCheckSuffix);
    std::string stored;
    ASSERT_TRUE(kesto::stream::ReadWholeFile(Path("gamesettings"), stored));
    game::save::TakeKeptAsideSaves();
    m_game->LoadSettings();
    EXPECT_EQ(game::save::TakeKeptAsideSaves(), (std::vector<std::string>{Path("gamesettings.damaged")}));
    std::string kept;
    ASSERT_TRUE(kesto::stream::ReadWholeFile(Path("gamesettings.damaged"), kept));
    EXPECT_EQ(kept, stored);
    tamsa::RecordDB saved(Path("gamesettings"));
    ASSERT_EQ(1, saved.Load());
    EXPECT_EQ(0, saved.Get("LaunchedFirstTime").GetInt(-1)) << "a first start, saved anew";
    // The defaults were written into a new file, and the foreign record was not carried over into
    // it.
    EXPECT_FALSE(saved.Has("gameplayer"));

    // The first key differs from LaunchedFirstTime in one letter and so is the unknown record
    // here. Language is a real setting, and one is enough for the file to be taken as settings.
    WriteSettings(Path("gamesettings"), {{"LeunchedFirstTime", Int(0)}, {"Language", Int(4)}});
    kesto::stream::RemoveFile(Path("gamesettings") + kesto::stream::kCheckSuffix);
    m_fonts.loads.clear();
    MakeGame();
    m_game->LoadSettings();
    EXPECT_TRUE(game::save::TakeKeptAsideSaves().empty());
    ASSERT_EQ(1u, m_fonts.loads.size());
    EXPECT_EQ(4, m_fonts.loads[0].first);
}

// The game's blob of a pending-popup queue: level-ups of `levels` (a level
// below 0 stands for a popup of kind -level with no level), its count
// raised by `extraCount`.
std::vector<std::uint8_t> PopupQueueBlob(const std::vector<int>& levels, std::uint32_t extraCount = 0) {
    // Written by the game's own encoder, so a row differs from a real save only in the value it
    // wants to test.
    game::save::PendingPopupQueue queue;
    for (int level : levels) {
        if (level < 0) {
            auto other = std::make_unique<CPendingPopupInfoEntity>();
            // A level of -5 thus becomes a plain popup of kind 5.
            other->SetPopupType(-level);
            queue.push_back(std::move(other));
            continue;
        }
        auto entry = std::make_unique<CLevelUpPopupInfoEntity>();
        // Kind 0 with a level is what the game queues for a level-up.
        entry->SetPopupType(0);
        entry->SetLevel(level);
        queue.push_back(std::move(entry));
    }
    std::vector<std::uint8_t> blob;
    EXPECT_TRUE(game::save::EncodePendingPopups(queue, blob));
    // The count starts in the blob's first byte. Two popups and an extraCount of 1 give a blob
    // that claims three and holds two.
    blob[0] = static_cast<std::uint8_t>(blob[0] + extraCount);
    return blob;
}

// Each of the application's own blocks loaded as the game loads it, and
// what it read, for comparing.
std::string LoadPopups(Game& game) {
    // The manager is made anew, so the digest shows what this load read and no popup of an earlier
    // row.
    CPendingPopupsManager::DestroyInstance();
    CPendingPopupsManager::CreateInstance();
    game.GetSession().loadingHost.LoadPendingPopups();
    std::string digest = "popups";
    for (const auto& entry : CPendingPopupsManager::GetInstance()->GetQueue()) {
        const auto* levelUp = dynamic_cast<const CLevelUpPopupInfoEntity*>(entry.get());
        // The same notation the blob is made from: a level as it is, another popup as its kind
        // made negative. If a popup of kind 5 were let through it would show as -5.
        digest += " " + std::to_string(levelUp != nullptr ? levelUp->GetLevel() : -entry->GetPopupType());
    }
    CPendingPopupsManager::DestroyInstance();
    return digest;
}

// Makes the game's part of that name as the start-up or the data load does.
void MakePart(Game& game, const char* name) {
    // Compared as text, since the names are C strings and equal ones may have different addresses.
    // A name that fits no part makes nothing.
    for (const Game::Part& part : Game::GetParts()) {
        if (std::string(part.name) == name) part.make(game);
    }
}

// The options as the game's load of them saves them again.
std::string LoadOptions(Game& game) {
    MakePart(game, "notification options");
    std::vector<std::uint8_t> blob;
    // Read from the file after the load and not from the game's memory, so the digest shows what
    // the next start would find.
    if (game::save::ReadBlockFile(kesto::System::GetUserFolder(game::GameOptions::kSaveName),
                                  game::GameOptions::kRecordName, blob) != game::save::BlockRead::kLoaded)
        return "no options saved";
    // All off before the blob is applied, so an option shown as on comes from the saved bytes.
    game::GameOptions::Flags flags{};
    game::GameOptions::Apply(blob, flags);
    std::string digest = "options";
    for (const bool on : flags) digest += on ? " 1" : " 0";
    return digest;
}

// The count goes in front in four bytes, lowest first, and is given apart from the flags so that a
// row can let it lie: three flags with a count of 5 claim two options that are not there.
std::vector<std::uint8_t> OptionsBlob(std::vector<std::uint8_t> flags, std::uint32_t count) {
    std::vector<std::uint8_t> blob{static_cast<std::uint8_t>(count), static_cast<std::uint8_t>(count >> 8),
                                   static_cast<std::uint8_t>(count >> 16),
                                   static_cast<std::uint8_t>(count >> 24)};
    blob.insert(blob.end(), flags.begin(), flags.end());
    return blob;
}

// One entry is its kind, time and repeat: {2, 1468800, 2592000} becomes " 2@1468800/2592000". The
// order of the log is kept, so a changed order shows as well.
std::string PlannedDigest(const CLocalPNManager::Log& log) {
    std::string digest = "planned";
    for (const CLocalPNManager::LocalPN& entry : log)
        digest += " " + std::to_string(entry.kind) + "@" + std::to_string(entry.fireTime) + "/" +
                  std::to_string(entry.repeatInterval);
    return digest;
}

// The planned notifications as the game's start reads them.
std::string LoadNotifications(Game& game) {
    // Any manager from before is dropped, so the log read below holds only what Init took from the
    // file.
    CLocalPNManager::DestroyInstance();
    MakePart(game, "local notifications");
    CLocalPNManager::GetInstance()->Init(0);
    // The digest is a string of its own and stays good after the manager and its log are gone.
    const std::string digest = PlannedDigest(CLocalPNManager::GetInstance()->GetLog());
    CLocalPNManager::DestroyInstance();
    return digest;
}

std::vector<std::uint8_t> NotificationsBlob(const CLocalPNManager::Log& log, std::int32_t extraCount = 0) {
    std::vector<std::uint8_t> blob = CLocalPNManager::Encode(log);
    // Touches the first byte only. One notification with an extraCount of 1 claims two, and the
    // reader has to notice that the second is missing.
    blob[0] = static_cast<std::uint8_t>(blob[0] + extraCount);
    return blob;
}

// A settings file's bytes, and the settings the game's load leaves saved.
std::vector<std::uint8_t> SettingsFile(const std::vector<std::pair<const char*, tamsa::Record>>& records) {
    // Has no path: the bytes are only built here, and the test writes them itself, with or without
    // a check file.
    tamsa::RecordDB db;
    for (const auto& [key, record] : records) db.Set(kesto::String(key), record);
    std::vector<std::uint8_t> bytes;
    EXPECT_TRUE(db.ToFileBytes(bytes));
    return bytes;
}

std::string LoadSettings(Game& game) {
    game.LoadSettings();
    // The file is opened again after the load, as the load may have put it aside and written a new
    // one with only the good settings.
    tamsa::RecordDB saved(kesto::System::GetUserFolder("gamesettings"));
    if (saved.Load() != 1) return "no settings saved";
    // A map sorts by key, so the expected texts do not depend on the order in which the database
    // keeps its records.
    std::map<std::string, std::string> values;
    for (const auto& [key, record] : saved.GetRecords()) {
        // The type shows in the text: 2 stored as a float reads 2.000000 and as an int 2, which
        // tells a kept float language from a converted one.
        values[key.c_str()] = record.GetType() == tamsa::Record::TYPE_FLOAT
                                  ? std::to_string(record.GetFloat())
                                  : std::to_string(record.GetInt());
    }
    std::string digest = "settings";
    for (const auto& [key, value] : values) digest += " " + key + "=" + value;
    return digest;
}

// Each block the game itself reads (not the player's), written whole by its
// own writer but holding a value the game never writes: it is kept aside
// byte for byte, what is within bounds still loads and what is not is left
// out; a block within bounds reads as it is. With and without the check
// files (older builds left none).
TEST_F(GameObjectTest, AnApplicationBlockOutsideWhatTheGameWritesIsKeptAside) {
    RegisterGameEntityReaders();
    const char* const popups = game::save::kPendingPopupsFile;
    const char* const popupRecord = game::save::kPendingPopupsRecord;
    const char* const options = game::GameOptions::kSaveName;
    const char* const optionsRecord = game::GameOptions::kRecordName;
    const char* const planned = CLocalPNManager::kSaveName;
    const char* const plannedRecord = CLocalPNManager::kRecordName;
    // One whole notification and a single byte more, so only the check for the end of the data can
    // refuse it.
    std::vector<std::uint8_t> trailing = NotificationsBlob({{0, 70, 0}});
    trailing.push_back(0);
    // The parentheses matter: this is kMaxNotifications copies of one entry. With one more the log
    // is over the limit, which has the file kept aside although all its entries still load.
    const CLocalPNManager::Log longest(game::PushNotificationsMgr::kMaxNotifications, {2, 80, 2592000});
    CLocalPNManager::Log tooLong = longest;
    tooLong.push_back({2, 80, 2592000});
    const char* const settings = "gamesettings";
    const auto settingsWith = [](const char* key, tamsa::Record record) {
        std::vector<std::pair<const char*, tamsa::Record>> records = {{"LaunchedFirstTime", Int(0)},
                                                                      {"MusicVolume", Float(0.5f)},
                                                                      {"SoundVolume", Float(0.25f)},
                                                                      {"Language", Int(9)},
                                                                      {"WasIntroStoryFinished", Int(1)}};
        // Replaces the one setting named by the key and leaves the others good. An empty key
        // matches none of them and gives the untouched set.
        for (auto& [name, value] : records) {
            if (std::string(name) == key) value = record;
        }
        return SettingsFile(records);
    };
    // Alphabetical, as LoadSettings prints it, and with the six decimals std::to_string gives a
    // float.
    const std::string allSettings =
        "settings Language=9 LaunchedFirstTime=0 MusicVolume=0.500000 SoundVolume=0.250000 "
        "WasIntroStoryFinished=1";
    // `load` runs the game's own load of that block and `loaded` is its digest afterwards. Popups,
    // notifications and settings lose just the bad entry. The options go back to their defaults 0
    // 0 1 0 1 as a whole, while a short but honest count keeps the options it has and takes
    // defaults for the rest.
    const struct {
        const char* label;
        const char* file;
        const char* record;  // null: `blob` is the whole file
        std::vector<std::uint8_t> blob;
        std::string (*load)(Game&);
        bool keptAside;
        std::string loaded;
    } rows[] = {
        {"pending level-ups as the game queues them", popups, popupRecord, PopupQueueBlob({2, 32767}),
         LoadPopups, false, "popups 2 32767"},
        {"a level-up to level 1", popups, popupRecord, PopupQueueBlob({3, 1}), LoadPopups, true, "popups 3"},
        {"a level-up past the 16-bit levels", popups, popupRecord, PopupQueueBlob({32768, 4}), LoadPopups,
         true, "popups 4"},
        {"a popup of a kind the game never queues", popups, popupRecord, PopupQueueBlob({-5, 6}), LoadPopups,
         true, "popups 6"},
        {"a count past the popups held", popups, popupRecord, PopupQueueBlob({5, 6}, 1), LoadPopups, true,
         "popups 5 6"},
        {"options as the game writes them", options, optionsRecord, OptionsBlob({1, 0, 0, 1, 0}, 5),
         LoadOptions, false, "options 1 0 0 1 0"},
        {"options of an older build, fewer of them", options, optionsRecord, OptionsBlob({1, 1}, 2),
         LoadOptions, false, "options 1 1 1 0 1"},
        {"an option byte other than 0 or 1", options, optionsRecord, OptionsBlob({1, 0, 9, 1, 0}, 5),
         LoadOptions, true, "options 0 0 1 0 1"},
        {"a count past the five options", options, optionsRecord, OptionsBlob({1, 0, 0, 1, 0, 1}, 6),
         LoadOptions, true, "options 0 0 1 0 1"},
        {"a count past the options held", options, optionsRecord, OptionsBlob({1, 0, 0}, 5), LoadOptions,
         true, "options 0 0 1 0 1"},
        {"notifications as the game plans them", planned, plannedRecord,
         NotificationsBlob({{0, 4000000000u, 0}, {1, 90001, 0}, {3, 5, 0}, {2, 1468800, 2592000}}),
         LoadNotifications, false, "planned 0@4000000000/0 1@90001/0 3@5/0 2@1468800/2592000"},
        {"the most notifications one plan makes", planned, plannedRecord, NotificationsBlob(longest),
         LoadNotifications, false, PlannedDigest(longest)},
        {"a notification of the sharing option, which plans none", planned, plannedRecord,
         NotificationsBlob({{4, 60, 0}, {0, 70, 0}}), LoadNotifications, true, "planned 0@70/0"},
        {"a notification of no option", planned, plannedRecord, NotificationsBlob({{0, 70, 0}, {-1, 60, 0}}),
         LoadNotifications, true, "planned 0@70/0"},
        {"a repeat no notification has", planned, plannedRecord,
         NotificationsBlob({{2, 60, 2592001}, {0, 70, 0}}), LoadNotifications, true, "planned 0@70/0"},
        {"a count past the notifications held", planned, plannedRecord, NotificationsBlob({{0, 70, 0}}, 1),
         LoadNotifications, true, "planned 0@70/0"},
        {"bytes after the notifications", planned, plannedRecord, trailing, LoadNotifications, true,
         "planned 0@70/0"},
        {"a negative count", planned, plannedRecord, NotificationsBlob({}, -1), LoadNotifications, true,
         "planned"},
        {"more notifications than one plan makes", planned, plannedRecord, NotificationsBlob(tooLong),
         LoadNotifications, true, PlannedDigest(tooLong)},
        {"settings as the game writes them", settings, nullptr, settingsWith("", tamsa::Record()),
         LoadSettings, false, allSettings},
        {"a music volume the clamp takes in", settings, nullptr, settingsWith("MusicVolume", Float(3.5f)),
         LoadSettings, false,
         "settings Language=9 LaunchedFirstTime=0 MusicVolume=3.500000 SoundVolume=0.250000 "
         "WasIntroStoryFinished=1"},
        {"a music volume that is no number", settings, nullptr, settingsWith("MusicVolume", Float(NAN)),
         LoadSettings, true,
         "settings Language=9 LaunchedFirstTime=0 SoundVolume=0.250000 WasIntroStoryFinished=1"},
        {"an endless sound volume", settings, nullptr, settingsWith("SoundVolume", Float(-INFINITY)),
         LoadSettings, true,
         "settings Language=9 LaunchedFirstTime=0 MusicVolume=0.500000 WasIntroStoryFinished=1"},
        {"a language past the ten", settings, nullptr, settingsWith("Language", Int(10)), LoadSettings, true,
         "settings LaunchedFirstTime=0 MusicVolume=0.500000 SoundVolume=0.250000 WasIntroStoryFinished=1"},
        {"a language below 0", settings, nullptr, settingsWith("Language", Int(-1)), LoadSettings, true,
         "settings LaunchedFirstTime=0 MusicVolume=0.500000 SoundVolume=0.250000 WasIntroStoryFinished=1"},
        {"an intro-story mark other than 0 or 1", settings, nullptr,
         settingsWith("WasIntroStoryFinished", Int(5)), LoadSettings, true,
         "settings Language=9 LaunchedFirstTime=0 MusicVolume=0.500000 SoundVolume=0.250000"},
        {"a language stored as a float, which counts as none", settings, nullptr,
         settingsWith("Language", Float(2.0f)), LoadSettings, false,
         "settings Language=2.000000 LaunchedFirstTime=0 MusicVolume=0.500000 SoundVolume=0.250000 "
         "WasIntroStoryFinished=1"},
    };
    // The result must be the same both times. A check file only proves that the bytes are those
    // once written, so a value out of bounds has to be found with it too.
    for (const bool checked : {true, false}) {
        for (const auto& row : rows) {
            SCOPED_TRACE(std::string(row.label) + (checked ? ", checked" : ", without checks"));
            const std::string path = Path(row.file);
            // The settings are a whole database file and are written as they are. The other blocks
            // are wrapped under their record name first.
            ASSERT_TRUE(row.record != nullptr
                            ? game::save::WriteBlockFile(path, row.record, row.blob)
                            : kesto::stream::WriteCheckedFile(path, row.blob.data(), row.blob.size()));
            if (!checked) kesto::stream::RemoveFile(path + kesto::stream::kCheckSuffix);
            // Taken before the load, which may move the file and write another in its place.
            std::string stored;
            ASSERT_TRUE(kesto::stream::ReadWholeFile(path, stored));
            game::save::TakeKeptAsideSaves();
            // Each row gets a new game, so no part made for an earlier row answers for this one.
            MakeGame();
            EXPECT_EQ(row.load(*m_game), row.loaded);
            if (!row.keptAside) {
                EXPECT_TRUE(game::save::TakeKeptAsideSaves().empty());
                // A good block must still be under its own name after the load.
                EXPECT_TRUE(kesto::stream::FileExists(path));
                continue;
            }
            EXPECT_EQ(game::save::TakeKeptAsideSaves(), (std::vector<std::string>{path + ".damaged"}));
            std::string kept;
            EXPECT_TRUE(kesto::stream::ReadWholeFile(path + ".damaged", kept));
            EXPECT_EQ(kept, stored);
            // Both the file and the check beside it go, so the next row can expect the plain
            // ".damaged" name again.
            kesto::stream::RemoveFile(path + ".damaged");
            kesto::stream::RemoveFile(path + ".damaged" + kesto::stream::kCheckSuffix);
        }
    }
}

// A popup its state left open, or closed but not yet deleted by the stack's
// next update, goes with the game; a window its owner keeps only leaves.
TEST_F(GameObjectTest, TheWindowsTheStackOwnsGoWithTheGame) {
    class Window : public game::CGui {
    public:
        // Tells its end through a bool outside itself, as the window cannot be asked once it is
        // deleted. That bool has to live longer than the window.
        Window(bool& deleted, game::WindowOwnership ownership)
            : CGui(3, false, false, false, 9), m_deleted(deleted) {
            SetOwnership(ownership);
        }
        ~Window() override { m_deleted = true; }

    private:
        bool& m_deleted;
    };
    // Declared before the windows, so they are still there when a destructor sets them, also for
    // `kept` at the end of the test.
    bool openGone = false, closedGone = false, keptGone = false;
    game::GUIStack& stack = *game::GUIStack::GetInstance();
    stack.AddGui(new Window(openGone, game::WindowOwnership::kStack));
    auto* closed = new Window(closedGone, game::WindowOwnership::kStack);
    stack.AddGui(closed);
    stack.RemoveGui(closed);
    // A local object: it ends with the test, so the stack must not delete it and may only let go
    // of it.
    Window kept(keptGone, game::WindowOwnership::kOwner);
    stack.AddGui(&kept);
    // Makes sure that the game's end, and not RemoveGui, is what deletes the closed window below.
    ASSERT_FALSE(closedGone) << "the stack deletes at its next update";

    Game::DestroyInstance();
    // The game is gone, and TearDown works through Game::DestroyInstance and does not need this
    // pointer.
    m_game = nullptr;
    EXPECT_TRUE(openGone);
    EXPECT_TRUE(closedGone);
    EXPECT_FALSE(keptGone);
    // The stack lives on after the game while `kept` is about to end, so an entry left behind
    // would point to a dead window.
    EXPECT_FALSE(stack.Contains(&kept));
}

// A test's session reaches what the game already made: the states, the
// window stack and the window layouts, which draw their texts with its fonts.
TEST_F(GameObjectTest, ASessionOfFakesReachesTheStatesTheWindowsAndTheLayouts) {
    game::GUIMgr* layouts = game::GUIMgr::CreateInstance();
    layouts->UseSession(m_game->GetSession());
    game::GUIStack::GetInstance()->UseSession(m_game->GetSession());
    // Kept as an address to compare with. The old session may be gone after the next line, so it
    // is not to be read through this pointer.
    const game::Session* made = m_game->session.get();
    m_game->UseSession(game::Session{});
    // The new session has its own address, so whoever still held the old one would fail the
    // comparisons below.
    ASSERT_NE(m_game->session.get(), made);
    // Addresses are compared and not contents: the layouts, the stack and the states must refer to
    // the game's one session, not to copies of it.
    EXPECT_EQ(&layouts->GetSession(), m_game->session.get());
    EXPECT_EQ(&game::GUIStack::GetInstance()->GetSession(), m_game->session.get());
    EXPECT_EQ(&m_game->stateMachine->GetSession(), m_game->session.get());
    // This test made the layouts itself, so it removes them here, while the session they refer to
    // still exists.
    game::GUIMgr::DestroyInstance();
}

}  // namespace
