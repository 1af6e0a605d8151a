/*
 * Supplies one shared achievement-windows object whose calls do nothing, created on the first
 * request and kept until the program ends, so callers hold a plain reference.
 */
#include "game/contracts/AchievementWindows.h"

namespace game {

namespace {

class NoAchievementWindows : public IAchievementWindows {
public:
    void OpenUnlocked(CAchievementSaveEntity& /*entry*/) override {}
    void ShowProgress(CAchievementSaveEntity& /*entry*/, float /*x*/, float /*y*/, int /*displayMs*/,
                      int /*direction*/) override {}
};

}  // namespace

IAchievementWindows& NullAchievementWindows() {
    static NoAchievementWindows windows;
    return windows;
}

}  // namespace game
