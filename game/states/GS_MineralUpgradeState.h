#pragma once
// GS_MineralUpgradeState: the mine upgrade window for one mine, over the
// town. While it is current the mine pulses and the window shows; every
// frame the window's progress bar follows the mine's deliveries, and an
// upgrade that finishes while the window is open switches its rows once.
// A paid upgrade is applied to the mine and ends the state, as the
// window's close does.

#include <cstdint>
#include <memory>

#include "game/states/CompositeGameState.h"

class CMineralSourceUpgradeEntity;

namespace game {

class BuildingUpgradeGui;
class CMineralSource;

class GS_MineralUpgradeState : public CompositeGameState {
public:
    static constexpr int kUpgradeRows = 3;

    // `mine` (not owned) outlives the state; the window answers through `session`.
    GS_MineralUpgradeState(Session& session, CMineralSource& mine);
    ~GS_MineralUpgradeState() override;

    void ResumeState() override;
    void SuspendState() override;
    void UpdateState() override;

    // The window's upgrade: the chosen level's data.
    void OnUpgrade(const CMineralSourceUpgradeEntity* data);
    void OnClose();

    CMineralSource& GetMine() const { return m_mine; }
    BuildingUpgradeGui& GetWindow() const { return *m_window; }

private:
    CMineralSource& m_mine;
    std::unique_ptr<BuildingUpgradeGui> m_window;
    bool m_rowsRefreshed;
    std::int32_t m_shownProgress = 0;
};

}  // namespace game
