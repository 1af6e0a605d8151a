#pragma once
// CExpansionFx: the marker over a 20 x 20-tile zone the player may add to
// the town next: a tinted diamond over the zone, the looping grid sprite
// and the invitation text. The town's idle tool makes it over the zone it
// offers and owns it; it joins the iso draw layer while it lives and never
// answers a tap there (the tool takes the taps itself).

#include <cstdint>
#include <string>
#include <utility>

#include "game/map/VisualMapObject.h"

namespace game {

class IIsoDrawBackend;

class CExpansionFx : public CVisualMapObject {
public:
    static constexpr int kZoneTiles = 20;
    static constexpr std::uint32_t kFillColour = 0x4539F8FFu;
    static constexpr std::uint32_t kGridColour = 0xFF39F8FFu;
    static constexpr std::uint32_t kChosenGridColour = 0xFF82FF39u;
    static constexpr const char* kSpriteFile = "ui/expansion_grid.bsprite";
    static constexpr const char* kInvitation = "STR_UI_EXPLORATION_CLICK_TO_EXPLORE";
    // The invitation keeps this far inside the screen's edges.
    static constexpr float kScreenMargin = 8.0f;

    // At iso position `position` over the zone whose corner tile is (column,
    // row); plays animation 0 of the grid sprite in a loop (none when the
    // file is missing: the diamond and the text still draw) and joins
    // `layer` (not owned; null: on no layer).
    CExpansionFx(CIsoRenderer* layer, kesto::core::Vector2f position, int column, int row);
    // Leaves the draw layer.
    ~CExpansionFx() override;

    int GetObjectType() const override { return kMapEffect; }
    std::pair<int, int> GetColumnAndRow() const override { return {m_column, m_row}; }
    bool CanBeClicked() const override { return false; }
    // The zone's diamond (not only the grid sprite) meets the screen.
    bool IsOnScreen(const kesto::core::Vector2f& origin, float zoom) const override;
    void Update(int elapsedMs);
    // Pass 2 only: the diamond, the grid sprite, the invitation text.
    void Draw(float originX, float originY, float zoom, TDrawLayer layer) override;

    // The expansion window chose this zone: the grid turns green.
    void SetSelected(bool selected) { m_selected = selected; }
    bool IsSelected() const { return m_selected; }

    // Moves the invitation's place (x its centre, y its top) so that all of
    // it, as the backend measures it, shows on a screen of that size.
    static void KeepOnScreen(IIsoDrawBackend& backend, const std::string& text, float screenWidth,
                             float screenHeight, float& x, float& y);

private:
    int m_column;
    int m_row;
    bool m_selected = false;
};

}  // namespace game
