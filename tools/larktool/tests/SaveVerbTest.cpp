// The save verb: every player block from its description and back, the
// blocks the game writes dumped and rebuilt byte for byte, and refusals.

#include <gtest/gtest.h>

#include <string>

#include "datarecords/entities/gen/CGiftDataEntity.h"
#include "datarecords/entities/gen/CInventoryItemEntity.h"
#include "datarecords/entities/rw/EntityRWSelector.h"
#include "game/onlinecore/LocalPNManager.h"
#include "game/player/SaveBlocks.h"
#include "master_libs/Kesto/testing/TempDir.h"
#include "tools/larktool/JsonFile.h"
#include "tools/larktool/SaveVerb.h"

namespace {

// Other tests pick entries 0 (gameplayer), 4 (giftdata) and 8 (unlockedToys) by position, so a
// block inserted before one of those shifts its index. Each entry is written exactly as the dump
// gives it back, because the round trip compares the two. Some values sit at the top of their
// range on purpose, such as 4294967295 for 32 bits and 65535 for 16 bits.
const char* const kBlocks[] = {
    R"({"block": "gameplayer",
        "player": {"tag": "GPLA", "fields": {"Coins": 1450, "Level": 3, "Rubies": 5, "TutorialStep": 13,
                                             "StringList1": ["friend"], "IntList1": [77]}},
        "ownedExpansions": {"3": 1, "7": 1}, "secondIds": {"-4": 4000000000}, "thirdIds": {"8": 255},
        "bannedFromSocial": true, "bannedFromGame": false})",
    R"({"block": "collectiondata", "records": [{"tag": "COLI", "fields": {"ItemId": 4, "Count": 2}}]})",
    R"({"block": "inventorydata", "records": [{"tag": "INIT", "fields": {"ItemId": 1, "Count": 3}},
                                              {"tag": "INIT", "fields": {"ItemId": 9}}]})",
    R"({"block": "achievementdata", "records": [{"tag": "ACEN", "fields": {"AchievementId": 12, "Progress": 5}}]})",
    R"({"block": "giftdata", "records": [{"tag": "GIFD", "fields": {"Sender": "pal", "TemplateId": 8}},
                                         {"tag": "GIFD", "fields": {"Sender": "vk:5", "TemplateId": 901,
                                                                    "Message": "Ann"}}]})",
    R"({"block": "petfooddata", "map": {"1": -2, "12": 3}})",
    R"({"block": "trackingEventsData", "map": {"2": 4294967295}})",
    R"({"block": "friends", "map": {"network8": 12}})",
    R"({"block": "unlockedToys", "ids": [6, 4]})",
    R"({"block": "questdata", "completions": {"2": 1, "-5": 3},
        "statuses": {"1": {"tag": "QSST", "fields": {"NoticeTimeMs": 8000, "TaskProgress": [1, 0, 3]}},
                     "440": {"tag": "QSST", "fields": {"IntroSeen": 1, "TaskProgress": [2]}}}})",
    R"({"block": "externalquestdata",
        "quests": {"[CROSS-PROMO] A": {"tag": "EXQT", "fields": {"QuestKey": "[CROSS-PROMO] A", "QuestBIID": 12,
                                       "QuestName": ["Meadow", "Prairie"], "PromotedGameCodes": ["MEAD", "MEAH"]}},
                   "[CROSS-PROMO] B": {"tag": "EXQT", "fields": {"Seen": 1, "IconFile": "star(1).png"}}},
        "doneIds": ["[CROSS-PROMO] C"], "paidIds": ["[CROSS-PROMO] A"]})",
    R"({"block": "notificationOptions", "count": 200, "flags": [1, 0, 1, 1, 0, 7]})",
    R"({"block": "pendingpopupinfo", "popups": [{"tag": "LPOP", "fields": {"PopupType": 0, "Level": 5}},
                                                {"tag": "PPOP", "fields": {"PopupType": 3}},
                                                {"tag": "LPOP", "fields": {"PopupType": 0, "Level": 6}}]})",
    R"({"block": "whackawormdata", "roundsPlayed": 7})",
    R"({"block": "whackawormpowerupdata", "charges": 99})",
    R"({"block": "dailyrewards", "seriesLevel": 7, "currentDay": 2, "choices": [0, 0, 2, 4, 0],
        "collected": true, "lastCollection": 4294967295})",
    R"({"block": "scheduledpns", "count": 3, "entries": [{"kind": 2, "fireTime": 4294967295, "repeatInterval": 60},
                                                          {"kind": -1, "fireTime": 0, "repeatInterval": 0}]})",
    R"({"block": "serverMessages", "handledIds": ["17", "42"],
        "commands": {"Thanks": {"kind": 0, "amount": 100}, "Check": {"kind": 4, "amount": 0}}})",
    R"({"block": "updatenotif", "lastNoticeTime": 4294967295, "noticeChecks": 65535, "upToDateStarts": 4,
        "upToDate": false})",
    R"({"empty": true})",
};

// The description of one block, by its name (the table grows in the middle).
const char* BlockText(const char* name) {
    // The search text is the key, one space and the quoted name, so the entries must keep that
    // exact spacing. The closing quote makes the whole name count: "gift" does not find
    // "giftdata".
    const std::string quoted = std::string("\"block\": \"") + name + "\"";
    for (const char* text : kBlocks) {
        // The std::string is a copy used for the search; the pointer returned is to the literal
        // itself, which outlives the call.
        if (std::string(text).find(quoted) != std::string::npos) return text;
    }
    // An unlisted name gives an empty object, which still parses, so a misspelt name gets past the
    // caller's ParseJson check and shows only in a later step.
    return "{}";
}

TEST(SaveVerb, EveryBlockRoundTripsThroughItsDescription) {
    // A failing ASSERT leaves the whole test, so the blocks after it are not tried; a failing
    // EXPECT goes on to the next check.
    for (const char* text : kBlocks) {
        SCOPED_TRACE(text);
        Json::Value description, dumped, again;
        std::string error;
        ASSERT_TRUE(larktool::ParseJson(text, description, error)) << error;
        std::vector<uint8_t> bytes, rebuilt;
        ASSERT_TRUE(larktool::SaveBlockFromJson(description, bytes, error)) << error;
        ASSERT_TRUE(larktool::SaveBlockToJson(bytes, dumped, error)) << error;
        // Json::Value equality looks at a number's type as well as its value, and at the order of
        // array elements, but not at the order of an object's members.
        EXPECT_EQ(dumped, description) << larktool::WriteJson(dumped);
        ASSERT_TRUE(larktool::SaveBlockFromJson(dumped, rebuilt, error)) << error;
        // Checked even when the descriptions differ, which tells a difference in wording only from
        // one that changes the stored bytes.
        EXPECT_EQ(rebuilt, bytes);
    }
}

// The round trip alone would miss a mistake shared by the tool's builder and its dumper. Here the
// game's own code reads what the tool built, or encodes the same values, and the files must be
// equal byte for byte.
TEST(SaveVerb, TheGamesBlocksDecodeToWhatTheToolWrote) {
    const kesto_test::TempDir dir;
    Json::Value description;
    std::string error;
    ASSERT_TRUE(larktool::ParseJson(kBlocks[0], description, error));
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(larktool::SaveBlockFromJson(description, bytes, error)) << error;
    ASSERT_TRUE(larktool::WriteFileBytes(dir / "gameplayer", bytes.data(), bytes.size()));
    std::vector<uint8_t> blob;
    // The blob is the record without the wrapping that MakeBlockFile puts around it, which is why
    // the decoder takes the blob while the comparison below uses the whole file.
    ASSERT_EQ(game::save::ReadBlockFile(dir / "gameplayer", "gameplayer", blob),
              game::save::BlockRead::kLoaded);
    game::save::GamePlayerBlock block;
    ASSERT_TRUE(game::save::DecodeGamePlayer(blob, block));
    EXPECT_EQ(block.record.GetCoins(), 1450);
    EXPECT_EQ(block.record.GetLevel(), 3);
    // The JSON keys "3" and "7" are strings; in the block they are numeric ids.
    EXPECT_EQ(block.ownedExpansions, (game::save::IdToU8{{3, 1}, {7, 1}}));
    EXPECT_TRUE(block.bannedFromSocial);

    // And the game's own encoding dumps to the same description.
    std::vector<uint8_t> encoded, file;
    ASSERT_TRUE(game::save::EncodeGamePlayer(block, encoded));
    ASSERT_TRUE(game::save::MakeBlockFile("gameplayer", &encoded, file));
    EXPECT_EQ(file, bytes);

    // The received gifts as the profile reads them: sender id, template, sender name.
    ASSERT_TRUE(larktool::ParseJson(kBlocks[4], description, error));
    ASSERT_TRUE(larktool::SaveBlockFromJson(description, bytes, error)) << error;
    // The file on disk is called giftData while the block is "giftdata": the block name is passed
    // to ReadBlockFile separately from the path.
    ASSERT_TRUE(larktool::WriteFileBytes(dir / "giftData", bytes.data(), bytes.size()));
    ASSERT_EQ(game::save::ReadBlockFile(dir / "giftData", "giftdata", blob), game::save::BlockRead::kLoaded);
    bool whole = false;
    const auto gifts = game::save::ReadEntitySequence<CGiftDataEntity>(blob, &whole);
    EXPECT_TRUE(whole);
    // This has to stop the test on failure, since the lines below index the second gift, the one
    // with a Message.
    ASSERT_EQ(gifts.size(), 2u);
    EXPECT_EQ(gifts[1]->GetSender(), "vk:5");
    EXPECT_EQ(gifts[1]->GetTemplateId(), 901);
    EXPECT_EQ(gifts[1]->GetMessage(), "Ann");

    // The daily rewards' record is the game's encoding.
    ASSERT_TRUE(larktool::ParseJson(BlockText("dailyrewards"), description, error));
    ASSERT_TRUE(larktool::SaveBlockFromJson(description, bytes, error)) << error;
    // The initialisers follow the order seriesLevel, currentDay, choices, collected,
    // lastCollection, and must be kept equal to the dailyrewards entry of the table.
    const game::save::DailyRewardsBlock rewards{7, 2, {0, 0, 2, 4, 0}, true, 4294967295u};
    const std::vector<uint8_t> record = game::save::EncodeDailyRewards(rewards);
    ASSERT_TRUE(game::save::MakeBlockFile("dailyrewards", &record, file));
    EXPECT_EQ(file, bytes);

    // The planned notifications without a count: the game's encoding.
    ASSERT_TRUE(larktool::ParseJson(
        R"({"block": "scheduledpns", "entries": [{"kind": 2, "fireTime": 70, "repeatInterval": 2592000}]})",
        description, error));
    ASSERT_TRUE(larktool::SaveBlockFromJson(description, bytes, error)) << error;
    // Each entry is kind, fire time, repeat interval. The description gives no count, so equal
    // bytes show that the tool fills in the one the game writes; the table's entry gives 3 for two
    // entries, and that number survives the round trip.
    const std::vector<uint8_t> planned = CLocalPNManager::Encode({{2, 70, 2592000}});
    ASSERT_TRUE(game::save::MakeBlockFile(CLocalPNManager::kRecordName, &planned, file));
    EXPECT_EQ(file, bytes);
}

TEST(SaveVerb, UnknownOrDamagedBlocksAreRefused) {
    // Several of these lie one step past an accepted value: 65536 after 65535, 4294967296 after
    // 4294967295, four choices where five are taken. Others have the wrong type, such as 1 or
    // "yes" for a boolean, or the number 17 where the id "17" is a string.
    const char* const bad[] = {
        R"({"block": "nosuchblock"})",
        R"({"block": "petfooddata", "map": {"x": 1}})",
        R"({"block": "gameplayer"})",
        R"({"block": "unlockedToys", "ids": ["a"]})",
        R"({"block": "notificationOptions", "flags": [256]})",
        R"({"block": "notificationOptions", "count": -1, "flags": []})",
        R"({"block": "scheduledpns", "entries": [{"kind": 0, "fireTime": -1, "repeatInterval": 0}]})",
        R"({"block": "scheduledpns", "count": 4294967296, "entries": []})",
        R"({"block": "updatenotif", "lastNoticeTime": 0, "noticeChecks": 65536, "upToDateStarts": 0,
            "upToDate": true})",
        R"({"block": "updatenotif", "lastNoticeTime": 0, "noticeChecks": 0, "upToDateStarts": 0, "upToDate": 1})",
        R"({"block": "dailyrewards", "seriesLevel": 1, "currentDay": 1, "choices": [0, 0, 0, 0],
            "collected": false, "lastCollection": 0})",
        R"({"block": "dailyrewards", "seriesLevel": -1, "currentDay": 1, "choices": [0, 0, 0, 0, 0],
            "collected": false, "lastCollection": 0})",
        R"({"block": "gameplayer", "player": {"tag": "GPLA", "fields": {}}, "bannedFromSocial": "yes"})",
        R"({"block": "gameplayer", "player": {"tag": "GPLA", "fields": {}}, "bannedFromGame": 2})",
        R"({"block": "serverMessages", "handledIds": [17]})",
        R"({"block": "serverMessages", "commands": {"Thanks": {"kind": 0}}})",
    };
    for (const char* text : bad) {
        Json::Value description;
        // Declared inside the loop so that a message left by the previous case cannot satisfy the
        // check that this refusal gave one.
        std::string error;
        // Each text must be valid JSON, so that the refusal comes from the block builder and not
        // from the parser.
        ASSERT_TRUE(larktool::ParseJson(text, description, error));
        std::vector<uint8_t> bytes;
        EXPECT_FALSE(larktool::SaveBlockFromJson(description, bytes, error)) << text;
        EXPECT_FALSE(error.empty());
    }
    // A map whose count runs past its bytes does not dump.
    const std::vector<uint8_t> blob{3, 0, 0, 0, 1, 0, 0, 0};
    std::vector<uint8_t> file;
    // Wrapped properly, so the refusal is about the map inside and not about the file around it;
    // the three loose bytes further down cover the other case.
    ASSERT_TRUE(game::save::MakeBlockFile("petfooddata", &blob, file));
    Json::Value json;
    std::string error;
    EXPECT_FALSE(larktool::SaveBlockToJson(file, json, error));
    EXPECT_FALSE(larktool::SaveBlockToJson({1, 2, 3}, json, error));
}

TEST(SaveVerb, TheCommandBuildsAndDumpsFiles) {
    const kesto_test::TempDir dir;
    ASSERT_TRUE(larktool::WriteFileBytes(dir / "toys.json", std::string(kBlocks[8])));
    EXPECT_EQ(larktool::RunSave({"build", dir / "toys.json", dir / "unlockedtoys"}), 0);
    std::vector<uint8_t> blob;
    ASSERT_EQ(game::save::ReadBlockFile(dir / "unlockedtoys", "unlockedToys", blob),
              game::save::BlockRead::kLoaded);
    // The count 2, then the ids 6 and 4 as little-endian 32-bit numbers, in the order given and
    // not sorted.
    EXPECT_EQ(blob, (std::vector<uint8_t>{2, 0, 0, 0, 6, 0, 0, 0, 4, 0, 0, 0}));
    // A dump without a path and a dump of a file that is not there must both return a non-zero
    // status.
    EXPECT_NE(larktool::RunSave({"dump"}), 0);
    EXPECT_NE(larktool::RunSave({"dump", dir / "missing"}), 0);
}

}  // namespace
