/*
 * Loads price records into the manager's table, then gives those still at pack id -2 the popup
 * number of the source they came from.
 */
#include "game/market/prices/MarketPriceManager.h"

#include "game/online/DLCPopupManager.h"

namespace {

constexpr int kUnlinked = -2;

// -1 (nothing noted) without a popup manager, as with one that noted nothing.
int PopupNumber(const kesto::String& source) {
    const CDLCPopupManager* popups = CDLCPopupManager::GetInstance();
    return popups != nullptr ? popups->GetPopupNumber(source) : -1;
}

}  // namespace

void TMarketPriceManager::LoadData(const kesto::String& file) {
    const int number = PopupNumber("main");
    GetLoader().Load<CMarketPriceEntity>(file, GetTable());
    for (auto& entry : GetTable()) {
        if (entry.second->GetPackId() == kUnlinked) entry.second->ResolvePackId(number);
    }
}

void TMarketPriceManager::LoadData(const kesto::String& pack, const kesto::String& file) {
    const int number = PopupNumber(pack);
    GetLoader().Load<CMarketPriceEntity>(pack, file, GetTable());
    for (auto& entry : GetTable()) {
        // The table may also hold records of earlier loads; the -2 test leaves those already
        // linked alone. Without a noted number -1 is stored, which also ends the unlinked state.
        if (entry.second->GetPackId() == kUnlinked) entry.second->SetPackId(number);
    }
}
