/*
 * Shows the inventory window and carries out what the player picks in it. Placing an item or using
 * a spell first leaves this state, then works through the session, so that any tool lands on the
 * town's sub-stack. Items go out through RemoveOneItem, either at once for spells with an
 * immediate effect or from a callback handed to a tool. A shop request hides the window and pushes
 * a buy state without calling Leave.
 */
#include "game/states/GS_Inventory.h"

#include <memory>
#include <utility>

#include "datarecords/entities/AchievementManager.h"
#include "datarecords/entities/TemplateManager.h"
#include "game/contracts/AdBanner.h"
#include "game/contracts/BuildingActions.h"
#include "game/contracts/ItemWindows.h"
#include "game/contracts/PopupServices.h"
#include "game/contracts/Purse.h"
#include "game/contracts/Session.h"
#include "game/contracts/TownPlayer.h"
#include "game/contracts/TownWindows.h"
#include "game/core/graphics/LevelRecord.h"
#include "game/gui/GUIStack.h"
#include "game/map/GameMap.h"
#include "game/map/MapElement.h"
#include "game/states/CompositeGameState.h"
#include "game/states/GS_BuyElementState.h"
#include "game/states/GS_PutMapElement.h"
#include "game/states/GS_Shire.h"
#include "game/states/GameStateMachine.h"
#include "game/states/MapTools.h"

namespace game {

namespace {

// The town's map state: the game's current state, when it takes sub-states.
CompositeGameState* TownMapState(Session& session) {
    return dynamic_cast<CompositeGameState*>(CurrentStateOf(session.gameHost));
}

// Takes ownership of `state` in every case: it is deleted when there is no town to take it, so
// callers can pass a new object without checking first.
void PushOnTown(Session& session, GameState* state) {
    CompositeGameState* town = TownMapState(session);
    if (town == nullptr) {
        delete state;
        return;
    }
    town->PushSubState(state, true, 0, false);
}

void TrackSpell(Session& session) {
    session.popupServices.SendTrackingEvent(GS_Inventory::kSpellEvent,
                                            {GS_Inventory::kSpellEventCode, 0, GetTrackingLevelValue()});
}

void RemoveOneItem(Session& session, int templateId) {
    session.purse.Apply(
        {.reason = PurseReason::kSpend, .entry = PurseEntry::kInventoryItem, .amount = -1, .id = templateId});
}

}  // namespace

GS_Inventory::GS_Inventory(int guidedItem, int tab) : m_guidedItem(guidedItem), m_tab(tab) {}

void GS_Inventory::MakeWindow() {
    // Later resumes reuse the window, so its callbacks are set up once.
    if (m_window != nullptr) return;
    Session& session = GetSession();
    InventoryWindowCallbacks callbacks;
    callbacks.closed = [this] { OnWindowClosed(); };
    callbacks.shopRequested = [this](int amount) { OnShopRequested(amount); };
    callbacks.placeItem = [this](int templateId) { OnPlaceItem(templateId); };
    callbacks.useSpell = [this](int spellId, int itemId) { OnUseSpell(spellId, itemId); };
    m_window = session.itemWindows.MakeInventoryWindow(session, std::move(callbacks), m_guidedItem);
    // A negative tab means no choice was made, and the window keeps the tab it starts with.
    if (m_tab >= 0) m_window->SelectTab(m_tab);
}

GS_Inventory::~GS_Inventory() {
    // Ending the state does the same clean-up as suspending it. Running it again after Leave does
    // no harm to the stack, since a window already taken off fails the Contains test.
    SuspendState();
}

void GS_Inventory::ResumeState() {
    MakeWindow();
    CGui* window = m_window->GetWindow();
    // The window may still be on the stack when the state resumes, and it must not be added twice.
    if (window != nullptr && !GUIStack::GetInstance()->Contains(window))
        GUIStack::GetInstance()->AddGui(window);
    // Zero stands for no guided item. Any other value guides the player again on each resume.
    if (m_guidedItem != 0) m_window->GuideToItem(m_guidedItem);
}

void GS_Inventory::SuspendState() {
    // The session is asked for only while the state has a machine, because the destructor also
    // comes through here.
    if (GetMachine() != nullptr) GetSession().adBanner.HideBanner();
    CGui* window = m_window != nullptr ? m_window->GetWindow() : nullptr;
    if (window != nullptr && GUIStack::HasInstance() && GUIStack::GetInstance()->Contains(window))
        GUIStack::GetInstance()->RemoveGui(window);
}

void GS_Inventory::SelectTab(int tab) {
    m_tab = tab;
    if (m_window != nullptr) m_window->SelectTab(tab);
}

void GS_Inventory::Leave() {
    SuspendState();
    PopState(true);
}

void GS_Inventory::OnWindowClosed() {
    Leave();
}

void GS_Inventory::OnShopRequested(int amount) {
    SuspendState();
    GameState* current = CurrentStateOf(GetSession().gameHost);
    auto* host = dynamic_cast<CompositeGameState*>(current);
    if (host == nullptr) return;
    // The amount the window asked for travels on as the buy state's required amount, with 0 as the
    // guided item.
    host->PushSubState(new GS_BuyElementState(0, kShopCategory, 1, kShopOrigin, amount, false), false, 0,
                       true);
}

void GS_Inventory::OnPlaceItem(int templateId) {
    // The session is fetched before Leave because the state must not be used after it has popped
    // itself. What follows needs only this reference and the argument.
    Session& session = GetSession();
    Leave();
    PlaceInventoryItem(session, templateId);
}

void GS_Inventory::OnUseSpell(int spellId, int itemId) {
    Session& session = GetSession();
    Leave();
    SSpellInfo spell;
    // An unknown spell id ends here, before any item is taken from the player.
    if (!session.buildingActions.FindSpell(spellId, spell)) return;
    CGameMap* map = CGameMap::GetInstance();
    switch (spell.kind) {
        case 0:
        case 1:
            // The tool works on after this state has left, so the callback captures the session
            // and the item id but not `this`. The item is used up when the tool runs the callback,
            // not when the tool opens.
            PushOnTown(session, new GS_CastSpellState(session, spellId, [&session, itemId] {
                           ConsumeSpellItem(session, itemId);
                       }));
            if (spell.kind == 0) TrackSpell(session);
            return;
        // Kinds 2 and 3 open no tool, so the effect and the removal of the item happen in the same
        // call.
        case 2:
            if (map != nullptr) map->StartWorkerBoost(spell.workerKind, kBoostFactor);
            ConsumeSpellItem(session, itemId);
            return;
        case 3:
            if (map != nullptr) map->CollectRandomForSpell(spellId, kCollectCount);
            ConsumeSpellItem(session, itemId);
            return;
        case 4:
            // The HUD effect is optional: without a GS_Shire or a HUD it is skipped, and the spell
            // is still cast on the map.
            if (auto* town = dynamic_cast<GS_Shire*>(TownMapState(session))) {
                if (ITownHudWindow* hud = town->GetHud()) hud->PlaySpellEffect(spellId);
            }
            if (map != nullptr) map->CastSpellOnAll(spellId);
            ConsumeSpellItem(session, itemId);
            TrackSpell(session);
            return;
        // A kind not handled above has no effect and leaves the item in the inventory.
        default:
            return;
    }
}

// Needs the session but no inventory state, which lets OnPlaceItem call it after leaving. An id
// that is unknown or has no map template returns before anything is pushed or removed.
void PlaceInventoryItem(Session& session, int templateId) {
    const CTemplateManager* templates = CTemplateManager::GetInstance();
    const std::shared_ptr<CTemplateEntity> t =
        templates != nullptr ? templates->GetItemById(templateId) : nullptr;
    if (t == nullptr || !t->IsMapTemplate()) return;
    // Handed to the tool as a callback, so opening the tool does not yet cost the item. It holds
    // the id by value because it outlives this call.
    auto removeOne = [&session, templateId] { RemoveOneItem(session, templateId); };
    if (t->IsSeedTemplate()) {
        // The table holds the template for the whole game: the tool may keep it.
        PushOnTown(session, new GS_SeedState(session, *t, removeOne));
        return;
    }
    // The new element is owned here until it is moved into the placement state; when none could be
    // made, no tool opens and the item stays.
    std::unique_ptr<CMapElement> element = MakeNewElement(session, *t);
    if (element == nullptr) return;
    PushOnTown(session, PlaceNewElement(session, std::move(element), removeOne, {}, true));
}

void ConsumeSpellItem(Session& session, int itemId) {
    // The item is removed first and does not depend on the achievement; without a table or a
    // matching record only the progress is skipped.
    RemoveOneItem(session, itemId);
    if (const CAchievementEntityManager* achievements = CAchievementEntityManager::GetInstance()) {
        if (const auto a = achievements->FindByItemAndKind(-1, GS_Inventory::kSpellAchievementKind))
            session.townPlayer.AddAchievementProgress(a->GetId(), 1);
    }
}

}  // namespace game
