/*
 * Builds a small particle scene with the tool's build command and checks which keyframe colours a
 * `--particles` table replaces. Each check goes through the written file: BuiltColours loads it,
 * dumps it to JSON and joins the colours into one string, so a single comparison covers both
 * values and order. Tables and options that must be refused are told apart by exit status.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>

#include "datarecords/tamsa/SceneJson.h"
#include "master_libs/Kesto/stream/MemLinkStream.h"
#include "master_libs/Kesto/testing/TempDir.h"
#include "tools/larktool/TamsaVerb.h"

namespace {

// Two particle templates in nested folders, one keyframe without a colour.
const char* kScene = R"({"folders": [{"id": 1, "name": "fx", "children": [
  {"particles": {"id": 1, "name": "stars", "emitters": [{"factor": 1.0,
     "keyframes": [{"color": "0xFFFFFFC0", "size": [1, 1]}, {"color": "0x40FFFFC0"}, {}],
     "shape": {"kind": "sphere", "duration": 100, "window": [0, 50], "count": 4, "speed": 1, "radius": 0}}]}},
  {"folder": {"id": 2, "name": "more", "children": [
    {"particles": {"id": 2, "name": "sparks", "emitters": [{"factor": 1.0,
       "keyframes": [{"color": "0xFFFFF4A0"}],
       "shape": {"kind": "sphere", "duration": 100, "window": [0, 50], "count": 4, "speed": 1, "radius": 0}}]}}]}}
]}]})";

// The keyframes' colours of every template in the built file, in the order
// its dump lists them (the inner folder's first).
std::string BuiltColours(const std::string& path) {
    const std::string bytes = kesto_test::TempDir::Slurp(path);
    // `bytes` is a named local, so the memory handed to the stream lasts until the dump is done.
    kesto::stream::MemLinkStream stream(static_cast<const void*>(bytes.data()),
                                        static_cast<std::uint32_t>(bytes.size()),
                                        kesto::String(path.c_str()));
    Json::Value scene;
    std::string error;
    EXPECT_TRUE(tamsa::DumpTamsa(stream, scene, error)) << error;
    std::string colours;
    // A std::function, not `auto`, because the lambda has to name itself to recurse.
    const std::function<void(const Json::Value&)> walk = [&](const Json::Value& node) {
        if (node.isObject() && node.isMember("keyframes")) {
            for (const Json::Value& keyframe : node["keyframes"])
                colours += keyframe["color"].asString() + " ";
            // The descent ends at the first object with keyframes; its other members are not
            // searched.
            return;
        }
        if (node.isObject() || node.isArray()) {
            for (const Json::Value& child : node) walk(child);
        }
    };
    walk(scene);
    return colours;
}

TEST(TamsaVerb, ANamedParticleTemplateTakesItsColourInEveryKeyframeKeepingItsAlpha) {
    kesto_test::TempDir dir;
    const std::string scene = dir.Put("scene.json", kScene);
    const std::string out = dir / "scene.btamsa";
    ASSERT_EQ(larktool::RunTamsa({"build", scene, out}), 0);
    // With no table the colours pass through unchanged, and the empty third keyframe of "stars"
    // reads back as opaque white.
    EXPECT_EQ(BuiltColours(out), "0xFFFFF4A0 0xFFFFFFC0 0x40FFFFC0 0xFFFFFFFF ");
    const std::string gold = dir.Put("gold.json", R"({"stars": "#7a5a1a"})");
    ASSERT_EQ(larktool::RunTamsa({"build", scene, out, "--particles", gold}), 0);
    // Only the low 24 bits change: 0x40FFFFC0 with #7a5a1a becomes 0x407A5A1A. The keyframe
    // without a colour is set too, with alpha FF, while "sparks" keeps its own.
    EXPECT_EQ(BuiltColours(out), "0xFFFFF4A0 0xFF7A5A1A 0x407A5A1A 0xFF7A5A1A ");
    const std::string nested = dir.Put("nested.json", R"({"sparks": "#102030"})");
    ASSERT_EQ(larktool::RunTamsa({"build", scene, out, "--particles", nested}), 0);
    EXPECT_EQ(BuiltColours(out), "0xFF102030 0xFFFFFFC0 0x40FFFFC0 0xFFFFFFFF ");
}

TEST(TamsaVerb, AColoursTableNamingNoTemplateOrNoColourFailsTheBuild) {
    kesto_test::TempDir dir;
    const std::string scene = dir.Put("scene.json", kScene);
    // In order: an unknown template, five digits, a digit that is not hex, a word, a number and an
    // array. 8018458 is 0x7A5A1A in decimal, so even the right value is refused when it is not a
    // "#" string.
    for (const char* table : {R"({"moons": "#7a5a1a"})", R"({"stars": "#7a5a1"})", R"({"stars": "#7a5a1g"})",
                              R"({"stars": "gold"})", R"({"stars": 8018458})", R"(["stars"])"}) {
        EXPECT_EQ(
            larktool::RunTamsa({"build", scene, dir / "out.btamsa", "--particles", dir.Put("t.json", table)}),
            1)
            << table;
    }
    // An unknown option gives 2, not the 1 of a bad table. The loop left t.json behind, so the
    // status does not come from an absent file.
    EXPECT_EQ(larktool::RunTamsa({"build", scene, dir / "out.btamsa", "--tint", dir / "t.json"}), 2);
}

}  // namespace
