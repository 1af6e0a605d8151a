#pragma once
// The purchase library's entry point for the game: it owns the controller,
// registers the four service factories, adds the built-in rule set "ios_ios"
// and initialises the services with the game's creation settings; it turns
// the game's refresh, buy, complete and reprocess calls into commands, polls
// for finished transactions ("get_transaction", every 30 s, every 1 s while
// buys are in progress) and queues the transactions that come back for the
// game to pop, oldest first.
//
// The built-in rule set verifies each purchase with the purchase partner
// before the game may credit it: a popped purchase has transaction_state -1,
// the game asks for it to be processed again, and the end-of-transaction
// report carries its receipt to the partner; only an accepted report gives
// transaction_state 1. A report the partner did not take (a server failure,
// a lost connection, an answer that does not read) comes back as -1, "try
// later": the next reprocessing of that transaction waits (from 5 s,
// doubled, jittered, at most 5 minutes) before it is reported again; a
// refusal comes back as -3.
//
// A verified transaction is handed out as such until the game completes
// it: the game credits it, records it in its own save and only then
// completes it, so a restart before that (a kill after the store queued it)
// hands it out verified again, and the game's record keeps it credited
// once. Completed, it is recorded in the cache folder's guard
// ("credited_transactions", one identifier a line, each change written to
// a temporary file, synced and renamed over it); reported and accepted
// again later, it comes back with transaction_state 2, nothing to credit.
// Without a folder the store verifies nothing (ReprocessTransaction answers
// 0x80000007, the store unavailable); a completion whose guard cannot be
// written answers that code and leaves the purchase unfinished.
//
// What the store takes from the program at start (StoreProviders): the
// partner services' factories (the partner library's, or a test's own) and
// the device's advertising and vendor identifiers; "device_uuid" is the MD5
// of the web tools' adapter 0 address (the install identity), empty without
// one.
//
// Threads: one lock inside the store around every operation, so the game's
// main loop (Update) and its workers (Refresh, buys, transactions) may call
// it at once. Handlers run inside Update under that lock; the refresh
// callback runs inside Update too, after the lock is released, so it may
// call the store.

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "iap/Codes.h"
#include "webtools/Backoff.h"
#include "webtools/CustomArgument.h"

namespace ovwebtools {
class JsonReader;
class JsonWriter;
}  // namespace ovwebtools

namespace iap {

class CommandResultEvent;
class TransactionInfoExtended;
class Controller;
class ServiceFactory;

struct StoreProviders {
    using MakeFactory = std::function<ServiceFactory*()>;
    // By service name: "SyndraCRMService", "AssetsCRMService" and
    // "OVEcommCRMService"; a name without one is not registered. An entry
    // for "IOSBilling" replaces the device-store service's own factory.
    // Called by every Initialize that gets that far; the controller owns
    // what it makes.
    std::map<std::string, MakeFactory> factories;
    // Empty texts (or none given): the device has none.
    std::function<std::string()> advertisingIdentifier;
    std::function<std::string()> vendorIdentifier;
    // The share in [0, 1) that jitters the waits before a purchase is
    // reported again; empty: a generator seeded once from the system.
    std::function<double()> jitter;
};

class Store {
public:
    using RefreshCallback = std::function<void(bool)>;

    // The process's store, made on first use and never destroyed.
    static Store& GetInstance();

    // A store of its own, uninitialised (tests; the game uses GetInstance).
    Store();
    ~Store();
    Store(const Store&) = delete;
    Store& operator=(const Store&) = delete;

    // Used by the next Initialize.
    void SetProviders(StoreProviders providers);

    // Completes the creation settings (device_uuid, orvelle_id), initialises
    // the services with them and takes the default rule set from
    // "default_ruleset" ("ios_ios" without one): 0; 0x80000003 when
    // initialised, 0x80000002 without settings, 0x80000005 without memory,
    // 0x80000007 when the default rule set is not available (the store then
    // stays uninitialised and a later Initialize starts again).
    Code Initialize(ovwebtools::JsonWriter& settings);
    bool IsInitialized() const;
    // Pumps the controller, starts the transaction poll when it is due and
    // hands every finished command to its handler. The game calls it once
    // per frame with the milliseconds since the last call.
    void Update(int elapsedMs);

    // Confirms the store configuration's products ("confirm_products"), then
    // checks the partner's limits on the result ("check_limitations"). The
    // callback (kept even when this refuses, replacing the one a running
    // refresh will call) gets true when the refresh returned data and the
    // limits check started, false otherwise. 0; 0x80000003 uninitialised,
    // 0x80000004 while a refresh runs, or the command's failure.
    Code Refresh(const char* configuration, RefreshCallback callback);
    // The last refresh's data (the confirmed catalogue); returns its
    // iap_error, or 0x80000003 before any refresh.
    Code GetData(std::string& out) const;

    // Buys with the item's first billing method.
    Code BuyProduct(const char* item, const char* userData);
    // Buys on the rule set of the billing method ("type_name";
    // "ios_partner_ios_partner" runs on "ios_ios"); the purchase JSON holds
    // the item's members with "user_data", and the billing method's.
    Code BuyProduct(const char* item, const char* billingMethod, const char* userData);

    bool HasTransactions() const;
    // The oldest finished transaction's JSON text: 0, or 0x80000003 with none waiting.
    Code PopTransaction(std::string& out);
    // Finishes the transaction with the device store ("complete_transaction").
    Code CompleteTransaction(const char* transaction);
    // Processes the transaction again ("reprocess_transaction"); the answer
    // is queued like a poll's. A transaction whose last report the partner
    // did not take is reported once its wait is over (0 at once). 0x80000007
    // without a cache folder for the credited-once guard.
    Code ReprocessTransaction(const char* transaction);

    // Hands the setting to every service; "default_ruleset" must name an
    // available rule set (else 0x80000002) and becomes the default.
    Code UpdateSettings(const ovwebtools::CustomAttribute& attribute);
    // "no_syn" "0" when enabled, "1" otherwise.
    void SetSyndraEnabled(bool enabled);
    void SetCacheFolder(const std::string& path);
    // The "enabled" flag of the last limits check.
    bool IsLimitationEnabled() const;

private:
    using Handler = void (Store::*)(const CommandResultEvent& event);
    using Due = std::vector<std::pair<RefreshCallback, bool>>;

    void SetUp(ovwebtools::JsonWriter& settings);
    // Starts `rule` on `ruleSet`; on success `handler` (null: none) waits for
    // its result and `marker`, when given, holds its id. A failure leaves the
    // marker at 0: no result will come.
    Code Execute(const std::string& ruleSet, const char* rule, const char* data, Handler handler,
                 std::uint32_t* marker);
    Code Buy(const char* item, const char* billingMethod, const char* userData);
    Code UpdateSettingsHeld(const ovwebtools::CustomAttribute& attribute);

    void OnRefreshResult(const CommandResultEvent& event);
    void OnLimitationsResult(const CommandResultEvent& event);
    void OnPollResult(const CommandResultEvent& event);
    void OnReprocessResult(const CommandResultEvent& event);
    void OnBuyResult(const CommandResultEvent& event);
    void QueueTransaction(const std::string& data);
    // Queues the record read by `reader`, settling a verified one against
    // the credited-once guard.
    void QueueRecord(TransactionInfoExtended& record, const ovwebtools::JsonReader& reader);
    // Starts the report of `transaction` ("reprocess_transaction").
    Code Report(const std::string& transaction);
    enum class Credit { kFirst, kBefore, kNoGuard };
    // Whether the verified transaction was completed before (the cache
    // folder's "credited_transactions"); kNoGuard when it cannot be kept so:
    // no folder, no identifier of one line.
    Credit FindCredit(const std::string& transaction);
    // Adds it to the guard, written durably; false when the write failed.
    bool RecordCredit(const std::string& transaction);
    void LowerBuys();

    mutable std::mutex m_lock;
    StoreProviders m_providers;
    std::unique_ptr<Controller> m_controller;
    bool m_initialized = false;
    std::string m_defaultRuleSet;
    RefreshCallback m_refreshCallback;
    std::uint32_t m_pendingRefresh = 0;
    std::uint32_t m_pendingLimitations = 0;
    std::uint32_t m_pendingPoll = 0;
    int m_pollCountdown = 30000;
    int m_buysInProgress = 0;
    std::string m_refreshResult;
    std::string m_refreshData;
    std::deque<std::string> m_transactions;  // oldest first
    std::map<std::uint32_t, Handler> m_handlers;
    std::string m_cacheFolder;
    std::set<std::string> m_credited;  // transaction identifiers completed verified
    std::set<std::string> m_verified;  // handed out verified, not completed yet
    std::string m_creditedFolder;      // the folder m_credited was read from
    // Purchases whose last report the partner did not take, by transaction
    // identifier: the wait before the next report, and the reprocessing
    // the game asked for meanwhile.
    struct ReportRetry {
        explicit ReportRetry(const StoreProviders& providers);
        ovwebtools::Backoff backoff;
        int waitMs = 0;
        std::string asked;
    };
    std::map<std::string, ReportRetry> m_reportRetries;
    // The transaction each running report carries, by command id.
    std::map<std::uint32_t, std::string> m_reporting;
    bool m_limitationEnabled = false;
    Due m_due;  // refresh callbacks to call once Update releases the lock
};

}  // namespace iap
