/*
 * Turns the shop's JSON list into a store product query, then writes the list back with the
 * store's data. Update drives both steps: its first call runs Start, which gathers the identifiers
 * and hands them to the delegate, and later calls poll until Complete can walk the list again. No
 * parsed form is kept between the two, so m_inputData has to stay unchanged while a request waits.
 * The derived classes supply the parts that differ: how an element names its products and how
 * ConfirmElement settles the prices, which a ConfirmedItem then writes out.
 */
#include "iap/ConfirmProductRequests.h"

#include <cmath>
#include <map>

#include "iap/Fields.h"
#include "iap/Logger.h"
#include "iap/StoreDelegate.h"
#include "webtools/JsonReader.h"
#include "webtools/JsonWriter.h"
#include "webtools/Log.h"

namespace iap {

namespace {

using ovwebtools::JsonReader;
using ovwebtools::JsonWriter;

std::int64_t NowMs() {
    return Logger::GetInstance().GetTimeMs();
}

// `format` must hold exactly one %s, as `text` is the sole argument passed on. The compiler cannot
// check a format that arrives as a parameter, hence the warning silenced around the call.
void TraceInfo(const char* format, const char* text) {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    Logger::GetInstance().Log(Logger::kLevelNotice, Logger::kKindInfo, format, text);
#pragma GCC diagnostic pop
}

// More than 1 % apart, as the catalogue's price against the store's.
bool Differs(double catalogue, double store) {
    // The gap is measured against the store's price: 4.99 against 5.02 gives |1 - 0.994| = 0.006
    // and counts as equal, while 4.99 against 5.99 gives 0.167 and counts as different.
    return std::fabs(1.0 - catalogue / store) > 0.01;
}

// The element's members as (name, JSON text), without `except` when given.
ConfirmedItem::Members MembersOf(const JsonReader& element, const char* except) {
    // The map sorts the members by name, so they are written in that order and not in the input's.
    // Values stay JSON text, which lets nested objects and arrays pass through uninterpreted.
    std::map<std::string, std::string> all;
    element.read(all);
    ConfirmedItem::Members members;
    for (auto& [name, json] : all) {
        if (except == nullptr || name != except) members.emplace_back(name, std::move(json));
    }
    return members;
}

}  // namespace

Code ConfirmedItem::WritePlain(JsonWriter& writer) const {
    writer.MakeObject();
    writer.insertRawList(members);
    writer.insert("title", title);
    writer.insert("description", description);
    writer.insert("locale", locale);
    return WriteTail(writer);
}

Code ConfirmedItem::WritePartner(JsonWriter& writer) const {
    writer.MakeObject();
    writer.insertRawList(members);
    writer.insert("locale", locale);
    return WriteTail(writer);
}

Code ConfirmedItem::WriteTail(JsonWriter& writer) const {
    // The list is written as text: the members' own array keeps its
    // elements as they came, the billing method goes last.
    std::string list;
    // Each kept element brings its own trailing comma, so the billing method can follow directly:
    // elements a and b give [a,b, then the new record, then the closing bracket. Without such a
    // member, or when it is not an array, the list stays empty and the result holds the new record
    // alone.
    for (const auto& [name, json] : members) {
        if (name != "billing_methods") continue;
        const JsonReader existing(json);
        if (!existing.IsArray()) break;
        for (auto element = existing.begin(); element != existing.end(); ++element)
            list += (*element).ToString() + ",";
    }
    list = "[" + list + RecordText(billingMethod) + "]";
    return writer.insertRawList({{"billing_methods", list}});
}

// Sends nothing yet; the first Update does. The delegate is kept as a plain pointer and may be
// null, which Start turns into a failure.
ConfirmationRequest::ConfirmationRequest(std::uint32_t id, std::uint32_t requesterId,
                                         StoreDelegate* storeDelegate)
    : IOSBillingRequest(id, requesterId), m_storeDelegate(storeDelegate) {}

void ConfirmationRequest::Update() {
    // Starting takes up the whole call: the delegate is first polled by the next Update, even if
    // it could answer at once.
    if (m_state == kStateNew) {
        const Code started = Start();
        m_state = started != kOk ? kStateFailed : kStateWaiting;
        m_result.m_errorCode = static_cast<int>(started);
        return;
    }
    // Done, failed and cancelled requests stop here, so further calls change nothing.
    if (m_state != kStateWaiting) return;
    const int answer = m_storeDelegate->getState();
    if (answer == StoreDelegate::kStateFailed) {
        m_result.m_errorString.Set(std::string(Tag()) + " Store delegate in error");
        m_result.m_errorCode = static_cast<int>(kFailed);
        m_state = kStateFailed;
    } else if (answer == StoreDelegate::kStateAnswered) {
        const Code completed = Complete();
        m_state = completed != kOk ? kStateFailed : kStateDone;
        m_result.m_errorCode = static_cast<int>(completed);
    }
}

Code ConfirmationRequest::Cancel() {
    // Cancel can come before Start has rejected a null delegate, so the pointer is tested here as
    // well.
    if (m_storeDelegate != nullptr) m_storeDelegate->cancelProductsRequest();
    m_state = kStateCancelled;
    return kOk;
}

// Handing `code` back lets Start log and leave in a single return statement. The output is cleared
// so that a failed request carries no data, and the text goes in as a %s argument, so a percent
// sign in it is not read as a format.
Code ConfirmationRequest::Fail(Code code, const std::string& text) {
    m_result.m_errorString.Set(text);
    m_outputData.clear();
    ovwebtools::Log(ovwebtools::kLogMajor, "%s", text.c_str());
    Logger::GetInstance().Log(Logger::kLevelError, Logger::kKindError, "[IOSBilling] %s", text.c_str());
    return code;
}

Code ConfirmationRequest::Start() {
    const std::string tag = Tag();
    // This test covers the later steps too: Update polls, and Complete and Find use the delegate
    // without checking, because a request reaches the waiting state only after Start succeeded.
    if (m_storeDelegate == nullptr) return Fail(kWrongState, tag + " Store delegate in error");
    JsonReader input;
    const Code parsed = input.parse(m_inputData);
    if (parsed != kOk) return Fail(parsed, tag + " Could not parse input data");
    const JsonReader list = input[ListName()];
    if (!list.IsValid()) return Fail(kFailed, tag + " Could not get any item to confirm from input data");
    std::vector<std::string> identifiers;
    for (auto element = list.begin(); element != list.end(); ++element)
        CollectIdentifiers(*element, identifiers);
    // Reached by an empty list as well as by one whose elements name no product. Either way the
    // store is not asked.
    if (identifiers.empty())
        return Fail(kFailed, tag + " Could not get any item id to confirm from input data");
    // The pointers lead into the strings of `identifiers`, so they are taken after the last
    // identifier is added: a growing vector would move the strings and leave them dangling. They
    // are good until this function returns.
    std::vector<const char*> names;
    names.reserve(identifiers.size());
    for (const std::string& identifier : identifiers) names.push_back(identifier.c_str());
    // Ignored by the delegate while another confirmation's request runs:
    // this one then completes with that answer.
    m_storeDelegate->requestProductData(names);
    m_startTime = NowMs();
    return kOk;
}

// Succeeds even when the store knows none of the products: ConfirmElement leaves those elements
// out and the request still ends as done.
Code ConfirmationRequest::Complete() {
    m_endTime = NowMs();
    // Both times are in milliseconds, so 1500 between them gives 1.5 seconds.
    m_waitSeconds = static_cast<double>(m_endTime - m_startTime) / 1000.0;
    Logger::GetInstance().Log(Logger::kLevelNotice, Logger::kKindInfo,
                              "[IOSBilling] Waiting time for checking products with apple : %.3lf seconds",
                              m_waitSeconds);
    // Parsed without a check because Start has already parsed the same text successfully.
    const JsonReader input(m_inputData);
    const char* listName = ListName();
    const JsonReader list = input[listName];
    std::vector<std::pair<std::string, std::string>> others;
    // The names to leave out are passed as a begin and end pointer, here a range of the one list
    // name. Every other top-level member goes to the output as it came.
    input.readMembersExcept(&listName, &listName + 1, others);
    JsonWriter root;
    root.MakeObject();
    root.insertRawList(others);
    // The output list is called "items" for both requests, also when the input list was "prices".
    JsonWriter items(root, "items");  // null until the first item
    BeforeItems(list.size());
    for (auto element = list.begin(); element != list.end(); ++element) ConfirmElement(*element, items);
    root.ToString(m_outputData);
    return kOk;
}

// The result points at the delegate's own entry, not at a copy, so use it before the delegate runs
// another request.
const AppleItemInfo* ConfirmationRequest::Find(const std::string& id) const {
    const StoreDelegate::ItemInfoMap& table = m_storeDelegate->getMerchantItemInfo();
    const auto found = table.find(id);
    if (found != table.end()) return &found->second;
    ovwebtools::Log(ovwebtools::kLogMinor, "[confirm_product] Item %s not found", id.c_str());
    Logger::GetInstance().Log(Logger::kLevelError, Logger::kKindError,
                              "[IOSBilling] [confirm_product] Item %s not found", id.c_str());
    return nullptr;
}

void ConfirmationRequest::ReportFound(const std::string& id) {
    ovwebtools::Log(ovwebtools::kLogInfo, "[confirm_product] Item %s found", id.c_str());
    TraceInfo("[IOSBilling] [confirm_product] Item %s found", id.c_str());
}

// An element without a readable "id" is skipped and does not fail the request. ConfirmElement
// makes the same test, so it is missing from the output too.
void ConfirmProductRequest::CollectIdentifiers(const JsonReader& element,
                                               std::vector<std::string>& identifiers) const {
    std::string id;
    if (element.read("id", id) == kOk) identifiers.push_back(std::move(id));
}

void ConfirmProductRequest::BeforeItems(unsigned count) const {
    ovwebtools::Log(ovwebtools::kLogInfo, "[confirm_product] Confirming %d item(s)...",
                    static_cast<int>(count));
    Logger::GetInstance().Log(Logger::kLevelNotice, Logger::kKindInfo,
                              "[IOSBilling] [confirm_product] Confirming %d item(s)...",
                              static_cast<int>(count));
}

void ConfirmProductRequest::ConfirmElement(const JsonReader& element, JsonWriter& items) const {
    std::string id;
    if (element.read("id", id) != kOk) return;
    const AppleItemInfo* entry = Find(id);
    if (entry == nullptr) return;
    ConfirmedItem item;
    // Nothing is left out here: a "billing_methods" array already in the element is kept, and the
    // store's method is added behind it.
    item.members = MembersOf(element, nullptr);
    item.title = entry->title;
    item.description = entry->description;
    item.locale = entry->localeIdentifier;
    ios_billing::BillingMethod& method = item.billingMethod;
    method.m_type.Set("ios");
    method.m_name.Set("ios_v2");
    method.m_currency.Set(entry->currencyCode);
    method.m_currency_symbol.Set(entry->currencySymbol);
    method.m_price.Set(entry->price);
    method.m_display_price.Set(entry->formattedPrice);
    method.m_content_id.Set(id);

    // "price_promo" is keyed by currency code, and the store's currency picks the entry. The
    // amount is used as the replaced price when it is above the store's: with a store price of
    // 4.99, an entry of 9.99 is shown as replaced, while 3.99 is ignored.
    const JsonReader promotion = element["price_promo"];
    double promoted = 0.0;
    if (promotion.IsValid() && promotion.read(entry->currencyCode.c_str(), promoted) == kOk &&
        promoted > entry->price) {
        std::string text, code, symbol;  // the code and symbol the store gives back are not used
        // Number and display text are set together, so when the price cannot be localized the item
        // goes out with neither.
        if (m_storeDelegate->localizePrice(promoted, text, code, symbol) == 0) {
            method.m_replaced_display_price.Set(text);
            method.m_replaced_price.Set(promoted);
        }
    }
    JsonWriter written;
    item.WritePlain(written);
    items.append(written);
    ReportFound(id);
}

// Looks at the first billing method alone, as ConfirmElement does. The replaced product is asked
// for as well, because its price is needed to check the replaced price.
void ConfirmProductCrmRequest::CollectIdentifiers(const JsonReader& element,
                                                  std::vector<std::string>& identifiers) const {
    ios_billing::BillingMethod method;
    if (method.read(element["billing_methods"][0]) != kOk) return;
    identifiers.push_back(method.m_content_id.Get());
    if (method.m_replaced_content_id.IsSet()) identifiers.push_back(method.m_replaced_content_id.Get());
}

void ConfirmProductCrmRequest::ConfirmElement(const JsonReader& element, JsonWriter& items) const {
    ios_billing::BillingMethod input;
    if (input.read(element["billing_methods"][0]) != kOk || !input.m_content_id.IsSet()) return;
    const std::string& id = input.m_content_id.Get();
    const AppleItemInfo* entry = Find(id);
    if (entry == nullptr) return;
    ConfirmedItem item;
    // The catalogue's methods are left out, so the output array holds just the checked method
    // built below.
    item.members = MembersOf(element, "billing_methods");
    item.locale = entry->localeIdentifier;
    ios_billing::BillingMethod& method = item.billingMethod;
    method.m_type = input.m_type;
    method.m_name = input.m_name;
    method.m_content_id.Set(id);

    const bool sameCurrency = input.m_currency.Get() == entry->currencyCode;
    // Amounts in two currencies cannot be compared, so currency, symbol, price and display price
    // are all taken from the store.
    if (!sameCurrency) {
        method.m_currency.Set(entry->currencyCode);
        method.m_currency_symbol.Set(entry->currencySymbol);
        method.m_price.Set(entry->price);
        method.m_display_price.Set(entry->formattedPrice);
    } else {
        method.m_currency = input.m_currency;
        method.m_currency_symbol = input.m_currency_symbol;
        // Price and display text change as a pair, so the text shown matches the number. A
        // catalogue price of 4.99 stays against 5.02 and gives way to a store price of 5.99.
        if (Differs(input.m_price.Get(), entry->price)) {
            Logger::GetInstance().Log(Logger::kLevelNotice, Logger::kKindInfo,
                                      "[IOSBilling] Replacing the item price with the value from appstore");
            method.m_price.Set(entry->price);
            method.m_display_price.Set(entry->formattedPrice);
        } else {
            method.m_price = input.m_price;
            method.m_display_price = input.m_display_price;
        }
    }

    if (input.m_replaced_content_id.IsSet()) {
        const std::string& replacedId = input.m_replaced_content_id.Get();
        const StoreDelegate::ItemInfoMap& table = m_storeDelegate->getMerchantItemInfo();
        // Searched directly and not through Find, which would log a missing product as an error.
        // When the store lacks the replaced product, the item is still confirmed, without any
        // replaced fields.
        const auto replaced = table.find(replacedId);
        if (replaced != table.end()) {
            const AppleItemInfo& other = replaced->second;
            method.m_replaced_content_id.Set(replacedId);
            // In another currency the catalogue's replaced price has no meaning beside the
            // store's, so it is taken over without a comparison.
            if (!sameCurrency || Differs(input.m_replaced_price.Get(), other.price)) {
                Logger::GetInstance().Log(
                    Logger::kLevelNotice, Logger::kKindInfo,
                    "[IOSBilling] Replacing the item replaced_price with the value from appstore");
                method.m_replaced_price.Set(other.price);
                method.m_replaced_display_price.Set(other.formattedPrice);
            } else {
                method.m_replaced_price = input.m_replaced_price;
                method.m_replaced_display_price = input.m_replaced_display_price;
            }
        }
    }
    JsonWriter written;
    item.WritePartner(written);
    items.append(written);
    ReportFound(id);
}

}  // namespace iap
