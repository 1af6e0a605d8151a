#pragma once
// CWildElement ("WILD"): an obstacle on an island's land that taps strike
// away with lightning. Its hits are saved; at its template's removal steps
// it fades over 1000 ms and leaves the map once the lightning is over. Its
// template's draw priority is its own (2 also marks the occupancy flags 70).

#include <memory>

#include "game/map/MapElement.h"

class CWildThingEntity;
class CWildThingTemplateEntity;

namespace game {

class CWildElement : public CMapElement {
public:
    static constexpr int kFadeMs = 1000;

    CWildElement(const CMapElementEntity& record, CGameMap* map);
    ~CWildElement() override;

    // Registers the maker for "WILD"; false when one is registered.
    static bool Register();

    void OnDefaultClick(EEventScheduling stage) override;
    void Draw(float originX, float originY, float zoom, TDrawLayer layer) override;
    std::uint32_t GetOccupancyFlags() const override { return drawPriority == 2 ? 70u : 6u; }
    void Update(int elapsedMs) override;
    void LoadSprite() override;
    void UnloadSprite() override;
    void Purify() override {}

    void TakeHit();
    int GetHitsTaken() const;
    int GetHitPoints() const;
    bool IsRemoved() const { return m_removed; }
    bool IsLightningPlaying() const { return m_lightningPlaying; }
    int GetFadeCountdown() const { return m_fadeCountdown; }

private:
    const CWildThingTemplateEntity* m_template = nullptr;
    bool m_removed = false;
    int m_fadeCountdown = 0;
    int m_taps = 0;
    std::unique_ptr<SpritePlayer> m_lightningBack;
    std::unique_ptr<SpritePlayer> m_lightningFront;
    bool m_lightningPlaying = false;
};

}  // namespace game
