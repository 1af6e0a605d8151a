#pragma once
// The purchase library's transaction record with the catalogue item that
// was bought, as the game reads finished transactions.

#include <map>
#include <string>

#include "iap/Codes.h"
#include "iap/StoreItem.h"
#include "iap/TransactionInfo.h"
#include "webtools/CustomArgument.h"

namespace iap {

class StoreTransactionInfoCRM : public TransactionInfo {
public:
    // The transaction members, every member outside its own keys and "item"
    // into the extended fields, then the optional "item". A failure is
    // logged and clears the record.
    Code read(const ovwebtools::JsonReader& reader) override;
    // The transaction members, "item" when one was read, the extended fields; 0.
    Code write(ovwebtools::JsonWriter& writer) const override;
    int Age() const override { return TransactionInfo::Age(); }
    // The compact JSON text and a newline; 0.
    virtual Code ToString(std::string& text) const;

    // The bought item when one was read, else null.
    const StoreItemCRM* GetItem() const { return m_hasItem ? &m_item : nullptr; }
    // After a failed read: no item, states -1, error and waiting time 0,
    // texts empty; the count, timestamp and extended fields stay.
    void Clear();

    std::map<std::string, ovwebtools::CustomArgument> m_extendedFields;

private:
    StoreItemCRM m_item;
    bool m_hasItem = false;
};

}  // namespace iap
