#pragma once
// CFxObject: a short-lived decoration of the town map (a production icon, a
// spell, a bird, a collected amount, a particle burst, the exploration ring).
// It is a visual map object in the iso draw list; its effect list advances it
// each frame and deletes it once it reports itself finished. A tile-placed
// effect stands on a tile of the map; a free-placed one (no renderer) keeps
// its point as column and row for the window that draws it. CSpellFx is the
// spell animation that reports its end to a callback.

#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "game/map/VisualMapObject.h"

class CSpellEntity;

namespace game {

class CFxObject : public CVisualMapObject {
public:
    static constexpr const char* kProductionIcons = "productionicons.bsprite";
    static constexpr const char* kProductionIconsLarge = "productionicons_2048.bsprite";
    // The animation of the production icons that shows the plain icon.
    static constexpr int kProductionIconAnim = 9;

    // Tile-placed on `renderer` at (column, row). An empty file name makes no
    // sprite player (the effect is finished at its first update).
    CFxObject(CIsoRenderer* renderer, int column, int row, float offsetX, float offsetY,
              const std::string& spriteFile, int animation, bool loop);
    // Free-placed at (x, y), without a renderer; column and row keep the
    // point truncated toward zero.
    CFxObject(float x, float y, float offsetX, float offsetY, const std::string& spriteFile, int animation,
              bool loop);
    ~CFxObject() override;

    int GetObjectType() const override { return kMapEffect; }
    std::pair<int, int> GetColumnAndRow() const override { return {m_column, m_row}; }
    // Layer 2 only, while visible and with a sprite.
    void Draw(float originX, float originY, float zoom, TDrawLayer layer) override;

    virtual void Update(int ms);
    // The non-looping animation is over, or there is no sprite player.
    virtual bool IsFinished() const;
    // Called once, just before the list removes the effect.
    virtual void OnFinished() {}
    virtual void ForceFinish() {}
    virtual void SetVisible(bool visible) { m_visible = visible; }
    bool IsVisible() const { return m_visible; }

    SpritePlayer* GetSpritePlayer() const { return GetSprite(); }
    // The production icons' file for the screen: the large variant on large
    // screens (as the session's map host tells).
    std::string ResolveSpriteName(const std::string& file) const;

protected:
    int m_column = 0;
    int m_row = 0;
    bool m_visible = true;

private:
    void MakeSprite(const std::string& file, int animation, bool loop);
};

class CSpellFx : public CFxObject {
public:
    using Callback = std::function<void(bool)>;

    // The spell's sprite (as a binary sprite path) and animation number, not looping.
    CSpellFx(CIsoRenderer* renderer, int column, int row, float offsetX, float offsetY, Callback callback,
             const CSpellEntity& spell);
    ~CSpellFx() override;
    // Calls the callback (when set) with true.
    void OnFinished() override;

private:
    Callback m_callback;
};

}  // namespace game
