#pragma once
// Test support of the effects: a headless GL game with sprites written by
// the content tool (an animation of a given length per sprite), an iso
// renderer drawing to a recording backend, a host that answers the screen
// class, and particle template files written by the scene file writer.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "game/contracts/MapHost.h"
#include "game/contracts/Session.h"
#include "game/contracts/TownWindows.h"
#include "game/core/graphics/testing/GraphicsTestSupport.h"
#include "game/map/IsoDrawBackend.h"
#include "game/map/IsoRenderer.h"
#include "game/map/TownInput.h"

namespace actorstest {

// Every sprite the effects name is drawn into this: `animations` animations of
// `frames` frames, each frame lasting one stored unit (33 ms), a square
// `side` pixels wide standing on its anchor.
std::string AnimatedSquare(int side, int animations, int frames);

// The resource name of the player's sprite; empty without one.
std::string SpriteName(const game::SpritePlayer* player);

// A scene file with one burst template per name, in order: the i-th has id
// i + 1 and emits 10 + i particles.
std::string TemplateScene(const std::vector<std::string>& names);

struct DrawnSprite {
    const game::SpritePlayer* sprite;
    float x;
    float y;
    float scaleX;
    float scaleY;
    std::uint32_t colour;
};

class RecordingBackend : public game::IIsoDrawBackend {
public:
    void DrawSprite(game::SpritePlayer& sprite) override;
    void DrawShade(const game::BatchQuad&, float, float, float) override {}
    void DrawHighlight(float, float) override {}
    void AddQuad(const game::BatchQuad&, float, float, float, const kesto::core::Vector2f[4], int) override {}
    void Flush() override {}
    void DrawSolidQuad(const kesto::core::Vector2f[4], std::uint32_t) override {}
    void DrawText(const std::string&, float, float, std::uint32_t, std::uint32_t) override {}
    void DrawGlowRing(const kesto::core::Vector2f& centre, float outerX, float outerY, float innerX,
                      float innerY, std::uint32_t middle, std::uint32_t edge) override;

    struct Ring {
        kesto::core::Vector2f centre;
        float outerX, outerY, innerX, innerY;
        std::uint32_t middle, edge;
    };
    std::vector<DrawnSprite> sprites;
    std::vector<Ring> rings;
};

class ScreenHost : public game::IMapHost {
public:
    void SaveGame() override {}
    void ShowTutorialForCurrentLevel() override {}
    void TrackEvent(int, int, int) override {}
    bool IsLargeScreen() const override { return large; }
    bool IsHighRes() const override { return highRes; }
    bool AddTownMenuEntry(const game::TownMenuEntry& entry) override {
        menuEntries.push_back(entry);
        return true;
    }

    bool large = false;
    bool highRes = false;
    // The HUD menu entries the map objects added.
    std::vector<game::TownMenuEntry> menuEntries;
};

// A headless game with the effects' sprites and a 40 x 40 iso renderer.
class ActorsTest : public gametest::GraphicsTest {
protected:
    void SetUp() override;
    void TearDown() override;
    // "common.btamsa" with the named templates, and the screen particle
    // manager made over it.
    void StartParticles(const std::vector<std::string>& names);
    void PutScene(const std::string& name, const std::vector<std::string>& names);

    ScreenHost m_host;
    // The effects' session (through their renderer): the screen class.
    game::Session m_session{.mapHost = m_host};
    RecordingBackend m_backend;
    std::unique_ptr<game::CIsoRenderer> m_iso;
};

// The town state as the map's walkers and effects reach it, quiet: a test's
// town answers what it watches.
class QuietTown : public game::ITownInput {
public:
    void OnElementPress(game::CMapElement*) override {}
    void OnElementClick(game::CMapElement*) override {}
    void OnMapClick(const kesto::core::Vector2f&, const kesto::core::Vector2f&) override {}
    void OnDrag(const kesto::core::Vector2f&, const kesto::core::Vector2f&) override {}
    void OnTouchInputCancel() override {}
    void CloseMenu() override {}
};

}  // namespace actorstest
