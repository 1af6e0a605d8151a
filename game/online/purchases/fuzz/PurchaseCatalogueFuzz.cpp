// libFuzzer target: the purchase manager's catalogue parse and publication
// over arbitrary text, then every query by position inside and outside the
// list; each shop entry's template id is its product's position.

#include <cstddef>
#include <cstdint>
#include <string>

#include "game/online/purchases/fuzz/PurchaseFuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    game::Session session;
    purchase_fuzz::TextStore store;
    purchase_fuzz::ReadyOnline online;
    game::InAppPurchaseMgr manager(store, online, purchase_fuzz::Host(session));
    manager.ParseCatalogue(text);
    manager.PublishCatalogue();
    const int count = static_cast<int>(manager.GetProductCount());
    for (CMarketElement* entry : manager.GetProductEntries()) {
        if (entry == nullptr || entry->GetTemplateId() < 0 || entry->GetTemplateId() >= count)
            __builtin_trap();
    }
    for (int index = -1; index <= count; ++index) {
        const bool inside = index >= 0 && index < count;
        if (!inside && manager.GetProductName(index) != nullptr) __builtin_trap();
        manager.GetDisplayPrice(index);
        manager.GetReplacedDisplayPrice(index);
        manager.GetDiscountPercent(index);
        manager.GetBonusPercent(index);
        if (inside != (manager.GetContentId(index) != nullptr)) __builtin_trap();
        game::StoreProduct product;
        if (manager.FindStoreProduct(index, product) != inside) __builtin_trap();
    }
    manager.GetPromotionTimeLeft();
    manager.LoadOfflineCatalogue();
    return 0;
}
