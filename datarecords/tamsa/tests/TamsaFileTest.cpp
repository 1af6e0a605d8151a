/*
 * Checks that binary scene files load into a TamsaFile, and how the file object behaves
 * afterwards. Most tests turn a JSON spec into bytes with Build, pass them to LoadBytes and then
 * inspect folders, entities, params and scripts through lookups. LoadBytes fills the current
 * namespace, so a test that wants another one must first create it and make it current. Entities
 * and particle templates come from virtual factories, which TestFile overrides with counting
 * classes. Their static live count is shared by the whole suite and must be back at 0 when a
 * test's file objects are gone, so ownership is checked along the way. Later tests cut, patch or
 * randomly alter good bytes, and the last one takes a scene through dump and rebuild.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <lua.hpp>
#include <string>
#include <vector>

#include "datarecords/tamsa/LoadContext.h"
#include "datarecords/tamsa/Path.h"
#include "datarecords/tamsa/ScriptHost.h"
#include "datarecords/tamsa/TamsaFile.h"
#include "datarecords/tamsa/testing/SceneFixture.h"
#include "master_libs/Kesto/System.h"
#include "master_libs/Kesto/stream/MemLinkStream.h"

namespace tamsa {
namespace {

// Scene entities that count themselves and their ticks.
class CountingEntity : public Entity {
public:
    // The constructor and destructor must stay paired on s_live: a leaked entity leaves the count
    // above 0, a second delete takes it below.
    explicit CountingEntity(const Template* entityTemplate) : Entity(entityTemplate) { ++s_live; }
    ~CountingEntity() override { --s_live; }
    void Update() override { ++updates; }
    void PostUpdate() override { ++postUpdates; }
    // Looks at the map without doing a lookup, since a lookup would build it. An entity whose
    // record has no params has a null m_params and reports false.
    bool HasParamMap() const { return m_params && m_params->HasNameMap(); }

    // One count for the entities of every file object alive at the time, so with two namespaces
    // loaded it is their sum.
    static int s_live;
    int updates = 0;
    int postUpdates = 0;
};
int CountingEntity::s_live = 0;

// A particle template record of the test's own: nothing but the tag byte.
class TickingTemplate : public PSTemplate {
public:
    // Reads nothing from the context, so the record ends right after its tag and the next child
    // starts at the following byte. Reading even one byte here would put the rest of the file out
    // of step.
    bool Load(LoadContext&) override { return true; }
    void Update() override { ++ticks; }
    int ticks = 0;
};

// A file whose factories return the counting classes, which is what makes the downcasts in these
// tests valid.
class TestFile : public TamsaFile {
public:
    // Used for folder children and for entities held in params alike. The file deletes what it
    // gets from here, so nothing in the tests deletes an entity itself.
    Entity* CreateEntity(const Template* entityTemplate) override {
        return new CountingEntity(entityTemplate);
    }
    PSTemplate* CreatePSTemplate() override { return new TickingTemplate(); }
};

using testing::Build;
using testing::LoadBytes;

// The downcast holds just for files that make CountingEntity objects, such as TestFile. A path
// that leads nowhere gives null, and the cast keeps it null, so callers can compare the result
// with nullptr.
CountingEntity* Find(const TamsaFile& file, const char* path) {
    return static_cast<CountingEntity*>(file.FindEntity(Path(path)));
}

// The shared file: every value kind, nested folders and entities, groups, a clip.
const char* const kCommon = R"({
  "header": 7,
  "types": [{"name": "Mood", "enumerators": ["Calm", "Happy", "Calm"]},
            {"name": "Empty", "enumerators": []}],
  "templates": [{"id": 1, "name": "Pet"}, {"id": 2, "name": ""}, {"id": 3, "name": "Hat", "flag": true}],
  "folders": [
    {"id": 1, "name": "Scene", "children": [
      {"entity": {"template": 1, "id": 10, "name": "cat", "position": [1, 2, 3], "rotation": [0, 0, 0.5, 1],
        "scale": [2, 2, 2], "clip": {"id": 50, "start": 2, "end": 8}, "parent": {"id": 11, "flags": 5},
        "params": [
          {"id": 1, "name": "speed", "kind": "double", "values": [{"value": -2.7}, {"value": 1.5}, {"value": 0}]},
          {"id": 2, "name": "anim", "kind": "int_name", "values": [{"value": [7, "walk"]}]},
          {"id": 3, "name": "count", "kind": "int", "values": [{"value": 0}]},
          {"id": 4, "name": "model", "kind": "text", "values": [{"value": "cat.mdl"}]},
          {"id": 5, "name": "parts", "kind": "entity", "values": [
            {"name": "hat", "value": {"template": 3, "id": 20, "name": "tophat", "params": [
              {"name": "gear", "kind": "entity", "values": [
                {"name": "pin", "value": {"template": 2, "id": 21}}]}]}},
            {"name": "none", "value": null},
            {"name": "odd", "value": {"tag": "x"}}]},
          {"id": 6, "name": "pair", "kind": "names", "values": [{"value": ["left", "right"]}]},
          {"id": 7, "name": "colour", "kind": "floats", "values": [{"value": [0.5, 0.25]}]},
          {"id": 8, "name": "range", "kind": "ints", "values": [{"value": [-3, 9]}]},
          {"id": 9, "name": "link", "kind": "names_b", "values": [{"value": ["a", "b"]}]},
          {"id": 10, "name": "", "kind": "int", "values": [{"value": 1}]}]}},
      {"tag": "x"},
      {"entity": {"template": 2, "id": 11, "name": "dog"}},
      {"group": {"id": 30, "name": "friends", "members": [10, 11]}},
      {"folder": {"id": 2, "name": "Inner", "children": [
        {"folder": {"id": 3, "name": "Deep", "children": [{"entity": {"template": 1, "id": 12, "name": "dog"}}]}},
        {"group": {"id": 31, "name": "nobody"}},
        {"clip": {"id": 50, "name": "walk", "frame_rate": 30, "frame_count": 45,
          "position_keys": [[10, 1, 2, 3]], "rotation_keys": [[0, 0, 0, 0, 1]],
          "tracks": [
            {"name": "colour", "keys": [{"frame": 0, "kind": "floats", "values": [{"value": [1, 1, 1, 1]}]}]},
            {"name": "COLOUR", "keys": [{"frame": 3, "kind": "double", "values": [{"value": 2}, {"value": 3}]}]}]}}]}}]},
    {"id": 4, "name": "Last", "children": [{"entity": {"template": 99, "id": 13, "name": "stray"}}]}]
})";

// A scene for a named namespace: one folder only (folder count 0), three entities.
const char* const kPets = R"({
  "templates": [{"id": 1, "name": "Bunny"}],
  "folders": [{"children": [
    {"entity": {"template": 1, "id": 10, "name": "bunny", "params": [
      {"name": "speed", "kind": "double", "values": [{"value": 3.9}]}]}},
    {"entity": {"template": 1, "id": 11, "name": "bunny"}},
    {"entity": {"template": 1, "id": 12, "name": "fox"}}]}]
})";

// Puts the ownership check around every test that uses it.
class TamsaFileTest : public ::testing::Test {
protected:
    // Starting from 0 keeps a leak in one test from failing the tests after it.
    void SetUp() override { CountingEntity::s_live = 0; }
    // Runs after the test body has returned, when its local file objects are already destroyed, so
    // what is still counted here has been left behind by them.
    void TearDown() override { EXPECT_EQ(0, CountingEntity::s_live) << "entities leaked or deleted twice"; }
};

// Compares what the loaded default namespace holds with kCommon, item by item. Names are looked up
// in a different case in several places, because lookup ignores case.
TEST_F(TamsaFileTest, LoadsTypesTemplatesFoldersAndGroups) {
    TestFile file;
    ASSERT_TRUE(LoadBytes(file, Build(kCommon)));
    EXPECT_TRUE(file.IsNameSpaceLoaded(""));
    EXPECT_EQ(&file, TamsaFile::GetCurrent());

    const Type* mood = file.GetTypes().at("mood").get();
    // Mood lists three enumerators, but Calm appears at ordinals 0 and 2 and takes one entry,
    // which leaves two.
    EXPECT_EQ(2u, mood->GetEnumerators().size());
    EXPECT_EQ(2, mood->GetEnumerators().at("calm"));  // the later ordinal wins
    EXPECT_EQ(1, mood->GetEnumerators().at("Happy"));
    EXPECT_TRUE(file.GetTypes().at("Empty")->GetEnumerators().empty());

    EXPECT_EQ(0u, file.GetTemplates().FindById(2)->GetName().length());
    EXPECT_TRUE(file.GetTemplates().FindById(3)->GetFlag());
    EXPECT_EQ(nullptr, file.GetTemplates().FindById(99));

    // The namespace keeps a flat list of folders at every depth: Scene, Inner, Deep and Last make
    // four. Each folder also lists its direct children.
    const NameSpace& space = *file.GetDefaultNameSpace();
    ASSERT_EQ(4u, space.folders.size());
    const Folder* scene = space.folders.FindByName("scene");
    ASSERT_NE(nullptr, scene);
    // Direct children alone count here, cat and the first dog. The second dog sits two levels down
    // in Deep, and the child with tag x adds nothing.
    EXPECT_EQ(2u, scene->GetEntities().size());
    EXPECT_EQ(1u, scene->GetFolders().size());
    const Folder* inner = scene->GetFolders()[0];
    // Pointers are compared, not ids: the flat list and the parent's child list must lead to the
    // same folder object.
    EXPECT_EQ(space.folders.FindById(2), inner);
    EXPECT_EQ(space.folders.FindByName("Deep"), inner->GetFolders()[0]);
    EXPECT_EQ(1u, inner->GetClips().size());
    EXPECT_EQ(1u, space.folders.FindByName("last")->GetEntities().size());

    ASSERT_EQ(2u, space.groups.size());
    EXPECT_EQ((std::vector<std::uint32_t>{10, 11}), space.groups.FindByName("Friends")->GetMembers());
    // A group record without members is valid and gives an empty list.
    EXPECT_TRUE(space.groups.FindById(31)->GetMembers().empty());

    const Clip* clip = space.clips.FindById(50);
    ASSERT_NE(nullptr, clip);
    // Times are in milliseconds: 45 frames at 30 per second last 1.5 s, so 1500.
    EXPECT_EQ(1500u, clip->GetLength());
    // Frame 10 at 30 per second falls at 333.33 ms and is cut to 333.
    EXPECT_EQ(333u, clip->GetPositionTrack().keys[0].time);
    // The track takes the length of the whole clip, not the time of its last key at 333.
    EXPECT_EQ(1500u, clip->GetPositionTrack().length);
    ASSERT_EQ(1u, clip->GetValueTracks().size());  // one entry per name, the later keys
    const auto& track = clip->GetValueTracks().at("Colour");
    ASSERT_EQ(1u, track.keys.size());
    // The surviving key is the one from COLOUR at frame 3, 3 * 1000 / 30 = 100. The earlier
    // track's key at frame 0 is gone rather than merged in.
    EXPECT_EQ(100u, track.keys[0].time);
    ASSERT_EQ(2u, track.keys[0].value.size());
    EXPECT_EQ(3.0, track.keys[0].value[1].GetDouble());
}

// Follows the entities of kCommon from the flat list through typed param access to path lookup.
TEST_F(TamsaFileTest, EntitiesParamsAndPaths) {
    TestFile file;
    ASSERT_TRUE(LoadBytes(file, Build(kCommon)));
    const NameSpace& space = *file.GetDefaultNameSpace();

    // Listed entities are the folder children; entities held in params are not.
    ASSERT_EQ(4u, space.entities.size());
    // The four listed entities plus tophat and pin, which params hold. The null value and the
    // value with tag x create no entity.
    EXPECT_EQ(6, CountingEntity::s_live);
    EXPECT_EQ(12u, space.entities.FindByName("DOG")->GetId());  // the later of two
    // Id 0 belongs to no entity here, and the lookup answers null for it just as for the id of a
    // held entity.
    EXPECT_EQ(nullptr, space.entities.FindById(0));
    EXPECT_EQ(nullptr, space.entities.FindById(20));
    const Entity* stray = space.entities.FindById(13);
    ASSERT_NE(nullptr, stray);
    EXPECT_EQ(nullptr, stray->GetTemplate());  // its template id names no template

    const Entity* cat = space.entities.FindById(10);
    ASSERT_NE(nullptr, cat);
    EXPECT_EQ(kesto::String("Pet"), cat->GetTemplate()->GetName());
    EXPECT_EQ(3.0f, cat->GetLocalPosition().z);
    // Directly after loading, the world position equals the local one, although the record names
    // entity 11 as parent.
    EXPECT_EQ(3.0f, cat->GetWorldPosition().z);
    EXPECT_EQ(0.5f, cat->GetLocalRotation().z);
    EXPECT_EQ(2.0f, cat->GetLocalScale().y);
    ASSERT_NE(nullptr, cat->GetClipData());
    EXPECT_EQ(50u, cat->GetClipData()->clipId);
    EXPECT_EQ(8u, cat->GetClipData()->endFrame);
    ASSERT_NE(nullptr, cat->GetAttachedData());
    EXPECT_EQ(11u, cat->GetAttachedData()->parentId);
    EXPECT_EQ(5u, cat->GetAttachedData()->flags);
    // An entity without params has no param list at all, so code that walks GetParams must check
    // for null first.
    EXPECT_EQ(nullptr, space.entities.FindById(11)->GetParams());

    // These outputs are reused by the calls below, so each expected value depends on the calls
    // before it.
    std::int32_t value = 0;
    std::uint32_t unsignedValue = 0;
    bool flag = true;
    kesto::String name;
    const Param* speed = cat->FindParam("speed");
    ASSERT_NE(nullptr, speed);
    EXPECT_EQ(3u, speed->GetComponents().size());
    EXPECT_EQ(ValueComponent::KIND_DOUBLE, speed->GetKind());
    // With no index given, component 0 is read. The call converts a double to an integer, which
    // GetParamInt refuses to do further down.
    EXPECT_TRUE(cat->GetParamValue("speed", value));
    EXPECT_EQ(-2, value);  // truncated toward zero
    EXPECT_TRUE(cat->GetParamValue("speed", value, 1));
    EXPECT_EQ(1, value);
    // The index names a component, not a param: speed has three, so 2 is the last valid one and 3
    // is past the end.
    EXPECT_TRUE(cat->HasParam("speed", 2));
    EXPECT_FALSE(cat->HasParam("speed", 3));
    EXPECT_FALSE(cat->HasParam("missing"));
    EXPECT_FALSE(cat->GetParamValue("model", value));  // a text has no value
    // This failure does write the output: value held 1 from the call before and is now -1. Callers
    // of GetParamValue can't count on their old value surviving when the param exists but has no
    // number.
    EXPECT_EQ(-1, value);
    // The return value says that the param was found, and the flag carries its content. Count
    // holds 0, so the call succeeds and flag turns from true to false.
    EXPECT_TRUE(cat->GetParamBool("count", flag));
    EXPECT_FALSE(flag);
    EXPECT_TRUE(cat->GetParamInt("anim", value));
    EXPECT_EQ(7, value);
    EXPECT_TRUE(cat->GetParamUInt("anim", unsignedValue));
    EXPECT_EQ(7u, unsignedValue);
    EXPECT_TRUE(cat->GetParamString("anim", name));
    EXPECT_EQ(kesto::String("walk"), name);
    // For a pair of names the string getter answers with the second one, for both kinds of pair.
    EXPECT_TRUE(cat->GetParamString("pair", name));
    EXPECT_EQ(kesto::String("right"), name);
    EXPECT_TRUE(cat->GetParamString("link", name));
    EXPECT_EQ(kesto::String("b"), name);
    // For a pair of integers it is the other way round: the getter answers with the first, and the
    // second needs GetInt(1) on the component.
    EXPECT_TRUE(cat->GetParamInt("range", value));
    EXPECT_EQ(-3, value);
    EXPECT_EQ(9, cat->FindParam("range")->GetComponents()[0].GetInt(1));
    EXPECT_EQ("cat.mdl", *cat->FindParam("model")->GetComponents()[0].GetText());

    // Wrong kinds, missing params and indexes past the components are false
    // and leave the output alone.
    value = 42;
    // The 42 is a marker that no param holds, so a stray write by one of these failing calls would
    // show in the check after them.
    EXPECT_FALSE(cat->GetParamInt("model", value));
    EXPECT_FALSE(cat->GetParamInt("speed", value));
    EXPECT_FALSE(cat->GetParamInt("missing", value));
    // Count has a single component, so index 1 is already past the end.
    EXPECT_FALSE(cat->GetParamValue("count", value, 1));
    EXPECT_EQ(42, value);
    EXPECT_FALSE(cat->GetParamString("speed", name));
    // This entity has no param list, and the getter must cope with that rather than follow a null
    // pointer.
    EXPECT_FALSE(space.entities.FindById(11)->GetParamValue("speed", value));

    // The record gives two floats, 0.5 and 0.25. The remaining slots of the four must read as 0,
    // not as leftover memory.
    const float* colour = cat->FindParam("colour")->GetComponents()[0].GetFloats();
    EXPECT_EQ(0.25f, colour[1]);
    EXPECT_EQ(0.0f, colour[2]);
    EXPECT_EQ(0.0f, colour[3]);

    // The param whose name is the empty string has index -1 and no name.
    EXPECT_EQ(10u, cat->GetParams()->size());
    // Position 9 is the tenth param in file order. It can be reached by position alone, since a
    // search for the empty name finds nothing.
    const Param* unnamed = (*cat->GetParams())[9];
    EXPECT_EQ(-1, unnamed->GetNameIndex());
    EXPECT_EQ(0u, unnamed->GetName().length());
    EXPECT_EQ(nullptr, cat->FindParam(""));
    EXPECT_GT(speed->GetNameIndex(), 0);

    // Paths lead through param and component names into held entities.
    const Entity* hat = Find(file, "cat/parts/hat");
    ASSERT_NE(nullptr, hat);
    EXPECT_EQ(20u, hat->GetId());
    EXPECT_EQ(kesto::String("tophat"), hat->GetName());  // its own record's name
    EXPECT_EQ(kesto::String("Hat"), hat->GetTemplate()->GetName());
    // A path alternates between an entity, one of its params and a value in that param, so a path
    // that ends on an entity has an odd number of parts: 1, 3 or 5.
    const Entity* pin = Find(file, "cat/parts/hat/gear/pin");
    ASSERT_NE(nullptr, pin);
    EXPECT_EQ(21u, pin->GetId());
    EXPECT_EQ(kesto::String("pin"), pin->GetName());  // named after its value
    EXPECT_EQ(12u, Find(file, "dog")->GetId());
    // Each path breaks at a different point: a value without an entity, a missing param or first
    // entity, empty parts from extra slashes, or an even number of parts, which ends on a param
    // instead of an entity.
    for (const char* none : {"cat/parts/none", "cat/parts/odd", "cat/nope/hat", "cat/parts", "/cat/parts/hat",
                             "/a//b/", "", "ghost/parts/hat", "cat/parts/hat/gear"}) {
        EXPECT_EQ(nullptr, Find(file, none)) << none;
    }
}

// Loads a second scene beside the first in one file object and checks that neither load nor unload
// of one disturbs the other.
TEST_F(TamsaFileTest, TwoNameSpacesLoadAndUnloadApart) {
    {
        TestFile file;
        ASSERT_TRUE(LoadBytes(file, Build(kCommon)));
        const Entity* cat = file.FindEntity(Path("cat"));
        const Entity* hat = file.FindEntity(Path("cat/parts/hat"));

        // Creating a namespace leaves it empty and not loaded, and the next load still goes to
        // whichever one is current. That is why SetCurrentNameSpace comes before LoadBytes.
        file.CreateNameSpace("pets");
        EXPECT_TRUE(file.HasNameSpace("PETS"));
        EXPECT_FALSE(file.IsNameSpaceLoaded("pets"));
        file.SetCurrentNameSpace("pets");
        ASSERT_TRUE(LoadBytes(file, Build(kPets)));
        EXPECT_TRUE(file.IsNameSpaceLoaded("pets"));
        // Six entities from the default namespace and three from pets are alive together.
        EXPECT_EQ(9, CountingEntity::s_live);

        // Lookups follow the current namespace.
        EXPECT_EQ(11u, Find(file, "bunny")->GetId());  // later of two, short list
        EXPECT_EQ(nullptr, Find(file, "cat"));
        const NameSpace* pets = file.GetNameSpace();
        ASSERT_NE(nullptr, pets);
        EXPECT_EQ(1u, pets->folders.size());
        EXPECT_EQ(3u, pets->entities.size());
        std::int32_t speed = 0;
        // The name leads to entity 11, the later bunny, which has no params. The speed of 3.9
        // belongs to entity 10, so it must be fetched by id, and it is cut to 3.
        EXPECT_FALSE(Find(file, "bunny")->GetParamValue("speed", speed));
        EXPECT_TRUE(pets->entities.FindById(10)->GetParamValue("speed", speed));
        EXPECT_EQ(3, speed);

        // The new load replaced the file's templates, yet the first namespace's
        // entities still reach theirs, and its param names do not change.
        EXPECT_EQ(nullptr, file.GetTemplates().FindById(3));
        // Template id 1 is Pet in the first scene and Bunny in the second. The entity must keep
        // hold of its own template: looking the id up again in the file would now give Bunny.
        EXPECT_EQ(kesto::String("Pet"), cat->GetTemplate()->GetName());
        EXPECT_EQ(kesto::String("Hat"), hat->GetTemplate()->GetName());
        EXPECT_EQ(kesto::String("speed"), cat->FindParam("speed")->GetName());

        // Creating an existing namespace changes nothing.
        file.CreateNameSpace("pets");
        EXPECT_TRUE(file.IsNameSpaceLoaded("pets"));

        file.SetCurrentNameSpace("");
        EXPECT_EQ(cat, file.FindEntity(Path("cat")));
        // Made current again on purpose, so that the unload has to deal with removing the
        // namespace in use.
        file.SetCurrentNameSpace("pets");
        file.UnloadNameSpace("pets");
        EXPECT_EQ(6, CountingEntity::s_live);  // exactly the namespace's entities
        EXPECT_FALSE(file.HasNameSpace("pets"));
        EXPECT_EQ(0u, file.GetCurrentNameSpace().length());  // the default is current again
        EXPECT_EQ(cat, file.FindEntity(Path("cat")));

        file.UnloadNameSpace("");  // the default namespace is never unloaded
        file.UnloadNameSpace("ghost");
        EXPECT_EQ(6, CountingEntity::s_live);

        // A name that doesn't exist can still be made current. From then on there is no namespace
        // to load into or search, and both fail without falling back to the default one.
        file.SetCurrentNameSpace("ghost");
        EXPECT_EQ(nullptr, file.GetNameSpace());
        EXPECT_FALSE(LoadBytes(file, Build(kPets)));  // no such namespace
        EXPECT_EQ(nullptr, file.FindEntity(Path("cat")));
        file.SetCurrentNameSpace("");
    }
    // Dropping the file deletes what it still holds, and it is no longer current.
    EXPECT_EQ(0, CountingEntity::s_live);
    EXPECT_EQ(nullptr, TamsaFile::GetCurrent());
}

// Takes two loaded namespaces through initialisation, the finishing pass and two frames, checking
// which objects each step reaches.
TEST_F(TamsaFileTest, InitialisationPassesAndFrameTicks) {
    TestFile file;
    // The shared file with a particle template of the test's own kind.
    std::string common = kCommon;
    // The search text is 13 characters long, trailing comma included. The comma matters: the param
    // value with tag x is followed by a brace, so the match is the folder child and the new record
    // lands in Scene.
    common.replace(common.find(R"({"tag": "x"},)"), 13, R"({"tag": "x"}, {"tag": "s"},)");
    ASSERT_TRUE(LoadBytes(file, Build(common)));
    ASSERT_EQ(1u, file.GetDefaultNameSpace()->folders.FindByName("scene")->GetParticleTemplates().size());
    file.CreateNameSpace("pets");
    file.SetCurrentNameSpace("pets");
    ASSERT_TRUE(LoadBytes(file, Build(kPets)));
    file.SetCurrentNameSpace("");

    // Spread over calls by a time budget: the clock moves 5 ms per reading.
    static std::int64_t now = 0;
    // Being static, now can be used by a lambda without captures. Each reading returns a time 5 ms
    // later, so the budget runs out at the same entity on every run, however fast the machine is.
    kesto::SystemImpl::SetTimeSource([] { return now += 5; });
    std::uint32_t cursor = 0;
    // The cursor carries the position from call to call. With 5 ms per reading, a budget of 10
    // covers two of the four listed entities, so the first call returns false at 2 and the second
    // finishes at 4. A further call with the cursor at the end reports done and moves nothing.
    EXPECT_FALSE(file.InitEntities(cursor, 10));
    EXPECT_EQ(2u, cursor);
    EXPECT_TRUE(file.InitEntities(cursor, 10));
    EXPECT_EQ(4u, cursor);
    EXPECT_TRUE(file.InitEntities(cursor, 10));
    // Takes the counter out again, because the time source is global and would otherwise stay in
    // place for later tests.
    kesto::SystemImpl::SetTimeSource(nullptr);
    const Entity* pin = file.FindEntity(Path("cat/parts/hat/gear/pin"));
    EXPECT_NE(0u, pin->GetFlags() & Entity::FLAG_INITIALISED);  // held entities follow their owner

    const NameSpace& space = *file.GetDefaultNameSpace();
    // The results are dropped because the lookups are made for their side effect, building the
    // name maps. Without maps to drop, the checks after the finishing pass would prove nothing.
    file.FindEntity(Path("dog"));
    space.folders.FindByName("deep");
    EXPECT_TRUE(space.entities.HasNameMap());
    const auto* cat = static_cast<const CountingEntity*>(file.FindEntity(Path("cat")));
    ASSERT_NE(nullptr, cat->FindParam("speed"));
    EXPECT_TRUE(cat->HasParamMap());
    EXPECT_TRUE(file.PostInitAllEntities());
    // Pin is two levels down in held entities, so the finishing pass has to follow params
    // recursively, as the first pass did.
    EXPECT_NE(0u, pin->GetFlags() & Entity::FLAG_POST_INITIALISED);
    // The finishing pass dropped every lookup map; lookups rebuild them.
    EXPECT_FALSE(space.entities.HasNameMap());
    EXPECT_FALSE(space.folders.HasNameMap());
    EXPECT_FALSE(cat->HasParamMap());
    EXPECT_EQ(12u, file.FindEntity(Path("dog"))->GetId());
    EXPECT_TRUE(space.entities.HasNameMap());

    // A script waiting 34 ms, with two namespaces: waits count per frame.
    ScriptHost& host = file.GetScriptHost();
    // The function is just defined here. Run starts it, and the value given to yield is the wait
    // in milliseconds.
    ASSERT_EQ(0, host.Execute("function Waiter() coroutine.yield(34) end"));
    ASSERT_EQ(ScriptHost::RUN_STARTED, host.Run(host.GetGlobalRef("Waiter")));
    file.Update(17);
    // 34 - 17 = 17. If the wait were reduced once per namespace, two of them would use up all 34
    // in this one frame and the slot would already be free.
    EXPECT_EQ(17, host.GetSlotWait(0));
    EXPECT_EQ(17u, file.GetFrameStep());
    file.Update(17);
    // The second frame brings the wait to 0, the function resumes and returns, and its slot is
    // released.
    EXPECT_EQ(0, host.GetBusySlotCount());

    // Entities of the default namespace are not ticked, named ones are; the
    // default namespace's particle templates are.
    EXPECT_EQ(0, cat->updates);
    const NameSpace* pets = file.GetNameSpace("pets");
    for (Entity* entity : pets->entities) {
        // One tick for each of the two Update calls, with PostUpdate in step with Update.
        EXPECT_EQ(2, static_cast<CountingEntity*>(entity)->updates);
        EXPECT_EQ(2, static_cast<CountingEntity*>(entity)->postUpdates);
    }
    ASSERT_EQ(1u, space.particleTemplates.size());
    EXPECT_EQ(2, static_cast<TickingTemplate*>(space.particleTemplates[0])->ticks);
    // Ticking pets must not leave it current: the caller's namespace is back in place when Update
    // returns.
    EXPECT_EQ(0u, file.GetCurrentNameSpace().length());
}

// What scripts report through Where(): the current namespace and the entity they act on.
std::vector<std::string> g_seen;

// A function for Lua to call. It records one entry of the form namespace:entity, so an entity seen
// from the default namespace, whose name is empty, reads ":fox".
int Where(lua_State* state) {
    TamsaFile* file = TamsaFile::GetCurrent();
    lua_getglobal(state, "__this__");
    // Gives null if the global is not userdata, which is how a script without an entity ends up as
    // "none".
    const auto* self = static_cast<const Entity*>(lua_touserdata(state, -1));
    // Removes the global pushed above, so that the stack is as it was.
    lua_pop(state, 1);
    g_seen.push_back(std::string(file->GetCurrentNameSpace().c_str()) + ":" +
                     (self != nullptr ? self->GetName().c_str() : "none"));
    return 0;
}

// Unloads a namespace while a script started in it is still running, the hardest moment for it to
// happen.
int UnloadToys(lua_State*) {
    TamsaFile::GetCurrent()->UnloadNameSpace("toys");
    return 0;
}

// Checks that a waiting script remembers its namespace and its entity, and that unloading either
// one's namespace ends it.
TEST_F(TamsaFileTest, ScriptsResumeInTheirNameSpaceAndEndWithIt) {
    g_seen.clear();
    TestFile file;
    ASSERT_TRUE(LoadBytes(file, Build(kCommon)));
    for (const char* name : {"pets", "toys"}) {
        file.CreateNameSpace(name);
        file.SetCurrentNameSpace(name);
        ASSERT_TRUE(LoadBytes(file, Build(kPets)));
    }
    ScriptHost& host = file.GetScriptHost();
    host.RegisterFunction("Where", Where);
    host.RegisterFunction("UnloadToys", UnloadToys);
    // The three short scripts pause 10 ms twice, so one 17 ms frame is enough for each step.
    // Cleaner first waits 50 ms, which keeps it asleep while the others are checked.
    ASSERT_EQ(0, host.Execute("function Pet() coroutine.yield(10) Where() coroutine.yield(10) Where() end "
                              "function Visit() coroutine.yield(10) Where() coroutine.yield(10) Where() end "
                              "function Toy() coroutine.yield(10) Where() coroutine.yield(10) Where() end "
                              "function Cleaner() coroutine.yield(50) UnloadToys() Where() "
                              "coroutine.yield(10) Where() end"));
    // Each namespace loaded from kPets has its own fox, so the two pointers differ although the
    // names are equal.
    Entity* fox = file.GetNameSpace("pets")->entities.FindByName("fox");
    Entity* toyFox = file.GetNameSpace("toys")->entities.FindByName("fox");
    Entity* dog = file.GetDefaultNameSpace()->entities.FindByName("dog");
    ASSERT_NE(nullptr, fox);
    ASSERT_NE(nullptr, dog);

    file.SetCurrentNameSpace("pets");
    host.SetThis(fox);
    ASSERT_EQ(ScriptHost::RUN_STARTED, host.Run(host.GetGlobalRef("Pet")));
    file.SetCurrentNameSpace("");
    ASSERT_EQ(ScriptHost::RUN_STARTED,
              host.Run(host.GetGlobalRef("Visit")));  // started by default, on the fox
    file.SetCurrentNameSpace("toys");
    host.SetThis(toyFox);
    ASSERT_EQ(ScriptHost::RUN_STARTED, host.Run(host.GetGlobalRef("Toy")));
    ASSERT_EQ(ScriptHost::RUN_STARTED, host.Run(host.GetGlobalRef("Cleaner")));
    // Both the current namespace and the current entity are changed after the last start. A script
    // that picked up these values on resuming, instead of its own, would report ":dog".
    file.SetCurrentNameSpace("");
    host.SetThis(dog);

    file.Update(17);  // each resumes in the namespace it started in
    // The entries also fix the order: scripts resume in the order they were started.
    EXPECT_EQ((std::vector<std::string>{"pets:fox", ":fox", "toys:fox"}), g_seen);
    EXPECT_EQ(0u, file.GetCurrentNameSpace().length());
    // Three scripts are in their second pause, and Cleaner has 50 - 17 = 33 ms left.
    EXPECT_EQ(4, host.GetBusySlotCount());

    // Unloading stops what started there and what acts on its entities.
    file.UnloadNameSpace("pets");
    // Pet goes because it started in pets. Visit started in the default namespace but acts on the
    // fox from pets, which is deleted. Toy and Cleaner remain.
    EXPECT_EQ(2, host.GetBusySlotCount());
    g_seen.clear();
    file.Update(17);
    // Toy reports for the second time and ends. Cleaner is down to 16 ms and still silent.
    EXPECT_EQ((std::vector<std::string>{"toys:fox"}), g_seen);

    // A script that unloads its own namespace runs on without the deleted
    // entity and ends at its next pause.
    g_seen.clear();
    // Cleaner wakes in the first of these frames, unloads toys and reports once. The two further
    // frames would bring out its second report if it had survived the pause.
    for (int i = 0; i < 3; ++i) file.Update(17);
    EXPECT_EQ((std::vector<std::string>{":none"}), g_seen);
    EXPECT_FALSE(file.HasNameSpace("toys"));
    EXPECT_EQ(0, host.GetBusySlotCount());

    // So does a script acting on an entity that a param of the namespace holds.
    file.CreateNameSpace("props");
    file.SetCurrentNameSpace("props");
    ASSERT_TRUE(LoadBytes(file, Build(kCommon)));
    Entity* hat = file.FindEntity(Path("cat/parts/hat"));
    ASSERT_NE(nullptr, hat);
    file.SetCurrentNameSpace("");
    // Hat is not in the entity list of props, and the script starts in the default namespace. The
    // held entity is therefore the one link between script and props, and unloading has to find
    // it.
    host.SetThis(hat);
    ASSERT_EQ(ScriptHost::RUN_STARTED, host.Run(host.GetGlobalRef("Pet")));
    EXPECT_EQ(1, host.GetBusySlotCount());
    file.UnloadNameSpace("props");
    EXPECT_EQ(0, host.GetBusySlotCount());
}

// Checks that the setup function runs while a file is being constructed, before anything is
// loaded.
TEST_F(TamsaFileTest, ScriptSetupRunsOnEveryNewFile) {
    // Static, so that the lambda can write to them without captures.
    static TamsaFile* seenFile = nullptr;
    static ScriptHost* seenHost = nullptr;
    TamsaFile::SetScriptSetup([](TamsaFile& file, ScriptHost& host) {
        seenFile = &file;
        seenHost = &host;
        host.Execute("Prelude = 1");
    });
    {
        TestFile file;
        EXPECT_EQ(&file, seenFile);
        EXPECT_EQ(&file.GetScriptHost(), seenHost);
        // A global that doesn't exist would give -1, so this shows that the setup's script ran in
        // this file's own host.
        EXPECT_NE(-1, file.GetScriptHost().GetGlobalRef("Prelude"));
    }
    // The setup is shared by all files, so it has to be cleared or the files of later tests would
    // run it too.
    TamsaFile::SetScriptSetup(nullptr);
}

// The base class makes no entities, yet it must still read through their records to reach what
// comes after them.
TEST_F(TamsaFileTest, BaseFileReadsAndDropsEntitiesItDoesNotMake) {
    TamsaFile file;
    ASSERT_TRUE(LoadBytes(file, Build(kCommon)));
    const NameSpace& space = *file.GetDefaultNameSpace();
    EXPECT_TRUE(space.entities.empty());
    EXPECT_EQ(2u, space.groups.size());  // what follows the entities was read in step
    EXPECT_EQ(1u, space.clips.size());
    EXPECT_EQ(4u, space.folders.size());
}

TEST_F(TamsaFileTest, ParticleTemplatesNeedTheParticleLibrary) {
    TamsaFile file;  // the base cannot read particle template records
    // Unlike an entity record, which is read and dropped, this one fails the whole load.
    EXPECT_FALSE(LoadBytes(file, Build(R"({"folders": [{"children": [{"tag": "s"}]}]})")));
}

// Every shorter prefix of a good file fails and leaves the file object as it was.
TEST_F(TamsaFileTest, TruncatedFilesFailCleanly) {
    const std::string bytes = Build(kCommon);
    // One object takes every failed load in turn, so anything a failure leaves behind would show
    // up at the next length.
    TestFile file;
    // Starts with empty input and stops one byte short of the full file.
    for (std::size_t length = 0; length < bytes.size(); ++length) {
        ASSERT_FALSE(LoadBytes(file, bytes.substr(0, length))) << length;
        const NameSpace& space = *file.GetDefaultNameSpace();
        ASSERT_TRUE(space.folders.empty() && space.entities.empty() && space.groups.empty() &&
                    space.clips.empty() && space.particleTemplates.empty() && space.strings.empty())
            << length;
        ASSERT_FALSE(space.loaded);
        ASSERT_EQ(0, CountingEntity::s_live) << length;
        ASSERT_TRUE(file.GetTypes().empty());
        ASSERT_TRUE(file.GetTemplates().empty());
    }
    ASSERT_TRUE(LoadBytes(file, bytes));
    EXPECT_EQ(6, CountingEntity::s_live);

    // A failed load into a loaded namespace keeps what it had.
    EXPECT_FALSE(LoadBytes(file, bytes.substr(0, bytes.size() / 2)));
    EXPECT_EQ(6, CountingEntity::s_live);
    EXPECT_EQ(4u, file.GetDefaultNameSpace()->entities.size());
    EXPECT_NE(nullptr, file.FindEntity(Path("cat/parts/hat")));
    EXPECT_EQ(kesto::String("Pet"), file.GetTemplates().FindById(1)->GetName());
}

// Fields found by unique marker values and patched to damaged values.
TEST_F(TamsaFileTest, DamagedFieldsFailCleanly) {
    // The large ids serve as markers: their four bytes must not occur anywhere earlier in the
    // file, because patch takes the first match. Keep that in mind when changing this spec.
    const std::string good = Build(R"({
      "templates": [{"id": 1, "name": "T"}],
      "folders": [{"children": [
        {"group": {"id": 2712847316, "name": "g", "members": [1, 2]}},
        {"clip": {"id": 3245998080, "frame_rate": 30, "frame_count": 10}},
        {"entity": {"template": 1, "params": [
          {"id": 3405705229, "name": "p", "kind": "int", "values": [{"value": 1}]},
          {"id": 4043927552, "name": "f", "kind": "floats", "values": [{"value": [1, 2]}]}]}}]}]})");
    // Returns a damaged copy and leaves good as it is. The offset counts from the first byte of
    // the marker, so 0 would hit the id itself, 4 the name index and 8 the field after that.
    auto patch = [&good](std::uint32_t marker, std::size_t offset, const void* value, std::size_t size) {
        std::string bytes = good;
        const std::size_t at = bytes.find(std::string(reinterpret_cast<const char*>(&marker), 4));
        EXPECT_NE(std::string::npos, at);
        std::memcpy(&bytes[at + offset], value, size);
        return bytes;
    };
    const std::uint32_t badIndex = 9999;
    // The largest value that is still positive as a signed 32-bit number, so a reader can't reject
    // it just for being negative. It has to compare the count with the bytes that remain.
    const std::uint32_t hugeCount = 0x7FFFFFFF;
    const std::uint32_t zero = 0;
    // Equals 65539, whose low 16 bits are 3. A reader that checked just those bits would see kind
    // 3 and miss the damage.
    const std::uint32_t badKind = 3 | (1u << 16);
    const std::uint8_t fiveFloats = 5;
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"name index outside the string table", patch(2712847316u, 4, &badIndex, 4)},
        {"group member count past the end", patch(2712847316u, 8, &hugeCount, 4)},
        {"clip frame rate 0", patch(3245998080u, 8, &zero, 4)},
        {"unknown value kind", patch(3405705229u, 8, &badKind, 4)},
        {"more than four floats", patch(4043927552u, 16, &fiveFloats, 1)},
        {"string count past the end",
         [&] {
             // The count of strings follows the four-byte header, so its place is fixed and no
             // marker is needed.
             std::string bytes = good;
             std::memcpy(&bytes[4], &hugeCount, 4);
             return bytes;
         }()},
    };
    // Shows that the undamaged bytes load, so each failure below comes from its patch and not from
    // the spec.
    TestFile control;
    ASSERT_TRUE(LoadBytes(control, good));
    for (const auto& c : cases) {
        // A new object for each case keeps one case from affecting the next.
        TestFile file;
        EXPECT_FALSE(LoadBytes(file, c.bytes)) << c.what;
        EXPECT_TRUE(file.GetDefaultNameSpace()->groups.empty()) << c.what;
    }
}

// Folders nested past the reader's limit fail instead of exhausting the stack.
TEST_F(TamsaFileTest, NestingIsBounded) {
    // Writes the bytes by hand: a minimal file start, then a chain of folders with one child each,
    // closed by a folder without children. The first folder is not counted in depth, so a depth of
    // 2 gives 3 folders.
    auto nested = [](int depth) {
        std::string bytes;
        auto u32 = [&bytes](std::uint32_t v) { bytes.append(reinterpret_cast<const char*>(&v), 4); };
        auto u16 = [&bytes](std::uint16_t v) { bytes.append(reinterpret_cast<const char*>(&v), 2); };
        u32(0);  // header
        u32(1);  // one string: ""
        u16(0);
        u16(0);  // types
        u16(0);  // templates
        // The count leaves out the first folder, so 0 still gives a file with one.
        u32(0);  // folder count
        u32(0);
        bytes.push_back(0);
        for (int i = 0; i < depth; ++i) {
            // Two zero fields, a child count of 1 and the tag f, which announces that the child is
            // another folder. Its record follows in the next round.
            u32(0);
            u32(0);
            u16(1);
            bytes.push_back('f');
        }
        // The innermost folder, with a child count of 0 to end the chain.
        u32(0);
        u32(0);
        u16(0);
        return bytes;
    };
    TamsaFile file;
    // The limit itself must still load, which pins the boundary from the accepted side.
    EXPECT_TRUE(LoadBytes(file, nested(LoadContext::kMaxDepth)));
    EXPECT_EQ(LoadContext::kMaxDepth + 1u, file.GetDefaultNameSpace()->folders.size());
    TamsaFile deep;
    EXPECT_FALSE(LoadBytes(deep, nested(100000)));
    EXPECT_TRUE(deep.GetDefaultNameSpace()->folders.empty());
}

// Random damage never crashes, leaks or leaves half a load behind.
TEST_F(TamsaFileTest, RandomDamageIsSafe) {
    const std::string good = Build(kCommon);
    // A fixed seed gives the same damage on every run, so a failing round can be repeated.
    std::uint32_t seed = 12345;
    // A linear congruential generator that relies on unsigned arithmetic wrapping at 32 bits. The
    // low 8 bits are shifted out because they repeat after very few steps in such a generator.
    auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return seed >> 8;
    };
    int loaded = 0;
    for (int round = 0; round < 2000; ++round) {
        std::string bytes = good;
        // One to four writes per round. Two may hit the same byte, or a write may repeat the old
        // value, so a round can change fewer bytes than that.
        const int changes = 1 + next() % 4;
        for (int i = 0; i < changes; ++i) bytes[next() % bytes.size()] = static_cast<char>(next() & 0xFF);
        TestFile file;
        if (LoadBytes(file, bytes)) {
            ++loaded;
            // Damage that the reader accepts can still matter later, so the two passes walk over
            // the loaded entities as well.
            file.InitAllEntities();
            file.PostInitAllEntities();
        } else {
            // A failed load must hand over no entities. Any it created and lost would be caught by
            // the live count after the test.
            ASSERT_TRUE(file.GetDefaultNameSpace()->entities.empty());
        }
    }
    // Without this, the test would still pass if every round failed early and the passes above
    // were not reached at all.
    EXPECT_GT(loaded, 0);  // damage to plain data (floats, ids) still loads
}

// The tool's dump reads what its build wrote, and rebuilding the dump gives the same scene.
TEST_F(TamsaFileTest, ToolRoundTrip) {
    const std::string bytes = Build(kCommon);
    kesto::stream::MemLinkStream stream(static_cast<const void*>(bytes.data()),
                                        static_cast<std::uint32_t>(bytes.size()), "common");
    Json::Value dump;
    std::string error;
    ASSERT_TRUE(tamsa::DumpTamsa(stream, dump, error)) << error;
    // The dump keeps the nesting: Scene and Last are at the top, with Inner and Deep inside Scene,
    // where the loaded namespace lists four.
    EXPECT_EQ(2u, dump["folders"].size());
    // Mood stands at index 1 although the spec lists it first, so Empty comes before it in the
    // dump. The repeated Calm is down to one entry, after Happy.
    EXPECT_EQ("Calm", dump["types"][1]["enumerators"][1].asString());  // Mood: Happy 1, Calm 2
    std::string rebuilt;
    ASSERT_TRUE(tamsa::BuildTamsa(dump, rebuilt, error)) << error;
    kesto::stream::MemLinkStream again(static_cast<const void*>(rebuilt.data()),
                                       static_cast<std::uint32_t>(rebuilt.size()), "again");
    Json::Value second;
    ASSERT_TRUE(tamsa::DumpTamsa(again, second, error)) << error;
    // Two dumps are compared, not the dump with kCommon, because loading already merges duplicates
    // and changes the order. From the first dump on, the text must stay the same.
    EXPECT_EQ(testing::WriteJson(dump), testing::WriteJson(second));

    // The writer refuses specs it cannot write.
    for (const char* bad : {R"({"folders": [{"children": [{"entity": {}}]}]})",
                            R"({"folders": [{"children": [{"group": {"members": [-1]}}]}]})",
                            R"({"folders": [{"children": [{"entity": {"template": 1, "params": [
                                 {"kind": "floats", "values": [{"value": [1, 2, 3, 4, 5]}]}]}}]}]})",
                            R"({"folders": [{"children": [{"entity": {"template": 1, "params": [
                                 {"kind": "colour", "values": []}]}}]}]})",
                            R"({"templates": [{"name": "no id"}]})", R"([1, 2])"}) {
        // All of these must parse as JSON, so that the refusal comes from BuildTamsa: an entity
        // without a template, a negative member, five floats, an unknown kind, a template without
        // an id and an array at the top.
        Json::Value spec;
        ASSERT_TRUE(testing::ParseJson(bad, spec, error)) << bad;
        EXPECT_FALSE(tamsa::BuildTamsa(spec, rebuilt, error)) << bad;
    }
}

}  // namespace
}  // namespace tamsa
