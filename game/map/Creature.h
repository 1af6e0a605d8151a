#pragma once
// CCreature ("CREA"): an exploration creature closing in on the island's
// centre (the flower, template 459, else the middle of the town). It waits,
// then steps to a neighbouring free cell that keeps it near a ring whose
// radius shrinks by 0.4 cells a second; within 3 cells of the centre the
// exploration is lost. Taps strike it with lightning; its hits are saved,
// and at its template's hit points it dies, fades and tells the town map.

#include <memory>

#include "game/map/MapElement.h"

class CCreatureEntity;
class CCreatureTemplateEntity;

namespace game {

class CCreature : public CMapElement {
public:
    enum EBehaviour { kWaiting = 0, kWalking = 1, kHit = 2, kDying = 3 };
    static constexpr int kFlowerTemplate = 459;
    static constexpr float kLoseDistance = 3.0f;
    static constexpr float kShrinkPerMs = 0.0004f;
    // Animations of the creature sprite.
    static constexpr int kIdleAnim = 0;
    static constexpr int kWalkAnim = 4;
    static constexpr int kHitAnim = 8;

    // `firstExploration`: the player has never recorded the exploration
    // minigame (id 1193); a tap hint is shown then.
    CCreature(const CMapElementEntity& record, CGameMap* map, bool firstExploration);
    ~CCreature() override;

    // Registers the maker for "CREA"; false when one is registered.
    static bool Register();
    // The hit sound of a creature with that many hit points.
    static const char* HitSound(int hitPoints);

    void OnDefaultClick(EEventScheduling stage) override;
    void Draw(float originX, float originY, float zoom, TDrawLayer layer) override;
    void Update(int elapsedMs) override;
    void LoadSprite() override;
    void UnloadSprite() override;

    int GetBehaviour() const { return m_behaviour; }
    int GetHitsTaken() const;
    int GetHitPoints() const;
    int GetPendingHits() const { return m_pendingHits; }
    int GetTaps() const { return m_taps; }
    int GetStepsLeft() const { return m_stepsLeft; }
    int GetCountdown() const { return m_countdown; }
    float GetDistance() const { return m_distance; }
    float GetRingRadius() const { return m_ringRadius; }
    bool IsLightningPlaying() const { return m_lightningPlaying; }
    bool IsFirstExploration() const { return m_firstExploration; }
    // The exploration centre: the flower's tile, else the middle of the town.
    std::pair<int, int> GetCentre() const;

    // The steps of the behaviour, public for the tests that drive them.
    void ChooseNextMove();
    bool TryStep();
    void OnArrived();
    void TakeHit();

private:
    void PlayAnim(int animation, bool loop, bool byDirection);
    void StartLightning();
    void UpdateLightning(int elapsedMs);
    void Walk(int elapsedMs);
    CCreatureEntity& Record();

    const CCreatureTemplateEntity* m_template = nullptr;
    bool m_firstExploration;
    int m_behaviour = kWaiting;
    int m_countdown = 0;
    int m_stepsLeft = 0;
    int m_taps = 0;
    int m_pendingHits = 0;
    std::unique_ptr<SpritePlayer> m_lightningBack;
    std::unique_ptr<SpritePlayer> m_lightningFront;
    bool m_lightningPlaying = false;
    float m_distance = 20.0f;
    float m_ringRadius = 20.0f;
    int m_ringTolerance = 1;
    kesto::core::Vector2f m_hintOffset = kesto::core::Vector2f(0.0f, 0.0f);
};

}  // namespace game
