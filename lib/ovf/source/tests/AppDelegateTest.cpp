/*
 * Exercises the application delegate against a stub platform, from launch and activation to
 * animation, keyboard, screens, shared contexts and accelerometer input. The fixture installs a
 * create hook that hands the delegate the test's own application, so the first activation runs its
 * Init, which builds the view through AppDelegate::Shared. Settings that shape this set-up have to
 * be placed in m_app.initial before Activate. Results are read from the stub's records, the event
 * queue, the console text and the property map. Hooks, property map and console writer are set
 * through global functions, so TearDown resets them.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "lib/ovf/source/App.h"
#include "lib/ovf/source/Clock.h"
#include "lib/ovf/source/Console.h"
#include "lib/ovf/source/FrameworkHooks.h"
#include "lib/ovf/source/PropertyMap.h"
#include "lib/ovf/source/Thread.h"
#include "lib/ovf/source/ThreadRegistry.h"
#include "lib/ovf/source/iphone/AppDelegate.h"
#include "lib/ovf/source/iphone/GenericGLView.h"
#include "lib/ovf/source/iphone/GenericGLViewController.h"
#include "lib/ovf/source/iphone/InputDelegate.h"
#include "lib/ovf/source/iphone/TextField.h"
#include "lib/ovf/source/iphone/Window.h"
#include "lib/ovf/source/tests/StubPlatform.h"
#include "lib/ovf/source/tests/TestCore.h"

namespace {

using ovf::AppDelegate;
using ovf::CoreEvent;
using ovf::CreationSettings;
using ovf_test::StubPlatform;
using ovf_test::StubScreen;

// The program's application as the tests see it: Init sets up the view
// through the delegate, Update counts frames.
class TestApp : public ovf::App {
public:
    int Init(const CreationSettings& settings) override {
        ++inits;
        // InitView gets a copy it can modify, and whatever it leaves there becomes the
        // application's settings.
        CreationSettings copy = settings;
        AppDelegate::Shared::InitView(&copy, &infos);
        GetCreationSettings() = copy;
        // UpdateThreadRunsUntilStopped expects stopAnimation to set this back to 0.
        Running().store(1);
        return 1;
    }
    void Update() override {
        ++updates;
        ovf::Core* core = ovf::Core::Get();
        // Recorded on each frame, so a test can tell whether Update ran on the thread that the
        // registry regards as the main one.
        updateOnMain = core != nullptr && core->GetThreadRegistry().IsMainThread();
        if (onUpdate) onUpdate();
    }

    CreationSettings initial;
    ovf::InitViewInfos infos;
    // The counters are atomic because in update-thread mode Update runs on another thread while
    // the test polls them.
    std::atomic<int> inits{0};
    std::atomic<int> updates{0};
    std::atomic<bool> updateOnMain{false};
    // Runs on whichever thread calls Update. It is not synchronised, so it has to be set before an
    // update thread starts.
    std::function<void()> onUpdate;
};

// The create hook is a plain function without a context argument, so the fixture passes its
// application through this global.
TestApp* g_app = nullptr;
std::uint32_t g_startup[2] = {0, 0};

ovf::App* CreateTestApp(std::uint32_t first, std::uint32_t second) {
    g_startup[0] = first;
    g_startup[1] = second;
    // Copied when the hook runs, so changes that a test makes to `initial` between SetUp and
    // activation still reach the application's settings.
    if (g_app != nullptr) g_app->GetCreationSettings() = g_app->initial;
    return g_app;
}

// Keeps what it receives, sorted by kind, and answers each event with `consume`. For a connect
// request the answer decides the outcome: true accepts the display, false refuses it.
class Recorder : public ovf::EventReceiver {
public:
    explicit Recorder(bool consumeEvents) : consume(consumeEvents) {}
    bool HandleEvent(CoreEvent::Header& event) override {
        if (event.type == CoreEvent::kSecondDisplay) {
            // The header's type tells which larger record it begins, so the type has to be tested
            // before the cast.
            auto& display = reinterpret_cast<CoreEvent::SecondDisplay&>(event);
            // Copied before selectedMode is changed below, so the recorded request shows the
            // delegate's proposal and not the receiver's choice.
            displays.push_back(display);
            if (display.phase == CoreEvent::kConnectRequest && chooseMode >= 0) {
                display.selectedMode = static_cast<std::uint8_t>(chooseMode);
            }
        } else if (event.type == CoreEvent::kApplicationState) {
            states.push_back(reinterpret_cast<CoreEvent::ApplicationState&>(event).state);
        } else if (event.type == CoreEvent::kOrientationChanged) {
            orientations.push_back(reinterpret_cast<CoreEvent::Orientation&>(event).orientation);
        }
        return consume;
    }
    bool consume;
    // -1 keeps the proposed mode; a value from 0 up is written back as the choice, even one beyond
    // the mode list.
    int chooseMode = -1;
    std::vector<CoreEvent::SecondDisplay> displays;
    std::vector<int> states;
    std::vector<int> orientations;
};

// Launches a delegate on a single screen but does not activate it, which leaves a test room to
// alter the stub and the initial settings first.
class DelegateTest : public ovf_test::CoreTest {
protected:
    void SetUp() override {
        CoreTest::SetUp();
        ovf::CoreSettings settings = MakeSettings();
        // Two distinct values, so that a swap or loss on the way to the create hook would show.
        settings.startupValues[0] = 17;
        settings.startupValues[1] = 23;
        MakeCore(settings);
        m_main.bounds = ovf::Size{320, 480};
        m_main.scale = 2.0f;
        // Consistent with the bounds and scale: 320x480 points at 2 are 640x960 pixels, a size
        // that counts as high resolution.
        m_main.currentMode = ovf::Size{640, 960};
        m_platform.screens = {&m_main};
        // With a timer a test can run frames by hand through LastTimer()->fire().
        m_app.initial.updateMode = CreationSettings::kTimer;
        g_app = &m_app;
        ovf::SetFrameworkCreateAppHook(&CreateTestApp);
        // MemoryWarningsKeepTheHighestLevel reads the saved file, so saving has to be on.
        m_properties.SetSaveEnabled(true);
        ovf::PropertyMap::SetInstance(&m_properties);
        ovf::SetConsoleEnabled(true);
        ovf::SetConsoleWriter(
            [](const char* piece, std::size_t length, void* context) {
                // The lambda captures nothing; the fixture reaches it through the context argument
                // given below.
                auto* self = static_cast<DelegateTest*>(context);
                // Text can arrive from other threads while a test reads or clears it.
                std::lock_guard<std::mutex> guard(self->m_consoleLock);
                self->m_console.append(piece, length);
            },
            this);
        m_delegate = std::make_unique<AppDelegate>(&m_platform);
        ASSERT_TRUE(m_delegate->applicationDidFinishLaunchingWithOptions());
        ASSERT_EQ(AppDelegate::GetInstance(), m_delegate.get());
    }
    void TearDown() override {
        // The delegate goes first, while the platform, the application and the hooks are still in
        // place.
        m_delegate.reset();
        // The writer's context is this fixture, so it has to be removed before the fixture is
        // destroyed.
        ovf::SetConsoleWriter(nullptr, nullptr);
        ovf::SetConsoleEnabled(false);
        ovf::PropertyMap::SetInstance(nullptr);
        ovf::SetFrameworkCreateAppHook(nullptr);
        ovf::App::SetInstance(nullptr);
        g_app = nullptr;
        // Activation leaves a main thread registered with the core; the registration is dropped
        // before the base fixture tears down. The core may be null if set-up failed early.
        if (m_core != nullptr) m_core->GetThreadRegistry().DetachMainThread();
        CoreTest::TearDown();
    }
    // First activation: the application starts and sets up its view.
    void Activate() {
        m_delegate->applicationDidBecomeActive();
        // A failed ASSERT leaves this helper but does not by itself stop the test that called it.
        ASSERT_EQ(m_app.inits.load(), 1);
    }
    std::string Console() {
        std::lock_guard<std::mutex> guard(m_consoleLock);
        // Returned by value, so the text stays stable once the lock is released.
        return m_console;
    }
    void ClearConsole() {
        std::lock_guard<std::mutex> guard(m_consoleLock);
        m_console.clear();
    }
    // Empties the queue, so a later call sees just the events posted since this one.
    std::vector<CoreEvent::DataType> Drain() {
        std::vector<CoreEvent::DataType> events;
        CoreEvent::DataType record;
        while (m_app.GetEventManager().PopEvent(&record)) events.push_back(record);
        return events;
    }

    StubPlatform m_platform;
    StubScreen m_main;
    TestApp m_app;
    ovf::PropertyMap m_properties;
    std::unique_ptr<AppDelegate> m_delegate;
    std::mutex m_consoleLock;
    std::string m_console;
};

TEST(AppDelegateRules, HighResolutionTest) {
    struct Case {
        float w, h;
        bool hasMode, want;
    };
    // 768x1024 has more pixels than 640x960 (786432 against 614400) yet has to fail, so area alone
    // cannot decide. 960x640 checks that the orientation of the mode does not matter.
    const Case cases[] = {
        {640, 960, true, true},   {960, 640, true, true},   {768, 1024, true, false},
        {1536, 2048, true, true}, {320, 480, true, false},  {640, 1136, true, true},  // longer than 1024
        {600, 900, true, false},  {640, 960, false, false},
    };
    for (const Case& c : cases) {
        StubScreen screen;
        screen.currentMode = ovf::Size{c.w, c.h};
        // Without a current mode the size has to be disregarded: the last row repeats 640x960,
        // which passes in the first.
        screen.hasMode = c.hasMode;
        EXPECT_EQ(AppDelegate::IsHighResolution(&screen), c.want) << c.w << "x" << c.h;
    }
    EXPECT_FALSE(AppDelegate::IsHighResolution(nullptr));
}

TEST(AppDelegateRules, VersionsCompareNumerically) {
    EXPECT_TRUE(AppDelegate::VersionBelow("3.0", "3.1"));
    EXPECT_FALSE(AppDelegate::VersionBelow("3.1", "3.1"));
    // The parts are compared as numbers: 10 is above 2, although as text "3.10" sorts before
    // "3.2".
    EXPECT_FALSE(AppDelegate::VersionBelow("3.10", "3.2"));
    // A missing part ranks below a present 1, so "3" is below "3.1".
    EXPECT_TRUE(AppDelegate::VersionBelow("3", "3.1"));
    EXPECT_FALSE(AppDelegate::VersionBelow("4", "3.2"));
    // The second part decides, 1 against 2, and the extra third part no longer counts.
    EXPECT_TRUE(AppDelegate::VersionBelow("3.1.3", "3.2"));
}

TEST_F(DelegateTest, FirstActivationStartsTheApplicationAndBuildsTheView) {
    m_app.initial.sharedContexts = 2;
    m_app.initial.updateMode = CreationSettings::kTimer;
    Activate();
    EXPECT_EQ(ovf::App::GetInstance(), &m_app);
    EXPECT_EQ(g_startup[0], 17u);
    EXPECT_EQ(g_startup[1], 23u);
    EXPECT_TRUE(m_core->GetThreadRegistry().IsMainThread());
    const CreationSettings& settings = *m_delegate->GetCreationSettings();
    EXPECT_EQ(settings.scale, 2.0f);
    // Bounds in points times the scale: 320x480 at 2 gives 640x960.
    EXPECT_EQ(settings.width, 640);
    EXPECT_EQ(settings.height, 960);
    EXPECT_EQ(settings.apiFlags, 3);  // 0 means both
    ASSERT_NE(m_delegate->context(), nullptr);
    // Both versions are allowed, and version 2 is preferred; SettingsVariants covers the fallback
    // to 1.
    EXPECT_EQ(m_delegate->context()->GetApi(), 2);
    EXPECT_EQ(m_platform.GetCurrentContext(), m_delegate->context());
    ASSERT_EQ(m_app.infos.sharedContexts.size(), 2u);
    for (ovf::GLContext* shared : m_app.infos.sharedContexts) {
        // Sharing with the main context is what lets textures and buffers made in one context be
        // used in another.
        EXPECT_EQ(static_cast<ovf_test::StubContext*>(shared)->share, m_delegate->context());
    }
    EXPECT_NE(Console().find("Multiple screen supported: 1\n"), std::string::npos);

    ovf::Window* window = m_delegate->mainWindow();
    ASSERT_NE(window, nullptr);
    // Multiple screens are supported here, so the window names its screen; SettingsVariants
    // expects null where they are not.
    EXPECT_EQ(window->screen, &m_main);
    EXPECT_EQ(m_platform.shownWindows, (std::vector<ovf::Window*>{window}));
    ASSERT_NE(window->rootViewController, nullptr);
    EXPECT_EQ(window->rootViewController->view, m_delegate->mainView());
    EXPECT_TRUE(m_delegate->mainView()->withViewController());
    EXPECT_TRUE(AppDelegate::Shared::WithViewController());
    EXPECT_TRUE(m_delegate->mainView()->multipleTouchEnabled);  // the main screen's view takes touches
    ovf::TextField* field = m_delegate->textField();
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->frame[2], -10.0f);
    EXPECT_EQ(field->delegate, m_delegate.get());
    EXPECT_EQ(m_delegate->mainView()->subviews, (std::vector<ovf::TextField*>{field}));
    EXPECT_TRUE(m_platform.orientationNotifications);
    // The whole set is compared, so an additional observation fails as well as a missing one.
    // kKeyboardWillHide has to be absent here; SettingsVariants expects it for the iPad model.
    EXPECT_EQ(
        m_platform.observed,
        (std::set<ovf::Notification>{ovf::Notification::kDeviceOrientation, ovf::Notification::kScreenConnect,
                                     ovf::Notification::kScreenDisconnect, ovf::Notification::kTextDidChange,
                                     ovf::Notification::kReachability}));
    EXPECT_EQ(m_platform.reachabilityNotifiers, 1);
    ASSERT_NE(m_platform.LastTimer(), nullptr);
    EXPECT_TRUE(m_platform.LastTimer()->repeats);
    // 1/60 of a second.
    EXPECT_DOUBLE_EQ(m_platform.LastTimer()->seconds, 0.016666666666666666);
    EXPECT_TRUE(m_delegate->isAnimating());
    // The count is exactly 1 afterwards, which also shows that activation itself ran no update.
    m_platform.LastTimer()->fire();
    EXPECT_EQ(m_app.updates.load(), 1);

    m_delegate->applicationDidBecomeActive();  // only the first activation starts the application
    EXPECT_EQ(m_app.inits.load(), 1);
}

TEST_F(DelegateTest, SettingsVariants) {
    m_main.currentMode = ovf::Size{768, 1024};  // not high resolution: scale stays 1
    // The flags below allow both versions, but just version 1 can be created, which forces the
    // fallback.
    m_platform.availableApis = {1};
    // One old system version exercises two downgrades: the display link is replaced by a timer,
    // and multiple screens are off.
    m_platform.systemVersion = "3.0";
    m_platform.hardwareModel = "iPad1,1";
    m_app.initial.apiFlags = 3;
    m_app.initial.updateMode = CreationSettings::kDisplayLink;
    Activate();
    EXPECT_EQ(m_delegate->GetCreationSettings()->scale, 1.0f);
    // At scale 1 the size stays in points, 320, although the current mode is 768 wide.
    EXPECT_EQ(m_delegate->GetCreationSettings()->width, 320);
    EXPECT_EQ(m_delegate->context()->GetApi(), 1);
    EXPECT_EQ(m_delegate->GetUpdateMode(), CreationSettings::kTimer);  // display link needs 3.1
    EXPECT_FALSE(m_delegate->IsMultipleScreenSupported());
    EXPECT_EQ(m_delegate->mainWindow()->screen, nullptr);
    EXPECT_EQ(m_platform.observed.count(ovf::Notification::kScreenConnect), 0u);
    EXPECT_EQ(m_platform.observed.count(ovf::Notification::kKeyboardWillHide), 1u);
    EXPECT_NE(Console().find("Multiple screen supported: 0\n"), std::string::npos);
}

TEST_F(DelegateTest, AContextThatCannotBeMadeIsReported) {
    m_platform.availableApis = {};
    m_app.initial.apiFlags = 2;
    // Activate also asserts that Init ran, so a context that cannot be created must not prevent
    // the start.
    Activate();
    EXPECT_EQ(m_delegate->context(), nullptr);
    EXPECT_NE(Console().find("Error while creating OpenGL context...."), std::string::npos);
    EXPECT_NE(m_delegate->mainView(), nullptr);  // the set-up goes on without one
}

TEST_F(DelegateTest, AnimationModes) {
    m_app.initial.updateMode = CreationSettings::kDisplayLink;
    Activate();
    StubPlatform::Timer* link = m_platform.LastTimer();
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(link->frameInterval, 0);
    m_delegate->setAnimationFrameInterval(0);  // ignored
    // The same pointer shows that the running link was not replaced.
    EXPECT_EQ(m_platform.LastTimer(), link);
    m_delegate->setAnimationFrameInterval(2);  // restarts the running link
    EXPECT_FALSE(link->valid);
    EXPECT_EQ(m_platform.LastTimer()->frameInterval, 2);
    // One valid timer shows that the old link was stopped and does not go on ticking beside the
    // new one.
    EXPECT_EQ(m_platform.ValidTimers(), 1);
    m_delegate->stopAnimation();
    EXPECT_EQ(m_platform.ValidTimers(), 0);
    EXPECT_FALSE(m_delegate->isAnimating());
}

TEST_F(DelegateTest, UnknownUpdateModeDoesNotAnimate) {
    m_app.initial.updateMode = 7;
    Activate();
    EXPECT_FALSE(m_delegate->isAnimating());
    // Shows that no timer was created at all, not merely that the delegate reports itself idle.
    EXPECT_TRUE(m_platform.timers.empty());
}

TEST_F(DelegateTest, UpdateThreadRunsUntilStopped) {
    m_app.initial.updateMode = CreationSettings::kUpdateThread;
    std::atomic<bool> contextWasCurrent{false};
    // Set before Activate, which starts the update thread. The callback refers to a local
    // variable, so the thread has to be joined before this test returns.
    m_app.onUpdate = [&] { contextWasCurrent = m_platform.GetCurrentContext() == m_delegate->context(); };
    Activate();
    ASSERT_NE(m_delegate->updateThread(), nullptr);
    EXPECT_TRUE(m_delegate->isAnimating());
    while (m_app.updates.load() < 5) ovf::Sleep(1);
    m_delegate->stopAnimation();  // clears the running byte and joins
    // Read after the join, when the count must be final; the sleep below gives a thread that was
    // still running time to change it.
    const int updates = m_app.updates.load();
    EXPECT_EQ(m_delegate->updateThread(), nullptr);
    EXPECT_EQ(m_app.Running().load(), 0);
    ovf::Sleep(5);
    EXPECT_EQ(m_app.updates.load(), updates);
    EXPECT_TRUE(m_app.updateOnMain.load());  // the update thread declared itself main
    // A context is current per thread, so being current on the activating thread is not enough:
    // the update thread has to make it current for itself.
    EXPECT_TRUE(contextWasCurrent.load());
    EXPECT_EQ(m_platform.detachedThreads, 1);
    const std::string console = Console();
    EXPECT_NE(console.find("cocoaThread\nMultithreaded mode is now enabled\n"), std::string::npos);
}

TEST_F(DelegateTest, EventPumpRunsWhileInTheForeground) {
    m_app.initial.updateMode = CreationSettings::kEventPump;
    Activate();
    StubPlatform::Timer* timer = m_platform.LastTimer();
    ASSERT_NE(timer, nullptr);
    // The pump timer is one-shot and is armed anew after it fires, as checked further down.
    EXPECT_FALSE(timer->repeats);
    int handled = 0;
    m_platform.runLoopSource = [&] {
        // Each pump handles two sources; the third pump's sources send the application away.
        if (++handled % 3 == 0) {
            // Leaving the foreground ends the pump loop; without it this source would keep the
            // loop going and fire() would not return.
            if (handled == 9) m_delegate->applicationDidEnterBackground();
            return false;
        }
        return true;
    };
    timer->fire();
    // The nine source calls make three pumps, ending at calls 3, 6 and 9 where the source returns
    // false, and there is one update for each pump.
    EXPECT_EQ(m_app.updates.load(), 3);
    EXPECT_NE(Console().find("Start pump events\nStop pump events\n"), std::string::npos);
    EXPECT_FALSE(timer->valid);  // re-armed: a new one-shot timer
    ASSERT_NE(m_platform.LastTimer(), timer);
    EXPECT_TRUE(m_platform.LastTimer()->valid);

    // LastTimer is fetched anew for each firing because the previous one-shot timer has been
    // replaced.
    m_platform.LastTimer()->fire();  // in the background: one update
    EXPECT_EQ(m_app.updates.load(), 4);
    m_delegate->applicationWillEnterForeground();
    m_delegate->setUseEventPump(false);
    m_platform.LastTimer()->fire();  // foreground without the pump: one frame
    EXPECT_EQ(m_app.updates.load(), 5);
}

TEST_F(DelegateTest, LifeCycleAndOrientationEvents) {
    Recorder recorder(false);
    // Added before Activate, so that the first activation's state event is recorded too.
    m_app.GetEventManager().AddReceiver(&recorder, {});
    Activate();
    m_delegate->applicationWillResignActive();
    m_delegate->applicationDidEnterBackground();
    EXPECT_FALSE(m_delegate->isForeground());
    m_delegate->applicationWillEnterForeground();
    EXPECT_TRUE(m_delegate->isForeground());
    m_delegate->applicationDidReceiveMemoryWarning();
    m_delegate->applicationWillTerminate();
    // In call order: became active 1, will resign 2, entered background 4, will enter foreground
    // 5, memory warning 6, will terminate 3. The codes do not rise with the order of the calls.
    EXPECT_EQ(recorder.states, (std::vector<int>{1, 2, 4, 5, 6, 3}));
    EXPECT_FALSE(m_platform.orientationNotifications);
    EXPECT_EQ(m_platform.observed.count(ovf::Notification::kDeviceOrientation), 0u);
    // The event carries the device orientation minus one: 0 becomes -1 and 6 becomes 5. Four calls
    // give four events, so none of these values is filtered out. The calls go straight to the
    // handler, as termination has stopped the observation.
    for (int device : {0, 1, 4, 6}) m_delegate->didRotate(device);
    EXPECT_EQ(recorder.orientations, (std::vector<int>{-1, 0, 3, 5}));
}

TEST_F(DelegateTest, MemoryWarningsKeepTheHighestLevel) {
    Activate();
    m_platform.memoryPressure = 2;
    m_delegate->applicationDidReceiveMemoryWarning();
    // A lower level after a higher one must leave the stored 2 alone.
    m_platform.memoryPressure = 1;
    m_delegate->applicationDidReceiveMemoryWarning();
    const ovf::PropertyMap::Lookup level =
        m_properties.GetProperty("session.memoryWarningLevel", ovf::PropertyMap::kInt32);
    EXPECT_EQ(level.value.data.int32, 2);
    EXPECT_EQ(level.value.flags, 5u);
    // Checks that the level reached the saved file as well as the map in memory.
    EXPECT_EQ(ovf_test::ReadFile(Base(1) + "/properties.bin"), "session.memoryWarningLevel int32 4 2\n");
}

TEST_F(DelegateTest, WifiChangesAreCountedAndPrinted) {
    Activate();
    m_platform.networkNames["en0"] = "x";
    // A name on a second interface checks that it is not taken in place of en0's.
    m_platform.networkNames["lo0"] = "ignored";
    // Entering the foreground reads the network name, which gives the baseline "x" for the changes
    // below.
    m_delegate->applicationWillEnterForeground();
    EXPECT_EQ(m_delegate->lastSSID(), "x");
    // The stub hands every caller the same notifier: this is the delegate's.
    void* notifier = m_platform.StartWifiReachability();
    ClearConsole();
    // Any other address serves as a foreign notifier, here the screen's.
    m_delegate->reachabilityChanged(&m_main);  // another notifier: ignored
    m_platform.networkNames.erase("en0");
    m_delegate->reachabilityChanged(notifier);
    EXPECT_EQ(Console(), "[net] wifi lost (was x)\n");
    EXPECT_EQ(m_properties.GetIntProperty("session.wifiChanges", 0), 1);
    m_platform.networkNames["en0"] = "y";
    m_delegate->reachabilityChanged(notifier);
    m_platform.networkNames["en0"] = "z";
    m_delegate->reachabilityChanged(notifier);
    m_delegate->reachabilityChanged(notifier);  // unchanged: nothing
    EXPECT_EQ(Console(),
              "[net] wifi lost (was x)\n[net] connected to wifi y\n[net] wifi changed ssid from y to z\n");
    // Lost, connected and changed count one each; the repeated call with the same name adds
    // nothing.
    EXPECT_EQ(m_properties.GetIntProperty("session.wifiChanges", 0), 3);
    EXPECT_EQ(m_properties.GetProperty("session.wifiChanges", 0).value.flags, 11u);
}

TEST_F(DelegateTest, TypedTextBecomesKeyboardEvents) {
    Activate();
    ovf::TextField* field = m_delegate->textField();
    field->text = u"ab";
    m_delegate->keyPressed(field);
    const auto events = Drain();
    // Seven events with code 54 and no character come first, then one for each typed character: 7
    // + 2 = 9.
    ASSERT_EQ(events.size(), 9u);
    std::vector<std::pair<int, int>> keys;
    for (const auto& record : events) {
        const auto key = CoreEvent::As<CoreEvent::Keyboard>(record.header);
        EXPECT_EQ(key.input.header.type, CoreEvent::kKeyboard);
        EXPECT_EQ(key.input.device, &m_app.GetKeyboard());
        // The whole batch shares one time stamp.
        EXPECT_EQ(key.input.timeStamp, CoreEvent::As<CoreEvent::Keyboard>(events[0].header).input.timeStamp);
        keys.emplace_back(key.character, key.keyCode);
    }
    const std::vector<std::pair<int, int>> want = {{0, 54}, {0, 54}, {0, 54},  {0, 54}, {0, 54},
                                                   {0, 54}, {0, 54}, {'a', 0}, {'b', 1}};
    EXPECT_EQ(keys, want);
    EXPECT_EQ(m_delegate->activeTextField(), field);

    ovf::TextField other;
    other.text = u"zz";
    // A field other than the delegate's own posts no events but still becomes the active one.
    m_delegate->keyPressed(&other);
    EXPECT_TRUE(Drain().empty());
    EXPECT_EQ(m_delegate->activeTextField(), &other);
    m_delegate->iPadKeyboardWillHide();
    EXPECT_EQ(m_delegate->activeTextField(), nullptr);

    ClearConsole();
    // False tells the platform to skip its default handling of the return key; the key press is
    // reported through the event queue instead.
    EXPECT_FALSE(m_delegate->textFieldShouldReturn(field));
    const auto returned = Drain();
    ASSERT_EQ(returned.size(), 1u);
    EXPECT_EQ(CoreEvent::As<CoreEvent::Keyboard>(returned[0].header).keyCode, 55);
    EXPECT_EQ(Console(), "return key\n");
}

TEST_F(DelegateTest, KeyboardShowsWithTheConvertedText) {
    Activate();
    ovf::TextField* field = m_delegate->textField();
    ClearConsole();
    AppDelegate::Shared::UpdateKeyboard(true, U"h\U0001F600", 3);
    EXPECT_TRUE(field->firstResponder);
    EXPECT_EQ(field->text, (std::u16string{u'h', static_cast<char16_t>(0xF600)}));  // low 16 bits kept
    EXPECT_FALSE(field->returnKeyAutoEnabled);
    EXPECT_FALSE(field->autocorrection);
    EXPECT_FALSE(field->clearsOnBeginEditing);
    EXPECT_TRUE(field->userInteractionEnabled);
    EXPECT_TRUE(Drain().empty());                            // setting the text posts no key presses
    AppDelegate::Shared::UpdateKeyboard(true, U"other", 3);  // already showing that text id
    EXPECT_EQ(field->text, (std::u16string{u'h', static_cast<char16_t>(0xF600)}));
    // A new text id, 4 after 3, is what lets the text of a visible keyboard be replaced.
    AppDelegate::Shared::UpdateKeyboard(true, U"next", 4);
    EXPECT_EQ(field->text, u"next");
    AppDelegate::Shared::UpdateKeyboard(false, U"", 0);
    EXPECT_FALSE(field->firstResponder);
    EXPECT_FALSE(field->userInteractionEnabled);
    AppDelegate::Shared::UpdateKeyboard(false, U"", 0);
    // Five calls give three lines: the repeated id 3 and the second hide print nothing.
    EXPECT_EQ(Console(), "Showing Keyboard...\nShowing Keyboard...\nHiding Keyboard...\n");
}

TEST_F(DelegateTest, KeyboardEventsNeedAnApplication) {
    // Set up without activation: there is no application.
    CreationSettings settings;
    ovf::InitViewInfos infos;
    // InitView is called directly, so the view and its text field exist although the create hook
    // has not run.
    ASSERT_TRUE(AppDelegate::Shared::InitView(&settings, &infos));
    m_delegate->textField()->text = u"a";
    m_delegate->keyPressed(m_delegate->textField());
    EXPECT_FALSE(m_delegate->textFieldShouldReturn(m_delegate->textField()));
    // m_app exists as an object but was not handed to the delegate, so its queue has to stay
    // empty.
    EXPECT_TRUE(Drain().empty());
    EXPECT_EQ(Console().find("return key"), std::string::npos);
}

TEST_F(DelegateTest, ScreensAnswerByIndex) {
    Activate();
    EXPECT_TRUE(AppDelegate::Shared::Prepare(0));
    // Index 1 is the second display, which is not connected here; index 2 lies beyond the
    // supported screens. Both are refused.
    EXPECT_FALSE(AppDelegate::Shared::Prepare(1));
    EXPECT_FALSE(AppDelegate::Shared::Prepare(2));
    EXPECT_EQ(AppDelegate::Shared::GetFrameBufferAtScreenIndex(0),
              static_cast<int>(m_delegate->mainView()->viewFramebuffer()));
    // A missing screen gives -1 rather than 0, because 0 is itself a framebuffer name in OpenGL
    // ES.
    EXPECT_EQ(AppDelegate::Shared::GetFrameBufferAtScreenIndex(1), -1);
    EXPECT_EQ(AppDelegate::Shared::GetFrameBufferAtScreenIndex(-1), -1);
    int width = -1, height = -1;
    AppDelegate::Shared::GetWindowSizeAtScreenIndex(0, &width, &height);
    // The window size is in points, unlike the 640x960 pixels in the creation settings.
    EXPECT_EQ(width, 320);
    EXPECT_EQ(height, 480);
    // The variables still hold 320 and 480, so the zeros show that the call writes them for a
    // missing screen rather than leaving them untouched.
    AppDelegate::Shared::GetWindowSizeAtScreenIndex(1, &width, &height);
    EXPECT_EQ(width, 0);
    EXPECT_EQ(height, 0);
    // Drops the calls recorded during set-up, so that the count below covers just the two Present
    // calls, of which the one for index 3 must do nothing.
    m_platform.gl.ClearCalls();
    AppDelegate::Shared::Present(0);
    AppDelegate::Shared::Present(3);
    const auto calls = m_platform.gl.Calls();
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "present"), 1);
    EXPECT_EQ(AppDelegate::Shared::GetMainContext(), m_delegate->context());
    // The display tests use three states: 0 for no such display, 1 for available but unused, 2 for
    // in use.
    EXPECT_EQ(AppDelegate::Shared::GetDisplayStatus(0), 2);
    EXPECT_EQ(AppDelegate::Shared::GetDisplayStatus(1), 0);  // one screen only
    EXPECT_EQ(AppDelegate::Shared::GetDisplayStatus(2), 0);
    EXPECT_FALSE(AppDelegate::Shared::ConnectDisplay(1));
}

// Prepares a second screen without listing it in the platform, so each test decides when it
// appears. The recorder consumes events, which accepts connect requests unless a test changes it.
class SecondDisplayTest : public DelegateTest {
protected:
    void SetUp() override {
        DelegateTest::SetUp();
        m_second.bounds = ovf::Size{1280, 720};
        m_second.respondsToScale = false;
        // The areas are 921600, 307200, 480000 and 307200, so modes 1 and 3 tie for the smallest
        // and the order has to settle the proposal.
        m_second.modes = {{1280, 720}, {640, 480}, {800, 600}, {480, 640}};
        m_app.GetEventManager().AddReceiver(&m_recorder, {});
    }
    StubScreen m_second;
    Recorder m_recorder{true};
};

TEST_F(SecondDisplayTest, AcceptedConnectRequestOpensTheSecondWindow) {
    Activate();
    // Listed after Activate, so start-up did not open it and its status is available but unused.
    m_platform.screens = {&m_main, &m_second};
    EXPECT_EQ(m_delegate->GetDisplayStatus(1), 1);
    // Differs from the proposed mode 1, so the checks below can tell the receiver's choice from
    // the proposal.
    m_recorder.chooseMode = 2;
    ClearConsole();
    m_delegate->handleScreenConnectNotification(&m_second);
    ASSERT_EQ(m_recorder.displays.size(), 1u);
    const CoreEvent::SecondDisplay& request = m_recorder.displays[0];
    EXPECT_EQ(request.phase, CoreEvent::kConnectRequest);
    EXPECT_EQ(request.modeCount, 4);
    EXPECT_EQ(request.screenIndex, 1);
    EXPECT_EQ(request.selectedMode, 1);  // the smallest area, the earlier on a tie
    EXPECT_EQ(request.modes[2].width, 800);
    EXPECT_EQ(m_second.selectedMode, 2);  // as the receiver left it
    EXPECT_EQ(m_second.overscan, 2);
    ASSERT_NE(m_delegate->secondWindow(), nullptr);
    EXPECT_EQ(m_delegate->secondWindow()->screen, &m_second);
    EXPECT_EQ(m_delegate->GetDisplayStatus(1), 2);
    EXPECT_TRUE(m_delegate->Prepare(1));
    EXPECT_FALSE(m_delegate->secondView()->multipleTouchEnabled);  // a plain view, no touches
    int width = 0, height = 0;
    m_delegate->GetWindowSizeAtScreenIndex(1, &width, &height);
    // The size comes from the screen's bounds, which stay at 1280x720 in the stub even though the
    // 800x600 mode was selected.
    EXPECT_EQ(width, 1280);
    EXPECT_EQ(height, 720);
    EXPECT_NE(Console().find("Screen mode #3 480.000000x640.000000\n"), std::string::npos);
    EXPECT_NE(Console().find("Second window created: 1280.000000x720.000000\n"), std::string::npos);
    auto posted = Drain();
    // The queue holds one event, the confirmation. The request went to the receiver directly,
    // since its answer is needed before the window can be opened.
    ASSERT_EQ(posted.size(), 1u);
    const auto connected = CoreEvent::As<CoreEvent::SecondDisplay>(posted[0].header);
    EXPECT_EQ(connected.phase, CoreEvent::kConnected);
    // The confirmation lists just the chosen mode, at index 0, where the request listed all four.
    EXPECT_EQ(connected.modeCount, 1);
    EXPECT_EQ(connected.modes[0].width, 800);
    EXPECT_EQ(connected.modes[0].height, 600);

    // Resigning queues the disconnection on the main thread.
    m_delegate->applicationWillResignActive();
    EXPECT_NE(m_delegate->secondWindow(), nullptr);
    m_platform.RunMainThreadWork();
    EXPECT_EQ(m_delegate->secondWindow(), nullptr);
    // This phase reaches the receiver directly during the disconnection, while the final
    // kDisconnected is found in the queue below.
    EXPECT_EQ(m_recorder.displays.back().phase, CoreEvent::kDisconnecting);
    EXPECT_EQ(m_platform.hiddenWindows.size(), 1u);
    posted = Drain();
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(CoreEvent::As<CoreEvent::SecondDisplay>(posted[0].header).phase, CoreEvent::kDisconnected);
    EXPECT_EQ(CoreEvent::As<CoreEvent::SecondDisplay>(posted[0].header).modes[0].width, 0);

    // Becoming active again reconnects the available display.
    m_recorder.chooseMode = -1;
    m_delegate->applicationDidBecomeActive();
    EXPECT_NE(m_delegate->secondWindow(), nullptr);
    // With no choice from the receiver the proposed mode 1 is applied, replacing the earlier 2.
    EXPECT_EQ(m_second.selectedMode, 1);
}

TEST_F(SecondDisplayTest, RefusedOrInvalidChoicesLeaveTheDisplayUnused) {
    Activate();
    m_platform.screens = {&m_main, &m_second};
    // An unconsumed request counts as a refusal.
    m_recorder.consume = false;
    ClearConsole();
    m_delegate->addScreen(&m_second);
    EXPECT_EQ(m_delegate->secondWindow(), nullptr);
    EXPECT_NE(Console().find("User abort usage of second display\n"), std::string::npos);
    m_recorder.consume = true;
    // The request is accepted, but index 9 is outside the four modes, so no mode is set and no
    // window opens.
    m_recorder.chooseMode = 9;
    m_delegate->addScreen(&m_second);
    EXPECT_EQ(m_delegate->secondWindow(), nullptr);
    EXPECT_EQ(m_second.selectedMode, -1);
    m_delegate->addScreen(&m_main);  // not the second screen: nothing is asked
    // One request each from the refused and the invalid attempt; the main screen adds none.
    EXPECT_EQ(m_recorder.displays.size(), 2u);

    m_recorder.chooseMode = -1;
    // True means that the connection was queued, not that the display is already open.
    EXPECT_TRUE(m_delegate->ConnectDisplay(1));
    EXPECT_EQ(m_delegate->secondWindow(), nullptr);  // runs on the main thread, later
    m_platform.RunMainThreadWork();
    EXPECT_NE(m_delegate->secondWindow(), nullptr);
    EXPECT_FALSE(m_delegate->ConnectDisplay(1));  // in use
    m_delegate->handleScreenDisconnectNotification(&m_second);
    EXPECT_EQ(m_delegate->secondWindow(), nullptr);
}

// Borrows a shared context and makes it current on its own thread. With keepCurrent it ends while
// still holding the context, leaving the return to the thread's end hooks; otherwise it returns
// the context itself and then tries the same with the main context, which has to be refused.
class ContextUser : public ovf::Thread {
public:
    ContextUser(ovf::App* app, StubPlatform* platform, ovf::GLContext* mainContext, bool keepCurrent)
        : ovf::Thread(0), m_app(app), m_platform(platform), m_main(mainContext), m_keepCurrent(keepCurrent) {}
    void Run() override {
        void* context = m_app->BorrowSharedContext();
        borrowed = context;
        m_platform->SetCurrentContext(static_cast<ovf::GLContext*>(context));
        if (m_keepCurrent) return;  // the end hooks return it
        returnedBorrowed = m_app->ReturnThreadContext();
        stillCurrent = m_platform->GetCurrentContext() != nullptr;
        // ReturnThreadContext acts on the context that is current, so the main one is made current
        // to see it refused.
        m_platform->SetCurrentContext(m_main);
        returnedMain = m_app->ReturnThreadContext();
    }
    // The results start at the opposite of what the test expects, so a Run that stops early fails
    // the checks instead of passing them by default.
    void* borrowed = nullptr;
    bool returnedBorrowed = false, stillCurrent = true, returnedMain = true;

private:
    ovf::App* m_app;
    StubPlatform* m_platform;
    ovf::GLContext* m_main;
    bool m_keepCurrent;
};

TEST_F(DelegateTest, EndingThreadsReturnTheirSharedContext) {
    m_app.initial.sharedContexts = 2;
    Activate();
    // Init just creates the contexts; they have to be added to the application before a thread can
    // borrow one.
    for (ovf::GLContext* shared : m_app.infos.sharedContexts) ASSERT_TRUE(m_app.AddSharedContext(shared));

    ContextUser explicitReturn(&m_app, &m_platform, m_delegate->context(), false);
    ASSERT_TRUE(explicitReturn.Start(0));
    // The result fields are plain members written by the thread, so they may be read once Join has
    // returned.
    explicitReturn.Join();
    EXPECT_EQ(explicitReturn.borrowed, m_app.infos.sharedContexts[0]);
    EXPECT_TRUE(explicitReturn.returnedBorrowed);
    EXPECT_FALSE(explicitReturn.stillCurrent);
    EXPECT_FALSE(explicitReturn.returnedMain);  // the main context is never taken away
    EXPECT_EQ(m_app.GetBorrowedContextCount(), 0);

    ContextUser first(&m_app, &m_platform, m_delegate->context(), true);
    ContextUser second(&m_app, &m_platform, m_delegate->context(), true);
    ASSERT_TRUE(first.Start(0));
    first.Join();
    EXPECT_EQ(m_app.GetBorrowedContextCount(), 0);  // returned by the end hooks
    // Started after the first thread has ended. Had its context not been put back, the second
    // thread would have been given the other one.
    ASSERT_TRUE(second.Start(0));
    second.Join();
    EXPECT_EQ(second.borrowed, first.borrowed);  // back among the free contexts
}

TEST_F(DelegateTest, AccelerometerReadingsArePostedWhenEnabled) {
    Activate();
    ovf::InputDelegate input;
    // The accelerometer is still disabled, so this reading has to be dropped.
    EXPECT_FALSE(input.accelerometerDidAccelerate(0.5, -1.0, 9.81));
    m_core->GetInputManager().GetDevices()->accelerometerEnabled = true;
    EXPECT_TRUE(input.accelerometerDidAccelerate(0.5, -1.0, 9.81));
    const auto events = Drain();
    // One event for two readings confirms that the first left nothing in the queue.
    ASSERT_EQ(events.size(), 1u);
    const auto reading = CoreEvent::As<CoreEvent::Accelerometer>(events[0].header);
    EXPECT_EQ(reading.input.header.type, CoreEvent::kAccelerometer);
    EXPECT_EQ(reading.input.device, m_core->GetInputManager().GetDevice(0));
    EXPECT_EQ(reading.x, 0.5f);
    EXPECT_EQ(reading.y, -1.0f);
    EXPECT_EQ(reading.z, 9.81f);
}

}  // namespace
