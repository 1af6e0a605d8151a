// The inventory's gift tab in a headless run of the program over the demo
// town, from a user folder holding a friend's gift and one from customer
// care: a tap on the info bar's avatar opens the inventory, a tap on the tab
// bar's last button shows the gifts; the avatars tab it opened on is shot
// on the way; then the friend's gift is accepted. The social networks the run is given
// are logged in on Facebook and answer the friend's data with the demo
// picture, which the friend's gift cell shows. The screenshot is kept beside
// the test binary and read back.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "game/application/Game.h"
#include "game/onlinecore/SocialNetworks.h"
#include "game/player/Player.h"
#include "game/states/GameEventManager.h"
#include "game/states/InventoryGui.h"
#include "game/states/SocialEvents.h"
#include "larkhollow/tests/HeadlessRun.h"
#include "larkhollow/tests/InventoryWindow.h"
#include "larkhollow/tests/Screenshot.h"
#include "master_libs/Kesto/testing/TempDir.h"

namespace {

using larktest::Colour;
using larktest::Shot;

constexpr int kGiftsFrame = 528;
constexpr int kAcceptedFrame = 556;
constexpr int kFrames = 560;
constexpr int kEmerald = 4511;
// The day's reward window's OK (data/gui/level8.json); data/gui/level19.json:
// the avatar box; level27.json: the sixth tab, drawn on a 3:2 screen at
// 0.87 of its layout place (from (12, 417) 130 x 73).
constexpr const char* kScript =
    "440 down 1 524 482\n"
    "442 up 1 524 482\n"
    "470 down 1 302 35\n"
    "472 up 1 302 35\n"
    "500 shot inventory-avatars\n"
    "510 down 1 95 450\n"
    "512 up 1 95 450\n"
    "530 shot inventory-gifts\n"
    "540 down 1 615 330\n"
    "542 up 1 615 330\n";

// Logged in on Facebook only; each request is recorded and answered at once
// with the demo picture for every id.
struct DemoNetworks : game::ISocialNetworks {
    bool IsSupported(int network) const override { return IsLoggedIn(network); }
    bool IsLoggedIn(int network) const override { return network == game::kSocialFacebook; }
    bool Login(int) override { return false; }
    void ShareTemplate(int, int) override {}
    void ShareCustom(int, const std::array<std::string, 5>&, int) override {}
    void RequestUserData(int network, const std::vector<std::string>& ids) override {
        requests.emplace_back(network, ids);
        std::ifstream file(LARK_DEMO_PICTURE, std::ios::binary);
        const std::vector<std::uint8_t> picture((std::istreambuf_iterator<char>(file)),
                                                std::istreambuf_iterator<char>());
        std::map<std::string, game::SocialUserData> users;
        for (const std::string& id : ids) users[id] = {{{"id", id}, {"name", "Robin"}}, picture};
        game::GameEventManager::GetInstance()->Dispatch(boost::shared_ptr<game::common::Event>(
            new game::SNSUserDataStatusEvent(true, network, std::move(users))));
    }
    std::vector<std::pair<int, std::vector<std::string>>> requests;
};

class GiftTabGame : public Game {
public:
    void Frame() override {
        Game::Frame();
        ++frames;
        game::CInventoryGui* window = larktest::ShownInventory(*this);
        if (frames == kAcceptedFrame && window != nullptr) {
            giftsLeft = static_cast<int>(window->GetGiftCells().size());
            emeralds = CPlayer::GetInstance()->GetInventoryItemCount(kEmerald);
        }
        if (frames != kGiftsFrame || window == nullptr) return;
        tab = window->GetTab();
        for (const auto& cell : window->GetAvatarCells())
            scrolling += cell->GetScrollingName() != nullptr ? 1 : 0;
        for (const auto& cell : window->GetGiftCells()) {
            senders.push_back(cell->GetSenderId());
            pictures.push_back(cell->GetSenderPicture() != nullptr);
        }
    }

    static inline int frames = 0;
    static inline int tab = -1;
    static inline std::vector<std::string> senders;
    static inline std::vector<bool> pictures;
    static inline int scrolling = 0;
    static inline int giftsLeft = -1;
    static inline int emeralds = -1;
};

TEST(GiftTabRun, TheGiftTabShowsTheFriendsGiftWithTheirPicture) {
    LARK_TEST_SET_ONLY();
    const kesto_test::TempDir dir;
    const std::string user = dir / "user";
    std::filesystem::create_directories(user);
    std::filesystem::copy(LARK_GIFTS_USER_DIR, user + "/documents", std::filesystem::copy_options::recursive);
    const std::string shot = std::string(LARK_SHOT_DIR) + "/gift-tab-run.png";
    const std::string script = dir / "input.txt";
    std::ofstream(script) << kScript;
    const std::string frames = std::to_string(kFrames);
    game::CInventoryGui::ResetLastPosition();
    static DemoNetworks networks;
    ASSERT_EQ(0, larktest::RunInProcess({"--headless", "--frames", frames.c_str(), "--draw-every", "16",
                                         "--size", "960x640", "--screenshot", shot.c_str(), "--user-dir",
                                         user.c_str(), "--data", LARK_DATA_DIR, "--input", script.c_str()},
                                        [] {
                                            Game::Services services;
                                            services.socialNetworks = &networks;
                                            return larktest::WithServices(std::make_unique<GiftTabGame>(),
                                                                          services);
                                        }));
    EXPECT_EQ(GiftTabGame::tab, game::CInventoryGui::kGifts) << "the tab bar's tap";
    EXPECT_EQ(GiftTabGame::senders, (std::vector<std::string>{"facebook:larkfriend01", "customercare"}));
    EXPECT_EQ(GiftTabGame::pictures, (std::vector<bool>{true, false}));
    EXPECT_EQ(GiftTabGame::scrolling, 0) << "960 wide: the avatars' names stand still";
    // Asked once, for the friend only (customer care is no network's user).
    EXPECT_EQ(
        networks.requests,
        (std::vector<std::pair<int, std::vector<std::string>>>{{game::kSocialFacebook, {"larkfriend01"}}}));

    // The friend's gift accepted: its emerald credited, customer care's gift left.
    EXPECT_EQ(GiftTabGame::giftsLeft, 1);
    EXPECT_EQ(GiftTabGame::emeralds, 1);
    const auto& tracked = larktest::LastRunEventCounts();
    const auto accepted = tracked.find(game::CGiftInventoryItem::kAcceptEvent);
    EXPECT_EQ(accepted != tracked.end() ? accepted->second : 0, 1) << "the acceptance recorded";

    const Shot picture(std::string(LARK_SHOT_DIR) + "/inventory-gifts.png");
    ASSERT_TRUE(picture.Valid());
    // The list centres what is shorter than its 520: two gift rows of 100
    // start 160 lower than the layout's first row, row 2 another 100 lower.
    const int g = 160;
    const int next = 100;
    // data/pictures/demo_picture.png: orange on the left, teal on the right,
    // fitted into the first row's picture box (796, 114) 70 x 72.
    EXPECT_GT(picture.Count(798, 118 + g, 828, 182 + g, Colour{0xe0, 0x70, 0x20}, 20), 1000) << "its left";
    EXPECT_GT(picture.Count(834, 118 + g, 864, 182 + g, Colour{0x20, 0x90, 0xa0}, 20), 1000) << "its right";
    EXPECT_LT(picture.Count(798, 118 + g + next, 864, 182 + g + next, Colour{0xe0, 0x70, 0x20}, 20), 10)
        << "no picture for customer care";
    // data/sprites/inventory_ui.json: both rows' backgrounds; only the
    // friend's row has the sender plate and the remove button.
    const Colour row{0xe8, 0xd8, 0xb0};
    EXPECT_GT(picture.Count(300, 150 + g, 360, 190 + g, row, 12), 1500) << "the first row";
    EXPECT_GT(picture.Count(300, 150 + g + next, 360, 190 + g + next, row, 12), 1500) << "the second row";
    const Colour plate{0xc8, 0xb8, 0x90};
    EXPECT_GT(picture.Count(700, 180 + g, 790, 192 + g, plate, 12), 500) << "the friend's sender plate";
    EXPECT_LT(picture.Count(700, 180 + g + next, 790, 192 + g + next, plate, 12), 50) << "customer care's";
    const Colour accept{0x50, 0xa0, 0x50};
    EXPECT_GT(picture.Count(562, 152 + g, 668, 188 + g, accept, 12), 1000);
    EXPECT_GT(picture.Count(562, 152 + g + next, 668, 188 + g + next, accept, 12), 1000);
    const Colour remove{0xb0, 0x50, 0x50};
    EXPECT_GT(picture.Count(452, 152 + g, 548, 188 + g, remove, 12), 1000);
    EXPECT_LT(picture.Count(452, 152 + g + next, 548, 188 + g + next, remove, 12), 50);

    // The avatars in their order, 115 wide, one row of 130 centred (195
    // lower): the straw hat and the worn villager (no price entries), the
    // mayor for rubies, the gardener locked (level 20).
    const Shot avatars(std::string(LARK_SHOT_DIR) + "/inventory-avatars.png");
    ASSERT_TRUE(avatars.Valid());
    const int a = 195;
    auto cell = [](int k) { return 115 * k; };
    EXPECT_GT(avatars.Count(194, 110 + a, 202, 220 + a, Colour{0xf0, 0xe2, 0xc0}, 12), 250)
        << "an unlocked cell";
    EXPECT_GT(avatars.Count(200 + cell(1), 200 + a, 295 + cell(1), 226 + a, Colour{0xe0, 0xc0, 0x40}, 12),
              800)
        << "the worn avatar's button";
    EXPECT_GT(avatars.Count(200 + cell(2), 200 + a, 295 + cell(2), 226 + a, Colour{0xc0, 0x30, 0x50}, 12),
              600)
        << "the mayor's buy button";
    EXPECT_GT(avatars.Count(196 + cell(3), 104 + a, 300 + cell(3), 170 + a, Colour{0x80, 0x70, 0x60}, 12),
              1500)
        << "the locked gardener";
}

}  // namespace
