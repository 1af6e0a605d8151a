#pragma once
// CFxList: the town map's one list of effects. It owns them, keeps each in
// the iso renderer's draw list while it lives, advances them once per frame
// and deletes those that report themselves finished (after OnFinished). It
// answers the map's IMapEffects: named particle bursts, collected amounts
// and the effects of a kind (0 production icon, 1 and 2 birds). The town map
// makes it with its iso renderer and deletes it before the renderer.

#include <memory>
#include <string>
#include <vector>

#include "game/contracts/MapEffects.h"

namespace game {

class CFxObject;
class CIsoRenderer;

class CFxList : public IMapEffects {
public:
    static constexpr int kProductionIconFx = 0;
    static constexpr int kBirdRightFx = 1;
    static constexpr int kBirdLeftFx = 2;

    explicit CFxList(CIsoRenderer* renderer);
    // Deletes the remaining effects without OnFinished and takes them out of
    // the renderer's draw list.
    ~CFxList() override;
    CFxList(const CFxList&) = delete;
    CFxList& operator=(const CFxList&) = delete;

    // The effect of a kind at the tile, added; another kind makes nothing.
    // Returns the effect, or null.
    CFxObject* CreateFx(int kind, int column, int row, const float offset[2]);
    // Enters the effect in the draw list and appends it; the list owns it.
    // Returns the effect (null: nothing).
    CFxObject* Add(std::unique_ptr<CFxObject> effect);
    // One pass in list order: update, then finished ones leave and go.
    void Update(int elapsedMs) override;
    void ShowAll();
    void HideAll();

    const std::vector<std::unique_ptr<CFxObject>>& GetEffects() const { return m_effects; }
    CIsoRenderer* GetRenderer() const { return m_renderer; }
    // The effect list of the town map shown now, else null.
    static CFxList* GetCurrent();

    // IMapEffects.
    void SpawnParticleFx(const char* name, int column, int row) override;
    void ShowCollectFx(int kind, int amount, int column, int row, float offsetX, float offsetY) override;
    // The label at the map point, `text` after the amount.
    void ShowCollectLabel(int labelFrame, int amount, const std::string& text, float mapX,
                          float mapY) override;
    void CreateFx(int kind, int column, int row, float offsetX, float offsetY) override;
    // A CSpellFx onto the tile.
    bool CastSpellFx(const CSpellEntity& spell, int column, int row, std::function<void()> landed) override;
    // HideAll or ShowAll.
    void SetHidden(bool hidden) override;

private:
    CIsoRenderer* m_renderer;
    std::vector<std::unique_ptr<CFxObject>> m_effects;
};

}  // namespace game
