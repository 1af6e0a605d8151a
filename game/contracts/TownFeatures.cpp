/*
 * Gives the town a story that is already over and a popup switch that remembers its setting.
 */
#include "game/contracts/TownFeatures.h"

#include "game/features/StoryScript.h"
#include "master_libs/Kesto/System.h"

namespace game {

std::shared_ptr<IStoryScript> PlainTownFeatures::LoadStoryScript(const std::string& file) {
    kesto::DebugPrint("story script %s: no story player, finished at once\n", file.c_str());
    return std::make_shared<EmptyStoryScript>();
}

ITownFeatures& PlainFeatures() {
    // Shared and with state: a popup flag set to false here stays false for later callers too.
    static PlainTownFeatures plain;
    return plain;
}

}  // namespace game
