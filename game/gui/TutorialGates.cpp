#include "game/gui/TutorialGates.h"

#include <algorithm>
#include <initializer_list>

#include "game/contracts/MapQueries.h"
#include "game/contracts/PlayerQueries.h"
#include "game/contracts/Session.h"
#include "game/gui/GUIStack.h"

namespace game {

namespace {

constexpr std::int16_t kTutorialFinishedStep = 12;
// The achievement unlocked popup's window layout.
constexpr std::int32_t kAchievementUnlockedLayout = 1;

bool g_firstTimeConsumed = false;

constexpr std::int32_t Click(std::int32_t layout, std::int32_t element) {
    return (layout << 16) | element;
}

bool IsOneOf(std::int32_t code, std::initializer_list<std::int32_t> codes) {
    return std::find(codes.begin(), codes.end(), code) != codes.end();
}

}  // namespace

bool IsTutorialRunning() {
    const IPlayerQueries& player = GUIStack::GetInstance()->GetSession().playerQueries;
    return player.HasPlayer() && player.GetTutorialStep() < kTutorialFinishedStep;
}

bool IsTutorialClickAllowed(const Session& session, std::int32_t code) {
    const IPlayerQueries& player = session.playerQueries;
    // Without a player no tutorial runs, so nothing is held back.
    if (!player.HasPlayer()) return true;
    // The popups (generic, portrait, tutorial) and a few shared windows always pass.
    const std::int32_t layout = (code >> 16) & 0x7FFF;
    if (IsOneOf(layout, {10, 17, 23, 24, 25, 34, 67, 89})) return true;
    // The achievement popup is modal over everything: a tier reached during
    // the tutorial (the first house's achievement) must be closable, or the
    // player is stuck under it.
    if (layout == kAchievementUnlockedLayout) return true;
    if ((code | 0x10000) == Click(31, 9)) return true;

    const IMapQueries& maps = session.mapQueries;
    const std::int32_t step = player.GetTutorialStep();
    switch (step) {
        case -5:
        case -4:
        case -3:
            return false;
        case -2:
        case -1:
            return !maps.HasWorldGrid();
        case 0:
            return false;
        case 1:
            return !maps.HasTownMap() ||
                   IsOneOf(code, {Click(80, 5), Click(80, 6), Click(35, 116), Click(83, 5)});
        case 2:
            return true;
        case 3:
            return !maps.HasTownMap() || IsOneOf(code, {Click(80, 5), Click(80, 6)});
        default:
            return step < 4 || step > kTutorialFinishedStep;
    }
}

bool IsTutorialNotAtStep(std::int32_t step) {
    const IPlayerQueries& player = GUIStack::GetInstance()->GetSession().playerQueries;
    if (!player.HasPlayer()) return false;
    const std::int32_t current = player.GetTutorialStep();
    return current < kTutorialFinishedStep && current != step;
}

bool ConsumeFirstTimeFlag() {
    const bool first = !g_firstTimeConsumed;
    g_firstTimeConsumed = true;
    return first;
}

void ResetTutorialGatesForTests() {
    g_firstTimeConsumed = false;
}

}  // namespace game
