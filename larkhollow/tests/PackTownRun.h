#pragma once
// The runs over the shipped pack town "wintergate": its town copied in as
// the player's saved town, and the table of its pack's element (decoration
// template 7101, drawn with the shipped lantern) written with the content
// tool. For tests that link larktool (larkhollow_program_test_dumps_saves).

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "master_libs/Kesto/testing/TempDir.h"

namespace larktest {

// `user`/documents/gamemap1 is the pack town; `dir`/decorationtemplate.data
// the pack's table.
inline void PreparePackTown(const kesto_test::TempDir& dir, const std::string& user) {
    std::filesystem::create_directories(user + "/documents");
    std::filesystem::copy_file(std::string(LARK_DATA_DIR) + "/entities/wintergate",
                               user + "/documents/gamemap1");
    std::ofstream(dir / "decorationtemplate.json")
        << R"({"records": [{"tag": "DECT", "fields": {"Id": 7101, "Name": "Winter lantern",
               "TextId": "STR_DECO_LANTERN", "Category": 1, "Sprite": "sprites/icons/deco_lantern.sprite",
               "MapSprite": "sprites/iso_map/deco_lantern.sprite", "BonusPercent": 2, "BonusRadius": 1,
               "CollectXp": 1, "TrackingItemId": 7101, "TrackingItemType": 1}}]})";
    const std::string tool = LARKTOOL_EXE;
    ASSERT_EQ(0, std::system((tool + " data build " + (dir / "decorationtemplate.json") + " " +
                              (dir / "decorationtemplate.data"))
                                 .c_str()));
}

}  // namespace larktest
