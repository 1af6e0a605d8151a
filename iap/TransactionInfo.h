#pragma once
// The record of one purchase transaction on its way from the device store
// through the partner services to the game. Every member is plain; a read
// never fails and keeps the values of missing or mistyped members.

#include <string>
#include <utility>
#include <vector>

#include "iap/Codes.h"
#include "iap/HookAllocated.h"
#include "webtools/JsonReader.h"
#include "webtools/JsonWriter.h"

namespace iap {

class TransactionInfo : public HookAllocated {
public:
    TransactionInfo() = default;
    TransactionInfo(const TransactionInfo&) = default;
    TransactionInfo& operator=(const TransactionInfo&) = default;
    virtual ~TransactionInfo() = default;

    // The eleven members, each skipped when missing, null or mistyped; 0.
    virtual Code read(const ovwebtools::JsonReader& reader);
    // All eleven members, always; 0.
    virtual Code write(ovwebtools::JsonWriter& writer) const;
    // The timestamp becomes the current time in whole seconds (the trace's clock).
    virtual void Stamp();
    // Seconds since the timestamp; 0 when the timestamp is not a decimal number.
    virtual int Age() const;

    // -1: not set; the values in use are assigned by the services.
    int payment_state = -1;
    int transaction_state = -1;
    std::string billing_type;
    std::string billing_name;
    unsigned process_count = 0;
    // Decimal seconds since 1970-01-01 UTC.
    std::string timestamp;
    // The lowest int: no error recorded.
    int error = static_cast<int>(kFailed);
    std::string error_string;
    std::string error_message;
    std::string transaction_time;
    int seconds_before_transaction = 0;
};

// A transaction record that keeps every member outside its eight own keys
// and writes it back after them. "error_message", "transaction_time" and
// "seconds_before_transaction" are among the kept ones, so for these three
// the text as read wins over a later change of the record.
class TransactionInfoExtended : public TransactionInfo {
public:
    static const char* const kOwnKeys[8];

    Code read(const ovwebtools::JsonReader& reader) override;
    Code write(ovwebtools::JsonWriter& writer) const override;
    // The compact JSON text and a newline; 0.
    virtual Code ToString(std::string& text) const;

    std::vector<std::pair<std::string, std::string>, IapAllocator<std::pair<std::string, std::string>>>
        m_extendedFields;
};

}  // namespace iap
