#pragma once
// The device-store billing service's request objects: the common shape
// (input data, result, output data) and the purchase-side requests (buy,
// restore, pop and finish a transaction). Each runs on the thread of the
// service's update.

#include <cstdint>
#include <string>

#include "iap/Request.h"
#include "iap/Result.h"

namespace iap {

class StoreDelegate;
class TransactionObserver;

class IOSBillingRequest : public Request {
public:
    using Request::Request;

    std::string m_inputData;
    Result m_result;
    std::string m_outputData;
};

// Picks the item's first billing method the device store sells and adds a
// payment for its content id. Finishes in its first update.
class BuyProductRequest : public IOSBillingRequest {
public:
    BuyProductRequest(std::uint32_t id, std::uint32_t requesterId, StoreDelegate* storeDelegate);
    bool IsRunning() const override { return !m_done; }
    bool IsFinished() const override { return m_done; }
    bool IsCancelled() const override { return false; }
    void Update() override;
    Code Cancel() override { return kWrongState; }
    const char* GetName() const override { return "buy_product"; }

private:
    StoreDelegate* m_storeDelegate;
    bool m_done = false;
};

// Asks the device store to restore completed transactions and waits for the
// restore's end.
class RestorePurchaseRequest : public IOSBillingRequest {
public:
    enum State { kStateFailed = -1, kStateNew = 0, kStateWaiting = 1, kStateDone = 2, kStateCancelled = 3 };

    RestorePurchaseRequest(std::uint32_t id, std::uint32_t requesterId, TransactionObserver* observer);
    bool IsRunning() const override { return m_state == kStateWaiting; }
    bool IsFinished() const override { return m_state == kStateDone || m_state == kStateFailed; }
    bool IsCancelled() const override { return m_state == kStateCancelled; }
    void Update() override;
    // The device store's restore goes on; the request leaves without a result.
    Code Cancel() override {
        m_state = kStateCancelled;
        return kOk;
    }
    const char* GetName() const override { return "restore_purchase"; }

private:
    int m_state = kStateNew;
    TransactionObserver* m_transactionObserver;
};

// Pops the oldest transaction record when made: finished from the start.
class GetTransactionRequest : public IOSBillingRequest {
public:
    GetTransactionRequest(std::uint32_t id, std::uint32_t requesterId, TransactionObserver* observer);
    bool IsRunning() const override { return false; }
    bool IsFinished() const override { return true; }
    bool IsCancelled() const override { return false; }
    void Update() override {}
    Code Cancel() override { return kWrongState; }
    const char* GetName() const override { return "get_transaction"; }

private:
    TransactionObserver* m_transactionObserver;
    std::int64_t m_popTimeMs = 0;
    double m_secondsWaited = 0.0;
};

// Finishes the device store's transaction the input record names; the
// output is the input.
class FinishTransactionRequest : public IOSBillingRequest {
public:
    FinishTransactionRequest(std::uint32_t id, std::uint32_t requesterId, TransactionObserver* observer);
    bool IsRunning() const override { return !m_done; }
    bool IsFinished() const override { return m_done; }
    bool IsCancelled() const override { return false; }
    void Update() override;
    Code Cancel() override { return kWrongState; }
    const char* GetName() const override { return "finish_transaction"; }

private:
    TransactionObserver* m_transactionObserver;
    bool m_done = false;
};

// When a payment was last handed to the device store or a restore started
// (wall-clock milliseconds); the service's thread only.
std::int64_t GetLastStoreActionTimeMs();
void SetLastStoreActionTimeMs(std::int64_t millis);

}  // namespace iap
