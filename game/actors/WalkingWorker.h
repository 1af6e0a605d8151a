#pragma once
// CWalkingWorker: a worker that walks the town's paths between its home and
// the elements its kind chooses. It fades in when it sets out and out when
// it goes inside, keeps its target's worker count, and runs three states
// (walking, at target, leaving) once per map update. The kinds decide where
// to go, what an arrival does and when to walk on (the six pure calls).

#include <cstdint>
#include <memory>
#include <string>
#include <utility>

#include "game/map/PathWalker.h"
#include "game/map/Worker.h"

namespace game {

class CGameMap;
class CMapElement;

class CWalkingWorker : public CWorker {
public:
    // Worker kinds.
    static constexpr int kDwarf = 0;
    static constexpr int kCitizen = 6;
    // States.
    static constexpr int kWalking = 0;
    static constexpr int kAtTarget = 1;
    static constexpr int kLeaving = 2;
    // The flag walkers leave in the occupancy grid.
    static constexpr std::uint32_t kWalkerFlag = 0x08;
    // No new path for this long after one was not found.
    static constexpr int kRetryMs = 5000;
    // Alpha per second of a fade.
    static constexpr int kFadePerSecond = 500;
    // Element changes of OnElementRemoved.
    static constexpr int kElementMoved = 0;
    static constexpr int kElementRemoved = 1;

    // Starts at target on the home's door tile ((0, 0) without a home),
    // hidden and not called out; walks at `speed` x 0.8 up to 1.2 (one draw)
    // map pixels per second. `map` must outlive the worker.
    CWalkingWorker(CGameMap& map, const CMapElement* home, int kind, float roadFactor, std::string spriteFile,
                   float speed);
    ~CWalkingWorker() override;

    std::pair<int, int> GetColumnAndRow() const override;
    bool IsLoaded() const override;
    // The sprite player from the sprite file, its walk animation, alpha 0.
    void Load() override;
    void Unload() override;
    bool TryCallOut(int homeId) override;
    void Update(int elapsedMs) override;
    bool IsFinished() const override { return m_gone; }
    void SetSpeedFactor(float factor) override { m_walker.SetSpeedFactor(factor); }
    // A move of the target or the home sends it home; a removed home makes
    // a counted worker leave and an uncounted one forget it.
    void OnElementRemoved(int event, CMapElement* element) override;
    // The target is told the worker is gone and counts one worker fewer.
    void AbandonTarget() override;
    bool IsAtTarget() const override { return m_state == kAtTarget; }
    void PlaceAt(int column, int row) override;
    void WalkToTarget() override;

    // Goes away for good: fades out, then the map deletes it.
    virtual void Leave();
    // True when it sets out for `element`.
    bool GoTo(CMapElement* element);
    void ReleaseTarget();
    void ReturnHome();
    void SetAnimBase(int firstAnimation);
    void UpdateWalkAnim();
    void ChangeSprite(const std::string& file);

    int GetState() const { return m_state; }
    bool IsVisible() const { return m_visible; }
    bool IsReadyToLeave() const { return m_readyToLeave; }
    bool IsUncounted() const { return m_uncounted; }
    int GetRetryMs() const { return m_retryMs; }
    int GetAnimBase() const { return m_animBase; }
    int GetLastDirection() const { return m_lastDirection; }
    std::uint32_t GetLastTypeCode() const { return m_lastTypeCode; }
    const std::string& GetSpriteFile() const { return m_spriteFile; }
    // The sprite's alpha; 0 while not loaded.
    int GetAlpha() const;
    const CPathWalker& GetWalker() const { return m_walker; }

protected:
    // What the kinds decide.
    virtual CMapElement* ChooseTarget() = 0;
    virtual void OnReachTarget(CMapElement& element) = 0;
    virtual bool CanLeaveTarget() = 0;
    virtual void UpdateActivity(int elapsedMs) = 0;
    virtual bool CanBeCalledOut() = 0;
    virtual void ResetActivity() = 0;

    CGameMap& GetMap() const { return m_map; }
    // The elements by id; null when gone.
    CMapElement* GetHome() const;
    CMapElement* GetTarget() const;
    // The sprite player while loaded.
    SpritePlayer* GetSpritePlayer() const { return GetSprite(); }
    // One worker fewer at the target (never below 0) for a counted worker.
    void LowerTargetCount(CMapElement* target) const;
    // The walker stands at the element's door.
    void PlaceAtDoor(const CMapElement& element);

    bool m_readyToLeave = false;
    std::uint32_t m_lastTypeCode = 0;
    bool m_visible = false;
    bool m_uncounted = false;
    int m_lastDirection = CPathWalker::kRowsIncreasing;
    int m_state = kAtTarget;
    bool m_gone = false;

private:
    void SyncTile();

    CGameMap& m_map;
    CPathWalker m_walker;
    int m_animBase = 0;
    std::string m_spriteFile;
    int m_retryMs = 0;
};

// The map element's door tile: the tile in front of the middle of its front edge.
std::pair<int, int> DoorTile(const CMapElement& element);

}  // namespace game
