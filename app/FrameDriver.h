#pragma once
// The frame driver: one DrawFrame per display refresh. It keeps the
// application paused while a full-screen overlay is up (then drawing the
// game's last frame and the overlays each refresh), makes the graphics
// context, framebuffer, application object and engine system on the first
// frame, and otherwise runs the application's Frame. It is also the engine's
// door to the device (kesto::ShellHooks): presenting, the loader context and
// the writable folders. It gives the engine the shipped data folder
// (kesto::SetDataFolder); the working folder is the host's: the shell never
// changes it.

#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <utility>

#include "app/FrameState.h"
#include "master_libs/Kesto/ShellHooks.h"
#include "platform/web/WebGeometry.h"

namespace kesto {
class Application;
}

namespace platform {
class OverlayPainter;
}

namespace app {

class ShellPlatform;
struct ShellServices;
struct ShellState;

// Makes the program's application object on the first frame.
using ApplicationFactory = std::function<std::unique_ptr<kesto::Application>()>;

class FrameDriver : public kesto::ShellHooks {
public:
    FrameDriver(ShellPlatform& platform, ShellServices& services, ShellState& shell,
                ApplicationFactory factory);
    ~FrameDriver() override;
    // The process ends right after the session: the graphics contexts are
    // left to the system at the driver's end instead of destroyed.
    void LeaveContextsToProcessEnd() { m_leaveContexts = true; }
    // Creates the framework core with its base folders unless one exists;
    // the first frame does this before the application exists.
    void CreateFrameworkCore();
    FrameDriver(const FrameDriver&) = delete;
    FrameDriver& operator=(const FrameDriver&) = delete;

    FrameState& GetState() { return m_state; }
    const FrameState& GetState() const { return m_state; }
    // One display refresh.
    void DrawFrame();
    // A native screen over the game, drawn each refresh after the web views
    // and the ad (the camera's); empty: none.
    using NativeScreen = std::function<void(platform::Size screen, platform::OverlayPainter& painter)>;
    void SetNativeScreen(NativeScreen draw) { m_nativeScreen = std::move(draw); }
    // First-frame set-up; false when there is no OpenGL ES 2.0 (FrameState::setupError says why).
    bool SetupGraphicsContext();
    void PauseGame();
    void ResumeGame();
    void StopDrivingGame();
    void NotifyMemoryWarning();
    void ActivateMainContext();
    // Resolves the shipped data folder: the engine and the file queries name data by it.
    void ResolveResourceFolder();
    void CreateLoaderContext();

    // kesto::ShellHooks
    std::string GetDocumentsFolder() override;
    std::string GetCachesFolder() override;
    void PresentFrame() override;
    void* GetLoaderContext() override;
    bool MakeContextCurrent(void* context) override;
    void GetFramebufferSize(int& width, int& height) override;
    // Shows the community welcome-back banner unless this run showed it.
    void RequestWelcomeBack();

private:
    void Tick();
    // Sets an overlay's flag and pauses the application unless it is paused already.
    void PauseForOverlay(bool& flag);
    // While an overlay pauses the game: the game's last frame, kept, then
    // the web views' cards, presented each refresh.
    void DrawPausedFrame();
    // The visible web views' cards and the age gate's screens over the frame the game just drew.
    void DrawOverGame();
    platform::Size ScreenSize() const;
    // The open touches of the view get a cancel while touches are dropped.
    void CancelTouchesWhileGated();

    ShellPlatform& m_platform;
    ShellServices& m_services;
    ShellState& m_shell;
    ApplicationFactory m_factory;
    NativeScreen m_nativeScreen;
    FrameState m_state;
    std::unique_ptr<GraphicsContext> m_mainContext;
    std::unique_ptr<GraphicsContext> m_loaderContext;
    bool m_leaveContexts = false;
    std::unique_ptr<kesto::Application> m_game;
    std::string m_documentsFolder;
    std::string m_cachesFolder;
    bool m_documentsKnown = false;
    bool m_ownsFrameworkCore = false;
    bool m_cachesKnown = false;
    void* m_discardEntry = nullptr;                             // glDiscardFramebufferEXT
    std::thread::id m_mainThread = std::this_thread::get_id();  // the thread that made the driver
};

}  // namespace app
