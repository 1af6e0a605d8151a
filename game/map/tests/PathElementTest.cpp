// Paths: frames joined from the neighbour mask with their position's
// variant, kinds that do not join, the alignment rule of placement, and the
// re-joining around a dragged path.

#include <gtest/gtest.h>

#include <memory>

#include "datarecords/entities/TemplateManager.h"
#include "datarecords/entities/gen/CPathTemplateEntity.h"
#include "datarecords/entities/record/EntityRecordHeader.h"
#include "game/map/PathElement.h"
#include "game/map/tests/TownTestSupport.h"

namespace {

using game::CMapElement;
using game::CPathElement;

// Lays paths in a town made anew for each test and reads back the frame each shows. Place puts a
// path on the map, where Update brings its frame up to date; Loose makes one that only stands at a
// tile, to ask whether it could be placed there. The selected element is static state shared by
// all paths: while a path is selected, its neighbours join it wherever it moves. Templates differ
// in kind, which decides what joins, and in size.
constexpr std::uint32_t kPath = MakeEntityTag("PATH");
constexpr int kStone = 500;     // 1 x 1, kind 1
constexpr int kGravel = 501;    // 1 x 1, kind 2
constexpr int kWide = 502;      // 2 x 2, kind 1
constexpr int kWideSand = 503;  // 2 x 2, kind 2

class PathElementTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A failed assertion in SetUp keeps the test body from running. TearDown still runs, and
        // resetting an empty town does no harm.
        ASSERT_TRUE(CPathElement::Register());
        town = std::make_unique<towntest::TownFixture>();
        for (auto [id, kind, size] : {std::tuple{kStone, 1, 1}, std::tuple{kGravel, 2, 1},
                                      std::tuple{kWide, 1, 2}, std::tuple{kWideSand, 2, 2}}) {
            auto t = std::make_shared<CPathTemplateEntity>();
            t->SetId(id);
            t->SetPathType(kind);
            t->SetSizeX(static_cast<int16_t>(size));
            t->SetSizeY(static_cast<int16_t>(size));
            CTemplateManager::GetInstance()->Insert(id, t);
        }
    }
    void TearDown() override {
        // The selection is static and outlives the town, so it is dropped while the selected
        // element still exists.
        CMapElement::SetSelectedElement(nullptr);
        town.reset();
    }
    // Null if the element could not be placed or is not a path; the town's map holds the element,
    // not the caller.
    CPathElement* Place(int templateId, int column, int row) {
        return dynamic_cast<CPathElement*>(town->Place(kPath, templateId, column, row));
    }
    // A path made but not on the map, standing at the tile.
    std::unique_ptr<CMapElement> Loose(int templateId, int column, int row) {
        // The caller owns the result. Since the path is not on the map, one case cannot get in the
        // way of the next.
        auto record = towntest::TownFixture::Record(kPath, templateId, column, row);
        std::unique_ptr<CMapElement> path = CMapElement::Create(*record, &town->Map());
        if (path != nullptr) path->SetColumnAndRow(column, row);
        return path;
    }

    std::unique_ptr<towntest::TownFixture> town;
};

TEST_F(PathElementTest, FrameFollowsTheNeighbourMaskWithPositionVariants) {
    struct Case {
        unsigned mask;  // which of left, bottom, right, top hold a path of the kind
        int frame;      // at the centre (column 3 + 4 x (mask mod 4), row 3 + 4 x (mask / 4))
    };
    const Case cases[] = {
        {0, 0}, {1, 6},  {2, 0},  {3, 30},  {4, 6},   {5, 8},   {6, 12},  {7, 43},
        {8, 0}, {9, 18}, {10, 4}, {11, 38}, {12, 24}, {13, 40}, {14, 47}, {15, 48},
    };
    for (const Case& c : cases) {
        // Centres stand 4 tiles apart, so the side paths of one case never touch those of another.
        // The position also picks the variant: mask 10 (left and right) has its centre at (11,
        // 11), and (11 + 11) mod 6 gives frame 4. Moving the grid of cases would change the
        // expected frames.
        const int column = 3 + 4 * static_cast<int>(c.mask % 4);
        const int row = 3 + 4 * static_cast<int>(c.mask / 4);
        CPathElement* centre = Place(kStone, column, row);
        ASSERT_NE(centre, nullptr);
        if (c.mask & CPathElement::kLeft) Place(kStone, column - 1, row);
        if (c.mask & CPathElement::kBottom) Place(kStone, column, row + 1);
        if (c.mask & CPathElement::kRight) Place(kStone, column + 1, row);
        if (c.mask & CPathElement::kTop) Place(kStone, column, row - 1);
        // A path of another kind on a free left side changes nothing.
        if (!(c.mask & CPathElement::kLeft)) Place(kGravel, column - 1, row);
        centre->Update(17);
        EXPECT_EQ(centre->GetNeighbourMask(), c.mask);
        EXPECT_EQ(centre->GetTileFrame(), c.frame) << "mask " << c.mask;
    }
}

TEST_F(PathElementTest, AStraightRunCyclesItsSixVariantsAndALonePathShowsFrameZero) {
    std::vector<CPathElement*> run;
    for (int column = 10; column < 18; ++column) run.push_back(Place(kStone, column, 20));
    CPathElement* lone = Place(kStone, 30, 30);
    town->Map().Update(17);
    // The two ends are left out because they join on one side only. The six inner paths, columns
    // 11 to 16, show frames 1, 2, 3, 4, 5, 0: column 11 gives (11 + 20) mod 6 = 1.
    for (std::size_t i = 1; i + 1 < run.size(); ++i) {
        const int column = 10 + static_cast<int>(i);
        EXPECT_EQ(run[i]->GetTileFrame(), (column + 20) % 6) << column;
    }
    EXPECT_EQ(run.front()->GetTileFrame(), 0) << "mask 2 (right only)";
    EXPECT_EQ(run.back()->GetTileFrame(), 0) << "mask 8 (left only)";
    EXPECT_EQ(lone->GetTileFrame(), 0);
    EXPECT_EQ(lone->GetOccupancyFlags(), 258u);
}

TEST_F(PathElementTest, WidePathsLineUpWithTheirKindOnly) {
    // It covers columns and rows 10 to 11. A path of its kind that touches it must share its row
    // when beside it, or its column when above or below.
    Place(kWide, 10, 10);
    struct Case {
        const char* name;
        int templateId;
        int column;
        int row;
        bool allowed;
    };
    const Case cases[] = {
        {"right, same row", kWide, 12, 10, true},
        {"right, one row lower", kWide, 12, 11, false},
        {"left, one row higher", kWide, 8, 9, false},
        {"below, same column", kWide, 10, 12, true},
        {"below, one column over", kWide, 11, 12, false},
        {"above, one column back", kWide, 9, 8, false},
        {"another kind, one row lower", kWideSand, 12, 11, true},
        {"far away", kWide, 30, 30, true},
        {"on top of it", kWide, 11, 11, false},
    };
    // Without contact, or with another kind, the alignment rule does not apply. The last case is
    // refused in any event, as its tile (11, 11) is already taken.
    for (const Case& c : cases) {
        std::unique_ptr<CMapElement> path = Loose(c.templateId, c.column, c.row);
        ASSERT_NE(path, nullptr) << c.name;
        EXPECT_EQ(path->CanBePlacedHere(), c.allowed) << c.name;
    }
}

TEST_F(PathElementTest, NeighboursJoinTheDraggedPathUntilItIsDroppedElsewhere) {
    CPathElement* fixed = Place(kStone, 10, 10);
    CPathElement* dragged = Place(kStone, 20, 20);
    town->Map().Update(17);
    ASSERT_EQ(fixed->GetTileFrame(), 0);
    // The new position alone does not show in the neighbours' frames; they are read after map
    // updates, two here and a single one after the drop at the end.
    const auto moveTo = [&](int column, int row) {
        dragged->SetColumnAndRow(column, row);
        town->Map().Update(17);
        town->Map().Update(17);
    };

    CMapElement::SetSelectedElement(dragged);
    EXPECT_EQ(CPathElement::GetSelectedPath(), dragged);
    moveTo(10, 11);
    EXPECT_EQ(fixed->GetTileFrame(), 6) << "joined at the bottom to the dragged path";
    // The fixed path must lose its join although nothing near it changed except that the dragged
    // path left, so the tiles around the old place need refreshing too.
    moveTo(25, 25);
    EXPECT_EQ(fixed->GetTileFrame(), 0) << "the old place's neighbours join again";
    moveTo(10, 11);
    ASSERT_EQ(fixed->GetTileFrame(), 6);
    // Moved and deselected with no update in between: when the selection ends, the fixed path
    // still shows the join to (10, 11). The one update that follows has to undo it, though no path
    // is selected any more.
    dragged->SetColumnAndRow(30, 30);
    CMapElement::SetSelectedElement(nullptr);  // dropped elsewhere: one last re-join
    EXPECT_EQ(CPathElement::GetSelectedPath(), nullptr);
    town->Map().Update(17);
    EXPECT_EQ(fixed->GetTileFrame(), 0);
}

TEST_F(PathElementTest, TheDraggedPathCountsAsAPathWhateverItsKindAndADeletedOneIsForgotten) {
    CPathElement* fixed = Place(kStone, 10, 10);
    CPathElement* gravel = Place(kGravel, 10, 11);
    EXPECT_FALSE(fixed->IsPathAt(10, 11)) << "another kind, not dragged";
    CMapElement::SetSelectedElement(gravel);
    // Selection alone makes the gravel path count for a stone one; neither its kind nor its tile
    // has changed.
    EXPECT_TRUE(fixed->IsPathAt(10, 11));
    // Called directly, this works out the frame at once, without an update of the map.
    fixed->UpdateTileFrame();
    EXPECT_EQ(fixed->GetTileFrame(), 6);
    CMapElement::SetSelectedElement(nullptr);
    EXPECT_FALSE(fixed->IsPathAt(10, 11));

    CMapElement::SetSelectedElement(gravel);
    // The path is deleted while selected. The static pointer must be cleared along with it, or the
    // next IsPathAt would look at an element that no longer exists.
    town->Map().RemoveElement(gravel, true);
    EXPECT_EQ(CPathElement::GetSelectedPath(), nullptr) << "a deleted path is no longer selected";
    EXPECT_FALSE(fixed->IsPathAt(10, 11));
}

}  // namespace
