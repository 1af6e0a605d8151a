#pragma once
// The labelled test scene sprite (data/sprites/scene_test.json) drawn with
// the content tool's placeholder writer into served files, as
// "scene_test.bsprite" and its texture.

#include <gtest/gtest.h>
#include <json/value.h>

#include <string>
#include <vector>

#include "master_libs/Kesto/Pellis/SpriteFile.h"
#include "master_libs/Kesto/stream/MemoryStream.h"
#include "master_libs/Kesto/testing/MemoryFiles.h"
#include "tools/larktool/JsonFile.h"
#include "tools/larktool/SpriteArt.h"

namespace scenetest {

inline void PutSceneTestSprite(kestotest::MemoryFiles& files) {
    Json::Value spec;
    std::string error;
    ASSERT_TRUE(larktool::ReadJsonFile(LARK_SCENE_SPRITE, spec, error)) << error;
    kesto::Pellis::SpriteFile file;
    std::vector<std::uint8_t> texture;
    ASSERT_TRUE(larktool::DrawSprite(spec, "", file, texture, error)) << error;
    kesto::stream::MemoryStream out;
    ASSERT_TRUE(file.Write(out));
    files.files[kesto::String("scene_test.bsprite")] =
        std::vector<std::uint8_t>(out.GetData(), out.GetData() + out.Size());
    files.files[kesto::String("scene_test.tga")] = texture;
}

}  // namespace scenetest
