#pragma once
// The labelled test scene sprite (data/sprites/scene_test.json) drawn with
// the content tool's placeholder writer into served files, as
// "scene_test.bsprite" and its texture.

#include "game/core/graphics/testing/GraphicsTestSupport.h"
#include "master_libs/Kesto/testing/MemoryFiles.h"

namespace scenetest {

inline void PutSceneTestSprite(kestotest::MemoryFiles& files) {
    gametest::PutDrawnSprite(files, LARK_SCENE_SPRITE, "scene_test");
}

}  // namespace scenetest
