/*
 * Queues the device store's finished purchases until the game collects and completes them. The
 * store's callbacks put each usable transaction into two lists: popTransaction takes records from
 * m_transactionInfos, while m_sktransactions keeps the original until completeTransaction finishes
 * it with the store. Popping alone therefore leaves a transaction unfinished. Restoring runs
 * beside this as a small state machine, started by restoreTransactions and ended by one of the two
 * restore callbacks. The mutex guards both lists and the restore error.
 */
#include "iap/TransactionObserver.h"

#include <ctime>

#include "iap/Logger.h"
#include "webtools/Codecs.h"
#include "webtools/Log.h"

namespace iap {

namespace {

using ovwebtools::Log;

// Holds the observer's mutex for a scope.
class Held {
public:
    explicit Held(ovwebtools::Mutex& mutex) : m_mutex(mutex) { m_mutex.Lock(); }
    ~Held() { m_mutex.Unlock(); }
    // A copy would unlock the same mutex a second time.
    Held(const Held&) = delete;
    Held& operator=(const Held&) = delete;

private:
    ovwebtools::Mutex& m_mutex;
};

}  // namespace

TransactionObserver::TransactionObserver() : TransactionObserver(platform::DeviceStore::Default()) {}

TransactionObserver::TransactionObserver(platform::DeviceStore& store) : m_store(store) {
    // Registration waits for the constructor body, when the mutex and lists are already built,
    // since the store may call back from here on.
    m_store.AddObserver(this);
    m_isInitialized.store(true, std::memory_order_release);
}

TransactionObserver::~TransactionObserver() {
    // No callback runs once this returns.
    m_store.RemoveObserver(this);
    // From here the lists are touched without the mutex, which is sound only because the observer
    // was removed first.
    m_isInitialized.store(false, std::memory_order_release);
    m_sktransactions.clear();
    m_transactionInfos.clear();
}

// Gives UTC text, for example "1970-01-01 00:00:00Z" for 0, or an empty text when gmtime_r cannot
// represent the time.
std::string TransactionObserver::FormatDate(std::int64_t seconds) {
    const std::time_t time = static_cast<std::time_t>(seconds);
    std::tm parts{};
    if (gmtime_r(&time, &parts) == nullptr) return std::string();
    char text[64];
    const std::size_t length = std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%SZ", &parts);
    return std::string(text, length);
}

// Expects a purchased, failed or restored transaction, as updatedTransactions passes on no others;
// any other state would be recorded like a purchase.
ios_billing::TransactionInfo TransactionObserver::MakeRecord(const platform::StoreTransaction& transaction) {
    ios_billing::TransactionInfo record;
    record.billing_type = "ios";
    record.billing_name = "ios";
    record.item_id = transaction.payment.productIdentifier;
    record.quantity = transaction.payment.quantity;
    record.transaction_identifier = transaction.identifier;
    // A failed transaction returns early with both states -3 and the store's error, so its receipt
    // and date keep their defaults.
    if (transaction.state == platform::TransactionState::kFailed) {
        record.payment_state = -3;
        record.transaction_state = -3;
        record.error = transaction.errorCode;
        record.error_string = transaction.errorText;
        return record;
    }
    // Payment state 2 marks a restored transaction and 1 a purchased one.
    record.payment_state = transaction.state == platform::TransactionState::kRestored ? 2 : 1;
    record.transaction_state = -1;
    record.error = 0;
    record.transaction_receipt = ovwebtools::Base64EncodeText(transaction.receipt);
    record.transaction_date = FormatDate(transaction.date);
    return record;
}

void TransactionObserver::updatedTransactions(const std::vector<platform::StoreTransaction>& transactions) {
    // The lock covers the whole batch, so popTransaction and completeTransaction see it either
    // before or after, not half queued.
    Held held(m_mutex);
    for (const platform::StoreTransaction& transaction : transactions) {
        using platform::TransactionState;
        if (transaction.state != TransactionState::kPurchased &&
            transaction.state != TransactionState::kFailed &&
            transaction.state != TransactionState::kRestored)
            continue;
        // This check comes before the product identifier is read from the payment. Such a
        // transaction enters neither list, so completeTransaction could not find it later; it is
        // finished here instead.
        if (!transaction.hasPayment) {
            Log(ovwebtools::kLogMajor, "[ios_billing] SKPaymentTransaction : %s with no valid payment info",
                transaction.identifier.c_str());
            Logger::GetInstance().Log(Logger::kLevelError, Logger::kKindError,
                                      "[ios_billing] SKPaymentTransaction : %s with no valid payment info",
                                      transaction.identifier.c_str());
            m_store.FinishTransaction(transaction.identifier);
            continue;
        }
        // Nothing could match such a transaction later: it is finished at once.
        if (transaction.payment.productIdentifier.empty() || transaction.identifier.empty()) {
            m_store.FinishTransaction(transaction.identifier);
            continue;
        }
        const ios_billing::TransactionInfo record = MakeRecord(transaction);
        Log(ovwebtools::kLogInfo, "[ios_billing] Got a transaction confirmation [%s] for : %s",
            record.transaction_identifier.c_str(), record.item_id.c_str());
        Logger::GetInstance().Log(Logger::kLevelNotice, Logger::kKindInfo,
                                  "[ios_billing] Got a transaction confirmation [%s] for : %s",
                                  record.transaction_identifier.c_str(), record.item_id.c_str());
        // Both lists grow under the same lock, so a record that can be popped already has its
        // original waiting for completeTransaction.
        m_sktransactions.push_back(transaction);
        m_transactionInfos.push_back(record);
    }
}

// Only logs, and takes no lock because it touches neither list; entries in m_sktransactions leave
// through completeTransaction.
void TransactionObserver::removedTransactions(const std::vector<platform::StoreTransaction>& transactions) {
    Log(ovwebtools::kLogVerbose, "%s", __func__);
    for (const platform::StoreTransaction& transaction : transactions) {
        Log(ovwebtools::kLogVerbose, "%d x %s  %s", transaction.payment.quantity,
            transaction.payment.productIdentifier.c_str(), transaction.identifier.c_str());
    }
}

void TransactionObserver::restoreCompletedTransactionsFailedWithError(int code, const std::string& text) {
    Held held(m_mutex);
    m_restoreErrorCode = code;
    m_restoreErrorString = text;
    // The state is stored after the code and text, so a reader that sees kRestoreFailed through an
    // acquiring load finds them already filled in.
    m_restoreState.store(kRestoreFailed, std::memory_order_release);
    Log(ovwebtools::kLogMinor, "[restore_transaction] Failed with code %d : %s", code, text.c_str());
    Logger::GetInstance().Log(Logger::kLevelNotice, Logger::kKindError,
                              "[ios_billing] [restore_transaction] Failed with code %d : %s", code,
                              text.c_str());
}

void TransactionObserver::restoreCompletedTransactionsFinished() {
    Held held(m_mutex);
    m_restoreState.store(kRestoreFinished, std::memory_order_release);
    Log(ovwebtools::kLogInfo, "[restore_transaction] %s", __func__);
    Logger::GetInstance().Log(Logger::kLevelNotice, Logger::kKindInfo, "[ios_billing] Restored Transaction");
}

Code TransactionObserver::restoreTransactions() {
    Held held(m_mutex);
    // A second call during a running restore changes nothing; after a finished or failed one a new
    // restore may start.
    if (getRestoreState() == kRestoreRunning) return kBusy;
    // The state and error are reset before the store is asked; done afterwards, the reset could
    // overwrite a result that the callbacks had already reported.
    m_restoreState.store(kRestoreRunning, std::memory_order_release);
    m_restoreErrorString.clear();
    m_restoreErrorCode = 0;
    m_store.RestoreCompletedTransactions();
    return kOk;
}

void TransactionObserver::getRestoreErrorCode(int& code, std::string& text) {
    Held held(m_mutex);
    code = m_restoreErrorCode;
    text = m_restoreErrorString;
}

bool TransactionObserver::hasNewTransation() {
    Held held(m_mutex);
    return !m_transactionInfos.empty();
}

// Hands out records in order of arrival: with A and then B queued, the first call gives A. On an
// empty queue it returns kWrongState and leaves `out` untouched.
Code TransactionObserver::popTransaction(ios_billing::TransactionInfo& out) {
    Held held(m_mutex);
    if (m_transactionInfos.empty()) return kWrongState;
    out = m_transactionInfos.front();
    m_transactionInfos.pop_front();
    return kOk;
}

// Matches by transaction identifier alone, whether or not the record was popped. If an identifier
// was queued twice, one call finishes and removes just the first entry; with no entry left the
// result is kBadArgument.
Code TransactionObserver::completeTransaction(const ios_billing::TransactionInfo& info) {
    Held held(m_mutex);
    for (auto waiting = m_sktransactions.begin(); waiting != m_sktransactions.end(); ++waiting) {
        if (waiting->identifier != info.transaction_identifier) continue;
        // The store is told before the erase because the identifier lives in the entry being
        // erased; the iterator is invalid afterwards, hence the immediate return.
        m_store.FinishTransaction(waiting->identifier);
        m_sktransactions.erase(waiting);
        return kOk;
    }
    return kBadArgument;
}

}  // namespace iap
