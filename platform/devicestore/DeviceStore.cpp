#include "platform/devicestore/DeviceStore.h"

#include <sys/random.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>

#include "platform/devicestore/receipt/StoreReceipt.h"
#include "platform/keystore/StoreFile.h"

namespace platform {

namespace {

std::mutex g_defaultLock;
DeviceStore* g_installed = nullptr;

std::int64_t WallClockSeconds() {
    return static_cast<std::int64_t>(std::time(nullptr));
}

// Twenty decimal digits at most, like the phone store's numeric identifiers.
std::string RandomTransactionId() {
    std::uint64_t value = 0;
    auto* bytes = reinterpret_cast<unsigned char*>(&value);
    std::size_t got = 0;
    while (got < sizeof value) {
        const ssize_t n = getrandom(bytes + got, sizeof value - got, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        got += static_cast<std::size_t>(n);
    }
    // Never a short or zero id, whatever getrandom gave.
    return std::to_string(1000000000000000ull + value % 9000000000000000000ull);
}

}  // namespace

DeviceStore::DeviceStore() : m_clock(WallClockSeconds), m_ids(RandomTransactionId) {
    const char* forced = std::getenv("LARK_STORE");
    if (forced == nullptr || *forced == 0) return;
    const std::string mode = forced;
    if (mode == "succeed") {
        m_forced = true;
        m_forcedOutcome = PaymentOutcome::Purchased();
    } else if (mode == "fail") {
        m_forced = true;
        m_forcedOutcome = PaymentOutcome::Failed(kStoreErrorUnknown, "The payment failed (LARK_STORE=fail).");
    } else {
        std::fprintf(stderr, "device store: LARK_STORE=%s is neither succeed nor fail: ignored\n", forced);
    }
}

DeviceStore::~DeviceStore() {
    StopOwnThread();
}

DeviceStore& DeviceStore::Default() {
    std::lock_guard<std::mutex> lock(g_defaultLock);
    if (g_installed != nullptr) return *g_installed;
    static DeviceStore* made = new DeviceStore();  // kept to the end: adapters may outlive main's locals
    return *made;
}

void DeviceStore::SetDefault(DeviceStore* store) {
    std::lock_guard<std::mutex> lock(g_defaultLock);
    g_installed = store;
}

void DeviceStore::SetProducts(std::vector<StoreProduct> products) {
    std::lock_guard<std::mutex> lock(m_lock);
    m_products = std::move(products);
}

bool DeviceStore::LoadProducts(const std::string& path, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot read the product table " + path;
        return false;
    }
    constexpr std::size_t kLongestTable = 1u << 20;
    std::string text;
    char buffer[4096];
    while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
        text.append(buffer, static_cast<std::size_t>(in.gcount()));
        if (text.size() > kLongestTable) {
            error = "the product table " + path + " is larger than 1 MiB";
            return false;
        }
    }
    std::vector<StoreProduct> products;
    if (!ReadProductTable(text, products, error)) {
        error = path + ": " + error;
        return false;
    }
    SetProducts(std::move(products));
    return true;
}

void DeviceStore::SetKey(std::string key) {
    std::lock_guard<std::mutex> lock(m_lock);
    m_key = std::move(key);
}

bool DeviceStore::LoadKey(const std::string& path, std::string& error) {
    std::string key;
    if (!ReadStoreKeyFile(path, key, error)) return false;
    SetKey(std::move(key));
    return true;
}

bool DeviceStore::OpenState(const std::string& path, std::string& error) {
    auto file = std::make_unique<StoreFile>(path);
    std::vector<StoreRecord> records;
    if (!file->Read(records)) {
        error = "cannot read the store state " + path;
        return false;
    }
    StoreState state;
    if (!DecodeStoreState(records, state, error)) {
        error = path + ": " + error;
        return false;
    }
    std::lock_guard<std::mutex> lock(m_lock);
    m_unfinished = std::move(state.unfinished);
    m_purchases = std::move(state.purchases);
    m_stateFile = std::move(file);
    return true;
}

void DeviceStore::SetClock(Clock clock) {
    std::lock_guard<std::mutex> lock(m_lock);
    m_clock = clock ? std::move(clock) : Clock(WallClockSeconds);
}

void DeviceStore::SetIdSource(IdSource ids) {
    std::lock_guard<std::mutex> lock(m_lock);
    m_ids = ids ? std::move(ids) : IdSource(RandomTransactionId);
}

void DeviceStore::SetProductAnswer(ProductAnswer answer) {
    std::lock_guard<std::mutex> lock(m_lock);
    m_productAnswer = std::move(answer);
}

void DeviceStore::SetPaymentOutcome(const std::string& product, PaymentOutcome outcome) {
    std::lock_guard<std::mutex> lock(m_lock);
    m_productOutcomes[product] = std::move(outcome);
}

void DeviceStore::QueuePaymentOutcome(PaymentOutcome outcome) {
    std::lock_guard<std::mutex> lock(m_lock);
    m_queuedOutcomes.push_back(std::move(outcome));
}

void DeviceStore::SetRestoreOutcome(RestoreOutcome outcome) {
    std::lock_guard<std::mutex> lock(m_lock);
    m_restoreOutcome = std::move(outcome);
}

void DeviceStore::DeliverOnOwnThread(bool on) {
    if (!on) return StopOwnThread();
    std::lock_guard<std::mutex> lock(m_lock);
    if (m_ownThreadOn) return;
    m_ownThreadOn = true;
    m_stopping = false;
    m_thread = std::thread([this] { RunOwnThread(); });
}

void DeviceStore::StopOwnThread() {
    {
        std::lock_guard<std::mutex> lock(m_lock);
        if (!m_ownThreadOn) return;
        m_stopping = true;
    }
    m_wake.notify_all();
    m_thread.join();
    std::lock_guard<std::mutex> lock(m_lock);
    m_ownThreadOn = false;
}

void DeviceStore::RunOwnThread() {
    std::unique_lock<std::mutex> lock(m_lock);
    for (;;) {
        m_wake.wait(lock, [this] { return m_stopping || !m_deliveries.empty(); });
        // What is left is delivered by Pump once the thread is off.
        if (m_stopping) return;
        Delivery delivery = std::move(m_deliveries.front());
        m_deliveries.pop_front();
        lock.unlock();
        {
            std::lock_guard<std::recursive_mutex> deliver(m_deliveryLock);
            Deliver(delivery);
        }
        lock.lock();
    }
}

std::uint64_t DeviceStore::StartProductsRequest(const std::vector<std::string>& identifiers,
                                                ProductsRequestDelegate* delegate) {
    ProductsRequest request;
    request.identifiers = identifiers;
    std::sort(request.identifiers.begin(), request.identifiers.end());
    request.identifiers.erase(std::unique(request.identifiers.begin(), request.identifiers.end()),
                              request.identifiers.end());
    request.delegate = delegate;
    std::lock_guard<std::mutex> lock(m_lock);
    request.id = m_nextRequest++;
    request.answer = m_productAnswer;
    m_requests.push_back(std::move(request));
    return m_requests.back().id;
}

void DeviceStore::CancelProductsRequest(std::uint64_t request) {
    // Under the delivery lock: an answer being delivered ends first.
    std::lock_guard<std::recursive_mutex> deliver(m_deliveryLock);
    std::lock_guard<std::mutex> lock(m_lock);
    std::erase_if(m_requests, [request](const ProductsRequest& r) { return r.id == request; });
}

bool DeviceStore::FormatPrice(const StoreLocale& locale, double price, std::string& text) const {
    std::lock_guard<std::mutex> lock(m_lock);
    for (const StoreProduct& product : m_products) {
        if (product.hasPrice && product.price == price && product.locale == locale &&
            !product.formattedPrice.empty()) {
            text = product.formattedPrice;
            return true;
        }
    }
    return false;
}

void DeviceStore::AddObserver(PaymentQueueObserver* observer) {
    if (observer == nullptr) return;
    std::lock_guard<std::recursive_mutex> deliver(m_deliveryLock);
    std::lock_guard<std::mutex> lock(m_lock);
    if (std::find(m_observers.begin(), m_observers.end(), observer) != m_observers.end()) return;
    m_observers.push_back(observer);
    if (!m_unfinished.empty()) Queue({Delivery::kUpdated, observer, m_unfinished, 0, {}});
}

void DeviceStore::RemoveObserver(PaymentQueueObserver* observer) {
    std::lock_guard<std::recursive_mutex> deliver(m_deliveryLock);
    std::lock_guard<std::mutex> lock(m_lock);
    std::erase(m_observers, observer);
    std::erase_if(m_deliveries, [observer](const Delivery& d) { return d.only == observer; });
}

void DeviceStore::AddPayment(const StorePayment& payment) {
    std::lock_guard<std::mutex> lock(m_lock);
    PaymentOutcome outcome;
    if (m_forced) {
        outcome = m_forcedOutcome;
    } else if (!m_queuedOutcomes.empty()) {
        outcome = std::move(m_queuedOutcomes.front());
        m_queuedOutcomes.pop_front();
    } else if (const auto scripted = m_productOutcomes.find(payment.productIdentifier);
               scripted != m_productOutcomes.end()) {
        outcome = scripted->second;
    }
    if (FindProduct(payment.productIdentifier) == nullptr) {
        outcome = PaymentOutcome::Failed(kStoreErrorProductNotAvailable, "The product is not available.");
    } else if (payment.quantity < 1) {
        outcome = PaymentOutcome::Failed(kStoreErrorPaymentInvalid, "The payment is not valid.");
    }

    StoreTransaction transaction;
    switch (outcome.kind) {
        case PaymentOutcome::kPurchased:
            transaction = MakeTransaction(TransactionState::kPurchased, payment);
            break;
        case PaymentOutcome::kFailed:
            transaction = MakeTransaction(TransactionState::kFailed, payment);
            transaction.errorCode = outcome.errorCode;
            transaction.errorText = outcome.errorText;
            break;
        case PaymentOutcome::kPurchasing:
        case PaymentOutcome::kDeferred:
            // Waiting for the buyer: no identifier yet, nothing to finish or keep.
            transaction.state = outcome.kind == PaymentOutcome::kPurchasing ? TransactionState::kPurchasing
                                                                            : TransactionState::kDeferred;
            transaction.payment = payment;
            transaction.date = m_clock();
            Queue({Delivery::kUpdated, nullptr, {transaction}, 0, {}});
            return;
    }
    m_unfinished.push_back(transaction);
    SaveState();
    Queue({Delivery::kUpdated, nullptr, {transaction}, 0, {}});
}

void DeviceStore::FinishTransaction(const std::string& identifier) {
    std::lock_guard<std::mutex> lock(m_lock);
    const auto found = std::find_if(m_unfinished.begin(), m_unfinished.end(),
                                    [&](const StoreTransaction& t) { return t.identifier == identifier; });
    if (identifier.empty() || found == m_unfinished.end()) return;
    const StoreTransaction finished = *found;
    m_unfinished.erase(found);
    const StoreProduct* product = FindProduct(finished.payment.productIdentifier);
    if (finished.state == TransactionState::kPurchased && product != nullptr && product->nonConsumable)
        m_purchases.push_back(finished.payment);
    SaveState();
    Queue({Delivery::kRemoved, nullptr, {finished}, 0, {}});
}

void DeviceStore::RestoreCompletedTransactions() {
    std::lock_guard<std::mutex> lock(m_lock);
    std::vector<StoreTransaction> restored;
    for (const StorePayment& purchase : m_purchases)
        restored.push_back(MakeTransaction(TransactionState::kRestored, purchase));
    if (!restored.empty()) {
        m_unfinished.insert(m_unfinished.end(), restored.begin(), restored.end());
        SaveState();
        Queue({Delivery::kUpdated, nullptr, restored, 0, {}});
    }
    if (m_restoreOutcome.fails)
        Queue(
            {Delivery::kRestoreFailed, nullptr, {}, m_restoreOutcome.errorCode, m_restoreOutcome.errorText});
    else
        Queue({Delivery::kRestoreFinished, nullptr, {}, 0, {}});
}

void DeviceStore::Pump() {
    std::lock_guard<std::recursive_mutex> deliver(m_deliveryLock);
    {
        std::lock_guard<std::mutex> lock(m_lock);
        for (ProductsRequest& request : m_requests) ++request.pumps;
    }
    // One at a time, each taken under the lock: a callback may cancel or start requests.
    for (;;) {
        ProductsRequest due;
        ProductsResponse response;
        {
            std::lock_guard<std::mutex> lock(m_lock);
            const auto found =
                std::find_if(m_requests.begin(), m_requests.end(), [](const ProductsRequest& r) {
                    return r.answer.mode != ProductAnswer::kNever && r.pumps >= std::max(r.answer.pumps, 1);
                });
            if (found == m_requests.end()) break;
            due = std::move(*found);
            m_requests.erase(found);
            if (due.answer.mode == ProductAnswer::kAnswer) {
                for (const std::string& identifier : due.identifiers) {
                    const StoreProduct* product = FindProduct(identifier);
                    if (product != nullptr)
                        response.products.push_back(*product);
                    else
                        response.invalidIdentifiers.push_back(identifier);
                }
            }
        }
        if (due.delegate == nullptr) continue;
        if (due.answer.mode == ProductAnswer::kFail)
            due.delegate->didFailWithError(due.id, due.answer.errorCode, due.answer.errorText);
        else
            due.delegate->didReceiveResponse(due.id, response);
    }
    for (;;) {
        Delivery delivery;
        {
            std::lock_guard<std::mutex> lock(m_lock);
            if (m_ownThreadOn || m_deliveries.empty()) break;
            delivery = std::move(m_deliveries.front());
            m_deliveries.pop_front();
        }
        Deliver(delivery);
    }
}

std::vector<StoreTransaction> DeviceStore::UnfinishedTransactions() const {
    std::lock_guard<std::mutex> lock(m_lock);
    return m_unfinished;
}

std::size_t DeviceStore::PendingProductsRequests() const {
    std::lock_guard<std::mutex> lock(m_lock);
    return m_requests.size();
}

StoreTransaction DeviceStore::MakeTransaction(TransactionState state, const StorePayment& payment) {
    StoreTransaction transaction;
    transaction.state = state;
    transaction.identifier = m_ids();
    transaction.payment = payment;
    transaction.date = m_clock();
    if (state != TransactionState::kFailed) {
        transaction.receipt = SignReceipt(
            {transaction.identifier, payment.productIdentifier, payment.quantity, transaction.date}, m_key);
    }
    return transaction;
}

void DeviceStore::Queue(Delivery delivery) {
    m_deliveries.push_back(std::move(delivery));
    m_wake.notify_all();
}

void DeviceStore::SaveState() {
    if (!m_stateFile) return;
    const StoreState state{m_unfinished, m_purchases};
    m_stateFile->Update([&state](std::vector<StoreRecord>& records) {
        records = EncodeStoreState(state);
        return true;
    });
}

const StoreProduct* DeviceStore::FindProduct(const std::string& identifier) const {
    for (const StoreProduct& product : m_products)
        if (product.identifier == identifier) return &product;
    return nullptr;
}

void DeviceStore::Deliver(const Delivery& delivery) {
    // The list can change only under the delivery lock, which is held; a
    // callback that removes an observer copies nothing it iterates.
    const std::vector<PaymentQueueObserver*> observers = m_observers;
    for (PaymentQueueObserver* observer : observers) {
        if (delivery.only != nullptr && delivery.only != observer) continue;
        if (std::find(m_observers.begin(), m_observers.end(), observer) == m_observers.end()) continue;
        switch (delivery.kind) {
            case Delivery::kUpdated:
                observer->updatedTransactions(delivery.transactions);
                break;
            case Delivery::kRemoved:
                observer->removedTransactions(delivery.transactions);
                break;
            case Delivery::kRestoreFailed:
                observer->restoreCompletedTransactionsFailedWithError(delivery.errorCode, delivery.errorText);
                break;
            case Delivery::kRestoreFinished:
                observer->restoreCompletedTransactionsFinished();
                break;
        }
    }
}

}  // namespace platform
