/*
 * Turns JSON sources into the bytes the game loads and stores them in a MemoryFiles map under the
 * name a scene asks for. The single-file helpers each build a record or byte buffer, write it and
 * assign it to the map, so a later put under the same name replaces the earlier bytes. The set
 * functions at the end call these helpers over lists of names. A failed ASSERT leaves just the
 * helper it stands in: its file stays out of the map while the calling set function goes on.
 */
#include "game/petscene/testing/PetSceneFiles.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "datarecords/tamsa/SceneJson.h"
#include "master_libs/Kesto/anim/AnimationFile.h"
#include "master_libs/Kesto/scene/ModelFile.h"
#include "master_libs/Kesto/stream/MemoryStream.h"
#include "master_libs/Kesto/testing/TestData.h"
#include "tools/larktool/AnimVerb.h"
#include "tools/larktool/JsonFile.h"
#include "tools/larktool/ModelShapes.h"
#include "tools/larktool/ModelVerb.h"
#include "tools/larktool/PvrVerb.h"

namespace petscenetest {

using kesto::String;

// EXPECT is used because googletest's fatal assertions need a function returning void; after a
// failed read the caller still gets whatever the reader left in value, and its own conversion then
// has to cope with that.
Json::Value ReadSource(const std::string& sub) {
    Json::Value value;
    std::string error;
    EXPECT_TRUE(larktool::ReadJsonFile(kesto_test::DataPath(sub), value, error)) << sub << ": " << error;
    return value;
}

// Takes the JSON itself, so a test can pass a model it made or changed; the animation and texture
// helpers take a source path instead.
void PutModelFile(kestotest::MemoryFiles& files, const std::string& name, const Json::Value& spec) {
    kesto::scene::modelfile::ModelRecord record;
    std::string error;
    ASSERT_TRUE(larktool::ModelFromJson(spec, record, error)) << error;
    std::vector<std::uint8_t> bytes;
    ASSERT_TRUE(kesto::scene::modelfile::Write(record, bytes, &error)) << error;
    files.files[String(name)] = bytes;
}

void PutAnimationFile(kestotest::MemoryFiles& files, const std::string& name, const std::string& source) {
    kesto::anim::AnimationFile file;
    std::string error;
    ASSERT_TRUE(larktool::AnimFromJson(ReadSource(source), file, error)) << error;
    kesto::stream::MemoryStream out;
    ASSERT_TRUE(file.Write(out));
    // The stream is local, so its bytes are copied into the map.
    files.files[String(name)] = std::vector<std::uint8_t>(out.GetData(), out.GetData() + out.Size());
}

void PutTextureFile(kestotest::MemoryFiles& files, const std::string& name, const std::string& source) {
    std::vector<std::uint8_t> bytes;
    std::string error;
    ASSERT_TRUE(larktool::PvrFromJson(ReadSource(source), kesto_test::DataPath("textures"), bytes, error))
        << error;
    // The stored bytes are those PvrFromJson made, even though the set functions below name these
    // files .tga: the name is the one asked for, not the format.
    files.files[String(name)] = bytes;
}

void PutSceneFile(kestotest::MemoryFiles& files, const std::string& name, const Json::Value& spec) {
    std::string bytes;
    std::string error;
    ASSERT_TRUE(tamsa::BuildTamsa(spec, bytes, error)) << error;
    files.files[String(name)] = std::vector<std::uint8_t>(bytes.begin(), bytes.end());
}

void PutSceneTechniques(kestotest::MemoryFiles& files) {
    for (const char* technique : {"petdeco.xml", "particles.xml"}) {
        std::ifstream in(kesto_test::DataPath(std::string("techniques/") + technique));
        std::stringstream text;
        text << in.rdbuf();
        const std::string read = text.str();
        // Techniques are stored as the text read, with no conversion step.
        files.files[String(technique)] = std::vector<std::uint8_t>(read.begin(), read.end());
    }
}

void PutEggFiles(kestotest::MemoryFiles& files) {
    for (const char* model : {"egg", "egg_shadow", "egg_bow"})
        PutModelFile(files, std::string(model) + ".model",
                     ReadSource(std::string("models/") + model + ".json"));
    for (const char* anim : {"egg_idle", "egg_wobble", "egg_crack", "egg_shine"})
        PutAnimationFile(files, std::string(anim) + ".anim", std::string("anims/") + anim + ".json");
    for (const char* texture : {"egg_shell", "egg_shadow", "egg_bow"})
        PutTextureFile(files, std::string(texture) + ".tga", std::string("textures/") + texture + ".json");
    PutSceneFile(files, "egg.btamsa", ReadSource("levels/egg.json"));
}

namespace {

// The clips the pet scene names.
constexpr const char* kPetClips[] = {"pet_idle",      "pet_idle2",      "pet_idle_normal", "pet_idle_amp",
                                     "pet_feed",      "pet_feed_end",   "pet_pet",         "pet_enough",
                                     "pet_sleep",     "pet_sleep_idle", "pet_sleep_boder", "pet_wake",
                                     "pet_play_ball", "pet_play_crown"};

}  // namespace

void PutPetFiles(kestotest::MemoryFiles& files) {
    // The wand gets a model and a texture here but no scene file, unlike the ball and the crown.
    for (const char* model : {"pet", "egg_shadow", "toy_ball", "toy_crown", "toy_wand"})
        PutModelFile(files, std::string(model) + ".model",
                     ReadSource(std::string("models/") + model + ".json"));
    for (const char* anim : kPetClips)
        PutAnimationFile(files, std::string(anim) + ".anim", std::string("anims/") + anim + ".json");
    for (const char* texture : {"pet_fur", "pet_eyes", "egg_shadow", "toy_ball", "toy_crown", "toy_wand"})
        PutTextureFile(files, std::string(texture) + ".tga", std::string("textures/") + texture + ".json");
    for (const char* scene : {"pet", "toy_ball", "toy_crown"})
        PutSceneFile(files, std::string(scene) + ".btamsa",
                     ReadSource(std::string("levels/") + scene + ".json"));
}

void PutPlayPetFiles(kestotest::MemoryFiles& files) {
    // The plain set goes in first: the puts below replace pet.model, egg_shadow.model and the
    // clips under the same names, and calling this last would undo them. Scene files and the plain
    // textures stay as PutPetFiles left them.
    PutPetFiles(files);
    for (const char* model : {"pet", "egg_shadow"}) {
        kesto::scene::modelfile::ModelRecord record;
        std::string error;
        // These sources are read by ModelFromShapes, so PutModelFile, which reads with
        // ModelFromJson, can't be used. An ASSERT here leaves the whole function, so the clips and
        // textures below are then not replaced or added either.
        ASSERT_TRUE(larktool::ModelFromShapes(ReadSource(std::string("art/models/") + model + ".json"),
                                              record, error))
            << error;
        std::vector<std::uint8_t> bytes;
        ASSERT_TRUE(kesto::scene::modelfile::Write(record, bytes, &error)) << error;
        files.files[String(std::string(model) + ".model")] = bytes;
    }
    for (const char* anim : kPetClips)
        PutAnimationFile(files, std::string(anim) + ".anim", std::string("art/anims/") + anim + ".json");
    for (const char* texture : {"dog_fur", "dog_cream", "dog_dark"})
        PutTextureFile(files, std::string(texture) + ".tga",
                       std::string("art/textures/") + texture + ".json");
}

}  // namespace petscenetest
