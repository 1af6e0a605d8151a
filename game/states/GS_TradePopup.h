#pragma once
// GS_TradePopup: the trade popup window as a sub-state of the current map
// state (the first arrival of a special item). The state owns its window:
// shown while current, taken off the window stack while covered. Each button
// runs the caller's callback and pops the state. Main thread only.

#include <functional>
#include <memory>

#include "game/contracts/TradePopup.h"
#include "game/states/InputGameState.h"

namespace game {

class CGui;

class GS_TradePopup : public InputGameState {
public:
    using Callback = std::function<void()>;

    // The window comes from `maker` (the session's), now: the state is made
    // before it is pushed.
    GS_TradePopup(ITradePopupMaker& maker, Callback first, Callback second, const TradePopupContent& content);
    // Takes the window off the stack and deletes it.
    ~GS_TradePopup() override;

    void ResumeState() override;
    void SuspendState() override;
    void UpdateState() override {}
    void RenderState() override {}
    bool CanBeCancelled(bool force) override { return force; }

    void OnFirstButton();
    void OnSecondButton();

    // Null when the maker made none.
    CGui* GetPopup() const { return m_popup.get(); }

private:
    std::unique_ptr<CGui> m_popup;
    Callback m_firstCallback;
    Callback m_secondCallback;
};

}  // namespace game
