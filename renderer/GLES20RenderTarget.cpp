/*
 * Creates, binds and releases the framebuffer objects that drawing goes to, and copies each bind
 * into the applied state block so that it agrees with OpenGL. A newly constructed target only
 * borrows the framebuffer bound at that moment, while Create generates one that the target owns.
 * Bind then selects the target and clears it as its flags ask. ReleaseBuffers gives up the OpenGL
 * objects but keeps the texture objects, which Destroy deletes as well.
 */
#include "renderer/GLES20RenderTarget.h"

#include <vector>

#include "master_libs/Kesto/System.h"
#include "master_libs/Kesto/core/StringUtil.h"
#include "renderer/Driver.h"
#include "renderer/GLES20StateCache.h"
#include "renderer/Texture.h"
#include "renderer/gl/GLCalls.h"

namespace kesto {
namespace video {

namespace {

const char* const kDepthTextureExtensions[] = {"GL_OES_depth_texture", "GL_ARB_depth_texture",
                                               "GL_depth_texture"};

// The smallest power of two at least `side`; 1 for a side of 0 or below.
int PowerOfTwoAtLeast(int side) {
    // A side of 600 doubles from 1 up to 1024, while 512 stays 512. The bound of 1 << 30 stops the
    // shift before it would overflow an int.
    int p = 1;
    while (p < side && p < (1 << 30)) p <<= 1;
    return p;
}

// The answer comes from OpenGL, not from the applied state block, so it also sees a bind that
// bypassed the block.
std::uint32_t BoundFramebuffer() {
    gl::GLint bound = 0;
    gl::GetIntegerv(gl::FRAMEBUFFER_BINDING, &bound);
    return static_cast<std::uint32_t>(bound);
}

std::uint32_t BoundRenderbuffer() {
    gl::GLint bound = 0;
    gl::GetIntegerv(gl::RENDERBUFFER_BINDING, &bound);
    return static_cast<std::uint32_t>(bound);
}

// Binding without updating the block would leave it stale, and Bind, which compares against it,
// could then skip a bind that is needed.
void BindFramebuffer(std::uint32_t framebuffer) {
    gl::BindFramebuffer(gl::FRAMEBUFFER, framebuffer);
    GetAppliedState().framebuffer = framebuffer;
}

void BindRenderbuffer(std::uint32_t renderbuffer) {
    gl::BindRenderbuffer(gl::RENDERBUFFER, renderbuffer);
    GetAppliedState().renderbuffer = renderbuffer;
}

}  // namespace

GLES20RenderTarget::GLES20RenderTarget() {
    m_name = String("default");
    m_format = "565_D16";
    m_clearColorFlag = true;
    m_clearDepthFlag = true;
    m_hasColor = true;
    m_hasDepth = true;
    int width = 0;
    int height = 0;
    if (const Driver* driver = System::GetDriver()) {
        width = driver->GetViewport().GetWidth();
        height = driver->GetViewport().GetHeight();
    }
    SetSize(width, height);
    SetTextureSize(width, height);
    // The name is only borrowed: m_ownsFramebuffer stays false, which is what keeps ReleaseBuffers
    // from deleting it.
    m_framebuffer = BoundFramebuffer();
}

GLES20RenderTarget::~GLES20RenderTarget() {
    Destroy();
}

void GLES20RenderTarget::Create(const String& name, const ci_string& format, int width, int height) {
    // Made again (after a resume): the old objects go first.
    if (m_colorTexture != nullptr || m_depthTexture != nullptr || m_ownsFramebuffer ||
        m_depthRenderbuffer != 0) {
        Destroy();
    }
    Driver* driver = System::GetDriver();
    m_name = name;
    m_format = format;
    m_created = true;

    // A side of 0 or less means the viewport's. Without a driver it ends as 0, and the texture
    // side as 1.
    if (driver != nullptr) {
        if (width <= 0) width = driver->GetViewport().GetWidth();
        if (height <= 0) height = driver->GetViewport().GetHeight();
    }
    if (width < 0) width = 0;
    if (height < 0) height = 0;
    // Only the textures are rounded up: a target of 800 by 480 keeps that size and gets a 1024 by
    // 512 texture.
    const int textureWidth = PowerOfTwoAtLeast(width);
    const int textureHeight = PowerOfTwoAtLeast(height);

    std::string colorFormat;
    std::string depthFormat;
    if (format.empty()) {
        colorFormat = "565";
        depthFormat = "16";
    } else {
        std::vector<ci_string> tokens;
        core::Tokenize(tokens, format, ci_string(" "));
        // "t8888 d16" gives colour format "8888" and depth format "16". Tokens with another first
        // letter are ignored, a later token replaces an earlier one of its kind, and a text
        // without a d token makes a target with no depth attachment.
        for (const ci_string& token : tokens) {
            if (token.size() < 2) continue;
            if (ci_char_traits::eq(token[0], 't')) colorFormat.assign(token.data() + 1, token.size() - 1);
            if (ci_char_traits::eq(token[0], 'd')) depthFormat.assign(token.data() + 1, token.size() - 1);
        }
    }

    const std::uint32_t textureSize[2] = {static_cast<std::uint32_t>(textureWidth),
                                          static_cast<std::uint32_t>(textureHeight)};
    m_colorTexture = driver != nullptr ? driver->CreateTexture(nullptr) : nullptr;
    if (m_colorTexture != nullptr) m_colorTexture->CreateRenderTexture(name, colorFormat, textureSize);
    SetSize(width, height);
    SetTextureSize(textureWidth, textureHeight);

    // Both bindings are put back at the end, so creating a target does not redirect the drawing of
    // the caller.
    const std::uint32_t previousFramebuffer = BoundFramebuffer();
    const std::uint32_t previousRenderbuffer = BoundRenderbuffer();
    gl::GenFramebuffers(1, &m_framebuffer);
    m_ownsFramebuffer = true;
    BindFramebuffer(m_framebuffer);
    gl::FramebufferTexture2D(gl::FRAMEBUFFER, gl::COLOR_ATTACHMENT0, gl::TEXTURE_2D,
                             m_colorTexture != nullptr ? m_colorTexture->GetGLName() : 0, 0);
    m_hasColor = true;

    m_hasDepth = false;
    if (!depthFormat.empty()) {
        m_hasDepth = true;
        bool depthTextures = false;
        for (const char* extension : kDepthTextureExtensions) {
            if (driver != nullptr && driver->HasExtension(ci_string(extension))) {
                depthTextures = true;
                break;
            }
        }
        if (depthTextures) {
            m_depthTexture = driver->CreateTexture(nullptr);
            if (m_depthTexture != nullptr) {
                m_depthTexture->CreateDepthTexture(name, depthFormat, textureSize);
                gl::FramebufferTexture2D(gl::FRAMEBUFFER, gl::DEPTH_ATTACHMENT, gl::TEXTURE_2D,
                                         m_depthTexture->GetGLName(), 0);
            }
        } else {
            // The storage takes the texture sides, not the requested size, because OpenGL ES 2.0
            // treats attachments of different sizes as an incomplete framebuffer.
            gl::GenRenderbuffers(1, &m_depthRenderbuffer);
            BindRenderbuffer(m_depthRenderbuffer);
            // 16 bits is the only depth format a renderbuffer has in OpenGL ES 2.0.
            gl::RenderbufferStorage(gl::RENDERBUFFER, gl::DEPTH_COMPONENT16, textureWidth, textureHeight);
            gl::FramebufferRenderbuffer(gl::FRAMEBUFFER, gl::DEPTH_ATTACHMENT, gl::RENDERBUFFER,
                                        m_depthRenderbuffer);
        }
    }

    gl::CheckFramebufferStatus(gl::FRAMEBUFFER);
    if (previousRenderbuffer != BoundRenderbuffer()) BindRenderbuffer(previousRenderbuffer);
    if (previousFramebuffer != m_framebuffer) BindFramebuffer(previousFramebuffer);
}

void GLES20RenderTarget::Destroy() {
    m_created = false;
    // With the textures deleted and their pointers nulled first, ReleaseBuffers skips its Unload
    // calls here.
    delete m_colorTexture;
    m_colorTexture = nullptr;
    delete m_depthTexture;
    m_depthTexture = nullptr;
    ReleaseBuffers();
}

void GLES20RenderTarget::ReleaseBuffers() {
    if (m_depthRenderbuffer != 0) {
        GLES20StateBlock& applied = GetAppliedState();
        // Deleting the bound renderbuffer makes OpenGL fall back to binding 0, and the block has
        // to say the same.
        if (applied.renderbuffer == m_depthRenderbuffer) applied.renderbuffer = 0;
        gl::DeleteRenderbuffers(1, &m_depthRenderbuffer);
        m_depthRenderbuffer = 0;
    }
    if (m_depthTexture != nullptr) m_depthTexture->Unload();
    if (m_ownsFramebuffer && m_framebuffer != 0) {
        const std::uint32_t previous = BoundFramebuffer();
        // Detaching acts on the bound framebuffer, so this one must be bound first.
        if (previous != m_framebuffer) BindFramebuffer(m_framebuffer);
        gl::FramebufferTexture2D(gl::FRAMEBUFFER, gl::COLOR_ATTACHMENT0, gl::TEXTURE_2D, 0, 0);
        // If this framebuffer was itself the bound one, 0 is bound instead, so the block never
        // keeps the name deleted next.
        BindFramebuffer(previous != m_framebuffer ? previous : 0);
        gl::DeleteFramebuffers(1, &m_framebuffer);
        m_framebuffer = 0;
        m_ownsFramebuffer = false;
    }
    if (m_colorTexture != nullptr) m_colorTexture->Unload();
}

bool GLES20RenderTarget::Bind(bool force) {
    const Driver* driver = System::GetDriver();
    const std::int32_t frame = driver != nullptr ? static_cast<std::int32_t>(driver->GetFrameCount()) : 0;
    GLES20StateBlock& applied = GetAppliedState();
    // Coming back from another target clears this one again, even within the same frame. If it is
    // still bound, a second call in a frame returns early unless `force` is set.
    if (applied.framebuffer != m_framebuffer) {
        BindFramebuffer(m_framebuffer);
        gl::Viewport(0, 0, m_width, m_height);
    } else if (!force && m_lastClearedFrame == frame) {
        return true;
    }
    m_lastClearedFrame = frame;

    gl::GLbitfield bits = 0;
    if (m_hasDepth) {
        // OpenGL applies the depth mask to clears too, so with depth writes off the old depth
        // values would survive. The block is updated so that the cache knows writes are on.
        gl::DepthMask(1);
        applied.depthWrite = 1;
        if (m_clearDepthFlag) bits |= gl::DEPTH_BUFFER_BIT;
    }
    if (m_hasColor && m_clearColorFlag) {
        // A channel of 51 becomes 0.2 and 255 becomes 1.0.
        gl::ClearColor(static_cast<float>(m_clearColor.GetRed()) / 255.0f,
                       static_cast<float>(m_clearColor.GetGreen()) / 255.0f,
                       static_cast<float>(m_clearColor.GetBlue()) / 255.0f,
                       static_cast<float>(m_clearColor.GetAlpha()) / 255.0f);
        bits |= gl::COLOR_BUFFER_BIT;
    }
    if (bits != 0) gl::Clear(bits);
    return true;
}

}  // namespace video
}  // namespace kesto
