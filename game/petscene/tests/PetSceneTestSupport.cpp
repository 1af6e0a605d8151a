/*
 * Gives each pet-scene test its own driver, in-memory file set and scene file object, with free
 * functions that build scene descriptions as JSON. A test puts content into m_files through the
 * Put methods, then calls Load(), which takes the scene from that same set and initialises its
 * entities. The stream manager, particle manager and renderer caches are global to the process, so
 * SetUp() and TearDown() reset them around each test.
 */
#include "game/petscene/tests/PetSceneTestSupport.h"

#include <initializer_list>

#include "datarecords/tamsa/NameSpace.h"
#include "game/core/particles/ParticleMgr.h"
#include "game/core/particles/ParticleTemplate.h"
#include "game/petscene/ParticleSystemEntity.h"
#include "game/petscene/PetActor.h"
#include "game/petscene/PetSceneEntities.h"
#include "game/petscene/PetSceneMaterials.h"
#include "game/petscene/testing/PetSceneFiles.h"
#include "master_libs/Kesto/anim/AnimationMap.h"
#include "master_libs/Kesto/stream/MemLinkStream.h"
#include "master_libs/Kesto/stream/StreamManager.h"
#include "master_libs/Scene3D/ModelLoader.h"
#include "renderer/Material.h"
#include "renderer/TechniqueCache.h"
#include "renderer/TextureLoader.h"

namespace petscenetest {

using kesto::String;
using kesto::stream::StreamManager;

namespace {

// Adds templates to a scene description, numbered on from its last one.
void AddTemplates(Json::Value& scene, std::initializer_list<const char*> names) {
    for (const char* name : names) {
        Json::Value t;
        // Ids follow list position: a scene without templates counts 0, so the first name gets 1,
        // and after four templates the next gets 5. EntityChild() takes these numbers, so a name
        // inserted mid-list shifts every later one.
        t["id"] = scene["templates"].size() + 1;
        t["name"] = name;
        t["flag"] = false;
        scene["templates"].append(t);
    }
}

}  // namespace

void PetSceneTest::SetUp() {
    StartDriver(kWidth, kHeight);
    StreamManager::ResetForTests();
    m_files = std::make_shared<kestotest::MemoryFiles>();
    StreamManager::GetInstance().AddFactory(StreamManager::GetMainGroup(), m_files);
    PutSceneTechniques(*m_files);
    ps::ParticleTemplate::Install();
    ps::ParticleMgr::DestroyInstance();
    ps::ParticleMgr::CreateInstance();
    // A raw pointer to a member of this fixture, so TearDown() has to clear it before the fixture
    // goes.
    kesto::scene::Scene::current = &m_scene;
    m_file = std::make_unique<game::ExtendedTamsaFile>();
}

void PetSceneTest::TearDown() {
    // The loaded file goes first, while the scene, the particle manager and the driver it was used
    // with still exist.
    m_file.reset();
    kesto::scene::Scene::current = nullptr;
    ps::ParticleMgr::DestroyInstance();
    kesto::scene::ModelLoader::GetInstance()->Clear();
    kesto::anim::ClearAnimationMap(kesto::anim::GetAnimationMap());
    kesto::video::test::GLES20DriverFixture::TearDown();
    kesto::video::TextureLoader::ResetForTests();
    kesto::video::TechniqueCache::ResetForTests();
    kesto::video::Material::ResetForTests();
    StreamManager::ResetForTests();
}

void PetSceneTest::PutModel(const std::string& name, const std::string& source) {
    PutModelFile(*m_files, name, ReadSource(source));
}

void PetSceneTest::PutModelSpec(const std::string& name, const Json::Value& spec) {
    PutModelFile(*m_files, name, spec);
}

void PetSceneTest::PutAnimation(const std::string& name, const std::string& source) {
    PutAnimationFile(*m_files, name, source);
}

void PetSceneTest::PutTexture(const std::string& name, const std::string& source) {
    PutTextureFile(*m_files, name, source);
}

void PetSceneTest::PutScene(const std::string& name, const Json::Value& spec) {
    PutSceneFile(*m_files, name, spec);
}

void PetSceneTest::PutEggContent() {
    PutEggFiles(*m_files);
}

void PetSceneTest::PutPetContent() {
    PutPetFiles(*m_files);
}

void PetSceneTest::PutPlayPetContent() {
    PutPlayPetFiles(*m_files);
}

// False means that the name isn't served or its bytes don't load; by then `space` has been created
// and made current, and it stays so. LoadingHost comes through here too, so files it loads get the
// same init passes and pet scaling.
bool PetSceneTest::Load(const std::string& name, const std::string& space) {
    const String nameSpace(space);
    m_file->CreateNameSpace(nameSpace);
    m_file->SetCurrentNameSpace(nameSpace);
    const auto it = m_files->files.find(String(name));
    if (it == m_files->files.end()) return false;
    kesto::stream::MemLinkStream in(it->second.data(), static_cast<std::uint32_t>(it->second.size()),
                                    String(name));
    if (!m_file->Load(in)) return false;
    // Both init passes run before the pets are rescaled, so a scale set during init can't replace
    // the one set below.
    m_file->InitAllEntities();
    m_file->PostInitAllEntities();
    // The shipped pets are sized for the pet room (20 pixels a unit); these
    // tests frame them in their models' own units.
    if (const tamsa::NameSpace* loaded = m_file->GetNameSpace()) {
        for (std::size_t i = 0; i < loaded->entities.size(); ++i) {
            if (auto* pet = dynamic_cast<game::PetActor*>(loaded->entities[i]))
                pet->SetScale(kesto::core::Vector3f(1.0f, 1.0f, 1.0f));
        }
    }
    return true;
}

Json::Value SceneSpec(const Json::Value& children) {
    Json::Value spec;
    spec["header"] = 0;
    spec["types"] = Json::Value(Json::arrayValue);
    AddTemplates(spec, {"deco", "material", "renderpass", "ParticleSystem"});
    Json::Value folder;
    folder["id"] = 1;
    folder["name"] = "test";
    folder["children"] = children;
    spec["folders"].append(folder);
    return spec;
}

// m_file is made in SetUp(), so this can't be called earlier.
void PetSceneTest::UseLoadingHost() {
    m_file->SetHost(&m_loadingHost);
}

Json::Value PetSceneSpec(const Json::Value& children) {
    Json::Value spec = SceneSpec(children);
    AddTemplates(spec, {"PetActor", "toy", "ShadowDef", "AnimGroup", "AnimEntry", "SubModelRef", "thing"});
    return spec;
}

Json::Value EntityChild(int templateId, int id, const std::string& name, const Json::Value& params) {
    Json::Value entity;
    entity["template"] = templateId;
    entity["id"] = id;
    entity["name"] = name;
    entity["params"] = params.isNull() ? Json::Value(Json::arrayValue) : params;
    Json::Value child;
    child["entity"] = entity;
    return child;
}

Json::Value Param(const std::string& name, const std::string& kind, const Json::Value& values) {
    // Counts over all calls in the process and is never reset: ids are unique, but their values
    // depend on which tests ran before.
    static int id = 0;
    Json::Value param;
    param["id"] = ++id;
    param["name"] = name;
    param["kind"] = kind;
    param["values"] = Json::Value(Json::arrayValue);
    // `values` must be an array even for one value, since a bare number or string iterates as
    // empty. [3, {"name": "a", "value": 5}] gives {"value": 3}, then the object unchanged.
    for (const Json::Value& v : values) {
        if (v.isObject()) {
            param["values"].append(v);
        } else {
            Json::Value entry;
            entry["value"] = v;
            param["values"].append(entry);
        }
    }
    return param;
}

Json::Value EggSparkles() {
    const Json::Value scene = ReadSource("levels/egg.json");
    for (const Json::Value& child : scene["folders"][0]["children"]) {
        if (child.isMember("particles")) return child;
    }
    // This marks the test as failed without stopping it; the caller goes on with a null value.
    ADD_FAILURE() << "the egg scene has no particle template";
    return Json::Value();
}

}  // namespace petscenetest
