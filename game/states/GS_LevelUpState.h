#pragma once
// GS_LevelUpState: the level-up window over the current map state, with up
// to three shop items the reached level unlocks. It is queued under the
// current sub-state (PushSubState(state, false, 0, false)) and shows its
// window 2000 ms of frames after it first became current; time under
// another sub-state does not count. The state owns its window: made on the
// first resume, put back on the stack on later ones, taken off on a suspend
// and deleted with the state. OK runs the owner's callback (the quests'
// refresh) and pops the state. Main thread only.

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "game/states/InputGameState.h"

class CTemplateEntity;

namespace game {

class CLevelUpGui;
class IGameHost;

// A price of a shop item: money kind (0 coins, 1 rubies) and amount.
struct LevelUpPrice {
    int kind = 0;
    int amount = 0;
};

// An item's place among the unlocked items: the largest price seen, where a
// price counts only when it is larger (as unsigned 64-bit) than the priority
// so far; rubies add 1000000000; other kinds are skipped.
std::uint64_t LevelUpPriority(const std::vector<LevelUpPrice>& prices);

// The candidates with their prices, in order: at most three, largest
// priority first (ties keep the first); avatars and items without a price
// never.
std::vector<const CTemplateEntity*> ChooseLevelUpItems(
    const std::vector<std::pair<const CTemplateEntity*, std::vector<LevelUpPrice>>>& candidates);

class GS_LevelUpState : public InputGameState {
public:
    static constexpr std::int32_t kShowDelayMs = 2000;
    static constexpr int kItemValue = 22;

    // Pushes a new state for `level` on the host's current composite state;
    // nothing without one. The new state, or null.
    static GS_LevelUpState* Push(IGameHost& host, int level, std::function<void()> onOk);

    // The unlocked items come from the shop on sale now (none without one).
    GS_LevelUpState(int level, std::function<void()> onOk);
    // Takes the window off the stack and deletes it.
    ~GS_LevelUpState() override;

    void ResumeState() override;
    void SuspendState() override;
    void UpdateState() override;
    void RenderState() override {}
    bool CanBeCancelled(bool) override { return false; }

    // The window's OK: the callback, then a deferred pop.
    void OnOk();

    int GetLevel() const { return m_level; }
    bool IsShown() const { return m_shown; }
    CLevelUpGui* GetWindow() const { return m_window.get(); }
    const std::vector<const CTemplateEntity*>& GetUnlocked() const { return m_unlocked; }

private:
    std::unique_ptr<CLevelUpGui> m_window;
    int m_level;
    std::int32_t m_showDelay = kShowDelayMs;
    bool m_shown = false;
    std::vector<const CTemplateEntity*> m_unlocked;
    std::function<void()> m_onOk;
};

}  // namespace game
