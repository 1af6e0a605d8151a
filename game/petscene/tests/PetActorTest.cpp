// The pet actor, its toys and the pet-scene script commands over the shipped
// pet and toy files and small scenes made here. The test is the scene's host:
// it loads toy files into their namespaces, records sounds and the window
// switch, and opens the silencing window when asked.

#include <gtest/gtest.h>

#include <initializer_list>
#include <lua.hpp>
#include <string>
#include <vector>

#include "datarecords/tamsa/ScriptHost.h"
#include "game/petscene/EntityScript.h"
#include "game/petscene/ParticleSystemEntity.h"
#include "game/petscene/PetActor.h"
#include "game/petscene/PetSceneCommands.h"
#include "game/petscene/PetSceneMaterials.h"
#include "game/petscene/tests/PetSceneTestSupport.h"
#include "master_libs/Kesto/NullApplication.h"
#include "master_libs/Kesto/System.h"
#include "master_libs/Kesto/anim/Animation.h"
#include "master_libs/Kesto/anim/AnimationController.h"
#include "master_libs/Kesto/stream/StreamManager.h"
#include "master_libs/Scene3D/AnimatedModel.h"

namespace petscenetest {
namespace {

using kesto::String;

// Being fixture and host at once lets a test set what the host answers (openLayout) and then
// compare what the actor asked of it (loads, sounds, guiVisible) without a separate mock.
// CommandTest builds on the same set-up.
class PetActorTest : public PetSceneTest, public game::PetSceneHost {
protected:
    void SetUp() override {
        // The base set-up comes first because m_file is used below. The host is set before a test
        // loads a scene, since SetToy reads its files through LoadFile.
        PetSceneTest::SetUp();
        m_app.SetFrameTime(33);
        kesto::System::SetApplicationInfo("", &m_app, "");
        m_file->SetHost(this);
        PutPetContent();
    }
    void TearDown() override {
        // The base goes first so that the application is still registered while the scene is taken
        // down. The pointer is then cleared because m_app dies with the fixture and System would
        // otherwise keep its address.
        PetSceneTest::TearDown();
        kesto::System::SetApplicationInfo("", nullptr, "");
    }

    void LoadFile(const String& fileName, const String& nameSpace) override {
        // Noted before the load, since loading the ball would otherwise mark its own entry. If the
        // ball's namespace were still there when the crown is asked for, the entry would read
        // "toy_crown.btamsa (ball loaded)" and the comparison in the toy test would fail.
        loads.push_back(std::string(fileName.c_str()) +
                        (m_file->HasNameSpace(String("toy_ball.btamsa")) ? " (ball loaded)" : ""));
        Load(fileName.c_str(), nameSpace.c_str());
    }
    // With openLayout at -1 no real layout matches, which stands for no window being open.
    bool IsWindowOpen(int layout) const override { return layout == openLayout; }
    void PlaySound(const String& name, const String&) override { sounds.push_back(name.c_str()); }
    void SetGUIVisible(bool visible) override { guiVisible.push_back(visible); }

    // The namespace has the same name as the file, and the tests unload it by that name. A failed
    // load is recorded without stopping the test, so callers check the pointer before using it.
    game::PetActor* LoadPet() {
        EXPECT_TRUE(Load("pet.btamsa", "pet.btamsa"));
        return Find<game::PetActor>("PetActor");
    }
    // Runs Lua text on the file's host, as a script of the current namespace would.
    void Lua(const std::string& text) { ASSERT_EQ(0, m_file->GetScriptHost().Execute(text)) << text; }
    // A global that is unset or no number reads as -1, which lets a test tell "the script did not
    // run" from a value it stored; scripts here should therefore not store -1 themselves. The pop
    // leaves the host's Lua stack as it was.
    double Global(const char* name) {
        lua_State* state = m_file->GetScriptHost().GetState();
        lua_getglobal(state, name);
        const double value = lua_isnumber(state, -1) ? lua_tonumber(state, -1) : -1.0;
        lua_pop(state, 1);
        return value;
    }
    // Gives an empty string without a model, without an animation, or when the animation is of
    // another class: dynamic_cast turns both a null and a foreign pointer into null.
    static std::string AnimationOf(const game::Deco& deco) {
        const auto* animation =
            deco.GetModel() != nullptr
                ? dynamic_cast<const kesto::anim::Animation*>(deco.GetModel()->GetAnimation())
                : nullptr;
        return animation != nullptr ? animation->GetResourceName().c_str() : "";
    }

    kesto::NullApplication m_app;
    // Set by a test to PetActor::kSilencingLayout to play the part of the open window.
    int openLayout = -1;
    std::vector<std::string> loads;
    std::vector<std::string> sounds;
    std::vector<bool> guiVisible;
};

Json::Value Array(std::initializer_list<Json::Value> items) {
    // Made an array from the start, so an empty list stays an array and does not become a JSON
    // null.
    Json::Value array(Json::arrayValue);
    for (const Json::Value& item : items) array.append(item);
    return array;
}

// An animation group entity of type and label with animations named as given.
Json::Value Group(int type, const std::string& label, const std::vector<std::string>& animations) {
    // Each animation becomes a nested entity with its own sound, named from the animation:
    // "e.anim" gets "snd_e.anim". With no animations the list stays empty, which is how the
    // empty-group case is made.
    Json::Value list(Json::arrayValue);
    for (const std::string& name : animations) {
        Json::Value params(Json::arrayValue);
        params.append(Param("Animation", "text", Array({name})));
        params.append(Param("AnimSound", "text", Array({"snd_" + name})));
        Json::Value value;
        // EntityChild wraps its result as a child of the scene; a param value needs just the inner
        // entity, so that is taken out.
        value["value"] = EntityChild(9, 0, "", params)["entity"];
        list.append(value);
    }
    Json::Value typeValue;
    // An int_name value is a pair of number and name. The actor files the group under both: the
    // number for GetGroupsByType, the name for GetGroupsByName.
    typeValue["value"] = Array({type, label});
    Json::Value params(Json::arrayValue);
    params.append(Param("AnimGroupType", "int_name", Array({typeValue})));
    params.append(Param("AnimationList", "entity", list));
    Json::Value value;
    // The element of the list carries the label as well, separately from the pair above. Script
    // paths such as 'PetActor/AnimGroupList/AnimFeed' step through element names.
    value["name"] = label;
    value["value"] = EntityChild(8, 0, "", params)["entity"];
    return value;
}

Json::Value Texts(const std::string& text) {
    return Array({text});
}

// A pet with its own groups and scripts, without a model, in a made scene.
Json::Value MadePet(int id, const Json::Value& groups, const std::string& feed, const std::string& pet) {
    // An empty script text leaves its param out altogether, so the pet has no such event. Without
    // a Model param no clip can show, but groups and scripts can still be checked.
    Json::Value params(Json::arrayValue);
    params.append(Param("AnimGroupList", "entity", groups));
    if (!feed.empty()) params.append(Param("OnAnimFeed", "text", Texts(feed)));
    if (!pet.empty()) params.append(Param("OnAnimPet", "text", Texts(pet)));
    return EntityChild(5, id, "MadePet", params);
}

TEST_F(PetActorTest, TheShippedPetHasItsShadowOnItsNodeAndItsGroupsByTypeAndName) {
    game::PetActor* pet = LoadPet();
    ASSERT_NE(nullptr, pet);
    ASSERT_NE(nullptr, pet->GetModel());
    EXPECT_EQ(Find<game::Deco>("PetShadow"), pet->GetShadow());
    EXPECT_EQ(String("ShadowPoint"), pet->GetShadowAttachmentPoint());
    EXPECT_EQ(pet, pet->GetShadow()->GetParentDeco());
    EXPECT_TRUE(pet->GetShadow()->HangsOnNode());
    // Equal counts show that no two shipped groups share a type or a name; a shared one would have
    // been replaced and made one map smaller.
    EXPECT_EQ(15u, pet->GetGroupsByType().size());
    EXPECT_EQ(15u, pet->GetGroupsByName().size());
    // The lower-case spelling finds AnimIdle, so group names match without regard to case. An
    // unknown name counts as 0 and is no error.
    EXPECT_EQ(2, pet->GetAnimationCount(String("animidle")));
    EXPECT_EQ(1, pet->GetAnimationCount(String("AnimSleepBoder")));
    EXPECT_EQ(0, pet->GetAnimationCount(String("AnimDance")));
    const game::PetActor::AnimDef& feed = pet->GetGroupsByType().at(4)[0];
    EXPECT_EQ(String("AnimFeed"), feed.group);
    EXPECT_EQ(String("pet_feed.anim"), feed.animation);
    EXPECT_EQ(String("sfx_pet_munch.mpc"), feed.sound);
}

TEST_F(PetActorTest, ALaterGroupOfTheSameTypeOrNameReplacesTheEarlier) {
    // The two maps are filled independently. By type, the second group replaces the first under 1;
    // by name, the third replaces the first under AnimIdle. The first group with a.anim is thus
    // gone from both, while types 1, 2 and 4 remain.
    Json::Value groups(Json::arrayValue);
    groups.append(Group(1, "AnimIdle", {"a.anim"}));
    groups.append(Group(1, "AnimStand", {"b.anim", "c.anim"}));
    groups.append(Group(2, "AnimIdle", {"d.anim", "e.anim", "f.anim"}));
    groups.append(Group(4, "AnimFeed", {}));
    Json::Value none;
    none["value"] = Json::Value();
    groups.append(none);  // a reference that names no group: skipped
    PutScene("made.btamsa", PetSceneSpec(Array({MadePet(3, groups, "", "")})));
    ASSERT_TRUE(Load("made.btamsa", "made"));
    game::PetActor* pet = Find<game::PetActor>("MadePet");
    ASSERT_NE(nullptr, pet);
    EXPECT_EQ(3u, pet->GetGroupsByType().size());
    EXPECT_EQ(String("b.anim"), pet->GetGroupsByType().at(1)[0].animation) << "type 1: the second group";
    EXPECT_EQ(String("AnimStand"), pet->GetGroupsByType().at(1)[0].group);
    EXPECT_EQ(3, pet->GetAnimationCount(String("AnimIdle"))) << "name AnimIdle: the third group";
    EXPECT_EQ(2, pet->GetAnimationCount(String("AnimStand")));
    EXPECT_EQ(0, pet->GetAnimationCount(String("AnimFeed"))) << "an empty group";
    // Index 1 of the third group is e.anim, so its sound shows that the sound travels with its
    // animation.
    EXPECT_EQ(String("snd_e.anim"), pet->GetGroupsByName().at(String("AnimIdle"))[1].sound);
    EXPECT_EQ(nullptr, pet->GetShadow());
}

// The shadow named before its deco is read still hangs on its node.
TEST_F(PetActorTest, AShadowLaterInTheFileHangsOnItsNodeToo) {
    Json::Value shadowDef;
    // The definition names entity 61, which the file lists after the pet, so the id can't be
    // resolved while the pet itself is being read.
    shadowDef["value"] =
        EntityChild(7, 0, "",
                    Array({Param("SubModel", "int", Array({61})),
                           Param("AttachmentPoint", "text", Array({"ShadowPoint"}))}))["entity"];
    const Json::Value pet = EntityChild(
        5, 60, "LatePet",
        Array({Param("Model", "text", Array({"pet.model"})), Param("AnimSpeed", "int", Array({100})),
               Param("Shadow", "entity", Array({shadowDef}))}));
    const Json::Value shadow = EntityChild(1, 61, "LateShadow",
                                           Array({Param("Model", "text", Array({"egg_shadow.model"})),
                                                  Param("AnimSpeed", "int", Array({100}))}));
    // The order in this array is the point of the test: the pet (60) stands before its shadow
    // (61).
    PutScene("late.btamsa", PetSceneSpec(Array({pet, shadow})));
    ASSERT_TRUE(Load("late.btamsa", "late"));
    const game::PetActor* actor = Find<game::PetActor>("LatePet");
    ASSERT_NE(nullptr, actor);
    ASSERT_EQ(Find<game::Deco>("LateShadow"), actor->GetShadow());
    EXPECT_TRUE(actor->GetShadow()->HangsOnNode());
    EXPECT_EQ(actor, actor->GetShadow()->GetParentDeco());
}

TEST_F(PetActorTest, AnimationsPlayWithTheirSoundAndTheirGroupsScript) {
    struct Case {
        const char* group;
        int index;
        bool optionsOpen;
        bool soundOn;
        const char* animation;  // "" when nothing plays
        std::vector<std::string> sounds;
        std::size_t petEffects;  // the feed and pet scripts hand the pet an effect each
    };
    // AnimIdle holds two animations, so index 2 is one past the end and -1 lies before the start;
    // both are ignored, as is the unknown AnimDance. The two AnimWake cases still play their clip
    // but give no sound, once because the window is open and once because sound is off.
    const Case cases[] = {
        {"AnimFeed", 0, false, true, "pet_feed.anim", {"sfx_pet_munch.mpc"}, 1},
        {"animpet", 0, false, true, "pet_pet.anim", {"sfx_pet_purr.mpc"}, 1},
        {"AnimIdle", 1, false, true, "pet_idle2.anim", {}, 0},
        {"AnimWake", 0, true, true, "pet_wake.anim", {}, 0},
        {"AnimWake", 0, false, false, "pet_wake.anim", {}, 0},
        {"AnimIdle", 2, false, true, "", {}, 0},
        {"AnimIdle", -1, false, true, "", {}, 0},
        {"AnimDance", 0, false, true, "", {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.group) + " " + std::to_string(c.index));
        // The scene is loaded anew for each case, because effects handed to the pet by one script
        // would otherwise still be counted in the next. In the first round there is nothing to
        // unload yet.
        if (m_file->HasNameSpace(String("pet.btamsa"))) m_file->UnloadNameSpace(String("pet.btamsa"));
        sounds.clear();
        game::PetActor* pet = LoadPet();
        ASSERT_NE(nullptr, pet);
        pet->PlayAnimation(String("AnimSleep"), 0, false);  // a known animation before
        // Drops the sound AnimSleep may have made, so that the list holds just what the case
        // itself plays.
        sounds.clear();
        openLayout = c.optionsOpen ? game::PetActor::kSilencingLayout : -1;
        pet->SetSoundOn(c.soundOn);
        pet->PlayAnimation(String(c.group), c.index, true);
        // When nothing plays, the pet must keep the earlier clip; an expected "" is therefore
        // compared as pet_sleep.anim.
        EXPECT_EQ(std::string(*c.animation != 0 ? c.animation : "pet_sleep.anim"), AnimationOf(*pet));
        EXPECT_EQ(c.sounds, sounds);
        EXPECT_EQ(c.petEffects, pet->GetAttachedParticleSystems().size());
    }
    // By type: group 6 is AnimPet, whose script also warms the shadow.
    game::PetActor* pet = Find<game::PetActor>("PetActor");
    // This is the actor loaded for the last case. AnimDance ran no script there, so the shadow
    // still has its first material, and the ASSERT below makes sure of it before the change is
    // looked for.
    game::Deco* shadow = Find<game::Deco>("PetShadow");
    openLayout = -1;
    pet->SetSoundOn(true);
    ASSERT_NE(Find<game::MaterialDef>("WarmShadowMaterial"), shadow->GetMaterialDefinitions()[0]);
    pet->PlayAnimationOfType(6, 0, false);
    EXPECT_EQ("pet_pet.anim", AnimationOf(*pet));
    EXPECT_EQ(Find<game::MaterialDef>("WarmShadowMaterial"), shadow->GetMaterialDefinitions()[0]);
}

TEST_F(PetActorTest, ScriptsBecomeFunctionsOfTheirEntityAndARunningEventIsNotStartedTwice) {
    Json::Value groups(Json::arrayValue);
    groups.append(Group(4, "AnimFeed", {"a.anim"}));
    groups.append(Group(6, "AnimPet", {"b.anim"}));
    // The feed script counts its runs and then waits 100 ms, which keeps it running across calls.
    // The pet script closes its function early and opens another; neither of the two may come into
    // being.
    PutScene("made.btamsa",
             PetSceneSpec(Array({MadePet(7, groups, "fed = (fed or 0) + 1 coroutine.yield(100)",
                                         "petted = 1 end function Escaped() escaped = 1")})));
    ASSERT_TRUE(Load("made.btamsa", "made"));
    game::PetActor* pet = Find<game::PetActor>("MadePet");
    ASSERT_NE(nullptr, pet);
    tamsa::ScriptHost& host = m_file->GetScriptHost();
    // The function's name carries the entity's id, 7 here, and a short code for the event.
    EXPECT_EQ("X7_AF", game::EntityScript::FunctionName(*pet, game::EntityScript::kOnAnimFeed));
    EXPECT_NE(-1, host.GetGlobalRef("X7_AF"));
    EXPECT_EQ(-1, host.GetGlobalRef("X7_AP")) << "a text that closes its body early defines nothing";
    EXPECT_EQ(-1, host.GetGlobalRef("Escaped"));
    EXPECT_FALSE(pet->GetScript()->HasFunction(game::EntityScript::kOnAnimPet));
    // The group still exists, so the call is valid, but there is no function to run and petted
    // stays unset, which Global reports as -1.
    pet->PlayAnimation(String("AnimPet"), 0, false);
    EXPECT_EQ(-1.0, Global("petted"));
    pet->PlayAnimation(String("AnimFeed"), 0, false);
    // The second call finds the first run waiting in its yield and starts nothing, so fed stays at
    // 1 and one slot is busy.
    pet->PlayAnimation(String("AnimFeed"), 0, false);
    EXPECT_EQ(1.0, Global("fed")) << "the first run still waits";
    EXPECT_EQ(1, host.GetBusySlotCount());
    // Three frames make 99 ms, still short of the 100 ms wait; the fourth brings 132 ms, the
    // script ends and its slot is free for a new run.
    for (int frame = 0; frame < 4; ++frame) m_file->Update(33);
    EXPECT_EQ(0, host.GetBusySlotCount());
    pet->PlayAnimation(String("AnimFeed"), 0, false);
    EXPECT_EQ(2.0, Global("fed"));
}

TEST_F(PetActorTest, AnActorGoingWhileItsScriptWaitsStopsItAndAKeptPointerNamesNothing) {
    Json::Value groups(Json::arrayValue);
    groups.append(Group(4, "AnimFeed", {"a.anim"}));
    // The script keeps the actor's pointer in a global before it waits, so the pointer outlives
    // the actor. Disable(-1) after the wait would show a script that was wrongly resumed.
    PutScene(
        "made.btamsa",
        PetSceneSpec(Array({MadePet(7, groups, "kept = __this__ coroutine.yield(100) Disable(-1)", "")})));
    ASSERT_TRUE(Load("made.btamsa", "made"));
    game::PetActor* pet = LoadPet();
    // The pet's scene was loaded after this one, so "made" is set current again before its actor
    // is looked up.
    m_file->SetCurrentNameSpace(String("made"));
    Find<game::PetActor>("MadePet")->PlayAnimation(String("AnimFeed"), 0, false);
    tamsa::ScriptHost& host = m_file->GetScriptHost();
    EXPECT_EQ(1, host.GetBusySlotCount());
    m_file->UnloadNameSpace(String("made"));
    EXPECT_EQ(0, host.GetBusySlotCount());
    // Five frames are 165 ms, past the 100 ms wait, so a run that had survived the unloading would
    // resume here.
    for (int frame = 0; frame < 5; ++frame) m_file->Update(33);
    // A script given the freed actor's pointer back finds no entity in it.
    m_file->SetCurrentNameSpace(String("pet.btamsa"));
    // A living actor is set as __this__ first, then replaced by the kept pointer and by nil.
    // Disable(-1) acts on __this__, so in both cases it must find no entity, and the living pet
    // must stay enabled.
    host.SetThis(pet);
    Lua("__this__ = kept Disable(-1) __this__ = nil Disable(-1)");
    EXPECT_TRUE(pet->IsEnabled());
}

TEST_F(PetActorTest, AToyHangsOnThePetLoopsItsGroupAndGoesWithItsNamespace) {
    game::PetActor* pet = LoadPet();
    ASSERT_NE(nullptr, pet);
    const String main = kesto::stream::StreamManager::GetMainGroup();
    // SetToy asks this fixture to load the file into a namespace of the file's name, then looks
    // there for the toy called toy_ball.
    ASSERT_TRUE(pet->SetToy(String("toy_ball.btamsa"), String("toy_ball"), main));
    game::ToyDef* ball = pet->GetToy();
    ASSERT_NE(nullptr, ball);
    EXPECT_EQ(String("pet.btamsa"), m_file->GetCurrentNameSpace()) << "the namespace comes back";
    // The toy names the group its owner plays while holding it, here type 14, AnimPlayBall; the
    // clip, the looping and the single sound checked below follow from that.
    EXPECT_EQ(14u, ball->GetAssociatedAnimType());
    EXPECT_EQ(String("AnimPlayBall"), ball->GetAssociatedAnimName());
    EXPECT_EQ(String("toy_ball.btamsa"), ball->GetNameSpaceName());
    ASSERT_EQ(1u, ball->GetSubModels().size());
    game::Deco* ballDeco = ball->GetSubModels()[0].deco;
    ASSERT_NE(nullptr, ballDeco);
    EXPECT_EQ(pet, ballDeco->GetParentDeco());
    EXPECT_TRUE(ballDeco->HangsOnNode());
    EXPECT_EQ(pet->GetRenderLayer(), ballDeco->GetRenderLayer());
    EXPECT_EQ(1u, ballDeco->GetAttachedParticleSystems().size()) << "its attach script";
    EXPECT_EQ("pet_play_ball.anim", AnimationOf(*pet));
    EXPECT_TRUE(pet->GetModel()->GetNodeController()->looping);
    EXPECT_EQ(std::vector<std::string>{"sfx_pet_yip.mpc"}, sounds);

    // The second toy: the first one's namespace goes before its file is read.
    ASSERT_TRUE(pet->SetToy(String("toy_crown.btamsa"), String("toy_crown"), main));
    EXPECT_EQ((std::vector<std::string>{"toy_ball.btamsa", "toy_crown.btamsa"}), loads);
    EXPECT_FALSE(m_file->HasNameSpace(String("toy_ball.btamsa")));
    game::ToyDef* crown = pet->GetToy();
    ASSERT_EQ(2u, crown->GetSubModels().size());
    EXPECT_EQ(String("HeadTop"), crown->GetSubModels()[0].attachmentPoint);
    EXPECT_EQ(String("HandFront"), crown->GetSubModels()[1].attachmentPoint);
    for (const game::ToyDef::SubModel& sub : crown->GetSubModels()) EXPECT_TRUE(sub.deco->HangsOnNode());
    EXPECT_EQ("pet_play_crown.anim", AnimationOf(*pet));
    ASSERT_NE(nullptr, pet->GetChildDecos());
    // Three children also show that the ball's deco was taken off the pet; had it stayed, there
    // would be four.
    EXPECT_EQ(3u, pet->GetChildDecos()->size()) << "the shadow and two sub-models";

    // Removing the toy unloads its namespace, so crown is no longer valid after this line.
    pet->RemoveToy();
    EXPECT_EQ(nullptr, pet->GetToy());
    EXPECT_FALSE(m_file->HasNameSpace(String("toy_crown.btamsa")));
    ASSERT_EQ(1u, pet->GetChildDecos()->size());
    EXPECT_EQ(pet->GetShadow(), pet->GetChildDecos()->at(0)) << "only the shadow stays";

    // A file without a toy of that name is unloaded again.
    EXPECT_FALSE(pet->SetToy(String("toy_crown.btamsa"), String("toy_rope"), main));
    EXPECT_EQ(nullptr, pet->GetToy());
    EXPECT_FALSE(m_file->HasNameSpace(String("toy_crown.btamsa")));
    // Scale reaches the children as inherited scale.
    pet->SetScale(kesto::core::Vector3f(0.5f, 0.5f, 0.5f));
    EXPECT_FLOAT_EQ(0.5f, pet->GetShadow()->GetInheritedScale().x);
    // The actor going takes its toy with it.
    ASSERT_TRUE(pet->SetToy(String("toy_ball.btamsa"), String("toy_ball"), main));
    // Destroys the actor as well, so pet must not be used afterwards. The toy lives in a namespace
    // of its own and goes because its actor unloads it.
    m_file->UnloadNameSpace(String("pet.btamsa"));
    EXPECT_FALSE(m_file->HasNameSpace(String("toy_ball.btamsa")));
}

// The made scene of the command cases: a lamp that is also a group's name, a
// group of lights, a room folder with a corner folder holding a group, and the pet.
class CommandTest : public PetActorTest {
protected:
    void SetUp() override {
        PetActorTest::SetUp();
        // Things are entities with just an id and a name, no params; the ids chosen here are used
        // as numbers in the calls below.
        auto thing = [](int id, const char* name) { return EntityChild(11, id, name, Json::Value()); };
        Json::Value corner;
        corner["folder"]["id"] = 3;
        corner["folder"]["name"] = "Corner";
        corner["folder"]["children"].append(thing(131, "Chair"));
        corner["folder"]["children"].append(thing(132, "Cushion"));
        // The corner's group holds Bulb (111), which lies outside the folder. Disabling the folder
        // must therefore reach through the group: folder 3 gives Chair, Cushion and also Bulb.
        Json::Value cornerGroup;
        cornerGroup["group"]["id"] = 52;
        cornerGroup["group"]["name"] = "CornerGroup";
        cornerGroup["group"]["members"].append(111);
        corner["folder"]["children"].append(cornerGroup);
        Json::Value room;
        room["folder"]["id"] = 2;
        room["folder"]["name"] = "Room";
        room["folder"]["children"].append(thing(121, "Table"));
        room["folder"]["children"].append(corner);
        Json::Value children(Json::arrayValue);
        children.append(thing(110, "Lamp"));
        children.append(thing(111, "Bulb"));
        children.append(thing(112, "Candle"));
        // This group shares the name Lamp with an entity but holds Bulb, so the result of
        // Disable('Lamp') tells which of the two was found.
        Json::Value lampGroup;
        lampGroup["group"]["id"] = 50;
        lampGroup["group"]["name"] = "Lamp";
        lampGroup["group"]["members"].append(111);
        children.append(lampGroup);
        Json::Value lights;
        lights["group"]["id"] = 51;
        lights["group"]["name"] = "Lights";
        lights["group"]["members"].append(111);
        lights["group"]["members"].append(112);
        children.append(lights);
        children.append(room);
        PutScene("room.btamsa", PetSceneSpec(children));
        pet = LoadPet();
        // Loaded into the pet's own namespace, so that a script finds the pet and the made things
        // side by side.
        ASSERT_TRUE(Load("room.btamsa", "pet.btamsa"));
    }

    // The names of the disabled ones among the scene's things and the pet.
    std::vector<std::string> Disabled() {
        std::vector<std::string> out;
        // Names are reported in this fixed order, whatever order a command worked in, so the
        // expected lists must follow it. A name that isn't found is left out.
        for (const char* name : {"Lamp", "Bulb", "Candle", "Table", "Chair", "Cushion", "PetActor"}) {
            const tamsa::Entity* plain = Find<tamsa::Entity>(name);
            if (plain != nullptr && (plain->GetFlags() & tamsa::Entity::FLAG_ENABLED) == 0)
                out.push_back(name);
        }
        return out;
    }
    // The names are the same as in Disabled. The pointers are used unchecked, so both scenes must
    // be loaded.
    void EnableAll() {
        for (const char* name : {"Lamp", "Bulb", "Candle", "Table", "Chair", "Cushion", "PetActor"})
            Find<tamsa::Entity>(name)->SetEnabled(true);
    }

    game::PetActor* pet = nullptr;
};

TEST_F(CommandTest, TargetsComeByPathIdPointerGroupAndFolder) {
    ASSERT_NE(nullptr, pet);
    const tamsa::Entity* lamp = Find<tamsa::Entity>("Lamp");
    struct Case {
        std::string call;
        std::vector<std::string> disabled;
    };
    // Numbers from 0 up are ids, -1 means __this__ and -3 means __other__, which is null unless
    // the case sets it. In the last case 'Room' disables Bulb, Table, Chair and Cushion, then
    // 'Corner' enables Chair, Cushion and, through its group, Bulb again, which leaves Table.
    const Case cases[] = {
        {"Disable('Lamp')", {"Lamp"}},  // the entity, not the group of that name
        {"Disable('lights')", {"Bulb", "Candle"}},
        {"Disable(51)", {"Bulb", "Candle"}},
        {"Disable('Room')", {"Bulb", "Table", "Chair", "Cushion"}},
        {"Disable(3)", {"Bulb", "Chair", "Cushion"}},  // folder 3: no entity or group has that id
        {"Disable(110)", {"Lamp"}},
        {"Disable(-1)", {"PetActor"}},
        {"Disable(-3)", {}},
        {"__other__ = __this__ Disable(-3)", {"PetActor"}},
        {"Disable(' /Lamp')", {}},
        {"Disable('NoSuchThing')", {}},
        {"Disable()", {}},
        {"Disable({})", {}},
        {"Disable(-2)", {}},
        {"Show('Lamp') Hide('Lights') Print('x') Print()", {}},
        {"Disable('Room') Enable('Corner')", {"Table"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call);
        // Each case starts with everything enabled and both pointer globals set afresh, since one
        // case assigns __other__ and would otherwise change the outcome of those after it.
        EnableAll();
        m_file->GetScriptHost().SetThis(pet);
        m_file->GetScriptHost().SetOther(nullptr);
        Lua(c.call);
        EXPECT_EQ(c.disabled, Disabled());
    }
    // A pointer global holding an entity without scripts names nothing.
    EnableAll();
    // The cast is needed because SetThis takes a mutable pointer while lamp is held as const.
    m_file->GetScriptHost().SetThis(const_cast<tamsa::Entity*>(lamp));
    Lua("Disable(-1)");
    EXPECT_TRUE(Disabled().empty());
    // A path follows the entity a named element of a list param holds.
    const tamsa::Entity* feedGroup = pet->FindParam(String("AnimGroupList"))->GetComponents()[3].GetEntity();
    ASSERT_NE(nullptr, feedGroup);
    Lua("Disable('PetActor/AnimGroupList/AnimFeed')");
    EXPECT_EQ(0u, feedGroup->GetFlags() & tamsa::Entity::FLAG_ENABLED);
}

TEST_F(CommandTest, MaterialAndEffectCommandsCheckTheClassesOfTheirArguments) {
    struct Case {
        std::string call;
        bool warmShadow;
        std::size_t petEffects;
    };
    // Each command checks both of its arguments, and a wrong or missing one leaves the scene
    // unchanged. The call with -1 and 23 shows that the pet can come by pointer and the effect by
    // id.
    const Case cases[] = {
        {"SetAllMaterials('PetShadow', 'WarmShadowMaterial')", true, 0},
        {"SetAllMaterials('PetActor', 'WarmShadowMaterial')", false, 0},  // a pet is no plain deco
        {"SetAllMaterials('PetShadow', 'PetShadow')", false, 0},
        {"SetAllMaterials('PetShadow')", false, 0},
        {"AddPetParticleEffect('PetActor', 'PetHearts')", false, 1},
        {"AddPetParticleEffect(-1, 23)", false, 1},
        {"AddPetParticleEffect('PetShadow', 'PetHearts')", false, 0},
        {"AddPetParticleEffect('PetActor', 'PetShadow')", false, 0},
        {"AddToyParticleEffect('PetActor', 'PetHearts')", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call);
        // This also removes the room, which shares the namespace. The old pet goes with it, so the
        // member is replaced at once by the new actor.
        m_file->UnloadNameSpace(String("pet.btamsa"));
        pet = LoadPet();
        const game::Deco* shadow = Find<game::Deco>("PetShadow");
        const game::MaterialDef* expected =
            Find<game::MaterialDef>(c.warmShadow ? "WarmShadowMaterial" : "ShadowMaterial");
        ASSERT_NE(nullptr, expected);
        m_file->GetScriptHost().SetThis(pet);
        Lua(c.call);
        EXPECT_EQ(expected, shadow->GetMaterialDefinitions()[0]);
        EXPECT_EQ(c.petEffects, pet->GetAttachedParticleSystems().size());
        EXPECT_TRUE(shadow->GetAttachedParticleSystems().empty());
    }
}

TEST_F(CommandTest, WaitTimesRoundToWholeFramesAndTheWindowSwitchTakesBooleansAndNumbers) {
    struct Case {
        std::uint32_t frame;
        int wait;
        double expected;
    };
    // The results fit (wait / frame + 1) * frame in whole numbers: 100 / 33 is 3, so 4 frames or
    // 132 ms. An exact multiple still gets one more frame, 99 also giving 132, and -10 counts as
    // no wait, giving 33. A frame time of 0 counts as 1, so a wait of 5 gives 6.
    const Case cases[] = {{33, 0, 33}, {33, 100, 132}, {33, 99, 132}, {33, -10, 33}, {33, 66, 99}, {0, 5, 6}};
    for (const Case& c : cases) {
        m_app.SetFrameTime(c.frame);
        Lua("waited = GetWaitTime(" + std::to_string(c.wait) + ")");
        EXPECT_EQ(c.expected, Global("waited")) << c.frame << " ms frames, " << c.wait;
    }
    // The same rule without Lua or the application, with the frame time given directly.
    EXPECT_EQ(6, game::PetSceneWaitTime(5, 0));
    // Numbers are taken as on or off, so 0 means hidden, although Lua itself treats 0 as true. The
    // text and the call without an argument do not reach the host, which leaves four entries from
    // six calls.
    Lua("SetGUIVisible(false) SetGUIVisible(1) SetGUIVisible(0) SetGUIVisible(true) SetGUIVisible('no') "
        "SetGUIVisible()");
    EXPECT_EQ((std::vector<bool>{false, true, false, true}), guiVisible);
}

}  // namespace
}  // namespace petscenetest
