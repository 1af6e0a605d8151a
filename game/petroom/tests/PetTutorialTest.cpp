// The pet tutorial's steps over a stage that records what they show and do,
// and the pet screen's name rules.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "game/contracts/NameFilter.h"
#include "game/petroom/GS_Pets.h"
#include "game/petroom/PetTutorial.h"

namespace pet_tutorial_test {

using game::IPetTutorialStage;
using Target = IPetTutorialStage::Target;

// Every target is the rectangle (10, 20)-(30, 60) moved right by 100 x its
// number; the log names each call.
class Stage : public IPetTutorialStage {
public:
    bool IsActive() const override { return active; }
    bool IsTabletScreen() const override { return tablet; }
    // The "open" entry is logged when a step asks for the cell's rectangle, so the table can check
    // that this comes before the arrow is set. Target number 3, for example, spans x 310 to 330,
    // and its middle 320 is the x of the arrows in steps 17 and 27.
    kesto::core::Rectf RectOf(Target target) override {
        const float dx = 100.0f * static_cast<float>(target);
        if (target == Target::kFirstFoodCell) log.push_back("open food");
        if (target == Target::kFirstToyCell) log.push_back("open toy");
        return kesto::core::Rectf(10.0f + dx, 20.0f, 30.0f + dx, 60.0f);
    }
    void SetArrow(int animation, float x, float y, int pass) override {
        // The casts drop fractions, but the edges and middles of these rectangles are whole
        // numbers, so the logged point is exact.
        log.push_back("arrow " + std::to_string(animation) + " " + std::to_string(static_cast<int>(x)) + "," +
                      std::to_string(static_cast<int>(y)) + " " + std::to_string(pass));
    }
    void ShowDialog(const char* key, bool withOk) override {
        // Drops the first 21 characters of the dialogue key, which leaves the short number seen in
        // the table. A key shorter than that would make substr throw, so a new dialogue must keep
        // the same prefix length.
        log.push_back(std::string(withOk ? "modal " : "hint ") + std::string(key).substr(21));
    }
    void CloseHint() override { log.push_back("close hint"); }
    void OpenNaming() override { log.push_back("naming"); }
    bool IsSkipPanelOpen() const override { return skipOpen; }
    bool IsCarePanelOpen() const override { return careOpen; }
    void OpenCarePanel() override { log.push_back("open care"); }
    void CloseFoodWindow() override { log.push_back("close food"); }
    void CloseToyWindow() override { log.push_back("close toy"); }
    std::int64_t SleepLeftCached() const override { return sleepLeft; }
    int PetLevel() const override { return level; }
    void StartSleepNow() override { log.push_back("sleep"); }
    void CheckCycleAndLevel() override { log.push_back("cycle"); }
    void EndTutorialPet() override { log.push_back("tutorial over"); }
    int StoredStep() const override { return stored; }
    // As the screen does: stores up to 41, then shows.
    void SetStep(int step) override {
        // Logged before the step is shown, so the entries of a step reached from within another
        // one follow its "step N" line. Both the inner and the outer call then save, which is why
        // such cases end in two "save" entries.
        log.push_back("step " + std::to_string(step));
        if (step <= game::kLastPetTutorialStep) stored = step;
        game::ShowPetTutorialStep(*this, step);
    }
    void Save() override { log.push_back("save"); }

    // The defaults stand for an active phone screen with both panels closed, no sleep left and a
    // pet of level 1. Cases change just the values their step looks at.
    bool active = true;
    bool tablet = false;
    bool skipOpen = false;
    bool careOpen = false;
    std::int64_t sleepLeft = 0;
    int level = 1;
    int stored = 0;
    std::vector<std::string> log;
};

// Several steps depend on the stage's state and appear once per outcome. Step 6 with the skip
// panel closed goes back to step 5, which shows its hint while sleep is left (600 here); with no
// sleep left, step 5 moves on to 7. Steps 18 and 28 fall back to 17 and 27 when the care panel is
// closed.
TEST(PetTutorialTable, EachStepShowsItsDialoguesArrowsAndMovesThenSaves) {
    // Arrows at the left-middle of a target: (10 + 100 x target, 40).
    const struct Case {
        // Rows are filled by position, so the order of these fields matters: {8, {...}, false,
        // false, 0, 0} sets the level to 0. Values left out take the defaults, which match those
        // of Stage.
        int step;
        std::vector<std::string> log;
        bool skipOpen = false;
        bool careOpen = false;
        std::int64_t sleepLeft = 0;
        int level = 1;
        bool tablet = false;
    } cases[] = {
        {0, {"modal 01", "save"}},
        {1, {"modal 02", "save"}},
        {2, {"arrow 3 10,40 1", "hint 03", "save"}},
        {3, {"close hint", "arrow -1 0,0 0", "modal 04", "save"}},
        {4, {"modal 05", "save"}},
        {5, {"hint 06", "arrow 3 110,40 1", "save"}, false, false, 600},
        // Awake already: on to 7.
        {5, {"step 7", "close hint", "arrow -1 0,0 0", "modal 07", "save", "save"}},
        {6, {"close hint", "arrow 3 210,40 1", "save"}, true},
        {6, {"step 5", "hint 06", "arrow 3 110,40 1", "save", "save"}, false, false, 600},
        {7, {"close hint", "arrow -1 0,0 0", "modal 07", "save"}},
        {8, {"arrow 3 10,40 1", "hint 08", "save"}, false, false, 0, 0},
        {8, {"step 9", "close hint", "arrow -1 0,0 0", "modal 09", "save", "save"}},
        {9, {"close hint", "arrow -1 0,0 0", "modal 09", "save"}},
        {10, {"naming", "save"}},
        {11, {"arrow 3 10,40 1", "hint 11", "save"}},
        {12, {"arrow 3 10,40 1", "close hint", "hint 12", "save"}},
        {13, {"close hint", "arrow -1 0,0 0", "modal 13", "save"}},
        {14, {"modal 14", "save"}},
        {15, {"modal 15", "save"}},
        {16, {"modal 16", "save"}},
        // Above the care button's middle on phones, below it on tablets.
        {17, {"arrow 0 320,20 1", "save"}},
        {17, {"arrow 2 320,60 1", "save"}, false, false, 0, 1, true},
        {18, {"arrow 4 430,40 1", "save"}, false, true},
        {18, {"step 17", "arrow 0 320,20 1", "save", "save"}},
        {19, {"open food", "arrow 3 610,40 2", "save"}},
        {20, {"save"}},
        {21, {"close food", "arrow -1 0,0 0", "modal 17", "save"}},
        {22, {"hint 18", "save"}},
        {23, {"close hint", "close food", "modal 19", "save"}},
        {24, {"close food", "modal 20", "save"}},
        {25, {"modal 21", "save"}},
        {26, {"modal 22", "save"}},
        {27, {"arrow 0 320,20 1", "save"}},
        {28, {"open care", "arrow 4 530,40 1", "save"}, false, true},
        {28, {"step 27", "arrow 0 320,20 1", "save", "save"}},
        {29, {"open toy", "arrow 3 710,40 2", "save"}},
        {30, {"save"}},
        {31, {"arrow -1 0,0 0", "hint 23", "save"}},
        {32, {"close hint", "save"}},
        {33, {"save"}},
        {34, {"close toy", "modal 26", "save"}},
        {35, {"sleep", "step 36", "save", "save"}},
        {36, {"save"}},
        {37, {"modal 25", "save"}},
        {38, {"arrow -1 0,0 0", "cycle", "step 39", "save", "save"}},
        {39, {"save"}},
        {40, {"modal 24", "save"}},
        {41, {"tutorial over", "save"}},
        {42, {"save"}},
    };
    // A new stage for each row keeps one step's log and stored number out of the next.
    for (const Case& c : cases) {
        Stage stage;
        stage.stored = c.step;
        stage.skipOpen = c.skipOpen;
        stage.careOpen = c.careOpen;
        stage.sleepLeft = c.sleepLeft;
        stage.level = c.level;
        stage.tablet = c.tablet;
        game::ShowPetTutorialStep(stage, c.step);
        // Compares the whole log, so a missing, extra or reordered call fails the row.
        EXPECT_EQ(stage.log, c.log) << "step " << c.step;
    }
}

// Step 7 is left without even a save while the screen is inactive. Step 0 on the same inactive
// stage still shows its dialogue and saves, so the check belongs to step 7 and not to the function
// as a whole.
TEST(PetTutorialTable, StepSevenOnASuspendedScreenDoesNothingAtAll) {
    Stage stage;
    stage.active = false;
    game::ShowPetTutorialStep(stage, 7);
    EXPECT_TRUE(stage.log.empty());
    game::ShowPetTutorialStep(stage, 0);
    EXPECT_EQ(stage.log, (std::vector<std::string>{"modal 01", "save"}));
}

// Lists one word.
struct Filter : game::INameFilter {
    // Returns the listed word itself, and an empty string when the text holds none.
    std::string CheckText(const std::string& text) const override {
        return text.find("badword") != std::string::npos ? "badword" : std::string();
    }
};

// CheckName edits the name in place and returns a message key, or null for an accepted name. A
// refused name stays trimmed too: " mybadwordpet " comes back without its outer spaces.
TEST(PetNameRules, NamesAreTrimmedAndRefusedWhenEmptyTooLongOrListed) {
    const std::string twenty(20, 'a');
    // 14 letters of two bytes and one space: 15 characters would fit a limit of 20, but the limit
    // counts bytes, so the name is refused at 20 and accepted at 36.
    const std::string cyrillic = "Шарик Шарикович";  // 29 bytes
    const struct Case {
        std::string entered;
        std::size_t maxBytes;
        const char* fault;
        std::string kept;
    } cases[] = {
        {"  Rex \t", 20, nullptr, "Rex"},
        {"   ", 20, "STR_UI_NAME_TOO_SHORT", ""},
        {"", 20, "STR_UI_NAME_TOO_SHORT", ""},
        {twenty, 20, nullptr, twenty},
        {twenty + "b", 20, "STR_UI_NAME_TOO_LONG", twenty + "b"},
        {twenty + "b", 36, nullptr, twenty + "b"},
        {cyrillic, 20, "STR_UI_NAME_TOO_LONG", cyrillic},
        {cyrillic, 36, nullptr, cyrillic},
        // Space inside a name stays.
        {"\nMax Power\r\n", 20, nullptr, "Max Power"},
        {" mybadwordpet ", 20, "STR_NAME_PROFANITY", "mybadwordpet"},
    };
    const Filter filter;
    for (const Case& c : cases) {
        // A copy, because CheckName changes its argument and the messages below print what was
        // entered.
        std::string name = c.entered;
        const char* fault = game::GS_Pets::CheckName(name, c.maxBytes, filter);
        // EXPECT_STREQ takes null pointers: two nulls are equal, and null differs from any string,
        // so accepted names need no separate check.
        EXPECT_STREQ(fault, c.fault) << c.entered;
        EXPECT_EQ(name, c.kept) << c.entered;
    }
}

}  // namespace pet_tutorial_test
