// The billing service's product confirmations over the simulated store: the
// plain and the partner form, their prices, their failures, and
// confirmations that share one product request of the store.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "iap/StoreDelegate.h"
#include "iap/tests/BillingSupport.h"
#include "iap/tests/TestSupport.h"
#include "webtools/JsonReader.h"

namespace {

using iap_test::AsInt;
using iap_test::Events;
using iap_test::Reported;

// The compact text both sides of a comparison are brought to.
std::string Canon(const std::string& json) {
    return ovwebtools::JsonReader(json).ToString();
}

std::vector<platform::StoreProduct> Products() {
    const platform::StoreLocale us{"en_US", "USD", "$"};
    return {
        {"gems_100", "100 gems", " A bag of gems ", true, 1.99, us, "$1.99", false},
        {"gems_500", "500 gems", "", true, 2.99, us, "$2.99", false},
        {"castle", "Castle", "", true, 4.99, us, "$4.99", false},
        {"old_castle", "Old castle", "", true, 9.99, us, "$9.99", false},
    };
}

// The service over a store of the products above.
struct Confirming : iap_test::Billing {
    Confirming() { installed.store.SetProducts(Products()); }
    using Billing::Run;
    std::uint32_t Run(const char* request, const std::string& data, std::uint32_t requester) {
        return Run(request, data.c_str(), requester);
    }
    // Every event after up to `updates` updates (each pumps the store first).
    std::vector<Reported> After(int updates) {
        std::vector<Reported> events;
        for (int i = 0; i < updates && events.empty(); ++i) {
            service.Update();
            events = Events(service);
        }
        return events;
    }
    // The one result of a confirmation of `input`.
    Reported Confirm(const char* request, const std::string& input) {
        const std::uint32_t id = Run(request, input, 7);
        const std::vector<Reported> events = After(3);
        if (events.size() != 1) return {0, 0, 0, "events: " + std::to_string(events.size()), ""};
        EXPECT_EQ(events[0].requestId, id);
        return events[0];
    }
};

// The store's billing method of a plain confirmation.
std::string StoreMethod(const std::string& id, const std::string& price, const std::string& display,
                        const std::string& extra = "") {
    return R"({"type":"ios","name":"ios_v2","currency":"USD","currency_symbol":"$","price":)" + price +
           R"(,"display_price":")" + display + R"(","content_id":")" + id + "\"" + extra + "}";
}

// A catalogue billing method of the partner form.
std::string Catalogue(const std::string& id, const std::string& currency, const std::string& price,
                      const std::string& display, const std::string& extra = "") {
    return R"({"type":"ios","name":"ios","currency":")" + currency + R"(","currency_symbol":"c","price":)" +
           price + R"(,"display_price":")" + display + R"(","content_id":")" + id + "\"" + extra + "}";
}

TEST(ConfirmProduct, EachOutputOfAConfirmation) {
    const std::string gems = StoreMethod("gems_100", "1.99", "$1.99");
    const struct {
        const char* name;
        const char* request;
        std::string input;
        std::string output;
    } rows[] = {
        {"plain: one of two items known", "confirm_product_v2",
         R"({"items":[{"id":"gems_100","name":"a"},{"id":"nope"}]})",
         R"({"items":[{"id":"gems_100","name":"a","title":"100 gems","description":"A bag of gems",
             "locale":"en_US","billing_methods":[)" +
             gems + "]}]}"},
        {"plain: none known gives a null list", "confirm_product_v2", R"({"items":[{"id":"nope"},{"no":1}]})",
         R"({"items":null})"},
        {"plain: other root members pass; an object list is taken member by member", "confirm_product_v2",
         R"({"version":3,"items":{"b":{"id":"gems_100"}}})",
         R"({"version":3,"items":[{"id":"gems_100","title":"100 gems","description":"A bag of gems",
             "locale":"en_US","billing_methods":[)" +
             gems + "]}]}"},
        {"plain: an element's own billing methods stay, the store's goes last", "confirm_product_v2",
         R"({"items":[{"id":"gems_100","billing_methods":[{"type":"partner","x":1}]}]})",
         R"({"items":[{"id":"gems_100","title":"100 gems","description":"A bag of gems","locale":"en_US",
             "billing_methods":[{"type":"partner","x":1},)" +
             gems + "]}]}"},
        {"plain: a promotion above the store price is the replaced price", "confirm_product_v2",
         R"({"items":[{"id":"gems_500","price_promo":{"USD":4.99}}]})",
         R"({"items":[{"id":"gems_500","price_promo":{"USD":4.99},"title":"500 gems","description":"",
             "locale":"en_US","billing_methods":[)" +
             StoreMethod("gems_500", "2.99", "$2.99",
                         R"(,"replaced_price":4.99,"replaced_display_price":"$4.99")") +
             "]}]}"},
        {"plain: a promotion equal to, below or only in another currency is none", "confirm_product_v2",
         R"({"items":[{"id":"gems_500","price_promo":{"USD":2.99}},{"id":"gems_100","price_promo":{"USD":1.5}},
                      {"id":"castle","price_promo":{"EUR":9}}]})",
         R"({"items":[{"id":"gems_500","price_promo":{"USD":2.99},"title":"500 gems","description":"",
             "locale":"en_US","billing_methods":[)" +
             StoreMethod("gems_500", "2.99", "$2.99") +
             R"(]},{"id":"gems_100","price_promo":{"USD":1.5},"title":"100 gems","description":"A bag of gems",
             "locale":"en_US","billing_methods":[)" +
             gems +
             R"(]},{"id":"castle","price_promo":{"EUR":9},"title":"Castle","description":"","locale":"en_US",
             "billing_methods":[)" +
             StoreMethod("castle", "4.99", "$4.99") + "]}]}"},
        {"partner: within 1 % the catalogue's price and text stay, beyond it the store's come",
         "confirm_product_crm",
         R"({"version":2,"prices":[{"item":"a","billing_methods":[)" +
             Catalogue("gems_100", "USD", "1.99", "US$1.99") + R"(]},{"item":"b","billing_methods":[)" +
             Catalogue("gems_500", "USD", "2.97", "US$2.97") + R"(]},{"item":"c","billing_methods":[)" +
             Catalogue("castle", "USD", "1.99", "US$1.99") + "]}]}",
         R"({"version":2,"items":[{"item":"a","locale":"en_US","billing_methods":[)" +
             Catalogue("gems_100", "USD", "1.99", "US$1.99") +
             R"(]},{"item":"b","locale":"en_US","billing_methods":[)" +
             Catalogue("gems_500", "USD", "2.97", "US$2.97") +
             R"(]},{"item":"c","locale":"en_US","billing_methods":[)" +
             Catalogue("castle", "USD", "4.99", "$4.99") + "]}]}"},
        {"partner: another currency takes the store's currency, symbol, price and text",
         "confirm_product_crm",
         R"({"prices":[{"item":"a","billing_methods":[)" + Catalogue("gems_100", "EUR", "1.99", "1,99 €") +
             R"(]},{"item":"b","billing_methods":[)" +
             Catalogue(
                 "castle", "EUR", "4.99", "4,99 €",
                 R"(,"replaced_content_id":"old_castle","replaced_price":9.99,"replaced_display_price":"9,99 €")") +
             "]}]}",
         R"({"items":[{"item":"a","locale":"en_US","billing_methods":[{"type":"ios","name":"ios","currency":"USD",
             "currency_symbol":"$","price":1.99,"display_price":"$1.99","content_id":"gems_100"}]},
             {"item":"b","locale":"en_US","billing_methods":[{"type":"ios","name":"ios","currency":"USD",
             "currency_symbol":"$","price":4.99,"display_price":"$4.99","content_id":"castle",
             "replaced_content_id":"old_castle","replaced_price":9.99,"replaced_display_price":"$9.99"}]}]})"},
        {"partner: the replaced product's price follows the same rule; an unknown one drops it",
         "confirm_cached_products",
         R"({"prices":[{"item":"a","billing_methods":[)" +
             Catalogue(
                 "castle", "USD", "4.99", "US$4.99",
                 R"(,"replaced_content_id":"old_castle","replaced_price":9.99,"replaced_display_price":"US$9.99")") +
             R"(]},{"item":"b","billing_methods":[)" +
             Catalogue(
                 "gems_100", "USD", "1.99", "US$1.99",
                 R"(,"replaced_content_id":"old_castle","replaced_price":12,"replaced_display_price":"US$12")") +
             R"(]},{"item":"c","billing_methods":[)" +
             Catalogue(
                 "gems_500", "USD", "2.99", "US$2.99",
                 R"(,"replaced_content_id":"gone","replaced_price":5,"replaced_display_price":"US$5")") +
             "]}]}",
         R"({"items":[{"item":"a","locale":"en_US","billing_methods":[)" +
             Catalogue(
                 "castle", "USD", "4.99", "US$4.99",
                 R"(,"replaced_content_id":"old_castle","replaced_price":9.99,"replaced_display_price":"US$9.99")") +
             R"(]},{"item":"b","locale":"en_US","billing_methods":[)" +
             Catalogue(
                 "gems_100", "USD", "1.99", "US$1.99",
                 R"(,"replaced_content_id":"old_castle","replaced_price":9.99,"replaced_display_price":"$9.99")") +
             R"(]},{"item":"c","locale":"en_US","billing_methods":[)" +
             Catalogue("gems_500", "USD", "2.99", "US$2.99") + "]}]}"},
        {"partner: an element whose first billing method does not read is skipped", "confirm_product_crm",
         R"({"prices":[{"item":"a","billing_methods":[{"type":"ios","content_id":"gems_100"}]},
                       {"item":"b","billing_methods":[)" +
             Catalogue("gems_500", "USD", "2.99", "$2.99") + "]}]}",
         R"({"items":[{"item":"b","locale":"en_US","billing_methods":[)" +
             Catalogue("gems_500", "USD", "2.99", "$2.99") + "]}]}"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        Confirming c;
        const Reported result = c.Confirm(row.request, row.input);
        EXPECT_EQ(result.code, 0);
        EXPECT_EQ(result.text, "-");
        ASSERT_FALSE(result.data.empty());
        EXPECT_EQ(result.data.back(), '\n');
        EXPECT_EQ(Canon(result.data), Canon(row.output));
    }
}

TEST(ConfirmProduct, ItemsTheStoreLacksAreLoggedAndTheFoundOnesToo) {
    Confirming c;
    iap_test::LogCapture log;
    c.Confirm("confirm_product_v2", R"({"items":[{"id":"nope"},{"id":"gems_100"}]})");
    EXPECT_TRUE(log.Has("[confirm_product] Confirming 2 item(s)..."));
    EXPECT_TRUE(log.Has("[confirm_product] Item nope not found"));
    EXPECT_TRUE(log.Has("[confirm_product] Item gems_100 found"));
    log.Clear();
    c.Confirm("confirm_product_crm",
              R"({"prices":[{"billing_methods":[)" + Catalogue("nope", "USD", "1", "$1") + "]}]}");
    EXPECT_TRUE(log.Has("[confirm_product] Item nope not found"));
    EXPECT_FALSE(log.Has("[confirm_product] Confirming 1 item(s)..."));
}

TEST(ConfirmProduct, EachFailure) {
    const int failed = AsInt(iap::kFailed);
    const struct {
        const char* request;
        const char* input;
        int code;
        const char* text;
    } rows[] = {
        {"confirm_product_v2", "{not json", AsInt(iap::kBadArgument),
         "[confirm_product] Could not parse input data"},
        {"confirm_product_v2", "", AsInt(iap::kBadArgument), "[confirm_product] Could not parse input data"},
        {"confirm_product_v2", R"({"prices":[{"id":"gems_100"}]})", failed,
         "[confirm_product] Could not get any item to confirm from input data"},
        {"confirm_product_v2", R"({"items":null})", failed,
         "[confirm_product] Could not get any item to confirm from input data"},
        {"confirm_product_v2", R"({"items":[{"id":5},{"name":"gems_100"}]})", failed,
         "[confirm_product] Could not get any item id to confirm from input data"},
        {"confirm_product_crm", "[", AsInt(iap::kBadArgument),
         "[confirm_product_crm] Could not parse input data"},
        {"confirm_product_crm", R"({"items":[{"id":"gems_100"}]})", failed,
         "[confirm_product_crm] Could not get any item to confirm from input data"},
        {"confirm_cached_products", R"({"prices":[{"billing_methods":[]}]})", failed,
         "[confirm_product_crm] Could not get any item id to confirm from input data"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.request) + " " + row.input);
        Confirming c;
        iap_test::LogCapture log;
        const Reported result = c.Confirm(row.request, row.input);
        EXPECT_EQ(result, (Reported{result.requestId, 7, row.code, row.text, ""}));
        EXPECT_TRUE(log.Has(row.text));
        EXPECT_EQ(c.installed.store.PendingProductsRequests(), 0u);  // nothing was asked
    }

    Confirming c;
    c.installed.store.SetProductAnswer({platform::ProductAnswer::kFail, 1, 2, "no store"});
    EXPECT_EQ(c.Confirm("confirm_product_crm", R"({"prices":[{"billing_methods":[)" +
                                                   Catalogue("gems_100", "USD", "1.99", "$1.99") + "]}]}"),
              (Reported{1, 7, failed, "[confirm_product_crm] Store delegate in error", ""}));
    EXPECT_EQ(c.Confirm("confirm_product_v2", R"({"items":[{"id":"gems_100"}]})"),
              (Reported{2, 7, failed, "[confirm_product] Store delegate in error", ""}));
}

TEST(ConfirmProduct, ConfirmationsShareTheStoresProductRequest) {
    {
        SCOPED_TRACE("two confirmations before the first update: one request, one answer for both");
        Confirming c;
        const std::uint32_t first = c.Run("confirm_product_v2", R"({"items":[{"id":"gems_100"}]})", 1);
        const std::uint32_t second = c.Run(
            "confirm_product_crm",
            R"({"prices":[{"billing_methods":[)" + Catalogue("castle", "USD", "4.99", "$4.99") + "]}]}", 2);
        c.service.Update();
        EXPECT_EQ(c.installed.store.PendingProductsRequests(), 1u);
        const std::vector<Reported> events = c.After(2);
        ASSERT_EQ(events.size(), 2u);
        EXPECT_EQ(events[0].requestId, first);
        EXPECT_NE(Canon(events[0].data).find("gems_100"), std::string::npos);
        // The second's product was never asked for: it is not found in the shared answer.
        EXPECT_EQ(events[1], (Reported{second, 2, 0, "-", "{\"items\":null}\n"}));
    }
    {
        SCOPED_TRACE("a store that never answers: waiting without a limit, further confirmations busy");
        Confirming c;
        c.installed.store.SetProductAnswer({platform::ProductAnswer::kNever, 1, 0, ""});
        const std::uint32_t waiting = c.Run("confirm_product_v2", R"({"items":[{"id":"gems_100"}]})", 1);
        EXPECT_TRUE(c.After(50).empty());
        EXPECT_TRUE(c.service.HasRequest(waiting));
        c.Run("confirm_product_crm", "{}", 2);
        EXPECT_EQ(Events(c.service),
                  (std::vector<Reported>{
                      {77, 2, AsInt(iap::kBusy), "[confirm_product] Product request already running", ""}}));
        EXPECT_EQ(c.service.CancelRequest(waiting), iap::kOk);
        EXPECT_EQ(c.installed.store.PendingProductsRequests(), 0u);
        EXPECT_TRUE(c.After(1).empty());
        EXPECT_FALSE(c.service.HasRequest(waiting));
        c.Run("confirm_product_v2", R"({"items":[{"id":"gems_100"}]})", 3);
        EXPECT_TRUE(Events(c.service).empty());  // accepted now
    }
    {
        SCOPED_TRACE("a cancel ends the product request every waiting confirmation shares");
        Confirming c;
        c.installed.store.SetProductAnswer({platform::ProductAnswer::kNever, 1, 0, ""});
        const std::uint32_t cancelled = c.Run("confirm_product_v2", R"({"items":[{"id":"gems_100"}]})", 1);
        const std::uint32_t other = c.Run("confirm_product_v2", R"({"items":[{"id":"gems_500"}]})", 2);
        c.service.Update();
        EXPECT_EQ(c.service.CancelRequest(cancelled), iap::kOk);
        EXPECT_EQ(c.installed.store.PendingProductsRequests(), 0u);
        EXPECT_EQ(c.service.GetStoreDelegate()->getState(), iap::StoreDelegate::kStateIdle);
        EXPECT_TRUE(c.After(5).empty());
        EXPECT_TRUE(c.service.HasRequest(other));  // still waiting, on nothing of its own
        // The next confirmation's answer completes it too.
        c.installed.store.SetProductAnswer({});
        const std::uint32_t next = c.Run("confirm_product_v2", R"({"items":[{"id":"gems_500"}]})", 3);
        const std::vector<Reported> events = c.After(3);
        ASSERT_EQ(events.size(), 2u);
        EXPECT_EQ(events[0].requestId, other);
        EXPECT_EQ(events[1].requestId, next);
        EXPECT_EQ(events[0].data, events[1].data);
    }
}

}  // namespace
