/*
 * Hands out the town features registered last, or a plain set while none is registered, so callers
 * need no null check.
 */
#include "game/features/TownFeatures.h"

#include "game/features/StoryScript.h"
#include "master_libs/Kesto/System.h"

namespace game {

namespace {

PlainTownFeatures g_plain;
// Not owned: nothing here deletes it, so it must outlive its registration.
ITownFeatures* g_features = nullptr;

}  // namespace

std::shared_ptr<IStoryScript> PlainTownFeatures::LoadStoryScript(const std::string& file) {
    kesto::DebugPrint("story script %s: no story player, finished at once\n", file.c_str());
    return std::make_shared<EmptyStoryScript>();
}

ITownFeatures& GetTownFeatures() {
    return g_features != nullptr ? *g_features : g_plain;
}

void SetTownFeatures(ITownFeatures* features) {
    g_features = features;
}

}  // namespace game
