// A player whose own town holds an element from a content pack this device
// lacks, online against a larkserver that serves the content file, written
// by the content tool, with the pack defining the element's template. In a
// headless run of the program the town shows the placeholder, a tap on it
// asks for the content, the player confirms, the worker lists, downloads,
// checks and installs the pack, its message 7 brings the restart popup, and
// after the reload the element itself stands in the town. Shots before and
// after are read back. Its own binary: one program run per process.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "game/application/ContentPopupsGui.h"
#include "game/application/Game.h"
#include "game/gui/GUIStack.h"
#include "game/map/GameMap.h"
#include "game/map/IsoRenderer.h"
#include "game/map/Placeholder.h"
#include "game/onlinecore/PackManager.h"
#include "game/states/GS_PopupState.h"
#include "game/states/GS_Shire.h"
#include "game/states/GameStateMachine.h"
#include "larkhollow/tests/DownloadedQuestRun.h"
#include "larkhollow/tests/HeadlessRun.h"
#include "larkhollow/tests/PackTownRun.h"
#include "larkhollow/tests/Screenshot.h"
#include "master_libs/Kesto/testing/TempDir.h"
#include "server/testing/ServerFixture.h"

namespace {

using larktest::Colour;
using larktest::Shot;

constexpr int kPackTemplate = 7101;
constexpr uint32_t kPackId = 3;
// "dlcUrl" of the shipped game configuration, its product id and version filled in.
const char* const kContentFile = "content-2000-1.0.0.dat";

class DownloadGame : public Game {
public:
    static constexpr int kShotFrame = 310;
    static constexpr int kTapFrame = 320;

    void Frame() override {
        Game::Frame();
        ++frames;
        game::GS_Shire* town = larktest::ShownTown(GetCurrentState());
        const game::CGameMap* map = game::CGameMap::HasInstance() ? game::CGameMap::GetInstance() : nullptr;
        if (town == nullptr || map == nullptr || map->GetIsoRenderer() == nullptr) return;
        if (townFrame < 0) townFrame = frames;
        const game::DLC::PackManager* packs = game::DLC::PackManager::GetInstance();
        mounted = packs != nullptr && packs->IsPackMounted(kPackId);
        const game::CIsoRenderer& iso = *map->GetIsoRenderer();
        const game::CPlaceholder* placeholder = nullptr;
        for (const auto& element : map->GetElements()) {
            if (element->GetTemplateId() != kPackTemplate) continue;
            placeholder = dynamic_cast<const game::CPlaceholder*>(element.get());
            if (placeholder == nullptr && elementFrame < 0) elementFrame = frames;
            position = element->GetScreenPosition(iso.GetOrigin(), iso.GetZoom());
        }
        if (placeholder != nullptr) {
            placeholder->GetFootprint(placeholder->GetScreenPosition(iso.GetOrigin(), iso.GetZoom()),
                                      iso.GetZoom(), footprint);
            const int icon = placeholder->IsStatusIconShown() ? placeholder->GetStatusIconAnimation() : -1;
            if (icon == game::CPlaceholder::kDownloadingIcon) sawDownloadingIcon = true;
            if (frames < kTapFrame) iconBeforeTap = icon;
        }
        // The placeholder's footprint tapped: the town asks for the content.
        const int x = static_cast<int>(footprint[0].x);
        const int y = static_cast<int>((footprint[0].y + footprint[2].y) * 0.5f);
        if (frames == kShotFrame)
            footprintMiddle = kesto::core::Vector2f(static_cast<float>(x), static_cast<float>(y));
        if (frames == kTapFrame && placeholder != nullptr) OnTouchPressed(1, x, y);
        if (frames == kTapFrame + 2) OnTouchReleased(1, x, y);
        for (const auto& state : town->GetSubStates().GetStates()) {
            auto* popup = dynamic_cast<game::GS_PopupState*>(state.get());
            if (popup == nullptr || popup->GetOpenPopup() == nullptr) continue;
            if (popup->GetOpenPopup()->GetType() != game::CPopupGui::kQuestion) continue;
            // The download permission, confirmed a few frames after it opened.
            if (promptFrame < 0) promptFrame = frames;
            promptText = popup->GetText();
            if (frames == promptFrame + 10)
                popup->GetOpenPopup()->OnButtonClicked(game::CPopupGui::kFirstZone);
        }
        const auto& windows = game::GUIStack::GetInstance()->GetWindows();
        for (game::CGui* window : windows) {
            auto* restart = dynamic_cast<game::CLimitedRestartPopupGui*>(window);
            if (restart == nullptr) continue;
            if (restartFrame < 0) restartFrame = frames;
            if (frames == restartFrame + 10)
                restart->OnButtonClicked(game::CLimitedRestartPopupGui::kAcceptZone);
        }
    }
    static inline int frames = 0;
    static inline int townFrame = -1;
    static inline int promptFrame = -1;
    static inline int restartFrame = -1;
    static inline int elementFrame = -1;
    static inline int iconBeforeTap = -2;
    static inline bool sawDownloadingIcon = false;
    static inline bool mounted = false;
    static inline std::string promptText;
    static inline kesto::core::Vector2f footprint[4];
    static inline kesto::core::Vector2f position;
    static inline kesto::core::Vector2f footprintMiddle;
};

TEST(PackDownloadRun, APackFetchedFromTheServerIsInstalledAndItsElementStandsAfterTheReload) {
    LARK_TEST_SET_ONLY();
    larkserver_test::ServerFixture server;
    ASSERT_TRUE(server.start()) << server.lastError();
    const larktest::ShellOnServer pointed(server);
    const kesto_test::TempDir dir;
    const std::string user = dir / "user";
    // The pack: the element's table, in a startup pack, while the caches
    // hold another one mounted: it waits for the reload.
    ASSERT_NO_FATAL_FAILURE(larktest::PreparePackTown(dir, user));
    std::ofstream(dir / "content.json")
        << R"({"packs": [{"name": "Winter_Deco", "version": 2, "id": 3, "kind": 1, "endDate": "2100-01-01",
               "entries": [{"name": "decorationtemplate.data", "file": "decorationtemplate.data"}]}]})";
    std::ofstream(dir / "cache.json")
        << R"({"packs": [{"name": "Base_Start", "version": 1, "id": 1, "kind": 1, "endDate": "2100-01-01",
               "entries": [{"name": "readme.txt", "text": "the first startup pack"}]}]})";
    // A player past the tutorial, of a level the restart popup comes at.
    std::ofstream(dir / "gameplayer.json")
        << R"({"block": "gameplayer", "player": {"tag": "GPLA", "fields": {"Coins": 1450, "Currency2": 10,
               "Level": 12, "NextElementId": 7, "Rubies": 5, "TutorialStep": 13}},
               "ownedExpansions": {}, "secondIds": {}, "thirdIds": {},
               "bannedFromSocial": false, "bannedFromGame": false})";
    const std::string tool = LARKTOOL_EXE;
    ASSERT_EQ(0, std::system((tool + " save build " + (dir / "gameplayer.json") + " " + user +
                              "/documents/gameplayer")
                                 .c_str()));
    ASSERT_EQ(0,
              std::system(
                  (tool + " packs content " + (dir / "content.json") + " " + (dir / "content.dat")).c_str()));
    ASSERT_EQ(0, std::system(
                     (tool + " packs cache write " + (dir / "cache.json") + " " + user + "/caches").c_str()));
    std::ifstream in(dir / "content.dat", std::ios::binary);
    const std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_TRUE(server.putFile(kContentFile, content)) << server.lastError();

    const std::string before = std::string(LARK_SHOT_DIR) + "/pack-download-before.png";
    const std::string after = std::string(LARK_SHOT_DIR) + "/pack-download-after.png";
    std::filesystem::remove(before);
    std::filesystem::remove(after);
    const std::string script = dir / "input.txt";
    std::ofstream(script) << "310 shot pack-download-before\n";
    Game::Services services;
    services.contentServer = server.servicesUrl();
    services.isNetworkReachable = [] { return true; };
    ASSERT_EQ(0, larktest::RunScripted(1500, 8, after, user, LARK_DATA_DIR, script, [&services] {
                  return larktest::WithServices(std::make_unique<DownloadGame>(), services);
              }));

    ASSERT_GE(DownloadGame::townFrame, 0) << "the own town never showed";
    EXPECT_EQ(game::CPlaceholder::kContentNeededIcon, DownloadGame::iconBeforeTap);
    ASSERT_GE(DownloadGame::promptFrame, DownloadGame::kTapFrame) << "the tap did not ask for the content";
    EXPECT_NE(std::string::npos, DownloadGame::promptText.find("Download")) << DownloadGame::promptText;
    EXPECT_TRUE(DownloadGame::sawDownloadingIcon) << "the placeholder never showed the download";
    ASSERT_GT(DownloadGame::restartFrame, DownloadGame::promptFrame) << "no restart popup: no message 7";
    ASSERT_GT(DownloadGame::elementFrame, DownloadGame::restartFrame) << "the element never stood";
    EXPECT_TRUE(DownloadGame::mounted);
    // The server saw the list header, the list and the pack's one chunk.
    std::vector<std::string> ranges;
    for (const auto& request : server.requests()) {
        if (request.path != std::string("/files/") + kContentFile) continue;
        ranges.push_back(request.header("Range"));
        EXPECT_TRUE(request.tls);
    }
    ASSERT_GE(ranges.size(), 3u);
    EXPECT_EQ(ranges[0], "bytes=0-3");
    EXPECT_TRUE(std::filesystem::exists(user + "/caches/Winter_Deco.2.pak"));

    // Before: the placeholder's footprint (white at alpha 0x60 over the
    // grass) and its content-needed icon (orange diamond); after: neither,
    // and the lantern's art where the element stands.
    const Shot first(before);
    ASSERT_TRUE(first.Valid());
    const Shot last(after);
    ASSERT_TRUE(last.Valid());
    // Where the footprint's middle was at the first shot, and where the
    // element stands at the last (the camera has not moved in between).
    const int fx = static_cast<int>(DownloadGame::footprintMiddle.x);
    const int fy = static_cast<int>(DownloadGame::footprintMiddle.y);
    const int x = static_cast<int>(DownloadGame::position.x);
    const int y = static_cast<int>(DownloadGame::position.y);
    ASSERT_GT(x, 60);
    ASSERT_GT(y, 120);
    ASSERT_LT(x, 900);
    ASSERT_LT(y, 600);
    EXPECT_LT(std::abs(fx - x) + std::abs(fy - y), 40) << fx << "," << fy << " " << x << "," << y;
    const Colour footprint{0xa0, 0xc0, 0x90};
    const Colour icon{0xe0, 0x8a, 0x1e};
    EXPECT_GT(first.Count(fx - 10, fy - 5, fx + 10, fy + 5, footprint, 40), 100) << "no footprint before";
    EXPECT_GT(first.Count(fx - 60, fy - 120, fx + 60, fy + 40, icon, 24), 0)
        << "no content-needed icon before";
    EXPECT_LT(last.Count(fx - 10, fy - 5, fx + 10, fy + 5, footprint, 40), 100) << "a footprint after";
    EXPECT_EQ(0, last.Count(fx - 60, fy - 120, fx + 60, fy + 40, icon, 24)) << "an icon after";
    EXPECT_LT(last.Count(x - 30, y - 60, x + 30, y, Colour{0x4a, 0x7a, 0x3a}, 30), 60 * 60)
        << "nothing drawn at the element";
    EXPECT_TRUE(server.stop()) << server.errorOutput();
}

}  // namespace
