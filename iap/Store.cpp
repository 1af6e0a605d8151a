/*
 * Runs the game's refreshes and purchases as named rules on the controller, each an asynchronous
 * command. Execute starts a command and notes a handler under its id; Update drives the
 * controller, pops finished commands and calls their handlers, which fill the refresh data or the
 * transaction queue. A purchase is queued, sent back through ReprocessTransaction, queued again
 * with the outcome and at last completed, when its identifier goes to a file that stops a second
 * credit. Public methods take one lock around the shared state, so private ones expect it held.
 */
#include "iap/Store.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <new>

#include "iap/Controller.h"
#include "iap/IOSBilling.h"
#include "iap/Logger.h"
#include "iap/Redact.h"
#include "iap/Result.h"
#include "iap/TransactionInfo.h"
#include "webtools/Codecs.h"
#include "webtools/DeviceValues.h"
#include "webtools/DurableFile.h"
#include "webtools/JsonReader.h"
#include "webtools/JsonWriter.h"
#include "webtools/Log.h"

namespace iap {

namespace {

using ovwebtools::JsonReader;
using ovwebtools::JsonWriter;
using ovwebtools::kLogMajor;
using ovwebtools::kLogMinor;
using ovwebtools::Log;

constexpr const char* kBuiltInRuleSetName = "ios_ios";

// The built-in rule set. A purchase is popped with transaction_state -1; its
// reprocessing settles the state from the payment and then reports the
// receipt to the partner, which refuses a forged or replayed one
// (transaction_state -3), so only a verified purchase reaches the game as 1.
// "complete_transaction" only finishes the device store's transaction.
constexpr const char* kBuiltInRuleSet = R"({"name":"ios_ios","rules":[
 {"name":"confirm_products","actions":[{"service":"IOSBilling","request":"confirm_product_crm"}]},
 {"name":"check_limitations","actions":[{"service":"OVEcommCRMService","request":"check_limitations"}]},
 {"name":"get_transaction","actions":[{"service":"IOSBilling","request":"get_transaction"}]},
 {"name":"buy_product","actions":[{"service":"OVEcommCRMService","request":"pre_buy_registration"},
                                  {"service":"IOSBilling","request":"buy_product"}]},
 {"name":"reprocess_transaction","actions":[{"service":"OVEcommCRMService","request":"reprocess_transaction"},
                                            {"service":"OVEcommCRMService","request":"end_transaction"}]},
 {"name":"complete_transaction","actions":[{"service":"IOSBilling","request":"finish_transaction"}]}]})";

// In the order they are registered.
constexpr const char* kServiceNames[] = {"IOSBilling", "SyndraCRMService", "AssetsCRMService",
                                         "OVEcommCRMService"};

// Update waits this long between polls at rest and the shorter time while m_buysInProgress is
// above 0, so that a fresh purchase shows up soon.
constexpr int kPollAtRestMs = 30000;
constexpr int kPollWhileBuyingMs = 1000;
// The waits before a purchase whose report failed is reported again.
constexpr int kFirstReportRetryMs = 5000;
constexpr int kLongestReportRetryMs = 300000;
// Lies in the cache folder and holds one transaction identifier per line.
constexpr const char* kCreditedFile = "credited_transactions";

void TraceError(const std::string& text) {
    Logger::GetInstance().Log(Logger::kLevelError, Logger::kKindError, "%s", text.c_str());
}

void TraceInfo(const std::string& text) {
    Logger::GetInstance().Log(Logger::kLevelNotice, Logger::kKindInfo, "%s", text.c_str());
}

// "Cannot parse json : <text>" with the text's secrets hidden.
void LogUnparsed(const char* text) {
    Log(kLogMajor, "Cannot parse json : %s", RedactSecrets(text != nullptr ? text : "").c_str());
}

std::string Shown(const char* text) {
    return RedactSecrets(text != nullptr ? text : "");
}

// The object's members as (name, JSON text): 0, or the reader's code.
Code MembersOf(const JsonReader& object, std::vector<std::pair<std::string, std::string>>& out) {
    // Going through a map leaves `out` in name order, not in the order of the JSON text. On
    // failure `out` is untouched.
    std::map<std::string, std::string> members;
    const Code code = object.read(members);
    if (code != kOk) return code;
    out.assign(members.begin(), members.end());
    return kOk;
}

// The MD5 of adapter 0's address text, 32 upper-case hex digits; empty without one.
std::string DeviceUuid() {
    std::string address;
    // 32 digits and the terminating zero.
    char digest[33];
    if (!ovwebtools::GetMacAddress(0, address) ||
        ovwebtools::Md5HexDigest(address.data(), address.size(), digest) == 0)
        return std::string();
    return digest;
}

// The item text parsed into `reader`: 0, or the parser's code (logged).
Code ParseItem(const char* item, JsonReader& reader) {
    const Code code = reader.parse(item);
    if (code != kOk) {
        LogUnparsed(item);
        TraceError("[Store Buy] Cannot parse items json : " + Shown(item));
    }
    return code;
}

std::string Provided(const std::function<std::string()>& provider) {
    // Calling an empty std::function throws std::bad_function_call, so a provider that is not set
    // gives an empty text instead.
    return provider ? provider() : std::string();
}

// A command's result read: its iap_error, or kFailed when it does not read.
int ResultCode(const std::string& text) {
    JsonReader reader;
    Result result;
    // A text that does not parse counts as a failed command, so a broken answer can never pass for
    // the partner's acceptance.
    if (reader.parse(text) != kOk || result.read(reader) != kOk) return static_cast<int>(kFailed);
    return result.m_errorCode;
}

}  // namespace

Store& Store::GetInstance() {
    static Store* store = new Store();  // never destroyed: the game may call it during exit
    return *store;
}

Store::Store() = default;

Store::ReportRetry::ReportRetry(const StoreProviders& providers)
    : backoff(kFirstReportRetryMs, kLongestReportRetryMs, providers.jitter) {}

Store::~Store() = default;

// SetUp reads the factories and identifiers during Initialize, so providers have to be set before
// it to affect them. The jitter is read later, whenever a retry entry is created.
void Store::SetProviders(StoreProviders providers) {
    std::lock_guard<std::mutex> held(m_lock);
    m_providers = std::move(providers);
}

bool Store::IsInitialized() const {
    std::lock_guard<std::mutex> held(m_lock);
    return m_initialized;
}

// Registers the services, adds the built-in rule set and inserts the device identifiers into the
// caller's settings. A failure here is logged and does not stop the set-up; Initialize relies on
// the controller's own code and on the rule set check at its end.
void Store::SetUp(JsonWriter& settings) {
    for (const char* name : kServiceNames) {
        const auto provided = m_providers.factories.find(name);
        ServiceFactory* factory = nullptr;
        // A provided factory comes first, and IOSBilling alone has a fallback. For the other names
        // a missing provider leaves `factory` null, which is logged as kUnavailable before the
        // loop goes on.
        if (provided != m_providers.factories.end() && provided->second) {
            factory = provided->second();
        } else if (std::string(name) == "IOSBilling") {
            factory = new ServiceFactoryFor<IOSBilling>();
        }
        const Code code =
            factory != nullptr ? m_controller->RegisterServiceFactory(name, factory) : kUnavailable;
        if (code != kOk) {
            Log(kLogMinor, "Cannot register service factory %s.", name);
            TraceInfo(std::string("[Store Init] Cannot register service factory ") + name + ".");
        } else {
            TraceInfo(std::string("[Store Init] service ") + name + " registered");
        }
    }

    RuleSet builtIn;
    JsonReader rules;
    if (rules.parse(kBuiltInRuleSet) != kOk || builtIn.read(rules) != kOk) {
        Log(kLogMinor, "Cannot read ruleset %s.", kBuiltInRuleSetName);
        TraceInfo(std::string("[Store Init] Cannot read ruleset ") + kBuiltInRuleSetName + ".");
    } else if (m_controller->AddRuleSet(builtIn) != kOk) {
        Log(kLogMinor, "Cannot add ruleset %s.", kBuiltInRuleSetName);
        TraceInfo(std::string("[Store Init] Cannot add ruleset ") + kBuiltInRuleSetName + ".");
    } else {
        // Set once the rule set has been both read and added, so that the default does not name
        // one the controller lacks.
        m_defaultRuleSet = kBuiltInRuleSetName;
        TraceInfo(std::string("[Store Init] Added ruleset ") + kBuiltInRuleSetName + ".");
    }

    const std::string uuid = DeviceUuid();
    settings.insert("device_uuid", uuid);
    // With no adapter address and no providers the text is "md5mac= idfa= idfv=".
    settings.insert("orvelle_id", "md5mac=" + uuid + " idfa=" + Provided(m_providers.advertisingIdentifier) +
                                      " idfv=" + Provided(m_providers.vendorIdentifier));
}

// m_initialized is set last. After a failure m_controller may exist, but the methods that run
// commands still answer kWrongState.
Code Store::Initialize(JsonWriter& settings) {
    std::lock_guard<std::mutex> held(m_lock);
    if (m_initialized) {
        Log(kLogMajor, "Store is already initialized.");
        return kWrongState;
    }
    // Checked before SetUp, which inserts members of its own into the settings.
    if (!JsonReader(settings.ToString()).IsValid()) {
        Log(kLogMajor, "Creation Settings must not be null");
        TraceError("Creation Settings are missing and IAP store failed to initialize");
        return kBadArgument;
    }
    m_controller.reset(new (std::nothrow) Controller());
    if (m_controller == nullptr) {
        Log(kLogMajor, "Cannot allocate memory.");
        return kNoMemory;
    }
    SetUp(settings);

    // Taken after SetUp, so the controller also receives the identifiers inserted there.
    std::string text;
    settings.ToString(text);
    const Code code = m_controller->Initialize(text.c_str());
    if (code != kOk) {
        // The settings carry the access token: logged without it.
        const std::string shown = RedactSecrets(text);
        Log(kLogMajor, "Cannot initialize controller with this creation settings: %s", shown.c_str());
        TraceError("[Store Init] Cannot initialize controller with this creation settings: " + shown);
        return code;
    }
    std::string named;
    // Without a "default_ruleset" text in the settings the name chosen in SetUp stays.
    if (JsonReader(text).read("default_ruleset", named) == kOk) m_defaultRuleSet = named;
    if (m_controller->IsRuleSetAvailable(m_defaultRuleSet.c_str())) {
        m_initialized = true;
        return kOk;
    }
    Log(kLogMajor, "Default ruleset %s is not available", m_defaultRuleSet.c_str());
    TraceError("[Store Init] Default ruleset " + m_defaultRuleSet +
               " is not available, you must set a valid ruleset");
    return kUnavailable;
}

// Starts one command. `marker`, when given, receives the command's id, or 0 after a failure, and 0
// is what the pending checks in Update and Refresh take as "nothing running".
Code Store::Execute(const std::string& ruleSet, const char* rule, const char* data, Handler handler,
                    std::uint32_t* marker) {
    std::uint32_t id = 0;
    const Code code = m_controller->ExecuteCommand(ruleSet.c_str(), rule, data != nullptr ? data : "", id);
    if (marker != nullptr) *marker = code == kOk ? id : 0;
    if (code != kOk) return code;
    // Adding the handler after the start misses nothing: results are popped in Update, which needs
    // the lock held here.
    m_handlers[id] = handler;
    return kOk;
}

void Store::Update(int elapsedMs) {
    Due due;
    {
        std::lock_guard<std::mutex> held(m_lock);
        if (!m_initialized || m_controller == nullptr) return;
        m_controller->Update();
        // Reports put off by a failed one start once their wait is over.
        for (auto& [id, retry] : m_reportRetries) {
            if (retry.waitMs > 0) retry.waitMs -= elapsedMs;
            // The asked text is emptied as it is handed over, so it is reported once. Report
            // changes m_handlers and m_reporting but not m_reportRetries, so this loop's iterators
            // stay valid. With waitMs 40 and elapsedMs 100 the wait becomes -60 and the report
            // starts in this same update.
            if (retry.waitMs <= 0 && !retry.asked.empty()) Report(std::exchange(retry.asked, std::string()));
        }
        // The countdown stands still while a poll is running, so two polls never overlap.
        if (m_pendingPoll == 0) {
            m_pollCountdown -= elapsedMs;
            // With 10 ms left and 16 elapsed the countdown is -6 and a poll starts. If the start
            // fails, the marker is 0 and the next attempt comes after the new countdown.
            if (m_pollCountdown < 0) {
                Execute(m_defaultRuleSet, "get_transaction", "", &Store::OnPollResult, &m_pendingPoll);
                m_pollCountdown = m_buysInProgress > 0 ? kPollWhileBuyingMs : kPollAtRestMs;
            }
        }
        while (m_controller->HasEvents()) {
            EventHandle event;
            if (m_controller->PopEvent(event) != kOk) break;
            const auto* finished = event.As<CommandResultEvent>();
            if (finished == nullptr) continue;
            const auto entry = m_handlers.find(finished->m_commandId);
            // Results of commands a service started have no handler.
            if (entry == m_handlers.end()) continue;
            const Handler handler = entry->second;
            // Removed before the call, because a handler may start a command and so add to
            // m_handlers itself.
            m_handlers.erase(entry);
            if (handler != nullptr) (this->*handler)(*finished);
        }
        // The callbacks are moved out under the lock and called after its release. std::mutex is
        // not recursive, so a callback that calls back into the store would otherwise block for
        // good.
        due.swap(m_due);
    }
    for (const auto& [callback, ok] : due) callback(ok);
}

Code Store::Refresh(const char* configuration, RefreshCallback callback) {
    std::lock_guard<std::mutex> held(m_lock);
    if (!m_initialized || m_controller == nullptr) {
        Log(kLogMajor, "The store must be initialized.");
        TraceError("[Store Refresh] The store must be initialized before refreshing.");
        return kWrongState;
    }
    // Replaced even when a refresh is already running: the caller gets kBusy, but its callback is
    // the one told when that refresh ends.
    m_refreshCallback = std::move(callback);
    if (m_pendingRefresh != 0) return kBusy;
    return Execute(m_defaultRuleSet, "confirm_products", configuration, &Store::OnRefreshResult,
                   &m_pendingRefresh);
}

// Keeps the result and data for GetData and follows up with the limitations check. `ok` tells that
// there was data and that the check started; it does not wait for the check's answer.
void Store::OnRefreshResult(const CommandResultEvent& event) {
    m_pendingRefresh = 0;
    m_refreshResult = event.m_result;
    m_refreshData = event.m_data;
    bool ok = false;
    if (!m_refreshData.empty()) {
        ok = Execute(m_defaultRuleSet, "check_limitations", m_refreshData.c_str(),
                     &Store::OnLimitationsResult, &m_pendingLimitations) == kOk;
    }
    // Queued instead of called, as the lock is held here.
    if (m_refreshCallback) m_due.emplace_back(m_refreshCallback, ok);
}

void Store::OnLimitationsResult(const CommandResultEvent& event) {
    m_pendingLimitations = 0;
    JsonReader reader;
    if (reader.parse(event.m_data) != kOk) {
        m_limitationEnabled = false;
        return;
    }
    bool enabled = false;
    // An answer that parses but has no readable "enabled" keeps the former setting, whereas one
    // that does not parse switches it off.
    if (reader.read("enabled", enabled) == kOk) m_limitationEnabled = enabled;
}

// Hands out the last refresh's data and returns that refresh's own iap_error. `out` is therefore
// filled even when the stored code is a failure, and left alone when the stored result cannot be
// read.
Code Store::GetData(std::string& out) const {
    std::lock_guard<std::mutex> held(m_lock);
    JsonReader reader;
    Result result;
    const Code code = reader.parse(m_refreshResult) != kOk ? kWrongState : result.read(reader);
    if (code != kOk) {
        LogUnparsed(m_refreshResult.c_str());
        TraceError("[Store Get Data] Cannot parse json : " + m_refreshResult);
        return code;
    }
    out = m_refreshData;
    return static_cast<Code>(result.m_errorCode);
}

Code Store::BuyProduct(const char* item, const char* userData) {
    std::lock_guard<std::mutex> held(m_lock);
    JsonReader reader;
    Code code = ParseItem(item, reader);
    if (code != kOk) return code;
    std::vector<std::pair<std::string, std::string>> members;
    // This overload buys with the first entry of "billing_methods"; a caller who wants another one
    // passes it to the three-argument overload.
    code = MembersOf(reader["billing_methods"][0], members);
    if (code != kOk) {
        LogUnparsed(item);
        TraceError("[Store Buy] Cannot parse json to get the first billing method: " + Shown(item));
        return code;
    }
    JsonWriter method;
    method.MakeObject();
    code = method.insertRawList(members);
    if (code != kOk) return code;
    return Buy(item, method.ToString().c_str(), userData);
}

Code Store::BuyProduct(const char* item, const char* billingMethod, const char* userData) {
    std::lock_guard<std::mutex> held(m_lock);
    return Buy(item, billingMethod, userData);
}

// Builds {"item": {...}, "billing": {...}} and runs "buy_product" with it. It expects the lock to
// be held by either BuyProduct, and nothing is started until both parts have been read.
Code Store::Buy(const char* item, const char* billingMethod, const char* userData) {
    if (!m_initialized || m_controller == nullptr) return kWrongState;
    JsonReader itemReader;
    Code code = ParseItem(item, itemReader);
    if (code != kOk) return code;
    std::vector<std::pair<std::string, std::string>> itemMembers;
    code = MembersOf(itemReader, itemMembers);
    if (code != kOk) {
        LogUnparsed(item);
        return code;
    }
    if (userData != nullptr) {
        JsonReader user;
        code = user.parse(userData);
        if (code != kOk) {
            LogUnparsed(userData);
            return code;
        }
        itemMembers.emplace_back("user_data", user.ToString());  // replaces the item's own when written
    }
    JsonWriter purchase;
    {
        JsonWriter itemPart(purchase, "item");
        itemPart.MakeObject();
        code = itemPart.insertRawList(itemMembers);
        if (code != kOk) return code;
    }
    JsonReader method;
    std::vector<std::pair<std::string, std::string>> methodMembers;
    code = method.parse(billingMethod);
    if (code == kOk) code = MembersOf(method, methodMembers);
    if (code != kOk) {
        LogUnparsed(billingMethod);
        TraceError("[Store Buy] Cannot parse billing method data: " + Shown(billingMethod));
        return code;
    }
    {
        JsonWriter billingPart(purchase, "billing");
        billingPart.MakeObject();
        code = billingPart.insertRawList(methodMembers);
        if (code != kOk) return code;
    }
    std::string type, name;
    code = method.read("type", type);
    if (code != kOk) {
        LogUnparsed(billingMethod);
        TraceError("[Store Buy] Cannot parse billing type");
        return code;
    }
    code = method.read("name", name);
    if (code != kOk) {
        LogUnparsed(billingMethod);
        TraceError("[Store Buy] Cannot parse billing name");
        return code;
    }
    // The billing method picks the rule set here, not m_defaultRuleSet: type "ios" and name "ios"
    // give "ios_ios". The pair "ios_partner", "ios_partner" is mapped to the same built-in set.
    std::string ruleSet = type + "_" + name;
    if (ruleSet == "ios_partner_ios_partner") ruleSet = kBuiltInRuleSetName;
    std::string data;
    purchase.ToString(data);
    // No marker is kept, so several purchases may run side by side.
    code = Execute(ruleSet, "buy_product", data.c_str(), &Store::OnBuyResult, nullptr);
    if (code != kOk) return code;
    ++m_buysInProgress;
    // Cuts the current countdown short; without this up to 30 seconds of the resting wait could
    // pass before the first fast poll.
    m_pollCountdown = kPollWhileBuyingMs;
    return kOk;
}

void Store::LowerBuys() {
    // Transactions found by a poll lower the count too, even when no Buy of this run started them,
    // so it has to stop at 0.
    if (m_buysInProgress > 0) --m_buysInProgress;
}

void Store::OnBuyResult(const CommandResultEvent& event) {
    if (event.m_data.empty()) return;
    LowerBuys();
    JsonReader reader;
    TransactionInfo record;
    // The record is read as a check; what gets queued is the text as it arrived.
    if (reader.parse(event.m_data) == kOk && reader.IsObject() && record.read(reader) == kOk)
        m_transactions.push_back(event.m_data);
}

void Store::OnPollResult(const CommandResultEvent& event) {
    // Cleared first, so that Update can count down to the next poll whatever the data holds.
    m_pendingPoll = 0;
    QueueTransaction(event.m_data);
}

// Takes the end of a report. Acceptance and a refusal with state -3 are queued as they came; a
// failure without either is turned back into state -1, to be tried again.
void Store::OnReprocessResult(const CommandResultEvent& event) {
    // Not the poll's: its marker stays, so no second poll starts while one runs.
    std::string reported;
    if (const auto found = m_reporting.find(event.m_commandId); found != m_reporting.end()) {
        reported = std::move(found->second);
        m_reporting.erase(found);
    }
    // Only the partner's acceptance verifies a purchase. Whatever else ended
    // the report, the purchase comes back: an answer without data stands for
    // the transaction reported.
    const int code = ResultCode(event.m_result);
    // If the command failed and brought no data, the text kept by Report stands in, so the
    // purchase is not lost. Code kOk without data leaves nothing to queue.
    const std::string& data = event.m_data.empty() && code != static_cast<int>(kOk) ? reported : event.m_data;
    if (data.empty()) return;
    JsonReader reader;
    TransactionInfoExtended record;
    if (reader.parse(data) != kOk || !reader.IsObject() || record.read(reader) != kOk) {
        LowerBuys();
        return;
    }
    std::string id;
    reader.read("transaction_identifier", id);
    if (code != static_cast<int>(kOk) && record.transaction_state != -3) {
        // No verdict: "try later", after a wait that grows with each failure.
        record.transaction_state = -1;
        // A specific error from the answer is kept: error 7 stays 7, while 0 or kFailed is
        // replaced by the command's code.
        if (record.error == 0 || record.error == static_cast<int>(kFailed)) record.error = code;
        if (record.error_string.empty()) record.error_string = "[Store] the purchase's report failed";
        if (!id.empty()) {
            // try_emplace returns the entry already there, so the backoff remembers earlier
            // failures; a new entry is built just for the first one.
            ReportRetry& retry = m_reportRetries.try_emplace(id, m_providers).first->second;
            retry.waitMs = retry.backoff.Failed();
        }
    } else if (!id.empty()) {
        // A settled report ends the waiting, and a later failure would start from a fresh backoff.
        m_reportRetries.erase(id);
    }
    LowerBuys();
    QueueRecord(record, reader);
}

void Store::QueueTransaction(const std::string& data) {
    if (data.empty()) return;
    LowerBuys();
    JsonReader reader;
    TransactionInfoExtended record;
    if (reader.parse(data) != kOk || !reader.IsObject() || record.read(reader) != kOk) return;
    QueueRecord(record, reader);
}

// Last gate before the queue for polled and reported records. State 1 leaves here unchanged only
// if the identifier can be guarded and has not been recorded as credited.
void Store::QueueRecord(TransactionInfoExtended& record, const JsonReader& reader) {
    if (record.transaction_state == 1) {
        std::string id;
        reader.read("transaction_identifier", id);
        switch (FindCredit(id)) {
            case Credit::kFirst:
                // Recorded when the game completes it, once it has credited it.
                m_verified.insert(id);
                break;
            case Credit::kBefore:
                Log(kLogMinor, "[Store] transaction %s is recorded as credited: nothing to credit",
                    id.c_str());
                // State 2 tells the game that there is nothing to credit.
                record.transaction_state = 2;
                break;
            // Withheld as state -1 with a retry entry, so the next report waits for the backoff as
            // after a failed one.
            case Credit::kNoGuard:
                // Handed out verified, it could be credited again after a restart.
                record.transaction_state = -1;
                record.error = static_cast<int>(kUnavailable);
                record.error_string =
                    "[Store] the store is unavailable: it cannot keep the purchase credited once";
                if (!id.empty()) {
                    ReportRetry& retry = m_reportRetries.try_emplace(id, m_providers).first->second;
                    retry.waitMs = retry.backoff.Failed();
                }
                break;
        }
    }
    record.Stamp();
    std::string text;
    record.ToString(text);
    m_transactions.push_back(std::move(text));
}

// Looks an identifier up in the credited file, which is kept in memory as m_credited. With "A1"
// and "B2" in the file, "A1" gives kBefore and "C3" gives kFirst. A file that cannot be opened
// reads as an empty list.
Store::Credit Store::FindCredit(const std::string& transaction) {
    // The file holds one identifier per line, so one with a line break in it would be read back as
    // different entries and never match.
    if (m_cacheFolder.empty() || transaction.empty() ||
        transaction.find_first_of("\r\n") != std::string::npos) {
        Log(kLogMajor, "A verified purchase cannot be kept credited once: %s",
            m_cacheFolder.empty() ? "no cache folder" : "no identifier of one line");
        return Credit::kNoGuard;
    }
    // Loads the file after a change of folder, and again after a failed write, when RecordCredit
    // empties m_creditedFolder.
    if (m_creditedFolder != m_cacheFolder) {
        m_creditedFolder = m_cacheFolder;
        m_credited.clear();
        std::ifstream in(m_cacheFolder + "/" + kCreditedFile);
        for (std::string line; std::getline(in, line);)
            if (!line.empty()) m_credited.insert(line);
    }
    return m_credited.count(transaction) != 0 ? Credit::kBefore : Credit::kFirst;
}

// Rewrites the whole file from m_credited plus the new identifier, so FindCredit must have loaded
// the current folder's list first. From A1 and B2, adding C3 writes three lines.
bool Store::RecordCredit(const std::string& transaction) {
    const std::string file = m_cacheFolder + "/" + kCreditedFile;
    std::string text;
    for (const std::string& credited : m_credited) text += credited + '\n';
    text += transaction + '\n';
    if (!ovwebtools::WriteFileDurably(file, text)) {
        Log(kLogMajor, "Cannot record a credited transaction in %s: %s", file.c_str(), std::strerror(errno));
        // What the file holds now is unknown: read again next time.
        m_creditedFolder.clear();
        return false;
    }
    // Added after the write has succeeded: FindCredit answers from this set, which must not claim
    // what the file does not hold.
    m_credited.insert(transaction);
    return true;
}

bool Store::HasTransactions() const {
    std::lock_guard<std::mutex> held(m_lock);
    return !m_transactions.empty();
}

// Hands out the oldest transaction and forgets it; on an empty queue `out` is left alone and the
// code is kWrongState.
Code Store::PopTransaction(std::string& out) {
    std::lock_guard<std::mutex> held(m_lock);
    if (m_transactions.empty()) return kWrongState;
    out = std::move(m_transactions.front());
    m_transactions.pop_front();
    return kOk;
}

Code Store::CompleteTransaction(const char* transaction) {
    std::lock_guard<std::mutex> held(m_lock);
    if (!m_initialized || m_controller == nullptr) return kWrongState;
    // A verified purchase the game completes has been credited: from now on
    // it is handed out as nothing to credit. Not recorded, it is not completed.
    JsonReader reader;
    TransactionInfo record;
    // The text given may be any the transaction was handed out with.
    std::string id;
    if (transaction != nullptr && reader.parse(transaction) == kOk && reader.IsObject() &&
        record.read(reader) == kOk)
        reader.read("transaction_identifier", id);
    // The game may pass the text it got before verification, still with state -1. m_verified knows
    // the identifier, so the credit is recorded in that case too.
    if (!id.empty() && (record.transaction_state == 1 || m_verified.count(id) != 0)) {
        // Recording comes before the completing command. If the run ends between the two, a
        // purchase that comes back verified is found in the file and handed out as state 2, not
        // credited twice.
        if (FindCredit(id) == Credit::kFirst && !RecordCredit(id)) {
            TraceError("[Store Complete] The credited purchase could not be recorded: not completed");
            return kUnavailable;
        }
        m_verified.erase(id);
    }
    // No handler: the result is dropped.
    return Execute(m_defaultRuleSet, "complete_transaction", transaction, nullptr, nullptr);
}

// Asks for a purchase to be reported to the partner. It is refused without a cache folder, because
// a verified result could not be guarded against a second credit.
Code Store::ReprocessTransaction(const char* transaction) {
    std::lock_guard<std::mutex> held(m_lock);
    if (!m_initialized || m_controller == nullptr) return kWrongState;
    if (m_cacheFolder.empty()) {
        Log(kLogMajor, "The store is unavailable: it has no folder to keep purchases credited once");
        TraceError("[Store Reprocess] No cache folder: purchases are not verified");
        return kUnavailable;
    }
    const std::string text = transaction != nullptr ? transaction : "";
    std::string id;
    JsonReader reader;
    if (reader.parse(text) == kOk) reader.read("transaction_identifier", id);
    if (const auto retry = m_reportRetries.find(id); !id.empty() && retry != m_reportRetries.end()) {
        if (retry->second.waitMs > 0) {
            // Reported once the wait after its failed report is over.
            retry->second.asked = text;
            // kOk here means that the request is noted. Asking again during the wait overwrites
            // the text, so Update starts a single report.
            return kOk;
        }
        // The report starts right below, so a noted text must not make Update start another.
        retry->second.asked.clear();
    }
    return Report(text);
}

Code Store::Report(const std::string& transaction) {
    std::uint32_t id = 0;
    const Code code = Execute(m_defaultRuleSet, "reprocess_transaction", transaction.c_str(),
                              &Store::OnReprocessResult, &id);
    // Kept until OnReprocessResult, which falls back on this text when a failed report brings no
    // data.
    if (code == kOk) m_reporting[id] = transaction;
    return code;
}

Code Store::UpdateSettings(const ovwebtools::CustomAttribute& attribute) {
    std::lock_guard<std::mutex> held(m_lock);
    return UpdateSettingsHeld(attribute);
}

// Does the work for callers that already hold the lock, such as SetSyndraEnabled; calling
// UpdateSettings from there would lock the mutex twice.
Code Store::UpdateSettingsHeld(const ovwebtools::CustomAttribute& attribute) {
    if (!m_initialized || m_controller == nullptr) return kWrongState;
    if (attribute.key() == "default_ruleset") {
        const std::string& name = attribute.value().GetText();
        // An unknown rule set is refused before anything changes, so neither the default nor the
        // controller sees it.
        if (!m_controller->IsRuleSetAvailable(name.c_str())) {
            Log(kLogMajor, "Ruleset %s is not available", name.c_str());
            TraceError("[Store Update Settings] Ruleset " + name + " is not available");
            return kBadArgument;
        }
        m_defaultRuleSet = name;
    }
    m_controller->UpdateSettings(attribute);
    return kOk;
}

void Store::SetSyndraEnabled(bool enabled) {
    std::lock_guard<std::mutex> held(m_lock);
    // The setting is the negative of the argument: enabled gives "0", disabled gives "1".
    UpdateSettingsHeld(ovwebtools::CustomAttribute("no_syn", enabled ? "0" : "1"));
}

void Store::SetCacheFolder(const std::string& path) {
    std::lock_guard<std::mutex> held(m_lock);
    // The next FindCredit sees that the folder differs from m_creditedFolder and loads the list
    // kept there.
    m_cacheFolder = path;
}

bool Store::IsLimitationEnabled() const {
    std::lock_guard<std::mutex> held(m_lock);
    return m_limitationEnabled;
}

}  // namespace iap
