#pragma once
// One way of paying for a catalogue item (device store, partner) with its
// price and display texts, and the owned list of them. Unknown members are
// kept as JSON texts and written back.

#include <cstddef>
#include <map>
#include <string>
#include <vector>

#include "iap/Codes.h"
#include "iap/HookAllocated.h"
#include "webtools/JsonArguments.h"

namespace iap {

class BillingMethod : public HookAllocated {
public:
    template <class T>
    using Required = ovwebtools::RequiredArgument<T>;
    template <class T>
    using Optional = ovwebtools::OptionalArgument<T>;

    BillingMethod() = default;
    BillingMethod(const BillingMethod&) = default;
    BillingMethod& operator=(const BillingMethod&) = default;

    // Reads the eight members in order, then every other member into the
    // extended fields, then derives the ISO texts. A member that fails to
    // read is logged and clears the record; a value that fails its check
    // (empty text, price not above 0) gives 0x80000002 silently.
    virtual Code read(const ovwebtools::JsonReader& reader);
    // Every set, non-empty member, then the extended fields; 0.
    virtual Code write(ovwebtools::JsonWriter& writer) const;
    // Unsets the eight members and empties the ISO texts; keeps the extended fields.
    virtual void Clear();
    // The compact JSON text and a newline; 0.
    virtual Code ToString(std::string& text) const;
    virtual ~BillingMethod() = default;

    // Null when unset or empty.
    const char* GetType() const;
    const char* GetName() const;
    const char* GetCurrency() const;
    const char* GetDisplayPrice() const;
    // 0.0 unless set and above 0.
    double GetPrice() const;
    double GetReplacedPrice() const;
    // Null when set but empty, "" when unset.
    const char* GetReplacedDisplayPrice() const;
    bool IsDiscounted() const;
    // (replaced - price) * 100 / replaced when discounted, else 0.0.
    double GetDiscountPercent() const;
    // A copy of the member's JSON text; a name not kept is added with an
    // empty text. "" for a null name.
    std::string GetExtendedField(const char* name);
    // The record at level 4 of the web tools' log.
    void Dump() const;

    Required<std::string> m_type;
    Required<std::string> m_name;
    Required<std::string> m_currency;
    Required<std::string> m_currency_symbol;
    Required<double> m_price;
    Required<std::string> m_display_price;
    Optional<double> m_replaced_price;
    Optional<std::string> m_replaced_display_price;
    // The display texts with the symbol replaced by the currency code.
    std::string m_display_price_iso;
    std::string m_replaced_display_price_iso;
    std::map<std::string, std::string> m_extendedFields;
};

class BillingMethodArray : public HookAllocated {
public:
    BillingMethodArray() = default;
    BillingMethodArray(const BillingMethodArray&) = default;
    BillingMethodArray& operator=(const BillingMethodArray&) = default;

    // Rebuilds the list from a JSON array, dropping elements that do not
    // read; 0x80000002 (logged, list empty) when the value is not an array.
    virtual Code read(const ovwebtools::JsonReader& reader);
    // Empties the list and reads the parsed text; 0x80000002 when it does not parse.
    virtual Code parse(const std::string& text);
    // Appends each element to the writer's value (an array from the first); 0.
    virtual Code write(ovwebtools::JsonWriter& writer) const;
    virtual ~BillingMethodArray() = default;

    std::size_t GetCount() const { return m_methods.size(); }
    // Null when `index` is not below the count.
    const BillingMethod* GetAt(std::size_t index) const;
    BillingMethod* GetAt(std::size_t index);
    void Append(const BillingMethod& method) { m_methods.push_back(method); }

private:
    std::vector<BillingMethod, IapAllocator<BillingMethod>> m_methods;
};

}  // namespace iap
