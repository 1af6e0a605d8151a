// The pet-scene classes over the shipped egg content and scenes made in
// tests: the factory by template name, materials and their passes, decos
// refused for missing params or bad ids, layer moves, node snapping,
// animation states and the particle-system entity's rules.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "datarecords/tamsa/Template.h"
#include "game/core/particles/ParticleMgr.h"
#include "game/core/particles/ParticleSystem.h"
#include "game/petscene/ParticleSystemEntity.h"
#include "game/petscene/PetActor.h"
#include "game/petscene/PetSceneEntities.h"
#include "game/petscene/PetSceneMaterials.h"
#include "game/petscene/tests/PetSceneTestSupport.h"
#include "master_libs/Kesto/anim/Animation.h"
#include "master_libs/Kesto/anim/AnimationController.h"
#include "master_libs/Kesto/stream/MemoryStream.h"
#include "master_libs/Scene3D/AnimatedModel.h"
#include "master_libs/Scene3D/ModelLoader.h"
#include "renderer/RenderState.h"
#include "renderer/RenderTechnique.h"
#include "renderer/ShaderUniform.h"
#include "renderer/Texture.h"

namespace petscenetest {
namespace {

using game::Deco;
using game::MaterialDef;
using game::ParticleSystemEntity;
using kesto::String;
using kesto::video::RenderState;

// The scene's lists hold models, not decos, so the search goes by the deco's model pointer. The
// layer indexes renderLists directly and must be an id the scene has; the tests pass ids they got
// from GetRenderLayer.
bool Listed(const kesto::scene::Scene& scene, int layer, const Deco& deco) {
    const auto& list = scene.renderLists[layer];
    return std::find(list.begin(), list.end(), deco.GetModel()) != list.end();
}

// Particle systems live in the layers of the ParticleMgr singleton, not in the scene's
// renderLists, so a layer move has to be checked in both places.
bool ParticlesListed(int layer, const ps::ParticleSystem* system) {
    const auto& list = ps::ParticleMgr::GetInstance()->GetLayer(layer);
    return std::find(list.begin(), list.end(), system) != list.end();
}

// Each element converts to a Json::Value, so nested calls give arrays of arrays. The list starts
// as an array value, so even no elements would give an empty array and not null.
Json::Value List(std::initializer_list<Json::Value> values) {
    Json::Value list(Json::arrayValue);
    for (const Json::Value& v : values) list.append(v);
    return list;
}

// Neither the model nor the material data is checked for null here, so use it only on a deco known
// to have a model and with an index below its material count.
const kesto::scene::MaterialData& ModelMaterial(const Deco& deco, std::uint32_t index) {
    return *deco.GetModel()->GetMaterialData(index);
}

// The controller hands out an interface, and the resource name is on the concrete Animation, hence
// the cast. A dynamic_cast of null gives null, so "no animation" and "another kind of animation"
// both come back as an empty name.
std::string AnimationName(const Deco& deco) {
    const auto* animation = dynamic_cast<const kesto::anim::Animation*>(deco.GetModel()->GetAnimation());
    return animation != nullptr ? animation->GetResourceName().c_str() : "";
}

using PetSceneFactoryTest = PetSceneTest;

// Every row becomes one template and one entity built from it. The entity is named after the row's
// number, not its template, because several rows differ only in letter case: the third row,
// "Material", becomes template 3 and entity 103, "entity3". The second loop finds the entities by
// counting from 1 again, so both loops must walk the rows in the same order.
TEST_F(PetSceneFactoryTest, ClassesComeFromTheTemplateNameWhateverItsLetterCase) {
    struct Case {
        const char* templateName;
        const char* className;  // the class's template name; "" a plain entity
    };
    const Case cases[] = {{"deco", "deco"},
                          {"DECO", "deco"},
                          {"Material", "material"},
                          {"RENDERPASS", "renderpass"},
                          {"particlesystem", "ParticleSystem"},
                          {"ParticleSystem", "ParticleSystem"},
                          {"toy", "toy"},
                          {"TOY", "toy"},
                          {"PetActor", "PetActor"},
                          {"petactor", "PetActor"},
                          {"lamp", ""}};
    Json::Value spec;
    spec["header"] = 0;
    Json::Value children(Json::arrayValue);
    int id = 1;
    for (const Case& c : cases) {
        Json::Value t;
        t["id"] = id;
        t["name"] = c.templateName;
        t["flag"] = false;
        spec["templates"].append(t);
        // The first argument picks the template and the second is the entity's own id, shifted by
        // 100 to stay clear of the template ids. The entities get no params at all, so the class
        // has to follow from the template name alone.
        children.append(EntityChild(id, 100 + id, "entity" + std::to_string(id), Json::Value()));
        ++id;
    }
    Json::Value folder;
    folder["id"] = 1;
    folder["name"] = "f";
    folder["children"] = children;
    spec["folders"].append(folder);
    PutScene("names.btamsa", spec);
    ASSERT_TRUE(Load("names.btamsa", "names"));
    id = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.templateName);
        const tamsa::Entity* entity = Find<tamsa::Entity>(("entity" + std::to_string(id++)).c_str());
        ASSERT_NE(entity, nullptr);
        const bool plain = std::string(c.className).empty();
        // The equality works both ways: the plain row must fail all four casts, and every other
        // row must pass at least one. Which class it is in detail is left to the name check that
        // follows.
        EXPECT_EQ(plain, dynamic_cast<const game::GameEntity*>(entity) == nullptr &&
                             dynamic_cast<const MaterialDef*>(entity) == nullptr &&
                             dynamic_cast<const game::RenderPassDef*>(entity) == nullptr &&
                             dynamic_cast<const game::ToyDef*>(entity) == nullptr);
        // A known class reports its own spelling, so "DECO" must come back as "deco" and
        // "petactor" as "PetActor". A plain entity keeps the template's name as written, here
        // "lamp".
        const std::string expected = plain ? c.templateName : c.className;
        EXPECT_EQ(expected, entity->GetBaseTemplateName().c_str());
    }
}

// Loads the egg scene afresh for each test, so a test may attach, move or stop things without
// touching the next one. The four pointers are looked up by entity name and are not owned here.
// Googletest skips the test body after a fatal failure in SetUp, which is why the bodies use the
// pointers without checking them again.
class EggSceneTest : public PetSceneTest {
protected:
    void SetUp() override {
        PetSceneTest::SetUp();
        // The content has to be in place before Load, which reads the scene file by name.
        PutEggContent();
        ASSERT_TRUE(Load("egg.btamsa", "egg"));
        egg = Find<Deco>("PetActor");
        shadow = Find<Deco>("EggShadow");
        bow = Find<Deco>("EggBow");
        sparkles = Find<ParticleSystemEntity>("EggSparkles");
        ASSERT_NE(egg, nullptr);
        ASSERT_NE(shadow, nullptr);
        ASSERT_NE(bow, nullptr);
        ASSERT_NE(sparkles, nullptr);
    }
    Deco* egg = nullptr;
    Deco* shadow = nullptr;
    Deco* bow = nullptr;
    ParticleSystemEntity* sparkles = nullptr;
};

// Checks what loading alone sets up: no test step runs between Load and these checks, so
// materials, render lists, animations and the effect must all be ready at that point.
TEST_F(EggSceneTest, TheShippedEggSceneGivesItsModelsTheirMaterials) {
    for (const Deco* deco : {egg, shadow, bow}) {
        SCOPED_TRACE(deco->GetName().c_str());
        ASSERT_NE(deco->GetModel(), nullptr);
        EXPECT_EQ(String("egg"), deco->GetNameSpaceName());
        ASSERT_EQ(deco->GetMaterialDefinitions().size(), 1u);
        EXPECT_TRUE(Listed(m_scene, deco->GetRenderLayer(), *deco));
        EXPECT_EQ(String("petdeco"), ModelMaterial(*deco, 0).material.GetTechnique()->GetName());
    }
    // The egg's pass: opaque, culled, writing depth; shininess 0.4 stored as 40.
    const kesto::video::Material& shell = ModelMaterial(*egg, 0).material;
    const RenderState& solid = *shell.GetRenderState(0);
    EXPECT_FALSE(solid.GetFlag(RenderState::FLAG_BLENDING));
    EXPECT_TRUE(solid.GetFlag(RenderState::FLAG_CULLING));
    EXPECT_TRUE(solid.GetFlag(RenderState::FLAG_DEPTH_WRITE));
    EXPECT_FALSE(solid.GetFlag(RenderState::FLAG_SECOND_BLEND_QUEUE));
    // The uniforms are read through a non-const material, while ModelMaterial returns a const one.
    // Nothing is changed through this reference.
    auto& mutableShell = const_cast<kesto::video::Material&>(shell);
    EXPECT_FLOAT_EQ(40.0f, mutableShell.GetUniform(0, String("Shininess"))->GetFloat());
    // Index 2 is the third component of the tint. 0.92 lies between 0 and 1, so the clamping of
    // components leaves it as it is.
    EXPECT_FLOAT_EQ(0.92f, mutableShell.GetUniform(0, String("Tint"))->GetValues()[2]);
    // "<Diffuse>" loads nothing itself: the layer takes the model's slot-0 texture.
    ASSERT_NE(shell.GetTextureLayer(0, 0).GetTexture(), nullptr);
    // The name shows which texture was filled in: the pass names only the channel, so
    // "egg_shell.tga" can only come from the model.
    EXPECT_EQ(String("egg_shell.tga"), shell.GetTextureLayer(0, 0).GetTexture()->GetResourceName());
    // The shadow: transparent, double-faced, no depth write, drawn late.
    const RenderState& shade = *ModelMaterial(*shadow, 0).material.GetRenderState(0);
    EXPECT_TRUE(shade.GetFlag(RenderState::FLAG_BLENDING));
    EXPECT_EQ(kesto::video::BLEND_SRC_ALPHA, shade.GetColorBlendSrcFactor());
    // The source factor is checked on the colour side and the destination factor on the alpha
    // side; the blending table test checks all four.
    EXPECT_EQ(kesto::video::BLEND_INV_SRC_ALPHA, shade.GetAlphaBlendDstFactor());
    EXPECT_FALSE(shade.GetFlag(RenderState::FLAG_CULLING));
    EXPECT_FALSE(shade.GetFlag(RenderState::FLAG_DEPTH_WRITE));
    EXPECT_TRUE(shade.GetFlag(RenderState::FLAG_SECOND_BLEND_QUEUE));
    // The egg plays its idle animation looped at full speed, its shine on the second controller.
    EXPECT_EQ("egg_idle.anim", AnimationName(*egg));
    EXPECT_TRUE(egg->GetModel()->GetNodeController()->looping);
    EXPECT_FLOAT_EQ(1.0f, egg->GetModel()->GetNodeController()->speed);
    EXPECT_NE(egg->GetModel()->GetMaterialAnimation(), nullptr);
    // This is the mode that SetPlay(false) goes back to; SetPlay(true) sets 0 instead.
    EXPECT_EQ(2, egg->GetModel()->updateMode);
    // The effect took an instance of template 101, active.
    ASSERT_NE(sparkles->GetSystem(), nullptr);
    EXPECT_EQ(101u, sparkles->GetTemplateId());
    EXPECT_EQ(1, sparkles->GetSystem()->enabled);
}

TEST_F(EggSceneTest, LayerMovesReachChildrenAndCarriedEffects) {
    // Taken before anything moves. It serves as the old layer that must be left, and at the end as
    // the layer a removed child returns to.
    const int defaultLayer = egg->GetRenderLayer();
    bow->AttachTo(egg, String("Top"));
    EXPECT_TRUE(bow->HangsOnNode());
    EXPECT_EQ(egg, bow->GetParentDeco());
    sparkles->AttachTo(*egg);
    sparkles->AttachTo(*egg);
    ps::ParticleSystem* system = sparkles->GetSystem().get();
    EXPECT_EQ(2u, egg->GetAttachedParticleSystems().size()) << "attached twice, listed twice";
    EXPECT_TRUE(ParticlesListed(defaultLayer, system));

    egg->SetRenderLayerByName(String("petscene"));
    const int layer = egg->GetRenderLayer();
    // Stops the test if the named layer is the one the egg was already on, as the checks for "in
    // the new list" and "gone from the old list" would then contradict each other.
    ASSERT_NE(layer, defaultLayer);
    for (const Deco* deco : {egg, bow}) {
        SCOPED_TRACE(deco->GetName().c_str());
        EXPECT_EQ(layer, deco->GetRenderLayer());
        EXPECT_TRUE(Listed(m_scene, layer, *deco));
        EXPECT_FALSE(Listed(m_scene, defaultLayer, *deco));
    }
    // The egg lists this system twice, so the move may reach it twice. It must still end up on the
    // new layer with no entry left on the old one.
    EXPECT_EQ(layer, system->GetLayer());
    EXPECT_TRUE(ParticlesListed(layer, system));
    EXPECT_FALSE(ParticlesListed(defaultLayer, system));
    EXPECT_FALSE(Listed(m_scene, layer, *shadow)) << "not a child";

    // The current id changes nothing, for the children neither; an id the
    // scene cannot hold is refused.
    egg->SetRenderLayer(layer);
    // Ids count from 0, so the count itself is the first id past the end. Taking it would index
    // renderLists out of range.
    egg->SetRenderLayer(kesto::scene::Scene::kLayerCount);
    EXPECT_EQ(layer, egg->GetRenderLayer());
    // Counts the entries instead of using Listed, because a child added a second time by the
    // repeated call would still be found there. Only the count shows the duplicate.
    EXPECT_EQ(
        1, std::count(m_scene.renderLists[layer].begin(), m_scene.renderLists[layer].end(), bow->GetModel()));

    // A removed child goes to "default", not to its parent's layer.
    egg->RemoveChild(bow);
    EXPECT_EQ(defaultLayer, bow->GetRenderLayer());
    EXPECT_TRUE(Listed(m_scene, defaultLayer, *bow));
    EXPECT_TRUE(egg->GetChildDecos()->empty());
}

// The bow's local position is compared with the absolute position of its own model root, which
// hangs under the egg's node. Update copies the one to the other only when they are far enough
// apart, so tiny node movements don't move the entity.
TEST_F(EggSceneTest, AChildOnANodeMovesOnlyWhenTheNodeMovedMoreThanTheSnapDistance) {
    bow->AttachTo(egg, String("Top"));
    kesto::scene::Node* shell = egg->GetModel()->FindNode(String("Shell"));
    kesto::scene::Node* root = bow->GetModel()->GetRoot();
    ASSERT_NE(shell, nullptr);
    bow->Update();
    // Recomputes the transforms up the hierarchy, so that GetAbsolutePosition gives the place
    // after the latest change and not an older one.
    root->UpdateUpHierarchyTransforms();
    EXPECT_NEAR(root->GetAbsolutePosition().y, bow->GetLocalPosition().y, 1e-5f) << "moved to the node";
    struct Case {
        float dx;
        bool snaps;
    };
    // The two offsets lie on either side of the snap distance. They are positions, not increments:
    // after 0.0004 the bow has stayed put, so 0.0006 is measured from its old place and snaps,
    // although the node moved only 0.0002 since the step before. The small offset must come first,
    // since a snap would shift the starting point.
    for (const Case c : {Case{0.0004f, false}, Case{0.0006f, true}}) {
        SCOPED_TRACE(c.dx);
        const float before = bow->GetLocalPosition().x;
        shell->SetPosition(kesto::core::Vector3f(c.dx, 0.0f, 0.0f));
        bow->Update();
        root->UpdateUpHierarchyTransforms();
        EXPECT_FLOAT_EQ(c.snaps ? root->GetAbsolutePosition().x : before, bow->GetLocalPosition().x);
    }
    // A deco that plays nothing and hangs on nothing stays where it is.
    const kesto::core::Vector3f shadowAt = shadow->GetLocalPosition();
    // Moves only the model's root, by far more than the snap distance. The entity must not follow,
    // because nothing animates it and no node carries it.
    shadow->GetModel()->GetRoot()->SetPosition(kesto::core::Vector3f(3.0f, 0.0f, 0.0f));
    shadow->Update();
    EXPECT_FLOAT_EQ(shadowAt.x, shadow->GetLocalPosition().x);
}

TEST_F(EggSceneTest, AnimationStatesSaveAndLoad) {
    bow->AttachTo(egg, String());
    // A clip that does not loop, marked as finished by hand on the next line, so no time has to
    // pass to reach a state worth saving.
    egg->PlayAnimation(String("egg_wobble.anim"), false);
    egg->GetModel()->CC()->reachedEnd = true;
    kesto::stream::MemoryStream saved;
    ASSERT_TRUE(egg->SaveAnimationState(saved));
    // Both states go into one stream, the egg's first. Loading has to take them in the same order,
    // as each load starts where the one before it stopped.
    ASSERT_TRUE(bow->SaveAnimationState(saved));
    ASSERT_GT(saved.Size(), 2u);
    // 0x0C has two bits set, for the two statements that hold: the animation is finished, and
    // there is one. The bits for looping and for a parent stay clear.
    EXPECT_EQ(0x0C, saved.GetData()[0]) << "finished, with an animation, not looping, no parent";

    // Changes the clip, the looping and the finished flag away from what was saved, so a load that
    // restored nothing would fail each of the three checks after it.
    egg->PlayAnimation(String("egg_idle.anim"), true);
    egg->GetModel()->CC()->reachedEnd = false;
    kesto::stream::MemoryStream in(saved.GetData(), saved.Size(), String("state"));
    ASSERT_TRUE(egg->LoadAnimationState(in));
    EXPECT_EQ("egg_wobble.anim", AnimationName(*egg));
    EXPECT_FALSE(egg->GetModel()->GetNodeController()->looping);
    EXPECT_TRUE(egg->GetModel()->GetNodeController()->reachedEnd);
    // The bow's state follows the egg's in the same stream: read from its own place.
    ASSERT_TRUE(bow->LoadAnimationState(in));
    // Reaching exactly the end shows that the two loads together consumed what the two saves
    // wrote, no byte more or less.
    EXPECT_EQ(in.Size(), in.Tell());

    // A state cut short is refused.
    kesto::stream::MemoryStream cut(saved.GetData(), 4, String("cut"));
    // Four bytes are enough for the flag byte, so the load gets past its start and must notice the
    // missing rest by itself instead of reporting success.
    EXPECT_FALSE(egg->LoadAnimationState(cut));

    // Playing samples the nodes with the frame step; idle, the deco's idle mode.
    egg->SetPlay(true);
    EXPECT_EQ(0, egg->GetModel()->updateMode);
    // The sampling mode changes even though there is no clip, but the playing flag must not be
    // set: the two are separate.
    EXPECT_EQ(0u, egg->GetFlags() & tamsa::Entity::FLAG_PLAYING) << "no clip to play";
    egg->SetPlay(false);
    EXPECT_EQ(2, egg->GetModel()->updateMode);

    // The same texture animation again only restarts it.
    const kesto::anim::IAnimation* shine = egg->GetModel()->GetMaterialAnimation();
    // Any time other than 0 would do; it makes the restart visible.
    egg->GetModel()->CTC()->time = 700;
    // The name differs from the shipped one only in letter case and must still count as the same
    // animation. The unchanged pointer checked below shows that it was kept and not replaced.
    egg->SetTextureAnimation(String("EGG_SHINE.anim"));
    EXPECT_EQ(0, egg->GetModel()->GetMaterialController()->time);
    EXPECT_EQ(shine, egg->GetModel()->GetMaterialAnimation());
}

// Follows the effect through three links: the entity's flag drives the system, the carrying deco
// places it, and a finished system turns the entity off again.
TEST_F(EggSceneTest, TheEffectFollowsItsEnabledFlagAndItsDeco) {
    ps::ParticleSystem& system = *sparkles->GetSystem();
    sparkles->SetEnabled(false);
    EXPECT_EQ(0, system.enabled);
    // Finishes the system at once. The assertion after it makes sure of that, as otherwise the
    // later "not finished" would say nothing about a restart.
    system.Stop(true);
    ASSERT_TRUE(system.IsFinished());
    sparkles->SetEnabled(true);
    EXPECT_EQ(1, system.enabled);
    EXPECT_FALSE(system.IsFinished()) << "enabling restarts the effect";
    // The update makes the system follow the flag set behind its back.
    sparkles->tamsa::Entity::SetEnabled(false);
    // The qualified call above sets the flag in the base class without going through the effect's
    // own SetEnabled, so the system still runs. Update has to carry the flag over.
    sparkles->Update();
    EXPECT_EQ(0, system.enabled);
    sparkles->SetEnabled(true);

    // Carried by the egg: placed at the egg plus its own offset, every late update.
    sparkles->AttachTo(*egg);
    EXPECT_TRUE(sparkles->IsEnabled());
    egg->SetTransform(kesto::core::Vector3f(1.0f, 0.0f, 0.0f), egg->GetLocalRotation(), egg->GetLocalScale());
    // The egg's late update places the effects it carries, so it is called on the egg and not on
    // the effect. The egg stands at x 1, y 0 and the effect's own offset is 0 and 1.2, which gives
    // 1.0 and 1.2 below.
    egg->PostUpdate();
    EXPECT_FLOAT_EQ(1.0f, system.GetPosition().x);
    EXPECT_FLOAT_EQ(1.2f, system.GetPosition().y);

    // A finished effect disables its entity and stays off while visible; the deco lets it go.
    system.Stop(true);
    // The order matters here: the effect's late update sees the finished system and clears the
    // flag, the next Update passes that on to the system, and only then does the egg's late update
    // drop the effect from its list.
    sparkles->PostUpdate();
    EXPECT_FALSE(sparkles->IsEnabled());
    sparkles->Update();
    EXPECT_EQ(0, system.enabled);
    egg->PostUpdate();
    EXPECT_TRUE(egg->GetAttachedParticleSystems().empty());
}

// Materials, decos and effects of a scene made here, good and bad together.
class MadeSceneTest : public PetSceneTest {
protected:
    // Puts only the content files in place. Each test then writes its own scene and loads it,
    // using models, textures and techniques from that content.
    void SetUp() override {
        PetSceneTest::SetUp();
        PutEggContent();
    }
    // Makes a pass entity from template 3; template 1 is the deco, 2 the material and 4 the
    // effect. Without a blending name the param is left out altogether, which is how a pass with a
    // missing param is made. "Textures" must stay the first param, since a test replaces it by
    // index. The default extra is null, and looping over null adds nothing.
    static Json::Value Pass(int id, const std::string& name, const std::string& blending,
                            Json::Value extra = {}) {
        Json::Value params(Json::arrayValue);
        params.append(Param("Textures", "text", List({"<Diffuse>"})));
        if (!blending.empty()) params.append(Param("Blending", "text", List({blending})));
        params.append(Param("DoubleFace", "int", List({0})));
        params.append(Param("DepthWrite", "int", List({1})));
        for (const Json::Value& p : extra) params.append(p);
        return EntityChild(3, id, name, params);
    }
    // Passes are named by entity id, not by name. An empty shader or a null pass list leaves the
    // param out, so that a material lacking it can be built.
    static Json::Value Material(int id, const std::string& name, const std::string& shader,
                                Json::Value passes) {
        Json::Value params(Json::arrayValue);
        if (!shader.empty()) params.append(Param("Shader", "text", List({shader})));
        if (!passes.isNull()) params.append(Param("Passes", "int", passes));
        return EntityChild(2, id, name, params);
    }
    // One entry of a "Values" or "Vec4Values" list, where a uniform is given by name.
    static Json::Value Named(const std::string& name, const Json::Value& value) {
        Json::Value entry;
        entry["name"] = name;
        entry["value"] = value;
        return entry;
    }
};

TEST_F(MadeSceneTest, PassesFollowTheBlendingTableAndClampTheirUniforms) {
    struct Case {
        const char* blending;
        bool on;
        kesto::video::BlendFactorEnum source, destination;
    };
    using namespace kesto::video;
    // Names match in any letter case. "- None -" and the unknown "Glow" give the same result:
    // blending off, with the factors one and zero.
    const Case cases[] = {{"Additive", true, BLEND_ONE, BLEND_ONE},
                          {"additive", true, BLEND_ONE, BLEND_ONE},
                          {"Transparent", true, BLEND_SRC_ALPHA, BLEND_INV_SRC_ALPHA},
                          {"Multiply", true, BLEND_ZERO, BLEND_SRC_COLOR},
                          {"ColorBurn", true, BLEND_DST_COLOR, BLEND_ONE},
                          {"Screen", true, BLEND_ONE, BLEND_INV_SRC_COLOR},
                          {"Substractive", true, BLEND_ZERO, BLEND_INV_SRC_COLOR},
                          {"- None -", false, BLEND_ONE, BLEND_ZERO},
                          {"Glow", false, BLEND_ONE, BLEND_ZERO}};
    Json::Value children(Json::arrayValue);
    int n = 0;
    for (const Case& c : cases) {
        // Row n gets pass 200 + n and material 100 + n, tied by the pass id: "Multiply" is row 3,
        // so material 103 lists pass 203.
        children.append(Pass(200 + n, "pass" + std::to_string(n), c.blending));
        children.append(Material(100 + n, "material" + std::to_string(n), "petdeco", List({200 + n})));
        ++n;
    }
    // Uniforms: a hundredth for "Shininess", limits per component, unknown and unused names skipped;
    // three texture names for a pass with one layer.
    Json::Value extra(Json::arrayValue);
    extra.append(Param("Values", "double",
                       List({Named("Shininess", 0.5), Named("unused", 3.0), Named("Glossy", 2.0)})));
    extra.append(Param("Vec4Values", "floats", List({Named("Tint", List({2.0, -1.0, 0.5, 1.0}))})));
    Json::Value uniforms = Pass(300, "uniforms", "Screen", extra);
    // Index 0 is the "Textures" param, which Pass always adds first. Of the three names only the
    // first may be kept, because the technique has a single layer.
    uniforms["entity"]["params"][0] =
        Param("Textures", "text", List({"egg_bow.tga", "egg_shell.tga", "x.tga"}));
    children.append(uniforms);
    children.append(Material(301, "clamped", "petdeco", List({300})));
    // Values beyond both ends of the range: 0.001 times 100 is 0.1 and is raised to 1, and 5.0
    // times 100 is 500 and is cut to 128. The name is in capitals and must still find "Shininess".
    for (double shininess : {0.001, 5.0}) {
        Json::Value values(Json::arrayValue);
        values.append(Param("Values", "double", List({Named("SHININESS", shininess)})));
        const int id = shininess < 1.0 ? 310 : 320;
        children.append(Pass(id, "shine" + std::to_string(id), "Screen", values));
        children.append(Material(id + 1, "shiny" + std::to_string(id), "petdeco", List({id})));
    }
    PutScene("table.btamsa", SceneSpec(children));
    ASSERT_TRUE(Load("table.btamsa", "table"));

    n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.blending);
        const MaterialDef* material = Find<MaterialDef>(("material" + std::to_string(n++)).c_str());
        ASSERT_NE(material, nullptr);
        ASSERT_TRUE(material->IsValid());
        const RenderState& state = *material->GetMaterial().GetRenderState(0);
        EXPECT_EQ(c.on, state.GetFlag(RenderState::FLAG_BLENDING));
        EXPECT_EQ(c.source, state.GetColorBlendSrcFactor());
        EXPECT_EQ(c.destination, state.GetColorBlendDstFactor());
        // Each row has one pair of factors, and it must be used for alpha as well as for colour.
        EXPECT_EQ(c.source, state.GetAlphaBlendSrcFactor());
        EXPECT_EQ(c.destination, state.GetAlphaBlendDstFactor());
        EXPECT_TRUE(state.GetFlag(RenderState::FLAG_CULLING));
    }
    MaterialDef* clamped = Find<MaterialDef>("clamped");
    ASSERT_NE(clamped, nullptr);
    kesto::video::Material& material = clamped->GetMaterial();
    EXPECT_FLOAT_EQ(50.0f, material.GetUniform(0, String("Shininess"))->GetFloat());
    const float* tint = material.GetUniform(0, String("Tint"))->GetValues();
    // Each component is limited to 0 to 1 on its own: 2.0 becomes 1, -1.0 becomes 0, and 0.5 and
    // 1.0 stay.
    EXPECT_EQ((std::vector<float>{1.0f, 0.0f, 0.5f, 1.0f}), std::vector<float>(tint, tint + 4));
    ASSERT_EQ(1u, clamped->GetTextureNames()[0].size());
    EXPECT_EQ(String("egg_bow.tga"), clamped->GetTextureNames()[0][0]);
    ASSERT_NE(material.GetTextureLayer(0, 0).GetTexture(), nullptr);
    EXPECT_EQ(String("egg_bow.tga"), material.GetTextureLayer(0, 0).GetTexture()->GetResourceName());
    EXPECT_FLOAT_EQ(
        1.0f, Find<MaterialDef>("shiny310")->GetMaterial().GetUniform(0, String("Shininess"))->GetFloat());
    EXPECT_FLOAT_EQ(
        128.0f, Find<MaterialDef>("shiny320")->GetMaterial().GetUniform(0, String("Shininess"))->GetFloat());
}

// Refusal does not remove anything: Load still succeeds and every bad entity can still be found by
// name. What it lacks is a valid material, a model, a definition or a particle system.
TEST_F(MadeSceneTest, DecosAndMaterialsWithMissingParamsOrBadIdsAreRefusedAndTheRestLoads) {
    Json::Value children(Json::arrayValue);
    children.append(EggSparkles());
    children.append(Pass(10, "GoodPass", "Additive"));
    children.append(Pass(13, "NoBlending", ""));
    children.append(Material(11, "Good", "petdeco", List({10})));
    children.append(Material(12, "NoShader", "", List({10})));
    children.append(Material(14, "PassWithoutBlending", "petdeco", List({13})));
    // Id 30 is the deco "Fine" made below. The id exists but belongs to the wrong class, which
    // must count as a bad pass.
    children.append(Material(15, "PassIsADeco", "petdeco", List({30})));
    children.append(Material(16, "UnknownTechnique", "nosuch", List({10})));
    // The last two fields are expectations: whether the deco gets a model, and how many
    // definitions it keeps, which can be fewer than the ids it lists.
    struct DecoCase {
        int id;
        const char* name;
        std::vector<Json::Value> params;
        bool model;
        std::size_t materials;
    };
    const Json::Value egg = Param("Model", "text", List({"egg.model"}));
    const Json::Value speed = Param("AnimSpeed", "int", List({100}));
    // A missing param costs the deco its model: "AnimSpeed" is needed, "UseLoop" once there is an
    // "Animation", and "Materials" once "UseMultiMaterials" is 1. A bad material id costs only
    // that material. Of 999, 10, 12 and 11, the first names nothing and the second a pass, so two
    // remain: 12, which is invalid but keeps its place, and 11.
    const DecoCase decos[] = {
        {30,
         "Fine",
         {egg, Param("Materials", "int", List({11})), Param("AnimSpeed", "int", List({50})),
          Param("Animation", "text", List({"egg_idle.anim"})), Param("UseLoop", "int", List({0}))},
         true,
         1},
        {31, "NoModelParam", {speed}, false, 0},
        {32, "NoAnimSpeed", {egg}, false, 0},
        {33,
         "AnimationWithoutLoop",
         {egg, speed, Param("Animation", "text", List({"egg_idle.anim"}))},
         false,
         0},
        {34, "MultiWithoutList", {egg, speed, Param("UseMultiMaterials", "int", List({1}))}, false, 0},
        {35,
         "BadMaterialIds",
         {egg, speed, Param("UseMultiMaterials", "int", List({1})),
          Param("Materials", "int", List({999, 10, 12, 11}))},
         true,
         2},
        {36, "SingleBadMaterial", {egg, speed, Param("Materials", "int", List({10}))}, true, 0},
        {37, "MissingModelFile", {Param("Model", "text", List({"none.model"})), speed}, false, 0},
        {38, "EmptyModel", {Param("Model", "text", List({""}))}, false, 0},
    };
    for (const DecoCase& d : decos) {
        Json::Value params(Json::arrayValue);
        for (const Json::Value& p : d.params) params.append(p);
        children.append(EntityChild(1, d.id, d.name, params));
    }
    children.append(EntityChild(4, 40, "NoTemplate", List({Param("Template", "int", List({999}))})));
    Json::Value scaled = EntityChild(4, 41, "Scaled", List({Param("Template", "int", List({101}))}));
    scaled["entity"]["scale"] = List({2.0, 2.0, 2.0});
    children.append(scaled);
    PutScene("bad.btamsa", SceneSpec(children));
    ASSERT_TRUE(Load("bad.btamsa", "bad"));

    const struct {
        const char* name;
        bool valid;
    } materials[] = {{"Good", true},
                     {"NoShader", false},
                     {"PassWithoutBlending", false},
                     {"PassIsADeco", false},
                     {"UnknownTechnique", false}};
    for (const auto& m : materials) {
        SCOPED_TRACE(m.name);
        ASSERT_NE(Find<MaterialDef>(m.name), nullptr);
        EXPECT_EQ(m.valid, Find<MaterialDef>(m.name)->IsValid());
    }
    for (const DecoCase& d : decos) {
        SCOPED_TRACE(d.name);
        const Deco* deco = Find<Deco>(d.name);
        ASSERT_NE(deco, nullptr);
        EXPECT_EQ(d.model, deco->GetModel() != nullptr);
        EXPECT_EQ(d.materials, deco->GetMaterialDefinitions().size());
    }
    const Deco& fine = *Find<Deco>("Fine");
    // "AnimSpeed" is in hundredths: 50 gives 0.5, as 100 gives full speed.
    EXPECT_FLOAT_EQ(0.5f, fine.GetModel()->GetNodeController()->speed);
    EXPECT_FALSE(fine.GetModel()->GetNodeController()->looping);
    EXPECT_EQ(String("petdeco"), ModelMaterial(fine, 0).material.GetTechnique()->GetName());
    // The first listed definition is dropped: the model keeps its own material.
    EXPECT_EQ(String("default3d"),
              ModelMaterial(*Find<Deco>("BadMaterialIds"), 0).material.GetTechnique()->GetName());

    // A deco without a model reads a state with an animation whole, so the
    // state after it is read from its own place.
    kesto::stream::MemoryStream states;
    ASSERT_TRUE(fine.SaveAnimationState(states));
    // The same state is written twice, and the size after the first one marks the border that the
    // first load must stop at.
    const std::uint32_t first = states.Size();
    ASSERT_TRUE(fine.SaveAnimationState(states));
    kesto::stream::MemoryStream in(states.GetData(), states.Size(), String("states"));
    Deco& bare = *Find<Deco>("NoAnimSpeed");
    ASSERT_TRUE(bare.LoadAnimationState(in));
    EXPECT_EQ(first, in.Tell());
    ASSERT_TRUE(bare.LoadAnimationState(in));
    EXPECT_EQ(nullptr, bare.GetModel());

    EXPECT_EQ(nullptr, Find<ParticleSystemEntity>("NoTemplate")->GetSystem());
    // Attaching an effect that has no system must be ignored, so the deco never lists an entry
    // with nothing to move or place.
    Find<ParticleSystemEntity>("NoTemplate")->AttachTo(*Find<Deco>("Fine"));
    EXPECT_TRUE(fine.GetAttachedParticleSystems().empty());
    const ParticleSystemEntity& big = *Find<ParticleSystemEntity>("Scaled");
    ASSERT_NE(big.GetSystem(), nullptr);
    // The entity's scale of 2 reaches the system as 0.5, the reciprocal.
    EXPECT_FLOAT_EQ(0.5f, big.GetSystem()->GetScale().x);
    EXPECT_FLOAT_EQ(0.5f, big.GetSystem()->GetScale().z);
}

TEST_F(MadeSceneTest, DefinitionsGoToTheModelsMaterialsOneForAllOrOneEach) {
    // A model of three quads, each with its own material and texture.
    Json::Value subMeshes(Json::arrayValue);
    // The order counts: quad i gets texture i, and the checks at the end use the same array as the
    // expected names.
    const char* textures[] = {"egg_shell.tga", "egg_bow.tga", "egg_shadow.tga"};
    for (int i = 0; i < 3; ++i) {
        Json::Value sub;
        sub["vertexCount"] = 4;
        sub["positions"] = List({List({i, 0, 0}), List({i + 1, 0, 0}), List({i + 1, 1, 0}), List({i, 1, 0})});
        sub["texCoords0"] = List({List({0, 0}), List({1, 0}), List({1, 1}), List({0, 1})});
        // Two triangles sharing the diagonal from corner 0 to corner 2. Each quad has four
        // vertices of its own, so its indices start at 0 again.
        sub["indices"] = List({0, 1, 2, 0, 2, 3});
        sub["material"] = std::string("Part") + std::to_string(i);
        sub["textures"] = List({textures[i]});
        subMeshes.append(sub);
    }
    Json::Value mesh;
    mesh["format"] = List({"positions", "texCoords0"});
    mesh["subMeshes"] = subMeshes;
    Json::Value entry;
    entry["slot"] = 0;
    entry["mesh"] = mesh;
    Json::Value group;
    group["anchor"] = 0;
    group["entries"] = List({entry});
    Json::Value node;
    node["name"] = "Root";
    Json::Value model;
    model["nodes"] = List({node});
    model["groups"] = List({group});
    PutModelSpec("three.model", model);

    Json::Value children(Json::arrayValue);
    // One pass is opaque and the other blends, so the blending flag alone tells which definition
    // reached a given model material.
    children.append(Pass(10, "ShinyPass", "- None -"));
    children.append(Pass(12, "GlowPass", "Additive"));
    children.append(Material(11, "Shiny", "petdeco", List({10})));
    children.append(Material(13, "Glow", "petdeco", List({12})));
    const Json::Value three = Param("Model", "text", List({"three.model"}));
    const Json::Value speed = Param("AnimSpeed", "int", List({100}));
    children.append(EntityChild(1, 20, "Two",
                                List({three, speed, Param("UseMultiMaterials", "int", List({1})),
                                      Param("Materials", "int", List({11, 13}))})));
    children.append(EntityChild(1, 21, "One", List({three, speed, Param("Materials", "int", List({13}))})));
    children.append(EntityChild(1, 22, "None", List({three, speed})));
    PutScene("three.btamsa", SceneSpec(children));
    ASSERT_TRUE(Load("three.btamsa", "three"));

    // These helpers read the materials of the model itself, not the definitions, so they show what
    // was really applied.
    const auto blends = [](const Deco& deco, std::uint32_t k) {
        return ModelMaterial(deco, k).material.GetRenderState(0)->GetFlag(RenderState::FLAG_BLENDING);
    };
    const auto technique = [](const Deco& deco, std::uint32_t k) {
        return std::string(ModelMaterial(deco, k).material.GetTechnique()->GetName().c_str());
    };
    const auto texture = [](const Deco& deco, std::uint32_t k) {
        const kesto::video::Texture* t = ModelMaterial(deco, k).material.GetTextureLayer(0, 0).GetTexture();
        return std::string(t != nullptr ? t->GetResourceName().c_str() : "");
    };
    Deco& two = *Find<Deco>("Two");
    Deco& one = *Find<Deco>("One");
    Deco& none = *Find<Deco>("None");
    // The checks index materials 0 to 2 without looking at null, so the count must be right first.
    ASSERT_EQ(3u, two.GetModel()->GetMaterialCount());
    // One each: the third model material keeps its own.
    EXPECT_EQ("petdeco", technique(two, 0));
    EXPECT_FALSE(blends(two, 0));
    EXPECT_TRUE(blends(two, 1));
    EXPECT_EQ("default3d", technique(two, 2));
    // One for all, each filled from its own model material's "<Diffuse>" texture.
    for (std::uint32_t k = 0; k < 3; ++k) {
        SCOPED_TRACE(k);
        EXPECT_TRUE(blends(one, k));
        // If the channel were resolved once for the shared definition, all three would show the
        // same texture. It has to be looked up anew for each model material.
        EXPECT_EQ(textures[k], texture(one, k));
    }
    // SetAllMaterials keeps the list's length; without a list it changes nothing.
    two.SetAllMaterials(Find<MaterialDef>("Shiny"));
    // Material 1 blended under "Glow" and is opaque now that "Shiny" has replaced it. Material 2
    // lies beyond the two listed definitions and still keeps its own.
    EXPECT_FALSE(blends(two, 1));
    EXPECT_EQ("default3d", technique(two, 2));
    none.SetAllMaterials(Find<MaterialDef>("Glow"));
    EXPECT_EQ("default3d", technique(none, 0));
    EXPECT_TRUE(none.GetMaterialDefinitions().empty());
}

TEST(PetSceneChannelTest, ChannelKeywordsNameTheModelsTextureSlots) {
    // The brackets are part of the keyword, while letter case is not: "<diffuse>" gives slot 0,
    // but "Diffuse" gives -1, the answer for a name that is no channel.
    const std::pair<const char*, int> cases[] = {
        {"<Diffuse>", 0},       {"<diffuse>", 0},     {"<Ambient>", 1},
        {"<Bump>", 2},          {"<SpecularCol>", 3}, {"<SpecularLvl>", 4},
        {"<Glossiness>", 5},    {"<SelfIllum>", 6},   {"<Opacity>", 7},
        {"<FilterCol>", 8},     {"<Reflection>", 9},  {"<Refraction>", 10},
        {"<Displacement>", 11}, {"Diffuse", -1},      {"", -1}};
    for (const auto& [name, slot] : cases) EXPECT_EQ(slot, game::FindTextureChannel(String(name))) << name;
}

}  // namespace
}  // namespace petscenetest
