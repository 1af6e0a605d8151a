// What the map and the windows spend through the profile's purse and its
// one command, the pet items behind it, and the friend counts of the block
// "friendnumber".

#include "datarecords/entities/gen/CInventoryItemEntity.h"
#include "game/contracts/Purse.h"
#include "game/contracts/TownPlayer.h"
#include "game/player/ProfileAnswers.h"
#include "game/player/SaveBlocks.h"
#include "game/player/tests/PlayerTestSupport.h"
#include "master_libs/Kesto/stream/ByteWriter.h"
#include "master_libs/Kesto/stream/StreamUtil.h"

namespace {

using game::PurseEntry;
using game::PurseReason;
using playertest::PlayerTest;

// One profile is carried through the whole test, so each expected balance depends on the steps
// before it. Reordering or inserting a change shifts the later numbers and the running save count.
// Changes go in through the purse and are mostly read back from the player, which shows that both
// see the same balances.
TEST_F(PlayerTest, TheMapAndWindowsSpendTheProfilesBalances) {
    LoadLevels({0, 100, 250}, {10});
    m_player->Load();
    m_player->GetRecord().SetLevel(2);
    // This record field is what the mana checks below read: 6 held, so a need of 6 passes and 7
    // fails.
    m_player->GetRecord().SetCurrency4(6);
    m_host.townMap = true;
    m_host.saves = 0;

    game::IPurse& money = game::ProfilePurse();
    // A first start gives 1450 coins and 5 rubies, so taking 450 leaves 1000 and the rubies stay
    // untouched. The silent flag does not hold back the save.
    money.Apply({.reason = PurseReason::kSpend,
                 .entry = PurseEntry::kMoney,
                 .amount = -450,
                 .id = CPlayer::MONEY_COINS,
                 .silent = true});
    EXPECT_EQ(m_player->GetMoney(CPlayer::MONEY_COINS), 1000);
    EXPECT_EQ(money.GetMoney(CPlayer::MONEY_RUBIES), 5);
    EXPECT_EQ(m_host.saves, 1) << "a spend through the wallet saves";
    // 1000 - 300 leaves 700 at once, but with savedWithPlacement set the save count stays at 1.
    // Whoever sets that flag has to see to the save.
    money.Apply({.reason = PurseReason::kBuy,
                 .entry = PurseEntry::kMoney,
                 .amount = -300,
                 .id = CPlayer::MONEY_COINS,
                 .savedWithPlacement = true});
    EXPECT_EQ(m_player->GetMoney(CPlayer::MONEY_COINS), 700);
    EXPECT_EQ(m_host.saves, 1) << "a purchase is saved by its placement, with the town";

    game::IPurse& town = game::ProfilePurse();
    EXPECT_EQ(town.GetLevel(), 2);
    EXPECT_TRUE(town.HasEnoughEnergy(10));
    // Energy starts at the 10 given to LoadLevels, so 8 spent leaves 2. No savedWithPlacement
    // here, so the save count goes from 1 to 2.
    town.Apply({.reason = PurseReason::kSpend, .entry = PurseEntry::kEnergy, .amount = -8});
    EXPECT_EQ(m_player->GetEnergy(), 2);
    EXPECT_EQ(m_host.saves, 2);
    // This query has a side effect: when it fails, the host is asked for a popup. The list ends up
    // with a single entry, so the check for 10 that passed above added none.
    EXPECT_FALSE(town.HasEnoughEnergy(3));
    EXPECT_EQ(m_host.energyPopups, (std::vector<int32_t>{2})) << "the out-of-energy offer";
    game::ProfileTownPlayer().SetTownName("Lark Hill");
    EXPECT_EQ(m_player->GetTownName(), "Lark Hill");
    town.Apply({.reason = PurseReason::kRefund, .entry = PurseEntry::kInventoryItem, .amount = 2, .id = 31});
    // A second refund of the same id adds to the entry the first one made, 2 + 3 = 5, instead of
    // replacing it.
    town.Apply({.reason = PurseReason::kRefund, .entry = PurseEntry::kInventoryItem, .amount = 3, .id = 31});
    EXPECT_EQ(m_player->GetInventoryItemCount(31), 5);
    // The count alone would not show that the new entity carries its own item id as well as being
    // filed under it.
    EXPECT_EQ(m_player->GetInventory().at(31)->GetItemId(), 31);

    game::IPurse& supply = game::ProfilePurse();
    EXPECT_TRUE(supply.HasEnoughMana(6));
    EXPECT_FALSE(supply.HasEnoughMana(7));
    supply.Apply({.reason = PurseReason::kSpend, .entry = PurseEntry::kMana, .amount = -4});
    EXPECT_EQ(m_player->GetResource(CPlayer::RES_MANA), 2);

    game::IPurse& pantry = game::ProfilePurse();
    pantry.Apply({.reason = PurseReason::kCollect, .entry = PurseEntry::kPetFood, .amount = 3, .id = 7});
    EXPECT_TRUE(
        pantry.Apply({.reason = PurseReason::kSpend, .entry = PurseEntry::kPetFood, .amount = -1, .id = 7}));
    EXPECT_EQ(pantry.GetPetFoodCount(7), 2);
    // A food that was never collected reads as 0.
    EXPECT_EQ(pantry.GetPetFoodCount(8), 0);

    // What was spent and gathered is what the next start loads.
    ASSERT_TRUE(m_player->Save());
    // A new player object has to get its values from the files, so nothing left in memory can
    // satisfy the checks below.
    MakePlayer();
    m_player->Load();
    EXPECT_EQ(m_player->GetMoney(CPlayer::MONEY_COINS), 700);
    EXPECT_EQ(m_player->GetInventoryItemCount(31), 5);
    EXPECT_EQ(m_player->GetPetFoodCount(7), 2);
    EXPECT_EQ(m_player->GetResource(CPlayer::RES_MANA), 2);

    // Without a profile every wallet is the null form again.
    m_player.reset();
    EXPECT_EQ(game::ProfilePurse().GetMoney(CPlayer::MONEY_COINS), 0);
    EXPECT_EQ(game::ProfilePurse().GetLevel(), 0);
    // Even a cost of 0 is refused, so callers cannot take a free action as affordable when there
    // is no profile.
    EXPECT_FALSE(game::ProfilePurse().HasEnoughEnergy(0));
    EXPECT_FALSE(game::ProfilePurse().HasEnoughMana(0));
    EXPECT_EQ(game::ProfilePurse().GetPetFoodCount(7), 0);
    EXPECT_FALSE(game::ProfilePurse().Apply({.reason = PurseReason::kReward, .amount = 5}))
        << "the null form changes nothing";
}

TEST_F(PlayerTest, ThePetTutorialGuidesAtItsStepsButTwenty) {
    // The range runs two steps past the guided ones on both sides, so a bound that slips by one is
    // caught, as is treating 17 to 22 as one unbroken run.
    for (int32_t step = 15; step <= 24; ++step) {
        SCOPED_TRACE(step);
        m_player->SetPetTutorialStep(step);
        const bool guided = step == 17 || step == 18 || step == 19 || step == 21 || step == 22;
        EXPECT_EQ(game::ProfileTownPlayer().IsPetTutorialStep(), guided);
    }
}

TEST_F(PlayerTest, ThePurseCommandRefusesAChangeThatDoesNotFitAndChangesNothing) {
    m_player->Load();
    const int32_t coins = m_player->GetMoney(CPlayer::MONEY_COINS);
    const int32_t xp = m_player->GetResource(CPlayer::RES_XP);
    // The sign must suit the reason: reward, collect and refund do not take money away, and spend
    // does not add it. The balance would cover 5 coins, so those money cases fail on sign alone.
    // The last three cases ask for items that are not held.
    struct Case {
        game::PurseChange change;
        bool applied;
    } cases[] = {
        {{.reason = PurseReason::kReward, .entry = PurseEntry::kMoney, .amount = -5}, false},
        {{.reason = PurseReason::kCollect, .entry = PurseEntry::kMoney, .amount = -5}, false},
        {{.reason = PurseReason::kRefund, .entry = PurseEntry::kMoney, .amount = -5}, false},
        {{.reason = PurseReason::kSpend, .entry = PurseEntry::kMoney, .amount = 5}, false},
        {{.reason = PurseReason::kBuy, .entry = PurseEntry::kExperience, .amount = -5}, false},
        {{.reason = PurseReason::kBuy, .entry = PurseEntry::kCollectionItem, .amount = -1, .id = 4}, false},
        {{.reason = PurseReason::kSpend, .entry = PurseEntry::kPetFood, .amount = -1, .id = 9}, false},
        {{.reason = PurseReason::kSpend, .entry = PurseEntry::kInventoryItem, .amount = -1, .id = 31}, false},
    };
    for (const Case& c : cases) {
        // Reason times ten plus entry gives a failing case one number to find it by, for instance
        // 23 for reason 2 and entry 3.
        SCOPED_TRACE(static_cast<int>(c.change.reason) * 10 + static_cast<int>(c.change.entry));
        EXPECT_EQ(m_player->Apply(c.change), c.applied);
        // Every balance is read after every case, not just the one the case names, so a refused
        // change that touches another entry shows too.
        EXPECT_EQ(m_player->GetMoney(CPlayer::MONEY_COINS), coins);
        EXPECT_EQ(m_player->GetResource(CPlayer::RES_XP), xp);
        EXPECT_EQ(m_player->GetCollectionItemCount(4), 0);
        EXPECT_EQ(m_player->GetPetFoodCount(9), 0);
        EXPECT_EQ(m_player->GetInventoryItemCount(31), 0);
    }

    // Items are taken while enough are held, and not past that.
    ASSERT_TRUE(m_player->Apply(
        {.reason = PurseReason::kReward, .entry = PurseEntry::kInventoryItem, .amount = 2, .id = 31}));
    // Taking exactly what is held is allowed, 2 - 2 = 0; one more is then refused.
    EXPECT_TRUE(m_player->Apply(
        {.reason = PurseReason::kSpend, .entry = PurseEntry::kInventoryItem, .amount = -2, .id = 31}));
    EXPECT_EQ(m_player->GetInventoryItemCount(31), 0);
    EXPECT_FALSE(m_player->Apply(
        {.reason = PurseReason::kSpend, .entry = PurseEntry::kInventoryItem, .amount = -1, .id = 31}));
    // A buy gets what it paid for as well as paying.
    EXPECT_TRUE(m_player->Apply({.reason = PurseReason::kBuy, .entry = PurseEntry::kMoney, .amount = 7}));
    EXPECT_EQ(m_player->GetMoney(CPlayer::MONEY_COINS), coins + 7);
    EXPECT_TRUE(m_player->Apply({.reason = PurseReason::kBuy, .entry = PurseEntry::kMoney, .amount = -7}));
    EXPECT_EQ(m_player->GetMoney(CPlayer::MONEY_COINS), coins);
}

class FriendCountTest : public PlayerTest {
protected:
    // EXPECT is used because an ASSERT cannot return from a function that has a value to give
    // back. After a failed read the blob still goes to the caller's comparison.
    std::vector<uint8_t> StoredBlob() {
        std::vector<uint8_t> blob;
        EXPECT_EQ(game::save::ReadBlockFile(Path("friendnumber"), "friends", blob),
                  game::save::BlockRead::kLoaded);
        return blob;
    }
    // The blob is wrapped in a well-formed block file, so a load that fails afterwards fails on
    // the blob's own bytes and not on the container.
    void Store(const std::vector<uint8_t>& blob) {
        std::vector<uint8_t> bytes;
        ASSERT_TRUE(game::save::MakeBlockFile("friends", &blob, bytes));
        ASSERT_TRUE(kesto::stream::WriteFileAtomically(Path("friendnumber"), bytes.data(), bytes.size()));
    }
};

TEST_F(FriendCountTest, CountsAreSavedInTheDocumentedLayoutAndLoadBack) {
    EXPECT_FALSE(CPlayer::LoadFriendCounts()) << "no block yet";
    EXPECT_EQ(CPlayer::GetFriendCount("facebook"), 0);

    CPlayer::SetFriendCount("network6", 12);
    ASSERT_TRUE(CPlayer::SaveFriendCounts());
    // Four bytes of entry count, low byte first (1), two bytes of key length (8), the key's
    // characters without a terminator, then four bytes of value (12): 18 bytes in all.
    const std::vector<uint8_t> expected = {1,   0,   0,   0,   8,   0,  'n', 'e', 't',
                                           'w', 'o', 'r', 'k', '6', 12, 0,   0,   0};
    EXPECT_EQ(StoredBlob(), expected);

    CPlayer::SetFriendCount("a", -2);
    CPlayer::SetFriendCount("b", 3);
    ASSERT_TRUE(CPlayer::SaveFriendCounts());
    // Without this the reads after the load could be answered from memory, and a load that did
    // nothing would pass.
    CPlayer::ResetForTests();
    EXPECT_EQ(CPlayer::GetFriendCount("b"), 0) << "the counts are process-wide, cleared here";
    ASSERT_TRUE(CPlayer::LoadFriendCounts());
    EXPECT_EQ(CPlayer::GetFriendCount("network6"), 12);
    EXPECT_EQ(CPlayer::GetFriendCount("b"), 3);
    EXPECT_EQ(CPlayer::GetFriendCount("a"), 0) << "a negative count reads 0";
    EXPECT_EQ(CPlayer::GetFriendCount("c"), 0);
}

TEST_F(FriendCountTest, ADamagedBlockLeavesTheCountsAsTheyWere) {
    // Set in memory and never saved, so it survives a failed load only if that load leaves the
    // current counts alone.
    CPlayer::SetFriendCount("kept", 4);
    const struct {
        const char* name;
        std::vector<uint8_t> blob;
    } cases[] = {
        {"count beyond the bytes", {2, 0, 0, 0, 1, 0, 'x', 5, 0, 0, 0}},
        {"key longer than the blob", {1, 0, 0, 0, 9, 0, 'x', 5, 0, 0, 0}},
        {"value cut short", {1, 0, 0, 0, 1, 0, 'x', 5, 0}},
        {"no count", {1, 0}},
    };
    // The first blob claims two entries but holds one whole one, x = 5. Reading x as 0 afterwards
    // shows that entries decoded before the damage are not kept. The others run out inside a key
    // (9 characters claimed, 5 bytes left), inside a value (2 of 4 bytes) and inside the count
    // itself.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Store(c.blob);
        EXPECT_FALSE(CPlayer::LoadFriendCounts());
        EXPECT_EQ(CPlayer::GetFriendCount("kept"), 4);
        EXPECT_EQ(CPlayer::GetFriendCount("x"), 0);
    }
    // A file that is not a record database at all.
    const char junk[] = "not a database";
    // Written directly, not through Store, which would wrap the text in a valid block file.
    ASSERT_TRUE(kesto::stream::WriteFileAtomically(Path("friendnumber"), junk, sizeof junk));
    EXPECT_FALSE(CPlayer::LoadFriendCounts());
    EXPECT_EQ(CPlayer::GetFriendCount("kept"), 4);
}

}  // namespace
