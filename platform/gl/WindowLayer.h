#pragma once
// Shows frames drawn off-screen in a window, the way a phone's compositor
// shows the layer a view draws into: the frame's colour is copied into a
// texture shared with the window's own context, which draws it over the whole
// window and swaps. The drawing context's state is left as it was found.

#include <memory>
#include <string>

namespace platform {
namespace gl {

class EglContext;

class WindowLayer {
public:
    // `window` draws into the window; `drawing` is the context frames are drawn
    // with; both are in one share group. Vertical sync is asked for (swap
    // interval 1). Null on failure, with the reason in `error`.
    static std::unique_ptr<WindowLayer> Create(EglContext& window, EglContext& drawing, std::string* error);
    ~WindowLayer();
    WindowLayer(const WindowLayer&) = delete;
    WindowLayer& operator=(const WindowLayer&) = delete;

    // Called with the drawing context current: shows the colour attachment of
    // `framebuffer` (width x height pixels) in the window. The drawing context
    // is current again afterwards, with its bindings unchanged.
    bool Present(unsigned framebuffer, int width, int height);

private:
    WindowLayer(EglContext& window, EglContext& drawing) : m_window(window), m_drawing(drawing) {}
    bool PrepareWindowProgram();

    EglContext& m_window;
    EglContext& m_drawing;
    unsigned m_texture = 0;
    int m_textureWidth = 0;
    int m_textureHeight = 0;
    unsigned m_program = 0;
    int m_positionAttribute = -1;
};

}  // namespace gl
}  // namespace platform
