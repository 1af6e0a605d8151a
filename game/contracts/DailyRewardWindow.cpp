/*
 * Supplies a shared window object that still reports itself as not shown after a call to show it.
 */
#include "game/contracts/DailyRewardWindow.h"

namespace game {

namespace {

class NoDailyRewardWindow : public IDailyRewardWindow {
public:
    void Show() override {}
    bool IsShown() const override { return false; }
};

}  // namespace

IDailyRewardWindow& NullDailyRewardWindow() {
    static NoDailyRewardWindow window;
    return window;
}

}  // namespace game
