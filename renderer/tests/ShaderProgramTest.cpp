/*
 * Checks how a shader program picks, compiles and caches variants of one fragment shader. Each
 * drawing test builds a technique from XML text, attaches it to a material, sets integer uniforms
 * and asks the program for the variant that matches their current values. That variant is drawn
 * and one pixel read back, so the colour tells which preprocessor branch was compiled. A recorder
 * of GL calls counts links, which separates a cached variant from a new one. Further tests cover
 * the generated defines, the keys of the cache and the XML that must be refused.
 */
#include <gtest/gtest.h>
#include <tinyxml.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "renderer/RenderPass.h"
#include "renderer/RenderTechnique.h"
#include "renderer/testing/GLRecorder.h"
#include "renderer/testing/ResourceTestSupport.h"

namespace {

using namespace kesto::video;
using kesto::String;
using test::GLRecorder;
using test::GLResourceTest;

// The shader texts sit in CDATA because TinyXML condenses white space in ordinary text by default.
// Preprocessor directives need their own lines, so lost newlines would break the fragment shaders
// built the same way.
const char kVertex[] =
    "<vshader><![CDATA[attribute vec2 inPos;\n"
    "void main() { gl_Position = vec4(inPos, 0.0, 1.0); }]]></vshader>";

// A one-pass technique: `uniforms` and `samplers` are the pass's var lists,
// `fragment` the fragment shader body, `flavors` the flavour elements.
std::string Technique(const std::string& uniforms, const std::string& fragment, const std::string& flavors,
                      const std::string& samplers = "") {
    // The flavour elements go inside the shader element, after both stages. The inPos attribute is
    // registered for each technique because kVertex reads it.
    return "<technique name=\"t\"><pass name=\"p\"><uniforms>" + uniforms + "</uniforms>" +
           "<attributes><var name=\"inPos\" val=\"mesh.positions\"/></attributes><samplers>" + samplers +
           "</samplers><shader>" + kVertex + "<fshader><![CDATA[precision mediump float;\n" + fragment +
           "]]></fshader>" + flavors + "</shader></pass></technique>";
}

// The expectation on the result is not fatal, so the technique comes back after a failed load too.
// A test that expects -1 can then inspect what is left of it.
std::unique_ptr<RenderTechnique> Load(const std::string& xml, int expected = 0) {
    auto technique = std::make_unique<RenderTechnique>();
    EXPECT_EQ(technique->LoadFromText(xml), expected) << xml;
    return technique;
}

// The cast is unchecked and pass 0 must exist, so call this only after a load that succeeded. The
// pointer is plain; callers keep the technique alive while they use it.
GLES20ShaderProgram* ProgramOf(const RenderTechnique& technique) {
    return static_cast<GLES20ShaderProgram*>(technique.GetPass(0)->GetProgram());
}

// Base flavour: the tint uniform as set in the file. Flavour with mode 1:
// red; any other mode: green.
const char kModeShader[] =
    "uniform int inMode; uniform vec4 inTint;\n"
    "void main() {\n"
    "#ifdef BASE_FLAVOR\n"
    "  gl_FragColor = inTint;\n"
    "#else\n"
    "  gl_FragColor = vec4(0.0, 1.0, 0.0, 1.0);\n"
    "#ifdef DU_inMode\n"
    "#if DU_inMode == 1\n"
    "  gl_FragColor = vec4(1.0, 0.0, 0.0, 1.0);\n"
    "#endif\n"
    "#endif\n"
    "#endif\n"
    "}\n";
const char kModeUniforms[] =
    "<var name=\"inMode\" type=\"int\" val=\"0\"/><var name=\"inTint\" type=\"vec4\" val=\"1 0 1 1\"/>";

// Walks one material through listed and unlisted values of inMode. The value list mixes a comma
// with single and double blanks, and must still split into exactly three texts.
TEST_F(GLResourceTest, AFlavourVariableInAMaterialSelectsTheVariantThatDraws) {
    auto technique = Load(
        Technique(kModeUniforms, kModeShader, "<flavor><var name=\"inMode\" val=\"0, 1  2\"/></flavor>"));
    GLES20ShaderProgram* program = ProgramOf(*technique);
    // One flavour element gives two groups: group 0 stands for the base, and the groups from the
    // file start at 1.
    ASSERT_EQ(program->GetFlavorGroupCount(), 2u);
    EXPECT_EQ(program->GetFlavorGroup(1).valueTexts[0].size(), 3u);

    Material material;
    material.SetTechnique(technique.get());
    ShaderUniform* mode = material.GetUniform(0, String("inMode"));
    ASSERT_NE(mode, nullptr);
    // The lambda asks for the variant anew each time, since the choice depends on the value inMode
    // has at the moment of the call. Pixels read as alpha, red, green, blue from the highest byte
    // down, so opaque green is 0xFF00FF00.
    const auto draw = [&] {
        GLES20ShaderProgramFlavor* variant = program->GetFlavor(material.GetUniforms(0), nullptr, 0);
        test::DrawFullScreen(variant->program);
        return std::make_pair(variant, test::ReadPixel(10, 10));
    };

    // Mode 0 is listed: a variant of the group, drawing green.
    const auto [zero, zeroColour] = draw();
    EXPECT_NE(zero, program->GetBaseFlavor());
    EXPECT_EQ(zeroColour, 0xFF00FF00u);

    mode->SetInt(1);
    const auto [one, oneColour] = draw();
    EXPECT_EQ(oneColour, 0xFFFF0000u);
    EXPECT_NE(one, zero);

    // Mode 2 has key 1 + 3 x 1 = 4; met again, it is not compiled again.
    mode->SetInt(2);
    // Created after modes 0 and 1 were drawn, so the single link counted below belongs to mode 2.
    GLRecorder recorder;
    const auto [two, twoColour] = draw();
    EXPECT_EQ(twoColour, 0xFF00FF00u);
    EXPECT_EQ(program->GetFlavorGroup(1).variants.at(4).get(), two);
    // The variant stores positions in the value list, not the values themselves. Here the text "2"
    // happens to stand at position 2.
    EXPECT_EQ(two->valueIndices, std::vector<std::int32_t>{2});
    EXPECT_EQ(recorder.Count("LinkProgram"), 1u);
    recorder.Clear();
    EXPECT_EQ(program->GetFlavor(material.GetUniforms(0), nullptr, 0), two);
    EXPECT_EQ(recorder.Count("LinkProgram"), 0u);

    // Mode 5 is not listed: the base variant, with the tint uploaded when it was compiled.
    mode->SetInt(5);
    const auto [base, baseColour] = draw();
    EXPECT_EQ(base, program->GetBaseFlavor());
    EXPECT_EQ(baseColour, 0xFFFF00FFu);
}

// The defines carry the value texts unchanged, so "off" reaches the shader as a word. Indices {1,
// 0} pick the second text of inMode, "2", and the first of inFog, "off". The third argument
// becomes the number after IS_FLAVOR, and the base prefix has no DU_ lines.
TEST(FlavorPrefix, NamesTheVariantAndItsValues) {
    GLES20FlavorData group;
    group.variableNames = {String("inMode"), String("inFog")};
    group.valueTexts = {{String("0"), String("2")}, {String("off"), String("on")}};
    EXPECT_EQ(GLES20ShaderProgram::FlavorPrefix(group, {}, 0),
              "#define BASE_FLAVOR\t1\n#define IS_FLAVOR 0\n\n\n\n");
    EXPECT_EQ(GLES20ShaderProgram::FlavorPrefix(group, {1, 0}, 3),
              "#define IS_FLAVOR 3\n#define DU_inMode 2\n#define DU_inFog off\n\n\n\n");
}

TEST(FlavorKeys, EveryCombinationHasItsOwnKey) {
    GLES20FlavorData none;
    // A group without variables has one combination, the empty one, with key 1. The test with an
    // empty group looks its variant up under that key.
    EXPECT_EQ(none.Key({}), 1u);

    // Three variables with 2, 3 and 2 values: (0, 2, 0) and (0, 0, 1) must differ.
    GLES20FlavorData group;
    group.valueTexts = {std::vector<String>(2), std::vector<String>(3), std::vector<String>(2)};
    std::vector<std::uint64_t> keys;
    for (int a = 0; a < 2; ++a) {
        for (int b = 0; b < 3; ++b) {
            for (int c = 0; c < 2; ++c) keys.push_back(group.Key({a, b, c}));
        }
    }
    // std::unique finds only neighbouring duplicates, hence the sort. It returns the end iterator
    // when all 2 x 3 x 2 = 12 keys differ.
    std::sort(keys.begin(), keys.end());
    EXPECT_EQ(std::unique(keys.begin(), keys.end()), keys.end());
    EXPECT_TRUE(group.KeysFit());

    GLES20FlavorData huge;
    // Two values count as three digits per variable. 3^40 is about 1.2e19 and still below 2^64,
    // about 1.8e19, while 3^41 is about 3.6e19, so 41 variables are the fewest that overflow a
    // 64-bit key.
    huge.valueTexts.assign(41, std::vector<String>(2));  // 3^41 combinations of digits
    EXPECT_FALSE(huge.KeysFit());
}

// The shader writes the three values into red, green and blue, with b halved to stay within 1. (0,
// 2, 0) must therefore draw green and (0, 0, 1) blue; a shared cache entry would repeat the first
// colour.
TEST_F(GLResourceTest, CombinationsThatShareAKeyByTheOldFormulaGetTheirOwnVariants) {
    const std::string uniforms =
        "<var name=\"a\" type=\"int\" val=\"0\"/><var name=\"b\" type=\"int\" val=\"0\"/>"
        "<var name=\"c\" type=\"int\" val=\"0\"/>";
    const std::string shader =
        "void main() {\n#ifdef BASE_FLAVOR\ngl_FragColor = vec4(0.0);\n#else\n"
        "gl_FragColor = vec4(float(DU_a), float(DU_b) / 2.0, float(DU_c), 1.0);\n#endif\n}\n";
    auto technique = Load(Technique(uniforms, shader,
                                    "<flavor><var name=\"a\" val=\"0 1\"/><var name=\"b\" val=\"0 1 2\"/>"
                                    "<var name=\"c\" val=\"0 1\"/></flavor>"));
    GLES20ShaderProgram* program = ProgramOf(*technique);
    Material material;
    material.SetTechnique(technique.get());
    const auto drawWith = [&](int a, int b, int c) {
        material.GetUniform(0, String("a"))->SetInt(a);
        material.GetUniform(0, String("b"))->SetInt(b);
        material.GetUniform(0, String("c"))->SetInt(c);
        test::DrawFullScreen(program->GetFlavor(material.GetUniforms(0), nullptr, 0)->program);
        return test::ReadPixel(1, 1);
    };
    EXPECT_EQ(drawWith(0, 2, 0), 0xFF00FF00u);
    EXPECT_EQ(drawWith(0, 0, 1), 0xFF0000FFu);
    // Of the twelve possible combinations just the two that were drawn exist, because variants are
    // built on request.
    EXPECT_EQ(program->GetFlavorGroup(1).variants.size(), 2u);
}

// Groups are tried in file order. Mode 1 fits group 1, where position 0 of its one-entry list
// gives key 1 + 1 = 2. Mode 7 fits nothing there and falls to the empty group 2, so the base is
// not reached.
TEST_F(GLResourceTest, TheFirstGroupThatMatchesWinsAndAnEmptyGroupAlwaysMatches) {
    auto technique = Load(
        Technique(kModeUniforms, kModeShader, "<flavor><var name=\"inMode\" val=\"1\"/></flavor><flavor/>"));
    GLES20ShaderProgram* program = ProgramOf(*technique);
    Material material;
    material.SetTechnique(technique.get());
    material.GetUniform(0, String("inMode"))->SetInt(1);
    GLES20ShaderProgramFlavor* first = program->GetFlavor(material.GetUniforms(0), nullptr, 0);
    EXPECT_EQ(program->GetFlavorGroup(1).variants.count(2), 1u);
    EXPECT_EQ(program->GetFlavorGroup(1).variants.at(2).get(), first);

    material.GetUniform(0, String("inMode"))->SetInt(7);
    GLES20ShaderProgramFlavor* second = program->GetFlavor(material.GetUniforms(0), nullptr, 0);
    EXPECT_EQ(program->GetFlavorGroup(2).variants.at(1).get(), second);
    EXPECT_NE(second, program->GetBaseFlavor());
}

// Precompiled combinations are linked while the technique loads. The name INMODE matches inMode,
// so the first and third entries are the same combination and share one variant.
TEST_F(GLResourceTest, PrecompiledCombinationsAreBuiltWithTheProgram) {
    GLRecorder recorder;
    auto technique = Load(Technique(kModeUniforms, kModeShader,
                                    "<flavor><var name=\"inMode\" val=\"0 1 2\"/><precompiled>"
                                    "<flavor><var name=\"INMODE\" val=\"1\"/></flavor>"
                                    "<flavor><var name=\"inMode\" val=\"2\"/></flavor>"
                                    "<flavor><var name=\"inMode\" val=\"1\"/></flavor>"
                                    "</precompiled></flavor>"));
    EXPECT_EQ(recorder.Count("LinkProgram"), 3u);  // base, 1 and 2
    GLES20ShaderProgram* program = ProgramOf(*technique);
    // The list keeps all three entries as read, the repeated one included, while the variant table
    // holds one per distinct combination.
    EXPECT_EQ(program->GetFlavorGroup(1).precompiled.size(), 3u);
    EXPECT_EQ(program->GetFlavorGroup(1).variants.size(), 2u);

    Material material;
    material.SetTechnique(technique.get());
    material.GetUniform(0, String("inMode"))->SetInt(2);
    // Forgets the links made during loading, so the count below covers this one request.
    recorder.Clear();
    program->GetFlavor(material.GetUniforms(0), nullptr, 0);
    EXPECT_EQ(recorder.Count("LinkProgram"), 0u);
}

// A flavour variable may also be a uniform whose value the driver supplies. It is registered in
// the pass's engine data, and its value is taken from the table handed to GetFlavor instead of
// from the material.
TEST_F(GLResourceTest, AnAutomaticVariableFollowsTheDriversValue) {
    auto technique = Load(Technique(std::string(kModeUniforms) + "<var name=\"inAuto\" val=\"test.mode\"/>",
                                    kModeShader, "<flavor><var name=\"inAuto\" val=\"0 3\"/></flavor>"));
    GLES20ShaderProgram* program = ProgramOf(*technique);
    EXPECT_EQ(technique->GetPass(0)->GetEngineData()->FindUniform(String("inAuto")), 0);
    Material material;
    material.SetTechnique(technique.get());

    // The uniform's id indexes this table, so id 7 needs at least eight entries. The type is set
    // before the value because SetInt refuses an untyped uniform. Value 3 is the second text of "0
    // 3", hence index 1.
    std::vector<ShaderUniform> autoUniforms(8);
    autoUniforms[7].SetType(ShaderUniform::TYPE_INT);
    autoUniforms[7].SetInt(3);
    GLES20ShaderProgramFlavor* variant = program->GetFlavor(material.GetUniforms(0), autoUniforms.data(), 8);
    EXPECT_EQ(variant->valueIndices, std::vector<std::int32_t>{1});
    // A table too short for the id leaves the group out.
    EXPECT_EQ(program->GetFlavor(material.GetUniforms(0), autoUniforms.data(), 7), program->GetBaseFlavor());
}

// The variant's tables keep one entry per registered name, in registration order, even for names
// the linked program lacks. Texture units are dealt out just to samplers in use, so a sampler's
// slot and its unit can differ.
TEST_F(GLResourceTest, VariantTablesFollowTheRegisteredDataAndSkipMissingSamplers) {
    const std::string shader =
        "uniform sampler2D texB; uniform float inUnused; uniform vec4 inTint;\n"
        "void main() { gl_FragColor = texture2D(texB, vec2(0.5)) * inTint; }\n";
    auto technique =
        Load(Technique("<var name=\"inUnused\" type=\"float\" val=\"1\"/>"
                       "<var name=\"inTint\" type=\"vec4\" val=\"1 1 1 1\"/>",
                       shader, "", "<var name=\"texA\"/><var name=\"texB\"/>"));
    GLES20ShaderProgram* program = ProgramOf(*technique);
    GLES20ShaderProgramFlavor* base = program->GetBaseFlavor();
    ASSERT_NE(base->program, 0u);
    const ShaderData& material = *technique->GetPass(0)->GetMaterialData();
    ASSERT_EQ(base->samplers.size(), 2u);
    EXPECT_FALSE(base->samplers[0].isUsed);  // texA is not in the program
    EXPECT_TRUE(base->samplers[1].isUsed);
    EXPECT_EQ(base->samplers[1].location, 0);  // so texB takes unit 0
    EXPECT_EQ(base->textureUnits, 1);
    EXPECT_EQ(material.GetSampler(1).location, 1);  // the slot in the tables

    ASSERT_EQ(base->uniforms.size(), 2u);
    EXPECT_FALSE(base->uniforms[0].isUsed);  // optimised away
    EXPECT_TRUE(base->uniforms[1].isUsed);
    // One count per material uniform. With the base as the sole variant, inUnused has no user and
    // inTint has one.
    EXPECT_EQ(program->GetUseCounts(0), (std::vector<std::uint8_t>{0, 1}));

    ASSERT_EQ(base->attributes.size(), 1u);
    EXPECT_TRUE(base->attributes[0].isUsed);
    EXPECT_EQ(base->attributes[0].location, 0);  // bound at its semantic
}

TEST_F(GLResourceTest, MalformedShaderElementsAreRefused) {
    const char* const cases[] = {
        "<shader><fshader>void main(){}</fshader></shader>",
        "<shader><vshader>void main(){}</vshader><fshader/></shader>",
        "<shader><vshader>x</vshader><fshader>x</fshader><flavor><var val=\"1\"/></flavor></shader>",
        "<shader><vshader>x</vshader><fshader>x</fshader><flavor><var name=\"m\"/></flavor></shader>",
        // Precompiled combinations naming nothing, or leaving a variable without a value.
        "<shader><vshader>x</vshader><fshader>x</fshader><flavor><var name=\"m\" val=\"1 2\"/>"
        "<precompiled><flavor><var name=\"n\" val=\"1\"/></flavor></precompiled></flavor></shader>",
        "<shader><vshader>x</vshader><fshader>x</fshader><flavor><var name=\"m\" val=\"1 2\"/>"
        "<precompiled><flavor><var name=\"m\" val=\"3\"/></flavor></precompiled></flavor></shader>",
        "<shader><vshader>x</vshader><fshader>x</fshader><flavor><var name=\"m\" val=\"1 2\"/>"
        "<var name=\"k\" val=\"1\"/><precompiled><flavor><var name=\"m\" val=\"2\"/></flavor></precompiled>"
        "</flavor></shader>",
    };
    for (const char* xml : cases) {
        TiXmlDocument document;
        document.Parse(xml);
        // A new program per case, so nothing read from one element can influence the next.
        GLES20ShaderProgram program(nullptr);
        EXPECT_FALSE(program.LoadXml(document.FirstChildElement("shader"))) << xml;
    }
    // Another version is skipped and counts as read.
    TiXmlDocument document;
    document.Parse("<shader version=\"99\"/>");
    GLES20ShaderProgram program(nullptr);
    EXPECT_TRUE(program.LoadXml(document.FirstChildElement("shader")));
    EXPECT_TRUE(program.GetVertexSource().empty());
}

// One wrong letter in the variable's name makes the whole load fail with -1. No pass remains, so
// ProgramOf must not be used on this technique.
TEST_F(GLResourceTest, AFlavourVariableThatNamesNoUniformRejectsTheTechnique) {
    auto technique =
        Load(Technique(kModeUniforms, kModeShader, "<flavor><var name=\"inMood\" val=\"1\"/></flavor>"), -1);
    EXPECT_EQ(technique->GetPassCount(), 0u);
}

}  // namespace
