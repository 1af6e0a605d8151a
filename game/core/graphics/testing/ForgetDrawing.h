#pragma once
// Benchmark support: what a run on a headless context leaves of the drawing
// engine, forgotten: the GL call table, the game's quad and sprite batches
// and sprite cache, the engine and its driver, the textures, techniques,
// materials and streams.

#include "game/core/graphics/QuadBatch.h"
#include "game/core/graphics/SpriteCache.h"
#include "master_libs/Kesto/System.h"
#include "master_libs/Kesto/stream/StreamManager.h"
#include "master_libs/Pellis/SpriteBatch.h"
#include "renderer/Material.h"
#include "renderer/TechniqueCache.h"
#include "renderer/TextureLoader.h"
#include "renderer/gl/GLCalls.h"

namespace gametest {

inline void ForgetDrawing() {
    kesto::video::gl::ResetForTests();
    game::QuadBatch::ResetForTests();
    game::SpriteCache::ResetForTests();
    kesto::Pellis::SpriteBatch::ResetForTests();
    kesto::System::ResetForTests();
    kesto::video::TextureLoader::ResetForTests();
    kesto::video::TechniqueCache::ResetForTests();
    kesto::video::Material::ResetForTests();
    kesto::stream::StreamManager::ResetForTests();
}

}  // namespace gametest
