/*
 * Moves transaction records between JSON and plain members, and stamps and ages them by the
 * logger's clock. Stamp and Age share NowSeconds, so both count in the same whole seconds. The
 * extended record runs the base read and write first and then handles the members outside its own
 * keys as pairs of texts.
 */
#include "iap/TransactionInfo.h"

#include <charconv>
#include <climits>
#include <cstdint>

#include "iap/Fields.h"
#include "iap/Logger.h"

namespace iap {

const char* const TransactionInfoExtended::kOwnKeys[8] = {
    "payment_state", "transaction_state", "billing_type",  "billing_name",
    "error",         "error_string",      "process_count", "timestamp"};

namespace {

// Integer division drops the milliseconds: 1999 ms counts as second 1.
std::int64_t NowSeconds() {
    return Logger::GetInstance().GetTimeMs() / 1000;
}

}  // namespace

Code TransactionInfo::read(const ovwebtools::JsonReader& reader) {
    ReadIfTyped(reader, "payment_state", payment_state);
    ReadIfTyped(reader, "transaction_state", transaction_state);
    ReadIfTyped(reader, "billing_type", billing_type);
    ReadIfTyped(reader, "billing_name", billing_name);
    ReadIfTyped(reader, "error", error);
    ReadIfTyped(reader, "error_string", error_string);
    ReadIfTyped(reader, "error_message", error_message);
    ReadIfTyped(reader, "transaction_time", transaction_time);
    ReadIfTyped(reader, "seconds_before_transaction", seconds_before_transaction);
    ReadIfTyped(reader, "process_count", process_count);
    ReadIfTyped(reader, "timestamp", timestamp);
    return kOk;
}

Code TransactionInfo::write(ovwebtools::JsonWriter& writer) const {
    writer.insert("payment_state", payment_state);
    writer.insert("transaction_state", transaction_state);
    writer.insert("billing_type", billing_type);
    writer.insert("billing_name", billing_name);
    writer.insert("error", error);
    writer.insert("error_string", error_string);
    writer.insert("error_message", error_message);
    writer.insert("transaction_time", transaction_time);
    writer.insert("seconds_before_transaction", seconds_before_transaction);
    writer.insert("process_count", process_count);
    writer.insert("timestamp", timestamp);
    return kOk;
}

void TransactionInfo::Stamp() {
    timestamp = std::to_string(NowSeconds());
}

// The whole text must be a number: "100" at second 160 gives 60, while "", "12x" or a text with a
// leading space or "+" gives 0. A timestamp ahead of the clock gives a negative age.
int TransactionInfo::Age() const {
    std::int64_t stamped = 0;
    const char* end = timestamp.data() + timestamp.size();
    const auto [rest, failure] = std::from_chars(timestamp.data(), end, stamped);
    if (timestamp.empty() || failure != std::errc() || rest != end) return 0;
    const std::int64_t age = NowSeconds() - stamped;
    // The difference is taken in 64 bits and limited before narrowing, so a stamp of "-3000000000"
    // gives INT_MAX instead of a wrapped value.
    if (age > INT_MAX) return INT_MAX;
    if (age < INT_MIN) return INT_MIN;
    return static_cast<int>(age);
}

Code TransactionInfoExtended::read(const ovwebtools::JsonReader& reader) {
    TransactionInfo::read(reader);
    std::vector<std::pair<std::string, std::string>> others;
    reader.readMembersExcept(std::begin(kOwnKeys), std::end(kOwnKeys), others);
    // The two vectors have different allocators and so are different types; the pairs have to be
    // moved over one by one.
    for (auto& member : others) m_extendedFields.push_back(std::move(member));
    return kOk;
}

Code TransactionInfoExtended::write(ovwebtools::JsonWriter& writer) const {
    TransactionInfo::write(writer);
    // The braces build the argument's own container from the range, so the fields are copied and
    // the record stays unchanged.
    writer.insertRawList({m_extendedFields.begin(), m_extendedFields.end()});
    return kOk;
}

Code TransactionInfoExtended::ToString(std::string& text) const {
    text = RecordText(*this);
    return kOk;
}

}  // namespace iap
