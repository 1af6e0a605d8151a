// The partner catalogue's items, their list, the promotion and the
// transaction record with its bought item.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "iap/StoreItem.h"
#include "iap/StoreTransactionInfoCRM.h"
#include "iap/tests/TestSupport.h"

namespace {

using iap::Code;
using iap_test::LogCapture;

// It has no replaced price, so an item with this method alone is not discounted.
constexpr const char* kMethod =
    R"({"type":"ios","name":"apple","currency":"USD","currency_symbol":"$","price":1.5,"display_price":"$1.50"})";
// The price falls from 2 to 1, which is a discount of 50 percent.
constexpr const char* kDiscountedMethod =
    R"({"type":"ios","name":"apple","currency":"USD","currency_symbol":"$","price":1,"display_price":"$1",)"
    R"("replaced_price":2,"replaced_display_price":"$2"})";

// An item with the members every valid one needs and `members` added.
std::string Item(const std::string& members, const char* method = kMethod) {
    // The members are spliced in as raw JSON after a comma, so they must be non-empty and have no
    // comma at either end. Being raw, they can also carry values of the wrong type.
    return std::string(R"({"item":"gems","name":"Gems","description":"A pile","billing_methods":[)") +
           method + "]," + members + "}";
}

// The logged step is the text of the reading expression itself, so renaming a field or rewording
// that expression changes the expected line. The parts are joined as adjacent literals: both
// arguments must be string literals, not variables.
#define ITEM_STEP(member, field)                                                                     \
    "StoreItemCRM parse failed [0x80000002] on : reader >> ovwebtools::JsonReader::ByName(\"" member \
    "\", " field ")\n"

// The fields from entryId on are compared only when the code is kOk; rows that fail just fill them
// with null and zero.
struct ItemCase {
    const char* name;
    const char* folder;
    std::string json;
    Code code;
    // Null demands an empty log, which is how the rows that fail silently are told from those that
    // name their step.
    const char* log;       // the one log line, or null
    const char* entryId;   // when read: the entry id
    const char* iconPath;  // when read: null for none
    bool hidden;
    int bonus;
    double bonusPercent;
};

// The rows run in order and share the counter of generated ids, so the two without an entry id
// must stay first and second. A new row that succeeds without an entry id would take the next
// count.
TEST(StoreItem, ReadEntryIdsHiddenQuantitiesAndIcons) {
    // The counter outlives the items and may have been advanced by another test, so it is set to 0
    // for the expected Gems_0.
    iap::StoreItemCRM::SetGeneratedIdCounter(0);
    const ItemCase cases[] = {
        {"no entry id: name, _ and the counter", "", Item(R"("quantity":100)"), iap::kOk, nullptr, "Gems_0",
         nullptr, false, 0, 0.0},
        {"the next one takes the next count", "", Item(R"("quantity":100)"), iap::kOk, nullptr, "Gems_1",
         nullptr, false, 0, 0.0},
        {"an empty entry id is refused", "", Item(R"("quantity":100,"entry_id":"")"), iap::kBadArgument,
         nullptr, nullptr, nullptr, false, 0, 0.0},
        {"a text true does not hide", "", Item(R"("quantity":1,"entry_id":"e","hidden":"true")"), iap::kOk,
         nullptr, "e", nullptr, false, 0, 0.0},
        {"a 1 does not hide", "", Item(R"("quantity":1,"entry_id":"e","hidden":1)"), iap::kOk, nullptr, "e",
         nullptr, false, 0, 0.0},
        {"only true hides", "", Item(R"("quantity":1,"entry_id":"e","hidden":true)"), iap::kOk, nullptr, "e",
         nullptr, true, 0, 0.0},
        {"a quantity text fails with its step", "", Item(R"("quantity":"100","entry_id":"e")"),
         iap::kBadArgument, ITEM_STEP("quantity", "m_quantity"), nullptr, nullptr, false, 0, 0.0},
        {"quantity 0 fails silently", "", Item(R"("quantity":0,"entry_id":"e")"), iap::kBadArgument, nullptr,
         nullptr, nullptr, false, 0, 0.0},
        {"a replaced quantity equal to the quantity: no bonus", "",
         Item(R"("quantity":100,"replaced_quantity":100,"entry_id":"e")"), iap::kOk, nullptr, "e", nullptr,
         false, 0, 0.0},
        {"a replaced quantity above the quantity: no bonus", "",
         Item(R"("quantity":100,"replaced_quantity":150,"entry_id":"e")"), iap::kOk, nullptr, "e", nullptr,
         false, 0, 0.0},
        {"120 for 100: a bonus of 20, 20 percent", "",
         Item(R"("quantity":120,"replaced_quantity":100,"entry_id":"e")"), iap::kOk, nullptr, "e", nullptr,
         false, 20, 20.0},
        {"a replaced quantity 0 fails silently", "",
         Item(R"("quantity":120,"replaced_quantity":0,"entry_id":"e")"), iap::kBadArgument, nullptr, nullptr,
         nullptr, false, 0, 0.0},
        {"the unavailable icon leaves the path empty", "cache/",
         Item(R"("quantity":1,"entry_id":"e","icon":"icon_not_available.jpg")"), iap::kOk, nullptr, "e",
         nullptr, false, 0, 0.0},
        {"an empty folder leaves every path empty", "",
         Item(R"("quantity":1,"entry_id":"e","icon":"gem.png")"), iap::kOk, nullptr, "e", nullptr, false, 0,
         0.0},
        {"an icon joins the folder", "cache/", Item(R"("quantity":1,"entry_id":"e","icon":"gem_2-b.PNG")"),
         iap::kOk, nullptr, "e", "cache/gem_2-b.PNG", false, 0, 0.0},
        {"no icon: the folder itself", "cache/", Item(R"("quantity":1,"entry_id":"e")"), iap::kOk, nullptr,
         "e", "cache/", false, 0, 0.0},
        {"an icon climbing out of the folder reads as none", "cache/",
         Item(R"("quantity":1,"entry_id":"e","icon":"../x.png")"), iap::kOk,
         "StoreItemCRM icon [../x.png] refused: not a plain file name", "e", "cache/", false, 0, 0.0},
        {"an icon in a sub-folder reads as none", "cache/",
         Item(R"("quantity":1,"entry_id":"e","icon":"a/b.png")"), iap::kOk,
         "StoreItemCRM icon [a/b.png] refused: not a plain file name", "e", "cache/", false, 0, 0.0},
        {"an empty icon reads as none", "cache/", Item(R"("quantity":1,"entry_id":"e","icon":"")"), iap::kOk,
         "StoreItemCRM icon [] refused: not a plain file name", "e", "cache/", false, 0, 0.0},
        {"a numeric icon fails with its step", "cache/", Item(R"("quantity":1,"entry_id":"e","icon":7)"),
         iap::kBadArgument, ITEM_STEP("icon", "m_icon"), nullptr, nullptr, false, 0, 0.0},
        {"an extra null member is refused", "", Item(R"("quantity":1,"entry_id":"e","tag":null)"),
         iap::kBadArgument,
         "StoreItemCRM parse failed [0x80000002] on : reader >> ovwebtools::ExcludeItems(excludeMembers, "
         "m_extendedFields)\n",
         nullptr, nullptr, false, 0, 0.0},
        {"no billing methods", "", R"({"item":"gems","name":"Gems","description":"A pile","quantity":1})",
         iap::kBadArgument, ITEM_STEP("billing_methods", "m_billingMethodArray"), nullptr, nullptr, false, 0,
         0.0},
        {"an empty billing list fails silently", "",
         R"({"item":"gems","name":"Gems","description":"A pile","quantity":1,"billing_methods":[]})",
         iap::kBadArgument, nullptr, nullptr, nullptr, false, 0, 0.0},
        {"an empty locale fails silently", "", Item(R"("quantity":1,"entry_id":"e","locale":"")"),
         iap::kBadArgument, nullptr, nullptr, nullptr, false, 0, 0.0},
    };
    for (const ItemCase& c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture log;
        iap::StoreItemCRM item;
        // With an empty folder the path is null whatever the icon. With a folder set, an item
        // whose icon is absent or refused gets the folder itself as its path.
        item.SetIconFolder(c.folder);
        ASSERT_EQ(item.read(ovwebtools::JsonReader(c.json)), c.code) << c.json;
        if (c.log != nullptr) {
            // The whole captured log is compared, so a second line fails the case just as a wrong
            // one does.
            EXPECT_EQ(log.Texts(), std::vector<std::string>{c.log});
        } else {
            EXPECT_TRUE(log.Lines().empty());
        }
        if (c.code != iap::kOk) continue;
        EXPECT_STREQ(item.GetEntryId(), c.entryId);
        // This comparison takes two null pointers as equal but null and an empty string as
        // different, so a null in the table demands a null path.
        EXPECT_STREQ(item.GetIconPath(), c.iconPath);
        EXPECT_EQ(item.IsHidden(), c.hidden);
        EXPECT_EQ(item.GetBonusQuantity(), c.bonus);
        // The percentage is taken from the replaced quantity: 120 for 100 is 20 more, and 20 of
        // 100 is 20 percent. Measured against 120 it would be under 17.
        EXPECT_DOUBLE_EQ(item.GetBonusPercent(), c.bonusPercent);
        EXPECT_EQ(item.HasBonusQuantity(), c.bonus > 0);
    }
}

// The same object is read twice: the first read fills it, so that the second, which fails on a
// locale that is a number, has something to clear.
TEST(StoreItem, AFailedMemberReadClearsTheItem) {
    iap::StoreItemCRM item;
    ASSERT_EQ(item.read(ovwebtools::JsonReader(Item(R"("quantity":5,"entry_id":"e","locale":"fr")"))),
              iap::kOk);
    ASSERT_EQ(item.read(ovwebtools::JsonReader(Item(R"("quantity":5,"locale":3)"))), iap::kBadArgument);
    // Cleared texts read as null, not as empty strings, so callers have to expect null after a
    // failed read.
    EXPECT_EQ(item.GetItem(), nullptr);
    EXPECT_EQ(item.GetName(), nullptr);
    EXPECT_EQ(item.GetQuantity(), 0);
    EXPECT_EQ(item.GetLocale(), nullptr);
    EXPECT_EQ(item.GetBillingMethodCount(), 1u) << "the billing methods stay";
}

TEST(StoreItem, WritesBackWhatItRead) {
    // The names sku, shelf and rank have no field of their own; they are here to show that such
    // members and their types survive the way in and out.
    const std::string json =
        Item(R"("quantity":120,"replaced_quantity":100,"entry_id":"e1","hidden":false,"icon":"g.png",)"
             R"("locale":"fr","sku":"gems.120","shelf":{"row":2}, "rank":3)");
    iap::StoreItemCRM item;
    ASSERT_EQ(item.read(ovwebtools::JsonReader(json)), iap::kOk);
    EXPECT_EQ(item.m_extendedFields.at("shelf").GetText(), R"({"row":2})") << "an object as its JSON text";
    EXPECT_EQ(item.m_extendedFields.count("locale"), 1u)
        << "the locale is kept among the extended fields too";
    // Members come out in alphabetical order, not in the order read. The locale is held twice but
    // written once.
    EXPECT_EQ(
        item.ToString(),
        R"({"billing_methods":[{"currency":"USD","currency_symbol":"$","display_price":"$1.50","name":"apple",)"
        R"("price":1.5,"type":"ios"}],"description":"A pile","entry_id":"e1","hidden":false,"icon":"g.png",)"
        R"("item":"gems","locale":"fr","name":"Gems","quantity":120,"rank":3,"replaced_quantity":100,)"
        R"("shelf":{"row":2},"sku":"gems.120"})");
    EXPECT_STREQ(item.GetDisplayPrice(), "$1.50");
    EXPECT_FALSE(item.IsPriceDiscounted());
}

TEST(StoreItem, DumpListsItsMembersThenItsBillingMethods) {
    iap::StoreItemCRM item;
    ASSERT_EQ(
        item.read(ovwebtools::JsonReader(Item(
            R"("entry_id":"e","quantity":120,"replaced_quantity":100,"icon":"g.png","locale":"fr","token":"t")"))),
        iap::kOk);
    // Capturing starts after the read, so the list below is compared with the lines of Dump alone.
    LogCapture log;
    item.Dump();
    // The locale appears both as a member and as an extended field, which makes the extended count
    // 2. The value of token is masked, although the item read it as t. The last block is the
    // billing method, whose price is shown with two decimals.
    const std::vector<std::string> expected = {"======",
                                               "entry_id : e",
                                               "item : gems",
                                               "hidden : 0",
                                               "name : Gems",
                                               "description : A pile",
                                               "icon : g.png",
                                               "quantity : 120",
                                               "replaced_quantity : 100",
                                               "locale : fr",
                                               "== Extended Fields [2]==",
                                               "\tlocale : fr",
                                               "\ttoken : ***",
                                               "======",
                                               "type : ios",
                                               "name : apple",
                                               "currency : USD",
                                               "currency_symbol : $",
                                               "price : 1.50",
                                               "display_price : $1.50",
                                               "display_price ISO : USD1.50",
                                               "== Extended Fields [0]=="};
    EXPECT_EQ(log.Texts(), expected);
}

// Items of the list: item text, quantity, replaced quantity (0: none).
std::string ListOf(const std::vector<std::string>& items) {
    std::string text = R"({"items":[)";
    // The elements are joined as raw text, so null, 7 or an incomplete object can be put in the
    // list as they are.
    for (std::size_t i = 0; i < items.size(); ++i) text += (i > 0 ? "," : "") + items[i];
    return text + "]}";
}

std::string Pack(const char* item, int quantity, int replaced, const char* entry,
                 const char* method = kMethod) {
    std::string members =
        std::string(R"("entry_id":")") + entry + R"(","quantity":)" + std::to_string(quantity);
    // A replaced quantity of 0 is refused by the item, so 0 has to leave the member out instead of
    // writing it.
    if (replaced > 0) members += R"(,"replaced_quantity":)" + std::to_string(replaced);
    std::string json = Item(members, method);
    // Item always writes gems, and this swaps in another name. The first match is the value of the
    // item member, because that one comes first in the text; 6 is the length of gems with its two
    // quotes.
    json.replace(json.find("\"gems\""), 6, std::string("\"") + item + "\"");
    return json;
}

TEST(StoreItemList, ReadsItemsSkipsBadOnesAndSorts) {
    iap::StoreItemCRMArray list;
    list.SetIconFolder("icons/");
    // Seven elements give four items. The null, the object without the needed members and the 7
    // are skipped without failing the list, and the others keep their order: g100, c50, g140,
    // g130.
    const std::string text =
        ListOf({Pack("gems", 100, 0, "g100"), "null", R"({"item":"x"})", "7", Pack("coins", 50, 0, "c50"),
                Pack("gems", 120, 100, "g140"), Pack("gems", 130, 0, "g130")});
    ASSERT_EQ(list.parse(text), iap::kOk);
    ASSERT_EQ(list.size(), 4u);
    EXPECT_STREQ(list.at(0)->GetIconPath(), "icons/") << "the list's folder reaches its items";
    // An index equal to the size gives null, as does an entry id that is not found.
    EXPECT_EQ(list.at(4), nullptr);
    EXPECT_EQ(list.find("nope"), nullptr);
    EXPECT_EQ(list.find(nullptr), nullptr);
    // Given a text, the brackets look an item up by entry id; given a number, as in the loop
    // below, they index.
    EXPECT_EQ(list["c50"], list.at(1));
    EXPECT_TRUE(list.HasAnyOffer()) << "g140 has a bonus";
    // The default order goes by item first, so coins precede gems, then by quantity with the bonus
    // added. The item of 120 for 100 counts as 120 + 20 = 140 and lands after the 130; by quantity
    // alone it would come before.
    list.Sort();
    std::vector<std::string> order;
    for (std::size_t i = 0; i < list.size(); ++i) order.push_back(list[i]->GetEntryId());
    EXPECT_EQ(order, (std::vector<std::string>{"c50", "g100", "g130", "g140"}))
        << "140 counts quantity and bonus";
    // A comparison of one's own replaces the default order entirely: here the bonus no longer
    // counts, and 130 comes before 120.
    list.Sort([](const iap::StoreItemCRM& a, const iap::StoreItemCRM& b) {
        return a.GetQuantity() > b.GetQuantity();
    });
    EXPECT_STREQ(list.at(0)->GetEntryId(), "g130");

    // The code separates the causes: items missing or null is kFailed, while items of another type
    // or broken JSON is kBadArgument. In each of these cases the four items read before remain.
    EXPECT_EQ(list.parse(R"({"other":[]})"), iap::kFailed) << "no items: the list stays";
    EXPECT_EQ(list.parse(R"({"items":null})"), iap::kFailed);
    EXPECT_EQ(list.parse(R"({"items":{"a":1}})"), iap::kBadArgument);
    EXPECT_EQ(list.parse("{\"items\":["), iap::kBadArgument);
    EXPECT_EQ(list.size(), 4u);
    // An array whose elements are all skipped still counts as a good read, so unlike the failures
    // above it does replace the old items, leaving none.
    EXPECT_EQ(list.parse(ListOf({"null", R"({"item":"x"})"})), iap::kOk) << "every element invalid";
    EXPECT_EQ(list.size(), 0u);
}

TEST(StoreItemList, OffersFromDiscountsOrBonuses) {
    iap::StoreItemCRMArray list;
    // A replaced quantity equal to the quantity gives a bonus of 0, so the second pack is no offer
    // either.
    ASSERT_EQ(list.parse(ListOf({Pack("gems", 100, 0, "a"), Pack("coins", 100, 100, "b")})), iap::kOk);
    EXPECT_FALSE(list.HasAnyOffer());
    // There is no replaced quantity in this pack, so the offer can come only from the discounted
    // price.
    ASSERT_EQ(list.parse(ListOf({Pack("gems", 100, 0, "a", kDiscountedMethod)})), iap::kOk);
    EXPECT_TRUE(list.HasAnyOffer());
    EXPECT_TRUE(list.at(0)->IsPriceDiscounted());
    // Measured against the replaced price: from 2 down to 1 saves 1 of 2.
    EXPECT_DOUBLE_EQ(list.at(0)->GetPriceDiscountPercent(), 50.0);
}

// Only a missing, null or unreadable promotion is an error. Inside one, a member that is absent,
// of the wrong type or empty simply reads as null and the code stays kOk.
TEST(StorePromotion, ReadsItsTwoMembers) {
    struct PromotionCase {
        const char* json;
        Code code;
        const char* endDate;
        const char* description;
    };
    const PromotionCase cases[] = {
        {R"({"promotion":{"end_date":"2026-12-31","description":"Winter"}})", iap::kOk, "2026-12-31",
         "Winter"},
        {R"({"promotion":{"description":"Winter"}})", iap::kOk, nullptr, "Winter"},
        {R"({"promotion":{"end_date":3,"description":""}})", iap::kOk, nullptr, nullptr},
        {R"({"items":[]})", iap::kNoPromotion, nullptr, nullptr},
        {R"({"promotion":null})", iap::kNoPromotion, nullptr, nullptr},
        {"not json", iap::kNoPromotion, nullptr, nullptr},
    };
    for (const PromotionCase& c : cases) {
        SCOPED_TRACE(c.json);
        iap::StorePromotionCRM promotion;
        EXPECT_EQ(promotion.parse(c.json), c.code);
        // Null in the table is compared as null, so an empty string in its place would fail.
        EXPECT_STREQ(promotion.GetEndDate(), c.endDate);
        EXPECT_STREQ(promotion.GetDescription(), c.description);
    }
}

TEST(StoreTransaction, CarriesTheBoughtItem) {
    const std::string json =
        R"({"transaction_state":1,"error":0,"error_message":"","receipt_id":"r-9","item":)" +
        Item(R"("quantity":100,"entry_id":"g100")") + "}";
    iap::StoreTransactionInfoCRM record;
    ASSERT_EQ(record.read(ovwebtools::JsonReader(json)), iap::kOk);
    ASSERT_NE(record.GetItem(), nullptr);
    EXPECT_STREQ(record.GetItem()->GetEntryId(), "g100");
    EXPECT_EQ(record.transaction_state, 1);
    // The item has its own place in the record and is kept out of the extended fields, unlike the
    // locale of an item, which is held in both. A member without a field, such as receipt_id, goes
    // there.
    EXPECT_EQ(record.m_extendedFields.count("item"), 0u);
    EXPECT_EQ(record.m_extendedFields.at("receipt_id").GetText(), "r-9");

    std::string text;
    ASSERT_EQ(record.ToString(text), iap::kOk);
    iap::StoreTransactionInfoCRM again;
    ASSERT_EQ(again.read(ovwebtools::JsonReader(text)), iap::kOk) << text;
    std::string twice;
    again.ToString(twice);
    // The first output is compared with the second, not with the input, since writing may order
    // the members differently from the text that was read.
    EXPECT_EQ(twice, text) << "written, read and written again";

    // The bought item is optional: a record without one still reads well and gives null.
    iap::StoreTransactionInfoCRM bare;
    ASSERT_EQ(bare.read(ovwebtools::JsonReader(R"({"transaction_state":2})")), iap::kOk);
    EXPECT_EQ(bare.GetItem(), nullptr);
}

TEST(StoreTransaction, AFailedReadIsLoggedAndClears) {
    // The first record fails on a null among its extra members, the second on an item that lacks
    // the members each item needs. Both carry values that differ from the cleared ones, so the
    // checks below can tell clearing from never having been read.
    const struct {
        std::string json;
        const char* log;
    } cases[] = {
        {R"({"transaction_state":1,"error":5,"process_count":2,"note":null})",
         "StoreTransactionInfoCRM parse failed [0x80000002] on : reader >> "
         "ovwebtools::ExcludeItems(excludedField, "
         "m_extendedFields)\n"},
        {R"({"transaction_state":1,"error":5,"process_count":2,"item":{"item":"gems"}})",
         "StoreTransactionInfoCRM parse failed [0x80000002] on : reader >> "
         "ovwebtools::JsonReader::ByName(\"item\", m_item)\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        LogCapture log;
        iap::StoreTransactionInfoCRM record;
        EXPECT_EQ(record.read(ovwebtools::JsonReader(c.json)), iap::kBadArgument);
        // Only the presence of the record's own line is checked here, not that it is the sole one.
        EXPECT_TRUE(log.Has(c.log));
        // The JSON gave 1 and 5, so -1 and 0 are the values of a cleared record. The process count
        // is not part of the clearing and keeps the 2 it was given.
        EXPECT_EQ(record.transaction_state, -1);
        EXPECT_EQ(record.error, 0);
        EXPECT_EQ(record.process_count, 2u) << "the count stays";
        EXPECT_EQ(record.GetItem(), nullptr);
    }
}

}  // namespace
