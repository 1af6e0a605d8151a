#pragma once
// The device's store, simulated: the product table, product requests, the
// payment queue with its observers, restores, finishing and the redelivery of
// unfinished transactions, as the phone's store offers them to the purchase
// library's adapters. What the store answers is scripted: the products (a
// table from a JSON file or set by a test), when a product request is
// answered (after a number of pumps, never, or with a failure), each
// payment's outcome (per product or per call) and each restore's end.
//
// Delivery. A product request's answer reaches its delegate inside Pump,
// on the pumping thread only (the adapter's product side has no lock).
// Transaction updates, removals and a restore's end reach the observers
// inside Pump too, or, once DeliverOnOwnThread is on, from a thread of the
// store's own, as the phone's store calls from its own schedule. No callback
// runs after CancelProductsRequest or RemoveObserver returned.
//
// Receipts are signed with the store key (platform/devicestore/receipt/):
// without a key the store signs with the empty key, which no server accepts.
//
// Unfinished transactions (purchased, failed, restored) and the finished
// purchases of non-consumable products are kept in the state file when one
// is opened (one owner-only file, written atomically: StoreFile), so a store
// opened again on it delivers the unfinished ones again to each observer it
// gets, as a real store does after a restart.
//
// Manual play: the environment variable LARK_STORE=succeed|fail, read when a
// store is made, makes every payment succeed or fail whatever is scripted.
//
// Locks: the store's data has one lock; callbacks run under a second
// (delivery) lock, never under the first, so an observer may call the store
// from its callback while holding its own lock.

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace platform {

class StoreFile;

// What a product's price is shown in.
struct StoreLocale {
    std::string identifier;  // "en_US"; empty: the product has none
    std::string currencyCode;
    std::string currencySymbol;

    bool operator==(const StoreLocale&) const = default;
};

struct StoreProduct {
    std::string identifier;
    std::string title;
    std::string description;
    bool hasPrice = true;
    double price = 0.0;
    StoreLocale locale;
    std::string formattedPrice;  // the store's text for `price` in `locale`; empty: none
    bool nonConsumable = false;  // bought once, restored by a restore

    bool operator==(const StoreProduct&) const = default;
};

struct ProductsResponse {
    std::vector<StoreProduct> products;           // in identifier order
    std::vector<std::string> invalidIdentifiers;  // the unknown ones, in identifier order
};

class ProductsRequestDelegate {
public:
    virtual ~ProductsRequestDelegate() = default;
    virtual void didReceiveResponse(std::uint64_t request, const ProductsResponse& response) = 0;
    virtual void didFailWithError(std::uint64_t request, int code, const std::string& text) = 0;
};

enum class TransactionState { kPurchasing = 0, kPurchased = 1, kFailed = 2, kRestored = 3, kDeferred = 4 };

struct StorePayment {
    std::string productIdentifier;
    int quantity = 1;

    bool operator==(const StorePayment&) const = default;
};

struct StoreTransaction {
    TransactionState state = TransactionState::kPurchasing;
    std::string identifier;  // empty while purchasing or deferred
    bool hasPayment = true;
    StorePayment payment;
    std::string receipt;    // the signed receipt's bytes (purchased, restored)
    std::int64_t date = 0;  // seconds since 1970-01-01 UTC
    int errorCode = 0;      // failed
    std::string errorText;  // failed

    bool operator==(const StoreTransaction&) const = default;
};

class PaymentQueueObserver {
public:
    virtual ~PaymentQueueObserver() = default;
    virtual void updatedTransactions(const std::vector<StoreTransaction>& transactions) = 0;
    virtual void removedTransactions(const std::vector<StoreTransaction>& transactions) = 0;
    virtual void restoreCompletedTransactionsFailedWithError(int code, const std::string& text) = 0;
    virtual void restoreCompletedTransactionsFinished() = 0;
};

struct PaymentOutcome {
    enum Kind { kPurchased, kFailed, kPurchasing, kDeferred };
    Kind kind = kPurchased;
    int errorCode = 0;
    std::string errorText;

    static PaymentOutcome Purchased() { return {}; }
    static PaymentOutcome Failed(int code, std::string text) { return {kFailed, code, std::move(text)}; }
    static PaymentOutcome Purchasing() { return {kPurchasing, 0, {}}; }
    static PaymentOutcome Deferred() { return {kDeferred, 0, {}}; }
};

struct ProductAnswer {
    enum Mode { kAnswer, kNever, kFail };
    Mode mode = kAnswer;
    int pumps = 1;  // answered (or failed) by the request's `pumps`th pump, at least the first
    int errorCode = 0;
    std::string errorText;
};

struct RestoreOutcome {
    bool fails = false;
    int errorCode = 0;
    std::string errorText;
};

// The error codes the store gives failed payments of its own accord.
enum StoreError { kStoreErrorUnknown = 0, kStoreErrorPaymentInvalid = 3, kStoreErrorProductNotAvailable = 5 };

class DeviceStore {
public:
    using Clock = std::function<std::int64_t()>;    // seconds since 1970-01-01 UTC
    using IdSource = std::function<std::string()>;  // a fresh transaction identifier

    // An empty store: no products, no key, no state file; LARK_STORE read.
    DeviceStore();
    // Stops the store's thread; observers and delegates are not called again.
    ~DeviceStore();
    DeviceStore(const DeviceStore&) = delete;
    DeviceStore& operator=(const DeviceStore&) = delete;

    // The store the adapters use unless given one: the one installed with
    // SetDefault, else one made on first use (and kept to the end).
    static DeviceStore& Default();
    // Installs `store` (null: back to the made one); the caller keeps it alive.
    static void SetDefault(DeviceStore* store);
    static void ResetForTests() { SetDefault(nullptr); }

    // Settings.
    void SetProducts(std::vector<StoreProduct> products);
    // A product table file (ReadProductTable); false with the reason, the table unchanged.
    bool LoadProducts(const std::string& path, std::string& error);
    void SetKey(std::string key);
    bool LoadKey(const std::string& path, std::string& error);
    // Reads the state file (a missing one is empty) and writes every later
    // change to it; false with the reason when it cannot be read or does not
    // decode (the store then keeps nothing from it and does not write it).
    bool OpenState(const std::string& path, std::string& error);
    void SetClock(Clock clock);
    void SetIdSource(IdSource ids);
    void SetProductAnswer(ProductAnswer answer);
    // The outcome of every later payment for that product.
    void SetPaymentOutcome(const std::string& product, PaymentOutcome outcome);
    // The outcome of the next payment (of any product), before the product's.
    void QueuePaymentOutcome(PaymentOutcome outcome);
    void SetRestoreOutcome(RestoreOutcome outcome);
    // Observer callbacks from the store's own thread (on), or inside Pump (off).
    void DeliverOnOwnThread(bool on);

    // Products. A request names products by identifier (each once); its
    // answer comes by the set pump, never, or as a failure. The id is never 0.
    std::uint64_t StartProductsRequest(const std::vector<std::string>& identifiers,
                                       ProductsRequestDelegate* delegate);
    void CancelProductsRequest(std::uint64_t request);
    // The store's price text for `price` in the locale: the table's formatted
    // text of a product of that locale and price; false when it has none.
    bool FormatPrice(const StoreLocale& locale, double price, std::string& text) const;

    // The payment queue. A new observer gets every unfinished transaction.
    void AddObserver(PaymentQueueObserver* observer);
    void RemoveObserver(PaymentQueueObserver* observer);
    // A payment's outcome: LARK_STORE, else the queued one, else the
    // product's, else purchased; a product not in the table or a quantity
    // below 1 fails of itself.
    void AddPayment(const StorePayment& payment);
    // The unfinished transaction of that identifier leaves (a purchased
    // non-consumable is then remembered for restores); others: nothing.
    void FinishTransaction(const std::string& identifier);
    // Every remembered non-consumable purchase comes again as a restored
    // transaction, then the restore ends as scripted.
    void RestoreCompletedTransactions();

    // Delivers what is due on this thread: product answers and, unless the
    // store's thread does it, observer callbacks.
    void Pump();

    // What the store holds, for tests.
    std::vector<StoreTransaction> UnfinishedTransactions() const;
    std::size_t PendingProductsRequests() const;

private:
    struct ProductsRequest {
        std::uint64_t id = 0;
        std::vector<std::string> identifiers;
        ProductsRequestDelegate* delegate = nullptr;
        ProductAnswer answer;  // as set when the request started
        int pumps = 0;         // since it started
    };
    struct Delivery {
        enum Kind { kUpdated, kRemoved, kRestoreFailed, kRestoreFinished };
        Kind kind = kUpdated;
        PaymentQueueObserver* only = nullptr;  // null: every observer
        std::vector<StoreTransaction> transactions;
        int errorCode = 0;
        std::string errorText;
    };
    // With m_lock held.
    StoreTransaction MakeTransaction(TransactionState state, const StorePayment& payment);
    void Queue(Delivery delivery);
    void SaveState();
    const StoreProduct* FindProduct(const std::string& identifier) const;

    // With m_deliveryLock held.
    void Deliver(const Delivery& delivery);
    void RunOwnThread();
    void StopOwnThread();

    mutable std::mutex m_lock;
    std::recursive_mutex m_deliveryLock;
    std::condition_variable m_wake;

    std::vector<StoreProduct> m_products;
    std::string m_key;
    Clock m_clock;
    IdSource m_ids;
    ProductAnswer m_productAnswer;
    std::map<std::string, PaymentOutcome> m_productOutcomes;
    std::deque<PaymentOutcome> m_queuedOutcomes;
    RestoreOutcome m_restoreOutcome;
    bool m_forced = false;  // LARK_STORE set: every payment gets m_forcedOutcome
    PaymentOutcome m_forcedOutcome;

    std::uint64_t m_nextRequest = 1;
    std::vector<ProductsRequest> m_requests;

    std::vector<PaymentQueueObserver*> m_observers;
    std::deque<Delivery> m_deliveries;
    std::vector<StoreTransaction> m_unfinished;
    std::vector<StorePayment> m_purchases;  // finished non-consumable ones
    std::unique_ptr<StoreFile> m_stateFile;

    bool m_ownThreadOn = false;
    bool m_stopping = false;
    std::thread m_thread;
};

// The product table file: {"products": [{"id", "title", "description",
// "price", "currency_code", "currency_symbol", "locale", "formatted_price",
// "non_consumable"}]}; "id" (a non-empty text, each once) is required, a
// product without "price" has none. False with the reason for anything else
// (another member, a wrong type), `products` then empty.
bool ReadProductTable(const std::string& text, std::vector<StoreProduct>& products, std::string& error);

// The state file's content as records of texts (StoreFile), and back.
struct StoreState {
    std::vector<StoreTransaction> unfinished;
    std::vector<StorePayment> purchases;  // finished non-consumable ones

    bool operator==(const StoreState&) const = default;
};
std::vector<std::vector<std::string>> EncodeStoreState(const StoreState& state);
// False with the reason for any record it does not know, `state` then empty.
bool DecodeStoreState(const std::vector<std::vector<std::string>>& records, StoreState& state,
                      std::string& error);

}  // namespace platform
