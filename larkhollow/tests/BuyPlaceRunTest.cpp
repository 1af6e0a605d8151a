// Buying a house in a headless run of the program with scripted input: once
// the player's own demo town shows, the buy state opens the shop over it on
// the houses tab; the script taps the shops tab below it and the pie shop
// there (level 4: its lock notice shows), taps the houses tab again and the
// cottage, drags the new house onto the demo
// town's lemonade stand (the frame then shows the red tint and the red grid
// marker), taps free land and confirms there (the frame then shows the
// house on the map); the coins drop by the cottage's price.
// Its own binary: one program run per process.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "game/application/Game.h"
#include "game/contracts/QuestEvents.h"
#include "game/gui/GUIStack.h"
#include "game/map/GameMap.h"
#include "game/map/IsoRenderer.h"
#include "game/map/MapCamera.h"
#include "game/map/MapElement.h"
#include "game/market/Market.h"
#include "game/market/ShopLockPopupGui.h"
#include "game/player/Player.h"
#include "game/states/GS_BuyElementState.h"
#include "game/states/GS_PutMapElement.h"
#include "game/states/GS_Shire.h"
#include "game/states/GameEventManager.h"
#include "game/states/NewMarketGui2.h"
#include "larkhollow/tests/HeadlessRun.h"
#include "larkhollow/tests/Screenshot.h"
#include "master_libs/Kesto/testing/TempDir.h"
#include "renderer/gl/GLCalls.h"

namespace {

constexpr int kWidth = 960;
constexpr int kHeight = 640;
// The own town shows well before this refresh on a cold start.
constexpr int kOpenFrame = 500;
constexpr int kNoticeFrame = 620;
constexpr int kDragShotFrame = 769;
constexpr int kFrames = 848;
// The run draws every 16th refresh (--draw-every) and the last two, the ones
// read back; the drag is read at refresh 560 (counted from 0), while the
// house is held still over the stand.
constexpr int kDrawEvery = 16;
static_assert((kDragShotFrame - 1) % kDrawEvery == 0);
constexpr int kCottage = 2003;
constexpr int kCottagePrice = 300;
// The camera's tile while buying: every position of the script follows from it.
constexpr int kCameraTile = 14;
constexpr const char* kScript =
    "# the shop's tab strip rests on the houses tab in its centre slot; the shops tab lies below\n"
    "510 down 1 80 347\n"
    "512 up 1 80 347\n"
    "# the pie shop, second in the shops tab, needs level 4\n"
    "600 down 1 550 167\n"
    "602 up 1 550 167\n"
    "# the houses tab, now above the centre slot, then its first entry, the cottage\n"
    "640 down 1 80 183\n"
    "642 up 1 80 183\n"
    "728 down 1 290 167\n"
    "730 up 1 290 167\n"
    "# the house starts at the camera's tile (14, 14); dragged onto the lemonade stand at (8, 8)\n"
    "748 down 1 480 346\n"
    "752 move 1 480 300\n"
    "756 move 1 480 250\n"
    "760 move 1 480 190\n"
    "778 up 1 480 190\n"
    "# a tap on free land at (18, 14), then the confirm button of the panel above the house\n"
    "788 down 1 584 398\n"
    "790 up 1 584 398\n"
    "798 shot placing\n"
    "808 down 1 544 310\n"
    "810 up 1 544 310\n";

struct Pixel {
    int r, g, b;
};

// A frame read back from the driver, top row first.
struct Shot {
    std::vector<unsigned char> rgba;
    bool Empty() const { return rgba.empty(); }
    Pixel At(int x, int y) const {
        const std::size_t i = (static_cast<std::size_t>(kHeight - 1 - y) * kWidth + x) * 4;
        return {rgba[i], rgba[i + 1], rgba[i + 2]};
    }
    // Pixels within `tolerance` of the colour in [x0, x1) x [y0, y1).
    int Count(int x0, int y0, int x1, int y1, Pixel c, int tolerance) const {
        int n = 0;
        for (int y = y0; y < y1; ++y) {
            for (int x = x0; x < x1; ++x) {
                const Pixel p = At(x, y);
                n += std::abs(p.r - c.r) <= tolerance && std::abs(p.g - c.g) <= tolerance &&
                             std::abs(p.b - c.b) <= tolerance
                         ? 1
                         : 0;
            }
        }
        return n;
    }
};

Shot ReadFrame() {
    Shot frame;
    frame.rgba.resize(static_cast<std::size_t>(kWidth) * kHeight * 4);
    kesto::video::gl::ReadPixels(0, 0, kWidth, kHeight, kesto::video::gl::RGBA,
                                 kesto::video::gl::UNSIGNED_BYTE, frame.rgba.data());
    return frame;
}

// The game, which opens the buy state over the own town and records what
// the script made of it.
class BuyingGame : public Game {
public:
    void Frame() override {
        Game::Frame();
        ++frames;
        if (frames == kOpenFrame) Open();
        if (const auto* shop =
                dynamic_cast<game::CNewMarketGui2*>(game::GUIStack::GetInstance()->FindGuiByLayout(35))) {
            if (tabs.empty() || tabs.back().second != shop->GetFilterValue())
                tabs.emplace_back(frames, shop->GetFilterValue());
        }
        if (frames == kNoticeFrame) {
            const game::GUIStack* windows = game::GUIStack::GetInstance();
            if (auto* shop = dynamic_cast<game::CNewMarketGui2*>(windows->FindGuiByLayout(35))) {
                shopCategory = shop->GetFilterValue();
                noticeShown = windows->Contains(&shop->GetLockPopup());
                noticeMode = shop->GetLockPopup().GetMode();
            }
        }
        if (frames == kDragShotFrame) {
            dragShot = ReadFrame();
            if (const game::GS_PutMapElement* tool = Placement()) {
                dragTint = tool->GetElement()->GetHighlightMode();
                dragMarker = tool->GetMarkerColour();
                dragCell = tool->GetElement()->GetColumnAndRow();
            }
        }
        if (frames == kFrames) {
            lastShot = ReadFrame();
            if (CPlayer* player = CPlayer::GetInstance()) coinsAfter = player->GetMoney(CPlayer::MONEY_COINS);
            if (game::CGameMap* map = game::CGameMap::GetInstance()) {
                const game::CMapElement* placed = map->FindElementAt(18, 14);
                placedTemplate = placed != nullptr ? placed->GetTemplateId() : -1;
                if (placed != nullptr) placedCell = placed->GetColumnAndRow();
            }
            toolGone = Placement() == nullptr;
        }
    }

    static inline int frames = 0;
    static inline bool opened = false;
    static inline kesto::core::Vector2f camera{0.0f, 0.0f};
    static inline float zoom = 0.0f;
    static inline int coinsBefore = -1;
    static inline int coinsAfter = -1;
    static inline int dragTint = -1;
    static inline std::uint32_t dragMarker = 0;
    static inline std::pair<int, int> dragCell{-1, -1};
    static inline int placedTemplate = -1;
    static inline std::pair<int, int> placedCell{-1, -1};
    static inline bool toolGone = false;
    static inline int shopCategory = -1;
    static inline std::vector<std::pair<int, int>> tabs;  // (frame, category) as the shop's tab changed
    static inline bool noticeShown = false;
    static inline int noticeMode = 0;
    static inline std::vector<std::pair<int, int>> quests;  // (kind, object) of the bus's quest notices
    static inline Shot dragShot;
    static inline Shot lastShot;

private:
    void Open() {
        auto* town = dynamic_cast<game::GS_Shire*>(GetCurrentState());
        game::CGameMap* map = game::CGameMap::GetInstance();
        CPlayer* player = CPlayer::GetInstance();
        if (town == nullptr || town->IsIntroMode() || map == nullptr || player == nullptr) return;
        // A returning player: past the tutorial, so the town's elements take taps.
        player->GetRecord().SetTutorialStep(CPlayer::kTutorialDone);
        coinsBefore = player->GetMoney(CPlayer::MONEY_COINS);
        game::CMapCamera& view = *map->GetCamera();
        view.SetZoom(1.0f);
        view.SetPosition(map->GetIsoRenderer()->TileToIso(kCameraTile, kCameraTile));
        view.UpdateDrawables();
        camera = view.GetPosition();
        zoom = view.GetZoom();
        opened = game::OpenBuyState(*this, 0, 0, 0, game::GS_BuyElementState::kShopOrigin, 0, false);
        // The quests' events as the game's bus carries them from now on.
        if (game::GameEventManager* bus = game::GameEventManager::GetInstance()) {
            bus->RegisterEventCallback(
                game::QuestNotice::kId, &quests,
                [](game::common::EventDispatcher::EventPtr event) {
                    const auto& notice = static_cast<const game::QuestNotice&>(*event);
                    quests.emplace_back(notice.kind, notice.objectId);
                },
                false);
        }
    }
    game::GS_PutMapElement* Placement() { return larktest::FindPlacement(GetCurrentState()); }
};

TEST(BuyAndPlace, AHouseBoughtInTheShopIsDraggedOverAnotherAndPlacedOnFreeLand) {
    LARK_TEST_SET_ONLY();
    const kesto_test::TempDir dir;
    const std::string user = dir / "user";
    // Kept beside the test binary, with the named shot of the placement bar.
    const std::string shot = std::string(LARK_SHOT_DIR) + "/placed.png";
    const std::string script = dir / "input.txt";
    std::ofstream(script) << kScript;
    const std::string frames = std::to_string(kFrames);
    ASSERT_EQ(0, larktest::RunInProcess(
                     {"--headless", "--frames", frames.c_str(), "--draw-every",
                      std::to_string(kDrawEvery).c_str(), "--size", "960x640", "--screenshot", shot.c_str(),
                      "--user-dir", user.c_str(), "--data", LARK_DATA_DIR, "--input", script.c_str()},
                     [] { return larktest::WithServices(std::make_unique<BuyingGame>()); }));

    ASSERT_TRUE(BuyingGame::opened) << "the own town did not show by frame " << kOpenFrame;
    ASSERT_EQ(BuyingGame::zoom, 1.0f);

    // The shops tab, and the pie shop's level notice.
    EXPECT_EQ(BuyingGame::shopCategory, kSubcategoryShops);
    ASSERT_EQ(BuyingGame::tabs.size(), 3u) << "houses, shops, houses";
    EXPECT_EQ(BuyingGame::tabs[2].second, kSubcategoryHouses);
    EXPECT_TRUE(BuyingGame::noticeShown);
    EXPECT_EQ(BuyingGame::noticeMode, game::CShopLockPopupGui::kLevelMode);

    // Over the lemonade stand: the house pulses red and the grid marker is red.
    EXPECT_EQ(BuyingGame::dragCell, (std::pair{8, 8}));
    EXPECT_EQ(BuyingGame::dragTint, game::GS_PutMapElement::kTintInvalid);
    EXPECT_EQ(BuyingGame::dragMarker, game::GS_PutMapElement::kInvalidColour);
    ASSERT_FALSE(BuyingGame::dragShot.Empty());
    const Pixel marker{0xe3, 0x42, 0x34};
    EXPECT_GT(BuyingGame::dragShot.Count(280, 90, 680, 330, marker, 12), 500) << "no red grid marker";
    int reddish = 0;
    for (int y = 120; y < 260; ++y) {
        for (int x = 420; x < 540; ++x) {
            const Pixel p = BuyingGame::dragShot.At(x, y);
            reddish += p.r > p.g + 30 && p.r > p.b + 30 ? 1 : 0;
        }
    }
    EXPECT_GT(reddish, 800) << "no red tint over the stand";

    // On free land the placement bar stands above the house (its anchor at
    // (584, 398), its top at 350): confirm and rotate (data/gui/level81.json).
    const larktest::Shot placing(std::string(LARK_SHOT_DIR) + "/placing.png");
    ASSERT_TRUE(placing.Valid());
    EXPECT_GT(placing.Count(512, 278, 576, 342, larktest::Colour{0x4c, 0xaf, 0x50}, 12), 3000) << "confirm";
    EXPECT_GT(placing.Count(588, 278, 652, 342, larktest::Colour{0x3a, 0x6e, 0xa5}, 12), 3000) << "rotate";

    // Confirmed on free land: the house is on the map, the tool gone, the price paid.
    EXPECT_TRUE(BuyingGame::toolGone);
    EXPECT_EQ(BuyingGame::placedTemplate, kCottage);
    EXPECT_EQ(BuyingGame::placedCell, (std::pair{18, 14}));
    EXPECT_EQ(BuyingGame::coinsAfter, BuyingGame::coinsBefore - kCottagePrice);
    // The placement's quest event travelled on the game's event bus.
    const std::pair<int, int> placed{game::GS_PutMapElement::kQuestEventPlaced, kCottage};
    EXPECT_TRUE(std::find(BuyingGame::quests.begin(), BuyingGame::quests.end(), placed) !=
                BuyingGame::quests.end())
        << BuyingGame::quests.size() << " quest notices on the bus, none for the placed cottage";
    ASSERT_FALSE(BuyingGame::lastShot.Empty());
    const Pixel cottage{0x4b, 0xac, 0xc6};  // data/sprites/prod_cottage.json
    EXPECT_GT(BuyingGame::lastShot.Count(520, 300, 660, 440, cottage, 16), 500) << "no house at (18, 14)";
    EXPECT_EQ(BuyingGame::lastShot.Count(0, 0, kWidth, kHeight, marker, 12), 0) << "the marker stayed";
}

}  // namespace
