#pragma once
// CWorker: a worker walking the town (dwarf miners, fairy gardeners,
// citizens, quest givers) as the town map keeps it: the map owns its
// workers, registers them with the iso layer, loads them, and asks them
// whether they leave home, which element and quest they serve, and tells
// them when an element goes; a finger on a worker reaches it as an
// IMapTouchable. The worker kinds fill in the behaviour; the base answers
// as a worker that serves nothing and minds no touch.

#include <string>
#include <utility>

#include "game/map/Loadable.h"
#include "game/map/TownInput.h"
#include "game/map/VisualMapObject.h"

namespace game {

class CMapElement;

class CWorker : public CVisualMapObject, public ILoadable, public IMapTouchable {
public:
    // Worker kinds the town map tells apart.
    static constexpr int kFairy = 2;

    // `renderer` (not owned) may be null.
    explicit CWorker(CIsoRenderer* renderer) : CVisualMapObject(renderer) {}

    int GetObjectType() const override { return kWorker; }
    // However small its figure is drawn, a finger in the touch square about
    // its anchor hits it (where no object's figure is under the finger).
    bool HitTestTouchSquare(kesto::core::Vector2f point, const kesto::core::Vector2f& origin,
                            float zoom) const override {
        return IsNearAnchor(point, origin, zoom);
    }
    std::pair<int, int> GetColumnAndRow() const override { return m_tile; }

    // ILoadable: the base has nothing to load.
    bool IsLoaded() const override { return m_loaded; }
    void Load() override { m_loaded = true; }
    void Unload() override { m_loaded = false; }

    // True (and the worker marked as called out) when `homeId` is its home,
    // it was not called out before and it is ready to leave.
    virtual bool TryCallOut(int /*homeId*/) { return false; }
    // One frame of its walk; a finished worker has left the map for good.
    virtual void Update(int /*elapsedMs*/) {}
    virtual bool IsFinished() const { return false; }
    // Walking speed relative to its own (the town's worker boost).
    virtual void SetSpeedFactor(float /*factor*/) {}
    // An element left the map (kind 1: removed).
    virtual void OnElementRemoved(int /*kind*/, CMapElement* /*element*/) {}
    // Tells its target element it is gone and lowers its visitor count.
    virtual void AbandonTarget() {}
    virtual bool AmIAssignedToQuest(int /*questId*/) const { return false; }
    virtual bool AmIAssignedToQuest(const std::string& /*questName*/) const { return false; }
    virtual bool IsMinigameWorker() const { return false; }
    // The minigame-worker template id; -1 for none.
    virtual int GetMinigameWorkerTemplateId() const { return -1; }
    // Seconds until a minigame giver offers its game again; 0 once it does
    // (and for a worker that gives none).
    virtual int GetRemainingCooldown() const { return 0; }
    // A quest giver's quest (-1 clears it).
    virtual void SetQuest(int /*questId*/) {}
    // A quest giver released for its quest (off the draw list) lets go of
    // it; one that is then finished leaves the list at the next update.
    virtual void Dismiss() {}
    // Whether it stands at its target element.
    virtual bool IsAtTarget() const { return false; }
    // Stands on the tile at once.
    virtual void PlaceAt(int column, int row) { SetTile(column, row); }
    // Walks to its target element again (the element came back to the map).
    virtual void WalkToTarget() {}

    int GetKind() const { return m_kind; }
    int GetHomeId() const { return m_homeId; }
    int GetTargetId() const { return m_targetId; }
    void SetTargetId(int id) { m_targetId = id; }
    bool IsBlond() const { return m_blond; }
    // The tile it stands on (its path walker's).
    const std::pair<int, int>& GetTile() const { return m_tile; }
    void SetTile(int column, int row) { m_tile = {column, row}; }

protected:
    int m_kind = 0;
    int m_homeId = 0;
    int m_targetId = 0;
    bool m_blond = false;
    std::pair<int, int> m_tile = {0, 0};

private:
    bool m_loaded = false;
};

}  // namespace game
