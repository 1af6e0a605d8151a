// Particle templates written by the content writer into a scene data file:
// loading, dumping back, and refusing damaged records.

#include <cmath>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "datarecords/tamsa/SceneJson.h"
#include "datarecords/tamsa/TamsaFile.h"
#include "datarecords/tamsa/testing/SceneFixture.h"
#include "game/core/particles/Influence.h"
#include "game/core/particles/ParticleDef.h"
#include "game/core/particles/tests/ParticleTestSupport.h"

namespace ps::test {
namespace {

// Many values are out of range or reversed: the window of 300 to 100 in a cycle of 200, count 0,
// gravity -0.001, and an influence with the unknown tag x. The load test reads them after
// correction, while the dump test needs the stored bytes to keep them as written.
const char* const kScene = R"({
  "folders": [{"id": 1, "name": "fx", "children": [{"particles": {
    "id": 10, "name": "PS010 SparksBkg",
    "emitters": [{
      "angle": [-1.0, 7.0], "random_spin": true, "orientation": 1, "factor": 0.5,
      "keyframes": [
        {"color": "0xFF102030", "velocity": 0.5, "size": [2, 4], "pivot": [0.25, 0.75], "spin": 1.0,
         "uv": [0, 0.5, 0.5, 1]},
        {"color": "0x80FFFFFF"}],
      "technique": "particles.xml",
      "passes": [{"uniforms": [{"name": "inBrightness", "value": 2.0}], "textures": ["- None -"],
                  "blend": "Additive", "double_face": 1}],
      "shape": {"kind": "disk", "duration": 200, "window": [300, 100], "loop": true, "position": [1, 2, 3],
                "count": 0, "speed": 4, "fill": 1, "radius": 5, "angle": 0.5, "rotation": [0, 0, 0, 1]},
      "influences": [
        {"kind": "gravity", "strength": -0.001},
        {"kind": "wind", "rotation": [0, 0, 0.70710677, 0.70710677], "strength": 3},
        {"kind": "brownian", "magnitude": [0.001, 0.0], "period": [0, 10]},
        {"tag": "x"},
        {"kind": "magnet", "position": [0, 1, 0], "strength": 0.0, "max_acceleration": 0.5},
        {"kind": "force", "rotation": [0, 0, 0, 1], "strength": 0.0}]
    }]}}]}]
})";

class TemplateFileTest : public ParticleFixture {
protected:
    void SetUp() override {
        ParticleFixture::SetUp();
        // This must come before a load: it makes the file create ParticleTemplate objects, which
        // the casts in the tests depend on.
        ParticleTemplate::Install();
        bytes = tamsa::testing::Build(kScene);
    }
    void TearDown() override {
        // The factory is set through a static call and would outlast this fixture, so it is
        // cleared for the tests that follow.
        tamsa::TamsaFile::SetPSTemplateFactory(nullptr);
        ParticleFixture::TearDown();
    }

    // Where the template record starts: its tag byte and id 10.
    std::size_t RecordOffset() const {
        // The id is stored with its low byte first. The length is passed to std::string because
        // the zero bytes would otherwise end the text after two characters.
        const char tag[5] = {'s', 10, 0, 0, 0};
        const std::size_t at = bytes.find(std::string(tag, 5));
        EXPECT_NE(std::string::npos, at);
        // One past the match skips the tag, so offsets counted from here begin at the id.
        return at + 1;
    }

    std::string bytes;
};

TEST_F(TemplateFileTest, ATemplateWrittenByTheToolLoads) {
    tamsa::TamsaFile file;
    ASSERT_TRUE(tamsa::testing::LoadBytes(file, bytes));
    const tamsa::NameSpace& space = *file.GetDefaultNameSpace();
    auto* found =
        dynamic_cast<ParticleTemplate*>(space.particleTemplates.FindByName(kesto::String("PS010 SparksBkg")));
    ASSERT_NE(nullptr, found);
    EXPECT_EQ(found, space.particleTemplates.FindById(10));

    ParticleSystem& prototype = found->GetPrototype();
    // The prototype is only copied from and stays disabled; instances are enabled one by one.
    EXPECT_EQ(0, prototype.enabled);
    ASSERT_EQ(1u, prototype.GetEmitters().size());
    const Emitter& emitter = *prototype.GetEmitters()[0];
    const ParticleDef& def = *emitter.definition;
    EXPECT_EQ(0, def.angleLow);
    EXPECT_EQ(2048, def.angleHigh);
    EXPECT_EQ(1u, def.orientation);
    EXPECT_EQ(0.5f, def.storedFactor);
    // Two keyframes x 64 ms.
    EXPECT_EQ(128u, def.lifetime);
    ASSERT_EQ(2u, def.keyframes.size());
    EXPECT_EQ(0xFF102030u, def.keyframes[0].color);
    // A spin of 1.0 radian is 2048 / (2 x pi) = 325.9 steps, cut to 325.
    EXPECT_EQ(325, def.keyframes[0].spinRate);
    EXPECT_EQ(0.25f, def.keyframes[0].pivotX);
    EXPECT_EQ(0.5f, def.keyframes[0].v0);

    const Shape& shape = *emitter.shape;
    EXPECT_NE(nullptr, dynamic_cast<const Disk*>(&shape));
    // The window of 300 to 100 is sorted and its end held at the duration of 200. That leaves 100
    // ms, hence the rate of 1000 / 100 = 10.
    EXPECT_EQ(100u, shape.windowStart);
    EXPECT_EQ(200u, shape.windowEnd);
    EXPECT_EQ(10.0f, shape.windowRate);
    EXPECT_EQ(1.0f, shape.count);  // 0 is taken as 1
    EXPECT_EQ(Vec3(1, 2, 3), shape.worldPosition);

    // Six influences are stored, but the unknown one leaves no gap: the magnet moves from place 4
    // to 3 and the force from 5 to 4. The casts below are unchecked and rely on these places.
    ASSERT_EQ(5u, emitter.influences.size());  // the unknown tag makes none
    EXPECT_EQ(-0.01f, static_cast<const Gravity&>(*emitter.influences[0]).g);
    const Vec3 wind = static_cast<const Wind&>(*emitter.influences[1]).vector;
    EXPECT_NEAR(-3.0f, wind.x, 1e-5f);
    EXPECT_NEAR(0.0f, wind.y, 1e-5f);
    const auto& brownian = static_cast<const Brownian&>(*emitter.influences[2]);
    // The minimum of 0.001 is raised to 0.01 first, then the maximum of 0.0 is raised to that
    // minimum. The period of 0 becomes 1 in the same manner.
    EXPECT_EQ(0.01f, brownian.minMagnitude);
    EXPECT_EQ(0.01f, brownian.maxMagnitude);
    EXPECT_EQ(1u, brownian.minPeriod);
    EXPECT_EQ(10u, brownian.maxPeriod);
    const auto& magnet = static_cast<const Magnet&>(*emitter.influences[3]);
    EXPECT_EQ(0.0f, magnet.strength);  // 0 stays 0
    // The stored 0.5 is raised to 1. The force's strength of 0 is raised to 0.01, unlike the
    // magnet's, where 0 is kept.
    EXPECT_EQ(1.0f, magnet.maxAcceleration);
    EXPECT_EQ(0.01f, static_cast<const Force&>(*emitter.influences[4]).strength);

    // The file's frame update runs the template's instances.
    std::shared_ptr<ParticleSystem> instance = found->CreateInstance();
    instance->enabled = 1;
    instance->GetEmitters()[0]->emissionFactor = 1.0f;
    file.Update(10);
    EXPECT_EQ(10u, instance->GetEmitters()[0]->shape->time);
}

TEST_F(TemplateFileTest, TheDumpWritesTheSameFileBack) {
    kesto::stream::MemLinkStream stream(static_cast<const void*>(bytes.data()),
                                        static_cast<std::uint32_t>(bytes.size()), "scene");
    Json::Value dumped;
    std::string error;
    // The dump reads the stream itself and builds no templates, so the values come out as stored,
    // before any correction.
    ASSERT_TRUE(tamsa::DumpTamsa(stream, dumped, error)) << error;
    const Json::Value& particles = dumped["folders"][0]["children"][0]["particles"];
    EXPECT_EQ("PS010 SparksBkg", particles["name"].asString());
    // The unknown influence keeps its place 3 here, although loading makes nothing from it.
    // Dropping it would change the bytes written back.
    EXPECT_EQ("x", particles["emitters"][0]["influences"][3]["tag"].asString());
    EXPECT_EQ("0x80FFFFFF", particles["emitters"][0]["keyframes"][1]["color"].asString());
    std::string again;
    ASSERT_TRUE(tamsa::BuildTamsa(dumped, again, error)) << error;
    // Equal bytes mean that nothing was reordered, rounded or corrected on the way: the window
    // must still read 300 to 100 and the count 0.
    EXPECT_EQ(bytes, again);
}

TEST_F(TemplateFileTest, DamagedRecordsAreRefusedWhole) {
    // Every cut of the file fails and leaves nothing behind.
    for (std::size_t size = 0; size < bytes.size(); ++size) {
        tamsa::TamsaFile file;
        ASSERT_FALSE(tamsa::testing::LoadBytes(file, bytes.substr(0, size))) << size;
        ASSERT_TRUE(file.GetDefaultNameSpace()->particleTemplates.empty()) << size;
    }
    const std::size_t record = RecordOffset();
    // The id and the name index take 4 bytes each and the emitter count 2, which puts that count
    // at record + 8.
    const std::size_t definition = record + 4 + 4 + 2;
    // Two angles, the spin byte, the orientation, the factor and the keyframe count take 21 bytes,
    // then come two keyframes of 44 bytes each. The orientation is thus at definition + 9 and the
    // keyframe count at definition + 17. A change in the record layout moves all these offsets.
    const std::size_t technique = definition + 4 + 4 + 1 + 4 + 4 + 4 + 2 * 44;
    const struct {
        const char* what;
        std::size_t offset;
        std::uint32_t value;
        int width;
    } patches[] = {
        {"emitter count over the cap", record + 8, 0xFFFF, 2},
        {"emitter count beyond the bytes", record + 8, 40, 2},
        {"orientation mode 3", definition + 9, 3, 4},
        {"keyframe count beyond the bytes", definition + 17, 0x7FFFFFFF, 4},
        {"value type of another record", technique, 16, 2},
        {"name index outside the table", technique + 4, 0x10000, 4},
        {"pass count over the cap", technique + 4 + 4 + 4 + 4, 9, 2},
    };
    for (const auto& patch : patches) {
        std::string damaged = bytes;
        // Only the low bytes of the value are written, which needs a little-endian host: 40 with
        // width 2 becomes 28 00 in hex. The file keeps its length, so just the patched field
        // differs.
        std::memcpy(&damaged[patch.offset], &patch.value, static_cast<std::size_t>(patch.width));
        tamsa::TamsaFile file;
        EXPECT_FALSE(tamsa::testing::LoadBytes(file, damaged)) << patch.what;
        EXPECT_TRUE(file.GetDefaultNameSpace()->particleTemplates.empty()) << patch.what;
        // The file object is unharmed: the good file loads into it afterwards.
        EXPECT_TRUE(tamsa::testing::LoadBytes(file, bytes)) << patch.what;
    }
}

TEST_F(TemplateFileTest, TheShippedCommonFileHoldsTheTemplatesTheGameNames) {
    std::ifstream in(PARTICLE_SCENE_FILE);
    std::stringstream text;
    text << in.rdbuf();
    tamsa::TamsaFile file;
    ASSERT_TRUE(tamsa::testing::LoadBytes(file, tamsa::testing::Build(text.str())));
    const tamsa::NameSpace& space = *file.GetDefaultNameSpace();
    // The names are matched as exact text, so renaming a template in the scene file makes its
    // lookup return null here.
    for (const char* name :
         {"PS003 Sparks", "PS005 Petals", "PS006 CashComplete", "PS007 Fireworks", "PS008 SparksTutorial",
          "PS009 Potion01", "PS010 SparksBkg", "PS015 GrowPlants03", "PS026 stars", "PS027 stars_small"}) {
        auto* found =
            dynamic_cast<ParticleTemplate*>(space.particleTemplates.FindByName(kesto::String(name)));
        ASSERT_NE(nullptr, found) << name;
        EXPECT_FALSE(found->GetPrototype().GetEmitters().empty()) << name;
        // Every one emits once it plays.
        std::shared_ptr<ParticleSystem> instance = found->CreateInstance();
        // Nothing is drawn in this test, so the instance is enabled and its emission factors are
        // set by hand; at factor 0 it would stay empty.
        instance->enabled = 1;
        for (const auto& emitter : instance->GetEmitters()) emitter->emissionFactor = 1.0f;
        std::size_t live = 0;
        // Each template gets at most 20 x 16 = 320 ms and stops at its first living particle. A
        // template that starts emitting later than that would fail.
        for (int frame = 0; frame < 20 && live == 0; ++frame) {
            instance->Update(16);
            for (const auto& emitter : instance->GetEmitters()) live += emitter->GetParticles().size();
        }
        EXPECT_GT(live, 0u) << name;
    }
}

}  // namespace
}  // namespace ps::test
