/*
 * Makes OpenGL ES 2.0 contexts through EGL, each paired with one surface, and paces frames with
 * EGL fences. The two factories follow the same path: find an initialised display, bind the API,
 * choose a configuration, create the context, then its surface. A failure on the way gives back a
 * null pointer and a reason through the optional error string. Displays are state shared by the
 * whole process, guarded by a once flag for the surfaceless one and a mutex for those of X11.
 * Being current is a per-thread matter, so a context must be made current before GL calls and
 * swaps on that thread.
 */
#include "platform/gl/EglContext.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GLES2/gl2.h>

#include <cstdio>
#include <cstring>
#include <mutex>
#include <vector>

namespace platform {
namespace gl {

namespace {

// Outcome of the surfaceless set-up: either an initialised display and an empty error, or
// EGL_NO_DISPLAY and the reason.
struct DisplayState {
    EGLDisplay display = EGL_NO_DISPLAY;
    std::string error;
};

// Must run straight after the failing call: eglGetError reports the calling thread's latest EGL
// call and resets the code. A failed allocation in eglCreateContext reads "eglCreateContext failed
// (EGL error 0x3003)".
std::string EglError(const char* what) {
    char text[96];
    std::snprintf(text, sizeof(text), "%s failed (EGL error 0x%04X)", what,
                  static_cast<unsigned>(eglGetError()));
    return text;
}

// Finds `word` only as a whole entry of a space-separated list. A plain strstr would take
// "EGL_KHR_image" for present in "EGL_KHR_image_base"; here the character after the match is '_',
// so the search moves on. A null list, which eglQueryString returns on failure, counts as empty.
bool HasWord(const char* list, const char* word) {
    if (list == nullptr) return false;
    const std::size_t n = std::strlen(word);
    for (const char* p = std::strstr(list, word); p != nullptr; p = std::strstr(p + 1, word)) {
        if ((p == list || p[-1] == ' ') && (p[n] == ' ' || p[n] == 0)) return true;
    }
    return false;
}

void SetError(std::string* error, const std::string& text) {
    if (error != nullptr) *error = text;
}

PFNEGLGETPLATFORMDISPLAYEXTPROC PlatformDisplayEntry() {
    return reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
}

// Displays are initialised on first use and never terminated: eglTerminate
// unloads Mesa's driver, which then leaves memory the leak checker can no
// longer attribute, and a display lives as long as the process anyway.
DisplayState InitSurfacelessDisplay() {
    DisplayState state;
    const char* clientExtensions = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
    if (!HasWord(clientExtensions, "EGL_MESA_platform_surfaceless")) {
        state.error = "EGL has no surfaceless platform (EGL_MESA_platform_surfaceless)";
        return state;
    }
    PFNEGLGETPLATFORMDISPLAYEXTPROC getPlatformDisplay = PlatformDisplayEntry();
    if (getPlatformDisplay == nullptr) {
        state.error = "eglGetPlatformDisplayEXT is missing";
        return state;
    }
    EGLDisplay display = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    if (display == EGL_NO_DISPLAY) {
        state.error = EglError("eglGetPlatformDisplayEXT");
        return state;
    }
    EGLint major = 0, minor = 0;
    if (!eglInitialize(display, &major, &minor)) {
        state.error = EglError("eglInitialize");
        return state;
    }
    state.display = display;
    return state;
}

const DisplayState& SurfacelessDisplay() {
    static std::once_flag once;
    // A heap object that is never deleted, so the reference handed out stays valid even while
    // static destructors run at exit.
    static DisplayState* state = nullptr;
    // The outcome is kept, failure included: later callers get the same error text without a
    // second attempt, and threads arriving meanwhile wait for the first to finish.
    std::call_once(once, [] { state = new DisplayState(InitSurfacelessDisplay()); });
    return *state;
}

// The EGL display of an X server connection, one per Xlib display.
EGLDisplay X11DisplayFor(void* nativeDisplay, std::string* error) {
    struct Known {
        void* native;
        EGLDisplay display;
    };
    static std::mutex mutex;
    static std::vector<Known>* known = new std::vector<Known>();  // lives for the whole process
    // Held through the initialisation below as well, so two threads asking for the same connection
    // at once cannot each add an entry.
    std::lock_guard<std::mutex> lock(mutex);
    for (const Known& k : *known) {
        if (k.native == nativeDisplay) return k.display;
    }
    const char* clientExtensions = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
    if (!HasWord(clientExtensions, "EGL_EXT_platform_x11") &&
        !HasWord(clientExtensions, "EGL_KHR_platform_x11")) {
        SetError(error, "EGL has no X11 platform (EGL_EXT_platform_x11)");
        return EGL_NO_DISPLAY;
    }
    PFNEGLGETPLATFORMDISPLAYEXTPROC getPlatformDisplay = PlatformDisplayEntry();
    if (getPlatformDisplay == nullptr) {
        SetError(error, "eglGetPlatformDisplayEXT is missing");
        return EGL_NO_DISPLAY;
    }
    EGLDisplay display = getPlatformDisplay(EGL_PLATFORM_X11_KHR, nativeDisplay, nullptr);
    if (display == EGL_NO_DISPLAY) {
        SetError(error, EglError("eglGetPlatformDisplayEXT"));
        return EGL_NO_DISPLAY;
    }
    EGLint major = 0, minor = 0;
    if (!eglInitialize(display, &major, &minor)) {
        SetError(error, EglError("eglInitialize"));
        return EGL_NO_DISPLAY;
    }
    // Reached only after eglInitialize succeeds, so each remembered display is ready for use. A
    // failed connection is not remembered and is tried again on the next call.
    known->push_back(Known{nativeDisplay, display});
    return display;
}

// An RGBA8 OpenGL ES 2.0 configuration for the given kind of surface.
EGLConfig ChooseConfig(EGLDisplay display, EGLint surfaceType, int depthBits, int stencilBits) {
    // The colour, depth and stencil sizes are minimums, not exact values: asking for 16 depth bits
    // can yield a configuration with 24. The surface type is a mask that must include the
    // requested bit, or creating that kind of surface would fail.
    const EGLint attributes[] = {EGL_SURFACE_TYPE, surfaceType, EGL_RENDERABLE_TYPE, EGL_OPENGL_ES2_BIT,
                                 EGL_RED_SIZE,     8,           EGL_GREEN_SIZE,      8,
                                 EGL_BLUE_SIZE,    8,           EGL_ALPHA_SIZE,      8,
                                 EGL_DEPTH_SIZE,   depthBits,   EGL_STENCIL_SIZE,    stencilBits,
                                 EGL_NONE};
    EGLConfig config = nullptr;
    EGLint count = 0;
    // eglChooseConfig also succeeds when nothing matches and then reports a count of 0, so the
    // count needs its own test.
    if (!eglChooseConfig(display, attributes, &config, 1, &count) || count < 1) return nullptr;
    return config;
}

EGLContext MakeContext(EGLDisplay display, EGLConfig config, void* shared) {
    // Without this attribute EGL defaults to client version 1, an OpenGL ES 1.x context without
    // shaders.
    const EGLint attributes[] = {EGL_CONTEXT_CLIENT_VERSION, 2, EGL_NONE};
    return eglCreateContext(display, config, shared != nullptr ? shared : EGL_NO_CONTEXT, attributes);
}

}  // namespace

std::unique_ptr<EglContext> EglContext::CreateHeadless(const ContextOptions& options,
                                                       const EglContext* shareWith, std::string* error) {
    EGLDisplay display = EGL_NO_DISPLAY;
    if (shareWith != nullptr) {
        // EGL shares objects only between contexts of one display, so the display is taken over
        // from `shareWith`, be it surfaceless or X11. It was initialised when that context was
        // made.
        display = shareWith->m_display;
    } else {
        const DisplayState& surfaceless = SurfacelessDisplay();
        if (surfaceless.display == EGL_NO_DISPLAY) {
            SetError(error, surfaceless.error);
            return nullptr;
        }
        display = surfaceless.display;
    }
    if (options.width < 1 || options.height < 1) {
        SetError(error, "the surface needs a size of at least 1 x 1");
        return nullptr;
    }
    // The bound API is per-thread state that decides which kind of context eglCreateContext makes,
    // so it is set on whichever thread calls the factory.
    if (!eglBindAPI(EGL_OPENGL_ES_API)) {
        SetError(error, EglError("eglBindAPI"));
        return nullptr;
    }
    EGLConfig config = ChooseConfig(display, EGL_PBUFFER_BIT, options.depthBits, options.stencilBits);
    if (config == nullptr) {
        SetError(error, "no EGL configuration for an RGBA8 OpenGL ES 2.0 off-screen surface");
        return nullptr;
    }
    EGLContext context = MakeContext(display, config, shareWith != nullptr ? shareWith->m_context : nullptr);
    if (context == EGL_NO_CONTEXT) {
        SetError(error, EglError("eglCreateContext"));
        return nullptr;
    }
    const EGLint surfaceAttributes[] = {EGL_WIDTH, options.width, EGL_HEIGHT, options.height, EGL_NONE};
    EGLSurface surface = eglCreatePbufferSurface(display, config, surfaceAttributes);
    if (surface == EGL_NO_SURFACE) {
        // The error is read before the context is destroyed, since eglDestroyContext is an EGL
        // call too and would replace the code.
        SetError(error, EglError("eglCreatePbufferSurface"));
        eglDestroyContext(display, context);
        return nullptr;
    }

    // The object is built only once context and surface both exist, so the destructor never meets
    // a half-made one. The constructor is private, which rules out std::make_unique.
    std::unique_ptr<EglContext> result(new EglContext());
    result->m_display = display;
    result->m_context = context;
    result->m_config = config;
    result->m_surface = surface;
    result->m_width = options.width;
    result->m_height = options.height;
    return result;
}

std::unique_ptr<EglContext> EglContext::CreateForWindow(void* nativeDisplay, unsigned long nativeWindow,
                                                        const EglContext* shareWith, std::string* error) {
    EGLDisplay display = X11DisplayFor(nativeDisplay, error);
    if (display == EGL_NO_DISPLAY) return nullptr;
    // Checked here because `nativeDisplay` alone decides the display: a surfaceless context, for
    // example, cannot be the partner of a window context.
    if (shareWith != nullptr && shareWith->m_display != display) {
        SetError(error, "a window context can only share with a context of the same display");
        return nullptr;
    }
    if (!eglBindAPI(EGL_OPENGL_ES_API)) {
        SetError(error, EglError("eglBindAPI"));
        return nullptr;
    }
    EGLConfig config = ChooseConfig(display, EGL_WINDOW_BIT, 0, 0);
    if (config == nullptr) {
        SetError(error, "no EGL configuration for an RGBA8 OpenGL ES 2.0 window");
        return nullptr;
    }
    EGLContext context = MakeContext(display, config, shareWith != nullptr ? shareWith->m_context : nullptr);
    if (context == EGL_NO_CONTEXT) {
        SetError(error, EglError("eglCreateContext"));
        return nullptr;
    }
    EGLSurface surface =
        eglCreateWindowSurface(display, config, static_cast<EGLNativeWindowType>(nativeWindow), nullptr);
    if (surface == EGL_NO_SURFACE) {
        SetError(error, EglError("eglCreateWindowSurface"));
        eglDestroyContext(display, context);
        return nullptr;
    }
    // The caller passes no size, so it is asked of the new surface.
    EGLint width = 0, height = 0;
    eglQuerySurface(display, surface, EGL_WIDTH, &width);
    eglQuerySurface(display, surface, EGL_HEIGHT, &height);

    std::unique_ptr<EglContext> result(new EglContext());
    result->m_display = display;
    result->m_context = context;
    result->m_config = config;
    result->m_surface = surface;
    result->m_window = true;
    result->m_width = width;
    result->m_height = height;
    return result;
}

EglContext::~EglContext() {
    // EGL puts off destroying a context or surface that is still current. Releasing first lets
    // both go at once, but covers the calling thread only; on another thread the context must be
    // released there.
    if (IsCurrent()) ReleaseCurrent();
    eglDestroySurface(m_display, m_surface);
    eglDestroyContext(m_display, m_context);
}

bool EglContext::MakeCurrent() {
    return eglMakeCurrent(m_display, m_surface, m_surface, m_context) == EGL_TRUE;
}

bool EglContext::IsCurrent() const {
    return eglGetCurrentContext() == m_context;
}

bool EglContext::ReleaseCurrent() {
    EGLDisplay display = eglGetCurrentDisplay();
    // No current display means no current context, so there is nothing to release, and
    // eglMakeCurrent would have no display to be called with.
    if (display == EGL_NO_DISPLAY) return true;
    return eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT) == EGL_TRUE;
}

void* EglContext::GetProcAddress(const char* name) {
    return reinterpret_cast<void*>(eglGetProcAddress(name));
}

bool EglContext::SwapBuffers() {
    // Off-screen surfaces have no back buffer to show, so the flag answers before EGL is asked.
    return m_window && eglSwapBuffers(m_display, m_surface) == EGL_TRUE;
}

bool EglContext::SetSwapInterval(int interval) {
    // EGL applies the interval to the surface current on the calling thread, not to one named in
    // the call, so MakeCurrent() has to come first.
    return m_window && eglSwapInterval(m_display, interval) == EGL_TRUE;
}

namespace {

// Filled completely or not at all, so a caller that finds `create` set may use `wait` and
// `destroy` unchecked.
struct FenceEntries {
    PFNEGLCREATESYNCKHRPROC create = nullptr;
    PFNEGLCLIENTWAITSYNCKHRPROC wait = nullptr;
    PFNEGLDESTROYSYNCKHRPROC destroy = nullptr;
};

// The fence entry points of `display`, all null where it has none.
FenceEntries FencesOf(EGLDisplay display) {
    FenceEntries entries;
    // The extension is tested before the lookup because eglGetProcAddress may return a non-null
    // pointer even for a function the display does not support.
    if (display == EGL_NO_DISPLAY || !HasWord(eglQueryString(display, EGL_EXTENSIONS), "EGL_KHR_fence_sync"))
        return entries;
    entries.create = reinterpret_cast<PFNEGLCREATESYNCKHRPROC>(eglGetProcAddress("eglCreateSyncKHR"));
    entries.wait = reinterpret_cast<PFNEGLCLIENTWAITSYNCKHRPROC>(eglGetProcAddress("eglClientWaitSyncKHR"));
    entries.destroy = reinterpret_cast<PFNEGLDESTROYSYNCKHRPROC>(eglGetProcAddress("eglDestroySyncKHR"));
    if (entries.create == nullptr || entries.wait == nullptr || entries.destroy == nullptr) return {};
    return entries;
}

}  // namespace

FrameFence::~FrameFence() {
    // Destroying a fence needs its display but no current context, so the order in which this
    // object and the contexts go does not matter here.
    if (m_previous == nullptr) return;
    const FenceEntries fences = FencesOf(static_cast<EGLDisplay>(m_display));
    if (fences.destroy != nullptr) fences.destroy(static_cast<EGLDisplay>(m_display), m_previous);
}

// With frames 1, 2 and 3, the first call only stores fence 1; the second stores fence 2 after
// waiting for fence 1; the third waits for fence 2. On return at most the frame just marked is
// still running.
void FrameFence::Mark() {
    EGLDisplay display = eglGetCurrentDisplay();
    if (m_previous != nullptr && display != static_cast<EGLDisplay>(m_display)) {
        // A fence of another display (its contexts since made anew) is put away there.
        const FenceEntries old = FencesOf(static_cast<EGLDisplay>(m_display));
        if (old.destroy != nullptr) old.destroy(static_cast<EGLDisplay>(m_display), m_previous);
        m_previous = nullptr;
    }
    const FenceEntries fences = FencesOf(display);
    EGLSyncKHR fence =
        fences.create != nullptr ? fences.create(display, EGL_SYNC_FENCE_KHR, nullptr) : EGL_NO_SYNC_KHR;
    // With no fence to wait for next time, the frame is finished now. Clearing `m_previous` makes
    // the next call start as if it were the first.
    if (fence == EGL_NO_SYNC_KHR) {
        glFinish();
        if (m_previous != nullptr && fences.destroy != nullptr) fences.destroy(display, m_previous);
        m_previous = nullptr;
        return;
    }
    // The wait passes no flush flag, so the new fence has to be submitted here; left in the
    // command queue, it might never signal, and the next call waits without a time limit.
    glFlush();
    if (m_previous != nullptr) {
        fences.wait(display, m_previous, 0, EGL_FOREVER_KHR);
        fences.destroy(display, m_previous);
    }
    // The fence is valid only on the display that made it, so the two are stored together;
    // `m_display` has a meaning only while `m_previous` is set.
    m_display = display;
    m_previous = fence;
}

}  // namespace gl
}  // namespace platform
