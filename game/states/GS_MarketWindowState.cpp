/*
 * Opens the shop window for a caller and passes the player's choice back. The constructor binds
 * the window's callbacks to this object; resuming shows the window and starts the timing, updates
 * add the time that passes, and suspending reports the stay and takes the window off. The waiting
 * flag links OnWaiting to resume and suspend, so that covering the shop with the overlay does not
 * count as leaving it.
 */
#include "game/states/GS_MarketWindowState.h"

#include <utility>

#include "game/contracts/GameHost.h"
#include "game/contracts/PopupServices.h"
#include "game/contracts/Session.h"
#include "game/core/framework/GameClock.h"
#include "game/core/framework/StringMgr.h"
#include "game/core/graphics/LevelRecord.h"
#include "game/gui/GUIStack.h"
#include "game/gui/Gui.h"
#include "game/market/MarketCategory.h"
#include "game/onlinecore/SessionTrackingMgr.h"
#include "game/states/GS_BusyOverlay.h"
#include "game/states/GameStateMachine.h"

namespace game {

namespace {

// The tablet test comes first, so a wide tablet still gets kTablet; the width only tells the two
// phone layouts apart.
int ShopLayout(const IGameHost& host) {
    if (host.GetScreenType() == kScreenTablet) return ShopWindowLayouts::kTablet;
    return host.IsWideScreen() ? ShopWindowLayouts::kWidePhone : ShopWindowLayouts::kPhone;
}

}  // namespace

GS_MarketWindowState::GS_MarketWindowState(Session& session, int category, ItemChosen onItemChosen,
                                           Closed onClosed, std::uint8_t flag, int origin, int requiredAmount,
                                           int guidedItem)
    : m_onItemChosen(std::move(onItemChosen)), m_onClosed(std::move(onClosed)) {
    // The tab list has to be rebuilt before GetMarketCategories hands it to the factory below.
    BuildMarketCategories();
    ShopWindowCallbacks callbacks;
    callbacks.itemChosen = [this](std::uint32_t id, int value, CMarketPriceEntity* price) {
        OnItemChosen(id, value, price);
    };
    callbacks.closed = [this] { OnClosed(); };
    callbacks.waiting = [this](bool show) { OnWaiting(show); };
    ShopWindowArgs args;
    args.layout = ShopLayout(session.gameHost);
    args.category = category;
    args.flag = flag;
    args.origin = origin;
    args.requiredAmount = requiredAmount;
    args.guidedItem = guidedItem;
    m_window =
        session.shopWindowFactory.MakeShopWindow(session, GetMarketCategories(), std::move(callbacks), args);
}

// The window's callbacks point at this object, so the window is destroyed before the opener's
// callbacks are cleared. The stack is checked first because a suspend may already have removed the
// window, or the stack may be gone.
GS_MarketWindowState::~GS_MarketWindowState() {
    CGui* window = m_window != nullptr ? m_window->GetWindow() : nullptr;
    if (window != nullptr && GUIStack::HasInstance() && GUIStack::GetInstance()->Contains(window)) {
        GUIStack::GetInstance()->RemoveGui(window);
    }
    m_window.reset();
    m_onItemChosen = nullptr;
    m_onClosed = nullptr;
}

void GS_MarketWindowState::GuideToItem(int templateId) {
    if (m_window != nullptr) m_window->GuideToItem(templateId);
}

void GS_MarketWindowState::ResumeState() {
    if (m_isWaiting) return;
    m_lastTime = static_cast<std::uint32_t>(GetSession().clock.GetGameTime());
    if (common::SessionTrackingMgr* sessions = common::SessionTrackingMgr::GetInstance()) {
        m_session = sessions->FindSession(kSessionName);
        if (m_session == nullptr) m_session = sessions->GetOrCreateSession(kSessionName);
    }
    if (m_session != nullptr) m_session->Start();
    if (CGui* window = m_window->GetWindow()) GUIStack::GetInstance()->AddGui(window);
}

void GS_MarketWindowState::UpdateState() {
    const auto now = static_cast<std::uint32_t>(GetSession().clock.GetGameTime());
    // The unsigned subtraction stays right when the 32-bit time wraps: from 4294967290 to 5 it
    // gives 11.
    if (m_session != nullptr) m_session->AddTime(static_cast<float>(now - m_lastTime));
    m_lastTime = now;
}

void GS_MarketWindowState::SuspendState() {
    if (m_isWaiting) return;
    // The cast drops the fraction: 12.9 is sent as 12, while 0.4, or a missing session, becomes 0
    // and is sent as 1.
    int seconds = m_session != nullptr ? static_cast<int>(m_session->GetTime()) : 0;
    if (seconds == 0) seconds = 1;
    GetSession().popupServices.SendTrackingEvent(kStayEvent, {seconds, GetTrackingLevelValue()});
    CGui* window = m_window->GetWindow();
    if (window != nullptr && GUIStack::HasInstance() && GUIStack::GetInstance()->Contains(window)) {
        GUIStack::GetInstance()->RemoveGui(window);
    }
}

// The opener hears of the choice before the state goes. The pop is deferred, so the window making
// this call is not torn down under it.
void GS_MarketWindowState::OnItemChosen(std::uint32_t templateId, int category, CMarketPriceEntity* price) {
    if (m_onItemChosen) m_onItemChosen(templateId, category, price);
    PopState(true);
}

void GS_MarketWindowState::OnClosed() {
    if (m_onClosed) m_onClosed();
    PopState(true);
}

void GS_MarketWindowState::OnWaiting(bool show) {
    if (show) {
        // A repeated request keeps the overlay already shown, and without a machine there is
        // nothing to push it on.
        if (m_waitingState != nullptr || GetMachine() == nullptr) return;
        const StringMgr* texts = StringMgr::GetInstance();
        m_waitingState = new GS_BusyOverlay(
            texts != nullptr ? texts->GetString(kesto::String(kWaitingText)) : std::string(kWaitingText), 0);
        // Set before the push, so a suspend caused by it already finds the flag.
        m_isWaiting = true;
        GetMachine()->PushState(m_waitingState);
        return;
    }
    if (m_waitingState == nullptr) return;
    m_waitingState->Close();
    // The machine owns the overlay, so the pointer is only forgotten here and the next wait makes
    // a new one.
    m_waitingState = nullptr;
    m_isWaiting = false;
}

}  // namespace game
