/*
 * Sets up the headless game in which the effects run. Sprites and particle scenes are generated as
 * JSON text, with the scenes passed through the scene file writer into the in-memory files. SetUp
 * resets the static caches, stores the sprites and builds a renderer that draws into m_backend,
 * where two of the draw calls record their arguments for the tests to compare. Particle support is
 * started on demand by StartParticles, and TearDown clears it in either case.
 */
#include "game/actors/tests/ActorsTestSupport.h"

#include "datarecords/tamsa/TamsaFile.h"
#include "datarecords/tamsa/testing/SceneFixture.h"
#include "game/actors/ParticleManager2D.h"
#include "game/core/graphics/SpriteCache.h"
#include "game/core/graphics/SpritePlayer.h"
#include "game/core/particles/ParticleMgr.h"
#include "game/core/particles/ParticleTemplate.h"
#include "master_libs/Pellis/Sprite.h"
#include "renderer/TextureLoader.h"

namespace actorstest {

// Each animation repeats the one frame 0, so animations differ by index and not by picture. The
// module offset puts the anchor at the bottom centre: side 8 gives x -4 and y -8.
std::string AnimatedSquare(int side, int animations, int frames) {
    const std::string s = std::to_string(side);
    std::string animationFrames;
    for (int i = 0; i < frames; ++i)
        animationFrames += std::string(i != 0 ? ", " : "") + R"({"frame": 0, "time": 1})";
    std::string all;
    std::string list;
    for (int a = 0; a < animations; ++a) {
        // The animations lie end to end in one flat array and `list` holds only their lengths, so
        // the two must grow together: 24 animations of 3 frames give 72 entries and 24 counts.
        all += std::string(a != 0 ? ", " : "") + animationFrames;
        list += std::string(a != 0 ? ", " : "") + R"({"count": )" + std::to_string(frames) + "}";
    }
    return R"({"modules": [{"x": 0, "y": 0, "width": )" + s + R"(, "height": )" + s +
           R"(}], "frameModules": [{"module": 0, "x": )" + std::to_string(-side / 2) + R"(, "y": )" +
           std::to_string(-side) + R"(}], "frames": [{"count": 1}], "animationFrames": [)" + all +
           R"(], "animations": [)" + list + "]}";
}

std::string SpriteName(const game::SpritePlayer* player) {
    // A null player, a player without a sprite and a sprite of another class all end as null here,
    // and so as an empty name.
    const auto* sprite =
        player != nullptr ? dynamic_cast<const kesto::Pellis::Sprite*>(player->GetSprite()) : nullptr;
    return sprite != nullptr ? std::string(sprite->GetResourceName().c_str()) : std::string();
}

std::string TemplateScene(const std::vector<std::string>& names) {
    std::string children;
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (i != 0) children += ", ";
        // The name goes into the JSON text unescaped, so it must not hold quotes or backslashes.
        children +=
            R"({"particles": {"id": )" + std::to_string(i + 1) + R"(, "name": ")" + names[i] +
            R"(", "emitters": [{"factor": 1.0, "keyframes": [{"color": "0xFFFFFFFF", "size": [1, 1]}, {"color": "0xFFFFFFFF"}],
                    "shape": {"kind": "sphere", "duration": 100, "window": [0, 50], "loop": false,
                              "count": )" +
            std::to_string(10 + i) + R"(, "speed": 1, "radius": 0}}]}})";
    }
    return R"({"folders": [{"id": 100, "name": "fx", "children": [)" + children + "]}]}";
}

void RecordingBackend::DrawSprite(game::SpritePlayer& sprite) {
    // Position, scale and colour are copied at the time of the call, since the player changes
    // later. The pointer only tells which player was drawn and may outlive it.
    sprites.push_back(DrawnSprite{&sprite, sprite.x, sprite.y, sprite.scaleX, sprite.scaleY, sprite.color});
}

void RecordingBackend::DrawGlowRing(const kesto::core::Vector2f& centre, float outerX, float outerY,
                                    float innerX, float innerY, std::uint32_t middle, std::uint32_t edge) {
    rings.push_back(Ring{centre, outerX, outerY, innerX, innerY, middle, edge});
}

void ActorsTest::SetUp() {
    GraphicsTest::SetUp();
    kesto::video::TextureLoader::ResetForTests();
    game::SpriteCache::ResetForTests();
    // At 33 ms a frame these animations last 99 ms, which the update steps of the list tests count
    // on.
    PutSprite("productionicons.bsprite", AnimatedSquare(8, 24, 3));
    PutSprite("productionicons_2048.bsprite", AnimatedSquare(16, 24, 3));
    PutSprite("iso_map/bird.bsprite", AnimatedSquare(6, 3, 2));
    PutSprite("iso_map/fx/flowers.bsprite", AnimatedSquare(4, 7, 4));
    // The renderer gets plain pointers to m_session and m_backend, so it has to go before them.
    m_iso = std::make_unique<game::CIsoRenderer>(40, 40, 52, 26, &m_session);
    m_iso->SetScreenSize(static_cast<float>(kSize), static_cast<float>(kSize));
    m_iso->SetDrawBackend(&m_backend);
}

void ActorsTest::PutScene(const std::string& name, const std::vector<std::string>& names) {
    const std::string bytes = tamsa::testing::Build(TemplateScene(names));
    m_files->files[kesto::String(name.c_str())] = std::vector<std::uint8_t>(bytes.begin(), bytes.end());
}

void ActorsTest::StartParticles(const std::vector<std::string>& names) {
    ps::ParticleTemplate::Install();
    // The file has to be in place before the manager is made from its name.
    PutScene("common.btamsa", names);
    // The pointer is not kept: TearDown releases the manager through DestroyInstance.
    new game::ParticleManager2D("common.btamsa");
}

void ActorsTest::TearDown() {
    m_iso.reset();
    game::ParticleManager2D::DestroyInstance();
    ps::ParticleMgr::DestroyInstance();
    tamsa::TamsaFile::SetPSTemplateFactory(nullptr);
    GraphicsTest::TearDown();
}

}  // namespace actorstest
