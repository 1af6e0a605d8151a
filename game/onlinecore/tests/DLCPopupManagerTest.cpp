// The extra-content popup table through its loading and selection names:
// content numbers per source and the popup of the newest content.

#include <gtest/gtest.h>

#include <filesystem>

#include "game/onlinecore/DLCPopupManager.h"
#include "game/onlinecore/PackManager.h"
#include "game/onlinecore/testing/PackTestSupport.h"
#include "master_libs/Kesto/stream/StreamManager.h"
#include "master_libs/Kesto/testing/TempDir.h"

namespace {

// One row of a popup table. PopupTable stores number as Int1, title as String1 and message as
// String2.
struct Popup {
    int id;
    int number;
    const char* title;
    const char* message;
};

std::vector<uint8_t> PopupTable(const std::vector<Popup>& popups) {
    // Sized once, up front: records keeps pointers to these elements, and growing the vector would
    // leave them dangling.
    std::vector<CDLCPopupEntity> entities(popups.size());
    std::vector<CEntity*> records;
    for (std::size_t i = 0; i < popups.size(); ++i) {
        entities[i].SetId(popups[i].id);
        entities[i].SetInt1(popups[i].number);
        entities[i].SetString1(popups[i].title);
        entities[i].SetString2(popups[i].message);
        // The sprite and folder names are derived from the id, so id 20 gives "popup_20.sprite"
        // and "folder_20". The checks can then tell which row was selected.
        entities[i].SetSprite("popup_" + std::to_string(popups[i].id) + ".sprite");
        entities[i].SetSpriteFolder("folder_" + std::to_string(popups[i].id));
        records.push_back(&entities[i]);
    }
    return packtest::TableBytes(records);
}

// Each case writes a base table and, if it has pack rows, a "winter" pack with its own table,
// loads both and compares the selection with the expected one.
TEST(DLCPopupManager, TheNewestContentsPopupAndTheContentNumbersOfEachSource) {
    struct Case {
        const char* what;
        std::vector<Popup> base;
        std::vector<Popup> pack;  // of the pack "winter"
        bool selected;
        const char* title;
        const char* folder;
        // Expected content number by source; only the sources listed in a case are checked.
        std::map<std::string, int> numbers;
    };
    // The selection goes by the highest number, while a source's content number is its lowest:
    // rows 3 and 5 select the 5 but give "main" a 3. A source without content here gives a
    // negative value, -1 for "winter" and -3 for "extras".
    const Case cases[] = {
        {"numbers 3 and 5: the 5",
         {{10, 3, "T10", "M10"}, {20, 5, "T20", "M20"}},
         {},
         true,
         "T20",
         "folder_20",
         {{"main", 3}, {"winter", -1}, {"extras", -3}, {"EXTRA_CONTENT", -3}}},
        {"two of number 5: the lowest id",
         {{10, 5, "T10", "M10"}, {20, 5, "T20", "M20"}},
         {},
         true,
         "T10",
         "folder_10",
         {{"main", 5}}},
        {"the newest has no title: false, its fields kept",
         {{10, 3, "T10", "M10"}, {20, 5, "STR_AA", "M20"}},
         {},
         false,
         "STR_AA",
         "folder_20",
         {}},
        {"the newest has no message: false", {{10, 5, "T10", "STR_AA"}}, {}, false, "T10", "folder_10", {}},
        {"a pack's numbers 7 and 8 enter it with 7, and its popup wins",
         {{10, 3, "T10", "M10"}},
         {{1, 7, "P1", "PM1"}, {2, 8, "P2", "PM2"}},
         true,
         "P2",
         "folder_2",
         {{"winter", 7}, {"main", 3}, {"extras", -3}}},
        {"a pack's id over a base id: the pack's popup stays",
         {{10, 9, "T10", "M10"}},
         {{10, 1, "P10", "PM10"}},
         true,
         "P10",
         "folder_10",
         {{"winter", 1}, {"main", 9}}},
        {"no number counts: nothing selected", {{10, -1, "T10", "M10"}}, {}, false, "", "", {{"main", -1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Drops the folders mounted by the previous case, whose temporary directory is already
        // gone.
        kesto::stream::StreamManager::ResetForTests();
        const kesto_test::TempDir dir;
        dir.Put("main/dlcpopup.data", PopupTable(c.base));
        ASSERT_TRUE(kesto::stream::StreamManager::GetInstance().AddFolder(
            kesto::stream::StreamManager::GetMainGroup(), dir / "main", kesto::ci_string()));
        std::vector<game::DLC::PackContent> packs;
        // With no pack rows the cache is written with an empty list, so "winter" is not a known
        // pack.
        if (!c.pack.empty()) {
            packs.push_back(packtest::MakePack("winter", 4, 1, game::DLC::Pack::kLive,
                                               {{"dlcpopup.data", PopupTable(c.pack)}}));
        }
        packtest::WriteCache(dir / "cache/", packs);
        game::DLC::PackManager* manager = new game::DLC::PackManager(dir / "cache/");
        // The popup manager has to exist before the load below, which fills it.
        CDLCPopupManager& popups = *CDLCPopupManager::CreateInstance();
        manager->LoadFromAllPacks<CDLCPopupManager>("dlcpopup.data");
        // Selection comes first because the getters report its outcome. They are checked after a
        // false result too, as the newest row's fields stay readable then.
        EXPECT_EQ(popups.SelectPopup(), c.selected);
        EXPECT_STREQ(popups.GetSelectedTitleKey().c_str(), c.title);
        EXPECT_EQ(popups.GetSelectedFolder(), c.folder);
        // An empty folder means that nothing was selected. Skipping it also keeps the offset of 7
        // below from running past the end of the string.
        if (c.folder[0] != '\0') {
            // Skips the 7 characters of "folder_", so "folder_20" leaves "20" and the expected
            // picture is "popup_20.sprite".
            EXPECT_EQ(popups.GetSelectedPicturePath(), "popup_" + std::string(c.folder + 7) + ".sprite");
            EXPECT_NE(popups.GetSelectedMessageKey().c_str()[0], '\0');
        }
        for (const auto& [source, number] : c.numbers)
            EXPECT_EQ(popups.GetContentNumberForPack(kesto::String(source)), number) << source;
        // Both singletons are ended in each case, so the next one starts with no popups or packs
        // carried over.
        CDLCPopupManager::DestroyInstance();
        game::DLC::PackManager::DestroyInstance();
    }
    kesto::stream::StreamManager::ResetForTests();
}

}  // namespace
