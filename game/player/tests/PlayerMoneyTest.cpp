// The player's money, energy and mana: floors, the overflow guard, the
// empty-resource reports, saves after spends, energy restoration over 32-bit
// game times, the displayed amounts and the customer-care credits.

#include "datarecords/entities/types/CMarketPriceEntity.h"
#include "game/contracts/PlayerQueries.h"
#include "game/contracts/TownPlayer.h"
#include "game/onlinecore/CustomerCare.h"
#include "game/player/ProfileAnswers.h"
#include "game/player/SaveBlocks.h"
#include "game/player/tests/PlayerTestSupport.h"
#include "game/prices/MarketPriceManager.h"

// The online layer's customer-care path, as far as these tests need it.
namespace game {
class CustomerCareMessages {
public:
    // Supplies the CustomerCarePass that AddGiftedValue takes as its first argument, so the credit
    // tests can queue values without the online layer.
    static CustomerCarePass Pass() { return CustomerCarePass(); }
};
}  // namespace game

namespace {

using playertest::PlayerTest;

TEST_F(PlayerTest, MoneyFloorsGuardsOverflowAndReports) {
    // The rows cover both ends of the range. 100 - 150 would be -50 and stops at 0, while 100 +
    // 2147483600 is 53 above the 32-bit maximum and stops at 2147483647. A credit of 0 on an empty
    // balance still reports it empty but does not save. Kind 3 leaves no report yet saves, because
    // its amount is negative.
    const struct Case {
        const char* name;
        int32_t start;
        int32_t amount;
        int32_t kind;
        int32_t balance;
        bool empty;  // pointcut and event 36182
        bool saved;  // a spend saves
        bool quest;  // coins earned
    } cases[] = {
        {"overspent coins", 100, -150, CPlayer::MONEY_COINS, 0, true, true, false},
        {"ruby overflow", 100, 2147483600, CPlayer::MONEY_RUBIES, 2147483647, false, false, false},
        {"zero credit on empty coins", 0, 0, CPlayer::MONEY_COINS, 0, true, false, false},
        {"coin credit", 5, 10, CPlayer::MONEY_COINS, 15, false, false, true},
        {"ruby spend", 20, -5, CPlayer::MONEY_RUBIES, 15, false, true, false},
        {"other kind", 7, -3, 3, 7, false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The currency not under test is set to 0, so a report about the wrong one cannot be
        // hidden by a leftover balance.
        m_player->GetRecord().SetCoins(c.kind == CPlayer::MONEY_RUBIES ? 0 : c.start);
        m_player->GetRecord().SetRubies(c.kind == CPlayer::MONEY_RUBIES ? c.start : 0);
        // The recorders are shared by all rows, so they are emptied to make each count belong to
        // one AddMoney call.
        m_tracking.events.clear();
        m_crm.pointcuts.clear();
        m_quests.events.clear();
        m_host.saves = 0;
        m_player->AddMoney(c.amount, c.kind, false);
        // For kind 3 the row's own start value is used as the balance, so that row tests the
        // reports, the save and the quest event.
        const int32_t balance = c.kind == 3 ? c.start : m_player->GetMoney(c.kind);
        EXPECT_EQ(balance, c.balance);
        EXPECT_EQ(m_tracking.Count(36182), c.empty ? 1 : 0);
        EXPECT_EQ(m_host.saves, c.saved ? 1 : 0);
        EXPECT_EQ(m_quests.events.size(), c.quest ? 1u : 0u);
    }
    // The last reports name their currency.
    m_player->GetRecord().SetRubies(3);
    m_player->AddMoney(-9, CPlayer::MONEY_RUBIES, true);
    EXPECT_EQ(m_crm.pointcuts.back(),
              (std::pair<std::string, std::string>("resource_empty", "{\"item\":\"rubies\"}")));
    // The first field of event 36182 tells the resources apart: 36196 for rubies, 36197 for coins
    // and, in the energy test below, 36198.
    EXPECT_EQ(m_tracking.Last(36182)[0], 36196);
    m_player->GetRecord().SetCoins(1);
    // Landing exactly on 0 counts as running empty, just as overspending does.
    m_player->AddMoney(-1, CPlayer::MONEY_COINS, true);
    EXPECT_EQ(m_crm.pointcuts.back().second, "{\"item\":\"coin\"}");
    EXPECT_EQ(m_tracking.Last(36182)[0], 36197);
    m_player->AddMoney(10, CPlayer::MONEY_COINS, false);
    // The last field of the quest event is the number of coins earned.
    EXPECT_EQ(m_quests.events.back(), (std::vector<int32_t>{33, -1, 10}));

    // A kind that is neither coins nor rubies is never affordable here, even for 1. For coins the
    // comparison includes equality: the balance is 10, so 10 passes and 11 fails.
    EXPECT_FALSE(m_player->HasEnoughMoney(1, 3));
    EXPECT_TRUE(m_player->HasEnoughMoney(10, CPlayer::MONEY_COINS));
    EXPECT_FALSE(m_player->HasEnoughMoney(11, CPlayer::MONEY_COINS));
    EXPECT_EQ(m_player->GetResource(CPlayer::RES_NONE), 0);
}

TEST_F(PlayerTest, AnEnergySpendFromAFullBarStampsAndIsOnDisk) {
    LoadLevels({0, 100}, {10, 10});
    m_player->Load();
    ASSERT_EQ(m_player->GetEnergy(), 10);
    AdvanceSeconds(500);
    m_host.saves = 0;
    // Leaving a full bar starts the restoration clock, so the stamp is the moment of the spend,
    // 500, and not the load time. Otherwise the 500 seconds spent at full energy would count
    // towards the next point.
    m_player->AddEnergy(-1, false);
    EXPECT_EQ(m_player->GetEnergy(), 9);
    EXPECT_EQ(m_player->GetRecord().GetEnergyRestorationStart(), kStart + 500);
    EXPECT_EQ(m_host.saves, 1);
    // The save ran after the spend: the file holds 9.
    std::vector<uint8_t> blob;
    ASSERT_EQ(game::save::ReadBlockFile(Path("gameplayer"), "gameplayer", blob),
              game::save::BlockRead::kLoaded);
    game::save::GamePlayerBlock block;
    ASSERT_TRUE(game::save::DecodeGamePlayer(blob, block));
    // Energy is kept in the record's Currency2 field, which is why the tests below set it through
    // SetCurrency2.
    EXPECT_EQ(block.record.GetCurrency2(), 9);

    // One point takes 180 seconds. At 179 nothing is added and 1 second remains; the next second
    // completes the period.
    AdvanceSeconds(179);
    m_player->Update(17);
    EXPECT_EQ(m_player->GetEnergy(), 9);
    EXPECT_EQ(m_player->GetSecondsToNextEnergy(), 1);
    AdvanceSeconds(1);
    m_player->Update(17);
    EXPECT_EQ(m_player->GetEnergy(), 10);
    // The stamp moves on by one whole period, 500 + 180 = 680.
    EXPECT_EQ(m_player->GetRecord().GetEnergyRestorationStart(), kStart + 680);
}

TEST_F(PlayerTest, EnergyRestorationCountsWholePeriodsModulo32Bits) {
    // Elapsed time is divided by 180 and the remainder stays in the stamp. 1000 seconds hold 5
    // periods (900), leaving 100, and 8 + 5 is cut to the cap of 10. 400 seconds hold 2 periods,
    // leaving 40, but energy already above the cap is neither raised nor lowered. A stamp in the
    // future is pulled back to now and gives nothing, so a clock set back cannot stall restoration
    // until the old time returns.
    const struct Case {
        const char* name;
        int64_t start;  // stored restore time, relative to now
        int32_t energy;
        int32_t cap;
        int32_t energyAfter;
        int64_t startAfter;  // relative to now
    } cases[] = {
        {"five points, capped", -1000, 8, 10, 10, -100},
        {"one point", -200, 3, 10, 4, -20},
        {"above the cap is kept", -400, 12, 10, 12, -40},
        {"clock set back", 5000, 3, 10, 3, 0},
        {"not yet", -179, 3, 10, 3, -179},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_player->SetMaxEnergy(c.cap);
        m_player->GetRecord().SetCurrency2(c.energy);
        // The stored field has 32 bits, so the sum is narrowed here and in the expectation below.
        m_player->GetRecord().SetEnergyRestorationStart(static_cast<int32_t>(kStart + c.start));
        m_player->Update(16);
        EXPECT_EQ(m_player->GetEnergy(), c.energyAfter);
        EXPECT_EQ(m_player->GetRecord().GetEnergyRestorationStart(),
                  static_cast<int32_t>(kStart + c.startAfter));
    }
    // Game times past 2^32 wrap in the stored field and still count.
    playertest::g_nowMs = (int64_t{1} << 32) * 1000 + 100000;
    m_player->GetRecord().SetCurrency2(0);
    // The clock stands at 2^32 + 100 seconds, which is 100 in 32 bits, and the stamp is 260
    // seconds before the wrap. The difference modulo 2^32 is 100 + 260 = 360 seconds, or two
    // points. A plain signed comparison of stored values would not be enough to find this. The cap
    // of 10 remains from the loop.
    m_player->GetRecord().SetEnergyRestorationStart(static_cast<int32_t>(0xFFFFFFFFu - 259u));
    m_player->Update(16);
    EXPECT_EQ(m_player->GetEnergy(), 2);
}

TEST_F(PlayerTest, AnEmptyBarOffersEnergyOnlyOnTheTownMap) {
    struct Observer : CPlayerObserver {
        void Notify(int kind, int32_t value) override { seen.emplace_back(kind, value); }
        std::vector<std::pair<int, int32_t>> seen;
    } observer;
    m_player->AddObserver(&observer);
    m_player->SetMaxEnergy(10);
    m_player->GetRecord().SetCurrency2(0);
    // The answer is the same on and off the town map; the map decides whether the refusal also
    // brings up the offer and notifies observers.
    EXPECT_FALSE(m_player->HasEnoughEnergy(1));
    EXPECT_TRUE(m_host.energyPopups.empty());
    m_host.townMap = true;
    EXPECT_FALSE(m_player->HasEnoughEnergy(1));
    EXPECT_EQ(m_host.energyPopups, std::vector<int32_t>{0});
    EXPECT_EQ(observer.seen, (std::vector<std::pair<int, int32_t>>{{2, 0}}));
    // A town that is still loading suppresses the offer even though the town map flag is set.
    m_host.loadingTown = true;
    EXPECT_FALSE(m_player->HasEnoughEnergy(1));
    EXPECT_EQ(m_host.energyPopups.size(), 1u);
    m_host.loadingTown = false;

    // Spending the last point reports it empty but offers nothing (it was 1).
    m_player->GetRecord().SetCurrency2(1);
    m_crm.pointcuts.clear();
    m_player->AddEnergy(-1, false);
    EXPECT_EQ(m_player->GetEnergy(), 0);
    EXPECT_EQ(m_crm.pointcuts.back().second, "{\"item\":\"Energy\"}");
    EXPECT_EQ(m_tracking.Last(36182), (std::vector<int64_t>{36198, GetTrackingLevelValue()}));
    EXPECT_EQ(m_host.energyPopups.size(), 1u);
    // Adding 0 to an empty bar brings the offer up, with no save.
    m_host.saves = 0;
    // The offer depends on the energy before the change: the spend above began at 1 and showed
    // nothing, while this call begins at 0.
    m_player->AddEnergy(0, false);
    EXPECT_EQ(m_host.energyPopups.size(), 2u);
    EXPECT_EQ(m_host.saves, 0);
    m_player->RemoveObserver(&observer);
    m_player->HasEnoughEnergy(1);
    // The two notifications came from the refused check on the town map and from AddEnergy(0). The
    // call after RemoveObserver must add no third.
    EXPECT_EQ(observer.seen.size(), 2u);
}

TEST_F(PlayerTest, DisplayedAmountsApproachWithoutOvershoot) {
    m_player->GetRecord().SetCoins(100);
    // One long update lets the displayed amount settle at 100, so the frames below start from a
    // known value.
    m_player->Update(5000);
    ASSERT_EQ(m_player->GetDisplayedAmount(CPlayer::RES_COINS), 100);
    m_player->AddMoney(5, CPlayer::MONEY_COINS, true);
    int32_t shown = 100;
    // 30 frames of 17 ms give 510 ms for a difference of 5. Each frame may stand still or rise,
    // but must not fall back or pass 105, and the end value must be exact because a rounded
    // approach could stop at 104.
    for (int frame = 0; frame < 30; ++frame) {
        m_player->Update(17);
        const int32_t now = m_player->GetDisplayedAmount(CPlayer::RES_COINS);
        EXPECT_GE(now, shown);
        EXPECT_LE(now, 105);
        shown = now;
    }
    EXPECT_EQ(shown, 105);
    // An index that is not a displayed resource reads as 0.
    EXPECT_EQ(m_player->GetDisplayedAmount(8), 0);
}

TEST_F(PlayerTest, GiftedValuesApplyOneAtATimeInKeyOrderInTheOwnTown) {
    m_player->GetRecord().SetCoins(800);
    m_player->GetRecord().SetRubies(40);
    const game::CustomerCarePass pass = game::CustomerCareMessages::Pass();
    // Credits are keyed by name, so a second one under the same key takes the place of the first
    // instead of adding to it: 500 is applied later, not 900 or 1400.
    m_player->AddGiftedValue(pass, "setCoins", 3, 900);
    m_player->AddGiftedValue(pass, "setCoins", 3, 500);  // replaces the first
    m_player->AddGiftedValue(pass, "cash", 0, 7);
    // Update is where waiting credits are applied. It needs the town map to be up and visitMode to
    // be 0, and until then the credits stay queued.
    m_player->Update(17);
    EXPECT_TRUE(m_host.popups.empty());  // no town map yet
    m_host.townMap = true;
    m_host.visitMode = 1;
    m_player->Update(17);
    EXPECT_TRUE(m_host.popups.empty());  // a friend's town
    m_host.visitMode = 0;
    m_host.saves = 0;
    m_player->Update(17);
    // "cash" comes before "setCoins".
    ASSERT_EQ(m_host.popups.size(), 1u);
    EXPECT_EQ(m_host.popups[0].key, "cash");
    EXPECT_TRUE(m_host.popups[0].rubies);
    // "cash" is added to the balance, 40 + 7 = 47, whereas "setCoins" further down replaces 800
    // with 500.
    EXPECT_EQ(m_player->GetMoney(CPlayer::MONEY_RUBIES), 47);
    EXPECT_EQ(m_tracking.Last(26353), (std::vector<int64_t>{47, 7, 55638, 0, GetTrackingLevelValue()}));
    EXPECT_EQ(m_tracking.Count(13042), 1);
    // The money is granted and saved as the popup appears, before the player confirms it.
    EXPECT_EQ(m_host.saves, 1);
    m_player->Update(17);
    EXPECT_EQ(m_host.popups.size(), 1u);  // waits for the confirmation
    // Confirming frees the way for the next credit, which is applied by the following Update and
    // not by the confirmation itself.
    m_host.popups[0].confirm();
    m_player->Update(17);
    ASSERT_EQ(m_host.popups.size(), 2u);
    EXPECT_EQ(m_host.popups[1].key, "setCoins");
    EXPECT_FALSE(m_host.popups[1].rubies);
    EXPECT_EQ(m_player->GetMoney(CPlayer::MONEY_COINS), 500);
    EXPECT_EQ(m_tracking.Last(26353), (std::vector<int64_t>{47, 0, 55639, 500, GetTrackingLevelValue()}));
    m_host.popups[1].confirm();
    EXPECT_TRUE(m_player->GetGiftedValues().empty());
    EXPECT_FALSE(m_player->IsGiftedValueShown());
}

// Pending credits and handled message ids are saved with the player; a
// credit leaves them in the save that holds its money, so a restart after
// it never pays it again.
TEST_F(PlayerTest, PendingCreditsAndHandledMessagesSurviveARestartAndPayOnce) {
    m_player->Load();
    m_player->GetRecord().SetRubies(40);
    const game::CustomerCarePass pass = game::CustomerCareMessages::Pass();
    m_player->AddGiftedValue(pass, "cash", 0, 7);
    m_player->AddGiftedValue(pass, "setCoins", 3, 500);
    // With 300 ids and room for 256, the first 44 drop out and 45 becomes the oldest one kept.
    for (int id = 1; id <= 300; ++id) m_player->RecordHandledMessage(std::to_string(id));
    // An empty id must not take up a place: if it did, 45 would be pushed out and the check below
    // would fail.
    m_player->RecordHandledMessage("");
    ASSERT_TRUE(m_player->Save());
    // A new player that loads the files stands for a restart; whatever was only in the old object
    // is gone.
    MakePlayer();
    m_player->Load();
    EXPECT_EQ(m_player->GetGiftedValues().size(), 2u);
    EXPECT_FALSE(m_player->IsMessageHandled("44")) << "only the last 256 are kept";
    EXPECT_TRUE(m_player->IsMessageHandled("45"));
    EXPECT_TRUE(m_player->IsMessageHandled("300"));
    EXPECT_FALSE(m_player->IsMessageHandled(""));
    m_host.townMap = true;
    // "cash" is applied first by key order. The test does not call Save after this, so the state
    // loaded next is the one that Update wrote itself.
    m_player->Update(17);
    ASSERT_EQ(m_host.popups.size(), 1u);
    EXPECT_EQ(m_player->GetMoney(CPlayer::MONEY_RUBIES), 47);
    // Killed while the popup shows: the save holds the rubies without the credit.
    MakePlayer();
    m_player->Load();
    EXPECT_EQ(m_player->GetMoney(CPlayer::MONEY_RUBIES), 47);
    ASSERT_EQ(m_player->GetGiftedValues().size(), 1u);
    EXPECT_EQ(m_player->GetGiftedValues().begin()->first, "setCoins");
}

TEST_F(PlayerTest, SmallRecordsAndChecks) {
    m_player->SetMaxEnergy(10);
    // Energy may exceed the cap, and a refill must not take the surplus away: 12 stays 12, while 3
    // rises to 10.
    m_player->GetRecord().SetCurrency2(12);
    m_player->RefillEnergy();
    EXPECT_EQ(m_player->GetEnergy(), 12);
    m_player->GetRecord().SetCurrency2(3);
    m_player->RefillEnergy();
    EXPECT_EQ(m_player->GetEnergy(), 10);
    // A cap of 0 is ignored and the former 10 stays in force.
    m_player->SetMaxEnergy(0);
    EXPECT_EQ(m_player->GetMaxEnergy(), 10);

    m_player->GetOwnedExpansions()[4] = 2;
    // Adding an id that is already present keeps its stored value, so 4 remains 2 and the second 9
    // remains 1.
    m_player->AddOwnedExpansion(4);
    m_player->AddOwnedExpansion(9);
    m_player->AddOwnedExpansion(9);
    EXPECT_EQ(m_player->IsExpansionOwned(4), 2);
    EXPECT_EQ(m_player->IsExpansionOwned(9), 1);
    EXPECT_EQ(m_player->IsExpansionOwned(5), 0);
    // The count is 3 although only ids 4 and 9 were put in, so it must not be read as the number
    // of distinct ids.
    EXPECT_EQ(m_player->GetRecord().GetExpansionCount(), 3);
    // The town map asks which zones the player explored through the queries.
    const game::IPlayerQueries& queries = game::ProfileQueries();
    EXPECT_TRUE(queries.HasExploredZone(9));
    EXPECT_FALSE(queries.HasExploredZone(5));
    EXPECT_EQ(queries.GetExploredZoneCount(), 3);

    m_player->GetRecord().SetLevel(4);
    EXPECT_TRUE(m_player->IsBelowLevelFive());
    m_player->GetRecord().SetLevel(5);
    EXPECT_FALSE(m_player->IsBelowLevelFive());
    // Coins are worth 0.0008 each and rubies 0.08, so 1000 coins and 10 rubies come to the same
    // 0.8.
    EXPECT_FLOAT_EQ(CPlayer::GetMoneyValue(false, 1000), 0.8f);
    EXPECT_FLOAT_EQ(CPlayer::GetMoneyValue(true, 10), 0.8f);
    // "Error" is what both texts return until a town has supplied them.
    EXPECT_EQ(m_player->GetTownName(), "Error");
    EXPECT_EQ(m_player->GetPopulationText(), "Error");

    m_player->GetRecord().SetCurrency4(4);
    EXPECT_TRUE(m_player->HasEnoughMana(4));
    EXPECT_FALSE(m_player->HasEnoughMana(5));
    // Mana has no floor, unlike coins and rubies: 4 - 9 is kept as -5.
    m_player->AddMana(-9);
    EXPECT_EQ(m_player->GetResource(CPlayer::RES_MANA), -5);
}

}  // namespace

namespace {

TEST_F(PlayerTest, TheTownMapSeesTheProfile) {
    // This interface works on the current player's own data, so the test writes on one side and
    // reads on the other in both directions.
    game::ITownPlayer& town = game::ProfileTownPlayer();
    town.SetNextInstanceId(41);
    EXPECT_EQ(m_player->GetRecord().GetNextElementId(), 41);
    EXPECT_EQ(town.GetNextInstanceId(), 41);
    // Written straight to the record, this step triggers no actions. The later call through the
    // town interface does, which is why event 13043 is counted exactly once.
    m_player->GetRecord().SetTutorialStep(4);
    EXPECT_EQ(town.GetTutorialStep(), 4);
    town.SetTutorialStep(12);
    EXPECT_EQ(m_player->GetTutorialStep(), 12);
    EXPECT_EQ(m_tracking.Count(13043), 1);  // the step's actions ran
    m_player->GetRecord().m_recordedElementIds = {5, 9};
    EXPECT_TRUE(town.IsIdRecorded(9));
    EXPECT_FALSE(town.IsIdRecorded(6));
    town.SetPopulationText("120");
    town.SetPopulationValue(120);
    EXPECT_EQ(m_player->GetPopulationText(), "120");
    // The last population is read through a static function, without a player object.
    EXPECT_EQ(CPlayer::GetLastTownPopulation(), 120);
    m_player.reset();
    // The accessor is called again because the reference taken at the start belongs to the time
    // when the player existed.
    EXPECT_EQ(game::ProfileTownPlayer().GetTutorialStep(),
              game::ITownPlayer::kTutorialOver);  // the null form again
}

// A plain TEST is enough, since the value functions are static and need only the price table,
// which this test creates and destroys itself.
TEST(PlayerItemValueTest, RegularPriceOfTheFirstRecordInItsCurrency) {
    TMarketPriceManager::CreateInstance();
    // id, template, regular currency, regular price, charged price
    const int records[][5] = {
        {5, 100, 0, 1000, 1}, {6, 100, 1, 3, 1}, {7, 200, 1, 10, 99}, {8, 300, 5, 25, 0}, {9, 400, 0, -1, 0}};
    for (const auto& r : records) {
        auto price = std::make_shared<CMarketPriceEntity>();
        price->SetId(r[0]);
        price->SetTemplateId(r[1]);
        price->SetRegularCurrency(r[2]);
        price->SetRegularPrice(r[3]);
        price->SetPrice(r[4]);
        TMarketPriceManager::GetInstance()->Insert(r[0], price);
    }
    // Template 100 has two records and takes id 5: 1000 * 0.0008 = 0.8, where id 6 would give 3 *
    // 0.08 = 0.24. Template 200 uses its regular price of 10, not the charged 99. Currency 5 is
    // valued at the ruby rate, 25 * 0.08 = 2. A price of -1 is read as unsigned, 4294967295, and a
    // template with no record is worth 1000.
    const struct {
        int templateId;
        float value;
    } cases[] = {{100, 0.8f}, {200, 0.8f}, {300, 2.0f}, {400, 4294967295.0f * 0.0008f}, {999, 1000.0f}};
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(CPlayer::GetItemMoneyValue(c.templateId), c.value) << c.templateId;
    TMarketPriceManager::DestroyInstance();
    EXPECT_FLOAT_EQ(CPlayer::GetItemMoneyValue(100), 1000.0f) << "no price table";
}

}  // namespace
