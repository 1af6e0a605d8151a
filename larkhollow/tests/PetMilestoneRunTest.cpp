// A player adopts a pet in the demo town, played by the program itself from
// the scripts beside this test (scripts/pet-adopt.txt, pet-return.txt): from a
// user folder the test writes with larktool from readable descriptions (a
// player past the town tutorial and the levels of the pet building and of
// the food, the intro told, the day's reward collected, the demo town with
// its Pet Bakery), the player buys the Puppy House in the shop's pets tab,
// places it, opens the pet screen from its upgrade window, follows the pet
// tutorial's dialogues, rubs the egg until it incubates and again until it
// hatches, continues past the level-up popup and names the pet by typed
// text; rubs the puppy, follows the care lessons, goes to the bakery when the
// food window has no food, makes a food there and comes back to feed it; then
// leaves the pet screen and the game. The program is started again on the
// same folder. The adoption is played twice on two folders at once, to show
// that it repeats to the byte; the saves are dumped with larktool. Each
// program run is a process of its own, so the sanitizers check it.

#include <gtest/gtest.h>
#include <json/json.h>
#include <sys/stat.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "larkhollow/tests/MilestoneRun.h"
#include "larkhollow/tests/ProgramRun.h"
#include "larkhollow/tests/SavedDump.h"
#include "larkhollow/tests/Screenshot.h"
#include "larkhollow/tests/ToolRun.h"
#include "master_libs/Kesto/testing/TempDir.h"
#include "master_libs/Kesto/testing/TestData.h"

namespace {

using larktest::Colour;
using larktest::Finish;
using larktest::ProgramRun;
using larktest::ReadText;
using larktest::SameBytes;
using larktest::Shot;
using larktest::Start;

// The clock the daily reward of users/dailyrewards-collected.json was
// collected at (ms since 1970); the return starts a minute later.
constexpr long long kAdoption = 1800000000000LL;
constexpr long long kReturn = kAdoption + 60000;
// Caps only: both scripts end with "terminate".
constexpr const char* kAdoptionFrames = "3600";
constexpr const char* kReturnFrames = "600";

// users/gameplayer-pet-building-level.json and data/tables/marketprice.json.
constexpr int kStartRubies = 30;
constexpr int kStartCoins = 1450;
constexpr int kPuppyHousePrice = 25;
constexpr int kPuppyHouse = 4251;
// The carrot cake (data/tables/petfoodtemplate.json: FoodInt2, the points it
// feeds) and its price in rubies.
constexpr int kCarrotCake = 4352;
constexpr int kCarrotCakePoints = 4;
constexpr int kCarrotCakePrice = 2;
// The pet tutorial's step after the first feeding's dialogue: feed once more.
constexpr int kFeedAgainStep = 22;
// The name the script types.
constexpr const char* kTypedName = "Pip";

// The prepared user folder `user`, written by larktool from users/ and the
// demo town's description.
bool PrepareUser(const kesto_test::TempDir& dir, const std::string& user) {
    const std::string documents = user + "/documents";
    if (::mkdir(user.c_str(), 0755) != 0 || ::mkdir(documents.c_str(), 0755) != 0) return false;
    const std::string users = LARK_USERS_DIR;
    std::string out;
    return larktest::Larktool(
               dir,
               {"save", "build", users + "/gameplayer-pet-building-level.json", documents + "/gameplayer"},
               out) &&
           larktest::Larktool(
               dir, {"db", "build", users + "/gamesettings-intro-finished.json", documents + "/gamesettings"},
               out) &&
           larktest::Larktool(
               dir,
               {"save", "build", users + "/dailyrewards-collected.json", documents + "/dailyrewardsdata"},
               out) &&
           larktest::Larktool(
               dir,
               {"town", "build", kesto_test::DataPath("towns/defaultisomap.json"), documents + "/gamemap1"},
               out);
}

std::vector<std::string> Program(const std::string& script, const std::string& user, const std::string& shots,
                                 long long startMs, const char* frames) {
    return larktest::HeadlessProgram(
        {std::string(LARK_SCRIPT_DIR) + "/" + script, user, shots + "/last.png", startMs, frames});
}

// The Puppy House's record in a dumped town; null when there is none.
const Json::Value* PuppyHouse(const Json::Value& town) {
    for (const Json::Value& element : town["elements"]) {
        if (element["tag"].asString() == "PETS" && element["fields"]["TemplateId"].asInt() == kPuppyHouse)
            return &element["fields"];
    }
    return nullptr;
}

TEST(PetMilestoneRun, APetIsAdoptedHatchedNamedAndFedTheSameEveryTimeAndKeptOnReturn) {
    LARK_TEST_SET_ONLY();
    const kesto_test::TempDir dir;
    const std::string user = dir / "user";
    const std::string again = dir / "user-again";
    const std::string adopt = dir / "adopt";
    const std::string adoptAgain = dir / "adopt-again";
    const std::string back = dir / "return";
    for (const std::string& folder : {adopt, adoptAgain, back}) ASSERT_EQ(0, ::mkdir(folder.c_str(), 0755));
    ASSERT_TRUE(PrepareUser(dir, user));
    ASSERT_TRUE(PrepareUser(dir, again));

    ProgramRun first;
    ProgramRun second;
    ASSERT_TRUE(
        Start(Program("pet-adopt.txt", user, adopt, kAdoption, kAdoptionFrames), dir / "adopt.log", first));
    ASSERT_TRUE(Start(Program("pet-adopt.txt", again, adoptAgain, kAdoption, kAdoptionFrames),
                      dir / "adopt-again.log", second));
    ASSERT_EQ(0, Finish(first)) << ReadText(dir / "adopt.log");
    ASSERT_EQ(0, Finish(second)) << ReadText(dir / "adopt-again.log");
    const Json::Value player = larktest::DumpSaved(dir, "save", user + "/documents/gameplayer");
    const Json::Value town = larktest::DumpSaved(dir, "town", user + "/documents/gamemap1");
    const Json::Value pantry = larktest::DumpSaved(dir, "save", user + "/documents/petfooddata");

    ProgramRun ret;
    ASSERT_TRUE(
        Start(Program("pet-return.txt", user, back, kReturn, kReturnFrames), dir / "return.log", ret));
    ASSERT_EQ(0, Finish(ret)) << ReadText(dir / "return.log");
    std::printf("pet adoption runs alongside: %.1f s and %.1f s; return: %.1f s\n", first.seconds,
                second.seconds, ret.seconds);

    {
        SCOPED_TRACE("the adoption repeats to the byte");
        for (const char* name :
             {"placed", "egg", "levelup", "naming", "named", "bakery", "feed", "left", "last"})
            EXPECT_TRUE(SameBytes(adopt + "/" + name + ".png", adoptAgain + "/" + name + ".png")) << name;
        // Read back as larktool dumps them (energy refills with time alone).
        EXPECT_EQ(
            larktest::PlayerWithoutEnergy(larktest::DumpSaved(dir, "save", again + "/documents/gameplayer")),
            larktest::PlayerWithoutEnergy(player));
        EXPECT_EQ(larktest::DumpSaved(dir, "town", again + "/documents/gamemap1"), town);
    }
    {
        SCOPED_TRACE("the screens on the way");
        // Colours: the Puppy House (data/sprites/pet_house_puppy.json, the
        // first level), the egg's shell (data/textures/egg_shell.json), the
        // puppy (data/models/pet.json), the dialogue's paper and green OK,
        // the level-up popup's continue (data/gui/level64.json) and the ball
        // in its icon row, the name field's ink, the care button, the food
        // windows' paper and their buy button.
        const Colour house{0xc0, 0x50, 0x4d};
        const Colour puppy{0xe0, 0x98, 0x40};
        const Colour ink{0x40, 0x20, 0x10};
        const Colour paper{0xf0, 0xe0, 0xc0};
        const struct {
            const char* shot;
            int x0, y0, x1, y1;
            Colour colour;
            int tolerance;
            int least;  // at least this many pixels, or below -least when negative
            const char* what;
        } seen[] = {
            {"placed", 430, 370, 530, 470, house, 16, 3000, "the Puppy House where it was placed"},
            {"egg", 380, 220, 580, 410, {0xf0, 0xe8, 0xd0}, 40, 8000, "the egg in its room"},
            {"egg", 230, 430, 810, 580, {0xff, 0xee, 0xdd}, 8, 20000, "the first dialogue"},
            {"egg", 684, 534, 796, 572, {0x6c, 0xa1, 0x4c}, 16, 2500, "the dialogue's OK"},
            {"levelup", 504, 504, 716, 550, {0x60, 0xa0, 0x40}, 10, 6000, "the level-up's continue"},
            {"levelup", 444, 394, 516, 466, {0xdd, 0x44, 0x44}, 10, 2000, "the first level's ball"},
            {"naming", 440, 280, 520, 316, ink, 40, 60, "the typed name in its field"},
            {"naming", 520, 280, 680, 316, ink, 40, -10, "nothing after the typed name"},
            {"named", 380, 200, 580, 420, puppy, 40, 8000, "the hatched puppy"},
            {"named", 824, 564, 944, 624, {0x4e, 0x9a, 0x48}, 10, 5000, "the care button"},
            {"bakery", 170, 560, 790, 600, paper, 8, 15000, "the bakery's food window"},
            {"bakery", 604, 290, 756, 390, {0xee, 0xbb, 0x33}, 12, 8000, "the cake's buy button"},
            {"feed", 380, 200, 580, 420, puppy, 40, 8000, "the puppy eating"},
            {"feed", 170, 100, 790, 600, paper, 8, -500, "no food window while it eats"},
            // The camera went to the bakery and back to the house meanwhile.
            {"left", 430, 300, 530, 400, house, 16, 3000, "the town after the exit"},
            {"../return/returned", 430, 370, 530, 470, house, 16, 3000, "the house on the return"},
        };
        for (const auto& c : seen) {
            SCOPED_TRACE(testing::Message() << c.shot << ": " << c.what);
            const Shot shot(adopt + "/" + c.shot + ".png");
            ASSERT_TRUE(shot.Valid());
            const int count = shot.Count(c.x0, c.y0, c.x1, c.y1, c.colour, c.tolerance);
            if (c.least >= 0) {
                EXPECT_GE(count, c.least);
            } else {
                EXPECT_LT(count, -c.least);
            }
        }
    }
    {
        SCOPED_TRACE("the saves: the named pet, the price paid, kept after the return");
        const Json::Value& fields = player["player"]["fields"];
        EXPECT_EQ(fields["Rubies"].asInt(), kStartRubies - kPuppyHousePrice - kCarrotCakePrice);
        EXPECT_EQ(fields["Coins"].asInt(), kStartCoins);
        EXPECT_EQ(fields["PetTutorialStep"].asInt(), kFeedAgainStep) << "the tutorial not past feeding";
        // The cake made was fed: none is left.
        EXPECT_EQ(pantry["map"][std::to_string(kCarrotCake)], Json::Value(0)) << pantry.toStyledString();
        const Json::Value* house = PuppyHouse(town);
        ASSERT_NE(house, nullptr) << town.toStyledString();
        EXPECT_EQ((*house)["Name"].asString(), kTypedName);
        EXPECT_GE((*house)["Experience"].asInt(), 0) << "still an egg";
        // The food counter (Int1) holds the cake's points.
        EXPECT_EQ((*house)["Int1"].asInt(), kCarrotCakePoints);
        // The incubation began in the run, at a game time (timeRatio 12 in
        // data/config/gameconfig.xml) past 32 bits: kept whole, and the
        // 32-bit member at its maximum.
        const long long gameStart = kAdoption / 1000 * 12;
        const long long gameEnd = (kAdoption + std::stoll(kAdoptionFrames) * 1000 / 60) / 1000 * 12;
        EXPECT_GE((*house)["SleepStartTime"].asInt64(), gameStart);
        EXPECT_LE((*house)["SleepStartTime"].asInt64(), gameEnd);
        EXPECT_EQ((*house)["Int4"].asInt(), 2147483647);
        // So was the cake's use stamp: whole in the word list (low word
        // first), at its maximum in the 32-bit food stamps (IntList5).
        const Json::Value& foodIds = (*house)["IntList2"];
        const Json::Value& words = (*house)["FoodUseTimeWords"];
        ASSERT_EQ(words.size(), 2 * foodIds.size());
        bool fed = false;
        for (Json::ArrayIndex i = 0; i < foodIds.size(); ++i) {
            if (foodIds[i].asInt() != kCarrotCake) continue;
            fed = true;
            const auto low = static_cast<std::uint32_t>(words[2 * i].asInt());
            const auto high = static_cast<std::uint32_t>(words[2 * i + 1].asInt());
            const auto stamp = static_cast<long long>(std::uint64_t{high} << 32 | low);
            EXPECT_GE(stamp, gameStart);
            EXPECT_LE(stamp, gameEnd);
            EXPECT_EQ((*house)["IntList5"][i].asInt(), 2147483647);
        }
        EXPECT_TRUE(fed) << house->toStyledString();
        EXPECT_EQ(
            larktest::PlayerWithoutEnergy(larktest::DumpSaved(dir, "save", user + "/documents/gameplayer")),
            larktest::PlayerWithoutEnergy(player));
        const Json::Value returnedTown = larktest::DumpSaved(dir, "town", user + "/documents/gamemap1");
        const Json::Value* kept = PuppyHouse(returnedTown);
        ASSERT_NE(kept, nullptr);
        EXPECT_EQ(*kept, *house);
        EXPECT_EQ(larktest::DumpSaved(dir, "save", user + "/documents/petfooddata"), pantry);
    }
}

}  // namespace
