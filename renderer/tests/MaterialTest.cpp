/*
 * Checks that a Material takes passes, uniforms, render states and texture layers from its
 * technique, and which of these last when the technique changes or the material is copied or
 * compared. The fixture parses three small techniques from XML text and makes two plain textures
 * whose use counts show which layers hold them. Materials and layers are given raw pointers to
 * these, and the fixture outlives the materials, which are locals of the test bodies. The later
 * tests turn to the registry, which gives equal materials one id and drops its entry when a
 * texture is freed.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "master_libs/Kesto/video/PvrFile.h"
#include "renderer/RenderPass.h"
#include "renderer/RenderState.h"
#include "renderer/RenderTechnique.h"
#include "renderer/testing/ResourceTestSupport.h"

namespace {

using namespace kesto::video;
using kesto::String;
using test::GLResourceTest;

// Both uniforms and both samplers feed the output colour, so a GLSL compiler has no reason to drop
// one as inactive.
const char kShader[] =
    "<shader><vshader>attribute vec4 inPos; void main() { gl_Position = inPos; }</vshader>"
    "<fshader>precision mediump float; uniform vec4 inTint; uniform float inGlow; uniform sampler2D base;"
    "uniform sampler2D detail;"
    "void main() { gl_FragColor = inTint * inGlow + texture2D(base, vec2(0.0)) + texture2D(detail, "
    "vec2(0.0)); }"
    "</fshader></shader>";

// A pass with the tint and glow uniforms and `samplers` sampler vars.
std::string Pass(const std::string& samplers) {
    // The order of the vars fixes the indices the tests use: inTint is uniform 0 and inGlow
    // uniform 1.
    return "<pass name=\"p\"><uniforms><var name=\"inTint\" type=\"vec4\" val=\"1 0.5 0 1\"/>"
           "<var name=\"inGlow\" type=\"float\" val=\"2\"/></uniforms>"
           "<attributes><var name=\"inPos\" val=\"mesh.positions\"/></attributes><samplers>" +
           samplers + "</samplers><renderstate><culling val=\"false\"/></renderstate>" + kShader + "</pass>";
}

class MaterialTest : public GLResourceTest {
protected:
    void SetUp() override {
        GLResourceTest::SetUp();
        // Layer numbers follow this order: base is layer 0, detail layer 1.
        const std::string two = "<var name=\"base\"/><var name=\"detail\"/>";
        onePass = Load("<technique name=\"one\">" + Pass(two) + "</technique>");
        // Same pass count as onePass but one sampler fewer, which sets keeping a layer apart from
        // dropping one.
        otherOnePass = Load("<technique name=\"other\">" + Pass("<var name=\"base\"/>") + "</technique>");
        twoPasses = Load("<technique name=\"two\">" + Pass(two) + Pass(two) + "</technique>");
        // New textures for each test start with no uses, so the counts checked below come from
        // that test alone.
        for (auto& t : textures) t = std::make_unique<GLES20Texture>();
    }

    // EXPECT rather than ASSERT, because a fatal assertion can only stand in a function returning
    // void. After a failed load the technique is still returned and the test goes on.
    static std::unique_ptr<RenderTechnique> Load(const std::string& xml) {
        auto technique = std::make_unique<RenderTechnique>();
        EXPECT_EQ(technique->LoadFromText(xml), 0);
        return technique;
    }

    std::unique_ptr<RenderTechnique> onePass;
    std::unique_ptr<RenderTechnique> otherOnePass;
    std::unique_ptr<RenderTechnique> twoPasses;
    std::unique_ptr<GLES20Texture> textures[2];
};

TEST_F(MaterialTest, ATechniqueGivesEachPassStatesUniformsAndNamedLayers) {
    Material material;
    EXPECT_EQ(material.GetColor(), Color(0xFFFFFFFFu));
    material.SetTechnique(twoPasses.get());
    ASSERT_EQ(material.GetPassCount(), 2u);
    // Reading through a const reference picks the const accessors, which leave the material's id
    // alone.
    const Material& view = material;
    EXPECT_FALSE(view.GetRenderState(1)->GetFlag(RenderState::FLAG_CULLING));
    // The pointers must differ: the material has its own render state, so turning on blending
    // further down does not reach the technique that other materials may use.
    EXPECT_NE(view.GetRenderState(1), twoPasses->GetPass(1)->GetRenderState());
    ASSERT_EQ(view.GetUniforms(0).size(), 2u);
    EXPECT_EQ(view.GetUniforms(0)[0].GetType(), ShaderUniform::TYPE_VEC4);
    // Component 1 of "1 0.5 0 1".
    EXPECT_FLOAT_EQ(view.GetUniforms(0)[0].GetValues()[1], 0.5f);
    EXPECT_FLOAT_EQ(view.GetUniforms(1)[1].GetFloat(), 2.0f);
    ASSERT_EQ(view.GetTextureLayerCount(1), 2u);
    const TextureLayer& detail = view.GetTextureLayer(1, 1);
    EXPECT_EQ(detail.GetName(), String("detail"));
    EXPECT_EQ(detail.GetTexture(), nullptr);
    EXPECT_EQ(detail.wrapS, TEXTURE_WRAP_REPEAT);
    EXPECT_EQ(detail.filter, TEXTURE_FILTER_ANISOTROPIC_16);  // the loader's default
    EXPECT_TRUE(detail.mipmapsEnabled);

    // Accessors that may change the material forget its id.
    material.SetId(4);
    material.GetRenderState(0)->SetBlending(true);
    EXPECT_EQ(material.GetId(), -1);
    material.SetId(4);
    material.GetTextureLayer(0, 0).filter = TEXTURE_FILTER_POINT;
    EXPECT_EQ(material.GetId(), -1);
}

TEST_F(MaterialTest, LayersSurviveATechniqueWithTheSamePassCount) {
    Material material;
    material.SetTechnique(onePass.get());
    material.GetTextureLayer(0, 0).SetTexture(textures[0].get());
    material.GetTextureLayer(0, 1).SetTexture(textures[1].get());
    // The layer is the only user, so the count went from 0 to 1.
    EXPECT_EQ(textures[1]->GetRefCount(), 1);

    // One pass again, with one sampler: the first layer stays, the second goes.
    material.SetTechnique(otherOnePass.get());
    ASSERT_EQ(material.GetTextureLayerCount(0), 1u);
    EXPECT_EQ(material.GetTextureLayer(0, 0).GetTexture(), textures[0].get());
    EXPECT_EQ(textures[1]->GetRefCount(), 0);

    // Another pass count starts from empty layers.
    material.SetTechnique(twoPasses.get());
    // Going from one pass to two drops even the layer that has the same pass, index and name as
    // before.
    EXPECT_EQ(material.GetTextureLayer(0, 0).GetTexture(), nullptr);
    EXPECT_EQ(textures[0]->GetRefCount(), 0);

    // An unknown name is no error: the material ends up with no technique and no passes.
    material.SetTechnique(String("nothing.here"));
    EXPECT_EQ(material.GetTechnique(), nullptr);
    EXPECT_EQ(material.GetPassCount(), 0u);
}

TEST_F(MaterialTest, LayerCopiesCountUsesAndKeepTheirOwnNames) {
    TextureLayer named;
    named.SetName(String("base"));
    named.SetTexture(textures[0].get());
    kesto::core::Matrix4 scroll;
    scroll[12] = 0.25f;
    named.SetMatrix(&scroll);

    TextureLayer copy(named);
    // The copy constructor takes the texture and the matrix but leaves the name empty.
    EXPECT_EQ(copy.GetName().length(), 0u);
    EXPECT_EQ(textures[0]->GetRefCount(), 2);
    ASSERT_NE(copy.GetMatrix(), nullptr);
    EXPECT_FLOAT_EQ((*copy.GetMatrix())[12], 0.25f);

    TextureLayer target;
    target.SetName(String("detail"));
    target.SetTexture(textures[1].get());
    // Assignment lets go of the old texture (1 use to 0) and adds a use of the new one (2 to 3),
    // while the target keeps its own name.
    target = named;
    EXPECT_EQ(target.GetName(), String("detail"));
    EXPECT_EQ(textures[1]->GetRefCount(), 0);
    EXPECT_EQ(textures[0]->GetRefCount(), 3);
    // An empty layer clears the matrix and the texture; the two uses left are those of named and
    // copy.
    target = TextureLayer();
    EXPECT_EQ(target.GetMatrix(), nullptr);
    EXPECT_EQ(textures[0]->GetRefCount(), 2);
}

TEST_F(MaterialTest, EqualMaterialsShareAnIdAndChangesGetNewOnes) {
    Material a;
    a.SetTechnique(onePass.get());
    a.GetTextureLayer(0, 0).SetTexture(textures[0].get());
    Material b(a);
    EXPECT_TRUE(a == b);
    // Equal materials must hash alike, or a hashed lookup would miss the match.
    EXPECT_EQ(hash_value(a), hash_value(b));

    const std::int32_t id = GetMaterialId(a);
    EXPECT_EQ(GetMaterialId(b), id);
    // The registry's copy is not a use of the texture.
    EXPECT_EQ(textures[0]->GetRefCount(), 2);

    // The filter is part of what is compared, so b no longer matches the registered material and
    // gets another id.
    b.GetTextureLayer(0, 0).filter = TEXTURE_FILTER_BILINEAR;
    b.Touch();
    const std::int32_t other = GetMaterialId(b);
    EXPECT_NE(other, id);
    // Ids made without a material must not collide with registered ones, nor with each other.
    const std::int32_t fresh = NewMaterialId();
    EXPECT_NE(fresh, id);
    EXPECT_NE(fresh, other);
    EXPECT_NE(NewMaterialId(), fresh);

    // Colour, uniforms and render states count; texture matrix values do not.
    Material c(a);
    c.SetColor(Color(0xFF000000u));
    EXPECT_FALSE(c == a);
    Material d(a);
    const float tint[4] = {0, 0, 0, 1};
    d.GetUniform(0, String("inTint"))->SetValues(tint);
    EXPECT_FALSE(d == a);
    Material e(a);
    e.GetRenderState(0)->SetDepthWrite(false);
    EXPECT_FALSE(e == a);
    Material f(a);
    Material g(a);
    kesto::core::Matrix4 m1;
    kesto::core::Matrix4 m2;
    m2[12] = 3.0f;
    f.GetTextureLayer(0, 0).SetMatrix(&m1);
    g.GetTextureLayer(0, 0).SetMatrix(&m2);
    EXPECT_TRUE(f == g);
    // Having a matrix at all does count: f has one and a has none.
    EXPECT_FALSE(f == a);
}

TEST_F(MaterialTest, CopyingFromAnotherTechniqueRebuildsThePassesFirst) {
    Material source;
    source.SetTechnique(twoPasses.get());
    source.SetColor(Color(0xFF102030u));
    source.GetUniform(1, String("inGlow"))->SetFloat(7.0f);
    source.GetRenderState(1)->SetBlending(true);
    source.GetTextureLayer(1, 1).SetTexture(textures[1].get());
    source.SetUnique(true);
    source.SetId(9);

    Material target;
    // Starts with one pass, so copying data for pass 1 would have nowhere to go unless the passes
    // were rebuilt first.
    target.SetTechnique(onePass.get());
    target = source;
    EXPECT_EQ(target.GetTechnique(), twoPasses.get());
    ASSERT_EQ(target.GetPassCount(), 2u);
    EXPECT_EQ(target.GetColor(), Color(0xFF102030u));
    const Material& view = target;
    // Uniform 1 of pass 1 is inGlow: 7 comes from the source, where the technique's own value is
    // 2.
    EXPECT_FLOAT_EQ(view.GetUniforms(1)[1].GetFloat(), 7.0f);
    EXPECT_TRUE(view.GetRenderState(1)->GetFlag(RenderState::FLAG_BLENDING));
    EXPECT_EQ(view.GetTextureLayer(1, 1).GetTexture(), textures[1].get());
    EXPECT_EQ(view.GetTextureLayer(1, 1).GetName(), String("detail"));
    EXPECT_EQ(textures[1]->GetRefCount(), 2);
    EXPECT_EQ(target.GetId(), 9);
    // The id is copied but the unique flag is not. The two still compare equal, so the flag plays
    // no part in equality.
    EXPECT_FALSE(target.IsUnique());
    EXPECT_TRUE(target == source);
}

TEST_F(MaterialTest, TheRegistryForgetsTexturesThatAreFreed) {
    auto files = test::AddMemoryFiles();
    PvrImage image;
    image.width = image.height = 1;
    // One pixel, so exactly four bytes.
    image.rgba = {1, 2, 3, 4};
    std::vector<std::uint8_t> bytes;
    ASSERT_TRUE(BuildPvr({image}, *FindPvrFormatByName("rgba8888"), false, false, bytes, nullptr));
    files->Put("a.pvr", bytes);
    TextureLoader* loader = TextureLoader::GetInstance();
    Texture* texture = loader->GetTexture(kesto::stream::StreamManager::GetMainGroup(), String("a.pvr"), -1);
    ASSERT_NE(texture, nullptr);

    Material material;
    material.SetTechnique(onePass.get());
    material.GetTextureLayer(0, 0).SetTexture(texture);
    const std::int32_t id = GetMaterialId(material);
    // Only the material's layer counts as a use; neither the loader's entry nor the registry adds
    // one.
    EXPECT_EQ(texture->GetRefCount(), 1);
    loader->PurgeUnused();
    EXPECT_TRUE(loader->HasEntry(String("a.pvr")));  // the material's layer still uses it

    // Takes the count from 1 to 0, which lets the next purge free the texture.
    material.GetTextureLayer(0, 0).SetTexture(nullptr);
    loader->PurgeUnused();  // frees the texture, and with it the registry's entry
    EXPECT_FALSE(loader->HasEntry(String("a.pvr")));
    // Without the texture the material is registered anew, and asking again gives the same id.
    EXPECT_EQ(GetMaterialId(material), GetMaterialId(material));
    EXPECT_NE(GetMaterialId(material), id);
    // Emptying the registry touches no freed texture.
    Material::ResetForTests();
}

}  // namespace
