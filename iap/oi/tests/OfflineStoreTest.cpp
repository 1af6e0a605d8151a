// The offline catalogue: one table of catalogues with what the store keeps
// and the lines it logs, the accessors the shop reads, the store's life, and
// the sealed file's reading.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "iap/oi/ConfigEnvelope.h"
#include "iap/oi/OfflineStore.h"
#include "webtools/Codecs.h"
#include "webtools/Log.h"

namespace {

using oi::OfflineStore;

// Collects what is logged while it lives. The sink holds `this`, so the object must stay where it
// is, and two must not overlap: the first to be destroyed removes the sink for both.
class LogLines {
public:
    LogLines() {
        // One "|" ends each line, its own line end dropped.
        ovwebtools::SetLogSink([this](int, const std::string& text) {
            // Parse failures are logged with a line end and the store's own lines without;
            // dropping it lets the tables write both kinds alike.
            lines += (!text.empty() && text.back() == '\n' ? text.substr(0, text.size() - 1) : text) + "|";
        });
    }
    ~LogLines() { ovwebtools::SetLogSink({}); }
    std::string lines;
};

// An item whose billing method has `prices` (a JSON array text) and more members.
std::string Item(const std::string& name, const std::string& more = "",
                 const std::string& prices = R"([{"currency": "coins", "price": 12.9}])") {
    // `more` is pasted straight after the quantity, so it must start with its own comma. `prices`
    // sits last in the billing method, so a text that goes on after its array, as in [...],
    // "replaced_price": 7, adds members to the method.
    return R"({"item": ")" + name + R"(", "quantity": 1)" + more +
           R"(, "billing_methods": [{"type": "virtual", "name": "shop", "price": )" + prices + "}]}";
}

std::string Catalogue(const std::vector<std::string>& items) {
    std::string list;
    for (const std::string& item : items) list += (list.empty() ? "" : ",") + item;
    return R"({"prices": [)" + list + "]}";
}

// The items' names and first prices, "name=price/currency" joined by spaces.
std::string Kept(const OfflineStore& store) {
    const oi::StoreOfflineItemArray* items = store.GetItems();
    // Tells a store without collections apart from one whose list is empty.
    if (items == nullptr) return "(none)";
    std::string kept;
    for (std::size_t i = 0; i < items->GetCount(); ++i) {
        const oi::StoreOfflineItem* item = items->GetAt(i);
        // Not checked for null: an item is kept only with at least one billing method, and a
        // method only with at least one price.
        const oi::ItemPriceArray& prices = item->GetBillingMethod(0)->GetPrices();
        // The amount is cut to its whole part and the number of prices follows an x, so one price
        // of 12.9 coins reads "hut=12/coinsx1".
        kept += (kept.empty() ? "" : " ") + std::string(item->GetName()) + "=" +
                std::to_string(static_cast<int>(prices.GetPrice(0))) + "/" + prices.GetCurrency(0) + "x" +
                std::to_string(prices.GetCount());
    }
    return kept;
}

TEST(OfflineStore, WhatEachCatalogueKeeps) {
    // The first price fails on its empty currency, so the rubies move up to index 0 and the count
    // is 1.
    const std::string badPrice = R"([{"currency": "", "price": 3}, {"currency": "rubies", "price": 4}])";
    struct Case {
        const char* name;
        std::string catalogue;
        bool initialized;
        std::string kept;
        std::string log;
    };
    // The expected lines run from the innermost failure outwards. A category entry that is not a
    // text logs its own step and then the item's line, while a quantity of 0 fails a plain check
    // and shows only the item's line. With no "prices" member no item is reached, so just the
    // store's two lines appear.
    const Case cases[] = {
        {"an empty list", R"({"prices": []})", true, "", ""},
        {"two items", Catalogue({Item("hut"), Item("well")}), true, "hut=12/coinsx1 well=12/coinsx1", ""},
        {"a quantity of 0 fails the whole list",
         Catalogue({Item("hut"), R"({"item": "well", "quantity": 0, "billing_methods": []})"}), false, "",
         "StoreOfflineItem parse failed [0x80000002] on : (*it) >> item|"
         "Offline Store failed to parse the items buffer.|Offline Store failed to parse the initial "
         "buffer.|"},
        {"a category as one text keeps none", Catalogue({Item("hut", R"(, "category": "new")")}), true,
         "hut=12/coinsx1", ""},
        {"a category entry not a text", Catalogue({Item("hut", R"(, "category": ["new", 5])")}), false, "",
         "StoreOfflineItem parse failed [0x80000002] on : sub_reader >> "
         "ovwebtools::JsonReader::ByIndex(it.index(), str)|"
         "StoreOfflineItem parse failed [0x80000002] on : (*it) >> item|"
         "Offline Store failed to parse the items buffer.|Offline Store failed to parse the initial "
         "buffer.|"},
        {"a bad price drops itself", Catalogue({Item("hut", "", badPrice)}), true, "hut=4/rubiesx1", ""},
        {"only a bad price drops the item's method and so the item",
         Catalogue({Item("hut", "", R"([{"currency": "", "price": 3}])")}), false, "",
         "StoreOfflineItem parse failed [0x80000002] on : (*it) >> item|"
         "Offline Store failed to parse the items buffer.|Offline Store failed to parse the initial "
         "buffer.|"},
        {"a replaced price that is no list is ignored",
         Catalogue({Item("hut", "", R"([{"currency": "coins", "price": 2}], "replaced_price": 7)")}), true,
         "hut=2/coinsx1", "ItemPrice expected a json array|"},
        {"a null item", R"({"prices": [null]})", false, "",
         "StoreOfflineItem parse failed [0x80000003] on : (*it) >> item|"
         "Offline Store failed to parse the items buffer.|Offline Store failed to parse the initial "
         "buffer.|"},
        {"no prices member", R"({"promotion": {}})", false, "",
         "Offline Store failed to parse the items buffer.|Offline Store failed to parse the initial "
         "buffer.|"},
        {"not JSON", "{", false, "",
         "Offline Store failed to parse the items buffer.|Offline Store failed to parse the initial "
         "buffer.|"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OfflineStore store;
        LogLines log;
        // Initialize returns 0 for the failing rows too; whether the catalogue was taken shows
        // only in IsInitialized.
        EXPECT_EQ(store.Initialize(c.catalogue), 0U);
        EXPECT_EQ(store.IsInitialized(), c.initialized);
        // Failing rows expect an empty list and not "(none)", since the collections exist before
        // the parse starts.
        EXPECT_EQ(Kept(store), c.kept);
        EXPECT_EQ(log.lines, c.log);
    }
}

TEST(OfflineStore, TheShopsAccessors) {
    OfflineStore store;
    // One item that meets both offer rules: a regular quantity of 3 below 5, and one price and one
    // replaced price, both in rubies. Its price of 0.5 is high enough to be read but too low for
    // GetPrice to report.
    const std::string offer =
        R"({"item": "hut", "quantity": 5, "replaced_quantity": 3, "category": ["new", "top10"],
        "billing_methods": [{"type": "v", "name": "n", "price": [{"currency": "rubies", "price": 0.5}],
                             "replaced_price": [{"currency": "rubies", "price": 9}]}]})";
    // Has the name of the first item, to show which one Find picks, and two replaced prices, one
    // too many for HasReplacedPrice.
    const std::string twoReplaced = Item(
        "hut", "",
        R"([{"currency": "coins", "price": 2}], "replaced_price": [{"currency": "coins", "price": 3}, {"currency": "coins", "price": 4}])");
    // "coins" against "Coins": currencies that differ only in case do not match.
    const std::string otherCase =
        Item("well", "",
             R"([{"currency": "coins", "price": 2}], "replaced_price": [{"currency": "Coins", "price": 3}])");
    ASSERT_EQ(store.Initialize(Catalogue({offer, twoReplaced, otherCase})), 0U);
    const oi::StoreOfflineItemArray& items = *store.GetItems();
    const oi::StoreOfflineItem* hut = items.Find("hut");
    ASSERT_EQ(hut, items.GetAt(0)) << "the first of two";
    EXPECT_EQ(hut->GetQuantity(), 5.0);
    EXPECT_EQ(hut->GetRegularQuantity(), 3.0);
    EXPECT_TRUE(hut->HasBonusQuantity());
    ASSERT_EQ(hut->GetCategoryCount(), 2U);
    EXPECT_EQ(hut->GetCategory(1), "top10");
    const oi::BillingMethod* method = hut->GetBillingMethod(0);
    ASSERT_NE(method, nullptr);
    EXPECT_EQ(hut->GetBillingMethod(1), nullptr);
    EXPECT_EQ(oi::StoreOfflineItem::GetPrices(*method).GetPrice(0), 0.0) << "a whole part below 1";
    EXPECT_EQ(oi::StoreOfflineItem::GetReplacedPrices(*method).GetPrice(0), 9.0);
    // Index 1 is past the single price, and the list answers null instead of reading on.
    EXPECT_EQ(oi::StoreOfflineItem::GetPrices(*method).GetCurrency(1), nullptr);
    EXPECT_TRUE(oi::StoreOfflineItem::HasReplacedPrice(*method));
    EXPECT_FALSE(oi::StoreOfflineItem::HasReplacedPrice(*items.GetAt(1)->GetBillingMethod(0)));
    EXPECT_FALSE(oi::StoreOfflineItem::HasReplacedPrice(*items.Find("well")->GetBillingMethod(0)));
    // This item leaves out replaced_quantity, and an unset regular quantity is never a bonus.
    EXPECT_FALSE(items.GetAt(1)->HasBonusQuantity());
    EXPECT_EQ(items.Find(nullptr), nullptr);
    EXPECT_EQ(items.Find("Hut"), nullptr);
    // The first item alone makes this true; neither of the others has an offer.
    EXPECT_TRUE(items.HasAnyOffer());
}

TEST(OfflineStore, InitializeUpdateAndDestroy) {
    LogLines log;
    // Works on the process's store, so it counts on no other test having left one behind, and it
    // destroys its own at the end.
    OfflineStore* store = OfflineStore::GetInstance();
    ASSERT_EQ(store->Initialize(Catalogue({Item("hut")})), 0U);
    // Refused before anything is read: "hut" stays, and the one log line is the refusal.
    EXPECT_EQ(store->Initialize(Catalogue({Item("well")})), 0x80000003U);
    EXPECT_EQ(log.lines, "Offline Store is already initialized.|");
    EXPECT_EQ(Kept(*store), "hut=12/coinsx1");
    // Update: not JSON keeps the old catalogue; no prices keeps the items; a good one replaces them.
    EXPECT_NE(store->Update("{"), 0U);
    EXPECT_EQ(Kept(*store), "hut=12/coinsx1");
    // Valid JSON, so it gets past Update's first parse and fails on the missing "prices", which is
    // looked for before the old items are cleared.
    EXPECT_EQ(store->Update(R"({"other": 1})"), OfflineStore::kUpdateFailed);
    EXPECT_EQ(Kept(*store), "hut=12/coinsx1");
    EXPECT_EQ(store->Update(Catalogue({Item("well")}) + " "), 0U);
    EXPECT_EQ(Kept(*store), "well=12/coinsx1");
    // The flag was set by Initialize; neither the failed updates nor the good one changes it.
    EXPECT_TRUE(store->IsInitialized());
    EXPECT_EQ(OfflineStore::Destroy(), 1);
    // The second call finds no store. From the first one on, `store` points to a destroyed object
    // and must not be used.
    EXPECT_EQ(OfflineStore::Destroy(), 0);
    // Asking for the instance makes a new, empty store, which is why one more Destroy is needed
    // below.
    EXPECT_FALSE(OfflineStore::GetInstance()->IsInitialized());
    EXPECT_EQ(OfflineStore::GetInstance()->GetItems(), nullptr);
    OfflineStore::Destroy();
}

TEST(OfflineStore, DecryptBuffer) {
    const iap::EnvelopeKey key = iap::DefaultEnvelopeKey();
    std::string sealed;
    ASSERT_EQ(iap::SealEnvelope(R"({"offline_store": {}})", key, sealed), 0);
    char* text = nullptr;
    // A value the call cannot leave by chance, so both the 21 here and the 0 of the failing cases
    // must have been written.
    std::size_t length = 99;
    ASSERT_EQ(OfflineStore::DecryptBuffer(sealed.data(), sealed.size(), &text, &length, key.data()), 0U);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(length, 21U);
    EXPECT_STREQ(text, R"({"offline_store": {}})");
    // The block comes from calloc, so it goes back through free and not delete.
    std::free(text);

    // A length word far past the buffer: refused, nothing read past it (ASan
    // would see it), the text left and the length 0.
    std::vector<unsigned char> plain(40, 0);
    // Lowest byte first these four make 0x7FFFFFF0, the largest positive signed 32-bit number less
    // 15. Adding the 36 bytes of length word and digest would overflow a signed sum.
    plain[0] = 0xF0;
    plain[1] = 0xFF;
    plain[2] = 0xFF;
    plain[3] = 0x7F;
    // Enciphered with the right key, so that opening gets as far as the forged length and does not
    // stop at scrambled text.
    ovwebtools::XxteaEncrypt(plain.data(), plain.size(), plain.data(), plain.size(), key.data());
    struct Case {
        const char* name;
        std::string bytes;
        std::string log;
    };
    std::string changed = sealed;
    changed[9] ^= 4;
    // Ten bytes are not whole words and are refused before anything is deciphered, so no line is
    // logged; the other two count as tampered and log one.
    const Case cases[] = {
        {"ten bytes", std::string(10, 'a'), ""},
        {"a length past the buffer", std::string(plain.begin(), plain.end()), "The data was Tempered !|"},
        {"a changed byte", changed, "The data was Tempered !|"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LogLines log;
        char* untouched = nullptr;
        // Set back each round, since the case before left it at 0.
        length = 99;
        EXPECT_EQ(
            OfflineStore::DecryptBuffer(c.bytes.data(), c.bytes.size(), &untouched, &length, key.data()),
            OfflineStore::kFailed);
        EXPECT_EQ(untouched, nullptr);
        EXPECT_EQ(length, 0U);
        EXPECT_EQ(log.lines, c.log);
    }
}

}  // namespace
