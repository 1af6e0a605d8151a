/*
 * Drives SceneObject and its animated base with the test scene sprite and compares what happens on
 * each update with tables of expected results. RecordingAction writes its calls into a log, which
 * makes the order of starts, updates, aborts and frees visible; the animation tests watch frames,
 * callbacks and durations instead. Timing is exact to one update, since tracks run before the
 * sprite and a frame reached in one update is reported in the next. Logs are declared before the
 * objects, because actions still write to them while being destroyed.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "game/core/graphics/SpriteCache.h"
#include "game/core/graphics/SpritePlayer.h"
#include "game/core/graphics/testing/GraphicsTestSupport.h"
#include "game/minigames/scene/SceneObject.h"
#include "game/minigames/scene/tests/SceneTestSprite.h"
#include "master_libs/Kesto/stream/StreamManager.h"
#include "master_libs/Pellis/Sprite.h"

namespace {

using game::ExecuteFunction;
using game::ISceneObjectAction;
using game::SceneObject;
using kesto::core::Vector2f;
using Log = std::vector<std::string>;

// The test scene sprite's animations: idle 3 frames of 33 ms, hop 8 of 33
// ms, wave 3 of 66 ms, backdrop 2 of 495 ms.
constexpr int kIdle = 0;
constexpr int kHop = 1;
constexpr int kWave = 2;

// An action that logs its calls, finishes after `updates` updates (never
// when negative) and, like the pets' one-shot actions, applies a follow-up
// effect from its destructor unless it was dropped.
class RecordingAction : public ISceneObjectAction {
public:
    RecordingAction(Log& log, std::string name, int id = 0, int updates = 1)
        : m_log(log), m_name(std::move(name)), m_left(updates) {
        SetId(id);
    }
    // The text tells whether OnDropped came first: "freed" alone means that the follow-up effect
    // was held back.
    ~RecordingAction() override { m_log.push_back(m_name + (m_dropped ? " freed" : " freed, effect")); }
    void Start() override { m_log.push_back(m_name + " start"); }
    void Update(int) override {
        m_log.push_back(m_name + " update");
        // A negative count is left alone and so never becomes 0, the value IsFinished waits for.
        if (m_left > 0) --m_left;
    }
    bool IsFinished() const override { return m_left == 0; }
    void Stop() override { m_log.push_back(m_name + " stop"); }
    void Abort() override { m_log.push_back(m_name + " abort"); }
    void OnDropped() override {
        m_log.push_back(m_name + " dropped");
        m_dropped = true;
    }

private:
    // Kept by reference, so the log has to outlive the object that owns this action.
    Log& m_log;
    std::string m_name;
    int m_left;
    bool m_dropped = false;
};

// The sprite is fetched once per test through the cache and shared by the objects that MakeObject
// builds.
class SceneObjectTest : public gametest::GraphicsTest {
protected:
    void SetUp() override {
        // The base class goes first: it provides the m_files that the sprite is put into.
        GraphicsTest::SetUp();
        scenetest::PutSceneTestSprite(*m_files);
        m_sprite = game::SpriteCache::GetInstance()->GetSpriteDefault(kesto::String("scene_test.bsprite"));
        ASSERT_NE(m_sprite, nullptr);
    }

    // A scene object over the test sprite, at (100, 100), scale 1.
    std::unique_ptr<SceneObject> MakeObject() {
        auto object = std::make_unique<SceneObject>();
        const int sprite = object->AddSprite(m_sprite);
        // Adding the sprite's four animations in order makes the object's indices equal to the
        // sprite's, so kIdle, kHop and kWave serve for both.
        for (int a = 0; a < 4; ++a) object->AddAnimation(sprite, a);
        // The position has to come after this call, since without a player SetPosition does
        // nothing.
        object->CreateSpritePlayer();
        object->SetPosition(Vector2f(100.0f, 100.0f));
        return object;
    }

    kesto::Pellis::Sprite* m_sprite = nullptr;
};

// Frames reached, as the listener and the callbacks of frame 5 and of the
// end see them, step by step.
TEST_F(SceneObjectTest, FrameCallbacksFollowTheFramesReached) {
    struct Case {
        const char* name;
        int animation;
        bool loop;
        std::vector<int> steps;          // ms per update
        std::vector<std::string> fired;  // per update; the first is PlayAnimation's
    };
    // An update reports the frames reached by the time of the updates before it. In the 132 ms
    // case the first three steps make 99 ms, so the fourth update reports frame 3; its own 132 ms
    // bring the total to 231 ms, frame 7, and the last 1 ms step reports 4 to 7. In the {33, 66,
    // 1} case the 99 ms wrap idle from frame 1 past frame 2 to frame 0, and nothing is reported.
    const std::vector<Case> cases = {
        {"one frame per 33 ms, shown from the next update",
         kIdle,
         false,
         {33, 33, 33, 33},
         {"0", "", "1", "2", "end"}},
        {"the end key on every update while over",
         kIdle,
         false,
         {33, 33, 33, 33, 33, 0},
         {"0", "", "1", "2", "end", "end", "end"}},
        {"a one-step wrap fires frame 0", kIdle, true, {33, 33, 33, 33, 33}, {"0", "", "1", "2", "0", "1"}},
        {"a wrap past more frames fires nothing", kIdle, true, {33, 66, 1}, {"0", "", "1", ""}},
        {"skipped frames fire in order, frame 5's callback after its listener",
         kHop,
         true,
         {33, 33, 33, 132, 1},
         {"0", "", "1", "2", "3", "4 5 five 6 7"}},
        {"frame 5 once per pass of a loop",
         kHop,
         true,
         {33, 33, 33, 33, 33, 33, 33, 33, 33, 33, 33, 33, 33, 33},
         {"0", "", "1", "2", "3", "4", "5 five", "6", "7", "0", "1", "2", "3", "4", "5 five"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto object = MakeObject();
        std::string fired;
        auto note = [&fired](const std::string& what) { fired += (fired.empty() ? "" : " ") + what; };
        // The listener is not called for the end: the expected text there is "end" alone, with no
        // number before it.
        object->AddFrameListener([&](int animation, std::uint32_t frame) {
            EXPECT_EQ(animation, c.animation);
            note(std::to_string(frame));
        });
        object->AddFrameCallback(kHop, 5, [&] { note("five"); });
        object->AddFrameCallback(c.animation, SceneObject::kEndOfAnimation, [&] { note("end"); });
        std::vector<std::string> seen;
        object->PlayAnimation(c.animation, c.loop);
        // PlayAnimation calls frame 0's callbacks itself, so the result holds one entry more than
        // there are steps.
        seen.push_back(fired);
        for (int ms : c.steps) {
            fired.clear();
            object->Update(ms);
            seen.push_back(fired);
        }
        EXPECT_EQ(seen, c.fired);
    }
}

// Playing the running animation again must go back to frame 0 and call its callback a second time.
// A queued animation must wait as long as the current one loops.
TEST_F(SceneObjectTest, ReplayingRestartsAndAQueuedAnimationWaitsForTheLoopToEnd) {
    auto object = MakeObject();
    int zeros = 0;
    object->AddFrameCallback(kIdle, 0, [&] { ++zeros; });
    object->PlayAnimation(kIdle, true);
    object->Update(33);
    object->Update(33);
    EXPECT_EQ(object->GetPlayer()->GetFrame(), 1);
    object->PlayAnimation(kIdle, true);
    EXPECT_EQ(object->GetPlayer()->GetFrame(), 0);
    EXPECT_EQ(zeros, 2);

    object->EnqueueAnimation(kWave, false);
    // 20 updates of 33 ms make 660 ms, more than six idle cycles of 99 ms, and the queued wave
    // still does not start.
    for (int i = 0; i < 20; ++i) object->Update(33);
    EXPECT_EQ(object->GetCurrentAnimation(), kIdle);
    EXPECT_FALSE(object->IsAnimationFinished());
    object->SetLoop(false);
    // Switching the loop off lets the cycle play out, so the change comes within a few updates.
    // The loop stops at the update that makes it, which leaves wave at its first frame for the
    // checks below.
    for (int i = 0; i < 6 && object->GetCurrentAnimation() == kIdle; ++i) object->Update(33);
    EXPECT_EQ(object->GetCurrentAnimation(), kWave);
    // Durations are frames times frame time: 3 * 66 = 198 and 8 * 33 = 264. With -1 the rest of
    // the playing animation is returned, here all 198 ms because wave has just begun.
    EXPECT_EQ(object->GetAnimationDuration(kWave), 198);
    EXPECT_EQ(object->GetAnimationDuration(kHop), 264);
    EXPECT_EQ(object->GetAnimationDuration(-1), 198);
    // 8 * 33 = 264 ms is past wave's 198 ms with an update to spare for the end to be noticed.
    for (int i = 0; i < 8; ++i) object->Update(33);
    EXPECT_TRUE(object->IsAnimationFinished());
}

TEST_F(SceneObjectTest, TracksStartUpdateAndEndTheirActionsOnePerFrame) {
    Log log;
    auto object = MakeObject();
    // Using track 2 first creates the empty tracks 0 and 1 as well, hence a track count of 3.
    object->QueueAction(new RecordingAction(log, "a", 0, 1), 2);
    object->QueueAction(new RecordingAction(log, "b", 0, 2), 2);
    EXPECT_EQ(object->GetTrackCount(), 3);
    EXPECT_EQ(object->GetCurrentAction(0), nullptr);
    EXPECT_EQ(log, (Log{"a start"}));
    // The second frame finds a finished, frees it, and starts and updates b at once. That counts
    // as b's first update, so b has its second in the third frame and is freed in the fourth.
    const std::vector<Log> frames = {
        {"a update"}, {"a freed, effect", "b start", "b update"}, {"b update"}, {"b freed, effect"}, {},
    };
    for (const Log& frame : frames) {
        log.clear();
        object->Update(17);
        EXPECT_EQ(log, frame);
    }
    EXPECT_EQ(object->GetCurrentAction(2), nullptr);

    // N instant actions take N frames.
    for (int n : {1, 2, 5}) {
        int calls = 0;
        for (int i = 0; i < n; ++i) object->QueueAction(new ExecuteFunction([&] { ++calls; }), 4);
        // Only the first function has run so far, started by QueueAction because the track was
        // empty.
        EXPECT_EQ(calls, 1);
        for (int frame = 1; frame <= n; ++frame) {
            EXPECT_NE(object->GetCurrentAction(4), nullptr) << n << " actions, frame " << frame;
            object->Update(17);
            // Each frame frees one finished action and starts the next. For n = 5 the first frame
            // brings the calls to 2 and the fourth to 5; the fifth only frees the last action, so
            // the count stays at n.
            EXPECT_EQ(calls, std::min(frame + 1, n));
        }
        EXPECT_EQ(object->GetCurrentAction(4), nullptr) << n;
    }
}

// Every case starts from the same three actions, so the tables show which call touches which
// action. Only the current one may see Abort, and removing it must not start its successor.
TEST_F(SceneObjectTest, SetActionAndRemoveActionAbortOnlyTheCurrentAction) {
    struct Case {
        const char* name;
        std::function<void(SceneObject&, Log&)> act;
        Log log;
        int track;  // then holds `left` actions, `current` first
        int left;
        const char* current;
    };
    // Track 1 holds a (id 7, current), b and c (both id 8).
    const std::vector<Case> cases = {
        {"SetAction aborts the current one and frees all",
         [](SceneObject& o, Log& log) { o.SetAction(new RecordingAction(log, "x"), 1); },
         {"a abort", "a freed, effect", "b freed, effect", "c freed, effect", "x start"},
         1,
         1,
         "x"},
        {"SetAction on a new track",
         [](SceneObject& o, Log& log) { o.SetAction(new RecordingAction(log, "x"), 3); },
         {"x start"},
         3,
         1,
         "x"},
        {"RemoveAction of the current one aborts it and starts nothing",
         [](SceneObject& o, Log&) { EXPECT_TRUE(o.RemoveAction(7, 1)); },
         {"a abort", "a freed, effect"},
         1,
         2,
         "b"},
        {"RemoveAction of a waiting one frees the first with the id, no other call",
         [](SceneObject& o, Log&) { EXPECT_TRUE(o.RemoveAction(8, 1)); },
         {"b freed, effect"},
         1,
         2,
         "a"},
        {"RemoveAction of an id no action has",
         [](SceneObject& o, Log&) { EXPECT_FALSE(o.RemoveAction(5, 1)); },
         {},
         1,
         3,
         "a"},
        {"RemoveAction on a track that does not exist",
         [](SceneObject& o, Log&) { EXPECT_FALSE(o.RemoveAction(7, 6)); },
         {},
         1,
         3,
         "a"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Log log;
        auto object = MakeObject();
        // With -1 updates the actions never finish, so whatever leaves the track was taken out by
        // the call under test.
        object->QueueAction(new RecordingAction(log, "a", 7, -1), 1);
        object->QueueAction(new RecordingAction(log, "b", 8, -1), 1);
        object->QueueAction(new RecordingAction(log, "c", 8, -1), 1);
        // Drops the "a start" entry written by the first QueueAction.
        log.clear();
        c.act(*object, log);
        EXPECT_EQ(log, c.log);
        EXPECT_EQ(object->GetActionCount(c.track), c.left);
        ISceneObjectAction* current = object->GetCurrentAction(c.track);
        ASSERT_NE(current, nullptr);
        log.clear();
        // Stop reaches just the current action, whose log entry then gives away its name.
        current->Stop();
        EXPECT_EQ(log, (Log{std::string(c.current) + " stop"}));
    }
}

TEST_F(SceneObjectTest, ATornDownObjectDropsItsActionsAndRunsNoEffect) {
    Log log;
    auto object = MakeObject();
    object->QueueAction(new RecordingAction(log, "a", 0, -1), 0);
    object->QueueAction(new RecordingAction(log, "b", 0, -1), 0);
    object->QueueAction(new RecordingAction(log, "c", 0, -1), 2);
    // One update makes the actions in front run before the teardown; its entries are then cleared
    // from the log.
    object->Update(17);
    log.clear();
    object.reset();
    // Tracks go in index order, and within a track every action is dropped before the first is
    // freed. No "effect" may appear, and b, which never started, is told as well.
    EXPECT_EQ(log, (Log{"a dropped", "b dropped", "a freed", "b freed", "c dropped", "c freed"}));
}

TEST_F(SceneObjectTest, PlayAnimationModes) {
    struct Case {
        const char* name;
        int mode;
        int updatesBeforeStop;  // -1: never stopped
        int finishedAfter;      // updates until the action is gone
    };
    // idle is over at the 4th update of 33 ms; the action goes at the next one.
    const std::vector<Case> cases = {
        {"once ends with the animation", game::PlayAnimation::kOnce, -1, 5},
        {"loop runs until stopped, then to the cycle's end", game::PlayAnimation::kLoop, 10, 10 + 4},
        {"hold stays after the animation ended", game::PlayAnimation::kHold, 20, 21},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto object = MakeObject();
        object->QueueAction(new game::PlayAnimation(kIdle, c.mode), 0);
        EXPECT_EQ(object->GetCurrentAnimation(), kIdle);
        int updates = 0;
        // The limit of 40 keeps an action that never finishes from hanging the test.
        while (object->GetCurrentAction(0) != nullptr && updates < 40) {
            // Stop only changes the mode; the action is deleted by a later Update, so it is still
            // valid during this call.
            if (updates == c.updatesBeforeStop) object->GetCurrentAction(0)->Stop();
            object->Update(33);
            ++updates;
        }
        EXPECT_EQ(updates, c.finishedAfter);
        EXPECT_TRUE(object->IsAnimationFinished());
    }
}

TEST_F(SceneObjectTest, HitTestsByFrameRectangles) {
    struct Case {
        const char* name;
        int animation;
        int updates;  // of 66 ms
        Vector2f point;
        bool hit;
    };
    // At (100, 100): idle and wave are 64 x 64 around it, hop 48 x 48; idle's
    // frames store (-16, -16, 32, 32), wave's first frame (-32, -32, 16, 16).
    const std::vector<Case> cases = {
        {"inside the frame's rectangle", kIdle, 0, {110.0f, 110.0f}, true},
        {"on its edge", kIdle, 0, {116.0f, 84.0f}, true},
        {"in the bounds, outside the rectangle", kIdle, 0, {125.0f, 125.0f}, false},
        {"outside the bounds", kIdle, 0, {140.0f, 100.0f}, false},
        {"no rectangles here: the first frame's decide (hit)", kWave, 2, {70.0f, 70.0f}, true},
        {"no rectangles here: the first frame's decide (miss)", kWave, 2, {110.0f, 110.0f}, false},
        {"none at all: the bounds decide", kHop, 2, {120.0f, 120.0f}, true},
        {"none at all, outside the bounds", kHop, 2, {126.0f, 100.0f}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto object = MakeObject();
        object->PlayAnimation(c.animation, false);
        for (int i = 0; i < c.updates; ++i) object->Update(66);
        if (c.animation == kWave) {
            // On frame 0 wave has its own rectangle, and the fallback to the first frame would go
            // untested.
            ASSERT_GT(object->GetPlayer()->GetFrame(), 0);
        }
        EXPECT_EQ(object->HitTest(c.point), c.hit);
    }
    // Scaled by 2: idle's rectangle covers (68..132).
    auto object = MakeObject();
    object->PlayAnimation(kIdle, false);
    object->SetScale(2.0f);
    // The point is (30, -30) from the centre, or (15, -15) unscaled, within the rectangle's 16.
    // The next one is 34 away, or 17 unscaled, and misses although the scaled bounds reach 64.
    EXPECT_TRUE(object->HitTest(Vector2f(130.0f, 70.0f)));
    EXPECT_FALSE(object->HitTest(Vector2f(134.0f, 70.0f)));
}

TEST_F(SceneObjectTest, MarkersOfTheCurrentFrame) {
    auto object = MakeObject();
    // Without a current animation there is no frame to take markers from, and the count is 0.
    EXPECT_EQ(object->GetMarkerCount(), 0);
    object->PlayAnimation(kHop, true);
    ASSERT_EQ(object->GetMarkerCount(), 2);
    // The object stands at (100, 100), yet the marker reads (-5, 6): positions are relative to the
    // object.
    EXPECT_EQ(object->GetMarkerPos(1).x, -5.0f);
    EXPECT_EQ(object->GetMarkerPos(1).y, 6.0f);
    object->PlayAnimation(kWave, true);
    EXPECT_EQ(object->GetMarkerCount(), 0);
}

}  // namespace

namespace {

TEST_F(SceneObjectTest, LoadOnDemandLoadsEachAnimationsSpriteAndLetsTheLeftOneGo) {
    // The same data under a second name gives the cache two separate entries, so letting one
    // sprite go can be told apart from keeping the other.
    m_files->files[kesto::String("scene_copy.bsprite")] = m_files->files[kesto::String("scene_test.bsprite")];
    m_files->files[kesto::String("scene_copy.tga")] = m_files->files[kesto::String("scene_test.tga")];
    const kesto::String group = kesto::stream::StreamManager::GetMainGroup();
    SceneObject object;
    object.SetLoadOnDemand(true);
    // Null sprites only reserve the indices; the loading infos below say what each one loads when
    // it is played.
    const int first = object.AddSprite(nullptr);
    const int second = object.AddSprite(nullptr);
    object.SetSpriteLoadingInfo(first, {kesto::String("scene_test.bsprite"), group, -1});
    object.SetSpriteLoadingInfo(second, {kesto::String("scene_copy.bsprite"), group, -1});
    // More animations than sprites: the sprite let go is the one of the
    // animation left, not the loading info at that animation's index.
    object.AddAnimation(first, kIdle);
    object.AddAnimation(first, kWave);
    object.AddAnimation(second, kHop);
    object.CreateSpritePlayer();
    EXPECT_EQ(object.GetSprite(second), nullptr);

    // Animation 2 uses the second sprite, so playing it must load that one and hand it to the
    // player.
    object.PlayAnimation(2, true);
    ASSERT_NE(object.GetSprite(second), nullptr);
    EXPECT_EQ(object.GetPlayer()->GetSprite(), object.GetSprite(second));
    EXPECT_EQ(object.GetAnimationDuration(2), 264);

    // Changing to an animation of the first sprite lets the second go. The object held its only
    // use, so both the object's slot and the cache entry must be gone.
    object.PlayAnimation(0, false);
    EXPECT_EQ(object.GetSprite(second), nullptr) << "nobody else used it";
    EXPECT_FALSE(game::SpriteCache::GetInstance()->HasEntry(kesto::String("scene_copy.bsprite")));
    ASSERT_NE(object.GetSprite(first), nullptr);
    EXPECT_EQ(object.GetPlayer()->GetSprite(), object.GetSprite(first));
}

}  // namespace
