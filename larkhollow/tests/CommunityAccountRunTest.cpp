// The program in this process over a user folder whose key store holds a
// community account remembered earlier: the shell opens the community screen
// from another thread, the recorded screen closes after its lifetime, and
// the saved account reaches the game's login callback; the log names the
// user and carries the password nowhere.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/CommunityBridge.h"
#include "app/ShellServices.h"
#include "game/application/Game.h"
#include "larkhollow/ShellCommunityAccounts.h"
#include "larkhollow/tests/HeadlessRun.h"
#include "lib/ovlive2/ovive2/LoginManager.h"
#include "master_libs/Kesto/System.h"
#include "master_libs/Kesto/testing/TempDir.h"
#include "platform/host/CommandLine.h"
#include "platform/web/OnlineSettings.h"

namespace {

const char kPassword[] = "Wq3-community-secret-5821";

// The game that opens the community screen through the shell at its 30th frame.
class CommunityOpeningGame final : public Game {
public:
    ~CommunityOpeningGame() override {
        if (m_opener.joinable()) m_opener.join();
    }
    void Frame() override {
        Game::Frame();
        if (++m_frames == 30) m_opener = std::thread([] { app::StartOVLive(0, 0.0f, 0.0f); });
    }

private:
    int m_frames = 0;
    std::thread m_opener;
};

TEST(CommunityAccountRun, TheSavedAccountReachesTheLoginWhenTheCommunityScreenCloses) {
    const kesto_test::TempDir dir;
    const std::string user = dir / "user";
    std::filesystem::create_directories(user + "/documents");
    // Remembered by an earlier visit, as the community screens save it.
    const std::string store = user + "/documents/secure-items";
    platform::OnlineSettings online = platform::DefaultOnlineSettings("https://127.0.0.1:20443");
    ASSERT_TRUE(ovlive2::LoginManagerOVIVE(store, online.communityAccessGroup)
                    .SaveCredentials(ovlive2::kCommunityCredentials, "mossy-player", kPassword, true));

    // The program's own wiring of the community account.
    larkhollow::ShellCommunityAccounts accounts;
    app::ShellServices neighbours;
    neighbours.communityAccounts = &accounts;
    app::HostOptions options;
    const auto factory = [&]() -> std::unique_ptr<kesto::Application> {
        larkhollow::SetProgramCommunitySettings(kesto::System::GetUserFolder(nullptr), online, options);
        if (app::CommunityBridge* bridge = app::CommunityBridge::Instance())
            bridge->SetCommunityLoginCallback(larkhollow::CommunityNetworkLogin());
        return larktest::WithServices(std::make_unique<CommunityOpeningGame>());
    };
    testing::internal::CaptureStderr();
    const int code =
        larktest::RunInProcess({"--headless", "--frames", "120", "--draw-every", "8", "--size", "480x320",
                                "--verbose", "--user-dir", user.c_str(), "--data", LARK_DATA_DIR},
                               factory, neighbours);
    const std::string log = testing::internal::GetCapturedStderr();
    ASSERT_EQ(code, 0) << log;
    const std::size_t opened = log.find("[screens] open community");
    const std::size_t closed = log.find("[screens] closed by player community");
    const std::size_t login = log.find("larkhollow: the saved community account of mossy-player logs in");
    ASSERT_NE(opened, std::string::npos) << log;
    ASSERT_NE(closed, std::string::npos) << log;
    ASSERT_NE(login, std::string::npos) << log;
    EXPECT_LT(opened, closed);
    EXPECT_LT(closed, login) << "handed over when the screen closes";
    EXPECT_EQ(log.find(kPassword), std::string::npos);
    EXPECT_EQ(log.find("community-secret"), std::string::npos);
}

}  // namespace
