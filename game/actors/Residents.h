#pragma once
// The residents of the town's homes: citizens, who stroll between
// workplaces, houses, paths and decorations and report their visits; dwarfs,
// who commute between home and the nearest mine; fairies, who tend the
// plants in the look (plain or blond) the fairy manager asks for. Each home
// makes its residents through CreateForHome by its worker type.

#include <memory>
#include <string>

#include "game/actors/WalkingWorker.h"

namespace game {

class CWorkerCitizen : public CWalkingWorker {
public:
    // Activities.
    static constexpr int kAtHome = 0;
    static constexpr int kToWorkplace = 1;
    static constexpr int kToHouse = 2;
    static constexpr int kInHouse = 3;
    static constexpr int kLeavingHouse = 4;
    static constexpr int kToPathOrDecoration = 5;
    static constexpr int kGoingHome = 6;
    static constexpr int kSpeed = 80;

    // A random look; arrivals are reported.
    CWorkerCitizen(CGameMap& map, const CMapElement* home);
    CWorkerCitizen(CGameMap& map, const CMapElement* home, std::string spriteFile, bool countsVisits);

    static const char* GetPortraitSpriteFile();
    // 0 to 7, one draw.
    static int GetRandomPortraitFrame();
    // The look of a citizen, one fraction draw.
    static std::string RandomSpriteFile();

    int GetActivity() const { return m_activity; }
    int GetTimerMs() const { return m_timerMs; }

protected:
    CMapElement* ChooseTarget() override;
    void OnReachTarget(CMapElement& element) override;
    bool CanLeaveTarget() override;
    void UpdateActivity(int elapsedMs) override;
    bool CanBeCalledOut() override;
    void ResetActivity() override;

    int m_activity = kAtHome;
    int m_timerMs = 0;

private:
    bool m_countsVisits;
};

class CWorkerDwarf : public CWalkingWorker {
public:
    static constexpr int kFromMine = 0;
    static constexpr int kResting = 1;
    static constexpr int kSpeed = 120;
    static constexpr const char* kSprite = "population/worker_dwarf.bsprite";

    CWorkerDwarf(CGameMap& map, const CMapElement* home);
    int GetActivity() const { return m_activity; }

protected:
    CMapElement* ChooseTarget() override;
    void OnReachTarget(CMapElement& element) override;
    bool CanLeaveTarget() override;
    void UpdateActivity(int elapsedMs) override { m_timerMs += elapsedMs; }
    bool CanBeCalledOut() override;
    void ResetActivity() override;

private:
    int m_activity = kResting;
    int m_timerMs = 0;
};

class CWorkerFairy : public CWalkingWorker {
public:
    static constexpr int kAtHome = 0;
    static constexpr int kAtPlant = 1;
    static constexpr int kGoingHome = 2;
    static constexpr int kSpeed = 120;
    static constexpr const char* kPlainSprite = "population/worker_fairy.bsprite";
    static constexpr const char* kBlondSprite = "population/worker_fairy_blond.bsprite";

    CWorkerFairy(CGameMap& map, const CMapElement* home);
    int GetActivity() const { return m_activity; }
    bool IsPulse() const { return m_pulse; }

    // Moves are ignored; a removed home or target as the fairy sees it.
    void OnElementRemoved(int event, CMapElement* element) override;
    // Hides and lets its plant go, but stays on the map.
    void Leave() override;

protected:
    CMapElement* ChooseTarget() override;
    void OnReachTarget(CMapElement& element) override;
    bool CanLeaveTarget() override;
    void UpdateActivity(int elapsedMs) override;
    bool CanBeCalledOut() override;
    void ResetActivity() override;

private:
    // The look the fairy manager asks for.
    void RefreshLook();

    int m_activity = kAtHome;
    int m_timerMs = 0;
    bool m_pulse = false;
};

// The resident of a home of `workerType`: 0, 1 or 5 a dwarf, 2, 3 or 4 a
// fairy (counted with the fairy manager first), 6 a citizen; null otherwise.
std::unique_ptr<CWalkingWorker> CreateForHome(CGameMap& map, const CMapElement& home, int workerType);

}  // namespace game
