/*
 * Carries out what the quests ask of the game: refreshing the quest strip, opening windows and
 * dialogue states, setting guidance marks, spawning givers and checking pets. The game object is
 * held by reference, while the town state, HUD and map are looked up on each call, because they
 * may not be there. Most guidance calls then simply do nothing, and the dialogue states fall back
 * to the null session.
 */
#include "game/application/answers/QuestHost.h"

#include <functional>
#include <string>
#include <utility>

#include "datarecords/entities/QuestTables.h"
#include "game/actors/QuestGiver.h"
#include "game/application/Game.h"
#include "game/application/QuestPopupGui.h"
#include "game/application/QuestSideGui.h"
#include "game/contracts/Session.h"
#include "game/core/graphics/GameFiles.h"
#include "game/gui/GUIStack.h"
#include "game/gui/InGameMenuGui.h"
#include "game/gui/WorldGui.h"
#include "game/map/GameMap.h"
#include "game/map/MapElement.h"
#include "game/pets/PetTables.h"
#include "game/quests/QuestText.h"
#include "game/states/DialogueStates.h"
#include "game/states/GS_PlantMarketState.h"
#include "game/states/GS_PopupState.h"
#include "game/states/GS_Shire.h"
#include "game/states/GameStateMachine.h"
#include "game/states/ItemWindows.h"
#include "game/states/TownServices.h"

// False both without a state machine and with a machine that has no current state.
bool GameQuestHost::HasCurrentState() const {
    const game::GameStateMachine* machine = m_game.GetStateMachine();
    return machine != nullptr && machine->GetCurrentState() != nullptr;
}

bool GameQuestHost::IsTabletScreen() const {
    return m_game.IsTablet();
}

bool GameQuestHost::IsWideScreen() const {
    return m_game.IsWideScreen();
}

bool GameQuestHost::IsCoppaLimited() const {
    return m_game.GetSession().coppaAccessor.IsCoppaLimited();
}

bool GameQuestHost::HasVideoCamera() const {
    return m_game.GetSession().petCamera.HasCamera();
}

void GameQuestHost::RefreshQuestSideBar() {
    game::CQuestSideGui* strip = m_game.GetQuestStrip();
    // There may be no strip yet; the refresh is then skipped.
    if (strip == nullptr) return;
    strip->RefreshQuests();
    // With no quest left the strip leaves the screen.
    if (strip->GetQuestCount() == 0) m_game.CloseQuestStrip();
}

// Any non-zero `suppress` counts as true.
void GameQuestHost::ShowQuestWindow(int questId, int suppress) {
    game::CQuestPopupGui::Show(m_game.QuestScreens(), questId, nullptr, suppress != 0);
}

void GameQuestHost::RaiseWorldGuidance() {
    game::CWorldGui::SetMenuHighlight();
    game::CWorldMenuGui::SetGiftsHighlight();
}

void GameQuestHost::ClearMenuHighlights() {
    if (game::ITownHudWindow* hud = Hud()) hud->ClearMenuHighlights();
}

void GameQuestHost::HighlightMenuItem(int index) {
    if (game::ITownHudWindow* hud = Hud()) hud->HighlightMenuItem(index);
}

// Tested first so that the stack is not fetched when there is none.
void GameQuestHost::ClearTutorialHighlights() {
    if (game::GUIStack::HasInstance()) game::GUIStack::GetInstance()->ClearTutorialHighlights();
}

// Works in two steps: -1 in the item windows' settings covers shops opened later, and a shop
// already open has its own window to clear. That shop is found only while it is the town's current
// sub-state.
void GameQuestHost::ClearPlantShopPreselection() {
    game::PlainItemWindows().SetGuidedPlant(-1);
    game::GS_Shire* town = game::FindTownState(m_game.GetStateMachine());
    auto* shop =
        town != nullptr ? dynamic_cast<game::GS_PlantMarketState*>(town->GetCurrentSubState()) : nullptr;
    // The shop state can be current without having a window, so both are tested.
    if (shop != nullptr && shop->GetWindow() != nullptr) shop->GetWindow()->ClearGuidedPlant();
}

void GameQuestHost::SetOptionsTutorialHighlight(bool on) {
    game::GS_Shire* town = game::FindTownState(m_game.GetStateMachine());
    // The options window comes back as a general type; the cast gives null when it is closed or of
    // another class, and the highlight is then skipped.
    auto* options = town != nullptr ? dynamic_cast<game::CInGameMenuGui*>(town->GetOptionsWindow()) : nullptr;
    if (options != nullptr) options->SetTutorialHighlight(on);
}

// The text is shown as given, and `onClose` is handed over to the pushed state.
void GameQuestHost::PushCongratulations(int questId, const std::string& text, std::function<void()> onClose) {
    game::GS_QuestCongratsState::Push(m_game.session != nullptr ? *m_game.session : game::NullSession(),
                                      questId, text, false, std::move(onClose));
}

// Follows the quest to its giver id and on to the giver's figure sprite. Only a missing map stops
// the spawn; any other gap on the way leaves an empty sprite path and the giver still appears.
void GameQuestHost::SpawnQuestGiver(int questId) {
    game::CGameMap* map = game::CGameMap::GetInstance();
    if (map == nullptr) return;
    const TQuestGiverManager* givers = TQuestGiverManager::GetInstance();
    const auto quest = TQuestTemplateManager::GetInstance() != nullptr
                           ? TQuestTemplateManager::GetInstance()->GetItemById(questId)
                           : nullptr;
    // A giver id of 0 means the quest names no giver, so the table is not asked.
    const auto giver = quest != nullptr && quest->GetQuestGiverId() != 0 && givers != nullptr
                           ? givers->GetItemById(quest->GetQuestGiverId())
                           : nullptr;
    game::CWorkerQuestGiver::Spawn(
        *map, questId, giver != nullptr ? game::ToBinarySpritePath(giver->GetFigureSprite()) : "");
}

void GameQuestHost::PushQuestPretext(int questId, const std::string& text) {
    game::GS_QuestPretextState::Push(m_game.session != nullptr ? *m_game.session : game::NullSession(),
                                     questId, text, false, nullptr);
}

// Takes a text key and translates it here, unlike the congratulation and pretext calls, which
// expect finished text.
void GameQuestHost::PushQuestPopup(const std::string& textKey, std::function<void()> onOk) {
    game::GS_PopupState::Push(m_game, game::quests::LocalizedText(textKey), false, std::move(onOk), 0);
}

// Goes through the map's elements and stops at the first match. The level is judged by
// IsPetAtMaxLevel, so the ten in the name is not tested here.
bool GameQuestHost::HasPetAtLevelTen(int templateId) const {
    const game::CGameMap* map = game::CGameMap::GetInstance();
    if (map == nullptr) return false;
    for (const auto& element : map->GetElements())
        if (game::IsPetAtMaxLevel(element->GetEntity(), templateId)) return true;
    return false;
}

// The shared way to the HUD for the menu highlights. Callers must test for null, which means no
// town state or a town without a HUD, and should ask again rather than keep the pointer.
game::ITownHudWindow* GameQuestHost::Hud() const {
    game::GS_Shire* town = game::FindTownState(m_game.GetStateMachine());
    return town != nullptr ? town->GetHud() : nullptr;
}

void GameQuestHost::PostQuestStory(const std::string& questName) {
    // Story 4: "complete" on a "quest".
    constexpr int kStoryComplete = 4, kStoryQuest = 4;
    m_game.GetSession().socialNetworks.PostStory(kStoryComplete, kStoryQuest, {{"name", questName}});
}
