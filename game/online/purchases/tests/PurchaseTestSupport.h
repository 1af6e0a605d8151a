/*
 * Gives the purchase tests a scripted store, scripted online services and a rig that wires a
 * manager to them. A test prepares the rig's host and fakes, calls Start, then steps frames until
 * a condition holds. What the manager asks of the fakes and the host ends up as text lines in one
 * shared journal, so the order of steps across threads can be checked afterwards. The fakes guard
 * their scripted data with locks of their own, while the rig's clock and network flag are atomics.
 */
#pragma once
// What the purchase manager's tests share: a store front and online
// services of their own (thread-safe, as the manager calls them from its
// worker and from the main thread), a host that records what the game was
// asked to do, and a manager over them whose worker runs on its own thread
// while the test's thread runs the frames.

#include <gtest/gtest.h>

#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "game/contracts/Session.h"
#include "game/market/MarketElement.h"
#include "game/online/purchases/InAppPurchaseMgr.h"
#include "game/online/purchases/PurchaseStore.h"
#include "master_libs/Kesto/testing/StepUntil.h"
#include "master_libs/Kesto/testing/TempDir.h"

namespace purchase_test {

// What the store, the online services and the host were asked, in order.
class Journal {
public:
    void Add(const std::string& line) {
        std::lock_guard<std::mutex> held(m_lock);
        m_lines.push_back(line);
    }
    // Returns a copy, so a caller can walk the lines without the lock while other threads keep
    // adding.
    std::vector<std::string> Lines() const {
        std::lock_guard<std::mutex> held(m_lock);
        return m_lines;
    }
    // Matches the whole line: "alert" alone does not find "alert You bought Gem bag!", which
    // Find("alert") does.
    bool Has(const std::string& line) const {
        std::lock_guard<std::mutex> held(m_lock);
        for (const std::string& l : m_lines)
            if (l == line) return true;
        return false;
    }
    // The position of the first line starting with `prefix`; -1 for none.
    int Find(const std::string& prefix) const {
        std::lock_guard<std::mutex> held(m_lock);
        // rfind with position 0 tries only the start of the line, so this is a prefix test:
        // "credit" matches "credit 100 id", not "my credit".
        for (std::size_t i = 0; i < m_lines.size(); ++i)
            if (m_lines[i].rfind(prefix, 0) == 0) return static_cast<int>(i);
        return -1;
    }

private:
    mutable std::mutex m_lock;
    std::vector<std::string> m_lines;
};

// A catalogue passes through in steps: SetCatalogue stages it, Refresh keeps the callback, the
// next Update publishes the text and reports, and GetData then serves it. A purchase is scripted
// too: BuyProduct only records the request, and nothing can be popped until the test calls Finish.
class FakeStore : public game::IPurchaseStore {
public:
    explicit FakeStore(Journal& journal) : m_journal(journal) {}

    bool IsInitialized() const override {
        std::lock_guard<std::mutex> held(m_lock);
        return m_initialized;
    }
    int Initialize(const std::map<std::string, std::string>& settings) override {
        std::lock_guard<std::mutex> held(m_lock);
        settingsGiven = settings;
        m_initialized = true;
        return 0;
    }
    // Only the name is journaled; the value is dropped.
    int UpdateSetting(const std::string& name, const std::string&) override {
        m_journal.Add("setting " + name);
        return 0;
    }
    void SetCacheFolder(const std::string& folder) override {
        std::lock_guard<std::mutex> held(m_lock);
        cacheFolder = folder;
    }
    void Update(int) override {
        RefreshDone done;
        bool ok = false;
        {
            std::lock_guard<std::mutex> held(m_lock);
            if (!m_refreshDone) return;
            // The callback is moved out under the lock but called after its release: it may call
            // back into this store, for instance GetData, and std::mutex cannot be locked again by
            // the thread that holds it.
            done = std::move(m_refreshDone);
            // A moved-from std::function has an unspecified value, so it is cleared explicitly;
            // otherwise the check above could let the next Update report the same refresh again.
            m_refreshDone = nullptr;
            // An empty catalogue stands for a failed refresh: the callback gets false and the data
            // published before is replaced by nothing.
            ok = !catalogue.empty();
            m_data = catalogue;
        }
        done(ok);
    }
    int Refresh(const std::string& configuration, RefreshDone done) override {
        std::lock_guard<std::mutex> held(m_lock);
        configurationGiven = configuration;
        ++refreshes;
        // One callback is kept. A second Refresh before an Update replaces the first, whose
        // callback is then never called.
        m_refreshDone = std::move(done);
        return 0;
    }
    int GetData(std::string& out) const override {
        std::lock_guard<std::mutex> held(m_lock);
        // Until an Update has published a non-empty catalogue this returns a non-zero code and
        // leaves `out` untouched.
        if (m_data.empty()) return 0x80000003;
        out = m_data;
        return 0;
    }
    int BuyProduct(const std::string& product, const std::string& userData) override {
        std::lock_guard<std::mutex> held(m_lock);
        // A refused buy leaves no trace in `bought` or `userDataGiven`.
        if (refuseBuys) return 0x80000001;
        bought.push_back(product);
        userDataGiven = userData;
        return 0;
    }
    bool HasPendingTransaction() const override {
        std::lock_guard<std::mutex> held(m_lock);
        return !m_finished.empty();
    }
    // First in, first out, in the order of the Finish calls; an empty queue gives a non-zero code
    // and leaves `out` as it was.
    int PopTransaction(std::string& out) override {
        std::lock_guard<std::mutex> held(m_lock);
        if (m_finished.empty()) return 0x80000003;
        out = m_finished.front();
        m_finished.pop_front();
        return 0;
    }
    int CompleteTransaction(const std::string& transaction) override {
        m_journal.Add("complete " + transaction);
        return 0;
    }
    int ReprocessTransaction(const std::string& transaction) override {
        m_journal.Add("reprocess " + transaction);
        return 0;
    }
    bool IsLimitationEnabled() const override { return false; }

    // A finished transaction for the manager to pop.
    void Finish(const std::string& transaction) {
        std::lock_guard<std::mutex> held(m_lock);
        m_finished.push_back(transaction);
    }
    // Only stages the text: GetData keeps serving the old one until a Refresh and an Update have
    // followed.
    void SetCatalogue(const std::string& text) {
        std::lock_guard<std::mutex> held(m_lock);
        catalogue = text;
    }
    std::vector<std::string> Bought() const {
        std::lock_guard<std::mutex> held(m_lock);
        return bought;
    }
    std::map<std::string, std::string> Settings() const {
        std::lock_guard<std::mutex> held(m_lock);
        return settingsGiven;
    }
    int Refreshes() const {
        std::lock_guard<std::mutex> held(m_lock);
        return refreshes;
    }
    // Clears the flag alone; settings, catalogue and queued transactions stay.
    void Uninitialize() {
        std::lock_guard<std::mutex> held(m_lock);
        m_initialized = false;
    }

    bool refuseBuys = false;
    std::string cacheFolder;
    std::string configurationGiven;
    std::string userDataGiven;
    std::map<std::string, std::string> settingsGiven;
    std::vector<std::string> bought;
    std::string catalogue;
    int refreshes = 0;

private:
    Journal& m_journal;
    mutable std::mutex m_lock;
    bool m_initialized = false;
    RefreshDone m_refreshDone;
    std::string m_data;
    std::deque<std::string> m_finished;
};

class FakeOnline : public game::IPurchaseOnline {
public:
    explicit FakeOnline(Journal& journal) : m_journal(journal) {}
    bool IsReady() override { return ready; }
    bool Authorize(std::string& token, std::string& credential) override {
        m_journal.Add("authorize");
        token = "tok-1";
        credential = "iphone:dev-1";
        return true;
    }
    bool GetAsset(const std::string& name, std::string& bytes) override {
        // Journaled before the lookup, so a request for an asset that was never set shows up as
        // well.
        m_journal.Add("asset " + name);
        std::lock_guard<std::mutex> held(m_lock);
        const auto found = assets.find(name);
        if (found == assets.end()) return false;
        bytes = found->second;
        return true;
    }
    void SetAsset(const std::string& name, const std::string& bytes) {
        std::lock_guard<std::mutex> held(m_lock);
        assets[name] = bytes;
    }

    std::atomic<bool> ready{true};

private:
    Journal& m_journal;
    std::mutex m_lock;
    std::map<std::string, std::string> assets;
};

// A manager over the fakes, a cache folder of its own and a clock the test moves.
struct Rig {
    Rig() : store(journal), online(journal) {
        host.nowSeconds = [this] { return now.load(); };
        host.networkAvailable = [this] { return network.load(); };
        // Each wait lasts about a millisecond whatever was asked for, and does not move `now`; a
        // test advances the clock itself.
        host.sleep = [](int) { std::this_thread::sleep_for(std::chrono::milliseconds(1)); };
        host.storeSettings = [] {
            return std::map<std::string, std::string>{
                {"IGP_shortcode", "LARK"}, {"client_id", "1:2:3"}, {"app_version", "1.0"}};
        };
        host.cacheFolder = cache.Path() + "/";
        host.storeConfiguration = [] { return std::string(R"({"version":1})"); };
        host.makeEntry = [this](const CTemplateEntity* tmpl) {
            return std::make_unique<CMarketElement>(session, tmpl);
        };
        host.setMarketEntries = [this](const std::vector<CMarketElement*>& entries) {
            // Plain pointers, not owned here.
            marketEntries = entries;
            journal.Add("market " + std::to_string(entries.size()));
        };
        host.productsChanged = [this] { journal.Add("event 211"); };
        host.isCredited = [this](const std::string& id) { return credited.count(id) != 0; };
        host.credit = [this](int rubies, const std::string& id) {
            journal.Add("credit " + std::to_string(rubies) + " " + id);
            // The balance grows on each call while the set keeps an id once. Crediting 100 twice
            // for one id gives 40 + 200 = 240 with `credited` still at size 1, so the balance is
            // what reveals a double credit.
            balance += rubies;
            credited.insert(id);
            journal.Add("saved");
            // With `saves` false the host reports failure although the balance and the id have
            // already been changed above.
            return saves;
        };
        host.rubies = [this] { return balance; };
        host.countPurchase = [this] { return ++purchases; };
        host.trackingLevel = [] { return 7; };
        host.track = [this](int id, const std::vector<game::TrackingValue>& values) {
            events.emplace_back(id, values);
        };
        host.pointcut = [this](const std::string& name, const std::string& json) {
            journal.Add("pointcut " + name + " " + json);
        };
        host.alert = [this](const std::string& text) { journal.Add("alert " + text); };
        // Only this key has a real text, with %s for the product's name; any other key comes back
        // as itself, so a test can expect the key in an alert.
        host.text = [](const char* key) {
            return std::string(key) == "STR_POP_PENDING_TRANSACTION" ? std::string("You bought %s!")
                                                                     : std::string(key);
        };
        host.serverTime = [this] { return serverNow; };
    }
    // The host's lambdas capture this rig, so the manager is dropped before the members they use
    // are destroyed.
    ~Rig() { manager.reset(); }

    // The manager over the fakes, or over `otherStore` and `otherOnline`;
    // its worker started.
    game::InAppPurchaseMgr& Start(game::IPurchaseStore* otherStore = nullptr,
                                  game::IPurchaseOnline* otherOnline = nullptr) {
        // On a second call the new manager is built before the assignment destroys the old one.
        manager =
            std::make_unique<game::InAppPurchaseMgr>(otherStore != nullptr ? *otherStore : store,
                                                     otherOnline != nullptr ? *otherOnline : online, host);
        manager->Start();
        return *manager;
    }
    // Frames on this thread until `done` (20 s at most).
    bool Until(const std::function<bool()>& done) {
        // Start must have been called, since the frames go through `manager`. The result tells
        // whether `done` came true in time.
        return kesto_test::StepUntil([this] { manager->Update(); }, done);
    }
    // Counts publications since the rig was made, not since the call: after one has been seen,
    // waiting for the next takes times = 2.
    bool UntilPublished(int times = 1) {
        return Until([this, times] {
            int seen = 0;
            for (const std::string& line : journal.Lines()) seen += line == "event 211";
            return seen >= times;
        });
    }

    // Declared before the fakes, which take a reference to it in the constructor.
    Journal journal;
    FakeStore store;
    FakeOnline online;
    kesto_test::TempDir cache;
    game::Session session;
    game::PurchaseHost host;
    // Atomic, like `network`, so that a test can change it while the worker's thread reads it
    // through the host.
    std::atomic<std::int64_t> now{1000};
    std::atomic<bool> network{true};
    std::int64_t serverNow = 1700000000;
    std::vector<CMarketElement*> marketEntries;
    std::set<std::string> credited;
    int balance = 40;
    int purchases = 0;
    bool saves = true;
    std::vector<std::pair<int, std::vector<game::TrackingValue>>> events;
    std::unique_ptr<game::InAppPurchaseMgr> manager;
};

}  // namespace purchase_test
