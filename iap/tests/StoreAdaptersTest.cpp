// The device-store adapters over the simulated store: product requests and
// what their answers leave, prices, payments, and the transaction records
// of each store state.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <clocale>
#include <ctime>
#include <functional>
#include <string>
#include <vector>

#include "iap/StoreDelegate.h"
#include "iap/TransactionObserver.h"
#include "iap/tests/DeviceStoreSupport.h"
#include "iap/tests/TestSupport.h"
#include "platform/devicestore/receipt/StoreReceipt.h"
#include "webtools/Codecs.h"

namespace {

using iap::StoreDelegate;
using iap::TransactionObserver;
using iap::ios_billing::TransactionInfo;
using platform::PaymentOutcome;

// The environment variable as given while it lives, then as it was.
class ScopedVariable {
public:
    // The old value is copied before setenv runs, because the pointer getenv returns may no longer
    // hold the old text once the variable changes.
    ScopedVariable(const char* name, const char* value) : m_name(name) {
        const char* old = ::getenv(name);
        // Kept apart from the text so that a variable set to an empty string is told from one that
        // was not set: the first is put back empty, the second is removed.
        m_had = old != nullptr;
        if (m_had) m_old = old;
        ::setenv(name, value, 1);
    }
    // Only the environment goes back. Whatever the C library has read from it, such as the zone
    // and the locale, stays as it is until the caller runs tzset and setlocale again.
    ~ScopedVariable() {
        if (m_had)
            ::setenv(m_name, m_old.c_str(), 1);
        else
            ::unsetenv(m_name);
    }
    // A copy would restore the same variable a second time, at the end of its own life.
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;

private:
    // Borrowed, not copied: the name has to outlive the object, as the string literals given here
    // do.
    const char* m_name;
    bool m_had = false;
    std::string m_old;
};

// A store of its own with both adapters over it.
struct Adapters {
    // Asks for the products and lets the store answer.
    void Confirm(const std::vector<const char*>& ids) {
        // The request alone only sets the delegate running; its items and final state come while
        // the store is pumped. A purchase needs this first, as a product without a confirmed item
        // is refused as unknown.
        delegate.requestProductData(ids);
        installed.store.Pump();
    }
    // Buys and pumps: the oldest record the observer then holds (0x80000003 without one).
    iap::Code Bought(const char* product, TransactionInfo& record) {
        // A refused purchase returns its own code and leaves the record untouched. A kOk from here
        // means only that a record was popped: a payment that failed gives kOk too, with the
        // failure inside the record.
        const iap::Code refused = delegate.buyProduct(product);
        if (refused != iap::kOk) return refused;
        installed.store.Pump();
        return observer.popTransaction(record);
    }

    // Declared first, so the store is there before the adapters are constructed and is destroyed
    // after them. Keep this order.
    iap_test::InstalledStore installed;
    StoreDelegate delegate;
    TransactionObserver observer;
};

// The cases count on a store that starts afresh: more than one expects its first transaction to be
// 1000000001, so a purchase added earlier within such a case shifts the identifier.
TEST(StoreAdapters, EachCaseOfTheAdapters) {
    const iap_test::Case<Adapters> cases[] = {
        {"a second product request while one runs is ignored; after a cancel one starts",
         [](Adapters& t) {
             t.delegate.requestProductData({"gems_100"});
             // Ignored without an error code, so the proof is indirect: the store still holds a
             // single request and the state is still running.
             t.delegate.requestProductData({"castle"});
             EXPECT_EQ(t.delegate.getState(), StoreDelegate::kStateRunning);
             EXPECT_EQ(t.installed.store.PendingProductsRequests(), 1u);
             t.delegate.cancelProductsRequest();
             EXPECT_EQ(t.delegate.getState(), StoreDelegate::kStateIdle);
             // The answer must hold castle alone. An item for gems_100 would mean that the
             // cancelled request had been answered after all.
             t.delegate.requestProductData({"castle"});
             t.installed.store.Pump();
             EXPECT_EQ(t.delegate.getState(), StoreDelegate::kStateAnswered);
             ASSERT_EQ(t.delegate.getMerchantItemInfo().size(), 1u);
             EXPECT_EQ(t.delegate.getMerchantItemInfo().count("castle"), 1u);
             // An empty list starts nothing: the state stays answered instead of turning to
             // running, and no pump is needed to see it.
             t.delegate.requestProductData({});
             EXPECT_EQ(t.delegate.getState(), StoreDelegate::kStateAnswered);
         }},
        {"an answer keeps the items with a price, in the store's locale and its texts",
         [](Adapters& t) {
             iap_test::LogCapture log;
             // Four identifiers give two items: nope is not a product of the store and priceless
             // has no price.
             t.Confirm({"priceless", "gems_100", "castle", "nope"});
             const StoreDelegate::ItemInfoMap& items = t.delegate.getMerchantItemInfo();
             ASSERT_EQ(items.size(), 2u);
             const iap::AppleItemInfo& gems = items.at("gems_100");
             EXPECT_EQ(gems.title, "100 gems");
             EXPECT_EQ(gems.description, "A bag of gems");
             // The store's locale is that of the first product with a price: castle's (identifier order).
             EXPECT_EQ(gems.currencyCode, "EUR");
             EXPECT_EQ(gems.currencySymbol, "€");
             EXPECT_EQ(gems.localeIdentifier, "en_US");
             // The shared locale changes only the currency fields and the formatted text. The
             // number is not converted: 0.99 is also the price when gems_100 is asked for alone
             // and shown in dollars.
             EXPECT_EQ(gems.price, 0.99);
             EXPECT_EQ(gems.formattedPrice, "0.99 €");
             EXPECT_EQ(items.at("castle").formattedPrice, "4.99 €");
             // The index counts from 0 over the products in identifier order: castle is 0,
             // gems_100 is 1, priceless is 2.
             EXPECT_TRUE(log.Has("Item 2 has invalid field, rejecting item"));
             // A missing title is only logged; castle still becomes an item, as its price above
             // shows.
             EXPECT_TRUE(log.Has("Title missing for castle"));
             EXPECT_TRUE(log.Has("nope"));
             // The store does have this product, but purchases go by the items kept from the
             // answer, and it was dropped there.
             EXPECT_EQ(t.delegate.buyProduct("priceless"), iap::kUnknownProduct);
             EXPECT_EQ(t.delegate.buyProduct("nope"), iap::kUnknownProduct);
             // An empty or null identifier gets a different code from one that is merely not among
             // the items.
             EXPECT_EQ(t.delegate.buyProduct(""), iap::kBadArgument);
             EXPECT_EQ(t.delegate.buyProduct(nullptr), iap::kBadArgument);
         }},
        {"the table's own text is the price of its locale",
         [](Adapters& t) {
             t.Confirm({"gems_100"});
             // Asked for alone, gems_100 is itself the first product with a price, so its own
             // dollar locale is used, where castle's euro locale won in the case before.
             EXPECT_EQ(t.delegate.getMerchantItemInfo().at("gems_100").formattedPrice, "$0.99");
             std::string text, code, symbol;
             EXPECT_EQ(t.delegate.localizePrice(4.99, text, code, symbol), 0);
             EXPECT_EQ(text, "$4.99");
             EXPECT_EQ(code, "USD");
             EXPECT_EQ(symbol, "$");
         }},
        {"a response without prices leaves no store locale; one without products keeps it",
         [](Adapters& t) {
             t.Confirm({"gems_100"});
             // This answer has no product at all, so the dollar locale of the first answer still
             // formats 2.5 as $2.50.
             t.Confirm({"nope"});
             std::string text, code = "kept", symbol = "kept";
             t.delegate.localizePrice(2.5, text, code, symbol);
             EXPECT_EQ(text, "$2.50");
             // This answer has a product but no price to take a locale from, so the earlier locale
             // is dropped as well.
             t.Confirm({"priceless"});
             EXPECT_TRUE(t.delegate.getMerchantItemInfo().empty());
             // Filled beforehand to show that without a store locale the code and the symbol are
             // left alone; only the text is written, as a plain number with two decimals.
             code = symbol = "kept";
             t.delegate.localizePrice(2.5, text, code, symbol);
             EXPECT_EQ(text, "2.50");
             EXPECT_EQ(code, "kept");
             EXPECT_EQ(symbol, "kept");
         }},
        {"a product request the store fails leaves the state -1",
         [](Adapters& t) {
             t.installed.store.SetProductAnswer({platform::ProductAnswer::kFail, 1, 0, "Cannot connect"});
             t.Confirm({"gems_100"});
             EXPECT_EQ(t.delegate.getState(), StoreDelegate::kStateFailed);
             EXPECT_EQ(t.delegate.buyProduct("gems_100"), iap::kUnknownProduct);
         }},
        {"a purchased record: payment 1, transaction -1, the Base64 receipt and the UTC date",
         [](Adapters& t) {
             t.Confirm({"gems_100"});
             TransactionInfo record;
             ASSERT_EQ(t.Bought("gems_100", record), iap::kOk);
             EXPECT_EQ(record.payment_state, 1);
             EXPECT_EQ(record.transaction_state, -1);
             EXPECT_EQ(record.error, 0);
             EXPECT_EQ(record.billing_type, "ios");
             EXPECT_EQ(record.billing_name, "ios");
             EXPECT_EQ(record.item_id, "gems_100");
             EXPECT_EQ(record.quantity, 1);
             EXPECT_EQ(record.transaction_identifier, "1000000001");
             EXPECT_EQ(record.transaction_date, "2013-05-01 18:04:09Z");
             // The record carries the receipt as Base64 text. It is decoded and checked here so
             // that the identifier inside the receipt can be compared with the one in the record.
             const std::vector<std::uint8_t> bytes =
                 ovwebtools::Base64DecodeBytes(record.transaction_receipt, 0);
             platform::ReceiptFields fields;
             EXPECT_EQ(platform::CheckReceipt(std::string(bytes.begin(), bytes.end()), std::string(32, 'k'),
                                              fields),
                       platform::ReceiptCheck::kValid);
             EXPECT_EQ(fields.transactionId, "1000000001");
             // Popping removes the record, so a second pop finds the queue empty.
             EXPECT_EQ(t.observer.popTransaction(record), iap::kWrongState);
         }},
        {"the date is in UTC with Z whatever the time zone and language",
         [](Adapters& t) {
             TransactionInfo record;
             {
                 // In this notation the sign is reversed: -09:30 is a zone nine and a half hours
                 // ahead of UTC. A date formatted in local time would read 2013-05-02 09:34:09 and
                 // fail the check below.
                 ScopedVariable zone("TZ", "LHT-09:30");
                 ScopedVariable language("LANG", "fr_FR.UTF-8");
                 ScopedVariable all("LC_ALL", "fr_FR.UTF-8");
                 ::tzset();
                 // An empty name takes the locale from the environment, where LC_ALL outranks
                 // LANG, so this has to follow the variables above.
                 std::setlocale(LC_ALL, "");
                 // Six hours on from 18:04:09 is 00:04:09 of the next day, so the date part has to
                 // roll over in UTC as well.
                 t.installed.store.SetClock([] { return iap_test::kPurchaseTime + 6 * 3600; });
                 t.Confirm({"gems_100"});
                 ASSERT_EQ(t.Bought("gems_100", record), iap::kOk);
             }
             // Locale and zone belong to the whole process. They are reset after the inner block,
             // when the variables have their old values again, so that tzset reads the old zone.
             std::setlocale(LC_ALL, "C");
             ::tzset();
             EXPECT_EQ(record.transaction_date, "2013-05-02 00:04:09Z");
             EXPECT_EQ(TransactionObserver::FormatDate(0), "1970-01-01 00:00:00Z");
         }},
        {"the failed-purchase record: -3, -3, the code, the text, no receipt and no date",
         [](Adapters& t) {
             t.installed.store.SetPaymentOutcome("gems_100", PaymentOutcome::Failed(2, "Payment cancelled"));
             t.Confirm({"gems_100"});
             TransactionInfo record;
             ASSERT_EQ(t.Bought("gems_100", record), iap::kOk);
             EXPECT_EQ(record.payment_state, -3);
             EXPECT_EQ(record.transaction_state, -3);
             EXPECT_EQ(record.error, 2);
             EXPECT_EQ(record.error_string, "Payment cancelled");
             EXPECT_EQ(record.transaction_receipt, "");
             EXPECT_EQ(record.transaction_date, "");
             // A failed payment still has an identifier, and completing the transaction depends on
             // it.
             EXPECT_EQ(record.transaction_identifier, "1000000001");
             // Failed transactions wait to be finished too.
             EXPECT_EQ(t.observer.completeTransaction(record), iap::kOk);
             EXPECT_TRUE(t.installed.store.UnfinishedTransactions().empty());
         }},
        {"purchasing and deferred transactions queue nothing",
         [](Adapters& t) {
             // The queued outcomes are used up one for each purchase, in this order. Both
             // purchases therefore end in kWrongState, the code of an empty record queue.
             t.installed.store.QueuePaymentOutcome(PaymentOutcome::Purchasing());
             t.installed.store.QueuePaymentOutcome(PaymentOutcome::Deferred());
             t.Confirm({"gems_100"});
             TransactionInfo record;
             EXPECT_EQ(t.Bought("gems_100", record), iap::kWrongState);
             EXPECT_EQ(t.Bought("gems_100", record), iap::kWrongState);
             EXPECT_FALSE(t.observer.hasNewTransation());
         }},
        {"the restored record: payment 2; a restore twice without the store's answer: 0, then 0x80000004",
         [](Adapters& t) {
             t.Confirm({"castle"});
             TransactionInfo bought;
             // A purchase made and finished beforehand gives the store something to restore.
             ASSERT_EQ(t.Bought("castle", bought), iap::kOk);
             ASSERT_EQ(t.observer.completeTransaction(bought), iap::kOk);
             EXPECT_EQ(t.observer.getRestoreState(), TransactionObserver::kRestoreNever);
             EXPECT_EQ(t.observer.restoreTransactions(), iap::kOk);
             // A restore is busy until the store has answered it, and only the pump below brings
             // that answer.
             EXPECT_EQ(t.observer.restoreTransactions(), iap::kBusy);
             EXPECT_EQ(t.observer.getRestoreState(), TransactionObserver::kRestoreRunning);
             t.installed.store.Pump();
             EXPECT_EQ(t.observer.getRestoreState(), TransactionObserver::kRestoreFinished);
             TransactionInfo restored;
             ASSERT_EQ(t.observer.popTransaction(restored), iap::kOk);
             EXPECT_EQ(restored.payment_state, 2);
             EXPECT_EQ(restored.transaction_state, -1);
             EXPECT_EQ(restored.item_id, "castle");
             // The restored transaction has an identifier of its own, so it is the restored
             // record, not the bought one, that completes it.
             EXPECT_NE(restored.transaction_identifier, bought.transaction_identifier);
             EXPECT_NE(restored.transaction_receipt, "");
         }},
        {"a failed restore keeps its code and text until the next one starts",
         [](Adapters& t) {
             t.installed.store.SetRestoreOutcome({true, 7, "Store unavailable"});
             ASSERT_EQ(t.observer.restoreTransactions(), iap::kOk);
             t.installed.store.Pump();
             EXPECT_EQ(t.observer.getRestoreState(), TransactionObserver::kRestoreFailed);
             int code = 0;
             std::string text;
             t.observer.getRestoreErrorCode(code, text);
             EXPECT_EQ(code, 7);
             EXPECT_EQ(text, "Store unavailable");
             // The old error is gone as soon as the new restore starts; the store has not been
             // pumped in between.
             ASSERT_EQ(t.observer.restoreTransactions(), iap::kOk);
             t.observer.getRestoreErrorCode(code, text);
             EXPECT_EQ(code, 0);
             EXPECT_EQ(text, "");
         }},
        {"an unknown transaction identifier is 0x80000002 and finishes nothing",
         [](Adapters& t) {
             t.Confirm({"gems_100"});
             TransactionInfo record;
             ASSERT_EQ(t.Bought("gems_100", record), iap::kOk);
             // Every other field still matches the open transaction, so the refusal can come only
             // from the identifier.
             TransactionInfo other = record;
             other.transaction_identifier = "999";
             EXPECT_EQ(t.observer.completeTransaction(other), iap::kBadArgument);
             EXPECT_EQ(t.installed.store.UnfinishedTransactions().size(), 1u);
             EXPECT_EQ(t.observer.completeTransaction(record), iap::kOk);
             // Once finished, the transaction is no longer known, and completing the same record
             // again is refused like a foreign identifier.
             EXPECT_EQ(t.observer.completeTransaction(record), iap::kBadArgument);
             EXPECT_TRUE(t.installed.store.UnfinishedTransactions().empty());
         }},
        {"store transactions no record could match later are finished at once",
         [](Adapters& t) {
             platform::StoreTransaction noPayment;
             noPayment.state = platform::TransactionState::kPurchased;
             noPayment.identifier = "1";
             noPayment.hasPayment = false;
             // Each copy mends the gap of the one before and leaves another: first no payment,
             // then a payment without a product, last a product without a transaction identifier.
             platform::StoreTransaction noProduct = noPayment;
             noProduct.hasPayment = true;
             noProduct.identifier = "2";
             platform::StoreTransaction noIdentifier = noProduct;
             noIdentifier.identifier.clear();
             noIdentifier.payment.productIdentifier = "gems_100";
             iap_test::LogCapture log;
             platform::PaymentQueueObserver& callbacks = t.observer;  // as the store calls it
             callbacks.updatedTransactions({noPayment, noProduct, noIdentifier});
             EXPECT_FALSE(t.observer.hasNewTransation());
             EXPECT_TRUE(log.Has("[ios_billing] SKPaymentTransaction : 1 with no valid payment info"));
         }},
    };
    iap_test::RunEach(cases);
}

}  // namespace
