/*
 * Carries out the purchase-side requests against the two store adapters and leaves each outcome in
 * m_result and m_outputData. Buying and finishing do their work in one Update, popping a
 * transaction happens in the constructor, and a restore is started in one update and polled in
 * later ones. Buying and restoring stamp a shared time of the last store action, from which the
 * next popped transaction's waiting time is measured. The record text handed out by a pop has the
 * form that finishing reads back.
 */
#include "iap/IOSBillingRequests.h"

#include <cstring>

#include "iap/Fields.h"
#include "iap/IOSBillingRecords.h"
#include "iap/Logger.h"
#include "iap/StoreDelegate.h"
#include "iap/TransactionObserver.h"
#include "webtools/JsonArguments.h"

namespace iap {

namespace {

// Shared by every request in the process, with no lock. Stays 0 until the first payment or restore
// sets it.
std::int64_t g_lastStoreActionMs = 0;

// Taken from the logger's clock, so a clock installed there governs these times too.
std::int64_t NowMs() {
    return Logger::GetInstance().GetTimeMs();
}

// The request's failure text, also written to the library's trace.
void SetTracedMessage(Result& result, const char* message) {
    result.m_errorString.Set(message);
    Logger::GetInstance().Log(Logger::kLevelError, Logger::kKindError, "[IOSBilling] %s", message);
}

// The type must match exactly, the name only by its first three letters: type "ios" with name
// "ios_a" passes, type "ios" with name "card" does not. A missing type or name is refused.
bool SellsThroughTheDeviceStore(const ios_billing::BillingMethod& method) {
    const char* type = method.GetType();
    const char* name = method.GetName();
    if (type == nullptr || name == nullptr) return false;
    const bool storeType = std::strcmp(type, "ios") == 0 || std::strcmp(type, "ios_partner") == 0;
    return storeType && std::strncmp(name, "ios", 3) == 0;
}

}  // namespace

std::int64_t GetLastStoreActionTimeMs() {
    return g_lastStoreActionMs;
}

void SetLastStoreActionTimeMs(std::int64_t millis) {
    g_lastStoreActionMs = millis;
}

BuyProductRequest::BuyProductRequest(std::uint32_t id, std::uint32_t requesterId,
                                     StoreDelegate* storeDelegate)
    : IOSBillingRequest(id, requesterId), m_storeDelegate(storeDelegate) {}

void BuyProductRequest::Update() {
    if (m_done) return;
    // Set before any work, so every early return below still leaves a finished request and a
    // payment is never tried twice.
    m_done = true;
    const ovwebtools::JsonReader input(m_inputData);
    const ovwebtools::JsonReader methods = input["item"]["billing_methods"];
    if (!methods.IsValid()) {
        SetTracedMessage(m_result, "[buy_product] Could not get billing info from data");
        m_result.m_errorCode = static_cast<int>(kBadArgument);
        return;
    }
    // Holds the outcome of the method looked at last, not the first failure. An unreadable method
    // followed by one of another type ends with kOk and found false, hence kBadArgument; in the
    // reverse order the read's code is reported.
    Code current = kOk;
    bool found = false;
    for (unsigned i = 0; i < methods.size(); ++i) {
        ios_billing::BillingMethod method;
        const Code read = methods >> ovwebtools::IndexedValue(static_cast<int>(i), method);
        if (read != kOk) {
            current = read;
            continue;
        }
        if (!SellsThroughTheDeviceStore(method)) {
            current = kOk;
            continue;
        }
        const Code refused = m_storeDelegate != nullptr
                                 ? m_storeDelegate->buyProduct(method.m_content_id.Get().c_str())
                                 : kWrongState;
        if (refused != kOk) {
            // This is the base iap::TransactionInfo, not the device store's, so the output text
            // has the refusal's code without item, receipt or date members.
            TransactionInfo refusal;
            refusal.error = static_cast<int>(refused);
            m_outputData = RecordText(refusal);
            m_result.m_errorString.Set("[buy_product] Could not get item id from queue");
            current = refused;
            continue;
        }
        SetLastStoreActionTimeMs(NowMs());
        found = true;
        current = kOk;
        // Stops at the first accepted payment; going on could charge for the same item through a
        // second method.
        break;
    }
    if (current != kOk) {
        m_result.m_errorCode = static_cast<int>(current);
    } else if (!found) {
        // Also reached for an empty list, where the loop never runs.
        SetTracedMessage(m_result, "[buy_product] Could not get comptatible billing info from data");
        m_result.m_errorCode = static_cast<int>(kBadArgument);
    } else {
        m_result.m_errorCode = static_cast<int>(kOk);
    }
}

RestorePurchaseRequest::RestorePurchaseRequest(std::uint32_t id, std::uint32_t requesterId,
                                               TransactionObserver* observer)
    : IOSBillingRequest(id, requesterId), m_transactionObserver(observer) {}

// The first call starts the restore and later calls poll it, so a result comes at the earliest in
// the second update unless the start fails. Once done, failed or cancelled, further calls change
// nothing.
void RestorePurchaseRequest::Update() {
    if (m_state == kStateNew) {
        if (m_transactionObserver == nullptr || !m_transactionObserver->isInitialized()) {
            m_result.m_errorCode = static_cast<int>(kNoTransfer);
            m_result.m_errorString.Set("[restore_purchase] No transaction observer available");
            m_state = kStateFailed;
            return;
        }
        const Code refused = m_transactionObserver->restoreTransactions();
        // Stamped whether or not the observer accepted the restore.
        SetLastStoreActionTimeMs(NowMs());
        if (refused != kOk) {
            m_result.m_errorCode = static_cast<int>(refused);
            m_state = kStateFailed;
            return;
        }
        m_state = kStateWaiting;
        return;
    }
    if (m_state != kStateWaiting) return;
    // The observer cannot be null here: kStateWaiting is only entered after the check above. A
    // restore state other than failed or finished keeps the request waiting.
    const int restore = m_transactionObserver->getRestoreState();
    if (restore == TransactionObserver::kRestoreFailed) {
        int code = 0;
        std::string text;
        m_transactionObserver->getRestoreErrorCode(code, text);
        m_result.m_errorString.Set("[restore_purchase] " + text);
        // The result reports the general kFailed; of the store's own error only the text is passed
        // on.
        m_result.m_errorCode = static_cast<int>(kFailed);
        m_state = kStateFailed;
    } else if (restore == TransactionObserver::kRestoreFinished) {
        m_result.m_errorCode = static_cast<int>(kOk);
        m_state = kStateDone;
    }
}

GetTransactionRequest::GetTransactionRequest(std::uint32_t id, std::uint32_t requesterId,
                                             TransactionObserver* observer)
    : IOSBillingRequest(id, requesterId), m_transactionObserver(observer) {
    // Popped here because the request reports itself finished from the start and its Update is
    // empty, so the outcome has to be in place when the constructor ends.
    ios_billing::TransactionInfo record;
    const Code popped =
        m_transactionObserver != nullptr ? m_transactionObserver->popTransaction(record) : kWrongState;
    if (popped != kOk) {
        m_result.m_errorCode = static_cast<int>(popped);
        m_result.m_errorString.Set("[get_transaction] Could not get transaction from queue");
        return;
    }
    m_popTimeMs = NowMs();
    // Dividing by 1000.0 keeps the fraction: an action at 10000 ms and a pop at 12500 ms give 2.5,
    // logged as 2.500.
    m_secondsWaited = static_cast<double>(m_popTimeMs - GetLastStoreActionTimeMs()) / 1000.0;
    Logger::GetInstance().Log(Logger::kLevelNotice, Logger::kKindInfo,
                              "[IOS_Billing] Waiting time for getting a tansaction : %.3lf seconds",
                              m_secondsWaited);
    m_outputData = record.ToText();
    m_result.m_errorCode = static_cast<int>(kOk);
}

FinishTransactionRequest::FinishTransactionRequest(std::uint32_t id, std::uint32_t requesterId,
                                                   TransactionObserver* observer)
    : IOSBillingRequest(id, requesterId), m_transactionObserver(observer) {}

void FinishTransactionRequest::Update() {
    if (m_done) return;
    m_done = true;
    ovwebtools::JsonReader input;
    // Input that does not parse gives kWrongState, whatever code the parser returned; a failure of
    // the record's read keeps its own code.
    Code code = input.parse(m_inputData) == kOk && input.IsValid() ? kOk : kWrongState;
    ios_billing::TransactionInfo record;
    if (code == kOk) code = record.read(input);
    if (code != kOk) {
        m_result.m_errorCode = static_cast<int>(code);
        SetTracedMessage(m_result, "[finish_transaction] Could not get transaction info from data");
        return;
    }
    code =
        m_transactionObserver != nullptr ? m_transactionObserver->completeTransaction(record) : kWrongState;
    if (code != kOk) {
        m_result.m_errorCode = static_cast<int>(code);
        m_result.m_errorString.Set("[finish_transaction] Could not get transaction from queue");
        return;
    }
    m_result.m_errorCode = static_cast<int>(kOk);
    // The input is given up by the move. That is fine only because m_done keeps Update from
    // parsing it again.
    m_outputData = std::move(m_inputData);
}

}  // namespace iap
