// The remote "game" section mapped into the demo content's shop, expansion
// prices and levels: what each member changes, what is skipped, and that a
// section that cannot be read changes nothing.

#include <cmath>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "datarecords/entities/gen/CResourceBuildingTemplateEntity.h"
#include "datarecords/entities/types/CMapTemplateEntity.h"
#include "game/online/remote/CRMFeatureMapper.h"
#include "game/online/testing/RemoteFeaturesSupport.h"

namespace {

using game::sns::FeatureChange;
using game::sns::FeatureMapping;
using remote_test::GameConfig;

// Tests run a configuration through Apply and then read the demo tables, either value by value or
// as one text from Tables. Those tables keep their changes, so a test that applies several
// configurations calls TearDown and SetUp in between to get the shipped values back.
class FeatureMapperTest : public remote_test::DemoTablesTest {
protected:
    // Works in two stages: MapGameFeatures only lists the changes, and ApplyFeatureChanges writes
    // them. Both get the same view, because a change names its entry by position in it. When
    // mapping fails, nothing is written. The default level and xp of 0 stand for a player who has
    // reached nothing, so no level is spared.
    FeatureMapping Apply(const std::string& config, std::uint32_t level = 0, std::uint32_t xp = 0) {
        const game::sns::FeatureTables tables = game::sns::GameFeatureTables();
        const game::sns::FeatureTablesView view = game::sns::ViewFeatureTables(tables);
        FeatureMapping mapping = game::sns::MapGameFeatures(config, view, level, xp);
        if (mapping.ok) {
            EXPECT_TRUE(game::sns::ApplyFeatureChanges(tables, view, mapping.changes));
        }
        return mapping;
    }
    // Every table's values as one text, to compare whole states.
    std::string Tables() const {
        // Each record becomes one token that ends in a space: market entries start with their
        // template id, expansion steps with "E" and levels with "L". The test of the shipped
        // section filters on that first letter, so a new kind of record needs a letter of its own.
        std::string text;
        for (const CMarketElement* entry : market->GetActiveElements()) {
            // The static_cast is allowed only after IsMapTemplate; for other templates the pointer
            // is null and the collection values are left out.
            const auto* map = entry->GetTemplate()->IsMapTemplate()
                                  ? static_cast<const CMapTemplateEntity*>(entry->GetTemplate())
                                  : nullptr;
            const auto* production =
                dynamic_cast<const CProductionBuildingTemplateEntity*>(entry->GetTemplate());
            // An entry without a price shows -1, so that it differs from one whose sort index is
            // 0.
            text += std::to_string(entry->GetTemplateId()) + ":" +
                    std::to_string(entry->GetPriceEntity() ? entry->GetPriceEntity()->GetSortIndex() : -1);
            if (map != nullptr)
                text += "," + std::to_string(map->GetCollectionDropChance()) + "," +
                        std::to_string(map->GetCollectionId()) + "," + std::to_string(map->GetCollectXp());
            if (production != nullptr)
                text += "," + std::to_string(production->GetProductionMinutes()) + "," +
                        std::to_string(production->GetProductAmount()) + "," +
                        std::to_string(production->GetProductMoneyKind()) + "," +
                        std::to_string(production->GetPopulation());
            text += " ";
        }
        for (const auto& [id, step] : CExpansionPriceEntityManager::GetInstance()->GetItems())
            text += "E" + std::to_string(step->GetIndex()) + "," + std::to_string(step->GetCoins()) + "," +
                    std::to_string(step->GetCash()) + " ";
        for (const auto& [id, level] : CLevelUpEntityManager::GetInstance()->GetItems())
            text += "L" + std::to_string(level->GetLevel()) + "," + std::to_string(level->GetXpRequired()) +
                    "," + std::to_string(level->GetInt1()) + "," + std::to_string(level->GetInt2()) + "," +
                    std::to_string(level->GetMaxEnergy()) + "," + std::to_string(level->GetInt3()) + " ";
        return text;
    }
};

// The smallest price list that still lets a section be read: an empty array makes the whole
// mapping fail. Tests about features or levels pass it for that reason, and it sets all three
// expansion steps to 200 coins and 2 cash.
constexpr const char* kOnePrice = R"([{"coins": 200, "cash": 2}])";

// Step i takes element i, or the last element once the array has run out. With two elements, step
// 2 gets 300 and 3 again; with four, the fourth finds no step and is dropped.
TEST_F(FeatureMapperTest, ExpansionPricesFollowTheArrayAndTheLastElementPricesTheRest) {
    // The expected rows below cover exactly three steps, so a change in the demo content should
    // stop the test here.
    ASSERT_EQ(CExpansionPriceEntityManager::GetInstance()->GetItems().size(), 3u);
    const struct Case {
        const char* name;
        const char* prices;
        std::vector<std::vector<int>> steps;  // index, coins, cash of each table entry
    } cases[] = {
        {"shorter than the table",
         R"([{"coins": 200, "cash": 2}, {"coins": 300, "cash": 3}])",
         {{0, 200, 2}, {1, 300, 3}, {2, 300, 3}}},
        {"longer than the table",
         R"([{"coins": 1, "cash": 1}, {"coins": 2, "cash": 2}, {"coins": 3, "cash": 3}, {"coins": 4, "cash": 4}])",
         {{0, 1, 1}, {1, 2, 2}, {2, 3, 3}}},
        {"missing members read as 0", R"([{"coins": 50}])", {{0, 50, 0}, {1, 50, 0}, {2, 50, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Without the reload, a step that the mapping left alone would still show the previous
        // case's price, not the shipped one.
        TearDown();
        SetUp();
        ASSERT_TRUE(Apply(GameConfig("[]", c.prices, "[]")).ok);
        for (std::size_t i = 0; i < c.steps.size(); ++i) {
            EXPECT_EQ(Step(i).GetIndex(), c.steps[i][0]) << "step " << i;
            EXPECT_EQ(Step(i).GetCoins(), c.steps[i][1]) << "step " << i;
            EXPECT_EQ(Step(i).GetCash(), c.steps[i][2]) << "step " << i;
        }
    }
}

// Entries are ordered by xp and then handed to the levels from the first one up. Levels the player
// has reached keep their shipped values, but still use up their entry.
TEST_F(FeatureMapperTest, LevelProgressionIsSortedAndSparesWhatThePlayerReached) {
    const std::string sorted =
        R"([{"xp": 0}, {"xp": 40, "rewards": [{"type": "coins", "value": 7}, {"type": "cash", "value": 2},
            {"type": "energy", "value": 15}, {"type": "item", "value": 9}, {"type": "hat", "value": 1}]},
            {"xp": 90}, {"xp": 160}, {"xp": 250}, {"xp": 360}, {"xp": 490}])";
    // The same seven entries shuffled. The rewards belong to the entry with xp 40, so sorting has
    // to move whole entries and not just the thresholds.
    const std::string unsorted = R"([{"xp": 360}, {"xp": 90}, {"xp": 0}, {"xp": 490}, {"xp": 250},
            {"xp": 40, "rewards": [{"type": "coins", "value": 7}, {"type": "cash", "value": 2},
            {"type": "energy", "value": 15}, {"type": "item", "value": 9}, {"type": "hat", "value": 1}]},
            {"xp": 160}])";
    ASSERT_TRUE(Apply(GameConfig("[]", kOnePrice, sorted)).ok);
    const std::string fromSorted = Tables();
    // Rows count from 0 and levels from 1, so row 1 is level 2 and takes the second entry, xp 40.
    EXPECT_EQ(Level(1).GetLevel(), 2);
    EXPECT_EQ(Level(1).GetXpRequired(), 40);
    // The rewards land in fields with plain names: coins in Int1, cash in Int2 and the item in
    // Int3, while energy sets the maximum energy. The unknown type "hat" does not disturb the
    // others.
    EXPECT_EQ(Level(1).GetInt1(), 7);
    EXPECT_EQ(Level(1).GetInt2(), 2);
    EXPECT_EQ(Level(1).GetMaxEnergy(), 15);
    EXPECT_EQ(Level(1).GetInt3(), 9);
    EXPECT_EQ(Level(2).GetMaxEnergy(), 0) << "rewards not given are 0";
    // Seven entries fill rows 0 to 6, so row 7 is the first one not covered.
    EXPECT_EQ(Level(7).GetXpRequired(), 7000) << "past the list: shipped";

    TearDown();
    SetUp();
    ASSERT_TRUE(Apply(GameConfig("[]", kOnePrice, unsorted)).ok);
    // Comparing the whole text also catches a difference in a row or table that this test does not
    // look at by name.
    EXPECT_EQ(Tables(), fromSorted) << "unsorted gives the sorted result";

    TearDown();
    SetUp();
    // A player at level 5 with no experience: here the level alone protects rows 0 to 4.
    ASSERT_TRUE(Apply(GameConfig("[]", kOnePrice, sorted), 5, 0).ok);
    const int shippedXp[] = {0, 50, 250, 700, 1500};
    for (std::size_t i = 0; i < 5; ++i)
        EXPECT_EQ(Level(i).GetXpRequired(), shippedXp[i]) << "a level-5 player keeps the first five";
    // The shipped reward stays as well, not only the threshold.
    EXPECT_EQ(Level(4).GetInt1(), 400);
    // Row 5 gets the sixth entry, 360, and not the first one: the five spared rows have used up 0,
    // 40, 90, 160 and 250.
    EXPECT_EQ(Level(5).GetXpRequired(), 360);
    EXPECT_EQ(Level(5).GetLevel(), 6);

    TearDown();
    SetUp();
    // Experience 100: the thresholds 0, 40 and 90 are below it.
    ASSERT_TRUE(Apply(GameConfig("[]", kOnePrice, sorted), 0, 100).ok);
    // Row 2 was due the entry with xp 90, which is below 100, so it keeps its shipped 250. The
    // next entry, 160, is above 100 and replaces the shipped 700 in row 3.
    EXPECT_EQ(Level(2).GetXpRequired(), 250) << "an xp below the player's uses up its entry unchanged";
    EXPECT_EQ(Level(3).GetXpRequired(), 160);
    EXPECT_EQ(Level(3).GetLevel(), 4);
}

// What a feature may change depends on the template behind the entry. The cases give members that
// a kind accepts together with members it must ignore, so both sides are checked on the same
// entry.
TEST_F(FeatureMapperTest, FeaturesChangeTheirEntryAsItsKindAllows) {
    const struct Case {
        const char* name;
        const char* feature;
        // The check gets the fixture as an argument and looks its entry up when it runs, after the
        // tables were reloaded and changed. A pointer taken while the case list is built would be
        // too early.
        std::function<void(FeatureMapperTest&)> check;
    } cases[] = {
        {"a production building's harvest, population and collectible",
         R"({"name": "cottage", "attributes": {"population": 9, "collectible": {"chance": 0.25, "category": 4}},
             "harvest": {"interval": 5, "result": [{"type": "cash", "value": 3}, {"type": "xp", "value": 11}]}})",
         [](FeatureMapperTest& t) {
             const CProductionBuildingTemplateEntity& cottage = t.Production("cottage");
             EXPECT_EQ(cottage.GetPopulation(), 9);
             EXPECT_FLOAT_EQ(cottage.GetCollectionDropChance(), 0.25f);
             EXPECT_EQ(cottage.GetCollectionId(), 4);
             EXPECT_EQ(cottage.GetProductionMinutes(), 5);
             // The money kind follows the type of the result: "cash" gives 1 here and "coins"
             // gives 0 in the resource building case. An "xp" result goes to the collect xp and
             // leaves the product alone.
             EXPECT_EQ(cottage.GetProductMoneyKind(), 1);
             EXPECT_EQ(cottage.GetProductAmount(), 3);
             EXPECT_EQ(cottage.GetCollectXp(), 11);
         }},
        {"a decoration's harvest is ignored, its collectible (a percent) and level taken",
         R"({"name": "rose_arch", "attributes": {"collectible": {"chance": 35, "category": 2}},
             "harvest": {"interval": 5, "result": [{"type": "xp", "value": 99}]},
             "requirements": [["level", 0, 7], ["population", 0, 50]]})",
         [](FeatureMapperTest& t) {
             const CMarketElement* arch = t.Entry("rose_arch");
             const auto& tmpl = static_cast<const CMapTemplateEntity&>(*arch->GetTemplate());
             // The chance is stored as given: 35 stays 35 and is not divided into 0.35, just as
             // 0.25 stays 0.25 above.
             EXPECT_FLOAT_EQ(tmpl.GetCollectionDropChance(), 35.0f);
             // Only the offered 99 is ruled out; the shipped value is not pinned here.
             EXPECT_NE(tmpl.GetCollectXp(), 99) << "no harvest";
             // The required level is kept as the sort index of the entry's price, not in the
             // template.
             EXPECT_EQ(arch->GetPriceEntity()->GetSortIndex(), 7);
         }},
        {"a resource building takes the harvest and a population requirement",
         R"({"name": "mana_well", "harvest": {"interval": 90, "result": [{"type": "coins", "value": 12}]},
             "requirements": [["population", "x", "35 people"]]})",
         [](FeatureMapperTest& t) {
             // A cast to a reference throws when the template is of another kind, so a change in
             // the demo content fails the test at this point.
             const auto& well =
                 dynamic_cast<const CResourceBuildingTemplateEntity&>(*t.Entry("mana_well")->GetTemplate());
             EXPECT_EQ(well.GetProductionMinutes(), 90);
             EXPECT_EQ(well.GetProductAmount(), 12);
             EXPECT_EQ(well.GetProductMoneyKind(), 0);
             // The number comes from the start of the text, so "35 people" gives 35. The middle
             // element may even be text, as the "x" shows.
             EXPECT_EQ(well.GetRequiredPopulation(), 35);
         }},
        {"the level requirement as text and as a number",
         R"({"name": "lemonade_stand", "requirements": [["level", 0, "12"]]})",
         [](FeatureMapperTest& t) {
             EXPECT_EQ(t.Entry("lemonade_stand")->GetPriceEntity()->GetSortIndex(), 12);
         }},
        {"the level requirement as a number",
         R"({"name": "lemonade_stand", "requirements": [["level", 0, 12]]})",
         [](FeatureMapperTest& t) {
             EXPECT_EQ(t.Entry("lemonade_stand")->GetPriceEntity()->GetSortIndex(), 12);
         }},
        {"a name no entry has", R"({"name": "castle", "requirements": [["level", 0, 12]]})",
         [](FeatureMapperTest& t) {
             // An unknown name is skipped without failing the section: the mapping is still ok,
             // and the stand keeps its shipped level 1.
             EXPECT_EQ(t.Entry("lemonade_stand")->GetPriceEntity()->GetSortIndex(), 1);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Several cases change the same entry, so each starts from reloaded tables. The second
        // lemonade stand case would otherwise find its 12 already there.
        TearDown();
        SetUp();
        const FeatureMapping mapping = Apply(GameConfig(std::string("[") + c.feature + "]", kOnePrice, "[]"));
        ASSERT_TRUE(mapping.ok);
        c.check(*this);
    }
}

TEST_F(FeatureMapperTest, CategoryTwelveSeventyTwoTakesOnlyTheCollectible) {
    // The fixture hands out a const reference. The cast reaches the very object in the tables, so
    // the new category is what the next Apply sees, and the pointer shows the result afterwards.
    auto* cottage = const_cast<CProductionBuildingTemplateEntity*>(&Production("cottage"));
    cottage->SetCategory(1272);
    ASSERT_TRUE(Apply(GameConfig(R"([{"name": "cottage", "attributes": {"population": 9,
        "collectible": {"chance": 0.75, "category": 3}}, "harvest": {"interval": 5,
        "result": [{"type": "coins", "value": 60}]}}])",
                                 kOnePrice, "[]"))
                    .ok);
    EXPECT_FLOAT_EQ(cottage->GetCollectionDropChance(), 0.75f);
    // The offered 9, 60 and 5 are all refused; 6, 40 and 1 are the shipped values of the cottage.
    EXPECT_EQ(cottage->GetPopulation(), 6);
    EXPECT_EQ(cottage->GetProductAmount(), 40);
    EXPECT_EQ(cottage->GetProductionMinutes(), 1);
}

TEST_F(FeatureMapperTest, ANameOfTwoEntriesChangesTheFirst) {
    // A view built by hand, without tables, since only the mapping stage matters here. Both
    // entries get a price because the required level is stored there.
    game::sns::FeatureTablesView view;
    view.entries.resize(2);
    for (game::sns::FeatureEntryView& entry : view.entries) {
        entry.hasPrice = true;
        entry.name = "twin";
    }
    const FeatureMapping mapping = game::sns::MapGameFeatures(
        GameConfig(R"([{"name": "twin", "requirements": [["level", 0, 3]]}])", kOnePrice, "[]"), view, 0, 0);
    ASSERT_TRUE(mapping.ok);
    // One change in all: the second twin gets none, and the price in kOnePrice yields none either,
    // as this view has no expansion steps.
    ASSERT_EQ(mapping.changes.size(), 1u);
    EXPECT_EQ(mapping.changes[0].position, 0u);
    EXPECT_EQ(mapping.changes[0].field, FeatureChange::kRequiredLevel);
}

// Two levels of failure are kept apart. A section that cannot be read changes nothing at all,
// while a bad value inside a readable section is dropped alone and its neighbours still count.
TEST_F(FeatureMapperTest, OutOfBoundsValuesAreSkippedAndUnreadableSectionsChangeNothing) {
    const std::string shipped = Tables();
    // The first case carries a good harvest for the cottage, which must not be applied when the
    // prices are empty. The last one is valid JSON padded with 5,242,880 spaces, so only its size,
    // past the 4,194,304 bytes of 4 MiB, can refuse it.
    const struct Case {
        const char* name;
        std::string config;
    } unreadable[] = {
        {"empty expansion prices",
         GameConfig(R"([{"name": "cottage", "harvest": {"interval": 3}}])", "[]", "[]")},
        {"no game section", R"({"expiry": ""})"},
        {"a member missing", R"({"game": {"features": [], "expansion_prices": [{"coins": 1}]}})"},
        {"a member null",
         R"({"game": {"features": null, "expansion_prices": [{"coins": 1}], "level_progression": []}})"},
        {"not JSON", "{\"game\": "},
        {"nested 70 deep", "{\"game\": " + std::string(70, '[') + std::string(70, ']') + "}"},
        {"over 4 MiB", GameConfig("[]", kOnePrice, "[]") + std::string(5u << 20, ' ')},
    };
    // No reload is needed between these cases, because each one must leave the shipped state as it
    // was.
    for (const Case& c : unreadable) {
        SCOPED_TRACE(c.name);
        const FeatureMapping mapping = Apply(c.config);
        EXPECT_FALSE(mapping.ok);
        EXPECT_TRUE(mapping.changes.empty());
        EXPECT_FALSE(mapping.log.empty()) << "said why";
        EXPECT_EQ(Tables(), shipped);
    }
    // Eight bad values sit among good ones: a chance, an interval, two products, two step prices,
    // one level threshold and one level reward.
    const FeatureMapping mapping = Apply(GameConfig(
        R"([{"name": "cottage", "attributes": {"collectible": {"chance": 100.5, "category": 1}},
            "harvest": {"interval": 0, "result": [{"type": "coins", "value": -5}]}},
            {"name": "pie_shop", "harvest": {"result": [{"type": "coins", "value": 1000000000000}]}}])",
        R"([{"coins": -5, "cash": 1}, {"coins": 1000000000000, "cash": 1}, {"coins": 70, "cash": 1}])",
        R"([{"xp": -1}, {"xp": 5, "rewards": [{"type": "coins", "value": -5}]}])"));
    ASSERT_TRUE(mapping.ok);
    EXPECT_FLOAT_EQ(Production("cottage").GetCollectionDropChance(), 0.0f) << "chance 100.5 skipped";
    EXPECT_EQ(Production("cottage").GetProductAmount(), 40) << "-5 skipped";
    EXPECT_EQ(Production("cottage").GetProductionMinutes(), 1) << "interval 0 skipped";
    EXPECT_EQ(Production("pie_shop").GetProductAmount(), 420) << "10^12 skipped";
    // A skipped price still uses up its step: step 0 keeps 2000 and step 1 keeps 6000, and the
    // third element, 70, goes to step 2 without moving forward.
    EXPECT_EQ(Step(0).GetCoins(), 2000) << "-5 skipped";
    EXPECT_EQ(Step(1).GetCoins(), 6000) << "10^12 skipped";
    EXPECT_EQ(Step(2).GetCoins(), 70);
    // Levels differ from prices here: a rejected entry drops out before the rest are assigned, so
    // the second one moves up to row 0.
    EXPECT_EQ(Level(0).GetXpRequired(), 5) << "xp -1 skipped: 5 is the first level";
    EXPECT_EQ(Level(0).GetInt1(), 0) << "the -5 reward skipped";
    // The bound is below the eight bad values, so the test does not fix how many lines each one
    // takes.
    EXPECT_GE(mapping.log.size(), 6u) << "each skip logged";
}

TEST_F(FeatureMapperTest, TheShippedGameSectionEqualsTheShippedTables) {
    // Opened in binary so that the mapper gets the bytes of the file without any newline
    // translation.
    std::ifstream in(kesto_test::DataPath("config/initialcrm.json"), std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(text.empty());
    // Drops the tokens that start with "E" and keeps the rest with their spaces: "7:1 E0,2000,2
    // L1,0 " becomes "7:1 L1,0 ". Expansion steps are left out of the comparison, and their coins
    // are checked separately at the end.
    const auto withoutSteps = [](const std::string& tables) {
        std::string kept;
        std::size_t at = 0;
        for (std::size_t next; (next = tables.find(' ', at)) != std::string::npos; at = next + 1)
            if (tables[at] != 'E') kept += tables.substr(at, next - at + 1);
        return kept;
    };
    const std::string shipped = Tables();
    const FeatureMapping mapping = Apply(text);
    ASSERT_TRUE(mapping.ok);
    // Guards the comparison below: a mapping that matched no entry would leave the tables equal
    // too, and prove nothing.
    EXPECT_FALSE(mapping.changes.empty());
    // The message is evaluated only when the check fails, that is when the log has a line, so
    // front() is never called on an empty log.
    EXPECT_TRUE(mapping.log.empty()) << mapping.log.front();
    EXPECT_EQ(withoutSteps(Tables()), withoutSteps(shipped));
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_EQ(Step(i).GetCoins(), std::vector<int>({2000, 6000, 15000})[i]);
}

}  // namespace
