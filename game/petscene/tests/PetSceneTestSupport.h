#pragma once
// Test support of the pet-scene entities: a GLES 2.0 driver on a headless
// context, the shipped egg content (technique, models, animations, textures,
// scene) written from its sources under data/ by the content tool's writers
// and served from memory, and scene files written from JSON made in tests.

#include <json/value.h>

#include <memory>
#include <string>

#include "datarecords/tamsa/NameSpace.h"
#include "game/petscene/ExtendedTamsaFile.h"
#include "master_libs/Kesto/testing/MemoryFiles.h"
#include "master_libs/Scene3D/Scene.h"
#include "renderer/testing/GLES20DriverFixture.h"

namespace petscenetest {

class PetSceneTest : public kesto::video::test::GLES20DriverFixture {
protected:
    static constexpr int kWidth = 320;
    static constexpr int kHeight = 240;

    void SetUp() override;
    void TearDown() override;

    // Served under `name`: a source under data/ written by its writer.
    void PutModel(const std::string& name, const std::string& source);
    void PutModelSpec(const std::string& name, const Json::Value& spec);
    void PutAnimation(const std::string& name, const std::string& source);
    void PutTexture(const std::string& name, const std::string& source);
    void PutScene(const std::string& name, const Json::Value& spec);
    // Every shipped file the egg scene names, the scene "egg.btamsa" included.
    void PutEggContent();
    // The same for the grown pet ("pet.btamsa") and its two toy files.
    void PutPetContent();
    // The play set's grown pet in its place.
    void PutPlayPetContent();
    // Loads a served scene into namespace `space`, current, with Init and PostInit run.
    bool Load(const std::string& name, const std::string& space);
    // The file's host loads served files as Load does; nothing else.
    void UseLoadingHost();

    // The entity of that name in the current namespace, as that class (or null).
    template <class T>
    T* Find(const char* name) const {
        const tamsa::NameSpace* space = m_file->GetNameSpace();
        return space != nullptr ? dynamic_cast<T*>(space->entities.FindByName(kesto::String(name))) : nullptr;
    }

    class LoadingHost : public game::PetSceneHost {
    public:
        explicit LoadingHost(PetSceneTest& test) : m_test(test) {}
        void LoadFile(const kesto::String& fileName, const kesto::String& nameSpace) override {
            m_test.Load(fileName.c_str(), nameSpace.c_str());
        }
        bool IsWindowOpen(int) const override { return false; }
        void PlaySound(const kesto::String&, const kesto::String&) override {}
        void SetGUIVisible(bool) override {}

    private:
        PetSceneTest& m_test;
    };

    std::shared_ptr<kestotest::MemoryFiles> m_files;
    LoadingHost m_loadingHost{*this};
    std::unique_ptr<game::ExtendedTamsaFile> m_file;
    kesto::scene::Scene m_scene;
};

// The templates of the pet and toy files: 5 PetActor, 6 toy, 7 ShadowDef,
// 8 AnimGroup, 9 AnimEntry, 10 SubModelRef, 11 thing, after the four below.
Json::Value PetSceneSpec(const Json::Value& children);
// A scene description: the four templates of the pet scene (ids 1 deco,
// 2 material, 3 renderpass, 4 ParticleSystem) and one folder of `children`.
Json::Value SceneSpec(const Json::Value& children);
// An entity child of that template; `params` are [name, kind, [values]] triples.
Json::Value EntityChild(int templateId, int id, const std::string& name, const Json::Value& params);
// A param: values are plain numbers or strings, or {"name", "value"} objects.
Json::Value Param(const std::string& name, const std::string& kind, const Json::Value& values);
// The shipped scene's particle template (id 101), for scenes made in tests.
Json::Value EggSparkles();

}  // namespace petscenetest
