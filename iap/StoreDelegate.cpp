/*
 * Runs one product request at a time against the device store and keeps the answer for price
 * display and purchases. requestProductData empties both maps and keeps the request's id; the
 * store later calls back with that id, and didReceiveResponse fills the maps while
 * didFailWithError leaves them empty. Either callback sets the id back to 0 and moves the state on
 * from running, which lets the next request start. buyProduct therefore finds a product only after
 * an answer that held it.
 */
#include "iap/StoreDelegate.h"

#include <cstring>

#include "iap/Price.h"
#include "webtools/Log.h"

namespace iap {

namespace {

using ovwebtools::kLogInfo;
using ovwebtools::kLogMinor;
using ovwebtools::Log;

// Text of blanks alone gives an empty string, which didReceiveResponse then logs as a missing
// description; " Gold\n" gives "Gold".
std::string Trimmed(const std::string& text) {
    const char* blanks = " \t\r\n\v\f";
    const std::size_t first = text.find_first_not_of(blanks);
    if (first == std::string::npos) return std::string();
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

}  // namespace

StoreDelegate::StoreDelegate() : StoreDelegate(platform::DeviceStore::Default()) {}

StoreDelegate::StoreDelegate(platform::DeviceStore& store) : m_store(store) {}

StoreDelegate::~StoreDelegate() {
    cancelProductsRequest();
    m_itemInfo.clear();
    m_productMap.clear();
}

void StoreDelegate::requestProductData(const std::vector<const char*>& identifiers) {
    if (identifiers.empty() || m_state == kStateRunning) return;
    // Emptied before the answer comes, so while a request runs, and after one that failed,
    // buyProduct knows no product.
    m_itemInfo.clear();
    m_productMap.clear();
    m_state = kStateRunning;
    std::vector<std::string> set;
    for (const char* identifier : identifiers)
        if (identifier != nullptr) set.emplace_back(identifier);
    m_request = m_store.StartProductsRequest(set, this);
}

void StoreDelegate::cancelProductsRequest() {
    // Once an answer or a failure has arrived the id is already 0, so the state and the kept
    // products stay as they are.
    if (m_request == 0) return;
    m_store.CancelProductsRequest(m_request);
    m_request = 0;
    m_state = kStateIdle;
}

Code StoreDelegate::buyProduct(const char* productId) {
    if (productId == nullptr || *productId == 0) return kBadArgument;
    const auto product = m_productMap.find(std::string_view(productId));
    if (product == m_productMap.end()) return kUnknownProduct;
    m_store.AddPayment({product->second.identifier, 1});
    return kOk;
}

int StoreDelegate::localizePrice(double price, std::string& formatted, std::string& currencyCode,
                                 std::string& currencySymbol) const {
    if (!m_storeLocale) {
        FormatPrice(formatted, price, "UKN", "US", "en");
        return 0;
    }
    // The store's own text when it has one; otherwise the library's table
    // stands in for the locale's number formatter.
    if (!m_store.FormatPrice(*m_storeLocale, price, formatted))
        FormatPrice(formatted, price, m_storeLocale->currencyCode.c_str(), "US", "en");
    currencyCode = m_storeLocale->currencyCode;
    currencySymbol = m_storeLocale->currencySymbol;
    return 0;
}

void StoreDelegate::didReceiveResponse(std::uint64_t request, const platform::ProductsResponse& response) {
    // A callback for a request cancelled earlier carries an id that no longer matches and must not
    // change the state.
    if (request != m_request) return;
    Log(kLogInfo, "%s", "Product found :\n");
    if (!response.products.empty()) {
        m_storeLocale.reset();
        int index = 0;
        for (const platform::StoreProduct& product : response.products) {
            // Counted before the check below, so the logged number is the position in the
            // response, rejected products included: the second product is item 1.
            const int at = index++;
            if (product.identifier.empty() || !product.hasPrice) {
                Log(kLogMinor, "Item %d has invalid field, rejecting item", at);
                continue;
            }
            Log(kLogInfo, "%s", product.identifier.c_str());
            Log(kLogInfo, "%f", product.price);
            // An identifier that occurs twice in the response keeps its later product, here and in
            // m_itemInfo.
            m_productMap.insert_or_assign(product.identifier, product);
            AppleItemInfo info;
            info.productId = product.identifier;
            info.description = Trimmed(product.description);
            if (info.description.empty())
                Log(kLogInfo, "Description missing for %s", product.identifier.c_str());
            info.title = product.title;
            if (info.title.empty()) Log(kLogInfo, "Title missing for %s", product.identifier.c_str());
            // Must come before localizePrice, which reads m_storeLocale. The first usable product
            // sets the locale for all prices of the answer, while localeIdentifier below is each
            // product's own.
            if (!m_storeLocale) m_storeLocale = product.locale;
            localizePrice(product.price, info.formattedPrice, info.currencyCode, info.currencySymbol);
            info.price = product.price;
            info.localeIdentifier = product.locale.identifier;
            m_itemInfo.insert_or_assign(info.productId, std::move(info));
        }
    } else {
        Log(kLogInfo, "%s", "none\n");
    }
    Log(kLogInfo, "%s", "Product not found :");
    for (const std::string& identifier : response.invalidIdentifiers) Log(kLogInfo, "%s", identifier.c_str());
    if (response.invalidIdentifiers.empty()) Log(kLogInfo, "%s", "none");
    m_request = 0;
    m_state = kStateAnswered;
}

void StoreDelegate::didFailWithError(std::uint64_t request, int code, const std::string& text) {
    if (request != m_request) return;
    Log(kLogMinor, "Product request failed with code %d : %s", code, text.c_str());
    m_request = 0;
    m_state = kStateFailed;
}

}  // namespace iap
