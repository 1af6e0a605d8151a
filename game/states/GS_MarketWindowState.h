#pragma once
// GS_MarketWindowState: the state that holds the shop window. While it is
// current the window is on the window stack and the stay is timed in the
// "marketSession" tracking session: every stay, from resume to suspend,
// sends one event 13041 with its whole seconds (never 0). A chosen item and
// the window's closing go to the opener's callbacks, then the state pops
// itself. While the window waits for the online store the busy overlay
// (GS_BusyOverlay, "STR_POP_CONNECTING", mode 0) stands over it; the shop's resume and suspend then do
// nothing, so the window stays and the waiting time is counted into the stay.

#include <cstdint>
#include <functional>
#include <memory>

#include "game/states/InputGameState.h"

class CMarketPriceEntity;

namespace game {

class GS_BusyOverlay;
class IShopWindow;

namespace common {
class TrackingSession;
}

class GS_MarketWindowState : public InputGameState {
public:
    using ItemChosen = std::function<void(std::uint32_t templateId, int category, CMarketPriceEntity* price)>;
    using Closed = std::function<void()>;

    static constexpr const char* kSessionName = "marketSession";
    static constexpr int kStayEvent = 13041;
    static constexpr const char* kWaitingText = "STR_POP_CONNECTING";

    // Rebuilds the tab list and makes the window (not shown yet) with the
    // session's shop window factory.
    GS_MarketWindowState(Session& session, int category, ItemChosen onItemChosen, Closed onClosed,
                         std::uint8_t flag, int origin, int requiredAmount, int guidedItem);
    // The window leaves the stack before it is deleted.
    ~GS_MarketWindowState() override;

    void ResumeState() override;
    void SuspendState() override;
    void UpdateState() override;
    void RenderState() override {}

    void GuideToItem(int templateId);

    // The window's callbacks.
    void OnItemChosen(std::uint32_t templateId, int category, CMarketPriceEntity* price);
    void OnClosed();
    void OnWaiting(bool show);

    IShopWindow* GetWindow() const { return m_window.get(); }
    GS_BusyOverlay* GetWaitingState() const { return m_waitingState; }
    bool IsWaiting() const { return m_isWaiting; }

private:
    ItemChosen m_onItemChosen;
    Closed m_onClosed;
    std::unique_ptr<IShopWindow> m_window;
    GS_BusyOverlay* m_waitingState = nullptr;  // its machine's
    bool m_isWaiting = false;
    common::TrackingSession* m_session = nullptr;
    std::uint32_t m_lastTime = 0;
};

}  // namespace game
