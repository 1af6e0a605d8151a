/*
 * Loads story scripts, shows story windows and steers the queue of pending popups for the town.
 * Both story calls take the game's session or, while it has none, the null session; the popup
 * calls do nothing without a manager.
 */
#include "game/application/answers/TownFeatures.h"

#include <memory>
#include <string>

#include "game/application/Game.h"
#include "game/contracts/Session.h"
#include "game/features/PendingPopupsManager.h"
#include "game/gui/GUIStack.h"
#include "game/gui/StoryWindows.h"
#include "master_libs/Kesto/System.h"

std::shared_ptr<game::IStoryScript> GameTownFeatures::LoadStoryScript(const std::string& file) {
    // The stage is made first because both the file reader and the playable script take it; shared
    // ownership lets it outlive this call.
    auto stage = std::make_shared<game::TownStoryStage>(Session());
    const game::CScriptFile script(file, *stage);
    auto played = std::make_shared<game::CScript>(script, stage);
    kesto::DebugPrint("story script %s: %zu frames\n", file.c_str(), played->GetFrameCount());
    return played;
}

void GameTownFeatures::ShowStoryWindow(int step) {
    // The GUI stack must already exist, as it is dereferenced directly.
    game::ShowStoryPopup(*game::GUIStack::GetInstance(), Session(), step);
}

void GameTownFeatures::SetPendingPopupsEnabled(bool enabled) {
    if (CPendingPopupsManager* popups = CPendingPopupsManager::GetInstance()) popups->SetShowEnabled(enabled);
}

// False means either switched off or no manager at all.
bool GameTownFeatures::ArePendingPopupsEnabled() const {
    const CPendingPopupsManager* popups = CPendingPopupsManager::GetInstance();
    return popups != nullptr && popups->IsShowEnabled();
}

void GameTownFeatures::ShowNextPendingPopup() {
    if (CPendingPopupsManager* popups = CPendingPopupsManager::GetInstance()) popups->ShowNextPopup();
}

// Gives a valid reference in either case, so callers need no null test.
game::Session& GameTownFeatures::Session() {
    return m_game.session != nullptr ? *m_game.session : game::NullSession();
}
