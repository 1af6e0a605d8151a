// The collections in a headless run of the program over the demo town: the
// menu bar's my-stuff entry opens the inventory, whose collections tab
// shows with two collection rows (screenshot kept and
// read back); a tap on the first row's trade button trades the complete
// orchard collection for its emerald, and the saved "collectiondata", read
// back with larktool, holds the emptied counts.

#include <gtest/gtest.h>
#include <json/json.h>

#include <fstream>
#include <map>
#include <memory>
#include <string>

#include "game/application/Game.h"
#include "game/contracts/ItemWindows.h"
#include "game/gui/GUIStack.h"
#include "game/gui/TradePopupGui.h"
#include "game/player/Player.h"
#include "game/states/GS_Inventory.h"
#include "game/states/GS_Shire.h"
#include "larkhollow/tests/HeadlessRun.h"
#include "larkhollow/tests/SavedDump.h"
#include "larkhollow/tests/Screenshot.h"
#include "master_libs/Kesto/testing/TempDir.h"

namespace {

using larktest::Colour;
using larktest::Shot;

constexpr int kTownFrame = 425;
constexpr int kTabFrame = 520;
constexpr int kTradedFrame = 580;
constexpr int kFrames = 600;
// The orchard's three items (complete), one gnome of two kinds; the emerald
// the orchard trades for.
constexpr int kOrchardItems[] = {6841, 6842, 6843};
constexpr int kGnome = 4011;
constexpr int kEmerald = 4512;
// data/gui/level31.json (the menu button), level29.json (the menu bar's
// my-stuff entry), level27.json (the inventory's collections tab, the first
// collection row's trade button).
constexpr const char* kScript =
    "440 down 1 896 568\n"
    "442 up 1 896 568\n"
    "470 down 1 896 364\n"
    "472 up 1 896 364\n"
    "500 down 1 95 140\n"
    "502 up 1 95 140\n"
    "528 shot collections\n"
    "540 down 1 820 246\n"
    "542 up 1 820 246\n"
    "570 shot collection-trade\n";

class CollectionsGame : public Game {
public:
    void Frame() override {
        Game::Frame();
        ++frames;
        auto* town = dynamic_cast<game::GS_Shire*>(GetCurrentState());
        game::GameState* top = town != nullptr ? town->GetCurrentSubState() : nullptr;
        CPlayer* player = CPlayer::HasInstance() ? CPlayer::GetInstance() : nullptr;
        if (frames == kTownFrame && town != nullptr && !town->IsIntroMode() && player != nullptr) {
            player->GetRecord().SetTutorialStep(CPlayer::kTutorialDone);
            for (int item : kOrchardItems) player->SetCollectionItemCount(item, 1);
            player->SetCollectionItemCount(kGnome, 2);
            emeraldsBefore = player->GetInventoryItemCount(kEmerald);
            townUp = true;
        }
        if (frames == kTabFrame) {
            auto* inventory = dynamic_cast<game::GS_Inventory*>(top);
            tab = inventory != nullptr && inventory->GetWindow() != nullptr ? inventory->GetWindow()->GetTab()
                                                                            : -1;
        }
        if (frames == kTradedFrame && player != nullptr) {
            for (int item : kOrchardItems) counts[item] = player->GetCollectionItemCount(item);
            emeralds = player->GetInventoryItemCount(kEmerald);
            popup = game::GUIStack::GetInstance()->FindGuiByLayout(game::CTradePopupGui::kLayout) != nullptr;
        }
    }

    static inline int frames = 0;
    static inline bool townUp = false;
    static inline int tab = -1;
    static inline std::map<int, int> counts;
    static inline int emeraldsBefore = -1;
    static inline int emeralds = -1;
    static inline bool popup = false;
};

TEST(CollectionsRun, TheInventoryShowsTwoCollectionRowsAndATradeEmptiesTheSavedCounts) {
    LARK_TEST_SET_ONLY();
    const kesto_test::TempDir dir;
    const std::string user = dir / "user";
    const std::string shot = std::string(LARK_SHOT_DIR) + "/collections-run.png";
    const std::string script = dir / "input.txt";
    std::ofstream(script) << kScript;
    ASSERT_EQ(0, larktest::RunScripted(kFrames, 16, shot, user, LARK_DATA_DIR, script, [] {
                  return larktest::WithServices(std::make_unique<CollectionsGame>());
              }));
    ASSERT_TRUE(CollectionsGame::townUp) << "the own town did not show by frame " << kTownFrame;
    EXPECT_EQ(CollectionsGame::tab, game::InventoryLayouts::kCollectionTab);
    for (int item : kOrchardItems) EXPECT_EQ(CollectionsGame::counts[item], 0) << item;
    EXPECT_EQ(CollectionsGame::emeralds, CollectionsGame::emeraldsBefore + 1);
    EXPECT_TRUE(CollectionsGame::popup) << "the trade popup";

    // The two rows of data/gui/level27.json (elements 29, 31, 49-51): their
    // backgrounds, the first row's active trade button, the second's disabled one.
    const Shot rows(std::string(LARK_SHOT_DIR) + "/collections.png");
    ASSERT_TRUE(rows.Valid());
    const Colour row{0x6a, 0x4a, 0x2a};
    EXPECT_GT(rows.Count(500, 120, 640, 146, row, 12), 2000) << "the first row";
    EXPECT_GT(rows.Count(500, 292, 640, 318, row, 12), 2000) << "the second row";
    EXPECT_GT(rows.Count(764, 232, 876, 260, Colour{0x30, 0xa0, 0x40}, 12), 1500) << "the first row's trade";
    EXPECT_GT(rows.Count(764, 404, 876, 432, Colour{0x70, 0x70, 0x70}, 12), 1500) << "the second row's trade";
    EXPECT_TRUE(Shot(std::string(LARK_SHOT_DIR) + "/collection-trade.png").Valid());

    // The saved counts: the orchard's items emptied, the gnomes kept.
    const Json::Value saved = larktest::DumpSaved(dir, "save", user + "/documents/collectiondata");
    std::map<int, int> stored;
    for (const Json::Value& record : saved["records"])
        stored[record["fields"]["ItemId"].asInt()] = record["fields"]["Count"].asInt();
    for (int item : kOrchardItems) EXPECT_EQ(stored.count(item) != 0 ? stored[item] : -1, 0) << item;
    EXPECT_EQ(stored[kGnome], 2);
}

}  // namespace
