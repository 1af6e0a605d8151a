// The simulated device store: product answers by pump, never or failing;
// each payment outcome; unfinished transactions kept across a restart and
// gone once finished; restores; LARK_STORE; the store's price texts; its two
// files; callbacks from its own thread.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "master_libs/Kesto/testing/TempDir.h"
#include "platform/devicestore/DeviceStore.h"
#include "platform/devicestore/receipt/StoreReceipt.h"
#include "platform/keystore/StoreFile.h"

namespace {

using platform::DeviceStore;
using platform::PaymentOutcome;
using platform::ProductAnswer;
using platform::StoreProduct;
using platform::StoreTransaction;
using platform::TransactionState;

// As long as a key from MakeStoreKeyFile. The fixture's stores sign with it, so the tests can
// check their receipts.
const std::string kKey(32, 'k');

// The rows differ where the store must treat them differently: gems_100 is consumable and has a
// price text, castle is non-consumable with a price but no text, priceless has no price at all.
// Tests pick rows by position, so keep the order.
std::vector<StoreProduct> Products() {
    StoreProduct gems{"gems_100", "100 gems", "A bag of gems", true, 0.99, {"en_US", "USD", "$"},
                      "$0.99",    false};
    StoreProduct castle{"castle", "Castle", "", true, 4.99, {"fr_FR", "EUR", "€"}, "", true};
    StoreProduct priceless{"priceless", "No price", "", false, 0.0, {}, "", false};
    return {gems, castle, priceless};
}

// Gives 0 when stat fails, so a missing file fails a comparison with 0600 instead of passing
// unseen.
unsigned Mode(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 ? static_cast<unsigned>(info.st_mode & 07777) : 0;
}

// What the store told a delegate.
struct Delegate : platform::ProductsRequestDelegate {
    // Takes no lock, unlike Observer: the tests that use a Delegate pump the store on their own
    // thread.
    void didReceiveResponse(std::uint64_t request, const platform::ProductsResponse& response) override {
        answers.emplace_back(request, response);
    }
    void didFailWithError(std::uint64_t request, int code, const std::string& text) override {
        failures.push_back({request, code, text});
    }
    struct Failure {
        std::uint64_t request;
        int code;
        std::string text;
    };
    std::vector<std::pair<std::uint64_t, platform::ProductsResponse>> answers;
    std::vector<Failure> failures;
};

// What the store told an observer, from whichever thread.
struct Observer : platform::PaymentQueueObserver {
    void updatedTransactions(const std::vector<StoreTransaction>& transactions) override {
        std::lock_guard<std::mutex> lock(mutex);
        updated.insert(updated.end(), transactions.begin(), transactions.end());
        // One id for each call, not for each transaction, so this list can be shorter than
        // `updated`.
        threads.push_back(std::this_thread::get_id());
    }
    void removedTransactions(const std::vector<StoreTransaction>& transactions) override {
        std::lock_guard<std::mutex> lock(mutex);
        removed.insert(removed.end(), transactions.begin(), transactions.end());
    }
    void restoreCompletedTransactionsFailedWithError(int code, const std::string& text) override {
        std::lock_guard<std::mutex> lock(mutex);
        // Both kinds of ending go into one list, so a test sees their order as well as their
        // texts, such as "failed 7 Store unavailable".
        ends.push_back("failed " + std::to_string(code) + " " + text);
    }
    void restoreCompletedTransactionsFinished() override {
        std::lock_guard<std::mutex> lock(mutex);
        ends.push_back("finished");
    }
    // Copies under the lock, for reading while the store's thread may still be adding. Tests that
    // pump by hand read the fields directly once Pump has returned.
    std::vector<StoreTransaction> Updated() {
        std::lock_guard<std::mutex> lock(mutex);
        return updated;
    }

    std::mutex mutex;
    std::vector<StoreTransaction> updated, removed;
    std::vector<std::string> ends;
    std::vector<std::thread::id> threads;
};

// Each test gets its own folder, id counter and configured store. Tests that need a restarted or
// freshly scripted store make another one and pass it through Configure.
class DeviceStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(folder.Path().empty());
        Configure(store);
    }
    // Makes a store predictable: a fixed clock, so dates compare exactly, and ids counted up from
    // 1001. The counter belongs to the fixture, so several stores in one test never give out the
    // same id, even when one reads the state another wrote.
    void Configure(DeviceStore& s) {
        s.SetProducts(Products());
        s.SetKey(kKey);
        s.SetClock([] { return std::int64_t{1367431449}; });
        s.SetIdSource([this] { return std::to_string(++lastId); });
    }

    // Members are destroyed in reverse order, so the store goes before the counter its id source
    // uses and before the folder its state file may lie in.
    kesto_test::TempDir folder;
    int lastId = 1000;
    DeviceStore store;
};

// Each row pumps `pumpsBefore` times and expects silence, then pumps twice more and expects
// exactly one answer, one failure or nothing. An answer set for pump 3 has two silent pumps before
// it; a setting of 0 answers at the first pump, just as 1 would.
TEST_F(DeviceStoreTest, AProductRequestIsAnsweredAtItsPumpNeverOrWithAFailure) {
    const struct {
        const char* name;
        ProductAnswer answer;
        int pumpsBefore;  // pumps that deliver nothing
        bool answers, fails;
    } cases[] = {
        {"after three pumps", {ProductAnswer::kAnswer, 3, 0, ""}, 2, true, false},
        {"at the first pump", {ProductAnswer::kAnswer, 0, 0, ""}, 0, true, false},
        {"never", {ProductAnswer::kNever, 1, 0, ""}, 20, false, false},
        {"failing", {ProductAnswer::kFail, 2, 6, "Cannot connect"}, 1, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new store for each row, so no scripted answer or pending request carries over.
        DeviceStore s;
        Configure(s);
        s.SetProductAnswer(c.answer);
        Delegate delegate;
        const std::uint64_t id =
            s.StartProductsRequest({"priceless", "nope", "gems_100", "gems_100"}, &delegate);
        EXPECT_NE(id, 0u);
        for (int i = 0; i < c.pumpsBefore; ++i) s.Pump();
        EXPECT_TRUE(delegate.answers.empty());
        EXPECT_TRUE(delegate.failures.empty());
        s.Pump();
        s.Pump();  // a request answers once
        ASSERT_EQ(delegate.answers.size(), c.answers ? 1u : 0u);
        ASSERT_EQ(delegate.failures.size(), c.fails ? 1u : 0u);
        // The request that is never answered is still pending after 22 pumps; the others leave the
        // count once they are delivered.
        EXPECT_EQ(s.PendingProductsRequests(), c.answers || c.fails ? 0u : 1u);
        if (c.answers) {
            EXPECT_EQ(delegate.answers[0].first, id);
            const platform::ProductsResponse& response = delegate.answers[0].second;
            // Four names asked for give two products and one invalid identifier: gems_100 was
            // asked for twice but comes once, and it comes before priceless although it was named
            // later.
            ASSERT_EQ(response.products.size(), 2u);
            EXPECT_EQ(response.products[0], Products()[0]);
            EXPECT_EQ(response.products[1], Products()[2]);
            EXPECT_EQ(response.invalidIdentifiers, std::vector<std::string>{"nope"});
        }
        if (c.fails) {
            EXPECT_EQ(delegate.failures[0].request, id);
            EXPECT_EQ(delegate.failures[0].code, 6);
            EXPECT_EQ(delegate.failures[0].text, "Cannot connect");
        }
    }

    // Cancelled before its first pump, a request gives no answer and no longer counts as pending.
    Delegate cancelled;
    const std::uint64_t id = store.StartProductsRequest({"gems_100"}, &cancelled);
    store.CancelProductsRequest(id);
    store.Pump();
    EXPECT_TRUE(cancelled.answers.empty());
    EXPECT_EQ(store.PendingProductsRequests(), 0u);
}

// Each row scripts a new store, makes one payment and checks the single transaction that the next
// pump delivers, then what the store keeps as unfinished and whether there is a receipt.
TEST_F(DeviceStoreTest, EachPaymentOutcomeReachesTheObserversAtTheNextPump) {
    const struct {
        const char* name;
        // A plain function pointer, so the scripts in the table cannot capture anything and work
        // only on the store they are given.
        void (*script)(DeviceStore&);
        platform::StorePayment payment;
        TransactionState state;
        bool kept;  // unfinished, with an identifier
        int errorCode;
        const char* errorText;
    } cases[] = {
        {"purchased by default",
         [](DeviceStore&) {},
         {"gems_100", 2},
         TransactionState::kPurchased,
         true,
         0,
         ""},
        {"failed for the product",
         [](DeviceStore& s) { s.SetPaymentOutcome("gems_100", PaymentOutcome::Failed(2, "Cancelled")); },
         {"gems_100", 1},
         TransactionState::kFailed,
         true,
         2,
         "Cancelled"},
        {"the call's outcome before the product's",
         [](DeviceStore& s) {
             // Both outcomes apply to this payment. The queued one wins, so the transaction is
             // purchased with error code 0 rather than failed with 2.
             s.SetPaymentOutcome("gems_100", PaymentOutcome::Failed(2, "Cancelled"));
             s.QueuePaymentOutcome(PaymentOutcome::Purchased());
         },
         {"gems_100", 1},
         TransactionState::kPurchased,
         true,
         0,
         ""},
        {"purchasing",
         [](DeviceStore& s) { s.QueuePaymentOutcome(PaymentOutcome::Purchasing()); },
         {"gems_100", 1},
         TransactionState::kPurchasing,
         false,
         0,
         ""},
        {"deferred",
         [](DeviceStore& s) { s.QueuePaymentOutcome(PaymentOutcome::Deferred()); },
         {"castle", 1},
         TransactionState::kDeferred,
         false,
         0,
         ""},
        {"a product not in the table",
         [](DeviceStore&) {},
         {"nope", 1},
         TransactionState::kFailed,
         true,
         platform::kStoreErrorProductNotAvailable,
         "The product is not available."},
        {"a quantity below one",
         [](DeviceStore&) {},
         {"gems_100", 0},
         TransactionState::kFailed,
         true,
         platform::kStoreErrorPaymentInvalid,
         "The payment is not valid."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DeviceStore s;
        Configure(s);
        c.script(s);
        Observer observer;
        s.AddObserver(&observer);
        s.AddPayment(c.payment);
        // AddPayment itself calls no observer; delivery waits for the pump.
        EXPECT_TRUE(observer.updated.empty());
        s.Pump();
        ASSERT_EQ(observer.updated.size(), 1u);
        const StoreTransaction& t = observer.updated[0];
        EXPECT_EQ(t.state, c.state);
        EXPECT_EQ(t.payment, c.payment);
        EXPECT_EQ(t.date, 1367431449);
        EXPECT_EQ(t.errorCode, c.errorCode);
        EXPECT_EQ(t.errorText, c.errorText);
        // Purchasing and deferred transactions have no identifier yet and are not kept. Failed
        // ones are kept like purchases and stay until they are finished.
        EXPECT_EQ(t.identifier.empty(), !c.kept);
        EXPECT_EQ(s.UnfinishedTransactions(),
                  c.kept ? std::vector<StoreTransaction>{t} : std::vector<StoreTransaction>{});
        // CheckReceipt fills these from the receipt text, so the comparisons show that the receipt
        // speaks of this very transaction and not just that its signature is good.
        platform::ReceiptFields fields;
        if (c.state == TransactionState::kPurchased) {
            ASSERT_EQ(platform::CheckReceipt(t.receipt, kKey, fields), platform::ReceiptCheck::kValid);
            EXPECT_EQ(fields.transactionId, t.identifier);
            EXPECT_EQ(fields.productId, c.payment.productIdentifier);
            EXPECT_EQ(fields.quantity, c.payment.quantity);
            EXPECT_EQ(fields.date, 1367431449);
        } else {
            EXPECT_EQ(t.receipt, "");
        }
        // The observer is declared after the store and is destroyed first, so it has to leave
        // before the store is left with a dangling pointer.
        s.RemoveObserver(&observer);
    }
}

TEST_F(DeviceStoreTest, AnUnfinishedPurchaseComesAgainAfterARestartAndAFinishedOneDoesNot) {
    const std::string state = folder / "store-state";
    std::string error;
    // Opened before the payments, so that they reach the file. No observer is needed for that:
    // both transactions are kept although nobody has been told of them.
    ASSERT_TRUE(store.OpenState(state, error)) << error;
    store.AddPayment({"gems_100", 1});
    store.AddPayment({"castle", 1});
    const std::vector<StoreTransaction> made = store.UnfinishedTransactions();
    ASSERT_EQ(made.size(), 2u);
    EXPECT_EQ(Mode(state), 0600u);

    {
        // Stands for the restarted program. The first store is still alive at this point, so the
        // file must already be complete after AddPayment and not only once a store closes.
        DeviceStore again;
        Configure(again);
        ASSERT_TRUE(again.OpenState(state, error)) << error;
        Observer observer;
        again.AddObserver(&observer);
        again.Pump();
        EXPECT_EQ(observer.updated, made);  // receipts and all
        again.FinishTransaction(made[0].identifier);
        // An identifier the store does not know is passed over: the removal below names made[0]
        // alone.
        again.FinishTransaction("unknown");
        again.Pump();
        EXPECT_EQ(observer.removed, std::vector<StoreTransaction>{made[0]});
        again.RemoveObserver(&observer);
    }
    // Reads what the second store left behind: finishing made[0] has to be in the file too, or it
    // would come again here.
    DeviceStore third;
    Configure(third);
    ASSERT_TRUE(third.OpenState(state, error)) << error;
    Observer observer;
    third.AddObserver(&observer);
    third.Pump();
    EXPECT_EQ(observer.updated, std::vector<StoreTransaction>{made[1]});
    // A second observer of the same store gets the unfinished ones too, the first nothing more.
    Observer second;
    third.AddObserver(&second);
    third.Pump();
    EXPECT_EQ(second.updated, std::vector<StoreTransaction>{made[1]});
    EXPECT_EQ(observer.updated.size(), 1u);
    third.RemoveObserver(&observer);
    third.RemoveObserver(&second);
}

// Buys castle, gems_100 and castle again, and finishes only the first two. That leaves one
// finished non-consumable to restore, one finished consumable and one open purchase, and the last
// two must not be restored.
TEST_F(DeviceStoreTest, ARestoreReplaysTheFinishedNonConsumablesThenEndsAsScripted) {
    Observer observer;
    store.AddObserver(&observer);
    store.AddPayment({"castle", 1});
    store.AddPayment({"gems_100", 1});
    store.AddPayment({"castle", 1});
    store.Pump();
    const std::vector<StoreTransaction> bought = observer.Updated();
    ASSERT_EQ(bought.size(), 3u);
    store.FinishTransaction(bought[0].identifier);
    store.FinishTransaction(bought[1].identifier);  // consumable: nothing to restore

    store.RestoreCompletedTransactions();
    store.Pump();
    // Three purchases and one restored transaction.
    ASSERT_EQ(observer.updated.size(), 4u);
    const StoreTransaction restored = observer.updated[3];
    EXPECT_EQ(restored.state, TransactionState::kRestored);
    EXPECT_EQ(restored.payment, bought[0].payment);
    // A restore is a transaction of its own, with a new identifier and a receipt signed for that
    // identifier, while the payment is the original one.
    EXPECT_NE(restored.identifier, bought[0].identifier);
    platform::ReceiptFields fields;
    EXPECT_EQ(platform::CheckReceipt(restored.receipt, kKey, fields), platform::ReceiptCheck::kValid);
    EXPECT_EQ(fields.transactionId, restored.identifier);
    EXPECT_EQ(observer.ends, std::vector<std::string>{"finished"});

    // A restored one finished is not remembered twice; the unfinished purchase is not restored.
    store.FinishTransaction(restored.identifier);
    // Scripts a failing end. The finished purchase is still replayed first, and only then does the
    // restore report error 7.
    store.SetRestoreOutcome({true, 7, "Store unavailable"});
    store.RestoreCompletedTransactions();
    store.Pump();
    // One more and not two: had finishing the restored castle been remembered as another purchase,
    // or the open one been included, there would be six or more.
    ASSERT_EQ(observer.updated.size(), 5u);
    EXPECT_EQ(observer.updated[4].payment, bought[0].payment);
    EXPECT_EQ(observer.ends, (std::vector<std::string>{"finished", "failed 7 Store unavailable"}));
    store.RemoveObserver(&observer);
}

TEST_F(DeviceStoreTest, LarkStoreMakesEveryPaymentSucceedOrFail) {
    const struct {
        const char* value;
        TransactionState state;
    } cases[] = {{"succeed", TransactionState::kPurchased}, {"fail", TransactionState::kFailed}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        // The store takes the variable when it is constructed. It is set only around that, so the
        // store must remember the value and later tests do not see it.
        ASSERT_EQ(::setenv("LARK_STORE", c.value, 1), 0);
        DeviceStore s;
        ::unsetenv("LARK_STORE");
        Configure(s);
        // Scripts that contradict both values of the variable. The first two payments would use
        // the queued outcomes, purchased and deferred, and the third the product's failure, so
        // three payments try each script against the override.
        s.SetPaymentOutcome("gems_100", PaymentOutcome::Failed(2, "Cancelled"));
        s.QueuePaymentOutcome(PaymentOutcome::Purchased());
        s.QueuePaymentOutcome(PaymentOutcome::Deferred());
        Observer observer;
        s.AddObserver(&observer);
        for (int i = 0; i < 3; ++i) s.AddPayment({"gems_100", 1});
        s.Pump();
        ASSERT_EQ(observer.updated.size(), 3u);
        for (const StoreTransaction& t : observer.updated) EXPECT_EQ(t.state, c.state);
        s.RemoveObserver(&observer);
    }
}

// FormatPrice looks a text up and does not build one: a price of 1.99 has no row, castle's row has
// no text, and en_GB is another locale although currency and symbol agree.
TEST_F(DeviceStoreTest, ThePriceTextIsTheTablesForItsLocaleAndPrice) {
    std::string text;
    EXPECT_TRUE(store.FormatPrice({"en_US", "USD", "$"}, 0.99, text));
    EXPECT_EQ(text, "$0.99");
    EXPECT_FALSE(store.FormatPrice({"en_US", "USD", "$"}, 1.99, text));
    EXPECT_FALSE(store.FormatPrice({"fr_FR", "EUR", "€"}, 4.99, text));  // no text in the table
    EXPECT_FALSE(store.FormatPrice({"en_GB", "USD", "$"}, 0.99, text));
}

TEST_F(DeviceStoreTest, TheProductTableFileLoadsOrIsRefusedWhole) {
    const std::string good = folder.Put("products.json", R"({"products":[
        {"id":"gems_100","title":"100 gems","description":"A bag of gems","price":0.99,
         "currency_code":"USD","currency_symbol":"$","locale":"en_US","formatted_price":"$0.99"},
        {"id":"castle","title":"Castle","price":4.99,"currency_code":"EUR","currency_symbol":"€",
         "locale":"fr_FR","non_consumable":true},
        {"id":"priceless","title":"No price"}]})");
    DeviceStore loaded;
    std::string error;
    ASSERT_TRUE(loaded.LoadProducts(good, error)) << error;
    // What the file leaves out, such as castle's description or the price of priceless, must read
    // as empty, zero or false, so the loaded rows equal Products().
    std::vector<StoreProduct> expected = Products();
    expected[1].description.clear();
    expected[2].locale = {};
    Delegate delegate;
    // The answer is ordered by identifier: castle comes first although both the file and this
    // request name gems_100 before it.
    loaded.StartProductsRequest({"gems_100", "castle", "priceless"}, &delegate);
    loaded.Pump();
    ASSERT_EQ(delegate.answers.size(), 1u);
    EXPECT_EQ(delegate.answers[0].second.products,
              (std::vector<StoreProduct>{expected[1], expected[0], expected[2]}));

    // Each text breaks one rule of the table. Rows are counted from 0 in the messages, and a
    // repeated id is refused instead of the later row winning.
    const struct {
        const char* text;
        const char* error;
    } bad[] = {
        {"{", "not JSON"},
        {R"([])", "the table must be an object"},
        {R"({"products":[],"extra":1})", "unknown member \"extra\""},
        {R"({"products":{}})", "\"products\" must be an array"},
        {R"({"products":[{"title":"x"}]})", "product 0 has no \"id\""},
        {R"({"products":[{"id":"a"},{"id":"a"}]})", "product \"a\" is listed twice"},
        {R"({"products":[{"id":"a","price":-1}]})", "product 0: \"price\" must be a number, 0 or more"},
        {R"({"products":[{"id":"a","price":"1"}]})", "product 0: \"price\" must be a number, 0 or more"},
        {R"({"products":[{"id":"a","title":3}]})", "product 0: \"title\" must be a text"},
        {R"({"products":[{"id":"a","non_consumable":1}]})",
         "product 0: \"non_consumable\" must be true or false"},
        {R"({"products":[{"id":"a","colour":"red"}]})", "product 0: unknown member \"colour\""},
        {R"({"products":[5]})", "product 0 is not an object"},
    };
    for (const auto& c : bad) {
        SCOPED_TRACE(c.text);
        // Starts with products in it, so the empty result below shows that a refusal clears the
        // list.
        std::vector<StoreProduct> products = Products();
        EXPECT_FALSE(platform::ReadProductTable(c.text, products, error));
        // Tests for a prefix, so the message may go on with details after the expected words.
        EXPECT_EQ(error.rfind(c.error, 0), 0u) << error;
        EXPECT_TRUE(products.empty());
    }
    // Here a refusal keeps what was there: after a table without "products" and a missing file,
    // the store still answers from the table it loaded first.
    EXPECT_FALSE(loaded.LoadProducts(folder.Put("bad.json", "{}"), error));
    EXPECT_FALSE(loaded.LoadProducts(folder / "missing.json", error));
    Delegate unchanged;
    loaded.StartProductsRequest({"castle"}, &unchanged);
    loaded.Pump();
    ASSERT_EQ(unchanged.answers.size(), 1u);
    EXPECT_EQ(unchanged.answers[0].second.products, std::vector<StoreProduct>{expected[1]});
}

// Encodes a state with a purchase, a failure and a remembered non-consumable, reads it back, then
// damages records one field at a time.
TEST_F(DeviceStoreTest, TheStateRecordsRoundTripAndAnythingElseIsRefused) {
    platform::StoreState state;
    store.AddPayment({"gems_100", 3});
    // The line break in the error text must survive the round trip.
    store.SetPaymentOutcome("castle", PaymentOutcome::Failed(2, "Cancelled\nby the buyer"));
    store.AddPayment({"castle", 1});
    state.unfinished = store.UnfinishedTransactions();
    state.purchases = {{"castle", 1}};
    platform::StoreState read;
    std::string error;
    ASSERT_TRUE(platform::DecodeStoreState(platform::EncodeStoreState(state), read, error)) << error;
    EXPECT_EQ(read, state);

    using Records = std::vector<std::vector<std::string>>;
    // The record of the gems_100 purchase, which the bad rows start from. By position it holds the
    // identifier at 1, the state at 2, a payment flag at 3, the quantity at 5, the date at 6 and
    // the error code at 8.
    const std::vector<std::string> good = platform::EncodeStoreState(state)[0];
    // Changes one field of a copy, so a refusal can only come from that field.
    auto with = [&](std::size_t at, const std::string& value) {
        std::vector<std::string> record = good;
        record[at] = value;
        return Records{record};
    };
    // States 0 and 4 lie just outside what may be stored, since a purchasing transaction is never
    // kept. The error code 4294967296 is 2 to the power 32; cut to 32 bits it would become 0 and
    // read as no error.
    const struct {
        const char* name;
        Records records;
    } bad[] = {
        {"an empty record", {{}}},
        {"an unknown kind", {{"coupon", "x"}}},
        {"a short transaction", {std::vector<std::string>(good.begin(), good.end() - 1)}},
        {"a purchasing state", with(2, "0")},
        {"a state past restored", with(2, "4")},
        {"no identifier", with(1, "")},
        {"a payment flag of 2", with(3, "2")},
        {"a quantity not a number", with(5, "1x")},
        {"a date not a number", with(6, "")},
        {"an error code past 32 bits", with(8, "4294967296")},
        {"a purchase without quantity", {{"purchase", "castle"}}},
    };
    for (const auto& c : bad) {
        SCOPED_TRACE(c.name);
        // Filled beforehand, so the comparison below shows that a failed decode empties the state.
        read = state;
        EXPECT_FALSE(platform::DecodeStoreState(c.records, read, error));
        EXPECT_EQ(read, platform::StoreState());
    }

    // A state file of records the store never writes is refused, and not written over.
    const std::string path = folder / "foreign";
    // Written through StoreFile itself, so the file as such reads well and only the store's
    // reading of its records can refuse it.
    platform::StoreFile foreign(path);
    ASSERT_TRUE(foreign.Update([](std::vector<platform::StoreRecord>& records) {
        records = {{"coupon", "x"}};
        return true;
    }));
    DeviceStore refusing;
    Configure(refusing);
    EXPECT_FALSE(refusing.OpenState(path, error));
    EXPECT_NE(error.find("record 0 is of no kind the store writes"), std::string::npos) << error;
    // After the refused open this payment must stay out of the file; reading it again finds the
    // foreign record alone.
    refusing.AddPayment({"gems_100", 1});
    std::vector<platform::StoreRecord> records;
    ASSERT_TRUE(foreign.Read(records));
    EXPECT_EQ(records, (std::vector<platform::StoreRecord>{{"coupon", "x"}}));
}

// One thread buys, the test's thread finishes what it sees, and the store's own thread calls the
// observer. How the three interleave differs from run to run, so the checks rest on totals that
// hold in any order.
TEST_F(DeviceStoreTest, OnItsOwnThreadTheStoreCallsObserversUntilTheyLeave) {
    Observer observer;
    store.AddObserver(&observer);
    store.DeliverOnOwnThread(true);
    constexpr int kPayments = 50;
    std::thread buyer([this] {
        for (int i = 0; i < kPayments; ++i) store.AddPayment({"gems_100", 1});
    });
    std::set<std::string> finished;
    for (int i = 0; i < kPayments; ++i) {
        for (const StoreTransaction& t : observer.Updated()) {
            // Updated returns everything seen so far on each pass; the set keeps a transaction
            // from being finished twice.
            if (finished.insert(t.identifier).second) store.FinishTransaction(t.identifier);
        }
        std::this_thread::yield();
    }
    buyer.join();
    // No pump: the store's thread delivers every one (the deadline only keeps a fault from hanging the run).
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (observer.Updated().size() < static_cast<std::size_t>(kPayments) &&
           std::chrono::steady_clock::now() < deadline)
        std::this_thread::yield();
    store.RemoveObserver(&observer);
    // Made after the observer has left: it must never be reported, not even by the pump below, so
    // the observer's count stays at 50.
    store.AddPayment({"gems_100", 1});
    store.DeliverOnOwnThread(false);
    store.Pump();
    EXPECT_EQ(observer.Updated().size(), static_cast<std::size_t>(kPayments));
    // Every call came from another thread than this one, so neither AddPayment on the buyer's side
    // nor the late Pump can hide a delivery made here.
    for (const std::thread::id id : observer.threads) EXPECT_NE(id, std::this_thread::get_id());
    // 51 payments less the finished ones. If the loop above got to finish 20, 31 remain.
    EXPECT_EQ(store.UnfinishedTransactions().size(), kPayments + 1 - finished.size());
}

// The product id holds quotes and a line break, so both ways of escaping have to survive signing
// and reading.
TEST(StoreReceipts, AReceiptChecksWithItsKeyOnlyAndNotAfterAnyByteChanged) {
    const platform::ReceiptFields fields{"1000000000000042", "gems \"100\"\n", 2, 1367431449};
    const std::string receipt = platform::SignReceipt(fields, kKey);
    platform::ReceiptFields read;
    ASSERT_EQ(platform::CheckReceipt(receipt, kKey, read), platform::ReceiptCheck::kValid);
    EXPECT_EQ(read.transactionId, fields.transactionId);
    EXPECT_EQ(read.productId, fields.productId);
    EXPECT_EQ(read.quantity, 2);
    EXPECT_EQ(read.date, 1367431449);
    EXPECT_EQ(platform::CheckReceipt(receipt, std::string(32, 'K'), read), platform::ReceiptCheck::kForged);
    EXPECT_EQ(platform::CheckReceipt(receipt, "", read), platform::ReceiptCheck::kForged);
    // Signed with the empty key as well, so the bytes would match; CheckReceipt refuses an empty
    // key before it compares.
    EXPECT_EQ(platform::CheckReceipt(platform::SignReceipt(fields, ""), "", read),
              platform::ReceiptCheck::kForged);
    // Flipping bit 0 turns a digit 2 into 3, and flipping 0x20 turns a hex digit a into A. Both
    // can leave readable JSON, while other bytes break it, so the test asks only that the result
    // is not valid.
    for (std::size_t at = 0; at < receipt.size(); ++at) {
        for (const char by : {'\x01', '\x20'}) {
            std::string changed = receipt;
            changed[at] = static_cast<char>(changed[at] ^ by);
            EXPECT_NE(platform::CheckReceipt(changed, kKey, read), platform::ReceiptCheck::kValid)
                << "byte " << at << " ^ " << int(by);
        }
    }
    EXPECT_EQ(platform::CheckReceipt("{}", kKey, read), platform::ReceiptCheck::kUnreadable);
    // White space after the object still parses, but the text is one byte longer than the rebuilt
    // receipt.
    EXPECT_EQ(platform::CheckReceipt(receipt + " ", kKey, read), platform::ReceiptCheck::kForged);
}

TEST(StoreReceipts, AKeyFileIsMadeOwnerOnlyNeverReplacedAndReadAsHex) {
    kesto_test::TempDir folder;
    const std::string path = folder / "store-key";
    std::string error, key, again;
    ASSERT_TRUE(platform::MakeStoreKeyFile(path, error)) << error;
    EXPECT_EQ(Mode(path), 0600u);
    ASSERT_TRUE(platform::ReadStoreKeyFile(path, key, error)) << error;
    EXPECT_EQ(key.size(), 32u);
    // The second call finds the file, reports success and must leave the key as it was.
    ASSERT_TRUE(platform::MakeStoreKeyFile(path, error)) << error;
    ASSERT_TRUE(platform::ReadStoreKeyFile(path, again, error)) << error;
    EXPECT_EQ(again, key);

    // In turn: 19 digits, an odd count; 32 characters ending in g; 30 digits, which make 15 bytes,
    // one too few; and an empty file, which has no bad digit and fails only on length.
    const struct {
        const char* text;
        const char* error;
    } bad[] = {
        {"0011223344556677889", "is not hex digits"},
        {"00112233445566778899aabbccddeefg", "is not hex digits"},
        {"00112233445566778899aabbccddee", "must hold 16 to 1024 bytes"},
        {"", "must hold 16 to 1024 bytes"},
    };
    for (const auto& c : bad) {
        SCOPED_TRACE(c.text);
        EXPECT_FALSE(platform::ReadStoreKeyFile(folder.Put("bad-key", c.text), key, error));
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
        // Before the first row `key` still holds the good key, so a failed read has to clear it.
        EXPECT_TRUE(key.empty());
    }
    EXPECT_FALSE(platform::ReadStoreKeyFile(folder / "missing", key, error));
}

}  // namespace
