/*
 * Holds the comparison, copying, editing and XML reading of a pass's fixed-function settings.
 * Keyword tables turn attribute text into enum values, and small parsers handle switches and
 * numbers. The settings share one cached id, which describes their current combination: each
 * change made here resets it to -1 through NotifyChange, so a new setter or parsed attribute must
 * do the same. LoadXml checks the version and leaves the reading to ParseXml, which edits the
 * current state in place instead of starting from defaults.
 */
#include "renderer/RenderState.h"

#include <strings.h>
#include <tinyxml.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace kesto {
namespace video {

namespace {

// One row of a text-to-enum table. Several texts may share a value, as "zero" and "0" do.
struct Keyword {
    const char* text;
    int value;
};

const Keyword kBlendFactors[] = {
    {"zero", BLEND_ZERO},
    {"0", BLEND_ZERO},
    {"one", BLEND_ONE},
    {"1", BLEND_ONE},
    {"srcColor", BLEND_SRC_COLOR},
    {"invSrcColor", BLEND_INV_SRC_COLOR},
    {"dstColor", BLEND_DST_COLOR},
    {"invDstColor", BLEND_INV_DST_COLOR},
    {"srcAlpha", BLEND_SRC_ALPHA},
    {"invSrcAlpha", BLEND_INV_SRC_ALPHA},
    {"dstAlpha", BLEND_DST_ALPHA},
    {"invDstAlpha", BLEND_INV_DST_ALPHA},
};

const Keyword kCompareFuncs[] = {
    {"less", COMPARE_LESS},          {"lequal", COMPARE_LEQUAL},   {"equal", COMPARE_EQUAL},
    {"gequal", COMPARE_GEQUAL},      {"greater", COMPARE_GREATER}, {"notequal", COMPARE_NOTEQUAL},
    {"different", COMPARE_NOTEQUAL}, {"always", COMPARE_ALWAYS},   {"never", COMPARE_NEVER},
};

const Keyword kStencilOps[] = {
    {"keep", STENCIL_KEEP},
    {"clear", STENCIL_ZERO},
    {"zero", STENCIL_ZERO},
    {"replace", STENCIL_REPLACE},
    {"invert", STENCIL_INVERT},
    {"increment", STENCIL_INCREMENT},
    {"decrement", STENCIL_DECREMENT},
    {"incrementWrap", STENCIL_INCREMENT_WRAP},
    {"decrementWrap", STENCIL_DECREMENT_WRAP},
};

// The keyword's value (letter case ignored), or `fallback` for an absent or unknown text.
template <std::size_t N>
int Lookup(const Keyword (&table)[N], const char* text, int fallback) {
    // Absent and unknown texts give the same result, so a caller that must tell them apart tests
    // for null first, as the blend factors do.
    if (text == nullptr) return fallback;
    for (const Keyword& k : table) {
        if (strcasecmp(k.text, text) == 0) return k.value;
    }
    return fallback;
}

bool IsTrueAnyCase(const char* text) {
    return text != nullptr && strcasecmp(text, "true") == 0;
}
// Only lower-case "true" passes. Both the blending and the stencil switch use this test, so "TRUE"
// turns either of them off.
bool IsTrueExact(const char* text) {
    return text != nullptr && std::strcmp(text, "true") == 0;
}

// Leaves out untouched on failure, so a setting can be passed directly and keeps its old value.
// Trailing text is ignored: "0.5x" reads as 0.5.
bool ParseFloat(const char* text, float& out) {
    if (text == nullptr) return false;
    char* end = nullptr;
    const float value = std::strtof(text, &end);
    if (end == text) return false;
    out = value;
    return true;
}

bool ParseInt(const char* text, int base, long long& out) {
    if (text == nullptr) return false;
    char* end = nullptr;
    // strtoll sets errno on overflow but never clears it, so an ERANGE left by an earlier call
    // would otherwise reject a good number.
    errno = 0;
    const long long value = std::strtoll(text, &end, base);
    if (end == text || errno == ERANGE) return false;
    out = value;
    return true;
}

}  // namespace

// The id is left out because two states with equal settings may differ in whether it has been
// computed. A new setting must be added to this list by hand, or states that differ only in it
// compare equal.
bool RenderState::operator==(const RenderState& o) const {
    return m_flags == o.m_flags && m_colorSrc == o.m_colorSrc && m_colorDst == o.m_colorDst &&
           m_alphaSrc == o.m_alphaSrc && m_alphaDst == o.m_alphaDst && m_blendColor == o.m_blendColor &&
           m_blendEquation == o.m_blendEquation && m_alphaRef == o.m_alphaRef && m_cullFace == o.m_cullFace &&
           m_winding == o.m_winding && m_depthFunc == o.m_depthFunc && m_polygonMode == o.m_polygonMode &&
           GetStencilTest() == o.GetStencilTest() && m_stencilFunc == o.m_stencilFunc &&
           m_stencilRef == o.m_stencilRef && m_stencilMask == o.m_stencilMask &&
           m_frontPassOp == o.m_frontPassOp && m_frontSFailOp == o.m_frontSFailOp &&
           m_frontZFailOp == o.m_frontZFailOp && m_backPassOp == o.m_backPassOp &&
           m_backSFailOp == o.m_backSFailOp && m_backZFailOp == o.m_backZFailOp;
}

void RenderState::CopySettingsFrom(const RenderState& other) {
    // The whole-object assignment below also overwrites the id, so it is saved first and put back
    // afterwards. The caller decides what the id becomes.
    const int id = m_id;
    *this = other;
    m_id = id;
}

void RenderState::SetColorBlendFactors(BlendFactorEnum src, BlendFactorEnum dst) {
    m_colorSrc = src;
    m_colorDst = dst;
    NotifyChange();
}

void RenderState::SetAlphaBlendFactors(BlendFactorEnum src, BlendFactorEnum dst) {
    m_alphaSrc = src;
    m_alphaDst = dst;
    NotifyChange();
}

void RenderState::SetBlendFactors(BlendFactorEnum src, BlendFactorEnum dst) {
    SetColorBlendFactors(src, dst);
    SetAlphaBlendFactors(src, dst);
}

// Resets the id even when the bits were already set.
void RenderState::SetFlag(int bits) {
    m_flags |= static_cast<std::uint32_t>(bits);
    NotifyChange();
}

// Clears just the given bits: the default flags 0x34 without FLAG_CULLING (0x04) become 0x30.
void RenderState::UnsetFlag(int bits) {
    m_flags &= ~static_cast<std::uint32_t>(bits);
    NotifyChange();
}

void RenderState::SetFlagTo(int bits, bool on) {
    if (on) {
        SetFlag(bits);
    } else {
        UnsetFlag(bits);
    }
}

bool RenderState::LoadXml(const TiXmlElement* element) {
    if (element == nullptr) return false;
    int version = 100;
    const int result = element->QueryIntAttribute("version", &version);
    // An absent version keeps the preset 100 and passes. Unlike RenderPass::LoadXml, a different
    // version is reported as false.
    if (result == TIXML_WRONG_TYPE || version != 100) return false;
    ParseXml(element);
    return true;
}

// Each child is optional and handled on its own, so the order of the children in the file has no
// effect. Factors, faces and references are stored even when their switch is off or absent; they
// do not turn the feature on.
void RenderState::ParseXml(const TiXmlElement* element) {
    if (element == nullptr) return;

    if (const TiXmlElement* e = element->FirstChildElement("blending")) {
        // Letter case counts here, unlike the other switches: "True" turns blending off.
        if (const char* val = e->Attribute("val")) SetFlagTo(FLAG_BLENDING, IsTrueExact(val));
        if (const char* src = e->Attribute("src")) {
            // One attribute sets both the colour and the alpha factor, replacing any separate pair
            // set earlier. Unknown text becomes one here and zero for dst, which together amount
            // to no blending.
            const auto f = static_cast<BlendFactorEnum>(Lookup(kBlendFactors, src, BLEND_ONE));
            m_colorSrc = m_alphaSrc = f;
            NotifyChange();
        }
        if (const char* dst = e->Attribute("dst")) {
            const auto f = static_cast<BlendFactorEnum>(Lookup(kBlendFactors, dst, BLEND_ZERO));
            m_colorDst = m_alphaDst = f;
            NotifyChange();
        }
        // Any other text keeps the current equation.
        if (const char* eq = e->Attribute("eq")) {
            // "substract" is the spelling technique files use.
            if (strcasecmp(eq, "add") == 0) {
                m_blendEquation = BLEND_EQUATION_ADD;
                NotifyChange();
            } else if (strcasecmp(eq, "substract") == 0) {
                m_blendEquation = BLEND_EQUATION_SUBTRACT;
                NotifyChange();
            }
        }
    }

    if (const TiXmlElement* e = element->FirstChildElement("winding")) {
        if (const char* val = e->Attribute("val")) {
            // Any text other than "ccw" selects clockwise, so a misspelling changes the default
            // winding.
            m_winding = strcasecmp(val, "ccw") == 0 ? WINDING_CCW : WINDING_CW;
            NotifyChange();
        }
    }

    if (const TiXmlElement* e = element->FirstChildElement("culling")) {
        if (const char* val = e->Attribute("val")) SetFlagTo(FLAG_CULLING, IsTrueAnyCase(val));
        if (const char* face = e->Attribute("face")) {
            m_cullFace = strcasecmp(face, "front") == 0 ? CULL_FACE_FRONT : CULL_FACE_BACK;
            NotifyChange();
        }
    }

    if (const TiXmlElement* e = element->FirstChildElement("alphaTest")) {
        if (const char* val = e->Attribute("val")) SetFlagTo(FLAG_ALPHA_TEST, IsTrueAnyCase(val));
        if (ParseFloat(e->Attribute("ref"), m_alphaRef)) NotifyChange();
    }

    if (const TiXmlElement* e = element->FirstChildElement("depthTest")) {
        if (const char* val = e->Attribute("val")) SetFlagTo(FLAG_DEPTH_TEST, IsTrueAnyCase(val));
    }

    if (const TiXmlElement* e = element->FirstChildElement("depthWrite")) {
        if (const char* val = e->Attribute("val")) SetFlagTo(FLAG_DEPTH_WRITE, IsTrueAnyCase(val));
    }

    if (const TiXmlElement* e = element->FirstChildElement("stencil")) {
        if (const char* val = e->Attribute("val")) SetFlagTo(FLAG_STENCIL, IsTrueExact(val));
        if (const char* func = e->Attribute("func")) {
            // An absent func keeps the current comparison, while an unknown one becomes less.
            m_stencilFunc = static_cast<CompareFuncEnum>(Lookup(kCompareFuncs, func, COMPARE_LESS));
        }
        // The wide type holds a full mask such as 0xFFFFFFFF before it is narrowed. The reference
        // is read as decimal only, so "0x10" gives 0 there.
        long long number = 0;
        if (ParseInt(e->Attribute("ref"), 10, number)) m_stencilRef = static_cast<int>(number);
        // The mask may be written in hexadecimal ("0xFF").
        if (ParseInt(e->Attribute("mask"), 0, number)) m_stencilMask = static_cast<std::uint32_t>(number);

        // One attribute for both faces, else one per face; absent or unknown is increment.
        auto readOp = [e](const char* both, const char* perFace) {
            // The shared attribute wins over the per-face one: pass="replace" with
            // frontPass="keep" gives replace on both faces. All six operations are assigned
            // whenever the stencil element is present.
            const char* text = e->Attribute(both);
            if (text == nullptr) text = e->Attribute(perFace);
            return static_cast<StencilOpEnum>(Lookup(kStencilOps, text, STENCIL_INCREMENT));
        };
        m_frontSFailOp = readOp("SFail", "frontSFail");
        m_backSFailOp = readOp("SFail", "backSFail");
        m_frontZFailOp = readOp("ZFail", "frontZFail");
        m_backZFailOp = readOp("ZFail", "backZFail");
        m_frontPassOp = readOp("pass", "frontPass");
        m_backPassOp = readOp("pass", "backPass");
        // Covers every stencil field above, since they are assigned directly and not through a
        // setter.
        NotifyChange();
    }
}

}  // namespace video
}  // namespace kesto
