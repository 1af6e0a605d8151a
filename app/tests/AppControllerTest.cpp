/*
 * Drives the application controller through launch, rotation, notifications, life cycle changes,
 * push registration and opened links, with fakes in place of the device and the neighbouring
 * services. The controller writes what it learns into a shared ShellState, while the fakes append
 * each call they receive to one shared log, so a test checks both the resulting state and the
 * order of calls. Device answers and neighbours have to be in place before DidFinishLaunching,
 * which reads them. Tests about alerts swap in a platform that records alert texts, and several
 * cases build a separate state, driver and controller to begin from nothing.
 */
#include <gtest/gtest.h>
#include <json/json.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "app/AppController.h"
#include "app/EAGLView.h"
#include "app/testing/ShellFakes.h"
#include "master_libs/Kesto/System.h"

namespace shell_test {
namespace {

using ::testing::ElementsAre;
using AppControllerTest = ShellFixture;

// Parses the half-open range from the first character to one past the last. A malformed text fails
// the test without stopping it, and the value is returned as the reader left it.
Json::Value Parse(const std::string& text) {
    Json::Value value;
    Json::CharReaderBuilder builder;
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    std::string errors;
    EXPECT_TRUE(reader->parse(text.data(), text.data() + text.size(), &value, &errors)) << text;
    return value;
}

// Records the alerts the platform shows.
class AlertPlatform : public app::HeadlessPlatform {
public:
    using HeadlessPlatform::HeadlessPlatform;
    // Flattens each alert to one line, with the cancel button before the others: "Larkhollow",
    // "Try it", "Later" and {"Show"} become "Larkhollow | Try it | Later | Show". The base class
    // still handles the alert and supplies the id, which the controller compares when a button is
    // clicked.
    int ShowAlert(const std::string& title, const std::string& message, const std::string& cancel,
                  const std::vector<std::string>& others) override {
        std::string text = title + " | " + message + " | " + cancel;
        for (const std::string& other : others) text += " | " + other;
        alerts.push_back(text);
        return HeadlessPlatform::ShowAlert(title, message, cancel, others);
    }
    std::vector<std::string> alerts;
};

class AppControllerAlertTest : public ShellFixture {
protected:
    // The base fixture has already built a driver and a controller on its own platform. Both are
    // dropped and rebuilt on the recording platform, the driver first because the controller is
    // constructed with it. The launch happens here, so the log is cleared at the end and each test
    // sees just its own calls.
    void SetUp() override {
        ShellFixture::SetUp();
        controller.reset();
        driver.reset();
        alertPlatform = std::make_unique<AlertPlatform>(folders, 64, 48);
        driver = std::make_unique<app::FrameDriver>(*alertPlatform, services, shell,
                                                    [this] { return std::make_unique<RecordingApp>(log); });
        controller = std::make_unique<app::AppController>(*alertPlatform, services, shell, *driver);
        neighbours.Install(services);
        controller->DidFinishLaunching(app::LaunchOptions());
        alertPlatform->SetActive(true);
        log->clear();
    }
    // The platform goes after the base class has torn down, because the driver and the controller
    // were built on it.
    void TearDown() override {
        ShellFixture::TearDown();
        alertPlatform.reset();
    }
    std::unique_ptr<AlertPlatform> alertPlatform;
};

TEST_F(AppControllerAlertTest, LowStorageShowsOneWarningAndNothingElseRuns) {
    // Relaunch on a device with one byte less than 40 MiB free.
    controller.reset();
    alertPlatform->alerts.clear();
    device.freeBytes = app::kRequiredFreeStorage - 1;
    // A second state, driver and controller keep the refused launch apart from the fixture's
    // state, which the launch in SetUp has already filled.
    app::ShellState refusedState;
    app::FrameDriver refusedDriver(*alertPlatform, services, refusedState, [] { return nullptr; });
    app::AppController refused(*alertPlatform, services, refusedState, refusedDriver);
    log->clear();
    // A refused launch still returns true. The refusal shows in hasEnoughSpace and in the missing
    // window, display link and view.
    EXPECT_TRUE(refused.DidFinishLaunching(app::LaunchOptions()));
    EXPECT_THAT(alertPlatform->alerts, ElementsAre("Warning | Not enough space to run the game. | OK"));
    EXPECT_FALSE(refusedState.hasEnoughSpace);
    EXPECT_FALSE(refused.HasWindow());
    EXPECT_FALSE(refused.HasDisplayLink());
    EXPECT_EQ(refused.GetView(), nullptr);
    EXPECT_TRUE(log->empty()) << "no neighbour hears of a refused launch";
    // After an accepted launch orientation 4 would be stored; here the state keeps its starting
    // value of 3.
    refused.OnDeviceOrientationChanged(4);
    EXPECT_EQ(refusedState.deviceOrientation, 3);
    // Free space is asked for the documents folder, with a slash at the end of the path.
    EXPECT_EQ(device.askedPath, folders.documents + "/");
}

TEST_F(AppControllerTest, LaunchRecordsTheDeviceAndStartsTheDisplayLink) {
    // Set before the launch, since DidFinishLaunching derives the tablet and version flags from
    // these answers.
    device.model = "iPad3,1";
    device.version = "5.1";
    neighbours.Install(services);
    controller->DidFinishLaunching(app::LaunchOptions());
    EXPECT_TRUE(shell.hasEnoughSpace);
    EXPECT_EQ(shell.deviceModel, "iPad3,1");
    EXPECT_TRUE(shell.isTablet);
    EXPECT_EQ(app::GetIGPCode(shell), "BRMI");
    EXPECT_TRUE(shell.osAtLeast3_2);
    EXPECT_TRUE(shell.osAtLeast5);
    EXPECT_TRUE(app::IsOsAtLeast5());
    EXPECT_TRUE(shell.multitaskingSupported);
    EXPECT_FALSE(shell.launchedFromNotification);
    EXPECT_TRUE(controller->HasWindow());
    EXPECT_TRUE(controller->HasDisplayLink());
    ASSERT_NE(controller->GetView(), nullptr);
    EXPECT_EQ(controller->GetView()->GetBoundsWidth(), 64.0f);
    // The driver draws into the same view that the controller hands out, not into a layer of its
    // own.
    EXPECT_EQ(driver->GetState().drawableLayer, controller->GetView());
    EXPECT_EQ(app::AppController::SharedInstance(), controller.get());
    EXPECT_THAT(Take(), ElementsAre("SetSupportedOrientations 2"));
    // The shared instance and the argument-free IsOsAtLeast5 both depend on a living controller:
    // destroying it gives null and false, even though the device still reports 5.1.
    controller.reset();
    EXPECT_EQ(app::AppController::SharedInstance(), nullptr);
    EXPECT_FALSE(app::IsOsAtLeast5());
}

// Taken alone, the device's answers would give a tablet with a version of at least 5 in every row.
// The rows with other results therefore show that the host's values win: {17, 0} is no tablet in
// spite of the iPad model, and {4, 1} is below 5 in spite of the text 6.1.0.
TEST_F(AppControllerTest, TheHostsSystemVersionAndIdiomOutweighTheDevicesAnswers) {
    const struct {
        int version;
        int idiom;
        bool tablet;
        bool atLeast5;
    } cases[] = {{4, 1, true, false}, {17, 0, false, true}, {5, 1, true, true}, {4, 0, false, false}};
    device.model = "iPad3,1";
    device.version = "6.1.0-18-amd64";
    neighbours.Install(services);
    for (const auto& c : cases) {
        // The old controller has to go before the state it works on is replaced. The fresh
        // ShellState keeps one row's flags from leaking into the next.
        controller.reset();
        shell = app::ShellState();
        shell.systemMajorVersion = c.version;
        shell.interfaceIdiom = c.idiom;
        controller = std::make_unique<app::AppController>(*platform, services, shell, *driver);
        controller->DidFinishLaunching(app::LaunchOptions());
        EXPECT_EQ(shell.isTablet, c.tablet) << c.version << " " << c.idiom;
        EXPECT_EQ(shell.osAtLeast5, c.atLeast5) << c.version << " " << c.idiom;
        EXPECT_EQ(app::GetSystemVersion(), "6.1.0-18-amd64") << "the device keeps its own text";
    }
}

TEST_F(AppControllerTest, SystemVersionSetsTheVersionFlags) {
    // The major number decides first and the minor one counts only within 3: "3.1" misses 3.2,
    // "4.0" passes it and "12" needs no minor part. A bare "3" counts as below 3.2, a suffix such
    // as "-18-amd64" is ignored, and text without a number gives false for both flags.
    const struct {
        const char* version;
        bool atLeast3_2;
        bool atLeast5;
    } cases[] = {
        {"3.1", false, false}, {"3.2", true, false},           {"4.0", true, false},
        {"5.1", true, true},   {"6.1.0-18-amd64", true, true}, {"12", true, true},
        {"3", false, false},   {"x.y", false, false},          {"", false, false},
    };
    for (const auto& c : cases) {
        // Both start as true, so an expected false proves that the function writes its outputs
        // even for empty or unreadable text.
        bool atLeast3_2 = true, atLeast5 = true;
        app::ParseSystemVersion(c.version, atLeast3_2, atLeast5);
        EXPECT_EQ(atLeast3_2, c.atLeast3_2) << c.version;
        EXPECT_EQ(atLeast5, c.atLeast5) << c.version;
    }
}

TEST_F(AppControllerTest, OnlyLandscapeOrientationsAreKept) {
    neighbours.Install(services);
    Launch();
    controller->SetBannerController(&neighbours);
    log->clear();
    // DidRotate drops these values entirely: the state stays at 3 and neither the banner nor the
    // community screens are told.
    for (int ignored : {1, 2, 5, 6}) controller->DidRotate(ignored);
    EXPECT_EQ(shell.deviceOrientation, 3);
    EXPECT_TRUE(log->empty());
    // A kept orientation is stored, then passed to the banner and after it to the community
    // screens. The later change to 1 leaves the state at 4 and skips the banner, yet the community
    // screens still receive the raw value.
    controller->OnDeviceOrientationChanged(4);
    EXPECT_EQ(shell.deviceOrientation, 4);
    // The community screens observe every change once launch registered them.
    controller->OnDeviceOrientationChanged(1);
    EXPECT_EQ(shell.deviceOrientation, 4);
    EXPECT_THAT(Take(),
                ElementsAre("SetBannerOrientation 4", "community DidRotate 4", "community DidRotate 1"));
}

TEST_F(AppControllerTest, LaunchOptionsTellHowTheApplicationWasLaunched) {
    // Any notification in the options marks the launch as coming from one, even when its kind
    // cannot be read, as with the number 7, which gives -1. A remote push is kind 6, unless its
    // type is "igpcode": that gives kind 5 and arms the promotion link at once, without an alert
    // to ask first.
    const struct {
        const char* local;
        const char* remote;
        int type;
        bool promo;
    } cases[] = {
        {R"({"pushnotification":"dailylottery"})", nullptr, 2, false},
        {R"({"pushnotification":7})", nullptr, -1, false},
        {nullptr, R"({"aps":{"alert":{"body":"hi"}}})", 6, false},
        {nullptr, R"({"type":"igpcode","igpcode":"ABCD"})", 5, true},
    };
    for (const auto& c : cases) {
        app::ShellState state;
        app::FrameDriver frames(*platform, services, state, [] { return nullptr; });
        app::AppController delegate(*platform, services, state, frames);
        // The options hold pointers to these two values, so they are declared outside the if
        // blocks and stay alive until the launch has returned.
        Json::Value local, remote;
        app::LaunchOptions options;
        if (c.local != nullptr) {
            local = Parse(c.local);
            options.localNotification = &local;
        }
        if (c.remote != nullptr) {
            remote = Parse(c.remote);
            options.remoteNotification = &remote;
        }
        delegate.DidFinishLaunching(options);
        const std::string which = c.local != nullptr ? c.local : c.remote;
        EXPECT_TRUE(state.launchedFromNotification) << which;
        EXPECT_EQ(state.notificationType, c.type) << which;
        EXPECT_EQ(state.openPromoOnNextFrame, c.promo) << which;
        EXPECT_EQ(state.promoCategory, c.promo ? "PUSH_R" : "") << which;
        EXPECT_EQ(state.promoGameCode, c.promo ? "ABCD" : "") << which;
    }
}

TEST_F(AppControllerTest, NotificationKindsFollowTheUserInfoText) {
    // Four texts are known. Unknown text, a value that is not a string, a missing key and an empty
    // object all end in -1, so a caller needs no check of its own before asking.
    const struct {
        const char* userInfo;
        int type;
    } cases[] = {
        {R"({"pushnotification":"readytocollect"})", 0},
        {R"({"pushnotification":"dailylottery"})", 2},
        {R"({"pushnotification":"comeback"})", 4},
        {R"({"pushnotification":"pets"})", 7},
        {R"({"pushnotification":"unknown"})", -1},
        {R"({"pushnotification":4})", -1},
        {R"({"other":"pets"})", -1},
        {R"({})", -1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(app::AppController::GetNotificationType(Parse(c.userInfo), "pushnotification"), c.type)
            << c.userInfo;
    }
}

TEST_F(AppControllerTest, LocalNotificationCountsOnlyWhileInactive) {
    Launch();
    // A known starting kind lets the first half show that a notification received while active
    // changes nothing. The same payload then sets kind 7 once the platform is inactive.
    shell.notificationType = 0;
    controller->DidReceiveLocalNotification(Parse(R"({"pushnotification":"pets"})"));
    EXPECT_EQ(shell.notificationType, 0);
    EXPECT_FALSE(shell.notificationWhileInactive);
    platform->SetActive(false);
    controller->DidReceiveLocalNotification(Parse(R"({"pushnotification":"pets"})"));
    EXPECT_EQ(shell.notificationType, 7);
    EXPECT_TRUE(shell.notificationWhileInactive);
}

TEST_F(AppControllerAlertTest, CrossPromotionPushAsksAndButtonOneArmsTheLink) {
    const std::string payload = R"({"type":"igpcode","igpcode":"ZZZZ","button_ignore":"Later",)"
                                R"("aps":{"alert":{"body":"Try it","action-loc-key":"Show"}}})";
    // Even a verbose log shows the outside text by its size only.
    const kesto::LogLevel threshold = kesto::GetLogThreshold();
    // The threshold is global to the process, so the old one is saved above and put back as soon
    // as the output is captured.
    kesto::SetLogThreshold(kesto::LogLevel::kDebug);
    testing::internal::CaptureStderr();
    controller->DidReceiveRemoteNotification(Parse(payload));
    const std::string printed = testing::internal::GetCapturedStderr();
    kesto::SetLogThreshold(threshold);
    // The first check proves that the log line was printed at all; without it the two searches for
    // payload text would also pass on empty output.
    EXPECT_NE(printed.find("Notification Received"), std::string::npos) << printed;
    EXPECT_EQ(printed.find("button_ignore"), std::string::npos) << printed;
    EXPECT_EQ(printed.find("ZZZZ"), std::string::npos) << printed;
    EXPECT_EQ(shell.notificationType, 5);
    EXPECT_EQ(shell.promoCategory, "PUSH");
    EXPECT_EQ(shell.promoGameCode, "ZZZZ");
    // The alert's body becomes the message, button_ignore the cancel button and action-loc-key the
    // second button, which is button 1.
    EXPECT_THAT(alertPlatform->alerts, ElementsAre("Larkhollow | Try it | Later | Show"));
    EXPECT_NE(shell.pushAlert, 0);

    // Button 0 is the cancel button and arms nothing. It does not forget the alert either, since
    // button 1 of the same id still works two clicks later.
    controller->AlertClicked(shell.pushAlert, 0);
    EXPECT_FALSE(shell.openPromoOnNextFrame);
    controller->AlertClicked(shell.pushAlert + 1, 1);
    EXPECT_FALSE(shell.openPromoOnNextFrame) << "another alert's button opens nothing";
    controller->AlertClicked(shell.pushAlert, 1);
    EXPECT_TRUE(shell.openPromoOnNextFrame);

    // The same push while inactive: PUSH_R, kind 5 (not 6); missing buttons give "ok".
    alertPlatform->SetActive(false);
    controller->DidReceiveRemoteNotification(
        Parse(R"({"type":"igpcode","igpcode":"Y","aps":{"alert":{"body":"B"}}})"));
    EXPECT_EQ(shell.promoCategory, "PUSH_R");
    EXPECT_EQ(shell.notificationType, 5);
    EXPECT_TRUE(shell.notificationWhileInactive);
    EXPECT_EQ(alertPlatform->alerts.back(), "Larkhollow | B | ok");
}

TEST_F(AppControllerAlertTest, OtherPushesShowTheGenericAlertOrNothing) {
    // A type of "play" stays silent. Without a type, or with one like "news", the body is shown
    // with button_ok, or "ok" when that is missing. An "igpcode" push that has no alert body falls
    // into this group as well and shows an empty message instead of the promotion question.
    const struct {
        const char* payload;
        const char* alert;  // null: no alert
    } cases[] = {
        {R"({"type":"play","aps":{"alert":{"body":"x"}}})", nullptr},
        {R"({"aps":{"alert":{"body":"Hello"}},"button_ok":"Fine"})", "Larkhollow | Hello | Fine"},
        {R"({"type":"news","aps":{"alert":{"body":"News"}}})", "Larkhollow | News | ok"},
        {R"({"type":"igpcode","igpcode":"Q"})", "Larkhollow |  | ok"},
    };
    for (const auto& c : cases) {
        alertPlatform->alerts.clear();
        // These alerts leave pushAlert as it was, so a click on one of them is not taken for the
        // answer to a promotion alert.
        const int before = shell.pushAlert;
        controller->DidReceiveRemoteNotification(Parse(c.payload));
        if (c.alert == nullptr) {
            EXPECT_TRUE(alertPlatform->alerts.empty()) << c.payload;
        } else {
            EXPECT_THAT(alertPlatform->alerts, ElementsAre(c.alert)) << c.payload;
        }
        EXPECT_EQ(shell.pushAlert, before) << c.payload;
        EXPECT_EQ(shell.notificationType, 0) << "an active application keeps the kind: " << c.payload;
    }
}

// Take hands over the log and empties it, so each list below holds just the calls since the
// previous one. The order within a list matters: output is suspended before the application pauses
// and resumed before it resumes, and the state is saved before the application hears that it
// enters the background.
TEST_F(AppControllerTest, LifeCycleReachesTheApplicationAndTheNeighbours) {
    neighbours.Install(services);
    LaunchAndStart();
    controller->WillResignActive();
    controller->DidBecomeActive();
    EXPECT_THAT(Take(), ElementsAre("SuspendOutput", "Pause", "ResumeOutput", "Resume"));

    controller->DidEnterBackground();
    EXPECT_THAT(Take(), ElementsAre("SaveState", "OnEnterBackground", "Pause", "ReloadOVive"));
    controller->WillEnterForeground();
    EXPECT_THAT(Take(), ElementsAre("OnEnterForeground", "StopRefresh", "SendLaunch 0 1.2.3a BRMR 1"));

    // Coming back to the foreground does not resume by itself; output and application resume when
    // the application becomes active. Hiding then pauses the application without suspending
    // output.
    controller->DidBecomeActive();
    controller->WillHide();
    controller->DidReceiveMemoryWarning();
    controller->WillTerminate();
    EXPECT_THAT(Take(), ElementsAre("ResumeOutput", "Resume", "Pause", "OnMemoryWarning", "OnTerminate"));
}

TEST_F(AppControllerTest, BackgroundAndForegroundReachTheTrackingClient) {
    struct Tracking : app::TrackingEvents {
        void AddEvent(int, int) override {}
        void OnEnterBackground() override { calls.push_back("background"); }
        void OnEnterForeground() override { calls.push_back("foreground"); }
        std::vector<std::string> calls;
    } tracking;
    neighbours.Install(services);
    // The services borrow this pointer to a local object, which is why it is cleared at the end,
    // before the object goes out of scope ahead of the fixture's tear-down.
    services.tracking = &tracking;
    LaunchAndStart();
    controller->DidEnterBackground();
    controller->WillEnterForeground();
    EXPECT_THAT(tracking.calls, ElementsAre("background", "foreground"));
    services.tracking = nullptr;
}

TEST_F(AppControllerTest, NoConnectionWhileTheCrossPromotionIsUpQueuesAPopup) {
    neighbours.Install(services);
    LaunchAndStart();
    neighbours.inCrossPromotion = true;
    // One frame is drawn with the cross promotion up before the connection is lost, and the calls
    // of that frame are cleared from the log.
    controller->DrawView();
    log->clear();
    device.reachable = false;
    controller->DidBecomeActive();
    // Just the first entry is compared, so the popup has to be queued ahead of whatever else
    // becoming active does.
    EXPECT_EQ(Take().front(),
              "AddPopup text of STR_ERROR_NO_INTERNET | (none) | text of STR_BUT_OK | exclusive");
    device.reachable = true;
    controller->DidBecomeActive();
    // With the connection back no popup appears. Because the cross promotion is still up, a Pause
    // comes between ResumeOutput and Resume, which the plain life cycle does not have.
    EXPECT_THAT(Take(), ElementsAre("ResumeOutput", "Pause", "Resume"));
}

TEST_F(AppControllerTest, PushRegistrationKeepsTheTokenAsHex) {
    neighbours.Install(services);
    LaunchAndStart();
    controller->DidRegisterForRemoteNotifications({0x00, 0x1f, 0xa0, 0xff});
    // Each byte gives two digits, so 0x00 at the front must survive as "00" and four bytes make
    // eight characters.
    EXPECT_STREQ(shell.pushDeviceToken, "001fa0ff");
    EXPECT_EQ(shell.deviceIdText.size(), 17u);
    EXPECT_THAT(Take(),
                ElementsAre("RegisterAPNS", "SetChangeFlag(false)", "SetRegisteredForPushNotification YES"));

    // A token too long for the buffer keeps the whole bytes that fit.
    controller->DidRegisterForRemoteNotifications(std::vector<std::uint8_t>(100, 0xab));
    // All 100 bytes would need 200 digits. The 126 kept are 63 whole bytes, so the cut does not
    // split a byte, and strlen finds the terminator right after them.
    EXPECT_EQ(std::strlen(shell.pushDeviceToken), 126u);
    log->clear();

    // A failed registration and a deliberate one undone report the same NO to the neighbours.
    controller->DidFailToRegisterForRemoteNotifications("no service");
    controller->UnregisterFromPushNotifications();
    EXPECT_THAT(Take(),
                ElementsAre("SetRegisteredForPushNotification NO", "SetRegisteredForPushNotification NO"));

    // This device has no push service: asking gives a failure event.
    controller->RegisterForPushNotifications();
    std::vector<platform::InputEvent> events;
    // The refusal arrives as a queued input event, so it has to be polled rather than expected in
    // the log.
    platform->PollEvents(events);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].type, platform::InputEventType::PushTokenFailed);
}

TEST_F(AppControllerTest, OpenedLinksGoToFacebookFirstThenSinaWeibo) {
    // Records each link it is offered and gives a fixed answer. All handlers share the fixture's
    // log, which is what makes the order between them visible.
    struct Handler : app::UrlHandler {
        Handler(std::shared_ptr<Log> sharedLog, const char* handlerName, bool handlerAnswer)
            : log(std::move(sharedLog)), name(handlerName), answer(handlerAnswer) {}
        bool HandleOpenURL(const std::string& url) override {
            log->push_back(std::string(name) + " " + url);
            return answer;
        }
        std::shared_ptr<Log> log;
        const char* name;
        bool answer;
    };
    Launch();
    // With no handler set the link is declined, not an error.
    EXPECT_FALSE(controller->HandleOpenURL("fb://x"));
    Handler facebook(log, "facebook", true), weiboNo(log, "weibo", false), facebookNo(log, "facebook", false);
    services.facebook = &facebook;
    services.sinaWeibo = &weiboNo;
    // Facebook accepts, so Sina Weibo is not asked and has no entry for this link. When Facebook
    // declines the next one, the link goes on to Sina Weibo and its false becomes the result.
    EXPECT_TRUE(controller->HandleOpenURL("fb://a"));
    services.facebook = &facebookNo;
    EXPECT_FALSE(controller->HandleOpenURL("wb://b"));
    EXPECT_THAT(Take(), ElementsAre("facebook fb://a", "facebook wb://b", "weibo wb://b"));
}

TEST_F(AppControllerTest, CrossPromotionLanguageIndexFollowsTheGameLanguage) {
    EXPECT_EQ(app::GetIGPLangIdx(services), 0) << "no text manager yet";
    neighbours.Install(services);
    // The two numberings agree at 0, 1, 3 and 9 and differ elsewhere: game language 2 becomes 4, 4
    // becomes 2 and 5 becomes 8. Passing the game's index on unmapped would pick the wrong
    // language.
    const int expected[10] = {0, 1, 4, 3, 2, 8, 5, 6, 7, 9};
    for (int language = 0; language < 10; ++language) {
        neighbours.languageIndex = language;
        EXPECT_EQ(app::GetIGPLangIdx(services), expected[language]) << language;
    }
    // -1 and 10 lie just outside the table on either side; such values fall back to 0 instead of
    // indexing it.
    for (int other : {-1, 10, 99}) {
        neighbours.languageIndex = other;
        EXPECT_EQ(app::GetIGPLangIdx(services), 0) << other;
    }
}

TEST(HexEncode, TwoLowerCaseDigitsPerByteHighNibbleFirst) {
    const std::uint8_t bytes[] = {0x00, 0x09, 0xab, 0xf0};
    // 0x09 keeps its leading zero as "09", without which the bytes could not be told apart in the
    // joined text.
    EXPECT_EQ(app::HexEncode(bytes, 4), "0009abf0");
    EXPECT_EQ(app::HexEncode(bytes, 0), "");
}

}  // namespace
}  // namespace shell_test
