#include "game/petscene/tests/PetSceneTestSupport.h"

#include <fstream>
#include <initializer_list>
#include <sstream>

#include "datarecords/tamsa/NameSpace.h"
#include "datarecords/tamsa/SceneJson.h"
#include "game/core/particles/ParticleMgr.h"
#include "game/core/particles/ParticleTemplate.h"
#include "game/petscene/ParticleSystemEntity.h"
#include "game/petscene/PetSceneEntities.h"
#include "game/petscene/PetSceneMaterials.h"
#include "master_libs/Kesto/anim/AnimationFile.h"
#include "master_libs/Kesto/anim/AnimationMap.h"
#include "master_libs/Kesto/scene/ModelFile.h"
#include "master_libs/Kesto/stream/MemLinkStream.h"
#include "master_libs/Kesto/stream/MemoryStream.h"
#include "master_libs/Kesto/stream/StreamManager.h"
#include "master_libs/Kesto/testing/TestData.h"
#include "master_libs/Scene3D/ModelLoader.h"
#include "renderer/Material.h"
#include "renderer/TechniqueCache.h"
#include "renderer/TextureLoader.h"
#include "tools/larktool/AnimVerb.h"
#include "tools/larktool/JsonFile.h"
#include "tools/larktool/ModelVerb.h"
#include "tools/larktool/PvrVerb.h"

namespace petscenetest {

using kesto::String;
using kesto::stream::StreamManager;

namespace {

Json::Value ReadSource(const std::string& sub) {
    Json::Value value;
    std::string error;
    EXPECT_TRUE(larktool::ReadJsonFile(kesto_test::DataPath(sub), value, error)) << sub << ": " << error;
    return value;
}

std::string ReadText(const std::string& sub) {
    std::ifstream in(kesto_test::DataPath(sub));
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Adds templates to a scene description, numbered on from its last one.
void AddTemplates(Json::Value& scene, std::initializer_list<const char*> names) {
    for (const char* name : names) {
        Json::Value t;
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
    for (const char* technique : {"petdeco.xml", "particles.xml"}) {
        const std::string text = ReadText(std::string("techniques/") + technique);
        m_files->files[String(technique)] = std::vector<std::uint8_t>(text.begin(), text.end());
    }
    ps::ParticleTemplate::Install();
    ps::ParticleMgr::DestroyInstance();
    ps::ParticleMgr::CreateInstance();
    kesto::scene::Scene::current = &m_scene;
    m_file = std::make_unique<game::ExtendedTamsaFile>();
}

void PetSceneTest::TearDown() {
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
    PutModelSpec(name, ReadSource(source));
}

void PetSceneTest::PutModelSpec(const std::string& name, const Json::Value& spec) {
    kesto::scene::modelfile::ModelRecord record;
    std::string error;
    ASSERT_TRUE(larktool::ModelFromJson(spec, record, error)) << error;
    std::vector<std::uint8_t> bytes;
    ASSERT_TRUE(kesto::scene::modelfile::Write(record, bytes, &error)) << error;
    m_files->files[String(name)] = bytes;
}

void PetSceneTest::PutAnimation(const std::string& name, const std::string& source) {
    kesto::anim::AnimationFile file;
    std::string error;
    ASSERT_TRUE(larktool::AnimFromJson(ReadSource(source), file, error)) << error;
    kesto::stream::MemoryStream out;
    ASSERT_TRUE(file.Write(out));
    m_files->files[String(name)] = std::vector<std::uint8_t>(out.GetData(), out.GetData() + out.Size());
}

void PetSceneTest::PutTexture(const std::string& name, const std::string& source) {
    std::vector<std::uint8_t> bytes;
    std::string error;
    ASSERT_TRUE(larktool::PvrFromJson(ReadSource(source), kesto_test::DataPath("textures"), bytes, error))
        << error;
    m_files->files[String(name)] = bytes;
}

void PetSceneTest::PutScene(const std::string& name, const Json::Value& spec) {
    std::string bytes;
    std::string error;
    ASSERT_TRUE(tamsa::BuildTamsa(spec, bytes, error)) << error;
    m_files->files[String(name)] = std::vector<std::uint8_t>(bytes.begin(), bytes.end());
}

void PetSceneTest::PutEggContent() {
    for (const char* model : {"egg", "egg_shadow", "egg_bow"})
        PutModel(std::string(model) + ".model", std::string("models/") + model + ".json");
    for (const char* anim : {"egg_idle", "egg_wobble", "egg_crack", "egg_shine"})
        PutAnimation(std::string(anim) + ".anim", std::string("anims/") + anim + ".json");
    for (const char* texture : {"egg_shell", "egg_shadow", "egg_bow"})
        PutTexture(std::string(texture) + ".tga", std::string("textures/") + texture + ".json");
    PutScene("egg.btamsa", ReadSource("levels/egg.json"));
}

void PetSceneTest::PutPetContent() {
    for (const char* model : {"pet", "egg_shadow", "toy_ball", "toy_crown", "toy_wand"})
        PutModel(std::string(model) + ".model", std::string("models/") + model + ".json");
    for (const char* anim : {"pet_idle", "pet_idle2", "pet_idle_normal", "pet_idle_amp", "pet_feed",
                             "pet_feed_end", "pet_pet", "pet_enough", "pet_sleep", "pet_sleep_idle",
                             "pet_sleep_boder", "pet_wake", "pet_play_ball", "pet_play_crown"})
        PutAnimation(std::string(anim) + ".anim", std::string("anims/") + anim + ".json");
    for (const char* texture : {"pet_fur", "pet_eyes", "egg_shadow", "toy_ball", "toy_crown", "toy_wand"})
        PutTexture(std::string(texture) + ".tga", std::string("textures/") + texture + ".json");
    for (const char* scene : {"pet", "toy_ball", "toy_crown"})
        PutScene(std::string(scene) + ".btamsa", ReadSource(std::string("levels/") + scene + ".json"));
}

bool PetSceneTest::Load(const std::string& name, const std::string& space) {
    const String nameSpace(space);
    m_file->CreateNameSpace(nameSpace);
    m_file->SetCurrentNameSpace(nameSpace);
    const auto it = m_files->files.find(String(name));
    if (it == m_files->files.end()) return false;
    kesto::stream::MemLinkStream in(it->second.data(), static_cast<std::uint32_t>(it->second.size()),
                                    String(name));
    if (!m_file->Load(in)) return false;
    m_file->InitAllEntities();
    m_file->PostInitAllEntities();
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
    static int id = 0;
    Json::Value param;
    param["id"] = ++id;
    param["name"] = name;
    param["kind"] = kind;
    param["values"] = Json::Value(Json::arrayValue);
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
    Json::Value scene;
    std::string error;
    EXPECT_TRUE(larktool::ReadJsonFile(kesto_test::DataPath("levels/egg.json"), scene, error)) << error;
    for (const Json::Value& child : scene["folders"][0]["children"]) {
        if (child.isMember("particles")) return child;
    }
    ADD_FAILURE() << "the egg scene has no particle template";
    return Json::Value();
}

}  // namespace petscenetest
