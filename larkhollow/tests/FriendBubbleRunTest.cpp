// The friend island bubble in a headless run of the program: the run's game
// has two cached friends (a fake friend cache through its services), the
// demo town goes to the world map by the HUD's menu and the menu bar's
// friend-world entry, the world map shows the friends' islands, a scripted
// tap on the second opens its bubble, a tap on the sea closes it. The
// screenshots are kept beside the test binary and read back.

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "datarecords/entities/types/CFriendCacheDataEntity.h"
#include "game/application/Game.h"
#include "game/online/friends/FriendBubbleGui.h"
#include "game/onlinecore/FriendCache.h"
#include "game/player/Player.h"
#include "game/states/GS_Shire.h"
#include "game/states/GS_World.h"
#include "game/world/HexDrawableTile.h"
#include "game/world/HexGrid.h"
#include "game/world/WorldGrid.h"
#include "larkhollow/tests/HeadlessRun.h"
#include "larkhollow/tests/Screenshot.h"
#include "larkhollow/tests/WorldCells.h"
#include "master_libs/Kesto/testing/TempDir.h"

namespace {

constexpr int kReturningFrame = 380;
constexpr int kWorldFrame = 600;
constexpr int kBubbleFrame = 630;
constexpr int kClosedFrame = 680;
constexpr int kFrames = 700;
// The island of the friend Bea once the map is dragged (checked below).
constexpr float kFriendX = 718.0f, kFriendY = 377.0f;

class TwoFriends : public game::IFriendCache {
public:
    TwoFriends() {
        for (const auto& [key, name, level] :
             {std::tuple{"facebook:501", "Bea", 9}, {"facebook:502", "Cal", 14}}) {
            auto entry = std::make_shared<CFriendCacheDataEntity>();
            entry->SetFriendId(key);
            entry->SetDisplayName(name);
            entry->SetLevel(level);
            friends[key] = entry;
        }
    }
    const Friends& GetFriends() const override { return friends; }
    game::SpritePlayer* GetLoadedPortrait(const std::string&) override { return nullptr; }
    Friends friends;
};

class BubbleGame : public Game {
public:
    void Frame() override {
        Game::Frame();
        ++frames;
        game::GameState* state = GetCurrentState();
        auto* town = dynamic_cast<game::GS_Shire*>(state);
        const bool inWorld = dynamic_cast<game::GS_World*>(state) != nullptr;
        if (frames == kReturningFrame && town != nullptr) {
            if (CPlayer* player = CPlayer::GetInstance())
                player->GetRecord().SetTutorialStep(CPlayer::kTutorialDone);
        }
        if (frames == kWorldFrame && inWorld) {
            for (const auto& tile : game::CWorldGrid::GetInstance()->GetHexGrid().GetFriendTiles())
                if (tile->GetFriend() != nullptr)
                    islands.push_back(larktest::CellPoint(tile->GetColumn(), tile->GetRow()));
        }
        if (frames == kBubbleFrame) {
            const game::sns::CFriendBubbleGui* bubble = game::sns::CFriendBubbleGui::GetOpenBubble();
            if (bubble != nullptr) opened = bubble->GetDisplayName() + " " + bubble->GetLevelText();
        }
        if (frames == kClosedFrame) closed = game::sns::CFriendBubbleGui::GetOpenBubble() == nullptr;
    }
    static inline int frames = 0;
    static inline std::vector<kesto::core::Vector2f> islands;
    static inline std::string opened;
    static inline bool closed = false;
};

TEST(FriendBubbleRun, ATapOnAFriendIslandOpensItsBubble) {
    LARK_TEST_SET_ONLY();
    const kesto_test::TempDir dir;
    const std::string user = dir / "user";
    const std::string shot = std::string(LARK_SHOT_DIR) + "/friend-bubble-run.png";
    const std::string script = dir / "input.txt";
    // The menu, the friend-world entry, a drag of the world map to the left
    // (the friends' islands lie right of the own one), the island, the sea.
    std::ofstream out(script);
    out << "385 down 1 896 568\n387 up 1 896 568\n415 down 1 896 294\n417 up 1 896 294\n540 down 1 800 300\n";
    // Slowly, and held still before the release: the map does not run on.
    for (int step = 1; step <= 30; ++step) out << 540 + step << " move 1 " << 800 - 10 * step << " 300\n";
    out << "580 up 1 500 300\n605 down 1 " << kFriendX << " " << kFriendY << "\n607 up 1 " << kFriendX << " "
        << kFriendY
        << "\n630 shot friend-bubble\n640 down 1 80 80\n642 up 1 80 80\n680 shot friend-bubble-closed\n";
    out.close();
    const std::string frames = std::to_string(kFrames);
    static TwoFriends friends;
    ASSERT_EQ(0, larktest::RunInProcess({"--headless", "--frames", frames.c_str(), "--draw-every", "16",
                                         "--size", "960x640", "--screenshot", shot.c_str(), "--user-dir",
                                         user.c_str(), "--data", LARK_DATA_DIR, "--input", script.c_str()},
                                        [] {
                                            Game::Services services;
                                            services.isNetworkReachable = [] { return true; };
                                            services.friendCache = &friends;
                                            return larktest::WithServices(std::make_unique<BubbleGame>(),
                                                                          services);
                                        }));
    ASSERT_EQ(BubbleGame::islands.size(), 2u) << "the two friends' islands";
    EXPECT_NEAR(BubbleGame::islands[1].x, kFriendX, 2.0f);
    EXPECT_NEAR(BubbleGame::islands[1].y, kFriendY, 2.0f);
    EXPECT_EQ(BubbleGame::opened, "Bea 9");
    EXPECT_TRUE(BubbleGame::closed);

    // data/gui/level94.json: the body (260 x 176) and the visit button
    // (120 x 44) above the tapped point.
    const larktest::Colour body{0xf4, 0xe4, 0xc0}, visit{0x2f, 0x7e, 0x44};
    const larktest::Shot open(std::string(LARK_SHOT_DIR) + "/friend-bubble.png");
    ASSERT_TRUE(open.Valid());
    EXPECT_GT(open.Count(588, 167, 848, 343, body, 16), 20000) << "the bubble's body";
    EXPECT_GT(open.Count(658, 291, 778, 335, visit, 16), 3000) << "the visit button";
    const larktest::Shot closedShot(std::string(LARK_SHOT_DIR) + "/friend-bubble-closed.png");
    ASSERT_TRUE(closedShot.Valid());
    EXPECT_LT(closedShot.Count(658, 291, 778, 335, visit, 16), 100) << "the bubble went";
}

}  // namespace
