/*
 * Carries out what the town HUD asks by passing each request on to the running game. Requests
 * about the town look up the current GS_Shire first and, when there is none, return without effect
 * or answer false. Screens over the town are built as states and pushed on its sub-states, while
 * flags and quest strip calls go straight to the Game object. The class keeps nothing but its
 * reference to that Game, so each answer reflects the game at the moment of the call.
 */
#include "game/application/answers/TownHudServices.h"

#include <cstdio>
#include <string>

#include "game/actors/MinigameGiver.h"
#include "game/application/Game.h"
#include "game/application/GameShared.h"
#include "game/application/QuestSideGui.h"
#include "game/contracts/Session.h"
#include "game/core/framework/StringMgr.h"
#include "game/gui/GUIStack.h"
#include "game/gui/InGameMenuGui.h"
#include "game/gui/NativePopupMgr.h"
#include "game/map/GameMap.h"
#include "game/map/House.h"
#include "game/online/notices/BlockGui.h"
#include "game/petroom/GS_Pets.h"
#include "game/player/Player.h"
#include "game/quests/QuestManager.h"
#include "game/states/GS_MoveTool.h"
#include "game/states/GS_Shire.h"
#include "game/states/GameState.h"
#include "game/states/GameStateMachine.h"

// HasInstance is asked before GetInstance, and without a player the account counts as not blocked.
bool GameTownHud::IsAccountBlocked() const {
    const CPlayer* player = CPlayer::HasInstance() ? CPlayer::GetInstance() : nullptr;
    return player != nullptr && player->IsBannedFromSocial();
}

void GameTownHud::ShowBlockWarning() {
    game::sns::CBlockGui::GetInstance().Show(false);
}

void GameTownHud::OpenShop() {
    game::GS_Shire* town = CurrentTown(m_game);
    if (town == nullptr) return;
    game::Session& session = town->GetSession();
    game::GameState* shop = session.buyStateMaker.MakeBuyState(0, 0, 0, kShopLocation, nullptr, 0);
    if (shop == nullptr) return;
    // The location is set only once a shop state exists, so a failed MakeBuyState leaves the
    // previous one in place, and before the push, so it is already there when the shop starts.
    session.townOnline.SetPurchaseLocation(kShopLocation);
    town->PushSubState(shop, true, 0, false);
}

void GameTownHud::TravelToWorldMap() {
    game::GS_Shire* town = CurrentTown(m_game);
    if (town == nullptr) return;
    // Waiting clicks are handled and the menu is shut before the request to leave. Either object
    // may be absent, and the request is made all the same.
    if (game::CGameMap* map = game::CGameMap::GetInstance()) map->ProcessPendingClicks();
    if (game::ITownHudWindow* hud = town->GetHud()) hud->SetMenuOpen(false);
    // The town leaves at its next update, once nothing holds it.
    town->GetSession().townHost.RequestReturnToWorld();
}

void GameTownHud::OpenInventory(int tab) {
    game::GS_Shire* town = CurrentTown(m_game);
    if (town == nullptr) return;
    // A negative tab falls back to the first: -1 opens tab 0, while 2 stays 2.
    game::GameState* inventory = town->GetSession().townStateMakers.MakeInventory(tab < 0 ? 0 : tab);
    if (inventory == nullptr) {
        std::fprintf(stderr, "hud: no inventory to open\n");
        return;
    }
    town->PushSubState(inventory, true, 0, false);
}

void GameTownHud::OpenEditTool() {
    game::GS_Shire* town = CurrentTown(m_game);
    if (town == nullptr) return;
    if (game::ITownHudWindow* hud = town->GetHud()) hud->SetMenuOpen(false);
    town->PushSubState(new game::GS_MoveToolState(), true, 1, false);
}

void GameTownHud::OpenCommunity() {
    // The town's options window runs its community button as if tapped: the
    // community screens, the sign-in first, or the no-connection notice.
    game::GS_Shire* town = CurrentTown(m_game);
    // One null result covers both a missing town and a town without an options window.
    game::CGui* options = town != nullptr ? town->GetOptionsWindow() : nullptr;
    if (options == nullptr) {
        std::fprintf(stderr, "hud: no options window to open the community from\n");
        return;
    }
    options->OnButtonClicked(game::CInGameMenuGui::kCommunityAction);
}

void GameTownHud::ShowOptionsWindow() {
    game::GS_Shire* town = CurrentTown(m_game);
    game::CGui* options = town != nullptr ? town->GetOptionsWindow() : nullptr;
    if (options != nullptr) game::GUIStack::GetInstance()->AddGui(options);
}

void GameTownHud::EnterSection(const char* section) {
    m_game.TriggerSectionPointcut(section);
}

// The HUD's new-content mark is the pending restart itself, so it goes out when that flag is
// cleared.
bool GameTownHud::HasNewContent() const {
    return m_game.restartPending;
}

bool GameTownHud::HasNewInventoryItem() const {
    return m_game.newInventoryItem;
}

void GameTownHud::ClearNewInventoryItem() {
    m_game.newInventoryItem = false;
}

void GameTownHud::MarkNewInventoryItem() {
    m_game.newInventoryItem = true;
}

bool GameTownHud::IsPondGameReady() const {
    return game::CWorkerMinigameGiver::GetRemainingCooldown(
               game::CGameMap::GetInstance(), m_game.GetSession().clock, game::CHouse::kPondGiver) == 0;
}

// The strip's own count wins while there is a strip, so the number matches what it lists.
// Otherwise the quest manager's active quests are counted, and without a manager the answer is 0.
int GameTownHud::CountQuests() const {
    if (const game::CQuestSideGui* strip = m_game.GetQuestStrip()) return strip->GetQuestCount();
    const CQuestManager* quests = CQuestManager::GetInstance();
    return quests != nullptr ? static_cast<int>(quests->GetActiveQuests().size()) : 0;
}

bool GameTownHud::IsQuestListShown() const {
    return m_game.IsQuestStripOpen();
}

void GameTownHud::ShowQuestList(bool shown) {
    if (shown) {
        m_game.OpenQuestStrip();
    } else {
        m_game.CloseQuestStrip();
    }
}

bool GameTownHud::IsPetScreenOpen() const {
    const game::GS_Shire* town = CurrentTown(m_game);
    if (town == nullptr) return false;
    // The whole list is searched, not just the top state, because another state may lie over the
    // pet screen.
    for (const auto& state : town->GetSubStates().GetStates())
        if (dynamic_cast<const game::GS_Pets*>(state.get()) != nullptr) return true;
    return false;
}

void GameTownHud::ShowCrossPromotion() {
    m_game.ShowCrossPromotion();
}

std::string GameTownHud::Text(const char* key) {
    const StringMgr* texts = StringMgr::GetInstance();
    // Without a string manager the key itself comes back, so the caller still has some text.
    return texts != nullptr ? texts->GetString(kesto::String(key)) : std::string(key);
}
