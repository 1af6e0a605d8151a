#pragma once
// A surface that render passes draw into: the screen, or an off-screen
// framebuffer whose textures later passes sample. This is the part the driver
// works with: the name, format and size a target was created with, whether it
// is created, and the operations that make, release and bind its GPU objects.
// A target registered with the driver belongs to it; a target that is deleted
// removes itself from the driver's list.

#include "master_libs/Kesto/core/CiString.h"
#include "master_libs/Kesto/core/String.h"

namespace kesto {
namespace video {

class RenderTarget {
public:
    virtual ~RenderTarget();
    RenderTarget(const RenderTarget&) = delete;
    RenderTarget& operator=(const RenderTarget&) = delete;

    // Makes the GPU objects for `name`, `format` and the size; a side of 0
    // takes the viewport's.
    virtual void Create(const String& name, const ci_string& format, int width, int height) = 0;
    // Deletes the texture objects as well as the buffers; the target is no longer created.
    virtual void Destroy() {}
    // Releases the GPU objects, keeping what is needed to create them again.
    virtual void ReleaseBuffers() = 0;
    // Makes the target current for drawing and clears it when due.
    virtual bool Bind(bool force) = 0;

    const String& GetName() const { return m_name; }
    const ci_string& GetFormat() const { return m_format; }
    int GetWidth() const { return m_width; }
    int GetHeight() const { return m_height; }
    // Set by Create and cleared by Destroy: such a target is created again
    // when the driver resumes after losing its context.
    bool IsCreated() const { return m_created; }

protected:
    RenderTarget() = default;

    String m_name;
    ci_string m_format;
    int m_width = 0;
    int m_height = 0;
    bool m_created = false;
};

}  // namespace video
}  // namespace kesto
