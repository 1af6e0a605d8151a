#pragma once
// CDecoration: a placed town element ("DECO") that produces nothing and
// raises the yield of the production buildings around it by its template's
// percent (the bonus relation of CMapElement). Template 459 is the island's
// flower: on a cleared island one tap on it turns the island into a town
// island; dwarves wait beside it until then.

#include <cstdint>
#include <memory>

#include "game/map/MapElement.h"

class CDecorationTemplateEntity;

namespace game {

class CDecoration : public CMapElement {
public:
    static constexpr int kFlowerTemplate = 459;
    // Occupancy flags by the template's occupancy class 0 to 3.
    static constexpr std::uint32_t kOccupancyByClass[4] = {2, 66, 68, 70};

    CDecoration(const CMapElementEntity& record, CGameMap* map);
    ~CDecoration() override;

    // Registers the maker with the element factory ("DECO").
    static bool Register();

    // The flower's tap; other decorations ignore taps.
    void OnDefaultClick(EEventScheduling stage) override;
    // False when the template is not clickable.
    bool CanBeClicked() const override;
    // Decorations show no pressed look.
    void SetIsPressed(bool /*pressed*/) override {}
    void Draw(float originX, float originY, float zoom, TDrawLayer layer) override;
    // Passes 0 and 2 and the element's 3 and 5.
    std::uint32_t GetDrawLayers() const override { return (1u << 0) | (1u << 2) | (1u << 3) | (1u << 5); }
    // By the occupancy class; 0 for a class outside 0 to 3.
    std::uint32_t GetOccupancyFlags() const override;
    void Update(int elapsedMs) override;
    bool CanReceiveWorker() const override { return IsOnLand(); }
    void LoadSprite() override;
    void UnloadSprite() override;
    // Restarts animation 0, looped (not for the flower).
    void Purify() override;
    // The preview of the buildings its area reaches where it is dragged.
    void HandleBonus() override { PreviewGiverBonus(); }
    const CTemplateEntity* GetMinigameTemplateEntity() const override { return nullptr; }
    bool CanBeGrayed() const override { return false; }

    // Null for a template id the template manager does not know.
    const CDecorationTemplateEntity* GetDecorationTemplate() const;
    bool IsFlower() const { return GetTemplateId() == kFlowerTemplate; }
    // The low byte of the kind of the town's island tile; -1 without one.
    int GetIslandKind() const;
    bool IsUsed() const { return m_used; }
    bool IsPurified() const { return m_purified; }
    bool AreEffectsCreated() const { return m_effectsCreated; }
    bool HasDwarves() const { return m_dwarves[0] != nullptr; }
    // The players of the flower's effects (null while not created).
    SpritePlayer* GetFlowerFx() const { return m_flowerFx.get(); }
    SpritePlayer* GetEffectPlayer(int index) const { return m_players[index].get(); }
    SpritePlayer* GetSpriteCopy() const { return m_spriteCopy.get(); }
    // The animation the element's own sprite plays; -1 without a sprite.
    int GetElementAnimation() const;

private:
    void MakeDwarves();
    void DeleteFlowerPlayers();
    // Draws the player when it plays an animation.
    void DrawPlayer(SpritePlayer* player, const kesto::core::Vector2f& s, float zoom);

    bool m_effectsCreated = false;
    bool m_used = false;
    bool m_purified = false;
    std::unique_ptr<SpritePlayer> m_spriteCopy;
    std::unique_ptr<SpritePlayer> m_flowerFx;
    std::unique_ptr<SpritePlayer> m_players[3];
    std::unique_ptr<SpritePlayer> m_dwarves[2];
};

}  // namespace game
