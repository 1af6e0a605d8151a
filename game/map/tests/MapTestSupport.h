#pragma once
// Test support for the map: a sprite built from its larktool description
// without textures, a recording draw backend, a visit mode to answer with,
// and a plain object with a chosen footprint.

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "game/contracts/MapQueries.h"
#include "game/map/IsoDrawBackend.h"
#include "game/map/VisualMapObject.h"
#include "master_libs/Pellis/ASprite.h"

namespace maptest {

// Paints nothing; its tables come from a sprite description.
class TableSprite : public kesto::Pellis::ASprite {
public:
    void PaintModule(int, float, float, int) override {}
    void BeginPaint() override {}
    void EndPaint() override {}
};

// Null (with a test failure) when the description does not build.
std::unique_ptr<TableSprite> MakeSprite(const std::string& json);

// A batched quad as it was when added: its corner colours and diagonal, the
// texture points and flags it was given.
struct DrawnQuad {
    const game::BatchQuad* quad;
    float x;
    float y;
    float zoom;
    std::uint32_t colors[4];
    bool swapDiagonal;
    kesto::core::Vector2f texCoords[4];
    int flags;
};

struct DrawnSprite {
    const game::SpritePlayer* sprite;
    float x;
    float y;
    float scaleX;
    float scaleY;
};

class RecordingBackend : public game::IIsoDrawBackend {
public:
    void DrawSprite(game::SpritePlayer& sprite) override;
    void DrawShade(const game::BatchQuad& quad, float x, float y, float zoom) override;
    void DrawHighlight(float x, float y) override { highlights.emplace_back(x, y); }
    void AddQuad(const game::BatchQuad& quad, float x, float y, float zoom,
                 const kesto::core::Vector2f texCoords[4], int flags) override;
    // Ends the current batch: `batches` gets a new empty one.
    void Flush() override { batches.emplace_back(); }
    void DrawSolidQuad(const kesto::core::Vector2f points[4], std::uint32_t colour) override;
    void DrawText(const std::string& text, float x, float y, std::uint32_t flags,
                  std::uint32_t colour) override;
    // `charWidth` pixels a character, lines `lineHeight` high.
    void MeasureText(const std::string& text, float& width, float& height) override {
        width = charWidth * static_cast<float>(text.size());
        height = lineHeight;
    }
    float charWidth = 0.0f;
    float lineHeight = 0.0f;

    struct SolidQuad {
        kesto::core::Vector2f points[4];
        std::uint32_t colour;
    };
    struct Text {
        std::string text;
        float x;
        float y;
        std::uint32_t flags;
        std::uint32_t colour;
    };

    std::vector<SolidQuad> solidQuads;
    std::vector<Text> texts;
    std::vector<DrawnSprite> sprites;
    std::vector<const game::BatchQuad*> shades;
    std::vector<std::pair<float, float>> highlights;
    // The quads of each flush; the last entry collects until the next one.
    std::vector<std::vector<DrawnQuad>> batches{1};
};

// The maps as a session or a town map's town state asks them: a town map
// in the visit mode.
class VisitMode : public game::IMapQueries {
public:
    explicit VisitMode(int mode) : m_mode(mode) {}
    bool HasTownMap() const override { return true; }
    bool HasWorldGrid() const override { return false; }
    int GetVisitMode() const override { return m_mode; }
    void Set(int mode) { m_mode = mode; }

private:
    int m_mode;
};

// A clickable object with a footprint, an optional sprite and a recorded
// click handler that accepts stage 1 when told to.
class TestObject : public game::CVisualMapObject {
public:
    TestObject(game::CIsoRenderer* renderer, int columns = 1, int rows = 1);
    std::pair<int, int> GetColumnAndRow() const override { return {0, 0}; }
    bool CanBeClicked() const override { return clickable; }
    void OnDefaultClick(EEventScheduling stage) override;
    void OnFriendClick() override { ++friendClicks; }
    _StatusDescription GetStatusDescription() const override { return description; }
    void HideStatus() override { ++hides; }
    // Takes a use of `sprite` (not owned).
    void ShowSprite(kesto::Pellis::ASprite* sprite);
    game::SpritePlayer* Sprite() const { return GetSprite(); }

    bool clickable = true;
    bool acceptTimedClick = true;
    _StatusDescription description;
    std::vector<int> stages;
    int friendClicks = 0;
    int hides = 0;
};

}  // namespace maptest
