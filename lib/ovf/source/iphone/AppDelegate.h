#pragma once
// The framework's own application delegate: creates the framework
// application on first activation, builds the window, OpenGL ES context and
// views from the creation settings, drives the application's update in one of
// four modes (display link, timer, update thread, event pump), turns
// life-cycle, orientation and second-display changes into framework events,
// carries a hidden text field for keyboard input, and counts Wi-Fi changes and
// memory warnings in the property store.

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "lib/ovf/source/App.h"
#include "lib/ovf/source/iphone/Platform.h"

namespace ovf {

class GenericGLView;
class GenericGLViewController;
class TextField;
class Thread;
class Window;

// What InitView hands back: the extra contexts sharing with the main one.
struct InitViewInfos {
    std::vector<GLContext*> sharedContexts;
};

class AppDelegate : public GraphicsContexts {
public:
    // Class methods: each forwards to the single delegate.
    struct Shared {
        static bool InitView(CreationSettings* settings, InitViewInfos* infos);
        static bool Prepare(int screenIndex);
        static void Present(int screenIndex);
        static GLContext* GetMainContext();
        static int GetFrameBufferAtScreenIndex(int screenIndex);
        static void GetWindowSizeAtScreenIndex(int screenIndex, int* width, int* height);
        static bool ConnectDisplay(int screenIndex);
        static bool DisconnectDisplay(int screenIndex);
        static int GetDisplayStatus(int screenIndex);
        static bool WithViewController();
        static void UpdateKeyboard(bool show, const std::u32string& text, int textId);
    };

    explicit AppDelegate(Platform* platform);
    // Stops the animation, lets go of the views, windows and context.
    ~AppDelegate() override;
    AppDelegate(const AppDelegate&) = delete;
    AppDelegate& operator=(const AppDelegate&) = delete;

    static AppDelegate* GetInstance();

    // Set-up.
    bool applicationDidFinishLaunchingWithOptions();
    void InitView(CreationSettings* settings, InitViewInfos* infos);
    void createGLContexts(InitViewInfos* infos);
    GenericGLView* NewGLView(bool mainScreen);
    GenericGLView* createViewForScreen(Screen* screen);
    GenericGLViewController* createUIViewController();
    void createMainWindow();
    void createSecondWindow(Screen* screen);

    // Update driving.
    void startAnimation();
    void stopAnimation();
    void drawView();
    void drawViewEventPump();
    void PumpEvents(int microseconds, bool draw);
    void cocoaThread();
    int animationFrameInterval() const { return m_animationFrameInterval; }
    // Values below 1 are ignored; a new value restarts a running animation.
    void setAnimationFrameInterval(int interval);
    double animationInterval() const { return m_animationInterval; }
    void setAnimationInterval(double seconds) { m_animationInterval = seconds; }
    bool isAnimating() const { return m_animating.load(); }
    bool isForeground() const { return m_isForeground.load(); }
    bool useEventPump() const { return m_useEventPump.load(); }
    void setUseEventPump(bool use) { m_useEventPump.store(use); }

    // Screens: 0 the main screen, 1 the second display.
    bool Prepare(int screenIndex);
    void Present(int screenIndex);
    int GetFrameBufferAtScreenIndex(int screenIndex);
    void GetWindowSizeAtScreenIndex(int screenIndex, int* width, int* height);
    // 0 not available, 1 available, 2 in use.
    int GetDisplayStatus(int screenIndex);
    bool ConnectDisplay(int screenIndex);
    bool DisconnectDisplay(int screenIndex);
    void handleScreenConnectNotification(Screen* screen);
    void handleScreenDisconnectNotification(Screen* screen);
    void addScreen(Screen* screen);
    void removeScreen(Screen* screen);

    // Keyboard.
    void UpdateKeyboard(bool show, const std::u32string& text, int textId);
    void keyPressed(TextField* field);
    bool textFieldShouldReturn(TextField* field);
    void iPadKeyboardWillHide();

    // Life cycle.
    void applicationDidBecomeActive();
    void applicationWillResignActive();
    void applicationDidEnterBackground();
    void applicationWillEnterForeground();
    void applicationWillTerminate();
    void applicationDidReceiveMemoryWarning();
    // Device orientation as the platform numbers it (0 unknown, 1 portrait ... 6 face down).
    void didRotate(int deviceOrientation);
    void reachabilityChanged(void* notifier);
    void getThreadSnapshot() {}
    void sendLog() {}

    // Graphics contexts of the calling thread, for the application's shared-context table.
    void* GetCurrentContext() override;
    bool ClearCurrentContext() override;
    void* GetMainContext() override { return m_context; }

    // The update loop of update mode 3.
    void RunUpdateLoop();

    GLContext* context() const { return m_context; }
    App* GetApp() const { return m_app; }
    CreationSettings* GetCreationSettings() const { return m_creationSettings.get(); }
    int GetUpdateMode() const { return m_updateMode; }
    bool IsMultipleScreenSupported() const { return m_isMultipleScreenSupported; }
    Window* mainWindow() const { return m_mainWindow.get(); }
    Window* secondWindow() const { return m_secondWindow.get(); }
    GenericGLView* mainView() const { return m_mainView.get(); }
    GenericGLView* secondView() const { return m_secondView.get(); }
    TextField* textField() const { return m_textField.get(); }
    TextField* activeTextField() const { return m_activeTF; }
    const std::string& lastSSID() const { return m_lastSSID; }
    Thread* updateThread() const { return m_updateThread.get(); }

    // Numeric comparison of dotted versions: true when `version` is below `other`.
    static bool VersionBelow(const std::string& version, const std::string& other);
    // A screen whose current mode is 640 x 960 or larger than 1024 pixels counts as high resolution.
    static bool IsHighResolution(Screen* screen);

private:
    void StartApplication();
    void SendApplicationState(int state);
    std::string CurrentNetworkName();
    void PostKeyboardEvent(std::uint64_t timeStamp, int character, int keyCode);
    Screen* MainScreen();
    Screen* SecondScreen();

    Platform* m_platform;
    std::unique_ptr<CreationSettings> m_creationSettings;
    std::unique_ptr<Window> m_mainWindow;
    std::unique_ptr<Window> m_secondWindow;
    std::unique_ptr<GenericGLView> m_mainView;
    std::unique_ptr<GenericGLView> m_secondView;
    std::unique_ptr<GenericGLViewController> m_viewController;
    GLContext* m_context;
    std::atomic<bool> m_animating;
    int m_updateMode;
    bool m_isMultipleScreenSupported;
    std::unique_ptr<Thread> m_updateThread;
    int m_animationFrameInterval;
    void* m_displayLink;
    void* m_animationTimer;
    double m_animationInterval;
    std::atomic<bool> m_isForeground;
    std::atomic<bool> m_useEventPump;
    std::unique_ptr<TextField> m_textField;
    TextField* m_activeTF;
    bool m_skipKeyboardWillHideCallback;
    bool m_skipKeyPressCallback;
    void* m_wifiReach;
    std::string m_lastSSID;
    int m_defaultTextID;
    std::string m_hardwareModel;
    App* m_app;
    bool m_started;
};

}  // namespace ovf
