// The pond scenes over the shipped placeholder sprites (data/sprites/*.json
// drawn with the content tool's writer) on a headless GL context, with the
// shared generator seeded and the sounds recorded: the frogs, the insects,
// the pond's choice and the prize level; one frame of each scene is read
// back by pixels and kept as a PNG beside the test binary.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <functional>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "datarecords/entities/types/CMapTemplateEntity.h"
#include "datarecords/entities/types/CTemplateEntity.h"
#include "datarecords/tamsa/TamsaFile.h"
#include "datarecords/tamsa/testing/SceneFixture.h"
#include "game/actors/ParticleManager2D.h"
#include "game/core/graphics/SpriteCache.h"
#include "game/core/graphics/SpritePlayer.h"
#include "game/core/graphics/testing/GraphicsTestSupport.h"
#include "game/core/particles/ParticleMgr.h"
#include "game/core/particles/ParticleTemplate.h"
#include "game/minigames/lottery/Frog.h"
#include "game/minigames/lottery/FrogScene.h"
#include "game/minigames/lottery/Insect.h"
#include "game/minigames/lottery/PondSounds.h"
#include "game/minigames/lottery/PrizeLevelScene.h"
#include "game/minigames/lottery/PrizePresentation.h"
#include "master_libs/Kesto/core/Random.h"
#include "master_libs/Pellis/Sprite.h"
#include "master_libs/Pellis/SpriteBatch.h"
#include "platform/host/Screenshot.h"
#include "renderer/TextureLoader.h"
#include "renderer/gl/GLCalls.h"

namespace {

namespace gl = kesto::video::gl;
using game::Lottery::Frog;
using game::Lottery::FrogScene;
using game::Lottery::Insect;
using game::Lottery::PrizeLevelScene;
using game::Lottery::RewardObject;
using kesto::core::Vector2f;

// Expected coordinates in the tests are written out from this frame size: 480 and 320 are its
// halves, and 1010 is the width plus a margin of 50. Changing either constant means deriving those
// numbers again.
constexpr int kWidth = 960;
constexpr int kHeight = 640;

// Turns each sound command into one line of text in the log, so a test can compare both what was
// asked for and in which order. The two queries, GetLength and IsOtherMusicPlaying, give fixed
// answers and leave no entry.
class RecordedSounds : public game::Lottery::IPondSounds {
public:
    int Play(const char* file, bool loop) override {
        log.push_back(std::string(loop ? "loop " : "play ") + file);
        // Ids count up from 0 and go on across scenes within one test. Clearing the log does not
        // reset them, so "stop 0" names the first sound a test started.
        return next++;
    }
    void Stop(int id) override { log.push_back("stop " + std::to_string(id)); }
    void StopAll(float fade) override {
        // Fades are logged as whole tenths so that no float has to be formatted: a fade of 0.5
        // becomes "stop all 5". PauseGroups and ResumeGroups do the same after their mask.
        log.push_back("stop all " + std::to_string(static_cast<int>(fade * 10)));
    }
    void StopMusic(int ms) override { log.push_back("music off " + std::to_string(ms)); }
    void PlayMusic(const char* file) override { log.push_back(std::string("music ") + file); }
    void PauseGroups(unsigned mask, float fade) override {
        log.push_back("pause " + std::to_string(mask) + " " + std::to_string(static_cast<int>(fade * 10)));
    }
    void ResumeGroups(unsigned mask, float fade) override {
        log.push_back("resume " + std::to_string(mask) + " " + std::to_string(static_cast<int>(fade * 10)));
    }
    float GetLength(const char*) override { return length; }
    bool IsOtherMusicPlaying(const char*) const override { return false; }
    bool Has(const std::string& entry) const { return std::find(log.begin(), log.end(), entry) != log.end(); }

    std::vector<std::string> log;
    int next = 0;
    // The length reported for each file, whatever its name. A test may change it before it makes a
    // scene.
    float length = 0.5f;
};

// Compares each axis on its own, limit included, so the accepted area is a square of side 2 x
// within around b and not a circle.
bool Near(const Vector2f& a, const Vector2f& b, float within = 0.01f) {
    return std::fabs(a.x - b.x) <= within && std::fabs(a.y - b.y) <= within;
}

// Gives each test a frame of the fixed size, the drawn sprites in its in-memory files, a known
// random sequence and an empty sound log.
class PondScenesTest : public gametest::GraphicsTest {
protected:
    void SetUp() override {
        m_frameWidth = kWidth;
        m_frameHeight = kHeight;
        GraphicsTest::SetUp();
        // Copies the suite's drawings into this test's own files. m_files is used only once the
        // base SetUp has run.
        m_files->files.insert(s_sprites.files.begin(), s_sprites.files.end());
        // Each test starts from the same random sequence, so its outcome does not depend on which
        // tests ran before it. Tests that try several cases seed again for themselves.
        kesto::core::RandomSeedWith(7);
    }
    // Drawn once: the placeholder writer takes its time over big atlases.
    static void SetUpTestSuite() {
        // Each name is both the JSON file's name and the name the drawing is stored under. A scene
        // that comes to need another sprite needs its name added here.
        for (const char* name : {"frog_anim", "insects", "frogs_scene", "fx", "level1", "level2", "level3",
                                 "jumping_icons_2048"})
            gametest::PutDrawnSprite(s_sprites, std::string(LARK_SPRITE_DIR) + "/" + name + ".json", name);
    }
    // Filled once for the suite and copied by each SetUp. Tests should not write to it, since a
    // change would reach all later tests.
    static inline kestotest::MemoryFiles s_sprites;

    // Every frame of `ms` until `done` holds or `limit` ms passed; false then.
    template <class Done>
    static bool RunUntil(FrogScene& scene, int limit, Done done, int ms = 17) {
        // The update comes before the check, so done never sees the state the scene had on entry.
        // It is called once per frame, which lets callers count time inside it. The last step may
        // pass the limit: 5000 ms in steps of 17 makes 295 steps, or 5015 ms. The step must be
        // above zero, or the loop has no end of its own.
        for (int t = 0; t < limit; t += ms) {
            scene.Update(ms);
            if (done()) return true;
        }
        return false;
    }

    // The point the frog's first look-out tests for an insect of that speed.
    static Vector2f LookOutPoint(const Frog& frog, float speed) {
        // The time the look-out has to allow for: two animation durations added up, in
        // milliseconds.
        const int t = frog.GetAnimationDuration(-1) + frog.GetAnimationDuration(Frog::kTongueOut);
        // Speed is in units per second and t in milliseconds, hence the 0.001. At speed 200 and
        // 500 ms the insect covers 100 units.
        const float d = speed * static_cast<float>(t) * 0.001f;
        // Only the first look angle is used, and the distance is measured from the tongue's
        // position, not from the frog's base. The result is valid only until the frog moves or
        // takes new angles.
        const float angle = frog.GetLookAngles()[0];
        return frog.GetTonguePosition() + Vector2f(std::cos(angle), std::sin(angle)) * d;
    }

    // The frame drawn and read back, kept as `name` beside the binary.
    std::vector<unsigned char> DrawFrame(game::SpriteScene& scene, const std::string& name) {
        return DrawAndKeepFrame([&scene] { scene.Draw(); }, std::string(LARK_POND_SHOT_DIR) + "/" + name);
    }

    // Scenes take this by reference. As a member of the fixture it outlives the scenes that test
    // bodies keep as locals, so sounds stopped in their destructors are still recorded.
    RecordedSounds m_sounds;
};

// The screen particles over the shipped templates (data/levels/common.json)
// while it lives.
struct ScreenParticles {
    // Sets up in dependency order: the template factory, then the built scene under its file name,
    // then the manager that is given that name. Declare one of these ahead of any scene that uses
    // particles, so that it is destroyed after them.
    explicit ScreenParticles(kestotest::MemoryFiles& files) {
        ps::ParticleTemplate::Install();
        std::ifstream in(LARK_COMMON_SCENE);
        std::stringstream text;
        text << in.rdbuf();
        const std::string common = tamsa::testing::Build(text.str());
        files.files[kesto::String("common.btamsa")] = std::vector<std::uint8_t>(common.begin(), common.end());
        // The pointer is dropped on purpose: the manager is a singleton, and the destructor ends
        // it through DestroyInstance.
        new game::ParticleManager2D("common.btamsa");
    }
    ~ScreenParticles() {
        // Teardown runs backwards: the 2D manager goes before the particle manager below it, and
        // the factory is cleared last so that later tests start without one.
        game::ParticleManager2D::DestroyInstance();
        ps::ParticleMgr::DestroyInstance();
        tamsa::TamsaFile::SetPSTemplateFactory(nullptr);
    }
    // A copy would tear the same singletons down a second time, so copying is ruled out.
    ScreenParticles(const ScreenParticles&) = delete;
    ScreenParticles& operator=(const ScreenParticles&) = delete;
};

TEST_F(PondScenesTest, TheSceneSeatsThreeFrogsOnPadsAndStartsThePondsSound) {
    struct Case {
        int pondKind;
        const char* ambient;
    };
    // Kinds 0 to 2 each have a loop of their own. Kind 3 stands for a pond without one, where only
    // the stop of all effects may follow the wing sound.
    for (const Case& c : {Case{0, "loop sfx_amb_free_pond.mpc"}, Case{1, "loop sfx_amb_silver_pond.mpc"},
                          Case{2, "loop sfx_amb_golden_pond.mpc"}, Case{3, nullptr}}) {
        SCOPED_TRACE(c.pondKind);
        m_sounds.log.clear();
        FrogScene scene(c.pondKind, false, m_sounds);
        const float s = scene.GetUIScale();
        for (int i = 0; i < 3; ++i) {
            // The seats are 315 x s apart with the middle one on the screen's centre line. At a
            // scale of 1 the bases are x = 165, 480 and 795, all at y = 530.
            const Vector2f base(480.0f - 315.0f * s + 315.0f * s * static_cast<float>(i), 530.0f * s);
            EXPECT_TRUE(Near(scene.GetFrogBase(i), base));
            EXPECT_TRUE(Near(scene.GetPadBase(i), base));
            EXPECT_TRUE(Near(scene.GetFrog(i)->GetPosition(), base));
            // The phase is an angle within one turn, so frogs can bob out of step with each other.
            EXPECT_GE(scene.GetBobPhase(i), 0.0f);
            EXPECT_LT(scene.GetBobPhase(i), 6.28f);
        }
        // data/sprites/frog_anim.json: the mouth marker of the tongue's frames.
        EXPECT_TRUE(Near(scene.GetMouthOffset(), Vector2f(0.0f, -84.0f)));
        // The radius is a whole number with the fraction cut off, so the expected value must be
        // truncated in the same way and not rounded.
        EXPECT_EQ(scene.GetCatchRadius(), static_cast<int>(60.0f * s));
        ASSERT_NE(scene.GetInsect(), nullptr) << "the first insect flies from the start";
        EXPECT_EQ(scene.GetInsect()->GetScale(), s);
        EXPECT_GE(scene.GetInsectTimer(), 1000);
        EXPECT_LE(scene.GetInsectTimer(), 3000);
        // The wing sound, then every effect stopped and the pond's loop.
        const std::vector<std::string> start(m_sounds.log.begin() + 1, m_sounds.log.end());
        EXPECT_EQ(m_sounds.log.front(), "play sfx_dragonfly_loop.mpc");
        EXPECT_EQ(start.front(), "stop all 0");
        // The exact count matters as much as the entries: an additional sound at the start would
        // fail here.
        EXPECT_EQ(start.size(), c.ambient != nullptr ? 2u : 1u);
        if (c.ambient != nullptr) {
            EXPECT_EQ(start.back(), c.ambient);
        }
    }
}

// An effect in a frog's slot that notes its updates, where it is drawn and its end.
struct NotedEffect : game::SceneObject {
    // The offset goes in as the effect's own position, since that is where a frog's slot reads it
    // from. The sprite player is created first, before the position is set.
    NotedEffect(std::vector<std::string>& notes, Vector2f offset) : log(notes) {
        CreateSpritePlayer();
        SetPosition(offset);
    }
    // Written from the destructor, so the vector must outlive each effect that refers to it.
    ~NotedEffect() override { log.push_back("gone"); }
    void Update(int ms) override { log.push_back("update " + std::to_string(ms)); }
    void Draw() override {
        log.push_back("draw " + std::to_string(static_cast<int>(GetPosition().x)) + " " +
                      std::to_string(static_cast<int>(GetPosition().y)));
    }
    std::vector<std::string>& log;
};

// The five effect slots: each set one is updated with the frog; drawn, at
// the frog plus its offset times the frog's scale, only while the first is
// set; deleted with the frog.
TEST_F(PondScenesTest, AFrogsEffectSlotsLiveAndAreDrawnWithTheFrog) {
    // Declared outside the inner block, because the effects write to it while the scene is being
    // destroyed at the block's end.
    std::vector<std::string> log;
    {
        FrogScene scene(0, false, m_sounds);
        Frog& frog = *scene.GetFrog(1);
        frog.SetPosition(Vector2f(100.0f, 200.0f));
        frog.SetScale(2.0f);
        // With the frog at (100, 200) and a scale of 2, the offset (5, -10) becomes (10, -20),
        // which puts the effect at (110, 180).
        frog.SetEffect(3, std::make_unique<NotedEffect>(log, Vector2f(5.0f, -10.0f)));
        // One past the last slot. The frog takes ownership and has nowhere to keep the effect, so
        // it is destroyed at once and "gone" is logged before the first update.
        frog.SetEffect(Frog::kEffectSlots, std::make_unique<NotedEffect>(log, Vector2f()));  // no such slot
        frog.Update(16);
        frog.Draw();
        EXPECT_EQ(log, (std::vector<std::string>{"gone", "update 16"})) << "no draw without the first slot";
        log.clear();
        frog.SetEffect(0, std::make_unique<NotedEffect>(log, Vector2f(0.0f, 0.0f)));
        frog.Draw();
        // Slots are drawn in index order: slot 0 at the frog itself, then slot 3 at its scaled
        // offset.
        EXPECT_EQ(log, (std::vector<std::string>{"draw 100 200", "draw 110 180"}));
        // Drawing must leave the stored offset as it was. If the drawn position stayed in the
        // effect, the next frame would add the frog's position to it again.
        EXPECT_EQ(frog.GetEffect(3)->GetPosition(), Vector2f(5.0f, -10.0f)) << "its offset kept";
        EXPECT_EQ(frog.GetEffect(Frog::kEffectSlots), nullptr);
        log.clear();
    }
    // Two effects were still held, in slots 0 and 3. The rejected one was logged earlier, before
    // the log was cleared.
    EXPECT_EQ(log, (std::vector<std::string>{"gone", "gone"})) << "deleted with the frog";
}

TEST_F(PondScenesTest, FrogsIdleWithRandomAnimationsAndBobWithTheirPads) {
    FrogScene scene(0, false, m_sounds);
    const float s = scene.GetUIScale();
    std::set<int> idlePlayed;
    // 400 frames of 17 ms make 6.8 seconds for three frogs, enough for several idles to be picked.
    for (int step = 0; step < 400; ++step) {
        scene.Update(17);
        for (int i = 0; i < 3; ++i) {
            const Frog& frog = *scene.GetFrog(i);
            const game::ISceneObjectAction* action = frog.GetCurrentAction(0);
            // A frog that is busy with something else, such as catching the insect, does not
            // follow the rules checked below and is skipped for this frame.
            if (action == nullptr || action->GetId() != Frog::kIdleId) continue;
            const int animation = frog.GetCurrentAnimation();
            EXPECT_GE(animation, Frog::kIdleFirst);
            EXPECT_LE(animation, Frog::kIdleAbort);
            idlePlayed.insert(animation);
            // The height swings by 2 x s around the base and turns 0.002 radians per millisecond,
            // so one full swing takes about 3142 ms. With phase 0 and s = 1, the frog is 2 units
            // above its base after 785 ms. The bob is subtracted because y grows downwards.
            const float bob =
                2.0f * s * std::sin(scene.GetBobPhase(i) + static_cast<float>(scene.GetElapsed()) * 0.002f);
            EXPECT_TRUE(Near(frog.GetPosition(), scene.GetFrogBase(i) - Vector2f(0.0f, bob), 0.001f));
            // The pad is checked with the same bob as its frog. With a phase of its own it would
            // slide under the frog's feet.
            EXPECT_TRUE(
                Near(scene.GetPad(i)->GetPosition(), scene.GetPadBase(i) - Vector2f(0.0f, bob), 0.001f));
            for (const float angle : frog.GetLookAngles()) {
                // The angles cover one full turn, lower end included and upper end left out.
                EXPECT_GE(angle, -3.1416f);
                EXPECT_LT(angle, 3.1416f);
            }
        }
    }
    // The set holds distinct animations seen over all three frogs together, not for each frog.
    EXPECT_GE(idlePlayed.size(), 4u) << "the idles are picked at random";
}

TEST_F(PondScenesTest, AnInsectEntersFromAnEdgeAndHeadsIntoTheFlightArea) {
    // A scale of 1 and the whole frame give round numbers: the sides are 100 in from the left and
    // right edges, and the bottom lies at half the height, which keeps the insects above the
    // frogs.
    const game::Lottery::FlightArea area = game::Lottery::MakeFlightArea(1.0f, 0.0f, 0.0f, 960.0f, 640.0f);
    EXPECT_EQ(area.speed, 200);
    EXPECT_EQ(area.margin, 50);
    EXPECT_EQ(area.left, 100.0f);
    EXPECT_EQ(area.right, 860.0f);
    EXPECT_EQ(area.bottom, 320.0f);
    std::set<std::string> edges;
    // Twelve seeds give each of the three kinds four times, and are enough for each entry edge to
    // turn up.
    for (int seed = 1; seed <= 12; ++seed) {
        SCOPED_TRACE(seed);
        kesto::core::RandomSeedWith(seed);
        const int kind = seed % 3;
        Insect insect(kind, area, m_sounds);
        const Vector2f at = insect.GetPosition();
        // An insect starts exactly one margin outside the frame: x = -50, y = -50, or x = 960 + 50
        // = 1010. Whole numbers make the exact float comparison valid. An entry from below matches
        // no branch and fails the test.
        if (at.x == -50.0f && at.y >= area.top && at.y < area.bottom)
            edges.insert("left");
        else if (at.y == -50.0f && at.x >= area.left && at.x < area.right)
            edges.insert("top");
        else if (at.x == 1010.0f && at.y >= area.top && at.y < area.bottom)
            edges.insert("right");
        else
            ADD_FAILURE() << "entered at " << at.x << ", " << at.y;
        // Kind 0 flies at half the area's speed, the other kinds at the full 200.
        EXPECT_EQ(insect.GetSpeed(), kind == 0 ? 100.0f : 200.0f);

        // Outside, each step heads for the area's centre, margin to speed long,
        // taking its length / speed; the length estimate is within 7 %.
        const auto* flight = dynamic_cast<const game::Lottery::FlightAction*>(insect.GetCurrentAction(0));
        // Flying must be the first action in queue 0 straight after construction, with no update
        // needed.
        ASSERT_NE(flight, nullptr);
        const Vector2f step = flight->GetNextPosition() - flight->GetCurrentPosition();
        const Vector2f toCentre = Vector2f(480.0f, 210.0f) - flight->GetCurrentPosition();
        const float length = std::sqrt(step.x * step.x + step.y * step.y);
        // The planned length is recovered from the time: 500 ms at speed 200 is a step of 100. The
        // lower limit below is 49 and not the margin of 50, which leaves room for rounding.
        const float d = static_cast<float>(flight->GetTimeLeft()) * insect.GetSpeed() / 1000.0f;
        EXPECT_GE(d, 49.0f);
        EXPECT_LT(d, 200.0f);
        // For d = 100 the real distance may differ by 8: seven percent and one unit more for short
        // steps.
        EXPECT_NEAR(length, d, d * 0.07f + 1.0f);
        // The cross product is zero when the step and the way to the centre lie on one line. The
        // tolerance grows with the step's length, so at 600 units from the centre it allows a sine
        // of 0.01.
        EXPECT_NEAR(step.x * toCentre.y - step.y * toCentre.x, 0.0f, 0.01f * length * 600.0f)
            << "not towards the centre";
        // The cross product alone would also accept a step directly away from the centre. A
        // positive dot product rules that out.
        EXPECT_GT(step.x * toCentre.x + step.y * toCentre.y, 0.0f);
        // Facing: animation 1 only when the next x is strictly larger.
        EXPECT_EQ(insect.GetCurrentAnimation(), step.x > 0.0f ? 1 : 0);
    }
    EXPECT_EQ(edges.size(), 3u) << "the left, the top and the right edge";
    // Id 0 belongs to the first insect of the loop, whose destructor ran at the end of its pass.
    EXPECT_TRUE(m_sounds.Has("stop 0")) << "a going insect stops its wing sound";
}

TEST_F(PondScenesTest, TheFirstFrogThatCanCatchTheInsectEatsItOffItsTongue) {
    for (int slot = 0; slot < 3; ++slot) {
        SCOPED_TRACE(slot);
        // A seed for each slot keeps the look angles repeatable and still different from pass to
        // pass.
        kesto::core::RandomSeedWith(11 + slot);
        m_sounds.log.clear();
        FrogScene scene(1, false, m_sounds);
        for (int i = 0; i < 3; ++i) scene.Update(17);
        Insect* insect = scene.GetInsect();
        ASSERT_NE(insect, nullptr);
        // Parked on the slot's look-out point.
        const Vector2f point = LookOutPoint(*scene.GetFrog(slot), insect->GetSpeed());
        insect->SetPosition(point);
        // A move to the point where the insect already is, lasting a million milliseconds, holds
        // it still and replaces its own flight.
        insect->SetAction(new game::Lottery::GoToPoint(point, 1000000), 0);
        Frog* expected = nullptr;
        // The point is chosen for one slot, but a frog in an earlier slot may reach it too. The
        // expected eater is therefore the first one in slot order that can catch, which need not
        // be the frog of this pass.
        for (int i = 0; i < 3 && expected == nullptr; ++i)
            if (scene.GetFrog(i)->CanCatch(*insect)) expected = scene.GetFrog(i);
        ASSERT_NE(expected, nullptr);
        // A single millisecond lets the scene do its own search while positions hardly change from
        // those CanCatch was just asked about.
        scene.Update(1);
        EXPECT_EQ(insect->GetState(), Insect::kFlyingToFrog);
        for (int i = 0; i < 3; ++i) {
            const game::ISceneObjectAction* action = scene.GetFrog(i)->GetCurrentAction(0);
            // Compares two truth values, so it checks both ways: the eater has exactly four
            // actions queued, and the other two frogs do not have four.
            EXPECT_EQ(scene.GetFrog(i) == expected, scene.GetFrog(i)->GetActionCount(0) == 4)
                << "the idle, the tongue out and back and the recovery";
            ASSERT_NE(action, nullptr);
        }

        // While the tongue comes back, the insect rides its marker.
        int rides = 0;
        int wing = -1;
        ASSERT_TRUE(RunUntil(scene, 5000, [&] {
            // This test must come first. Once the insect is eaten the raw pointer is dangling, and
            // the lines below would read a deleted object.
            if (scene.GetInsect() == nullptr) return true;
            // Read again each frame, so that the last id is still known after the insect is gone
            // and its stop can be looked up in the log.
            wing = insect->GetSoundId();
            if (dynamic_cast<game::Lottery::RetrieveTongueWithObject*>(expected->GetCurrentAction(0)) !=
                    nullptr &&
                expected->GetMarkerCount() == 1) {
                // Counts the frames in which the position was really compared. Without the count,
                // the check could pass by never running.
                ++rides;
                EXPECT_TRUE(Near(insect->GetPosition(),
                                 expected->GetPosition() + expected->GetMarkerPos(0) * expected->GetScale(),
                                 0.01f));
            }
            return false;
        })) << "never eaten";
        EXPECT_GT(rides, 2);
        EXPECT_TRUE(m_sounds.Has("play sfx_frog_eating_dragonfly.mpc"));
        EXPECT_TRUE(m_sounds.Has("stop " + std::to_string(wing))) << "the wing sound goes with the insect";

        // The next one comes 1000 to 3000 ms later.
        int waited = 0;
        // The limit of 4000 ms lies above the longest wait, so a late insect is caught by the
        // range check below and not by the time limit. Counting is by whole frames, hence one
        // frame of slack at the upper end.
        ASSERT_TRUE(RunUntil(scene, 4000, [&] {
            waited += 17;
            return scene.GetInsect() != nullptr;
        }));
        EXPECT_GE(waited, 1000);
        EXPECT_LE(waited, 3000 + 17);
    }
}

TEST_F(PondScenesTest, AFrogPickedWhileItEatsStillEatsItsInsectAndOthersCome) {
    FrogScene scene(0, false, m_sounds);
    scene.Update(17);
    Insect* insect = scene.GetInsect();
    ASSERT_NE(insect, nullptr);
    Frog& frog = *scene.GetFrog(0);
    // Marks the insect as caught without waiting for the frog to notice it, which leaves the frog
    // free to be chosen in the middle of the catch.
    insect->FlyToFrog(frog);
    ASSERT_EQ(insect->GetState(), Insect::kFlyingToFrog);
    // Choosing replaces what the frog was doing. The caught insect must be cleared away by the
    // next update, otherwise the scene would keep a caught one for good and no other could come.
    scene.ChooseFrog(&frog);
    scene.Update(17);
    EXPECT_EQ(scene.GetInsect(), nullptr) << "the caught insect is gone, not left in the air";
    int waited = 0;
    EXPECT_TRUE(RunUntil(scene, 4000, [&] {
        waited += 17;
        return scene.GetInsect() != nullptr;
    }));
    EXPECT_LE(waited, 3000 + 17);
}

TEST_F(PondScenesTest, AJumpLastsItsDistanceTimesOnePointZeroSixSevenAndAtMost200Ms) {
    struct Case {
        float dx;  // from the frog to the target, past the art's 300 x s
        int distance;
        int duration;
        int direction;
    };
    // Durations are cut to whole milliseconds: 100 x 1.067 = 106.7 gives 106, and 187 gives 199.5
    // and so 199. 188 would give 200.6 and is the first distance held at 200. A negative dx yields
    // a positive distance with direction -1, while a dx of 0 counts as rightwards.
    for (const Case& c : {Case{100, 100, 106, 1}, Case{187, 187, 199, 1}, Case{188, 188, 200, 1},
                          Case{900, 900, 200, 1}, Case{0, 0, 0, 1}, Case{-150, 150, 160, -1}}) {
        SCOPED_TRACE(c.dx);
        FrogScene scene(0, false, m_sounds);
        const float s = scene.GetUIScale();
        Frog& frog = *scene.GetFrog(1);
        const Vector2f start = frog.GetPosition();
        // The jump's art covers the last 300 x s of the way, so the target is placed that much
        // further on. At s = 1, a dx of 100 aims 400 to the right and the frog itself moves 100.
        const float shift = c.dx < 0 ? -300.0f * s : 300.0f * s;
        const Vector2f target(start.x + c.dx + shift, start.y);
        frog.JumpToPoint(target);
        const game::Lottery::JumpTo* jump = nullptr;
        // Other actions run before the jump itself. Only the frog is updated here, so the scene
        // neither bobs it nor moves the insect.
        for (int t = 0; t < 4000 && jump == nullptr; t += 17) {
            frog.Update(17);
            jump = dynamic_cast<const game::Lottery::JumpTo*>(frog.GetCurrentAction(0));
        }
        ASSERT_NE(jump, nullptr);
        EXPECT_EQ(jump->GetDistance(), c.distance);
        EXPECT_EQ(jump->GetDuration(), c.duration);
        EXPECT_EQ(jump->GetDirection(), c.direction);
        EXPECT_FALSE(frog.CanCatch(*scene.GetInsect())) << "a jumping frog catches nothing";
        // Starts at one frame because the update that brought the jump to the front may already
        // have used part of it.
        int elapsed = 17;
        // The old pointer is only compared, never read, since the action may be deleted when it
        // ends. The limit of 1000 ms keeps a jump that never ends from hanging the test.
        while (frog.GetCurrentAction(0) == jump && elapsed < 1000) {
            frog.Update(17);
            elapsed += 17;
        }
        EXPECT_TRUE(Near(frog.GetPosition(), Vector2f(start.x + c.dx, start.y)))
            << "on the target, short of the art's part";
        // The jump may not end early, and may overrun by up to two frames because time is counted
        // in steps of 17 ms.
        EXPECT_GE(elapsed, c.duration);
        EXPECT_LE(elapsed, c.duration + 34);
    }
}

TEST_F(PondScenesTest, ChoosingAFrogSendsTheOthersAwayAndTheChosenShowsItsPrize) {
    struct Case {
        int chosen;
        int level;
        // The two frogs that were not chosen leave on opposite sides, the one in the lower slot to
        // the left. With frog 0 chosen, that makes slot 1 go left and slot 2 right.
        int leftLeaver;  // the slot that jumps out to the left
        int rightLeaver;
        int prizeAnimation;
        const char* jingle;
    };
    // The jingle has three grades but the frog's animation only two: levels 5 and 3 share the big
    // prize pose, and level 1 takes the small one.
    for (const Case& c : {Case{0, 5, 1, 2, Frog::kBigPrize, "play sfx_jingle_big_prize.mpc"},
                          Case{1, 3, 0, 2, Frog::kBigPrize, "play sfx_jingle_medium_prize.mpc"},
                          Case{2, 1, 0, 1, Frog::kSmallPrize, "play sfx_jingle_cheap_prize.mpc"}}) {
        SCOPED_TRACE(c.chosen);
        m_sounds.log.clear();
        FrogScene scene(2, false, m_sounds);
        const float s = scene.GetUIScale();
        EXPECT_EQ(scene.FindFrogAt(Vector2f(5.0f, 5.0f)), nullptr) << "a touch on no frog picks nothing";
        scene.Update(17);
        const Vector2f middle = scene.GetFrogBase(1);
        // A frog's position is at its base, so the touch is placed 40 x s higher, on its body.
        Frog* chosen = scene.FindFrogAt(scene.GetFrogBase(c.chosen) - Vector2f(0.0f, 40.0f * s));
        ASSERT_EQ(chosen, scene.GetFrog(c.chosen));
        // The level is given to both the frog and the scene before the choice is made, as the frog
        // picks its animation and the scene its jingle and effect.
        chosen->SetPrizeLevel(c.level);
        scene.SetPrizeLevel(c.level);
        scene.ChooseFrog(chosen);
        EXPECT_TRUE(chosen->IsChosen());
        // The pose changes within the call itself. No update has run since ChooseFrog.
        EXPECT_EQ(chosen->GetCurrentAnimation(), Frog::kChosenPose);

        // Taken before the first update after the choice, so the distances below are measured from
        // where the leavers sat.
        const Vector2f leftStart = scene.GetFrog(c.leftLeaver)->GetPosition();
        const Vector2f rightStart = scene.GetFrog(c.rightLeaver)->GetPosition();
        float leftMin = leftStart.x, rightMax = rightStart.x;
        bool effectAtFrog = false, effectFullScreen = false;
        ASSERT_TRUE(RunUntil(scene, 10000, [&] {
            // Only positions of a visible frog count, so moving a hidden one somewhere else cannot
            // pass as a jump off the screen.
            if (scene.GetFrog(c.leftLeaver)->IsVisible())
                leftMin = std::min(leftMin, scene.GetFrog(c.leftLeaver)->GetPosition().x);
            if (scene.GetFrog(c.rightLeaver)->IsVisible())
                rightMax = std::max(rightMax, scene.GetFrog(c.rightLeaver)->GetPosition().x);
            const game::MultiSpriteAnimatedObject* effect = scene.GetPrizeEffect();
            // Animation 0 is the stage that starts at the chosen frog. The tolerance of 3 units
            // leaves room for the frog's bobbing.
            if (scene.ArePrizeEffectsStarted() && effect->GetCurrentAnimation() == 0 &&
                Near(effect->GetPosition(), chosen->GetPosition(), 3.0f))
                effectAtFrog = true;
            // Animation 1 is the stage that covers the screen: drawn from the origin at four times
            // the interface scale.
            if (effect->GetCurrentAnimation() == 1 && Near(effect->GetPosition(), Vector2f(0.0f, 0.0f)) &&
                effect->GetScale() == 4.0f * s)
                effectFullScreen = true;
            return effectFullScreen && chosen->GetCurrentAnimation() == c.prizeAnimation;
        })) << "the prize never showed";
        // The middle frog shows its prize as the second one takes off.
        for (int t = 0; t < 1500; t += 17) scene.Update(17);
        // A further 1500 ms have passed by now, so the prize pose has to last and not fall back to
        // idling.
        EXPECT_EQ(chosen->GetCurrentAnimation(), c.prizeAnimation) << "held";
        EXPECT_FALSE(scene.GetFrog(c.leftLeaver)->IsVisible());
        EXPECT_FALSE(scene.GetFrog(c.rightLeaver)->IsVisible());
        EXPECT_LT(leftMin, leftStart.x - 100.0f) << "out to the left";
        EXPECT_GT(rightMax, rightStart.x + 100.0f) << "out to the right";
        // Counts the frogs that have gone, not those remaining: two here, with one still in view.
        EXPECT_EQ(scene.GetFrogsLeft(), 2);
        EXPECT_TRUE(chosen->IsKissAnimFinished());
        EXPECT_EQ(effectAtFrog, c.level == 5) << "the big prize's effect starts at the frog";
        // The seats changed places: the chosen frog keeps its slot, now in the middle.
        EXPECT_EQ(scene.GetFrog(c.chosen), chosen);
        // The exchange moves the base stored for the slot, while slot numbers stay tied to their
        // frogs. Code that takes slot 1 for the middle seat is wrong after a choice.
        EXPECT_TRUE(Near(scene.GetFrogBase(c.chosen), middle));
        // The bob of up to 2 x s is still running, so the position can only match within that.
        EXPECT_TRUE(Near(chosen->GetPosition(), middle, 2.0f * s + 0.01f))
            << "the chosen frog sits in the middle";
        // The jingle once its prize animation starts, after the sounds fade.
        const auto jingle = std::find(m_sounds.log.begin(), m_sounds.log.end(), c.jingle);
        ASSERT_NE(jingle, m_sounds.log.end());
        // Two entries must stand before the jingle, or stepping back by two would leave the log.
        ASSERT_GE(jingle - m_sounds.log.begin(), 2);
        EXPECT_EQ(*(jingle - 2), "stop all 5");
        EXPECT_EQ(*(jingle - 1), "music off 300");
        // One of two kiss sounds is picked at random, so either will do.
        EXPECT_TRUE(m_sounds.Has("play sfx_frog_kiss_1.mpc") || m_sounds.Has("play sfx_frog_kiss_2.mpc"));
    }
}

TEST_F(PondScenesTest, ThePrizeLevelZoomsWithTheStageMarkerCentredAndFitsThePrize) {
    struct Case {
        int step;  // ms
        float zoom;
        bool zooming;
    };
    // The screen particles over the shipped templates: only the golden pond has stars.
    const ScreenParticles particles(*m_files);
    EXPECT_NE(PrizeLevelScene(200.0f, 160.0f, 2, false, m_sounds).GetStars(), nullptr) << "PS026 stars";

    PrizeLevelScene scene(200.0f, 160.0f, 0, false, m_sounds);
    const float s = scene.GetUIScale();
    // Without stars there is a null pointer, not an idle object, so callers have to check before
    // use.
    EXPECT_EQ(scene.GetStars(), nullptr);
    scene.PlayLoopedAnimation(1);
    scene.ShowPrize(nullptr, 500, 6, 5);
    // ShowPrize creates the reward object but does not start its animation. Until this call there
    // is no icon to measure.
    scene.GetRewardObject()->PlayAnimation(0, true);
    scene.StartZoom();
    // The zoom runs evenly from 1.1 to 1.4, which at any moment is 1.4 - 0.3 x time left / 2000.
    scene.AnimateZoom(1.1f, 1.4f, 2000);
    EXPECT_TRUE(m_sounds.Has("play sfx_zoom_to_prize.mpc"));
    EXPECT_TRUE(scene.IsZooming());
    // The steps add up to 1, 1000, 1999, 2000 and 2017 ms. They cover the first step, the midpoint
    // at 1.25, the last millisecond before the end, the exact end, where zooming turns false, and
    // a frame after it, where the zoom stays put.
    for (const Case& c :
         {Case{1, 1.4f - 0.3f * 1999.0f / 2000.0f, true}, Case{999, 1.25f, true},
          Case{999, 1.4f - 0.3f / 2000.0f, true}, Case{1, 1.4f, false}, Case{17, 1.4f, false}}) {
        scene.Update(c.step);
        EXPECT_NEAR(scene.GetZoom(), c.zoom * s, 1e-4f);
        EXPECT_EQ(scene.IsZooming(), c.zooming);
        const game::MultiSpriteAnimatedObject& stage = scene.GetBackground();
        const float m = scene.GetZoom();
        // As the stage grows its position has to move, so that its marker stays on the frame's
        // centre. Scaling alone would push the marker away from there.
        EXPECT_TRUE(Near(stage.GetPosition() + stage.GetMarkerPos(0) * m, Vector2f(480.0f, 320.0f)));
        EXPECT_EQ(stage.GetScale(), m);
        // The coins' icon inside the box above the marker.
        kesto::core::Rectf icon;
        scene.GetRewardObject()->GetPlayer()->GetScreenRect(icon);
        // The box is 200 by 160, scaled with the zoom, centred sideways, with its lower edge 20
        // below the centre. At m = 1 it spans x from 380 to 580 and y from 180 to 340. Half a unit
        // is allowed for rounding.
        EXPECT_GE(icon.min.x, 480.0f - 100.0f * m - 0.5f);
        EXPECT_LE(icon.max.x, 480.0f + 100.0f * m + 0.5f);
        EXPECT_GE(icon.min.y, 320.0f + 20.0f * m - 160.0f * m - 0.5f);
        EXPECT_LE(icon.max.y, 320.0f + 20.0f * m + 0.5f);
    }
    ASSERT_NE(scene.GetSparkleLoop(), nullptr);
    EXPECT_EQ(scene.GetSparkleLoop()->GetScale(), 4.0f * s);
    EXPECT_EQ(scene.GetSparkleBurst()->GetCurrentAnimation(), 0);

    // A tiny box fits the icon at ten times at most.
    PrizeLevelScene large(5000.0f, 5000.0f, 1, true, m_sounds);
    large.PlayLoopedAnimation(0);
    large.ShowPrize(nullptr, 1, 7, 1);
    large.Update(17);
    // A box of 5000 by 5000 is far larger than the icon, so an unlimited fit would go beyond this.
    // The scale has to stop at exactly 10.
    EXPECT_EQ(large.GetRewardObject()->GetScale(), 10.0f);
}

TEST_F(PondScenesTest, TheRewardObjectShowsAJumpingIconOrTheEntitysIcon) {
    CTemplateEntity item;
    item.SetSprite("sprites/minigames/insects.sprite");
    // Animation numbers arrive as text and may be hexadecimal or decimal: "0x3" is read as 3, and
    // the building's "12" as 12.
    item.SetAnimation("0x3");
    CMapTemplateEntity building;
    building.SetSprite("sprites/minigames/insects.sprite");
    building.SetAnimation("12");
    struct Case {
        const CTemplateEntity* entity;
        int type;
        const char* sprite;  // null: none
        int animation;
    };
    // Types 5, 6, 7 and 9 take a fixed icon from the shared sheet, even when an entity is given.
    // Types 1, 4 and 8 use the entity's own sprite and animation. Type 2 without an entity, and
    // type 0 even with one, end up with no sprite.
    for (const Case& c :
         {Case{nullptr, 5, "jumping_icons_2048.bsprite", 5}, Case{&item, 6, "jumping_icons_2048.bsprite", 2},
          Case{nullptr, 7, "jumping_icons_2048.bsprite", 26},
          Case{&item, 9, "jumping_icons_2048.bsprite", 11}, Case{&item, 1, "insects.bsprite", 3},
          Case{&item, 8, "insects.bsprite", 3}, Case{&building, 4, "insects.bsprite", 12},
          Case{nullptr, 2, nullptr, 0}, Case{&item, 0, nullptr, 0}}) {
        SCOPED_TRACE(c.type);
        RewardObject reward(c.entity, 10, c.type);
        // The player exists in each case, even without a sprite, so callers may reach through it
        // and need to test only the sprite.
        ASSERT_NE(reward.GetPlayer(), nullptr);
        EXPECT_EQ(reward.GetCurrentAnimation(), -1) << "the owner starts it";
        // The object knows its icon as animation 0. The player's own number, checked at the end,
        // is the one from the sprite sheet.
        reward.PlayAnimation(0, true);
        if (c.sprite == nullptr) {
            EXPECT_EQ(reward.GetPlayer()->GetSprite(), nullptr);
            // With no sprite there is no resource name or animation to compare.
            continue;
        }
        ASSERT_NE(reward.GetPlayer()->GetSprite(), nullptr);
        EXPECT_EQ(static_cast<kesto::Pellis::Sprite*>(reward.GetSprite(0))->GetResourceName(),
                  kesto::String(c.sprite));
        EXPECT_EQ(reward.GetPlayer()->GetAnim(), c.animation);
    }
}

TEST_F(PondScenesTest, ThePondFrameShowsThreeFrogsOnTheirPadsAndAnInsect) {
    FrogScene scene(0, false, m_sounds);
    scene.PlayLoopedAnimation(0);
    // Insects start outside the frame, so the scene runs until this one is at least 40 units
    // inside and above y = 300, clear of the frogs, where only the pond lies behind it.
    ASSERT_TRUE(RunUntil(scene, 3000, [&] {
        const Insect* insect = scene.GetInsect();
        return insect != nullptr && insect->GetPosition().x > 40.0f && insect->GetPosition().x < 920.0f &&
               insect->GetPosition().y > 40.0f && insect->GetPosition().y < 300.0f;
    }));
    const float s = scene.GetUIScale();
    const std::vector<unsigned char> frame = DrawFrame(scene, "pond_scene.png");
    // data/sprites/frogs_scene.json and frog_anim.json, insects.json: the
    // free pond's water, the pads' green at their rims, each frog's body.
    EXPECT_TRUE(FrameShows(frame, 60, 60, 0x2f, 0x6f, 0x8f)) << "no pond";
    for (int i = 0; i < 3; ++i) {
        const Frog& frog = *scene.GetFrog(i);
        const Vector2f pad = scene.GetPad(i)->GetPosition();
        EXPECT_TRUE(FrameShows(frame, static_cast<int>(pad.x - 100.0f * s), static_cast<int>(pad.y), 0x2f,
                               0x8f, 0x3f))
            << "no pad " << i;
        const Vector2f body = frog.GetPosition() - Vector2f(30.0f * s, 20.0f * s);
        // The frame is read back with its bottom row first, at four bytes per pixel. Screen y
        // therefore becomes row 639 - y, so y = 0 is found in row 639.
        const unsigned char* p =
            &frame[(static_cast<std::size_t>(kHeight - 1 - static_cast<int>(body.y)) * kWidth +
                    static_cast<int>(body.x)) *
                   4];
        // Green has to lead red and blue by more than 30. A difference, unlike an exact colour,
        // also holds on the shaded parts of the body.
        EXPECT_GT(p[1], p[0] + 30) << "no green frog " << i;
        EXPECT_GT(p[1], p[2] + 30) << "no green frog " << i;
    }
    const Vector2f at = scene.GetInsect()->GetPosition();
    const unsigned char* q = &frame[(static_cast<std::size_t>(kHeight - 1 - static_cast<int>(at.y)) * kWidth +
                                     static_cast<int>(at.x)) *
                                    4];
    // The insect's own colours vary, so the check is only that the pixel at its position is no
    // longer the pond's colour. The bytes read through q are used for the failure message.
    EXPECT_FALSE(FrameShows(frame, static_cast<int>(at.x), static_cast<int>(at.y), 0x2f, 0x6f, 0x8f))
        << "no insect over the pond at " << at.x << ", " << at.y << ": " << int(q[0]) << " " << int(q[1])
        << " " << int(q[2]);
}

TEST_F(PondScenesTest, ThePrizeLevelFrameShowsTheStageAndThePrize) {
    PrizeLevelScene scene(200.0f, 160.0f, 1, false, m_sounds);
    scene.PlayLoopedAnimation(2);
    scene.ShowPrize(nullptr, 50, 7, 5);
    scene.GetRewardObject()->PlayAnimation(0, true);
    scene.StartZoom();
    scene.AnimateZoom(1.1f, 1.4f, 500);
    // 36 frames of 17 ms make 612 ms, past the zoom's 500, so the picture shows the final size.
    for (int t = 0; t < 600; t += 17) scene.Update(17);
    const std::vector<unsigned char> frame = DrawFrame(scene, "prize_level.png");
    // data/sprites/level3.json: the big stage all round; the rubies' icon
    // (data/sprites/jumping_icons_2048.json) above the centre.
    kesto::core::Rectf icon;
    scene.GetRewardObject()->GetPlayer()->GetScreenRect(icon);
    EXPECT_GT(icon.max.x - icon.min.x, 100.0f) << "the prize is fitted to the box";
    int stage = 0, prize = 0;
    for (int y = 0; y < kHeight; y += 8)
        for (int x = 0; x < kWidth; x += 8) {
            // The icon's area is taken 4 pixels smaller on each side, so that blended pixels at
            // its edge are not counted as prize.
            const bool inIcon =
                x > icon.min.x + 4 && x < icon.max.x - 4 && y > icon.min.y + 4 && y < icon.max.y - 4;
            // The sparkles add a little light over everything.
            const unsigned char* p = &frame[(static_cast<std::size_t>(kHeight - 1 - y) * kWidth + x) * 4];
            // Red and blue must lead green. Light added evenly to all channels leaves these
            // differences as they are, so sparkles do not hide the stage.
            const bool stageColour = p[0] > p[1] + 40 && p[2] > p[1] + 30;
            if (!inIcon && stageColour) ++stage;
            if (inIcon && !stageColour) ++prize;
        }
    // Sampling each eighth pixel gives 120 x 80 = 9600 points, so 6000 is well over half the
    // screen. The icon and bright effects take up some of the rest.
    EXPECT_GT(stage, 6000) << "the stage fills the screen";
    EXPECT_GT(prize, 100) << "no prize in its box";
}

}  // namespace

namespace {

using game::Lottery::PrizePresentation;

// A purge of the sprite cache (the lottery's suspend runs one) keeps every
// sprite a living scene draws: the scene goes on updating and drawing them.
TEST_F(PondScenesTest, APurgeOfTheSpriteCacheKeepsEverySpriteALivingSceneDraws) {
    struct Case {
        const char* name;
        std::function<std::function<void()>()> make;  // the scene made; its frame step
        std::vector<const char*> kept;
    };
    // The owners live outside the cases because the frame steps refer to them. Only one is filled
    // at a time.
    std::unique_ptr<FrogScene> frogs;
    std::unique_ptr<PrizeLevelScene> level;
    std::unique_ptr<PrizePresentation> preview;
    const std::vector<Case> cases = {
        {"the pond after a frog is chosen",
         [&] {
             frogs = std::make_unique<FrogScene>(1, false, m_sounds);
             frogs->Update(17);
             Frog* chosen = frogs->GetFrog(1);
             chosen->SetPrizeLevel(5);
             frogs->SetPrizeLevel(5);
             frogs->ChooseFrog(chosen);
             // The returned step runs after this lambda has ended, so it may use only what lives
             // in the test body, such as frogs. Using the local chosen in it would leave a
             // dangling reference.
             return std::function<void()>([&] {
                 frogs->Update(17);
                 frogs->Draw();
             });
         },
         {"fx.bsprite", "frog_anim.bsprite", "frogs_scene.bsprite", "insects.bsprite"}},
        {"the prize level",
         [&] {
             level = std::make_unique<PrizeLevelScene>(200.0f, 160.0f, 1, false, m_sounds);
             level->PlayLoopedAnimation(1);
             level->ShowPrize(nullptr, 500, 6, 5);
             level->GetRewardObject()->PlayAnimation(0, true);
             level->StartZoom();
             return std::function<void()>([&] {
                 level->Update(17);
                 level->Draw();
             });
         },
         {"fx.bsprite", "jumping_icons_2048.bsprite", "level2.bsprite"}},
        {"a pond's prize preview",
         [&] {
             preview = std::make_unique<PrizePresentation>(kesto::core::Rectf(100.0f, 100.0f, 220.0f, 200.0f),
                                                           1.0f, 2, "", 7, m_sounds);
             return std::function<void()>([&] {
                 preview->Update(17);
                 preview->Draw();
             });
         },
         {"fx.bsprite", "jumping_icons_2048.bsprite"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The scene is made only here, so no sprite of a later case is in use while this one is
        // checked.
        const std::function<void()> frame = c.make();
        // Ten frames make sure the scene is up and drawing before the purge.
        for (int i = 0; i < 10; ++i) frame();
        game::SpriteCache::GetInstance()->PurgeUnused();
        kesto::video::TextureLoader::GetInstance()->PurgeUnused();
        for (const char* name : c.kept)
            EXPECT_TRUE(game::SpriteCache::GetInstance()->HasEntry(kesto::String(name))) << name;
        // These 200 frames, 3.4 seconds of scene time, take the scene through later animations
        // that use the sprites after the purge. A sprite dropped too early would show here, even
        // if its cache entry looked right.
        for (int i = 0; i < 200; ++i) frame();
        // Resetting all three is harmless, as the two that this case did not make are empty. The
        // step in frame must not be called after this.
        frogs.reset();
        level.reset();
        preview.reset();
        // Once the scene is gone nothing holds them.
        game::SpriteCache::GetInstance()->PurgeUnused();
        // The opposite check proves that the scene was what held the entries. Without it, a purge
        // that removes nothing would pass the first one.
        for (const char* name : c.kept)
            EXPECT_FALSE(game::SpriteCache::GetInstance()->HasEntry(kesto::String(name))) << name;
    }
}

TEST_F(PondScenesTest, EachPrizePreviewLoopsThroughItsFivePhasesWithItsBursts) {
    struct Case {
        int pond;
        const char* particles;
        const char* sound;
    };
    const Case cases[] = {
        {0, "", "play sfx_map_prize_presentation_free.mpc"},
        {1, "PS027 stars_small", "play sfx_map_prize_presentation_silver.mpc"},
        {2, "PS026 stars", "play sfx_map_prize_presentation_gold.mpc"},
    };
    const ScreenParticles particles(*m_files);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pond);
        m_sounds.log.clear();
        PrizePresentation preview(kesto::core::Rectf(100.0f, 100.0f, 220.0f, 200.0f), 1.0f, c.pond,
                                  c.particles, 7, m_sounds);
        // When each phase began, by frames of 10 ms.
        int began[5] = {0, -1, -1, -1, -1};
        int t = 0;
        float halfGrown = -1.0f;
        int burstsSeen = 0;
        const game::ParticleSystem2D* lastBurst = nullptr;
        // Runs one whole cycle: until the splash phase comes round again after a shrink has been
        // seen. The 20 seconds only stop a preview that gets stuck.
        while (t < 20000 && !(preview.GetPhase() == PrizePresentation::kSplash && began[4] >= 0)) {
            const int before = preview.GetPhase();
            // Steps of 10 ms divide all the phase lengths checked below, so those can be compared
            // exactly. A phase due at 0 ms can first be seen at 10.
            preview.Update(10);
            t += 10;
            if (preview.GetPhase() != before) {
                int& first = began[preview.GetPhase()];
                // Each phase keeps the time of its first start, except waiting, which takes the
                // latest one. Waiting is also the opening phase, recorded as 0, and that value
                // must be replaced by the pause after the shrink.
                first = first < 0 || preview.GetPhase() == PrizePresentation::kWaiting ? t : first;
                if (preview.GetPhase() == PrizePresentation::kHolding) {
                    EXPECT_EQ(7, preview.GetPreferredPrizeId())
                        << "the preferred prize until the first shrink";
                }
            }
            // 200 ms is half of the 400 ms of growing, so an even growth stands at 0.5 of a full
            // scale of 1.
            if (preview.GetPhase() == PrizePresentation::kGrowing && t - began[2] == 200)
                halfGrown = preview.GetScale();
            // A burst is recognised by a change of pointer. The old one is only compared, never
            // used, since it is replaced by the new one.
            if (preview.GetParticles() != lastBurst) {
                lastBurst = preview.GetParticles();
                ++burstsSeen;
            }
        }
        // 0, 500 and 1000 ms: the free splash starts with the first update.
        EXPECT_EQ(std::max(PrizePresentation::FirstDelay(c.pond), 10), began[1]);
        EXPECT_EQ(c.sound, m_sounds.log.front());
        EXPECT_GT(began[2], began[1]) << "the splash plays out first";
        EXPECT_EQ(400, began[3] - began[2]);
        EXPECT_EQ(5000, began[4] - began[3]);
        EXPECT_NEAR(0.5f, halfGrown, 0.01f);
        EXPECT_EQ(-1, preview.GetPreferredPrizeId()) << "any prize after the first shrink";
        // Index 0 now holds the start of the second wait, which makes this the length of the
        // shrink: 200 ms.
        EXPECT_EQ(200, began[0] - began[4]);
        // The loop stopped on the frame in which the second splash began, so t is that moment.
        // From growing to this point a cycle takes 400 + 5000 + 200 + 1500 = 7100 ms.
        EXPECT_EQ(1500, t - began[0]) << "the pause before the next splash";
        // A burst after the splash and after the shrink, each one replacing the last.
        EXPECT_EQ(*c.particles != '\0' ? 2 : 0, burstsSeen);
        // Asking for prize 7 finds nothing to show here, so the preview falls back to energy and
        // never goes without a prize.
        EXPECT_EQ(game::Lottery::kEnergy, preview.GetPrize().type)
            << "nothing else fits without reward tables";
    }
}

}  // namespace
