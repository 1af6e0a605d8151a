/*
 * Turns the catalogue's JSON into checked item records and answers the game's questions about
 * names, quantities, bonuses and prices. StoreItemCRMArray reads the "items" array and keeps the
 * elements that StoreItemCRM::read accepts, so one bad item does not cost the rest of the list.
 * Price questions go to an item's first billing method, bonus questions to its own two quantities.
 * Items without a readable entry id get one from a process-wide counter, so such ids depend on the
 * order in which items are read. The promotion is read separately, from its own member.
 */
#include "iap/StoreItem.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "iap/Fields.h"
#include "iap/RecordLog.h"
#include "iap/Redact.h"
#include "webtools/Codecs.h"
#include "webtools/Log.h"

namespace iap {

namespace {

using ovwebtools::JsonReader;

constexpr const char* kIconNotAvailable = "icon_not_available.jpg";
// The names read hands to ExcludeItems, so that these members do not land in m_extendedFields as
// well.
constexpr const char* kOwnMembers[] = {"entry_id",       "item", "hidden",   "name",
                                       "description",    "icon", "quantity", "replaced_quantity",
                                       "billing_methods"};

// The process-wide counter of generated entry ids; not locked (the records
// are read on the game's main thread).
std::uint32_t g_generatedIds = 0;

}  // namespace

// Moving the counter back can repeat ids given out earlier, and StoreItemCRMArray::find would then
// see only the first item of such a pair.
void StoreItemCRM::SetGeneratedIdCounter(std::uint32_t next) {
    g_generatedIds = next;
}

// Members are read one after the other and the first bad one ends the read. The record is usable
// only after kOk; StoreItemCRMArray::read drops it otherwise.
Code StoreItemCRM::read(const JsonReader& reader) {
    Code code = kOk;
    // Captures code by reference, so it logs and returns the value the failing condition has just
    // assigned.
    auto failed = [&](const char* step) {
        LogParseFailure("StoreItemCRM", code, step);
        Clear();
        return code;
    };
    if ((code = reader >> JsonReader::ByName("item", m_item)) != kOk)
        return failed("reader >> ovwebtools::JsonReader::ByName(\"item\", m_item)");
    if (!IsSetText(m_item)) return kBadArgument;
    if ((code = reader >> JsonReader::ByName("name", m_name)) != kOk)
        return failed("reader >> ovwebtools::JsonReader::ByName(\"name\", m_name)");
    if (!IsSetText(m_name)) return kBadArgument;
    if ((code = reader >> JsonReader::ByName("description", m_description)) != kOk)
        return failed("reader >> ovwebtools::JsonReader::ByName(\"description\", m_description)");
    if (!IsSetText(m_description)) return kBadArgument;
    if ((code = reader >> JsonReader::ByName("icon", m_icon)) != kOk)
        return failed("reader >> ovwebtools::JsonReader::ByName(\"icon\", m_icon)");
    // Checked before the name is appended to the icon folder below, so a name with a path in it
    // cannot lead out of that folder. Only the icon is dropped; the item stays valid.
    if (m_icon.IsSet() && !IsPlainFileName(m_icon.Get())) {
        ovwebtools::Log(ovwebtools::kLogMinor, "StoreItemCRM icon [%s] refused: not a plain file name",
                        m_icon.Get().c_str());
        ClearText(m_icon);
    }
    // For the placeholder icon m_iconPath is left as it was. Otherwise it starts as the folder,
    // and the name is appended without adding a separator; with no icon set it is the folder
    // alone.
    if (!m_icon.IsSet() || m_icon.Get() != kIconNotAvailable) {
        m_iconPath = m_iconFolder;
        if (!m_iconFolder.empty() && m_icon.IsSet()) m_iconPath += m_icon.Get();
    }
    if ((code = reader >> JsonReader::ByName("quantity", m_quantity)) != kOk)
        return failed("reader >> ovwebtools::JsonReader::ByName(\"quantity\", m_quantity)");
    if (m_quantity.Get() < 1) return kBadArgument;
    if ((code = reader >> JsonReader::ByName("replaced_quantity", m_replaced_quantity)) != kOk)
        return failed("reader >> ovwebtools::JsonReader::ByName(\"replaced_quantity\", m_replaced_quantity)");
    // Optional, but when present it must be at least 1; GetBonusPercent divides by it.
    if (m_replaced_quantity.IsSet() && m_replaced_quantity.Get() < 1) return kBadArgument;
    if ((code = reader >> JsonReader::ByName("billing_methods", m_billingMethodArray)) != kOk)
        return failed("reader >> ovwebtools::JsonReader::ByName(\"billing_methods\", m_billingMethodArray)");
    if (m_billingMethodArray.GetCount() == 0) return kBadArgument;
    if ((code = reader >> JsonReader::ByName("locale", m_locale)) != kOk)
        return failed("reader >> ovwebtools::JsonReader::ByName(\"locale\", m_locale)");
    if (m_locale.IsSet() && m_locale.Get().empty()) return kBadArgument;
    if ((reader >> JsonReader::ByName("entry_id", m_entryId)) != kOk) {
        // With the counter at 5, an item named "Gems" becomes "Gems_5" and the next generated id
        // ends in 6. The name has been checked by now, so the id is not empty.
        m_entryId.Set(m_name.Get() + "_" + std::to_string(g_generatedIds++));
    }
    if (!IsSetText(m_entryId)) return kBadArgument;
    // A flag that cannot be read does not refuse the item; it counts as not hidden.
    if ((reader >> JsonReader::ByName("hidden", m_hidden)) != kOk) m_hidden.Set(false);
    if ((code = reader >> ovwebtools::ExcludeItems(kOwnMembers, m_extendedFields)) != kOk)
        return failed("reader >> ovwebtools::ExcludeItems(excludeMembers, m_extendedFields)");
    return kOk;
}

Code StoreItemCRM::write(ovwebtools::JsonWriter& writer) const {
    using ovwebtools::JsonWriter;
    // The writer has to be an object before members are added by name. The extended fields go in
    // last, so what read did not recognise is carried through to the output.
    writer.MakeObject();
    writer << JsonWriter::ByName("entry_id", m_entryId);
    writer << JsonWriter::ByName("item", m_item);
    writer << JsonWriter::ByName("hidden", m_hidden);
    writer << JsonWriter::ByName("name", m_name);
    writer << JsonWriter::ByName("description", m_description);
    writer << JsonWriter::ByName("icon", m_icon);
    writer << JsonWriter::ByName("quantity", m_quantity);
    writer << JsonWriter::ByName("replaced_quantity", m_replaced_quantity);
    writer << JsonWriter::ByName("locale", m_locale);
    writer << JsonWriter::ByName("billing_methods", m_billingMethodArray);
    writer.insertAll(m_extendedFields);
    return kOk;
}

std::string StoreItemCRM::ToString() const {
    ovwebtools::JsonWriter writer;
    write(writer);
    return writer.ToString();
}

void StoreItemCRM::Clear() {
    for (TextField* field : {static_cast<TextField*>(&m_entryId), static_cast<TextField*>(&m_item),
                             static_cast<TextField*>(&m_name), static_cast<TextField*>(&m_description),
                             static_cast<TextField*>(&m_icon), static_cast<TextField*>(&m_locale)})
        ClearText(*field);
    // Value and set flag are both reset, because some code, such as read's minimum check on the
    // quantity, uses Get without asking IsSet.
    m_hidden.Get() = false;
    m_hidden.Unset();
    m_quantity.Get() = 0;
    m_quantity.Unset();
    m_replaced_quantity.Get() = 0;
    m_replaced_quantity.Unset();
}

void StoreItemCRM::Dump() const {
    using ovwebtools::Log;
    const int level = ovwebtools::kLogInfo;
    Log(level, "%s", "======");
    if (IsSetText(m_entryId)) Log(level, "entry_id : %s", m_entryId.Get().c_str());
    if (IsSetText(m_item)) Log(level, "item : %s", m_item.Get().c_str());
    if (m_hidden.IsSet()) Log(level, "hidden : %s", ovwebtools::ToString(m_hidden.Get()).c_str());
    if (IsSetText(m_name)) Log(level, "name : %s", m_name.Get().c_str());
    if (IsSetText(m_description)) Log(level, "description : %s", m_description.Get().c_str());
    if (IsSetText(m_icon)) Log(level, "icon : %s", m_icon.Get().c_str());
    if (m_quantity.IsSet() && m_quantity.Get() > 0)
        Log(level, "quantity : %s", m_quantity.ToString().c_str());
    if (m_replaced_quantity.IsSet() && m_replaced_quantity.Get() > 0) {
        Log(level, "replaced_quantity : %s", m_replaced_quantity.ToString().c_str());
    }
    if (IsSetText(m_locale)) Log(level, "locale : %s", m_locale.Get().c_str());
    Log(level, "== Extended Fields [%d]==", static_cast<int>(m_extendedFields.size()));
    for (const auto& [name, value] : m_extendedFields) {
        // Extended fields can hold anything the catalogue sends, so their values are logged
        // through ShownValue rather than directly.
        Log(level, "\t%s : %s", name.c_str(), ShownValue(name, value.GetText()).c_str());
    }
    for (std::size_t i = 0; i < m_billingMethodArray.GetCount(); ++i) m_billingMethodArray.GetAt(i)->Dump();
}

const char* StoreItemCRM::GetEntryId() const {
    return TextOrNull(m_entryId);
}

const char* StoreItemCRM::GetItem() const {
    return TextOrNull(m_item);
}

const char* StoreItemCRM::GetName() const {
    return TextOrNull(m_name);
}

const char* StoreItemCRM::GetLocale() const {
    return TextOrNull(m_locale);
}

int StoreItemCRM::GetQuantity() const {
    return m_quantity.IsSet() && m_quantity.Get() > 0 ? m_quantity.Get() : 0;
}

// A bonus exists when the quantity now given is larger than the one it replaces: 100 replacing 80
// is a bonus, 100 replacing 100 or 120 is not.
bool StoreItemCRM::HasBonusQuantity() const {
    return m_replaced_quantity.IsSet() && m_replaced_quantity.Get() >= 1 &&
           m_replaced_quantity.Get() < m_quantity.Get();
}

int StoreItemCRM::GetBonusQuantity() const {
    return HasBonusQuantity() ? m_quantity.Get() - m_replaced_quantity.Get() : 0;
}

// The percentage is relative to the replaced quantity: 100 instead of 80 gives 20 * 100.0 / 80 =
// 25, not 20. The factor 100.0 also keeps the division from being done in integers.
double StoreItemCRM::GetBonusPercent() const {
    if (!HasBonusQuantity()) return 0.0;
    return (m_quantity.Get() - m_replaced_quantity.Get()) * 100.0 / m_replaced_quantity.Get();
}

// Without a billing method this gives null, whereas GetReplacedDisplayPrice gives an empty text,
// so callers must check this one before using it.
const char* StoreItemCRM::GetDisplayPrice() const {
    const BillingMethod* first = m_billingMethodArray.GetAt(0);
    return first != nullptr ? first->GetDisplayPrice() : nullptr;
}

const char* StoreItemCRM::GetReplacedDisplayPrice() const {
    const BillingMethod* first = m_billingMethodArray.GetAt(0);
    return first != nullptr ? first->GetReplacedDisplayPrice() : "";
}

bool StoreItemCRM::IsPriceDiscounted() const {
    const BillingMethod* first = m_billingMethodArray.GetAt(0);
    return first != nullptr && first->IsDiscounted();
}

double StoreItemCRM::GetPriceDiscountPercent() const {
    const BillingMethod* first = m_billingMethodArray.GetAt(0);
    return first != nullptr ? first->GetDiscountPercent() : 0.0;
}

// Orders by the item text, byte by byte and thus case-sensitive, and only for equal texts by the
// quantities. Two records equal in both compare false either way, as std::sort requires.
bool StoreItemCRMLess::operator()(const StoreItemCRM& a, const StoreItemCRM& b) const {
    const int order = std::strcmp(a.m_item.Get().c_str(), b.m_item.Get().c_str());
    if (order != 0) return order < 0;
    // Wider than int: two quantities near the int limit still compare right.
    const long long left = static_cast<long long>(a.GetQuantity()) + a.GetBonusQuantity();
    const long long right = static_cast<long long>(b.GetQuantity()) + b.GetBonusQuantity();
    return left < right;
}

// Both refusals come before the clear, so a text without a usable "items" array leaves the
// previous list in place. After that the answer is kOk even when no element was kept, so callers
// have to look at the list itself.
Code StoreItemCRMArray::read(const JsonReader& reader) {
    const JsonReader items = reader["items"];
    if (!items.IsValid()) return kFailed;
    if (!items.IsArray()) return kBadArgument;
    m_items.clear();
    for (auto element = items.begin(); element != items.end(); ++element) {
        const JsonReader value = *element;
        if (!value.IsValid()) continue;
        StoreItemCRM item;
        // Must be set before read, which builds the icon path from it.
        item.SetIconFolder(m_iconFolder);
        if (item.read(value) == kOk && Accept(item)) m_items.push_back(std::move(item));
    }
    return kOk;
}

Code StoreItemCRMArray::parse(const std::string& text) {
    JsonReader reader;
    if (reader.parse(text) != kOk) return kBadArgument;
    return read(reader);
}

// Only the first billing method is asked about a discount, in line with the price getters, so a
// discount on a later method does not count as an offer.
bool StoreItemCRMArray::HasAnyOffer() const {
    return std::any_of(m_items.begin(), m_items.end(), [](const StoreItemCRM& item) {
        const BillingMethod* first = item.GetBillingMethod(0);
        return (first != nullptr && first->IsDiscounted()) || item.HasBonusQuantity();
    });
}

// The pointer leads into m_items: reading the list again invalidates it, and after a Sort it may
// show a different item.
const StoreItemCRM* StoreItemCRMArray::at(std::size_t index) const {
    return index < m_items.size() ? &m_items[index] : nullptr;
}

const StoreItemCRM* StoreItemCRMArray::find(const char* entryId) const {
    if (entryId == nullptr) return nullptr;
    for (const StoreItemCRM& item : m_items) {
        if (item.m_entryId.Get() == entryId) return &item;
    }
    return nullptr;
}

// The comparison must be a strict ordering, false for equal items. std::sort does not keep the
// order of items that compare equal.
void StoreItemCRMArray::Sort(const Compare& less) {
    std::sort(m_items.begin(), m_items.end(), less);
}

void StoreItemCRMArray::Sort() {
    std::sort(m_items.begin(), m_items.end(), StoreItemCRMLess());
}

void StoreItemCRMArray::Dump() const {
    for (const StoreItemCRM& item : m_items) item.Dump();
}

// Only a missing "promotion" member is reported. The two texts are optional: their read results
// are not checked, and the getters answer for each on its own.
Code StorePromotionCRM::read(const JsonReader& reader) {
    const JsonReader promotion = reader["promotion"];
    if (!promotion.IsValid()) return kNoPromotion;
    promotion >> JsonReader::ByName("end_date", m_endDate);
    promotion >> JsonReader::ByName("description", m_description);
    return kOk;
}

Code StorePromotionCRM::parse(const std::string& text) {
    return read(JsonReader(text));
}

void StorePromotionCRM::Clear() {
    ClearText(m_endDate);
    ClearText(m_description);
}

const char* StorePromotionCRM::GetEndDate() const {
    return TextOrNull(m_endDate);
}

const char* StorePromotionCRM::GetDescription() const {
    return TextOrNull(m_description);
}

}  // namespace iap
