/*
 * Moves the device store's transaction and billing-method records to and from JSON, each on top of
 * its base record. Both classes run the base's read or write first and stop at its failure, then
 * handle their own members. They differ in strictness: a transaction tolerates missing or mistyped
 * members of its own, while a billing method that fails to read is logged and emptied.
 */
#include "iap/IOSBillingRecords.h"

#include "iap/Fields.h"
#include "iap/RecordLog.h"

namespace iap::ios_billing {

Code TransactionInfo::read(const ovwebtools::JsonReader& reader) {
    // The qualified call reaches the base's version; a plain read here would call this override
    // again without end.
    const Code base = iap::TransactionInfo::read(reader);
    if (base != kOk) return base;
    // These five cannot fail the read. With "quantity" given as a text, for example, quantity
    // keeps its earlier value, 0 in a new record, and kOk is still returned.
    ReadIfTyped(reader, "item_id", item_id);
    ReadIfTyped(reader, "quantity", quantity);
    ReadIfTyped(reader, "transaction_identifier", transaction_identifier);
    ReadIfTyped(reader, "transaction_receipt", transaction_receipt);
    ReadIfTyped(reader, "transaction_date", transaction_date);
    return kOk;
}

Code TransactionInfo::write(ovwebtools::JsonWriter& writer) const {
    const Code base = iap::TransactionInfo::write(writer);
    if (base != kOk) return base;
    writer.insert("item_id", item_id);
    writer.insert("quantity", quantity);
    writer.insert("transaction_identifier", transaction_identifier);
    writer.insert("transaction_receipt", transaction_receipt);
    writer.insert("transaction_date", transaction_date);
    return kOk;
}

std::string TransactionInfo::ToText() const {
    return RecordText(*this);
}

Code BillingMethod::read(const ovwebtools::JsonReader& reader) {
    using ovwebtools::JsonReader;
    Code code = iap::BillingMethod::read(reader);
    if (code != kOk) {
        LogParseFailure("BillingMethod", code, "BillingMethod::read(reader)");
        // The base may have filled members before failing, so the whole record is emptied; a
        // caller never sees a half-read method.
        Clear();
        return code;
    }
    // The base keeps every member it does not know; these two are this record's own.
    m_extendedFields.erase("content_id");
    // Erased once the base read has succeeded and before the typed reads, so each value lives in
    // its own field and not also among the extended ones.
    m_extendedFields.erase("replaced_content_id");
    code = reader >> JsonReader::ByName("content_id", m_content_id);
    if (code != kOk) {
        LogParseFailure("BillingMethod", code,
                        "reader >> ovwebtools::JsonReader::ByName(\"content_id\", m_content_id)");
        Clear();
        return code;
    }
    code = reader >> JsonReader::ByName("replaced_content_id", m_replaced_content_id);
    if (code != kOk) {
        LogParseFailure(
            "BillingMethod", code,
            "reader >> ovwebtools::JsonReader::ByName(\"replaced_content_id\", m_replaced_content_id)");
        Clear();
        return code;
    }
    return kOk;
}

Code BillingMethod::write(ovwebtools::JsonWriter& writer) const {
    const Code base = iap::BillingMethod::write(writer);
    if (base != kOk) return base;
    // Set but empty counts as absent here, so an empty identifier is left out of the JSON.
    if (IsSetText(m_content_id)) writer.insert("content_id", m_content_id.Get());
    if (IsSetText(m_replaced_content_id)) writer.insert("replaced_content_id", m_replaced_content_id.Get());
    return kOk;
}

// Empties the base as well as the two own texts, and marks those as unset, so the record can be
// read into again.
void BillingMethod::Clear() {
    iap::BillingMethod::Clear();
    ClearText(m_content_id);
    ClearText(m_replaced_content_id);
}

}  // namespace iap::ios_billing
