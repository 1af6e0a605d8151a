// A player whose own town holds an element from a content pack this device
// lacks, offline, in a headless run of the program: the user folder's town is
// the shipped "wintergate", so the town comes up with a placeholder and the
// town state tells the player at once that the needed content cannot be
// downloaded. The screenshot is kept and read back. Its own binary: one
// program run per process.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "datarecords/entities/types/CMapStateEntity.h"
#include "game/application/Game.h"
#include "game/contracts/GameHost.h"
#include "game/core/framework/StringMgr.h"
#include "game/map/GameMap.h"
#include "game/map/IsoRenderer.h"
#include "game/map/Placeholder.h"
#include "game/states/GS_PopupState.h"
#include "game/states/GS_Shire.h"
#include "game/states/GameStateMachine.h"
#include "larkhollow/tests/HeadlessRun.h"
#include "larkhollow/tests/Screenshot.h"
#include "master_libs/Kesto/testing/TempDir.h"
#include "tools/larktool/TownVerb.h"

namespace {

using larktest::Colour;
using larktest::Shot;

// The game, noting after each frame what the shown town holds and which
// popup state its town state shows.
class WatchedGame : public Game {
public:
    void Frame() override {
        Game::Frame();
        game::GS_Shire* town = larktest::ShownTown(GetCurrentState());
        if (town == nullptr) return;
        const game::CGameMap* map = game::CGameMap::GetInstance();
        if (townFrame < 0) townFrame = renderCount;
        placeholders = map->ArePlaceholdersBuilt();
        townName = map->GetTownRecord().GetTownName();
        for (const auto& state : town->GetSubStates().GetStates()) {
            const auto* popup = dynamic_cast<const game::GS_PopupState*>(state.get());
            if (popup == nullptr) continue;
            if (popupFrame < 0) popupFrame = renderCount;
            popupText = popup->GetText();
        }
        if (StringMgr::HasInstance()) {
            expectedText =
                StringMgr::GetInstance()->GetString(kesto::String("STR_POPUP_NO_INTERNET_FOR_NEEDED_DLC"));
        }
    }
    static inline int townFrame = -1;
    static inline int popupFrame = -1;
    static inline bool placeholders = false;
    static inline std::string townName;
    static inline std::string popupText;
    static inline std::string expectedText;
};

TEST(PackPromptShot, AnOwnTownThatNeedsAMissingPackSaysItCannotBeDownloadedOffline) {
    LARK_TEST_SET_ONLY();
    const kesto_test::TempDir dir;
    const std::string user = dir / "user";
    // The player's saved town is the shipped pack town.
    std::filesystem::create_directories(user + "/documents");
    std::filesystem::copy_file(std::string(LARK_DATA_DIR) + "/entities/wintergate",
                               user + "/documents/gamemap1");
    // Kept beside the test binary for a look.
    const std::string shotPath = std::string(LARK_SHOT_DIR) + "/pack-prompt.png";
    std::filesystem::remove(shotPath);
    // No network: the device's answer is left unset. Only the screenshot is
    // read: the run draws every 8th frame and the last two.
    ASSERT_EQ(0, larktest::RunInProcess(
                     {"--headless", "--frames", "470", "--draw-every", "8", "--size", "960x640",
                      "--screenshot", shotPath.c_str(), "--user-dir", user.c_str(), "--data", LARK_DATA_DIR},
                     [] { return larktest::WithServices(std::make_unique<WatchedGame>()); }));

    ASSERT_GE(WatchedGame::townFrame, 0) << "the own town never showed";
    EXPECT_EQ("Wintergate", WatchedGame::townName) << "not the player's saved town";
    EXPECT_TRUE(WatchedGame::placeholders) << "the pack's element was built";
    EXPECT_LE(WatchedGame::popupFrame, WatchedGame::townFrame + 2) << "the town's first updates decide";
    ASSERT_FALSE(WatchedGame::expectedText.empty());
    EXPECT_EQ(WatchedGame::expectedText, WatchedGame::popupText);

    const Shot shot(shotPath);
    ASSERT_TRUE(shot.Valid());
    ASSERT_EQ(960, shot.width);
    // The generic popup (data/gui/level67.json): its light frame (180, 120)
    // 600 x 400 with the message in dark ink and its one green button, over
    // the dimmed town.
    const Colour frame{0xf0, 0xe0, 0xc0};
    const Colour ink{0x40, 0x20, 0x10};
    const Colour button{0x60, 0xa0, 0x40};
    EXPECT_GT(shot.Count(180, 120, 780, 520, frame, 8), 200000) << "no popup frame";
    EXPECT_EQ(0, shot.Count(0, 0, 960, 110, frame, 8) + shot.Count(0, 530, 960, 640, frame, 8))
        << "frame colour outside the popup";
    EXPECT_GT(shot.Count(220, 160, 740, 360, ink, 24), 300) << "no message";
    EXPECT_GT(shot.Count(380, 430, 580, 490, button, 8), 10000) << "no OK button";
    EXPECT_GT(shot.Count(0, 540, 960, 640, Colour{0x12, 0x20, 0x0e}, 16), 50000) << "the town is not dimmed";
}

// The town after the popup's OK: where its placeholder stands, what it
// shows, and the popups a tap on its footprint brings.
class PlaceholderGame : public Game {
public:
    static constexpr int kTapFrame = 380;

    void Frame() override {
        Game::Frame();
        ++frames;
        game::GS_Shire* town = larktest::ShownTown(GetCurrentState());
        const game::CGameMap* map = game::CGameMap::HasInstance() ? game::CGameMap::GetInstance() : nullptr;
        if (town == nullptr || map == nullptr || map->GetIsoRenderer() == nullptr) return;
        const game::CPlaceholder* placeholder = nullptr;
        for (const auto& element : map->GetElements())
            if (auto* p = dynamic_cast<const game::CPlaceholder*>(element.get())) placeholder = p;
        if (placeholder == nullptr) return;
        const game::CIsoRenderer& iso = *map->GetIsoRenderer();
        placeholder->GetFootprint(placeholder->GetScreenPosition(iso.GetOrigin(), iso.GetZoom()),
                                  iso.GetZoom(), footprint);
        icon = placeholder->IsStatusIconShown() ? placeholder->GetStatusIconAnimation() : -1;
        popups = 0;
        for (const auto& state : town->GetSubStates().GetStates()) {
            if (const auto* popup = dynamic_cast<const game::GS_PopupState*>(state.get())) {
                ++popups;
                lastPopupText = popup->GetText();
            }
        }
        if (frames == kTapFrame - 1) popupsBeforeTap = popups;
        // The footprint's middle, pressed and released.
        const int x = static_cast<int>(footprint[0].x);
        const int y = static_cast<int>((footprint[0].y + footprint[2].y) * 0.5f);
        if (frames == kTapFrame) OnTouchPressed(1, x, y);
        if (frames == kTapFrame + 2) OnTouchReleased(1, x, y);
    }
    static inline int frames = 0;
    static inline kesto::core::Vector2f footprint[4];
    static inline int icon = -1;
    static inline int popups = 0;
    static inline int popupsBeforeTap = -1;
    static inline std::string lastPopupText;
};

// The pack's element as `file` holds the town, as larktool dumps it.
Json::Value PackElement(const std::string& file) {
    tamsa::RecordDB db(file);
    Json::Value json;
    std::string error;
    EXPECT_EQ(1, db.Load()) << file;
    EXPECT_TRUE(larktool::TownToJson(db, json, error)) << error;
    for (const Json::Value& element : json["elements"])
        if (element["fields"]["TemplateId"].asInt() == 7101) return element;
    return Json::Value();
}

TEST(PackPromptShot, ThePlaceholderShowsItsFootprintAndIconAndATapAsksForTheContent) {
    LARK_TEST_SET_ONLY();
    const kesto_test::TempDir dir;
    const std::string user = dir / "user";
    std::filesystem::create_directories(user + "/documents");
    const std::string shipped = std::string(LARK_DATA_DIR) + "/entities/wintergate";
    std::filesystem::copy_file(shipped, user + "/documents/gamemap1");
    const std::string shotPath = std::string(LARK_SHOT_DIR) + "/placeholder.png";
    std::filesystem::remove(shotPath);
    const std::string script = dir / "input.txt";
    // The popup's OK (data/gui/level68.json), then the town without it.
    std::ofstream(script) << "300 down 1 480 460\n302 up 1 480 460\n360 shot placeholder\n";
    ASSERT_EQ(0, larktest::RunScripted(
                     420, 16, std::string(LARK_SHOT_DIR) + "/placeholder-last.png", user, LARK_DATA_DIR,
                     script, [] { return larktest::WithServices(std::make_unique<PlaceholderGame>()); }));

    EXPECT_EQ(game::CPlaceholder::kContentNeededIcon, PlaceholderGame::icon);
    EXPECT_EQ(0, PlaceholderGame::popupsBeforeTap) << "the offline popup was closed";
    EXPECT_EQ(1, PlaceholderGame::popups) << "the tap asked for the content";
    EXPECT_NE(std::string::npos, PlaceholderGame::lastPopupText.find("Connect to the internet"))
        << PlaceholderGame::lastPopupText;
    // The saved town writes the pack's element back as it was loaded.
    const Json::Value before = PackElement(shipped);
    ASSERT_FALSE(before.isNull());
    EXPECT_EQ(before, PackElement(user + "/documents/gamemap1"));

    // The footprint (2 x 2 tiles, white at alpha 0x60 over the grass) and the
    // content-needed icon standing on its top corner (orange diamond).
    const Shot shot(shotPath);
    ASSERT_TRUE(shot.Valid());
    const kesto::core::Vector2f* d = PlaceholderGame::footprint;
    const int top = static_cast<int>(d[0].y);
    const int bottom = static_cast<int>(d[2].y);
    const int left = static_cast<int>(d[3].x);
    const int right = static_cast<int>(d[1].x);
    ASSERT_GT(right - left, 40);
    const int middleX = (left + right) / 2;
    const int middleY = (top + bottom) / 2;
    EXPECT_GT(shot.Count(middleX - 10, middleY - 5, middleX + 10, middleY + 5, Colour{0xa0, 0xc0, 0x90}, 40),
              100)
        << "no footprint";
    EXPECT_GT(shot.Count(middleX - 30, top - 45, middleX + 30, top, Colour{0xe0, 0x8a, 0x1e}, 24), 300)
        << "no content-needed icon";
}

}  // namespace
