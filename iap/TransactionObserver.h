#pragma once
// The device-store adapter for the payment queue: registered with the
// device's store from construction to destruction, it turns every
// purchased, failed or restored store transaction into a transaction record
// and queues it for the billing service, keeps the store's transactions
// until the service finishes them, and follows a restore.
//
// The store calls on its own schedule, possibly from its own thread: every
// method that reads or writes the queues or the restore's error holds the
// observer's mutex; the restore state and the initialised flag are single
// words read without it.

#include <atomic>
#include <list>
#include <string>
#include <vector>

#include "iap/Codes.h"
#include "iap/HookAllocated.h"
#include "iap/IOSBillingRecords.h"
#include "platform/devicestore/DeviceStore.h"
#include "webtools/Mutex.h"

namespace iap {

class TransactionObserver : public HookAllocated, public platform::PaymentQueueObserver {
public:
    enum RestoreState { kRestoreNever = 0, kRestoreRunning = 1, kRestoreFailed = 2, kRestoreFinished = 3 };

    // Registered with the default device store.
    TransactionObserver();
    explicit TransactionObserver(platform::DeviceStore& store);
    // Unregisters; the store's unfinished transactions stay in the store.
    ~TransactionObserver() override;
    TransactionObserver(const TransactionObserver&) = delete;
    TransactionObserver& operator=(const TransactionObserver&) = delete;

    bool isInitialized() const { return m_isInitialized.load(std::memory_order_acquire); }
    // Asks the store to restore completed transactions: 0, or 0x80000004
    // while a restore runs.
    Code restoreTransactions();
    // 0 never started, 1 running, 2 failed, 3 finished.
    int getRestoreState() const { return m_restoreState.load(std::memory_order_acquire); }
    void getRestoreErrorCode(int& code, std::string& text);
    bool hasNewTransation();
    // Moves the oldest record into `out` (every field): 0, or 0x80000003 when none waits.
    Code popTransaction(ios_billing::TransactionInfo& out);
    // Finishes the waiting store transaction of the record's
    // transaction_identifier: 0, or 0x80000002 when none matches.
    Code completeTransaction(const ios_billing::TransactionInfo& info);

    // The record of a store transaction (the state-to-record table); the
    // date in UTC, "yyyy-MM-dd HH:mm:ssZ".
    static ios_billing::TransactionInfo MakeRecord(const platform::StoreTransaction& transaction);
    static std::string FormatDate(std::int64_t seconds);

private:
    template <class T>
    using List = std::list<T, IapAllocator<T>>;

    // The store's callbacks.
    void updatedTransactions(const std::vector<platform::StoreTransaction>& transactions) override;
    void removedTransactions(const std::vector<platform::StoreTransaction>& transactions) override;
    void restoreCompletedTransactionsFailedWithError(int code, const std::string& text) override;
    void restoreCompletedTransactionsFinished() override;

    platform::DeviceStore& m_store;
    List<platform::StoreTransaction> m_sktransactions;      // waiting for completeTransaction
    List<ios_billing::TransactionInfo> m_transactionInfos;  // waiting for popTransaction, oldest first
    std::atomic<int> m_restoreState{kRestoreNever};
    int m_restoreErrorCode = 0;
    std::string m_restoreErrorString;
    std::atomic<bool> m_isInitialized{false};
    ovwebtools::Mutex m_mutex;
};

}  // namespace iap
