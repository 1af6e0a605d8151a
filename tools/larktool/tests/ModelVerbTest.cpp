/*
 * Checks the conversion of model descriptions between JSON, ModelRecord and the binary file, both
 * through the command entry point RunModel and through the functions beneath it. The round trips
 * go from description to bytes to description and back, and compare bytes, so a value lost or
 * rounded on the way shows up. The other tests feed in faulty descriptions, files and arguments
 * and look at the message and the exit code. Each test makes its own records or temporary folder,
 * so they can run in any order; they share only the constant description and two small helpers.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "master_libs/Kesto/scene/ModelFile.h"
#include "master_libs/Kesto/testing/TempDir.h"
#include "tools/larktool/JsonFile.h"
#include "tools/larktool/ModelVerb.h"

namespace {

using namespace kesto::scene::modelfile;

// A root with a dummy and an arm bone; group 0 holds a plain mesh at two
// levels of detail and a default, group 1 a skinned mesh with normals and
// tangents.
const char* kModelVerbSpec = R"({
  "lodCount": 2,
  "nodes": [
    {"name": "Bip01"},
    {"name": "hat", "dummy": true, "parent": 0, "position": [0, 2.5, 0], "properties": [["kind", "hat"]]},
    {"name": "Bip01 Arm", "parent": 0, "rotation": [0, 0.70710677, 0, 0.70710677], "scale": [1, 1, 0.1]}
  ],
  "groups": [
    {"anchor": 0, "entries": [
      {"slot": 1, "mesh": {"format": ["positions", "normals", "colours", "texCoords0", "texCoords1"],
        "boxMin": [0, 0, 0], "boxMax": [1, 1, 0],
        "subMeshes": [{"vertexCount": 3,
          "positions": [[0, 0, 0], [1, 0, 0], [0, 1, 0]],
          "normals": [[0, 0, 1], [0, 0, 1], [0, 0, 1]],
          "colours": [4294967295, 0, 255],
          "texCoords0": [[0, 0], [1, 0], [0, 1]],
          "texCoords1": [[0.5, 0.5], [1, 0.5], [0.5, 1]],
          "centre": [0.33333334, 0.33333334, 0],
          "indices": [0, 1, 2], "material": "Wood", "textures": ["wood.tga", "light.tga"]}]}},
      {"slot": 2, "mesh": {"format": ["positions"], "subMeshes": [{"vertexCount": 1, "positions": [[0, 0, 0]]}]}},
      {"slot": 0, "mesh": {"format": ["positions"]}}
    ]},
    {"anchor": 2, "entries": [
      {"mesh": {"skinned": true, "format": ["positions", "normals", "tangents", "texCoords0"],
        "subMeshes": [{"vertexCount": 2, "texCoords0": [[0, 0], [1, 1]], "indices": [0, 1, 1],
          "material": "Skin", "rootNode": 0,
          "rigidIndices": [0], "rigidPositions": [[1, 2, 3]], "rigidNormals": [[0, 0, 1]], "rigidTangents": [[1, 0, 0]],
          "bones": [{"node": 2, "vertices": [{"index": 1, "position": [4, 0, 0], "normal": [0, 1, 0],
                                              "tangent": [1, 0, 0], "weight": 0.5}]},
                    {"node": 0, "vertices": [{"index": 1, "position": [0, 4, 0], "weight": 0.5}]},
                    {"node": 1}]}]}}
    ]}
  ]
})";

// Uses EXPECT and not ASSERT, because a fatal assertion returns without a value and cannot stand
// in a function that returns a record. After a failure the caller gets whatever was filled in so
// far.
ModelRecord ModelVerbFromText(const std::string& text) {
    Json::Value spec;
    std::string error;
    EXPECT_TRUE(larktool::ParseJson(text, spec, error)) << error;
    ModelRecord model;
    EXPECT_TRUE(larktool::ModelFromJson(spec, model, error)) << error;
    return model;
}

// The string is made from a range and not from a C string, so zero bytes in the file are kept and
// the comparison covers its full length.
std::string ModelVerbBytes(const ModelRecord& model) {
    std::vector<uint8_t> out;
    std::string error;
    EXPECT_TRUE(Write(model, out, &error)) << error;
    return std::string(out.begin(), out.end());
}

// Builds a file, reads it back for spot checks, dumps it, builds the dump and compares both files.
// The spot checks matter because a member ignored by both build and dump would still give equal
// bytes.
TEST(ModelVerb, BuildDumpBuildGivesTheSameBytes) {
    kesto_test::TempDir dir;
    const std::string built = dir / "tree.model";
    ASSERT_EQ(larktool::RunModel({"build", dir.Put("tree.json", kModelVerbSpec), built}), 0);
    const std::string bytes = kesto_test::TempDir::Slurp(built);

    ModelRecord model;
    std::string error;
    ASSERT_TRUE(Read(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), model, &error)) << error;
    ASSERT_EQ(model.nodes.size(), 3u);
    EXPECT_TRUE(model.nodes[1].isDummy);
    EXPECT_EQ(model.nodes[1].position[1], 2.5f);
    // The JSON number is a double; it has to be narrowed to the float nearest 0.1 for this exact
    // comparison to hold.
    EXPECT_EQ(model.nodes[2].scale[2], 0.1f);
    EXPECT_EQ(model.lodCount, 2);
    ASSERT_EQ(model.groups[0].entries.size(), 3u);
    // Entries keep the order of the description, with slots 1, 2, 0. Sorted by slot, the second
    // one would be 1.
    EXPECT_EQ(model.groups[0].entries[1].slot, 2);
    const SubMeshRecord& plain = model.groups[0].entries[0].mesh.subMeshes[0];
    // 4294967295 is the largest 32-bit unsigned value, so reading colours as signed integers would
    // fail here.
    EXPECT_EQ(plain.colours, std::vector<uint32_t>({0xFFFFFFFFu, 0, 255}));
    EXPECT_EQ(plain.textures, std::vector<std::string>({"wood.tga", "light.tga"}));
    const MeshRecord& skinned = model.groups[1].entries[0].mesh;
    EXPECT_TRUE(skinned.skinned);
    EXPECT_EQ(skinned.format, kPositions | kNormals | kTangents | kTexCoords0);
    // The third bone has no vertices and must still be stored.
    ASSERT_EQ(skinned.subMeshes[0].bones.size(), 3u);
    EXPECT_EQ(skinned.subMeshes[0].bones[1].vertices[0].weight, 0.5f);
    // This vertex gives no normal although the mesh format has them; it is read back as zero.
    EXPECT_EQ(skinned.subMeshes[0].bones[1].vertices[0].normal[1], 0.0f);

    // Only the dump runs under the capture. Its output becomes the next description unedited, so
    // whatever dump prints has to be accepted by build.
    testing::internal::CaptureStdout();
    EXPECT_EQ(larktool::RunModel({"dump", built}), 0);
    const std::string dumped = testing::internal::GetCapturedStdout();
    // The shortest decimals, not 0.100000001; one vector a line.
    EXPECT_NE(dumped.find("\"scale\": [1.0, 1.0, 0.1]\n"), std::string::npos) << dumped;
    const std::string rebuilt = dir / "again.model";
    ASSERT_EQ(larktool::RunModel({"build", dir.Put("again.json", dumped), rebuilt}), 0);
    // The second file was built from other file names, so equality also shows that no path ends up
    // in the model.
    EXPECT_EQ(kesto_test::TempDir::Slurp(rebuilt), bytes);
}

// The values sit where decimal printing tends to go wrong: the largest and smallest normal floats,
// subnormals such as 1e-45f, negative zero, whole numbers around 2^24 = 16777216, and 1.00000012f,
// the float right after 1.
TEST(ModelVerb, DumpedFloatsReadBackExactly) {
    const float awkward[] = {0.1f,       1.0f / 3, 16777216.0f, 16777215.0f, FLT_MAX,    -FLT_MAX,
                             FLT_MIN,    1e-45f,   -0.0f,       3.4e38f,     2.5e-40f,   1e10f,
                             123456.79f, -7.0e-3f, 0.70710677f, 8.589973e9f, 1.00000012f};
    ModelRecord model;
    for (float f : awkward) {
        NodeRecord node;
        node.position[0] = f;
        // Neighbouring floats differ only in the last bit, so a text with too few digits would
        // merge them. The targets 0 and FLT_MAX keep every result finite: FLT_MAX itself stays put
        // and does not step to infinity, which JSON cannot express.
        node.rotation[3] = std::nextafter(f, 0.0f);
        node.scale[2] = std::nextafter(f, FLT_MAX);
        model.nodes.push_back(node);
    }
    const std::string bytes = ModelVerbBytes(model);
    const std::string text = larktool::ModelJsonText(larktool::ModelToJson(model));
    // Compares bytes and not floats, because -0.0f == 0.0f would hide a lost sign.
    EXPECT_EQ(ModelVerbBytes(ModelVerbFromText(text)), bytes) << text;
}

// Each description is valid JSON with a fault that ModelFromJson must name together with its
// place. In the cycle case both parents are in range, 0 to 1 and 1 to 0, so a range check alone
// does not catch it. 1e39 is a fine double but above FLT_MAX, about 3.4e38. A lodCount of 6 passes
// the integer check from 0 to 255 and fails the one from 1 to 5, while "2", 1.5 and 1e19 already
// fail the first.
TEST(ModelVerb, BadDescriptionsAreRefusedWithThePlace) {
    // `message` is searched for anywhere in the error, so it may leave out the start of a long
    // path, as the "subMeshes[0]..." cases do.
    struct Case {
        const char* spec;
        const char* message;
    } cases[] = {
        {R"({"nodes": [{"name": "a", "parent": 1}]})", "nodes[0].parent: 1 is out of range (1 nodes)"},
        {R"({"nodes": [{"name": "a", "parent": 1}, {"parent": 0}]})", "the parents form a cycle"},
        {R"({"nodes": [{"name": "a", "postion": [0, 0, 0]}]})", "nodes[0]: unknown member \"postion\""},
        {R"({"nodes": [{"position": [0, 0]}]})", "nodes[0].position: expected 3 numbers"},
        {R"({"nodes": [{"scale": [1, 1, 1e39]}]})", "nodes[0].scale: outside the range of a float"},
        {R"({"nodes": [{"properties": [["a"]]}]})", "nodes[0].properties[0]: expected [name, value]"},
        {R"({"lodCount": 6})", "lodCount: 6 is outside 1 to 5"},
        {R"({"groups": [{"anchor": 0}]})", "groups[0].anchor: 0 is out of range (0 nodes)"},
        {R"({"nodes": [{}], "groups": [{"entries": [{"slot": 1}]}]})",
         "groups[0].entries[0]: missing \"mesh\""},
        {R"({"nodes": [{}], "groups": [{"entries": [{"mesh": {"format": ["position"]}}]}]})",
         "groups[0].entries[0].mesh.format[0]: expected positions, normals"},
        {R"({"nodes": [{}], "groups": [{"entries": [{"mesh": {"format": ["positions"],
            "subMeshes": [{"positions": [[0, 0, 0]]}]}}]}]})",
         "subMeshes[0].vertexCount: expected an integer from 0 to 65535"},
        {R"({"nodes": [{}], "groups": [{"entries": [{"mesh": {"format": ["positions"],
            "subMeshes": [{"vertexCount": 2, "positions": [[0, 0, 0]]}]}}]}]})",
         "groups[0].entries[0].mesh.subMeshes[0].positions: holds 3 numbers; 2 vertices need 6"},
        {R"({"nodes": [{}], "groups": [{"entries": [{"mesh": {"format": ["positions"],
            "subMeshes": [{"vertexCount": 1, "positions": [[0, 0, 0]], "indices": [0, 1, 0]}]}}]}]})",
         "subMeshes[0].indices[1]: 1 is out of range (1 vertices)"},
        {R"({"nodes": [{}], "groups": [{"entries": [{"mesh": {"format": ["positions"],
            "subMeshes": [{"vertexCount": 0, "bones": []}]}}]}]})",
         "subMeshes[0].bones: only in a skinned mesh"},
        {R"({"nodes": [{}], "groups": [{"entries": [{"mesh": {"skinned": true, "format": ["positions"],
            "subMeshes": [{"vertexCount": 1, "bones": [{"node": 0, "vertices": [{"index": 0, "normal": [0, 1, 0]}]}]}]}}]}]})",
         "bones[0].vertices[0]: a normal or tangent is not stored in a mesh without normals"},
        {R"({"nodes": [{}], "groups": [{"entries": [{"mesh": {"skinned": true, "format": ["positions"],
            "subMeshes": [{"vertexCount": 1, "bones": [{"node": 1}]}]}}]}]})",
         "bones[0].node: 1 is out of range (1 nodes)"},
        {R"({"nodes": [{}], "groups": [{"entries": [{"mesh": {"skinned": true, "format": ["normals"]}}]}]})",
         "format: a skinned mesh needs positions"},
        {R"([])", "description: expected an object"},
        {R"({"node": []})", "description: unknown member \"node\""},
        {R"({"nodes": {}})", "nodes: expected an array"},
        {R"({"lodCount": "2"})", "lodCount: expected an integer from 0 to 255"},
        {R"({"lodCount": 18446744073709551615})", "lodCount: expected an integer from 0 to 255"},
        {R"({"lodCount": 1e19})", "lodCount: expected an integer from 0 to 255"},
        {R"({"lodCount": 1.5})", "lodCount: expected an integer from 0 to 255"},
    };
    for (const Case& c : cases) {
        Json::Value spec;
        std::string error;
        // The text itself must parse; otherwise an error from the parser would be taken for one
        // from the model check.
        ASSERT_TRUE(larktool::ParseJson(c.spec, spec, error)) << c.spec;
        // A new record for each case, so nothing filled in before one refusal reaches the next.
        ModelRecord model;
        EXPECT_FALSE(larktool::ModelFromJson(spec, model, error)) << c.spec;
        EXPECT_NE(error.find(c.message), std::string::npos) << c.spec << " gave: " << error;
    }
}

// Goes through RunModel, where an error becomes one prefixed line on stderr and an exit code.
TEST(ModelVerb, FailuresAreOneLine) {
    kesto_test::TempDir dir;
    const std::string good = dir / "good.model";
    ASSERT_EQ(larktool::RunModel({"build", dir.Put("good.json", kModelVerbSpec), good}), 0);
    // The good model has to stay longer than 200 bytes. With a shorter one substr would return the
    // whole file, and the dump would succeed.
    const std::string cut = dir.Put("cut.model", kesto_test::TempDir::Slurp(good).substr(0, 200));
    // The last case builds from good.json, written above, so the only thing that can fail is the
    // output path, whose folder does not exist.
    struct Case {
        std::vector<std::string> args;
        int code;
        const char* message;
    } cases[] = {
        {{"build", dir.Put("bad.json", R"({"lodCount": 0})"), dir / "bad.model"},
         1,
         "lodCount: 0 is outside 1 to 5"},
        {{"build", dir.Put("broken.json", "{"), dir / "bad.model"}, 1, "broken.json"},
        {{"dump", cut}, 1, "not a model file"},
        {{"dump", dir / "missing.model"}, 1, "cannot read"},
        {{"build", dir / "good.json", dir / "no/such/folder/x.model"}, 1, "cannot write"},
    };
    for (const Case& c : cases) {
        // A separate capture for each case, so the newline count below covers a single message.
        testing::internal::CaptureStderr();
        EXPECT_EQ(larktool::RunModel(c.args), c.code) << c.message;
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_NE(err.find(c.message), std::string::npos) << err;
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
        // rfind with position 0 can match only at the very start, which makes this a test for the
        // prefix.
        EXPECT_EQ(err.rfind("larktool model: ", 0), 0u) << err;
    }
    // Two cases name bad.model as their output; a refused description must not leave a file
    // behind.
    EXPECT_FALSE(std::filesystem::exists(dir / "bad.model"));
    testing::internal::CaptureStderr();
    // A missing argument gives 2, apart from the 1 for a failed build or dump.
    EXPECT_EQ(larktool::RunModel({"dump"}), 2);
    // Ends the capture. The text is dropped, as only the code matters here.
    testing::internal::GetCapturedStderr();
}

}  // namespace
