// The store's two files: the product table (JSON a developer or a test
// writes) and the state records (what the store wrote itself, read back
// after a restart). Both readers take outside bytes: each checks every type
// and count and leaves nothing half read.
#include <json/reader.h>
#include <json/value.h>

#include <charconv>
#include <cmath>
#include <memory>
#include <set>

#include "platform/devicestore/DeviceStore.h"

namespace platform {

namespace {

// These two words are a record's first field: EncodeStoreState writes them and DecodeStoreState
// picks the decoder by them. They are stored text, so changing one makes state written earlier be
// refused.
constexpr const char* kTransactionRecord = "transaction";
constexpr const char* kPurchaseRecord = "purchase";
// Both counts include the kind word at index 0, so a transaction is the kind and nine values, at
// indexes 1 to 9.
constexpr std::size_t kTransactionFields = 10;
constexpr std::size_t kPurchaseFields = 3;

// The result is false in every case, so a reader can set the reason and give up in one return
// statement.
bool Fail(std::string& error, const std::string& why) {
    error = why;
    return false;
}

// The whole text must be one number. from_chars stops at the first character that does not fit, so
// "12x" leaves `rest` at the x and is refused, as are a leading space or plus sign and a value too
// large for T.
template <class T>
bool ReadNumber(const std::string& text, T& value) {
    const char* end = text.data() + text.size();
    const auto [rest, failure] = std::from_chars(text.data(), end, value);
    return !text.empty() && failure == std::errc() && rest == end;
}

bool ReadProduct(const Json::Value& item, std::size_t index, StoreProduct& product, std::string& error) {
    const std::string where = "product " + std::to_string(index);
    if (!item.isObject()) return Fail(error, where + " is not an object");
    struct Text {
        const char* name;
        std::string* field;
    };
    // Each entry points into `product`, so one loop both checks the type of a text member and
    // stores it. A new text member needs only a row here.
    const Text texts[] = {{"id", &product.identifier},
                          {"title", &product.title},
                          {"description", &product.description},
                          {"currency_code", &product.locale.currencyCode},
                          {"currency_symbol", &product.locale.currencySymbol},
                          {"locale", &product.locale.identifier},
                          {"formatted_price", &product.formattedPrice}};
    // StoreProduct starts with hasPrice true, so without this a product lacking "price" would
    // count as costing 0.
    product.hasPrice = false;
    for (const std::string& name : item.getMemberNames()) {
        const Json::Value& value = item[name];
        bool known = false;
        for (const Text& text : texts) {
            if (name != text.name) continue;
            if (!value.isString()) return Fail(error, where + ": \"" + name + "\" must be a text");
            *text.field = value.asString();
            known = true;
        }
        if (known) continue;
        if (name == "price") {
            // The finite test is needed beside the sign test, since an infinity is not below 0 and
            // would pass.
            if (!value.isNumeric() || !std::isfinite(value.asDouble()) || value.asDouble() < 0)
                return Fail(error, where + ": \"price\" must be a number, 0 or more");
            product.price = value.asDouble();
            product.hasPrice = true;
        } else if (name == "non_consumable") {
            if (!value.isBool()) return Fail(error, where + ": \"non_consumable\" must be true or false");
            product.nonConsumable = value.asBool();
        } else {
            // Refusing unknown names makes a misspelt "price" an error instead of a product that
            // silently has no price.
            return Fail(error, where + ": unknown member \"" + name + "\"");
        }
    }
    // Checked after the loop, so a missing "id" and an empty one are caught alike.
    if (product.identifier.empty()) return Fail(error, where + " has no \"id\"");
    return true;
}

// The indexes follow the field order EncodeStoreState writes, so the two must change together. On
// failure `transaction` may be partly filled, and the caller has to drop it.
bool DecodeTransaction(const std::vector<std::string>& record, StoreTransaction& transaction) {
    if (record.size() != kTransactionFields) return false;
    int state = 0;
    // Only states 1 to 3 pass: purchasing (0) and deferred (4) are refused, and the range test
    // comes before the cast to the enum.
    if (!ReadNumber(record[2], state) || state < static_cast<int>(TransactionState::kPurchased) ||
        state > static_cast<int>(TransactionState::kRestored))
        return false;
    transaction.state = static_cast<TransactionState>(state);
    transaction.identifier = record[1];
    if (transaction.identifier.empty() || (record[3] != "0" && record[3] != "1")) return false;
    transaction.hasPayment = record[3] == "1";
    transaction.payment.productIdentifier = record[4];
    transaction.receipt = record[7];
    transaction.errorText = record[9];
    return ReadNumber(record[5], transaction.payment.quantity) && ReadNumber(record[6], transaction.date) &&
           ReadNumber(record[8], transaction.errorCode);
}

}  // namespace

bool ReadProductTable(const std::string& text, std::vector<StoreProduct>& products, std::string& error) {
    // Cleared before anything can fail, so each early return leaves the caller an empty table.
    products.clear();
    Json::CharReaderBuilder builder;
    Json::CharReaderBuilder::strictMode(&builder.settings_);
    // Set after strictMode, which writes a stackLimit of its own. A table nests only an object, an
    // array and objects, so 16 is ample.
    builder.settings_["stackLimit"] = 16;
    const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    Json::Value root;
    std::string parseError;
    // The parser reports nesting beyond the limit by throwing, not by returning false; the catch
    // turns that into an ordinary refusal.
    try {
        if (!reader->parse(text.data(), text.data() + text.size(), &root, &parseError))
            return Fail(error, "not JSON: " + parseError);
    } catch (const std::exception& thrown) {
        return Fail(error, std::string("not JSON: ") + thrown.what());
    }
    if (!root.isObject()) return Fail(error, "the table must be an object");
    for (const std::string& name : root.getMemberNames())
        if (name != "products") return Fail(error, "unknown member \"" + name + "\"");
    // A missing "products" reads as null here, so `{}` fails the array test below, while an empty
    // array is a valid table of no products.
    const Json::Value& list = root["products"];
    if (!list.isArray()) return Fail(error, "\"products\" must be an array");
    std::vector<StoreProduct> read;
    std::set<std::string> seen;
    for (Json::ArrayIndex i = 0; i < list.size(); ++i) {
        StoreProduct product;
        if (!ReadProduct(list[i], i, product, error)) return false;
        if (!seen.insert(product.identifier).second)
            return Fail(error, "product \"" + product.identifier + "\" is listed twice");
        read.push_back(std::move(product));
    }
    // Handed over only once every product has passed: if the third of three is bad, the first two
    // are not returned.
    products = std::move(read);
    return true;
}

// A purchased transaction t1 for two of product gem becomes "transaction", "t1", "1", "1", "gem",
// "2", then date, receipt, "0" and an empty error text. The state is written unchecked, so callers
// must pass only purchased, failed or restored transactions, or the decoder refuses the result.
std::vector<std::vector<std::string>> EncodeStoreState(const StoreState& state) {
    std::vector<std::vector<std::string>> records;
    for (const StoreTransaction& t : state.unfinished) {
        records.push_back({kTransactionRecord, t.identifier, std::to_string(static_cast<int>(t.state)),
                           t.hasPayment ? "1" : "0", t.payment.productIdentifier,
                           std::to_string(t.payment.quantity), std::to_string(t.date), t.receipt,
                           std::to_string(t.errorCode), t.errorText});
    }
    for (const StorePayment& purchase : state.purchases)
        records.push_back({kPurchaseRecord, purchase.productIdentifier, std::to_string(purchase.quantity)});
    return records;
}

bool DecodeStoreState(const std::vector<std::vector<std::string>>& records, StoreState& state,
                      std::string& error) {
    state = StoreState();
    // Records collect here and reach `state` only at the end, so one bad record discards the good
    // ones before it too.
    StoreState read;
    for (std::size_t i = 0; i < records.size(); ++i) {
        const std::vector<std::string>& record = records[i];
        const std::string where = "record " + std::to_string(i);
        // This has to come before record[0] is read below.
        if (record.empty()) return Fail(error, where + " is empty");
        if (record[0] == kTransactionRecord) {
            StoreTransaction transaction;
            if (!DecodeTransaction(record, transaction)) return Fail(error, where + " is not a transaction");
            read.unfinished.push_back(std::move(transaction));
        } else if (record[0] == kPurchaseRecord) {
            StorePayment purchase;
            if (record.size() != kPurchaseFields || !ReadNumber(record[2], purchase.quantity))
                return Fail(error, where + " is not a purchase");
            purchase.productIdentifier = record[1];
            read.purchases.push_back(std::move(purchase));
        } else {
            return Fail(error, where + " is of no kind the store writes");
        }
    }
    state = std::move(read);
    return true;
}

}  // namespace platform
