// The store front over the simulated device store and the partner
// stand-ins: the confirmed catalogue, a purchase from the buy to its
// finishing, the built-in rule set's verification, the transaction poll, and
// each case of the store's operations.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "iap/Store.h"
#include "iap/tests/StoreSupport.h"
#include "iap/tests/TestSupport.h"
#include "master_libs/Kesto/testing/TempDir.h"
#include "server/testing/ServerFixture.h"
#include "webtools/Codecs.h"
#include "webtools/DeviceValues.h"
#include "webtools/JsonReader.h"

namespace {

using iap_test::CatalogueItem;
using iap_test::Front;
using iap_test::Record;
using platform::PaymentOutcome;

// Drives an iap::Store frame by frame and checks three things: the codes it returns, the
// transactions it queues, and the commands it sends to the services. The usual path is Init,
// Refresh, a catalogue item into BuyProduct, Next for the queued text, ReprocessTransaction to
// have it verified, then CompleteTransaction. Answers arrive in later updates, so a test has to
// run frames between a call and its result. f.script records the commands as "Service.command"
// with their payload and can make them fail, while f.installed holds the payments not yet
// finished. Simulated time moves only through Update, so the tests count milliseconds instead of
// waiting.
std::string StoreCanon(const std::string& json) {
    // Both sides of a comparison are parsed and written out again, so the line breaks inside the
    // raw literals cannot make equal documents differ.
    return ovwebtools::JsonReader(json).ToString();
}

// Ends up as the user_data member of the purchase's item; the case "the purchase JSON" checks
// where it is placed.
constexpr const char* kUserData = R"({"location":"iap_menu"})";

TEST(Store, TheRefreshGivesTheConfirmedCatalogue) {
    Front f;
    ASSERT_EQ(f.Init(), iap::kOk);
    EXPECT_EQ(f.Refresh(), (std::vector<bool>{true}));
    // Four configured entries become three. "gone" is dropped because the device store has no such
    // product. gems_500 is configured at 3.99 but sold at 4.99, so both its price and its display
    // price are taken from the store. castle at 9.95 against 9.99 differs by about 0.4 %, within
    // the 1 % tolerance, and keeps the configured values. Each surviving entry gains the store's
    // locale.
    const std::string expected = R"({"version":4,"items":[
     {"entry_id":"gems","item":"gems","quantity":100,"locale":"en_US","billing_methods":[{"type":"ios",
      "name":"ios","currency":"USD","currency_symbol":"$","price":0.99,"display_price":"US$ 0.99",
      "content_id":"gems_100"}]},
     {"entry_id":"pile","item":"gems","quantity":500,"locale":"en_US","billing_methods":[{"type":"ios",
      "name":"ios","currency":"USD","currency_symbol":"$","price":4.99,"display_price":"$4.99",
      "content_id":"gems_500"}]},
     {"entry_id":"castle","item":"castle","quantity":1,"locale":"en_US","billing_methods":[{"type":"ios",
      "name":"ios","currency":"USD","currency_symbol":"$","price":9.95,"display_price":"US$ 9.95",
      "content_id":"castle"}]}]})";
    EXPECT_EQ(StoreCanon(f.Catalogue()), StoreCanon(expected));
    // The limits check got the catalogue and its answer was kept.
    ASSERT_EQ(f.script.Count("OVEcommCRMService.check_limitations"), 1u);
    // The limits check must be the last command recorded here, because calls.back() is taken as
    // its payload.
    EXPECT_EQ(StoreCanon(f.script.calls.back().second), StoreCanon(expected));
    EXPECT_FALSE(f.store.IsLimitationEnabled());
    // Changing the partner's answer shows in the store only after another refresh has asked for
    // it.
    f.script.limitationsEnabled = true;
    EXPECT_EQ(f.Refresh(), (std::vector<bool>{true}));
    EXPECT_TRUE(f.store.IsLimitationEnabled());
}

// Follows one purchase through its states and looks at the state file beside the live store, since
// only what is in the file survives a restart.
TEST(Store, APurchaseIsPolledVerifiedCreditedAndFinished) {
    kesto_test::TempDir folder;
    const std::string state = folder.Path() + "/store-state";
    Front f;
    std::string error;
    // The state file is opened before the buy, so that the payment is written to it and can be
    // read back by a second device store below.
    ASSERT_TRUE(f.installed.store.OpenState(state, error)) << error;
    ASSERT_EQ(f.Init(), iap::kOk);
    ASSERT_EQ(f.Refresh(), (std::vector<bool>{true}));
    ASSERT_EQ(f.store.BuyProduct(CatalogueItem(f.Catalogue(), "gems_100").c_str(), kUserData), iap::kOk);

    // The poll runs 1000 ms after the buy, not before.
    EXPECT_EQ(f.Frames(29, [&f] { return f.store.HasTransactions(); }), 29);
    EXPECT_FALSE(f.store.HasTransactions());
    // Frame 31 is the first past the second, at 1023 ms; the four frames allowed here take the
    // clock to 1089 ms and leave room for the poll's answer.
    std::string popped = f.Next(4);
    ASSERT_FALSE(popped.empty());
    iap::ios_billing::TransactionInfo record = Record(popped);
    EXPECT_EQ(record.payment_state, 1);
    EXPECT_EQ(record.transaction_state, -1);  // not yet verified: the game does not credit it
    EXPECT_EQ(record.item_id, "gems_100");
    EXPECT_FALSE(record.transaction_receipt.empty());
    EXPECT_EQ(record.timestamp, std::to_string(iap_test::kPurchaseTime));

    // Popping a transaction does not verify it. The game hands the popped text back, and the
    // settled record comes through the same queue as a new entry.
    ASSERT_EQ(f.store.ReprocessTransaction(popped.c_str()), iap::kOk);
    const std::string verified = f.Next(5);
    record = Record(verified);
    EXPECT_EQ(record.transaction_state, 1);
    EXPECT_EQ(record.error, 0);
    EXPECT_EQ(record.process_count, 1u);
    ASSERT_EQ(f.script.Count("OVEcommCRMService.end_transaction"), 1u);
    EXPECT_NE(f.script.calls.back().second.find(record.transaction_receipt), std::string::npos)
        << "the report carries the receipt";

    {
        // A second device store reads the same file, which shows what a restarted device would
        // find. Verification alone must not finish the payment: if the game died before crediting
        // it, the purchase would otherwise be gone.
        platform::DeviceStore restarted;
        ASSERT_TRUE(restarted.OpenState(state, error)) << error;
        EXPECT_EQ(restarted.UnfinishedTransactions().size(), 1u)
            << "unfinished: delivered again after a restart";
    }
    ASSERT_EQ(f.store.CompleteTransaction(verified.c_str()), iap::kOk);
    // Completion returns at once, but the finishing command needs a few frames to reach the device
    // store.
    f.Frames(3);
    EXPECT_EQ(f.script.Count("IOSBilling.finish_transaction"), 1u);
    EXPECT_TRUE(f.installed.store.UnfinishedTransactions().empty());
    platform::DeviceStore restarted;
    ASSERT_TRUE(restarted.OpenState(state, error)) << error;
    EXPECT_TRUE(restarted.UnfinishedTransactions().empty());
    // Finishing is silent: it queues no further transaction for the game to handle.
    EXPECT_FALSE(f.store.HasTransactions());
}

TEST(Store, FailedRestoredAndRefusedPurchases) {
    Front f;
    int reports = 0;
    // The counter goes up before the comparison, so the first report gives 1 > 1 and is refused,
    // and the second gives 2 > 1 and is accepted. It also serves as the count of reports made.
    f.script.acceptReport = [&reports](const std::string&) { return ++reports > 1; };  // refuses the first
    ASSERT_EQ(f.Init(), iap::kOk);
    ASSERT_EQ(f.Refresh(), (std::vector<bool>{true}));
    const std::string catalogue = f.Catalogue();

    f.installed.store.SetPaymentOutcome("gems_500", PaymentOutcome::Failed(2, "Payment cancelled"));
    ASSERT_EQ(f.store.BuyProduct(CatalogueItem(catalogue, "gems_500").c_str(), kUserData), iap::kOk);
    const std::string failedText = f.Next();
    const iap::ios_billing::TransactionInfo failed = Record(failedText);
    // A payment that failed in the device store arrives already settled at -3, with the store's
    // own error code and text, and needs no reprocessing.
    EXPECT_EQ(failed.payment_state, -3);
    EXPECT_EQ(failed.transaction_state, -3);
    EXPECT_EQ(failed.error, 2);
    EXPECT_EQ(failed.error_string, "Payment cancelled");

    // A refused report: the game sees -3 and the partner's error, never 1.
    ASSERT_EQ(f.store.BuyProduct(CatalogueItem(catalogue, "castle").c_str(), kUserData), iap::kOk);
    const std::string bought = f.Next();
    ASSERT_EQ(f.store.ReprocessTransaction(bought.c_str()), iap::kOk);
    const iap::ios_billing::TransactionInfo refused = Record(f.Next(5));
    EXPECT_EQ(refused.transaction_state, -3);
    EXPECT_EQ(refused.error, 409);
    // One report in total: the failed gems_500 payment was never sent to the partner.
    EXPECT_EQ(reports, 1);
    // Reported again, the same transaction is accepted: a lost answer loses no purchase.
    ASSERT_EQ(f.store.ReprocessTransaction(bought.c_str()), iap::kOk);
    const std::string accepted = f.Next(5);
    EXPECT_EQ(Record(accepted).transaction_state, 1);
    ASSERT_EQ(f.store.CompleteTransaction(accepted.c_str()), iap::kOk);
    ASSERT_EQ(f.store.CompleteTransaction(failedText.c_str()), iap::kOk);  // as the game does after the error
    f.Frames(3);
    // The list is empty only because both were completed. A failed payment stays unfinished like a
    // bought one until the game completes it.
    ASSERT_TRUE(f.installed.store.UnfinishedTransactions().empty());

    // The device store's restore: the non-consumable castle comes back with
    // payment state 2, found by the poll at rest, and needs no report.
    f.installed.store.RestoreCompletedTransactions();
    f.Frames(2);
    // With no buy outstanding the poll waits 30000 ms, so a single long update stands in for about
    // 900 frames.
    f.store.Update(30000);
    const std::string restored = f.Next(3);
    iap::ios_billing::TransactionInfo record = Record(restored);
    EXPECT_EQ(record.payment_state, 2);
    EXPECT_EQ(record.item_id, "castle");
    ASSERT_EQ(f.store.ReprocessTransaction(restored.c_str()), iap::kOk);
    EXPECT_EQ(Record(f.Next(5)).transaction_state, 2);
    // Still the two reports for the bought castle: payment state 2 settles as transaction state 2,
    // nothing to credit, without asking the partner.
    EXPECT_EQ(reports, 2);
}

TEST(Store, AReceiptTheServerRefusesCreditsNothing) {
    larkserver_test::ServerFixture server;
    ASSERT_TRUE(server.start()) << server.lastError();
    Front f;
    std::string error;
    // The device store must sign with the key the server checks against, otherwise even the first,
    // genuine purchase would be refused.
    ASSERT_TRUE(f.installed.store.LoadKey(server.storeKeyFile(), error)) << error;
    f.script.acceptReport = [&server](const std::string& receipt) {
        // The report carries the receipt in Base64, while the server's check takes the raw bytes.
        // The string is built from iterators so that a zero byte would not cut it short.
        const std::vector<std::uint8_t> bytes = ovwebtools::Base64DecodeBytes(receipt, 0);
        return server.checkReceipt(std::string(bytes.begin(), bytes.end()))["check"].asString() == "valid";
    };
    ASSERT_EQ(f.Init(), iap::kOk);
    ASSERT_EQ(f.Refresh(), (std::vector<bool>{true}));
    const std::string item = CatalogueItem(f.Catalogue(), "gems_100");
    // Buys, waits for the poll, has the result verified and gives back the settled state. EXPECT
    // is used because the fatal ASSERT macros need a function that returns void.
    const auto buyAndVerify = [&f, &item] {
        EXPECT_EQ(f.store.BuyProduct(item.c_str(), kUserData), iap::kOk);
        const std::string bought = f.Next();
        EXPECT_EQ(f.store.ReprocessTransaction(bought.c_str()), iap::kOk);
        return Record(f.Next(5)).transaction_state;
    };
    EXPECT_EQ(buyAndVerify(), 1);
    // Only the signing key changes between the two purchases, so the change from 1 to -3 comes
    // from the signature alone.
    f.installed.store.SetKey(std::string(32, 'o'));  // a forger's key
    EXPECT_EQ(buyAndVerify(), -3);
    EXPECT_TRUE(server.stop()) << server.lastError();
}

// Pins down when the guard file is written: not at verification, but in CompleteTransaction.
// Written earlier, a game killed before crediting would find its purchase marked as credited;
// finished without it, a restarted store could have the purchase credited twice.
TEST(Store, AVerifiedPurchaseIsKeptCreditedOnceByADurableGuardWrittenAtItsCompletion) {
    Front f;
    ASSERT_EQ(f.Init(), iap::kOk);
    ASSERT_EQ(f.Refresh(), (std::vector<bool>{true}));
    ASSERT_EQ(f.store.BuyProduct(CatalogueItem(f.Catalogue(), "gems_100").c_str(), kUserData), iap::kOk);
    const std::string bought = f.Next();
    ASSERT_FALSE(bought.empty());
    const std::string id = Record(bought).transaction_identifier;
    ASSERT_FALSE(id.empty());
    const auto reports = [&f] { return f.script.Count("OVEcommCRMService.end_transaction"); };

    // Without a folder for the guard the store verifies nothing.
    f.store.SetCacheFolder("");
    // The refusal comes back from the call itself. Neither a report nor a queued transaction
    // follows, so the purchase stays as it was and can be tried again once a folder is set.
    EXPECT_EQ(f.store.ReprocessTransaction(bought.c_str()), iap::kUnavailable);
    f.Frames(5);
    EXPECT_EQ(reports(), 0u);
    EXPECT_FALSE(f.store.HasTransactions());

    // Verified, it is handed out as such, and again when it is reported
    // again before the game completed it: nothing is recorded until then.
    const std::string guard = f.cache / "credited_transactions";
    f.store.SetCacheFolder(f.cache.Path());
    ASSERT_EQ(f.store.ReprocessTransaction(bought.c_str()), iap::kOk);
    const std::string verified = f.Next(5);
    EXPECT_EQ(Record(verified).transaction_state, 1);
    EXPECT_EQ(reports(), 1u);
    EXPECT_FALSE(std::filesystem::exists(guard));
    ASSERT_EQ(f.store.ReprocessTransaction(bought.c_str()), iap::kOk);
    EXPECT_EQ(Record(f.Next(5)).transaction_state, 1);
    EXPECT_EQ(reports(), 2u);

    // A guard that cannot be written: the completion is refused and the
    // purchase stays unfinished; completed once it can be written.
    std::filesystem::create_directory(guard);  // nothing can be renamed over it
    EXPECT_EQ(f.store.CompleteTransaction(verified.c_str()), iap::kUnavailable);
    f.Frames(5);
    // The guard comes before the finishing: when it cannot be written, the device store is not
    // told to finish, and the same completion succeeds later.
    EXPECT_EQ(f.installed.store.UnfinishedTransactions().size(), 1u);
    std::filesystem::remove(guard);
    ASSERT_EQ(f.store.CompleteTransaction(verified.c_str()), iap::kOk);
    // Kept whole in the folder, nothing left beside it.
    EXPECT_EQ(kesto_test::TempDir::Slurp(guard), id + "\n");
    EXPECT_FALSE(std::filesystem::exists(guard + ".tmp"));

    // A store restarted over the folder hands the same purchase out as
    // nothing to credit.
    Front restarted;
    restarted.store.SetCacheFolder(f.cache.Path());
    ASSERT_EQ(restarted.Init(), iap::kOk);
    ASSERT_EQ(restarted.store.ReprocessTransaction(bought.c_str()), iap::kOk);
    EXPECT_EQ(Record(restarted.Next(5)).transaction_state, 2);
}

// Each refuseOnce entry makes one command fail to start. The store must then drop its note that
// the command is running, or it would answer busy or stop polling from there on.
TEST(Store, ACommandThatCannotStartLeavesNoMarkerBehind) {
    Front f;
    ASSERT_EQ(f.Init(), iap::kOk);
    f.script.refuseOnce.insert("confirm_product_crm");
    EXPECT_EQ(f.store.Refresh(iap_test::kIapConfig, [](bool) {}), iap::kNoMemory);
    std::vector<bool> got;
    EXPECT_EQ(f.store.Refresh(iap_test::kIapConfig, [&got](bool ok) { got.push_back(ok); }), iap::kOk)
        << "not busy: the failed refresh left no marker";
    // This refusal strikes in the middle of the second refresh: the product confirmation succeeds,
    // the limits check cannot start, and the callback gets false instead of never being called.
    f.script.refuseOnce.insert("check_limitations");
    f.Frames(5);
    EXPECT_EQ(got, (std::vector<bool>{false})) << "the limits check could not start";
    EXPECT_EQ(f.Refresh(), (std::vector<bool>{true}));

    f.script.refuseOnce.insert("get_transaction");
    // Just past the 30000 ms of rest, so a poll is due in this one update and meets the refusal
    // before the buy below needs polling.
    f.store.Update(30001);
    EXPECT_EQ(f.script.Count("IOSBilling.get_transaction"), 1u);
    ASSERT_EQ(f.store.BuyProduct(CatalogueItem(f.Catalogue(), "gems_100").c_str(), kUserData), iap::kOk);
    const std::string popped = f.Next();
    EXPECT_EQ(Record(popped).item_id, "gems_100") << "the poll still runs";
}

// The elapsed milliseconds at which each transaction poll started, over
// `frames` frames after a buy of `product`.
std::vector<int> PollsAfterABuy(Front& f, const char* product, int frames) {
    EXPECT_EQ(f.Init(), iap::kOk);
    EXPECT_EQ(f.Refresh(), (std::vector<bool>{true}));
    EXPECT_EQ(f.store.BuyProduct(CatalogueItem(f.Catalogue(), product).c_str(), kUserData), iap::kOk);
    std::vector<int> polls;
    // A poll is noticed by the command count growing across one update and is stamped with the
    // time at that frame's end, so the times are multiples of 33: a poll due at 1000 ms shows as
    // 1023.
    for (int frame = 1; frame <= frames; ++frame) {
        const std::size_t before = f.script.Count("IOSBilling.get_transaction");
        f.store.Update(33);
        if (f.script.Count("IOSBilling.get_transaction") != before) polls.push_back(frame * 33);
    }
    return polls;
}

TEST(Store, ThePollRunsEverySecondWhileBuysAreOutstanding) {
    {
        SCOPED_TRACE("a payment the store leaves purchasing: the buy stays outstanding");
        Front f;
        f.installed.store.SetPaymentOutcome("gems_500", PaymentOutcome::Purchasing());
        // 100 frames are 3300 ms. Even at the latest times allowed below, 1033, 2099 and 3165, the
        // third poll fits, and a fourth would need another full second.
        const std::vector<int> polls = PollsAfterABuy(f, "gems_500", 100);
        ASSERT_EQ(polls.size(), 3u);
        EXPECT_LE(polls[0], 1000 + 33);
        for (std::size_t i = 1; i < polls.size(); ++i) {
            EXPECT_GE(polls[i] - polls[i - 1], 1000) << i;
            EXPECT_LE(polls[i] - polls[i - 1], 1000 + 2 * 33) << i;
        }
    }
    {
        SCOPED_TRACE("the purchase popped brings the count back to 0: at rest again");
        Front f;
        // 34000 / 33 is 1030 frames, or 33990 ms. The third poll comes at 32165 ms at the latest,
        // and a fourth would be another 30000 ms away.
        const std::vector<int> polls = PollsAfterABuy(f, "gems_100", 34000 / 33);
        // The test never calls PopTransaction, yet the poll goes back to rest: a buy stops being
        // outstanding when its result reaches the store's queue, not when the game collects it.
        EXPECT_TRUE(f.store.HasTransactions());
        // The first poll pops it; the one after was timed while the buy was out.
        ASSERT_EQ(polls.size(), 3u);
        EXPECT_LE(polls[0], 1000 + 33);
        EXPECT_LE(polls[1] - polls[0], 1000 + 2 * 33);
        EXPECT_GE(polls[2] - polls[1], 30000);
        EXPECT_LE(polls[2] - polls[1], 30000 + 2 * 33);
    }
}

TEST(Store, EachCaseOfTheStore) {
    // Rows initialise the store themselves and expect a first Initialize to succeed, so each one
    // relies on a Front that no other row has used.
    const iap_test::Case<Front> cases[] = {
        {"Initialize twice",
         [](Front& f) {
             ASSERT_EQ(f.Init(), iap::kOk);
             iap_test::LogCapture log;
             EXPECT_EQ(f.Init(), iap::kWrongState);
             EXPECT_TRUE(log.Has("Store is already initialized."));
             EXPECT_TRUE(f.store.IsInitialized());
         }},
        {"no settings",
         [](Front& f) {
             iap_test::LogCapture log;
             // A writer that was never made an object, unlike the one Fill prepares.
             ovwebtools::JsonWriter none;
             EXPECT_EQ(f.store.Initialize(none), iap::kBadArgument);
             EXPECT_TRUE(log.Has("Creation Settings must not be null"));
         }},
        {"an unknown default rule set; a later Initialize starts again",
         [](Front& f) {
             iap_test::LogCapture log;
             EXPECT_EQ(f.Init(R"({"default_ruleset":"ios_other"})"), iap::kUnavailable);
             EXPECT_TRUE(log.Has("Default ruleset ios_other is not available"));
             EXPECT_FALSE(f.store.IsInitialized());
             // A failed Initialize leaves the store as uninitialised as before, so other calls are
             // refused but a second attempt with a known rule set works fully.
             EXPECT_EQ(f.store.Refresh(iap_test::kIapConfig, {}), iap::kWrongState);
             EXPECT_EQ(f.Init(R"({"default_ruleset":"ios_ios"})"), iap::kOk);
             EXPECT_EQ(f.Refresh(), (std::vector<bool>{true}));
         }},
        {"without the partner services the built-in rule set cannot be added",
         [](Front& f) {
             // Takes away the factories the Front's constructor supplied. IOSBilling does not come
             // from them and still registers, which the last check of this case confirms.
             f.store.SetProviders({});
             iap_test::LogCapture log;
             EXPECT_EQ(f.Init(), iap::kUnavailable);
             for (const char* line : {"Cannot register service factory SyndraCRMService.",
                                      "Cannot register service factory AssetsCRMService.",
                                      "Cannot register service factory OVEcommCRMService.",
                                      "Cannot add ruleset ios_ios.", "Default ruleset  is not available"})
                 EXPECT_TRUE(log.Has(line)) << line;
             EXPECT_FALSE(log.Has("Cannot register service factory IOSBilling."));
         }},
        {"a partner service that does not start leaves the default unavailable",
         [](Front& f) {
             f.script.partnerInitialize = iap::kFailed;
             EXPECT_EQ(f.Init(), iap::kUnavailable);
         }},
        {"the creation settings are completed with the device's identifiers",
         [](Front& f) {
             // The address has to be in place before Init, which reads it to build the
             // identifiers. It is process-wide, so it is cleared right after Init to keep it from
             // later cases.
             ASSERT_TRUE(ovwebtools::SetAdapterAddresses({"02:4C:41:52:4B:01"}));
             EXPECT_EQ(f.Init(), iap::kOk);
             ovwebtools::SetAdapterAddresses({});
             const ovwebtools::JsonReader seen(f.script.settings["OVEcommCRMService"]);
             std::string uuid, orvelle, token;
             seen.read("device_uuid", uuid);
             seen.read("orvelle_id", orvelle);
             seen.read("access_token", token);
             // The device's value replaces the "from-the-game" that kSettings passes as
             // device_uuid, whereas access_token goes through unchanged.
             EXPECT_EQ(uuid, "07BE40DCD3254E927F8EC6BEA2C8BB66");
             EXPECT_EQ(
                 orvelle,
                 "md5mac=07BE40DCD3254E927F8EC6BEA2C8BB66 idfa= idfv=6F9619FF-8B86-D011-B42D-00C04FC964FF");
             EXPECT_EQ(token, "tok-1");
         }},
        {"without adapter 0 the device's id is empty",
         [](Front& f) {
             ovwebtools::SetAdapterAddresses({});
             EXPECT_EQ(f.Init(), iap::kOk);
             const ovwebtools::JsonReader seen(f.script.settings["OVEcommCRMService"]);
             // Starting from "unread" tells an empty device_uuid that was passed on from one that
             // is missing. The game's own value is not used as a fallback.
             std::string uuid = "unread", orvelle;
             seen.read("device_uuid", uuid);
             seen.read("orvelle_id", orvelle);
             EXPECT_EQ(uuid, "");
             EXPECT_EQ(orvelle, "md5mac= idfa= idfv=6F9619FF-8B86-D011-B42D-00C04FC964FF");
         }},
        {"a refresh while one runs is busy; its callback replaces the running one's",
         [](Front& f) {
             ASSERT_EQ(f.Init(), iap::kOk);
             std::vector<std::string> calls;
             EXPECT_EQ(f.store.Refresh(iap_test::kIapConfig, [&calls](bool) { calls.push_back("first"); }),
                       iap::kOk);
             // Busy refers to the work, not to the callback: the running confirmation carries on
             // alone and reports to the newer callback, and the first callback is never called.
             EXPECT_EQ(f.store.Refresh(iap_test::kIapConfig, [&calls](bool) { calls.push_back("second"); }),
                       iap::kBusy);
             f.Frames(5);
             EXPECT_EQ(calls, (std::vector<std::string>{"second"}));
             EXPECT_EQ(f.script.Count("IOSBilling.confirm_product_crm"), 1u);
         }},
        {"a refresh without data calls back false and checks no limits",
         [](Front& f) {
             ASSERT_EQ(f.Init(), iap::kOk);
             // The Refresh helper expects kOk from the call, so bad data is not reported there but
             // through the callback and later by GetData.
             EXPECT_EQ(f.Refresh("not json"), (std::vector<bool>{false}));
             EXPECT_EQ(f.script.Count("OVEcommCRMService.check_limitations"), 0u);
             std::string data = "kept";
             EXPECT_EQ(f.store.GetData(data), iap::kBadArgument) << "the confirmation's code";
             EXPECT_EQ(data, "");
         }},
        {"GetData before any refresh",
         [](Front& f) {
             ASSERT_EQ(f.Init(), iap::kOk);
             iap_test::LogCapture log;
             std::string data = "kept";
             EXPECT_EQ(f.store.GetData(data), iap::kWrongState);
             // Before any refresh the output is left untouched; after a failed one, as in the case
             // above, it is emptied.
             EXPECT_EQ(data, "kept");
             EXPECT_TRUE(log.Has("Cannot parse json : "));
         }},
        {"BuyProduct without a first billing method object",
         [](Front& f) {
             ASSERT_EQ(f.Init(), iap::kOk);
             iap_test::LogCapture log;
             for (const char* item :
                  {R"({"id":1})", R"({"id":1,"billing_methods":[5]})", R"({"id":1,"billing_methods":{}})"}) {
                 EXPECT_TRUE(iap::IsFailure(f.store.BuyProduct(item, kUserData))) << item;
                 EXPECT_TRUE(log.Has(std::string("Cannot parse json : ") + item)) << item;
             }
             EXPECT_TRUE(iap::IsFailure(f.store.BuyProduct("{", kUserData)));
             EXPECT_EQ(f.script.Count("OVEcommCRMService.pre_buy_registration"), 0u);
         }},
        {"the billing types that buy on ios_ios",
         [](Front& f) {
             ASSERT_EQ(f.Init(), iap::kOk);
             const struct {
                 const char* billing;
                 iap::Code code;
             } rows[] = {
                 {R"({"type":"ios_partner","name":"ios_partner"})", iap::kOk},
                 {R"({"type":"ios","name":"ios"})", iap::kOk},
                 {R"({"type":"ios","name":"ios_v2"})", iap::kBadArgument},
                 {R"({"type":"ios_partner","name":"ios"})", iap::kBadArgument},
                 {R"({"name":"ios"})", iap::kBadArgument},
             };
             std::size_t started = 0;
             for (const auto& row : rows) {
                 EXPECT_EQ(f.store.BuyProduct(R"({"id":1})", row.billing, nullptr), row.code) << row.billing;
                 started += row.code == iap::kOk ? 1 : 0;
                 // The running total reaches 2 after the accepted rows and must stay there for the
                 // refused ones. No frame runs in between, so the registration starts inside
                 // BuyProduct itself.
                 EXPECT_EQ(f.script.Count("OVEcommCRMService.pre_buy_registration"), started) << row.billing;
             }
         }},
        {"the purchase JSON",
         [](Front& f) {
             ASSERT_EQ(f.Init(), iap::kOk);
             ASSERT_EQ(f.store.BuyProduct(R"({"id":1})", R"({"type":"ios","name":"ios"})", kUserData),
                       iap::kOk);
             ASSERT_EQ(
                 f.store.BuyProduct(
                     R"({"id":2,"user_data":0,"billing_methods":[{"type":"ios","name":"ios","x":[1]},{}]})",
                     R"({"k":"v"})"),
                 iap::kOk);
             ASSERT_EQ(f.script.calls.size(), 2u);
             EXPECT_EQ(
                 StoreCanon(f.script.calls[0].second),
                 StoreCanon(
                     R"({"item":{"id":1,"user_data":{"location":"iap_menu"}},"billing":{"type":"ios","name":"ios"}})"));
             EXPECT_EQ(
                 StoreCanon(f.script.calls[1].second),
                 StoreCanon(
                     R"({"item":{"id":2,"user_data":{"k":"v"},"billing_methods":[{"type":"ios","name":"ios",
                                "x":[1]},{}]},"billing":{"type":"ios","name":"ios","x":[1]}})"));
         }},
        {"transactions are popped in the order their results came",
         [](Front& f) {
             ASSERT_EQ(f.Init(), iap::kOk);
             ASSERT_EQ(f.Refresh(), (std::vector<bool>{true}));
             const std::string catalogue = f.Catalogue();
             ASSERT_EQ(f.store.BuyProduct(CatalogueItem(catalogue, "gems_500").c_str(), kUserData), iap::kOk);
             ASSERT_EQ(f.store.BuyProduct(CatalogueItem(catalogue, "gems_100").c_str(), kUserData), iap::kOk);
             // 2640 ms, enough for two polls a second apart.
             f.Frames(80);
             std::string first, second, none = "kept";
             ASSERT_EQ(f.store.PopTransaction(first), iap::kOk);
             ASSERT_EQ(f.store.PopTransaction(second), iap::kOk);
             EXPECT_EQ(Record(first).item_id, "gems_500");
             EXPECT_EQ(Record(second).item_id, "gems_100");
             EXPECT_EQ(f.store.PopTransaction(none), iap::kWrongState);
             EXPECT_EQ(none, "kept");
         }},
        {"a reprocessing's result leaves a running poll's marker: no second poll starts",
         [](Front& f) {
             ASSERT_EQ(f.Init(), iap::kOk);
             ASSERT_EQ(f.store.ReprocessTransaction(R"({"payment_state":1,"transaction_state":-1})"),
                       iap::kOk);
             f.store.Update(33);     // its first action answers
             f.store.Update(40000);  // the poll starts; then the reprocessing's result comes
             // Had the reprocessing's result cleared the poll's marker, this update, again longer
             // than the rest interval, could start another poll and the count would be 2.
             f.store.Update(40000);  // the poll's result comes
             EXPECT_EQ(f.script.Count("IOSBilling.get_transaction"), 1u);
             EXPECT_TRUE(f.store.HasTransactions());
         }},
        {"UpdateSettings",
         [](Front& f) {
             EXPECT_EQ(f.store.UpdateSettings({"access_token", "t"}), iap::kWrongState);
             ASSERT_EQ(f.Init(), iap::kOk);
             EXPECT_EQ(f.store.UpdateSettings({"default_ruleset", "ios_ios"}), iap::kOk);
             iap_test::LogCapture log;
             // An unknown rule set is refused before it is passed on, so the list of changes below
             // has no entry for it.
             EXPECT_EQ(f.store.UpdateSettings({"default_ruleset", "nope"}), iap::kBadArgument);
             EXPECT_TRUE(log.Has("Ruleset nope is not available"));
             EXPECT_EQ(f.store.UpdateSettings({"access_token", "tok-2"}), iap::kOk);
             EXPECT_EQ(f.script.settingChanges, (std::vector<std::pair<std::string, std::string>>{
                                                    {"OVEcommCRMService.default_ruleset", "ios_ios"},
                                                    {"OVEcommCRMService.access_token", "tok-2"}}));
             EXPECT_EQ(f.Refresh(), (std::vector<bool>{true})) << "the default stayed ios_ios";
             // Once the partner service lacks a command the rule set needs, even the name accepted
             // above is refused.
             f.script.unsupported.insert("end_transaction");
             EXPECT_EQ(f.store.UpdateSettings({"default_ruleset", "ios_ios"}), iap::kBadArgument)
                 << "no longer usable";
         }},
        {"SetSyndraEnabled",
         [](Front& f) {
             ASSERT_EQ(f.Init(), iap::kOk);
             f.store.SetSyndraEnabled(true);
             f.store.SetSyndraEnabled(false);
             // The partner's setting is the negative of the argument: enabling sends "0" and
             // disabling sends "1".
             EXPECT_EQ(f.script.settingChanges,
                       (std::vector<std::pair<std::string, std::string>>{{"OVEcommCRMService.no_syn", "0"},
                                                                         {"OVEcommCRMService.no_syn", "1"}}));
         }},
        {"an uninitialised store refuses",
         [](Front& f) {
             std::string text;
             EXPECT_EQ(f.store.BuyProduct(R"({"id":1})", R"({"type":"ios","name":"ios"})", nullptr),
                       iap::kWrongState);
             EXPECT_EQ(f.store.CompleteTransaction("{}"), iap::kWrongState);
             EXPECT_EQ(f.store.ReprocessTransaction("{}"), iap::kWrongState);
             EXPECT_EQ(f.store.PopTransaction(text), iap::kWrongState);
             // Twice the rest interval, so an initialised store would have polled by now.
             f.store.Update(60000);
             EXPECT_TRUE(f.script.calls.empty());
         }},
    };
    iap_test::RunEach(cases);
}

}  // namespace
