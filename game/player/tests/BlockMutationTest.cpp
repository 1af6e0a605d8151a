// Every player block, cut at each length and with each byte flipped, goes
// through the fuzz targets' check: no fault under the sanitizers, and what
// decodes writes back to the same content. Truncated counted blocks are
// refused whole.

#include <gtest/gtest.h>

#include <climits>
#include <memory>

#include "datarecords/entities/rw/EntityRWRegistry.h"
#include "datarecords/entities/rw/EntityRWSelector.h"
#include "game/features/PendingPopupsManager.h"
#include "game/player/fuzz/BlockFuzz.h"

namespace {

// A valid blob of each block, as the game writes it.
std::vector<uint8_t> ValidBlob(const std::string& record) {
    namespace save = game::save;
    // The writer appends straight into blob, so the WriteMap and WriteIdSet branches need no copy
    // afterwards. The other branches pass blob to an encoder or assign to it. Encoders are checked
    // with EXPECT rather than ASSERT because a fatal gtest assertion needs a function that returns
    // void.
    std::vector<uint8_t> blob;
    kesto::stream::ByteWriter writer(blob);
    if (record == "gameplayer") {
        save::GamePlayerBlock block;
        block.record.SetCoins(1450);
        block.record.SetLevel(2);
        block.ownedExpansions = {{3, 1}, {7, 1}};
        block.secondIds = {{1, 2}};
        block.thirdIds = {{4, 5}};
        EXPECT_TRUE(save::EncodeGamePlayer(block, blob));
    } else if (record == "collectiondata" || record == "inventorydata" || record == "achievementdata" ||
               record == "giftdata") {
        // One object of each kind is filled on each pass, and the record name picks which of them
        // is appended. AppendEntity adds to what is already in blob, so it ends up holding two
        // records back to back, and the mutations also reach the boundary between them.
        for (int i = 1; i <= 2; ++i) {
            CCollectionItemEntity collected;
            CInventoryItemEntity item;
            CAchievementSaveEntity achievement;
            CGiftDataEntity gift;
            collected.SetItemId(i);
            item.SetItemId(i);
            achievement.SetAchievementId(i);
            gift.SetSender("friend");
            CEntity& entity = record == "collectiondata"    ? static_cast<CEntity&>(collected)
                              : record == "inventorydata"   ? static_cast<CEntity&>(item)
                              : record == "achievementdata" ? static_cast<CEntity&>(achievement)
                                                            : static_cast<CEntity&>(gift);
            EXPECT_TRUE(save::AppendEntity(blob, entity));
        }
    } else if (record == "petfooddata") {
        // The negative value makes the mutations cover a number with its sign bit set.
        save::WriteMap(writer, save::IdToInt{{1, 3}, {9, -4}});
    } else if (record == "trackingEventsData") {
        save::WriteMap(writer, save::IdToU32{{2, 7}});
    } else if (record == "friends") {
        save::WriteMap(writer, save::TextToInt{{"network8", 12}, {"x", 1}});
    } else if (record == "unlockedToys") {
        save::WriteIdSet(writer, {4, 6, 8});
    } else if (record == "questdata") {
        save::QuestDataBlock block;
        block.completions = {{2, 1}, {9, 3}};
        for (int32_t id : {1, 440}) {
            block.statuses[id] = std::make_unique<CQuestStatusEntity>();
            block.statuses[id]->m_taskProgress = {id, 0, 3};
            block.statuses[id]->SetNoticeTimeMs(8000);
        }
        EXPECT_TRUE(save::EncodeQuestData(block, blob));
    } else if (record == "externalquestdata") {
        save::ExternalQuestBlock block;
        for (const char* id : {"[CROSS-PROMO] A", "[CROSS-PROMO] B"}) {
            CExternalQuestEntity& quest = block.quests[id];
            quest.SetQuestKey(id);
            quest.SetQuestBIID(12);
            quest.m_questName = {"Meadow", "Prairie"};
            quest.m_promotedGameCodes = {"MEAD", "MEAH"};
        }
        // These two lists end the blob. The one paid id takes a 4-byte count, a 2-byte length and
        // 15 characters, 21 bytes in all, and DownloadedQuestsKeepTheirPaidMarks cuts exactly that
        // many. Changing the paid ids here means changing that number too.
        block.doneIds = {"[CROSS-PROMO] C"};
        block.paidIds = {"[CROSS-PROMO] A"};
        EXPECT_TRUE(save::EncodeExternalQuests(block, blob));
    } else if (record == save::kPendingPopupsRecord) {
        save::PendingPopupQueue queue;
        for (int level : {2, 3}) {
            auto entry = std::make_unique<CLevelUpPopupInfoEntity>();
            entry->SetPopupType(0);
            entry->SetLevel(level);
            queue.push_back(std::move(entry));
        }
        // A plain base entry among the derived ones: it reads back with kind -1 and no level,
        // where the two level-up entries read back as kind 0 with levels 2 and 3.
        // PendingPopupsReadBackInOrderOnceAndSafely expects this order.
        queue.push_back(std::make_unique<CPendingPopupInfoEntity>());
        EXPECT_TRUE(save::EncodePendingPopups(queue, blob));
    } else if (record == save::kWhackAWormRecord || record == save::kWhirlChargesRecord) {
        EXPECT_TRUE(save::EncodeIntBlock(record.c_str(), 12, blob));  // the whole block file
    } else if (record == "dailyrewards") {
        blob = save::EncodeDailyRewards({7, 2, {0, 0, 2, 4, 0}, true, 1000000});
    } else if (record == save::kServerMessagesRecord) {
        save::ServerMessagesBlock block;
        block.handledIds = {"17", "42"};
        block.commands["Thanks"] = {0, 100};
        block.commands["Check"] = {4, 0};
        blob = save::EncodeServerMessages(block);
    } else if (record == save::kUpdateNoticeRecord) {
        blob = save::EncodeUpdateNotice({86400, 3, 2, false});
    } else if (record == CLocalPNManager::kRecordName) {
        blob = CLocalPNManager::Encode({{2, 1000, 300}, {0, 4294967000u, 0}, {7, 5, 86400}});
    } else if (record == game::GameOptions::kRecordName) {
        blob = game::GameOptions::Encode({true, false, true, false, true});
    }
    // A record name that matches no branch gives an empty blob. CutAndFlippedBlocksNeverFault
    // asserts that the blob is not empty, so a name added to kBlocks without a branch here fails
    // there instead of being passed over.
    return blob;
}

// Turns the result of ValidBlob into the bytes of a block file. For the integer blocks
// EncodeIntBlock has already produced the whole file, so wrapping it again would put a file inside
// a file; those bytes are returned unchanged.
std::vector<uint8_t> BlockFile(const char* record, const std::vector<uint8_t>& blob) {
    if (playerfuzz::IsIntBlock(record)) return blob;
    std::vector<uint8_t> file;
    EXPECT_TRUE(game::save::MakeBlockFile(record, &blob, file));
    return file;
}

class BlockMutationTest : public ::testing::Test {
protected:
    // The readers are registered before each test and the registry is reset after it, so no test
    // depends on what an earlier one left behind. The entity blocks need the registered readers to
    // decode.
    void SetUp() override { RegisterGameEntityReaders(); }
    void TearDown() override { CEntityRWRegistry::ResetForTests(); }
};

TEST_F(BlockMutationTest, CutAndFlippedBlocksNeverFault) {
    for (const char* record : playerfuzz::kBlocks) {
        SCOPED_TRACE(record);
        const std::vector<uint8_t> blob = ValidBlob(record);
        ASSERT_FALSE(blob.empty());
        // The valid block and every mutation of its blob and of its file.
        playerfuzz::CheckBlob(record, blob);
        // Each prefix is copied into a vector of its own, so a read past the cut also leaves the
        // allocation, which the address sanitizer can report. The full length is left out because
        // the line above has checked it.
        for (std::size_t cut = 0; cut < blob.size(); ++cut)
            playerfuzz::CheckBlob(record, std::vector<uint8_t>(blob.begin(), blob.begin() + cut));
        for (std::size_t at = 0; at < blob.size(); ++at) {
            // 0xFF inverts the whole byte, 0x80 changes its top bit and 0x01 its lowest. A count
            // byte of 2 thus becomes 253, 130 and 3: two far too large and one just past the
            // truth.
            for (uint8_t flip : {uint8_t{0xFF}, uint8_t{0x80}, uint8_t{0x01}}) {
                std::vector<uint8_t> mutated = blob;
                mutated[at] ^= flip;
                playerfuzz::CheckBlob(record, mutated);
            }
        }
        const std::vector<uint8_t> file = BlockFile(record, blob);
        // Here the range includes file.size(), so the last round passes the intact file. The
        // earlier rounds start with a length of 0.
        for (std::size_t cut = 0; cut <= file.size(); ++cut)
            playerfuzz::CheckBlockFile(record, file.data(), cut);
        for (std::size_t at = 0; at < file.size(); ++at) {
            std::vector<uint8_t> mutated = file;
            mutated[at] ^= 0xFF;
            playerfuzz::CheckBlockFile(record, mutated.data(), mutated.size());
        }
    }
}

// Quests, done ids and paid ids round-trip; a block of the older layout,
// without the paid ids, reads as none paid.
TEST_F(BlockMutationTest, DownloadedQuestsKeepTheirPaidMarks) {
    const std::vector<uint8_t> blob = ValidBlob("externalquestdata");
    game::save::ExternalQuestBlock block;
    ASSERT_TRUE(game::save::DecodeExternalQuests(blob, block));
    ASSERT_EQ(block.quests.size(), 2u);
    EXPECT_EQ(block.quests.at("[CROSS-PROMO] B").m_promotedGameCodes,
              (std::vector<std::string>{"MEAD", "MEAH"}));
    EXPECT_EQ(block.doneIds, std::vector<std::string>{"[CROSS-PROMO] C"});
    EXPECT_EQ(block.paidIds, std::vector<std::string>{"[CROSS-PROMO] A"});
    // The paid ids are the last 4 + 2 + 15 bytes.
    const std::vector<uint8_t> older(blob.begin(), blob.end() - 21);
    game::save::ExternalQuestBlock old;
    ASSERT_TRUE(game::save::DecodeExternalQuests(older, old));
    EXPECT_EQ(old.quests.size(), 2u);
    EXPECT_EQ(old.doneIds, block.doneIds);
    EXPECT_TRUE(old.paidIds.empty());
    // Any other cut is refused whole.
    for (std::size_t cut = 0; cut < blob.size(); ++cut) {
        // The one prefix that ends exactly between the done ids and the paid ids. It is a complete
        // block of the older layout and was shown above to load, so it is not among the refused
        // cuts.
        if (cut == older.size()) continue;
        game::save::ExternalQuestBlock cutBlock;
        EXPECT_FALSE(game::save::DecodeExternalQuests(std::vector<uint8_t>(blob.begin(), blob.begin() + cut),
                                                      cutBlock))
            << cut;
        EXPECT_TRUE(cutBlock.quests.empty() && cutBlock.doneIds.empty()) << cut;
    }
}

// The rounds played and the magic whirl charges round-trip; a cut or a
// flipped byte either reads back a whole integer record or gives 0; a record
// of another type is damage.
TEST_F(BlockMutationTest, WhackAWormIntegerBlocks) {
    namespace save = game::save;
    for (const char* name : {save::kWhackAWormRecord, save::kWhirlChargesRecord}) {
        SCOPED_TRACE(name);
        std::vector<uint8_t> file;
        ASSERT_TRUE(save::EncodeIntBlock(name, 12, file));
        // Starts at a value that is neither the stored 12 nor the 0 of a failed read, so the
        // checks show that the decoder wrote it. On the first cut below it still holds 12, and
        // must be set back to 0.
        int32_t value = -1;
        ASSERT_EQ(save::DecodeIntBlock(name, file, value), save::BlockRead::kLoaded);
        EXPECT_EQ(value, 12);
        for (std::size_t cut = 0; cut < file.size(); ++cut) {
            // The check is for anything but kLoaded, because a short file may count as missing or
            // as damaged depending on where it was cut. Callers can rely on the value being 0
            // either way.
            EXPECT_NE(
                save::DecodeIntBlock(name, std::vector<uint8_t>(file.begin(), file.begin() + cut), value),
                save::BlockRead::kLoaded)
                << cut;
            EXPECT_EQ(value, 0) << cut;
        }
        // Builds a well-formed file whose record has the right name and the text "12". Its type is
        // wrong, so it must be reported as kDamaged and not be converted to the number.
        std::vector<uint8_t> text;
        tamsa::RecordDB db;
        tamsa::Record record(tamsa::Record::TYPE_STRING);
        record.SetText("12");
        db.Set(name, record);
        ASSERT_TRUE(db.ToFileBytes(text));
        EXPECT_EQ(save::DecodeIntBlock(name, text, value), save::BlockRead::kDamaged);
        EXPECT_EQ(value, 0);
        // A block file made without a blob is intact but has no record to read. That is kMissing,
        // which a caller can tell apart from kDamaged.
        std::vector<uint8_t> empty;
        ASSERT_TRUE(save::MakeBlockFile(name, nullptr, empty));
        EXPECT_EQ(save::DecodeIntBlock(name, empty, value), save::BlockRead::kMissing);
    }
    // The rounds' own reader is the same codec.
    int32_t rounds = -1;
    EXPECT_EQ(save::DecodeWhackAWormData(ValidBlob(save::kWhackAWormRecord), rounds),
              save::BlockRead::kLoaded);
    EXPECT_EQ(rounds, 12);
}

// A saved queue reads back in order, in place of what the manager held (a
// second load does not double it), whatever count a damaged blob claims; a
// blob not as the game writes it says so.
TEST_F(BlockMutationTest, PendingPopupsReadBackInOrderOnceAndSafely) {
    namespace save = game::save;
    const std::vector<uint8_t> three = ValidBlob(save::kPendingPopupsRecord);
    std::vector<uint8_t> claimsNine = three;
    // The blob starts with a four-byte little-endian count, here 3, 0, 0, 0. Changing the first
    // byte alone makes it claim 9 entries or 1 while the entries themselves stay as they were.
    claimsNine[0] = 9;
    std::vector<uint8_t> claimsOne = three;
    claimsOne[0] = 1;
    // Three bytes less leave the third entry incomplete. The decoder drops that entry and keeps
    // the two before it, unlike the quest and player blocks, which are refused whole.
    const std::vector<uint8_t> cut(three.begin(), three.end() - 3);
    const std::vector<uint8_t> none = {0, 0, 0, 0};
    struct Case {
        const char* name;
        const std::vector<uint8_t>* blob;
        int loads;
        std::vector<int32_t> values;  // kind, then level (INT32_MIN: none), per entry
        bool whole;                   // as the game writes a queue
    };
    const std::vector<Case> cases = {
        {"three entries", &three, 1, {0, 2, 0, 3, -1, INT32_MIN}, true},
        {"loaded twice", &three, 2, {0, 2, 0, 3, -1, INT32_MIN}, true},
        {"a count beyond the blob", &claimsNine, 1, {0, 2, 0, 3, -1, INT32_MIN}, false},
        {"a count short of the blob", &claimsOne, 1, {0, 2}, false},
        {"a record cut short", &cut, 1, {0, 2, 0, 3}, false},
        {"a count of 0", &none, 1, {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CPendingPopupsManager restarted;
        // Starts as the opposite of the expected answer, so a decoder that never set the flag
        // would fail the case.
        bool whole = !c.whole;
        // With two loads the manager already holds the queue when the second arrives. Had Replace
        // appended, the case "loaded twice" would give six entries instead of three.
        for (int i = 0; i < c.loads; ++i) restarted.Replace(save::DecodePendingPopups(*c.blob, &whole));
        EXPECT_EQ(playerfuzz::PendingPopupValues(restarted.GetQueue()), c.values);
        EXPECT_EQ(whole, c.whole);
    }
}

TEST_F(BlockMutationTest, ATruncatedPlayerBlockIsRefusedWhole) {
    const std::vector<uint8_t> blob = ValidBlob("gameplayer");
    // Cutting the two flag bytes still loads; any deeper cut is refused.
    for (std::size_t cut = 0; cut + 2 < blob.size(); ++cut) {
        game::save::GamePlayerBlock block;
        EXPECT_FALSE(
            game::save::DecodeGamePlayer(std::vector<uint8_t>(blob.begin(), blob.begin() + cut), block))
            << cut;
    }
}

}  // namespace
