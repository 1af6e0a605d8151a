#pragma once
// The OpenGL ES framebuffer calls the framework's views make.

namespace ovf {

class GLApi {
public:
    enum Target { kFramebuffer, kReadFramebuffer, kDrawFramebuffer };
    enum Format { kRGB565, kRGBA8, kDepth16, kDepth24, kDepth24Stencil8, kStencil8 };
    enum Attachment { kColor0, kDepth, kStencil };

    virtual ~GLApi() = default;
    virtual const char* GetExtensions() = 0;
    virtual int GetMaxSamples() = 0;
    virtual unsigned GenFramebuffer() = 0;
    virtual void DeleteFramebuffer(unsigned framebuffer) = 0;
    virtual void BindFramebuffer(Target target, unsigned framebuffer) = 0;
    virtual unsigned GenRenderbuffer() = 0;
    virtual void DeleteRenderbuffer(unsigned renderbuffer) = 0;
    virtual void BindRenderbuffer(unsigned renderbuffer) = 0;
    virtual void RenderbufferStorage(Format format, int width, int height) = 0;
    virtual void RenderbufferStorageMultisample(int samples, Format format, int width, int height) = 0;
    virtual void FramebufferRenderbuffer(Attachment attachment, unsigned renderbuffer) = 0;
    virtual int GetRenderbufferWidth() = 0;
    virtual int GetRenderbufferHeight() = 0;
    // Status of the bound framebuffer; kComplete when it can be drawn to.
    static constexpr unsigned kComplete = 0x8cd5;
    virtual unsigned CheckFramebufferStatus() = 0;
    // Discards the depth and stencil attachments of the target.
    virtual void DiscardDepthStencil(Target target) = 0;
    // Resolves the read framebuffer's samples into the draw framebuffer.
    virtual void ResolveMultisampleFramebuffer() = 0;
};

}  // namespace ovf
