/*
 * Drives a framework application from the platform's life-cycle, screen, keyboard and network
 * callbacks. The first activation creates the app; InitView then builds the GL context, window and
 * view and starts one of four update drivers, which all end in App::Update. Platform callbacks
 * become CoreEvent records: SendEvent is used where the app must react or answer before the code
 * goes on, PostEvent for news that needs no answer. Other code reaches the one live delegate
 * through the Shared functions and the atomic g_delegate. The platform, context and app are held
 * as raw pointers, while windows, views and the text field are owned here.
 */
#include "lib/ovf/source/iphone/AppDelegate.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>

#include "lib/ovf/source/Clock.h"
#include "lib/ovf/source/Console.h"
#include "lib/ovf/source/Core.h"
#include "lib/ovf/source/FrameworkHooks.h"
#include "lib/ovf/source/PropertyMap.h"
#include "lib/ovf/source/Thread.h"
#include "lib/ovf/source/ThreadRegistry.h"
#include "lib/ovf/source/iphone/GenericGLView.h"
#include "lib/ovf/source/iphone/GenericGLViewController.h"
#include "lib/ovf/source/iphone/MainGLView.h"
#include "lib/ovf/source/iphone/TextField.h"
#include "lib/ovf/source/iphone/Window.h"

namespace ovf {
namespace {

// Set when launching finishes and cleared by the destructor. It is atomic because the update
// thread and other callers may read it while the platform's thread writes it.
std::atomic<AppDelegate*> g_delegate{nullptr};

constexpr const char* kMemoryWarningLevel = "session.memoryWarningLevel";
constexpr const char* kWifiChanges = "session.wifiChanges";

// Runs the delegate's update loop (update mode 3).
class UpdateThread : public Thread {
public:
    // The stack is 64 * 1024 = 65536 bytes.
    explicit UpdateThread(AppDelegate* delegate) : Thread(64 * 1024), m_delegate(delegate) {}
    // Joins before the delegate it runs goes away.
    ~UpdateThread() override { Join(); }
    void Run() override { m_delegate->RunUpdateLoop(); }

private:
    AppDelegate* m_delegate;
};

// Splits at the dots and reads each piece with atoi: "3.1.2" gives 3, 1, 2. A piece that does not
// start with a number counts as 0, and an empty string gives a single 0.
std::vector<int> VersionParts(const std::string& version) {
    std::vector<int> parts;
    std::size_t start = 0;
    // The test includes size() itself so that an empty last piece is still read: "3." gives 3, 0.
    while (start <= version.size()) {
        std::size_t end = version.find('.', start);
        if (end == std::string::npos) end = version.size();
        parts.push_back(std::atoi(version.substr(start, end - start).c_str()));
        start = end + 1;
    }
    return parts;
}

}  // namespace

AppDelegate::AppDelegate(Platform* platform)
    : m_platform(platform),
      m_creationSettings(),
      m_mainWindow(),
      m_secondWindow(),
      m_mainView(),
      m_secondView(),
      m_viewController(),
      m_context(nullptr),
      m_animating(false),
      m_updateMode(0),
      m_isMultipleScreenSupported(false),
      m_updateThread(),
      m_animationFrameInterval(0),
      m_displayLink(nullptr),
      m_animationTimer(nullptr),
      m_animationInterval(1.0 / 60.0),
      m_isForeground(false),
      m_useEventPump(true),
      m_textField(),
      m_activeTF(nullptr),
      m_skipKeyboardWillHideCallback(false),
      m_skipKeyPressCallback(false),
      m_wifiReach(nullptr),
      m_lastSSID(),
      m_defaultTextID(0),
      m_hardwareModel(),
      m_app(nullptr),
      m_started(false) {}

AppDelegate::~AppDelegate() {
    // Comes first because the timer, display link and update thread all call back into this
    // object; for the update thread this waits until its loop has ended.
    stopAnimation();
    // The app was handed this object in StartApplication and must drop the pointer before the
    // object is gone.
    if (m_app != nullptr) m_app->SetGraphicsContexts(nullptr);
    if (m_wifiReach != nullptr) m_platform->StopWifiReachability(m_wifiReach);
    // Each view goes before the window that refers to it, and the context goes last because both
    // views were given it.
    m_secondView.reset();
    m_secondWindow.reset();
    m_mainView.reset();
    m_mainWindow.reset();
    if (m_context != nullptr) m_platform->DestroyContext(m_context);
    m_context = nullptr;
    AppDelegate* self = this;
    // Clears the global only if it still points here, so destroying an older delegate does not
    // unregister a newer one.
    g_delegate.compare_exchange_strong(self, nullptr);
}

AppDelegate* AppDelegate::GetInstance() {
    return g_delegate.load();
}

bool AppDelegate::applicationDidFinishLaunchingWithOptions() {
    // From here on the Shared functions reach this object; before it they give their no-delegate
    // answers.
    g_delegate.store(this);
    return true;
}

// --- class methods ------------------------------------------------------------

bool AppDelegate::Shared::InitView(CreationSettings* settings, InitViewInfos* infos) {
    AppDelegate* delegate = GetInstance();
    if (delegate == nullptr) return false;
    // The true that follows says only that a delegate existed. A failed context shows up as a null
    // GetMainContext, not as false.
    delegate->InitView(settings, infos);
    return true;
}

bool AppDelegate::Shared::Prepare(int screenIndex) {
    AppDelegate* delegate = GetInstance();
    return delegate != nullptr && delegate->Prepare(screenIndex);
}

void AppDelegate::Shared::Present(int screenIndex) {
    if (AppDelegate* delegate = GetInstance()) delegate->Present(screenIndex);
}

GLContext* AppDelegate::Shared::GetMainContext() {
    AppDelegate* delegate = GetInstance();
    return delegate != nullptr ? delegate->context() : nullptr;
}

int AppDelegate::Shared::GetFrameBufferAtScreenIndex(int screenIndex) {
    AppDelegate* delegate = GetInstance();
    // Without a delegate the answer is -1, because 0 is a valid framebuffer name in OpenGL.
    return delegate != nullptr ? delegate->GetFrameBufferAtScreenIndex(screenIndex) : -1;
}

// Both outputs are cleared first, so the caller reads 0 by 0 when there is no delegate. Neither
// pointer may be null.
void AppDelegate::Shared::GetWindowSizeAtScreenIndex(int screenIndex, int* width, int* height) {
    *width = 0;
    *height = 0;
    if (AppDelegate* delegate = GetInstance())
        delegate->GetWindowSizeAtScreenIndex(screenIndex, width, height);
}

bool AppDelegate::Shared::ConnectDisplay(int screenIndex) {
    AppDelegate* delegate = GetInstance();
    return delegate != nullptr && delegate->ConnectDisplay(screenIndex);
}

bool AppDelegate::Shared::DisconnectDisplay(int screenIndex) {
    AppDelegate* delegate = GetInstance();
    return delegate != nullptr && delegate->DisconnectDisplay(screenIndex);
}

int AppDelegate::Shared::GetDisplayStatus(int screenIndex) {
    AppDelegate* delegate = GetInstance();
    return delegate != nullptr ? delegate->GetDisplayStatus(screenIndex) : 0;
}

// False until createMainWindow has made the main view and placed it under a controller.
bool AppDelegate::Shared::WithViewController() {
    AppDelegate* delegate = GetInstance();
    return delegate != nullptr && delegate->mainView() != nullptr &&
           delegate->mainView()->withViewController();
}

void AppDelegate::Shared::UpdateKeyboard(bool show, const std::u32string& text, int textId) {
    if (AppDelegate* delegate = GetInstance()) delegate->UpdateKeyboard(show, text, textId);
}

// --- set-up -------------------------------------------------------------------

Screen* AppDelegate::MainScreen() {
    // Index 0 is taken as the built-in screen and index 1 as the external one throughout this
    // class.
    const std::vector<Screen*> screens = m_platform->GetScreens();
    return screens.empty() ? nullptr : screens[0];
}

Screen* AppDelegate::SecondScreen() {
    const std::vector<Screen*> screens = m_platform->GetScreens();
    return screens.size() < 2 ? nullptr : screens[1];
}

// Compares part by part as numbers, with missing parts as 0. "3.10" is not below "3.2" because 10
// is greater than 2, and "3.1" equals "3.1.0".
bool AppDelegate::VersionBelow(const std::string& version, const std::string& other) {
    const std::vector<int> a = VersionParts(version);
    const std::vector<int> b = VersionParts(other);
    for (std::size_t i = 0; i < std::max(a.size(), b.size()); ++i) {
        const int x = i < a.size() ? a[i] : 0;
        const int y = i < b.size() ? b[i] : 0;
        if (x != y) return x < y;
    }
    return false;
}

bool AppDelegate::IsHighResolution(Screen* screen) {
    Size mode;
    if (screen == nullptr || !screen->GetCurrentModeSize(&mode)) return false;
    const float larger = std::max(mode.width, mode.height);
    const float smaller = std::min(mode.width, mode.height);
    // Accepts a 3:2 mode from 960 up, or anything longer than 1024. 960x640 passes on its ratio
    // and 2048x1536 on its length; 480x320 is too small, and 1024x768 fails both tests.
    return (larger >= 960.0f && smaller > 0.0f && larger / smaller == 1.5f) || larger > 1024.0f;
}

// Fills the missing settings, then builds everything in dependency order: context, update mode,
// window and view, notifications and finally the update driver. The results are written back into
// the caller's settings, so the caller can read the real size and scale.
void AppDelegate::InitView(CreationSettings* settings, InitViewInfos* infos) {
    Screen* screen = MainScreen();
    const Size bounds = screen != nullptr ? screen->GetBounds() : Size();
    float scale = 1.0f;
    if (screen != nullptr && screen->RespondsToScale() && IsHighResolution(screen))
        scale = screen->GetScale();
    // Keeps the scale at 1 or more, so the size is never smaller than the bounds. Bounds of
    // 320x480 at scale 2 give 640x960.
    scale = std::max(1.0f, scale);
    settings->scale = scale;
    settings->width = static_cast<int>(bounds.width * scale);
    settings->height = static_cast<int>(bounds.height * scale);
    // With neither API bit set, createGLContexts would return without making a context, so both
    // are allowed instead.
    if ((settings->apiFlags & 3) == 0) settings->apiFlags = 3;

    // Copied only after size, scale and flags are final. createGLContexts reads this copy and the
    // views keep a pointer to it, so it must outlive them.
    m_creationSettings = std::make_unique<CreationSettings>(*settings);
    createGLContexts(infos);

    m_updateMode = settings->updateMode;
    const std::string version = m_platform->GetSystemVersion();
    // CADisplayLink first appeared in iOS 3.1, so older systems fall back to the repeating timer.
    if (m_updateMode == CreationSettings::kDisplayLink && VersionBelow(version, "3.1")) {
        m_updateMode = CreationSettings::kTimer;
    }
    // Must be known before createMainWindow, which ties the window to a screen only when this is
    // true.
    m_isMultipleScreenSupported = !VersionBelow(version, "3.2");
    Print("Multiple screen supported: %d\n", m_isMultipleScreenSupported ? 1 : 0);

    createMainWindow();
    m_platform->ShowWindow(m_mainWindow.get(), true);
    m_platform->SetOrientationNotifications(true);
    m_platform->Observe(Notification::kDeviceOrientation, true);
    if (m_isMultipleScreenSupported) {
        m_platform->Observe(Notification::kScreenConnect, true);
        m_platform->Observe(Notification::kScreenDisconnect, true);
    }
    startAnimation();
}

// Tries OpenGL ES 2 first and falls back to ES 1 only if that is allowed and no context exists
// yet. Failure is only logged, so m_context may be null afterwards.
void AppDelegate::createGLContexts(InitViewInfos* infos) {
    m_context = nullptr;
    const int flags = m_creationSettings != nullptr ? m_creationSettings->apiFlags : 0;
    if ((flags & 3) == 0) return;
    if ((flags & CreationSettings::kOpenGLES2) != 0) m_context = m_platform->CreateContext(2, nullptr);
    if (m_context == nullptr && (flags & CreationSettings::kOpenGLES1) != 0) {
        m_context = m_platform->CreateContext(1, nullptr);
    }
    if (m_context != nullptr) {
        for (int i = 0; i < m_creationSettings->sharedContexts; ++i) {
            // Contexts can share objects only when they use the same API, so the extra ones copy
            // the API the main context ended up with, not the one first asked for.
            GLContext* shared = m_platform->CreateContext(m_context->GetApi(), m_context);
            if (shared != nullptr && infos != nullptr) infos->sharedContexts.push_back(shared);
        }
    }
    if (m_context == nullptr || !m_platform->SetCurrentContext(m_context)) {
        Print("Error while creating OpenGL context....");
    }
}

// The caller owns the new view; the create functions put it straight into a unique_ptr.
GenericGLView* AppDelegate::NewGLView(bool mainScreen) {
    if (mainScreen) return new MainGLView(m_platform);
    return new GenericGLView(m_platform);
}

GenericGLView* AppDelegate::createViewForScreen(Screen* screen) {
    GenericGLView* view = NewGLView(screen == MainScreen());
    view->setCreationSettings(m_creationSettings.get());
    view->setScreen(screen);
    view->setContext(m_context);
    // Comes after the setters so that the view already has its settings, screen and context while
    // it initialises.
    view->initWithFrame(screen != nullptr ? screen->GetBounds() : Size());
    return view;
}

GenericGLViewController* AppDelegate::createUIViewController() {
    return new GenericGLViewController();
}

void AppDelegate::createMainWindow() {
    Screen* screen = MainScreen();
    m_mainWindow = std::make_unique<Window>(screen != nullptr ? screen->GetBounds() : Size(),
                                            m_isMultipleScreenSupported ? screen : nullptr);
    m_viewController.reset(createUIViewController());
    m_mainView.reset(createViewForScreen(screen));
    // The view is attached in one of two ways: through the window's root controller, or directly
    // as a subview. The flag set on the view tells WithViewController which one was used.
    if (m_viewController != nullptr) {
        m_mainWindow->rootViewController = m_viewController.get();
        m_viewController->view = m_mainView.get();
        m_mainView->setWithViewController(true);
    } else {
        m_mainWindow->subviews.push_back(m_mainView.get());
    }

    // This field is never drawn for its own sake: it is the text input that UpdateKeyboard makes
    // first responder to bring up the system keyboard, and its text is turned into key events in
    // keyPressed.
    m_textField = std::make_unique<TextField>();
    m_textField->frame[0] = 0.0f;
    m_textField->frame[1] = 0.0f;
    m_textField->frame[2] = -10.0f;
    m_textField->frame[3] = -10.0f;
    m_textField->delegate = this;
    m_textField->keyboardType = 0;
    m_textField->superview = m_mainView.get();
    m_mainView->subviews.push_back(m_textField.get());

    m_hardwareModel = m_platform->GetHardwareModel();
    m_platform->Observe(Notification::kTextDidChange, true);
    m_platform->Observe(Notification::kReachability, true);
    // The returned handle is what reachabilityChanged compares its notifier with, and the
    // destructor uses it to stop the watch.
    m_wifiReach = m_platform->StartWifiReachability();
    // rfind with position 0 tests only the start of the string: "iPad2,1" matches and "iPhone3,1"
    // does not.
    if (m_hardwareModel.rfind("iPad", 0) == 0) m_platform->Observe(Notification::kKeyboardWillHide, true);
    m_activeTF = nullptr;
    m_skipKeyboardWillHideCallback = false;
    m_skipKeyPressCallback = false;
    m_defaultTextID = 0;
}

// The screen must not be null, since its bounds are read at once; addScreen checks that before
// calling.
void AppDelegate::createSecondWindow(Screen* screen) {
    const Size bounds = screen->GetBounds();
    m_secondWindow = std::make_unique<Window>(bounds, screen);
    m_secondView.reset(createViewForScreen(screen));
    m_secondWindow->subviews.push_back(m_secondView.get());
    m_platform->ShowWindow(m_secondWindow.get(), false);
    Print("Second window created: %fx%f\n", static_cast<double>(bounds.width),
          static_cast<double>(bounds.height));
}

// --- update driving -------------------------------------------------------------

void AppDelegate::startAnimation() {
    // A second start would replace the stored timer or link and leave the first one running with
    // nothing to invalidate it.
    if (m_animating.load()) return;
    switch (m_updateMode) {
        case CreationSettings::kDisplayLink:
            m_displayLink = m_platform->CreateDisplayLink(m_animationFrameInterval, [this] { drawView(); });
            break;
        case CreationSettings::kTimer:
            m_animationTimer = m_platform->CreateTimer(m_animationInterval, true, [this] { drawView(); });
            break;
        case CreationSettings::kUpdateThread:
            if (m_updateThread == nullptr) {
                // Cocoa makes itself thread-safe only once it has started a thread of its own. The
                // framework's threads do not count, so a short Cocoa thread is started first.
                if (!m_platform->IsMultiThreaded()) {
                    m_platform->DetachThread([this] { cocoaThread(); });
                    Println("Multithreaded mode is now enabled");
                } else {
                    Println("Multithreaded mode is already enabled");
                }
                m_updateThread = std::make_unique<UpdateThread>(this);
                m_updateThread->Start(31);
            }
            break;
        case CreationSettings::kEventPump:
            // This timer fires once. drawViewEventPump may stay in its loop for a long time and
            // sets up the next shot itself when it returns.
            m_animationTimer =
                m_platform->CreateTimer(m_animationInterval, false, [this] { drawViewEventPump(); });
            break;
        default:
            // An unknown mode leaves m_animating false, so a later stopAnimation has nothing to
            // undo.
            return;
    }
    m_animating.store(true);
}

// Undoes exactly what startAnimation set up for the same m_updateMode, so the mode must not change
// while the animation is running.
void AppDelegate::stopAnimation() {
    if (!m_animating.load()) return;
    switch (m_updateMode) {
        case CreationSettings::kDisplayLink:
            m_platform->Invalidate(m_displayLink);
            m_displayLink = nullptr;
            break;
        case CreationSettings::kTimer:
        case CreationSettings::kEventPump:
            m_platform->Invalidate(m_animationTimer);
            m_animationTimer = nullptr;
            break;
        case CreationSettings::kUpdateThread:
            // The update loop ends only when this value is 0, so it must be cleared before the
            // join below, which would otherwise wait without end.
            if (m_app != nullptr) m_app->Running().store(0);
            m_updateThread.reset();  // joins the thread
            break;
        default:
            break;
    }
    m_animating.store(false);
}

void AppDelegate::setAnimationFrameInterval(int interval) {
    if (interval < 1) return;
    m_animationFrameInterval = interval;
    // The interval is read only when a display link is created, so a running one has to be made
    // again to pick up the new value.
    if (m_animating.load()) {
        stopAnimation();
        startAnimation();
    }
}

void AppDelegate::drawView() {
    if (m_app != nullptr) m_app->Update();
}

// Body of the update thread. It needs an app, and it leaves at once when there is none.
void AppDelegate::RunUpdateLoop() {
    if (m_app == nullptr) return;
    // The current GL context belongs to a thread, so this thread has to set it before it binds the
    // view or draws.
    m_platform->SetCurrentContext(m_context);
    // Updates happen on this thread in this mode, so the registry's main-thread id moves here and
    // IsMainThread answers true for code called from Update.
    if (Core* core = Core::Get()) core->GetThreadRegistry().SetMainThread();
    Prepare(0);
    // The loop is entered only when the value is exactly 1, but then goes on until it becomes 0.
    if (m_app->Running().load() != 1) return;
    while (m_app->Running().load() != 0) m_app->Update();
}

// In the foreground with the pump on, this keeps control and alternates between platform events
// and drawing. Otherwise it does one update and returns. Either way it ends by arming the next
// timer shot, if the animation is still on.
void AppDelegate::drawViewEventPump() {
    if (m_isForeground.load() && m_useEventPump.load()) {
        Println("Start pump events");
        while (m_useEventPump.load()) {
            PumpEvents(1000, true);
            // The events handled in PumpEvents can move the app to the background; leaving here
            // hands control back to the platform.
            if (!m_isForeground.load()) break;
        }
        Println("Stop pump events");
    } else if (m_isForeground.load()) {
        drawView();
    } else if (m_app != nullptr) {
        m_app->Update();
    }
    if (m_animating.load()) {
        // Stopping first is needed because startAnimation does nothing while m_animating is set.
        // If a handler stopped the animation meanwhile, this block is skipped and it stays
        // stopped.
        stopAnimation();
        startAnimation();  // re-arms the one-shot timer
    }
}

void AppDelegate::PumpEvents(int microseconds, bool draw) {
    // Handles waiting run-loop events until none is left, so input reaches the app before the
    // frame is drawn.
    while (m_platform->RunLoopRunOnce()) {
    }
    if (draw) drawView();
    // A negative time is raised to 0, because the unsigned useconds_t would turn -1 into a huge
    // wait. The pump loop passes 1000, a pause of 1 ms per round.
    usleep(static_cast<useconds_t>(microseconds > 0 ? microseconds : 0));
}

void AppDelegate::cocoaThread() {
    // The thread has no other work: starting it is what switches Cocoa to multithreaded mode.
    Println("cocoaThread");
}

// --- screens --------------------------------------------------------------------

bool AppDelegate::Prepare(int screenIndex) {
    GenericGLView* view =
        screenIndex == 0 ? m_mainView.get() : (screenIndex == 1 ? m_secondView.get() : nullptr);
    // Screen 1 has a view only while the second window exists; any other index also ends here with
    // false.
    if (view == nullptr) return false;
    view->bind();
    return true;
}

void AppDelegate::Present(int screenIndex) {
    GenericGLView* view =
        screenIndex == 0 ? m_mainView.get() : (screenIndex == 1 ? m_secondView.get() : nullptr);
    if (view != nullptr) view->flush();
}

int AppDelegate::GetFrameBufferAtScreenIndex(int screenIndex) {
    GenericGLView* view =
        screenIndex == 0 ? m_mainView.get() : (screenIndex == 1 ? m_secondView.get() : nullptr);
    // The -1 for a missing view matches the answer of the Shared function when there is no
    // delegate.
    return view != nullptr ? static_cast<int>(view->viewFramebuffer()) : -1;
}

void AppDelegate::GetWindowSizeAtScreenIndex(int screenIndex, int* width, int* height) {
    GenericGLView* view =
        screenIndex == 0 ? m_mainView.get() : (screenIndex == 1 ? m_secondView.get() : nullptr);
    *width = view != nullptr ? static_cast<int>(view->bounds.width) : 0;
    *height = view != nullptr ? static_cast<int>(view->bounds.height) : 0;
}

// Answers 0 for no usable display, 1 for one that is attached but unused and 2 for one in use. The
// main screen is always 2. For screen 1 the window is checked first, so 2 means that this class is
// showing something there.
int AppDelegate::GetDisplayStatus(int screenIndex) {
    if (screenIndex == 0) return 2;
    if (screenIndex != 1) return 0;
    if (m_secondWindow != nullptr) return 2;
    if (!m_isMultipleScreenSupported) return 0;
    return m_platform->GetScreens().size() > 1 ? 1 : 0;
}

// Works only from status 1, attached but unused. True means the request was handed to the main
// thread; addScreen can still end without a window if the app declines.
bool AppDelegate::ConnectDisplay(int screenIndex) {
    if (screenIndex != 1 || GetDisplayStatus(1) != 1) return false;
    Screen* screen = SecondScreen();
    m_platform->PerformOnMainThread([this, screen] { addScreen(screen); });
    return true;
}

bool AppDelegate::DisconnectDisplay(int screenIndex) {
    if (screenIndex != 1 || GetDisplayStatus(1) != 2) return false;
    // If the display has already been unplugged this is null, and removeScreen then finds no match
    // with the window's screen and does nothing.
    Screen* screen = SecondScreen();
    m_platform->PerformOnMainThread([this, screen] { removeScreen(screen); });
    return true;
}

void AppDelegate::handleScreenConnectNotification(Screen* screen) {
    Print("handleScreenConnectNotification\n");
    addScreen(screen);
}

void AppDelegate::handleScreenDisconnectNotification(Screen* screen) {
    Print("handleScreenDisconnectNotification\n");
    removeScreen(screen);
}

// Offers an attached display to the app and opens the second window only if the app accepts. The
// connect request is sent and answered within the call, and the finished connection is posted
// afterwards.
void AppDelegate::addScreen(Screen* screen) {
    // Closes a window already open on this screen, so a repeated connect starts afresh instead of
    // replacing the window without telling the app.
    removeScreen(screen);
    const std::vector<Screen*> screens = m_platform->GetScreens();
    if (screen == nullptr || screens.size() < 2 || screens[1] != screen) return;

    CoreEvent::SecondDisplay event;
    event.header.type = CoreEvent::kSecondDisplay;
    event.phase = CoreEvent::kConnectRequest;
    event.screenIndex = 1;
    // The record holds 16 modes: a display offering more shows its first 16.
    const int count = std::min(screen->GetModeCount(), static_cast<int>(CoreEvent::kMaxDisplayModes));
    float smallest = 0.0f;
    for (int i = 0; i < count; ++i) {
        const Size size = screen->GetModeSize(i);
        Print("Screen mode #%d %fx%f\n", i, static_cast<double>(size.width),
              static_cast<double>(size.height));
        event.modes[i].width = static_cast<std::uint16_t>(size.width);
        event.modes[i].height = static_cast<std::uint16_t>(size.height);
        const float area = size.width * size.height;
        // Preselects the mode with the smallest area: of 1280x720 (921600) and 720x480 (345600) it
        // picks the second. On a tie the earlier mode stays.
        if (i == 0 || area < smallest) {
            smallest = area;
            event.selectedMode = static_cast<std::uint8_t>(i);
        }
    }
    event.modeCount = static_cast<std::uint8_t>(count);

    const bool accepted = m_app != nullptr && m_app->GetEventManager().SendEvent(event.header);
    // The event handler can change selectedMode in the record, so it is read again after the call.
    // An index past the mode count counts as a refusal, and so does a display with no modes, since
    // 0 >= 0.
    if (!accepted || event.selectedMode >= event.modeCount) {
        Print("User abort usage of second display\n");
        return;
    }
    const CoreEvent::DisplayMode chosen = event.modes[event.selectedMode];
    // The mode is set before createSecondWindow, which reads the screen's bounds to size the
    // window.
    screen->SetCurrentMode(event.selectedMode);
    if (screen->SupportsOverscanCompensation()) screen->SetOverscanCompensation(2);
    createSecondWindow(screen);

    CoreEvent::SecondDisplay connected;
    connected.header.type = CoreEvent::kSecondDisplay;
    connected.phase = CoreEvent::kConnected;
    connected.screenIndex = 1;
    connected.modeCount = 1;
    connected.selectedMode = 0;
    // The app is told only about the mode in use, as entry 0 of a list of one, so selectedMode is
    // 0 here whatever index was chosen above.
    connected.modes[0] = chosen;
    // m_app needs no check here, because an accepted request implies that it exists.
    m_app->GetEventManager().PostEvent(connected.header);
}

void AppDelegate::removeScreen(Screen* screen) {
    // Acts only when the second window is on this very screen, so callers may pass any screen,
    // even null, when nothing is open.
    if (m_secondWindow == nullptr || m_secondWindow->screen != screen) return;
    CoreEvent::SecondDisplay event;
    event.header.type = CoreEvent::kSecondDisplay;
    event.phase = CoreEvent::kDisconnecting;
    event.screenIndex = 1;
    event.modeCount = 1;
    // Sent while the view and window still exist, so the app can stop using them before they are
    // destroyed below.
    if (m_app != nullptr) m_app->GetEventManager().SendEvent(event.header);
    m_platform->HideWindow(m_secondWindow.get());
    m_secondView.reset();
    m_secondWindow.reset();
    Print("Second window destroyed\n");
    // The same record is used again with a new phase, now that the window is gone.
    event.phase = CoreEvent::kDisconnected;
    if (m_app != nullptr) m_app->GetEventManager().PostEvent(event.header);
}

// --- keyboard -------------------------------------------------------------------

void AppDelegate::UpdateKeyboard(bool show, const std::u32string& text, int textId) {
    TextField* field = m_textField.get();
    if (field == nullptr) return;
    if (show) {
        // The keyboard is already up for this text, so what the user has typed since is kept. A
        // different id replaces the text even while the keyboard is showing.
        if (field->firstResponder && textId == m_defaultTextID) return;
        std::u16string converted;
        converted.reserve(text.size());
        for (char32_t c : text) converted.push_back(static_cast<char16_t>(c & 0xffffu));
        // Setting the text and taking focus can set off the text-change callback. While this is
        // true keyPressed ignores it, so text put in by the app does not come back to it as
        // typing.
        m_skipKeyPressCallback = true;
        Println("Showing Keyboard...");
        field->returnKeyAutoEnabled = false;
        field->text = converted;
        field->clearsOnBeginEditing = false;
        field->autocorrection = false;
        field->userInteractionEnabled = true;
        m_defaultTextID = textId;
        field->firstResponder = m_platform->SetFirstResponder(field, true);
        m_skipKeyPressCallback = false;
    } else if (field->firstResponder) {
        // m_defaultTextID is kept on hiding. Showing the same id again still works, because the
        // early return above also needs the field to be first responder.
        Println("Hiding Keyboard...");
        field->userInteractionEnabled = false;
        m_platform->SetFirstResponder(field, false);
        field->firstResponder = false;
    }
}

// Uses m_app without a check, so callers must have tested it. Keys that produce no text pass 0 as
// the character.
void AppDelegate::PostKeyboardEvent(std::uint64_t timeStamp, int character, int keyCode) {
    CoreEvent::Keyboard event;
    event.input.header.type = CoreEvent::kKeyboard;
    event.input.device = &m_app->GetKeyboard();
    event.input.timeStamp = timeStamp;
    event.character = character;
    event.keyCode = keyCode;
    m_app->GetEventManager().PostEvent(event.input.header);
}

// Sends the field's whole text on every change instead of working out what changed: first enough
// erase keys to clear the old text, then every character again.
void AppDelegate::keyPressed(TextField* field) {
    if (m_skipKeyPressCallback) return;
    m_activeTF = field;
    if (m_app == nullptr || field != m_textField.get()) return;
    const std::uint64_t timeStamp = GetMilliseconds();
    // For "cat" this is 3 + 5 = 8 erases, followed by c, a, t. The 5 extra ones cover an earlier
    // text that was up to five characters longer, as after a deletion.
    const std::size_t erase = field->text.size() + 5;
    for (std::size_t i = 0; i < erase; ++i) PostKeyboardEvent(timeStamp, 0, KeyboardDevice::kEraseKey);
    for (char16_t c : field->text) PostKeyboardEvent(timeStamp, c, KeyboardDevice::FindKeyCode(c));
}

bool AppDelegate::textFieldShouldReturn(TextField* field) {
    if (field == m_textField.get() && m_app != nullptr) {
        PostKeyboardEvent(GetMilliseconds(), 0, KeyboardDevice::kReturnKey);
        Println("return key");
    }
    // False tells UIKit to skip its own handling of the return key; the app decides whether to
    // hide the keyboard.
    return false;
}

void AppDelegate::iPadKeyboardWillHide() {
    // This callback is observed only on iPad models. It forgets the active field but leaves the
    // field's first-responder flag alone.
    if (m_skipKeyboardWillHideCallback) return;
    m_activeTF = nullptr;
}

// --- life cycle -----------------------------------------------------------------

void AppDelegate::StartApplication() {
    // Without a core the app is still created, with 0 for both start values, but no thread is
    // registered and no hooks run.
    Core* core = Core::Get();
    const std::uint32_t first = core != nullptr ? core->GetStartupValue(0) : 0;
    const std::uint32_t second = core != nullptr ? core->GetStartupValue(1) : 0;
    m_app = FrameworkCreateApp(first, second);
    if (m_app == nullptr) return;
    // Published before the steps below, so that code reached from the hooks or from Init can
    // already find the app through App::GetInstance.
    App::SetInstance(m_app);
    m_app->SetGraphicsContexts(this);
    m_app->ResetBorrowedContexts();
    // Must come before Init, so that the calling thread has its slot values, its index and the
    // main-thread role while the app sets itself up.
    if (core != nullptr) core->GetThreadRegistry().AttachMainThread();
    if (m_app->Init(m_app->GetCreationSettings()) == 1 && core != nullptr) {
        // A second pass after the one in AttachMainThread. Slot values and the index already exist
        // and are kept, so the effect is to call the start callbacks again, including those that
        // Init has just set.
        core->GetThreadRegistry().RunStartHooks();
    }
}

// Does nothing before StartApplication has made an app, so the life-cycle callbacks need no check
// of their own.
void AppDelegate::SendApplicationState(int state) {
    if (m_app == nullptr) return;
    CoreEvent::ApplicationState event;
    event.header.type = CoreEvent::kApplicationState;
    event.state = state;
    m_app->GetEventManager().SendEvent(event.header);
}

void AppDelegate::applicationDidBecomeActive() {
    m_isForeground.store(true);
    if (!m_started) {
        // Set before the call, so an activation that arrives while the app is starting does not
        // start it again.
        m_started = true;
        StartApplication();
    }
    // Offers a display that is attached but unused on every activation, which also brings back the
    // one that applicationWillResignActive gave up.
    if (GetDisplayStatus(1) == 1) addScreen(SecondScreen());
    SendApplicationState(CoreEvent::kBecameActive);
}

void AppDelegate::applicationWillResignActive() {
    // Does nothing unless a second window is open. The flag cleared next is also what ends the
    // loop in drawViewEventPump.
    DisconnectDisplay(1);
    m_isForeground.store(false);
    SendApplicationState(CoreEvent::kWillResignActive);
}

void AppDelegate::applicationWillTerminate() {
    m_isForeground.store(false);
    m_platform->SetOrientationNotifications(false);
    m_platform->Observe(Notification::kDeviceOrientation, false);
    // Only reports the end. Timers, views and the context stay until the destructor runs.
    SendApplicationState(CoreEvent::kWillTerminate);
}

void AppDelegate::applicationDidEnterBackground() {
    m_isForeground.store(false);
    SendApplicationState(CoreEvent::kEnteredBackground);
}

void AppDelegate::applicationWillEnterForeground() {
    m_isForeground.store(true);
    // Records the network before the app is told, so a change made while in the background is not
    // counted later as a new one by reachabilityChanged.
    m_lastSSID = CurrentNetworkName();
    SendApplicationState(CoreEvent::kWillEnterForeground);
}

void AppDelegate::applicationDidReceiveMemoryWarning() {
    const int level = m_platform->GetMemoryPressureLevel();
    if (PropertyMap* properties = PropertyMap::GetInstance()) {
        const PropertyMap::Lookup stored = properties->GetProperty(kMemoryWarningLevel, PropertyMap::kInt32);
        // Keeps the highest level seen: a stored 2 stays 2 when a warning of level 1 arrives. With
        // nothing stored, the current level is taken.
        const int highest =
            stored.result == PropertyMap::kFound ? std::max(level, stored.value.data.int32) : level;
        properties->SetIntProperty(kMemoryWarningLevel, highest, 5);
    }
    SendApplicationState(CoreEvent::kMemoryWarning);
}

void AppDelegate::didRotate(int deviceOrientation) {
    if (m_app == nullptr) return;
    CoreEvent::Orientation event;
    event.header.type = CoreEvent::kOrientationChanged;
    // Shifts the device value down by one: portrait, 1 in UIKit, becomes 0, and the unknown
    // orientation, 0, is passed on as -1.
    event.orientation = deviceOrientation - 1;
    m_app->GetEventManager().SendEvent(event.header);
}

std::string AppDelegate::CurrentNetworkName() {
    for (const std::string& name : m_platform->GetNetworkInterfaces()) {
        // On iOS devices en0 is the Wi-Fi interface. Without it the name is empty, which the
        // callers treat as no network.
        if (name == "en0") return m_platform->GetNetworkName(name);
    }
    return std::string();
}

void AppDelegate::reachabilityChanged(void* notifier) {
    // The null test matters when the watch could not be started: m_wifiReach is then null too, and
    // a null notifier would match it.
    if (notifier == nullptr || notifier != m_wifiReach) return;
    const std::string current = CurrentNetworkName();
    if (current != m_lastSSID) {
        if (PropertyMap* properties = PropertyMap::GetInstance()) {
            // A missing counter reads as 0, so the first change stores 1. Losing a network and
            // joining one count as one change each.
            properties->SetIntProperty(kWifiChanges, properties->GetIntProperty(kWifiChanges, 0) + 1, 11);
        }
        if (!m_lastSSID.empty() && !current.empty()) {
            Println("[net] wifi changed ssid from %s to %s", m_lastSSID.c_str(), current.c_str());
        } else if (!current.empty()) {
            // Reached when the old name was empty: "" to "home" is a connection. In the last
            // branch the new name is empty, and the old one cannot be, since the two differ.
            Println("[net] connected to wifi %s", current.c_str());
        } else {
            Println("[net] wifi lost (was %s)", m_lastSSID.c_str());
        }
    }
    m_lastSSID = current;
}

// The platform's current context is kept per thread, so this and ClearCurrentContext concern the
// calling thread and not m_context.
void* AppDelegate::GetCurrentContext() {
    return m_platform->GetCurrentContext();
}

bool AppDelegate::ClearCurrentContext() {
    return m_platform->SetCurrentContext(nullptr);
}

}  // namespace ovf
