#pragma once
// GS_PopupState: one generic popup (CPopupGui) shown as a sub-state of the
// current map state, so the tool underneath takes no input until the player
// answers. Its handlers run the caller's callback and then pop the state;
// every resume opens the popup again. Main thread only.

#include <cstdint>
#include <functional>
#include <string>

#include "game/gui/PopupGui.h"
#include "game/gui/PopupManager.h"
#include "game/states/InputGameState.h"

namespace game {

class IGameHost;

class GS_PopupState : public InputGameState {
public:
    using Callback = std::function<void()>;

    // Kinds.
    static constexpr int kSimple = 2, kReward = 3, kWithButtons = 4;

    // Each pushes a new popup state on the current game state of `host`
    // (CompositeGameState::PushSubState with push flag 0, under the current
    // sub-state); nothing without a current state or when it is not a
    // composite state. The new state, or null.
    static GS_PopupState* Push(IGameHost& host, const std::string& text, bool cancelCurrent,
                               Callback callback, int shareValue);
    static GS_PopupState* PushReward(IGameHost& host, const std::string& text, int rewardAmount,
                                     bool rewardInRubies, bool cancelCurrent, Callback callback,
                                     int shareValue);
    static GS_PopupState* PushWithButtons(IGameHost& host, bool cancelCurrent, int popupType,
                                          const std::string& text, Callback first, Callback second,
                                          bool opaque, bool backKeyTakesSecond, int order,
                                          const std::string& firstCaption, const std::string& secondCaption,
                                          int shareValue, int rewardKind, int rewardAmount);

    // Closes its popup when still open; the manager takes its popups off the
    // window stack.
    ~GS_PopupState() override;

    // Opens the popup of its kind.
    void ResumeState() override;
    void SuspendState() override {}
    void UpdateState() override {}
    void RenderState() override {}
    bool CanBeCancelled(bool force) override { return force; }

    // The first callback (when set), then a deferred pop.
    void OnOk();
    // The second callback (when set), then a deferred pop.
    void OnCancel();

    int GetKind() const { return m_kind; }
    const std::string& GetText() const { return m_text; }
    // The popup last opened while it is open; else null.
    CPopupGui* GetOpenPopup() const;

private:
    GS_PopupState() = default;
    static GS_PopupState* PushNew(IGameHost& host, GS_PopupState* state, bool cancelCurrent);

    CPopupManager<CPopupGui> m_popupManager;
    std::string m_text;
    std::string m_secondCaption;
    std::string m_firstCaption;
    int m_rewardAmount = 0;
    bool m_rewardInRubies = false;
    Callback m_firstCallback;
    Callback m_secondCallback;
    int m_kind = 0;
    int m_rewardKind = 0;
    int m_shareValue = 0;
    CPopupGui* m_popup = nullptr;  // the stack's; checked against the manager
    int m_popupType = 0;
    int m_popupRewardAmount = 0;
    int m_order = 5;
    bool m_backKeyTakesSecond = false;
    bool m_opaque = false;
};

}  // namespace game
