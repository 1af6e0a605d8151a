// What the map and the windows spend through the profile's purse (town
// wallet, player wallet, supply wallet, pantry), the pet items behind it,
// and the friend counts of the block "friendnumber".

#include "datarecords/entities/gen/CInventoryItemEntity.h"
#include "game/player/PlayerWallet.h"
#include "game/player/SaveBlocks.h"
#include "game/player/SupplyWallet.h"
#include "game/player/TownPantry.h"
#include "game/player/TownWallet.h"
#include "game/player/tests/PlayerTestSupport.h"
#include "master_libs/Kesto/stream/ByteWriter.h"
#include "master_libs/Kesto/stream/StreamUtil.h"

namespace {

using playertest::PlayerTest;

TEST_F(PlayerTest, TheMapAndWindowsSpendTheProfilesBalances) {
    LoadLevels({0, 100, 250}, {10});
    m_player->Load();
    m_player->GetRecord().SetLevel(2);
    m_player->GetRecord().SetCurrency4(6);
    m_host.townMap = true;
    m_host.saves = 0;

    game::IPlayerWallet& money = game::GetPlayerWallet();
    money.AddMoney(-450, CPlayer::MONEY_COINS, true);
    EXPECT_EQ(m_player->GetMoney(CPlayer::MONEY_COINS), 1000);
    EXPECT_EQ(money.GetMoney(CPlayer::MONEY_RUBIES), 5);
    EXPECT_EQ(m_host.saves, 1) << "a spend through the wallet saves";

    game::ITownWallet& town = game::GetTownWallet();
    EXPECT_EQ(town.GetLevel(), 2);
    EXPECT_TRUE(town.HasEnoughEnergy(10));
    town.AddEnergy(-8, 0);
    EXPECT_EQ(m_player->GetEnergy(), 2);
    EXPECT_EQ(m_host.saves, 2);
    EXPECT_FALSE(town.HasEnoughEnergy(3));
    EXPECT_EQ(m_host.energyPopups, (std::vector<int32_t>{2})) << "the out-of-energy offer";
    town.SetTownName("Lark Hill");
    EXPECT_EQ(m_player->GetTownName(), "Lark Hill");
    town.AddInventoryItem(31, 2);
    town.AddInventoryItem(31, 3);
    EXPECT_EQ(m_player->GetInventoryItemCount(31), 5);
    EXPECT_EQ(m_player->GetInventory().at(31)->GetItemId(), 31);

    game::ISupplyWallet& supply = game::GetSupplyWallet();
    EXPECT_TRUE(supply.HasEnoughMana(6));
    EXPECT_FALSE(supply.HasEnoughMana(7));
    supply.AddMana(-4);
    EXPECT_EQ(m_player->GetResource(CPlayer::RES_MANA), 2);

    game::ITownPantry& pantry = game::GetTownPantry();
    pantry.AddPetFood(7, 3);
    EXPECT_TRUE(pantry.SpendPetFood(7, 1));
    EXPECT_EQ(pantry.GetPetFoodCount(7), 2);
    EXPECT_EQ(pantry.GetPetFoodCount(8), 0);

    // What was spent and gathered is what the next start loads.
    ASSERT_TRUE(m_player->Save());
    MakePlayer();
    m_player->Load();
    EXPECT_EQ(m_player->GetMoney(CPlayer::MONEY_COINS), 1000);
    EXPECT_EQ(m_player->GetInventoryItemCount(31), 5);
    EXPECT_EQ(m_player->GetPetFoodCount(7), 2);
    EXPECT_EQ(m_player->GetResource(CPlayer::RES_MANA), 2);

    // Without a profile every wallet is the null form again.
    m_player.reset();
    EXPECT_EQ(game::GetPlayerWallet().GetMoney(CPlayer::MONEY_COINS), 0);
    EXPECT_EQ(game::GetTownWallet().GetLevel(), 0);
    EXPECT_FALSE(game::GetTownWallet().HasEnoughEnergy(0));
    EXPECT_FALSE(game::GetSupplyWallet().HasEnoughMana(0));
    EXPECT_EQ(game::GetTownPantry().GetPetFoodCount(7), 0);
}

TEST_F(PlayerTest, ThePetTutorialGuidesAtItsStepsButTwenty) {
    for (int32_t step = 15; step <= 24; ++step) {
        SCOPED_TRACE(step);
        m_player->SetPetTutorialStep(step);
        const bool guided = step == 17 || step == 18 || step == 19 || step == 21 || step == 22;
        EXPECT_EQ(game::GetTownPantry().IsPetTutorialStep(), guided);
    }
}

class FriendCountTest : public PlayerTest {
protected:
    std::vector<uint8_t> StoredBlob() {
        std::vector<uint8_t> blob;
        EXPECT_EQ(game::save::ReadBlockFile(Path("friendnumber"), "friends", blob),
                  game::save::BlockRead::kLoaded);
        return blob;
    }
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
    const std::vector<uint8_t> expected = {1,   0,   0,   0,   8,   0,  'n', 'e', 't',
                                           'w', 'o', 'r', 'k', '6', 12, 0,   0,   0};
    EXPECT_EQ(StoredBlob(), expected);

    CPlayer::SetFriendCount("a", -2);
    CPlayer::SetFriendCount("b", 3);
    ASSERT_TRUE(CPlayer::SaveFriendCounts());
    CPlayer::ResetForTests();
    EXPECT_EQ(CPlayer::GetFriendCount("b"), 0) << "the counts are process-wide, cleared here";
    ASSERT_TRUE(CPlayer::LoadFriendCounts());
    EXPECT_EQ(CPlayer::GetFriendCount("network6"), 12);
    EXPECT_EQ(CPlayer::GetFriendCount("b"), 3);
    EXPECT_EQ(CPlayer::GetFriendCount("a"), 0) << "a negative count reads 0";
    EXPECT_EQ(CPlayer::GetFriendCount("c"), 0);
}

TEST_F(FriendCountTest, ADamagedBlockLeavesTheCountsAsTheyWere) {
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
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Store(c.blob);
        EXPECT_FALSE(CPlayer::LoadFriendCounts());
        EXPECT_EQ(CPlayer::GetFriendCount("kept"), 4);
        EXPECT_EQ(CPlayer::GetFriendCount("x"), 0);
    }
    // A file that is not a record database at all.
    const char junk[] = "not a database";
    ASSERT_TRUE(kesto::stream::WriteFileAtomically(Path("friendnumber"), junk, sizeof junk));
    EXPECT_FALSE(CPlayer::LoadFriendCounts());
    EXPECT_EQ(CPlayer::GetFriendCount("kept"), 4);
}

}  // namespace
