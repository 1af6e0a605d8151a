/*
 * Runs a purchase from the plant shop window through to the planted seed or the placed element.
 * OnPlantChosen takes the window down and branches on the template: a seed goes into m_plot or to
 * a seed tool, anything else through PlaceElement to a placement tool. The tools are sub-states
 * that report back through OnElementPlaced and OnToolEnded, while m_placing and m_placedCount
 * carry a series from one placement to the next. OnClosed and the branches that start no tool pop
 * the state.
 */
#include "game/states/GS_PlantMarketState.h"

#include <memory>
#include <utility>

#include "datarecords/entities/TemplateManager.h"
#include "datarecords/entities/record/EntityRecordHeader.h"
#include "datarecords/entities/types/CMarketPriceEntity.h"
#include "game/contracts/ItemWindows.h"
#include "game/contracts/MapHost.h"
#include "game/contracts/PopupServices.h"
#include "game/contracts/Purse.h"
#include "game/contracts/Session.h"
#include "game/core/graphics/LevelRecord.h"
#include "game/gui/GUIStack.h"
#include "game/map/MapElement.h"
#include "game/map/Plant.h"
#include "game/prices/MarketPricing.h"
#include "game/states/GS_PutMapElement.h"
#include "game/states/GameStateMachine.h"
#include "game/states/MapTools.h"

namespace game {

namespace {

// Templates of these two types repeat: OnElementPlaced offers another one after each placement.
constexpr std::uint32_t kPlotSeries = MakeEntityTag("PLAT");
constexpr std::uint32_t kPlantSeries = MakeEntityTag("PATT");

void TrackPurchase(Session& session, const CTemplateEntity& t, int amount) {
    session.popupServices.SendTrackingEvent(
        GS_PlantMarketState::kPurchaseEvent,
        {amount, t.GetTrackingItemId(), t.GetTrackingItemType(), GetTrackingLevelValue()});
}

}  // namespace

// The window is only built here; ResumeState puts it on the GUI stack. Its callbacks capture this,
// which holds because m_window belongs to the state. The plot is only pointed to and must outlive
// the state, as the destructor still resets its highlight.
GS_PlantMarketState::GS_PlantMarketState(Session& session, CPlant* plot) : m_plot(plot) {
    PlantShopCallbacks callbacks;
    callbacks.plantChosen = [this](std::uint32_t templateId) { OnPlantChosen(templateId); };
    callbacks.closed = [this] { OnClosed(); };
    m_window = session.itemWindows.MakePlantShopWindow(session, std::move(callbacks),
                                                       session.itemWindows.GetGuidedPlant());
}

GS_PlantMarketState::~GS_PlantMarketState() {
    // The tools reach back into this state: they go first, and their
    // callbacks find it ending.
    m_ending = true;
    GetSubStates().DiscardAllStates();
    SuspendState();
}

void GS_PlantMarketState::ResumeState() {
    CompositeGameState::ResumeState();
    if (m_plot != nullptr) m_plot->SetHighlightMode(1);
    CGui* window = m_window->GetWindow();
    if (window != nullptr && !GUIStack::GetInstance()->Contains(window))
        GUIStack::GetInstance()->AddGui(window);
    // The plots' guidance to the shop has done its work.
    GetSession().questEvents.SetQuestSlotIndicator(0, false);
    GetSession().mapHost.ShowTutorialForCurrentLevel();
}

// The destructor calls this too, perhaps after an ordinary suspend or once the GUI stack is gone,
// hence the HasInstance and Contains tests before the removal.
void GS_PlantMarketState::SuspendState() {
    CompositeGameState::SuspendState();
    if (m_plot != nullptr) m_plot->SetHighlightMode(0);
    CGui* window = m_window != nullptr ? m_window->GetWindow() : nullptr;
    if (window != nullptr && GUIStack::HasInstance() && GUIStack::GetInstance()->Contains(window))
        GUIStack::GetInstance()->RemoveGui(window);
}

void GS_PlantMarketState::OnClosed() {
    PopState(true);
}

void GS_PlantMarketState::OnPlantChosen(std::uint32_t templateId) {
    // The window has done its part: the tools that follow show over the map.
    CGui* window = m_window->GetWindow();
    if (window != nullptr && GUIStack::GetInstance()->Contains(window))
        GUIStack::GetInstance()->RemoveGui(window);
    const CTemplateManager* templates = CTemplateManager::GetInstance();
    const std::shared_ptr<CTemplateEntity> t =
        templates != nullptr ? templates->GetItemById(static_cast<int>(templateId)) : nullptr;
    // The window has closed: a choice that starts no tool ends the shop.
    if (t == nullptr || !t->IsMapTemplate()) {
        PopState(true);
        return;
    }
    if (!t->IsSeedTemplate()) {
        if (!PlaceElement(*t)) PopState(true);
        return;
    }
    Session& session = GetSession();
    if (const std::shared_ptr<CMarketPriceEntity> price = CMarketPricing::FindPriceEntity(t->GetId())) {
        // A price of 0 makes the regular price and its currency count instead. With price 0 and a
        // regular price of 50 in currency 0, amount is 50 and the purchase is tracked; other
        // currencies and amounts below 1 are not.
        const bool main = price->GetPrice() != 0;
        const int currency = main ? price->GetCurrency() : price->GetRegularCurrency();
        const int amount = main ? price->GetPrice() : price->GetRegularPrice();
        if (currency == 0 && amount >= 1) TrackPurchase(session, *t, amount);
    }
    if (m_plot != nullptr && m_plot->GetShownState() == CPlant::kEmpty) {
        m_plot->StartSeeding(t->GetId());
        PopState(true);
        return;
    }
    GetSubStates().PushInLastPosition(new GS_SeedState(session, *t, [this] { OnToolEnded(); }), false);
}

bool GS_PlantMarketState::PlaceElement(const CTemplateEntity& t) {
    std::unique_ptr<CMapElement> element = MakeNewElement(GetSession(), t);
    if (element == nullptr) return false;
    // Set before the push because OnElementPlaced reads it once the tool confirms. Only the
    // address is kept, so the template must stay alive as long as the series runs.
    m_placing = &t;
    GetSubStates().PushInLastPosition(PlaceNewElement(
                                          GetSession(), std::move(element), [this] { OnElementPlaced(); },
                                          [this] { OnToolEnded(); }, false),
                                      false);
    return true;
}

void GS_PlantMarketState::OnElementPlaced() {
    if (m_placing == nullptr) return;
    const CTemplateEntity& t = *m_placing;
    Session& session = GetSession();
    const std::shared_ptr<CMarketPriceEntity> price = CMarketPricing::FindPriceEntity(t.GetId());
    if (price != nullptr) {
        // The first of a series was paid in the window.
        if (m_placedCount > 0) {
            session.purse.Apply({.reason = PurseReason::kBuy,
                                 .entry = PurseEntry::kMoney,
                                 .amount = -price->GetPrice(),
                                 .id = price->GetCurrency()});
        }
        TrackPurchase(session, t, price->GetPrice());
    }
    ++m_placedCount;
    const bool series = t.GetType() == kPlotSeries || t.GetType() == kPlantSeries;
    // With 250 in the purse and a price of 100, the first placement costs nothing here and 250
    // allows a second; that one leaves 150 and allows a third, which leaves 50 and ends the
    // series. An element without a price entry never stops a series for lack of money.
    const bool canPayNext =
        price == nullptr || session.purse.GetMoney(price->GetCurrency()) >= price->GetPrice();
    if (series && canPayNext && PlaceElement(t)) return;
    m_placing = nullptr;
    PopState(true);
}

// The destructor's DiscardAllStates can land here, since a placement tool runs its cancel callback
// when destroyed; m_ending keeps that from popping a state already being destroyed.
void GS_PlantMarketState::OnToolEnded() {
    if (m_ending) return;
    PopState(true);
}

}  // namespace game
