#pragma once
// The purchase library's service over the device's own store, registered as
// "IOSBilling": it owns the two device-store adapters (made by Initialize,
// released by Shutdown), turns each accepted request into a request object
// stepped by every Update, and queues one "result" event per finished
// request. Update also pumps the device store, on the same thread, so its
// answers reach the adapters between the steps.
//
// Requests: "confirm_product_v2", "confirm_product_crm",
// "confirm_cached_products" (the product confirmations: refused as busy while
// the delegate's product request runs), "restore_purchase",
// "get_transaction", "finish_transaction" and "buy_product" (their classes:
// ConfirmProductRequests.h and IOSBillingRequests.h).
//
// No lock: the store front calls it one call at a time.

#include <cstdint>
#include <string>

#include "iap/Event.h"
#include "iap/IOSBillingRequests.h"
#include "iap/RequestList.h"
#include "iap/Service.h"

namespace platform {
class DeviceStore;
}

namespace iap {

class StoreDelegate;
class TransactionObserver;

class IOSBilling : public Service {
public:
    IOSBilling() = default;
    // Shuts down first.
    ~IOSBilling() override;
    IOSBilling(const IOSBilling&) = delete;
    IOSBilling& operator=(const IOSBilling&) = delete;

    // Makes the adapters over the default device store: 0; 0x80000002 for a
    // null argument, 0x80000003 when initialised, 0x80000005 without memory.
    Code Initialize(const char* name, const char* settings) override;
    // Cancels and drops every request and event, releases the adapters; 0.
    // Request ids go on where they stopped.
    Code Shutdown() override;
    bool IsInitialized() const override { return m_isInitialized; }
    Code UpdateSettings(const ovwebtools::CustomAttribute&) override { return kOk; }
    Code RunRequest(const char* request, const char* data, std::uint32_t requesterId,
                    std::uint32_t& requestId) override;
    Code CancelRequest(std::uint32_t requestId) override;
    bool IsRequestSupported(const char* request) const override;
    bool HasRequest(std::uint32_t requestId) const override;
    void Update() override;
    bool HasEvent() const override { return m_isInitialized && m_work.HasEvent(); }
    Code PopEvent(EventHandle& out) override;

    // The adapters while initialised (null otherwise), for the product
    // confirmations and tests.
    StoreDelegate* GetStoreDelegate() const { return m_storeDelegate; }
    TransactionObserver* GetTransactionObserver() const { return m_transactionObserver; }

private:
    Code RefuseUnknown(const char* request, std::uint32_t requesterId, std::uint32_t requestId);

    std::string m_name;
    StoreDelegate* m_storeDelegate = nullptr;
    TransactionObserver* m_transactionObserver = nullptr;
    platform::DeviceStore* m_store = nullptr;  // the adapters', pumped by Update
    RequestList<IOSBillingRequest> m_work;
    std::uint32_t m_nextRequestId = 1;
    bool m_isInitialized = false;
};

}  // namespace iap
