/*
 * Shows one mine's upgrade window and keeps it in step with the mine's record. Resume and suspend
 * switch the highlight and the window together, updates copy changes of progress and availability
 * into the window, and both of its answers end in a deferred pop.
 */
#include "game/states/GS_MineralUpgradeState.h"

#include "datarecords/entities/gen/CMineralSourceEntity.h"
#include "game/gui/BuildingUpgradeGui.h"
#include "game/gui/GUIStack.h"
#include "game/map/MineralSource.h"

namespace game {

namespace {

int LevelOf(const CMineralSource& mine) {
    return mine.Record().GetUpgradeLevel();
}

}  // namespace

// If the upgrade is available at opening, the window is built that way and the later row switch is
// skipped. The level passed is the next one: a mine at level 1 passes 2.
GS_MineralUpgradeState::GS_MineralUpgradeState(Session& session, CMineralSource& mine)
    : m_mine(mine), m_rowsRefreshed(mine.IsUpgradeAvailable()) {
    m_window = std::make_unique<BuildingUpgradeGui>(
        session, mine.GetTemplateEntity(), kUpgradeRows, mine.IsUpgradeAvailable(), LevelOf(mine) + 1,
        [this](const CMineralSourceUpgradeEntity* data) { OnUpgrade(data); }, [this] { OnClose(); });
    m_window->SetProgress(mine.Record().GetUpgradeProgress());
}

// Clears the highlight and takes the window off the stack before the member is deleted; it still
// uses the mine, and is harmless after an earlier suspend.
GS_MineralUpgradeState::~GS_MineralUpgradeState() {
    SuspendState();
}

void GS_MineralUpgradeState::ResumeState() {
    CompositeGameState::ResumeState();
    m_mine.SetHighlightMode(1);
    if (!GUIStack::GetInstance()->Contains(m_window.get())) GUIStack::GetInstance()->AddGui(m_window.get());
}

void GS_MineralUpgradeState::SuspendState() {
    CompositeGameState::SuspendState();
    m_mine.SetHighlightMode(0);
    if (GUIStack::HasInstance() && GUIStack::GetInstance()->Contains(m_window.get()))
        GUIStack::GetInstance()->RemoveGui(m_window.get());
}

void GS_MineralUpgradeState::UpdateState() {
    CompositeGameState::UpdateState();
    const std::int32_t progress = m_mine.Record().GetUpgradeProgress();
    // The shown value starts at 0, so a mine opened at progress 3 gets 3 set once more on the
    // first update, then only changes.
    if (progress != m_shownProgress) {
        m_window->SetProgress(progress);
        m_shownProgress = progress;
    }
    if (!m_rowsRefreshed && m_mine.IsUpgradeAvailable()) {
        m_window->SetRowStates(LevelOf(m_mine) + 1);
        m_rowsRefreshed = true;
    }
}

void GS_MineralUpgradeState::OnUpgrade(const CMineralSourceUpgradeEntity* data) {
    m_mine.ApplyUpgradeData(data, true);
    PopState(true);
}

void GS_MineralUpgradeState::OnClose() {
    PopState(true);
}

}  // namespace game
