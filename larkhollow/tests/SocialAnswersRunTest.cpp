// What the system hands the application for the social networks, in a
// headless run of the program over the game's online layer and the social
// library, through the shell: a link opened into the game reaches the Sina
// Weibo adapter, which takes its own login's return address only while its
// login is asked for; the answer to the shell's open-graph post reaches the
// Facebook adapter, which finishes Facebook's open-graph request with it
// (done, or failed with the error's text) and leaves any other request alone.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/AppController.h"
#include "app/ShellCalls.h"
#include "app/ShellServices.h"
#include "game/application/Game.h"
#include "game/contracts/Session.h"
#include "game/onlinecore/SocialNetworks.h"
#include "larkhollow/OnlineLayer.h"
#include "larkhollow/tests/HeadlessRun.h"
#include "larkhollow/tests/OnlineLayerRun.h"
#include "lib/ovsociallib/src/SocialLibrary.h"
#include "lib/ovsociallib/src/adapters/sinaweibo/SinaWeiboiOSOVSocialLib.h"
#include "master_libs/Kesto/testing/TempDir.h"
#include "platform/social/FacebookPackage.h"

namespace {

using namespace sociallib;

constexpr int kLoginFrame = 20;
constexpr int kPostFrame = 120;
constexpr int kFrames = 140;
// The Sina Weibo login's return address with no server named.
constexpr const char* kReturn = "/simnet/sinaweibo/oauth2/default.html?code=7";

// The Graph answer the shell's post gets: the next of `answers` (result, error).
class ScriptedGraph : public app::SocialGraph {
public:
    void StartGraphRequest(const std::string&, const std::string& path,
                           const std::vector<std::pair<std::string, std::string>>&,
                           app::GraphCompletion completion) override {
        paths.push_back(path);
        const auto answer = answers.at(paths.size() - 1);
        completion(answer.first, answer.second);
    }
    std::vector<std::pair<std::string, std::string>> answers;
    std::vector<std::string> paths;
};

struct Finished {
    int state = -1;
    std::string text;
};

class AnswersGame : public Game {
public:
    void Frame() override {
        Game::Frame();
        ++frames;
        if (client == nullptr) return;
        app::AppController* shell = app::AppController::SharedInstance();
        if (frames == kLoginFrame) {
            beforeLogin = shell->HandleOpenURL(kReturn);
            // Facebook's return address carries the application's id in its scheme.
            facebookReturn =
                shell->HandleOpenURL(std::string("fb") + platform::FacebookPackageSettings::kDefaultAppId +
                                     "://authorize#access_token=7");
            otherApp = shell->HandleOpenURL("fb1://authorize#access_token=7");
            GetSession().socialNetworks.Login(game::kSocialSinaWeibo);
        }
        if (frames > kLoginFrame && !loginSeen &&
            client->isCurrentActiveRequest(CLIENT_SNS_SINA_WEIBO, SNS_REQUEST_TYPE_LOGIN)) {
            loginSeen = true;
            duringLogin = shell->HandleOpenURL(kReturn);
            foreign = shell->HandleOpenURL("https://elsewhere.example/oauth2/default.html?code=7");
            // The post's answer is not the login's.
            SNSRequestState* login = client->getCurrentActiveRequestState();
            const int state = login->m_state;
            app::PublishOpenGraphAction("reach", "level", "https://lark.example/level");
            loginLeft = login->m_state == state && !login->isFinished() && login->m_resultString.empty();
        }
        if (frames == kPostFrame) {
            for (Finished* finished : {&done, &failed}) {
                auto request = std::make_unique<SNSRequestState>(
                    CLIENT_SNS_FACEBOOK, &SNSWrapperBase::postOpenGraphAction,
                    SNS_REQUEST_TYPE_POST_OPEN_GRAPH_ACTION, 0, SNS_REQUEST_STATE_PROCESSING);
                SNSRequestState* held = request.get();
                client->pushFrontRequest(std::move(request));
                app::PublishOpenGraphAction("reach", "level", "https://lark.example/level");
                finished->state = held->m_state;
                finished->text = held->m_resultString;
                held->m_discard = true;
            }
        }
    }

    static inline ClientSNSInterface* client = nullptr;
    static inline int frames = 0;
    static inline bool beforeLogin = true, loginSeen = false, duringLogin = false, foreign = true,
                       loginLeft = false, facebookReturn = false, otherApp = true;
    static inline Finished done, failed;
};

TEST(SocialAnswersRun, OpenedLinksAndPostAnswersReachTheAdaptersTheyBelongTo) {
    const kesto_test::TempDir dir;
    const std::string user = dir / "user";
    // Sina Weibo's login screen is cancelled; the address comes while the login is asked for.
    SinaWeiboSettings weibo;
    weibo.presenter = [] {
        platform::SinaWeiboLoginDecision decision;
        decision.kind = platform::SinaWeiboLoginDecision::kCancel;
        return decision;
    };
    SetSinaWeiboSettings(std::move(weibo));
    ScriptedGraph graph;
    graph.answers = {
        {R"({"id":"41"})", ""}, {R"({"id":"42"})", ""}, {"", "The network connection was lost."}};
    std::unique_ptr<ClientSocialLibrary> social;
    const auto socialClient = [&social]() -> ClientSNSInterface* {
        return social != nullptr ? &social->Client() : nullptr;
    };
    app::AdapterOpenGraphResponses responses(socialClient);
    app::AdapterUrls facebook(CLIENT_SNS_FACEBOOK, socialClient);
    app::AdapterUrls sinaWeibo(CLIENT_SNS_SINA_WEIBO, socialClient);
    app::ShellServices neighbours;
    neighbours.facebook = &facebook;
    neighbours.facebookGraph = &graph;
    neighbours.facebookResponses = &responses;
    neighbours.sinaWeibo = &sinaWeibo;
    std::unique_ptr<app::ProgramOnlineLayer> layer;
    const std::string frames = std::to_string(kFrames);
    const int code = larktest::RunInProcess(
        {"--headless", "--frames", frames.c_str(), "--draw-every", "40", "--size", "480x320", "--user-dir",
         user.c_str(), "--data", LARK_DATA_DIR},
        [&social, &layer] {
            auto made = std::make_unique<AnswersGame>();
            Game::Services services;
            larktest::AddOnlineLayer(*made, services, social, layer);
            AnswersGame::client = &social->Client();
            return larktest::WithServices(std::move(made), services);
        },
        neighbours);
    layer.reset();
    AnswersGame::client = nullptr;
    social.reset();
    SetSinaWeiboSettings({});
    ASSERT_EQ(code, 0);

    EXPECT_FALSE(AnswersGame::beforeLogin) << "taken with no login asked for";
    EXPECT_TRUE(AnswersGame::facebookReturn) << "Facebook's return address was not taken";
    EXPECT_FALSE(AnswersGame::otherApp) << "another application's address was taken";
    ASSERT_TRUE(AnswersGame::loginSeen) << "Sina Weibo's login never became the active request";
    EXPECT_TRUE(AnswersGame::duringLogin) << "the login's return address was not taken";
    EXPECT_FALSE(AnswersGame::foreign) << "another address was taken";
    EXPECT_TRUE(AnswersGame::loginLeft) << "the post's answer finished Sina Weibo's login";
    ASSERT_EQ(graph.paths.size(), 3u);
    EXPECT_EQ(graph.paths[0], "/me/brindlemoor_iphone:reach");
    EXPECT_EQ(AnswersGame::done.state, SNS_REQUEST_STATE_SUCCESS);
    EXPECT_EQ(AnswersGame::failed.state, SNS_REQUEST_STATE_ERROR);
    EXPECT_NE(AnswersGame::failed.text.find("The network connection was lost."), std::string::npos)
        << AnswersGame::failed.text;
}

}  // namespace
