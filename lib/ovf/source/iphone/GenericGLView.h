#pragma once
// A view backed by an OpenGL ES drawable: it owns its framebuffer and its
// colour, depth and stencil renderbuffers, optionally renders multisampled
// and resolves on present, and rebuilds its buffers when its size changes.

#include <vector>

#include "lib/ovf/source/iphone/Platform.h"

namespace ovf {

struct CreationSettings;
class TextField;

class GenericGLView {
public:
    enum ColorFormat { kColorRGBA8 = 0, kColorRGB565 = 1 };

    explicit GenericGLView(Platform* platform);
    // Deletes the buffers and lets go of the context.
    virtual ~GenericGLView();
    GenericGLView(const GenericGLView&) = delete;
    GenericGLView& operator=(const GenericGLView&) = delete;

    // Multisampling 0: off; 1: two samples; other values: four. Depth bits
    // from the settings; 8 stencil bits when the settings ask for stencil.
    void setCreationSettings(CreationSettings* settings);
    CreationSettings* creationSettings() const { return m_creationSettings; }

    // Sets the frame (points), the content scale and drawable properties,
    // then reads the extensions and creates the framebuffer.
    virtual void initWithFrame(Size frame);
    void initGL();
    void createFrameBuffer();
    // Builds the renderbuffers for the current size; false (buffers deleted) when incomplete.
    bool setupFrameBuffer();
    void destroyRenderBuffers();
    void destroyFrameBuffer();
    // Makes the context current and binds the view framebuffer.
    void bind();
    // Presents the frame (resolving the samples first when multisampled).
    void flush();
    // Rebuilds the buffers when the view's pixel size no longer matches them.
    void layoutSubviews();

    GLContext* context() const { return m_context; }
    void setContext(GLContext* context) { m_context = context; }
    Screen* screen() const { return m_screen; }
    void setScreen(Screen* screen) { m_screen = screen; }
    bool withViewController() const { return m_withViewController; }
    void setWithViewController(bool with) { m_withViewController = with; }
    bool activateMSAA() const { return m_activateMSAA; }
    int desiredMSAA() const { return m_desiredMSAA; }
    int requestedScreenBits() const { return m_requestedScreenBits; }
    int requestedDepthBits() const { return m_requestedDepthBits; }
    int requestedStencilBits() const { return m_requestedStencilBits; }
    unsigned viewFramebuffer() const { return m_viewFramebuffer; }
    unsigned resolveFramebuffer() const { return m_resolveFramebuffer; }
    unsigned depthRenderbuffer() const { return m_depthRenderbuffer; }
    unsigned stencilRenderbuffer() const { return m_stencilRenderbuffer; }
    bool Stencil8Supported() const { return m_stencil8Supported; }
    bool PackedDepth24Stencil8Supported() const { return m_packedDepth24Stencil8Supported; }
    bool Depth24Supported() const { return m_depth24Supported; }

    // Geometry and layer properties the platform lays out and reads.
    Size frame;   // points, after the view's transform
    Size bounds;  // points
    float contentScale;
    bool opaque;
    bool retainedBacking;
    int drawableColorFormat;
    bool multipleTouchEnabled;
    bool exclusiveTouch;
    std::vector<TextField*> subviews;

protected:
    Platform* m_platform;

private:
    void CreateDepthAndStencil(int samples, int width, int height);

    bool m_withViewController;
    bool m_activateMSAA;
    int m_desiredMSAA;
    int m_requestedScreenBits;
    int m_requestedDepthBits;
    int m_requestedStencilBits;
    CreationSettings* m_creationSettings;
    GLContext* m_context;
    Screen* m_screen;
    unsigned m_viewRenderbuffer;
    unsigned m_viewFramebuffer;
    unsigned m_resolveFramebuffer;
    unsigned m_resolveRenderbuffer;
    unsigned m_depthRenderbuffer;
    unsigned m_stencilRenderbuffer;
    bool m_stencil1Supported;
    bool m_stencil4Supported;
    bool m_stencil8Supported;
    bool m_packedDepth24Stencil8Supported;
    bool m_depth24Supported;
    bool m_depth32Supported;
};

}  // namespace ovf
