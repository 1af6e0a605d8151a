#include "app/FrameDriver.h"

#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

#include "app/AppController.h"
#include "app/DeviceQueries.h"
#include "app/EAGLView.h"
#include "app/ShellPlatform.h"
#include "app/ShellServices.h"
#include "app/ShellState.h"
#include "lib/ovf/source/Core.h"
#include "master_libs/Kesto/Application.h"
#include "master_libs/Kesto/DataFolder.h"
#include "master_libs/Kesto/System.h"
#include "platform/web/OverlayPainter.h"
#include "platform/web/WebServices.h"
#include "renderer/gl/GLCalls.h"

namespace app {

namespace {

namespace gl = kesto::video::gl;

// glDiscardFramebufferEXT, found at run time: the call layer holds only the core entry points.
using DiscardFramebuffer = void (*)(gl::GLenum target, gl::GLsizei count, const gl::GLenum* attachments);

bool HasExtension(const char* list, const char* word) {
    if (list == nullptr) return false;
    const std::size_t n = std::strlen(word);
    for (const char* p = std::strstr(list, word); p != nullptr; p = std::strstr(p + 1, word)) {
        if ((p == list || p[-1] == ' ') && (p[n] == ' ' || p[n] == 0)) return true;
    }
    return false;
}

// Left to the process's end: not destroyed, and not reported as a leak.
void LeaveToProcessEnd(std::unique_ptr<GraphicsContext> context) {
    GraphicsContext* left = context.release();
#if defined(__SANITIZE_ADDRESS__)
    if (left != nullptr) __lsan_ignore_object(left);
#else
    static_cast<void>(left);
#endif
}

std::string WithSlash(std::string folder) {
    if (!folder.empty() && folder.back() != '/') folder.push_back('/');
    return folder;
}

}  // namespace

FrameDriver::FrameDriver(ShellPlatform& platform, ShellServices& services, ShellState& shell,
                         ApplicationFactory factory)
    : m_platform(platform), m_services(services), m_shell(shell), m_factory(std::move(factory)) {
    kesto::System::SetShell(this);
}

FrameDriver::~FrameDriver() {
    // The kept frame's and pictures' textures go while their context exists.
    if (m_services.overlayPainter != nullptr) m_services.overlayPainter->ForgetKeptFrame();
    if (kesto::System::GetShell() == this) kesto::System::SetShell(nullptr);
    if (m_game != nullptr && kesto::System::GetApplication() == m_game.get()) {
        kesto::System::SetApplicationInfo(kesto::String(), nullptr, kesto::String());
    }
    m_game.reset();
    m_state.game = nullptr;
    m_state.loaderContext = nullptr;
    m_state.mainContext = nullptr;
    if (m_leaveContexts) {
        // The system frees them with the process; destroying them would make
        // the driver finish drawing the last frame, which no one reads.
        LeaveToProcessEnd(std::move(m_loaderContext));
        LeaveToProcessEnd(std::move(m_mainContext));
    }
    m_loaderContext.reset();
    m_mainContext.reset();
    if (m_ownsFrameworkCore) ovf::Core::Destroy();
}

void FrameDriver::CreateFrameworkCore() {
    if (ovf::Core::Get() != nullptr) return;
    // The framework's file streams resolve names under these folders: 0 the
    // shipped data, 1 the user's documents, 2 and 3 the caches, 4 the data again.
    ovf::CoreSettings settings;
    const std::string data = m_platform.GetResourceFolder();
    settings.baseFolders[0] = data;
    settings.baseFolders[1] = GetDocumentsFolder();
    settings.baseFolders[2] = GetCachesFolder();
    settings.baseFolders[3] = GetCachesFolder();
    settings.baseFolders[4] = data;
    m_ownsFrameworkCore = ovf::Core::Create(settings) != nullptr;
}

void FrameDriver::DrawFrame() {
    Tick();
    CancelTouchesWhileGated();
}

void FrameDriver::PauseForOverlay(bool& flag) {
    flag = true;
    if (!m_state.paused) PauseGame();
}

platform::Size FrameDriver::ScreenSize() const {
    const float scale = m_state.scaleFactor > 0.0f ? m_state.scaleFactor : 1.0f;
    return platform::Size{static_cast<float>(m_state.width) / scale,
                          static_cast<float>(m_state.height) / scale};
}

void FrameDriver::DrawPausedFrame() {
    FrameState& s = m_state;
    platform::OverlayPainter* painter = m_services.overlayPainter;
    if (painter == nullptr || s.mainContext == nullptr || s.game == nullptr || s.stopped) return;
    // The game's last frame is still in the framebuffer on the first
    // refresh of the pause (the game presents a frame when it draws the next).
    if (!s.frameKept) painter->KeepFrame();
    s.frameKept = true;
    const platform::Size screen = ScreenSize();
    painter->Begin(screen);
    painter->DrawKeptFrame();
    if (m_services.web != nullptr)
        platform::DrawPagesAndViews(m_services.web->WebViews(), m_services.web->Views(),
                                    m_services.web->OverGame(), screen, *painter);
    if (m_services.adServer != nullptr) m_services.adServer->DrawOverlay(screen, *painter);
    if (m_nativeScreen) m_nativeScreen(screen, *painter);
    painter->End();
    PresentFrame();
}

void FrameDriver::RequestWelcomeBack() {
    if (!m_state.welcomeBackShown && m_services.screens != nullptr)
        m_state.welcomeBackShown = m_services.screens->ShowWelcomeBack() != 0;
}

void FrameDriver::DrawOverGame() {
    FrameState& s = m_state;
    platform::OverlayPainter* painter = m_services.overlayPainter;
    const bool pages = m_services.web != nullptr &&
                       (m_services.web->WebViews().AnyVisible() || !m_services.web->OverGame().empty());
    const bool ad = m_services.adServer != nullptr && m_services.adServer->HasOverlay();
    const bool native = static_cast<bool>(m_nativeScreen);
    LimitationScreens* limitation = m_services.limitationScreens;
    const bool gate = limitation != nullptr && limitation->HasScreens();
    if (painter == nullptr || s.paused || s.game == nullptr || !(pages || ad || native || gate)) return;
    // Over the frame the game just drew, which it presents with its next (the
    // overlay painter's own frame leaves the screen uncleared).
    const platform::Size screen = ScreenSize();
    painter->Begin(screen);
    if (pages)
        platform::DrawPagesAndViews(m_services.web->WebViews(), m_services.web->Views(),
                                    m_services.web->OverGame(), screen, *painter);
    if (ad) m_services.adServer->DrawOverlay(screen, *painter);
    if (native) m_nativeScreen(screen, *painter);
    if (gate) limitation->Draw(*painter, screen);
    painter->End();
}

void FrameDriver::Tick() {
    FrameState& s = m_state;
    if (m_services.welcomeScreen != nullptr && m_services.welcomeScreen->IsInWelcomeScreen()) {
        PauseForOverlay(s.welcomeOverlayPaused);
        DrawPausedFrame();
        return;
    }
    if (s.welcomeOverlayPaused) {
        ResumeGame();
        s.welcomeOverlayPaused = false;
    }

    if (m_services.adServer != nullptr && m_services.adServer->IsShowingFreeCash() == 1) {
        PauseForOverlay(s.adOverlayPaused);
        DrawPausedFrame();
        return;
    }
    if (s.adOverlayPaused) {
        ResumeGame();
        s.adOverlayPaused = false;
    }

    if (m_services.crossPromotion != nullptr && m_services.crossPromotion->IsInFreemiumIGP()) {
        PauseForOverlay(s.crossPromoOverlayPaused);
        DrawPausedFrame();
        return;
    }
    if (s.crossPromoOverlayPaused) {
        s.crossPromoOverlayPaused = false;
        ResumeGame();
    }

    if (m_services.web != nullptr && m_services.web->WebViews().AnyPausesGame()) {
        PauseForOverlay(s.webOverlayPaused);
        DrawPausedFrame();
        return;
    }
    if (s.webOverlayPaused) {
        s.webOverlayPaused = false;
        ResumeGame();
    }
    if (s.frameKept && m_services.overlayPainter != nullptr) m_services.overlayPainter->ForgetKeptFrame();
    s.frameKept = false;

    if (s.communityOverlayActive) {
        // While the community screen is up the application is neither paused nor driven.
        if (m_services.community != nullptr && m_services.community->IsInOVive()) return;
        s.communityOverlayActive = false;
        if (m_services.screens != nullptr) m_services.screens->DeliverCommunityLogin();
        RequestWelcomeBack();
        return;
    }

    if (!s.firstFrameDone) {
        s.firstFrameDone = true;
        if (!SetupGraphicsContext()) return;
    }

    if (m_shell.openPromoOnNextFrame) {
        if (m_services.screens != nullptr) m_services.screens->OpenPromoLinkFromPush();
        m_shell.openPromoOnNextFrame = false;
    }

    if (!s.paused && s.game != nullptr) s.game->Frame();
    DrawOverGame();
    if (s.game != nullptr && s.game->IsExitRequested()) s.stopped = true;
}

void FrameDriver::CancelTouchesWhileGated() {
    EAGLView* view = m_state.drawableLayer;
    if (view != nullptr && view->IsGated()) view->CancelOpenTouches();
}

void FrameDriver::PauseGame() {
    FrameState& s = m_state;
    if (s.pauseGuard) return;
    s.pauseGuard = true;
    if (!s.paused) {
        s.paused = true;
        if (!s.stopped && s.game != nullptr) s.game->Pause();
    }
    s.pauseGuard = false;
}

void FrameDriver::ResumeGame() {
    FrameState& s = m_state;
    if (s.resumeGuard) return;
    s.resumeGuard = true;
    // The application always sees a Pause before a Resume.
    if (!s.paused && s.game != nullptr) {
        s.resumeGuard = false;
        s.game->Pause();
        s.resumeGuard = true;
    }
    s.paused = false;
    if (!s.stopped && s.game != nullptr) s.game->Resume();
    s.resumeGuard = false;
}

void FrameDriver::StopDrivingGame() {
    m_state.stopped = true;
}

void FrameDriver::NotifyMemoryWarning() {
    if (m_state.game != nullptr) m_state.game->OnMemoryWarning();
}

void FrameDriver::ActivateMainContext() {
    ResolveResourceFolder();
    if (m_state.mainContext != nullptr) m_state.mainContext->MakeCurrent();
}

void FrameDriver::ResolveResourceFolder() {
    const std::string folder = m_platform.GetResourceFolder();
    if (folder.empty()) return;
    char resolved[PATH_MAX];
    if (realpath(folder.c_str(), resolved) == nullptr) return;
    const std::string path = WithSlash(resolved);
    SetResourceFolder(path);
    kesto::SetDataFolder(path);
}

void FrameDriver::CreateLoaderContext() {
    if (m_mainContext == nullptr || m_loaderContext != nullptr) return;
    m_loaderContext = m_platform.CreateContext(m_mainContext.get(), nullptr);
    m_state.loaderContext = m_loaderContext.get();
}

bool FrameDriver::SetupGraphicsContext() {
    FrameState& s = m_state;
    ResolveResourceFolder();

    std::string error;
    m_mainContext = m_platform.CreateContext(nullptr, &error);
    if (m_mainContext == nullptr) {
        // Nothing in the engine draws without OpenGL ES 2.0.
        s.setupFailed = true;
        s.setupError = "OpenGL ES 2.0 is not available: " + error;
        s.isES2 = false;
        return false;
    }
    s.mainContext = m_mainContext.get();
    s.isES2 = true;
    s.mainContext->MakeCurrent();
    // The loader's context is made when the loader first asks for it.

    const char* extensions = reinterpret_cast<const char*>(gl::GetString(gl::EXTENSIONS));
    s.discardSupported = HasExtension(extensions, "GL_EXT_discard_framebuffer");
    if (s.discardSupported) m_discardEntry = m_platform.GetProcAddress("glDiscardFramebufferEXT");

    float boundsWidth = 0.0f, boundsHeight = 0.0f;
    if (s.drawableLayer != nullptr) {
        boundsWidth = s.drawableLayer->GetBoundsWidth();
        boundsHeight = s.drawableLayer->GetBoundsHeight();
    }
    s.width = static_cast<int>(std::lround(boundsWidth * s.scaleFactor));
    s.height = static_cast<int>(std::lround(boundsHeight * s.scaleFactor));

    gl::GenFramebuffers(1, &s.framebuffer);
    gl::BindFramebuffer(gl::FRAMEBUFFER, s.framebuffer);
    gl::GenRenderbuffers(1, &s.colorRenderbuffer);
    gl::BindRenderbuffer(gl::RENDERBUFFER, s.colorRenderbuffer);
    m_platform.AllocateColorStorage(s.width, s.height);
    gl::FramebufferRenderbuffer(gl::FRAMEBUFFER, gl::COLOR_ATTACHMENT0, gl::RENDERBUFFER,
                                s.colorRenderbuffer);

    gl::GenRenderbuffers(1, &s.depthRenderbuffer);
    gl::BindRenderbuffer(gl::RENDERBUFFER, s.depthRenderbuffer);
    gl::RenderbufferStorage(gl::RENDERBUFFER, gl::DEPTH_COMPONENT16, s.width, s.height);
    gl::FramebufferRenderbuffer(gl::FRAMEBUFFER, gl::DEPTH_ATTACHMENT, gl::RENDERBUFFER, s.depthRenderbuffer);

    // The first visible frame is black.
    gl::ClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    gl::ClearDepthf(1.0f);
    gl::BindRenderbuffer(gl::RENDERBUFFER, s.colorRenderbuffer);
    gl::Clear(gl::COLOR_BUFFER_BIT);
    gl::Flush();
    gl::Finish();
    m_platform.PresentRenderbuffer(s.framebuffer, s.width, s.height);

    // The black frame shown stays in the framebuffer (only frames the engine
    // presents are discarded): it need not be cleared again for the first one.
    gl::BindFramebuffer(gl::FRAMEBUFFER, s.framebuffer);
    if (gl::CheckFramebufferStatus(gl::FRAMEBUFFER) != gl::FRAMEBUFFER_COMPLETE) {
        kesto::LogLine(kesto::LogLevel::kWarning, "Bad Buffer 1");
    }

    ResolveResourceFolder();
    CreateFrameworkCore();

    if (m_factory) m_game = m_factory();
    s.game = m_game.get();
    // The engine system: its creation makes the driver (initialised, oriented
    // and given the full-framebuffer viewport by the driver factory) and calls
    // the application's Init.
    kesto::System::SetApplicationInfo(kesto::String(), s.game, kesto::String());
    kesto::System::SetES2(s.isES2);
    kesto::System::Create(false, 0);

    if (m_services.crossPromotionTracking != nullptr && m_services.gameConfig != nullptr) {
        m_services.crossPromotionTracking->SendLaunch(
            GetIGPLangIdx(m_services), m_services.gameConfig->GetGameVersion(), GetIGPCode(m_shell), 0);
    }
    s.stopped = false;
    return true;
}

std::string FrameDriver::GetDocumentsFolder() {
    if (!m_documentsKnown) {
        m_documentsFolder = WithSlash(m_platform.GetDocumentsFolder());
        m_documentsKnown = true;
    }
    return m_documentsFolder;
}

std::string FrameDriver::GetCachesFolder() {
    if (!m_cachesKnown) {
        m_cachesFolder = WithSlash(m_platform.GetCachesFolder());
        m_cachesKnown = true;
    }
    return m_cachesFolder;
}

void FrameDriver::PresentFrame() {
    FrameState& s = m_state;
    if (s.mainContext == nullptr) return;
    gl::BindRenderbuffer(gl::RENDERBUFFER, s.colorRenderbuffer);
    m_platform.PresentRenderbuffer(s.framebuffer, s.width, s.height);
    // The contents need not be kept once shown. They are discarded after the
    // platform took the frame, so it never shows discarded contents.
    if (s.discardSupported && m_discardEntry != nullptr) {
        auto discard = reinterpret_cast<DiscardFramebuffer>(m_discardEntry);
        {
            gl::GLint bound = 0;
            gl::GetIntegerv(gl::FRAMEBUFFER_BINDING, &bound);
            if (static_cast<std::uint32_t>(bound) == s.framebuffer) {
                const gl::GLenum attachments[2] = {gl::COLOR_ATTACHMENT0, gl::DEPTH_ATTACHMENT};
                discard(gl::FRAMEBUFFER, 2, attachments);
            }
        }
    }
}

void* FrameDriver::GetLoaderContext() {
    // Made on the first request from the shell's own thread (the worker asks
    // when it starts); most sessions never load in the background.
    if (m_state.loaderContext == nullptr && std::this_thread::get_id() == m_mainThread) {
        CreateLoaderContext();
        // Making a context may leave another current: the main one stays.
        if (m_state.mainContext != nullptr) m_state.mainContext->MakeCurrent();
    }
    return m_state.loaderContext;
}

bool FrameDriver::MakeContextCurrent(void* context) {
    if (context == nullptr) return m_platform.ReleaseCurrentContext();
    return static_cast<GraphicsContext*>(context)->MakeCurrent();
}

void FrameDriver::GetFramebufferSize(int& width, int& height) {
    width = m_state.width;
    height = m_state.height;
}

}  // namespace app
