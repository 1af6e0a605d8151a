/*
 * Feeds technique documents to the parser, as text or through in-memory files, and checks what
 * comes out: which passes are kept, how render targets and tags are shared between techniques, how
 * parameters are split between material and engine data, and what gets cached and registered. Pass
 * wraps the part under test in a pass with a valid small shader, so each document differs only
 * where the test needs it. LoadFromText returns 0 on success, while TechniqueCache::Get and
 * Material report a failed load as a null technique.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "renderer/RenderPass.h"
#include "renderer/RenderState.h"
#include "renderer/RenderTechnique.h"
#include "renderer/testing/ResourceTestSupport.h"

namespace {

using namespace kesto::video;
using kesto::String;
using test::GLResourceTest;
using test::MemoryFiles;

const char kShader[] =
    "<shader><vshader>attribute vec4 inPos; void main() { gl_Position = inPos; }</vshader>"
    "<fshader>void main() { gl_FragColor = vec4(1.0); }</fshader></shader>";

// The attributes go into the tag as they stand, so a test can leave out the name or add a target.
// The body comes before the shader.
std::string Pass(const std::string& attributes, const std::string& body = "") {
    return "<pass " + attributes + ">" + body + kShader + "</pass>";
}

class TechniqueTest : public GLResourceTest {
protected:
    void SetUp() override {
        GLResourceTest::SetUp();
        files = test::AddMemoryFiles();
    }

    // Counts the opens and the streams still open, which is how the tests tell a cached technique
    // from one that was read again.
    std::shared_ptr<MemoryFiles> files;
};

TEST_F(TechniqueTest, TechniquesLoadOnceThroughTheCacheAndRegisterUnderTheirName) {
    // The file is "water.xml" but the technique calls itself "Water". The lookups below use other
    // spellings, with and without the extension, and must all reach the same object after a single
    // open.
    files->Put("water.xml", "<technique name=\"Water\">" + Pass("name=\"p\"") + "</technique>");
    Material first;
    first.SetTechnique(String("water"));
    ASSERT_NE(first.GetTechnique(), nullptr);
    EXPECT_EQ(first.GetTechnique()->GetName(), String("Water"));
    EXPECT_EQ(first.GetPassCount(), 1u);
    EXPECT_EQ(TechniqueCache::Get(String("WATER.xml")), first.GetTechnique());
    EXPECT_EQ(driver->GetTechnique(String("WATER")), first.GetTechnique());
    EXPECT_EQ(files->opens, 1);
    EXPECT_EQ(TechniqueCache::GetCount(), 1u);
    // The technique keeps its stream until it goes.
    EXPECT_EQ(files->OpenStreams(), 1u);

    // A name that matches no file leaves the material without a technique and with no passes, so
    // GetPassCount can still be called.
    Material unknown;
    unknown.SetTechnique(String("lava"));
    EXPECT_EQ(unknown.GetTechnique(), nullptr);
    EXPECT_EQ(unknown.GetPassCount(), 0u);
}

TEST_F(TechniqueTest, PassesAreReadForThisDriversArchitectureOnly) {
    auto technique = std::make_unique<RenderTechnique>();
    // A pass without a target fits any driver, and "gles2.0" matches without regard to case. The
    // GLES3.0 pass is dropped altogether, so it takes up no index and the count is 2.
    ASSERT_EQ(technique->LoadFromText("<technique name=\"t\">" + Pass("name=\"any\"") +
                                      Pass("name=\"mine\" target=\"gles2.0\" type=\"AUTO\"") +
                                      Pass("name=\"other\" target=\"GLES3.0\"") + "</technique>"),
              0);
    ASSERT_EQ(technique->GetPassCount(), 2u);
    EXPECT_EQ(technique->GetPass(0)->GetName(), String("any"));
    EXPECT_FALSE(technique->GetPass(0)->IsFullScreen());
    EXPECT_EQ(technique->GetPass(1)->GetName(), String("mine"));
    // The type "AUTO" is what makes a pass full screen; the first pass has no type and is not.
    EXPECT_TRUE(technique->GetPass(1)->IsFullScreen());
    EXPECT_EQ(technique->GetPass(1)->GetTechnique(), technique.get());
    // Without a rendertarget element a pass draws into the default target.
    EXPECT_EQ(technique->GetPass(0)->GetRenderTarget(), driver->GetDefaultRenderTarget());
}

TEST_F(TechniqueTest, RenderTargetsAndTagsAreSharedByName) {
    const std::string glow =
        "<rendertargets><target name=\"glow\" format=\"t8888\" width=\"32\" height=\"32\"/></rendertargets>";
    auto first = std::make_unique<RenderTechnique>();
    ASSERT_EQ(
        first->LoadFromText("<technique name=\"a\">" + glow +
                            Pass("name=\"p\" tag=\"shadow\"", "<rendertarget val=\"GLOW\" clear=\"TRUE\"/>") +
                            Pass("name=\"q\" tag=\"fx\"") + "</technique>"),
        0);
    auto second = std::make_unique<RenderTechnique>();
    // This definition of the same target differs in case, format and width, so the checks below
    // can tell which of the two was kept.
    ASSERT_EQ(
        second->LoadFromText("<technique name=\"b\">" +
                             std::string("<rendertargets><target name=\"Glow\" format=\"t565\" width=\"8\"/>"
                                         "</rendertargets>") +
                             Pass("name=\"p\" tag=\"SHADOW\"", "<rendertarget val=\"glow\"/>") +
                             Pass("name=\"q\"", "<rendertarget val=\"default\"/>") + "</technique>"),
        0);
    // The first definition of "glow" wins; the second was discarded.
    EXPECT_EQ(driver->GetRenderTargetCount(), 2u);
    RenderTarget* target = driver->FindRenderTarget(String("glow"));
    ASSERT_NE(target, nullptr);
    // 32 comes from the first technique; the second asked for 8.
    EXPECT_EQ(target->GetWidth(), 32);
    EXPECT_EQ(first->GetPass(0)->GetRenderTarget(), target);
    EXPECT_EQ(second->GetPass(0)->GetRenderTarget(), target);
    // Clearing belongs to the pass, not to the shared target: both passes draw into "glow", but
    // only the one with clear="TRUE" clears it.
    EXPECT_TRUE(first->GetPass(0)->GetClearTarget());
    EXPECT_FALSE(second->GetPass(0)->GetClearTarget());
    // The name "default" needs no definition in the document and stands for the driver's own
    // target.
    EXPECT_EQ(second->GetPass(1)->GetRenderTarget(), driver->GetDefaultRenderTarget());

    // The first tag name gets 1, the next a new number; a pass without tag has 0.
    EXPECT_EQ(first->GetPass(0)->GetTag(), 1);
    EXPECT_EQ(first->GetPass(1)->GetTag(), 2);
    EXPECT_EQ(second->GetPass(0)->GetTag(), 1);
    EXPECT_EQ(second->GetPass(1)->GetTag(), 0);
}

TEST_F(TechniqueTest, ParametersGoToTheMaterialOrTheEngine) {
    auto technique = std::make_unique<RenderTechnique>();
    // The val decides where a parameter goes. A source the engine knows, such as matrix.world or
    // $shadow, puts it in the engine data; a plain value, no val, or an unknown source such as
    // nothing.known leaves it to the material.
    ASSERT_EQ(
        technique->LoadFromText(
            "<technique name=\"t\">" +
            Pass("name=\"p\"",
                 "<uniforms><var name=\"inWorld\" val=\"matrix.world\"/>"
                 "<var name=\"inAlpha\" type=\"float\" val=\"3.5\" min=\"0\" max=\"1\"/>"
                 "<var name=\"inPlain\"/></uniforms>"
                 "<attributes><var name=\"inPos\" val=\"mesh.positions\"/>"
                 "<var name=\"inUV\" val=\"MESH.UV3\"/></attributes>"
                 "<samplers><var name=\"tex\"/><var name=\"shadowMap\" val=\"$shadow\"/>"
                 "<var name=\"other\" val=\"nothing.known\"/></samplers>"
                 "<renderstate><blending val=\"true\" src=\"srcAlpha\" dst=\"invSrcAlpha\"/></renderstate>"
                 "<lods><lod distance=\"10\"/><lod distance=\"20\"/></lods>") +
            "</technique>"),
        0);
    const RenderPass* pass = technique->GetPass(0);
    const ShaderData& material = *pass->GetMaterialData();
    const ShaderData& engine = *pass->GetEngineData();
    EXPECT_EQ(engine.FindUniform(String("inWorld")), 0);
    EXPECT_TRUE(engine.GetUniform(0).isAuto);
    // These are inAlpha and inPlain; inWorld went to the engine data.
    EXPECT_EQ(material.GetUniformCount(), 2u);
    EXPECT_FLOAT_EQ(
        material.GetUniform(static_cast<unsigned>(material.FindUniform(String("inAlpha")))).GetFloat(),
        3.5f);  // the limits apply to assignments, not to the file's value
    EXPECT_EQ(engine.GetAttributeCount(), 2u);
    // The UV semantics are consecutive, so MESH.UV3 is SEMANTIC_UV0 plus 3.
    EXPECT_EQ(engine.GetAttribute(1).semantic, ShaderAttribute::SEMANTIC_UV0 + 3);
    // Each side numbers its own samplers. The file order is tex, shadowMap, other, but "other"
    // gets 1 in the material and shadowMap gets 0 in the engine data.
    EXPECT_EQ(material.FindSampler(String("tex")), 0);
    EXPECT_EQ(material.FindSampler(String("other")), 1);
    EXPECT_EQ(engine.FindSampler(String("shadowMap")), 0);
    EXPECT_TRUE(pass->GetRenderState()->GetFlag(RenderState::FLAG_BLENDING));

    EXPECT_EQ(pass->GetLodDistances().size(), 2u);
    // The level is the number of distances already passed: with 10 and 20, a distance of 5 gives
    // 0, 15 gives 1 and 25 gives 2.
    EXPECT_EQ(pass->GetLodLevel(5.0f), 0);
    EXPECT_EQ(pass->GetLodLevel(15.0f), 1);
    EXPECT_EQ(pass->GetLodLevel(25.0f), 2);

    // A material copies the material uniforms only.
    Material m;
    m.SetTechnique(technique.get());
    EXPECT_EQ(m.GetUniforms(0).size(), 2u);
    EXPECT_EQ(m.GetUniform(0, String("inWorld")), nullptr);
    // The two layers are tex and other; the engine's shadowMap does not count.
    EXPECT_EQ(m.GetTextureLayerCount(0), 2u);
}

TEST_F(TechniqueTest, OtherVersionsLeaveTechniquesAndPassesEmpty) {
    auto technique = std::make_unique<RenderTechnique>();
    // An unsupported technique version is not an error: loading succeeds and the passes are
    // skipped.
    EXPECT_EQ(technique->LoadFromText("<technique name=\"t\" version=\"101\">" + Pass("name=\"p\"") +
                                      "</technique>"),
              0);
    EXPECT_EQ(technique->GetPassCount(), 0u);

    // The same object is loaded again, and both passes come from this document. The second one has
    // a foreign version, so its content is not read: it keeps its place in the list but has no
    // name or uniforms, and its missing name and shader are no error.
    EXPECT_EQ(technique->LoadFromText(
                  "<technique name=\"t\" version=\"100\">" + Pass("name=\"p\"") +
                  "<pass version=\"3\"><uniforms><var name=\"x\"/></uniforms></pass></technique>"),
              0);
    ASSERT_EQ(technique->GetPassCount(), 2u);
    EXPECT_EQ(technique->GetPass(1)->GetName().length(), 0u);
    EXPECT_EQ(technique->GetPass(1)->GetMaterialData()->GetUniformCount(), 0u);
}

TEST_F(TechniqueTest, MalformedFilesAreRejectedLikeMissingOnes) {
    // Apart from the unclosed tag and the wrong root element, each document lacks something
    // required: a name, an attribute's val, a defined target, a lod distance, a target's format
    // and size, or the fragment shader.
    const std::string cases[] = {
        "<technique name=\"t\"",
        "<nothing/>",
        "<technique>" + Pass("name=\"p\"") + "</technique>",
        "<technique name=\"t\">" + Pass("type=\"auto\"") + "</technique>",
        "<technique name=\"t\">" + Pass("name=\"p\"", "<uniforms><var val=\"1\"/></uniforms>") +
            "</technique>",
        "<technique name=\"t\">" + Pass("name=\"p\"", "<attributes><var name=\"inPos\"/></attributes>") +
            "</technique>",
        "<technique name=\"t\">" + Pass("name=\"p\"", "<samplers><var val=\"x\"/></samplers>") +
            "</technique>",
        "<technique name=\"t\">" + Pass("name=\"p\"", "<rendertarget val=\"nowhere\"/>") + "</technique>",
        "<technique name=\"t\">" + Pass("name=\"p\"", "<rendertarget/>") + "</technique>",
        "<technique name=\"t\">" + Pass("name=\"p\"", "<lods><lod/></lods>") + "</technique>",
        "<technique name=\"t\"><rendertargets><target name=\"x\"/></rendertargets></technique>",
        "<technique name=\"t\"><pass name=\"p\"><shader><vshader>x</vshader></shader></pass></technique>",
    };
    for (const std::string& xml : cases) {
        files->Put("bad.xml", xml);
        // The counter runs on across the cases, so each one measures from its own starting point.
        const int opens = files->opens;
        EXPECT_EQ(TechniqueCache::Get(String("bad.xml")), nullptr) << xml;
        EXPECT_EQ(TechniqueCache::Get(String("bad.xml")), nullptr) << xml;
        EXPECT_EQ(files->opens, opens + 2) << xml;  // nothing cached: tried again
        EXPECT_EQ(TechniqueCache::GetCount(), 0u) << xml;
        // A loaded technique keeps its stream open, so zero here shows that the rejected one has
        // been released.
        EXPECT_EQ(files->OpenStreams(), 0u) << xml;
    }
    // Most of the documents name the technique "t" before they go wrong, and that must not leave
    // it registered with the driver.
    EXPECT_EQ(driver->GetTechnique(String("t")), nullptr);
}

}  // namespace
