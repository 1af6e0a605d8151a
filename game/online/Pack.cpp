/*
 * Decides whether a pack may be used, from its flags, its end date and the pack manager's state.
 * The date comes through a replaceable function pointer.
 */
#include "game/online/Pack.h"

#include <tuple>

#include "datarecords/entities/SeasonCalendar.h"
#include "game/online/PackManager.h"

namespace game {
namespace DLC {

namespace {

// The session's local day, as the season calendar's (months from 1 here).
PackDate LocalToday() {
    const SCalendarDate today = SessionLocalDate();
    if (today.Year == 0) return PackDate{};
    // The calendar counts months from 0, so its 2 becomes 3 here.
    return PackDate{today.Year, today.Month + 1, today.Day};
}

PackDate (*g_todaySource)() = &LocalToday;

}  // namespace

PackDate Pack::Today() {
    return g_todaySource();
}

void Pack::SetTodaySource(PackDate (*source)()) {
    g_todaySource = source != nullptr ? source : &LocalToday;
}

bool Pack::IsValid() const {
    if (!installed || !enabled) return false;
    const PackDate today = Today();
    // Compares year, then month, then day: with an end date of 2024-3-1, 2024-2-29 passes and
    // 2024-3-1 does not.
    return std::tie(today.year, today.month, today.day) < std::tie(endDate.year, endDate.month, endDate.day);
}

bool Pack::IsLoadable() const {
    if (kind == kSound) return true;
    if (kind != kLanguage) return false;
    const PackManager* manager = PackManager::GetInstance();
    // Without a manager no language pack can be mounted, so loading is allowed.
    return manager == nullptr || !manager->HasMountedLanguagePack();
}

}  // namespace DLC
}  // namespace game
