// The device-store billing service over the simulated store: its requests,
// ids and events, then purchases through a rule set on the controller, and
// a purchase's receipt as a larkserver checks it.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "iap/Controller.h"
#include "iap/Fields.h"
#include "iap/IOSBilling.h"
#include "iap/IOSBillingRecords.h"
#include "iap/Result.h"
#include "iap/StoreDelegate.h"
#include "iap/TransactionObserver.h"
#include "iap/tests/BillingSupport.h"
#include "iap/tests/TestSupport.h"
#include "server/testing/ServerFixture.h"
#include "webtools/Codecs.h"
#include "webtools/JsonReader.h"

namespace {

using iap::Code;
using iap::IOSBilling;
using iap::ios_billing::TransactionInfo;
using iap_test::AsInt;
using iap_test::Billing;
using iap_test::Events;
using iap_test::Read;
using iap_test::Reported;

TEST(IOSBilling, EachCaseOfTheService) {
    const iap_test::Case<Billing> cases[] = {
        {"ids start at 1 and count accepted requests of any name only",
         [](Billing& b) {
             EXPECT_EQ(b.Run("get_transaction", nullptr, 5), 1u);
             EXPECT_EQ(b.Run("no_such_request", nullptr, 6, iap::kBadArgument), 77u);
             EXPECT_EQ(b.Run("finish_transaction", "{}", 7), 2u);
             EXPECT_EQ(b.Run("restore_purchase", nullptr, 8), 3u);
             EXPECT_EQ(b.Run("buy_product", "{}", 9), 4u);
             EXPECT_TRUE(b.service.HasRequest(3));
             EXPECT_FALSE(b.service.HasRequest(77));
         }},
        {"an unknown name fails and still reports, with the caller's ids",
         [](Billing& b) {
             iap_test::LogCapture log;
             std::uint32_t id = 41;
             EXPECT_EQ(b.service.RunRequest("confirm", "{}", 12, id), iap::kBadArgument);
             EXPECT_EQ(id, 41u);
             EXPECT_EQ(
                 Events(b.service),
                 (std::vector<Reported>{{41, 12, AsInt(iap::kBadArgument), "Invalid request name", ""}}));
             EXPECT_TRUE(log.Has("Request confirm not found"));
             EXPECT_EQ(b.service.RunRequest(nullptr, "{}", 12, id), iap::kBadArgument);
             EXPECT_FALSE(b.service.HasEvent());
         }},
        {"a confirmation while the store's product request runs is refused as busy by event",
         [](Billing& b) {
             b.service.GetStoreDelegate()->requestProductData({"gems_100"});
             std::uint32_t id = 9;
             EXPECT_EQ(b.service.RunRequest("confirm_product_crm", "{}", 3, id), iap::kOk);
             EXPECT_EQ(b.service.RunRequest("confirm_cached_products", "{}", 4, id), iap::kOk);
             EXPECT_EQ(b.service.RunRequest("confirm_product_v2", "{}", 5, id), iap::kOk);
             EXPECT_EQ(id, 9u);
             EXPECT_EQ(
                 Events(b.service),
                 (std::vector<Reported>{
                     {9, 3, AsInt(iap::kBusy), "[confirm_product] Product request already running", ""},
                     {9, 4, AsInt(iap::kBusy), "[confirm_cached_products] Product request already running",
                      ""},
                     {9, 5, AsInt(iap::kBusy), "[confirm_product] Product request already running", ""}}));
             EXPECT_EQ(b.Run("get_transaction", nullptr, 6), 1u);  // the refusals took no id
         }},
        {"cancelling a finished request changes nothing",
         [](Billing& b) {
             const std::uint32_t id = b.Run("get_transaction", nullptr, 2);
             b.service.Update();
             EXPECT_EQ(b.service.CancelRequest(id), iap::kBadArgument);
             EXPECT_EQ(Events(b.service).size(), 1u);
             const std::uint32_t buy = b.Run("buy_product", "{}", 3);
             EXPECT_EQ(b.service.CancelRequest(buy), iap::kWrongState);  // cannot be cancelled: it goes on
             b.service.Update();
             EXPECT_EQ(Events(b.service).size(), 1u);
         }},
        {"PopEvent on an empty queue leaves the caller's event",
         [](Billing& b) {
             iap::EventHandle held(iap::Event::Create("command"));
             iap::Event* before = held.Get();
             EXPECT_EQ(b.service.PopEvent(held), iap::kWrongState);
             EXPECT_EQ(held.Get(), before);
         }},
        {"an uninitialised service answers nothing",
         [](Billing& b) {
             IOSBilling idle;
             std::uint32_t id = 5;
             EXPECT_FALSE(idle.IsInitialized());
             EXPECT_EQ(idle.RunRequest("get_transaction", nullptr, 1, id), iap::kWrongState);
             EXPECT_EQ(idle.CancelRequest(1), iap::kWrongState);
             idle.Update();
             EXPECT_FALSE(idle.HasEvent());
             EXPECT_FALSE(idle.HasRequest(1));
             iap::EventHandle event;
             EXPECT_EQ(idle.PopEvent(event), iap::kWrongState);
             EXPECT_EQ(idle.Shutdown(), iap::kOk);
             EXPECT_EQ(idle.GetStoreDelegate(), nullptr);
             EXPECT_EQ(idle.Initialize(nullptr, "{}"), iap::kBadArgument);
             EXPECT_EQ(idle.Initialize("IOSBilling", nullptr), iap::kBadArgument);
             EXPECT_EQ(b.service.Initialize("IOSBilling", "{}"), iap::kWrongState);
         }},
        {"Shutdown drops requests and events; ids go on after a new Initialize",
         [](Billing& b) {
             b.Run("get_transaction", nullptr, 1);
             b.service.Update();
             b.Run("restore_purchase", nullptr, 2);
             EXPECT_EQ(b.service.Shutdown(), iap::kOk);
             EXPECT_FALSE(b.service.IsInitialized());
             EXPECT_EQ(b.service.GetTransactionObserver(), nullptr);
             ASSERT_EQ(b.service.Initialize("IOSBilling", "{}"), iap::kOk);
             EXPECT_FALSE(b.service.HasEvent());
             EXPECT_FALSE(b.service.HasRequest(2));
             EXPECT_EQ(b.Run("get_transaction", nullptr, 3), 3u);
         }},
        {"the names it answers",
         [](Billing& b) {
             for (const char* name :
                  {"confirm_product_v2", "confirm_product_crm", "confirm_cached_products", "restore_purchase",
                   "get_transaction", "finish_transaction", "buy_product"})
                 EXPECT_TRUE(b.service.IsRequestSupported(name)) << name;
             for (const char* name : {"confirm_product", "confirm", "", "buy_product "})
                 EXPECT_FALSE(b.service.IsRequestSupported(name)) << name;
             EXPECT_FALSE(b.service.IsRequestSupported(nullptr));
         }},
    };
    iap_test::RunEach(cases);
}

constexpr const char* kTestRules = R"({"name":"ios_test","rules":[
    {"name":"buy_product","actions":[{"service":"IOSBilling","request":"buy_product"}]},
    {"name":"get_transaction","actions":[{"service":"IOSBilling","request":"get_transaction"}]},
    {"name":"finish_transaction","actions":[{"service":"IOSBilling","request":"finish_transaction"}]},
    {"name":"restore_purchase","actions":[{"service":"IOSBilling","request":"restore_purchase"}]}]})";

// A billing method of the catalogue for the store's product `content`.
std::string Method(const std::string& type, const std::string& name, const std::string& content) {
    return R"({"type":")" + type + R"(","name":")" + name +
           R"(","currency":"USD","currency_symbol":"$","price":0.99,"display_price":"$0.99","content_id":")" +
           content + R"("})";
}

std::string Item(const std::vector<std::string>& methods) {
    std::string list;
    for (const std::string& method : methods) list += (list.empty() ? "" : ",") + method;
    return R"({"item":{"item":"gems","billing_methods":[)" + list + "]}}";
}

std::string Refusal(Code code) {
    iap::TransactionInfo refusal;
    refusal.error = AsInt(code);
    return iap::RecordText(refusal);
}

// The controller with the billing service and the test rules, over a store
// of its own whose products were confirmed.
struct Purchases {
    Purchases() {
        EXPECT_EQ(controller.RegisterServiceFactory<IOSBilling>("IOSBilling"), iap::kOk);
        EXPECT_EQ(controller.AddRuleSet(iap_test::ReadRuleSet(kTestRules)), iap::kOk);
        EXPECT_EQ(controller.Initialize("{}"), iap::kOk);
        iap::Service* service = nullptr;
        EXPECT_EQ(controller.GetRegistry().GetService("IOSBilling", service), iap::kOk);
        billing = static_cast<IOSBilling*>(service);
        EXPECT_TRUE(controller.IsRuleSetAvailable("ios_test"));
        // The products are asked for through the delegate: the purchases need no confirmation's output.
        billing->GetStoreDelegate()->requestProductData({"gems_100", "castle"});
        controller.Update();
        EXPECT_EQ(billing->GetStoreDelegate()->getState(), iap::StoreDelegate::kStateAnswered);
    }

    // The command's final result (requesterId: 1 when it is that command's);
    // every update pumps the store.
    Reported Command(const char* rule, const std::string& data) {
        std::uint32_t id = 0;
        EXPECT_EQ(controller.ExecuteCommand("ios_test", rule, data.c_str(), id), iap::kOk) << rule;
        for (int i = 0; i < 5 && !controller.HasEvents(); ++i) controller.Update();
        iap::EventHandle event;
        EXPECT_EQ(controller.PopEvent(event), iap::kOk) << rule;
        const auto* finished = event.As<iap::CommandResultEvent>();
        if (finished == nullptr) return {0, 0, 0, "no command_result", ""};
        return Read(0, finished->m_commandId == id ? 1 : 0, finished->m_result, finished->m_data);
    }
    // A buy's result, once the store's answer reached the observer (at the next pump).
    Reported Buy(const std::string& data) {
        const Reported bought = Command("buy_product", data);
        controller.Update();
        return bought;
    }
    std::size_t Payments() const { return installed.store.UnfinishedTransactions().size(); }

    iap_test::InstalledStore installed;
    iap::Controller controller;
    IOSBilling* billing = nullptr;
};

const Reported kOkEmpty{0, 1, 0, "-", ""};

TEST(IOSBillingPurchases, EachCaseOfAPurchase) {
    const iap_test::Case<Purchases> cases[] = {
        {"which billing methods buy through the device store",
         [](Purchases&) {
             const std::string incompatible =
                 "[buy_product] Could not get comptatible billing info from data";
             const struct {
                 std::string data;
                 Reported result;
                 std::size_t payments;
             } rows[] = {
                 {Item({Method("ios", "ios_v2", "gems_100")}), kOkEmpty, 1},
                 {Item({Method("ios_partner", "ios_partner", "gems_100")}), kOkEmpty, 1},
                 {Item({Method("ios_iospartner", "ios_partner", "gems_100")}),
                  {0, 1, AsInt(iap::kBadArgument), incompatible, ""},
                  0},
                 {Item({Method("ios", "apple", "gems_100")}),
                  {0, 1, AsInt(iap::kBadArgument), incompatible, ""},
                  0},
                 {Item({Method("google", "ios", "gems_100")}),
                  {0, 1, AsInt(iap::kBadArgument), incompatible, ""},
                  0},
                 {Item({}), {0, 1, AsInt(iap::kBadArgument), incompatible, ""}, 0},
                 {R"({"item":{"item":"gems"}})",
                  {0, 1, AsInt(iap::kBadArgument), "[buy_product] Could not get billing info from data", ""},
                  0},
                 {"not json",
                  {0, 1, AsInt(iap::kBadArgument), "[buy_product] Could not get billing info from data", ""},
                  0},
                 // An unreadable last method gives its read's code and no text.
                 {Item({R"({"type":"ios","name":"ios"})"}), {0, 1, AsInt(iap::kBadArgument), "-", ""}, 0},
                 {R"({"item":{"billing_methods":{"a":1}}})", {0, 1, AsInt(iap::kWrongState), "-", ""}, 0},
                 {Item({Method("ios", "ios_v2", "gems_100"), Method("ios", "ios_v2", "castle")}), kOkEmpty,
                  1},
             };
             for (const auto& row : rows) {
                 SCOPED_TRACE(row.data);
                 Purchases fresh;
                 EXPECT_EQ(fresh.Buy(row.data), row.result);
                 EXPECT_EQ(fresh.Payments(), row.payments);
             }
         }},
        {"the second billing method is bought when the store does not know the first",
         [](Purchases& p) {
             EXPECT_EQ(p.Buy(Item({Method("ios", "ios_v2", "nope"), Method("ios", "ios_v2", "castle")})),
                       (Reported{0, 1, 0, "[buy_product] Could not get item id from queue",
                                 Refusal(iap::kUnknownProduct)}));
             ASSERT_EQ(p.Payments(), 1u);
             EXPECT_EQ(p.installed.store.UnfinishedTransactions()[0].payment.productIdentifier, "castle");
         }},
        {"a product the last answer did not hold is 0x80002001 with the refusal record",
         [](Purchases& p) {
             EXPECT_EQ(
                 p.Command("buy_product", Item({Method("ios", "ios_v2", "priceless")})),
                 (Reported{0, 1, AsInt(iap::kUnknownProduct),
                           "[buy_product] Could not get item id from queue", Refusal(iap::kUnknownProduct)}));
             EXPECT_EQ(p.Payments(), 0u);
         }},
        {"get_transaction gives a purchase once, then 0x80000003; finish echoes it, then 0x80000002",
         [](Purchases& p) {
             const Reported empty{0, 1, AsInt(iap::kWrongState),
                                  "[get_transaction] Could not get transaction from queue", ""};
             EXPECT_EQ(p.Command("get_transaction", ""), empty);
             ASSERT_EQ(p.Buy(Item({Method("ios", "ios_v2", "gems_100")})), kOkEmpty);
             const Reported popped = p.Command("get_transaction", "");
             EXPECT_EQ(popped.code, 0);
             TransactionInfo record;
             record.read(ovwebtools::JsonReader(popped.data));
             EXPECT_EQ(record.payment_state, 1);
             EXPECT_EQ(record.transaction_state, -1);
             EXPECT_EQ(record.transaction_date, "2013-05-01 18:04:09Z");
             EXPECT_EQ(record.ToText(), popped.data);
             EXPECT_EQ(p.Command("get_transaction", ""), empty);

             EXPECT_EQ(p.Command("finish_transaction", popped.data), (Reported{0, 1, 0, "-", popped.data}));
             EXPECT_EQ(p.Payments(), 0u);
             EXPECT_EQ(p.Command("finish_transaction", popped.data),
                       (Reported{0, 1, AsInt(iap::kBadArgument),
                                 "[finish_transaction] Could not get transaction from queue", ""}));
         }},
        {"finish_transaction of an empty, a non-JSON or an identifier-less input",
         [](Purchases& p) {
             const std::string unreadable = "[finish_transaction] Could not get transaction info from data";
             EXPECT_EQ(p.Command("finish_transaction", ""),
                       (Reported{0, 1, AsInt(iap::kWrongState), unreadable, ""}));
             EXPECT_EQ(p.Command("finish_transaction", "{not json"),
                       (Reported{0, 1, AsInt(iap::kWrongState), unreadable, ""}));
             EXPECT_EQ(p.Command("finish_transaction", "null"),
                       (Reported{0, 1, AsInt(iap::kWrongState), unreadable, ""}));
             EXPECT_EQ(p.Command("finish_transaction", R"({"item_id":"gems_100"})"),
                       (Reported{0, 1, AsInt(iap::kBadArgument),
                                 "[finish_transaction] Could not get transaction from queue", ""}));
         }},
        {"a restore while one runs is 0x80000004; the restored purchase comes with payment state 2",
         [](Purchases& p) {
             ASSERT_EQ(p.Buy(Item({Method("ios", "ios_v2", "castle")})), kOkEmpty);
             const Reported bought = p.Command("get_transaction", "");
             ASSERT_EQ(p.Command("finish_transaction", bought.data).code, 0);
             std::uint32_t first = 0, second = 0;
             ASSERT_EQ(p.controller.ExecuteCommand("ios_test", "restore_purchase", "", first), iap::kOk);
             ASSERT_EQ(p.controller.ExecuteCommand("ios_test", "restore_purchase", "", second), iap::kOk);
             std::vector<Reported> ends;
             for (int i = 0; i < 5 && ends.size() < 2; ++i) {
                 p.controller.Update();
                 iap::EventHandle event;
                 while (p.controller.PopEvent(event) == iap::kOk) {
                     const auto* finished = event.As<iap::CommandResultEvent>();
                     ASSERT_NE(finished, nullptr);
                     ends.push_back(Read(finished->m_commandId, 0, finished->m_result, finished->m_data));
                 }
             }
             EXPECT_EQ(ends, (std::vector<Reported>{{second, 0, AsInt(iap::kBusy), "-", ""},
                                                    {first, 0, 0, "-", ""}}));
             const Reported restored = p.Command("get_transaction", "");
             TransactionInfo record;
             record.read(ovwebtools::JsonReader(restored.data));
             EXPECT_EQ(record.payment_state, 2);
             EXPECT_EQ(record.item_id, "castle");
         }},
        {"a cancelled restore reports nothing",
         [](Purchases& p) {
             std::uint32_t id = 0;
             ASSERT_EQ(p.billing->RunRequest("restore_purchase", nullptr, 99, id), iap::kOk);
             p.billing->Update();  // the restore starts
             EXPECT_EQ(p.billing->GetTransactionObserver()->getRestoreState(),
                       iap::TransactionObserver::kRestoreRunning);
             EXPECT_EQ(p.billing->CancelRequest(id), iap::kOk);
             p.billing->Update();
             EXPECT_FALSE(p.billing->HasRequest(id));
             EXPECT_FALSE(p.billing->HasEvent());
             // The store's restore went on to its end all the same.
             EXPECT_EQ(p.billing->GetTransactionObserver()->getRestoreState(),
                       iap::TransactionObserver::kRestoreFinished);
         }},
    };
    iap_test::RunEach(cases);
}

TEST(IOSBillingPurchases, APurchasedReceiptIsSignedWithTheServersStoreKey) {
    larkserver_test::ServerFixture server;
    ASSERT_TRUE(server.start()) << server.lastError();
    Purchases p;
    std::string error;
    ASSERT_TRUE(p.installed.store.LoadKey(server.storeKeyFile(), error)) << error;
    ASSERT_EQ(p.Buy(Item({Method("ios", "ios_v2", "gems_100")})), kOkEmpty);
    const Reported popped = p.Command("get_transaction", "");
    TransactionInfo record;
    record.read(ovwebtools::JsonReader(popped.data));
    ASSERT_FALSE(record.transaction_receipt.empty());
    const std::vector<std::uint8_t> bytes = ovwebtools::Base64DecodeBytes(record.transaction_receipt, 0);
    const std::string receipt(bytes.begin(), bytes.end());
    const Json::Value check = server.checkReceipt(receipt);
    EXPECT_EQ(check["check"].asString(), "valid") << server.lastError();
    EXPECT_EQ(check["transaction_id"].asString(), record.transaction_identifier);
    EXPECT_EQ(check["product_id"].asString(), "gems_100");
    EXPECT_EQ(check["quantity"].asInt(), 1);
    EXPECT_EQ(check["date"].asInt64(), iap_test::kPurchaseTime);

    // A store with another key makes receipts the server refuses.
    p.installed.store.SetKey(std::string(32, 'o'));
    ASSERT_EQ(p.Buy(Item({Method("ios", "ios_v2", "gems_100")})), kOkEmpty);
    record.read(ovwebtools::JsonReader(p.Command("get_transaction", "").data));
    const std::vector<std::uint8_t> other = ovwebtools::Base64DecodeBytes(record.transaction_receipt, 0);
    EXPECT_EQ(server.checkReceipt(std::string(other.begin(), other.end()))["check"].asString(), "forged");
    EXPECT_TRUE(server.stop()) << server.lastError();
}

}  // namespace
