// The purchase manager over a store front and online services of the
// test's own, its worker on a thread of its own: the catalogue's shop
// entries with their on-sale and bonus rules, the offline catalogue, the
// promotion, the icons in the cache, and the purchase flow from the buy to
// the credit, the save and the store's completion.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "datarecords/entities/types/CMarketPriceEntity.h"
#include "datarecords/entities/types/CMoneyItemEntity.h"
#include "game/core/framework/GameClock.h"
#include "game/online/purchases/tests/PurchaseTestSupport.h"
#include "webtools/RequestsInFlight.h"

namespace {

using purchase_test::Rig;

// Builds one billing method as JSON. `price` goes in twice, bare as the number and after a dollar
// sign as the shown text, so it must itself be a valid JSON number: "0.99" gives price 0.99 and
// "$0.99". `extra` lands just before the closing brace and therefore has to start with its own
// comma.
std::string Method(const std::string& price, const std::string& extra = "") {
    return R"({"type":"ios","name":"ios","currency":"USD","currency_symbol":"$","price":)" + price +
           R"(,"display_price":"$)" + price + "\"" + extra + "}";
}

// Four packs: a plain one with an icon, a hidden one, one on sale (1.99
// from 2.99) and one with 20 bonus rubies; a promotion.
const std::string kCatalogue =
    R"({"promotion":{"end_date":"2023-11-14 23:13:20","description":"Big sale"},"items":[)"
    R"({"entry_id":"small","item":"rubies","name":"Ruby pouch","description":"d","quantity":10,)"
    R"("icon":"small.png","locale":"store=pack_small","billing_methods":[)" +
    Method("0.99", R"(,"content_id":"pack_small")") +
    R"(]},{"entry_id":"secret","item":"rubies","name":"Secret","description":"d","quantity":5,"hidden":true,)"
    R"("billing_methods":[)" +
    Method("0.49") +
    R"(]},{"entry_id":"sale","item":"rubies","name":"Ruby sack","description":"d","quantity":50,)"
    R"("locale":"pack_sale","billing_methods":[)" +
    Method("1.99", R"(,"replaced_price":2.99,"replaced_display_price":"$2.99")") +
    R"(]},{"entry_id":"bonus","item":"rubies","name":"Ruby chest","description":"d","quantity":120,)"
    R"("replaced_quantity":100,"locale":"shop=","billing_methods":[)" +
    Method("4.99") + "]}]}";

// The hidden pack of the catalogue above standing alone, so that a refresh can read a well-formed
// catalogue which still leaves the shop nothing to show.
const std::string kHiddenOnly =
    R"({"items":[{"entry_id":"secret","item":"rubies","name":"Secret","description":"d","quantity":5,)"
    R"("hidden":true,"billing_methods":[)" +
    Method("0.49") + "]}]}";

// A finished transaction of `state` for the catalogue's element `item`.
std::string Transaction(int state, const std::string& id, const std::string& item, int error = 0,
                        const std::string& message = "") {
    // `item` is pasted in as raw JSON and must be a complete object such as Item() returns, while
    // `id` and `message` go between quotes unescaped and so must hold no quotes or backslashes.
    return R"({"transaction_state":)" + std::to_string(state) + R"(,"payment_state":1,"error":)" +
           std::to_string(error) + R"(,"error_message":")" + message + R"(","transaction_identifier":")" +
           id + R"(","item":)" + item + "}";
}

// One catalogue product as JSON, used both inside an "items" list and as the product record of a
// transaction. The name is "Pack " plus the entry id, which is what the alert and name checks
// below expect; `extra` is handed on to Method() and so belongs to the billing method, not to the
// product.
std::string Item(const std::string& entry, int quantity, const std::string& price,
                 const std::string& extra = "") {
    return R"({"entry_id":")" + entry + R"(","item":"rubies","name":"Pack )" + entry +
           R"(","description":"d","quantity":)" + std::to_string(quantity) + R"(,"locale":"store=)" + entry +
           R"(","billing_methods":[)" + Method(price, extra) + "]}";
}

// The cast's result is dereferenced without a check, so this is for entries whose template is a
// money item, as the manager's published packs are.
const CMoneyItemEntity& Template(const CMarketElement& entry) {
    return *dynamic_cast<const CMoneyItemEntity*>(entry.GetTemplate());
}

// Follows one catalogue from the store's preparation to the shop's entries and the queries by
// position, then replaces it with one that has nothing visible. The float and text expectations
// all trace back to the four packs of kCatalogue.
TEST(PurchaseManager, TheWorkerPublishesTheVisibleProductsAsPremiumEntries) {
    Rig rig;
    rig.store.SetCatalogue(kCatalogue);
    game::InAppPurchaseMgr& manager = rig.Start();
    ASSERT_TRUE(rig.UntilPublished());

    // The store was prepared with the online services' token and credential.
    const std::map<std::string, std::string> settings = rig.store.Settings();
    // at() throws on a missing key, so a setting that was never sent fails the test here just as a
    // wrong value does.
    EXPECT_EQ(settings.at("access_token"), "tok-1");
    EXPECT_EQ(settings.at("syndra_credential"), "iphone:dev-1");
    EXPECT_EQ(settings.at("default_ruleset"), "ios_ios");
    EXPECT_EQ(settings.at("client_id"), "1:2:3");
    EXPECT_EQ(rig.store.configurationGiven, R"({"version":1})");
    EXPECT_EQ(rig.store.cacheFolder, rig.host.cacheFolder);

    // Hidden products are dropped; each entry's template id is its product's position.
    ASSERT_EQ(rig.marketEntries.size(), 3u);
    // The entries are compared as pointers: the market must have been handed the very objects the
    // manager lists, not equal copies.
    EXPECT_EQ(rig.marketEntries, manager.GetProductEntries());
    // The ids run 0, 2, 3 because the hidden pack keeps position 1 in the product list although it
    // has no entry. An index into marketEntries is therefore not a product position: "Ruby sack"
    // is entry 1 but product 2.
    const struct {
        int templateId;
        const char* name;
        int regular;
        int amount;
        float price;
        float before;
    } expected[] = {{0, "Ruby pouch", 10, 10, 0.99f, 0.99f},
                    {2, "Ruby sack", 50, 50, 1.99f, 2.99f},
                    {3, "Ruby chest", 100, 120, 4.99f, 4.99f}};
    for (std::size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(expected[i].name);
        const CMarketElement& entry = *rig.marketEntries[i];
        const CMoneyItemEntity& item = Template(entry);
        EXPECT_EQ(entry.GetTemplateId(), expected[i].templateId);
        EXPECT_EQ(item.GetName(), expected[i].name);
        EXPECT_EQ(item.GetSprite(), "sprites/icons/IAP_pack_shop.sprite");
        EXPECT_EQ(item.GetMoneyType(), 5);
        // The regular amount comes from replaced_quantity where there is one, else from quantity:
        // the chest has 100 and 120, the pouch 10 and 10. The prices below follow the same pattern
        // with replaced_price, 2.99 before 1.99 for the sack.
        EXPECT_EQ(entry.GetRegularAmount(), expected[i].regular);
        EXPECT_EQ(entry.GetAmount(), expected[i].amount);
        const CMarketPriceEntity& price = *entry.GetPriceEntity();
        EXPECT_FLOAT_EQ(price.GetPriceFloat(), expected[i].price);
        EXPECT_FLOAT_EQ(price.GetRegularPriceFloat(), expected[i].before);
        EXPECT_EQ(price.GetCurrency(), 5);
        EXPECT_EQ(price.GetSubcategory(), 1025);
        EXPECT_EQ(price.GetTemplateId(), expected[i].templateId);
    }
    EXPECT_TRUE(manager.IsStoreAvailable()) << "a product on sale or with a bonus";
    EXPECT_TRUE(manager.HasStoreItems());
    EXPECT_FALSE(manager.IsBusy());

    // The queries by position answer within the list and null outside it.
    EXPECT_STREQ(manager.GetProductName(0), "Ruby pouch");
    EXPECT_STREQ(manager.GetDisplayPrice(2), "$1.99");
    EXPECT_STREQ(manager.GetReplacedDisplayPrice(2), "$2.99");
    EXPECT_STREQ(manager.GetReplacedDisplayPrice(0), "") << "not set";
    EXPECT_TRUE(manager.IsOnSale(2));
    EXPECT_FALSE(manager.IsOnSale(0));
    // The discount is the price cut as a share of the old price. Here the cut is 2.99 - 1.99 =
    // 1.00, so the percentage is 100 / 2.99, about 33.44.
    EXPECT_NEAR(manager.GetDiscountPercent(2), 100.0f / 2.99f, 0.01f);
    EXPECT_TRUE(manager.HasBonusQuantity(3));
    // The bonus is measured against the replaced quantity: 120 over 100 is 20 more, hence 20
    // percent.
    EXPECT_FLOAT_EQ(manager.GetBonusPercent(3), 20.0f);
    EXPECT_STREQ(manager.GetContentId(0), "pack_small");
    // Inside the list a product without a content id answers the text "0"; null is kept for
    // positions outside, which is how a caller can tell the two apart.
    EXPECT_STREQ(manager.GetContentId(2), "0") << "no content id";
    // The tries are just below the list, its first position past the end, and far beyond. The end
    // is 4, not 3, since the hidden pack counts as a position.
    for (int outside : {-1, 4, 100}) {
        SCOPED_TRACE(outside);
        EXPECT_EQ(manager.GetProductName(outside), nullptr);
        EXPECT_EQ(manager.GetDisplayPrice(outside), nullptr);
        EXPECT_EQ(manager.GetReplacedDisplayPrice(outside), nullptr);
        EXPECT_EQ(manager.GetContentId(outside), nullptr);
        EXPECT_FALSE(manager.IsOnSale(outside));
        EXPECT_FALSE(manager.HasBonusQuantity(outside));
        EXPECT_EQ(manager.GetDiscountPercent(outside), 0.0f);
        EXPECT_EQ(manager.GetBonusPercent(outside), 0.0f);
        game::StoreProduct product;
        EXPECT_FALSE(manager.FindStoreProduct(outside, product));
    }
    game::StoreProduct product;
    ASSERT_TRUE(manager.FindStoreProduct(2, product));
    EXPECT_EQ(product.title, "Ruby sack");
    EXPECT_EQ(product.oldPriceText, "$2.99");
    EXPECT_TRUE(product.onSale);
    // The record for the store page carries the discount as a whole number, so 33.44 becomes 33.
    EXPECT_EQ(product.discount, 33);

    // A catalogue of hidden products only: an empty section, event 211 again.
    rig.store.SetCatalogue(kHiddenOnly);
    manager.RequestRefresh();
    // The argument is the number of publications to wait for in total; with the default the first
    // one would satisfy the wait at once and the checks would read the old entries.
    ASSERT_TRUE(rig.UntilPublished(2));
    EXPECT_TRUE(rig.marketEntries.empty());
    EXPECT_TRUE(manager.GetProductEntries().empty());
    EXPECT_FALSE(manager.IsStoreAvailable());
    EXPECT_EQ(rig.store.Refreshes(), 2) << "each refresh confirms the configuration again";
}

TEST(PurchaseManager, TheOfflineCatalogueStandsInOnlyWhileNoProductsAreKnown) {
    // The list stands under "prices" here, where an online catalogue has "items", and the word
    // occurs again as the value of "note". Both spots are there to exercise the renaming that
    // makes the text readable as a catalogue.
    const std::string offline = R"({"prices":[)" + Item("off", 7, "0.99") + R"(],"note":"prices"})";
    {
        SCOPED_TRACE("no online services: the shipped catalogue, its first \"prices\" only renamed");
        Rig rig;
        rig.online.ready = false;
        rig.host.offlineCatalogue = [offline] { return offline; };
        game::InAppPurchaseMgr& manager = rig.Start();
        ASSERT_TRUE(rig.UntilPublished());
        ASSERT_EQ(rig.marketEntries.size(), 1u);
        EXPECT_STREQ(manager.GetProductName(0), "Pack off");
        // A tap cannot buy: the store is not there.
        EXPECT_FALSE(manager.StartPurchase(0, 30506));
        EXPECT_TRUE(rig.journal.Has("alert STR_ERROR_NO_INTERNET"));
        EXPECT_TRUE(rig.store.Bought().empty());
    }
    {
        SCOPED_TRACE("a shipped catalogue that gives no pack publishes nothing: the shop keeps its own");
        Rig rig;
        rig.online.ready = false;
        rig.host.offlineCatalogue = [] { return std::string(R"({"prices":[{"item":"rubies"}]})"); };
        game::InAppPurchaseMgr& manager = rig.Start();
        // Something that must not happen cannot be waited for, so the worker gets at least 30 x 5
        // ms and the main thread its updates before the journal is searched. Find() answers -1 for
        // a line that is not there.
        for (int frame = 0; frame < 30; ++frame) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            manager.Update();
        }
        EXPECT_EQ(rig.journal.Find("market"), -1);
        EXPECT_EQ(rig.journal.Find("event 211"), -1);
        EXPECT_FALSE(manager.HasStoreItems());
    }
    {
        SCOPED_TRACE("the network lost after an online catalogue: it stays");
        Rig rig;
        rig.store.SetCatalogue(kCatalogue);
        rig.host.offlineCatalogue = [offline] { return offline; };
        game::InAppPurchaseMgr& manager = rig.Start();
        ASSERT_TRUE(rig.UntilPublished());
        rig.network = false;
        ASSERT_TRUE(rig.Until([&rig] { return rig.journal.Lines().size() > 0 && !rig.network; }));
        // At least 250 ms without a network, time for the worker to look again and, if it wrongly
        // took the offline text, for the update to publish it. One pack named "Pack off" would
        // then replace the three entries checked below.
        for (int frame = 0; frame < 50; ++frame) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            manager.Update();
        }
        EXPECT_STREQ(manager.GetProductName(0), "Ruby pouch");
        EXPECT_EQ(rig.marketEntries.size(), 3u);
    }
}

// On a clock that advances by frames the worker runs a step a frame, which
// the frame driver waits for: its steps never follow the real clock.
TEST(PurchaseManager, OnAFrameSteppedClockTheWorkerRunsOneStepAFrameAndHoldsTheFrameUntilItEnds) {
    const auto deadline = [] { return std::chrono::steady_clock::now() + std::chrono::seconds(30); };
    // Unlike Rig::Until this runs no frames, which matters because the test counts them itself.
    // The end is fixed once on entry, and the condition is looked at a last time after it so that
    // a late success still counts.
    const auto until = [&deadline](const std::function<bool()>& done) {
        for (const auto end = deadline(); std::chrono::steady_clock::now() < end;) {
            if (done()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return done();
    };
    // A patience far past the test's deadlines: a step can only come with a frame.
    constexpr std::chrono::milliseconds kPatience{60000};
    // The two places where the worker can pause. With no network a step ends early and the worker
    // sleeps out its period; with a network it goes on to wait for the store and stays there.
    struct Case {
        const char* name;
        bool network;  // true: the worker pauses in its wait for the store, which
                       // the frames never bring up (no Update)
    };
    for (const Case& c : {Case{"the worker's period", false}, Case{"its wait for the store", true}}) {
        SCOPED_TRACE(c.name);
        // Declared outside the inner block because the worker is stopped when the Rig goes, and
        // until then it still reaches this object through the frame hooks. The check after the
        // block also needs it alive.
        ovwebtools::RequestsInFlight inFlight;
        std::atomic<int> looks{0};
        {
            Rig rig;
            std::atomic<bool> networkUp{c.network};
            // Counting the looks at the network counts the worker's steps, since a step without a
            // network looks once.
            rig.host.networkAvailable = [&] {
                ++looks;
                return networkUp.load();
            };
            // Whatever length is asked for, the ordinary sleep lasts about a millisecond, so a
            // worker that used it in place of the frame wait would run through many steps and show
            // up in the count.
            rig.host.sleep = [](int) { std::this_thread::sleep_for(std::chrono::milliseconds(1)); };
            // The requested length is ignored: the pause ends with a frame or with the stop. Of
            // the other two hooks, one wakes a worker paused here when it is told to stop and the
            // other takes it out of the frame count as it leaves.
            rig.host.frameSleep = [&](int, const std::function<bool()>& stopped) {
                inFlight.AwaitFrame(kPatience, stopped);
            };
            rig.host.frameWake = [&] { inFlight.WakeStopped(); };
            rig.host.frameLeave = [&] { inFlight.LeaveFrames(); };
            rig.Start();
            // The counting may start only once the worker is in its first frame wait; before that
            // its opening step could fall between the two readings of `looks` and be taken for a
            // frame's.
            ASSERT_TRUE(until([&] { return inFlight.WaitingForFrames() == 1; }))
                << "never waited for a frame";
            for (int frame = 0; frame < 3; ++frame) {
                // Read before the frame is let go, as the worker may look at the network as soon
                // as it advances.
                const int before = looks.load();
                inFlight.FrameAdvanced();
                // The frame's turn holds the clock until the worker waits again.
                inFlight.WaitForAnswers();
                // Back to one waiter: the worker has finished this frame's turn and is ready for
                // the next, in both cases.
                EXPECT_EQ(inFlight.WaitingForFrames(), 1) << "frame " << frame;
                // A step that ends without a network brings one new look. In the wait for the
                // store the frame only wakes the worker to check the store again, so the same step
                // goes on and the count stands still.
                if (!c.network)
                    EXPECT_EQ(looks.load(), before + 1) << "one step a frame, frame " << frame;
                else
                    EXPECT_EQ(looks.load(), before) << "still waiting for the store, frame " << frame;
            }
            // A frame's turn the worker took when it stops ends with it.
            inFlight.FrameAdvanced();
        }
        // A turn left outstanding by the stopped worker would keep the next WaitForAnswers()
        // waiting for a thread that is gone.
        EXPECT_EQ(inFlight.Outstanding(), 0) << "the stopped worker still holds the clock";
    }
}

// The first row has 1700003600 - 1700000000 = 3600 seconds left. The second sets the server's time
// exactly to the end, so the boundary itself already counts as past.
TEST(PurchaseManager, ThePromotionsTimeLeftIsEmptyForAPastOrMissingEnd) {
    const struct {
        const char* what;
        std::string promotion;
        std::int64_t now;
        std::string left;
    } cases[] = {
        // 2023-11-14 23:13:20 is 1700003600.
        {"an hour left", R"("promotion":{"end_date":"2023-11-14 23:13:20","description":"x"},)", 1700000000,
         ::FormatClock(3600)},
        {"past", R"("promotion":{"end_date":"2023-11-14 23:13:20","description":"x"},)", 1700003600, ""},
        {"no end date", R"("promotion":{"description":"x"},)", 1700000000, ""},
        {"no promotion", "", 1700000000, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Rig rig;
        rig.serverNow = c.now;
        // Built directly instead of through Rig::Start(): the parse alone must be enough for the
        // promotion queries, with no publication in between.
        game::InAppPurchaseMgr manager(rig.store, rig.online, rig.host);
        // Each promotion text ends in its own comma, so it can be put before "items", and an empty
        // one still leaves valid JSON.
        ASSERT_TRUE(manager.ParseCatalogue("{" + c.promotion + R"("items":[)" + Item("a", 1, "1") + "]}"));
        EXPECT_EQ(manager.GetPromotionTimeLeft(), c.left);
        std::string name, remaining;
        // Whether there is a promotion and whether it has time left are separate answers: a past
        // one, or one without an end date, is still reported, with an empty remaining time.
        EXPECT_EQ(manager.GetPromotion(name, remaining), !c.promotion.empty());
        EXPECT_EQ(remaining, c.left);
    }
}

// Three visible packs: one without an icon, one whose icon path climbs out of the cache folder and
// one with an ordinary name. The last goes through a failed download, the wait, a successful retry
// and a refresh that uses the cached file.
TEST(PurchaseManager, IconsAreCachedRefusedOutsideTheFolderAndTriedAgainAfterAWait) {
    Rig rig;
    const std::string outside = rig.cache.Path() + "/../x.png";
    // A file left by an earlier run would make the later check fail for no reason of this run.
    std::filesystem::remove(outside);
    // replace(1, 0, ...) removes nothing and inserts right after the opening brace, so the icon
    // becomes the product's first field; that is why the inserted text ends in a comma.
    rig.store.SetCatalogue(R"({"items":[)" + Item("a", 1, "1", "") + "," +
                           Item("b", 2, "2").replace(1, 0, R"("icon":"../x.png",)") + "," +
                           Item("c", 3, "3").replace(1, 0, R"("icon":"c.png",)") + "]}");
    game::InAppPurchaseMgr& manager = rig.Start();
    ASSERT_TRUE(rig.UntilPublished());
    EXPECT_EQ(rig.journal.Find("asset ../x.png"), -1) << "never asked for";
    EXPECT_FALSE(std::filesystem::exists(outside));
    // Counts requests for this one icon by exact journal line, each matching comparison adding 1.
    const auto asked = [&rig] {
        int n = 0;
        for (const std::string& line : rig.journal.Lines()) n += line == "asset c.png";
        return n;
    };
    // No asset has been set for c.png yet, so this first request comes back empty-handed.
    EXPECT_EQ(asked(), 1) << "the download failed";
    EXPECT_EQ(manager.GetProductEntries().size(), 3u) << "published without the icon";

    // Not again before 60 s; then once, and it is cached.
    rig.now += 59;
    for (int frame = 0; frame < 30; ++frame) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        manager.Update();
    }
    EXPECT_EQ(asked(), 1);
    rig.online.SetAsset("c.png", "not a picture");
    rig.now += 1;
    // Asking is the worker's part and publishing the main thread's, so the retry is awaited in two
    // stages. The second publication is the one the arrived icon causes.
    ASSERT_TRUE(rig.Until([&asked] { return asked() == 2; }));
    ASSERT_TRUE(rig.UntilPublished(2));
    // The bytes are cached exactly as downloaded, before anything decides whether they are a
    // picture.
    std::ifstream cached(rig.cache.Path() + "/c.png", std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(cached), {}), "not a picture");
    // With no hidden pack in this catalogue, entry 2 is also product 2, the one with c.png.
    EXPECT_EQ(rig.marketEntries[2]->GetIconTexture(), nullptr) << "bytes that are no image show no icon";
    // Cached: a refresh asks for it no more.
    manager.RequestRefresh();
    // The count is read after the refresh has been published, when a repeated request would
    // already be in the journal.
    ASSERT_TRUE(rig.UntilPublished(3));
    EXPECT_EQ(asked(), 2);
}

// The purchase flow: each row a fresh manager with the catalogue published.
struct Flow {
    // The rig comes first as the manager works on its store, services and host; `manager` merely
    // points at what Start() returned and owns nothing.
    Rig rig;
    game::InAppPurchaseMgr* manager = nullptr;
    Flow() {
        rig.store.SetCatalogue(kCatalogue);
        manager = &rig.Start();
        // A constructor cannot use the ASSERT macros, which return from the function, so a failed
        // publication is recorded here and the row still runs.
        EXPECT_TRUE(rig.UntilPublished());
    }
    // Finishes `transaction` in the store and runs frames until `done`.
    bool Deliver(const std::string& transaction, const std::function<bool()>& done) {
        // Finish() puts the transaction into the store as pending; the worker takes it from there
        // while the frames run by Until() do the main thread's share.
        rig.store.Finish(transaction);
        return rig.Until(done);
    }
};

// Rows follow a purchase through refusal, credit, save and completion. An ASSERT inside a row
// leaves just that row's function, so the remaining rows still run.
TEST(PurchaseManager, ThePurchaseFlow) {
    const std::string sale =
        Item("sale", 50, "1.99", R"(,"replaced_price":2.99,"replaced_display_price":"$2.99")");
    const struct {
        const char* what;
        std::function<void(Flow&)> run;
    } cases[] = {
        {"refused buys show the one message",
         [](Flow& f) {
             // Four refusals for different causes: the store not initialized, position 4 past the
             // last product 3, position -1, and the store's own refusal. Each gives one alert,
             // hence the count of 4 below.
             f.rig.store.Uninitialize();
             EXPECT_FALSE(f.manager->Buy(0));
             f.rig.store.Initialize({});
             EXPECT_FALSE(f.manager->Buy(4)) << "out of range";
             EXPECT_FALSE(f.manager->StartPurchase(-1, 1));
             f.rig.store.refuseBuys = true;
             EXPECT_FALSE(f.manager->Buy(0)) << "the store refused";
             int alerts = 0;
             for (const std::string& line : f.rig.journal.Lines())
                 alerts += line == "alert STR_ERROR_NO_INTERNET";
             EXPECT_EQ(alerts, 4);
             EXPECT_TRUE(f.rig.store.Bought().empty());
             EXPECT_FALSE(f.manager->IsPurchaseInProgress());
         }},
        {"a buy while a refresh runs is refused",
         [](Flow& f) {
             f.rig.store.SetCatalogue("");  // the next confirmation fails: the refresh stays under way
             f.manager->RequestRefresh();
             ASSERT_TRUE(f.rig.Until([&f] { return f.manager->IsBusy(); }));
             EXPECT_FALSE(f.manager->Buy(0));
             EXPECT_TRUE(f.rig.journal.Has("alert STR_ERROR_NO_INTERNET"));
         }},
        {"a buy by entry id works once the catalogue is published",
         [](Flow& f) {
             EXPECT_TRUE(f.manager->BuyByEntryId("sale"));
             ASSERT_EQ(f.rig.store.Bought().size(), 1u);
             // The store is given the product's catalogue record, not just its id, and the user
             // data names the default place of purchase.
             EXPECT_NE(f.rig.store.Bought()[0].find(R"("entry_id":"sale")"), std::string::npos);
             EXPECT_EQ(f.rig.store.userDataGiven, R"({"location":"iap_menu"})");
             EXPECT_TRUE(f.manager->IsPurchaseInProgress());
             EXPECT_FALSE(f.manager->BuyByEntryId("none")) << "no such entry: nothing";
             EXPECT_EQ(f.rig.store.Bought().size(), 1u);
         }},
        {"a paid purchase is credited, saved, tracked and completed after the save",
         [sale](Flow& f) {
             ASSERT_TRUE(f.manager->Buy(2));
             ASSERT_TRUE(f.Deliver(Transaction(1, "t-1", sale),
                                   [&f] { return f.rig.journal.Find("complete") >= 0; }));
             // The rig's player starts with 40 rubies, as the rows that credit nothing show; the
             // sack adds 50.
             EXPECT_EQ(f.rig.balance, 90);
             // The save must come first: once the store has been told that a purchase is complete,
             // a credit that was never saved could not be restored from it.
             EXPECT_LT(f.rig.journal.Find("saved"), f.rig.journal.Find("complete"));
             ASSERT_EQ(f.rig.events.size(), 1u);
             // The event carries the balance after the credit (90) and the regular price "2.99",
             // not the 1.99 paid. The sixth value is the place of purchase, here the one a plain
             // Buy() uses.
             EXPECT_EQ(f.rig.events[0].first, 13039);
             EXPECT_EQ(f.rig.events[0].second,
                       (std::vector<game::TrackingValue>{90, std::string("sale"), std::string("2.99"),
                                                         std::string("sale"), 1, 25084, 50, 7}));
             EXPECT_TRUE(
                 f.rig.journal.Has(R"(pointcut purchase {"item":"rubies","quantity":50,"store":"online"})"));
             EXPECT_TRUE(f.rig.journal.Has("alert You bought Pack sale!"));
             // The purchase stays in progress until the main thread has caught up with the
             // completion, so this takes further frames.
             ASSERT_TRUE(f.rig.Until([&f] { return !f.manager->IsPurchaseInProgress(); }));
         }},
        {"the same transaction again is completed with nothing credited",
         [](Flow& f) {
             // Marks the transaction id as credited before it is delivered, as after a run that
             // saved the credit but did not get to complete it. Completing it now clears it from
             // the store without paying twice.
             f.rig.credited.insert("t-2");
             ASSERT_TRUE(f.Deliver(Transaction(1, "t-2", Item("small", 10, "0.99")),
                                   [&f] { return f.rig.journal.Find("complete") >= 0; }));
             EXPECT_EQ(f.rig.balance, 40);
             EXPECT_TRUE(f.rig.events.empty());
         }},
        {"a pack no longer in the catalogue credits its own quantity",
         [](Flow& f) {
             // The entry id matches no catalogue product, so the quantity in the transaction's own
             // record is used: 40 + 999 = 1039.
             ASSERT_TRUE(f.Deliver(Transaction(1, "t-3", Item("gone", 999, "9.99")),
                                   [&f] { return f.rig.journal.Find("complete") >= 0; }));
             EXPECT_EQ(f.rig.balance, 40 + 999);
         }},
        {"a transaction without its product record credits the catalogue's pack the store sold",
         [](Flow& f) {
             // With no "item" object the pack is found by its store id, pack_small, in the
             // catalogue. "quantity" then counts packs, not rubies: 2 packs of 10 credit 20 and
             // the balance becomes 60.
             ASSERT_TRUE(f.Deliver(
                 R"({"transaction_state":1,"transaction_identifier":"t-11","item_id":"pack_small","quantity":2})",
                 [&f] { return f.rig.journal.Find("complete") >= 0; }));
             EXPECT_EQ(f.rig.balance, 40 + 2 * 10);
             EXPECT_TRUE(f.rig.journal.Has("credit 20 t-11"));
         }},
        {"a purchase whose save failed is not completed",
         [](Flow& f) {
             f.rig.saves = false;
             f.rig.store.Finish(Transaction(1, "t-4", Item("small", 10, "0.99")));
             // Waits for the credit first, so that the missing completion is due to the failed
             // save and not to a transaction still unread.
             ASSERT_TRUE(f.rig.Until([&f] { return f.rig.journal.Find("credit") >= 0; }));
             for (int frame = 0; frame < 30; ++frame) {
                 std::this_thread::sleep_for(std::chrono::milliseconds(5));
                 f.manager->Update();
             }
             EXPECT_EQ(f.rig.journal.Find("complete"), -1);
         }},
        {"state -1 is handed back to the store",
         [](Flow& f) {
             const std::string t = Transaction(-1, "t-5", Item("small", 10, "0.99"));
             ASSERT_TRUE(f.Deliver(t, [&f] { return f.rig.journal.Find("reprocess") >= 0; }));
             // The store gets back the same text it handed out, unchanged.
             EXPECT_TRUE(f.rig.journal.Has("reprocess " + t));
             EXPECT_EQ(f.rig.journal.Find("complete"), -1);
             EXPECT_EQ(f.rig.balance, 40);
         }},
        {"an error shows its message and is completed",
         [](Flow& f) {
             const std::string t =
                 Transaction(-3, "t-6", Item("small", 10, "0.99"), 5, "The receipt was used");
             ASSERT_TRUE(f.Deliver(t, [&f] { return f.rig.journal.Has("alert The receipt was used"); }));
             ASSERT_TRUE(f.rig.Until([&f, t] { return f.rig.journal.Has("complete " + t); }));
             EXPECT_EQ(f.rig.balance, 40);
         }},
        {"an error without a message and state 0 complete silently",
         [](Flow& f) {
             const std::string a = Transaction(-3, "t-7", Item("small", 10, "0.99"), 5);
             const std::string b = Transaction(0, "t-8", Item("small", 10, "0.99"));
             // Both are queued before any frame runs, and the wait is for the second alone. The
             // first is then checked without waiting, which relies on the transactions being
             // handled in the order they finished.
             f.rig.store.Finish(a);
             ASSERT_TRUE(f.Deliver(b, [&f, b] { return f.rig.journal.Has("complete " + b); }));
             EXPECT_TRUE(f.rig.journal.Has("complete " + a));
             EXPECT_EQ(f.rig.journal.Find("alert"), -1);
             EXPECT_EQ(f.rig.balance, 40);
         }},
        {"a transaction that does not read is neither completed nor handed back",
         [](Flow& f) {
             // Neither a product record nor an item_id: the text is valid JSON but does not say
             // what was bought. The second text fails already at the parse.
             f.rig.store.Finish(R"({"transaction_state":1,"transaction_identifier":"t-9"})");
             f.rig.store.Finish("not json");
             // An empty queue just means that both were taken; the frames after it leave time for
             // a completion or a hand-back to appear.
             ASSERT_TRUE(f.rig.Until([&f] { return !f.rig.store.HasPendingTransaction(); }));
             for (int frame = 0; frame < 30; ++frame) {
                 std::this_thread::sleep_for(std::chrono::milliseconds(5));
                 f.manager->Update();
             }
             EXPECT_EQ(f.rig.journal.Find("complete"), -1);
             EXPECT_EQ(f.rig.journal.Find("reprocess"), -1);
             EXPECT_EQ(f.rig.balance, 40);
         }},
        {"the location set for the purchase is reported",
         [](Flow& f) {
             ASSERT_TRUE(f.manager->StartPurchase(0, 48958));
             ASSERT_TRUE(f.Deliver(Transaction(1, "t-10", Item("small", 10, "0.99")),
                                   [&f] { return !f.rig.events.empty(); }));
             // Tracking values compare by type as well as content, so the location must arrive as
             // a number and the entry id as a string.
             EXPECT_EQ(f.rig.events[0].second[5], game::TrackingValue(48958));
             EXPECT_EQ(f.rig.events[0].second[1], game::TrackingValue(std::string("small")));
         }},
    };
    // A fresh Flow for each row, so balance, journal, credited ids and the store's queue never
    // carry over.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Flow flow;
        c.run(flow);
    }
}

}  // namespace
