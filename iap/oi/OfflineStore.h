#pragma once
// The offline catalogue: the offers of the game's own shop (items, their
// quantities, categories and prices in coins and rubies), read from the game
// configuration's member "offline_store":
//   {"prices": [{"item": NAME, "quantity": N, "replaced_quantity": N,
//                "category": [TEXT, ...],
//                "billing_methods": [{"type": T, "name": N,
//                                     "price": [{"currency": C, "price": X}],
//                                     "replaced_price": [...]}]}],
//    "promotion": {"end_date": TEXT, "description": TEXT}}
// A bad price or billing method drops itself; a bad item empties the whole
// list. Codes are the web tools' (0x80000002 missing, mistyped or failing a
// check; 0x80000003 no value). No lock: its callers take turns.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "webtools/JsonArguments.h"
#include "webtools/JsonReader.h"

namespace oi {

using Code = std::uint32_t;

class ItemPrice {
public:
    Code read(const ovwebtools::JsonReader& reader);
    void Clear();
    // The currency text, or null when unset or empty.
    const char* GetCurrency() const;
    // The amount when set and its whole part is at least 1, else 0.
    double GetPrice() const;

private:
    ovwebtools::RequiredArgument<std::string> m_currency;
    ovwebtools::RequiredArgument<double> m_price;
};

// A list of records read from a JSON array; elements that do not read are dropped.
template <class Record>
class RecordArray {
public:
    Code read(const ovwebtools::JsonReader& reader);
    Code parse(const std::string& text);
    std::size_t GetCount() const { return m_records.size(); }
    // Null past the end.
    const Record* GetAt(std::size_t index) const {
        return index < m_records.size() ? m_records[index].get() : nullptr;
    }
    void Clear() { m_records.clear(); }

private:
    std::vector<std::unique_ptr<Record>> m_records;
};

class ItemPriceArray : public RecordArray<ItemPrice> {
public:
    const char* GetCurrency(std::size_t index) const;
    double GetPrice(std::size_t index) const;
};

class BillingMethod {
public:
    Code read(const ovwebtools::JsonReader& reader);
    void Clear();
    const std::string& GetType() const { return m_type.Get(); }
    const std::string& GetName() const { return m_name.Get(); }
    const ItemPriceArray& GetPrices() const { return m_itemPrices; }
    const ItemPriceArray& GetReplacedPrices() const { return m_replacedItemPrices; }

private:
    ovwebtools::RequiredArgument<std::string> m_type;
    ovwebtools::RequiredArgument<std::string> m_name;
    ItemPriceArray m_itemPrices;
    ItemPriceArray m_replacedItemPrices;
};

using BillingMethodArray = RecordArray<BillingMethod>;

class StoreOfflineItem {
public:
    Code read(const ovwebtools::JsonReader& reader);
    void Clear();
    // Null when unset or empty.
    const char* GetName() const;
    double GetQuantity() const;
    double GetRegularQuantity() const;
    // A regular quantity set, above 0 and below the quantity.
    bool HasBonusQuantity() const;
    std::size_t GetCategoryCount() const { return m_categories.size(); }
    const std::string& GetCategory(std::size_t index) const { return m_categories.at(index); }
    const BillingMethod* GetBillingMethod(std::size_t index) const {
        return m_billingMethodArray.GetAt(index);
    }
    std::size_t GetBillingMethodCount() const { return m_billingMethodArray.GetCount(); }
    static const ItemPriceArray& GetPrices(const BillingMethod& method) { return method.GetPrices(); }
    static const ItemPriceArray& GetReplacedPrices(const BillingMethod& method) {
        return method.GetReplacedPrices();
    }
    // One price and one replaced price, their currency texts equal byte for byte.
    static bool HasReplacedPrice(const BillingMethod& method);

private:
    ovwebtools::RequiredArgument<std::string> m_name;
    ovwebtools::RequiredArgument<int> m_quantity;
    ovwebtools::OptionalArgument<int> m_regular_quantity;
    std::vector<std::string> m_categories;
    BillingMethodArray m_billingMethodArray;
};

class StoreOfflineItemArray {
public:
    // The catalogue object's "prices"; 0x80000000 (nothing changed) without one.
    Code read(const ovwebtools::JsonReader& catalogue);
    Code parse(const std::string& text);
    std::size_t GetCount() const { return m_items.size(); }
    const StoreOfflineItem* GetAt(std::size_t index) const {
        return index < m_items.size() ? m_items[index].get() : nullptr;
    }
    // The first item of that name; null for none or a null name.
    const StoreOfflineItem* Find(const char* name) const;
    bool HasAnyOffer() const;
    void Clear() { m_items.clear(); }

private:
    std::vector<std::unique_ptr<StoreOfflineItem>> m_items;
};

class Promotion {
public:
    // 0x8000100a without a "promotion" member.
    Code read(const ovwebtools::JsonReader& catalogue);
    Code parse(const std::string& text);
    const std::string& GetEndDate() const { return m_endDate.Get(); }
    const std::string& GetDescription() const { return m_description.Get(); }

private:
    ovwebtools::RequiredArgument<std::string> m_endDate;
    ovwebtools::RequiredArgument<std::string> m_description;
};

class OfflineStore {
public:
    enum : Code {
        kFailed = 0x80000000,
        kNoPromotion = 0x8000100a,
        kUpdateFailed = 0x8000001a,
    };

    // The process's store, made on first use.
    static OfflineStore* GetInstance();
    // Resets and destroys the process's store: 1, or 0 when there is none.
    static int Destroy();

    OfflineStore() = default;
    OfflineStore(const OfflineStore&) = delete;
    OfflineStore& operator=(const OfflineStore&) = delete;

    // A first catalogue: 0x80000003 when initialised already; else 0, the
    // store initialised only when the text parsed.
    Code Initialize(const std::string& catalogue);
    // A new catalogue over the collections: the JSON parse's code when the
    // text does not parse (nothing changes), 0x8000001a when it does not
    // read. Before Initialize it makes the collections.
    Code Update(const std::string& catalogue);
    bool IsInitialized() const { return m_initialized; }
    // Null before Initialize.
    const StoreOfflineItemArray* GetItems() const { return m_items.get(); }
    const Promotion* GetPromotion() const { return m_promotion.get(); }
    Code Reset();

    // The text of the sealed catalogue file's `size` bytes: 0 with a new
    // zero-terminated block from the C heap in `text` (the caller frees it)
    // and its length; else 0x80000000, `length` 0 and `text` untouched. A
    // length word past the bytes fails without reading past them.
    static Code DecryptBuffer(const void* bytes, std::size_t size, char** text, std::size_t* length,
                              const std::uint32_t key[4]);

private:
    Code Parse(const std::string& catalogue);

    std::unique_ptr<StoreOfflineItemArray> m_items;
    std::unique_ptr<Promotion> m_promotion;
    bool m_initialized = false;
};

}  // namespace oi
