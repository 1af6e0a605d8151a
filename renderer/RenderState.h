#pragma once
// The fixed-function part of one render pass: blending, alpha test, depth
// test and write, face culling and winding, and stencil. Every technique pass
// owns one and every material pass holds a copy; the driver asks it which draw
// queue the pass belongs in and what to request from the OpenGL state cache.

#include <cstdint>

#include "master_libs/Kesto/core/Color.h"

class TiXmlElement;

namespace kesto {
namespace video {

enum BlendFactorEnum {
    BLEND_ZERO = 0,
    BLEND_ONE = 1,
    BLEND_SRC_COLOR = 2,
    BLEND_INV_SRC_COLOR = 3,
    BLEND_DST_COLOR = 4,
    BLEND_INV_DST_COLOR = 5,
    BLEND_SRC_ALPHA = 6,
    BLEND_INV_SRC_ALPHA = 7,
    BLEND_DST_ALPHA = 8,
    BLEND_INV_DST_ALPHA = 9,
    BLEND_SRC_ALPHA_SATURATE = 10,  // only code sets it; no keyword names it
};

enum BlendEquationEnum { BLEND_EQUATION_ADD = 0, BLEND_EQUATION_SUBTRACT = 1 };

enum CullFaceEnum { CULL_FACE_BACK = 0, CULL_FACE_FRONT = 1 };

enum WindingEnum { WINDING_CW = 0, WINDING_CCW = 1 };

enum CompareFuncEnum {
    COMPARE_LESS = 0,
    COMPARE_LEQUAL = 1,
    COMPARE_EQUAL = 2,
    COMPARE_GEQUAL = 3,
    COMPARE_GREATER = 4,
    COMPARE_NOTEQUAL = 5,
    COMPARE_ALWAYS = 6,
    COMPARE_NEVER = 7,
};

enum StencilOpEnum {
    STENCIL_KEEP = 0,
    STENCIL_ZERO = 1,
    STENCIL_REPLACE = 2,
    STENCIL_INVERT = 3,
    STENCIL_INCREMENT = 4,
    STENCIL_DECREMENT = 5,
    STENCIL_INCREMENT_WRAP = 6,
    STENCIL_DECREMENT_WRAP = 7,
};

class RenderState {
public:
    // Flag bits.
    static constexpr int FLAG_BLENDING = 0x001;
    static constexpr int FLAG_CULLING = 0x004;
    // Selects the alpha-tested draw queue; the shader does the test itself.
    static constexpr int FLAG_ALPHA_TEST = 0x008;
    static constexpr int FLAG_DEPTH_TEST = 0x010;
    static constexpr int FLAG_DEPTH_WRITE = 0x020;
    static constexpr int FLAG_STENCIL = 0x080;
    // A blended pass goes to the second blended queue.
    static constexpr int FLAG_SECOND_BLEND_QUEUE = 0x100;

    virtual ~RenderState() = default;

    // Copies every setting of `other`; the id becomes unknown.
    virtual void CopyFrom(const RenderState& other) = 0;
    // The same as operator==.
    virtual bool Equals(const RenderState& other) const = 0;
    // Reads a "renderstate" element whose version is 100 (or absent); any
    // other version leaves the state untouched and returns false.
    virtual bool LoadXml(const TiXmlElement* element);
    // Reads the children of a "renderstate" element; an absent child or
    // attribute changes nothing.
    virtual void ParseXml(const TiXmlElement* element);
    // Draw queue of the pass: 0 opaque, 1 alpha tested, 2 and 3 blended.
    virtual int GetDriverPass() const = 0;
    // Writes the OpenGL values of this state into the state cache's requested state.
    virtual void Apply() const = 0;
    virtual int ComputeId() const = 0;

    // Every setting except the id, compared exactly (the alpha reference too).
    bool operator==(const RenderState& other) const;
    bool operator!=(const RenderState& other) const { return !(*this == other); }

    void SetBlending(bool on) { SetFlagTo(FLAG_BLENDING, on); }
    void SetCulling(bool on) { SetFlagTo(FLAG_CULLING, on); }
    void SetDepthWrite(bool on) { SetFlagTo(FLAG_DEPTH_WRITE, on); }
    void SetColorBlendFactors(BlendFactorEnum src, BlendFactorEnum dst);
    void SetAlphaBlendFactors(BlendFactorEnum src, BlendFactorEnum dst);
    // Colour and alpha get the same pair.
    void SetBlendFactors(BlendFactorEnum src, BlendFactorEnum dst);
    void SetFlag(int bits);
    void UnsetFlag(int bits);
    void NotifyChange() { m_id = -1; }

    int GetId() const { return m_id; }
    // True when any of `bits` is set.
    bool GetFlag(int bits) const { return (m_flags & static_cast<std::uint32_t>(bits)) != 0; }
    std::uint32_t GetFlags() const { return m_flags; }
    Color GetBlendColor() const { return m_blendColor; }
    BlendFactorEnum GetColorBlendSrcFactor() const { return m_colorSrc; }
    BlendFactorEnum GetColorBlendDstFactor() const { return m_colorDst; }
    BlendFactorEnum GetAlphaBlendSrcFactor() const { return m_alphaSrc; }
    BlendFactorEnum GetAlphaBlendDstFactor() const { return m_alphaDst; }
    BlendEquationEnum GetBlendEquation() const { return m_blendEquation; }
    float GetAlphaRef() const { return m_alphaRef; }
    CullFaceEnum GetCullFace() const { return m_cullFace; }
    WindingEnum GetWinding() const { return m_winding; }
    CompareFuncEnum GetDepthFunc() const { return m_depthFunc; }
    int GetPolygonMode() const { return m_polygonMode; }
    bool GetStencilTest() const { return GetFlag(FLAG_STENCIL); }
    CompareFuncEnum GetStencilFunc() const { return m_stencilFunc; }
    int GetStencilRef() const { return m_stencilRef; }
    std::uint32_t GetStencilMask() const { return m_stencilMask; }
    StencilOpEnum GetStencilFrontPassOp() const { return m_frontPassOp; }
    StencilOpEnum GetStencilFrontSFailOp() const { return m_frontSFailOp; }
    StencilOpEnum GetStencilFrontZFailOp() const { return m_frontZFailOp; }
    StencilOpEnum GetStencilBackPassOp() const { return m_backPassOp; }
    StencilOpEnum GetStencilBackSFailOp() const { return m_backSFailOp; }
    StencilOpEnum GetStencilBackZFailOp() const { return m_backZFailOp; }

protected:
    RenderState() = default;
    RenderState(const RenderState&) = default;
    RenderState& operator=(const RenderState&) = default;

    // Copies every setting (not the id).
    void CopySettingsFrom(const RenderState& other);

    int m_id = -1;
    std::uint32_t m_flags = FLAG_CULLING | FLAG_DEPTH_TEST | FLAG_DEPTH_WRITE;
    Color m_blendColor = Color(0xFFFFFFFFu);
    BlendFactorEnum m_colorSrc = BLEND_ONE;
    BlendFactorEnum m_colorDst = BLEND_ZERO;
    BlendFactorEnum m_alphaSrc = BLEND_ONE;
    BlendFactorEnum m_alphaDst = BLEND_ZERO;
    BlendEquationEnum m_blendEquation = BLEND_EQUATION_ADD;
    float m_alphaRef = 0.0f;
    CullFaceEnum m_cullFace = CULL_FACE_BACK;
    WindingEnum m_winding = WINDING_CCW;
    CompareFuncEnum m_depthFunc = COMPARE_LESS;
    CompareFuncEnum m_stencilFunc = COMPARE_LEQUAL;
    int m_stencilRef = 1;
    std::uint32_t m_stencilMask = 0xFFFFFFFFu;
    StencilOpEnum m_frontPassOp = STENCIL_KEEP;
    StencilOpEnum m_frontSFailOp = STENCIL_KEEP;
    StencilOpEnum m_frontZFailOp = STENCIL_KEEP;
    StencilOpEnum m_backPassOp = STENCIL_KEEP;
    StencilOpEnum m_backSFailOp = STENCIL_KEEP;
    StencilOpEnum m_backZFailOp = STENCIL_KEEP;
    int m_polygonMode = 0;  // carried, compared and hashed; no effect in GLES 2.0

private:
    void SetFlagTo(int bits, bool on);
};

}  // namespace video
}  // namespace kesto
