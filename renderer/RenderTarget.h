#pragma once
// A surface that render passes draw into: the screen, or an off-screen
// framebuffer whose textures later passes sample. Off-screen targets are
// declared by name in technique files ("target" elements) and shared by all
// techniques through the driver's list. A target registered with the driver
// belongs to it; a target that is deleted removes itself from the driver's list.

#include "master_libs/Kesto/core/CiString.h"
#include "master_libs/Kesto/core/Color.h"
#include "master_libs/Kesto/core/String.h"

class TiXmlElement;

namespace kesto {
namespace video {

class Texture;

class RenderTarget {
public:
    virtual ~RenderTarget();
    RenderTarget(const RenderTarget&) = delete;
    RenderTarget& operator=(const RenderTarget&) = delete;

    // Reads a "target" element whose version is 100 (or absent); another
    // version leaves the target as it is. False when the element lacks its
    // name or format, or is absent.
    virtual bool LoadXml(const TiXmlElement* element);
    // Makes the GPU objects for `name`, `format` and the size; a side of 0
    // takes the viewport's.
    virtual void Create(const String& name, const ci_string& format, int width, int height) = 0;
    // Deletes the texture objects as well as the buffers; the target is no longer created.
    virtual void Destroy() {}
    // Releases the GPU objects, keeping what is needed to create them again.
    virtual void ReleaseBuffers() = 0;
    // Makes the target current for drawing and clears it when due.
    virtual bool Bind(bool force) = 0;
    // Reads the target's attributes and creates it; false without name or format.
    virtual bool ParseXml(const TiXmlElement* element);

    // The colour and depth attachments that later passes sample; null when there is none.
    virtual Texture* GetColorTexture() const { return nullptr; }
    virtual Texture* GetDepthTexture() const { return nullptr; }

    const String& GetName() const { return m_name; }
    const ci_string& GetFormat() const { return m_format; }
    int GetWidth() const { return m_width; }
    int GetHeight() const { return m_height; }
    int GetTextureWidth() const { return m_textureWidth; }
    int GetTextureHeight() const { return m_textureHeight; }
    // Reciprocals of the sizes; 1.0 for a side of 0.
    float GetInvWidth() const { return m_invWidth; }
    float GetInvHeight() const { return m_invHeight; }
    float GetInvTextureWidth() const { return m_invTextureWidth; }
    float GetInvTextureHeight() const { return m_invTextureHeight; }
    // The size drawn at, and the size of the textures.
    void SetSize(int width, int height);
    void SetTextureSize(int width, int height);
    // Set by Create and cleared by Destroy: such a target is created again
    // when the driver resumes after losing its context.
    bool IsCreated() const { return m_created; }

    Color GetClearColor() const { return m_clearColor; }
    void SetClearColor(Color color) { m_clearColor = color; }
    bool GetClearColorFlag() const { return m_clearColorFlag; }
    bool GetClearDepthFlag() const { return m_clearDepthFlag; }
    // What Bind clears.
    void SetClearFlags(bool color, bool depth) {
        m_clearColorFlag = color;
        m_clearDepthFlag = depth;
    }
    bool HasColor() const { return m_hasColor; }
    bool HasDepth() const { return m_hasDepth; }

protected:
    RenderTarget() = default;

    String m_name;
    ci_string m_format;
    int m_width = 0;
    int m_height = 0;
    int m_textureWidth = 0;
    int m_textureHeight = 0;
    float m_invWidth = 1.0f;
    float m_invHeight = 1.0f;
    float m_invTextureWidth = 1.0f;
    float m_invTextureHeight = 1.0f;
    bool m_created = false;
    Color m_clearColor = Color(0u);
    bool m_clearColorFlag = false;
    bool m_clearDepthFlag = false;
    bool m_hasColor = false;
    bool m_hasDepth = false;
};

}  // namespace video
}  // namespace kesto
