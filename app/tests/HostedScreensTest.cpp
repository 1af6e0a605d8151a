#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>

#include "app/CameraViewController.h"
#include "app/CommunityBridge.h"
#include "app/EAGLView.h"
#include "app/HostedScreens.h"
#include "app/MainThread.h"
#include "app/ShellCalls.h"
#include "app/testing/ShellFakes.h"
#include "platform/screens/ScreenHost.h"

namespace shell_test {
namespace {

using platform::HostedScreen;

// The neighbours the hosted screens' callers reach: the sound manager, the
// tracking client, the social network's graph requests and its adapter.
class SocialAndSound : public app::SoundManager,
                       public app::TrackingEvents,
                       public app::GameProgress,
                       public app::SocialGraph,
                       public app::OpenGraphResponses {
public:
    std::uint32_t GetMusicGroupMask() override { return 0x3; }
    std::uint32_t GetEffectGroupMask() override { return 0x30; }
    void SetSavedMasterGain(float gain) override { savedGain = gain; }
    float GetSavedMasterGain() override { return savedGain; }
    void AddEvent(int id, int value) override {
        events.push_back(std::to_string(id) + " " + std::to_string(value));
    }
    int GetTrackingLevelValue() override { return 17; }
    void StartGraphRequest(const std::string& method, const std::string& path,
                           const std::vector<std::pair<std::string, std::string>>& parameters,
                           app::GraphCompletion completion) override {
        std::string text = method + " " + path;
        for (const auto& p : parameters) text += " " + p.first + "=" + p.second;
        requests.push_back(text);
        pending = std::move(completion);
    }
    void OnOpenGraphResponse(const std::string& result, const std::string& error) override {
        responses.push_back(result + "|" + error);
    }
    float savedGain = -1.0f;
    std::vector<std::string> events;
    std::vector<std::string> requests;
    std::vector<std::string> responses;
    app::GraphCompletion pending;
};

class HostedScreensTest : public ShellFixture {
protected:
    void SetUp() override {
        ShellFixture::SetUp();
        neighbours.Install(services);
        hosted = std::make_unique<app::HostedScreens>(platform->Screens());
        services.welcomeScreen = nullptr;
        services.crossPromotion = nullptr;
        services.community = nullptr;
        hosted->InstallWhereMissing(services);
        services.sound = &social;
        services.tracking = &social;
        services.progress = &social;
        services.facebookGraph = &social;
        services.facebookResponses = &social;
    }
    void TearDown() override {
        controller.reset();
        hosted.reset();
        ShellFixture::TearDown();
    }
    platform::RecordedScreenHost& screens() { return platform->RecordedScreens(); }
    // Launch tells the cross-promotion screen its orientations; the tests start after that.
    void Launched() {
        Launch();
        screens().ClearEvents();
    }
    void Started() {
        LaunchAndStart();
        screens().ClearEvents();
    }
    // One display refresh as the host loop runs it.
    void Refresh() {
        app::MainQueue().RunPending();
        screens().Tick();
        controller->DrawView();
    }
    std::vector<std::string> ScreenEvents() {
        auto events = screens().Events();
        screens().ClearEvents();
        return events;
    }

    SocialAndSound social;
    std::unique_ptr<app::HostedScreens> hosted;
};

TEST_F(HostedScreensTest, WelcomeScreenPausesTheGameWhileUpAndResumesItWhenClosed) {
    Started();
    screens().SetLifetime(HostedScreen::Welcome, 2);
    app::InitWelcomeScreen();
    neighbours.languageIndex = 2;  // Spanish: the welcome screen gets the game's own index
    controller->StartShowWelcomeScreen();
    EXPECT_EQ(ScreenEvents(), (std::vector<std::string>{"note welcome: prepared for version 1.2.3a",
                                                        "open welcome: language 2, version 1.2.3a"}));
    controller->DrawView();
    EXPECT_TRUE(driver->GetState().welcomeOverlayPaused);
    EXPECT_EQ(Take(), (Log{"Pause"}));
    Refresh();  // still up
    EXPECT_EQ(Take(), Log{});
    Refresh();  // the player closes it
    EXPECT_FALSE(driver->GetState().welcomeOverlayPaused);
    EXPECT_EQ(Take(), (Log{"Resume", "Frame"}));
}

TEST_F(HostedScreensTest, CrossPromotionPausesMusicThenEffectsAndOpensWithTheMappedLanguage) {
    Started();
    neighbours.languageIndex = 4;  // German: cross-promotion index 2
    app::ShowCrossPromotion();
    EXPECT_EQ(Take(), (Log{"PauseGroup 3 0.000000", "PauseGroup 48 0.000000"}));
    EXPECT_EQ(ScreenEvents(),
              (std::vector<std::string>{"open cross-promotion: language 2, version 1.2.3a, game BRMR"}));
    controller->DrawView();
    EXPECT_TRUE(driver->GetState().crossPromoOverlayPaused);
    Refresh();
    EXPECT_FALSE(driver->GetState().crossPromoOverlayPaused);
    EXPECT_EQ(Take(), (Log{"Pause", "Resume", "Frame"}));
}

TEST_F(HostedScreensTest, HiddenBannerKeepsItsControllerSoRotationsStillReachIt) {
    Launched();
    controller->OnDeviceOrientationChanged(4);
    controller->HideBanner();  // no banner: nothing
    controller->ShowBanner(hosted.get(), 1, 2, 3, 4);
    EXPECT_TRUE(screens().IsOpen(HostedScreen::Banner));
    controller->HideBanner();
    EXPECT_FALSE(screens().IsOpen(HostedScreen::Banner));
    controller->OnDeviceOrientationChanged(3);
    EXPECT_EQ(ScreenEvents(),
              (std::vector<std::string>{"note community: orientation 4",
                                        "open banner: 1 BRMR 2 3 4, orientation 4", "close banner",
                                        "note banner: orientation 3", "note community: orientation 3"}));
}

TEST_F(HostedScreensTest, LimitationScreensSetTheFlagWhileUpAndTouchesDoNotReachTheGame) {
    Started();
    const struct {
        void (*show)();
        const char* opened;
    } cases[] = {
        {app::ShowLimitationsScreens, "open limitation: limitations"},
        {app::ShowCoppaLimitationDateScreen, "open limitation: age gate: date"},
        {app::ShowCoppaLimitationEmailScreen, "open limitation: age gate: parent's e-mail"},
        {app::ShowCoppaLimitationCongratulationScreen, "open limitation: age gate: congratulation, later"},
    };
    for (const auto& c : cases) {
        c.show();
        EXPECT_TRUE(controller->IsInLimitation()) << c.opened;
        EXPECT_EQ(screens().Events().front(), c.opened);
        controller->GetView()->TouchesBegan({app::Touch{1, 10.0f, 10.0f, app::TouchPhase::Began}});
        screens().Dismiss(HostedScreen::Limitation);
        EXPECT_FALSE(controller->IsInLimitation()) << c.opened;
        screens().ClearEvents();
    }
    EXPECT_EQ(Take(), Log{});
    controller->GetView()->TouchesBegan({app::Touch{1, 10.0f, 10.0f, app::TouchPhase::Began}});
    EXPECT_EQ(Take().size(), 1u);
}

// Native limitation screens that record the delegate's requests and work
// its flags as a screen would.
class RecordedLimitationScreens : public app::LimitationScreens {
public:
    void SetShellFlags(ShellFlags given) override { flags = std::move(given); }
    void ShowLimitationScreens() override { calls.push_back("limitations"); }
    void ShowIAPLimitationScreen() override { calls.push_back("purchase notice"); }
    void ShowCoppaLimitationDateScreen() override { calls.push_back("age"); }
    void ShowCoppaLimitationEmailScreen() override { calls.push_back("e-mail"); }
    void ShowCoppaLimitationCongratulationParentsScreen() override { calls.push_back("result 6"); }
    void ShowCoppaLimitationCongratulationScreenLater() override { calls.push_back("result 2"); }
    void Advance(double seconds) override { advanced += seconds; }
    bool HasScreens() const override { return false; }
    void Draw(platform::OverlayPainter&, platform::Size) override {}
    bool Press(const std::string&) override { return false; }
    bool Type(const std::string&) override { return false; }
    bool Touch(float, float, bool) override { return false; }
    void SetScripted(bool) override {}
    ShellFlags flags;
    std::vector<std::string> calls;
    double advanced = 0.0;
};

TEST_F(HostedScreensTest, NativeLimitationScreensTakeTheRequestsAndWorkTheShellsFlags) {
    RecordedLimitationScreens native;
    services.limitationScreens = &native;
    Started();
    ASSERT_TRUE(native.flags.setInLimitation && native.flags.setRenderDisabled &&
                native.flags.isInLimitation);
    app::ShowLimitationsScreens();
    app::ShowCoppaLimitationDateScreen();
    app::ShowCoppaLimitationEmailScreen();
    app::ShowCoppaLimitationCongratulationScreen();
    controller->ShowIAPLimitationScreen();
    controller->ShowCoppaLimitationCongratulationParentsScreen();
    EXPECT_EQ(native.calls, (std::vector<std::string>{"limitations", "age", "e-mail", "result 2",
                                                      "purchase notice", "result 6"}));
    EXPECT_EQ(ScreenEvents(), std::vector<std::string>{}) << "no recorded stand-in";
    // A screen's limitation flag keeps touches from the game.
    native.flags.setInLimitation(true);
    EXPECT_TRUE(native.flags.isInLimitation());
    controller->GetView()->TouchesBegan({app::Touch{1, 10.0f, 10.0f, app::TouchPhase::Began}});
    EXPECT_EQ(Take(), Log{});
    native.flags.setInLimitation(false);
    controller->GetView()->TouchesBegan({app::Touch{1, 10.0f, 10.0f, app::TouchPhase::Began}});
    EXPECT_EQ(Take().size(), 1u);
    // The render flag stops the game's frames; the screens' clock goes on.
    native.flags.setRenderDisabled(true);
    const double before = native.advanced;
    Refresh();
    EXPECT_EQ(Take(), Log{});
    EXPECT_NEAR(native.advanced - before, 1.0 / 60.0, 1e-9);
    native.flags.setRenderDisabled(false);
    Refresh();
    EXPECT_EQ(Take(), (Log{"Frame"}));
}

TEST_F(HostedScreensTest, TheWelcomeBackIsAskedForOncePerRunWhenItShows) {
    Started();
    neighbours.welcomeBackAnswer = 0;
    app::RequestWelcomeBack();
    neighbours.welcomeBackAnswer = 1;
    app::RequestWelcomeBack();
    app::RequestWelcomeBack();
    EXPECT_EQ(Take(), (Log{"ShowWelcomeBack", "ShowWelcomeBack"}));
    EXPECT_TRUE(driver->GetState().welcomeBackShown);
}

TEST_F(HostedScreensTest, CameraOpensOnceFromAnotherThreadMutedAndTheSoundComesBackWhenThePlayerLeaves) {
    Launched();
    neighbours.masterGain = 0.8f;
    const std::uint8_t image[5] = {1, 2, 3, 4, 5};
    std::atomic<bool> returned{false};
    std::thread caller([&] {
        app::OpenCameraView(image, sizeof(image));
        returned = true;
    });
    // The caller waits until the main loop has opened the view.
    while (!returned) {
        app::MainQueue().RunPending();
        std::this_thread::yield();
    }
    caller.join();
    ASSERT_TRUE(app::IsCameraViewOpen());
    EXPECT_EQ(controller->GetCameraViewController()->InterfaceFile(), "Photos");
    EXPECT_EQ(controller->GetCameraViewController()->OverlayImage(),
              std::vector<std::uint8_t>(image, image + 5));
    EXPECT_FLOAT_EQ(social.savedGain, 0.8f);
    EXPECT_EQ(Take(), (Log{"SetMasterGain 0.000000 0.000000"}));

    app::OpenCameraView(image, 2);  // one is open: nothing
    EXPECT_EQ(ScreenEvents(), (std::vector<std::string>{"open camera: Photos, overlay image of 5 bytes"}));

    social.savedGain = 3.5f;  // restored within 0..2
    screens().Dismiss(HostedScreen::Camera);
    EXPECT_FALSE(app::IsCameraViewOpen());
    EXPECT_EQ(Take(), (Log{"SetMasterGain 2.000000 0.000000"}));
    controller->KillCameraView();  // none open: nothing
    EXPECT_EQ(Take(), Log{});

    screens().SetHasCamera(false);
    app::OpenCameraView(image, 5);
    EXPECT_FALSE(app::IsCameraViewOpen());
}

TEST_F(HostedScreensTest, OpenGraphPostTracksTheLevelOnlyOnSuccessAndAlwaysAnswersTheAdapter) {
    Launched();
    app::PublishOpenGraphAction("cook", "", "https://o.example/1");
    app::PublishOpenGraphAction(nullptr, "pie", "https://o.example/1");
    EXPECT_TRUE(social.requests.empty());

    app::PublishOpenGraphAction("cook", "pie", "https://o.example/1");
    ASSERT_EQ(social.requests,
              (std::vector<std::string>{"POST /me/brindlemoor_iphone:cook pie=https://o.example/1"}));
    social.pending("{\"id\":\"9\"}", "");
    EXPECT_EQ(social.events, (std::vector<std::string>{"51813 17"}));

    app::PublishOpenGraphAction("grow", "tree", "https://o.example/2");
    social.pending("", "denied");
    EXPECT_EQ(social.events.size(), 1u);
    EXPECT_EQ(social.responses, (std::vector<std::string>{"{\"id\":\"9\"}|", "|denied"}));
}

TEST_F(HostedScreensTest, CrossPromotionActionsAndTheSupportPage) {
    Launched();
    neighbours.languageIndex = 5;  // Brazilian: cross-promotion index 8
    app::SendIGPTracking(12);
    EXPECT_EQ(Take(), (Log{"SendAction 8 1.2.3a BRMR 12"}));

    std::string hashed;
    ASSERT_TRUE(app::Md5Hex(app::GetMacAddressCString(), hashed));
    const struct {
        const char* link;
        bool opened;
    } cases[] = {{"https://support.example/redir/?from=BRMR&op=IPHO&ctg=SUPPORT", true},
                 {"http://support.example/", false},
                 {"javascript:alert(1)", false},
                 {"", false}};
    for (const auto& c : cases) {
        device.opened.clear();
        neighbours.supportUrl = c.link;
        app::OpenSupportPage();
        EXPECT_EQ(Take(), (Log{"BuildSupportUrl BRMR " + hashed})) << c.link;
        EXPECT_EQ(device.opened.size(), c.opened ? 1u : 0u) << c.link;
    }
    services.online = nullptr;
    app::OpenSupportPage();
    EXPECT_EQ(Take(), Log{});
}

// The community screen, opened from another thread and closed by the
// player, delivers the saved login once and offers the welcome-back view.
class Accounts : public app::CommunityAccounts {
public:
    int GetSavedLogin(std::string& user, std::string& password) override {
        user = "ann";
        password = "secret";
        return 1;
    }
};

TEST_F(HostedScreensTest, CommunityOpenedFromAnotherThreadDeliversTheLoginOnceWhenClosed) {
    Accounts accounts;
    app::CommunityBridge bridge(shell, services, driver->GetState(), folders.documents + "/", hosted.get(),
                                &accounts);
    services.screens = &bridge;
    Started();
    std::memcpy(shell.pushDeviceToken, "abcd", 5);
    int logins = 0;
    bridge.SetCommunityLoginCallback([&](bool found, const std::string& user, const std::string& password) {
        ++logins;
        EXPECT_TRUE(found);
        EXPECT_EQ(user, "ann");
        EXPECT_EQ(password, "secret");
    });
    screens().SetLifetime(HostedScreen::Community, 2);

    std::atomic<bool> returned{false};
    std::thread caller([&] {
        app::StartOVLive(3, 1.0f, 2.0f);
        returned = true;
        app::LogoutOVLive();
    });
    while (!returned) {
        app::MainQueue().RunPending();
        std::this_thread::yield();
    }
    caller.join();
    EXPECT_TRUE(driver->GetState().communityOverlayActive);
    Refresh();  // runs the logout; the screen is still up: nothing drawn
    Refresh();  // closed: the login is delivered, nothing drawn
    Refresh();
    EXPECT_EQ(logins, 1);
    EXPECT_TRUE(driver->GetState().welcomeBackShown);
    EXPECT_EQ(Take(), (Log{"Frame"}));
    const auto events = ScreenEvents();
    ASSERT_EQ(events.size(), 5u);
    EXPECT_EQ(events[0],
              "open community: language 0, game BRMR 1.2.3 (game-id), trophies [], with push token, "
              "orientation 3");
    EXPECT_EQ(events[1], "note community: logout");
    EXPECT_EQ(events[2], "closed by player community");
    EXPECT_EQ(events[3], "open welcome back: language 0, game BRMR 1.2.3 (game-id), orientation 3");
    EXPECT_EQ(events[4], "closed by player welcome back");
    for (const auto& e : events) EXPECT_EQ(e.find("abcd"), std::string::npos) << e;
}

TEST(MainThreadQueueTest, WaitingCallersAreReleasedWhenTheLoopStops) {
    app::MainThreadQueue queue;
    queue.BindToCurrentThread();
    int ranHere = 0;
    EXPECT_TRUE(queue.PostAndWait([&] { ++ranHere; }));  // the main thread runs it at once
    EXPECT_EQ(ranHere, 1);

    std::atomic<int> ran{0};
    std::atomic<bool> answer{true};
    std::thread waiter([&] { answer = queue.PostAndWait([&] { ++ran; }); });
    std::thread poster([&] { queue.Post([&] { ++ran; }); });
    poster.join();
    // Let the waiter queue its work, then end the loop without running it.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    queue.Stop();
    waiter.join();
    EXPECT_EQ(ran, 0);
    EXPECT_FALSE(answer);
    // A stopped loop takes no work.
    std::thread late([&] { answer = queue.PostAndWait([&] { ++ran; }); });
    late.join();
    EXPECT_FALSE(answer);
    EXPECT_EQ(ran, 0);
}

}  // namespace
}  // namespace shell_test
