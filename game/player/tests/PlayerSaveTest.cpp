// The player blocks: the first start, a full round trip, the byte layouts,
// damaged and truncated blocks, and a process killed while saving.

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <filesystem>
#include <fstream>

#include "datarecords/entities/gen/CAchievementSaveEntity.h"
#include "datarecords/entities/gen/CCollectionItemEntity.h"
#include "datarecords/entities/gen/CGiftDataEntity.h"
#include "datarecords/entities/gen/CInventoryItemEntity.h"
#include "datarecords/tamsa/RecordDB.h"
#include "game/player/GameConfig.h"
#include "game/player/SaveBlocks.h"
#include "game/player/tests/PlayerTestSupport.h"
#include "master_libs/Kesto/stream/ByteReader.h"
#include "master_libs/Kesto/stream/ByteWriter.h"
#include "master_libs/Kesto/stream/FileStream.h"
#include "master_libs/Kesto/stream/SaveCheck.h"
#include "master_libs/Kesto/stream/StreamManager.h"
#include "master_libs/Kesto/stream/StreamUtil.h"

namespace {

using game::save::BlockRead;
using playertest::PlayerTest;

// The user folder's file names are lower case ("giftData" is "giftdata").
const char* const kWrittenBlocks[] = {"gameplayer",  "collectiondata",   "inventorydata",
                                      "petfooddata", "achievementsdata", "trackingtimestamps",
                                      "giftdata",    "purchases"};

class PlayerSaveTest : public PlayerTest {
protected:
    void WriteBlock(const char* file, const char* record, const std::vector<uint8_t>& blob) {
        std::vector<uint8_t> bytes;
        ASSERT_TRUE(game::save::MakeBlockFile(record, &blob, bytes));
        ASSERT_TRUE(kesto::stream::WriteFileAtomically(Path(file), bytes.data(), bytes.size()));
    }
    // The player's record block as it stands, encoded.
    std::vector<uint8_t> GamePlayerBlob(int32_t coins) {
        game::save::GamePlayerBlock block;
        block.record.SetCoins(coins);
        block.record.SetLevel(1);
        block.ownedExpansions = {{3, 1}, {7, 1}};
        block.bannedFromGame = true;
        std::vector<uint8_t> blob;
        EXPECT_TRUE(game::save::EncodeGamePlayer(block, blob));
        return blob;
    }
};

TEST_F(PlayerSaveTest, AFirstStartWritesEveryBlockAndLoadsBack) {
    LoadLevels({0, 100, 250}, {12, 14});
    m_player->Load();
    EXPECT_EQ(m_tracking.Count(13034), 1);
    EXPECT_EQ(m_tracking.Last(13043), (std::vector<int64_t>{13787, GetTrackingLevelValue()}));
    EXPECT_TRUE(m_ageGate.fresh);
    EXPECT_TRUE(m_host.newPlayer);
    EXPECT_EQ(m_player->GetMoney(CPlayer::MONEY_COINS), 1450);
    EXPECT_EQ(m_player->GetMoney(CPlayer::MONEY_RUBIES), 5);
    EXPECT_EQ(m_player->GetLevel(), 1);
    EXPECT_EQ(m_player->GetEnergy(), 12);
    EXPECT_EQ(m_player->GetMaxEnergy(), 12);
    EXPECT_EQ(m_player->GetTutorialStep(), 13);  // no configuration: no tutorial
    for (const char* file : kWrittenBlocks) EXPECT_FALSE(kesto::stream::FileExists(Path(file))) << file;

    ASSERT_TRUE(m_player->Save());
    for (const char* file : kWrittenBlocks) {
        EXPECT_TRUE(kesto::stream::FileExists(Path(file))) << file;
        EXPECT_FALSE(kesto::stream::FileExists(Path(std::string(file) + ".saving"))) << file;
    }
    // The empty sequences are empty databases; the maps hold count 0.
    for (const char* file : {"collectiondata", "inventorydata", "achievementsdata", "giftdata"}) {
        tamsa::RecordDB db(Path(file));
        ASSERT_EQ(db.Load(), 1) << file;
        EXPECT_EQ(db.GetCount(), 0u) << file;
    }
    std::vector<uint8_t> blob;
    ASSERT_EQ(game::save::ReadBlockFile(Path("petfooddata"), "petfooddata", blob), BlockRead::kLoaded);
    EXPECT_EQ(blob, (std::vector<uint8_t>{0, 0, 0, 0}));
    ASSERT_EQ(game::save::ReadBlockFile(Path("trackingtimestamps"), "trackingEventsData", blob),
              BlockRead::kLoaded);
    EXPECT_EQ(blob, (std::vector<uint8_t>{0, 0, 0, 0}));

    m_tracking.events.clear();
    MakePlayer();
    m_player->Load();
    EXPECT_EQ(m_tracking.Count(13034), 0);
    EXPECT_EQ(m_player->GetMoney(CPlayer::MONEY_COINS), 1450);
    EXPECT_EQ(m_player->GetEnergy(), 12);
    EXPECT_EQ(m_player->GetDisplayedAmount(CPlayer::RES_COINS), 1450);

    // A save from before check files loads whole; its next save adds them.
    for (const char* file : kWrittenBlocks) {
        ASSERT_TRUE(kesto::stream::RemoveFile(Path(std::string(file) + ".check"))) << file;
    }
    game::save::TakeKeptAsideSaves();
    MakePlayer();
    m_player->Load();
    EXPECT_TRUE(game::save::TakeKeptAsideSaves().empty());
    EXPECT_EQ(m_player->GetMoney(CPlayer::MONEY_COINS), 1450);
    ASSERT_TRUE(m_player->Save());
    for (const char* file : kWrittenBlocks) {
        EXPECT_EQ(kesto::stream::CheckFile(Path(file)), kesto::stream::FileCheck::kMatches) << file;
    }
}

TEST_F(PlayerSaveTest, EveryContainerRoundTrips) {
    LoadLevels({0, 100, 250}, {10});
    m_player->Load();
    m_player->AddXp(120, true);
    m_player->AddOwnedExpansion(3);
    m_player->GetSecondIds()[-4] = 4000000000u;
    m_player->GetThirdIds()[8] = 255;
    m_player->SetBannedFromSocial(true);
    for (int id : {30, 10, 20}) {
        auto item = std::make_unique<CInventoryItemEntity>();
        item->SetItemId(id);
        item->SetCount(id / 10);
        m_player->GetInventory()[id] = std::move(item);
        auto collected = std::make_unique<CCollectionItemEntity>();
        collected->SetItemId(id + 1);
        collected->SetCount(2);
        m_player->GetCollections()[id + 1] = std::move(collected);
    }
    auto achievement = std::make_unique<CAchievementSaveEntity>();
    achievement->SetAchievementId(77);
    achievement->SetProgress(5);
    m_player->GetAchievements()[77] = std::move(achievement);
    for (const char* sender : {"b", "a"}) {
        auto gift = std::make_unique<CGiftDataEntity>();
        gift->SetSender(sender);
        m_player->GetGifts().push_back(std::move(gift));
    }
    // Pet food never goes below 0 (a negative count is damage): the top of int32.
    m_player->GetPetFood() = {{5, INT32_MAX}, {1, 9}};
    m_player->GetTrackingTimeStamps() = {{2, 4294967295u}};
    m_player->GetUnlockedToys() = {4, 6};
    // 70 purchases and one recorded twice: the last 64 identifiers are kept.
    for (int i = 0; i < 70; ++i) m_player->RecordCreditedPurchase("t-" + std::to_string(i));
    m_player->RecordCreditedPurchase("t-69");
    ASSERT_TRUE(m_player->Save());
    ASSERT_TRUE(m_player->SaveUnlockedToys());

    MakePlayer();
    m_player->Load();
    EXPECT_EQ(m_player->GetLevel(), 2);
    EXPECT_EQ(m_player->GetXp(), 120);
    EXPECT_EQ(m_player->IsExpansionOwned(3), 1);
    EXPECT_EQ(m_player->GetRecord().GetExpansionCount(), 1);
    EXPECT_EQ(m_player->GetSecondIds(), (std::map<int32_t, uint32_t>{{-4, 4000000000u}}));
    EXPECT_EQ(m_player->GetThirdIds(), (std::map<int32_t, uint8_t>{{8, 255}}));
    EXPECT_TRUE(m_player->IsBannedFromSocial());
    EXPECT_FALSE(m_player->IsBannedFromGame());
    ASSERT_EQ(m_player->GetInventory().size(), 3u);
    EXPECT_EQ(m_player->GetInventory()[30]->GetCount(), 3);
    ASSERT_EQ(m_player->GetCollections().size(), 3u);
    EXPECT_EQ(m_player->GetCollections()[21]->GetCount(), 2);
    ASSERT_EQ(m_player->GetAchievements().size(), 1u);
    EXPECT_EQ(m_player->GetAchievements()[77]->GetProgress(), 5);
    ASSERT_EQ(m_player->GetGifts().size(), 2u);
    EXPECT_EQ(m_player->GetGifts()[0]->GetSender(), "b");
    EXPECT_EQ(m_player->GetPetFood(), (std::map<int32_t, int32_t>{{1, 9}, {5, INT32_MAX}}));
    EXPECT_EQ(m_player->GetTrackingTimeStamps(), (std::map<int32_t, uint32_t>{{2, 4294967295u}}));
    EXPECT_EQ(m_player->GetUnlockedToys(), (std::unordered_set<int32_t>{4, 6}));
    EXPECT_EQ(m_player->GetPurchaseCount(), 71u);
    ASSERT_EQ(m_player->GetCreditedPurchases().size(), CPlayer::kCreditedPurchasesKept);
    EXPECT_EQ(m_player->GetCreditedPurchases().front(), "t-6");
    EXPECT_FALSE(m_player->IsPurchaseCredited("t-5"));
    EXPECT_TRUE(m_player->IsPurchaseCredited("t-6"));
    EXPECT_TRUE(m_player->IsPurchaseCredited("t-69"));
}

TEST(SaveBlockBytes, MapsKeepTheDocumentedLayout) {
    std::vector<uint8_t> bytes;
    kesto::stream::ByteWriter writer(bytes);
    game::save::WriteMap(writer, game::save::IdToU8{{7, 1}, {3, 1}});
    EXPECT_EQ(bytes, (std::vector<uint8_t>{2, 0, 0, 0, 3, 0, 0, 0, 1, 7, 0, 0, 0, 1}));

    bytes.clear();
    game::save::WriteMap(writer, game::save::TextToInt{{"network8", 12}});
    const std::vector<uint8_t> expected{1,   0,   0,   0,   8,   0,  'n', 'e', 't',
                                        'w', 'o', 'r', 'k', '8', 12, 0,   0,   0};
    EXPECT_EQ(bytes, expected);

    // Read back; the first of a repeated key wins.
    const std::vector<uint8_t> repeated{2, 0, 0, 0, 3, 0, 0, 0, 5, 3, 0, 0, 0, 6};
    kesto::stream::ByteReader reader(repeated.data(), repeated.size());
    game::save::IdToU8 map;
    ASSERT_TRUE(game::save::ReadMap(reader, map));
    EXPECT_EQ(map, (game::save::IdToU8{{3, 5}}));
}

TEST(SaveBlockBytes, ShortOrOvercountedBlocksAreRefusedWhole) {
    const std::vector<std::vector<uint8_t>> damaged = {
        {3, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0},  // count 3, two entries
        {0xFF, 0xFF, 0xFF, 0xFF, 1, 0, 0, 0},                          // a count no bytes could hold
        {1, 0},                                                        // no whole count
    };
    for (const auto& bytes : damaged) {
        kesto::stream::ByteReader reader(bytes.data(), bytes.size());
        game::save::IdToInt map{{9, 9}};
        EXPECT_FALSE(game::save::ReadMap(reader, map));
        EXPECT_EQ(map, (game::save::IdToInt{{9, 9}}));
    }
    const std::vector<uint8_t> shortSet{5, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0};
    kesto::stream::ByteReader setReader(shortSet.data(), shortSet.size());
    std::vector<int32_t> ids{1};
    EXPECT_FALSE(game::save::ReadIdSet(setReader, ids));
    EXPECT_EQ(ids, std::vector<int32_t>{1});
    const std::vector<uint8_t> text{2, 0, 0, 0, 1, 0, 'a', 1, 0, 0, 0, 9, 0, 'b'};
    kesto::stream::ByteReader reader(text.data(), text.size());
    game::save::TextToInt friends{{"x", 1}};
    EXPECT_FALSE(game::save::ReadMap(reader, friends));
    EXPECT_EQ(friends.size(), 1u);
}

TEST_F(PlayerSaveTest, DamagedBlocksLoadWhatTheyCan) {
    RegisterGameEntityReaders();
    // Without its two flag bytes the player block loads both flags false.
    std::vector<uint8_t> blob = GamePlayerBlob(321);
    blob.resize(blob.size() - 2);
    WriteBlock("gameplayer", "gameplayer", blob);
    // Pet food whose count runs past its bytes is skipped whole.
    WriteBlock("petfooddata", "petfooddata", {2, 0, 0, 0, 1, 0, 0, 0, 4, 0, 0, 0});
    // A collection whose third record is cut short keeps the first two.
    std::vector<uint8_t> collections;
    for (int id : {1, 2, 3}) {
        CCollectionItemEntity item;
        item.SetItemId(id);
        ASSERT_TRUE(game::save::AppendEntity(collections, item));
    }
    collections.resize(collections.size() - 3);
    WriteBlock("collectiondata", "collectiondata", collections);
    m_player->GetPetFood()[8] = 1;
    m_player->Load();
    EXPECT_EQ(m_player->GetMoney(CPlayer::MONEY_COINS), 321);
    EXPECT_EQ(m_player->IsExpansionOwned(7), 1);
    EXPECT_FALSE(m_player->IsBannedFromGame());
    EXPECT_EQ(m_player->GetPetFood(), (std::map<int32_t, int32_t>{{8, 1}}));
    EXPECT_EQ(m_player->GetCollections().size(), 2u);
    EXPECT_EQ(m_tracking.Count(13034), 0);
}

TEST_F(PlayerSaveTest, APlayerBlockThatDoesNotDecodeIsKeptAside) {
    const std::vector<std::vector<uint8_t>> broken = {
        {1, 2, 3},  // not a record
        [this] {
            auto b = GamePlayerBlob(50);
            b.resize(b.size() - 8);  // the maps end early
            return b;
        }(),
    };
    // A second damaged file never replaces the first one kept aside.
    const char* const asideNames[] = {"gameplayer.damaged", "gameplayer.damaged2"};
    for (std::size_t i = 0; i < broken.size(); ++i) {
        const auto& blob = broken[i];
        WriteBlock("gameplayer", "gameplayer", blob);
        std::string before;
        ASSERT_TRUE(kesto::stream::ReadWholeFile(Path("gameplayer"), before));
        m_tracking.events.clear();
        MakePlayer();
        m_player->Load();
        EXPECT_EQ(m_tracking.Count(13034), 1);  // a new player
        EXPECT_EQ(m_player->GetMoney(CPlayer::MONEY_COINS), 1450);
        EXPECT_FALSE(kesto::stream::FileExists(Path("gameplayer")));
        std::string aside;
        ASSERT_TRUE(kesto::stream::ReadWholeFile(Path(asideNames[i]), aside));
        EXPECT_EQ(aside, before);
    }
    // A file that is no record database at all is kept aside too.
    const std::string junk = "\x01\x02junk";
    ASSERT_TRUE(kesto::stream::WriteFileAtomically(Path("gameplayer"), junk.data(), junk.size()));
    MakePlayer();
    m_player->Load();
    EXPECT_TRUE(kesto::stream::FileExists(Path("gameplayer.damaged3")));
}

// A player record that decodes but holds what the game never writes is
// damage: kept aside, a new player starts. The edges the game writes load.
TEST_F(PlayerSaveTest, APlayerRecordOutsideWhatTheGameWritesIsKeptAside) {
    struct Case {
        const char* what;
        void (*change)(game::save::GamePlayerBlock& block);
        bool loads;
    };
    const Case cases[] = {
        {"level 1, no coins, no rubies, every count 0",
         [](game::save::GamePlayerBlock& b) {
             b.record.SetCoins(0);
             b.record.SetRubies(0);
         },
         true},
        // The story pages before the tutorial are steps below 0.
        {"a story page's tutorial step", [](game::save::GamePlayerBlock& b) { b.record.SetTutorialStep(-5); },
         true},
        {"level 0", [](game::save::GamePlayerBlock& b) { b.record.SetLevel(0); }, false},
        {"coins below 0", [](game::save::GamePlayerBlock& b) { b.record.SetCoins(-1); }, false},
        {"rubies below 0", [](game::save::GamePlayerBlock& b) { b.record.SetRubies(-1); }, false},
        {"expansions below 0", [](game::save::GamePlayerBlock& b) { b.record.SetExpansionCount(-1); }, false},
        {"an element id below 0", [](game::save::GamePlayerBlock& b) { b.record.SetNextElementId(-1); },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        game::save::GamePlayerBlock block;
        block.record.SetLevel(1);
        block.record.SetCoins(321);
        c.change(block);
        std::vector<uint8_t> blob;
        ASSERT_TRUE(game::save::EncodeGamePlayer(block, blob));
        WriteBlock("gameplayer", "gameplayer", blob);
        std::filesystem::remove(Path("gameplayer.damaged"));
        game::save::TakeKeptAsideSaves();
        m_tracking.events.clear();
        MakePlayer();
        m_player->Load();
        EXPECT_EQ(game::save::TakeKeptAsideSaves().size(), c.loads ? 0u : 1u);
        EXPECT_EQ(m_tracking.Count(13034), c.loads ? 0 : 1);  // a new player
        EXPECT_EQ(m_player->GetMoney(CPlayer::MONEY_COINS), c.loads ? block.record.GetCoins() : 1450);
    }
}

// The whack-a-worm counts: a count below 0, or a file that does not read,
// is kept aside and reads as 0, so the next save does not write over it.
TEST_F(PlayerSaveTest, AWhackAWormCountBelowZeroOrDamagedIsKeptAside) {
    const std::string path = Path(game::save::kWhirlChargesRecord);
    const struct {
        const char* what;
        int32_t stored;
        bool damaged;
    } cases[] = {
        {"no charges", 0, false}, {"a count below 0", -1, true}, {"a file that does not read", 3, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove(path + ".damaged");
        std::vector<uint8_t> file;
        ASSERT_TRUE(game::save::EncodeIntBlock(game::save::kWhirlChargesRecord, c.stored, file));
        if (c.stored > 0) file.resize(file.size() - 1);
        ASSERT_TRUE(kesto::stream::WriteFileAtomically(path, file.data(), file.size()));
        game::save::TakeKeptAsideSaves();
        int32_t value = -7;
        EXPECT_EQ(game::save::ReadIntBlockFile(game::save::kWhirlChargesRecord, path, value),
                  c.damaged ? BlockRead::kDamaged : BlockRead::kLoaded);
        EXPECT_EQ(value, 0);
        EXPECT_EQ(game::save::TakeKeptAsideSaves(),
                  c.damaged ? std::vector<std::string>{path + ".damaged"} : std::vector<std::string>{});
    }
}

// Saves in a child whose file size limit is too small for the big block:
// the limit kills it while it writes the set.
int SaveInKilledChild(CPlayer& player, const CPlayer::SaveAlongside& alongside = {}) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        rlimit limit{512, 512};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        ::_exit(player.Save(alongside) ? 0 : 3);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return status;
}

TEST_F(PlayerSaveTest, AProcessKilledWhileSavingLeavesThePreviousSetLoading) {
    LoadLevels({0, 100}, {10});
    m_player->Load();
    m_player->GetRecord().SetCoins(777);
    ASSERT_TRUE(m_player->Save());
    std::map<std::string, std::string> before;
    for (const char* file : kWrittenBlocks)
        ASSERT_TRUE(kesto::stream::ReadWholeFile(Path(file), before[file]));

    // Every block changes; the gifts grow past the limit, after the others.
    m_player->GetRecord().SetCoins(5);
    m_player->GetPetFood()[1] = 1;
    m_player->GetTrackingTimeStamps()[1] = 1;
    for (int i = 0; i < 200; ++i) {
        auto gift = std::make_unique<CGiftDataEntity>();
        gift->SetMessage("a message long enough to fill the block");
        m_player->GetGifts().push_back(std::move(gift));
    }
    const int status = SaveInKilledChild(*m_player);
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(SIGXFSZ, WTERMSIG(status));
    for (const char* file : kWrittenBlocks) {
        std::string after;
        ASSERT_TRUE(kesto::stream::ReadWholeFile(Path(file), after));
        EXPECT_EQ(after, before[file]) << file;
    }
    m_player->GetGifts().clear();
    MakePlayer();
    m_player->Load();
    EXPECT_EQ(m_player->GetMoney(CPlayer::MONEY_COINS), 777);
    EXPECT_TRUE(m_player->GetPetFood().empty());
    EXPECT_FALSE(kesto::stream::FileExists(Path("gameplayer.damaged")));
    // The next save goes through over the leftovers.
    m_player->GetRecord().SetCoins(6);
    ASSERT_TRUE(m_player->Save());
    MakePlayer();
    m_player->Load();
    EXPECT_EQ(m_player->GetMoney(CPlayer::MONEY_COINS), 6);
}

// The town written with the purse: both files or neither, whenever the
// writer stops.
TEST_F(PlayerSaveTest, AFileSavedAlongsideGoesInTheSameSet) {
    LoadLevels({0, 100}, {10});
    m_player->Load();
    m_player->GetRecord().SetCoins(700);
    auto town = [this](std::size_t size) {
        return [this, size](std::vector<kesto::stream::FileContent>& files) {
            files.push_back({Path("gamemap1"), std::vector<uint8_t>(size, static_cast<uint8_t>(size))});
            return true;
        };
    };
    ASSERT_TRUE(m_player->Save(town(10)));
    std::string before;
    ASSERT_TRUE(kesto::stream::ReadWholeFile(Path("gamemap1"), before));
    EXPECT_EQ(before, std::string(10, '\x0a'));
    EXPECT_FALSE(kesto::stream::FileExists(Path(kesto::stream::kFileSetJournal)));

    // Refused by the town: nothing is written.
    m_player->GetRecord().SetCoins(600);
    EXPECT_FALSE(m_player->Save([](std::vector<kesto::stream::FileContent>&) { return false; }));
    // Killed while writing the town, the last file of the set: neither changed.
    const int status = SaveInKilledChild(*m_player, town(4096));
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(SIGXFSZ, WTERMSIG(status));
    ASSERT_TRUE(kesto::stream::FinishFileSet(m_dir.Path()));
    std::string after;
    ASSERT_TRUE(kesto::stream::ReadWholeFile(Path("gamemap1"), after));
    EXPECT_EQ(after, before);
    MakePlayer();
    m_player->Load();
    EXPECT_EQ(m_player->GetMoney(CPlayer::MONEY_COINS), 700);
}

}  // namespace

namespace {

// An action that pays and grants, held together, is one save after all
// its changes, with the parts kept in the purse's set; nothing of it is on
// disk before.
TEST_F(PlayerSaveTest, AnActionHeldTogetherIsSavedOnceWithItsCauseAfterAllItsChanges) {
    using game::PurseEntry;
    using game::PurseReason;
    struct Case {
        const char* name;
        std::vector<game::PurseChange> changes;
        int coins, rubies;  // on disk afterwards
        int toy;            // unlocked by the action; 0 none
    };
    const std::vector<Case> cases = {
        {"a price in rubies, then a prize in coins",
         {{PurseReason::kSpend, PurseEntry::kMoney, -5, 1},
          {PurseReason::kReward, PurseEntry::kMoney, 2000, 0}},
         2700,
         15,
         0},
        {"a prize alone (no change asks for a save)",
         {{PurseReason::kReward, PurseEntry::kMoney, 86, 0}},
         786,
         20,
         0},
        {"a toy and its price",
         {{PurseReason::kBuy, PurseEntry::kMoney, -3, 1},
          {PurseReason::kReward, PurseEntry::kPetToy, 1, 4301}},
         700,
         17,
         4301},
    };
    LoadLevels({0, 100}, {10});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(m_dir.Path());
        std::filesystem::create_directories(m_dir.Path());
        MakePlayer();
        m_player->Load();
        m_player->GetRecord().SetCoins(700);
        m_player->GetRecord().SetRubies(20);
        int cause = 1;
        m_player->GetPurse().AddSavedPart(
            &cause, [this, &cause](std::vector<kesto::stream::FileContent>& files) {
                files.push_back({Path("cause"), std::vector<uint8_t>(1, static_cast<uint8_t>(cause))});
                return true;
            });
        ASSERT_TRUE(m_player->Save());
        m_host.saves = 0;
        {
            const game::SavedTogether together(m_player->GetPurse());
            cause = 2;
            for (const game::PurseChange& change : c.changes) ASSERT_TRUE(m_player->Apply(change));
            {
                // Held twice: only the outer end saves.
                const game::SavedTogether inner(m_player->GetPurse());
            }
            EXPECT_EQ(m_host.saves, 0) << "saved before the action ended";
            std::string written;
            ASSERT_TRUE(kesto::stream::ReadWholeFile(Path("cause"), written));
            EXPECT_EQ(written, std::string(1, '\x01'));
            EXPECT_FALSE(kesto::stream::FileExists(Path("unlockedtoys.saving")));
        }
        EXPECT_EQ(m_host.saves, 1);
        std::string written;
        ASSERT_TRUE(kesto::stream::ReadWholeFile(Path("cause"), written));
        EXPECT_EQ(written, std::string(1, '\x02')) << "the cause saved with the change";
        m_player->GetPurse().RemoveSavedPart(&cause);
        MakePlayer();
        m_player->Load();
        EXPECT_EQ(m_player->GetMoney(CPlayer::MONEY_COINS), c.coins);
        EXPECT_EQ(m_player->GetMoney(CPlayer::MONEY_RUBIES), c.rubies);
        EXPECT_EQ(c.toy == 0 || m_player->IsToyUnlocked(c.toy), true) << "the toy saved with its price";
    }
}

TEST_F(PlayerSaveTest, TheLoadingStepMakesLoadsOnceAndSetsTheRateRule) {
    kesto::stream::StreamManager::ResetForTests();
    CGameConfig config;  // no file: the defaults
    config.rateGameFirstTimeAfterLevelUp = 2;
    config.rateGameEveryLevelUp = 1;
    config.rateGameLevelUpCap = 3;
    LoadLevels({0, 10, 20, 30}, {10});
    m_player.reset();
    CPlayer::Services services;
    services.host = &m_host;
    services.tracking = &m_tracking;
    services.ratePrompt = &m_ratePrompt;
    CPlayer* player = CPlayer::LoadForGame(services);
    ASSERT_EQ(player, CPlayer::GetInstance());
    EXPECT_TRUE(player->IsLoaded());
    EXPECT_EQ(m_tracking.Count(13034), 1);
    player->GetRecord().SetCoins(3);
    EXPECT_EQ(CPlayer::LoadForGame(services), player);
    EXPECT_EQ(player->GetMoney(CPlayer::MONEY_COINS), 3);  // not loaded again
    player->AddXp(30, true);
    EXPECT_EQ(player->GetLevel(), 4);
    EXPECT_EQ(m_ratePrompt.shown, 2);  // levels 2 and 3
    CPlayer::DestroyInstance();
}

}  // namespace

namespace {

// One kind of damage: the bytes a good file becomes (`other` is another
// block's file, `name` the bytes of the name inside: the masked record name
// in a block file, the file's name in a check), or a folder in its place
// when `folder` is set, or a 3 GiB sparse file when `sparse` is.
struct Damage {
    const char* what;
    std::string (*make)(const std::string& good, const std::string& other, const std::string& name);
    bool folder = false;
    bool sparse = false;
};

std::string FlipBit(std::string bytes, std::size_t at) {
    bytes[at] = static_cast<char>(bytes[at] ^ 0x04);
    return bytes;
}

const Damage kDamages[] = {
    {"empty", [](const std::string&, const std::string&, const std::string&) { return std::string(); }},
    {"cut in half",
     [](const std::string& g, const std::string&, const std::string&) { return g.substr(0, g.size() / 2); }},
    {"last byte cut",
     [](const std::string& g, const std::string&, const std::string&) { return g.substr(0, g.size() - 1); }},
    {"head only",
     [](const std::string& g, const std::string&, const std::string&) { return g.substr(0, 5); }},
    {"garbage", [](const std::string& g, const std::string&,
                   const std::string&) { return std::string(g.size(), '\x5a'); }},
    {"huge count",
     [](const std::string& g, const std::string&, const std::string&) {
         std::string bytes = g;
         const char masked = static_cast<char>(0xFF ^ kesto::stream::FileStream::GetSystemMask());
         for (int i = 0; i < 4; ++i) bytes[i] = masked;
         return bytes;
     }},
    {"another file's bytes", [](const std::string&, const std::string& o, const std::string&) { return o; }},
    {"a flipped bit in the name",
     [](const std::string& g, const std::string&, const std::string& name) {
         const std::size_t at = g.find(name);
         return at == std::string::npos ? std::string() : FlipBit(g, at + 1);
     }},
    {"a flipped bit mid-record",
     [](const std::string& g, const std::string&, const std::string& name) {
         const std::size_t at = g.find(name);
         // Halfway between the name and the file's end: inside the value.
         return at == std::string::npos ? std::string() : FlipBit(g, (at + name.size() + g.size()) / 2);
     }},
    {"a folder in its place", nullptr, true},
    {"a 3 GiB sparse file", nullptr, false, true},
};

// A block file in the format, but holding `blob` under `record`.
std::string BlockFileOf(const char* record, const std::vector<uint8_t>& blob) {
    std::vector<uint8_t> bytes;
    EXPECT_TRUE(game::save::MakeBlockFile(record, &blob, bytes));
    return std::string(bytes.begin(), bytes.end());
}

template <class E>
std::string SequenceFileOf(const char* record, E& entity) {
    std::vector<uint8_t> blob;
    EXPECT_TRUE(game::save::AppendEntity(blob, entity));
    return BlockFileOf(record, blob);
}

// Each block file, the record it holds, the block whose bytes stand in as
// another file's, and a block file that decodes whole but holds a value the
// game never writes (null where the block has no bound: any time or id).
struct SavedBlock {
    const char* file;
    const char* record;
    const char* other;
    std::string (*outOfBounds)();
};
const SavedBlock kSavedBlocks[] = {
    {"gameplayer", "gameplayer", "inventorydata",
     [] {
         game::save::GamePlayerBlock block;
         block.record.SetLevel(3);
         block.record.SetCoins(900);
         std::vector<uint8_t> blob;
         EXPECT_TRUE(game::save::EncodeGamePlayer(block, blob));
         blob.back() = 4;  // "banned from the game" is 0 or 1
         return BlockFileOf("gameplayer", blob);
     }},
    {"collectiondata", "collectiondata", "gameplayer",
     [] {
         CCollectionItemEntity item;
         item.SetItemId(1);
         item.SetCount(CPlayer::kCollectionItemCap + 1);
         return SequenceFileOf("collectiondata", item);
     }},
    {"inventorydata", "inventorydata", "gameplayer",
     [] {
         CInventoryItemEntity item;
         item.SetItemId(1);
         item.SetCount(-1);
         return SequenceFileOf("inventorydata", item);
     }},
    {"petfooddata", "petfooddata", "gameplayer",
     [] {
         std::vector<uint8_t> blob;
         kesto::stream::ByteWriter writer(blob);
         game::save::WriteMap(writer, game::save::IdToInt{{1, -3}});
         return BlockFileOf("petfooddata", blob);
     }},
    {"achievementsdata", "achievementdata", "gameplayer",
     [] {
         CAchievementSaveEntity achievement;
         achievement.SetAchievementId(1);
         achievement.SetProgress(-1);
         return SequenceFileOf("achievementdata", achievement);
     }},
    {"trackingtimestamps", "trackingEventsData", "gameplayer", nullptr},
    {"giftdata", "giftdata", "gameplayer", nullptr},
    {"purchases", "creditedPurchases", "gameplayer", nullptr},
};

// Where the damage goes: the block file beside its check, the block file as
// an older build left it (no check files), or the check file alone.
enum class Variant { kChecked, kUnchecked, kCheckOnly };

// Damage the block's own format cannot tell from data once its check is
// gone: a bit flipped inside a value that may hold what it then holds: the
// player record's expansion time (any 32-bit game time is one the clock may
// show), a stored item's count (no cap), an achievement's progress (its cap
// is the achievement table's, which content may change), a field of a
// collected item the game keeps but never reads, a gift record's field
// header (the record still reads the same), a purchase identifier's text.
bool ReadsAsData(Variant variant, const std::string& file, const std::string& damage) {
    return variant == Variant::kUnchecked && damage == "a flipped bit mid-record" &&
           (file == "gameplayer" || file == "inventorydata" || file == "achievementsdata" ||
            file == "collectiondata" || file == "giftdata" || file == "purchases");
}

// The folder's files, by name.
using Folder = std::map<std::string, std::string>;

Folder ReadFolder(const std::string& dir) {
    Folder files;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        std::string bytes;
        if (entry.is_regular_file() && kesto::stream::ReadWholeFile(entry.path(), bytes))
            files[entry.path().filename()] = bytes;
    }
    return files;
}

// Puts the folder back as `files` (plain writes: the test needs no syncs).
void RestoreFolder(const std::string& dir, const Folder& files) {
    for (const auto& entry : std::filesystem::directory_iterator(dir))
        std::filesystem::remove_all(entry.path());
    for (const auto& [name, bytes] : files) std::ofstream(dir + "/" + name, std::ios::binary) << bytes;
}

// What the player read, for comparing one load with another.
std::string PlayerDigest(CPlayer& player) {
    std::string digest = "coins " + std::to_string(player.GetMoney(CPlayer::MONEY_COINS));
    for (const auto& [id, count] : player.GetPetFood())
        digest += " food " + std::to_string(id) + ":" + std::to_string(count);
    for (const auto& [id, time] : player.GetTrackingTimeStamps())
        digest += " stamp " + std::to_string(id) + ":" + std::to_string(time);
    digest += " items " + std::to_string(player.GetInventory().size());
    digest += " collected " + std::to_string(player.GetCollections().size());
    digest += " achievements " + std::to_string(player.GetAchievements().size());
    digest += " gifts " + std::to_string(player.GetGifts().size());
    digest += " purchases " + std::to_string(player.GetCreditedPurchases().size());
    return digest;
}

// Every block, damaged each way in its file (with and without the check
// files) or in its check file alone: a damaged file is kept aside byte for
// byte and never written over, the other blocks still read; one the format
// cannot tell from data reads as data; a block beside a damaged check reads
// whole, the check's damage is logged, and the next save writes a check that
// matches.
TEST_F(PlayerSaveTest, EveryDamagedBlockIsKeptAsideByteForByteAndNeverWrittenOver) {
    LoadLevels({0, 100}, {10});
    // A save where every block holds something.
    m_player->Load();
    m_player->GetRecord().SetCoins(900);
    m_player->GetPetFood()[1] = 2;
    m_player->GetTrackingTimeStamps()[3] = 4;
    for (int id : {1, 2}) {
        auto item = std::make_unique<CInventoryItemEntity>();
        item->SetItemId(id);
        item->SetCount(id);
        m_player->GetInventory()[id] = std::move(item);
        auto collected = std::make_unique<CCollectionItemEntity>();
        collected->SetItemId(id);
        m_player->GetCollections()[id] = std::move(collected);
        auto achievement = std::make_unique<CAchievementSaveEntity>();
        achievement->SetAchievementId(id);
        m_player->GetAchievements()[id] = std::move(achievement);
        m_player->GetGifts().push_back(std::make_unique<CGiftDataEntity>());
        m_player->RecordCreditedPurchase("transaction-" + std::to_string(id));
    }
    ASSERT_TRUE(m_player->Save());
    const Folder saved = ReadFolder(m_dir.Path());
    MakePlayer();
    m_player->Load();
    const std::string whole = PlayerDigest(*m_player);
    ASSERT_EQ(whole, "coins 900 food 1:2 stamp 3:4 items 2 collected 2 achievements 2 gifts 2 purchases 2");

    std::vector<Damage> damages(std::begin(kDamages), std::end(kDamages));
    damages.push_back({"a value the game never writes", nullptr});
    for (const Variant variant : {Variant::kChecked, Variant::kUnchecked, Variant::kCheckOnly}) {
        for (const SavedBlock& block : kSavedBlocks) {
            for (const Damage& damage : damages) {
                const bool bounds = damage.make == nullptr && !damage.folder && !damage.sparse;
                if (bounds && (block.outOfBounds == nullptr || variant == Variant::kCheckOnly)) continue;
                const char* const variantNames[] = {"checked", "without checks", "its check damaged"};
                SCOPED_TRACE(std::string(block.file) + ": " + damage.what + ", " +
                             variantNames[static_cast<int>(variant)]);
                RestoreFolder(m_dir.Path(), saved);
                if (variant == Variant::kUnchecked) {
                    for (const auto& [name, bytes] : saved) {
                        if (name.ends_with(kesto::stream::kCheckSuffix)) std::filesystem::remove(Path(name));
                    }
                }
                // The file damaged: the block's, or its check.
                const bool onCheck = variant == Variant::kCheckOnly;
                const std::string target = Path(std::string(block.file) + (onCheck ? ".check" : ""));
                std::string name = onCheck ? std::string(block.file) : std::string(block.record);
                if (!onCheck) {
                    for (char& c : name)
                        c = static_cast<char>(c ^ kesto::stream::FileStream::GetSystemMask());
                }
                const std::string good = saved.at(std::filesystem::path(target).filename());
                const std::string other =
                    saved.at(std::string(block.other) + (onCheck ? kesto::stream::kCheckSuffix : ""));
                std::string damaged;
                constexpr std::uintmax_t kSparseSize = std::uintmax_t{3} << 30;
                std::filesystem::remove(target);
                if (damage.folder) {
                    std::filesystem::create_directory(target);
                } else if (damage.sparse) {
                    // Its good bytes, then a hole to 3 GiB: no disk space taken.
                    std::ofstream(target, std::ios::binary) << good;
                    std::filesystem::resize_file(target, kSparseSize);
                } else {
                    damaged = bounds ? block.outOfBounds() : damage.make(good, other, name);
                    ASSERT_NE(damaged, good);
                    std::ofstream(target, std::ios::binary) << damaged;
                }
                game::save::TakeKeptAsideSaves();
                testing::internal::CaptureStderr();
                MakePlayer();
                m_player->Load();
                const std::string log = testing::internal::GetCapturedStderr();
                const std::string file = Path(block.file);
                const std::string aside = file + ".damaged";
                if (onCheck) {
                    // Read whole, the check's damage said, and a new check with the next save.
                    EXPECT_TRUE(game::save::TakeKeptAsideSaves().empty());
                    EXPECT_EQ(PlayerDigest(*m_player), whole);
                    EXPECT_NE(log.find("save: \"" + file + "\" "), std::string::npos) << log;
                    ASSERT_TRUE(m_player->Save());
                    EXPECT_EQ(kesto::stream::CheckFile(file), kesto::stream::FileCheck::kMatches);
                    continue;
                }
                if (ReadsAsData(variant, block.file, damage.what)) {
                    // Read, not taken for a missing block: every block still holds its entries.
                    EXPECT_TRUE(game::save::TakeKeptAsideSaves().empty()) << log;
                    EXPECT_TRUE(kesto::stream::FileExists(file));
                    EXPECT_EQ(PlayerDigest(*m_player), whole);
                    continue;
                }
                EXPECT_EQ(game::save::TakeKeptAsideSaves(), (std::vector<std::string>{aside})) << log;
                // Only the damaged block is lost: the others still read.
                if (std::string(block.file) != "gameplayer") {
                    EXPECT_EQ(m_player->GetMoney(CPlayer::MONEY_COINS), 900);
                }
                if (std::string(block.file) != "inventorydata") {
                    EXPECT_EQ(m_player->GetInventory().size(), 2u);
                }
                ASSERT_TRUE(m_player->Save());
                if (damage.folder) {
                    EXPECT_TRUE(std::filesystem::is_directory(aside));
                } else if (damage.sparse) {
                    EXPECT_EQ(std::filesystem::file_size(aside), kSparseSize);
                } else {
                    std::string kept;
                    ASSERT_TRUE(kesto::stream::ReadWholeFile(aside, kept));
                    EXPECT_EQ(kept, damaged);
                }
            }
        }
    }
}

}  // namespace
