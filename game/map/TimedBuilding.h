#pragma once
// CTimedBuilding: the common part of the buildings that pay one fixed
// reward on a timer (community buildings and time-based buildings). Built
// in steps first, it then produces: once more whole seconds of the game
// clock than its production time have passed since the stored start it is
// ready, and a collection pays the reward and the experience and restarts
// the timer. Start, state and construction step live in the saved record
// (a "COMM" record or one derived from it), so a loaded town resumes every
// timer. A building hosting a minigame opens the launcher instead of paying.

#include <cstdint>
#include <memory>

#include "game/map/Constructable.h"

class CBuildingTemplateEntity;
class CCommunityBuildingEntity;

namespace game {

struct Session;

class CTimedBuilding : public CConstructable {
public:
    static constexpr int kStatusReady = 0;
    static constexpr int kStatusMinigame = 39;
    static constexpr int kCollectQuestEvent = 2;
    static constexpr int kSpellFinishConstruction = 1;
    static constexpr int kSpellSpeedProduction = 3;

    // `record` must be a "COMM" record or one of its kind.
    CTimedBuilding(const CMapElementEntity& record, CGameMap* map);
    ~CTimedBuilding() override;

    void Draw(float originX, float originY, float zoom, TDrawLayer layer) override;
    void Update(int elapsedMs) override;
    bool CanReceiveSpell(int spell) const override;
    void ReceiveSpell(int spell) override;
    void LoadSprite() override;
    _ProgressInfo GetProgressInfo() const override;
    // Nothing while in construction.
    void CollectMeInstantly(ECollectSpecialAction action) override;
    int GetTemplateType() const override;
    void ResetTimeStampsToNow() override;
    int GetConstructionStep() const override;
    void IncreaseCostructionStep() override;
    int GetBuildClicks() const override;

    // The state as each kind defines it; 0 producing, 1 ready.
    virtual void SetState(int state) = 0;
    int GetState() const { return m_state; }
    double GetProductionStart() const;
    void SetProductionStart(double seconds);
    // Whole seconds of the game clock since the start (0 while it lies ahead).
    std::int64_t GetElapsedSeconds() const;
    int GetProductionMinutes() const;
    int GetRewardKind() const { return RewardKind(); }
    int GetRewardAmount() const { return RewardAmount(); }
    const CBuildingTemplateEntity* GetBuildingTemplate() const;
    MinigameLaunch GetMinigameLaunch() const override;

protected:
    virtual int RewardKind() const = 0;
    virtual int RewardAmount() const = 0;
    // Writes the state into the record and the mirror, nothing else.
    void WriteState(int state);
    // The minigame launcher, when it may open.
    void OpenMinigameLauncher();
    // The collect tap's stage 1: one energy (none for `free`), the tracking
    // event; false (nothing spent, the click dropped) without energy.
    bool StartCollectTap(bool free);
    CCommunityBuildingEntity& Record();
    const CCommunityBuildingEntity& Record() const;

private:
    int m_state = 0;
    // Where the production animation stands over the building.
    kesto::core::Vector2f m_animationOffset = kesto::core::Vector2f(0.0f, 0.0f);
};

// Seconds since `start` on the game clock at `now`: the start's whole
// seconds (none for a start below 1, not a number or past 64 bits); 0 when it
// lies after `now`.
std::int64_t ElapsedSince(double start, std::int64_t now);
// While the player's first-play tutorial runs, as the session's player says.
bool IsTownTutorialRunning(const Session& session);
// The production animation a building template names, placed by rectangle
// 0 of frame 0 of the building's own sprite `own` (written to `offset`);
// null when the template names none or its file gives no sprite.
std::unique_ptr<SpritePlayer> LoadProductionAnimation(const CBuildingTemplateEntity& t,
                                                      const SpritePlayer* own, kesto::core::Vector2f& offset);
// Draws the animation over the building at the offset.
void DrawProductionAnimation(const CVisualMapObject& building, SpritePlayer& animation,
                             const kesto::core::Vector2f& offset, float originX, float originY, float zoom);

}  // namespace game
