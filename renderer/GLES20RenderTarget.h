#pragma once
// The OpenGL ES 2.0 render target. Constructed, it stands for the screen
// ("default", format "565_D16", the viewport's size, the framebuffer bound at
// that moment); Create turns it into an off-screen framebuffer object with a
// colour texture and an optional depth attachment (a depth texture when the
// device has depth textures, else a 16-bit renderbuffer). Binding goes through
// the OpenGL state cache and clears at most once per frame while the target
// stays bound.

#include <cstdint>

#include "renderer/RenderTarget.h"

namespace kesto {
namespace video {

class GLES20RenderTarget : public RenderTarget {
public:
    GLES20RenderTarget();
    // Destroys the target's objects.
    ~GLES20RenderTarget() override;

    // Format tokens: t followed by the colour format ("8888", "888", "565",
    // "4444"), d followed by the depth format ("16"); letter case is ignored
    // and one-letter tokens are skipped. An empty text means "t565 d16".
    void Create(const String& name, const ci_string& format, int width, int height) override;
    void Destroy() override;
    // Never deletes a framebuffer it did not make (the screen's).
    void ReleaseBuffers() override;
    bool Bind(bool force) override;

    Texture* GetColorTexture() const override { return m_colorTexture; }
    Texture* GetDepthTexture() const override { return m_depthTexture; }
    std::uint32_t GetFramebuffer() const { return m_framebuffer; }
    std::uint32_t GetDepthRenderbuffer() const { return m_depthRenderbuffer; }
    std::int32_t GetLastClearedFrame() const { return m_lastClearedFrame; }

private:
    Texture* m_colorTexture = nullptr;  // owned
    Texture* m_depthTexture = nullptr;  // owned
    std::uint32_t m_framebuffer = 0;
    bool m_ownsFramebuffer = false;
    std::uint32_t m_depthRenderbuffer = 0;
    std::int32_t m_lastClearedFrame = 999999999;
};

}  // namespace video
}  // namespace kesto
