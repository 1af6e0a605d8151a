/*
 * Parses the offline catalogue's JSON text into owned records and opens the sealed bytes it can
 * come in. Initialize and Update both end in Parse, which reads the items first and the promotion
 * only when the items read. Reading runs downwards, from the item list to items, billing methods
 * and prices; a record checks its own values and hands its parent a code. The parent decides what
 * a failure costs: RecordArray skips the element, StoreOfflineItemArray gives up the whole list.
 * GetInstance, Destroy and Reset govern how long the collections live, while DecryptBuffer is
 * static and touches none of them.
 */
#include "iap/oi/OfflineStore.h"

#include <array>
#include <cstdlib>
#include <cstring>

#include "iap/oi/ConfigEnvelope.h"
#include "webtools/ErrorCodes.h"
#include "webtools/Log.h"

namespace oi {

namespace {

using ovwebtools::JsonReader;

constexpr Code kOk = ovwebtools::kOk;
constexpr Code kBad = ovwebtools::kErrorBadArgument;
constexpr Code kNoValue = ovwebtools::kErrorWrongState;

// The width of 8 pads with spaces, not zeros; kBad and kNoValue have their top bit set and so fill
// it, as in 0x80000002. The tests compare whole lines, so a changed step text must change there
// too.
void LogParseFailure(const char* record, Code code, const char* step) {
    ovwebtools::Log(ovwebtools::kLogMinor, "%s parse failed [0x%8x] on : %s\n", record, code, step);
}

void LogStore(const char* line) {
    ovwebtools::Log(ovwebtools::kLogMajor, "%s", line);
}

// A specialisation must stand before the first use of its record type, here the RecordArray
// instantiations further down. RecordArray::read picks its line by Record at compile time.
template <class Record>
constexpr const char* kArrayLine = "";
template <>
constexpr const char* kArrayLine<ItemPrice> = "ItemPrice expected a json array";
template <>
constexpr const char* kArrayLine<BillingMethod> = "BillingMethods expected a json array";

// A record list member: present (0x80000002), not null (0x80000003), then the list's read.
template <class List>
Code ReadList(const JsonReader& reader, const char* name, List& list) {
    if (!reader.IsObject()) return kNoValue;
    if (!reader.HasMember(name)) return kBad;
    const JsonReader member = reader[name];
    if (!member.IsValid()) return kNoValue;
    // The list's code can be kOk with no record kept, so a caller that needs at least one also
    // checks GetCount.
    return list.read(member);
}

}  // namespace

Code ItemPrice::read(const JsonReader& reader) {
    struct Step {
        Code code;
        const char* text;
    };
    // Both reads run while this list is built, before either code is looked at. When both fail,
    // only the currency is logged and returned.
    for (const Step& step : {
             Step{reader >> JsonReader::ByName("currency", m_currency),
                  "reader >> ovwebtools::JsonReader::ByName(\"currency\", m_currency)"},
             Step{reader >> JsonReader::ByName("price", m_price),
                  "reader >> ovwebtools::JsonReader::ByName(\"price\", m_price)"},
         }) {
        if (step.code != kOk) {
            LogParseFailure("ItemPrice", step.code, step.text);
            Clear();
            return step.code;
        }
    }
    // These checks fail without a log line. A price of 0 or 0.5 is accepted here although GetPrice
    // reports both as 0; only a negative one drops the record.
    if (m_currency.Get().empty() || m_price.Get() < 0) return kBad;
    return kOk;
}

// The values are emptied as well as unset, because BillingMethod and StoreOfflineItem have getters
// that return the value without asking IsSet, and the records share one way of clearing.
void ItemPrice::Clear() {
    m_currency.Get().clear();
    m_currency.Unset();
    m_price.Get() = 0;
    m_price.Unset();
}

// The pointer is into this record's own string, so it lasts only until the record is read again,
// cleared or destroyed.
const char* ItemPrice::GetCurrency() const {
    return m_currency.IsSet() && !m_currency.Get().empty() ? m_currency.Get().c_str() : nullptr;
}

double ItemPrice::GetPrice() const {
    return m_price.IsSet() && m_price.Get() >= 1 ? m_price.Get() : 0.0;
}

// Dropped elements leave no gap: of [bad, good] the good one ends at index 0. The result is kOk
// even when nothing was kept; only a value that is no array fails.
template <class Record>
Code RecordArray<Record>::read(const JsonReader& reader) {
    m_records.clear();
    if (!reader.IsArray()) {
        ovwebtools::Log(ovwebtools::kLogMinor, "%s", kArrayLine<Record>);
        return kBad;
    }
    for (const JsonReader element : reader) {
        auto record = std::make_unique<Record>();
        if (record->read(element) == kOk) m_records.push_back(std::move(record));
    }
    return kOk;
}

template <class Record>
Code RecordArray<Record>::parse(const std::string& text) {
    // Cleared before the parse, so text that is not JSON leaves an empty list and not the former
    // records.
    m_records.clear();
    JsonReader reader;
    const Code parsed = reader.parse(text);
    if (parsed != kOk) return parsed;
    return read(reader);
}

// The header only declares read and parse, so their code for other source files comes from these
// two lines. A new record type needs its own line here, or its users will not link.
template class RecordArray<ItemPrice>;
template class RecordArray<BillingMethod>;

const char* ItemPriceArray::GetCurrency(std::size_t index) const {
    const ItemPrice* price = GetAt(index);
    return price != nullptr ? price->GetCurrency() : nullptr;
}

double ItemPriceArray::GetPrice(std::size_t index) const {
    const ItemPrice* price = GetAt(index);
    return price != nullptr ? price->GetPrice() : 0.0;
}

// Members are read in a fixed order and the first failure ends the read. A failed step is logged
// and clears the record; an empty type, an empty name or a price list with nothing kept returns
// kBad with no line of its own.
Code BillingMethod::read(const JsonReader& reader) {
    const auto failed = [this](Code code, const char* step) {
        LogParseFailure("BillingMethod", code, step);
        Clear();
        return code;
    };
    Code code = reader >> JsonReader::ByName("type", m_type);
    if (code != kOk) return failed(code, "reader >> ovwebtools::JsonReader::ByName(\"type\", m_type)");
    if (m_type.Get().empty()) return kBad;
    code = reader >> JsonReader::ByName("name", m_name);
    if (code != kOk) return failed(code, "reader >> ovwebtools::JsonReader::ByName(\"name\", m_name)");
    if (m_name.Get().empty()) return kBad;
    // A price that is no array logs two lines, the list's own and then this method's. An array
    // whose prices were all dropped gets past this step and is caught by the count below.
    code = ReadList(reader, "price", m_itemPrices);
    if (code != kOk) return failed(code, "reader >> ovwebtools::JsonReader::ByName(\"price\", m_itemPrices)");
    if (m_itemPrices.GetCount() == 0) return kBad;
    // The former prices are optional: whatever they hold, the method reads.
    ReadList(reader, "replaced_price", m_replacedItemPrices);
    return kOk;
}

void BillingMethod::Clear() {
    m_type.Get().clear();
    m_type.Unset();
    m_name.Get().clear();
    m_name.Unset();
    m_itemPrices.Clear();
    m_replacedItemPrices.Clear();
}

// Stricter than the records below it: the code returned here for one bad item makes
// StoreOfflineItemArray::read empty its whole list.
Code StoreOfflineItem::read(const JsonReader& reader) {
    const auto failed = [this](Code code, const char* step) {
        LogParseFailure("StoreOfflineItem", code, step);
        Clear();
        return code;
    };
    Code code = reader >> JsonReader::ByName("item", m_name);
    if (code != kOk) return failed(code, "reader >> ovwebtools::JsonReader::ByName(\"item\", m_name)");
    if (m_name.Get().empty()) return kBad;
    code = reader >> JsonReader::ByName("quantity", m_quantity);
    if (code != kOk)
        return failed(code, "reader >> ovwebtools::JsonReader::ByName(\"quantity\", m_quantity)");
    if (m_quantity.Get() < 1) return kBad;
    code = reader >> JsonReader::ByName("replaced_quantity", m_regular_quantity);
    if (code != kOk)
        return failed(code,
                      "reader >> ovwebtools::JsonReader::ByName(\"replaced_quantity\", m_regular_quantity)");
    // Leaving the member out is fine, but once set it must be at least 1, so a replaced_quantity
    // of 0 fails the item.
    if (m_regular_quantity.IsSet() && m_regular_quantity.Get() < 1) return kBad;
    // A category that is no list counts as none.
    const JsonReader categories = reader["category"];
    m_categories.clear();
    if (categories.IsArray()) {
        for (unsigned i = 0; i < categories.size(); ++i) {
            std::string category;
            // Inside a real list an entry that is not a text fails the item: "new" alone counts as
            // no categories, but ["new", 5] is an error.
            code = categories[static_cast<int>(i)].read(category);
            if (code != kOk)
                return failed(code, "sub_reader >> ovwebtools::JsonReader::ByIndex(it.index(), str)");
            m_categories.push_back(std::move(category));
        }
    }
    code = ReadList(reader, "billing_methods", m_billingMethodArray);
    if (code != kOk)
        return failed(code,
                      "reader >> ovwebtools::JsonReader::ByName(\"billing_methods\", m_billingMethodArray)");
    if (m_billingMethodArray.GetCount() == 0) return kBad;
    return kOk;
}

void StoreOfflineItem::Clear() {
    m_name.Get().clear();
    m_name.Unset();
    m_quantity.Get() = 0;
    m_quantity.Unset();
    m_regular_quantity.Get() = 0;
    m_regular_quantity.Unset();
    m_categories.clear();
}

const char* StoreOfflineItem::GetName() const {
    return m_name.IsSet() && !m_name.Get().empty() ? m_name.Get().c_str() : nullptr;
}

double StoreOfflineItem::GetQuantity() const {
    return m_quantity.IsSet() && m_quantity.Get() > 0 ? m_quantity.Get() : 0.0;
}

double StoreOfflineItem::GetRegularQuantity() const {
    return m_regular_quantity.IsSet() && m_regular_quantity.Get() > 0 ? m_regular_quantity.Get() : 0.0;
}

// With quantity 5 and regular quantity 3 there is a bonus; with 5 and 5 there is none, since the
// comparison is strict.
bool StoreOfflineItem::HasBonusQuantity() const {
    return m_regular_quantity.IsSet() && m_regular_quantity.Get() > 0 &&
           m_regular_quantity.Get() < m_quantity.Get();
}

// Only the counts and currencies decide; the two amounts are not compared. Two replaced prices
// give false even when both are in the right currency.
bool StoreOfflineItem::HasReplacedPrice(const BillingMethod& method) {
    const ItemPriceArray& prices = method.GetPrices();
    const ItemPriceArray& replaced = method.GetReplacedPrices();
    if (prices.GetCount() != 1 || replaced.GetCount() != 1) return false;
    const char* now = prices.GetCurrency(0);
    const char* before = replaced.GetCurrency(0);
    return now != nullptr && before != nullptr && std::strcmp(now, before) == 0;
}

Code StoreOfflineItemArray::read(const JsonReader& catalogue) {
    // Checked before the clear below, so a catalogue without "prices" leaves the former items in
    // place. Past this point the old items are gone, whatever the new ones turn out to be.
    if (!catalogue.IsObject() || !catalogue.HasMember("prices")) return OfflineStore::kFailed;
    m_items.clear();
    const JsonReader prices = catalogue["prices"];
    if (!prices.IsArray()) return kBad;
    for (const JsonReader element : prices) {
        auto item = std::make_unique<StoreOfflineItem>();
        // A null element is caught before the item reads it, which is why it reports 0x80000003
        // and not 0x80000002.
        const Code code = element.IsValid() ? item->read(element) : kNoValue;
        if (code != kOk) {
            LogParseFailure("StoreOfflineItem", code, "(*it) >> item");
            // Items already read from this catalogue go too, so a failed list never shows its
            // first half.
            Clear();
            return code;
        }
        m_items.push_back(std::move(item));
    }
    return kOk;
}

Code StoreOfflineItemArray::parse(const std::string& text) {
    JsonReader reader;
    const Code parsed = reader.parse(text);
    if (parsed != kOk) return parsed;
    return read(reader);
}

const StoreOfflineItem* StoreOfflineItemArray::Find(const char* name) const {
    if (name == nullptr) return nullptr;
    for (const auto& item : m_items) {
        const char* own = item->GetName();
        if (own != nullptr && std::strcmp(own, name) == 0) return item.get();
    }
    return nullptr;
}

// One item is enough: either a bonus quantity or a billing method with a replaced price, and the
// search stops at the first found.
bool StoreOfflineItemArray::HasAnyOffer() const {
    for (const auto& item : m_items) {
        if (item->HasBonusQuantity()) return true;
        for (std::size_t i = 0; i < item->GetBillingMethodCount(); ++i)
            if (StoreOfflineItem::HasReplacedPrice(*item->GetBillingMethod(i))) return true;
    }
    return false;
}

Code Promotion::read(const JsonReader& catalogue) {
    if (!catalogue.IsObject() || !catalogue.HasMember("promotion")) return OfflineStore::kNoPromotion;
    const JsonReader promotion = catalogue["promotion"];
    (void)(promotion >> JsonReader::ByName("end_date", m_endDate));
    (void)(promotion >> JsonReader::ByName("description", m_description));
    // The codes of both texts are dropped above, so a promotion object with neither of them still
    // counts as read.
    return kOk;
}

Code Promotion::parse(const std::string& text) {
    JsonReader reader;
    reader.parse(text);
    return read(reader);
}

namespace {

// Returns the owning pointer by reference so that GetInstance can fill it and Destroy can empty
// it. After Destroy the next GetInstance makes a fresh store, and pointers to the old one dangle.
std::unique_ptr<OfflineStore>& Instance() {
    static std::unique_ptr<OfflineStore> instance;
    return instance;
}

}  // namespace

OfflineStore* OfflineStore::GetInstance() {
    if (!Instance()) Instance() = std::make_unique<OfflineStore>();
    return Instance().get();
}

int OfflineStore::Destroy() {
    if (!Instance()) return 0;
    Instance()->Reset();
    Instance().reset();
    return 1;
}

Code OfflineStore::Parse(const std::string& catalogue) {
    const Code code = m_items->parse(catalogue);
    if (code != kOk) {
        LogStore("Offline Store failed to parse the items buffer.");
        return code;
    }
    // Its result is not looked at, since a catalogue without a promotion is still a good one.
    m_promotion->parse(catalogue);
    return kOk;
}

Code OfflineStore::Initialize(const std::string& catalogue) {
    if (m_initialized) {
        LogStore("Offline Store is already initialized.");
        return kNoValue;
    }
    // The collections are made before the parse, so after a failed one GetItems returns an empty
    // list and not null. The store then stays uninitialised and Initialize may be called again.
    m_items = std::make_unique<StoreOfflineItemArray>();
    m_promotion = std::make_unique<Promotion>();
    if (Parse(catalogue) != kOk)
        LogStore("Offline Store failed to parse the initial buffer.");
    else
        m_initialized = true;
    return kOk;
}

Code OfflineStore::Update(const std::string& catalogue) {
    // This first parse is a gate: text that is not JSON returns here, before the collections are
    // touched. Parse then works on the reader's own output, not on the caller's text.
    JsonReader reader;
    const Code parsed = reader.parse(catalogue);
    if (parsed != kOk) return parsed;
    if (!m_items) m_items = std::make_unique<StoreOfflineItemArray>();
    if (!m_promotion) m_promotion = std::make_unique<Promotion>();
    if (Parse(reader.ToString()) != kOk) {
        LogStore("Offline Store failed to parse the buffer.");
        // The one code covers two outcomes: without a "prices" member the former items stay, while
        // a "prices" that is no list or holds a bad item leaves none.
        return kUpdateFailed;
    }
    return kOk;
}

// Pointers got from GetItems or GetPromotion die here. With the flag down, Initialize takes a
// catalogue again.
Code OfflineStore::Reset() {
    m_initialized = false;
    m_items.reset();
    m_promotion.reset();
    return kOk;
}

Code OfflineStore::DecryptBuffer(const void* bytes, std::size_t size, char** text, std::size_t* length,
                                 const std::uint32_t key[4]) {
    // Set first so that each failure return below leaves it at 0. The key is read without a check
    // and must point to four words.
    if (length != nullptr) *length = 0;
    const iap::EnvelopeKey envelopeKey{key[0], key[1], key[2], key[3]};
    std::string payload;
    const int opened = iap::OpenEnvelope(bytes, size, envelopeKey, payload);
    if (opened == iap::kEnvelopeTampered) LogStore("The data was Tempered !");
    // Only a tampered envelope is logged; other refusals fail silently. A null text pointer fails
    // too, even when the envelope opened.
    if (opened != 0 || text == nullptr) return kFailed;
    // One byte more than the payload, zeroed by calloc, ends the text. A payload may hold zero
    // bytes itself, so the length is the reliable size.
    char* out = static_cast<char*>(std::calloc(payload.size() + 1, 1));
    if (out == nullptr) return kFailed;
    std::memcpy(out, payload.data(), payload.size());
    *text = out;
    if (length != nullptr) *length = payload.size();
    return kOk;
}

}  // namespace oi
