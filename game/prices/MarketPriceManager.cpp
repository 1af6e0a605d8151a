/*
 * Both loads look up the source's content number, let the loader add the file's rows to the shared
 * table, then walk the whole table and link the entries still marked unlinked.
 */
#include "game/prices/MarketPriceManager.h"

#include "game/onlinecore/DLCPopupManager.h"

namespace {

// Differs from -1, which is a real answer of PopupNumber: an entry linked to -1 counts as linked,
// and a later load leaves it alone.
constexpr int kUnlinked = -2;

// -1 (nothing noted) without a popup manager, as with one that noted nothing.
int PopupNumber(const kesto::String& source) {
    const CDLCPopupManager* popups = CDLCPopupManager::GetInstance();
    return popups != nullptr ? popups->GetContentNumberForPack(source) : -1;
}

}  // namespace

int TMarketPriceManager::LoadData(const kesto::String& file) {
    const int number = PopupNumber("main");
    const int size = GetLoader().Load<CMarketPriceEntity>(file, GetTable());
    if (size < 0) return size;
    for (auto& entry : GetTable()) {
        if (entry.second->GetPackId() == kUnlinked) entry.second->ResolvePackId(number);
    }
    return size;
}

int TMarketPriceManager::LoadData(const kesto::String& pack, const kesto::String& file) {
    const int number = PopupNumber(pack);
    const int size = GetLoader().Load<CMarketPriceEntity>(pack, file, GetTable());
    if (size < 0) return size;
    for (auto& entry : GetTable()) {
        if (entry.second->GetPackId() == kUnlinked) entry.second->SetPackId(number);
    }
    return size;
}
