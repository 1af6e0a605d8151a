#pragma once
// The device-store side's records: the transaction record the observer
// makes from a store transaction, and a catalogue billing method with the
// store's product identifier.

#include <string>

#include "iap/BillingMethod.h"
#include "iap/Codes.h"
#include "iap/TransactionInfo.h"

namespace iap::ios_billing {

class TransactionInfo : public iap::TransactionInfo {
public:
    // The base members, then the five below, each when present and of its
    // type (otherwise kept); the base's failure is returned.
    Code read(const ovwebtools::JsonReader& reader) override;
    // The base members, then the five below, always.
    Code write(ovwebtools::JsonWriter& writer) const override;
    // The compact JSON text and a newline.
    std::string ToText() const;

    std::string item_id;
    int quantity = 0;
    std::string transaction_identifier;  // the key finish_transaction finds the store's transaction by
    std::string transaction_receipt;     // Base64 of the receipt's bytes; empty for a failed one
    std::string transaction_date;        // "2013-05-01 18:04:09Z", in UTC; empty for a failed one
};

class BillingMethod : public iap::BillingMethod {
public:
    template <class T>
    using Required = ovwebtools::RequiredArgument<T>;
    template <class T>
    using Optional = ovwebtools::OptionalArgument<T>;

    // The base read, then "content_id" (a required text) and
    // "replaced_content_id" (an optional text). A failure is logged, clears
    // the record and is returned.
    Code read(const ovwebtools::JsonReader& reader) override;
    // The base write, then each of the two when set and not empty.
    Code write(ovwebtools::JsonWriter& writer) const override;
    void Clear() override;

    Required<std::string> m_content_id;           // the product's identifier in the device store
    Optional<std::string> m_replaced_content_id;  // the product this billing method replaces
};

}  // namespace iap::ios_billing
