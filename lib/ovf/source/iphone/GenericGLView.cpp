/*
 * Builds and presents the OpenGL ES buffers behind a view. Control runs from settings, context and
 * screen through initWithFrame, which probes the extensions and makes the framebuffer objects, to
 * layoutSubviews, which has setupFrameBuffer allocate the renderbuffers once the drawable's size
 * is known. Each frame is then drawn between bind and flush. The buffer handles are the shared
 * state: 0 means "none", and the set-up, layout and destroy steps branch on it. With
 * multisampling, drawing goes to the view framebuffer and a second, resolve framebuffer holds the
 * drawable's image; without it, the view framebuffer holds the drawable directly.
 */
#include "lib/ovf/source/iphone/GenericGLView.h"

#include <algorithm>
#include <cstring>

#include "lib/ovf/source/Console.h"
#include "lib/ovf/source/CreationSettings.h"
#include "lib/ovf/source/iphone/GLApi.h"

namespace ovf {
namespace {

// Whole-word match in a space-separated extension string.
bool HasExtension(const char* extensions, const char* name) {
    // A hit inside a longer name is skipped and the search resumes one character on. Looking for
    // "GL_OES_depth24" in "GL_OES_depth24x GL_OES_depth24", the hit at 0 fails because 'x' follows
    // it, and the hit at 16 ends at the terminator and matches.
    if (extensions == nullptr) return false;
    const std::size_t length = std::strlen(name);
    for (const char* at = std::strstr(extensions, name); at != nullptr; at = std::strstr(at + 1, name)) {
        const bool starts = at == extensions || at[-1] == ' ';
        const bool ends = at[length] == '\0' || at[length] == ' ';
        if (starts && ends) return true;
    }
    return false;
}

}  // namespace

GenericGLView::GenericGLView(Platform* platform)
    : frame(),
      bounds(),
      contentScale(1.0f),
      opaque(false),
      retainedBacking(false),
      drawableColorFormat(kColorRGBA8),
      multipleTouchEnabled(false),
      exclusiveTouch(false),
      subviews(),
      m_platform(platform),
      m_withViewController(false),
      m_activateMSAA(false),
      m_desiredMSAA(0),
      m_requestedScreenBits(32),
      m_requestedDepthBits(24),
      m_requestedStencilBits(8),
      m_creationSettings(nullptr),
      m_context(nullptr),
      m_screen(nullptr),
      m_viewRenderbuffer(0),
      m_viewFramebuffer(0),
      m_resolveFramebuffer(0),
      m_resolveRenderbuffer(0),
      m_depthRenderbuffer(0),
      m_stencilRenderbuffer(0),
      m_stencil1Supported(false),
      m_stencil4Supported(false),
      m_stencil8Supported(false),
      m_packedDepth24Stencil8Supported(false),
      m_depth24Supported(false),
      m_depth32Supported(false) {}

// The context is not owned: its pointer is dropped, not deleted. The deletions act on whichever
// context is current, since nothing here switches to m_context.
GenericGLView::~GenericGLView() {
    destroyFrameBuffer();
    m_context = nullptr;
}

void GenericGLView::setCreationSettings(CreationSettings* settings) {
    m_creationSettings = settings;
    // Null clears the pointer but leaves the previously derived sample, depth and stencil values
    // in force.
    if (settings == nullptr) return;
    if (settings->multisampling == 0) {
        m_activateMSAA = false;
        m_desiredMSAA = 0;
    } else {
        m_activateMSAA = true;
        m_desiredMSAA = settings->multisampling == 1 ? 2 : 4;
    }
    m_requestedDepthBits = settings->depthBits;
    m_requestedStencilBits = settings->stencil != 0 ? 8 : 0;
}

// Context, screen and creation settings must be set before this call, because the scale, the
// stencil check and the choice to make a resolve framebuffer read them here. The context must also
// be current already: neither initGL nor createFrameBuffer makes it so.
void GenericGLView::initWithFrame(Size viewFrame) {
    frame = viewFrame;
    bounds = viewFrame;
    if (m_screen != nullptr && m_screen->RespondsToScale()) contentScale = m_screen->GetScale();
    opaque = true;
    retainedBacking = false;
    drawableColorFormat = m_requestedScreenBits < 17 ? kColorRGB565 : kColorRGBA8;
    m_viewRenderbuffer = m_viewFramebuffer = m_resolveFramebuffer = m_resolveRenderbuffer = 0;
    m_depthRenderbuffer = m_stencilRenderbuffer = 0;
    m_stencil1Supported = m_stencil4Supported = m_stencil8Supported = false;
    m_packedDepth24Stencil8Supported = m_depth24Supported = m_depth32Supported = false;
    initGL();
    createFrameBuffer();
}

void GenericGLView::initGL() {
    const char* extensions = m_platform->GetGL().GetExtensions();
    // OpenGL ES 2 has 8-bit stencil renderbuffers in its core, so such a context needs no
    // extension string for them.
    m_stencil8Supported =
        HasExtension(extensions, "GL_OES_stencil8") || (m_context != nullptr && m_context->GetApi() == 2);
    m_packedDepth24Stencil8Supported = HasExtension(extensions, "GL_OES_packed_depth_stencil");
    m_depth24Supported = HasExtension(extensions, "GL_OES_depth24");
}

void GenericGLView::createFrameBuffer() {
    GLApi& gl = m_platform->GetGL();
    m_viewFramebuffer = gl.GenFramebuffer();
    // The device limit caps the request: 4 wanted with a maximum of 2 gives 2. A maximum of 0
    // leaves the resolve framebuffer at 0, which sends setupFrameBuffer and flush down their
    // single-sample paths.
    const int samples = std::min(gl.GetMaxSamples(), m_desiredMSAA);
    if (m_activateMSAA && samples > 0) m_resolveFramebuffer = gl.GenFramebuffer();
}

// Attaches to the framebuffer bound by the caller. Samples and size must equal those of its colour
// buffer, or the framebuffer is incomplete.
void GenericGLView::CreateDepthAndStencil(int samples, int width, int height) {
    GLApi& gl = m_platform->GetGL();
    auto storage = [&](GLApi::Format format) {
        if (samples > 0) {
            gl.RenderbufferStorageMultisample(samples, format, width, height);
        } else {
            gl.RenderbufferStorage(format, width, height);
        }
    };
    m_depthRenderbuffer = gl.GenRenderbuffer();
    gl.BindRenderbuffer(m_depthRenderbuffer);
    // One packed buffer serves both attachments. m_stencilRenderbuffer stays 0, so the shared
    // buffer is deleted only once.
    if (m_packedDepth24Stencil8Supported && m_requestedDepthBits == 24 && m_requestedStencilBits == 8) {
        storage(GLApi::kDepth24Stencil8);
        gl.FramebufferRenderbuffer(GLApi::kDepth, m_depthRenderbuffer);
        gl.FramebufferRenderbuffer(GLApi::kStencil, m_depthRenderbuffer);
        return;
    }
    // Any depth request other than 24, 0 included, gets 16 bits.
    storage(m_depth24Supported && m_requestedDepthBits == 24 ? GLApi::kDepth24 : GLApi::kDepth16);
    gl.FramebufferRenderbuffer(GLApi::kDepth, m_depthRenderbuffer);
    if (m_stencil8Supported && m_requestedStencilBits >= 8) {
        m_stencilRenderbuffer = gl.GenRenderbuffer();
        gl.BindRenderbuffer(m_stencilRenderbuffer);
        storage(GLApi::kStencil8);
        gl.FramebufferRenderbuffer(GLApi::kStencil, m_stencilRenderbuffer);
    }
}

bool GenericGLView::setupFrameBuffer() {
    GLApi& gl = m_platform->GetGL();
    // Must come first, since the deletions and creations below act on the current context.
    m_platform->SetCurrentContext(m_context);
    destroyRenderBuffers();
    // A failed set-up deleted the framebuffers: this layout makes them again.
    if (m_viewFramebuffer == 0) createFrameBuffer();
    const int samples = std::min(gl.GetMaxSamples(), m_desiredMSAA);
    if (m_activateMSAA && samples > 0 && m_resolveFramebuffer != 0) {
        gl.BindFramebuffer(GLApi::kFramebuffer, m_resolveFramebuffer);
        m_resolveRenderbuffer = gl.GenRenderbuffer();
        gl.BindRenderbuffer(m_resolveRenderbuffer);
        // The drawable decides the size of this storage, so width and height are read back
        // afterwards and reused for the multisampled buffers, which must match it for the resolve.
        if (m_context != nullptr) m_context->RenderbufferStorageFromDrawable(this);
        gl.FramebufferRenderbuffer(GLApi::kColor0, m_resolveRenderbuffer);
        const int width = gl.GetRenderbufferWidth();
        const int height = gl.GetRenderbufferHeight();

        m_viewRenderbuffer = gl.GenRenderbuffer();
        gl.BindFramebuffer(GLApi::kFramebuffer, m_viewFramebuffer);
        gl.BindRenderbuffer(m_viewRenderbuffer);
        gl.RenderbufferStorageMultisample(
            samples, m_requestedScreenBits < 17 ? GLApi::kRGB565 : GLApi::kRGBA8, width, height);
        gl.FramebufferRenderbuffer(GLApi::kColor0, m_viewRenderbuffer);
        CreateDepthAndStencil(samples, width, height);

        // The view framebuffer is still bound here, so it is checked first and the resolve
        // framebuffer second. Success leaves the resolve framebuffer bound; drawing therefore
        // needs bind first.
        unsigned status = gl.CheckFramebufferStatus();
        if (status == GLApi::kComplete) {
            gl.BindFramebuffer(GLApi::kFramebuffer, m_resolveFramebuffer);
            status = gl.CheckFramebufferStatus();
            if (status == GLApi::kComplete) return true;
        }
        Println("Failed to make complete framebuffer object %x", status);
    } else {
        m_viewRenderbuffer = gl.GenRenderbuffer();
        gl.BindFramebuffer(GLApi::kFramebuffer, m_viewFramebuffer);
        gl.BindRenderbuffer(m_viewRenderbuffer);
        if (m_context != nullptr) m_context->RenderbufferStorageFromDrawable(this);
        gl.FramebufferRenderbuffer(GLApi::kColor0, m_viewRenderbuffer);
        const int width = gl.GetRenderbufferWidth();
        const int height = gl.GetRenderbufferHeight();
        CreateDepthAndStencil(0, width, height);
        if (gl.CheckFramebufferStatus() == GLApi::kComplete) return true;
        Println("failed to make complete framebuffer object.");
    }
    // Clearing every handle makes the next layoutSubviews try the whole set-up again.
    destroyFrameBuffer();
    return false;
}

void GenericGLView::destroyRenderBuffers() {
    GLApi& gl = m_platform->GetGL();
    for (unsigned* renderbuffer :
         {&m_viewRenderbuffer, &m_depthRenderbuffer, &m_stencilRenderbuffer, &m_resolveRenderbuffer}) {
        // Zeroing each handle after deletion lets this run repeatedly, as setupFrameBuffer and
        // destroyFrameBuffer both call it.
        if (*renderbuffer != 0) gl.DeleteRenderbuffer(*renderbuffer);
        *renderbuffer = 0;
    }
}

void GenericGLView::destroyFrameBuffer() {
    GLApi& gl = m_platform->GetGL();
    for (unsigned* framebuffer : {&m_viewFramebuffer, &m_resolveFramebuffer}) {
        if (*framebuffer != 0) gl.DeleteFramebuffer(*framebuffer);
        *framebuffer = 0;
    }
    destroyRenderBuffers();
}

void GenericGLView::bind() {
    m_platform->SetCurrentContext(m_context);
    m_platform->GetGL().BindFramebuffer(GLApi::kFramebuffer, m_viewFramebuffer);
}

void GenericGLView::flush() {
    GLApi& gl = m_platform->GetGL();
    if (m_activateMSAA && m_resolveFramebuffer != 0) {
        gl.DiscardDepthStencil(GLApi::kReadFramebuffer);
        gl.BindFramebuffer(GLApi::kReadFramebuffer, m_viewFramebuffer);
        gl.BindFramebuffer(GLApi::kDrawFramebuffer, m_resolveFramebuffer);
        gl.ResolveMultisampleFramebuffer();
        // Presenting shows the bound renderbuffer, so the resolved image must be bound here, not
        // the multisampled one.
        gl.BindRenderbuffer(m_resolveRenderbuffer);
    } else {
        gl.BindRenderbuffer(m_viewRenderbuffer);
    }
    if (m_context != nullptr) m_context->PresentRenderbuffer();
    // Undoes the separate read and draw bindings, so later drawing lands in the view framebuffer
    // again.
    gl.BindFramebuffer(GLApi::kFramebuffer, m_viewFramebuffer);
}

void GenericGLView::layoutSubviews() {
    // A zero handle, at first layout or after a failed set-up, skips the size check and goes
    // straight to building.
    if (m_viewRenderbuffer != 0) {
        GLApi& gl = m_platform->GetGL();
        gl.BindRenderbuffer(m_viewRenderbuffer);
        // Compared in pixels, so a scaled screen does not rebuild at every layout.
        const int width = gl.GetRenderbufferWidth();
        const int height = gl.GetRenderbufferHeight();
        // A 320 x 480 point frame at scale 2 matches a 640 x 960 buffer and returns early. The
        // cast drops fractions of a pixel.
        if (width == static_cast<int>(frame.width * contentScale) &&
            height == static_cast<int>(frame.height * contentScale)) {
            return;
        }
    }
    setupFrameBuffer();
}

}  // namespace ovf
