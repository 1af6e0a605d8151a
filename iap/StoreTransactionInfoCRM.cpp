/*
 * Reads, writes and resets a transaction record together with the catalogue item that was bought.
 * Reading goes in stages, base members, extended fields, then the item, and a later stage runs
 * only while the code is still kOk; the step text tells the log which stage failed. Writing puts
 * the item before the extended fields.
 */
#include "iap/StoreTransactionInfoCRM.h"

#include "iap/RecordLog.h"

namespace iap {

namespace {

// "item" is listed because it has a member of its own; left out, it would also be kept as an
// extended field and written a second time.
constexpr const char* kOwnKeys[] = {"payment_state", "transaction_state", "billing_type",  "billing_name",
                                    "error",         "error_string",      "process_count", "timestamp",
                                    "item"};

}  // namespace

Code StoreTransactionInfoCRM::read(const ovwebtools::JsonReader& reader) {
    Code code = TransactionInfo::read(reader);
    const char* step = "TransactionInfo::read(reader)";
    if (code == kOk) {
        code = reader >> ovwebtools::ExcludeItems(kOwnKeys, m_extendedFields);
        step = "reader >> ovwebtools::ExcludeItems(excludedField, m_extendedFields)";
    }
    if (code == kOk && reader["item"].IsValid()) {
        // A local takes the read, so m_item and m_hasItem change together and only after success.
        StoreItemCRM item;
        code = item.read(reader["item"]);
        step = "reader >> ovwebtools::JsonReader::ByName(\"item\", m_item)";
        if (code == kOk) {
            m_item = item;
            m_hasItem = true;
        }
    }
    if (code != kOk) {
        LogParseFailure("StoreTransactionInfoCRM", code, step);
        Clear();
    }
    return code;
}

Code StoreTransactionInfoCRM::write(ovwebtools::JsonWriter& writer) const {
    TransactionInfo::write(writer);
    if (m_hasItem) {
        ovwebtools::JsonWriter item(writer, "item");
        m_item.write(item);
    }
    writer.insertAll(m_extendedFields);
    return kOk;
}

Code StoreTransactionInfoCRM::ToString(std::string& text) const {
    ovwebtools::JsonWriter writer;
    write(writer);
    return writer.ToString(text);
}

void StoreTransactionInfoCRM::Clear() {
    // Assigning a fresh item also drops the billing methods, extended fields and folder, which
    // StoreItemCRM::Clear() keeps.
    m_item = StoreItemCRM();
    m_hasItem = false;
    payment_state = -1;
    transaction_state = -1;
    error = 0;
    seconds_before_transaction = 0;
    billing_type.clear();
    billing_name.clear();
    error_string.clear();
    error_message.clear();
    transaction_time.clear();
}

}  // namespace iap
