// The open-graph stories in a headless run of the program over the game's
// online layer, signed in on Facebook against a larkserver the test starts,
// with automatic sharing on: a player at level 11 is signed in once the own
// town shows ("alice" on the simulated network), then gains level 12 and
// unlocks the last level of the pioneer achievement (1002, tiers 1, 5 and
// 15); the level-up publishes "reach" on "level" and the achievement "win"
// on "trophy" through the shell's Graph requests, and the simulated network
// holds both actions with their object addresses. With automatic sharing
// off the network holds nothing.

#include <gtest/gtest.h>
#include <json/json.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/ShellCalls.h"
#include "app/ShellServices.h"
#include "game/application/Game.h"
#include "game/contracts/Session.h"
#include "game/features/GameOptions.h"
#include "game/onlinecore/SocialNetworks.h"
#include "game/player/Player.h"
#include "game/player/SaveBlocks.h"
#include "larkhollow/OnlineLayer.h"
#include "larkhollow/tests/HeadlessRun.h"
#include "larkhollow/tests/OnlineLayerRun.h"
#include "lib/ovsociallib/src/SocialLibrary.h"
#include "lib/ovsociallib/src/adapters/facebook/FacebookSNSWrapper.h"
#include "lib/ovsociallib/src/vonder/Vonder.h"
#include "master_libs/Kesto/testing/TempDir.h"
#include "platform/social/FacebookPackage.h"
#include "server/testing/ServerFixture.h"
#include "tools/larktool/SaveVerb.h"

namespace {

// Drives one headless program run by frame number and then checks what the simulated network
// stored. The test writes the save files and wires the services before the run; StoryGame acts at
// the three frames below and leaves its results in static fields; the test reads those fields and
// the server's store afterwards. The order matters: login at 300 has to finish by 500, the level
// gain at 500 comes before the unlock at 560, and the frames left up to 760 give the posts time to
// arrive.
constexpr int kLoginFrame = 300;
constexpr int kGainFrame = 500;
constexpr int kUnlockFrame = 560;
constexpr int kFrames = 760;

// Its results are static because the test hands ownership of the game to the run and keeps no
// pointer through which to read them.
class StoryGame : public Game {
public:
    void Frame() override {
        Game::Frame();
        ++frames;
        game::ISocialNetworks& networks = GetSession().socialNetworks;
        // The login is tried on this one frame only. If the town is not up yet, loginAsked stays
        // false, no login happens, and the test reports it by that flag.
        if (frames == kLoginFrame && larktest::ShownTown(GetCurrentState()) != nullptr) {
            networks.Login(game::kSocialFacebook);
            loginAsked = true;
        }
        const bool loggedIn = networks.IsLoggedIn(game::kSocialFacebook);
        CPlayer* player = CPlayer::GetInstance();
        // Adds exactly the XP missing to the next level, so level 11 becomes 12 and no further.
        // Without a login by this frame nothing is added and gained stays 0, which fails the check
        // for 12.
        if (frames == kGainFrame && player != nullptr && loggedIn) {
            player->AddXp(player->GetNextLevelXp() - player->GetXp(), true);
            gained = player->GetLevel();
        }
        // A single step of 15 reaches the last of the tiers 1, 5 and 15 at once, and the test
        // still expects just one trophy action from it.
        if (frames == kUnlockFrame && player != nullptr) player->AddAchievementProgress(1002, 15);
        // The simulated network answers in real time: the login and the post
        // get some of it each frame.
        if ((loginAsked && !loggedIn) || frames > kGainFrame)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }

    static inline int frames = 0;
    static inline bool loginAsked = false;
    static inline int gained = 0;
};

class OpenGraphStoryRun : public ::testing::TestWithParam<bool> {};

TEST_P(OpenGraphStoryRun, ALevelUpAndAnAchievementPublishTheirStoriesWhileSharingIsOn) {
    const bool sharing = GetParam();
    larkserver_test::ServerFixture server;
    ASSERT_TRUE(server.start()) << server.lastError();
    const kesto_test::TempDir dir;
    const std::string user = dir / "user";
    larktest::TellStory(user, larktest::kRunStartMs);
    const std::string documents = user + "/documents";
    std::filesystem::create_directories(documents);
    // Level 11, past the tutorial; the options with automatic sharing as the case says.
    Json::Value player;
    std::string error;
    ASSERT_TRUE(Json::Reader().parse(
        R"({"block": "gameplayer", "player": {"tag": "GPLA", "fields": {"Coins": 1500, "Level": 11,
            "NextElementId": 20, "Rubies": 5, "TutorialStep": 13, "XP": 20000}},
            "ownedExpansions": {}, "secondIds": {}, "thirdIds": {}, "bannedFromSocial": false,
            "bannedFromGame": false})",
        player));
    std::vector<std::uint8_t> bytes;
    ASSERT_TRUE(larktool::SaveBlockFromJson(player, bytes, error)) << error;
    // The temporary stream closes at the end of this statement, so the whole block is on disk
    // before the program starts.
    std::ofstream(documents + "/gameplayer", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // The braces clear every flag, so automatic sharing is the only option that can differ between
    // the two cases.
    game::GameOptions::Flags flags{};
    flags[game::GameOptions::kAutoShare] = sharing;
    ASSERT_TRUE(game::save::WriteBlockFile(documents + "/gameoptions", game::GameOptions::kRecordName,
                                           game::GameOptions::Encode(flags)));

    platform::FacebookPackageSettings facebook;
    facebook.serverUrl = server.servicesUrl();
    facebook.caFile = server.caFile();
    // The key store lies in the temporary folder, so no login is carried over from an earlier run.
    facebook.keyStorePath = documents + "/secure-items";
    facebook.presenter = platform::AutoPresenter("alice");
    const auto package = std::make_shared<platform::FacebookPackage>(facebook);
    // The package and the probe below are set process-wide, not for this run alone, so both are
    // cleared again after it.
    sociallib::SetFacebookPackage(package);
    vonder_setNetworkProbe([] { return true; });
    // The shell's Graph requests go through the test's package.
    app::PackageGraph graph([&package] { return package.get(); });
    app::ShellServices neighbours;
    neighbours.facebookGraph = &graph;

    // Declared outside the factory lambda, which only fills them, so that they live as long as the
    // run that uses them.
    std::unique_ptr<sociallib::ClientSocialLibrary> social;
    std::unique_ptr<app::ProgramOnlineLayer> layer;
    const std::string script = dir / "input.txt";
    std::ofstream(script) << "";
    const std::string frames = std::to_string(kFrames);
    const std::string shot = dir / "last.png";
    const std::string start = std::to_string(larktest::kRunStartMs);
    const std::string portal = server.servicesUrl();
    const int code = larktest::RunInProcess(
        {"--headless", "--frames", frames.c_str(), "--draw-every", "16", "--size", "960x640", "--screenshot",
         shot.c_str(), "--user-dir", user.c_str(), "--data", LARK_DATA_DIR, "--input", script.c_str(),
         "--start-time", start.c_str()},
        [&social, &layer, &portal] {
            auto made = std::make_unique<StoryGame>();
            Game::Services services;
            services.publishOpenGraph = [](const std::string& action, const std::string& type,
                                           const std::string& url) {
                app::PublishOpenGraphAction(action.c_str(), type.c_str(), url.c_str());
            };
            sociallib::ClientSNSInterface::Settings settings;
            settings.readFile = [](const char* name) {
                return larktest::ReadText(std::string(LARK_DATA_DIR) + "/" + name);
            };
            social = std::make_unique<sociallib::ClientSocialLibrary>(std::move(settings));
            services.social = social.get();
            services.isNetworkReachable = [] { return true; };
            services.tracking = larktest::RunTracking();
            // The layer takes a reference to the game. Moving the unique_ptr later leaves the
            // object where it is, so that reference stays good.
            layer = std::make_unique<app::ProgramOnlineLayer>(*made, *social);
            app::ProgramOnlineClient client;
            client.gamePortal = portal;
            // Has to come before WithServices, which is handed the services as the layer has
            // completed them.
            layer->AddTo(services, client);
            return larktest::WithServices(std::move(made), services);
        },
        neighbours);
    // The layer was built on the social library, so it goes first. All four clean-up steps precede
    // the ASSERT on the exit code, because a failing ASSERT returns at once and would skip them.
    layer.reset();
    social.reset();
    vonder_setNetworkProbe(nullptr);
    sociallib::SetFacebookPackage(nullptr);
    ASSERT_EQ(code, 0);
    EXPECT_TRUE(StoryGame::loginAsked) << "the own town did not show by frame " << kLoginFrame;
    EXPECT_EQ(StoryGame::gained, 12);

    Json::Value store;
    ASSERT_TRUE(server.control("GET", "/simnet/facebook/store", Json::Value(), &store));
    std::vector<Json::Value> actions;
    for (const Json::Value& post : store["posts"]) {
        // Only posts of kind "action" count; any other kind in the store affects neither case.
        if (post["kind"].asString() == "action") actions.push_back(post);
    }
    // The login and level checks above apply here too, so an empty list means that nothing was
    // published, not that nothing happened.
    if (!sharing) {
        EXPECT_TRUE(actions.empty()) << store.toStyledString();
    } else {
        // An ASSERT, since the lines below index both entries. The level-up comes 60 frames before
        // the unlock, so "reach" is expected first.
        ASSERT_EQ(actions.size(), 2u) << store.toStyledString();
        const std::string pages = portal + "/ios/1242/public/fb_og/";
        EXPECT_EQ(actions[0]["target"].asString(), "brindlemoor_iphone:reach") << actions[0].toStyledString();
        EXPECT_EQ(actions[0]["fields"]["level"].asString(),
                  pages + "bm_og_level.php?object_type=level&ov_locale=EN&lvl=12")
            << actions[0].toStyledString();
        EXPECT_EQ(actions[1]["target"].asString(), "brindlemoor_iphone:win") << actions[1].toStyledString();
        EXPECT_EQ(actions[1]["fields"]["trophy"].asString(),
                  pages + "bm_og_trophy.php?object_type=trophy&ov_locale=EN&name=STR_ACH_PIONEER")
            << actions[1].toStyledString();
    }
    EXPECT_TRUE(server.stop()) << server.errorOutput();
}

// The generator names the cases On and Off in place of the default 0 and 1.
INSTANTIATE_TEST_SUITE_P(Sharing, OpenGraphStoryRun, testing::Values(true, false),
                         [](const testing::TestParamInfo<bool>& param) {
                             return std::string(param.param ? "On" : "Off");
                         });

}  // namespace
