// The world map screen: the loading's world departure makes the world grid
// and this state; while current it shows its HUD, keeps an idle sub-state,
// plays the world music and hands presses to its sub-state, then the grid;
// leaving it saves, keeps the options window and moves the tutorial on; the
// islands chosen there become trips home, to a sample town, to a friend's
// town through the connecting screen, or to the invite-friends screen, the
// online ones only with the network.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "game/contracts/CoppaAccessor.h"
#include "game/contracts/PopupServices.h"
#include "game/contracts/Session.h"
#include "game/contracts/TownAudio.h"
#include "game/contracts/TownHost.h"
#include "game/core/framework/Loadable.h"
#include "game/gui/GUIStack.h"
#include "game/gui/PortraitPopupGui.h"
#include "game/gui/TownWindows.h"
#include "game/gui/WorldGui.h"
#include "game/onlinecore/FriendCache.h"
#include "game/states/GS_BalloonTravel.h"
#include "game/states/GS_Connection.h"
#include "game/states/GS_DefaultToolState.h"
#include "game/states/GS_PortraitPopup.h"
#include "game/states/GS_SendGift.h"
#include "game/states/GS_World.h"
#include "game/states/GameStateMachine.h"
#include "game/states/LoadingMaps.h"
#include "game/states/testing/HeadlessGame.h"
#include "game/states/testing/StoreStandIn.h"
#include "game/states/testing/TownPlayerStandIn.h"
#include "game/states/tests/StateFakes.h"
#include "game/world/HexDrawableTile.h"
#include "game/world/HexGrid.h"
#include "master_libs/Kesto/Application.h"
#include "master_libs/Kesto/System.h"

namespace {

using game::CWorldGrid;
using game::GS_World;
using game::harness::HeadlessGame;
using kesto::core::Vector2f;
using statefakes::FakeOnlineManager;
using statefakes::RecordingLoadings;

// Counts saves and notes the shop and return requests instead of acting on them. The network
// answer is a plain field, so a test can go offline between two trips.
class Host : public game::NoTownHost {
public:
    void SaveGame() override { ++saves; }
    void RequestOpenShop() override { shopRequested = true; }
    void RequestReturnToWorld() override { returnRequested = true; }
    bool shopRequested = false;
    bool returnRequested = false;
    bool IsNetworkReachable() const override { return network; }
    bool network = true;
    int saves = 0;
};

struct Tracking : game::IPopupServices {
    bool OpenShop(int, int, int, int) override { return false; }
    void SendTrackingEvent(int eventId, const std::vector<std::int64_t>& values) override {
        // Keeps the first value of each navigation event, which is the code the trips are told
        // apart by. Events with another id or without values are dropped, so a test can compare
        // the whole list with a single expected code.
        if (eventId == GS_World::kNavigationEvent && !values.empty())
            codes.push_back(static_cast<int>(values[0]));
    }
    std::vector<int> codes;
};

// Playing a group also turns the music on, as IsMusicPlaying() then reports. A caller that starts
// music when none plays therefore asks once, until a test sets playing back to false.
struct Audio : game::ITownAudio {
    void PlaySoundGroup(int type, int loop, int asSoundEffect) override {
        played.push_back({type, loop, asSoundEffect});
        playing = true;
    }
    bool IsMusicPlaying() const override { return playing; }
    std::vector<std::vector<int>> played;
    bool playing = false;
};

// Notes the step and the page count of each tutorial asked for and shows no window, so the number
// of entries is the number of times the popup was due.
struct Windows : game::PlainTownWindowFactory {
    void ShowTutorial(int step, int pages) override { tutorials.emplace_back(step, pages); }
    std::vector<std::pair<int, int>> tutorials;
};

struct Coppa : game::ICoppaAccessor {
    bool IsCoppaLimited() const override { return limited; }
    bool limited = false;
};

// The cache holds one friend, "sns:7", at level 3. The friend's island has no one else to lead to,
// which is why the connecting screen is expected to name this id. No portrait is ever loaded.
struct OneFriend : game::IFriendCache {
    OneFriend() {
        friends["sns:7"] = statefakes::Friend("sns:7");
        friends["sns:7"]->SetLevel(3);
    }
    const Friends& GetFriends() const override { return friends; }
    game::SpritePlayer* GetLoadedPortrait(const std::string&) override { return nullptr; }
    Friends friends;
};

// An empty screen that exists for its type: a test finds it with a dynamic_cast on the current
// sub-state.
struct Invite : game::InputGameState {
    void ResumeState() override {}
    void UpdateState() override {}
    void RenderState() override {}
};

// The world HUD; the invite-friends screens it was asked for are counted.
struct Screens : game::IWorldScreens {
    // The real HUD is built with the actions the world state passes in, so a button clicked in a
    // test runs the state's own code. A fake window here would leave that path untested.
    std::unique_ptr<game::ITownWindow> MakeWorldHud(game::Session& session,
                                                    game::WorldHudActions actions) override {
        return std::make_unique<game::CWorldGui>(session, std::move(actions));
    }
    // The new screen is handed over as a raw pointer and not kept here, so the caller has to take
    // ownership. Just the count stays behind, which the tests set back to 0 between their rows.
    game::GameState* MakeInviteFriends() override {
        ++invites;
        return new Invite();
    }
    int invites = 0;
};

// A sub-state that takes every press.
struct Taker : game::InputGameState {
    void ResumeState() override {}
    void UpdateState() override {}
    void RenderState() override {}
    // Returning true claims the press, so it must not reach the grid. The other overrides do
    // nothing, which also makes this a neutral state to cover the world with.
    bool HandleTouchPress(std::int32_t, Position) override { return true; }
};

class WorldStateTest : public ::testing::Test {
protected:
    // The session is installed before any state is made, because Start() takes it back from the
    // game and hands it to the world state.
    WorldStateTest() {
        m_store.available = true;
        m_game.UseSession(m_session);
    }
    // The states go first, while the grid, the session and the fakes are still there for them to
    // use as they leave. The grid is a singleton and would otherwise carry its tiles and selection
    // into the next test.
    void TearDown() override {
        m_game.Machine().PopAllStates();
        CWorldGrid::DestroyInstance();
    }

    // Pushes a new world state and runs one update, after which the HUD is shown, the idle
    // sub-state is in place and the music has been asked for. The machine owns the state: the
    // returned pointer is dead once the states are popped.
    GS_World* Start() {
        auto* world = new GS_World(m_game.GetSession());
        m_game.Machine().PushState(world);
        m_game.Update();
        return world;
    }

    // The middle of a cell on the screen.
    static Vector2f CellPoint(int column, int row) {
        const game::CHexGrid& grid = CWorldGrid::GetInstance()->GetHexGrid();
        // Even columns sit half a hex lower than odd ones. Cell (5, 18) gives (36 + 0 + 1) / 2 =
        // 18.5 hex heights, while its neighbour (4, 18) gives (36 + 1 + 1) / 2 = 19.
        const float even = column % 2 == 0 ? 1.0f : 0.0f;
        const float gx = (static_cast<float>(column) + 0.7f) * grid.GetHexWidth();
        const float gy = (2.0f * static_cast<float>(row) + even + 1.0f) * grid.GetHexHeight() / 2.0f;
        // From grid units to the screen: the zoom scales the distance from the grid's origin, and
        // the origin itself is already in screen units. Both are read at the time of the call, so
        // a point goes stale when the map is moved or zoomed.
        return Vector2f(grid.GetOriginX() + grid.GetZoom() * gx, grid.GetOriginY() + grid.GetZoom() * gy);
    }

    // Selects the first island with the id; false when the grid has none.
    static bool SelectIsland(int islandId) {
        game::CHexGrid& grid = CWorldGrid::GetInstance()->GetHexGrid();
        for (int column = 0; column < CWorldGrid::kColumns; ++column) {
            for (int row = 0; row < 2 * CWorldGrid::kRows; ++row) {
                // Cells without a tile are passed over, so the scan may run across gaps. It goes
                // down one column after another, which decides the island that wins when several
                // share an id.
                game::CHexDrawableTile* tile = grid.FindTile(column, row);
                if (tile == nullptr || tile->GetIslandId() != islandId) continue;
                grid.SelectTile(tile);
                return true;
            }
        }
        return false;
    }

    // Null when the current state is of another type or when there is none, which the trips' table
    // reads as "no connecting screen".
    const game::GS_Connection* Connection() {
        return dynamic_cast<const game::GS_Connection*>(m_game.GetCurrentState());
    }
    static bool NoInternetShown() {
        // This popup is looked for on the window stack, not among the states. The title and type
        // are compared too, so another portrait popup with the same layout does not count.
        const auto* popup = dynamic_cast<const game::CPortraitPopupGui*>(
            game::GUIStack::GetInstance()->FindGuiByLayout(game::CPortraitPopupGui::kLayout));
        return popup != nullptr && popup->GetTitle() == "STR_POP_NO_INTERNET_TITLE" && popup->GetType() == 2;
    }

    Host m_host;
    Tracking m_tracking;
    Audio m_audio;
    Windows m_windows;
    Coppa m_coppa;
    game::harness::StoreStandIn m_store;
    OneFriend m_friends;
    Screens m_screens;
    FakeOnlineManager m_online;
    RecordingLoadings m_loadings;
    game::harness::TownPlayerStandIn m_player;
    HeadlessGame m_game;
    // The session refers to the fakes above, so a test may change them after this point and the
    // states see it. Members are built in the order they are declared, so the fakes and the game
    // have to stay above it. Designated initialisers must follow the order of Session's own
    // members: a new service goes in at its place there, not at the end.
    game::Session m_session{.coppaAccessor = m_coppa,
                            .friendCache = m_friends,
                            .gameHost = m_game,
                            .loadingStateFactory = m_loadings,
                            .onlineManager = m_online,
                            .popupServices = m_tracking,
                            .purchaseProducts = m_store,
                            .townAudio = m_audio,
                            .townHost = m_host,
                            .townPlayer = m_player,
                            .townWindowFactory = m_windows,
                            .worldScreens = m_screens};
};

TEST_F(WorldStateTest, TheWorldDepartureMakesTheGridAndTheWorldState) {
    std::unique_ptr<game::ILoadingMaps> maps = game::MakeGameLoadingMaps();
    // Preparing makes the grid at once but leaves it unloaded. The loading is the job of the one
    // loadable returned, so the grid exists before IsLoaded() turns true.
    const std::vector<game::NamedLoadable> loadables = maps->PrepareWorldMap(m_game.Machine().GetSession());
    ASSERT_EQ(loadables.size(), 1u);
    ASSERT_NE(CWorldGrid::GetInstance(), nullptr);
    EXPECT_FALSE(loadables[0].loadable->IsLoaded());
    loadables[0].loadable->Load();
    EXPECT_TRUE(CWorldGrid::GetInstance()->IsLoaded());

    // Held here and never pushed on the machine, so that reset() destroys the state at a known
    // moment. The grid must then have forgotten its owner, or it would keep a pointer to a deleted
    // state.
    std::unique_ptr<game::GameState> world(maps->MakeWorldState(m_game.Machine().GetSession()));
    ASSERT_NE(dynamic_cast<GS_World*>(world.get()), nullptr);
    EXPECT_EQ(world->GetType(), game::kStateTypeWorldMap);
    EXPECT_EQ(CWorldGrid::GetInstance()->GetOwnerState(), dynamic_cast<GS_World*>(world.get()));
    world.reset();
    EXPECT_EQ(CWorldGrid::GetInstance()->GetOwnerState(), nullptr);

    // Leaving for a town releases the grid: the next visit starts anew.
    maps->ReleaseMaps(game::NullSession());
    EXPECT_EQ(CWorldGrid::GetInstance(), nullptr);
}

TEST_F(WorldStateTest, EachIslandTravelsItsWayAndTheOnlineOnesNeedTheNetwork) {
    constexpr int kHome = game::CHexTileBase::kOwnTown;
    constexpr const char* kDream = game::GS_Connection::kDreamTownId;
    enum Popup { kNone, kNoInternet, kAddFriends };
    // The random-visit flag the trip leaves.
    enum Flag { kCleared, kSet, kUntouched };
    // One row is one trip: what the player and the network are like, then what the trip must leave
    // behind. For "random dream town", island 4 with the network up and the dream town as random
    // friend must track 13431, open the connecting screen for that id and set the random-visit
    // flag.
    struct Case {
        const char* name;
        int island;
        bool childProtected, network;
        const char* randomFriend;  // null: the cache has none
        const char* loading;       // null: none
        const char* balloon;       // the balloon screen's town; null: none
        int code;                  // 0: nothing tracked
        const char* connectTo;     // null: no connecting screen
        Popup popup;
        int invites;
        Flag flag;
    };
    // Home, the dream island and the sample friend work offline. Home asks for its loading
    // straight away, while the other two show the balloon screen first, so their loading column
    // stays null after the few updates run here. The three offline rows that end in the
    // no-internet popup track no code.
    const Case cases[] = {
        {"home, offline", kHome, false, false, nullptr, "gamemap1 mode 1", nullptr, 13432, nullptr, kNone, 0,
         kUntouched},
        {"dream island, offline", 2, false, false, nullptr, nullptr, "dreamland", 13430, nullptr, kNone, 0,
         kUntouched},
        {"sample friend 7", 7, true, false, nullptr, nullptr, "fake_friend_2", 13430, nullptr, kNone, 0,
         kUntouched},
        {"friend, offline", 1, false, false, nullptr, nullptr, nullptr, 0, nullptr, kNoInternet, 0,
         kUntouched},
        {"random friend, offline", 4, false, false, "sns:9", nullptr, nullptr, 0, nullptr, kNoInternet, 0,
         kUntouched},
        {"add friends, offline", 3, false, false, nullptr, nullptr, nullptr, 0, nullptr, kNoInternet, 0,
         kUntouched},
        {"friend", 1, false, true, nullptr, nullptr, nullptr, 13433, "sns:7", kNone, 0, kCleared},
        {"random friend", 4, false, true, "sns:9", nullptr, nullptr, 13431, "sns:9", kNone, 0, kSet},
        {"random dream town", 4, false, true, kDream, nullptr, nullptr, 13431, kDream, kNone, 0, kSet},
        {"random friend, none cached", 4, false, true, nullptr, nullptr, nullptr, 13431, nullptr, kAddFriends,
         0, kSet},
        {"add friends", 3, false, true, nullptr, nullptr, nullptr, 13429, nullptr, kNone, 1, kUntouched},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_coppa.limited = c.childProtected;
        m_host.network = c.network;
        m_online.randomFriend = c.randomFriend != nullptr ? statefakes::Friend(c.randomFriend) : nullptr;
        // The opposite of what the trip should leave (an untouched flag stays true).
        m_online.randomVisit = c.flag != kSet;
        // All rows share one fixture, so what the last row recorded is cleared before the next
        // trip.
        m_tracking.codes.clear();
        m_loadings.requests.clear();
        m_screens.invites = 0;
        GS_World* world = Start();
        // Taken in from the friend cache.
        m_game.Update();
        ASSERT_TRUE(SelectIsland(c.island));
        world->TravelToIsland();
        // The trip's screens and popups are looked at after two updates, not right after the call.
        m_game.Update();
        m_game.Update();

        EXPECT_EQ(m_loadings.requests,
                  c.loading != nullptr ? std::vector<std::string>{c.loading} : std::vector<std::string>{});
        EXPECT_EQ(m_tracking.codes, c.code != 0 ? std::vector<int>{c.code} : std::vector<int>{});
        const auto* balloon = dynamic_cast<const game::GS_BalloonTravel*>(m_game.GetCurrentState());
        // An absent balloon screen reads as an empty name, the same as a null in the table, so one
        // comparison covers both a wrong town and a screen that should not be there.
        EXPECT_EQ(balloon != nullptr ? balloon->GetMapName() : std::string(),
                  c.balloon != nullptr ? c.balloon : "");
        const game::GS_Connection* connection = Connection();
        EXPECT_EQ(connection != nullptr, c.connectTo != nullptr);
        if (connection != nullptr && c.connectTo != nullptr) {
            EXPECT_EQ(connection->GetFriendId(), c.connectTo);
            // Compared as text: two const char pointers would compare their addresses. It holds
            // for the dream town row and for neither "sns:7" nor "sns:9".
            EXPECT_EQ(connection->IsDream(), c.connectTo == std::string(kDream));
            ASSERT_FALSE(m_online.fetches.empty());
            // The fetches are not cleared between rows, so the last one is this trip's.
            EXPECT_EQ(m_online.fetches.back().friendId, c.connectTo);
        }
        EXPECT_EQ(NoInternetShown(), c.popup == kNoInternet);
        // The popup is a sub-state of the world, not a state of the machine, so the world must
        // still be there to ask for it.
        EXPECT_EQ(world->GetAddFriendsPopup() != nullptr, c.popup == kAddFriends);
        if (c.popup == kAddFriends) {
            EXPECT_EQ(world->GetCurrentSubState(), world->GetAddFriendsPopup());
        }
        EXPECT_EQ(m_screens.invites, c.invites);
        // A kSet row began with false and must now be true, a kUntouched row has kept its true,
        // and so kCleared alone expects false.
        EXPECT_EQ(m_online.randomVisit, c.flag != kCleared);
        // From here on the world pointer is dead. The next row makes a new state and a new grid,
        // with nothing selected by this one.
        m_game.Machine().PopAllStates();
        // The no-internet popup is the stack's.
        game::GUIStack::GetInstance()->Clear();
        CWorldGrid::DestroyInstance();
    }
}

TEST_F(WorldStateTest, ASampleTownTripStartsOncePerVisitAndHomeStillGoes) {
    GS_World* world = Start();
    // A tap on the dream island goes through the windows' background to the grid.
    const Vector2f at = CellPoint(5, 18);
    m_game.Tap(1, at.x, at.y);
    // The balloon screen's second (17 ms steps).
    for (int step = 0; step < 64; ++step) m_game.Update();
    ASSERT_EQ(m_loadings.requests, (std::vector<std::string>{"dreamland mode 1"}));
    EXPECT_TRUE(world->IsTravelling());
    // The world state is taken from the machine again: it was pushed first, so it is the front
    // entry, below the balloon screen.
    world = dynamic_cast<GS_World*>(m_game.Machine().GetStates().front().get());
    ASSERT_NE(world, nullptr);
    // The dream island is still selected and a trip is under way, so this second call must not add
    // a request: the count stays at 1.
    world->TravelToIsland();
    EXPECT_EQ(m_loadings.requests.size(), 1u);
    // Home is not held back by the guard, so its loading is asked for although IsTravelling() is
    // still true.
    ASSERT_TRUE(SelectIsland(game::CHexTileBase::kOwnTown));
    world->TravelToIsland();
    EXPECT_EQ(m_loadings.requests.back(), "gamemap1 mode 1");
    // A friend's trip clears the guard.
    world->ConnectToFriend("sns:7");
    EXPECT_FALSE(world->IsTravelling());

    // Ids 5 to 9 give the sample friend numbered id - 5, so 8 is "fake_friend_3". The other ids
    // tried, 2 and 3, give the dream island.
    const struct {
        int islandId;
        const char* town;
    } towns[] = {{2, "dreamland"},     {5, "fake_friend_0"}, {6, "fake_friend_1"}, {7, "fake_friend_2"},
                 {8, "fake_friend_3"}, {9, "fake_friend_4"}, {3, "dreamland"}};
    for (const auto& t : towns) EXPECT_STREQ(GS_World::GetSampleTownName(t.islandId), t.town) << t.islandId;
}

// The balloon screen shows for a second of frames: with 16 ms frames its
// town's loading is asked for on the 63rd update (1008 ms), once; an empty
// name loads the dream island.
TEST_F(WorldStateTest, TheBalloonScreenLoadsItsTownOnceAfterASecondOfFrames) {
    // The frame time belongs to the application, not to the fixture, so it is put back to 17 at
    // the end for the tests that follow. The checks in between are EXPECTs, which do not leave the
    // function early.
    kesto::System::GetApplication()->SetFrameTime(16);
    const struct {
        const char* name;
        const char* loads;
    } cases[] = {{"fake_friend_3", "fake_friend_3 mode 1"}, {"", "dreamland mode 1"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m_loadings.requests.clear();
        auto* balloon = new game::GS_BalloonTravel(c.name);
        m_game.Machine().PushState(balloon);
        for (int update = 1; update <= 62; ++update) m_game.Update();
        EXPECT_TRUE(m_loadings.requests.empty());
        // 992 ms: each of the 62 updates has added a whole frame, the first one after the push
        // included.
        EXPECT_EQ(balloon->GetElapsed(), 62 * 16);
        m_game.Update();
        EXPECT_EQ(m_loadings.requests, std::vector<std::string>{c.loads});
        // Called directly, past the second, to show that the request is not repeated on later
        // frames while the screen is still up.
        balloon->UpdateState();
        EXPECT_EQ(m_loadings.requests.size(), 1u) << "once";
        m_game.Machine().PopAllStates();
    }
    kesto::System::GetApplication()->SetFrameTime(17);
}

// The HUD the state makes reaches it: the world menu's entries open the
// invite-friends and send-gift screens over the map, its options window, or
// go home; the promotion asks for the rubies and the way back, then goes home.
TEST_F(WorldStateTest, TheHudAndItsMenuActOnTheWorldState) {
    enum Outcome { kInvite, kGift, kOptions, kHome };
    // Four rows click an entry of the world menu and the last clicks the HUD's own promotion
    // button. Each row names the one outcome expected, and the checks below also make sure that
    // the other outcomes did not happen.
    const struct {
        const char* name;
        int element;  // of the menu; -1 the HUD's promotion
        Outcome outcome;
    } cases[] = {{"invite", game::CWorldMenuGui::kInviteButton, kInvite},
                 {"gifts", game::CWorldMenuGui::kGiftsButton, kGift},
                 {"options", game::CWorldMenuGui::kOptionsButton, kOptions},
                 {"village", game::CWorldMenuGui::kVillageButton, kHome},
                 {"promotion", -1, kHome}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m_loadings.requests.clear();
        m_screens.invites = 0;
        m_host.shopRequested = m_host.returnRequested = false;
        GS_World* world = Start();
        auto* hud = dynamic_cast<game::CWorldGui*>(world->GetWorldHud());
        ASSERT_NE(hud, nullptr);
        if (c.element < 0) {
            hud->OnButtonClicked(game::CWorldGui::kPromotionButton);
        } else {
            hud->GetMenu()->OnButtonClicked(c.element);
        }
        m_game.Update();
        EXPECT_EQ(m_screens.invites, c.outcome == kInvite ? 1 : 0);
        // The cast gives null for a missing sub-state as well as for one of another type, so rows
        // without a gift screen need no check of their own.
        EXPECT_EQ(dynamic_cast<game::GS_SendGift*>(world->GetCurrentSubState()) != nullptr,
                  c.outcome == kGift);
        // The world has its options window whether or not it is shown, so being on the stack is
        // what tells that it was opened.
        EXPECT_EQ(game::GUIStack::GetInstance()->Contains(world->GetOptionsWindow()), c.outcome == kOptions);
        EXPECT_EQ(m_loadings.requests, c.outcome == kHome ? std::vector<std::string>{"gamemap1 mode 1"}
                                                          : std::vector<std::string>{});
        // The promotion goes home like the village button, and what sets it apart is that the host
        // was asked for both the shop and the way back.
        EXPECT_EQ(m_host.shopRequested && m_host.returnRequested, c.element < 0);
        m_game.Machine().PopAllStates();
        CWorldGrid::DestroyInstance();
    }
}

TEST_F(WorldStateTest, TheAddFriendsPopupsFirstButtonOpensTheInviteScreenOverTheWorldMap) {
    GS_World* world = Start();
    ASSERT_TRUE(SelectIsland(game::CHexTileBase::kRandomFriendIsland));
    // With the network up and no random friend to visit, the trip ends in the add-friends popup
    // instead of a connecting screen.
    world->TravelToIsland();
    m_game.Update();
    auto* popup = dynamic_cast<game::GS_PortraitPopup*>(world->GetCurrentSubState());
    ASSERT_NE(popup, nullptr);
    EXPECT_TRUE(game::GUIStack::GetInstance()->Contains(popup->GetPopup()));
    popup->OnFirstButton();
    m_game.Update();
    m_game.Update();
    EXPECT_EQ(m_screens.invites, 1);
    // The invite screen has taken the popup's place among the world's sub-states, so the map stays
    // the state below it.
    EXPECT_NE(dynamic_cast<Invite*>(world->GetCurrentSubState()), nullptr);
}

TEST_F(WorldStateTest, LeavingSavesKeepsTheOptionsWindowAndMovesAnEarlyTutorialOn) {
    // Steps below 1 become 1 on leaving, while 3 and 12 stay as they are. The popup belongs to
    // step -2 alone and is due twice there, once at the start and once on the way back, hence the
    // 2; -5 is negative too but shows none.
    const struct {
        int step;
        int after;
        int tutorials;
    } cases[] = {{-2, 1, 2}, {0, 1, 0}, {-5, 1, 0}, {3, 3, 0}, {12, 12, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.step);
        // Set before Start(), because the state reads the step as it becomes current.
        m_player.tutorialStep = c.step;
        m_windows.tutorials.clear();
        m_host.saves = 0;
        GS_World* world = Start();
        game::GUIStack& stack = *game::GUIStack::GetInstance();
        EXPECT_TRUE(stack.Contains(world->GetWorldHud()));
        EXPECT_EQ(stack.GetBackgroundReceiver(), world);
        EXPECT_TRUE(m_game.townActive);
        // Put on the stack by hand, as if the player had opened it, so that leaving has an open
        // options window to keep.
        stack.AddGui(world->GetOptionsWindow());

        // The world is left inside PushState itself: the checks follow with no update in between.
        // The HUD and the background receiver must be gone by then, or touches meant for the
        // covering state would still reach the map.
        m_game.Machine().PushState(new Taker());
        EXPECT_EQ(m_host.saves, 1);
        EXPECT_EQ(m_player.tutorialStep, c.after);
        EXPECT_FALSE(stack.Contains(world->GetWorldHud()));
        EXPECT_TRUE(stack.Contains(world->GetOptionsWindow()));
        EXPECT_EQ(stack.GetBackgroundReceiver(), nullptr);
        EXPECT_FALSE(m_game.townActive);

        // Covered with the step put back: the popup shows on every resume.
        m_player.tutorialStep = c.step;
        m_game.Machine().PopState(false);
        EXPECT_TRUE(stack.Contains(world->GetWorldHud()));
        EXPECT_TRUE(stack.Contains(world->GetOptionsWindow()));
        EXPECT_EQ(static_cast<int>(m_windows.tutorials.size()), c.tutorials);
        // The loop has entries to check just in the -2 row, each with step -2 and one page.
        for (const auto& shown : m_windows.tutorials) EXPECT_EQ(shown, std::make_pair(-2, 1));
        // Gone with the state: neither of its windows stays on the stack.
        m_game.Machine().PopAllStates();
        // Looked up by layout, because the state has been destroyed and its window pointers with
        // it.
        EXPECT_EQ(stack.FindGuiByLayout(game::TownWindowLayouts::kOptions), nullptr);
        EXPECT_EQ(stack.FindGuiByLayout(game::CWorldGui::kLayout), nullptr);
        CWorldGrid::DestroyInstance();
    }
}

TEST_F(WorldStateTest, AnIdleSubStateIsAlwaysThereAndPressesReachItBeforeTheGrid) {
    GS_World* world = Start();
    EXPECT_NE(dynamic_cast<game::GS_WorldIdleState*>(world->GetCurrentSubState()), nullptr);
    // Emptied: the next update puts a new idle state in place.
    world->GetSubStates().PopAllStates();
    EXPECT_EQ(world->GetCurrentSubState(), nullptr);
    m_game.Update();
    EXPECT_NE(dynamic_cast<game::GS_WorldIdleState*>(world->GetCurrentSubState()), nullptr);

    const Vector2f at = CellPoint(5, 18);
    // The result is the receiver that took the press. The idle sub-state lets it through, so the
    // grid gets it.
    EXPECT_EQ(world->OnTouchPress(1, at), CWorldGrid::GetInstance());
    // Ends touch 1, so the grid is not still holding it when the next press comes.
    CWorldGrid::GetInstance()->OnTouchCancel(1);
    world->PushSubState(new Taker(), true, 0, false);
    m_game.Update();
    // The sub-state claims this press, and the world then names itself as the receiver: later
    // events of the touch come to it and not to the grid.
    EXPECT_EQ(world->OnTouchPress(2, at), world);
    EXPECT_FALSE(world->OnTouchDoubleClick(2, at, at));
}

TEST_F(WorldStateTest, TheWorldMusicStartsAgainWhenNonePlays) {
    Start();
    // Start() runs one update and the music is asked for once, with loop 1 and asSoundEffect 0.
    // The fake then reports music playing, so the next update adds nothing until the flag is
    // cleared.
    ASSERT_EQ(m_audio.played.size(), 1u);
    EXPECT_EQ(m_audio.played[0], (std::vector<int>{GS_World::kWorldMusicGroup, 1, 0}));
    m_game.Update();
    EXPECT_EQ(m_audio.played.size(), 1u);
    m_audio.playing = false;
    m_game.Update();
    EXPECT_EQ(m_audio.played.size(), 2u);
}

TEST_F(WorldStateTest, AnOnlineLogInWaitsOnlyForAnAnonymousAccountOffTheCommunityNetwork) {
    GS_World* world = Start();
    // Both conditions are needed to wait: an anonymous account and a network other than the
    // community one. Changing either, as the second and third rows do, sets the finished handler
    // at once.
    const struct {
        bool anonymous;
        int network;
        bool waits;
    } cases[] = {{true, 1, true}, {true, GS_World::kCommunityNetwork, false}, {false, 1, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.network);
        m_online.anonymous = c.anonymous;
        // The callback and the count are cleared because one world state serves all rows.
        m_online.signIn = nullptr;
        m_online.finishedHandlerSets = 0;
        world->RequestOnlineLogin(c.network);
        EXPECT_EQ(static_cast<bool>(m_online.signIn), c.waits);
        EXPECT_EQ(m_online.finishedHandlerSets, c.waits ? 0 : 1);
        if (c.waits) {
            // Plays the end of the sign-in. The log-in then goes on and sets its finished handler
            // once, and the waiting callback is gone, so it cannot run a second time.
            m_online.signIn(true);
            EXPECT_FALSE(m_online.signIn);
            EXPECT_EQ(m_online.finishedHandlerSets, 1);
        }
    }
}

}  // namespace
