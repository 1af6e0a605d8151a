/*
 * Turns the JSON of payment methods into checked records and back. A record's read takes the known
 * members in a fixed order, keeps the rest as raw JSON, and derives the display texts with the
 * currency code last, since they need fields read earlier. Writing and dumping then pass over
 * known fields that are unset, empty or not above 0. The list reads each element into a fresh
 * record and keeps it only when that read returned 0, so one bad element does not spoil the
 * others.
 */
#include "iap/BillingMethod.h"

#include <utility>

#include "iap/Fields.h"
#include "iap/RecordLog.h"
#include "iap/Redact.h"
#include "webtools/Codecs.h"
#include "webtools/Log.h"

namespace iap {

namespace {

using ovwebtools::JsonReader;

// Has to name the same eight members that read() takes into fields of their own. One missing here
// would also land in the extended fields, and write() would then emit it twice.
constexpr const char* kKnownMembers[] = {
    "type",  "name",          "currency",       "currency_symbol",
    "price", "display_price", "replaced_price", "replaced_display_price"};

bool SetAndPositive(const ovwebtools::ArgumentWrapper<double>& field) {
    return field.IsSet() && field.Get() > 0;
}

// The display text with the first occurrence of the symbol replaced by the code.
std::string IsoText(const std::string& display, const std::string& symbol, const std::string& code) {
    std::string text = display;
    // Searching for an empty symbol would match at position 0 and put the code in front of the
    // text, so that case counts as not found. With symbol "$" and code "USD", "$4.99" becomes
    // "USD4.99"; a text without the symbol is returned unchanged.
    const std::size_t at = symbol.empty() ? std::string::npos : text.find(symbol);
    if (at != std::string::npos) text.replace(at, symbol.size(), code);
    return text;
}

}  // namespace

Code BillingMethod::read(const JsonReader& reader) {
    Code code = kOk;
    // `code` is captured by reference, so the log and the returned value carry the code of the
    // read that has just failed. Clear does not touch it.
    auto failed = [&](const char* step) {
        LogParseFailure("BillingMethod", code, step);
        Clear();
        return code;
    };
    // The generic `field` lets one lambda serve texts and numbers, required and optional alike.
    // `ok` tells the caller whether to go on; when it is false, the record has already been logged
    // and cleared.
    auto text = [&](const char* name, auto& field, const char* step, bool& ok) {
        code = reader >> JsonReader::ByName(name, field);
        ok = code == kOk;
        return ok ? kOk : failed(step);
    };
    bool ok = false;
    struct TextStep {
        const char* name;
        Required<std::string>* field;
        const char* step;
    };
    const TextStep first[] = {
        {"type", &m_type, "reader >> ovwebtools::JsonReader::ByName(\"type\", m_type)"},
        {"name", &m_name, "reader >> ovwebtools::JsonReader::ByName(\"name\", m_name)"},
        {"currency", &m_currency, "reader >> ovwebtools::JsonReader::ByName(\"currency\", m_currency)"},
        {"currency_symbol", &m_currency_symbol,
         "reader >> ovwebtools::JsonReader::ByName(\"currency_symbol\", m_currency_symbol)"},
    };
    for (const TextStep& step : first) {
        const Code result = text(step.name, *step.field, step.step, ok);
        if (!ok) return result;
        // Unlike a failed read, a failed check does not go through failed(): nothing is logged and
        // the fields read so far stay set. A caller must not use the record after a non-zero code.
        if (step.field->Get().empty()) return kBadArgument;
    }
    Code result = text("price", m_price, "reader >> ovwebtools::JsonReader::ByName(\"price\", m_price)", ok);
    if (!ok) return result;
    // Written as a negated comparison so that NaN is refused along with 0 and negative prices.
    if (!(m_price.Get() > 0)) return kBadArgument;
    result = text("display_price", m_display_price,
                  "reader >> ovwebtools::JsonReader::ByName(\"display_price\", m_display_price)", ok);
    if (!ok) return result;
    if (m_display_price.Get().empty()) return kBadArgument;
    result = text("replaced_price", m_replaced_price,
                  "reader >> ovwebtools::JsonReader::ByName(\"replaced_price\", m_replaced_price)", ok);
    if (!ok) return result;
    // An unset replaced price passes, as the member is optional, but one that is given has to be
    // above 0: a price of 0 rejects the whole record instead of counting as no discount.
    if (m_replaced_price.IsSet() && !(m_replaced_price.Get() > 0)) return kBadArgument;
    result = text(
        "replaced_display_price", m_replaced_display_price,
        "reader >> ovwebtools::JsonReader::ByName(\"replaced_display_price\", m_replaced_display_price)", ok);
    if (!ok) return result;
    if (m_replaced_display_price.IsSet() && m_replaced_display_price.Get().empty()) return kBadArgument;

    std::vector<std::pair<std::string, std::string>> others;
    code = reader.readMembersExcept(std::begin(kKnownMembers), std::end(kKnownMembers), others);
    if (code != kOk) return failed("reader >> ovwebtools::ExcludeItems(excludeMembers, m_extendedFields)");
    // Assigning lets a second read into the same record replace members of the same name; extended
    // fields the new JSON does not name stay, as Clear keeps them too.
    for (auto& [name, json] : others) m_extendedFields.insert_or_assign(std::move(name), std::move(json));

    // Needs the symbol and the currency, which the checks above have shown to be non-empty.
    m_display_price_iso = IsoText(m_display_price.Get(), m_currency_symbol.Get(), m_currency.Get());
    if (IsSetText(m_replaced_display_price)) {
        m_replaced_display_price_iso =
            IsoText(m_replaced_display_price.Get(), m_currency_symbol.Get(), m_currency.Get());
    }
    return kOk;
}

Code BillingMethod::write(ovwebtools::JsonWriter& writer) const {
    writer.MakeObject();
    const std::pair<const char*, const Required<std::string>*> texts[] = {
        {"type", &m_type},
        {"name", &m_name},
        {"currency", &m_currency},
        {"currency_symbol", &m_currency_symbol}};
    for (const auto& [key, field] : texts) {
        // An unset or empty text is left out instead of being written as "", which read() would
        // refuse for these members.
        if (IsSetText(*field)) writer.insert(key, field->Get());
    }
    if (SetAndPositive(m_price)) writer.insert("price", m_price.Get());
    if (IsSetText(m_display_price)) writer.insert("display_price", m_display_price.Get());
    if (SetAndPositive(m_replaced_price)) writer.insert("replaced_price", m_replaced_price.Get());
    if (IsSetText(m_replaced_display_price)) {
        writer.insert("replaced_display_price", m_replaced_display_price.Get());
    }
    // One at a time: a field GetExtendedField added empty is skipped alone.
    for (const auto& member : m_extendedFields) writer.insertRawList({member});
    return kOk;
}

void BillingMethod::Clear() {
    for (TextField* field :
         {static_cast<TextField*>(&m_type), static_cast<TextField*>(&m_name),
          static_cast<TextField*>(&m_currency), static_cast<TextField*>(&m_currency_symbol),
          static_cast<TextField*>(&m_display_price), static_cast<TextField*>(&m_replaced_display_price)})
        ClearText(*field);
    // The value is zeroed as well as unset because IsDiscounted reads m_price without asking
    // whether it is set.
    m_price.Get() = 0.0;
    m_price.Unset();
    m_replaced_price.Get() = 0.0;
    m_replaced_price.Unset();
    m_display_price_iso.clear();
    m_replaced_display_price_iso.clear();
}

Code BillingMethod::ToString(std::string& text) const {
    ovwebtools::JsonWriter writer;
    write(writer);
    return writer.ToString(text);
}

const char* BillingMethod::GetType() const {
    return TextOrNull(m_type);
}

const char* BillingMethod::GetName() const {
    return TextOrNull(m_name);
}

const char* BillingMethod::GetCurrency() const {
    return TextOrNull(m_currency);
}

const char* BillingMethod::GetDisplayPrice() const {
    return TextOrNull(m_display_price);
}

double BillingMethod::GetPrice() const {
    return SetAndPositive(m_price) ? m_price.Get() : 0.0;
}

double BillingMethod::GetReplacedPrice() const {
    return SetAndPositive(m_replaced_price) ? m_replaced_price.Get() : 0.0;
}

const char* BillingMethod::GetReplacedDisplayPrice() const {
    if (!m_replaced_display_price.IsSet()) return "";
    return m_replaced_display_price.Get().empty() ? nullptr : m_replaced_display_price.Get().c_str();
}

bool BillingMethod::IsDiscounted() const {
    // The comparison is strict, so equal prices are no discount. The replaced display text is
    // required too: two prices alone do not make a discount.
    return IsSetText(m_replaced_display_price) && SetAndPositive(m_replaced_price) &&
           m_replaced_price.Get() > m_price.Get();
}

double BillingMethod::GetDiscountPercent() const {
    if (!IsDiscounted()) return 0.0;
    // IsDiscounted has ensured a replaced price above 0, so the division is defined. A price of
    // 7.5 replacing 10 gives 2.5 * 100 / 10 = 25.
    return (m_replaced_price.Get() - m_price.Get()) * 100.0 / m_replaced_price.Get();
}

std::string BillingMethod::GetExtendedField(const char* name) {
    if (name == nullptr) return std::string();
    // operator[] inserts an unknown name, which is why this method is not const; the added entry
    // also counts in the total Dump prints.
    return m_extendedFields[name];
}

void BillingMethod::Dump() const {
    using ovwebtools::Log;
    const int level = ovwebtools::kLogInfo;
    Log(level, "%s", "======");
    const std::pair<const char*, const Required<std::string>*> texts[] = {
        {"type : %s", &m_type},
        {"name : %s", &m_name},
        {"currency : %s", &m_currency},
        {"currency_symbol : %s", &m_currency_symbol}};
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    for (const auto& [format, field] : texts) {
        // The format comes from the table, out of the compiler's sight, so each entry there must
        // hold exactly one %s to match the single text passed.
        if (IsSetText(*field)) Log(level, format, field->Get().c_str());
    }
#pragma GCC diagnostic pop
    if (SetAndPositive(m_price)) Log(level, "price : %s", ovwebtools::ToString(m_price.Get(), 2).c_str());
    if (IsSetText(m_display_price)) Log(level, "display_price : %s", m_display_price.Get().c_str());
    if (!m_display_price_iso.empty()) Log(level, "display_price ISO : %s", m_display_price_iso.c_str());
    if (SetAndPositive(m_replaced_price)) {
        Log(level, "replaced_price : %s", ovwebtools::ToString(m_replaced_price.Get(), 2).c_str());
    }
    if (IsSetText(m_replaced_display_price)) {
        Log(level, "replaced_display_price : %s", m_replaced_display_price.Get().c_str());
    }
    if (!m_replaced_display_price_iso.empty()) {
        Log(level, "replaced_display_price ISO : %s", m_replaced_display_price_iso.c_str());
    }
    Log(level, "== Extended Fields [%d]==", static_cast<int>(m_extendedFields.size()));
    for (const auto& [name, json] : m_extendedFields) {
        // Goes through ShownValue with the member's name, so the log gets what that returns and
        // not the raw JSON.
        Log(level, "\t%s : %s", name.c_str(), ShownValue(name, json).c_str());
    }
}

Code BillingMethodArray::read(const JsonReader& reader) {
    m_methods.clear();
    if (!reader.IsArray()) {
        ovwebtools::Log(ovwebtools::kLogMinor, "%s", "BillingMethods expected a json array");
        return kBadArgument;
    }
    // An upper bound only: dropped elements make the count smaller than the array's size, and the
    // result is still 0. A caller who needs to know has to compare the two.
    m_methods.reserve(reader.size());
    for (auto element = reader.begin(); element != reader.end(); ++element) {
        BillingMethod method;
        if (method.read(*element) == kOk) m_methods.push_back(std::move(method));
    }
    return kOk;
}

Code BillingMethodArray::parse(const std::string& text) {
    // Emptied before parsing, so a text that does not parse leaves no methods of an earlier one
    // behind.
    m_methods.clear();
    JsonReader reader;
    if (reader.parse(text) != kOk) return kBadArgument;
    return read(reader);
}

Code BillingMethodArray::write(ovwebtools::JsonWriter& writer) const {
    // An empty list appends nothing and leaves the writer's value as it was, so no empty array is
    // produced here.
    for (const BillingMethod& method : m_methods) {
        ovwebtools::JsonWriter element;
        if (method.write(element) != kOk) break;
        writer.append(element);
    }
    return kOk;
}

const BillingMethod* BillingMethodArray::GetAt(std::size_t index) const {
    // The pointer goes into the vector's storage: a later read, parse or Append can leave it
    // dangling.
    return index < m_methods.size() ? &m_methods[index] : nullptr;
}

BillingMethod* BillingMethodArray::GetAt(std::size_t index) {
    return index < m_methods.size() ? &m_methods[index] : nullptr;
}

}  // namespace iap
