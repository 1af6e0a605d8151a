// The world grid: the fixed layout and its child-protected variant, friends'
// islands following the friend cache, and taps on islands turned into trips
// and the friend popup.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "datarecords/entities/types/CFriendCacheDataEntity.h"
#include "game/contracts/CoppaAccessor.h"
#include "game/contracts/PlayerQueries.h"
#include "game/contracts/Session.h"
#include "game/gui/GUIStack.h"
#include "game/map/MapCamera.h"
#include "game/onlinecore/FriendCache.h"
#include "game/onlinecore/FriendIslandPopup.h"
#include "game/player/Player.h"
#include "game/world/HexGrid.h"
#include "game/world/WorldGrid.h"

namespace {

using game::CHexDrawableTile;
using game::CWorldGrid;
using kesto::core::Vector2f;

class FakeFriends : public game::IFriendCache {
public:
    const Friends& GetFriends() const override { return friends; }
    game::SpritePlayer* GetLoadedPortrait(const std::string&) override { return nullptr; }

    void Add(const std::string& key, int level) {
        auto entry = std::make_shared<CFriendCacheDataEntity>();
        entry->SetFriendId(key);
        entry->SetDisplayName("name of " + key);
        entry->SetLevel(level);
        friends[key] = entry;
    }
    Friends friends;
};

struct PopupLog {
    std::vector<game::FriendPopupRequest> opened;
    std::function<void()> onClosed;
    int made = 0;
    int deleted = 0;
};

class FakePopup : public game::IFriendIslandPopup {
public:
    explicit FakePopup(PopupLog& log) : m_log(log) {}
    ~FakePopup() override { ++m_log.deleted; }
    void Open(const game::FriendPopupRequest& request, std::function<void()> onClosed) override {
        m_log.opened.push_back(request);
        m_log.onClosed = std::move(onClosed);
    }

private:
    PopupLog& m_log;
};

class FakePopupMaker : public game::IFriendIslandPopupMaker {
public:
    std::unique_ptr<game::IFriendIslandPopup> MakePopup() override {
        ++log.made;
        return std::make_unique<FakePopup>(log);
    }
    PopupLog log;
};

class FakeOwner : public game::IWorldMapOwner {
public:
    explicit FakeOwner(const CWorldGrid* grid) : m_grid(grid) {}
    void TravelToIsland() override {
        const CHexDrawableTile* tile = m_grid->GetSelectedTile();
        trips.push_back(tile != nullptr ? tile->GetIslandId() : 0);
    }
    std::vector<int> trips;

private:
    const CWorldGrid* m_grid;
};

class Coppa : public game::ICoppaAccessor {
public:
    bool IsCoppaLimited() const override { return limited; }
    bool limited = false;
};

class Tutorial : public game::IPlayerQueries {
public:
    bool HasPlayer() const override { return true; }
    std::int16_t GetTutorialStep() const override { return step; }
    std::int16_t step = 12;
};

struct WorldGridPlaced {
    int islandId, column, row, bobClock;
    bool operator==(const WorldGridPlaced&) const = default;
};

class WorldGridTest : public ::testing::Test {
protected:
    void SetUp() override { game::GUIStack::GetInstance()->UseSession(m_session); }
    void TearDown() override {
        m_grid.reset();
        game::GUIStack::GetInstance()->UseSession(game::NullSession());
        CWorldGrid::SetHighlightedIsland(0);
    }

    CWorldGrid& Grid() {
        if (m_grid == nullptr) {
            m_grid = std::make_unique<CWorldGrid>(*m_gridSession, 960.0f, 640.0f);
            m_owner = std::make_unique<FakeOwner>(m_grid.get());
            m_grid->SetOwnerState(m_owner.get());
            m_grid->Load();
        }
        return *m_grid;
    }

    std::vector<WorldGridPlaced> Fixed() {
        std::vector<WorldGridPlaced> out;
        for (const auto& t : Grid().GetHexGrid().GetFixedTiles())
            out.push_back({t->GetIslandId(), t->GetColumn(), t->GetRow(), t->GetBobClock()});
        return out;
    }
    std::vector<std::pair<std::string, WorldGridPlaced>> FriendIslands() {
        std::vector<std::pair<std::string, WorldGridPlaced>> out;
        for (const auto& t : Grid().GetHexGrid().GetFriendTiles()) {
            if (t->GetFriend() == nullptr) continue;
            out.push_back(
                {t->GetFriend()->GetFriendId(), {t->GetIslandId(), t->GetColumn(), t->GetRow(), 0}});
        }
        return out;
    }

    // A screen point inside the cell, from the grid's current origin and zoom.
    Vector2f CellPoint(int column, int row) {
        const game::CHexGrid& grid = Grid().GetHexGrid();
        const float even = column % 2 == 0 ? 1.0f : 0.0f;
        const float gx = (static_cast<float>(column) + 0.7f) * grid.GetHexWidth();
        const float gy = (2.0f * static_cast<float>(row) + even + 1.0f) * grid.GetHexHeight() / 2.0f;
        return Vector2f(grid.GetOriginX() + grid.GetZoom() * gx, grid.GetOriginY() + grid.GetZoom() * gy);
    }
    void Tap(int column, int row, int id = 1) {
        const Vector2f at = CellPoint(column, row);
        Grid().OnTouchPress(id, at);
        Grid().OnTouchRelease(id, at);
    }

    FakeFriends m_friends;
    FakePopupMaker m_popups;
    Coppa m_coppa;
    Tutorial m_tutorial;
    game::Session m_session{.coppaAccessor = m_coppa,
                            .friendCache = m_friends,
                            .friendIslandPopupMaker = m_popups,
                            .playerQueries = m_tutorial};
    game::Session m_offline{.coppaAccessor = m_coppa, .friendCache = m_friends, .playerQueries = m_tutorial};
    // What the grid is made over.
    game::Session* m_gridSession = &m_session;
    std::unique_ptr<CWorldGrid> m_grid;
    std::unique_ptr<FakeOwner> m_owner;
};

TEST_F(WorldGridTest, TheFixedLayoutSitsAtItsCells) {
    CPlayer player;
    player.SetTownName("Larkton");
    player.GetRecord().SetLevel(14);
    player.GetRecord().SetTutorialStep(12);
    // Sorted by row for drawing; the bob clocks start at 250 ms a column
    // unless a delay is given.
    const std::vector<WorldGridPlaced> expected = {
        {4, 5, 14, 1250}, {-1, 4, 15, 1000}, {-2, 3, 16, 750}, {-1, 4, 17, 1000},
        {-1, 2, 17, 500}, {2, 5, 18, 1250},  {3, 1, 18, 250},
    };
    std::vector<WorldGridPlaced> got = Fixed();
    std::sort(got.begin(), got.end(), [](const WorldGridPlaced& a, const WorldGridPlaced& b) {
        return a.row != b.row ? a.row < b.row : a.column > b.column;
    });
    std::vector<WorldGridPlaced> want = expected;
    std::sort(want.begin(), want.end(), [](const WorldGridPlaced& a, const WorldGridPlaced& b) {
        return a.row != b.row ? a.row < b.row : a.column > b.column;
    });
    EXPECT_EQ(got, want);
    for (std::size_t i = 1; i < Fixed().size(); ++i) EXPECT_LE(Fixed()[i - 1].row, Fixed()[i].row);

    const CHexDrawableTile* town = Grid().GetHexGrid().FindTile(3, 16);
    ASSERT_NE(town, nullptr);
    EXPECT_EQ(town->GetName(), "Larkton");
    EXPECT_EQ(town->GetLevel(), 14);
    EXPECT_EQ(Grid().GetSelectedTile(), town);
    EXPECT_EQ(Grid().GetHexGrid().FindTile(4, 17)->GetTileClass(), 0);
}

TEST_F(WorldGridTest, AChildProtectedPlayerSeesFiveFakeNeighboursAndNoFriends) {
    m_coppa.limited = true;
    m_friends.Add("sns:1", 10);
    Grid().Update(16);
    const std::vector<WorldGridPlaced> islands = {{-2, 3, 16, 750}, {2, 5, 18, 1250}, {5, 1, 18, 250},
                                                  {6, 5, 14, 1250}, {7, 1, 14, 250},  {8, 7, 16, 1750},
                                                  {9, 3, 20, 750}};
    const std::vector<WorldGridPlaced> bridges = {{-1, 4, 17, 1000}, {-1, 4, 15, 1000}, {-1, 2, 17, 500},
                                                  {-1, 2, 15, 500},  {-1, 6, 17, 1500}, {-1, 6, 15, 1500},
                                                  {-1, 4, 19, 1000}, {-1, 2, 19, 500}};
    const std::vector<WorldGridPlaced> fixed = Fixed();
    EXPECT_EQ(fixed.size(), islands.size() + bridges.size());
    for (const auto* list : {&islands, &bridges}) {
        for (WorldGridPlaced p : *list) {
            p.bobClock += 16;  // the update's
            EXPECT_NE(std::find(fixed.begin(), fixed.end(), p), fixed.end())
                << "no " << p.islandId << " at (" << p.column << ", " << p.row << ")";
        }
    }
    // Neither the add-friends nor the random-friend island, and no friend.
    for (const WorldGridPlaced& p : fixed) EXPECT_TRUE(p.islandId != 3 && p.islandId != 4) << p.islandId;
    EXPECT_TRUE(Grid().GetHexGrid().GetFriendTiles().empty());
    EXPECT_EQ(Grid().GetFriendCount(), 1);
}

TEST_F(WorldGridTest, FriendsIslandsFollowTheFriendCache) {
    const int levels[] = {7, 30, 2, 18, 0, 11};
    for (int i = 0; i < 4; ++i) m_friends.Add("sns:" + std::to_string(i), levels[i]);
    Grid().Update(16);
    EXPECT_EQ(Grid().GetFriendCount(), 4);
    using Seen = std::vector<std::pair<std::string, WorldGridPlaced>>;
    // Highest levels nearest the fixed islands; the list in rows for drawing.
    EXPECT_EQ(FriendIslands(), (Seen{{"sns:1", {1, 7, 12, 0}},
                                     {"sns:2", {1, 9, 14, 0}},
                                     {"sns:3", {1, 7, 16, 0}},
                                     {"sns:0", {1, 7, 20, 0}}}));
    const CHexDrawableTile* first = Grid().GetHexGrid().FindTile(7, 12);

    // Growing: only the new friends are added; one of level 0 never is.
    m_friends.Add("sns:4", levels[4]);
    m_friends.Add("sns:5", levels[5]);
    Grid().Update(16);
    EXPECT_EQ(Grid().GetFriendCount(), 6);
    EXPECT_EQ(Grid().GetHexGrid().FindTile(7, 12), first);
    EXPECT_EQ(FriendIslands().size(), 5u);
    EXPECT_EQ(Grid().GetHexGrid().FindTile(7, 20)->GetFriend()->GetFriendId(), "sns:5");

    // Shrinking rebuilds everything, in level order again.
    m_friends.friends.erase("sns:1");
    m_friends.friends.erase("sns:4");
    Grid().Update(16);
    EXPECT_EQ(Grid().GetFriendCount(), 4);
    EXPECT_EQ(FriendIslands(), (Seen{{"sns:3", {1, 7, 12, 0}},
                                     {"sns:2", {1, 9, 14, 0}},
                                     {"sns:5", {1, 7, 16, 0}},
                                     {"sns:0", {1, 7, 20, 0}}}));
    EXPECT_EQ(Fixed().size(), 7u);
}

TEST_F(WorldGridTest, TappingAnIslandActsOnItsId) {
    m_friends.Add("sns:42", 9);
    Grid().Update(16);
    // The town, the dream island, the add-friends and random-friend islands travel.
    const struct { int column, row, islandId; } travels[] = {{3, 16, -2}, {5, 18, 2}, {1, 18, 3}, {5, 14, 4}};
    for (const auto& t : travels) {
        Tap(t.column, t.row);
        ASSERT_FALSE(m_owner->trips.empty()) << t.islandId;
        EXPECT_EQ(m_owner->trips.back(), t.islandId);
        EXPECT_EQ(Grid().GetSelectedTile()->GetIslandId(), t.islandId);
        EXPECT_EQ(Grid().GetPressingTouch(), -1);
    }
    EXPECT_EQ(m_owner->trips.size(), 4u);

    // A bridge, the sea and a point off the grid do nothing.
    Tap(4, 17);
    Tap(12, 30);
    Grid().OnTouchPress(1, Vector2f(-5000.0f, -5000.0f));
    Grid().OnTouchRelease(1, Vector2f(-5000.0f, -5000.0f));
    EXPECT_EQ(m_owner->trips.size(), 4u);
    EXPECT_TRUE(m_popups.log.opened.empty());

    // A friend's island opens the popup with the friend, at the touch.
    const Vector2f at = CellPoint(7, 12);
    Grid().OnTouchPress(3, at);
    EXPECT_EQ(Grid().GetPressedTile()->GetPicture(),
              nullptr);  // no sprites here: the tint is drawn elsewhere
    Grid().OnTouchRelease(3, at);
    ASSERT_EQ(m_popups.log.opened.size(), 1u);
    EXPECT_EQ(m_popups.log.opened[0].key, "sns:42");
    EXPECT_EQ(m_popups.log.opened[0].name, "name of sns:42");
    EXPECT_EQ(m_popups.log.opened[0].level, 9);
    EXPECT_FLOAT_EQ(m_popups.log.opened[0].x, at.x);
    EXPECT_EQ(m_owner->trips.size(), 4u);
    CHexDrawableTile* island = Grid().GetHexGrid().FindTile(7, 12);
    EXPECT_FALSE(island->IsLabelShown());
    // A second tap reuses the open popup.
    Tap(7, 12);
    EXPECT_EQ(m_popups.log.made, 1);
    EXPECT_EQ(m_popups.log.opened.size(), 2u);
    // Closing it shows the label again and ends the press; the popup goes at
    // the next update, not inside its own callback.
    m_popups.log.onClosed();
    EXPECT_TRUE(island->IsLabelShown());
    EXPECT_EQ(Grid().GetPressedTile(), nullptr);
    EXPECT_FALSE(Grid().HasFriendPopup());
    EXPECT_EQ(m_popups.log.deleted, 0);
    Grid().Update(16);
    EXPECT_EQ(m_popups.log.deleted, 1);
    Tap(7, 12);
    EXPECT_EQ(m_popups.log.made, 2);
}

TEST_F(WorldGridTest, WithoutTheOnlineLayerAFriendsIslandOpensNothing) {
    m_gridSession = &m_offline;
    m_friends.Add("sns:42", 9);
    Grid().Update(16);
    Tap(7, 12);
    EXPECT_FALSE(Grid().HasFriendPopup());
    EXPECT_TRUE(Grid().GetHexGrid().FindTile(7, 12)->IsLabelShown());
    EXPECT_TRUE(m_owner->trips.empty());
}

TEST_F(WorldGridTest, WhileTheTutorialRunsATapOnlyTints) {
    m_tutorial.step = 11;
    Tap(5, 18);
    EXPECT_TRUE(m_owner->trips.empty());
    // The press stays with its touch.
    EXPECT_EQ(Grid().GetPressingTouch(), 1);
    m_tutorial.step = 12;
    Tap(5, 18);
    EXPECT_EQ(m_owner->trips, (std::vector<int>{2}));
}

TEST_F(WorldGridTest, ThePressFollowsTheFinger) {
    CHexDrawableTile* dream = Grid().GetHexGrid().FindTile(5, 18);
    // The lower half of an island (the cell below it) presses it...
    const Vector2f below = CellPoint(5, 19);
    Grid().OnTouchPress(2, below);
    EXPECT_EQ(Grid().GetPressedTile(), dream);
    EXPECT_EQ(Grid().GetPressingTouch(), 2);
    // ...another touch's drag leaves it alone...
    Grid().OnTouchDrag(5, below + Vector2f(2.0f, 0.0f));
    EXPECT_EQ(Grid().GetPressedTile(), dream);
    // ...but moving within that lower cell ends it: the drag looks only at
    // the exact cell.
    Grid().OnTouchDrag(2, below + Vector2f(2.0f, 0.0f));
    EXPECT_EQ(Grid().GetPressedTile(), nullptr);
    EXPECT_EQ(Grid().GetPressingTouch(), -1);
    Grid().OnTouchRelease(2, below);
    EXPECT_TRUE(m_owner->trips.empty());

    // On the island's own cell a drag keeps the press; a release on it travels.
    const Vector2f on = CellPoint(5, 18);
    Grid().OnTouchPress(2, on);
    Grid().OnTouchDrag(2, on + Vector2f(3.0f, 3.0f));
    EXPECT_EQ(Grid().GetPressedTile(), dream);
    // A drag off the grid keeps it too.
    Grid().OnTouchDrag(2, Vector2f(-9000.0f, -9000.0f));
    EXPECT_EQ(Grid().GetPressedTile(), dream);
    Grid().OnTouchRelease(2, on);
    EXPECT_EQ(m_owner->trips, (std::vector<int>{2}));

    // A release over another island does nothing; a cancel clears the press.
    Grid().OnTouchPress(4, on);
    Grid().OnTouchRelease(4, CellPoint(3, 16));
    EXPECT_EQ(m_owner->trips.size(), 1u);
    Grid().OnTouchPress(4, on);
    Grid().OnTouchCancel(4);
    EXPECT_EQ(Grid().GetPressedTile(), nullptr);
    EXPECT_EQ(Grid().GetPressingTouch(), -1);
}

TEST_F(WorldGridTest, ARebuildForgetsThePressedAndSelectedTiles) {
    for (int i = 0; i < 3; ++i) m_friends.Add("sns:" + std::to_string(i), 5 + i);
    Grid().Update(16);
    Tap(5, 18);
    Grid().OnTouchPress(1, CellPoint(7, 12));
    ASSERT_NE(Grid().GetPressedTile(), nullptr);
    ASSERT_EQ(Grid().GetSelectedTile()->GetIslandId(), 2);
    m_friends.friends.erase("sns:0");
    Grid().Update(16);
    // The old tiles are gone: nothing points at them.
    EXPECT_EQ(Grid().GetPressedTile(), nullptr);
    EXPECT_EQ(Grid().GetPressingTouch(), -1);
    EXPECT_EQ(Grid().GetSelectedTile(), Grid().GetHexGrid().FindTile(3, 16));
    // The release of that press acts on nothing.
    Grid().OnTouchRelease(1, CellPoint(7, 12));
    EXPECT_TRUE(m_popups.log.opened.empty());
}

TEST_F(WorldGridTest, TheCameraStartsOverThePlayersTown) {
    game::CMapCamera& camera = Grid().GetCamera();
    EXPECT_FLOAT_EQ(camera.GetZoom(), 960.0f / 1440.0f);
    // The town's cell lies on the screen.
    const Vector2f town = CellPoint(3, 16);
    EXPECT_GT(town.x, 0.0f);
    EXPECT_LT(town.x, 960.0f);
    EXPECT_GT(town.y, 0.0f);
    EXPECT_LT(town.y, 640.0f);
    // Unloaded, nothing runs; loaded again, the layout is built once more.
    Grid().Unload();
    EXPECT_FALSE(Grid().IsLoaded());
    Grid().Load();
    EXPECT_EQ(Fixed().size(), 7u);
}

}  // namespace
