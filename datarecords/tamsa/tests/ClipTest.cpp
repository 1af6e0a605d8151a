/*
 * Checks how a clip's keys drive an entity's position, rotation and number params as its time
 * moves. Scenes are built from JSON, loaded into a PlayerFile, then taken through InitAllEntities
 * and PostInitAllEntities, after which the clips are bound and applied at their start. The tests
 * then move the time by Advance, SetTime, SetFrame or Update and compare the transform, the param
 * values and the names reported through TouchParam. Later tests load scenes into further
 * namespaces, where the current namespace decides which entities a lookup by name finds.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "datarecords/tamsa/Clip.h"
#include "datarecords/tamsa/Entity.h"
#include "datarecords/tamsa/NameSpace.h"
#include "datarecords/tamsa/Path.h"
#include "datarecords/tamsa/TamsaFile.h"
#include "datarecords/tamsa/testing/SceneFixture.h"
#include "master_libs/Kesto/Application.h"
#include "master_libs/Kesto/NullApplication.h"
#include "master_libs/Kesto/System.h"

namespace tamsa {
namespace {

using testing::Build;
using testing::LoadBytes;
using Vector = kesto::core::TVector3D<float>;
using kesto::core::Quaternion;

// An entity that records the params its clip changed.
class PlayerEntity : public Entity {
public:
    explicit PlayerEntity(const Template* entityTemplate) : Entity(entityTemplate) {}
    // Names are kept in the order reported, repeats included, so a test clears the list before the
    // step it wants to observe.
    void TouchParam(const kesto::String& name) override { touched.push_back(name.c_str()); }
    std::vector<std::string> touched;
};

// Makes each entity of the file a PlayerEntity, which the static_cast in ClipTest::Get relies on.
class PlayerFile : public TamsaFile {
public:
    Entity* CreateEntity(const Template* entityTemplate) override { return new PlayerEntity(entityTemplate); }
};

// The application whose frame time entities advance by.
using FrameApp = kesto::NullApplication;

// Frame rate 10: frame f is at f × 100 ms.
const char* const kClipScene = R"({
  "templates": [{"id": 1, "name": "Actor"}],
  "folders": [{"children": [
    {"entity": {"template": 1, "id": 1, "name": "mover", "clip": {"id": 50, "start": 0, "end": 30}, "params": [
      {"name": "tint", "kind": "floats", "values": [{"value": [0, 0, 0, 0]}, {"value": [0, 0, 0, 0]}]},
      {"name": "Glow", "kind": "double", "values": [{"value": 0}, {"value": 0}]},
      {"name": "count", "kind": "int", "values": [{"value": 0}]},
      {"name": "untracked", "kind": "double", "values": [{"value": 7}]}]}},
    {"entity": {"template": 1, "id": 2, "name": "shimmer", "clip": {"id": 51, "start": 0, "end": 10}, "params": [
      {"name": "tint", "kind": "floats", "values": [{"value": [0, 0, 0, 0]}]}]}},
    {"entity": {"template": 1, "id": 3, "name": "curve", "clip": {"id": 52, "start": 0, "end": 30}}},
    {"clip": {"id": 50, "name": "walk", "frame_rate": 10, "frame_count": 30,
      "position_keys": [[0, 0, 0, 0], [10, 10, 0, 0], [20, 10, 10, 0]],
      "rotation_keys": [[0, 0, 0, 0, 1], [10, 0, 0, 0.70710678, 0.70710678]],
      "tracks": [
        {"name": "TINT", "keys": [
          {"frame": 0, "kind": "floats", "values": [{"value": [0, 0, 0, 0]}, {"value": [0, 0, 0, 0]}, {"value": [9]}]},
          {"frame": 10, "kind": "floats", "values": [{"value": [1, 2, 3, 4]}, {"value": [10, 10, 10, 10]},
                                                    {"value": [9]}]}]},
        {"name": "glow", "keys": [{"frame": 0, "kind": "double", "values": [{"value": 1}]},
                                  {"frame": 20, "kind": "double", "values": [{"value": 3}]}]},
        {"name": "count", "keys": [{"frame": 0, "kind": "int", "values": [{"value": 5}]}]}]}},
    {"clip": {"id": 51, "name": "shimmer", "frame_rate": 10, "frame_count": 10, "tracks": [
      {"name": "tint", "keys": [{"frame": 0, "kind": "floats", "values": [{"value": [0, 0, 0, 0]}]},
                                {"frame": 10, "kind": "floats",
                                 "values": [{"value": [0.0008, 0.0008, 0.0008, 0.0008]}]}]}]}},
    {"clip": {"id": 52, "name": "curve", "frame_rate": 10, "frame_count": 30,
      "position_keys": [[0, 0, 0, 0], [10, 1, 0, 0], [20, 3, 0, 0], [30, 10, 0, 0]],
      "rotation_keys": [[0, 0, 0, 0, 1], [10, 0, 0, 0.70710678, 0.70710678], [20, 0, 0, 1, 0],
                        [30, 0, 0, 0.70710678, -0.70710678]]}}]}]
})";

// Each test loads its own copy of kClipScene, so a test may change key kinds and values in the
// clips without affecting another.
class ClipTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure in SetUp makes gtest skip the test body, so the tests can use the
        // entities without checking the load again.
        ASSERT_TRUE(LoadBytes(file, Build(kClipScene)));
        ASSERT_TRUE(file.InitAllEntities());
        ASSERT_TRUE(file.PostInitAllEntities());
    }
    // A test may register an application that is its own local variable, gone by now, while
    // kesto::System lives on; hence the reset after each test.
    void TearDown() override { kesto::System::ResetForTests(); }

    // Searches the current namespace, so the same name gives another entity after
    // SetCurrentNameSpace. The name must exist there: the result is dereferenced unchecked.
    PlayerEntity& Get(const char* name) {
        return *static_cast<PlayerEntity*>(file.GetNameSpace()->entities.FindByName(name));
    }
    Clip& GetClip(const char* name) { return *file.GetNameSpace()->clips.FindByName(name); }
    // Points into the param's own component, so the floats must be read before the param is
    // released. Neither the param's name nor the index is checked.
    const float* Floats(const char* entity, const char* param, std::size_t index) {
        return Get(entity).FindParam(param)->GetComponents()[index].GetFloats();
    }
    double Double(const char* entity, const char* param, std::size_t index) {
        return Get(entity).FindParam(param)->GetComponents()[index].GetDouble();
    }

    PlayerFile file;
};

// The lookup gives the last key at or before the time, or -1 when there is none. With keys at 100,
// 200, 200 and 400, time 199 gives key 0, while 200 gives key 2, the later of the two equal ones.
TEST(TrackTest, FindStartKeyFrame) {
    TTrack<TKeyFrame<float>> track;
    // One hint variable is passed to every lookup, first on the empty track and then through the
    // rising times of the table.
    int hint = 0;
    EXPECT_EQ(-1, track.FindStartKeyFrameIdx(0, hint));
    track.SetKeyFrameCount(4);
    for (const auto& key : track.keys) {
        EXPECT_EQ(0u, key.time);
        EXPECT_EQ(static_cast<std::uint32_t>(TKeyFrame<float>::LINEAR), key.kind);
    }
    const std::uint32_t times[] = {100, 200, 200, 400};
    for (int i = 0; i < 4; ++i) track.keys[i].time = times[i];
    const struct {
        std::uint32_t time;
        int index;
    } cases[] = {{0, -1}, {99, -1}, {100, 0}, {150, 0}, {199, 0}, {200, 2}, {399, 2}, {400, 3}, {5000, 3}};
    for (const auto& c : cases) EXPECT_EQ(c.index, track.FindStartKeyFrameIdx(c.time, hint)) << c.time;
}

TEST_F(ClipTest, BindingAndRangeAfterInit) {
    const Entity::ClipData& data = *Get("mover").GetClipData();
    EXPECT_EQ(&GetClip("walk"), data.clip);
    EXPECT_EQ(0u, data.start);
    // Frame 30 at 10 frames per second is 30 × 100 ms.
    EXPECT_EQ(3000u, data.end);
    EXPECT_EQ(0u, data.time);
    // Number params with a track of their name, in any letter case; not the
    // int param, nor the one without a track.
    ASSERT_EQ(2u, data.bindings.size());
    EXPECT_EQ(Get("mover").FindParam("tint"), data.bindings[0].param);
    EXPECT_EQ(GetClip("walk").FindValueTrack("tint"), data.bindings[0].track);
    // The param is named "Glow" and the track "glow"; the lookup by "glow" has to find the param
    // all the same.
    EXPECT_EQ(Get("mover").FindParam("glow"), data.bindings[1].param);

    // Applied at the start by PostInit: the first keys.
    EXPECT_EQ(1.0, Double("mover", "Glow", 0));
    EXPECT_EQ(0.0, Double("mover", "Glow", 1));  // keys with one component set only the first
    // The tint param was applied too, but its first key holds the zeros it already had, so only
    // Glow, going from 0 to 1, is reported.
    EXPECT_EQ((std::vector<std::string>{"Glow"}), Get("mover").touched);
    EXPECT_EQ(7.0, Double("mover", "untracked", 0));
    // Starting from -1 shows that the call really wrote the 0. Had the int param been bound to its
    // track, it would read 5.
    std::int32_t count = -1;
    EXPECT_TRUE(Get("mover").GetParamInt("count", count));
    EXPECT_EQ(0, count);

    // Another clip replaces the bindings with its own.
    Get("mover").SetClip(&GetClip("shimmer"));
    EXPECT_EQ(51u, Get("mover").GetClipData()->clipId);
    ASSERT_EQ(1u, Get("mover").GetClipData()->bindings.size());
    EXPECT_EQ(GetClip("shimmer").FindValueTrack("tint"), Get("mover").GetClipData()->bindings[0].track);
    // An id that no clip has removes the clip data altogether instead of keeping the previous
    // clip.
    Get("mover").SetClipById(999);
    EXPECT_EQ(nullptr, Get("mover").GetClipData());
}

TEST_F(ClipTest, SamplesPositionRotationAndValues) {
    PlayerEntity& mover = Get("mover");
    // PostInit has already reported Glow, which would otherwise be counted with the changes below.
    mover.touched.clear();
    // 500 ms is frame 5, halfway between the keys at frames 0 and 10, so x is 5 and the quarter
    // turn is half done. A quaternion holds half the angle: 45 degrees gives sin and cos of π/8.
    mover.Advance(500);
    EXPECT_EQ(500u, mover.GetClipData()->time);
    EXPECT_EQ(Vector(5, 0, 0), mover.GetLocalPosition());
    EXPECT_EQ(Vector(5, 0, 0), mover.GetWorldPosition());
    const Quaternion& rotation = mover.GetLocalRotation();  // 45 degrees about z
    EXPECT_NEAR(std::sin(M_PI / 8), rotation.z, 1e-5);
    EXPECT_NEAR(std::cos(M_PI / 8), rotation.w, 1e-5);
    EXPECT_EQ(0.0f, rotation.x);

    // Floats of the first two components only (the param has two), the
    // double's first component only (the keys have one).
    const float* first = Floats("mover", "tint", 0);
    EXPECT_EQ(0.5f, first[0]);
    EXPECT_EQ(2.0f, first[3]);
    EXPECT_EQ(5.0f, Floats("mover", "tint", 1)[2]);
    EXPECT_EQ(2u, mover.FindParam("tint")->GetComponents().size());
    // The glow keys lie 20 frames apart, so frame 5 is a quarter of the way from 1 to 3.
    EXPECT_EQ(1.5, Double("mover", "Glow", 0));
    EXPECT_EQ(0.0, Double("mover", "Glow", 1));
    EXPECT_EQ((std::vector<std::string>{"tint", "Glow"}), mover.touched);

    // Past the last rotation key and between later position keys.
    mover.Advance(1000);
    EXPECT_EQ(Vector(10, 5, 0), mover.GetLocalPosition());
    EXPECT_NEAR(std::sqrt(0.5), mover.GetLocalRotation().z, 1e-6);
    EXPECT_EQ(10.0f, Floats("mover", "tint", 1)[0]);  // the last key
    // Past every key: the last values stay.
    mover.Advance(1400);
    EXPECT_EQ(Vector(10, 10, 0), mover.GetLocalPosition());
    EXPECT_EQ(3.0, Double("mover", "Glow", 0));

    // Small moves of a float vector are applied but report no change.
    PlayerEntity& shimmer = Get("shimmer");
    shimmer.touched.clear();
    shimmer.SetTime(500);  // every float 0.0004 from 0
    EXPECT_NEAR(0.0004f, Floats("shimmer", "tint", 0)[1], 1e-7f);
    EXPECT_TRUE(shimmer.touched.empty());
    // This step back, from 0.0004 to 0.00016, is again too small to be reported; the single name
    // expected below comes from the next step alone.
    shimmer.SetTime(200);
    shimmer.SetTime(900);  // 0.00056 from 0.00016
    EXPECT_EQ((std::vector<std::string>{"tint"}), shimmer.touched);

    // Hold keys assign; other value kinds leave the param alone.
    Clip::ValueTrack& glow = GetClip("walk").GetValueTracks().at("glow");
    mover.SetTime(0);
    // The kind of the key that starts a span decides how the span is sampled, so changing the
    // first key is enough. At 1000 ms a linear span would give 2; hold keeps 1.
    glow.keys[0].kind = Clip::ValueTrack::Key::HOLD;
    mover.SetTime(1000);
    EXPECT_EQ(1.0, Double("mover", "Glow", 0));
    // Value tracks do not interpolate with this kind. Glow keeps the 1 from the hold step, where a
    // linear span would give 1.5 at 500 ms, and only tint is reported.
    glow.keys[0].kind = Clip::ValueTrack::Key::SPLINE;
    mover.touched.clear();
    mover.SetTime(500);
    EXPECT_EQ(1.0, Double("mover", "Glow", 0));
    EXPECT_EQ((std::vector<std::string>{"tint"}), mover.touched);

    // Released data leaves nothing bound.
    mover.ReleaseData();
    EXPECT_TRUE(mover.GetClipData()->bindings.empty());
    EXPECT_EQ(nullptr, mover.GetParams());
    mover.touched.clear();
    mover.Advance(100);
    EXPECT_TRUE(mover.touched.empty());
}

TEST_F(ClipTest, KeyKindsOfPositionAndRotation) {
    PlayerEntity& curve = Get("curve");
    Clip& clip = GetClip("curve");
    const float s = std::sqrt(0.5f);
    // Turns of 0, 90, 180 and 270 degrees about z, equal to the rotation keys of the curve clip.
    const Quaternion q[4] = {Quaternion(0, 0, 0, 1), Quaternion(0, 0, s, s), Quaternion(0, 0, 1, 0),
                             Quaternion(0, 0, s, -s)};
    // Halfway between the turns of 90 and 180 degrees; half of 135 degrees is 3π/8.
    const Quaternion at135(0, 0, static_cast<float>(std::sin(3 * M_PI / 8)),
                           static_cast<float>(std::cos(3 * M_PI / 8)));
    // A position and a rotation that no key span gives. If they are still there after sampling,
    // the kind wrote nothing.
    const Vector away(-7, -7, -7);
    const Quaternion tilted(1, 0, 0, 0);
    // At the ends the missing neighbour is the end key itself.
    Quaternion firstSquad;
    // The arguments are the previous key, the two ends of the span and the next key. The first
    // span has no previous key, so q[0] is passed twice.
    firstSquad.InterpSpline(q[0], q[0], q[1], q[2], 0.5f);
    Quaternion lastSquad;
    lastSquad.InterpSpline(q[1], q[2], q[3], q[3], 0.5f);

    using Key = Clip::VectorTrack::Key;
    // In the middle of a span a to b, with neighbours p and n, Catmull-Rom gives (9(a + b) - p -
    // n) / 16. The middle span gives (9 × 4 - 0 - 10) / 16 = 1.625, and the last, with its end key
    // doubled, (9 × 13 - 1 - 10) / 16 = 6.625.
    const struct {
        const char* what;
        std::uint32_t kind;
        std::uint32_t time;
        Vector position;
        Quaternion rotation;
    } cases[] = {
        {"linear", Key::LINEAR, 1500, Vector(2, 0, 0), at135},
        {"hold", Key::HOLD, 1500, Vector(1, 0, 0), q[1]},
        // Catmull-Rom through 0, 1, 3, 10; squad of evenly spaced turns is the slerp.
        {"spline", Key::SPLINE, 1500, Vector(1.625f, 0, 0), at135},
        {"spline, first span", Key::SPLINE, 500, Vector(0.375f, 0, 0), firstSquad},
        {"spline, last span", Key::SPLINE, 2500, Vector(6.625f, 0, 0), lastSquad},
        // Positions have no normalised spline; rotations blend per component and normalise.
        {"normalised spline", Key::NORMALISED_SPLINE, 1500, away, at135},
        {"unknown kind", 7, 1500, away, tilted},
    };
    for (const auto& c : cases) {
        for (auto& key : clip.GetPositionTrack().keys) key.kind = c.kind;
        for (auto& key : clip.GetRotationTrack().keys) key.kind = c.kind;
        // The order matters. An unchanged time is not applied again, and several cases share 1500,
        // so the time first goes back to 0. That may write the transform, so the marker values are
        // set after it and before the step under test.
        curve.SetTime(0);
        curve.SetTransform(away, tilted, Vector(1, 1, 1));
        curve.SetTime(c.time);
        EXPECT_NEAR(c.position.x, curve.GetLocalPosition().x, 1e-5f) << c.what;
        EXPECT_EQ(c.position.y, curve.GetLocalPosition().y) << c.what;
        const Quaternion& r = curve.GetLocalRotation();
        EXPECT_NEAR(c.rotation.x, r.x, 1e-4f) << c.what;
        EXPECT_NEAR(c.rotation.y, r.y, 1e-4f) << c.what;
        EXPECT_NEAR(c.rotation.z, r.z, 1e-4f) << c.what;
        EXPECT_NEAR(c.rotation.w, r.w, 1e-4f) << c.what;
    }

    // Spline kinds between keys equal within 0.0005 give the linear result.
    for (auto& key : clip.GetPositionTrack().keys) key.kind = Key::SPLINE;
    // The span now runs from 1 to 1.0004, and its middle is 1.0002. A true spline would be pulled
    // to about 0.5 by the neighbours at 0 and 10, so the two results cannot be confused.
    clip.GetPositionTrack().keys[2].value.Set(1.0004f, 0, 0);
    curve.SetTime(0);
    curve.SetTime(1500);
    EXPECT_NEAR(1.0002f, curve.GetLocalPosition().x, 1e-6f);
}

TEST_F(ClipTest, TimeRangesLoopingAndFrameTicks) {
    PlayerEntity& mover = Get("mover");
    // Frames 5 to 10 are 500 to 1000 ms, and the time was still 0, outside them.
    mover.SetFrameRange(5, 10);
    const Entity::ClipData& data = *mover.GetClipData();
    EXPECT_EQ(500u, data.start);
    EXPECT_EQ(1000u, data.end);
    EXPECT_EQ(500u, data.time);                            // clamped into the new range
    EXPECT_EQ(Vector(0, 0, 0), mover.GetLocalPosition());  // and not re-applied

    mover.SetLooped(true);
    mover.SetPlay(true);
    // 500 + 600 overshoots the end by 100 ms. The overshoot is dropped, not carried into the next
    // round, so the time is 500 and not 600.
    mover.Advance(600);
    EXPECT_EQ(500u, data.time);  // past the end of a looped range: exactly the start
    EXPECT_EQ(Vector(5, 0, 0), mover.GetLocalPosition());
    mover.SetLooped(false);
    mover.Advance(499);
    EXPECT_EQ(999u, data.time);
    mover.Advance(600);
    EXPECT_EQ(1000u, data.time);  // otherwise exactly the end, still playing
    EXPECT_NE(0u, mover.GetFlags() & Entity::FLAG_PLAYING);

    // The same time again does not re-apply the clip; a new one does.
    mover.SetTransform(Vector(1, 1, 1), mover.GetLocalRotation(), Vector(1, 1, 1));
    mover.SetTime(1000);
    EXPECT_EQ(Vector(1, 1, 1), mover.GetLocalPosition());
    mover.SetFrame(8);
    EXPECT_EQ(800u, data.time);
    EXPECT_EQ(Vector(8, 0, 0), mover.GetLocalPosition());
    // Times before the range are clamped as well, here from 50 up to its start.
    mover.SetTime(50);
    EXPECT_EQ(500u, data.time);

    // Reversed ranges end one past the start.
    mover.SetFrameRange(12, 4);
    EXPECT_EQ(12u, data.startFrame);
    EXPECT_EQ(13u, data.endFrame);
    EXPECT_EQ(1300u, data.end);
    EXPECT_EQ(1200u, data.time);
    // The same rule in milliseconds: the end becomes 951, and the time comes down from 1200 to it.
    // The frames are rounded down, so 950 and 951 both give frame 9.
    mover.SetTimeRange(950, 800);
    EXPECT_EQ(950u, data.start);
    EXPECT_EQ(951u, data.end);
    EXPECT_EQ(951u, data.time);
    EXPECT_EQ(9u, data.startFrame);
    EXPECT_EQ(9u, data.endFrame);

    // Update advances a playing clip by the application's frame time.
    FrameApp app;
    app.SetFrameTime(40);
    kesto::System::SetApplicationInfo("", &app, "");
    // The range is widened first; in the previous one, 950 to 951, the time 100 would be clamped.
    mover.SetTimeRange(0, 3000);
    mover.SetTime(100);
    mover.Update();
    EXPECT_EQ(140u, data.time);
    mover.SetPlay(false);
    mover.Update();
    EXPECT_EQ(140u, data.time);
    // Through the file's tick, for entities of a named namespace.
    file.CreateNameSpace("pets");
    file.SetCurrentNameSpace("pets");
    ASSERT_TRUE(LoadBytes(file, Build(kClipScene)));
    ASSERT_TRUE(file.InitAllEntities());
    ASSERT_TRUE(file.PostInitAllEntities());
    // This is the mover of "pets", the current namespace; the references mover and data still mean
    // the one in the default namespace.
    Get("mover").SetPlay(true);
    file.SetCurrentNameSpace("");
    file.Update();
    file.Update();
    // Two ticks of 40 ms each. The namespace is named here because the current one is the default
    // again.
    EXPECT_EQ(80u, file.GetNameSpace("pets")->entities.FindByName("mover")->GetClipData()->time);
    EXPECT_EQ(140u, data.time);  // the default namespace is not ticked
}

// An entity attached in offset mode keeps its place while a clip drives only its values.
TEST_F(ClipTest, UntrackedTransformStaysPutInOffsetMode) {
    file.CreateNameSpace("rig");
    file.SetCurrentNameSpace("rig");
    ASSERT_TRUE(LoadBytes(file, Build(R"({
      "templates": [{"id": 1, "name": "Actor"}],
      "folders": [{"children": [
        {"entity": {"template": 1, "id": 1, "name": "base", "position": [10, 0, 0]}},
        {"entity": {"template": 1, "id": 2, "name": "lamp", "position": [1, 0, 0],
          "clip": {"id": 51, "start": 0, "end": 10}, "parent": {"id": 1, "flags": 1}, "params": [
          {"name": "tint", "kind": "floats", "values": [{"value": [0, 0, 0, 0]}]}]}},
        {"clip": {"id": 51, "name": "shimmer", "frame_rate": 10, "frame_count": 10, "tracks": [
          {"name": "tint", "keys": [{"frame": 0, "kind": "floats", "values": [{"value": [0, 0, 0, 0]}]},
                                    {"frame": 10, "kind": "floats", "values": [{"value": [1, 1, 1, 1]}]}]}]}}]}]})")));
    ASSERT_TRUE(file.InitAllEntities());
    ASSERT_TRUE(file.PostInitAllEntities());
    PlayerEntity& lamp = Get("lamp");
    // The steps reach 300, 600 and 900, then 1200 wraps to 0 and the last gives 300. Without
    // looping the time would stop at 1000 and tint at 1.
    lamp.SetLooped(true);
    for (int frame = 0; frame < 5; ++frame) lamp.Advance(300);
    // The clip has no position keys, so the lamp keeps its offset of 1 from the base at 10. Were
    // the parent's position mixed into the offset whenever the clip is applied, repeated steps
    // would make it drift.
    EXPECT_EQ(Vector(1, 0, 0), lamp.GetLocalPosition());
    EXPECT_EQ(Vector(11, 0, 0), lamp.GetWorldPosition());
    EXPECT_FLOAT_EQ(0.3f, Floats("lamp", "tint", 0)[0]);  // 1200 ms looped to 0, then 300 ms on
}

// A stage whose actor holds a prop; both may be given a clip of another namespace.
const char* const kStageScene = R"({
  "templates": [{"id": 1, "name": "Actor"}],
  "folders": [{"children": [
    {"entity": {"template": 1, "id": 1, "name": "actor", "params": [
      {"name": "parts", "kind": "entity", "values": [
        {"name": "prop", "value": {"template": 1, "id": 2, "name": "prop"}}]}]}}]}]
})";

TEST(ClipNameSpaceTest, ClipsOfAnUnloadedNameSpaceAreDroppedEverywhere) {
    PlayerFile file;
    // "stage" is loaded last and stays the current namespace for the lookups below, while the clip
    // comes from "anim".
    for (const auto& [name, scene] : {std::pair{"anim", kClipScene}, std::pair{"stage", kStageScene}}) {
        file.CreateNameSpace(name);
        file.SetCurrentNameSpace(name);
        ASSERT_TRUE(LoadBytes(file, Build(scene)));
        ASSERT_TRUE(file.InitAllEntities());
        ASSERT_TRUE(file.PostInitAllEntities());
    }
    Clip* walk = file.GetNameSpace("anim")->clips.FindByName("walk");
    Entity* actor = file.FindEntity(Path("actor"));
    // The prop is no entry of a folder but a value of the actor's "parts" param, hence the path
    // through param and value name. Unloading has to reach such nested entities too.
    Entity* prop = file.FindEntity(Path("actor/parts/prop"));
    ASSERT_NE(nullptr, walk);
    ASSERT_NE(nullptr, actor);
    ASSERT_NE(nullptr, prop);
    for (Entity* entity : {actor, prop}) {
        entity->SetClip(walk);
        entity->SetPlay(true);
        ASSERT_NE(nullptr, entity->GetClipData());
    }
    // One tick while the clip still exists, so both entities have played it before its namespace
    // goes.
    file.Update(17);

    // The clip belongs to "anim", while the entities that point to it live on in "stage". Their
    // clip data must go with the clip, or the next tick would read freed memory.
    file.UnloadNameSpace("anim");
    EXPECT_EQ(nullptr, actor->GetClipData());
    EXPECT_EQ(nullptr, prop->GetClipData());
    // Ticking and moving them touches no freed clip.
    file.Update(17);
    // With no clip data left, both ways of moving the time have nothing to work on and must simply
    // return.
    actor->SetTime(100);
    prop->Advance(100);
    EXPECT_EQ(nullptr, actor->GetClipData());
}

}  // namespace
}  // namespace tamsa
