// Loading the price table from the base data and from content packs: the
// first entry of an id stays, the count, a missing file, and the pack tag
// each entry gets from the source it came from.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/onlinecore/DLCPopupManager.h"
#include "game/onlinecore/testing/PackTestSupport.h"
#include "game/prices/MarketPriceManager.h"
#include "master_libs/Kesto/stream/StreamManager.h"
#include "master_libs/Kesto/testing/TempDir.h"

namespace {

struct Price {
    int id;
    int templateId;
};

// Each test starts with a reset stream manager and newly created price and popup managers. A
// source is a folder registered as a stream group, so LoadData reads files as it does for a pack.
class MarketPriceLoaderTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Groups registered by an earlier test would otherwise still be found under the same
        // names, such as "winter".
        kesto::stream::StreamManager::ResetForTests();
        m_prices = TMarketPriceManager::CreateInstance();
        m_popups = CDLCPopupManager::CreateInstance();
    }
    void TearDown() override {
        TMarketPriceManager::DestroyInstance();
        CDLCPopupManager::DestroyInstance();
        kesto::stream::StreamManager::ResetForTests();
    }

    // Registers `group` as a folder holding "marketprice.data" with `prices`
    // and, when `popupNumber` is set, a popup table noting it for the group.
    void AddSource(const std::string& group, const std::vector<Price>& prices, int popupNumber = -100) {
        // Sized in full up front: entities keeps pointers into this vector, and growing it inside
        // the loop would leave them dangling.
        std::vector<CMarketPriceEntity> records(prices.size());
        std::vector<CEntity*> entities;
        for (std::size_t i = 0; i < prices.size(); ++i) {
            records[i].SetId(prices[i].id);
            records[i].SetTemplateId(prices[i].templateId);
            entities.push_back(&records[i]);
        }
        m_folder.Put(group + "/marketprice.data", packtest::TableBytes(entities));
        // -100 means no popup table, which leaves -1 and -3 free as numbers. TagOf returns the
        // same value for a missing entry.
        if (popupNumber != -100) {
            CDLCPopupEntity popup;
            // The record id differs from the number it carries: 9 is stored under id 1009 and 5
            // under id 1005.
            popup.SetId(popupNumber + 1000);
            popup.SetInt1(popupNumber);
            m_folder.Put(group + "/dlcpopup.data", packtest::TableBytes({&popup}));
        }
        // The folder is registered only once its files are in it. A failed ASSERT leaves this
        // helper, not the test that called it.
        ASSERT_TRUE(kesto::stream::StreamManager::GetInstance().AddFolder(
            kesto::String(group), m_folder / group, kesto::ci_string()));
    }
    int TemplateOf(int id) const {
        auto price = m_prices->GetItemById(id);
        return price != nullptr ? price->GetTemplateId() : -1;
    }
    int TagOf(int id) const {
        auto price = m_prices->GetItemById(id);
        return price != nullptr ? price->GetPackId() : -100;
    }

    kesto_test::TempDir m_folder;
    TMarketPriceManager* m_prices = nullptr;
    CDLCPopupManager* m_popups = nullptr;
};

TEST_F(MarketPriceLoaderTest, TheFirstEntryOfAnIdStaysAndTheCountLeavesOutRepeats) {
    const std::string main = kesto::stream::StreamManager::GetMainGroup().c_str();
    // Four records but three ids: the second record for id 1, with template 101, is dropped, so
    // the load returns 3.
    AddSource(main, {{1, 100}, {2, 200}, {1, 101}, {3, 300}});
    AddSource("winter", {{2, 201}, {4, 400}});

    EXPECT_EQ(m_prices->LoadData("marketprice.data"), 3);
    EXPECT_EQ(TemplateOf(1), 100) << "a repeated id within one file keeps the first record";
    // The return value is the size of the whole table, not what the source added: 3 held plus the
    // new id 4 makes 4.
    EXPECT_EQ(m_prices->LoadData("winter", "marketprice.data"), 4);
    EXPECT_EQ(TemplateOf(2), 200) << "a later source does not replace an entry already held";
    EXPECT_EQ(TemplateOf(4), 400);

    // A source without the file: -1, and the table is as it was.
    EXPECT_EQ(m_prices->LoadData("nothere", "marketprice.data"), -1);
    EXPECT_EQ(m_prices->LoadData("missing.data"), -1);
    EXPECT_EQ(m_prices->GetItems().size(), 4u);
    EXPECT_EQ(TagOf(4), -1) << "a failed load tags nothing";
}

TEST_F(MarketPriceLoaderTest, EntriesAreTaggedWithTheSourceTheyCameFrom) {
    const std::string main = kesto::stream::StreamManager::GetMainGroup().c_str();
    // Packs are read before the base data; the base's tagging must leave
    // the pack entries as they were tagged.
    AddSource("winter", {{50328, 1}, {70, 2}}, 9);
    AddSource("extras", {{71, 3}});
    AddSource("unnoted", {{72, 4}});
    // Id 70 is also in "winter", while 50328 lies in the base's range but comes from the pack. The
    // ids from 50323 to 50332 sit on and around the edges of that range.
    AddSource(main, {{50323, 5}, {50324, 6}, {50327, 7}, {50331, 8}, {50332, 9}, {1, 10}, {70, 11}}, 5);
    // The popup tables go first, so that the numbers 9 and 5 are held before any price entry is
    // tagged.
    m_popups->LoadFromPack("winter", "dlcpopup.data");
    m_popups->LoadFromBaseData("dlcpopup.data");

    m_prices->LoadData("winter", "marketprice.data");
    m_prices->LoadData("extras", "marketprice.data");
    m_prices->LoadData("unnoted", "marketprice.data");
    m_prices->LoadData("marketprice.data");

    const struct {
        int id;
        int tag;
        const char* why;
    } cases[] = {
        {50328, 9, "a pack's entry keeps its pack's number, also in the base's range"},
        {70, 9, "the pack's entry stays, with its tag"},
        {71, -3, "\"extras\" is -3"},
        {72, -1, "a pack nothing was noted for is -1"},
        {50323, -3, "below the base's pack range"},
        {50324, 5, "the base's pack range gets the number noted for \"main\""},
        {50327, -3, "50327 is left out of that range"},
        {50331, 5, "the range's last id"},
        {50332, -3, "above the range"},
        {1, -3, "an ordinary base entry"},
    };
    for (const auto& c : cases) EXPECT_EQ(TagOf(c.id), c.tag) << c.id << ": " << c.why;
    // The base offers template 11 for id 70; 2 shows that the pack's record itself stayed, not
    // just its tag.
    EXPECT_EQ(TemplateOf(70), 2);
}

TEST_F(MarketPriceLoaderTest, WithoutAPopupTableEveryPackIsUnnoted) {
    CDLCPopupManager::DestroyInstance();
    const std::string main = kesto::stream::StreamManager::GetMainGroup().c_str();
    AddSource("winter", {{80, 1}});
    AddSource(main, {{50325, 2}});
    m_prices->LoadData("winter", "marketprice.data");
    m_prices->LoadData("marketprice.data");
    EXPECT_EQ(TagOf(80), -1);
    // The test above gives an id of this range the number noted for the base; with no popup
    // manager it is -1, not the -3 of ordinary base entries.
    EXPECT_EQ(TagOf(50325), -1);
    m_popups = CDLCPopupManager::CreateInstance();  // TearDown destroys one
}

}  // namespace
