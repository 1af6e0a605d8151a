/*
 * Keeps the size, clear settings and XML reading common to all render targets, while derived
 * classes make the GPU objects. ParseXml gathers the attributes, works out the size and stores the
 * clear settings before it calls the virtual Create. Sizes and their reciprocals are set together
 * so that they stay in step.
 */
#include "renderer/RenderTarget.h"

#include <tinyxml.h>

#include <cstdlib>
#include <cstring>

#include "master_libs/Kesto/System.h"
#include "renderer/Driver.h"

namespace kesto {
namespace video {

namespace {

// A side of 256 gives 0.00390625; a side of 0 gives 1 instead of dividing by zero.
float Reciprocal(int side) {
    return side != 0 ? 1.0f / static_cast<float>(side) : 1.0f;
}

bool ContainsAnyCase(const char* text, char letter) {
    for (const char* p = text; *p != 0; ++p) {
        if (ci_char_traits::eq(*p, letter)) return true;
    }
    return false;
}

}  // namespace

RenderTarget::~RenderTarget() {
    // The derived part is already destroyed here, so the driver can use the pointer only to find
    // its list entry.
    if (Driver* driver = System::GetDriver()) driver->RemoveRenderTarget(this);
}

void RenderTarget::SetSize(int width, int height) {
    m_width = width;
    m_height = height;
    m_invWidth = Reciprocal(width);
    m_invHeight = Reciprocal(height);
}

void RenderTarget::SetTextureSize(int width, int height) {
    m_textureWidth = width;
    m_textureHeight = height;
    m_invTextureWidth = Reciprocal(width);
    m_invTextureHeight = Reciprocal(height);
}

bool RenderTarget::LoadXml(const TiXmlElement* element) {
    if (element == nullptr) return false;
    int version = 100;
    if (element->QueryIntAttribute("version", &version) == TIXML_WRONG_TYPE) version = -1;
    if (version != 100) return true;
    return ParseXml(element);
}

bool RenderTarget::ParseXml(const TiXmlElement* element) {
    if (element == nullptr) return false;
    const char* name = element->Attribute("name");
    const char* format = element->Attribute("format");
    if (name == nullptr || *name == 0 || format == nullptr) return false;

    int width = 0;
    int height = 0;
    // The height is read only when a width is present; a side left out stays 0.
    if (element->Attribute("width") != nullptr) {
        element->QueryIntAttribute("width", &width);
        element->QueryIntAttribute("height", &height);
    }
    double ratio = 0.0;
    if (element->QueryDoubleAttribute("screenRatio", &ratio) == TIXML_SUCCESS) {
        const Driver* driver = System::GetDriver();
        if (driver != nullptr) {
            const core::Recti& viewport = driver->GetViewport();
            // The ratio overrides any explicit size and truncates: 0.5 of a 1281 by 720 viewport
            // gives 640 by 360.
            width = static_cast<int>(ratio * viewport.GetWidth());
            height = static_cast<int>(ratio * viewport.GetHeight());
        }
    }
    if (const char* clear = element->Attribute("clear")) {
        // Single letters decide: "color" clears colour only, "depth" depth only, and "none"
        // neither.
        m_clearColorFlag = ContainsAnyCase(clear, 'c');
        m_clearDepthFlag = ContainsAnyCase(clear, 'd');
    } else {
        m_clearColorFlag = true;
        m_clearDepthFlag = true;
    }
    // Without a colour the target clears to transparent black.
    if (const char* color = element->Attribute("color")) {
        m_clearColor = Color(static_cast<std::uint32_t>(std::strtoul(color, nullptr, 16)));
    }
    // Create returns nothing, so true means only that the attributes were readable.
    Create(String(name), ci_string(format), width, height);
    return true;
}

}  // namespace video
}  // namespace kesto
