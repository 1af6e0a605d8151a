#include "game/online/Pack.h"

#include <ctime>
#include <tuple>

#include "game/online/PackManager.h"
#include "master_libs/Kesto/System.h"

namespace game {
namespace DLC {

namespace {

// The local day of the session's clock, as the season calendar's.
PackDate LocalToday() {
    const std::time_t now = static_cast<std::time_t>(kesto::SystemImpl::CurrentTimeMillis() / 1000);
    std::tm local{};
    if (localtime_r(&now, &local) == nullptr) return PackDate{};
    return PackDate{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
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
    return std::tie(today.year, today.month, today.day) < std::tie(endDate.year, endDate.month, endDate.day);
}

bool Pack::IsLoadable() const {
    if (kind == kSound) return true;
    if (kind != kLanguage) return false;
    const PackManager* manager = PackManager::GetInstance();
    return manager == nullptr || !manager->HasMountedLanguagePack();
}

}  // namespace DLC
}  // namespace game
