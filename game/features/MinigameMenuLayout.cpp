/*
 * Holds one process-wide set of menu numbers, replaced whole by the setter.
 */
#include "game/features/MinigameMenuLayout.h"

namespace game {

namespace {

MinigameMenuLayout g_menuLayout;

}  // namespace

void SetMinigameMenuLayout(bool tablet) {
    // Starts from the phone's numbers, so passing false undoes an earlier tablet choice.
    MinigameMenuLayout chosen;
    if (tablet) {
        chosen.layout = MinigameMenuLayout::kTabletLayout;
        chosen.optionsCaption = 8;
        chosen.resumeCaption = 10;
    }
    g_menuLayout = chosen;
}

const MinigameMenuLayout& GetMinigameMenuLayout() {
    return g_menuLayout;
}

}  // namespace game
