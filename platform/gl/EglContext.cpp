#include "platform/gl/EglContext.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>

#include <cstdio>
#include <cstring>
#include <mutex>

namespace platform {
namespace gl {

namespace {

struct DisplayState {
    EGLDisplay display = EGL_NO_DISPLAY;
    std::string error;
};

std::string EglError(const char* what) {
    char text[96];
    std::snprintf(text, sizeof(text), "%s failed (EGL error 0x%04X)", what,
                  static_cast<unsigned>(eglGetError()));
    return text;
}

bool HasWord(const char* list, const char* word) {
    if (list == nullptr) return false;
    const std::size_t n = std::strlen(word);
    for (const char* p = std::strstr(list, word); p != nullptr; p = std::strstr(p + 1, word)) {
        if ((p == list || p[-1] == ' ') && (p[n] == ' ' || p[n] == 0)) return true;
    }
    return false;
}

// One display for the whole process, initialised on first use and never
// terminated: eglTerminate unloads Mesa's driver, which then leaves memory the
// leak checker can no longer attribute, and a display lives as long as the
// process anyway.
DisplayState InitDisplay() {
    DisplayState state;
    const char* clientExtensions = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
    if (!HasWord(clientExtensions, "EGL_MESA_platform_surfaceless")) {
        state.error = "EGL has no surfaceless platform (EGL_MESA_platform_surfaceless)";
        return state;
    }
    auto getPlatformDisplay =
        reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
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

const DisplayState& Display() {
    static std::once_flag once;
    static DisplayState* state = nullptr;
    std::call_once(once, [] { state = new DisplayState(InitDisplay()); });
    return *state;
}

void SetError(std::string* error, const std::string& text) {
    if (error != nullptr) *error = text;
}

}  // namespace

std::unique_ptr<EglContext> EglContext::CreateHeadless(const ContextOptions& options,
                                                       const EglContext* shareWith, std::string* error) {
    const DisplayState& display = Display();
    if (display.display == EGL_NO_DISPLAY) {
        SetError(error, display.error);
        return nullptr;
    }
    if (options.width < 1 || options.height < 1) {
        SetError(error, "the surface needs a size of at least 1 x 1");
        return nullptr;
    }
    if (!eglBindAPI(EGL_OPENGL_ES_API)) {
        SetError(error, EglError("eglBindAPI"));
        return nullptr;
    }

    const EGLint configAttributes[] = {EGL_SURFACE_TYPE,
                                       EGL_PBUFFER_BIT,
                                       EGL_RENDERABLE_TYPE,
                                       EGL_OPENGL_ES2_BIT,
                                       EGL_RED_SIZE,
                                       8,
                                       EGL_GREEN_SIZE,
                                       8,
                                       EGL_BLUE_SIZE,
                                       8,
                                       EGL_ALPHA_SIZE,
                                       8,
                                       EGL_DEPTH_SIZE,
                                       options.depthBits,
                                       EGL_STENCIL_SIZE,
                                       options.stencilBits,
                                       EGL_NONE};
    EGLConfig config = nullptr;
    EGLint count = 0;
    if (!eglChooseConfig(display.display, configAttributes, &config, 1, &count) || count < 1) {
        SetError(error, "no EGL configuration for an RGBA8 OpenGL ES 2.0 off-screen surface");
        return nullptr;
    }

    const EGLint contextAttributes[] = {EGL_CONTEXT_CLIENT_VERSION, 2, EGL_NONE};
    EGLContext shared = shareWith != nullptr ? static_cast<EGLContext>(shareWith->m_context) : EGL_NO_CONTEXT;
    EGLContext context = eglCreateContext(display.display, config, shared, contextAttributes);
    if (context == EGL_NO_CONTEXT) {
        SetError(error, EglError("eglCreateContext"));
        return nullptr;
    }

    const EGLint surfaceAttributes[] = {EGL_WIDTH, options.width, EGL_HEIGHT, options.height, EGL_NONE};
    EGLSurface surface = eglCreatePbufferSurface(display.display, config, surfaceAttributes);
    if (surface == EGL_NO_SURFACE) {
        SetError(error, EglError("eglCreatePbufferSurface"));
        eglDestroyContext(display.display, context);
        return nullptr;
    }

    std::unique_ptr<EglContext> result(new EglContext());
    result->m_display = display.display;
    result->m_context = context;
    result->m_surface = surface;
    result->m_width = options.width;
    result->m_height = options.height;
    return result;
}

EglContext::~EglContext() {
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
    if (display == EGL_NO_DISPLAY) return true;
    return eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT) == EGL_TRUE;
}

}  // namespace gl
}  // namespace platform
