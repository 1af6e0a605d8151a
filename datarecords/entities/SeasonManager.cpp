#include "datarecords/entities/SeasonManager.h"

#include <ctime>

namespace {

SLocalDate LocalToday() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    if (localtime_r(&now, &local) == nullptr) return SLocalDate{1970, 0, 1};
    return SLocalDate{local.tm_year + 1900, local.tm_mon, local.tm_mday};
}

TSeasonManager::TodayFn g_today = &LocalToday;

}  // namespace

int TSeasonManager::Load(IRecordInput& input) {
    return LoadTable(input, [](const CSeasonTemplateEntity& s) { return s.GetId(); });
}

bool TSeasonManager::IsSeasonActive(int seasonId) const {
    const std::shared_ptr<CSeasonTemplateEntity> season = GetItemById(seasonId);
    if (!season) return true;
    const SLocalDate today = Today();
    return season->ContainsDate(today.Year, today.Month, today.Day);
}

void TSeasonManager::SetTodaySource(TodayFn today) { g_today = today != nullptr ? today : &LocalToday; }

SLocalDate TSeasonManager::Today() { return g_today(); }

bool IsSeasonActive(int seasonId) { return TSeasonManager::GetInstance().IsSeasonActive(seasonId); }
