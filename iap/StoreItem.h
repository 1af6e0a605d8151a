#pragma once
// The partner's catalogue as the game's purchase screens read it: one
// purchasable pack (StoreItemCRM), the item list with the folder its icons
// are cached in, and the running promotion.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "iap/BillingMethod.h"
#include "iap/Codes.h"
#include "iap/HookAllocated.h"
#include "webtools/CustomArgument.h"
#include "webtools/JsonArguments.h"

namespace iap {

class StoreItemCRM : public HookAllocated {
public:
    template <class T>
    using Required = ovwebtools::RequiredArgument<T>;
    template <class T>
    using Optional = ovwebtools::OptionalArgument<T>;

    StoreItemCRM() = default;
    StoreItemCRM(const StoreItemCRM&) = default;
    StoreItemCRM& operator=(const StoreItemCRM&) = default;

    // The members in their order of reading; a member that fails to read is
    // logged and clears the item, a value that fails its check gives
    // 0x80000002 silently. A missing "entry_id" is generated (name, "_",
    // the process counter), a missing or mistyped "hidden" is false. An
    // icon name other than [A-Za-z0-9._-] without ".." is logged and read
    // as no icon.
    virtual Code read(const ovwebtools::JsonReader& reader);
    // The set members, "billing_methods" always, then the extended fields; 0.
    virtual Code write(ovwebtools::JsonWriter& writer) const;
    virtual ~StoreItemCRM() = default;

    // The compact JSON text.
    std::string ToString() const;
    // Unsets the members read from JSON; billing methods, extended fields,
    // folder and path stay.
    void Clear();
    // The item at level 4 of the web tools' log.
    void Dump() const;

    // Null when unset or empty.
    const char* GetEntryId() const;
    const char* GetItem() const;
    const char* GetName() const;
    const char* GetLocale() const;
    const char* GetIconPath() const { return m_iconPath.empty() ? nullptr : m_iconPath.c_str(); }
    bool IsHidden() const { return m_hidden.Get(); }
    // 0 unless set and above 0.
    int GetQuantity() const;
    // A replaced quantity of at least 1 below the quantity.
    bool HasBonusQuantity() const;
    int GetBonusQuantity() const;
    double GetBonusPercent() const;
    std::size_t GetBillingMethodCount() const { return m_billingMethodArray.GetCount(); }
    const BillingMethod* GetBillingMethod(std::size_t index) const {
        return m_billingMethodArray.GetAt(index);
    }
    // Of the first billing method (null, "" or false, 0.0 without one).
    const char* GetDisplayPrice() const;
    const char* GetReplacedDisplayPrice() const;
    bool IsPriceDiscounted() const;
    double GetPriceDiscountPercent() const;

    void SetIconFolder(const std::string& folder) { m_iconFolder = folder; }
    // The counter of generated entry ids (process-wide); tests set it.
    static void SetGeneratedIdCounter(std::uint32_t next);

    Required<std::string> m_entryId;
    Required<std::string> m_item;
    Required<bool> m_hidden;
    Required<std::string> m_name;
    Required<std::string> m_description;
    Optional<std::string> m_icon;
    Required<int> m_quantity;
    Optional<int> m_replaced_quantity;
    Optional<std::string> m_locale;
    BillingMethodArray m_billingMethodArray;
    std::map<std::string, ovwebtools::CustomArgument> m_extendedFields;

private:
    std::string m_iconFolder;
    std::string m_iconPath;
};

// a before b: by item text, then by quantity plus bonus.
struct StoreItemCRMLess {
    bool operator()(const StoreItemCRM& a, const StoreItemCRM& b) const;
};

class StoreItemCRMArray : public HookAllocated {
public:
    using Compare = std::function<bool(const StoreItemCRM&, const StoreItemCRM&)>;

    StoreItemCRMArray() = default;
    virtual ~StoreItemCRMArray() = default;

    // Rebuilds the list from the "items" array, skipping elements that are
    // null, fail to read or are not accepted; 0. 0x80000000 when "items" is
    // absent or null, 0x80000002 when it is not an array (the list stays).
    virtual Code read(const ovwebtools::JsonReader& reader);
    // 0x80000002 for a text that does not parse, else read.
    virtual Code parse(const std::string& text);
    virtual std::size_t size() const { return m_items.size(); }
    // An item's first billing method is discounted, or it has a bonus.
    virtual bool HasAnyOffer() const;
    // Null when `index` is not below the size.
    virtual const StoreItemCRM* at(std::size_t index) const;
    // The first item of that entry id; null for none or a null text.
    virtual const StoreItemCRM* find(const char* entryId) const;
    // Destroys the items; the folder stays.
    virtual void clear() { m_items.clear(); }
    const StoreItemCRM* operator[](std::size_t index) const { return at(index); }
    const StoreItemCRM* operator[](const char* entryId) const { return find(entryId); }
    virtual void Sort(const Compare& less);
    virtual void Sort();
    virtual void Dump() const;
    // Which read items join the list; this list takes all.
    virtual bool Accept(const StoreItemCRM&) const { return true; }

    void SetIconFolder(const std::string& folder) { m_iconFolder = folder; }

private:
    std::vector<StoreItemCRM, IapAllocator<StoreItemCRM>> m_items;
    std::string m_iconFolder;
};

// The running promotion: "end_date" and "description" of the "promotion" member.
class StorePromotionCRM : public HookAllocated {
public:
    virtual ~StorePromotionCRM() = default;
    // 0x8000100A when "promotion" is absent or null; a member that does not
    // read stays unset; else 0.
    virtual Code read(const ovwebtools::JsonReader& reader);
    virtual Code parse(const std::string& text);

    void Clear();
    // Null when unset or empty.
    const char* GetEndDate() const;
    const char* GetDescription() const;

    ovwebtools::RequiredArgument<std::string> m_endDate;
    ovwebtools::RequiredArgument<std::string> m_description;
};

}  // namespace iap
