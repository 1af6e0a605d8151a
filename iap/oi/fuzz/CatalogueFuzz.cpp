// libFuzzer target: a catalogue text ("offline_store"). Initialize and
// Update never crash; every item kept has a name, a quantity of at least 1
// and a billing method with a price, and the accessors stay in range.
#include <cstddef>
#include <cstdint>
#include <string>

#include "iap/oi/OfflineStore.h"
#include "webtools/Log.h"

namespace {

void Check(const oi::OfflineStore& store) {
    const oi::StoreOfflineItemArray* items = store.GetItems();
    if (items == nullptr) return;
    for (std::size_t i = 0; i < items->GetCount(); ++i) {
        const oi::StoreOfflineItem& item = *items->GetAt(i);
        if (item.GetName() == nullptr || item.GetQuantity() < 1 || item.GetBillingMethod(0) == nullptr)
            __builtin_trap();
        const oi::ItemPriceArray& prices = item.GetBillingMethod(0)->GetPrices();
        if (prices.GetCount() == 0 || prices.GetCurrency(0) == nullptr ||
            prices.GetPrice(prices.GetCount()) != 0)
            __builtin_trap();
        for (std::size_t c = 0; c < item.GetCategoryCount(); ++c) (void)item.GetCategory(c).size();
        (void)oi::StoreOfflineItem::HasReplacedPrice(*item.GetBillingMethod(0));
    }
    (void)items->HasAnyOffer();
    (void)items->Find("item");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    ovwebtools::SetLogSink([](int, const std::string&) {});
    const std::string text(reinterpret_cast<const char*>(data), size);
    oi::OfflineStore store;
    store.Initialize(text);
    Check(store);
    store.Update(text);
    Check(store);
    return 0;
}
