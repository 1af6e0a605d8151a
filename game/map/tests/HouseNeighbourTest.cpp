// A house with its neighbours: the frog pond's readiness and screens, the
// minigame launcher, the information window, the wonders told of a finished
// house, spells, workers, the bonus preview and the tutorial's pointer.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "datarecords/entities/TemplateManager.h"
#include "datarecords/entities/gen/CHouseEntity.h"
#include "datarecords/entities/gen/CProductionBuildingTemplateEntity.h"
#include "datarecords/entities/record/EntityRecordHeader.h"
#include "game/contracts/ElementBar.h"
#include "game/contracts/ElementScreens.h"
#include "game/contracts/Purse.h"
#include "game/map/ElementFactory.h"
#include "game/map/House.h"
#include "game/map/IsoRenderer.h"
#include "game/map/WonderManager.h"
#include "game/map/tests/TownTestSupport.h"

namespace {

using game::CHouse;
using game::CMapElement;

// Drives real CHouse objects on a test town whose surroundings are fakes: screens, wonders, purse,
// bars and the pond's giver. The fixture registers the house maker, adds two minigame house
// templates and hands the fakes to the town through its session. A test places a house at a chosen
// construction step, triggers a click, spell, state change or update, and then reads the calls the
// fakes wrote down. Tests that try several cases on one town clear the logs and remove what they
// placed between cases.
constexpr int kPondHouse = 103;
constexpr int kGameHouse = 104;
constexpr int kGame = 901;
constexpr int kMinutes = 20;

// One object serves both screen interfaces, so calls to either land in a single log in the order
// they were made. Comparing the whole log also catches a screen that should not have opened.
class Screens : public game::IElementScreens, public game::IMinigameScreens {
public:
    void ShowInfoWindow(CMapElement& element) override {
        calls.push_back("info " + std::to_string(element.GetTemplateId()));
    }
    bool CanOpenMinigameLauncher() const override { return launcherFree; }
    // Logs template id, minutes, minigame id and mode, in that order. The element and the double
    // are left out of the text, so no test here depends on them.
    void OpenMinigameLauncher(const CTemplateEntity* t, CMapElement&, double, int minutes, int minigameId,
                              int mode) override {
        calls.push_back("launcher " + std::to_string(t->GetId()) + " " + std::to_string(minutes) + " " +
                        std::to_string(minigameId) + " " + std::to_string(mode));
    }
    void PushInauguration(const CTemplateEntity*, const std::string&, int, std::function<void()>,
                          std::function<void()>) override {}
    void OpenPetFoodWindow(game::CBakery&, int) override {}
    // For an unknown id it returns false and leaves both outputs untouched, so the caller has to
    // look at the result before using them.
    bool FindSpell(int spellId, int& kind, int& targetType) const override {
        const auto it = spells.find(spellId);
        if (it == spells.end()) return false;
        kind = it->second.first;
        targetType = it->second.second;
        return true;
    }
    bool CanOpenPond() const override { return pondFree; }
    // The log order differs from the parameter order: giver, location, preferred prize,
    // highlighted. In "pond 50315 49626 -1 -1" the second number is therefore the location.
    void OpenPond(game::CWorker& giver, int preferredPrize, int location, int highlighted) override {
        calls.push_back("pond " + std::to_string(giver.GetMinigameWorkerTemplateId()) + " " +
                        std::to_string(location) + " " + std::to_string(preferredPrize) + " " +
                        std::to_string(highlighted));
    }
    bool launcherFree = true;
    bool pondFree = true;
    std::map<int, std::pair<int, int>> spells;  // id -> kind, target type
    std::vector<std::string> calls;
};

class Wonders : public game::IWonderManager {
public:
    void AddWonderTemplate(std::shared_ptr<const CWonderTemplateEntity>) override {}
    void UpdateTotalBonus() override {}
    // The tracking flag becomes part of the text, so a check made with the wrong flag does not
    // compare equal.
    void CheckUnlockedWonders(bool tracking) override {
        calls.push_back(tracking ? "check tracked" : "check");
    }
    void OnBuildingFinished(int templateId) override {
        calls.push_back("finished " + std::to_string(templateId));
    }
    std::vector<std::string> calls;
};

// Tracks energy only. Item changes are accepted without being stored, and any other entry is
// refused with false.
class Wallet : public game::IPurse {
public:
    std::int32_t GetMoney(std::int32_t) const override { return 0; }
    bool HasEnoughEnergy(int amount) override { return energy >= amount; }
    bool Apply(const game::PurseChange& change) override {
        // The amount is signed and added as it comes, with no lower bound; a cost arrives as a
        // negative number. The check for enough energy is a separate call.
        if (change.entry == game::PurseEntry::kEnergy) energy += change.amount;
        return change.entry == game::PurseEntry::kEnergy || change.entry == game::PurseEntry::kInventoryItem;
    }
    int GetLevel() const override { return 1; }
    int energy = 10;
};

// The pond's minigame giver with a cooldown set by the test.
class Giver : public towntest::FakeWorker {
public:
    explicit Giver(game::CIsoRenderer* renderer) : FakeWorker(renderer, 7, 0) {
        // Set in the constructor so that the giver already counts as the pond's when AddGiver
        // hands it to the map.
        minigameTemplate = CHouse::kPondGiver;
    }
    int GetRemainingCooldown() const override { return cooldown; }
    int cooldown = 0;
};

// A free function with the signature of a maker, so its address can go into the factory table. The
// context is not needed for a plain element.
std::unique_ptr<CMapElement> HouseNeighbourMakePlain(const CMapElementEntity& record, game::CGameMap* map,
                                                     const game::SElementMakeContext&) {
    return std::make_unique<towntest::PlainElement>(record, map);
}

// Records only whether its fade-out runs.
class FadingBar : public game::IElementBar {
public:
    void SetFrames(int, int) override {}
    void SetMaxValue(float) override {}
    void SetValue(float) override {}
    void SetTarget(float) override {}
    void ResetDisplayedValue() override {}
    // Fading is only a flag here, with no time involved, so a test can read the outcome right
    // after the call that caused it.
    void StartFadeOut() override { fading = true; }
    void StopFadeOut() override { fading = false; }
    void Update(int) override {}
    int GetAlpha() const override { return fading ? 0 : 255; }
    float GetWidth() const override { return 10.0f; }
    float GetHeight() const override { return 2.0f; }
    float GetX() const override { return 0.0f; }
    float GetY() const override { return 0.0f; }
    void Draw(float, float) override {}
    bool fading = false;
};

// Makes fading bars once a test turns it on; none before.
class FadingBars : public game::IElementBarMaker {
public:
    std::unique_ptr<game::IElementBar> Make(const game::SElementBarSpec&) override {
        // A null bar is a valid answer, so tests that leave this off run their houses without
        // bars.
        if (!on) return nullptr;
        auto bar = std::make_unique<FadingBar>();
        // A view without ownership, taken before the bar is handed to the caller. It is valid only
        // while the new owner keeps the bar, and the next Make overwrites it.
        last = bar.get();
        return bar;
    }
    bool on = false;
    FadingBar* last = nullptr;
};

class HouseNeighbourTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The town member is built before SetUp runs and has its own house maker in the table. A
        // code takes only one maker, so without the reset CHouse::Register would be refused.
        game::CElementFactory::ResetForTests();
        ASSERT_TRUE(CHouse::Register());
        // The reset dropped the decoration maker too, and the preview test places a decoration.
        game::CElementFactory::Register(MakeEntityTag("DECO"), &HouseNeighbourMakePlain);
        CTemplateManager& templates = *CTemplateManager::GetInstance();
        // Both houses are alike except for their minigame: 2 x 2 tiles, two build steps and 20
        // minutes. Differences between them in the tests thus come from the minigame id.
        for (const auto& [id, minigame] :
             {std::pair{kPondHouse, CHouse::kPondMinigame}, std::pair{kGameHouse, kGame}}) {
            auto house = std::make_shared<CProductionBuildingTemplateEntity>();
            house->SetId(id);
            house->SetSizeX(2);
            house->SetSizeY(2);
            house->SetBuildSteps(2);
            house->SetProductionMinutes(kMinutes);
            house->SetMinigameId(minigame);
            templates.Insert(id, house);
            // The minigame gets a template of its own under its id, so that looking the id up
            // finds an entry.
            auto game = std::make_shared<CTemplateEntity>();
            game->SetId(minigame);
            templates.Insert(minigame, game);
        }
        town.Map().GetIsoRenderer()->SetDrawBackend(&backend);
    }

    // Gives null when the record can't be built or the result is not a CHouse, hence the checks in
    // the tests. The step decides whether the house is finished, and that depends on the template:
    // 2 is enough for the two minigame houses, while the tests use 3 for kHouse.
    CHouse* Place(int templateId, int column, int row, int step, int ready = 0) {
        CHouseEntity record;
        record.SetTemplateId(templateId);
        record.SetTileX(column);
        record.SetTileY(row);
        record.SetConstructionStep(static_cast<int8_t>(step));
        record.SetProductionReady(static_cast<int8_t>(ready));
        return dynamic_cast<CHouse*>(town.Map().AddElement(CMapElement::Create(record, &town.Map()), false));
    }

    // The map takes ownership and the returned pointer is for setting the cooldown. The
    // static_cast holds because the worker was created as a Giver in the same expression.
    Giver* AddGiver() {
        return static_cast<Giver*>(
            town.Map().AddWorker(std::make_unique<Giver>(town.Map().GetIsoRenderer())));
    }

    // The fakes stand before the town because members are built in declaration order and destroyed
    // in reverse: they exist when the session is filled and outlive the town that uses them.
    FadingBars bars;
    Screens screens;
    Wonders wonders;
    Wallet wallet;
    towntest::TownFixture town{game::Session{.elementBarMaker = bars,
                                             .elementScreens = screens,
                                             .minigameScreens = screens,
                                             .purse = wallet,
                                             .wonderManager = wonders}};
    maptest::RecordingBackend backend;
};

TEST_F(HouseNeighbourTest, APondHouseIsReadyExactlyWhileItsGiverIsOffCooldown) {
    CHouse* pond = Place(kPondHouse, 4, 4, 2);
    ASSERT_NE(pond, nullptr);
    ASSERT_EQ(pond->GetState(), 0);
    town.Map().Update(17);
    EXPECT_EQ(pond->GetState(), 0) << "without its giver on the map the pond waits";

    Giver* giver = AddGiver();
    giver->cooldown = 30;
    // Remembered so that the end of the test can show that none of the updates moved the
    // production start.
    const double start = pond->GetHouseRecord().GetProductionStart();
    struct Step {
        int cooldown;
        int state;
        bool icon;
    };
    // Walks through both directions: 30 and 1 keep the pond waiting, 0 makes it ready, a second 0
    // changes nothing, 5 takes the readiness back and 0 restores it. Any cooldown above zero
    // blocks, even 1.
    for (const Step& s : {Step{30, 0, false}, Step{1, 0, false}, Step{0, 1, true}, Step{0, 1, true},
                          Step{5, 0, false}, Step{0, 1, true}}) {
        SCOPED_TRACE(s.cooldown);
        giver->cooldown = s.cooldown;
        town.Map().Update(17);
        EXPECT_EQ(pond->GetState(), s.state);
        // The saved record must follow the live state on each update, not just when the pond first
        // becomes ready.
        EXPECT_EQ(pond->GetHouseRecord().GetProductionReady(), s.state);
        EXPECT_EQ(pond->IsStatusIconShown(), s.icon);
        if (s.icon) {
            EXPECT_EQ(pond->GetStatusIconAnimation(), CHouse::kStatusMinigame);
        }
    }
    EXPECT_EQ(pond->GetHouseRecord().GetProductionStart(), start) << "the production timer is not used";
}

// The pond is tried first and needs its giver. Without the giver nothing opens, although the
// launcher is free; with the giver but a busy pond screen the tap falls back to the launcher.
// Marking the house changes only the location passed to the pond, from 49626 to 52061.
TEST_F(HouseNeighbourTest, AMinigameHouseTapOpensThePondOrTheLauncher) {
    struct Case {
        const char* name;
        int templateId;
        bool pondFree;
        bool launcherFree;
        bool giver;
        bool marked;
        std::vector<std::string> calls;
    };
    // Built from the constant so that the text follows the pond's minigame id. 103 is the template
    // and 20 its production minutes.
    const std::string launchPond = "launcher 103 20 " + std::to_string(CHouse::kPondMinigame) + " 0";
    const Case cases[] = {
        {"pond", kPondHouse, true, true, true, false, {"pond 50315 49626 -1 -1"}},
        {"marked pond", kPondHouse, true, true, true, true, {"pond 50315 52061 -1 -1"}},
        {"pond without its giver", kPondHouse, true, true, false, false, {}},
        {"pond screen already open", kPondHouse, false, true, true, false, {launchPond}},
        {"pond and launcher open", kPondHouse, false, false, true, false, {}},
        {"another minigame", kGameHouse, true, true, true, false, {"launcher 104 20 901 0"}},
        {"launcher already open", kGameHouse, true, false, true, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        screens.calls.clear();
        screens.pondFree = c.pondFree;
        screens.launcherFree = c.launcherFree;
        // The index of the case, found by pointer subtraction, gives each one its own column: 4,
        // 7, 10 and so on up to 22. At three tiles apart the houses, two tiles wide, don't share
        // tiles.
        CHouse* house = Place(c.templateId, 4 + 3 * static_cast<int>(&c - cases), 4, 2);
        ASSERT_NE(house, nullptr);
        Giver* giver = c.giver ? AddGiver() : nullptr;
        house->SetMarked(c.marked);
        house->OnDefaultClick(game::CVisualMapObject::kClickStart);
        // Checked for every case, including those where no screen opens: the tap leaves the same
        // pending state whatever it leads to.
        EXPECT_EQ(house->pendingClickState, 3);
        EXPECT_EQ(screens.calls, c.calls);
        // The giver must leave before the next pass, or the case without a giver would find the
        // one from the case before.
        if (giver != nullptr) town.Map().RemoveWorker(giver);
        town.Map().RemoveElement(house, true);
    }
}

TEST_F(HouseNeighbourTest, ABuiltHouseAtRestShowsItsInformation) {
    CHouse* house = Place(towntest::kHouse, 4, 4, 3);
    ASSERT_NE(house, nullptr);
    // The click's effect depends on the state, so the test first makes sure the house is built and
    // resting, not ready.
    ASSERT_EQ(house->GetState(), 0);
    house->OnDefaultClick(game::CVisualMapObject::kClickStart);
    EXPECT_EQ(screens.calls, (std::vector<std::string>{"info 100"}));
    EXPECT_EQ(wallet.energy, 10) << "no energy for a look";
}

TEST_F(HouseNeighbourTest, BecomingReadyFadesTheProductionBarOnlyWhereTheHouseCanBeReady) {
    // Has to come before Place, so that the maker no longer answers null when the house asks for
    // its bar.
    bars.on = true;
    CHouse* house = Place(towntest::kHouse, 4, 4, 3);
    ASSERT_NE(house, nullptr);
    house->ShowProgressBar(5, 10, 0, nullptr, nullptr);
    ASSERT_NE(bars.last, nullptr);
    EXPECT_FALSE(bars.last->fading);
    house->SetState(1);
    EXPECT_EQ(house->GetState(), 1);
    EXPECT_TRUE(bars.last->fading) << "the production bar goes when the house is ready";

    // A friend's town never makes a house ready: its bar stays.
    house->SetState(0);
    // Showing progress again must bring the bar back from its fade. The assertion after it makes
    // the later check meaningful, since a bar still fading from before would hide the difference.
    house->ShowProgressBar(6, 10, 0, nullptr, nullptr);
    ASSERT_FALSE(bars.last->fading);
    // From here on the town counts as a friend's. The same SetState(1) that worked above is now
    // ignored, and the state stays 0.
    town.visit.Set(1);
    house->SetState(1);
    EXPECT_EQ(house->GetState(), 0);
    EXPECT_FALSE(bars.last->fading);
}

TEST_F(HouseNeighbourTest, FinishingAHouseTellsTheWondersAndChecksThemInTheOwnTown) {
    // Kind 1 with target type -1 is the spell that completes a construction.
    screens.spells[1] = {1, -1};
    CHouse* own = Place(towntest::kHouse, 4, 4, 1);
    ASSERT_NE(own, nullptr);
    own->ReceiveSpell(1);
    EXPECT_FALSE(own->IsInConstruction());
    // The order is part of the check: the wonders hear of the finished house first and look for
    // newly unlocked ones afterwards.
    EXPECT_EQ(wonders.calls, (std::vector<std::string>{"finished 100", "check tracked"}));

    wonders.calls.clear();
    town.visit.Set(1);
    CHouse* friends = Place(towntest::kQuickHouse, 10, 4, 0);
    ASSERT_NE(friends, nullptr);
    // Called directly, without a spell, so the log holds just what finishing itself reports during
    // a visit.
    friends->OnConstructionFinished(false);
    EXPECT_EQ(wonders.calls, (std::vector<std::string>{"finished 102"})) << "no check in a friend's town";
}

TEST_F(HouseNeighbourTest, SpellsAndWorkersReachAHouseOnlyWhenItCanTakeThem) {
    // Each entry is id, then kind and target type. Kind 1 fits a house in construction. Kind 3
    // fits a ready house if the target type matches: 1 does, 9 does not. Kind 0 fits none. Spell 5
    // has kind 0x101, whose low byte is 1, so it acts like spell 1.
    screens.spells = {{1, {1, -1}}, {2, {3, 1}}, {3, {3, 9}}, {4, {0, 1}}, {5, {0x101, -1}}};
    // Three houses of one template, one in each situation, so that acceptance depends on the state
    // alone. The columns leave room between them.
    CHouse* building = Place(towntest::kHouse, 4, 4, 1);
    CHouse* ready = Place(towntest::kHouse, 10, 4, 3, 1);
    CHouse* resting = Place(towntest::kHouse, 16, 4, 3, 0);
    ASSERT_TRUE(building != nullptr && ready != nullptr && resting != nullptr);
    ASSERT_EQ(ready->GetState(), 1);
    struct Case {
        int spell;
        bool building;
        bool ready;
        bool resting;
    };
    // Spell 99 is not in the table, so the lookup fails and each house must refuse it.
    for (const Case& c :
         {Case{1, true, false, false}, Case{2, false, true, false}, Case{3, false, false, false},
          Case{4, false, false, false}, Case{99, false, false, false}}) {
        SCOPED_TRACE(c.spell);
        EXPECT_EQ(building->CanReceiveSpell(c.spell), c.building);
        EXPECT_EQ(ready->CanReceiveSpell(c.spell), c.ready);
        EXPECT_EQ(resting->CanReceiveSpell(c.spell), c.resting);
    }
    ready->ReceiveSpell(2);
    EXPECT_EQ(ready->GetState(), 1) << "a production spell does nothing to the house itself";
    EXPECT_FALSE(building->CanReceiveWorker()) << "in construction";
    EXPECT_TRUE(resting->CanReceiveWorker());
    // Comes after the refusals above because it finishes the building. The same house that turned
    // a worker away in construction then accepts one.
    building->ReceiveSpell(5);
    EXPECT_FALSE(building->IsInConstruction()) << "the kind is read from its low byte";
    EXPECT_TRUE(building->CanReceiveWorker());
}

// The preview adds the decoration's bonus to the wonders' total. In column 6 the house is within
// reach of the decoration and gets 10 + 3 = 13; in column 20 only the 3 is left. The minigame
// house previews 0 in the same spot, so neither part applies to it.
TEST_F(HouseNeighbourTest, APlacedHousePreviewsTheDecorationsAroundItAndTheWonders) {
    town.Place(MakeEntityTag("DECO"), towntest::kDecoration, 5, 5);
    town.Map().SetWonderTotalBonus(3);
    struct Case {
        int templateId;
        int column;
        int preview;
    };
    for (const Case& c :
         {Case{towntest::kHouse, 6, 13}, Case{towntest::kHouse, 20, 3}, Case{kGameHouse, 6, 0}}) {
        SCOPED_TRACE(c.column);
        CHouseEntity record;
        record.SetTemplateId(c.templateId);
        record.SetConstructionStep(2);
        // The house is created but not added to the map, so the preview has to work for a building
        // that is still being positioned.
        auto house = CMapElement::Create(record, &town.Map());
        ASSERT_NE(house, nullptr);
        // The position has to be set before HandleBonus, which works out the preview for where the
        // house stands at that moment.
        house->SetColumnAndRow(c.column, 6);
        house->HandleBonus();
        EXPECT_EQ(house->GetOwnPreviewBonus(), c.preview);
    }
}

// The pointer needs both conditions: a fitting tutorial step and a house still in construction. Of
// the steps tried, 8 shows it while 5 and 12 do not, and at step 8 a built house gets none.
TEST_F(HouseNeighbourTest, TheTutorialPointsAtAHouseToBuild) {
    struct Case {
        const char* name;
        int tutorialStep;
        int step;
        std::size_t pointers;
    };
    const Case cases[] = {
        {"tutorial, in construction", 8, 1, 1},
        {"tutorial step 5", 5, 1, 0},
        {"tutorial over", 12, 1, 0},
        {"built", 8, 3, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        town.player.tutorialStep = c.tutorialStep;
        CHouse* house = Place(towntest::kHouse, 4, 4, c.step);
        ASSERT_NE(house, nullptr);
        // Cleared after placing and right before drawing, so that the count belongs to this one
        // Draw call.
        backend.highlights.clear();
        house->Draw(100.0f, 50.0f, 1.0f, 3);
        ASSERT_EQ(backend.highlights.size(), c.pointers);
        if (c.pointers == 1) {
            // Uses the same offsets and scale as the Draw call; with other values the expected
            // point would not match the recorded one.
            const kesto::core::Vector2f at = house->GetScreenPositionAt(100.0f, 50.0f, 1.0f);
            EXPECT_EQ(backend.highlights[0], std::make_pair(at.x, at.y));
        }
        town.Map().RemoveElement(house, true);
    }
}

}  // namespace

namespace {

// Counts residents, not buildings: the one resting kHouse gives 5, while the ready one and the one
// in construction give nothing.
TEST_F(HouseNeighbourTest, WorkerHomesCountTheResidentsOfBuiltHousesAtRest) {
    CHouse* resting = Place(towntest::kHouse, 4, 4, 3, 0);
    ASSERT_NE(Place(towntest::kHouse, 10, 4, 3, 1), nullptr);  // ready
    ASSERT_NE(Place(towntest::kHouse, 16, 4, 1), nullptr);     // in construction
    ASSERT_NE(resting, nullptr);
    const int type = resting->GetWorkerType();
    EXPECT_EQ(town.Map().CountWorkerHomes(type), 5);
    // Step 1 is already enough to finish this template, although it leaves kHouse in construction.
    // The house is at rest and brings another 5, for a total of 10.
    ASSERT_NE(Place(towntest::kQuickHouse, 22, 4, 1, 0), nullptr);
    EXPECT_EQ(town.Map().CountWorkerHomes(type), 10) << "the populations add up";
    EXPECT_EQ(town.Map().CountWorkerHomes(type + 1), 0) << "another worker type";
}

}  // namespace
