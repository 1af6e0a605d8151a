/*
 * Checks the conversion between JSON animation specs and the binary animation format. One shared
 * spec is built, written, read and dumped again, with the stored integers checked on the way; the
 * same bytes are then loaded by the engine's own Animation class and sampled. The remaining tests
 * feed in malformed specs and run the command-line entry point on files. FromText and Bytes carry
 * the path from spec text to file bytes, so most expectations rest on them.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "master_libs/Kesto/anim/Animation.h"
#include "master_libs/Kesto/anim/AnimationFile.h"
#include "master_libs/Kesto/anim/AnimationUtil.h"
#include "master_libs/Kesto/stream/MemoryStream.h"
#include "master_libs/Kesto/testing/TempDir.h"
#include "tools/larktool/AnimVerb.h"
#include "tools/larktool/JsonFile.h"

namespace {

using namespace kesto::anim;
using kesto::core::Quaternion;
using kesto::core::Vector2f;
using kesto::core::Vector3f;

// Covers the variants the tests look at: a stepped key, a full and a compressed rotation, raw and
// readable values, tracks with keys or just an init, and an empty layer. Stored times count units
// of 8, so the times here are multiples of 8. Changing a number means changing the expectations in
// both tests that use it.
const char* kSpec = R"({
  "header": 7,
  "nodes": [
    {"name": "Bip01", "position": {"keys": [
        {"time": 0, "value": [0, 0, 0]},
        {"time": 40, "step": true, "value": [4, 0, 0]},
        {"time": 120, "value": [12, 0, 0]},
        {"time": 200, "value": [20, 1.5, 0]}]},
     "rotation": {"keys": [{"time": 0, "value": [0, 0, 0, 1]}, {"time": 10000, "value": [0, 0.70710677, 0, 0.70710677]}]},
     "scale": {"init": [2, 2, 2]}},
    {"name": "Bip01 Head", "compressed": true,
     "rotation": {"keys": [{"time": 0, "value": [0, 0, 0, 1]}, {"time": 80, "raw": [23171, 0, 0]}]},
     "position": {"init": [0.0004, 0, 0]}}
  ],
  "materials": [
    {"name": "Water", "layers": [
      {"offset": {"keys": [{"time": 0, "value": [0, 0]}, {"time": 800, "value": [1, -0.5]}]},
       "rotation": {"initRaw": 1024}},
      {}]}
  ]
})";

// EXPECT is used because gtest's ASSERT macros need a function returning void. A bad spec is
// therefore reported as a failure, yet the file is still returned and the caller carries on.
AnimationFile FromText(const char* text) {
    Json::Value spec;
    std::string error;
    EXPECT_TRUE(larktool::ParseJson(text, spec, error)) << error;
    AnimationFile file;
    EXPECT_TRUE(larktool::AnimFromJson(spec, file, error)) << error;
    return file;
}

std::string Bytes(const AnimationFile& file) {
    kesto::stream::MemoryStream out;
    EXPECT_TRUE(file.Write(out));
    // The length is passed explicitly because the format holds zero bytes, which would end a plain
    // C string early.
    return std::string(reinterpret_cast<const char*>(out.GetData()), out.Size());
}

TEST(AnimVerb, SpecBuildsTheStoredFormAndDumpsBackByteForByte) {
    const AnimationFile built = FromText(kSpec);
    EXPECT_EQ(built.headerWord, 7u);
    ASSERT_EQ(built.nodes.size(), 2u);
    // Time 40 is stored as 40 / 8 = 5, and the step mark sets the top bit, giving 0x8005. Times
    // 120 and 200 become 15 and 25.
    EXPECT_EQ(built.nodes[0].position.sequence.times, std::vector<uint16_t>({0, 0x8005, 15, 25}));
    EXPECT_EQ(built.nodes[0].rotation.sequence.times[1], 1250);
    EXPECT_EQ(built.nodes[0].rotation.sequence.keys[1].w, 23170);
    EXPECT_EQ(built.nodes[1].flags, kCompressedRotationFlag);
    EXPECT_EQ(built.nodes[1].compressedRotation.sequence.keys[0].s0, 1);  // identity: x 0, w positive
    EXPECT_EQ(built.nodes[1].compressedRotation.sequence.keys[1].s0, 23171);
    EXPECT_EQ(built.nodes[1].scale.init.z, 1.0f);  // missing tracks hold the defaults
    // Offsets are stored as integers with 4096 standing for 1, so 1 becomes 4096 and -0.5 becomes
    // -2048.
    EXPECT_EQ(built.materials[0].layers[0].offset.sequence.keys[1].u, 4096);
    EXPECT_EQ(built.materials[0].layers[0].offset.sequence.keys[1].v, -2048);
    // An initRaw value is stored as given, without scaling.
    EXPECT_EQ(built.materials[0].layers[0].rotation.init.r, 1024);
    EXPECT_EQ(built.materials[0].layers[1].scale.init.u, 4096);

    const std::string bytes = Bytes(built);
    kesto::stream::MemoryStream in(bytes.data(), static_cast<uint32_t>(bytes.size()), "walk.anim");
    AnimationFile read;
    ASSERT_TRUE(read.Read(in));
    // The dump is taken from the file that was read back, not from the built one, so writing and
    // reading are covered as well.
    const Json::Value dumped = larktool::AnimToJson(read);
    EXPECT_EQ(dumped["nodes"][0]["position"]["keys"][1]["time"].asUInt(), 40u);
    EXPECT_TRUE(dumped["nodes"][0]["position"]["keys"][1]["step"].asBool());
    EXPECT_TRUE(dumped["nodes"][1]["compressed"].asBool());
    EXPECT_EQ(dumped["nodes"][1]["rotation"]["keys"][1]["raw"][0].asInt(), 23171);

    // The dump, read back as a spec, writes the same bytes.
    const AnimationFile rebuilt = FromText(larktool::WriteJson(dumped).c_str());
    EXPECT_EQ(Bytes(rebuilt), bytes);
}

TEST(AnimVerb, TheEngineSamplesWhatTheSpecSays) {
    const std::string bytes = Bytes(FromText(kSpec));
    kesto::stream::MemoryStream in(bytes.data(), static_cast<uint32_t>(bytes.size()), "walk.anim");
    Animation a;
    ASSERT_TRUE(a.Open(&in));
    ASSERT_EQ(a.Load(), 0);
    // The latest time in the spec is the second rotation key of node 0, at 10000.
    EXPECT_EQ(a.duration, 10000u);
    // The x values follow the position keys of node 0. Time 20 lies halfway between 0 and 4 and
    // gives 2. The stepped key at 40 holds its 4 up to 119, and the value jumps to 12 at 120. Time
    // 160 is halfway from 12 to 20, and 900 is past the last key and stays at 20.
    struct Case {
        uint32_t t;
        float x;
    } cases[] = {{0, 0}, {20, 2}, {40, 4}, {119, 4}, {120, 12}, {160, 16}, {200, 20}, {900, 20}};
    for (const Case& c : cases) {
        Vector3f p;
        a.SampleNodePos(p, 0, c.t);
        EXPECT_FLOAT_EQ(p.x, c.x) << "t=" << c.t;
    }
    Quaternion q;
    a.SampleNodeRot(q, 1, 80);
    // Time 80 falls exactly on the second key, so no blending takes place and the result must
    // equal the decompressed key.
    EXPECT_EQ(q, DecompressRotation(23171, 0, 0));
    EXPECT_NEAR(q.x, 0.7071f, 0.03f);  // the engine's square root is approximate
    EXPECT_NEAR(q.w, 0.7071f, 0.03f);
    // Compares addresses, not values: although the spec gives node 1 an init of 0.0004, the engine
    // is expected to hand out its shared default object.
    EXPECT_EQ(a.GetNodeInitPos(1), &DefaultValues::position);
    Vector2f uv;
    a.SampleMaterialPos(uv, 0, 0, 400);
    // Time 400 is halfway between the keys at 0 and 800, hence half of (1, -0.5).
    EXPECT_EQ(uv, Vector2f(0.5f, -0.25f));
    EXPECT_EQ(a.GetMaterialInitRot(0, 0), 0.25f);
}

TEST(AnimVerb, BadSpecsAreRefusedWithThePlace) {
    // Each message is a part of the expected error, often the path to the bad member. Time 41 is
    // no multiple of 8. Time 262144 is 8 * 32768, one step past the 15 bits left beside the step
    // mark. Raw 40000 exceeds the signed 16-bit limit of 32767, and so does an offset of 9, which
    // would be stored as 36864.
    struct Case {
        const char* spec;
        const char* message;
    } cases[] = {
        {R"({"nodes": [{"name": "a", "position": {"keys": [{"time": 41, "value": [0, 0, 0]}]}}]})",
         "nodes[0].position.keys[0].time"},
        {R"({"nodes": [{"name": "a", "position": {"keys": [{"time": 262144, "value": [0, 0, 0]}]}}]})",
         "multiple of 8"},
        {R"({"nodes": [{"name": "a", "scale": {"keys": [{"time": 16, "value": [1, 1, 1]}, {"time": 8, "value": [1, 1, 1]}]}}]})",
         "must not decrease"},
        {R"({"nodes": [{"name": "a", "rotation": {"init": [0, 0, 1]}}]})", "expected 4 numbers"},
        {R"({"nodes": [{"name": "a", "rotation": {"init": [0, 0, 2, 0]}}]})", "out of range"},
        {R"({"nodes": [{"name": "a", "compressed": true, "rotation": {"initRaw": [1, 2, 3, 4]}}]})",
         "expected 3 integers"},
        {R"({"nodes": [{"name": "a", "rotation": {"initRaw": [0, 0, 0, 40000]}}]})", "16 bits"},
        {R"({"nodes": [{"name": "a", "position": {"initRaw": [0, 0, 0]}}]})", "no raw form"},
        {R"({"nodes": [{"name": "a", "position": {"init": [0, 0, 0], "keys": []}}]})", "not both"},
        {R"({"nodes": [{"name": "a", "postion": {}}]})", "unknown member \"postion\""},
        {R"({"nodes": [{"flags": 1}]})", "nodes[0].name"},
        {R"({"nodes": [{"name": "a", "flags": 256}]})", "nodes[0].flags"},
        {R"({"materials": [{"name": "m", "layers": [{"offset": {"init": [9, 0]}}]}]})",
         "materials[0].layers[0].offset"},
        {R"({"header": -1})", "header"},
        {R"([])", "expected an object"},
    };
    for (const Case& c : cases) {
        Json::Value spec;
        std::string error;
        // The specs are valid JSON, so the refusal has to come from AnimFromJson and not from the
        // parser.
        ASSERT_TRUE(larktool::ParseJson(c.spec, spec, error)) << c.spec;
        AnimationFile file;
        EXPECT_FALSE(larktool::AnimFromJson(spec, file, error)) << c.spec;
        EXPECT_NE(error.find(c.message), std::string::npos) << c.spec << " gave: " << error;
    }
}

TEST(AnimVerb, CommandLineBuildsAndDumpsFiles) {
    kesto_test::TempDir dir;
    const std::string spec = dir.Put("walk.json", kSpec);
    const std::string out = dir / "walk.anim";
    EXPECT_EQ(larktool::RunAnim({"build", spec, out}), 0);
    EXPECT_EQ(kesto_test::TempDir::Slurp(out), Bytes(FromText(kSpec)));

    testing::internal::CaptureStdout();
    EXPECT_EQ(larktool::RunAnim({"dump", out}), 0);
    const std::string json = testing::internal::GetCapturedStdout();
    Json::Value dumped;
    std::string error;
    ASSERT_TRUE(larktool::ParseJson(json, dumped, error)) << error;
    EXPECT_EQ(dumped["header"].asUInt(), 7u);
    EXPECT_STREQ(dumped["nodes"][1]["name"].asCString(), "Bip01 Head");

    // Keeps the first 20 bytes of a good file, so the dump meets a file that ends early.
    const std::string cut = dir.Put("cut.anim", kesto_test::TempDir::Slurp(out).substr(0, 20));
    EXPECT_EQ(larktool::RunAnim({"dump", cut}), 1);
    EXPECT_EQ(larktool::RunAnim({"build", dir.Put("bad.json", "{\"nodes\": 3}"), out}), 1);
    EXPECT_EQ(larktool::RunAnim({"dump", dir / "missing.anim"}), 1);
    // A missing argument is a usage error and returns 2, while files that cannot be read or
    // converted return 1.
    EXPECT_EQ(larktool::RunAnim({"dump"}), 2);
}

}  // namespace
