// The level-up popup's share button in a headless run of the program over
// the game's online layer and the real social library, signed in on
// Facebook against a larkserver the test starts: once the own town shows,
// the game logs in on Facebook (the simulated network signs in as "alice");
// the profile then gains its next level, the popup shows, its share button
// is tapped and the share bubble's Facebook button after it. The simulated
// network holds one post of "alice" with the "levelup" template's texts,
// "%player%" filled with her name (the title and the description: the feed
// dialog takes no message); the bubble and the end are shot, and no
// line of the run's log holds her access token.

#include <gtest/gtest.h>
#include <json/json.h>

#include <chrono>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "game/application/Game.h"
#include "game/contracts/Session.h"
#include "game/onlinecore/SocialNetworks.h"
#include "game/player/Player.h"
#include "game/states/GS_Shire.h"
#include "game/states/GameEventManager.h"
#include "game/states/SocialEvents.h"
#include "larkhollow/OnlineLayer.h"
#include "larkhollow/tests/HeadlessRun.h"
#include "larkhollow/tests/OnlineLayerRun.h"
#include "larkhollow/tests/ProgramRun.h"
#include "larkhollow/tests/Screenshot.h"
#include "lib/ovsociallib/src/SocialLibrary.h"
#include "lib/ovsociallib/src/adapters/facebook/FacebookSNSWrapper.h"
#include "lib/ovsociallib/src/vonder/Vonder.h"
#include "master_libs/Kesto/testing/TempDir.h"
#include "platform/social/FacebookPackage.h"
#include "server/testing/ServerFixture.h"
#include "webtools/Log.h"

namespace {

constexpr int kLoginFrame = 300;
constexpr int kGainFrame = 500;
constexpr int kFrames = 800;
// The share button of the level-up popup (data/gui/level35.json), then the
// Facebook button of the bubble (data/gui/level79.json), which sits above
// the share button: beside it, it would cover the continue button.
constexpr const char* kScript =
    "640 down 1 350 508\n"
    "642 up 1 350 508\n"
    "660 shot level-up-share-bubble\n"
    "670 down 1 395 405\n"
    "672 up 1 395 405\n"
    "790 shot level-up-shared\n";

class LevelUpShareGame : public Game {
public:
    void Frame() override {
        Game::Frame();
        ++frames;
        game::GameEventManager* bus = game::GameEventManager::GetInstance();
        if (bus != nullptr && !listening) {
            listening = true;
            bus->RegisterEventCallback(
                game::kEventSocialShare, this,
                [](game::common::EventDispatcher::EventPtr event) {
                    const auto& share = static_cast<const game::SNSRequestStatusEvent&>(*event);
                    if (share.network == game::kSocialFacebook) shared = share.success ? 1 : 0;
                },
                false);
        }
        game::ISocialNetworks& networks = GetSession().socialNetworks;
        if (frames == kLoginFrame && larktest::ShownTown(GetCurrentState()) != nullptr) {
            networks.Login(game::kSocialFacebook);
            loginAsked = true;
        }
        const bool loggedIn = networks.IsLoggedIn(game::kSocialFacebook);
        if (loggedIn && loggedInFrame < 0) loggedInFrame = frames;
        CPlayer* player = CPlayer::GetInstance();
        if (frames == kGainFrame && player != nullptr)
            player->AddXp(player->GetNextLevelXp() - player->GetXp(), true);
        // The simulated network answers in real time: while the login or the
        // post is on its way, each frame gives it some.
        if ((loginAsked && !loggedIn) || (frames > 670 && shared < 0))
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ~LevelUpShareGame() override {
        if (game::GameEventManager* bus = game::GameEventManager::GetInstance())
            bus->UnregisterListener(this);
    }

    static inline int frames = 0;
    static inline bool listening = false;
    static inline bool loginAsked = false;
    static inline int loggedInFrame = -1;
    static inline int shared = -1;
};

TEST(LevelUpShareRun, TheLevelUpPopupsShareButtonPostsTheLevelUpTextsOnFacebook) {
    LARK_TEST_SET_ONLY();
    larkserver_test::ServerFixture server;
    ASSERT_TRUE(server.start()) << server.lastError();
    const kesto_test::TempDir dir;
    const std::string user = dir / "user";
    larktest::TellStory(user, larktest::kRunStartMs);
    std::filesystem::create_directories(user + "/documents");

    platform::FacebookPackageSettings facebook;
    facebook.serverUrl = server.servicesUrl();
    facebook.caFile = server.caFile();
    facebook.keyStorePath = user + "/documents/secure-items";
    facebook.presenter = platform::AutoPresenter("alice");
    const auto package = std::make_shared<platform::FacebookPackage>(facebook);
    sociallib::SetFacebookPackage(package);
    vonder_setNetworkProbe([] { return true; });
    std::vector<std::string> logged;
    ovwebtools::SetLogSink([&logged](int, const std::string& text) { logged.push_back(text); });

    std::unique_ptr<sociallib::ClientSocialLibrary> social;
    std::unique_ptr<app::ProgramOnlineLayer> layer;
    const std::string script = dir / "input.txt";
    std::ofstream(script) << kScript;
    const int code =
        larktest::RunScripted(kFrames, 16, std::string(LARK_SHOT_DIR) + "/level-up-share-run.png", user,
                              LARK_DATA_DIR, script, [&social, &layer] {
                                  auto made = std::make_unique<LevelUpShareGame>();
                                  Game::Services services;
                                  larktest::AddOnlineLayer(*made, services, social, layer);
                                  return larktest::WithServices(std::move(made), services);
                              });
    const std::string token =
        package->ActiveSession() != nullptr ? package->ActiveSession()->AccessToken() : "";
    layer.reset();
    social.reset();
    ovwebtools::SetLogSink({});
    vonder_setNetworkProbe(nullptr);
    sociallib::SetFacebookPackage(nullptr);
    ASSERT_EQ(code, 0);

    EXPECT_TRUE(LevelUpShareGame::loginAsked) << "the own town did not show by frame " << kLoginFrame;
    EXPECT_GT(LevelUpShareGame::loggedInFrame, 0);
    EXPECT_LT(LevelUpShareGame::loggedInFrame, 640) << "signed in before the share button's tap";
    EXPECT_EQ(LevelUpShareGame::shared, 1) << "the post's result: 202";

    Json::Value store;
    ASSERT_TRUE(server.control("GET", "/simnet/facebook/store", Json::Value(), &store));
    ASSERT_EQ(store["posts"].size(), 1u) << store.toStyledString();
    const Json::Value& post = store["posts"][0];
    EXPECT_EQ(post["kind"].asString(), "feed") << post.toStyledString();
    const Json::Value& fields = post["fields"];
    // The feed dialog carries no message (the player types it): the story's
    // title and description, its link and picture.
    EXPECT_EQ(fields["name"].asString(), "New level!") << post.toStyledString();
    EXPECT_EQ(fields["description"].asString(), "alice's town has grown to a new level in Larkhollow!");
    EXPECT_EQ(fields["link"].asString(), "https://larkhollow.example.org/play");
    EXPECT_EQ(fields["picture"].asString(), "https://larkhollow.example.org/share/levelup.png");
    std::string account;
    for (const Json::Value& session : store["sessions"]) account = session["account"].asString();
    EXPECT_EQ(post["account"].asString(), account);
    ASSERT_FALSE(token.empty());
    ASSERT_FALSE(logged.empty());
    for (const std::string& line : logged) EXPECT_EQ(line.find(token), std::string::npos) << line;
    EXPECT_TRUE(server.stop()) << server.errorOutput();
}

}  // namespace
