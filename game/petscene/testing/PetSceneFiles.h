#pragma once
// The shipped pet-scene content for tests: models, animations, textures,
// techniques and scene files written from their sources under data/ by the
// content tool's writers and served from memory under their shipped names.
// A source that does not read or write fails the test.

#include <json/value.h>

#include <string>

#include "master_libs/Kesto/testing/MemoryFiles.h"

namespace petscenetest {

// A source under data/ as JSON.
Json::Value ReadSource(const std::string& sub);

void PutModelFile(kestotest::MemoryFiles& files, const std::string& name, const Json::Value& spec);
void PutAnimationFile(kestotest::MemoryFiles& files, const std::string& name, const std::string& source);
void PutTextureFile(kestotest::MemoryFiles& files, const std::string& name, const std::string& source);
void PutSceneFile(kestotest::MemoryFiles& files, const std::string& name, const Json::Value& spec);
// The techniques the pet scene and its particles draw with.
void PutSceneTechniques(kestotest::MemoryFiles& files);
// Every shipped file the egg scene names, the scene "egg.btamsa" included.
void PutEggFiles(kestotest::MemoryFiles& files);
// The same for the grown pet ("pet.btamsa") and its two toy files.
void PutPetFiles(kestotest::MemoryFiles& files);
// The grown pet as the play set ships it: its model of shapes
// (art/models/pet.json), its clips and textures (art/anims/, art/textures/).
void PutPlayPetFiles(kestotest::MemoryFiles& files);

}  // namespace petscenetest
