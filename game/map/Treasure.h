#pragma once
// CTreasure ("TREA"): a reward chest of the exploration. A new chest lands,
// stands closed until tapped (or purified), opens and gives its template's
// experience, coins, mana and energy as flying icons, stays open 1000 ms,
// fades over 1000 ms and leaves the map. Its state is saved.

#include "game/map/MapElement.h"

class CTreasureEntity;

namespace game {

class CTreasure : public CMapElement {
public:
    enum EState { kClosed = 0, kLanding = 1, kOpening = 2, kOpened = 3, kFading = 4 };
    static constexpr int kOpenedMs = 1000;
    static constexpr int kFadeMs = 1000;

    CTreasure(const CMapElementEntity& record, CGameMap* map);

    // Registers the maker for "TREA"; false when one is registered.
    static bool Register();

    void OnDefaultClick(EEventScheduling stage) override;
    void OnFirstCreation() override;
    void Update(int elapsedMs) override;
    void LoadSprite() override;
    // A closed or landing chest starts opening, without the sound.
    void Purify() override;

    int GetState() const;
    bool IsOpened() const { return m_opened; }
    int GetPhaseTime() const { return m_phaseTime; }

private:
    void SetState(int state);
    void ApplyAnimation();
    void GiveRewards();
    CTreasureEntity& Record();

    bool m_opened = false;
    int m_phaseTime = 0;
};

}  // namespace game
