/*
 * Price arithmetic and linear scans of the loaded price table. Each lookup treats a missing table
 * manager as an empty table. The two Find functions ignore the season and may return a record
 * whose season is not active, while the two Collect functions filter by it.
 */
#include "game/prices/MarketPricing.h"

#include <climits>
#include <cstring>

#include "datarecords/entities/SeasonCalendar.h"
#include "game/prices/MarketPriceManager.h"

int CMarketPricing::CurrencyFromName(const char* name) {
    if (name == nullptr) return kNoCurrency;
    // Tested first, so a name holding both words counts as rubies.
    if (std::strstr(name, "rubies") != nullptr) return kRubies;
    if (std::strstr(name, "coin") != nullptr) return kCoins;
    return kNoCurrency;
}

float CMarketPricing::GetCurrencyRatio(int from, int to) {
    // An amount is converted by dividing by the ratio: 250 coins / 100 = 2.5 rubies.
    if (from == kCoins && to == kRubies) return 100.0f;
    if (from == kRubies && to == kCoins) return 0.01f;
    return 1.0f;
}

int CMarketPricing::GetSkipCost(std::int64_t seconds) {
    if (seconds <= 0) return 0;
    // Rounds up: 600 seconds cost 1, 601 cost 2. Adding the remainder's 1 after the division
    // avoids overflow for very large waits.
    const std::int64_t rubies = seconds / 600 + (seconds % 600 != 0 ? 1 : 0);
    // Clamped before the cast, which could not hold a larger value.
    return rubies > INT_MAX ? INT_MAX : static_cast<int>(rubies);
}

std::shared_ptr<CMarketPriceEntity> CMarketPricing::FindPriceEntity(int templateId) {
    const TMarketPriceManager* prices = TMarketPriceManager::GetInstance();
    if (prices == nullptr) return nullptr;
    for (const auto& entry : prices->GetItems()) {
        if (entry.second != nullptr && entry.second->GetTemplateId() == templateId) return entry.second;
    }
    return nullptr;
}

std::shared_ptr<CMarketPriceEntity> CMarketPricing::FindPriceEntityById(int id) {
    const TMarketPriceManager* prices = TMarketPriceManager::GetInstance();
    if (prices == nullptr) return nullptr;
    for (const auto& entry : prices->GetItems()) {
        if (entry.second != nullptr && entry.second->GetId() == id) return entry.second;
    }
    return nullptr;
}

// Adds to what `out` already holds; the caller clears it if needed.
void CMarketPricing::CollectPriceEntities(int templateId,
                                          std::vector<std::shared_ptr<CMarketPriceEntity>>& out) {
    const TMarketPriceManager* prices = TMarketPriceManager::GetInstance();
    if (prices == nullptr) return;
    for (const auto& entry : prices->GetItems()) {
        const auto& r = entry.second;
        if (r != nullptr && r->GetTemplateId() == templateId && IsSeasonActive(r->GetSeasonId()))
            out.push_back(r);
    }
}

// A template sold by two matching records is appended twice.
void CMarketPricing::CollectTemplateIdsOfSubcategory(int code, std::vector<int>& out) {
    const TMarketPriceManager* prices = TMarketPriceManager::GetInstance();
    if (prices == nullptr) return;
    for (const auto& entry : prices->GetItems()) {
        const auto& r = entry.second;
        if (r != nullptr && r->GetSubcategory() == code && IsSeasonActive(r->GetSeasonId())) {
            out.push_back(r->GetTemplateId());
        }
    }
}

// Compares the whole text, so a single space counts as set.
bool CMarketPricing::IsConditionTextSet(const std::string& text) {
    return !text.empty() && text != "''" && text != "\"";
}

// One text alone is not enough: with either unset the entry is unconditional.
bool CMarketPricing::IsConditional(const CMarketPriceEntity& record) {
    return IsConditionTextSet(record.GetString2()) && IsConditionTextSet(record.GetString3());
}

// The level is stored in the record's sort index, so changing that index changes who may buy.
int CMarketPricing::GetRequiredLevel(const CMarketPriceEntity& record) {
    return record.GetSortIndex();
}
